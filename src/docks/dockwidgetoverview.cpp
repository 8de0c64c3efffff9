/*
 * Builds a read-only dock from a grid of labels and fills it from the project. The constructor
 * lays out the labels, fills them once and then listens to two project signals; both lead to
 * scheduleUpdate, which gathers bursts of signals into a single queued call of updateValues. That
 * method reads the project afresh on each run and keeps no totals between runs, so it can be
 * called at any moment and as often as needed. The flag m_updatePending is the only state besides
 * the labels.
 */
#include "docks/dockwidgetoverview.h"

#include "config/rtvconfigobject.h"
#include "widgets/fields/wzfilelabel.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QScrollArea>

namespace {

QFrame *separator(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameStyle(QFrame::HLine);
    line->setMinimumHeight(15);
    return line;
}

// A caption set in by 20 pixels.
QHBoxLayout *indented(QLabel *caption)
{
    // Made without a parent: the grid's addLayout takes it over, and the caption with it.
    auto *layout = new QHBoxLayout;
    layout->addSpacing(20);
    layout->addWidget(caption);
    return layout;
}

} // namespace

DockWidgetOverview::DockWidgetOverview(const WzObjectProjectControllerSPtr &controller, QMainWindow *parent)
    : WzObjectDockWidget(controller, tr("Overview"), QStringLiteral(":/images/Toolbar_Overview.png"), parent)
{
    setObjectName(QStringLiteral("dockWidgetOverview"));
    auto *scroll = new QScrollArea(this);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(true);
    // Tab goes to the fields, which the area scrolls into view, not to the area, which shows no focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    setWidget(scroll);
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);

    // Needs no parent here, since setWidget below hands it to the scroll area, which then owns it
    // together with the labels.
    auto *content = new QWidget;
    auto *grid = new QGridLayout(content);
    m_fileLabel = new WzFileLabel(QString(), content, {}, false);
    m_pixelsValue = new QLabel(content);
    m_columnCaption = new QLabel(tr("Column:"), content);
    m_rowCaption = new QLabel(tr("Row:"), content);
    m_stateCaption = new QLabel(tr("State:"), content);
    m_columnValue = new QLabel(content);
    m_rowValue = new QLabel(content);
    m_stateValue = new QLabel(content);

    grid->addWidget(new QLabel(tr("Project File:"), content), 0, 0, 1, 3);
    grid->addWidget(m_fileLabel, 0, 1, 1, 2);
    grid->addWidget(separator(content), 1, 0, 1, 3);
    grid->addLayout(indented(new QLabel(tr("Pixels:"), content)), 2, 0);
    grid->addWidget(m_pixelsValue, 2, 1, 1, 2);
    grid->addWidget(separator(content), 3, 0, 1, 3);
    grid->addWidget(new QLabel(tr("Default View:"), content), 4, 0, 1, 3);
    grid->addLayout(indented(m_columnCaption), 5, 0);
    grid->addWidget(m_columnValue, 5, 1);
    grid->addLayout(indented(m_rowCaption), 6, 0);
    grid->addWidget(m_rowValue, 6, 1);
    grid->addLayout(indented(m_stateCaption), 7, 0);
    grid->addWidget(m_stateValue, 7, 1);
    grid->addWidget(separator(content), 8, 0, 1, 3);
    // Row 9 holds no widget. It takes the spare height, so that the rows above stay together at
    // the top when the dock is tall.
    grid->setRowStretch(9, 2);
    scroll->setWidget(content);

    updateValues();
    // Sizes become known as the thumbnails are made, on the project's threads, one image at a
    // time: one refresh for the sizes that arrived since the last.
    if (const WzObjectProjectSPtr p = project()) {
        // The dock is the receiver, so a signal emitted on another thread is delivered through the
        // dock's own event loop. The flag and the labels are therefore touched on the dock's
        // thread only.
        connect(p.data(), &WzObjectProject::imagesUpdated, this, &DockWidgetOverview::scheduleUpdate);
        // A project saved under a new name, or opened, tells it this way.
        connect(p.data(), &WzObjectProject::basePathChanged, this, &DockWidgetOverview::scheduleUpdate);
    }
}

// The first request queues the refresh, and further ones return at once while it waits. If 36
// images report before the event loop gets round to it, updateValues runs once, not 36 times.
void DockWidgetOverview::scheduleUpdate()
{
    if (m_updatePending)
        return;
    m_updatePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the refresh, not after it, so that a request made while the values
            // are being read queues another run instead of being lost.
            m_updatePending = false;
            updateValues();
        },
        Qt::QueuedConnection);
}

QString DockWidgetOverview::pixelCountText(qint64 total)
{
    if (total >= 1000000000)
        return tr("%L1 Gigapixels").arg(double(float(total) / 1e9f), 0, 'f', 2);
    if (total >= 1000000)
        return tr("%L1 Megapixels").arg(double(float(total) / 1e6f), 0, 'f', 2);
    return tr("%L1 Pixels").arg(total);
}

// Without a project the labels keep what they show. With a project but no configuration, the file
// name is still set before the method returns.
void DockWidgetOverview::updateValues()
{
    const WzObjectProjectSPtr proj = project();
    if (!proj)
        return;
    const QString file = proj->fileName();
    m_fileLabel->setText(QFileInfo(file).fileName());
    m_fileLabel->setFile(QDir::toNativeSeparators(file));
    const RtvConfigObject *config = proj->config();
    if (!config) {
        m_pixelsValue->clear();
        m_columnValue->clear();
        m_rowValue->clear();
        return;
    }
    qint64 total = 0;
    // One index runs over every combination: 36 columns, 2 rows, 1 state and 1 animation give the
    // indexes 0 to 71. A slot may have no image, or an empty one, and is then passed over.
    const int count = proj->columns() * proj->rows() * proj->states() * proj->animations();
    for (int i = 0; i < count; ++i) {
        const WzObjectImageSPtr image = proj->imageAt(i);
        if (!image || image->isEmpty())
            continue;
        // Read under the image's lock: a thumbnail worker may be recording the size right now.
        // Until then the size is unknown, and counts nothing.
        const QSize size = image->size();
        // Widened before the multiplication: an image of 50,000 by 50,000 has 2,500,000,000
        // pixels, more than a 32-bit int can hold.
        if (size.isValid())
            total += qint64(size.width()) * qint64(size.height());
    }
    m_pixelsValue->setText(pixelCountText(total));

    const RtvConfigObjectControl *control = config->control();
    m_columnValue->setText(QString::number(control->startColumn()));
    // A start row tells nothing when there is just one row, so caption and value are shown from
    // two rows on and hidden together below that. The states follow the same rule.
    const bool rows = proj->rows() >= 2;
    m_rowCaption->setVisible(rows);
    m_rowValue->setVisible(rows);
    if (rows)
        m_rowValue->setText(QString::number(control->startRow()));
    const bool states = proj->states() >= 2;
    m_stateCaption->setVisible(states);
    m_stateValue->setVisible(states);
    if (states)
        m_stateValue->setText(QString::number(control->startState()));
    m_columnCaption->show();
    m_columnValue->show();
}

// Catches up on changes for which the constructor connects no signal, such as a new start column.
void DockWidgetOverview::slotVisibilityChanged(bool visible)
{
    if (visible)
        updateValues();
}

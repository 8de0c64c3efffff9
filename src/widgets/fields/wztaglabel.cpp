/*
 * Draws a tag as a rounded box with a remove icon and turns mouse and menu actions on it into
 * signals. updateSize computes the geometry that painting and the icon's hit test share, so it has
 * to run after a change of text or font; setReadOnly calls it, the constructor does not. The label
 * changes no tag itself: it reports removal and renaming, and its text stays until the owner acts.
 */
#include "widgets/fields/wztaglabel.h"

#include "image/widgets/wzhidpipixmap.h"

#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QInputDialog>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

WzTagLabel::WzTagLabel(const QString &text, QWidget *parent, bool hasContextMenu, bool draggable, bool readOnly)
    : QLabel(text, parent)
    , draggable(draggable)
    , readOnly(readOnly)
    , hasContextMenu(hasContextMenu)
{
    removeIcon = hiDpiPixmap(this, QStringLiteral(":/images/actions/remove.png"), QSize(12, 12));
    setMouseTracking(true);
    if (hasContextMenu) {
        setContextMenuPolicy(Qt::CustomContextMenu);
        connect(this, &QWidget::customContextMenuRequested, this, &WzTagLabel::showContextMenu);
    }
}

int WzTagLabel::removeIconWidth() const
{
    // A pixmap's width counts device pixels: 24 at a ratio of 2 is 12 in the widget's coordinates.
    return int(removeIcon.width() / removeIcon.devicePixelRatio());
}

void WzTagLabel::setReadOnly(bool value)
{
    readOnly = value;
    updateSize();
}

void WzTagLabel::updateSize()
{
    // As high as a combo box, so tags line up with the field that adds them.
    const QComboBox measure;
    rowHeight = measure.sizeHint().height();
    textHeight = fontMetrics().height();
    // With a row height of 24, a text 50 wide and a 12-pixel icon, r is 6, contentWidth is 14 + 12
    // + 50 = 76 and the icon starts at 6 + 50 + 3 = 59. The widget is one pixel wider, 77, because
    // the outline is drawn one pixel past its rectangle.
    const int r = int(rowHeight * 0.25);
    const int w = fontMetrics().horizontalAdvance(text());
    const int icon = readOnly ? 0 : int(removeIcon.width() / removeIcon.devicePixelRatio() + 2);
    contentWidth = icon + 2 * r + w;
    // The far-off position keeps overRemoveIcon false in a read-only tag, so the hand cursor does
    // not appear there.
    removeIconX = readOnly ? 10000 : r + w + 3;
    setFixedSize(contentWidth + 1, rowHeight);
}

bool WzTagLabel::overRemoveIcon(int x) const
{
    // Only x is tested, so the full height of the tag above and below the icon counts as well.
    return x > removeIconX && x < removeIconX + removeIconWidth();
}

void WzTagLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QPalette colours = style()->standardPalette();
    const int r = int(rowHeight * 0.25);
    painter.setBrush(colours.brush(QPalette::Midlight));
    painter.setPen(colours.color(QPalette::Dark));
    painter.drawRoundedRect(QRect(0, 0, contentWidth, rowHeight - 1), r, r, Qt::AbsoluteSize);
    painter.setPen(colours.color(QPalette::Text));
    painter.setFont(QFont());
    painter.drawText(QPoint(r, textHeight + 1), text());
    if (!readOnly) {
        const int iconHeight = int(removeIcon.height() / removeIcon.devicePixelRatio());
        painter.drawPixmap(removeIconX, (rowHeight - iconHeight) / 2, removeIcon);
    }
}

void WzTagLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::RightButton)
        pressPos = event->position().toPoint();
}

void WzTagLabel::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // Mouse tracking, set in the constructor, delivers moves without a pressed button, so the
    // cursor changes on mere hovering.
    setCursor(overRemoveIcon(pos.x()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if ((event->buttons() & Qt::LeftButton) && draggable
        && (pos - pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        auto *data = new QMimeData;
        data->setData(QStringLiteral("helixar/tag"), text().toLatin1());
        QPixmap image(size());
        image.fill(Qt::transparent);
        // Leaving out the window background keeps the corners outside the rounded box transparent
        // in the drag picture.
        render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        drag->setPixmap(image);
        emit dragInProgress(true);
        // Blocks until the drag ends, so the two dragInProgress signals enclose it. The drag
        // object owns the data from setMimeData on.
        drag->exec(Qt::CopyAction);
        emit dragInProgress(false);
    }
    QLabel::mouseMoveEvent(event);
}

void WzTagLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::RightButton && !readOnly && overRemoveIcon(int(event->position().x())))
        emit tagRemoved(text());
}

void WzTagLabel::showContextMenu(const QPoint &pos)
{
    QMenu menu;
    menu.addAction(tr("Rename"), this, [this] {
        bool ok = false;
        const QString answer =
            QInputDialog::getText(this, tr("Rename Tag"), tr("Tag Name:"), QLineEdit::Normal, text(), &ok);
        // Cancelling or entering an empty name emits nothing.
        if (ok && !answer.isEmpty())
            emit tagRenamed(text(), answer);
    });
    menu.addAction(tr("Remove from Project"), this, [this] { emit tagRemovedFromProject(text()); });
    menu.exec(mapToGlobal(pos));
}

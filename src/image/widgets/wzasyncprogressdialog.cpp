/*
 * Shows many asynchronous jobs in one window by polling them instead of being notified. Handles
 * are watched through weak pointers, so the dialog does not keep a job alive. Each timer tick
 * drops the ended ones, copies the state of the first live ones into row objects and hands the
 * cancel flag down. Rows are made on demand, hidden when idle and reused, and deleted with the
 * dialog.
 */
#include "image/widgets/wzasyncprogressdialog.h"

#include "image/widgets/wzprogresserrors.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTimerEvent>
#include <QVBoxLayout>

// Bar and label are created without a parent; adding the row to a layout already installed in the
// dialog makes the dialog their parent. The row object therefore does not delete them and watches
// them through guarded pointers.
WzAsyncProgressDialogSub::WzAsyncProgressDialogSub(QVBoxLayout *rowsLayout)
    : m_bar(new QProgressBar)
    , m_labelWidget(new QLabel(QStringLiteral("-")))
{
    m_bar->setFixedWidth(200);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    // Titles and labels appear as they are, even when they contain markup characters.
    m_labelWidget->setTextFormat(Qt::PlainText);
    auto *row = new QHBoxLayout;
    row->addWidget(m_bar);
    row->addWidget(m_labelWidget);
    rowsLayout->addLayout(row);
    m_bar->hide();
    m_labelWidget->hide();
}

void WzAsyncProgressDialogSub::setMaximum(int maximum)
{
    // The bar is touched only when the number differs, but the base class is told either way.
    if (maximum != m_maximum && m_bar)
        m_bar->setMaximum(maximum);
    WzProgress::setMaximum(maximum);
}

void WzAsyncProgressDialogSub::setValue(int value)
{
    if (value != m_value && m_bar)
        m_bar->setValue(value);
    WzProgress::setValue(value);
}

void WzAsyncProgressDialogSub::setLabel(const QString &label)
{
    // Compared with the full text, since the widget may show a shortened one.
    if (label == this->label())
        return;
    if (m_labelWidget)
        setElidedLabelText(m_labelWidget, label);
    WzProgress::setLabel(label);
}

void WzAsyncProgressDialogSub::setRowVisible(bool visible)
{
    m_visible = visible;
    if (m_bar)
        m_bar->setVisible(visible);
    if (m_labelWidget)
        m_labelWidget->setVisible(visible);
}

WzAsyncProgressDialog::WzAsyncProgressDialog(QWidget *)
    : QDialog(nullptr)
    , m_rowsLayout(new QVBoxLayout)
    , m_overallBar(new QProgressBar)
    , m_labelWidget(new QLabel(QStringLiteral("-")))
{
    setWindowTitle(tr("Progress"));
    m_overallBar->setRange(0, 100);
    m_overallBar->setValue(0);
    m_labelWidget->setTextFormat(Qt::PlainText);
    auto *layout = new QVBoxLayout(this);
    auto *general = new QVBoxLayout;
    general->addWidget(m_labelWidget);
    general->addWidget(m_overallBar);
    layout->addLayout(general);
    // Installed here, before any row exists, so that the widgets of later rows find the dialog as
    // their parent.
    layout->addLayout(m_rowsLayout);
    layout->addStretch();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    // Connected to cancelPressed and not to reject, so pressing Cancel leaves the dialog open
    // while the jobs wind down.
    connect(buttons, &QDialogButtonBox::rejected, this, &WzAsyncProgressDialog::cancelPressed);
    layout->addWidget(buttons);
    m_timerId = startTimer(50, Qt::CoarseTimer);
    resize(400, height());
}

WzAsyncProgressDialog::~WzAsyncProgressDialog()
{
    // The list owns the row objects. Their widgets are children of the dialog and go later, in the
    // base class destructor.
    qDeleteAll(m_rows);
}

bool WzAsyncProgressDialog::isCanceled() const
{
    return m_canceled;
}
void WzAsyncProgressDialog::setCanceled(bool canceled)
{
    m_canceled = canceled;
}
void WzAsyncProgressDialog::cancelPressed()
{
    // Only sets the flag; the handles learn of it at the next poll.
    setCanceled(true);
}
bool WzAsyncProgressDialog::collectErrors() const
{
    return m_collectErrors;
}
void WzAsyncProgressDialog::setCollectErrors(bool collect)
{
    m_collectErrors = collect;
}
int WzAsyncProgressDialog::maximum() const
{
    return m_maximum;
}

void WzAsyncProgressDialog::setMaximum(int maximum)
{
    m_maximum = maximum;
    m_overallBar->setMaximum(maximum);
}

void WzAsyncProgressDialog::setLabel(const QString &text)
{
    m_labelWidget->setText(text);
}

void WzAsyncProgressDialog::reportError(const QString &text)
{
    // When collecting, the text waits for showErrors; otherwise this call blocks until the user
    // has dismissed the box.
    if (m_collectErrors)
        m_errors << text;
    else
        showProgressError(this, text);
}

bool WzAsyncProgressDialog::showErrors()
{
    return showCollectedProgressErrors(this, m_errors);
}
int WzAsyncProgressDialog::extraCount() const
{
    return m_extraCount;
}

void WzAsyncProgressDialog::setExtraCount(int count)
{
    m_extraCount = count;
    // The bar counts ended handles one by one, so a new count has to begin at zero.
    m_overallBar->setValue(0);
}

void WzAsyncProgressDialog::addProgress(const QWeakPointer<WzAsyncProgress> &handle)
{
    m_watched << handle;
}

void WzAsyncProgressDialog::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timerId)
        pollHandles();
    else
        QDialog::timerEvent(event);
}

void WzAsyncProgressDialog::pollHandles()
{
    // Counts the live handles met so far, which makes it the row index of the current one as well.
    int live = 0;
    for (auto entry = m_watched.begin(); entry != m_watched.end();) {
        // The strong reference keeps the handle alive for this pass of the loop, even if its owner
        // lets go meanwhile.
        const WzAsyncProgressSPtr handle = entry->toStrongRef();
        if (!handle || handle->isFinished()) {
            // A handle that has vanished counts as finished too. erase already returns the next
            // entry, so the increment at the end of the loop must be skipped.
            entry = m_watched.erase(entry);
            m_overallBar->setValue(m_overallBar->value() + 1);
            continue;
        }
        if (live < kMaxRows) {
            // live is at most the number of rows here, so one new row is enough: with two rows,
            // the third live handle (live 2) adds one.
            if (live >= m_rows.size()) {
                auto *row = new WzAsyncProgressDialogSub(m_rowsLayout);
                row->setDialog(this);
                m_rows << row;
                if (live >= m_maximum)
                    setMaximum(live);
            }
            WzAsyncProgressDialogSub *row = m_rows.at(live);
            if (!row->isRowVisible())
                row->setRowVisible(true);
            row->setLabel(handle->title().isEmpty() ? handle->label()
                                                    : handle->title() + QStringLiteral(": ") + handle->label());
            // Maximum before value, so that a value above the old maximum is not dropped by the bar.
            row->setMaximum(handle->maximum());
            row->setValue(handle->value());
        }
        // Outside the row limit on purpose: handles without a row get the flag too, whether it is
        // true or false.
        handle->setCanceled(m_canceled);
        ++live;
        ++entry;
    }
    // If five handles were live and three remain, rows 3 and 4 are hidden and kept for reuse.
    for (int index = live; index < m_rows.size(); ++index) {
        if (m_rows.at(index)->isRowVisible())
            m_rows.at(index)->setRowVisible(false);
    }
}

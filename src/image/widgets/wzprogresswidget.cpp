/*
 * Shows nested job progress as label and bar pairs and carries cancel and error reports between
 * the job and the user. A level's setters store the new state and mark it dirty; updateUI paints
 * it, at once when the 100 ms throttle allows and otherwise on the owner's next 50 ms tick. The
 * cancel flag, the error list and the clock belong to the widget and are shared by its levels.
 * Levels are shared pointers that may outlive the widget, so they reach it, the label and the bar
 * through QPointer and test for null.
 */
#include "image/widgets/wzprogresswidget.h"

#include "image/widgets/wzprogresserrors.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>

WzProgressWidgetSub::WzProgressWidgetSub(WzProgressWidget *owner, int levelIndex, QLabel *label, QProgressBar *bar)
    : m_bar(bar)
    , m_labelWidget(label)
    , m_levelIndex(levelIndex)
    , m_owner(owner)
{
}

qint64 WzProgressWidgetSub::now() const
{
    return m_owner ? m_owner->clock()() : 0;
}

void WzProgressWidgetSub::setMaximum(int maximum)
{
    if (maximum == m_maximum)
        return;
    m_maximum = maximum;
    // The range spans the steps together: a maximum of 200 with 3 steps ends the bar at 600.
    if (m_bar)
        m_bar->setMaximum(maximum * stepCount());
}

void WzProgressWidgetSub::setLabel(const QString &label)
{
    WzProgress::setLabel(label);
    m_dirty = true;
    updateIfDue();
}

bool WzProgressWidgetSub::isCanceled() const
{
    // A level whose widget is gone cancels, so the job stops instead of reporting into nothing.
    return m_owner ? m_owner->isCanceled() : true;
}

void WzProgressWidgetSub::setCanceled(bool canceled)
{
    if (m_owner)
        m_owner->setCanceled(canceled);
}

void WzProgressWidgetSub::setValue(int value)
{
    WzProgress::setValue(value);
    m_dirty = true;
    updateIfDue();
    if (processEvents() && m_eventThrottle.hasElapsed(now())) {
        // Marked before the events run: a setValue reached from one of them finds the interval
        // just started and does not enter the event loop again at once.
        m_eventThrottle.mark(now());
        QCoreApplication::processEvents();
    }
}

void WzProgressWidgetSub::start()
{
    WzProgress::start();
    if (m_bar)
        m_bar->show();
    if (m_labelWidget)
        m_labelWidget->show();
    setValue(0);
    if (processEvents()) {
        m_eventThrottle.mark(now());
        QCoreApplication::processEvents();
    }
}

void WzProgressWidgetSub::finish()
{
    WzProgress::finish();
    // The outermost pair stays on screen; inner ones disappear until start shows them again.
    if (m_levelIndex > 0) {
        if (m_bar)
            m_bar->hide();
        if (m_labelWidget)
            m_labelWidget->hide();
    }
    finishChildren();
}

void WzProgressWidgetSub::reportError(const QString &text)
{
    if (m_owner)
        m_owner->reportError(text);
}

WzProgressSPtr WzProgressWidgetSub::subProgress()
{
    if (!m_owner)
        return {};
    // Null for the innermost level: level 4 asks for index 5, which the owner does not have, so
    // callers must test the result.
    const QSharedPointer<WzProgressWidgetSub> inner = m_owner->level(m_levelIndex + 1);
    if (inner)
        inner->setProcessEvents(true);
    return inner;
}

void WzProgressWidgetSub::finishChildren()
{
    if (m_owner)
        m_owner->finishLevelsBelow(m_levelIndex);
}

void WzProgressWidgetSub::updateIfDue()
{
    // A skipped update is not lost: m_dirty stays set and the owner's timer paints it.
    if (m_updateThrottle.hasElapsed(now()))
        updateUI();
}

void WzProgressWidgetSub::updateUI()
{
    if (!m_dirty)
        return;
    m_dirty = false;
    m_updateThrottle.mark(now());
    if (m_bar) {
        // The range follows the step count too, which may change after the maximum.
        m_bar->setMaximum(stepCount() * m_maximum);
        // With step() at 1 of 3 and a maximum of 200, a value of 50 shows as 1 * 200 + 50 = 250 of
        // 600.
        m_bar->setValue(step() * m_maximum + m_value);
    }
    if (!m_labelWidget)
        return;
    // Title and label on two lines, each elided on its own.
    const int width = m_labelWidget->width();
    const QFontMetrics metrics = m_labelWidget->fontMetrics();
    QStringList shownLines;
    bool elided = false;
    const QStringList lines = m_title.isEmpty() ? QStringList{label()} : QStringList{m_title, label()};
    for (const QString &line : lines) {
        const QString shown = metrics.elidedText(line, Qt::ElideRight, width);
        elided = elided || shown != line;
        shownLines << shown;
    }
    m_labelWidget->setText(shownLines.join(QLatin1Char('\n')));
    // Carries the full text when a line was cut; otherwise the empty string removes the tooltip of
    // an earlier, longer label.
    m_labelWidget->setToolTip(elided ? lines.join(QLatin1Char('\n')) : QString());
}

WzProgressWidget::WzProgressWidget(QWidget *parent, bool hidden)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
    , m_buttonBox(new QDialogButtonBox(QDialogButtonBox::Cancel, this))
{
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &WzProgressWidget::cancelPressed);
    for (int index = 0; index < kLevelCount; ++index) {
        auto *label = new QLabel(QStringLiteral("-"), this);
        // Keeps a label that contains < or & from being read as rich text.
        label->setTextFormat(Qt::PlainText);
        auto *bar = new QProgressBar(this);
        bar->setRange(0, 100);
        bar->setValue(0);
        if (index > 0) {
            label->hide();
            bar->hide();
        }
        m_layout->addWidget(label);
        m_layout->addWidget(bar);
        m_levels << QSharedPointer<WzProgressWidgetSub>::create(this, index, label, bar);
    }
    m_layout->addStretch();
    m_layout->addWidget(m_buttonBox);
    if (hidden) {
        // Counts as already shown, so the first timer tick does not open the widget and it stays
        // hidden until show() is called.
        m_shown = true;
        hide();
    }
    m_timerId = startTimer(50, Qt::CoarseTimer);
}

WzProgressWidget::~WzProgressWidget() = default;

QSharedPointer<WzProgressWidgetSub> WzProgressWidget::level(int index) const
{
    return index >= 0 && index < m_levels.size() ? m_levels.at(index) : nullptr;
}

void WzProgressWidget::finishLevelsBelow(int level)
{
    // These finish calls descend again: finishing level 2 reaches 3 and 4, and level 3 then
    // reaches 4 once more. It ends because the index only grows.
    for (int index = level + 1; index < m_levels.size(); ++index)
        m_levels.at(index)->finish();
}

bool WzProgressWidget::isCanceled() const
{
    return m_canceled;
}
void WzProgressWidget::setCanceled(bool canceled)
{
    m_canceled = canceled;
}
bool WzProgressWidget::collectErrors() const
{
    return m_collectErrors;
}
void WzProgressWidget::setCollectErrors(bool collect)
{
    m_collectErrors = collect;
}
void WzProgressWidget::cancelPressed()
{
    setCanceled(true);
    // The job stops at its next look and may then take back what it wrote, which takes a while:
    // the press shows at once, and a second one has nothing left to do.
    if (QPushButton *cancel = m_buttonBox->button(QDialogButtonBox::Cancel)) {
        cancel->setText(tr("Canceling…"));
        cancel->setEnabled(false);
    }
}

void WzProgressWidget::reportError(const QString &text)
{
    if (m_collectErrors)
        m_errors << text;
    else
        showProgressError(this, text);
}

bool WzProgressWidget::showErrors()
{
    return showCollectedProgressErrors(this, m_errors);
}

void WzProgressWidget::showAsyncProgress(const WzAsyncProgressSPtr &handle, bool deleteWhenFinished)
{
    const QSharedPointer<WzProgressWidgetSub> shownLevel = level(m_currentLevel);
    if (!handle || !shownLevel)
        return;
    shownLevel->setLabel(handle->label());
    shownLevel->setMaximum(handle->maximum());
    show();
    // The captured pointer keeps the level alive as long as the handle's connection. Direct
    // delivery runs in the emitting thread, which must be the GUI thread because setValue paints.
    connect(
        handle.data(), &WzAsyncProgress::progress, handle.data(),
        [shownLevel](int value, int maximum) {
            shownLevel->setMaximum(maximum);
            shownLevel->setValue(value);
        },
        Qt::DirectConnection);
    const QPointer<WzProgressWidget> self(this);
    // Direct delivery also works when finished comes from the handle's destructor; a queued call
    // would be discarded with its receiver.
    connect(
        handle.data(), &WzAsyncProgress::finished, handle.data(),
        [self, deleteWhenFinished](bool) {
            if (!self)
                return;
            self->hide();
            if (deleteWhenFinished)
                self->deleteLater();
        },
        Qt::DirectConnection);
}

void WzProgressWidget::disableCancel()
{
    if (QPushButton *cancel = m_buttonBox->button(QDialogButtonBox::Cancel))
        cancel->setEnabled(false);
}

bool WzProgressWidget::isCancelEnabled() const
{
    const QPushButton *cancel = m_buttonBox->button(QDialogButtonBox::Cancel);
    // Also false after a press, since cancelPressed disables the same button.
    return cancel && cancel->isEnabled();
}

void WzProgressWidget::updateLevels()
{
    for (const auto &shownLevel : std::as_const(m_levels))
        shownLevel->updateUI();
}

void WzProgressWidget::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId) {
        QWidget::timerEvent(event);
        return;
    }
    // The first tick opens the widget, so one destroyed before it does not flash up.
    if (!m_shown) {
        m_shown = true;
        show();
    }
    updateLevels();
}

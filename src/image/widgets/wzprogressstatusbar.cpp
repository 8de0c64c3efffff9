/*
 * Separates recording progress from painting it. The setters store the new state and mark it
 * dirty; updateUI later copies it to the bar and label, and does nothing when nothing changed. An
 * error is the exception: it goes to the label at once and holds it until start clears it.
 */
#include "image/widgets/wzprogressstatusbar.h"

#include "image/widgets/wzprogresserrors.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

WzProgressStatusBar::WzProgressStatusBar()
    : m_bar(new QProgressBar)
    , m_labelWidget(new QLabel(QStringLiteral("-")))
{
    m_eventThrottle.mark(m_clock());
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    // Labels carry file names: never read them as markup.
    m_labelWidget->setTextFormat(Qt::PlainText);
}

WzProgressStatusBar::~WzProgressStatusBar()
{
    // Until the window takes them into its status bar, bar and label are ours.
    if (m_bar && !m_bar->parent())
        delete m_bar;
    if (m_labelWidget && !m_labelWidget->parent())
        delete m_labelWidget;
}

void WzProgressStatusBar::setClock(WzProgressClock clock)
{
    m_clock = std::move(clock);
    // Marked anew because the new clock may count from a different origin.
    m_eventThrottle.mark(m_clock());
}

void WzProgressStatusBar::setMaximum(int maximum)
{
    WzProgress::setMaximum(maximum);
    m_dirty = true;
}

void WzProgressStatusBar::setLabel(const QString &label)
{
    WzProgress::setLabel(label);
    m_dirty = true;
}

void WzProgressStatusBar::setValue(int value)
{
    WzProgress::setValue(value);
    m_dirty = true;
    const qint64 now = m_clock();
    // The interval must be exceeded: after a mark at 100, a call at 120 is skipped and one at 121
    // processes events.
    if (processEvents() && m_eventThrottle.hasElapsed(now)) {
        QCoreApplication::processEvents();
        m_eventThrottle.mark(now);
    }
}

void WzProgressStatusBar::start()
{
    // Cleared before setValue below, which may process events and so let updateUI run; that writes
    // the label only when no error is held.
    m_error.clear();
    m_dirty = true;
    if (m_bar)
        m_bar->show();
    if (m_labelWidget)
        m_labelWidget->show();
    setValue(0);
    m_startTime = QTime::currentTime();
}

void WzProgressStatusBar::finish()
{
    if (m_bar)
        m_bar->hide();
    if (m_labelWidget && m_error.isEmpty())
        m_labelWidget->hide();
    // Event processing ends with the job, so a later one has to ask for it again.
    setProcessEvents(false);
}

void WzProgressStatusBar::reportError(const QString &text)
{
    WzProgress::reportError(text);
    m_error = text;
    if (m_labelWidget) {
        setElidedLabelText(m_labelWidget, text);
        m_labelWidget->show();
    }
}

void WzProgressStatusBar::startHidden(bool processEvents)
{
    setProcessEvents(processEvents);
    m_running = true;
}

void WzProgressStatusBar::updateUI()
{
    if (!m_dirty)
        return;
    m_dirty = false;
    // The maximum goes first, since the bar ignores a value above its range.
    if (m_bar)
        m_bar->setMaximum(stepCount() * maximum());
    const QString text = title().isEmpty() ? label() : title() + QStringLiteral(" - ") + label();
    if (m_labelWidget && m_error.isEmpty())
        setElidedLabelText(m_labelWidget, text);
    // All steps share one bar: with 3 steps of maximum 100, step 1 and value 40 give 140 of 300.
    if (m_bar)
        m_bar->setValue(step() * maximum() + value());
}

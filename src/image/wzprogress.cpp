/*
 * Holds the state of a long operation as plain values and turns it into one overall fraction. Work
 * is split into steps: value runs up to maximum within a step, and step counts those already done.
 * increment and assign go through the virtual setters, so a derived display sees these changes
 * too. Cancelling only sets a flag, which the operation has to poll.
 */
#include "image/wzprogress.h"

#include "base/wzsystemutils.h"
#include "image/wzimagelog.h"

#include <QDebug>

int WzProgress::maximum() const
{
    return m_maximum;
}
void WzProgress::setMaximum(int maximum)
{
    m_maximum = maximum;
}
QString WzProgress::label() const
{
    return m_label;
}
void WzProgress::setLabel(const QString &label)
{
    m_label = label;
}
QString WzProgress::title() const
{
    return m_title;
}
void WzProgress::setTitle(const QString &title)
{
    m_title = title;
}
bool WzProgress::isCanceled() const
{
    return m_canceled;
}
void WzProgress::setProcessEvents(bool processEvents)
{
    m_processEvents = processEvents;
}
bool WzProgress::processEvents() const
{
    return m_processEvents;
}
void WzProgress::setCanceled(bool canceled)
{
    m_canceled = canceled;
}
int WzProgress::value() const
{
    return m_value;
}

void WzProgress::setValue(int value)
{
    m_value = value;
    // Runs on every value change, so an operation that keeps reporting progress also keeps making
    // this call.
    keepAwake();
}

int WzProgress::step() const
{
    return m_step;
}
void WzProgress::setStep(int step)
{
    m_step = step;
}
int WzProgress::stepCount() const
{
    return m_stepCount;
}
void WzProgress::setStepCount(int stepCount)
{
    // Keeps the stored count at 1 or more, because fraction() divides by it.
    m_stepCount = stepCount > 0 ? stepCount : 1;
}
void WzProgress::increment()
{
    setValue(value() + 1);
}
void WzProgress::start()
{
    m_running = true;
}
void WzProgress::finish()
{
    m_running = false;
}
bool WzProgress::isRunning() const
{
    return m_running;
}

void WzProgress::reportError(const QString &text)
{
    qCDebug(lcImage).noquote() << text;
    m_lastError = text;
}

QString WzProgress::lastError() const
{
    return m_lastError;
}

void WzProgress::assign(const WzProgressSPtr &other)
{
    // A null source leaves everything unchanged. Title, cancel flag, running state and last error
    // are not copied.
    if (!other)
        return;
    // Through the virtual setters, so that a display repaints only what changed.
    if (other->maximum() != maximum())
        setMaximum(other->maximum());
    if (other->value() != value())
        setValue(other->value());
    if (other->label() != label())
        setLabel(other->label());
    if (other->stepCount() != stepCount())
        setStepCount(other->stepCount());
    if (other->step() != step())
        setStep(other->step());
}

double WzProgress::fraction() const
{
    // A maximum of 0 or less counts as 1 to avoid dividing by zero. Value 50 of 100 in step 1 of 4
    // gives (0.5 + 1) / 4 = 0.375.
    const int max = maximum() > 0 ? maximum() : 1;
    return (double(m_value) / max + step()) / stepCount();
}

WzProgressSPtr WzProgress::subProgress()
{
    return {};
}
void WzProgress::finishChildren() {}

#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <functional>

// Runs a call once per pass of the event loop however often it is requested in between: a
// burst of model changes (selecting everything, one large edit) refreshes a view once.
// The call is posted ahead of ordinary events, so that no repaint sees a view that has not
// caught up with the model.
class CoalescedCall : public QObject
{
public:
    CoalescedCall(std::function<void()> call, QObject *parent)
        : QObject(parent)
        , m_call(std::move(call))
    {
    }

    // The call runs at the next pass of the event loop, unless it waits for that already.
    void request()
    {
        if (m_pending)
            return;
        m_pending = true;
        QCoreApplication::postEvent(this, new QEvent(callEventType()), Qt::HighEventPriority);
    }
    // Runs a requested call now; nothing when none waits.
    void flush()
    {
        if (!m_pending)
            return;
        m_pending = false;
        m_call();
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != callEventType())
            return QObject::event(event);
        flush();
        return true;
    }

private:
    static QEvent::Type callEventType()
    {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }

    std::function<void()> m_call;
    bool m_pending = false;
};

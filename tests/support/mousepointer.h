#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

// Delivers mouse events the way the window system does: a press goes to the widget under the
// pointer, every later move and the release of that press to the same widget, and an event a
// widget ignores travels on to its parents. Positions are given in the coordinates of origin.
class Pointer
{
public:
    explicit Pointer(QWidget *origin)
        : m_origin(origin)
    {
    }

    void press(QPoint pos, Qt::KeyboardModifiers mods = {})
    {
        const QPoint global = m_origin->mapToGlobal(pos);
        QWidget *top = m_origin->window();
        QWidget *under = top->childAt(top->mapFromGlobal(global));
        m_grabber = under ? under : top;
        m_buttons = Qt::LeftButton;
        send(QEvent::MouseButtonPress, pos, mods);
    }
    void move(QPoint pos, Qt::KeyboardModifiers mods = {}) { send(QEvent::MouseMove, pos, mods); }
    void release(QPoint pos, Qt::KeyboardModifiers mods = {})
    {
        m_buttons = Qt::NoButton;
        send(QEvent::MouseButtonRelease, pos, mods);
        m_grabber = nullptr;
    }
    void click(QPoint pos, Qt::KeyboardModifiers mods = {})
    {
        press(pos, mods);
        release(pos, mods);
    }

private:
    void send(QEvent::Type type, QPoint pos, Qt::KeyboardModifiers mods)
    {
        if (!m_grabber)
            return;
        const QPoint global = m_origin->mapToGlobal(pos);
        QMouseEvent event(type, m_grabber->mapFromGlobal(global), global,
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, m_buttons, mods);
        QApplication::sendEvent(m_grabber, &event);
    }

    QWidget *m_origin;
    QPointer<QWidget> m_grabber;
    Qt::MouseButtons m_buttons;
};

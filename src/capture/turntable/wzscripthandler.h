#pragma once

#include <QJSValue>

class WzTurntableControl;

// The script function behind one handler property of a widget or timer ("onclick",
// "ontimeout"). Assigning replaces the function, so it runs once per event however often it was
// assigned. An event that arrives while the function still runs (from an event loop that the
// function's own code started) is dropped instead of running the function a second time inside
// itself.
class WzScriptHandler
{
public:
    QJSValue function() const { return m_function; }
    void setFunction(const QJSValue &function) { m_function = function; }

    // Calls the function without arguments through the host, when it is a function and not
    // running already; reports an exception through the host when asked to.
    void invoke(WzTurntableControl *host, bool reportExceptions);

private:
    QJSValue m_function;
    bool m_running = false;
};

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

    // How an exception of the function reaches the capture log: as one of a call the user made
    // (every time), or as one of a handler that runs again and again (each exception once).
    enum class Report { AsCall, AsHandler };

    // Calls the function without arguments through the host, when it is a function and not
    // running already; an exception goes to the host's log.
    void invoke(WzTurntableControl *host, Report report);

private:
    QJSValue m_function;
    bool m_running = false;
};

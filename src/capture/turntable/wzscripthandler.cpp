#include "capture/turntable/wzscripthandler.h"

#include "capture/turntable/wzturntablecontrol.h"

#include <QPointer>

void WzScriptHandler::invoke(WzTurntableControl *host, Report report)
{
    if (!host || m_running || !m_function.isCallable())
        return;
    // The holder of the handler outlives the call: objects of a script are deleted only once
    // no script code runs.
    QPointer<WzTurntableControl> guardedHost(host);
    m_running = true;
    const WzScriptResult result = host->callScript(m_function, {});
    m_running = false;
    if (result.completed || !guardedHost)
        return;
    if (report == Report::AsCall)
        guardedHost->reportException(result.exception);
    else if (!result.exception.isUndefined())
        guardedHost->signalHandlerException(result.exception);
}

/*
 * Each timeout invokes the handler set at that moment, so a script may swap it.
 */
#include "capture/turntable/wzscripttimer.h"

#include "capture/turntable/wzturntablecontrol.h"

WzScriptTimer::WzScriptTimer(WzTurntableControl *host)
    : m_host(host)
{
    connect(&m_timer, &QTimer::timeout, this, [this] { m_handler.invoke(m_host, WzScriptHandler::Report::AsHandler); });
}

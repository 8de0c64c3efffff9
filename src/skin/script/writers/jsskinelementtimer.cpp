/*
 * Writes the time members of a timer element and a function that derives its active state from
 * them and the skin's current time. The state is not stored as a flag: it follows from a start
 * time and a timeout, so starting a timer means setting its timestamp. The kind of timer decides
 * the starting values, and resetCode() later replaces those of a "loaded" timer.
 */
#include "skin/script/writers/jsskinelementtimer.h"

#include "skin/elements/skinelementtimer.h"
#include "skin/script/skinscripthelpers.h"

namespace {
enum TimerType { Loaded = 0, Init = 1, InactivePlayer = 2, Manual = 3 };
enum TimerRepeat { OneShot = 0, Toggle = 1 };
// A "loaded" timer waits this long until the configuration has loaded and starts it.
constexpr int StandbyTimeout = 3600000;
} // namespace

QStringList JsSkinElementTimer::createElementCode() const
{
    QStringList lines = JsSkinElementResizable::createElementCode();
    const auto timer = element.dynamicCast<SkinElementTimer>();
    if (!timer)
        return lines;
    if (!timer->permeable)
        lines << QStringLiteral("el.wzPermeable=false;");
    // An Init timer runs from creation and is already marked as active, while a Loaded timer gets
    // the long standby timeout until resetCode() sets the real one. The other kinds keep the
    // timestamp 0, which a toggling timer reads as not started.
    switch (timer->timerType) {
    case Init:
        lines << scriptLines(QStringLiteral(R"js(
        el.wzTimestamp=skin.wzCurrentTime;
        el.wzLastIsActive=true;
        el.wzTimeout=%1;
        )js")
                                 .arg(timer->timeout));
        break;
    case Loaded:
        lines << scriptLines(QStringLiteral(R"js(
        el.wzTimestamp=skin.wzCurrentTime;
        el.wzLastIsActive=false;
        el.wzTimeout=%1;
        )js")
                                 .arg(StandbyTimeout));
        break;
    default:
        lines << scriptLines(QStringLiteral(R"js(
        el.wzTimestamp=0;
        el.wzLastIsActive=false;
        el.wzTimeout=%1;
        )js")
                                 .arg(timer->timeout));
        break;
    }
    return lines;
}

QStringList JsSkinElementTimer::isActiveCode() const
{
    const auto timer = element.dynamicCast<SkinElementTimer>();
    if (!timer)
        return {};
    const QString id = jsId();
    QStringList lines{QStringLiteral("me._%1.wzIsActive=function() {").arg(id)};
    // With a start of 1000 and a timeout of 500, a toggling timer is active from 1000, inactive
    // from 1500 and active again from 2000. A one-shot timer is active up to and including 1500.
    if (timer->timerRepeat == Toggle)
        lines << QStringLiteral("\treturn (me._%1.wzTimestamp==0 ? false : (Math.floor((skin.wzCurrentTime - "
                                "me._%1.wzTimestamp) / me._%1.wzTimeout) % 2 == 0));")
                     .arg(id);
    else
        lines << QStringLiteral("\treturn (me._%1.wzTimestamp + me._%1.wzTimeout) >= skin.wzCurrentTime;").arg(id);
    lines << QStringLiteral("}");
    return lines;
}

QStringList JsSkinElementTimer::resetCode() const
{
    const auto timer = element.dynamicCast<SkinElementTimer>();
    if (!timer || timer->timerType != Loaded)
        return {};
    // Both members are replaced together, so the full timeout counts from this moment and not from
    // creation.
    return {QStringLiteral("me._%1.wzTimestamp=skin.wzCurrentTime;").arg(jsId()),
            QStringLiteral("me._%1.wzTimeout=%2;").arg(jsId()).arg(timer->timeout)};
}

// Element actions: what an action does to a skin element (geometry, appearance,
// values and media) when its event fires.

#include "skin/script/javascriptskinactions.h"

#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementexternal.h"
#include "skin/elements/skinelementlottie.h"
#include "skin/elements/skinelementpdf.h"
#include "skin/elements/skinelementresizable.h"
#include "skin/elements/skinelementscrollarea.h"
#include "skin/elements/skinelementseekbar.h"
#include "skin/elements/skinelementtext.h"
#include "skin/elements/skinelementtimer.h"
#include "skin/elements/skinelementvideo.h"
#include "skin/script/javascriptskin.h"
#include "skin/script/javascriptskinbase.h"
#include "skin/script/skinscripthelpers.h"
#include "skin/skin.h"
#include "skin/skinelementaction.h"
#include "skin/skinlog.h"

#include "base/wztextutils.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <optional>

// ---- small operations ----

QStringList transitionCode(const QString &name, const QString &duration, const QString &timing, const QString &delay)
{
    // The test on transitionsDisabled is written into the script, so the page makes it each time
    // the action runs. Both branches set the property, which means a transition left behind by an
    // earlier action on the same element is replaced either way. The four texts go through one
    // arg() call, so a percent sign inside one of them is not taken for a placeholder.
    return {
        QStringLiteral("if (player.transitionsDisabled) {"),
        QStringLiteral("\t%1.style.transition='none';").arg(name),
        QStringLiteral("} else {"),
        QStringLiteral("\t%1.style.transition='all %2 %3 %4';").arg(name, duration, timing, delay),
        QStringLiteral("}"),
    };
}

namespace {

QString withoutQuotes(const QString &text)
{
    // The size test stops a lone quote from counting as both the opening and the closing one. One
    // outer pair is removed; escapes inside the text stay as they are.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2);
    return text;
}

} // namespace

// Reads a number out of a script form at generation time: "0,5" in quotes becomes 0.5. A text that
// is not wholly a number gives 0, and so does an expression the page would evaluate, or "1,234,5"
// with its two separators. The overload that takes a double goes the other way, from number to
// script text.
double scriptNumber(const QString &text)
{
    QString value = withoutQuotes(text);
    value.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? finiteScriptValue(number) : 0.0;
}

// The result is 0 both for the text 0 and for a failed reading such as 12.5, so a caller that must
// tell them apart passes ok. A null ok is allowed.
int scriptInteger(const QString &text, bool *ok)
{
    bool read = false;
    const int number = withoutQuotes(text).toInt(&read, 10);
    if (ok)
        *ok = read;
    return read ? number : 0;
}

// Keeps ASCII letters, digits, underscore and dollar sign, and turns each other UTF-16 unit into
// an underscore. A text that needed no change is returned as it is. The result can begin with a
// digit or be empty, so it serves as a part of an identifier and not as a whole one.
QString scriptIdentifierPart(const QString &text)
{
    QString result;
    bool changed = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '$') {
            result.append(c);
        } else {
            result.append(QLatin1Char('_'));
            changed = true;
        }
    }
    // The texts a-b and a b both become a_b, so a changed text gets a hash of the original
    // appended to keep them apart. The fixed seed 0 makes the hash independent of Qt's per-process
    // seed, and the mask keeps 32 bits so that it fits eight hexadecimal digits.
    if (changed)
        result += QStringLiteral("_%1").arg(qHash(text, 0) & 0xffffffffu, 8, 16, QLatin1Char('0'));
    return result;
}

// ---- the action code ----

namespace {

// These values are compared with the type stored in the action, so they cannot be renumbered
// freely. The run from PlaySound to MediaSpeed must also stay contiguous, because isMediaType()
// tests it as a range. A type without an enumerator falls to the default branch of actionLines()
// and gives no lines.
enum ActionType : int {
    SetPosition = 16,
    ChangePosition = 17,
    TogglePosition = 18,
    SetRelativePosition = 19,
    ChangeRelativePosition = 20,
    ScrollIntoView = 21,
    SetRotation = 22,
    ChangeRotation = 23,
    ToggleRotation = 24,
    SetScale = 28,
    ChangeScale = 29,
    ToggleScale = 30,
    SetAlpha = 31,
    ChangeAlpha = 32,
    ToggleAlpha = 33,
    Hide = 34,
    Show = 35,
    ToggleVisible = 43,
    TriggerClick = 44,
    SetText = 45,
    PlaySound = 46,
    StopSound = 47,
    PauseSound = 48,
    PlayPauseSound = 49,
    ActivateSound = 50,
    SeekSound = 51,
    MediaVisibility = 52,
    MediaSpeed = 53,
    PlayStopSound = 63,
    ScrollBy = 77,
    Add = 81,
    Remove = 82,
    SetSize = 83,
    ChangeSize = 84,
    SetZIndex = 87,
};

bool isMediaType(int type)
{
    // ActivateSound and MediaVisibility lie inside the range and count as media here, although
    // actionLines() handles them in cases of their own. Being a media type matters in
    // elementActionCode(): such an action may go on without a reachable target element.
    return (type >= PlaySound && type <= MediaSpeed) || type == PlayStopSound;
}

// The reference to target from code of the generator's scope; empty when that code
// cannot reach it.
QString targetReference(const JavaScriptSkinBase &generator, const SkinElementSPtr &target,
                        const SkinElementSPtr &scopeRoot)
{
    // The checks run from the nearest scope outwards: the own scope through "me", then the skin's
    // main scope through "skin", then the enclosing cloners through parentScope. The first scope
    // that contains the target decides the reference.
    if (!target)
        return {};
    const QString suffix = QStringLiteral("._") + target->jsId();
    if (scopeRoot && scopeRoot->scopeContains(target))
        return QStringLiteral("me") + suffix;
    // The target lies below this scope's root but inside a nested scope, so no single reference
    // from here names it. Returning empty makes elementActionCode() drop a non-media action.
    if (scopeRoot && scopeRoot->subtreeContains(target)) {
        qCDebug(lcSkin) << "Target is in a cloner/hotspot so it cannot be directly accessible!!!!";
        return {};
    }
    const SkinSPtr skin = generator.currentSkin();
    if (skin && skin->root() && skin->root()->scopeContains(target))
        return QStringLiteral("skin") + suffix;
    // Each enclosing cloner adds one parentScope step. If the nearest cloner's scope lacks the
    // target and the one around it holds it, the reference becomes me.parentScope.parentScope._
    // followed by the target's script ID. When no further cloner is found, the loop ends and the
    // reference stays empty.
    if (generator.scopeKind == ScopeClonerInstance && scopeRoot) {
        QString up;
        SkinElementSPtr c = scopeRoot->parent();
        while (c) {
            up += QStringLiteral(".parentScope");
            c = c->parentCloner();
            if (!c)
                break;
            if (c->scopeContains(target))
                return QStringLiteral("me") + up + suffix;
            c = c->parent();
        }
    }
    return {};
}

// Cuts the fraction off towards zero, so 12.7 gives 12 and -3.9 gives -3. The value is made finite
// before the clamp, since clamping would let a NaN through to the integer conversion.
QString decimal(double value)
{
    // The integers script numbers hold exactly; a larger value would not fit the conversion.
    constexpr double largestExact = 9007199254740991.0;
    return QString::number(qint64(std::trunc(std::clamp(finiteScriptValue(value), -largestExact, largestExact))));
}

// What one call works with: the action's texts in script form and the target.
struct ActionContext
{
    // The action and the element are never null here, because elementActionCode() checks them
    // before it builds the context. The target may be null, and then only a media action goes on.
    SkinElementActionSPtr action;
    SkinElementSPtr element;
    SkinElementSPtr target;
    QString name;         // the target reference
    QString listName;     // "e" in the element-list form, else empty
    bool list = false;    // the element-list form
    bool pattern = false; // its "#" form: the text is a pattern of IDs
    JsTextExpression value;
    JsTextExpression value2;
    QString targetScript;
    // Splitting an empty value still yields one empty part, so this list has at least one entry.
    // The parts list runs parallel to it, index by index.
    QStringList rawParts;
    QStringList parts; // script forms of rawParts

    // Switches off a transition that an earlier action may have left on the element; otherwise the
    // new value would glide into place instead of applying at once.
    QString immediate() const { return name + QStringLiteral(".style.transition='none';"); }
    QString transform() const
    {
        // The transform is rebuilt from the whole wzParameter object, so move, rotate and scale
        // actions each change their own fields in it first and then emit this line. Emitted before
        // the assignment, it would draw the old state.
        return QStringLiteral("%1.style.transform=parameterToTransform(%1.wzParameter);").arg(name);
    }
    QStringList transition(const QString &defaultDuration, const QString &onName = QString()) const
    {
        // A transition time of -1 marks one that was not set and selects the caller's default. A
        // time of 0 is a real setting and gives 0ms. The delay has no such default.
        const QString duration = action->actionTransitionTime == -1
                                     ? defaultDuration
                                     : QString::number(action->actionTransitionTime) + QStringLiteral("ms");
        return transitionCode(onName.isEmpty() ? name : onName, duration,
                              skinTimingFunctionCssNames.value(action->actionTransitionTimingFunction),
                              QString::number(action->actionTransitionDelay) + QStringLiteral("ms"));
    }
    // The text div of a text element: a variable of its own, or the element's member
    // in the element-list form, where no such variable exists.
    QString textDiv() const
    {
        return listName.isEmpty() ? name + QStringLiteral("__text") : name + QStringLiteral(".wzTextDiv");
    }
};

// The integer of a part as a decimal, else its script form.
QString integerOrScript(const QString &part)
{
    // A part whose script form is the quoted text "12" becomes the bare number 12, which the page
    // can add and compare as a number. A part that is not an integer, such as an expression, goes
    // into the script unchanged.
    bool ok = false;
    const int number = scriptInteger(part, &ok);
    return ok ? QString::number(number) : part;
}

// The two values of the position and size types; false when the value names neither
// two parts nor an element (the lines would not be script).
bool valuePair(const ActionContext &c, QString &p1, QString &p2)
{
    // A value without a slash is read as the name of another element, whose x and y, cut to
    // integers, become the pair. With a slash, as in 10/20, the first two parts are taken; further
    // parts are left to the relative moves, which read them as limits.
    if (c.rawParts.size() < 2) {
        const SkinElementSPtr other = c.element->resolveActionTargets(c.action->actionValue, false);
        if (!other)
            return false;
        p1 = decimal(other->x());
        p2 = decimal(other->y());
        return true;
    }
    p1 = integerOrScript(c.parts.at(0));
    p2 = integerOrScript(c.parts.at(1));
    return true;
}

// Unlike valuePair(), this tries the value as an element first and cannot fail. A single number
// serves both axes, so 1.5 gives 1.5 and 1.5, while 2/0.5 gives 2 and 0.5. The numbers are fixed
// while generating, so a part that is not a plain number counts as 0.
void scalePair(const ActionContext &c, double &sx, double &sy)
{
    if (const SkinElementSPtr other = c.element->resolveActionTargets(c.action->actionValue, false)) {
        sx = double(other->scaleX);
        sy = double(other->scaleY);
    } else if (c.parts.size() < 2) {
        sx = sy = scriptNumber(c.parts.value(0));
    } else {
        sx = scriptNumber(c.parts.at(0));
        sy = scriptNumber(c.parts.at(1));
    }
}

// A limit of the relative move: the part's script form, without its quotes when it
// holds an integer.
QString relativeLimit(const QString &part)
{
    // The quotes have to go because the limit may be assigned to rx or ry. Stored as a string
    // "100", it would make the next rx+=10 join the texts to 10010 instead of adding.
    bool ok = false;
    withoutQuotes(part).toInt(&ok, 10);
    return ok ? withoutQuotes(part) : part;
}

QStringList relativeMoveLines(const ActionContext &c, const QString &p1, const QString &p2)
{
    const QString &n = c.name;
    QStringList lines;
    // The step is added first and limited afterwards, and the transform is written last, so the
    // page does not draw a position beyond the limit.
    lines << QStringLiteral("%1.wzParameter.rx+=%2;%1.wzParameter.ry+=%3;").arg(n, p1, p2);
    // Limits need the four-part form. With 10/0/100/0 the script adds 10 to rx and, as that step
    // is positive, caps rx at 100. A negative step uses its limit as a lower bound, and so does a
    // step of 0: ry is raised to 0 if it was below. The direction is tested in the page, since a
    // step may be an expression.
    if (c.parts.size() >= 4) {
        const auto limit = [&](const QString &step, const QString &axis, const QString &value) {
            if (value.isEmpty())
                return;
            lines << QStringLiteral("if (%1>0) {").arg(step)
                  << QStringLiteral("\tif (%1.wzParameter.%2>%3) %1.wzParameter.%2=%3;").arg(n, axis, value)
                  << QStringLiteral("} else {")
                  << QStringLiteral("\tif (%1.wzParameter.%2<%3) %1.wzParameter.%2=%3;").arg(n, axis, value)
                  << QStringLiteral("}");
        };
        limit(p1, QStringLiteral("rx"), relativeLimit(c.parts.at(2)));
        limit(p2, QStringLiteral("ry"), relativeLimit(c.parts.at(3)));
    }
    lines << c.transform();
    return lines;
}

QStringList parentRelayoutLines(const QString &n)
{
    // The emitted loop climbs from the target's parent towards the skin's own div and asks the
    // containers of two element types to lay themselves out again. It does not stop at the first
    // match, so nested containers are updated from the inside out. Each function is tested before
    // the call, so an ancestor without it is passed over.
    return scriptLines(QStringLiteral(R"js(
    var p = %1.parentElement;
    while (p != null && p!==this.divSkin) {
        if (p.wzType && p.wzType == '%2') {
            if (p.wzAutoPosition) {
                p.wzAutoPosition(false);
            }
        }
        if (p.wzType && p.wzType == '%3') {
            if (p.wzUpdatePosition) {
                p.wzUpdatePosition();
            }
        }
        p = p.parentElement;
    }
    )js")
                           .arg(n, skinElementTypeKeys.key(17), skinElementTypeKeys.key(10)));
}

QStringList scrollIntoViewLines(const QString &n)
{
    // Adds up offsets until the nearest ancestor that has wzScrollIntoView. A target at left 20 in
    // a box at left 100 inside such an ancestor is passed as 120. The offset of that ancestor
    // itself is not added, because the call happens before the addition. Without such an ancestor
    // nothing is scrolled.
    return scriptLines(QStringLiteral(R"js(
    var scrollOffX = %1.offsetLeft;
    var scrollOffY = %1.offsetTop;
    var domRect = %1.getBoundingClientRect();
    var parentEl = %1.parentElement;
    while (parentEl) {
        if (parentEl.wzScrollIntoView) {
            parentEl.wzScrollIntoView(scrollOffX, scrollOffY, domRect.width, domRect.height);
            break;
        }
        scrollOffX += parentEl.offsetLeft;
        scrollOffY += parentEl.offsetTop;
        parentEl = parentEl.parentElement;
    }
    )js")
                           .arg(n));
}

// The platform player block of a video element: YouTube commands wait until the
// element's player is ready, Vimeo commands run at once.
QStringList platformPlayerLines(int type, const QString &n, const QString &sign, const QString &magnitude,
                                const QString &number)
{
    // The command lines for the two platforms are collected separately and set into a common frame
    // at the end. Their indentation matches that frame: the YouTube lines sit inside a function,
    // one level deeper than the Vimeo lines.
    QStringList youtube;
    QStringList vimeo;
    switch (type) {
    case PlaySound:
        youtube << QStringLiteral("\t\t\t%1.wzApiPlayer.playVideo();").arg(n);
        vimeo << QStringLiteral("\t\t%1.wzApiPlayer.play();").arg(n);
        break;
    // Stopping is expressed as a pause followed by a jump to the start, for both platforms.
    case StopSound:
        youtube << scriptLines(QStringLiteral(R"js(
                    %1.wzApiPlayer.pauseVideo();
                    %1.wzApiPlayer.seekTo(0);
        )js")
                                   .arg(n));
        vimeo << scriptLines(QStringLiteral(R"js(
                %1.wzApiPlayer.pause();
                %1.wzApiPlayer.setCurrentTime(0);
        )js")
                                 .arg(n));
        break;
    case PauseSound:
        youtube << QStringLiteral("\t\t\t%1.wzApiPlayer.pauseVideo();").arg(n);
        vimeo << QStringLiteral("\t\t%1.wzApiPlayer.pause();").arg(n);
        break;
    case PlayPauseSound:
    // Play/pause and play/stop share their lines; the stop form adds a jump to 0 in the branch
    // that pauses. YouTube answers its state directly, where 1 means playing, while Vimeo answers
    // through a promise, so its commands have to run in the callback.
    case PlayStopSound:
        youtube << scriptLines(QStringLiteral(R"js(
                    if (%1.wzApiPlayer.getPlayerState() == 1) {
                        %1.wzApiPlayer.pauseVideo();
        )js")
                                   .arg(n));
        // The branch opened just above is still open here, so the jump to the start belongs to the
        // case in which the video was playing.
        if (type == PlayStopSound)
            youtube << QStringLiteral("\t\t\t\t%1.wzApiPlayer.seekTo(0);").arg(n);
        youtube << scriptLines(QStringLiteral(R"js(
                    } else {
                        %1.wzApiPlayer.playVideo();
                    }
        )js")
                                   .arg(n));
        vimeo << scriptLines(QStringLiteral(R"js(
                var promise = %1.wzApiPlayer.getPaused();
                promise.then(function(result) {
                    if (result == true) {
                        %1.wzApiPlayer.play();
                    } else {
                        %1.wzApiPlayer.pause();
        )js")
                                 .arg(n));
        if (type == PlayStopSound)
            vimeo << QStringLiteral("\t\t\t\t%1.wzApiPlayer.setCurrentTime(0);").arg(n);
        vimeo << scriptLines(QStringLiteral(R"js(
                    }
                });
        )js"));
        break;
    // The new time is the current time plus or minus the magnitude. YouTube returns the current
    // time at once and can be used within one expression; Vimeo delivers it to a promise callback,
    // where the addition has to take place.
    case SeekSound:
        youtube << QStringLiteral("\t\t\t%1.wzApiPlayer.seekTo(%1.wzApiPlayer.getCurrentTime() %2 %3, true);")
                       .arg(n, sign, magnitude);
        vimeo << scriptLines(QStringLiteral(R"js(
                var promise = %1.wzApiPlayer.getCurrentTime();
                promise.then(function(result) {
        )js")
                                 .arg(n))
              << QStringLiteral("\t\t\t%1.wzApiPlayer.setCurrentTime(result %2 %3);").arg(n, sign, magnitude)
              << QStringLiteral("\t\t});");
        break;
    case MediaSpeed:
        youtube << QStringLiteral("\t\t\t%1.wzApiPlayer.setPlaybackRate(%2);").arg(n, number);
        vimeo << QStringLiteral("\t\t%1.wzApiPlayer.setPlaybackRate(%2);").arg(n, number);
        break;
    default:
        break;
    }
    QStringList lines;
    // The lines returned leave the outer if on wzApiPlayer open. mediaActionLines() must follow
    // them with the else branch for the skin player and the closing brace, or the script is not
    // valid. For YouTube the command is wrapped in a function: it runs directly when the player is
    // ready, otherwise a timer checks every 100 ms and clears itself before running it, so it runs
    // once.
    lines << scriptLines(QStringLiteral(R"js(
    if (%1.wzApiPlayer) {
        if (%1.wzApiPlayerType == 'youtube') {
            let youtubeMediaFunction = function() {
    )js")
                             .arg(n))
          << youtube
          << scriptLines(QStringLiteral(R"js(
                  };
                  if (%1.wzApiPlayerReady) {
                      youtubeMediaFunction();
                  } else {
                      let youtubeApiInterval = setInterval(function() {
                          if (%1.wzApiPlayerReady) {
                              clearInterval(youtubeApiInterval);
                              youtubeMediaFunction();
                          }
                      }, 100);
                  }
              } else if (%1.wzApiPlayerType == 'vimeo') {
          )js")
                             .arg(n))
          << vimeo << QStringLiteral("\t}");
    return lines;
}

QStringList lottieLines(const ActionContext &c, const SkinElementLottie &lottie, const QString &number,
                        const QString &magnitude, double n)
{
    const QString &e = c.name;
    // An animation that plays backwards starts at its end, so stopping it means resting on the
    // last frame instead of the first. The duration is asked for in frames, matching the frame
    // position that goToAndStop() is told to expect.
    const QString stop = lottie.lottieBackwards
                             ? QStringLiteral("%1.wzLottie.goToAndStop(%1.wzLottie.getDuration(true), true);").arg(e)
                             : QStringLiteral("%1.wzLottie.stop();").arg(e);
    switch (c.action->type) {
    case PlaySound: {
        bool ok = false;
        // The value is the number of runs, while loop holds the repeats after the first one: 3
        // gives loop = 2 and 1 gives loop = 0. A value of 0, or one that is not an integer, loops
        // without end.
        const int k = c.action->actionValue.toInt(&ok, 10);
        const QString loop = ok && k != 0 ? QString::number(k - 1) : QStringLiteral("true");
        return {QStringLiteral("%1.wzLottie.loop = %2;").arg(e, loop), QStringLiteral("%1.wzLottie.play();").arg(e)};
    }
    case StopSound:
        return {stop};
    case PauseSound:
        return {QStringLiteral("%1.wzLottie.pause();").arg(e)};
    case PlayPauseSound:
        return {QStringLiteral("%1.wzLottie.togglePause();").arg(e)};
    // The value is in seconds and is turned into frames in the page: at 30 frames per second a
    // seek of 2 moves 60 frames on, and -2 moves 60 back. The position is held between 0 and the
    // last frame, and the animation keeps its paused or playing state.
    case SeekSound:
        // A block of its own: two seeks in one handler must not declare the local twice.
        return scriptLines(QStringLiteral(R"js(
            {
                let seekPosition = %1.wzLottie.currentFrame + (%1.wzLottie.frameRate * %2);
                seekPosition = Math.max(seekPosition, 0);
                seekPosition = Math.min(seekPosition, %1.wzLottie.totalFrames - 1);
                if (%1.wzLottie.isPaused) {
                    %1.wzLottie.goToAndStop(seekPosition, true);
                } else {
                    %1.wzLottie.goToAndPlay(seekPosition, true);
                }
            }
            )js")
                               .arg(e, number));
    // The sign of the value becomes the direction and its magnitude the speed, so -1.5 gives
    // setDirection(-1) and setSpeed(1.5). A value of 0 counts as forwards.
    case MediaSpeed:
        return {
            QStringLiteral("%1.wzLottie.setDirection(%2);").arg(e, n < 0 ? QStringLiteral("-1") : QStringLiteral("1")),
            QStringLiteral("%1.wzLottie.setSpeed(%2);").arg(e, magnitude)};
    case PlayStopSound:
        return {QStringLiteral("if (%1.wzLottie.isPaused) {").arg(e), QStringLiteral("\t%1.wzLottie.play();").arg(e),
                QStringLiteral("} else {"), QLatin1Char('\t') + stop, QStringLiteral("}")};
    default:
        return {};
    }
}

QString playerMediaLine(int type, const QString &medium, const QString &value, const QString &sign,
                        const QString &magnitude, const QString &number)
{
    // The medium is the target in script form rather than an element reference, so these lines
    // also work for a sound that is no skin element. The leading tab suits the else branch that
    // encloses the line for a video.
    switch (type) {
    case PlaySound:
        return QStringLiteral("\tplayer.playSound(%1,%2);").arg(medium, value);
    case StopSound:
        return QStringLiteral("\tplayer.stopSound(%1);").arg(medium);
    case PauseSound:
        return QStringLiteral("\tplayer.pauseSound(%1);").arg(medium);
    case PlayPauseSound:
        return QStringLiteral("\tplayer.playPauseSound(%1,%2);").arg(medium, value);
    case SeekSound:
        return QStringLiteral("\tplayer.soundSetTime(%1, player.soundGetTime(%1) %2 %3);").arg(medium, sign, magnitude);
    case MediaSpeed:
        return QStringLiteral("\tplayer.soundSetPlaybackRate(%1, %2);").arg(medium, number);
    case PlayStopSound:
        return QStringLiteral("\tplayer.playStopSound(%1,%2);").arg(medium, value);
    default:
        return {};
    }
}

// Declared here because actionLines() calls it before its definition, which stands in the second
// unnamed namespace at the end. Both namespaces are the same one within this source, so the
// signatures have to match exactly.
QStringList valueActionCode(JavaScriptSkinBase &generator, const SkinElementSPtr &target, const QString &n,
                            const JsTextExpression &value, const QString &value2);

// The lines of one action: those that read the target's state before the change (they
// come first), then the change.
struct ActionLines
{
    QStringList prelude;
    QStringList body;
};

using OptionalLines = std::optional<ActionLines>;

// The action's values in script form and its target: one element, or in the element-list
// form ("%" a list of IDs, "#" a pattern) each listed element as "e".
ActionContext actionContext(JavaScriptSkinBase &generator, const SkinElementActionSPtr &action,
                            const SkinElementSPtr &element, const SkinElementSPtr &scopeRoot)
{
    ActionContext c;
    c.action = action;
    c.element = element;
    c.value = JsTextExpression(action->actionValue);
    generator.buildTextExpression(c.value, true);
    c.value2 = JsTextExpression(action->actionValue2);
    generator.buildTextExpression(c.value2, true);
    JsTextExpression target(action->actionTarget);
    generator.buildTextExpression(target, false);
    c.targetScript = target.script;
    // The raw value is split before its parts are built, so each part becomes an expression of its
    // own. A slash inside an expression therefore also separates two parts.
    c.rawParts = action->actionValue.split(QLatin1Char('/'));
    for (const QString &raw : std::as_const(c.rawParts)) {
        JsTextExpression part(raw);
        generator.buildTextExpression(part, true);
        c.parts << part.script;
    }

    const QString &targetText = action->actionTarget;
    c.pattern = targetText.startsWith(QLatin1Char('#'));
    c.list = targetText.startsWith(QLatin1Char('%')) || c.pattern;
    // In the list form the name is "e", the parameter of the loop that elementActionCode() writes
    // around the lines. One resolved element stands for the whole list: its kind and its skin
    // values decide which lines are written for each member.
    if (c.list) {
        c.name = c.listName = QStringLiteral("e");
        c.target = element->resolveActionTargets(targetText.mid(1), c.pattern);
    } else if (!targetText.isEmpty()) {
        // An empty target text skips this and leaves both target and name empty. A target that
        // exists but cannot be reached from this scope leaves the name alone empty.
        c.target = element->resolveActionTargets(targetText, false);
        c.name = targetReference(generator, c.target, scopeRoot);
    }
    return c;
}

OptionalLines positionActionLines(const ActionContext &c)
{
    const QString &n = c.name;
    const int type = c.action->type;
    QString p1;
    QString p2;
    // Without a usable pair no script at all is written for the action, which the empty optional
    // tells elementActionCode().
    if (!valuePair(c, p1, p2))
        return std::nullopt;
    ActionLines code;
    switch (type) {
    // Setting and changing differ in the transition alone: the first applies at once, the second
    // glides, by default for 1000 ms. Both assign rx and ry outright, whereas the relative types
    // add to them.
    case SetPosition:
    case ChangePosition:
        code.body << (type == SetPosition ? QStringList{c.immediate()} : c.transition(QStringLiteral("1000ms")))
                  << QStringLiteral("%1.wzParameter.rx=%2;%1.wzParameter.ry=%3;").arg(n, p1, p2) << c.transform();
        break;
    case TogglePosition:
        // The flag is unset before the first run and so counts as false: the first run moves to
        // the given pair and stores true, the second returns to 0/0 and stores false. The state
        // lives on the page element, so each listed element toggles by itself.
        code.prelude << QStringLiteral("var flag=%1.wzPositonActive;").arg(n);
        code.body << c.transition(QStringLiteral("1000ms"))
                  << scriptLines(QStringLiteral(R"js(
        if (flag) {
            %1.wzParameter.rx=0;%1.wzParameter.ry=0;
        } else {
        )js")
                                     .arg(n))
                  << QStringLiteral("\t%1.wzParameter.rx=%2;%1.wzParameter.ry=%3;").arg(n, p1, p2)
                  << QStringLiteral("}") << QLatin1Char('\t') + c.transform()
                  << QStringLiteral("%1.wzPositonActive=!flag;").arg(n);
        break;
    default: // the relative moves
        code.body << (type == SetRelativePosition ? QStringList{c.immediate()} : c.transition(QStringLiteral("1000ms")))
                  << relativeMoveLines(c, p1, p2);
        break;
    }
    return code;
}

ActionLines rotationActionLines(const ActionContext &c)
{
    const QString &n = c.name;
    const QString &v = c.value.script;
    ActionLines code;
    switch (c.action->type) {
    case SetRotation:
    case ChangeRotation:
        code.body << (c.action->type == SetRotation ? QStringList{c.immediate()}
                                                    : c.transition(QStringLiteral("1000ms")))
                  << QStringLiteral("%1.wzParameter.a=%2;").arg(n, v) << c.transform();
        break;
    default: // toggle
        code.prelude << QStringLiteral("var flag=%1.wzAngleActive;").arg(n);
        // Toggling back restores the angle the element has in the skin, written into the script as
        // a constant. The other angle goes in as script and can be an expression the page
        // evaluates. The target can be used without a test, as elementActionCode() lets no
        // non-media action through without one.
        code.body << c.transition(QStringLiteral("1000ms")) << QStringLiteral("if (flag) {")
                  << QStringLiteral("\t%1.wzParameter.a=%2;").arg(n, scriptNumber(double(c.target->angle)))
                  << QStringLiteral("} else {") << QStringLiteral("\t%1.wzParameter.a=%2;").arg(n, v)
                  << QStringLiteral("}") << QLatin1Char('\t') + c.transform()
                  << QStringLiteral("%1.wzAngleActive=!flag;").arg(n);
        break;
    }
    return code;
}

ActionLines scaleActionLines(JavaScriptSkinBase &generator, const ActionContext &c)
{
    const QString &n = c.name;
    const int type = c.action->type;
    double sx = 1;
    double sy = 1;
    // The scale factors are constants by the time the script is written, unlike the angle of a
    // rotation, which stays an expression.
    scalePair(c, sx, sy);
    const QString scale = QStringLiteral("%1.wzParameter.sx=%2;%1.wzParameter.sy=%3;");
    const bool scrollArea = dynamic_cast<const SkinElementScrollarea *>(c.target.data());
    ActionLines code;
    // Without a transition the new scale is in force as soon as the transform is set, so a scroll
    // area can update its position and size in the next lines. The animated types below schedule
    // these updates by the transition time instead.
    if (type == SetScale) {
        code.body << c.immediate() << scale.arg(n, scriptNumber(sx), scriptNumber(sy)) << c.transform();
        if (scrollArea)
            code.body << scriptLines(QStringLiteral(R"js(
                if (%1.wzUpdatePosition) %1.wzUpdatePosition();
                skin.updateSize(%1);
                )js")
                                         .arg(n));
        return code;
    }
    code.body << c.transition(QStringLiteral("500ms"));
    if (type == ChangeScale) {
        code.body << scale.arg(n, scriptNumber(sx), scriptNumber(sy)) << c.transform();
    } else {
        code.prelude << QStringLiteral("var flag=%1.wzScaleActive;").arg(n);
        code.body << QStringLiteral("if (flag) {")
                  << QLatin1Char('\t')
                         + scale.arg(n, scriptNumber(double(c.target->scaleX)), scriptNumber(double(c.target->scaleY)))
                  << QStringLiteral("} else {") << QLatin1Char('\t') + scale.arg(n, scriptNumber(sx), scriptNumber(sy))
                  << scriptLines(QStringLiteral(R"js(
                 }
                 %1.wzScaleActive=!flag;
                 )js")
                                     .arg(n))
                  << QLatin1Char('\t') + c.transform();
    }
    const SkinElementAction &action = *c.action;
    if (scrollArea)
        code.body << generator.updatePositionCode(n, double(action.actionTransitionTime));
    // The size is settled only when the delay and the transition are both over, so their sum is
    // passed: a delay of 200 and a time of 500 give 700.
    code.body << generator.updateSizeCode(n,
                                          double(action.actionTransitionDelay) + double(action.actionTransitionTime));
    return code;
}

ActionLines alphaActionLines(JavaScriptSkinBase &generator, const ActionContext &c)
{
    const QString &n = c.name;
    // The alpha is read as a number while generating, since opacityVisibilityCode() takes a
    // number. A value that is not a plain number counts as 0.
    const double alpha = scriptNumber(c.action->actionValue);
    ActionLines code;
    switch (c.action->type) {
    case SetAlpha:
        code.body << c.immediate() << generator.opacityVisibilityCode(c.target, alpha, n);
        break;
    case ChangeAlpha:
        code.body << c.transition(QStringLiteral("500ms")) << generator.opacityVisibilityCode(c.target, alpha, n);
        break;
    default: // toggle
        code.prelude << QStringLiteral("var flag=%1.wzOpacitiyActive;").arg(n);
        // Each branch gets its own opacity code: the first for the alpha the element has in the
        // skin, the second for the action's value. The flag is read in the prelude and inverted at
        // the end, so the first run applies the action's value.
        code.body << c.transition(QStringLiteral("500ms")) << QStringLiteral("if (flag) {")
                  << indentLines(generator.opacityVisibilityCode(c.target, double(c.target->alpha), n), 1)
                  << QStringLiteral("} else {") << indentLines(generator.opacityVisibilityCode(c.target, alpha, n), 1)
                  << scriptLines(QStringLiteral(R"js(
                 }
                 %1.wzOpacitiyActive=!flag;
                 )js")
                                     .arg(n));
        break;
    }
    return code;
}

ActionLines visibilityActionLines(JavaScriptSkinBase &generator, const ActionContext &c)
{
    const QString &n = c.name;
    ActionLines code;
    switch (c.action->type) {
    case Hide:
        // The media code names the target as this code does: each listed element in the
        // element-list form, the scope's reference otherwise.
        code.body << generator.mediaVisibilityCode(c.target, false, false, n) << c.immediate()
                  << scriptLines(QStringLiteral(R"js(
             %1.style.visibility='hidden';
             %1.wzVisible=false;
             )js")
                                     .arg(n));
        break;
    case Show: {
        // Showing does not override a zero opacity. The style value is a string: '0' is neither
        // above 0 nor empty, so the element stays hidden, while '' means no opacity was set and
        // counts as visible. wzVisible becomes true in both cases and records the wish rather than
        // the result.
        code.body << generator.mediaVisibilityCode(c.target, true, false, n) << c.immediate()
                  << QStringLiteral(
                         "%1.style.visibility=(Number(%1.style.opacity)>0||!%1.style.opacity)?'inherit':'hidden';")
                         .arg(n)
                  << QStringLiteral("%1.wzVisible=true;").arg(n);
        const auto *external = dynamic_cast<const SkinElementExternal *>(c.target.data());
        // An external element set to unload while hidden needs its source assigned again from
        // wzText when it is shown.
        if (external && external->unloadOnHide)
            code.body << QStringLiteral("%1.wzSubElement.src=%1.wzText;").arg(n);
        break;
    }
    default: // toggle
        // Here the flag holds the new state, because wzVisible is inverted before it is read; the
        // other toggles read the old state and invert it at the end. The media code and the
        // visibility line in the body follow this prelude and depend on that order.
        code.prelude << scriptLines(QStringLiteral(R"js(
        %1.wzVisible = !%1.wzVisible;
        var flag=%1.wzVisible;
        )js")
                                        .arg(n));
        code.body << generator.mediaVisibilityCode(c.target, true, true, n) << c.immediate()
                  << QStringLiteral("%1.style.visibility=((flag)&&(Number(%1.style.opacity)>0||!%1.style.opacity))?"
                                    "'inherit':'hidden';")
                         .arg(n);
        break;
    }
    return code;
}

OptionalLines sizeActionLines(JavaScriptSkinBase &generator, const ActionContext &c)
{
    // Only elements with a size of their own can be resized.
    const auto *resizable = dynamic_cast<const SkinElementResizable *>(c.target.data());
    QString p1;
    QString p2;
    // An element without a size of its own, or a value that gives no pair, ends the action without
    // script. The cast also serves as the null test for the target.
    if (!resizable || !valuePair(c, p1, p2))
        return std::nullopt;
    const QString &n = c.name;
    const SkinElementAction &action = *c.action;
    const SkinElement &t = *c.target;
    const auto *text = dynamic_cast<const SkinElementText *>(resizable);
    ActionLines code;
    QStringList &body = code.body;
    if (action.type == SetSize)
        body << c.immediate();
    else
        body << c.transition(QStringLiteral("1000ms"),
                             text && resizable->widthUnit == 0 && resizable->heightUnit == 0 ? c.textDiv() : n);
    // The result is placed between single quotes by the lines below. The number 200 gives 200px,
    // so the script reads '200px'. An expression closes the quote, is added in and opens the quote
    // again, which gives '' + expression + 'px'. Unit 0 stands for pixels, any other for percent.
    const auto sizeText = [](const QString &part, int unit) {
        const QString suffix = unit != 0 ? QStringLiteral("%") : QStringLiteral("px");
        bool number = false;
        withoutQuotes(part).toDouble(&number);
        return number ? part + suffix : QStringLiteral("' + %1 + '%2").arg(part, suffix);
    };
    // For a text element that sizes itself, the width and height go to its inner text div, while
    // the centring below still moves the element itself.
    const QString sized = text && text->autoSize ? c.textDiv() : n;
    const QString w = sizeText(p1, resizable->widthUnit);
    body << QStringLiteral("%1.style.width = '%2';").arg(sized, w);
    // With a centred anchor the left edge depends on the width, so the position is written again
    // from the new width. The height below is treated the same way for the vertical anchor.
    if (t.horizontalAnchor() == 1)
        centredPositionCode(body, 0, true, n, w, t.horizontalBorderTotal(), scriptNumber(t.x()) + t.xUnitSuffix());
    const QString h = sizeText(p2, resizable->heightUnit);
    body << QStringLiteral("%1.style.height = '%2';").arg(sized, h);
    if (t.verticalAnchor() == 1)
        centredPositionCode(body, 0, false, n, h, t.verticalBorderTotal(), scriptNumber(t.y()) + t.yUnitSuffix());
    // While a transition runs, the page still measures intermediate sizes, so the updates are
    // scheduled by its time. A time of 0, or the unset -1, updates in the next lines instead.
    if (action.actionTransitionTime > 0)
        body << generator.updatePositionCode(n, double(action.actionTransitionTime))
             << generator.updateSizeCode(n, double(action.actionTransitionDelay) + double(action.actionTransitionTime));
    else
        body << scriptLines(QStringLiteral(R"js(
            %1.wzUpdatePosition();
            skin.updateSize(%1);
            )js")
                                .arg(n));
    return code;
}

// Media actions on a sound, a video (through its platform player when it has one) or a
// Lottie animation.
ActionLines mediaActionLines(const ActionContext &c)
{
    const QString &n = c.name;
    const QString &v = c.value.script;
    const int type = c.action->type;
    // The value is reduced to a constant here for seeking and speed, so an expression counts as 0
    // there. Play commands use the script form and can take an expression.
    const double number = scriptNumber(v);
    // Seeking writes the sign as an operator and the magnitude after it, so -5 becomes "- 5". A
    // value of 0 takes the minus sign, which changes nothing.
    const QString sign = number > 0 ? QStringLiteral("+") : QStringLiteral("-");
    const QString magnitude = scriptNumber(std::fabs(number));
    const QString general = scriptNumber(number);
    const QString mediaLine = playerMediaLine(type, c.targetScript, v, sign, magnitude, general);
    const auto *lottie = dynamic_cast<const SkinElementLottie *>(c.target.data());
    ActionLines code;
    // The video case completes the block that platformPlayerLines() leaves open: the player line
    // runs when the element has no platform player. A video whose reference is empty falls through
    // to the plain player line. A Lottie animation whose reference is empty gives no lines.
    if (!n.isEmpty() && dynamic_cast<const SkinElementVideo *>(c.target.data()))
        code.body << platformPlayerLines(type, n, sign, magnitude, general) << QStringLiteral("} else {") << mediaLine
                  << QStringLiteral("}");
    else if (!n.isEmpty() && lottie)
        code.body << lottieLines(c, *lottie, general, magnitude, number);
    else if (!lottie)
        code.body << mediaLine;
    return code;
}

ActionLines bodyOnly(const QStringList &body)
{
    return ActionLines{{}, body};
}

// The lines of the action by its type; none when its values do not fit it.
OptionalLines actionLines(JavaScriptSkinBase &generator, const ActionContext &c)
{
    const QString &n = c.name;
    const QString &v = c.value.script;
    const int type = c.action->type;
    switch (type) {
    case SetPosition:
    case ChangePosition:
    case TogglePosition:
    case SetRelativePosition:
    case ChangeRelativePosition:
        return positionActionLines(c);
    case ScrollIntoView:
        return bodyOnly(scrollIntoViewLines(n));
    case SetRotation:
    case ChangeRotation:
    case ToggleRotation:
        return rotationActionLines(c);
    case SetScale:
    case ChangeScale:
    case ToggleScale:
        return scaleActionLines(generator, c);
    case SetAlpha:
    case ChangeAlpha:
    case ToggleAlpha:
        return alphaActionLines(generator, c);
    case Hide:
    case Show:
    case ToggleVisible:
        return visibilityActionLines(generator, c);
    case TriggerClick:
        // The click handler is called with the element as its this value and without an event
        // object. The element needs an onclick handler for this.
        return bodyOnly({QStringLiteral("%1.onclick.call(%1);").arg(n)});
    case ScrollBy: {
        QString p1;
        QString p2;
        // The scroll functions are looked for in the page, so a target that lacks them is left
        // alone. The amounts may come from another element's x and y, as valuePair() allows.
        if (!valuePair(c, p1, p2))
            return std::nullopt;
        return bodyOnly({QStringLiteral("if (%1.wzScrollByX && %1.wzScrollByY) {").arg(n),
                         QStringLiteral("\t%1.wzScrollByXSmooth(%2);").arg(n, p1),
                         QStringLiteral("\t%1.wzScrollByYSmooth(%2);").arg(n, p2), QStringLiteral("}")});
    }
    case Add:
    case Remove:
        // The display style is changed first, because the containers are then laid out with the
        // element present or absent.
        return bodyOnly(QStringList{QStringLiteral("%1.style['display']='%2';")
                                        .arg(n, type == Add ? QStringLiteral("inline") : QStringLiteral("none"))}
                        + parentRelayoutLines(n));
    case SetSize:
    case ChangeSize:
        return sizeActionLines(generator, c);
    case SetZIndex:
        return bodyOnly({QStringLiteral("%1.style.zIndex = %2;").arg(n, v)});
    case SetText:
        return bodyOnly(valueActionCode(generator, c.target, n, c.value, c.value2.script));
    // This type and the next address the medium through the target's script form, so they need no
    // element reference. They have to stand before the default branch, where isMediaType() would
    // claim them.
    case ActivateSound:
        return bodyOnly({QStringLiteral("player.activateSound(%1,%2);").arg(c.targetScript, v)});
    case MediaVisibility:
        return bodyOnly({QStringLiteral("player.setMediaVisibility(%1,%2,%3);")
                             .arg(c.targetScript, v, QString::number(c.action->actionTransitionTime))});
    default:
        // An unknown type gives empty lines rather than no result; the empty optional is kept for
        // values that do not fit a known type.
        return isMediaType(type) ? mediaActionLines(c) : ActionLines();
    }
}

} // namespace

QStringList JavaScriptSkinBase::elementActionCode(const SkinElementActionSPtr &action, const SkinElementSPtr &element,
                                                  const SkinElementSPtr &scopeRoot)
{
    if (!action || !element)
        return {};
    const ActionContext c = actionContext(*this, action, element, scopeRoot);
    const bool media = isMediaType(action->type);
    // Other actions change a page element and read the skin element while generating, so they need
    // both the reference and the target. This test is what lets the functions behind actionLines()
    // use the target without checking it. Media actions can do with the target's script form
    // alone.
    if (!media && (c.name.isEmpty() || !c.target))
        return {};
    const OptionalLines code = actionLines(*this, c);
    if (!code)
        return {};
    // A media action whose list matches no element is written without the loop, since its lines
    // can still name the medium directly.
    if (c.list && (!media || c.target)) {
        // Each listed element gets a function scope of its own, so that callbacks the
        // lines leave behind (position and size updates after a transition) keep their
        // element instead of seeing the last one of the list.
        const QString finder = scopeKind == ScopeSkin ? QStringLiteral("me") : QStringLiteral("skin");
        // The prefix character is cut off and the rest escaped, as it stands between double quotes
        // in the script. A target of #door in the main scope gives var
        // list=me.findElements("door",true); the last argument tells a pattern from a list of IDs.
        // Other scopes search from the skin instead.
        QStringList lines;
        lines << QStringLiteral("var list=%1.findElements(\"%2\",%3);")
                     .arg(finder, jsEscapeString(action->actionTarget.mid(1)),
                          c.pattern ? QStringLiteral("true") : QStringLiteral("false"))
              << QStringLiteral("list.forEach((e) => {") << indentLines(code->prelude, 1) << indentLines(code->body, 1)
              << QStringLiteral("});");
        return lines;
    }
    return code->prelude + code->body;
}

namespace {

// "settext": the value of the target, by the target's kind.
QStringList valueActionCode(JavaScriptSkinBase &generator, const SkinElementSPtr &target, const QString &n,
                            const JsTextExpression &value, const QString &value2)
{
    const QString &v = value.script;
    const SkinElement *t = target.data();
    QStringList body;
    if (dynamic_cast<const SkinElementExternal *>(t)) {
        // A second value other than 0 makes the text the alternative text of the external element.
        // Otherwise it names an image, and a relative path gets basePath put in front of it in the
        // page.
        if (scriptInteger(value2) != 0)
            body << QStringLiteral("%1.wzAltText = %2;").arg(n, v) << QStringLiteral("%1.wzUpdateText();").arg(n);
        else if (isAbsoluteOrScriptPath(v))
            body << QStringLiteral("%1.wzSetImage(%2);").arg(n, v);
        else
            body << QStringLiteral("%1.wzSetImage(basePath + %2);").arg(n, v);
    } else if (dynamic_cast<const SkinElementCloner *>(t)) {
        body << QStringLiteral("%1.wzText=%2;").arg(n, v);
        // A literal empty text is known while generating, so the list is emptied directly. Other
        // values are tested in the page, because splitting an empty string in JavaScript gives one
        // empty entry rather than none, which would not be the empty list.
        if (v == QLatin1String("\"\""))
            body << QStringLiteral("%1.wzUpdate([]);").arg(n);
        else
            body << scriptLines(QStringLiteral(R"js(
            if (%1.wzText=='') {
                %1.wzUpdate([]);
            } else {
                %1.wzUpdate(%1.wzText.split(','));
            }
            )js")
                                    .arg(n));
        // A changed number of instances changes the layout, so sizes are updated from the skin's
        // outermost div after the update.
        body << QStringLiteral("skin.updateSize(skin.divSkin);");
    } else if (dynamic_cast<const SkinElementTimer *>(t)) {
        // The value is in seconds and stored in milliseconds: 5 gives 5000. Setting the timestamp
        // to the current time makes the timer count from this moment rather than from its earlier
        // start.
        body << QStringLiteral("%1.wzTimeout=Number(%2) * 1000.0;").arg(n, v)
             << QStringLiteral("%1.wzTimestamp=skin.wzCurrentTime;").arg(n);
    } else if (dynamic_cast<const SkinElementVideo *>(t)) {
        body << QStringLiteral("%1.wzInitMedia(%2);").arg(n, v);
    } else if (dynamic_cast<const SkinElementSeekbar *>(t)) {
        // The media ID has to be stored before the seekbar connects, and the playback display is
        // refreshed after that.
        body << QStringLiteral("%1.wzMediaId = %2;").arg(n, v)
             << scriptLines(QStringLiteral(R"js(
        %1.wzConnectToMediaEl();
        %1.updatePlayback();
        )js")
                                .arg(n));
    } else if (dynamic_cast<const SkinElementPdf *>(t)) {
        // A second value of 1 makes the text a page number of the document already shown; with any
        // other value it is the document to load.
        if (scriptInteger(value2) == 1) {
            // Numbered per generation run: each page action polls with an interval of its own.
            const QString k = QString::number(generator.owner ? ++generator.owner->pdfIntervalCounter : 1);
            const QString app = n + QStringLiteral("__pdf.contentWindow.PDFViewerApplication");
            // The viewer in the frame loads on its own, so the page cannot be set at once. The
            // script checks every 50 ms until the document is loaded and its page views are ready,
            // sets the page and then ends the interval. The number in the name keeps two such
            // actions in one handler from declaring the same let variable twice.
            body << QStringLiteral("let pdfInterval_%1 = setInterval(() => {").arg(k)
                 << QStringLiteral(
                        "\tif (%1 && %1.initialized && %1.downloadComplete && %1.pdfViewer._pageViewsReady) {")
                        .arg(app)
                 << QStringLiteral("\t\t%1.wzSetCurrentPage(Number(%2));").arg(n, v)
                 << scriptLines(QStringLiteral(R"js(
                         clearInterval(pdfInterval_%1);
                     }
                 }, 50);
                 )js")
                                    .arg(k));
        } else {
            body << QStringLiteral("%1.wzInitPdf(%2);").arg(n, v);
        }
    } else if (dynamic_cast<const SkinElementText *>(t)) {
        // The code from textUpdateCode() comes first, since wzUpdateText() then refreshes the
        // element. The text div is scrolled back to the top last, so a new text is not shown from
        // where the old one was scrolled to.
        body << indentLines(generator.textUpdateCode(n, value), 1)
             << scriptLines(QStringLiteral(R"js(
        %1.wzUpdateText();
        %1.wzTextDiv.scrollTop = 0;
        )js")
                                .arg(n));
    }
    // A target of a kind not named above leaves the body empty, so setting its value has no
    // effect.
    return body;
}

} // namespace

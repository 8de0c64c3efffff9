#include "skin/script/writers/jsskinelementseekbar.h"

#include "skin/elements/skinelementseekbar.h"
#include "skin/script/skinscripthelpers.h"

#include <QColor>

#include <cmath>

namespace {

// Rounds halves away from zero.
int roundToInt(float value)
{
    return int(std::lround(value));
}

QString tabs(int n)
{
    return QString(n, QLatin1Char('\t'));
}

// Lines given as (indent, text); every %1 becomes the element's script identifier.
QStringList indented(std::initializer_list<std::pair<int, const char *>> list, const QString &id)
{
    QStringList lines;
    for (const auto &[n, text] : list)
        lines << tabs(n) + QString::fromLatin1(text).replace(QLatin1String("%1"), id);
    return lines;
}

} // namespace

float JsSkinElementSeekbar::knobExtent() const
{
    const auto bar = element.dynamicCast<SkinElementSeekbar>();
    const float height = element ? element->height() : 0.0f;
    return bar && float(bar->playheadSize) > height ? float(bar->playheadSize) : height;
}

QStringList JsSkinElementSeekbar::createElementCode() const
{
    QStringList lines = JsSkinElementRectangle::createElementCode();
    const auto bar = element.dynamicCast<SkinElementSeekbar>();
    if (!bar)
        return lines;
    const QString id = jsId();
    if (bar->playheadEnabled)
        lines << QStringLiteral("me._%1__playhead=document.createElement('div');").arg(id);
    lines << QStringLiteral("me._%1.mediaEl = null;").arg(id) << QStringLiteral("me._%1.fromBufferSource = false;").arg(id)
          << QStringLiteral("me._%1.wzMediaId = '%2';").arg(id, bar->mediaElement);
    return lines;
}

QStringList JsSkinElementSeekbar::isActiveCode() const
{
    return indented({{0, "me._%1.wzIsActive=function() {"},
                     {1, "if (me._%1.mediaEl != null) {"},
                     {2, "return (me._%1.mediaEl.paused == false && me._%1.mediaEl.ended == false);"},
                     {1, "} else {"},
                     {2, "return false;"},
                     {1, "}"},
                     {0, "}"}},
                    jsId());
}

void JsSkinElementSeekbar::eventCode()
{
    JsSkinElementRectangle::eventCode();
    addConfigLoadedCode({QStringLiteral("me._%1.wzConnectToMediaEl();").arg(jsId())});
    addSizeChangedCode({QStringLiteral("me._%1.updatePlayback();").arg(jsId())});
}

QStringList JsSkinElementSeekbar::propertiesCode() const
{
    QStringList lines = JsSkinElementRectangle::propertiesCode();
    const auto bar = element.dynamicCast<SkinElementSeekbar>();
    if (!bar)
        return lines;
    lines << pressHandlerCode() << connectionCode() << updatePlaybackCode();
    if (bar->playheadEnabled)
        lines << QStringLiteral("me._%1.appendChild(me._%1__playhead);").arg(jsId());
    lines << rectangleStyleCode() << knobStyleCode();
    return lines;
}

QStringList JsSkinElementSeekbar::pressHandlerCode() const
{
    // A seek position that is not a number never reaches a media element. Touches
    // report their position in changedTouches: a touch end has no touches left and
    // neither carries pageX itself.
    return indented({{0, "me._%1.mouseTouchHandling = function(e) {"},
                     {1, "if (e.buttons == 1 || (e.buttons == null && e.which == 1) || e.type=='touchstart') {"},
                     {2, "if (me._%1.mediaEl != null) {"},
                     {3, "var pointerX = function(e) {"},
                     {4, "return (e.changedTouches && e.changedTouches.length > 0) ? e.changedTouches[0].pageX : e.pageX;"},
                     {3, "}"},
                     {3, "if (e.target == me._%1) {"},
                     {4, "let mouseX;"},
                     {4, "if (e.type=='touchstart') {"},
                     {5, "let rect = e.target.getBoundingClientRect();"},
                     {5, "mouseX = pointerX(e) - window.pageXOffset - rect.left;"},
                     {4, "} else {"},
                     {5, "mouseX = e.offsetX;"},
                     {4, "}"},
                     {4, "if (me._%1.fromBufferSource) {"},
                     {5, "let seekpos = (mouseX / me._%1.clientWidth) * me._%1.mediaEl.bufferSoundDuration();"},
                     {5, "if(!isNaN(seekpos)) me._%1.mediaEl.bufferSoundSetDragTime(seekpos);"},
                     {4, "} else {"},
                     {5, "let seekpos = (mouseX / me._%1.clientWidth) * me._%1.mediaEl.duration;"},
                     {5, "if(!isNaN(seekpos)) me._%1.mediaEl.currentTime = seekpos;"},
                     {4, "}"},
                     {3, "}"},
                     {3, "if (e.target == me._%1 || e.target == me._%1__playhead) {"},
                     {4, "document.onmousemove = document.ontouchmove = function(e) {"},
                     {5, "let mouseX = pointerX(e) - window.pageXOffset - me._%1.getBoundingClientRect().x;"},
                     {5, "if (me._%1.fromBufferSource) {"},
                     {6, "let seekpos = (mouseX / me._%1.clientWidth) * me._%1.mediaEl.bufferSoundDuration();"},
                     {6, "if(!isNaN(seekpos)) me._%1.mediaEl.bufferSoundSetDragTime(seekpos);"},
                     {5, "} else {"},
                     {6, "let seekpos = (mouseX / me._%1.clientWidth) * me._%1.mediaEl.duration;"},
                     {6, "if(!isNaN(seekpos)) me._%1.mediaEl.currentTime = seekpos;"},
                     {5, "}"},
                     {4, "}"},
                     {4, "document.onmouseup = document.ontouchend = function(e) {"},
                     {5, "let mouseX = pointerX(e) - window.pageXOffset - me._%1.getBoundingClientRect().x;"},
                     {5, "if (me._%1.fromBufferSource) {"},
                     {6, "let seekpos = (mouseX / me._%1.clientWidth) * me._%1.mediaEl.bufferSoundDuration();"},
                     {6, "if(!isNaN(seekpos)) me._%1.mediaEl.bufferSoundSetTime(seekpos);"},
                     {5, "} else {"},
                     {6, "let seekpos = (mouseX / me._%1.clientWidth) * me._%1.mediaEl.duration;"},
                     {6, "if(!isNaN(seekpos)) me._%1.mediaEl.currentTime = seekpos;"},
                     {5, "}"},
                     {5, "document.onmousemove = document.ontouchmove = null;"},
                     {5, "document.onmouseup = document.ontouchend = null;"},
                     {4, "}"},
                     {3, "}"},
                     {2, "}"},
                     {1, "}"},
                     {0, "}"},
                     {0, "me._%1.onmousedown = me._%1.ontouchstart = me._%1.mouseTouchHandling;"}},
                    jsId());
}

QStringList JsSkinElementSeekbar::connectionCode() const
{
    const auto bar = element.dynamicCast<SkinElementSeekbar>();
    const QString id = jsId();
    const bool knob = bar->playheadEnabled;
    const int left = bar->borderRadius - roundToInt(knobExtent() * 0.5f);
    const QString disabledBackground = bar->backgroundEnabled ? bar->backgroundColor.name() : QStringLiteral("rgba(0,0,0,0)");

    QStringList lines = indented({{0, "me._%1.wzConnectToMediaEl = function() {"}, {1, "var disableSeekbar = function() {"}}, id);
    if (knob)
        lines << QStringLiteral("\t\tme._%1__playhead.style.visibility = 'hidden';").arg(id);
    lines << QStringLiteral("\t\tme._%1.style.background = '%2';").arg(id, disabledBackground);
    lines << indented({{2, "me._%1.wzConnected = false;"},
                       {1, "}"},
                       {1, "if (me._%1.mediaEl != null) {"},
                       {2, "if (me._%1.fromBufferSource) {"},
                       {3, "player.removeEventListener('bufferSoundTimeupdate', me._%1.updatePlayback);"},
                       {3, "if (me._%1.wzActivate) {"},
                       {4, "player.removeEventListener('bufferSoundPlay', me._%1.bufferSoundActivate);"},
                       {3, "}"},
                       {3, "if (me._%1.wzDeactivate) {"},
                       {4, "player.removeEventListener('bufferSoundPause', me._%1.bufferSoundDeactivate);"},
                       {4, "player.removeEventListener('bufferSoundStop', me._%1.bufferSoundDeactivate);"},
                       {4, "player.removeEventListener('bufferSoundEnded', me._%1.bufferSoundDeactivate);"},
                       {3, "}"},
                       {3, "if (me._%1.wzMediaEnded) {"},
                       {4, "player.removeEventListener('bufferSoundEnded', me._%1.bufferSoundMediaEnded);"},
                       {3, "}"},
                       {2, "} else {"},
                       {3, "me._%1.mediaEl.removeEventListener('progress', me._%1.updatePlayback);"},
                       {3, "me._%1.mediaEl.removeEventListener('canplay', me._%1.updatePlayback);"},
                       {3, "me._%1.mediaEl.removeEventListener('timeupdate', me._%1.updatePlayback);"},
                       {3, "if (me._%1.wzActivate) {"},
                       {4, "me._%1.mediaEl.removeEventListener('play', me._%1.wzActivate);"},
                       {3, "}"},
                       {3, "if (me._%1.wzDeactivate) {"},
                       {4, "me._%1.mediaEl.removeEventListener('ended', me._%1.wzDeactivate);"},
                       {4, "me._%1.mediaEl.removeEventListener('pause', me._%1.wzDeactivate);"},
                       {3, "}"},
                       {3, "if (me._%1.wzMediaEnded) {"},
                       {4, "me._%1.mediaEl.removeEventListener('ended', me._%1.wzMediaEnded);"},
                       {3, "}"},
                       {2, "}"},
                       {1, "}"},
                       {1, "me._%1.mediaEl = player.getMediaObject(me._%1.wzMediaId);"},
                       {1, "if (me._%1.mediaEl) {"},
                       {2, "me._%1.fromBufferSource = false;"},
                       {1, "} else {"}},
                      id);
    lines << QStringLiteral("\t\tme._%1.mediaEl = player.getMediaBufferSourceObject('%2');").arg(id, bar->mediaElement);
    lines << indented({{2, "me._%1.fromBufferSource = true;"}, {1, "}"}, {1, "if (me._%1.mediaEl != null) {"}}, id);
    if (knob)
        lines << QStringLiteral("\t\tme._%1__playhead.style.visibility = 'inherit';").arg(id)
              << QStringLiteral("\t\tme._%1__playhead.style.left = '%2px';").arg(id).arg(left);
    lines << indented({{2, "if (me._%1.fromBufferSource) {"},
                       {3, "player.addListener('bufferSoundTimeupdate', me._%1.updatePlayback);"},
                       {3, "if (me._%1.wzActivate) {"},
                       {4, "me._%1.bufferSoundActivate = function(args) { if (args['id'] == me._%1.mediaEl.id) me._%1.wzActivate(); };"},
                       {4, "player.addListener('bufferSoundPlay', me._%1.bufferSoundActivate);"},
                       {3, "}"},
                       {3, "if (me._%1.wzDeactivate) {"},
                       {4, "me._%1.bufferSoundDeactivate = function(args) { if (args['id'] == me._%1.mediaEl.id) me._%1.wzDeactivate(); };"},
                       {4, "player.addListener('bufferSoundPause', me._%1.bufferSoundDeactivate);"},
                       {4, "player.addListener('bufferSoundStop', me._%1.bufferSoundDeactivate);"},
                       {4, "player.addListener('bufferSoundEnded', me._%1.bufferSoundDeactivate);"},
                       {3, "}"},
                       {3, "if (me._%1.wzMediaEnded) {"},
                       {4, "me._%1.bufferSoundMediaEnded = function(args) { if (args['id'] == me._%1.mediaEl.id) me._%1.wzMediaEnded(); };"},
                       {4, "player.addListener('bufferSoundEnded', me._%1.bufferSoundMediaEnded);"},
                       {3, "}"},
                       {2, "} else {"},
                       {3, "me._%1.mediaEl.addEventListener('progress', me._%1.updatePlayback);"},
                       {3, "me._%1.mediaEl.addEventListener('canplay', me._%1.updatePlayback);"},
                       {3, "me._%1.mediaEl.addEventListener('timeupdate', me._%1.updatePlayback);"},
                       {3, "if (me._%1.wzActivate) {"},
                       {4, "me._%1.mediaEl.addEventListener('play', me._%1.wzActivate);"},
                       {3, "}"},
                       {3, "if (me._%1.wzDeactivate) {"},
                       {4, "me._%1.mediaEl.addEventListener('ended', me._%1.wzDeactivate);"},
                       {4, "me._%1.mediaEl.addEventListener('pause', me._%1.wzDeactivate);"},
                       {3, "}"},
                       {3, "if (me._%1.wzMediaEnded) {"},
                       {4, "me._%1.mediaEl.addEventListener('ended', me._%1.wzMediaEnded);"},
                       {3, "}"},
                       {2, "}"},
                       {2, "me._%1.wzConnected = true;"},
                       {1, "} else {"},
                       {2, "disableSeekbar();"},
                       {1, "}"},
                       {1, "var videoEl = me.findElements(me._%1.wzMediaId);"},
                       {1, "if (videoEl.length > 0 && !videoEl[0].hasChildNodes()) {"},
                       {2, "disableSeekbar();"},
                       {1, "}"},
                       {0, "}"}},
                      id);
    return lines;
}

QStringList JsSkinElementSeekbar::updatePlaybackCode() const
{
    const auto bar = element.dynamicCast<SkinElementSeekbar>();
    const QString id = jsId();
    const int radius = bar->borderRadius;
    const int left = radius - roundToInt(knobExtent() * 0.5f);
    const QString played = rgbaColorString(bar->playbackProgressColor);
    const QString loaded = rgbaColorString(bar->downloadProgressColor);
    const QString gap = bar->backgroundEnabled ? rgbaColorString(bar->backgroundColor) : QStringLiteral("rgba(0,0,0,0)");

    QStringList lines = indented({{0, "me._%1.updatePlayback = function(args) {"},
                                  {1, "if (!me._%1.wzConnected) return;"},
                                  {1, "if (me._%1.mediaEl != null) {"},
                                  {2, "if (me._%1.mediaEl.readyState || (me._%1.fromBufferSource && args && args['id'] == me._%1.mediaEl.id)) {"},
                                  {3, "if (me._%1.fromBufferSource) {"},
                                  {4, "var percent = me._%1.mediaEl.bufferSoundCurrentTime() / me._%1.mediaEl.bufferSoundDuration();"},
                                  {3, "} else {"},
                                  {4, "var percent = me._%1.mediaEl.currentTime / me._%1.mediaEl.duration;"},
                                  {3, "}"},
                                  {3, "percent = Math.min(percent, 1.0);"}},
                                 id);
    if (bar->playheadEnabled) {
        lines << QStringLiteral("\t\t\tvar playheadpos = Math.round((me._%1.clientWidth - 2 * %2 + %3) * percent);")
                     .arg(id)
                     .arg(radius)
                     .arg(bar->borderWidth())
              << QStringLiteral("\t\t\tplayheadpos += %1;").arg(left)
              << QStringLiteral("\t\t\tme._%1__playhead.style.left = playheadpos.toString() + 'px';").arg(id)
              << QStringLiteral("\t\t\tvar offsetPercent = Math.round(100.0 * (%1 / me._%2.clientWidth));").arg(radius).arg(id);
    } else {
        lines << QStringLiteral("\t\t\tvar offsetPercent = 0;");
    }
    lines << QStringLiteral("\t\t\tvar currPos = offsetPercent + Math.round(percent * (100 - 2 * offsetPercent));")
          << QStringLiteral("\t\t\tvar gradientString ='linear-gradient(90deg, %1 0%, %1 ' + currPos + '%';").arg(played)
          << QStringLiteral("\t\t\tif (me._%1.fromBufferSource) {").arg(id)
          << QStringLiteral("\t\t\t\tgradientString += ', %1 ' + currPos +'%, %1 100%';").arg(loaded)
          << QStringLiteral("\t\t\t} else {")
          << QStringLiteral("\t\t\t\tfor (var i = 0; i < me._%1.mediaEl.buffered.length; i++) {").arg(id)
          << QStringLiteral("\t\t\t\t\tvar rangeStart = Math.round((me._%1.mediaEl.buffered.start(i) / me._%1.mediaEl.duration) * 100.0);").arg(id)
          << QStringLiteral("\t\t\t\t\tvar rangeEnd = Math.ceil((me._%1.mediaEl.buffered.end(i) / me._%1.mediaEl.duration) * 100.0);").arg(id)
          << QStringLiteral("\t\t\t\t\tif (rangeEnd > currPos) {") << QStringLiteral("\t\t\t\t\t\tif (rangeStart < currPos) {")
          << QStringLiteral("\t\t\t\t\t\t\tgradientString += ', %1 ' + currPos + '%';").arg(loaded)
          << QStringLiteral("\t\t\t\t\t\t} else {")
          << QStringLiteral("\t\t\t\t\t\t\tgradientString += ', %1 ' + currPos + '%, %1 ' + rangeStart + '%';").arg(gap)
          << QStringLiteral("\t\t\t\t\t\t\tgradientString += ', %1 ' + rangeStart + '%';").arg(loaded)
          << QStringLiteral("\t\t\t\t\t\t}")
          << QStringLiteral("\t\t\t\t\t\t\tgradientString += ', %1 ' + rangeEnd + '%';").arg(loaded)
          << QStringLiteral("\t\t\t\t\t\tcurrPos = rangeEnd;") << QStringLiteral("\t\t\t\t\t}") << QStringLiteral("\t\t\t\t}")
          << QStringLiteral("\t\t\t\tif (currPos < 100) {")
          << QStringLiteral("\t\t\t\t\tgradientString += ', %1 ' + currPos + '%';").arg(gap) << QStringLiteral("\t\t\t\t}")
          << QStringLiteral("\t\t\t}") << QStringLiteral("\t\t\tgradientString += ')';")
          << QStringLiteral("\t\t\tme._%1.style.background = gradientString;").arg(id) << QStringLiteral("\t\t}")
          << QStringLiteral("\t}") << QStringLiteral("}");
    return lines;
}

QStringList JsSkinElementSeekbar::knobStyleCode() const
{
    const auto bar = element.dynamicCast<SkinElementSeekbar>();
    const QString id = jsId();
    const float extent = knobExtent();
    const int half = roundToInt(extent * 0.5f);
    const int left = bar->borderRadius - half;
    const float top = (element->height() - extent) * 0.5f;
    QStringList lines{QStringLiteral("var hs_playhead = 'height: %1px;';").arg(scriptNumber(extent)),
                      QStringLiteral("hs_playhead += 'width: %1px;';").arg(scriptNumber(extent)),
                      QStringLiteral("hs_playhead += 'border: 0px;';"),
                      QStringLiteral("hs_playhead += 'position: absolute;';"),
                      QStringLiteral("hs_playhead += 'left: %1px;';").arg(left),
                      QStringLiteral("hs_playhead += 'top: %1px;';").arg(scriptNumber(top)),
                      QStringLiteral("hs_playhead += 'border-radius: %1px;';").arg(half),
                      QStringLiteral("hs_playhead += cssPrefix + 'border-radius: %1px;';").arg(half),
                      QStringLiteral("hs_playhead += 'background-color: %1;';").arg(rgbaColorString(bar->playheadColor)),
                      QStringLiteral("me._%1.setAttribute('style', hs);").arg(id)};
    if (bar->playheadEnabled)
        lines << QStringLiteral("me._%1__playhead.setAttribute('style', hs_playhead);").arg(id);
    return lines;
}

/*
 * Writes the JavaScript for a bar that shows how far a media element has played and buffered, and
 * that seeks when pressed or dragged. The script keeps its state on the element: mediaEl is the
 * connected media or null, fromBufferSource tells which of two playback interfaces it has, and
 * wzConnected gates redrawing. The config-loaded code calls wzConnectToMediaEl, which finds the
 * media and attaches listeners; these run updatePlayback, which moves the knob and paints the bar
 * as a CSS gradient. Pressing changes the media's time, not the drawing.
 */
#include "skin/script/writers/jsskinelementseekbar.h"

#include "skin/elements/skinelementseekbar.h"
#include "skin/script/skinscripthelpers.h"

#include <QColor>

#include <cmath>

namespace {

// Rounds halves away from zero.
int roundToInt(float value)
{
    // A plain conversion to int would truncate: half of a 15 px knob is 7.5, which becomes 8 here
    // and not 7.
    return int(std::lround(value));
}

} // namespace

// Side length of the square knob: the larger of the set playhead size and the bar's height, so the
// knob is never smaller than the bar. On a 12 px high bar a size of 20 gives 20 and a size of 8
// gives 12. An element of another type gives its own height, and no element gives 0.
float JsSkinElementSeekbar::knobExtent() const
{
    const auto bar = element.dynamicCast<SkinElementSeekbar>();
    const float height = element ? element->height() : 0.0f;
    return bar && float(bar->playheadSize) > height ? float(bar->playheadSize) : height;
}

// Only creates the knob's div; propertiesCode appends it to the bar. Because mediaEl starts as
// null, wzIsActive reports false and presses do nothing until wzConnectToMediaEl has found the
// media.
QStringList JsSkinElementSeekbar::createElementCode() const
{
    QStringList lines = JsSkinElementRectangle::createElementCode();
    const auto bar = element.dynamicCast<SkinElementSeekbar>();
    if (!bar)
        return lines;
    const QString id = jsId();
    if (bar->playheadEnabled)
        lines << QStringLiteral("me._%1__playhead=document.createElement('div');").arg(id);
    // The media's id is stored on the element because wzConnectToMediaEl reads it again each time
    // it runs.
    lines << scriptLines(QStringLiteral(R"js(
    me._%1.mediaEl = null;
    me._%1.fromBufferSource = false;
    )js")
                             .arg(id))
          << QStringLiteral("me._%1.wzMediaId = '%2';").arg(id, bar->mediaElement);
    return lines;
}

// The bar counts as active while its media is neither paused nor ended. The null test comes first,
// so that a bar without media reports false instead of failing on the property access.
QStringList JsSkinElementSeekbar::isActiveCode() const
{
    return scriptLines(QStringLiteral(R"js(
        me._%1.wzIsActive=function() {
            if (me._%1.mediaEl != null) {
                return (me._%1.mediaEl.paused == false && me._%1.mediaEl.ended == false);
            } else {
                return false;
            }
        }
        )js")
                           .arg(jsId()));
}

void JsSkinElementSeekbar::eventCode()
{
    JsSkinElementRectangle::eventCode();
    // Connecting also sets wzConnected, without which updatePlayback returns at once.
    addConfigLoadedCode({QStringLiteral("me._%1.wzConnectToMediaEl();").arg(jsId())});
    // The knob's left offset is a pixel value worked out from clientWidth, so a change of size
    // makes it stale until updatePlayback runs again.
    addSizeChangedCode({QStringLiteral("me._%1.updatePlayback();").arg(jsId())});
}

// Defines the handlers first, then attaches the knob and applies the styles.
QStringList JsSkinElementSeekbar::propertiesCode() const
{
    QStringList lines = JsSkinElementRectangle::propertiesCode();
    const auto bar = element.dynamicCast<SkinElementSeekbar>();
    // The type check for the helpers below: connectionCode, updatePlaybackCode and knobStyleCode
    // use the cast element without testing it, so they must not be called for another element
    // type.
    if (!bar)
        return lines;
    lines << pressHandlerCode() << connectionCode() << updatePlaybackCode();
    if (bar->playheadEnabled)
        lines << QStringLiteral("me._%1.appendChild(me._%1__playhead);").arg(jsId());
    // knobStyleCode ends by applying the script variable hs to the bar but does not declare it, so
    // its lines have to follow the rectangle's style lines.
    lines << rectangleStyleCode() << knobStyleCode();
    return lines;
}

// Seeks to the pointer's share of the bar's width: 50 px into a 200 px bar of a 120 s medium gives
// 30 s. Only the primary button or a touch starts it. A press on the bar seeks at once, while a
// press on the knob only starts a drag, since offsetX would be relative to the knob. The drag
// handlers sit on document so that the pointer may leave the bar, and the release clears them. A
// buffer source gets bufferSoundSetDragTime during the drag and bufferSoundSetTime on release;
// other media get currentTime each time.
QStringList JsSkinElementSeekbar::pressHandlerCode() const
{
    // A seek position that is not a number never reaches a media element. Touches
    // report their position in changedTouches: a touch end has no touches left and
    // neither carries pageX itself.
    return scriptLines(QStringLiteral(R"js(
        me._%1.mouseTouchHandling = function(e) {
            if (e.buttons == 1 || (e.buttons == null && e.which == 1) || e.type=='touchstart') {
                if (me._%1.mediaEl != null) {
                    var pointerX = function(e) {
                        return (e.changedTouches && e.changedTouches.length > 0) ? e.changedTouches[0].pageX : e.pageX;
                    }
                    if (e.target == me._%1) {
                        let mouseX;
                        if (e.type=='touchstart') {
                            let rect = e.target.getBoundingClientRect();
                            mouseX = pointerX(e) - window.pageXOffset - rect.left;
                        } else {
                            mouseX = e.offsetX;
                        }
                        if (me._%1.fromBufferSource) {
                            let seekpos = (mouseX / me._%1.clientWidth) * me._%1.mediaEl.bufferSoundDuration();
                            if(!isNaN(seekpos)) me._%1.mediaEl.bufferSoundSetDragTime(seekpos);
                        } else {
                            let seekpos = (mouseX / me._%1.clientWidth) * me._%1.mediaEl.duration;
                            if(!isNaN(seekpos)) me._%1.mediaEl.currentTime = seekpos;
                        }
                    }
                    if (e.target == me._%1 || e.target == me._%1__playhead) {
                        document.onmousemove = document.ontouchmove = function(e) {
                            let mouseX = pointerX(e) - window.pageXOffset - me._%1.getBoundingClientRect().x;
                            if (me._%1.fromBufferSource) {
                                let seekpos = (mouseX / me._%1.clientWidth) * me._%1.mediaEl.bufferSoundDuration();
                                if(!isNaN(seekpos)) me._%1.mediaEl.bufferSoundSetDragTime(seekpos);
                            } else {
                                let seekpos = (mouseX / me._%1.clientWidth) * me._%1.mediaEl.duration;
                                if(!isNaN(seekpos)) me._%1.mediaEl.currentTime = seekpos;
                            }
                        }
                        document.onmouseup = document.ontouchend = function(e) {
                            let mouseX = pointerX(e) - window.pageXOffset - me._%1.getBoundingClientRect().x;
                            if (me._%1.fromBufferSource) {
                                let seekpos = (mouseX / me._%1.clientWidth) * me._%1.mediaEl.bufferSoundDuration();
                                if(!isNaN(seekpos)) me._%1.mediaEl.bufferSoundSetTime(seekpos);
                            } else {
                                let seekpos = (mouseX / me._%1.clientWidth) * me._%1.mediaEl.duration;
                                if(!isNaN(seekpos)) me._%1.mediaEl.currentTime = seekpos;
                            }
                            document.onmousemove = document.ontouchmove = null;
                            document.onmouseup = document.ontouchend = null;
                        }
                    }
                }
            }
        }
        me._%1.onmousedown = me._%1.ontouchstart = me._%1.mouseTouchHandling;
        )js")
                           .arg(jsId()));
}

// Writes wzConnectToMediaEl, which may run repeatedly: it detaches from the old media, looks up
// the new one and attaches to it, or disables the bar if there is none.
QStringList JsSkinElementSeekbar::connectionCode() const
{
    const auto bar = element.dynamicCast<SkinElementSeekbar>();
    const QString id = jsId();
    const bool knob = bar->playheadEnabled;
    // Puts the knob's centre one border radius in from the bar's left edge: radius 6 and extent 20
    // give 6 - 10 = -4, so the centre is at 6. updatePlaybackCode and knobStyleCode use the same
    // formula and must stay in step with it.
    const int left = bar->borderRadius - roundToInt(knobExtent() * 0.5f);
    const QString disabledBackground =
        bar->backgroundEnabled ? bar->backgroundColor.name() : QStringLiteral("rgba(0,0,0,0)");

    // disableSeekbar is defined first because two later branches call it.
    QStringList lines = scriptLines(QStringLiteral(R"js(
        me._%1.wzConnectToMediaEl = function() {
            var disableSeekbar = function() {
        )js")
                                        .arg(id));
    if (knob)
        lines << QStringLiteral("\t\tme._%1__playhead.style.visibility = 'hidden';").arg(id);
    lines << QStringLiteral("\t\tme._%1.style.background = '%2';").arg(id, disabledBackground);
    // Listeners have to come off before mediaEl and fromBufferSource are overwritten, because both
    // tell where the old listeners were attached. The stored bufferSound functions are needed for
    // the same reason: removal takes the very function that was added, and connecting creates new
    // ones.
    lines << scriptLines(QStringLiteral(R"js(
                me._%1.wzConnected = false;
            }
            if (me._%1.mediaEl != null) {
                if (me._%1.fromBufferSource) {
                    player.removeEventListener('bufferSoundTimeupdate', me._%1.updatePlayback);
                    if (me._%1.wzActivate) {
                        player.removeEventListener('bufferSoundPlay', me._%1.bufferSoundActivate);
                    }
                    if (me._%1.wzDeactivate) {
                        player.removeEventListener('bufferSoundPause', me._%1.bufferSoundDeactivate);
                        player.removeEventListener('bufferSoundStop', me._%1.bufferSoundDeactivate);
                        player.removeEventListener('bufferSoundEnded', me._%1.bufferSoundDeactivate);
                    }
                    if (me._%1.wzMediaEnded) {
                        player.removeEventListener('bufferSoundEnded', me._%1.bufferSoundMediaEnded);
                    }
                } else {
                    me._%1.mediaEl.removeEventListener('progress', me._%1.updatePlayback);
                    me._%1.mediaEl.removeEventListener('canplay', me._%1.updatePlayback);
                    me._%1.mediaEl.removeEventListener('timeupdate', me._%1.updatePlayback);
                    if (me._%1.wzActivate) {
                        me._%1.mediaEl.removeEventListener('play', me._%1.wzActivate);
                    }
                    if (me._%1.wzDeactivate) {
                        me._%1.mediaEl.removeEventListener('ended', me._%1.wzDeactivate);
                        me._%1.mediaEl.removeEventListener('pause', me._%1.wzDeactivate);
                    }
                    if (me._%1.wzMediaEnded) {
                        me._%1.mediaEl.removeEventListener('ended', me._%1.wzMediaEnded);
                    }
                }
            }
            me._%1.mediaEl = player.getMediaObject(me._%1.wzMediaId);
            if (me._%1.mediaEl) {
                me._%1.fromBufferSource = false;
            } else {
        )js")
                             .arg(id));
    // Tried only when getMediaObject finds nothing. If this finds nothing either, mediaEl stays
    // empty and the bar is disabled below.
    lines << QStringLiteral("\t\tme._%1.mediaEl = player.getMediaBufferSourceObject('%2');").arg(id, bar->mediaElement);
    lines << scriptLines(QStringLiteral(R"js(
                me._%1.fromBufferSource = true;
            }
            if (me._%1.mediaEl != null) {
        )js")
                             .arg(id));
    // The value 'inherit' undoes the hiding by disableSeekbar but still lets the knob vanish with
    // a hidden parent, which 'visible' would not.
    if (knob)
        lines << QStringLiteral("\t\tme._%1__playhead.style.visibility = 'inherit';").arg(id)
              << QStringLiteral("\t\tme._%1__playhead.style.left = '%2px';").arg(id).arg(left);
    // Buffer sound events are registered on the player and carry the sound's id, so the wrappers
    // compare it with mediaEl's before they act. The last check can disable a bar that has just
    // been connected, when the element found for the media has no child nodes; wzConnected is then
    // false again and updatePlayback ignores the events that still arrive.
    lines << scriptLines(QStringLiteral(R"js(
                if (me._%1.fromBufferSource) {
                    player.addListener('bufferSoundTimeupdate', me._%1.updatePlayback);
                    if (me._%1.wzActivate) {
                        me._%1.bufferSoundActivate = function(args) { if (args['id'] == me._%1.mediaEl.id) me._%1.wzActivate(); };
                        player.addListener('bufferSoundPlay', me._%1.bufferSoundActivate);
                    }
                    if (me._%1.wzDeactivate) {
                        me._%1.bufferSoundDeactivate = function(args) { if (args['id'] == me._%1.mediaEl.id) me._%1.wzDeactivate(); };
                        player.addListener('bufferSoundPause', me._%1.bufferSoundDeactivate);
                        player.addListener('bufferSoundStop', me._%1.bufferSoundDeactivate);
                        player.addListener('bufferSoundEnded', me._%1.bufferSoundDeactivate);
                    }
                    if (me._%1.wzMediaEnded) {
                        me._%1.bufferSoundMediaEnded = function(args) { if (args['id'] == me._%1.mediaEl.id) me._%1.wzMediaEnded(); };
                        player.addListener('bufferSoundEnded', me._%1.bufferSoundMediaEnded);
                    }
                } else {
                    me._%1.mediaEl.addEventListener('progress', me._%1.updatePlayback);
                    me._%1.mediaEl.addEventListener('canplay', me._%1.updatePlayback);
                    me._%1.mediaEl.addEventListener('timeupdate', me._%1.updatePlayback);
                    if (me._%1.wzActivate) {
                        me._%1.mediaEl.addEventListener('play', me._%1.wzActivate);
                    }
                    if (me._%1.wzDeactivate) {
                        me._%1.mediaEl.addEventListener('ended', me._%1.wzDeactivate);
                        me._%1.mediaEl.addEventListener('pause', me._%1.wzDeactivate);
                    }
                    if (me._%1.wzMediaEnded) {
                        me._%1.mediaEl.addEventListener('ended', me._%1.wzMediaEnded);
                    }
                }
                me._%1.wzConnected = true;
            } else {
                disableSeekbar();
            }
            var videoEl = me.findElements(me._%1.wzMediaId);
            if (videoEl.length > 0 && !videoEl[0].hasChildNodes()) {
                disableSeekbar();
            }
        }
        )js")
                             .arg(id));
    return lines;
}

// Writes updatePlayback, the one place that turns the playing time into the knob's position and
// the bar's gradient.
QStringList JsSkinElementSeekbar::updatePlaybackCode() const
{
    const auto bar = element.dynamicCast<SkinElementSeekbar>();
    const QString id = jsId();
    const int radius = bar->borderRadius;
    const int left = radius - roundToInt(knobExtent() * 0.5f);
    const QString played = rgbaColorString(bar->playbackProgressColor);
    const QString loaded = rgbaColorString(bar->downloadProgressColor);
    const QString gap =
        bar->backgroundEnabled ? rgbaColorString(bar->backgroundColor) : QStringLiteral("rgba(0,0,0,0)");

    // A media element has readyState 0 until its metadata is loaded, and its duration is NaN
    // before that, so it is skipped. A buffer source without a readyState passes only with an
    // event that carries its own id. The share played is capped at 1 so that a time past the
    // duration cannot push the knob beyond the end.
    QStringList lines = scriptLines(QStringLiteral(R"js(
        me._%1.updatePlayback = function(args) {
            if (!me._%1.wzConnected) return;
            if (me._%1.mediaEl != null) {
                if (me._%1.mediaEl.readyState || (me._%1.fromBufferSource && args && args['id'] == me._%1.mediaEl.id)) {
                    if (me._%1.fromBufferSource) {
                        var percent = me._%1.mediaEl.bufferSoundCurrentTime() / me._%1.mediaEl.bufferSoundDuration();
                    } else {
                        var percent = me._%1.mediaEl.currentTime / me._%1.mediaEl.duration;
                    }
                    percent = Math.min(percent, 1.0);
        )js")
                                        .arg(id));
    if (bar->playheadEnabled) {
        // The knob's centre travels between the two rounded ends. With width 200, radius 6, no
        // border and extent 20, half played gives round(188 * 0.5) = 94, and 94 - 4 = 90 as left,
        // so the centre is at 100. offsetPercent is the same inset for the gradient, here 3
        // percent.
        lines << QStringLiteral("\t\t\tvar playheadpos = Math.round((me._%1.clientWidth - 2 * %2 + %3) * percent);")
                     .arg(id)
                     .arg(radius)
                     .arg(bar->borderWidth())
              << QStringLiteral("\t\t\tplayheadpos += %1;").arg(left)
              << QStringLiteral("\t\t\tme._%1__playhead.style.left = playheadpos.toString() + 'px';").arg(id)
              << QStringLiteral("\t\t\tvar offsetPercent = Math.round(100.0 * (%1 / me._%2.clientWidth));")
                     .arg(radius)
                     .arg(id);
    } else {
        // Without a knob the played colour runs over the full width, from 0 to 100 percent.
        lines << QStringLiteral("\t\t\tvar offsetPercent = 0;");
    }
    // Two stops at one position make a hard colour edge. For 30 percent played and buffered ranges
    // of 0-50 and 70-80, the stops are played to 30, loaded 30-50, gap 50-70, loaded 70-80, and
    // gap from 80 on. Ranges that end at or before currPos are skipped, and one forward pass is
    // enough because buffered ranges come sorted and do not overlap. A buffer source counts as
    // wholly loaded. The text is split into pieces because %1 stands for the id in some and for a
    // colour in others.
    lines << scriptLines(QStringLiteral(R"js(
                var currPos = offsetPercent + Math.round(percent * (100 - 2 * offsetPercent));
                var gradientString ='linear-gradient(90deg, %1 0%, %1 ' + currPos + '%';
    )js")
                             .arg(played))
          << QStringLiteral("\t\t\tif (me._%1.fromBufferSource) {").arg(id)
          << scriptLines(QStringLiteral(R"js(
                          gradientString += ', %1 ' + currPos +'%, %1 100%';
                      } else {
          )js")
                             .arg(loaded))
          << scriptLines(QStringLiteral(R"js(
                          for (var i = 0; i < me._%1.mediaEl.buffered.length; i++) {
                              var rangeStart = Math.round((me._%1.mediaEl.buffered.start(i) / me._%1.mediaEl.duration) * 100.0);
                              var rangeEnd = Math.ceil((me._%1.mediaEl.buffered.end(i) / me._%1.mediaEl.duration) * 100.0);
                              if (rangeEnd > currPos) {
                                  if (rangeStart < currPos) {
          )js")
                             .arg(id))
          << scriptLines(QStringLiteral(R"js(
                                      gradientString += ', %1 ' + currPos + '%';
                                  } else {
          )js")
                             .arg(loaded))
          << QStringLiteral("\t\t\t\t\t\t\tgradientString += ', %1 ' + currPos + '%, %1 ' + rangeStart + '%';").arg(gap)
          << scriptLines(QStringLiteral(R"js(
                                      gradientString += ', %1 ' + rangeStart + '%';
                                  }
                                      gradientString += ', %1 ' + rangeEnd + '%';
                                  currPos = rangeEnd;
                              }
                          }
                          if (currPos < 100) {
          )js")
                             .arg(loaded))
          << scriptLines(QStringLiteral(R"js(
                              gradientString += ', %1 ' + currPos + '%';
                          }
                      }
                      gradientString += ')';
          )js")
                             .arg(gap))
          << scriptLines(QStringLiteral(R"js(
                      me._%1.style.background = gradientString;
                  }
              }
          }
          )js")
                             .arg(id));
    return lines;
}

// Styles the knob as a circle centred on the bar's height, and applies the bar's own style as
// well.
QStringList JsSkinElementSeekbar::knobStyleCode() const
{
    const auto bar = element.dynamicCast<SkinElementSeekbar>();
    const QString id = jsId();
    const float extent = knobExtent();
    const int half = roundToInt(extent * 0.5f);
    const int left = bar->borderRadius - half;
    // Zero or negative, as the extent is at least the height: a 20 px knob on a 12 px bar starts
    // at -4 and sticks out equally above and below.
    const float top = (element->height() - extent) * 0.5f;
    // A corner radius of half the side makes the square a circle. The left value is only the
    // starting place; wzConnectToMediaEl and updatePlayback overwrite it later.
    QStringList lines{
        QStringLiteral("var hs_playhead = 'height: %1px;';").arg(scriptNumber(extent)),
        QStringLiteral("hs_playhead += 'width: %1px;';").arg(scriptNumber(extent)),
        QStringLiteral("hs_playhead += 'border: 0px;';"),
        QStringLiteral("hs_playhead += 'position: absolute;';"),
        QStringLiteral("hs_playhead += 'left: %1px;';").arg(left),
        QStringLiteral("hs_playhead += 'top: %1px;';").arg(scriptNumber(top)),
        QStringLiteral("hs_playhead += 'border-radius: %1px;';").arg(half),
        QStringLiteral("hs_playhead += cssPrefix + 'border-radius: %1px;';").arg(half),
        QStringLiteral("hs_playhead += 'background-color: %1;';").arg(rgbaColorString(bar->playheadColor)),
        QStringLiteral("me._%1.setAttribute('style', hs);").arg(id)};
    // The knob's div exists only when the playhead is enabled, so applying its style otherwise
    // would fail in the script; the bar's style above is set in both cases.
    if (bar->playheadEnabled)
        lines << QStringLiteral("me._%1__playhead.setAttribute('style', hs_playhead);").arg(id);
    return lines;
}

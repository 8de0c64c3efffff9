/*
 * Generates the JavaScript that builds a video element in the exported skin and loads media into
 * it. createElementCode joins the parts in order: most of them form the body of one script
 * function, wzInitMedia, which initMediaStartCode opens and the last line of createElementCode
 * closes, so what comes between must fit inside that body. The two player builders also store the
 * start source in mediaSource, and eventCode later passes it to wzInitMedia, so createElementCode
 * has to run first. In preview mode wzInitMedia is an empty function and no player is built.
 */
#include "skin/script/writers/jsskinelementvideo.h"

#include "base/wztextutils.h"
#include "skin/elements/skinelementseekbar.h"
#include "skin/elements/skinelementvideo.h"
#include "skin/script/javascriptskin.h"
#include "skin/script/javascriptskinbase.h"
#include "skin/script/skinscripthelpers.h"
#include "skin/skin.h"
#include "skin/skinelementaction.h"

#include <QQueue>

#include <algorithm>

namespace {

// These are the values stored in the element's videoType, and videoType() relies on File being the
// lowest and Vimeo the highest. Skin::findVideoPlatforms repeats 2 and 3 as constants of its own,
// so both places must agree.
enum VideoType { File = 0, Url = 1, YouTube = 2, Vimeo = 3 };

// Action sources that the video's media events raise.
constexpr int ActivateSource = 17;
constexpr int DeactivateSource = 18;
// Skin::findVideoPlatforms lists the same three numbers, 17, 18 and 21, when it decides whether a
// platform's script player is needed.
constexpr int MediaEndedSource = 21;

// True as soon as one action has one of the given sources; an element without actions gives false.
bool hasTrigger(const SkinElementSPtr &element, std::initializer_list<int> sources)
{
    return std::any_of(element->actions.cbegin(), element->actions.cend(), [&](const SkinElementActionSPtr &a) {
        return std::find(sources.begin(), sources.end(), a->source) != sources.end();
    });
}

QString flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// A local file addressed in the output's media folder.
QString mediaPath(const QString &file)
{
    // Just the file name of the stored path is used: clips/intro.mp4 becomes media/intro.mp4.
    return QStringLiteral("media/") + encodeUrlPath(fileNameOfAnyPath(file));
}

// Both addresses end in a slash because the generated script appends the video id directly to
// them.
const QLatin1String youTubeEmbed("https://www.youtube.com/embed/");
const QLatin1String vimeoPlayer("https://player.vimeo.com/video/");

} // namespace

// The search starts with the root's children, so the root itself is not tested. A null skin or one
// without a root gives an empty list.
QStringList JsSkinElementVideo::seekbarIds(const SkinSPtr &skin, const QString &mediaId)
{
    QStringList ids;
    if (!skin || !skin->root())
        return ids;
    QQueue<SkinElementSPtr> queue;
    queue.append(skin->root()->children);
    while (!queue.isEmpty()) {
        const SkinElementSPtr e = queue.dequeue();
        // Children are queued whatever the element's type is, so seek bars nested inside other
        // elements are found too.
        queue.append(e->children);
        if (const auto *bar = dynamic_cast<const SkinElementSeekbar *>(e.data()); bar && bar->mediaElement == mediaId)
            ids << e->id();
    }
    return ids;
}

QMap<QString, QString> JsSkinElementVideo::cssProperties() const
{
    QMap<QString, QString> css = JsSkinElementResizable::cssProperties();
    // insert replaces a value the base class stored under the same key, so the tiled placeholder
    // wins over the element's own background.
    if (preview) {
        css.insert(QStringLiteral("background-color"), QStringLiteral("white"));
        css.insert(QStringLiteral("background-image"), QStringLiteral("url(\"media/skin_video_bg.png\")"));
        css.insert(QStringLiteral("background-repeat"), QStringLiteral("repeat"));
    }
    return css;
}

QStringList JsSkinElementVideo::createElementCode() const
{
    QStringList lines = JsSkinElementResizable::createElementCode();
    // eventCode does not look at the preview flag and still emits a call of wzInitMedia, so the
    // function has to exist here, even though it does nothing.
    if (preview) {
        lines << QStringLiteral("me._%1.wzInitMedia = function() {};").arg(jsId());
        return lines;
    }
    const auto video = element.dynamicCast<SkinElementVideo>();
    const SkinSPtr skin = generator ? generator->currentSkin() : SkinSPtr();
    if (!video || !skin)
        return lines;

    const int type = videoType(*video);
    const bool html5 = type == File || type == Url;
    bool apiPlayer = false;
    if (!html5) {
        // findVideoPlatforms can set a flag to true but does not reset one, so both must start as
        // false. Passing the element limits the answer to this video.
        bool youTube = false;
        bool vimeo = false;
        skin->findVideoPlatforms(&youTube, &vimeo, element);
        apiPlayer = type == YouTube ? youTube : vimeo;
    }
    // wzInitMedia loops over the seekbars array, so the array is created before the function that
    // reads it.
    lines << seekbarsCode(skin, type) << initMediaStartCode(html5);
    if (html5)
        lines << html5PlayerCode(*video, type);
    else
        lines << embeddedPlayerCode(*video, type, apiPlayer);
    // The listeners come after the player parts because they attach to what those create: the
    // video element or wzApiPlayer.
    lines << apiPlayerCode(type, apiPlayer) << mediaListenersCode(html5, type, apiPlayer);
    const QString me = QStringLiteral("me._") + jsId();
    lines << QStringLiteral("\t%1.wzVideoSource = media;").arg(me);
    // If the API is already marked as loaded when media is set, its handler runs at once. That
    // also gives the new iframe a player when wzInitMedia is called again later.
    if (type == YouTube)
        lines << QStringLiteral(
                     "\tif (skin.wzYoutubeApiLoaded && skin.wzYoutubeApiLoaded == true) {%1.wzYoutubeApiReady();}")
                     .arg(me);
    lines << QStringLiteral("}");
    return lines;
}

// A stored -1 or 7 becomes 0, File, and so leads to the HTML5 player.
int JsSkinElementVideo::videoType(const SkinElementVideo &video)
{
    return video.videoType < File || video.videoType > Vimeo ? int(File) : video.videoType;
}

QStringList JsSkinElementVideo::seekbarsCode(const SkinSPtr &skin, int type) const
{
    const QString me = QStringLiteral("me._") + jsId();
    QStringList lines{me + QStringLiteral(".seekbars = [];")};
    for (const QString &bar : seekbarIds(skin, element->id()))
        lines << QStringLiteral("%1.seekbars.push('%2');").arg(me, bar);
    // This default handler just records that the API has arrived. When the script player is
    // wanted, the code from apiPlayerCode replaces it, from inside wzInitMedia, with a handler
    // that creates the player.
    if (type == YouTube)
        lines << QStringLiteral("\t%1.wzYoutubeApiReady = function() { skin.wzYoutubeApiLoaded = true;}").arg(me);
    return lines;
}

// Leaves the generated function open, so the caller must close it. notifySeekbars is local to that
// function; the branch for an empty source and the HTML5 part both call it.
QStringList JsSkinElementVideo::initMediaStartCode(bool html5) const
{
    const QString me = QStringLiteral("me._") + jsId();
    const QString mediaId = element->id();
    // wzInitMedia(media) empties the element and, for an empty source, stops there.
    QStringList lines = scriptLines(QStringLiteral(R"js(
    %1.wzInitMedia = function(media) {
        var notifySeekbars = function() {
            for (var i = 0; i < %1.seekbars.length; i++) {
                var seekbar = me.findElements(%1.seekbars[i]);
                if (seekbar.length > 0) seekbar[0].wzConnectToMediaEl();
            }
        }
        while (%1.hasChildNodes()) {
            %1.removeChild(%1.lastChild);
        }
    )js")
                                        .arg(me));
    // The field still holds the previous video after its node was removed from the page, so it is
    // paused explicitly. On the first run the field is unset and the test skips this.
    if (html5)
        lines << scriptLines(QStringLiteral(R"js(
            if (%1__vid) {
                %1__vid.pause();
            }
        )js")
                                 .arg(me));
    // The deactivate handler runs only if media was loaded and is playing. While wzVideoNotLoaded
    // is still unset it is undefined, and undefined == false is false in JavaScript, so nothing is
    // deactivated then.
    lines << scriptLines(QStringLiteral(R"js(
        if(media == '') {
            notifySeekbars();
    )js"))
          << QStringLiteral("\t\tif (%1.wzVideoNotLoaded == false && %1.wzDeactivate && player.isPlaying('").arg(me)
                 + mediaId + QStringLiteral("')) { %1.wzDeactivate(); }").arg(me)
          << QStringLiteral("\t\t%1.wzVideoNotLoaded = true;").arg(me);
    if (html5)
        lines << scriptLines(QStringLiteral(R"js(
            var mediaObj = player.getMediaObject('%1');
            if (mediaObj) {
                mediaObj.autoplay = false;
            }
        )js")
                                 .arg(mediaId));
    // A source that is not empty gets past the return. Clearing the flag here is what lets a later
    // call with an empty source deactivate the video.
    lines << scriptLines(QStringLiteral(R"js(
            return;
        }
        %1.wzVideoNotLoaded = false;
    )js")
                             .arg(me));
    return lines;
}

// Emits the part of wzInitMedia that creates a video node with one source child and registers it
// with the player under the element's id. The seek bars are notified last, once the player knows
// the video.
QStringList JsSkinElementVideo::html5PlayerCode(const SkinElementVideo &video, int type) const
{
    const QString me = QStringLiteral("me._") + jsId();
    const QString vid = me + QStringLiteral("__vid");
    // arg() replaces a percent sign only when a digit follows it, so the '100%' values stay as
    // they are.
    QStringList lines = scriptLines(QStringLiteral(R"js(
            %1=document.createElement('video');
            %1.className='wzskin wzskin_%2';
            %1.setAttribute('width', '100%');
            %1.setAttribute('height', '100%');
            %1.setAttribute('crossOrigin', 'anonymous');
            %1.setAttribute('controlsList', 'nodownload');
            %1.addEventListener('contextmenu', function (e) { e.preventDefault(); });
        )js")
                                        .arg(vid, typeKey()));
    if (video.autoplay)
        lines << QStringLiteral("\t%1.setAttribute('autoplay', '');").arg(vid);
    if (video.videoControls)
        lines << QStringLiteral("\t%1.setAttribute('controls', '');").arg(vid);
    if (video.loop)
        lines << QStringLiteral("\t%1.setAttribute('loop', '');").arg(vid);
    // Set as a property, because the muted attribute gives just the default state and has no
    // effect when a script adds it to an existing video.
    if (video.muted)
        lines << scriptLines(QStringLiteral(R"js(
                %1.muted = true;
                %1.volume = 0.0;
            )js")
                                 .arg(vid));
    lines << QStringLiteral("\t%1__source=document.createElement('source');").arg(me);
    if (!video.posterFile().isEmpty()) {
        // A local video has its poster in the media folder, while for the Url type the stored text
        // is the address. Passing both values to one arg() call fills them in a single pass, so a
        // %20 in the address is not taken for a placeholder.
        const QString poster = type == File ? mediaPath(video.posterFile()) : video.posterFile();
        lines << QStringLiteral("\t%1.setAttribute('poster', '%2');").arg(vid, jsEscapeString(poster));
    }
    mediaSource = type == File ? mediaPath(video.fileOrUrl()) : video.fileOrUrl();
    const QString mediaId = element->id();
    // The address comes from the script parameter media, not from mediaSource, so the same
    // function can load another source at run time.
    lines << QStringLiteral("\t%1__source.setAttribute('src', media);").arg(me)
          << QStringLiteral("\t%1.setAttribute('playsinline', 'playsinline');").arg(vid)
          << QStringLiteral("\t%1.setAttribute('style', '%2;');").arg(vid, innerCssStyles())
          << QStringLiteral("\t%1.style.outline = 'none';").arg(vid)
          << QStringLiteral("\t%1.appendChild(%2__source);").arg(vid, me)
          << QStringLiteral("\t%1.appendChild(%2);").arg(me, vid)
          << QStringLiteral("\tvar videoEl = player.registerVideoElement('%1', %2);").arg(mediaId, vid)
          << scriptLines(QStringLiteral(R"js(
                  player.changeVolume('%1', 0.0);
                  notifySeekbars();
              )js")
                             .arg(mediaId));
    return lines;
}

// Emits an iframe whose address is put together in the browser from the platform's base address,
// the video id in media and the parameters. A start time inside media has to be split off first,
// since the parameters follow the id.
QStringList JsSkinElementVideo::embeddedPlayerCode(const SkinElementVideo &video, int type, bool apiPlayer) const
{
    const QString me = QStringLiteral("me._") + jsId();
    const QString vid = me + QStringLiteral("__vid");
    QStringList lines{QStringLiteral("\t%1=document.createElement('iframe');").arg(vid),
                      QStringLiteral("\t%1.className='wzskin wzskin_%2';").arg(vid, typeKey())};
    // Embed parameters go into a URL, not into HTML: they are joined with a bare "&".
    if (type == YouTube) {
        // The two skipped characters are the "&" and the letter after it: "abc&t=30" leaves the id
        // "abc" and the parameter "start=30&", so the address ends in "abc?start=30&autoplay=...".
        lines << scriptLines(QStringLiteral(R"js(
                var wzYoutubeMedia = media;
                var wzTimeParam = '';
                if (wzYoutubeMedia.indexOf('&') != -1) {
                    wzTimeParam = 'start' + media.slice(wzYoutubeMedia.indexOf('&') + 2) + '&';
                    wzYoutubeMedia = wzYoutubeMedia.slice(0, wzYoutubeMedia.indexOf('&'));
                }
            )js"))
              << QStringLiteral("\tvar wzVideoParams = '?' + wzTimeParam + "
                                "'autoplay=%1&controls=%2&loop=%3&enablejsapi=%4&rel=0';")
                     .arg(flag(video.autoplay), flag(video.videoControls), flag(video.loop), flag(apiPlayer))
              << QStringLiteral("\tvar wzVideoUrl = '") + youTubeEmbed
                     + QStringLiteral("' + wzYoutubeMedia + wzVideoParams;");
    } else {
        // Here the time stays a fragment, which has to be the last part of a URL: "123#t=30s"
        // becomes "123?autoplay=0&loop=0&rel=0#t=30s".
        lines << scriptLines(QStringLiteral(R"js(
                var wzVimeoMedia = media;
                var wzTimeParam = '';
                if (wzVimeoMedia.indexOf('#') != -1) {
                    wzTimeParam = media.slice(wzVimeoMedia.indexOf('#'));
                    wzVimeoMedia = wzVimeoMedia.slice(0, wzVimeoMedia.indexOf('#'));
                }
            )js"))
              << QStringLiteral("\tvar wzVideoParams = '?autoplay=%1&loop=%2&rel=0';")
                     .arg(flag(video.autoplay), flag(video.loop))
              << QStringLiteral("\tvar wzVideoUrl = '") + vimeoPlayer
                     + QStringLiteral("' + wzVimeoMedia + wzVideoParams + wzTimeParam;");
    }
    mediaSource = video.videoId;
    lines << scriptLines(QStringLiteral(R"js(
            %1.setAttribute('src', wzVideoUrl);
            %1.setAttribute('width', '100%');
            %1.setAttribute('height', '100%');
            %1.setAttribute('allow', 'autoplay');
            %1.setAttribute('allowfullscreen', 'true');
        )js")
                             .arg(vid))
          << QStringLiteral("\t%1.setAttribute('style', 'border:none; %2; %3;');")
                 .arg(vid, element->permeable ? QStringLiteral("pointer-events:none;") : QString(), innerCssStyles())
          << QStringLiteral("\t%1.appendChild(%2);").arg(me, vid);
    return lines;
}

// Gives script control over the iframe that embeddedPlayerCode created. Without the flag nothing
// is emitted, and the video plays as a plain embed.
QStringList JsSkinElementVideo::apiPlayerCode(int type, bool apiPlayer) const
{
    if (!apiPlayer)
        return {};
    const QString id = jsId();
    const QString me = QStringLiteral("me._") + id;
    const QString vid = me + QStringLiteral("__vid");
    if (type == Vimeo)
        return {QStringLiteral("\t%1.wzApiPlayerType = 'vimeo';").arg(me),
                QStringLiteral("\t%1.wzApiPlayer = new Vimeo.Player(%2);").arg(me, vid)};
    if (type != YouTube)
        return {};
    // Tells the owner of the generator that a YouTube script player is in use; this is a side
    // effect of generating the code, although the method is const.
    if (generator && generator->owner)
        generator->owner->usesYouTube = true;
    // The platform player looks its iframe up by id: each video element has its own.
    const QString nodeId = QStringLiteral("youtube-video-") + id;
    // YouTube reports state 0 for ended, 1 for playing and 2 for paused. A video that ends
    // therefore raises wzMediaEnded first and wzDeactivate after it, while a pause raises
    // wzDeactivate alone.
    return scriptLines(QStringLiteral(R"js(
            %3.id = '%2';
            %1.wzYoutubeApiReady = function() {
                %1.wzApiPlayerType = 'youtube';
                %1.wzApiPlayerReady = false;
                %1.wzApiPlayer = new YT.Player('%2', {
                    events: {
                        'onReady': function(event) {
                            %1.wzApiPlayerReady = true;
                        },
                        'onStateChange': function(event) {
                            if (event.data == 0 && %1.wzMediaEnded) {
                                %1.wzMediaEnded();
                            }
                            if (event.data == 1 && %1.wzActivate) {
                                %1.wzActivate();
                            }
                            if ((event.data == 0 || event.data == 2) && %1.wzDeactivate) {
                                %1.wzDeactivate();
                            }
                        }
                    }
                });
            }
        )js")
                           .arg(me, nodeId, vid));
}

// Connects the element's handlers to the player's events. YouTube needs no listeners here, because
// the state handler from apiPlayerCode calls the same functions.
QStringList JsSkinElementVideo::mediaListenersCode(bool html5, int type, bool apiPlayer) const
{
    const QString me = QStringLiteral("me._") + jsId();
    const QString vid = me + QStringLiteral("__vid");
    // The Vimeo listeners need the script player, which exists only with the flag.
    const bool listenable = html5 || (type == Vimeo && apiPlayer);
    // HTML5 video and the Vimeo player both name these events play, pause and ended, so just the
    // registering call differs.
    const QString target = html5 ? vid + QStringLiteral(".addEventListener") : me + QStringLiteral(".wzApiPlayer.on");
    QStringList lines;
    // Activate and deactivate are handled together: one of the two triggers is enough to emit both
    // blocks, and the script tests at run time which handler exists.
    if (listenable && hasTrigger(element, {ActivateSource, DeactivateSource})) {
        lines << QStringLiteral("\tif (%1.wzActivate) {").arg(me)
              << QStringLiteral("\t\t%1('play', %2.wzActivate);").arg(target, me)
              << scriptLines(QStringLiteral(R"js(
                  }
                  if (%1.wzDeactivate) {
              )js")
                                 .arg(me));
        if (html5)
            lines << QStringLiteral("\t\t%1('ended', %2.wzDeactivate);").arg(target, me)
                  << QStringLiteral("\t\t%1('pause', %2.wzDeactivate);").arg(target, me);
        else
            lines << QStringLiteral("\t\t%1('pause', %2.wzDeactivate);").arg(target, me)
                  << QStringLiteral("\t\t%1('ended', %2.wzDeactivate);").arg(target, me);
        lines << QStringLiteral("\t}");
    }
    if (hasTrigger(element, {MediaEndedSource})) {
        lines << QStringLiteral("\tif (%1.wzMediaEnded) {").arg(me);
        if (listenable)
            lines << QStringLiteral("\t\t%1('ended', %2.wzMediaEnded);").arg(target, me);
        lines << QStringLiteral("\t}");
    }
    return lines;
}

// Covers the two HTML5 types. The test compares the stored value directly, so a value out of range
// also lands here, which matches videoType() turning it into a file.
QStringList JsSkinElementVideo::isActiveCode() const
{
    const auto video = element.dynamicCast<SkinElementVideo>();
    if (!video || video->videoType == YouTube || video->videoType == Vimeo)
        return JsSkinElementResizable::isActiveCode();
    const QString me = QStringLiteral("me._") + jsId();
    // Before the first load, or for a video that was never given a source, the field is unset, and
    // the loose comparison with null also catches undefined.
    return scriptLines(QStringLiteral(R"js(
    %1.wzIsActive=function() {
        if (%1__vid != null) {
            return (%1__vid.paused == false && %1__vid.ended == false);
        } else {
            return false;
        }
    }
    )js")
                           .arg(me));
}

// Must run after createElementCode, which fills mediaSource; before that, the generated call would
// get an empty source and load nothing.
void JsSkinElementVideo::eventCode()
{
    JsSkinElementResizable::eventCode();
    if (!element)
        return;
    const QString me = QStringLiteral("me._") + jsId();
    // Escaped: a quote in a stored address or video id must not end the literal.
    const QString source = jsEscapeString(mediaSource);
    // A video that starts hidden or fully transparent is not loaded. Its source is kept in
    // wzVideoSource and the element is marked as not loaded, so the media can be set later.
    if (element->visible && element->alpha > 0)
        addLateInitCode({QStringLiteral("%1.wzInitMedia('%2');").arg(me, source)});
    else
        addLateInitCode({QStringLiteral("%1.wzVideoSource = '%2';").arg(me, source),
                         QStringLiteral("%1.wzVideoNotLoaded = true;").arg(me)});
}

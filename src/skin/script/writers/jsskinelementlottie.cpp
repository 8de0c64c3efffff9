/*
 * Generates the script that loads a Lottie animation into an element's div and, when a hover
 * action is set, ties its playback to the mouse. The load call written by createElementCode takes
 * its data from animationSource, which embeds the animation, refers to an output file or falls
 * back to an empty animation. The player is kept on the element as wzLottie, and the lines from
 * initCode use it, so they have to run after the creation lines.
 */
#include "skin/script/writers/jsskinelementlottie.h"

#include "skin/elements/skinelementlottie.h"
#include "skin/script/skinscripthelpers.h"

namespace {

// Compared directly with the element's lottieHoverAction. The range test in initCode relies on the
// three playing actions being consecutive, from HoverPlayOnce to HoverPlayOnceAndBack.
enum HoverAction { HoverNone = 0, HoverPlayOnce = 1, HoverPlayLoop = 2, HoverPlayOnceAndBack = 3 };

} // namespace

QString JsSkinElementLottie::aspectRatioText(int scaling, int alignment)
{
    // With "none" the picture is stretched to the box, so the alignment has no effect and is not
    // read.
    if (scaling != SkinElementLottie::ScaleMin && scaling != SkinElementLottie::ScaleMax)
        return QStringLiteral("none");
    static const char *const horizontal[] = {"xMin", "xMid", "xMax"};
    static const char *const vertical[] = {"YMin", "YMid", "YMax"};
    // The alignment counts row by row from the top left: 5 gives column 2 and row 1, hence
    // "xMaxYMid".
    const int column = alignment % 3;
    const int row = alignment / 3;
    // An index outside its table yields an empty part instead of a read past the array; alignment
    // 9, for instance, gives row 3.
    const QString h = column >= 0 && column < 3 ? QLatin1String(horizontal[column]) : QString();
    const QString v = row >= 0 && row < 3 ? QLatin1String(vertical[row]) : QString();
    // "meet" shows the whole picture inside the box, "slice" fills the box and cuts off what
    // sticks out.
    return QStringLiteral("%1%2 %3").arg(
        h, v, scaling == SkinElementLottie::ScaleMin ? QStringLiteral("meet") : QStringLiteral("slice"));
}

QStringList JsSkinElementLottie::createElementCode() const
{
    QStringList lines = JsSkinElementResizable::createElementCode();
    const auto lottie = element.dynamicCast<SkinElementLottie>();
    if (!lottie)
        return lines;
    // With a hover action the animation stays still until the mouse enters.
    const bool autoplay = lottie->lottieAutoPlay && lottie->lottieHoverAction == HoverNone;
    // The element stores the number of plays, 0 meaning endless, whereas lottie-web counts the
    // repeats after the first play: 3 becomes 2, and 1 becomes 0, a single play.
    const QString loop = lottie->lottieLoop == 0 ? QStringLiteral("true") : QString::number(lottie->lottieLoop - 1);
    lines << QStringLiteral("el.wzLottie = lottie.loadAnimation({") << QStringLiteral("\tcontainer: el,")
          << QStringLiteral("\t%1").arg(animationSource(*lottie))
          << QStringLiteral("\tautoplay: %1,").arg(autoplay ? QStringLiteral("true") : QStringLiteral("false"))
          << scriptLines(QStringLiteral(R"js(
              loop: %1,
              rendererSettings: {
          )js")
                             .arg(loop))
          << QStringLiteral("\t\tpreserveAspectRatio: '%1'")
                 .arg(aspectRatioText(lottie->lottieScaling, lottie->lottieAlignment))
          << scriptLines(QStringLiteral(R"js(
              }
          });
          )js"));
    if (lottie->lottieSpeed != 1.0)
        lines << QStringLiteral("el.wzLottie.setSpeed(%1);").arg(scriptNumber(lottie->lottieSpeed));
    // Playing backwards has to begin at the last frame, whose number is known once the data are
    // ready. Both true arguments select frames rather than time. The listener runs later, so it
    // names the element through me instead of relying on el.
    if (lottie->lottieBackwards) {
        const QString me = QStringLiteral("me._") + jsId();
        lines << scriptLines(QStringLiteral(R"js(
        el.wzLottie.setDirection(-1);
        el.wzLottie.addEventListener('data_ready', function() {
            %1.wzLottie.goToAndStop(%1.wzLottie.getDuration(true), true);
        });
        )js")
                                 .arg(me));
    }
    return lines;
}

// Returns one property of the loadAnimation options, with its trailing comma because autoplay
// follows. It may also register an output file or note a problem along the way.
QString JsSkinElementLottie::animationSource(const SkinElementLottie &lottie) const
{
    // No animation at all: a file of no bytes would play nothing, and the export names it.
    if (lottie.lottieData.isEmpty()) {
        noteMissingAnimation(lottie.lottieSourceFile);
        return emptyAnimation(lottie);
    }
    const QString refusal = animationRefusal(lottie.lottieData);
    // Each animation read once for every element that shows it.
    LottieReads ownReads;
    // Uses the shared cache when there is one, otherwise a local one that lasts for this call.
    LottieReads &reads = lottieReads() ? *lottieReads() : ownReads;
    // When the compact text comes back empty, control falls through to the file branch below.
    if (refusal.isEmpty() && embedsAnimations()) {
        // Written anew from its parsed form: only data reach the script, whatever the file held.
        // Within the Lottie bounds, which animationRefusal found it to keep.
        if (const QString data = reads.compactText(lottie.lottieData); !data.isEmpty())
            return QStringLiteral("animationData: %1,").arg(data);
    }
    if (refusal.isEmpty()) {
        // Fonts that would load from elsewhere or write into the page's style sheets never reach
        // it, however the animation came into the skin.
        const LottieWithoutFonts animation = reads.withoutOutsideFonts(lottie.lottieData);
        // The note is also due when the fonts were taken out earlier and the data now hold none to
        // remove.
        if (animation.fontsRemoved || lottie.outsideFontsRemoved)
            noteRemovedFonts();
        // One file for every animation element that shows the same animation.
        const QString file = addSharedOutputFile(imageFolder() + QLatin1Char('/') + jsId() + QStringLiteral(".json"),
                                                 animation.animation.bytes());
        return QStringLiteral("path: basePath + '%1',").arg(file);
    }
    // Left out, and named: an animation of nothing stands in, so that the element and what acts
    // on it stay as they are.
    leaveOut(refusal);
    return emptyAnimation(lottie);
}

// A valid document of one frame without layers. The size is rounded, so a width of 100.4 is
// written as 100.
QString JsSkinElementLottie::emptyAnimation(const SkinElementLottie &lottie)
{
    return QStringLiteral("animationData: {\"v\":\"5.7.0\",\"fr\":30,\"ip\":0,\"op\":1,\"w\":%1,\"h\":%2,"
                          "\"layers\":[]},")
        .arg(qRound(lottie.width()))
        .arg(qRound(lottie.height()));
}

// Replaces any "background" entry the base class has put into the map.
QMap<QString, QString> JsSkinElementLottie::cssProperties() const
{
    QMap<QString, QString> css = JsSkinElementResizable::cssProperties();
    if (const auto lottie = element.dynamicCast<SkinElementLottie>())
        css.insert(QStringLiteral("background"), rgbaColorString(lottie->lottieBackground));
    return css;
}

QStringList JsSkinElementLottie::initCode() const
{
    const auto lottie = element.dynamicCast<SkinElementLottie>();
    if (!lottie || lottie->lottieHoverAction < HoverPlayOnce || lottie->lottieHoverAction > HoverPlayOnceAndBack)
        return {};
    // From here on the action is one of the three playing ones. The loop value set below overrides
    // the one given to loadAnimation, so lottieLoop has no effect on hover playback.
    const int action = lottie->lottieHoverAction;
    const QString me = QStringLiteral("me._") + jsId();
    QStringList lines;
    lines << QStringLiteral("%1.wzLottie.loop = %2;")
                 .arg(me, action == HoverPlayLoop ? QStringLiteral("true") : QStringLiteral("false"))
          << scriptLines(QStringLiteral(R"js(
          %1.addEventListener('mouseenter', function() {
              %1.wzLottie.stop();
              %1.wzLottie.setDirection(1);
              %1.wzLottie.play();
          });
          )js")
                             .arg(me));
    // Leaving plays back from the frame reached so far. Once the run completes at frame 0, the
    // direction is set forward again, as it would otherwise stay reversed.
    if (action == HoverPlayOnceAndBack) {
        lines << scriptLines(QStringLiteral(R"js(
        %1.wzLottie.addEventListener('complete', function() {
            if(%1.wzLottie.currentFrame == 0) {
                %1.wzLottie.setDirection(1);
            }
        });
        %1.addEventListener('mouseleave', function() {
            %1.wzLottie.setDirection(-1);
            %1.wzLottie.play();
        });
        )js")
                                 .arg(me));
    } else {
        // The other two actions jump back to the first frame as soon as the mouse leaves.
        lines << scriptLines(QStringLiteral(R"js(
        %1.addEventListener('mouseleave', function() {
            %1.wzLottie.goToAndStop(0);
        });
        )js")
                                 .arg(me));
    }
    return lines;
}

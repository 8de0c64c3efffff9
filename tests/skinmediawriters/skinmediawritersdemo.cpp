// Writes a small skin with media elements (a local video with a seek bar, YouTube and
// Vimeo videos driven by actions, Lottie animations, PDF documents) into the folder given
// as the first argument, for the browser test of the media writers.
#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementlottie.h"
#include "skin/elements/skinelementpdf.h"
#include "skin/elements/skinelementseekbar.h"
#include "skin/elements/skinelementvideo.h"
#include "skin/script/javascriptskin.h"
#include "skin/skin.h"
#include "skin/skinelementaction.h"
#include "support/skindemo.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

namespace {

// An action raised by the element's activate (17) or media-ended (21) event.
void watch(const SkinElementSPtr &element, int source)
{
    auto action = SkinElementActionSPtr::create(element);
    action->source = source;
    action->type = 1;
    element->actions << action;
}

} // namespace

int main(int argc, char **argv)
{
    return runSkinDemo(argc, argv, [](const SkinSPtr &skin, const QString &) {
        auto clip = add<SkinElementVideo>(skin, QStringLiteral("clip"), {0, 0, 320, 240});
        clip->setFileOrUrl(QStringLiteral("/somewhere/clip one.webm"));
        clip->autoplay = false;
        clip->muted = true;

        auto bar = add<SkinElementSeekbar>(skin, QStringLiteral("bar"), {0, 300, 200, 20});
        bar->mediaElement = QStringLiteral("clip");
        bar->setBorderWidth(0);
        bar->playbackProgressColor = QColor(255, 0, 0);
        bar->downloadProgressColor = QColor(0, 0, 255);
        bar->backgroundColor = QColor(0, 255, 0);
        bar->playheadColor = QColor(0, 0, 0);

        auto tube = add<SkinElementVideo>(skin, QStringLiteral("tube"), {400, 0, 160, 90});
        tube->videoType = 2;
        tube->videoId = QStringLiteral("abc&t=42");
        watch(tube, 17);
        auto tube2 = add<SkinElementVideo>(skin, QStringLiteral("tube2"), {400, 100, 160, 90});
        tube2->videoType = 2;
        tube2->videoId = QStringLiteral("xyz");
        watch(tube2, 21);
        auto vimeo = add<SkinElementVideo>(skin, QStringLiteral("vim"), {400, 200, 160, 90});
        vimeo->videoType = 3;
        vimeo->videoId = QStringLiteral("123#t=42s");
        watch(vimeo, 17);

        // One square moving from left to right in one second.
        const QByteArray animation =
            R"({"v":"5.7.0","fr":30,"ip":0,"op":30,"w":100,"h":100,"layers":[{"ty":4,"ip":0,"op":30,"st":0,)"
            R"("ks":{"o":{"a":0,"k":100},"r":{"a":0,"k":0},"a":{"a":0,"k":[0,0,0]},"s":{"a":0,"k":[100,100,100]},)"
            R"("p":{"a":1,"k":[{"t":0,"s":[20,50,0],"i":{"x":[1],"y":[1]},"o":{"x":[0],"y":[0]}},{"t":29,"s":[80,50,0]}]}},)"
            R"("shapes":[{"ty":"rc","p":{"a":0,"k":[0,0]},"s":{"a":0,"k":[20,20]},"r":{"a":0,"k":0}},)"
            R"({"ty":"fl","c":{"a":0,"k":[1,0,0,1]},"o":{"a":0,"k":100}}]}]})";
        auto spin = add<SkinElementLottie>(skin, QStringLiteral("spin"), {600, 300, 100, 100});
        spin->lottieData = animation;
        spin->lottieLoop = 0;
        auto hover = add<SkinElementLottie>(skin, QStringLiteral("hover"), {600, 450, 100, 100});
        hover->lottieData = animation;
        hover->lottieHoverAction = 2; // play in a loop while the pointer is over it

        // A name with "&" and "#", opened at page 2 with most controls off.
        auto doc = add<SkinElementPdf>(skin, QStringLiteral("doc"), {0, 440, 380, 160});
        doc->pdfFile = QStringLiteral("C:\\docs\\a&b #1.pdf");
        doc->pdfSidebar = false;
        doc->pdfAllowPrinting = false;
        doc->pdfAllowDownload = false;
        doc->pdfTools = false;
        doc->pdfEnableLinks = false;
        doc->pdfStartPage = 2;
        // No tool bar, and a start page that is no page.
        auto bare = add<SkinElementPdf>(skin, QStringLiteral("bare"), {400, 300, 190, 290});
        bare->pdfFile = QStringLiteral("/docs/a&b #1.pdf");
        bare->pdfToolbar = false;
        bare->pdfStartPage = 0;
    });
}

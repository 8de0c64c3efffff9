/*
 * Checks the JavaScript that the media writers generate for videos, seek bars, Lottie animations
 * and PDF documents. A test builds a small skin in a Fixture, sets properties on its elements,
 * calls script() and searches the returned text for exact fragments that must or must not be
 * there. Because script() runs a new generator over the same skin, a test can change a property
 * and generate again to see the difference. The table functions supply input values next to the
 * fragments expected from them, and the vocabulary is filled once before the first test.
 */
#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementcontainer.h"
#include "skin/elements/skinelementlottie.h"
#include "skin/elements/skinelementpdf.h"
#include "skin/elements/skinelementseekbar.h"
#include "skin/elements/skinelementvideo.h"
#include "skin/script/javascriptskin.h"
#include "skin/script/writers/jsskinelement.h"
#include "skin/skin.h"
#include "skin/skinelementaction.h"

#include <QTest>

#include <memory>

namespace {

// Holds one skin and the results of its latest generation. Elements stay in the skin between calls
// to script(), while files and usesYouTube are overwritten by each call, so read them before
// generating again.
struct Fixture
{
    // Appends to the skin's root when parent is null. The element gets its own shared pointer
    // before it joins the tree. The plain ids used here reappear in the script after "me._", so
    // "clip" is searched for as me._clip.
    template <typename Kind>
    QSharedPointer<Kind> add(const QString &id, const SkinElementSPtr &parent = {})
    {
        auto e = QSharedPointer<Kind>::create(skin);
        e->setSharedThis(e);
        (parent ? parent : skin->root())->appendChild(e);
        e->setJsId(id);
        e->setId(id);
        return e;
    }

    // The whole script of the skin, and the files it registered.
    QString script(bool preview = false)
    {
        // A new generator per call picks up property changes made since the last one. Templates
        // are collected before generate(), the order the other tests follow too.
        JavaScriptSkin generator(skin, QStringLiteral("images"), preview);
        generator.collectTemplates();
        // Compared without the indentation of the scopes the lines land in.
        QStringList lines = generator.generate();
        // Removes leading tabs one at a time through the reference, so the list itself changes;
        // tabs further inside a line stay. "\t\tme._v.x" becomes "me._v.x".
        for (QString &line : lines)
            while (line.startsWith(QLatin1Char('\t')))
                line.remove(0, 1);
        // Joined by line feeds so that a fragment containing \n can also prove that lines follow
        // each other directly.
        const QString text = lines.join(QLatin1Char('\n'));
        // Copied out because the generator is destroyed when the function returns.
        files = generator.outputFiles;
        usesYouTube = generator.usesYouTube;
        return text;
    }

    SkinSPtr skin = Skin::create();
    QMap<QString, QByteArray> files;
    bool usesYouTube = false;
};

// Gives an element an action on the event numbered source. For the platform videos below, having
// such an action decides whether the script sets up the player API for them.
void addAction(const SkinElementSPtr &element, int source)
{
    auto a = SkinElementActionSPtr::create(element);
    a->source = source;
    a->type = 1;
    element->actions << a;
}

} // namespace

// Keeps no members, so tests share no skin. Qt Test finds a table by its name: videoSources_data()
// feeds videoSources(), which runs once per row.
class tst_SkinMediaWriters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { fillSkinVocabulary(); }
    void videoSources_data();
    void videoSources();
    void videoSeekbarsAndPlatforms();
    void videoPreview();
    void seekbarKnob_data();
    void seekbarKnob();
    void seekbarWithoutKnob();
    void lottieOptions_data();
    void lottieOptions();
    void pdfViewer();
};

// Type 0 is a local file, written as "media/" plus the percent-encoded file name; type 1 is an
// address, kept as it is apart from JavaScript escaping. Slashes are expected as \/ inside the
// literals.
void tst_SkinMediaWriters::videoSources_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("fileOrUrl");
    QTest::addColumn<QString>("poster");
    QTest::addColumn<QString>("load");
    QTest::addColumn<QString>("posterLine");

    // The folder is dropped and the space encoded: "C:/clips/my clip.mp4" becomes
    // media/my%20clip.mp4.
    QTest::newRow("file") << 0 << "C:/clips/my clip.mp4"
                          << "C:/p/a b.png"
                          << "me._v.wzInitMedia('media\\/my%20clip.mp4');"
                          << "me._v__vid.setAttribute('poster', 'media\\/a%20b.png');";
    // The name starts after the last backslash. An unencoded # would start a URL fragment and cut
    // the name to "a".
    QTest::newRow("windows path") << 0 << "C:\\clips\\a#1.mp4"
                                  << ""
                                  << "me._v.wzInitMedia('media\\/a%231.mp4');"
                                  << "";
    // The space stays, unlike in a local file name, since addresses are not percent-encoded here.
    QTest::newRow("url") << 1 << "https://example.org/a b.mp4"
                         << "https://example.org/p.png"
                         << "me._v.wzInitMedia('https:\\/\\/example.org\\/a b.mp4');"
                         << "me._v__vid.setAttribute('poster', 'https:\\/\\/example.org\\/p.png');";
    // The apostrophe needs its backslash, or it would end the single-quoted literal early.
    QTest::newRow("quote in address") << 1 << "https://example.org/it's.mp4"
                                      << ""
                                      << "me._v.wzInitMedia('https:\\/\\/example.org\\/it\\'s.mp4');"
                                      << "";
}

// Runs one row twice over the same skin: first with the video visible, then hidden.
void tst_SkinMediaWriters::videoSources()
{
    QFETCH(int, type);
    QFETCH(QString, fileOrUrl);
    QFETCH(QString, poster);
    QFETCH(QString, load);
    QFETCH(QString, posterLine);
    Fixture f;
    auto video = f.add<SkinElementVideo>(QStringLiteral("v"));
    video->videoType = type;
    video->setFileOrUrl(fileOrUrl);
    video->setPosterFile(poster);
    video->muted = true;
    const QString script = f.script();
    QVERIFY2(script.contains(load), qPrintable(script));
    // An empty string is contained in any text, so rows without a poster have nothing to look up.
    if (!posterLine.isEmpty())
        QVERIFY(script.contains(posterLine));
    QVERIFY(script.contains(QStringLiteral("me._v__vid.muted = true;\nme._v__vid.volume = 0.0;")));
    QVERIFY(script.contains(QStringLiteral("player.registerVideoElement('v', me._v__vid);")));
    // The placeholder picture belongs to the preview, which videoPreview() checks.
    QVERIFY(!script.contains(QStringLiteral("skin_video_bg.png")));

    // A hidden video only records its source and loads on first showing.
    video->visible = false;
    // The second run reads the changed flag, so the load call found above has to be gone now.
    const QString hidden = f.script();
    QVERIFY(!hidden.contains(load));
    QVERIFY(hidden.contains(QStringLiteral("me._v.wzVideoNotLoaded = true;")));
}

// Covers two separate skins: f for the link between a local video and its seek bars, p for YouTube
// and Vimeo.
void tst_SkinMediaWriters::videoSeekbarsAndPlatforms()
{
    Fixture f;
    auto video = f.add<SkinElementVideo>(QStringLiteral("clip"));
    auto deep = f.add<SkinElementContainer>(QStringLiteral("box"));
    // Created first but nested in the box, this bar is still expected last, after bar1 and bar2,
    // which hang directly under the root.
    f.add<SkinElementSeekbar>(QStringLiteral("bar3"), deep)->mediaElement = QStringLiteral("clip");
    f.add<SkinElementSeekbar>(QStringLiteral("bar1"))->mediaElement = QStringLiteral("clip");
    // Differs from the video's id in case alone and must not be linked, so the match is
    // case-sensitive.
    f.add<SkinElementSeekbar>(QStringLiteral("other"))->mediaElement = QStringLiteral("Clip");
    f.add<SkinElementSeekbar>(QStringLiteral("bar2"))->mediaElement = QStringLiteral("clip");
    const QString script = f.script();
    QVERIFY(script.contains(
        QStringLiteral("me._clip.seekbars = [];\nme._clip.seekbars.push('bar1');\nme._clip.seekbars.push('bar2');\n"
                       "me._clip.seekbars.push('bar3');\n")));
    QVERIFY(!script.contains(QStringLiteral("push('other')")));

    // Two YouTube videos driven by actions: each iframe has its own id, the
    // parameters are joined by plain ampersands and the ready handler is appended.
    Fixture p;
    auto a = p.add<SkinElementVideo>(QStringLiteral("ya"));
    a->videoType = 2;
    a->videoId = QStringLiteral("abc&t=42");
    addAction(a, 17);
    // Has an action but no video id, and must still get an iframe id of its own.
    auto b = p.add<SkinElementVideo>(QStringLiteral("yb"));
    b->videoType = 2;
    addAction(b, 21);
    auto vimeo = p.add<SkinElementVideo>(QStringLiteral("vm"));
    vimeo->videoType = 3;
    vimeo->videoId = QStringLiteral("123#t=42s");
    addAction(vimeo, 17);
    // No action here, so this video is the counterpart to ya and yb: its parameters carry
    // enablejsapi=0 and its iframe gets no id.
    auto quiet = p.add<SkinElementVideo>(QStringLiteral("yq"));
    quiet->videoType = 2;
    const QString platforms = p.script();
    QVERIFY(p.usesYouTube);
    QVERIFY(platforms.contains(QStringLiteral("function onYouTubeIframeAPIReady() {")));
    QVERIFY(platforms.contains(QStringLiteral("me._ya__vid.id = 'youtube-video-ya';")));
    QVERIFY(platforms.contains(QStringLiteral("new YT.Player('youtube-video-ya', {")));
    QVERIFY(platforms.contains(QStringLiteral("me._yb__vid.id = 'youtube-video-yb';")));
    // Inside a script string an HTML entity would reach the URL literally and spoil the parameter
    // names after it.
    QVERIFY(!platforms.contains(QStringLiteral("&amp;")));
    QVERIFY(platforms.contains(QStringLiteral("'autoplay=1&controls=0&loop=0&enablejsapi=1&rel=0';")));
    QVERIFY(
        platforms.contains(QStringLiteral("'autoplay=1&controls=0&loop=0&enablejsapi=0&rel=0';"))); // the undriven one
    // The video id is passed through with its "&t=42" intact.
    QVERIFY(platforms.contains(QStringLiteral("me._ya.wzInitMedia('abc&t=42');")));
    QVERIFY(platforms.contains(QStringLiteral("me._vm.wzApiPlayer = new Vimeo.Player(me._vm__vid);")));
    QVERIFY(platforms.contains(QStringLiteral("me._vm.wzApiPlayer.on('play', me._vm.wzActivate);")));
    QVERIFY(platforms.contains(QStringLiteral("var wzVideoParams = '?autoplay=1&loop=0&rel=0';")));
    QVERIFY(!platforms.contains(QStringLiteral("me._yq__vid.id")));
    // Without the player API there is no player state to ask, so the undriven video gets no
    // activity check of its own.
    QVERIFY(!platforms.contains(QStringLiteral("me._yq.wzIsActive=function() {\nif (me._yq__vid")));
}

// In the preview the video is replaced by a placeholder picture, so no media is loaded.
void tst_SkinMediaWriters::videoPreview()
{
    Fixture f;
    auto video = f.add<SkinElementVideo>(QStringLiteral("v"));
    video->setFileOrUrl(QStringLiteral("a.mp4"));
    const QString script = f.script(true);
    QVERIFY(script.contains(QStringLiteral("me._v.wzInitMedia = function() {};")));
    QVERIFY(script.contains(QStringLiteral("url(\\\"media/skin_video_bg.png\\\")"))
            || script.contains(QStringLiteral("media/skin_video_bg.png")));
    QVERIFY(!script.contains(QStringLiteral("createElement('video')")));
    // The call remains but gets an empty source instead of a.mp4, and the stub above makes it do
    // nothing.
    QVERIFY(script.contains(QStringLiteral("me._v.wzInitMedia('');")));
}

// The rows follow one calculation: extent is the larger of height and size, top is (height -
// extent) / 2, half is extent / 2 rounded, and left is radius - half. For height 10 and size 30
// this gives extent 30, top (10 - 30) / 2 = -10, half 15 and left 0 - 15 = -15.
void tst_SkinMediaWriters::seekbarKnob_data()
{
    QTest::addColumn<float>("height");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("radius");
    QTest::addColumn<QString>("extent");
    QTest::addColumn<QString>("top");
    QTest::addColumn<int>("half");
    QTest::addColumn<int>("left");

    QTest::newRow("knob taller than the bar") << 10.0f << 30 << 0 << "30"
                                              << "-10" << 15 << -15;
    QTest::newRow("size below the height") << 20.0f << 5 << 0 << "20"
                                           << "0" << 10 << -10;
    // The extent keeps its fraction while the half is rounded: 15.84 / 2 = 7.92 gives 8, and left
    // is 4 - 8 = -4.
    QTest::newRow("fractional height") << 15.84f << 0 << 4 << "15.84"
                                       << "0" << 8 << -4;
    // The radius equals half the knob, so the offset cancels out: 10 - 10 = 0.
    QTest::newRow("rounded ends") << 20.0f << 0 << 10 << "20"
                                  << "0" << 10 << 0;
}

void tst_SkinMediaWriters::seekbarKnob()
{
    QFETCH(float, height);
    QFETCH(int, size);
    QFETCH(int, radius);
    QFETCH(QString, extent);
    QFETCH(QString, top);
    QFETCH(int, half);
    QFETCH(int, left);
    Fixture f;
    auto bar = f.add<SkinElementSeekbar>(QStringLiteral("sb"));
    bar->setWidth(200, true);
    bar->setHeight(height, true);
    bar->playheadSize = size;
    bar->borderRadius = radius;
    bar->mediaElement = QStringLiteral("clip");
    const QString script = f.script();
    // Width and height share the extent, so the knob is square, and a border radius of half that
    // size makes it round.
    QVERIFY(script.contains(
        QStringLiteral("var hs_playhead = 'height: %1px;';\nhs_playhead += 'width: %1px;';").arg(extent)));
    QVERIFY(script.contains(QStringLiteral("hs_playhead += 'top: %1px;';").arg(top)));
    QVERIFY(script.contains(QStringLiteral("hs_playhead += 'border-radius: %1px;';").arg(half)));
    // The same offset must appear in the initial style, in the later reset and in the moving
    // position; if one differed, the knob would jump when playback starts or stops.
    QVERIFY(script.contains(QStringLiteral("hs_playhead += 'left: %1px;';").arg(left)));
    QVERIFY(script.contains(QStringLiteral("me._sb__playhead.style.left = '%1px';").arg(left)));
    QVERIFY(script.contains(QStringLiteral("playheadpos += %1;").arg(left)));
    QVERIFY(script.contains(QStringLiteral("me._sb.wzMediaId = 'clip';")));
    QVERIFY(script.contains(QStringLiteral("me._sb.mediaEl = player.getMediaBufferSourceObject('clip');")));
    QVERIFY(script.contains(QStringLiteral("me._sb.appendChild(me._sb__playhead);")));
}

// With knob and background both off, the knob's code must vanish, while the background is still
// written, as a transparent colour.
void tst_SkinMediaWriters::seekbarWithoutKnob()
{
    Fixture f;
    auto bar = f.add<SkinElementSeekbar>(QStringLiteral("sb"));
    bar->playheadEnabled = false;
    bar->backgroundEnabled = false;
    const QString script = f.script();
    QVERIFY(!script.contains(QStringLiteral("me._sb__playhead=document.createElement")));
    QVERIFY(!script.contains(QStringLiteral("me._sb__playhead.setAttribute")));
    QVERIFY(script.contains(QStringLiteral("var offsetPercent = 0;")));
    QVERIFY(script.contains(QStringLiteral("me._sb.style.background = 'rgba(0,0,0,0)';")));
    QVERIFY(script.contains(QStringLiteral("', rgba(0,0,0,0) ' + currPos + '%';")));
    // Touches are read from changedTouches and a seek time that is no number is dropped.
    QVERIFY(script.contains(QStringLiteral("e.changedTouches[0].pageX")));
    // When a finger is lifted, targetTouches no longer holds it, but changedTouches does.
    QVERIFY(!script.contains(QStringLiteral("targetTouches")));
    QVERIFY(script.contains(QStringLiteral("if(!isNaN(seekpos)) me._sb.mediaEl.bufferSoundSetTime(seekpos);")));
}

// Loop 0 means endless. Other values count plays, whereas the script gets the repeats after the
// first: 1 is written as 0, and 5 as 4.
void tst_SkinMediaWriters::lottieOptions_data()
{
    QTest::addColumn<int>("hover");
    QTest::addColumn<int>("loop");
    QTest::addColumn<int>("scaling");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<double>("speed");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("absent");

    QTest::newRow("autoplay, endless, centred")
        << 0 << 0 << 1 << 4 << 1.0
        << QStringList{QStringLiteral("autoplay: true,"), QStringLiteral("loop: true,"),
                       QStringLiteral("preserveAspectRatio: 'xMidYMid meet'")}
        << QStringList{QStringLiteral("setSpeed"), QStringLiteral("mouseenter")};
    // Hovering starts the playback, so autoplay is off. Alignment 8 is the bottom right corner,
    // and speed is written because it is not 1.
    QTest::newRow("hover loop, slice") << 2 << 1 << 2 << 8 << 1.5
                                       << QStringList{QStringLiteral("autoplay: false,"),
                                                      QStringLiteral("loop: 0,"),
                                                      QStringLiteral("'xMaxYMax slice'"),
                                                      QStringLiteral("el.wzLottie.setSpeed(1.5);"),
                                                      QStringLiteral("me._lo.wzLottie.loop = true;"),
                                                      QStringLiteral("me._lo.wzLottie.goToAndStop(0);")}
                                       << QStringList{QStringLiteral("addEventListener('complete'")};
    // Scaling 5 stretches the picture, so the alignment is left out and only 'none' is written.
    // Playing back uses direction -1 after completion instead of a jump to frame 0.
    QTest::newRow("once and back, fill") << 3 << 5 << 5 << 0 << 1.0
                                         << QStringList{QStringLiteral("loop: 4,"),
                                                        QStringLiteral("preserveAspectRatio: 'none'"),
                                                        QStringLiteral("me._lo.wzLottie.loop = false;"),
                                                        QStringLiteral("addEventListener('complete'"),
                                                        QStringLiteral("me._lo.wzLottie.setDirection(-1);")}
                                         << QStringList{QStringLiteral("goToAndStop(0)")};
}

void tst_SkinMediaWriters::lottieOptions()
{
    QFETCH(int, hover);
    QFETCH(int, loop);
    QFETCH(int, scaling);
    QFETCH(int, alignment);
    QFETCH(double, speed);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);
    Fixture f;
    auto lottie = f.add<SkinElementLottie>(QStringLiteral("lo"));
    lottie->lottieHoverAction = hover;
    lottie->lottieLoop = loop;
    lottie->lottieScaling = scaling;
    lottie->lottieAlignment = alignment;
    lottie->lottieSpeed = speed;
    lottie->lottieData = "{\"v\":\"5\"}";
    lottie->lottieBackground = QColor(255, 0, 0, 128);
    const QString script = f.script();
    QVERIFY(script.contains(QStringLiteral("path: basePath + 'images/lo.json',")));
    // The animation travels as a separate file named after the element, its bytes unchanged, and
    // the script refers to it by path.
    QCOMPARE(f.files.value(QStringLiteral("images/lo.json")), QByteArray("{\"v\":\"5\"}"));
    // Alpha 128 of 255 is about 0.502, so the fragment stops after 0.5 and leaves the further
    // digits open.
    QVERIFY(script.contains(QStringLiteral("rgba(255,0,0,0.5")));
    for (const QString &line : expected)
        QVERIFY2(script.contains(line), qPrintable(line));
    for (const QString &line : absent)
        QVERIFY2(!script.contains(line), qPrintable(line));
}

// Regenerates one skin with changed properties to cover options, file names, the empty document
// and the preview.
void tst_SkinMediaWriters::pdfViewer()
{
    Fixture f;
    auto pdf = f.add<SkinElementPdf>(QStringLiteral("doc"));
    pdf->pdfFile = QStringLiteral("C:/docs/manual.pdf");
    pdf->pdfAllowDownload = false;
    pdf->pdfSidebar = false;
    pdf->pdfStartPage = 12;
    const QString script = f.script();
    QVERIFY(script.contains(QStringLiteral("me._doc.wzInitPdf('media\\/manual.pdf');")));
    // Encoding the file address keeps its own & and # from mixing with the viewer's parameters.
    // The page comes last because it is the URL fragment.
    QVERIFY(script.contains(
        QStringLiteral("viewer.html?file=' + encodeURIComponent(pdfUrl) + '&toolbar=true&sidebar=false&textsearch=true"
                       "&fullscreen=true&printing=true&download=false&tools=true&enablelinks=true#page=12');")));
    // The flag and source the visibility code reloads a hidden document from.
    QVERIFY(script.contains(QStringLiteral("if (me._doc.wzPdfNotLoaded) {\nme._doc.wzInitPdf(me._doc.wzPdfSource);"))
            || script.contains(QStringLiteral("me._doc.wzPdfNotLoaded = true;")));
    // Reloading passes wzPdfSource on, so an emptied source would leave the document blank.
    QVERIFY(!script.contains(QStringLiteral("me._doc.wzPdfSource = '';")));
    // The frame may go full screen only when the element allows it.
    QVERIFY(script.contains(QStringLiteral("me._doc__pdf.setAttribute('allowfullscreen', 'true');")));
    // The whole script is searched, which works because this is the skin's sole element.
    pdf->pdfAllowFullscreen = false;
    QVERIFY(!f.script().contains(QStringLiteral("allowfullscreen")));

    // A Windows path names the file after its last backslash; the name is an encoded URL path.
    pdf->pdfFile = QStringLiteral("C:\\docs\\a&b #1.pdf");
    QVERIFY(f.script().contains(QStringLiteral("me._doc.wzInitPdf('media\\/a%26b%20%231.pdf');")));
    // Without a file the literal is empty, not a bare "media/" folder.
    pdf->pdfFile = QString();
    QVERIFY(f.script().contains(QStringLiteral("me._doc.wzInitPdf('');")));

    const QString preview = f.script(true);
    QVERIFY(preview.contains(QStringLiteral("me._doc.wzInitPdf = function() {};")));
    QVERIFY(preview.contains(QStringLiteral("skin_pdf_bg.png")));
    QVERIFY(!preview.contains(QStringLiteral("createElement('iframe')")));
    // The preview has no viewer frame whose page could be set.
    QVERIFY(!preview.contains(QStringLiteral("wzSetCurrentPage")));
}

// The moc output is included below because the Q_OBJECT class is declared in this source file
// rather than in a header.
QTEST_MAIN(tst_SkinMediaWriters)
#include "tst_skinmediawriters.moc"

/*
 * Checks that skin elements of many kinds keep their values when they are written, read, cloned
 * and assigned, and that reading follows fixed rules for missing, unknown and older entries.
 * plainXml turns an element into text, and equal texts stand for equal elements. The rows of
 * roundTrip_data build filled elements; roundTrip sends them through an archive and through plain
 * XML, and cloneAndAssign reuses the same rows for clone and assignFrom. The reading tests go the
 * other way: readElement builds an element from a small XML node, and an observer function turns
 * the fields of interest into text for comparison.
 */
#include "config/hlxconfigskinelement.h"
#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementbutton.h"
#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementcode.h"
#include "skin/elements/skinelementcontainer.h"
#include "skin/elements/skinelementexternal.h"
#include "skin/elements/skinelementhotspot.h"
#include "skin/elements/skinelementlottie.h"
#include "skin/elements/skinelementmarker.h"
#include "skin/elements/skinelementpdf.h"
#include "skin/elements/skinelementscrollarea.h"
#include "skin/elements/skinelementseekbar.h"
#include "skin/elements/skinelementsvg.h"
#include "skin/elements/skinelementtext.h"
#include "skin/elements/skinelementtimer.h"
#include "skin/elements/skinelementvideo.h"
#include "skin/skin.h"
#include "skin/skinelementaction.h"
#include "skin/skinelementfactory.h"
#include "support/ziptesting.h"

#include <QBuffer>
#include <QDomDocument>
#include <QTest>

#include <functional>

namespace {

using Fixture = std::function<SkinElementSPtr(const SkinSPtr &)>;

// Three by two pixels of one colour. The format has an alpha channel, and a single pixel is enough
// to tell two such images apart.
QImage bitmap(QColor color)
{
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// Real JPEG data, which the button row passes on as the bytes of an existing file. Encoding goes
// through Qt's image writer, so it depends on Qt's JPEG support.
QByteArray jpegBytes()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bitmap(Qt::green).save(&buffer, "JPG");
    return bytes;
}

// The element's node as plain XML (graphics as Base64): equal texts, equal elements.
QString plainXml(const SkinElementSPtr &element)
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("element"));
    document.appendChild(root);
    HlxConfigSkinElement node(root);
    // The count starts at 0 on each call, so two dumps of equal elements cannot differ because of
    // an earlier dump.
    int counter = 0;
    // A null archive makes the element put its graphics and files into the node itself, so the
    // text covers their content and not just their names.
    element->writeConfig(&node, nullptr, counter);
    return document.toString(1);
}

// Fills the values shared by sized elements. The width is set as 123.5 and the unit is switched to
// percent afterwards through the field, which does not convert the number: the image row expects
// both "width=123.5" and "wunit=percent". The four radii differ, so a changed order would show up
// in the text.
void setSized(SkinElementResizable &e)
{
    e.setWidth(123.5f);
    e.setHeight(45);
    e.widthUnit = 1;
    e.heightCss = QStringLiteral("calc(1px)");
    e.useHeightCss = true;
    e.imageBorderRadiusSplitValues = {1, 2, 3, 4};
    e.mask = true;
}

// Adds the values of a box to those of setSized. Rows that call this leave the border and radius
// flags as they are unless they set them themselves.
void setBox(SkinElementRectangle &e)
{
    setSized(e);
    e.setBorderWidth(3);
    // The list mixes opaque colours, one with alpha 4 and an invalid one. A reader that dropped
    // the invalid entry would shorten the list and change the text.
    e.setBorderColorSplitValues({Qt::red, Qt::green, QColor(1, 2, 3, 4), QColor()});
    e.backgroundColor = QColor(10, 20, 30, 40);
    e.backgroundEnabled = false;
    e.borderRadius = 7;
    e.setBorderRadiusSplitValues({5, 6, 7, 8});
}

// Creates the element without calling setSharedThis. The tests do that on the element they get,
// before they put it into a tree.
template <typename Kind>
QSharedPointer<Kind> make(const SkinSPtr &skin)
{
    return QSharedPointer<Kind>::create(skin);
}

} // namespace

// Qt Test runs the private slots as tests and pairs each with the slot of the same name ending in
// _data, which supplies its rows.
class tst_SkinKinds : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test, so the vocabulary is filled before an element is written or
    // read.
    void initTestCase() { fillSkinVocabulary(); }

    void roundTrip_data();
    void roundTrip();
    void olderSkins_data();
    void olderSkins();
    void readingRules_data();
    void readingRules();
    void copiesOwnTheirData();
    // Shares the rows of roundTrip, so a row added there is tested for cloning and assigning too.
    void cloneAndAssign_data() { roundTrip_data(); }
    void cloneAndAssign();
    void pixelExactHit();
    void scrollAreaInnerSize();
};

// Each row holds a function that builds the element, some entries expected in its node, and the
// names of the files expected in the archive. roundTrip gives the element the id "Logo", which is
// where the "logo" in the graphics' file names comes from. For a list the expected text is the
// first entry, such as "paddingsplitvalues=1" for 1, 2, 3, 4; the rest of the list is covered by
// the comparison of the whole texts.
void tst_SkinKinds::roundTrip_data()
{
    QTest::addColumn<Fixture>("fixture");
    // The text before the first equals sign is the key. The text "(absent)" states that the key
    // must not be there.
    QTest::addColumn<QStringList>("keys"); // "key=text" as written with an archive
    QTest::addColumn<QStringList>("assets");

    QTest::newRow("image") << Fixture([](const SkinSPtr &s) {
        auto e = make<SkinElementImage>(s);
        setSized(*e);
        e->images.first()->setImage(bitmap(Qt::red));
        // The source name is just remembered. The image was set as pixels, so the archive gets a
        // PNG named after the id, logo.png, while "/pics/logo.bmp" comes back as
        // imagenormalsource.
        e->images.first()->setName(QStringLiteral("/pics/logo.bmp"));
        e->firstFrame = true;
        e->imageFormat = 2;
        e->quality = 55;
        e->altText = QStringLiteral("Logo");
        e->lazyLoading = true;
        return e;
    })
                           << QStringList{QStringLiteral("type=image"),
                                          QStringLiteral("image=logo.png"),
                                          QStringLiteral("imagenormalsource=/pics/logo.bmp"),
                                          QStringLiteral("quality=55"),
                                          QStringLiteral("wunit=percent"),
                                          QStringLiteral("width=123.5"),
                                          QStringLiteral("height=45"),
                                          QStringLiteral("heightcss=calc(1px)"),
                                          QStringLiteral("useheightcss=1"),
                                          QStringLiteral("mask=1"),
                                          QStringLiteral("imageborderradiussplitvalues=1"),
                                          QStringLiteral("firstframe=1"),
                                          QStringLiteral("imageformat=2"),
                                          QStringLiteral("alttext=Logo"),
                                          QStringLiteral("lazyloading=1")}
                           << QStringList{QStringLiteral("logo.png")};
    // A button has three images: normal, over and active. In the archive the second and third take
    // the name of the first with "__o" and "__a" added. The "cursor=pointer" entry is not set in
    // this function, so it also pins the default of a new button.
    QTest::newRow("button") << Fixture([](const SkinSPtr &s) {
        auto e = make<SkinElementButton>(s);
        e->images.at(0)->setImage(bitmap(Qt::red));
        e->images.at(1)->setImage(bitmap(Qt::blue));
        // This image is given as file data instead of pixels, and so it keeps its format: the
        // archive holds logo__a.jpg next to two PNG files.
        e->images.at(2)->setData(jpegBytes(), QStringLiteral("pressed.jpg"));
        e->images.at(2)->setName(QStringLiteral("pressed.jpg"));
        e->images.at(1)->setName(QStringLiteral("over.png"));
        return e;
    })
                            << QStringList{QStringLiteral("type=button"),
                                           QStringLiteral("image=logo.png"),
                                           QStringLiteral("imageover=logo__o.png"),
                                           QStringLiteral("imageactive=logo__a.jpg"),
                                           QStringLiteral("imageoversource=over.png"),
                                           QStringLiteral("imageactivesource=pressed.jpg"),
                                           QStringLiteral("cursor=pointer")}
                            << QStringList{QStringLiteral("logo.png"), QStringLiteral("logo__o.png"),
                                           QStringLiteral("logo__a.jpg")};
    // Images that were never set leave no file behind: the archive has logo.png alone.
    QTest::newRow("button without looks") << Fixture([](const SkinSPtr &s) {
        auto e = make<SkinElementButton>(s);
        e->images.at(0)->setImage(bitmap(Qt::red));
        return e;
    }) << QStringList{QStringLiteral("type=button"), QStringLiteral("image=logo.png")}
                                          << QStringList{QStringLiteral("logo.png")};
    QTest::newRow("svg") << Fixture([](const SkinSPtr &s) {
        auto e = make<SkinElementSvg>(s);
        setSized(*e);
        // The two drawings differ, so mixing up the normal and the over state would change the
        // text.
        e->normalData = "<svg xmlns='http://www.w3.org/2000/svg'/>";
        e->overData = "<svg xmlns='http://www.w3.org/2000/svg' width='2'/>";
        e->normalSourceFile = QStringLiteral("n.svg");
        // The active state has a source name but no data. Its name must be written even though
        // imageactive itself is absent and no file goes into the archive.
        e->activeSourceFile = QStringLiteral("a.svg");
        e->altText = QStringLiteral("alt");
        e->firstFrame = true;
        return e;
    })
                         << QStringList{QStringLiteral("type=svg"),
                                        QStringLiteral("image=logo.svg"),
                                        QStringLiteral("imageover=logo__o.svg"),
                                        QStringLiteral("imageactive=(absent)"),
                                        QStringLiteral("imagenormalsource=n.svg"),
                                        QStringLiteral("imageactivesource=a.svg"),
                                        QStringLiteral("alttext=alt"),
                                        QStringLiteral("firstframe=1")}
                         << QStringList{QStringLiteral("logo.svg"), QStringLiteral("logo__o.svg")};
    // Unlike the over and active states, the normal state is written even when it is empty, so the
    // archive still gets a logo.svg.
    QTest::newRow("empty svg") << Fixture([](const SkinSPtr &s) { return make<SkinElementSvg>(s); })
                               << QStringList{QStringLiteral("type=svg"), QStringLiteral("image=logo.svg")}
                               << QStringList{QStringLiteral("logo.svg")};
    // Some numbers are written as words: hover action 3 as "playonceandback" and scaling 5 as
    // "fill". The alignment stays a number.
    QTest::newRow("lottie") << Fixture([](const SkinSPtr &s) {
        auto e = make<SkinElementLottie>(s);
        e->lottieData = "{\"v\":\"5\"}";
        e->lottieSourceFile = QStringLiteral("anim.json");
        e->lottieHoverAction = 3;
        e->lottieAutoPlay = false;
        e->lottieLoop = 0;
        // A colour that is not opaque is written with its alpha after a comma, here "#010203,128".
        e->lottieBackground = QColor(1, 2, 3, 128);
        e->lottieBackwards = true;
        e->lottieSpeed = 2.5;
        e->lottieScaling = 5;
        e->lottieAlignment = 8;
        return e;
    })
                            << QStringList{QStringLiteral("type=lottie"),
                                           QStringLiteral("lottiefile=logo.json"),
                                           QStringLiteral("lottiehoveraction=playonceandback"),
                                           QStringLiteral("lottiescaling=fill"),
                                           QStringLiteral("lottiebackground=#010203,128"),
                                           QStringLiteral("lottiesourcefile=anim.json"),
                                           QStringLiteral("lottieautoplay=0"),
                                           QStringLiteral("lottieloop=0"),
                                           QStringLiteral("lottiebackwards=1"),
                                           QStringLiteral("lottiespeed=2.5"),
                                           QStringLiteral("lottiealignment=8")}
                            << QStringList{QStringLiteral("logo.json")};
    // The two kinds of colour entry are written differently. The background gives "#0a141e,40",
    // with the alpha as a decimal number at the end, while the border list gives "#ffff0000", with
    // the alpha as the first two hex digits.
    QTest::newRow("rectangle") << Fixture([](const SkinSPtr &s) {
        auto e = make<SkinElementRectangle>(s);
        setBox(*e);
        e->splitBorderRadius = true;
        return e;
    })
                               << QStringList{QStringLiteral("type=rectangle"),
                                              QStringLiteral("borderwidth=3"),
                                              QStringLiteral("borderradius=7"),
                                              QStringLiteral("bordercolorsplitvalues=#ffff0000"),
                                              QStringLiteral("splitborderradius=1"),
                                              QStringLiteral("borderradiussplitvalues=5"),
                                              QStringLiteral("backgroundcolor=#0a141e,40"),
                                              QStringLiteral("backgroundenabled=0")}
                               << QStringList();
    QTest::newRow("text") << Fixture([](const SkinSPtr &s) {
        auto e = make<SkinElementText>(s);
        setBox(*e);
        // The text holds markup of its own. It has to come back as text and must not turn into
        // child nodes of the entry.
        e->setText(QStringLiteral("Hello <b>world</b>"));
        e->textAlign = 3;
        e->textAlignVert = 2;
        // An opaque colour is written without an alpha part, as "#090807".
        e->textColor = QColor(9, 8, 7);
        e->defaultFont = false;
        e->fontSize = 22;
        // The field uses another scale than the file: a weight of 10 is written as 700, and
        // reading has to lead back to the same text.
        e->fontWeight = 10;
        e->wordWrap = e->autoSize = e->scrollBar = e->elide = true;
        e->padding = 4;
        e->splitPadding = true;
        e->setPaddingSplitValues({1, 2, 3, 4});
        return e;
    })
                          << QStringList{QStringLiteral("type=text"),
                                         QStringLiteral("fontweight=700"),
                                         QStringLiteral("textcolor=#090807"),
                                         QStringLiteral("paddingsplitvalues=1"),
                                         QStringLiteral("text=Hello <b>world</b>"),
                                         QStringLiteral("textalign=3"),
                                         QStringLiteral("textalignvert=2"),
                                         QStringLiteral("defaultfont=0"),
                                         QStringLiteral("fontsize=22"),
                                         QStringLiteral("wordwrap=1"),
                                         QStringLiteral("autosize=1"),
                                         QStringLiteral("scrollbar=1"),
                                         QStringLiteral("elide=1"),
                                         QStringLiteral("padding=4"),
                                         QStringLiteral("splitpadding=1")}
                          << QStringList();
    QTest::newRow("external") << Fixture([](const SkinSPtr &s) {
        auto e = make<SkinElementExternal>(s);
        setBox(*e);
        // The placeholder is stored as it stands and is not replaced while writing.
        e->setUrl(QStringLiteral("$(hc)"));
        e->unloadOnHide = false;
        e->externalScaling = 4;
        e->externalEnlarge = false;
        e->externalClip = e->externalScrollbars = true;
        e->externalAlignment = 5;
        e->altText = QStringLiteral("alt");
        return e;
    })
                              << QStringList{QStringLiteral("type=external"),
                                             QStringLiteral("url=$(hc)"),
                                             QStringLiteral("externalscaling=vertical"),
                                             QStringLiteral("unloadonhide=0"),
                                             QStringLiteral("externalenlarge=0"),
                                             QStringLiteral("externalclip=1"),
                                             QStringLiteral("externalscrollbars=1"),
                                             QStringLiteral("externalalignment=5"),
                                             QStringLiteral("alttext=alt")}
                              << QStringList();
    // The inner size goes into the keys ending in "v7". The plain innerwidth key belongs to older
    // skins, as the rows of olderSkins_data show.
    QTest::newRow("scroll area") << Fixture([](const SkinSPtr &s) {
        auto e = make<SkinElementScrollarea>(s);
        setSized(*e);
        e->innerWidth = 800;
        e->innerHeight = 12.5f;
        // The two directions have separate units, 0 for pixels and 1 for percent, and the row uses
        // a different one for each so that a swap is noticed.
        e->innerWidthUnit = 0;
        e->innerHeightUnit = 1;
        e->innerWidthCss = QStringLiteral("a");
        e->alignment = 4;
        // The scrollbar settings are written as words, 0 as "no" and 1 as "yes".
        e->horScrollbar = 0;
        e->vertScrollbar = 1;
        e->scrollbarForeground = Qt::red;
        e->scrollbarsWidth = 9;
        return e;
    }) << QStringList{QStringLiteral("type=scrollarea"),       QStringLiteral("innerwidthv7=800"),
                      QStringLiteral("innerwidthunit=pixels"), QStringLiteral("horscrollbar=no"),
                      QStringLiteral("innerheightv7=12.5"),    QStringLiteral("innerheightunit=percent"),
                      QStringLiteral("innerwidthcss=a"),       QStringLiteral("alignment=4"),
                      QStringLiteral("vertscrollbar=yes"),     QStringLiteral("scrollbarforeground=#ff0000"),
                      QStringLiteral("scrollbarswidth=9")}
                                 << QStringList();
    // The border radius of 3, the playhead colour and the playback colour are not set here, so the
    // row also fixes these defaults of a new seek bar.
    QTest::newRow("seek bar") << Fixture([](const SkinSPtr &s) {
        auto e = make<SkinElementSeekbar>(s);
        e->downloadProgressColor = Qt::blue;
        e->playheadEnabled = false;
        e->playheadSize = 6;
        e->mediaElement = QStringLiteral("movie");
        return e;
    }) << QStringList{QStringLiteral("type=seekbar"),          QStringLiteral("mediaelement=movie"),
                      QStringLiteral("borderradius=3"),        QStringLiteral("downloadprogresscolor=#0000ff"),
                      QStringLiteral("playheadenabled=0"),     QStringLiteral("playheadsize=6"),
                      QStringLiteral("playheadcolor=#ff0000"), QStringLiteral("playbackprogresscolor=#808080")}
                              << QStringList();
    // Download and sidebar are left at their defaults and must be written as 1. The download entry
    // cannot be left out, because reading takes a missing pdfallowdownload as 0.
    QTest::newRow("pdf") << Fixture([](const SkinSPtr &s) {
        auto e = make<SkinElementPdf>(s);
        e->pdfFile = QStringLiteral("doc.pdf");
        e->pdfToolbar = e->pdfTools = e->unloadOnHide = false;
        e->pdfStartPage = 3;
        return e;
    }) << QStringList{QStringLiteral("type=pdf"),       QStringLiteral("pdffile=doc.pdf"),
                      QStringLiteral("pdfstartpage=3"), QStringLiteral("pdfallowdownload=1"),
                      QStringLiteral("pdftoolbar=0"),   QStringLiteral("pdftools=0"),
                      QStringLiteral("unloadonhide=0"), QStringLiteral("pdfsidebar=1")}
                         << QStringList();
    QTest::newRow("container") << Fixture([](const SkinSPtr &s) {
        auto e = make<SkinElementContainer>(s);
        setSized(*e);
        e->useSafeArea = true;
        // The child makes the dump hold a nested element, and it gives cloneAndAssign a list of
        // children that is not empty.
        e->appendChild(make<SkinElementTimer>(s));
        return e;
    }) << QStringList{QStringLiteral("type=container"), QStringLiteral("usesafearea=1")}
                               << QStringList();
    // The filter tags are joined into one entry, "a|b". Each title is an entry of its own that
    // already contains separators, so the first one reads "t|Title|Text".
    QTest::newRow("cloner") << Fixture([](const SkinSPtr &s) {
        auto e = make<SkinElementCloner>(s);
        e->clonerDirection = 3;
        e->clonerInvert = e->clonerCenter = e->clonerTransition = true;
        // One half has an exact binary form, so the number is written as 0.5 without rounding
        // noise.
        e->clonerTransitionTime = 0.5;
        e->clonerRepeat = 4;
        e->clonerRepeatUnit = 1;
        e->clonerSource = 1;
        e->setClonerFilterTags({QStringLiteral("a"), QStringLiteral("b")});
        e->setClonerTitles({QStringLiteral("t|Title|Text"), QStringLiteral("u|Other")});
        e->clonerExpose = true;
        e->clonerExposeDescription = QStringLiteral("d");
        e->clonerInheritTags = e->clonerSkipEmpty = e->clonerScrollToView = false;
        return e;
    })
                            << QStringList{QStringLiteral("type=cloner"),
                                           QStringLiteral("clonerfiltertags=a|b"),
                                           QStringLiteral("clonersource=table"),
                                           QStringLiteral("clonerdirection=singlecolumn"),
                                           QStringLiteral("clonerrepeatunit=percent"),
                                           QStringLiteral("clonertitles=t|Title|Text"),
                                           QStringLiteral("clonerinvert=1"),
                                           QStringLiteral("clonercenter=1"),
                                           QStringLiteral("clonertransition=1"),
                                           QStringLiteral("clonertransitiontime=0.5"),
                                           QStringLiteral("clonerrepeat=4"),
                                           QStringLiteral("clonerexpose=1"),
                                           QStringLiteral("clonerexposedescription=d"),
                                           QStringLiteral("clonerinherittags=0"),
                                           QStringLiteral("clonerskipempty=0"),
                                           QStringLiteral("clonerscrolltoview=0")}
                            << QStringList();
    // Type 2 is written as "inactiveplayer" and repeat 1 as "toggle", while the timeout stays a
    // plain number.
    QTest::newRow("timer") << Fixture([](const SkinSPtr &s) {
        auto e = make<SkinElementTimer>(s);
        e->timeout = 250;
        e->timerType = 2;
        e->timerRepeat = 1;
        return e;
    })
                           << QStringList{QStringLiteral("type=timer"), QStringLiteral("timeout=250"),
                                          QStringLiteral("timertype=inactiveplayer"),
                                          QStringLiteral("timerrepeat=toggle")}
                           << QStringList();
    // The key videoControls is written with a capital C, unlike the other keys of this row.
    // Reading depends on that spelling; readingRules_data has a row for it.
    QTest::newRow("video") << Fixture([](const SkinSPtr &s) {
        auto e = make<SkinElementVideo>(s);
        e->videoType = 2;
        e->videoId = QStringLiteral("abc");
        e->setFileOrUrl(QStringLiteral("m.mp4"));
        e->setPosterFile(QStringLiteral("p.jpg"));
        e->autoplay = e->unloadOnHide = false;
        e->videoControls = e->loop = e->muted = true;
        return e;
    }) << QStringList{QStringLiteral("type=video"),      QStringLiteral("videotype=youtube"),
                      QStringLiteral("videoControls=1"), QStringLiteral("videoid=abc"),
                      QStringLiteral("fileorurl=m.mp4"), QStringLiteral("posterfile=p.jpg"),
                      QStringLiteral("autoplay=0"),      QStringLiteral("unloadonhide=0"),
                      QStringLiteral("loop=1"),          QStringLiteral("muted=1")}
                           << QStringList();
    // The property value, its type and its default are three separate maps that share the key
    // "speed". The external file does not appear among the expected keys and is covered by the
    // comparison of the whole texts.
    QTest::newRow("code") << Fixture([](const SkinSPtr &s) {
        auto e = make<SkinElementCode>(s);
        e->code = QStringLiteral("player.x = 1;");
        e->codeFile = QStringLiteral("x.js");
        e->codeFromFile = true;
        e->codeProps = {{QStringLiteral("speed"), 3}};
        e->codePropsTypes = {{QStringLiteral("speed"), QStringLiteral("int")}};
        e->codePropsDefaults = {{QStringLiteral("speed"), QStringLiteral("1")}};
        auto external = QSharedPointer<SkinExternalFile>::create();
        external->url = QStringLiteral("https://example.org/a.css");
        external->fileType = 1;
        e->externalFiles.append(external);
        // In the archive the files are numbered and keep just their extension, so lib.js becomes
        // __cb_0.js. The second name ends in "z", which has no extension, and the ".sh" of its
        // folder must not be taken for one; the result is __cb_1. The original names still have to
        // survive in the node.
        for (const char *name : {"lib.js", "../x/y.sh/z"}) {
            auto local = QSharedPointer<SkinLocalFile>::create();
            local->fileName = QString::fromLatin1(name);
            // The content is made from the name, so the two files differ and cannot be exchanged
            // unnoticed.
            local->data = QByteArray(name).repeated(3);
            e->localFiles.append(local);
        }
        return e;
    }) << QStringList{QStringLiteral("type=code"),          QStringLiteral("code=player.x = 1;"),
                      QStringLiteral("codefromfile=1"),     QStringLiteral("codefile=x.js"),
                      QStringLiteral("codeprops=3"),        QStringLiteral("codepropstypes=int"),
                      QStringLiteral("codepropsdefaults=1")}
                          << QStringList{QStringLiteral("__cb_0.js"), QStringLiteral("__cb_1")};
    QTest::newRow("hotspot") << Fixture([](const SkinSPtr &s) {
        auto e = make<SkinElementHotspot>(s);
        e->distort = true;
        e->distortDistance = 250.5f;
        return e;
    })
                             << QStringList{QStringLiteral("type=hotspot"), QStringLiteral("distort=1"),
                                            QStringLiteral("distortdistance=250.5")}
                             << QStringList();
    // The type is written as "mark", which differs from the name of the class.
    QTest::newRow("marker") << Fixture([](const SkinSPtr &s) {
        auto e = make<SkinElementMarker>(s);
        e->setNormalCloneId(QStringLiteral("n"));
        e->setActiveCloneId(QStringLiteral("a"));
        e->setNodeId(QStringLiteral("node1"));
        return e;
    })
                            << QStringList{QStringLiteral("type=mark"), QStringLiteral("normalcloneid=n"),
                                           QStringLiteral("activecloneid=a"), QStringLiteral("nodeid=node1")}
                            << QStringList();
}

// Writes the element twice and reads it back twice, first with an archive and then as plain XML.
// After both ways the new element must be of the same C++ class and give the same text as the
// original.
void tst_SkinKinds::roundTrip()
{
    QFETCH(Fixture, fixture);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, assets);

    auto skin = Skin::create();
    const SkinElementSPtr element = fixture(skin);
    element->setSharedThis(element);
    // The id is set before anything is written, because the names of the graphics in the archive
    // are derived from it.
    element->setId(QStringLiteral("Logo"));
    skin->root()->appendChild(element);
    // Taken before the skin is written, so a change made to the element while writing would show
    // up in the comparisons.
    const QString expected = plainXml(element);

    // Through the archive.
    ZipWriter written;
    const QByteArray xml = skin->writeXml(&written);
    const std::unique_ptr<ZipReader> read = readBack(written);
    ZipReader &archive = *read;
    QStringList names;
    for (const ZipReader::Entry &entry : archive.entries())
        names << entry.name;
    // Compares the order of the files as well as their names, and an extra file fails the test
    // too.
    QCOMPARE(names, assets);
    QDomDocument document;
    QVERIFY(document.setContent(xml));
    HlxConfigSkinElement node(document.documentElement()
                                  .firstChildElement(QStringLiteral("elements"))
                                  .firstChildElement(QStringLiteral("element")));
    for (const QString &pair : std::as_const(keys)) {
        // Splits at the first equals sign only, since a value may contain more of them:
        // "code=player.x = 1;" gives the key code and the text "player.x = 1;".
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        QCOMPARE(node.stringValue(pair.left(eq).toLatin1(), QStringLiteral("(absent)")), pair.mid(eq + 1));
    }
    auto loaded = Skin::create();
    // A result of 0 means that the skin was read.
    QCOMPARE(loaded->readXml(xml, &archive), 0);
    QCOMPARE(loaded->root()->children.size(), 1);
    const SkinElementSPtr back = loaded->root()->children.first();
    QCOMPARE(back->typeId(), element->typeId());
    // Compares the C++ classes in addition to the type numbers, so an element created as a base
    // class with the right number does not pass.
    QCOMPARE(typeid(*back).name(), typeid(*element).name());
    QCOMPARE(plainXml(back), expected);

    // Through plain XML, graphics and files as Base64.
    QDomDocument plain;
    QVERIFY(plain.setContent(expected));
    HlxConfigSkinElement plainNode(plain.documentElement());
    // A separate skin, so nothing can be taken over from the first one. It is held in a variable
    // because elements refer to their skin weakly.
    auto fromText = Skin::create();
    // The null archive tells the reader to take the graphics and files from the node itself.
    const SkinElementSPtr again = fromText->root()->createChild(&plainNode, nullptr);
    QVERIFY(again);
    QCOMPARE(typeid(*again).name(), typeid(*element).name());
    QCOMPARE(plainXml(again), expected);
}

namespace {

using Observe = std::function<QString(const SkinElementSPtr &)>;

// Joins the numbers with commas, so {4, 1, 4, 1} becomes "4,1,4,1". An empty list gives an empty
// text.
QString ints(const QList<int> &values)
{
    QStringList texts;
    for (int v : values)
        texts << QString::number(v);
    return texts.join(QLatin1Char(','));
}

// Gives null when the element is of another kind. The observers use the result directly, so the
// node of a row has to be of the kind that its observer asks for.
template <typename Kind>
Kind *as(const SkinElementSPtr &e)
{
    return dynamic_cast<Kind *>(e.data());
}

// Reads one element node inside a skin of that version.
SkinElementSPtr readElement(int version, const QByteArray &element)
{
    // The skin lives only as long as this function, while the returned element lives on through
    // its shared pointer. Observers therefore have to look at stored values; anything that asks
    // the skin, such as width(), would answer 0.
    auto skin = Skin::create();
    const QByteArray xml = "<skin><version>" + QByteArray::number(version) + "</version><elements><element>" + element
                           + "</element></elements></skin>";
    // The result is null both when reading fails and when the reader drops the element, which
    // leaves the root without children.
    if (skin->readXml(xml, nullptr) != 0 || skin->root()->children.isEmpty())
        return {};
    return skin->root()->children.first();
}

} // namespace

// Rows that depend on the version of the skin. The same entries can mean something else, or
// nothing, in a newer version, so related rows use similar nodes with different version numbers.
void tst_SkinKinds::olderSkins_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QByteArray>("node");
    QTest::addColumn<Observe>("observe");
    QTest::addColumn<QString>("expected");

    // Shows the four paddings in the order top, right, bottom, left, followed by the split flag.
    const Observe padding = [](const SkinElementSPtr &e) {
        return ints(as<SkinElementText>(e)->paddingSplitValues) + QStringLiteral(" split ")
               + QString::number(as<SkinElementText>(e)->splitPadding);
    };
    const Observe inner = [](const SkinElementSPtr &e) {
        auto *a = as<SkinElementScrollarea>(e);
        return QStringLiteral("%1 %2 %3").arg(a->innerWidth).arg(a->innerWidthUnit).arg(a->innerHeightUnit);
    };
    const Observe mask = [](const SkinElementSPtr &e) { return QString::number(as<SkinElementCloner>(e)->mask); };

    // Version 3 has one padding for top and bottom and one for left and right. The 4 goes to top
    // and bottom, the missing paddinglr counts as 1, and since the sides then differ the padding
    // is split.
    QTest::newRow("text v3 tb only") << 3 << QByteArray("<type>text</type><paddingtb>4</paddingtb>") << padding
                                     << "4,1,4,1 split 1";
    // The two defaults are not the same: a missing paddingtb counts as 0 and a missing paddinglr
    // as 1.
    QTest::newRow("text v3 neither") << 3 << QByteArray("<type>text</type>") << padding << "0,1,0,1 split 1";
    // An explicit 0 meets the default 0 of the other pair. The result is zero on all sides, and
    // the split flag stays off.
    QTest::newRow("text v3 both zero") << 3 << QByteArray("<type>text</type><paddinglr>0</paddinglr>") << padding
                                       << "0,0,0,0 split 0";
    // A list that is already present is taken as it is, and it does not switch the split flag on.
    QTest::newRow("text v3 split list") << 3
                                        << QByteArray("<type>text</type><paddingsplitvalues>1</paddingsplitvalues>"
                                                      "<paddingsplitvalues>2</paddingsplitvalues><paddingsplitvalues>3"
                                                      "</paddingsplitvalues><paddingsplitvalues>4</paddingsplitvalues>")
                                        << padding << "1,2,3,4 split 0";
    // Version 5 no longer looks at paddingtb, so the paddings keep their initial -1.
    QTest::newRow("text v5") << 5 << QByteArray("<type>text</type><paddingtb>4</paddingtb>") << padding
                             << "-1,-1,-1,-1 split 0";
    // In version 3 the width comes from innerwidth, and turning innersizeauto off makes both units
    // pixels. The newer innerwidthv7 is ignored even though it is present.
    QTest::newRow("scroll v3 pixels") << 3
                                      << QByteArray("<type>scrollarea</type><innerwidth>800</innerwidth>"
                                                    "<innersizeauto>0</innersizeauto><innerwidthv7>50</innerwidthv7>")
                                      << inner << "800 0 0";
    // Without innersizeauto the size counts as automatic: both units become 5, whatever
    // innerwidthunit says.
    QTest::newRow("scroll v3 auto") << 3 << QByteArray("<type>scrollarea</type><innerwidthunit>pixels</innerwidthunit>")
                                    << inner << "0 5 5";
    // The same node in version 5 is read the other way round: innerwidthv7 gives the 50, the two
    // old entries are ignored, and the missing units become 5.
    QTest::newRow("scroll v5") << 5
                               << QByteArray("<type>scrollarea</type><innerwidth>800</innerwidth>"
                                             "<innersizeauto>0</innersizeauto><innerwidthv7>50</innerwidthv7>")
                               << inner << "50 5 5";
    // In version 2 a cloner masks its content even if the node says 0. From version 3 on the
    // stored value counts.
    QTest::newRow("cloner v2 masks") << 2 << QByteArray("<type>cloner</type><mask>0</mask>") << mask << "1";
    QTest::newRow("cloner v3 keeps") << 3 << QByteArray("<type>cloner</type><mask>0</mask>") << mask << "0";
}

void tst_SkinKinds::olderSkins()
{
    QFETCH(int, version);
    QFETCH(QByteArray, node);
    QFETCH(Observe, observe);
    QFETCH(QString, expected);
    const SkinElementSPtr element = readElement(version, node);
    // Has to come before observe, since the observers of these rows use the element without asking
    // whether it is there.
    QVERIFY(element);
    QCOMPARE(observe(element), expected);
}

// Rules for incomplete, unknown or misspelt entries. The expected values are those after reading,
// which can differ from the defaults of a newly created element.
void tst_SkinKinds::readingRules_data()
{
    QTest::addColumn<QByteArray>("node");
    QTest::addColumn<Observe>("observe");
    QTest::addColumn<QString>("expected");

    const Observe radius = [](const SkinElementSPtr &e) {
        return ints(as<SkinElementImage>(e)->imageBorderRadiusSplitValues);
    };
    // Uses storedWidth because the skin is gone by now and the calculated width would be 0.
    const Observe units = [](const SkinElementSPtr &e) {
        auto *r = as<SkinElementResizable>(e);
        return QStringLiteral("%1 %2 %3").arg(r->widthUnit).arg(r->heightUnit).arg(r->storedWidth());
    };
    const Observe scaling = [](const SkinElementSPtr &e) {
        return QString::number(as<SkinElementLottie>(e)->lottieScaling);
    };
    const Observe innerUnits = [](const SkinElementSPtr &e) {
        auto *a = as<SkinElementScrollarea>(e);
        return QStringLiteral("%1 %2").arg(a->innerWidthUnit).arg(a->innerHeightUnit);
    };
    const Observe external = [](const SkinElementSPtr &e) {
        auto *x = as<SkinElementExternal>(e);
        return QStringLiteral("%1 %2").arg(x->externalEnlarge).arg(x->externalClip);
    };
    const Observe cloner = [](const SkinElementSPtr &e) {
        auto *c = as<SkinElementCloner>(e);
        return QStringLiteral("%1 %2 %3 %4")
            .arg(c->clonerFilterTags().join(QLatin1Char('|')))
            .arg(c->clonerRepeatUnit)
            .arg(c->clonerSource)
            .arg(c->clonerRepeat);
    };
    // The one observer that accepts null, for the rows in which the reader drops the element.
    const Observe kind = [](const SkinElementSPtr &e) {
        return e ? QString::number(e->typeId()) : QStringLiteral("none");
    };
    const Observe notInHtml5 = [](const SkinElementSPtr &e) { return QString::number(e->notInHtml5()); };

    // A list that does not have four entries is not used, not even in part, so the radii keep
    // their initial -1.
    QTest::newRow("three radii kept") << QByteArray(
        "<type>image</type><imageborderradiussplitvalues>4</imageborderradiussplitvalues>"
        "<imageborderradiussplitvalues>5</imageborderradiussplitvalues>"
        "<imageborderradiussplitvalues>6</imageborderradiussplitvalues>")
                                      << radius << "-1,-1,-1,-1";
    // With four entries the list is used, and the one that is not a number becomes 0.
    QTest::newRow("four radii") << QByteArray(
        "<type>image</type><imageborderradiussplitvalues>4</imageborderradiussplitvalues>"
        "<imageborderradiussplitvalues>x</imageborderradiussplitvalues>"
        "<imageborderradiussplitvalues>6</imageborderradiussplitvalues>"
        "<imageborderradiussplitvalues>8</imageborderradiussplitvalues>")
                                << radius << "4,0,6,8";
    // The unknown unit "inch" falls back to pixels. The width of 3 is kept, although the setter
    // without its second argument would refuse a value that small.
    QTest::newRow("units and no minimum")
        << QByteArray("<type>image</type><wunit>percent</wunit><hunit>inch</hunit><width>3</width>") << units
        << "1 0 3";
    QTest::newRow("lottie scaling absent") << QByteArray("<type>lottie</type>") << scaling << "1";
    QTest::newRow("lottie scaling fill") << QByteArray("<type>lottie</type><lottiescaling>fill</lottiescaling>")
                                         << scaling << "5";
    // An unknown word is treated like a missing entry, and both give 1.
    QTest::newRow("lottie scaling unknown")
        << QByteArray("<type>lottie</type><lottiescaling>zoom</lottiescaling>") << scaling << "1";
    // The fallbacks differ by direction: an unknown width unit becomes 5, an unknown height unit
    // becomes 0. A missing height unit gives 5 instead, as the version 5 scroll row in
    // olderSkins_data shows.
    QTest::newRow("inner units unknown") << QByteArray("<type>scrollarea</type><innerwidthunit>em</innerwidthunit>"
                                                       "<innerheightunit>em</innerheightunit>")
                                         << innerUnits << "5 0";
    // Here a child node that is itself named "true" switches externalEnlarge on. Without it the
    // value is 0, as the next row shows.
    QTest::newRow("external old children")
        << QByteArray("<type>external</type><true>1</true><false>0</false>") << external << "1 0";
    QTest::newRow("external absent enlarge") << QByteArray("<type>external</type>") << external << "0 0";
    // A missing entry means 0, although a newly created element has the download allowed.
    QTest::newRow("pdf absent download") << QByteArray("<type>pdf</type>") << Observe([](const SkinElementSPtr &e) {
        return QString::number(as<SkinElementPdf>(e)->pdfAllowDownload);
    }) << "0";
    // Empty parts between the separators are dropped, so "a||b|" gives the two tags a and b. The
    // other numbers are the values for missing entries: repeat unit 2, source 0 and repeat 0.
    QTest::newRow("cloner defaults") << QByteArray("<type>cloner</type><clonerfiltertags>a||b|</clonerfiltertags>")
                                     << cloner << "a|b 2 0 0";
    QTest::newRow("timer defaults") << QByteArray("<type>timer</type>") << Observe([](const SkinElementSPtr &e) {
        auto *t = as<SkinElementTimer>(e);
        return QStringLiteral("%1 %2 %3").arg(t->timeout).arg(t->timerType).arg(t->timerRepeat);
    }) << "5000 0 0";
    // Keys are compared with their case, so the all-lowercase spelling is not found and the
    // controls stay off.
    QTest::newRow("video key case") << QByteArray("<type>video</type><videocontrols>1</videocontrols>")
                                    << Observe([](const SkinElementSPtr &e) {
                                           return QString::number(as<SkinElementVideo>(e)->videoControls);
                                       })
                                    << "0";
    // The prefix of the id alone makes notInHtml5 true. It is compared with its case, as the next
    // row shows.
    QTest::newRow("code preview id") << QByteArray("<type>code</type><id>_pre_x</id>") << notInHtml5 << "1";
    QTest::newRow("code capital prefix") << QByteArray("<type>code</type><id>_PRE_x</id>") << notInHtml5 << "0";
    // This type and the next two produce no element at all, so the root stays empty and
    // readElement returns null.
    QTest::newRow("map dropped") << QByteArray("<type>map</type>") << kind << "none";
    QTest::newRow("node image dropped") << QByteArray("<type>nodeimage</type>") << kind << "none";
    QTest::newRow("sized base dropped") << QByteArray("<type>resizeable</type>") << kind << "none";
    // Without a type entry the kind is guessed from the graphics: an image alone gives type 3, and
    // an additional imageover gives type 4, the button.
    QTest::newRow("untyped image") << QByteArray("<image>AAAA</image>") << kind << "3";
    QTest::newRow("untyped button") << QByteArray("<image>AAAA</image><imageover>AAAA</imageover>") << kind << "4";
}

void tst_SkinKinds::readingRules()
{
    QFETCH(QByteArray, node);
    QFETCH(Observe, observe);
    QFETCH(QString, expected);
    // Version 5 is used for all rows, so none of the conversions for older skins take part.
    QCOMPARE(observe(readElement(5, node)), expected);
}

// The images and local files are held through shared pointers, so a plain copy of the lists would
// let two elements change each other's data. The test changes the copy and then looks at the
// original.
void tst_SkinKinds::copiesOwnTheirData()
{
    auto skin = Skin::create();
    SkinElementButton button(skin);
    for (int i = 0; i < 3; ++i)
        button.images.at(i)->setImage(bitmap(Qt::red));
    SkinElementButton copy(button);
    copy.images.at(2)->setImage(bitmap(Qt::blue));
    QCOMPARE(button.images.at(2)->image().pixelColor(0, 0), QColor(Qt::red));

    // The cast selects the conversion from a plain image instead of the copy constructor. The new
    // button has its three images, but just the first is filled from the source; the others start
    // empty.
    SkinElementButton converted{static_cast<const SkinElementImage &>(button)};
    QCOMPARE(converted.images.size(), 3);
    QVERIFY(converted.images.at(1)->image().isNull());
    QCOMPARE(converted.images.at(0)->image().pixelColor(0, 0), QColor(Qt::red));

    SkinElementCode code(skin);
    auto local = QSharedPointer<SkinLocalFile>::create();
    local->data = "a";
    code.localFiles.append(local);
    SkinElementCode codeCopy(code);
    // Writes through the pointer in the copy's list. If both lists held the same record, the
    // original would now read "b".
    codeCopy.localFiles.first()->data = "b";
    QCOMPARE(code.localFiles.first()->data, QByteArray("a"));
}

// Editing commands keep a clone of an element and assign it back on undo: both must carry
// every value of every kind, and the element must keep its own records and place.
void tst_SkinKinds::cloneAndAssign()
{
    // The other two columns of the shared rows, keys and assets, are not needed here.
    QFETCH(Fixture, fixture);

    auto skin = Skin::create();
    const SkinElementSPtr element = fixture(skin);
    element->setSharedThis(element);
    skin->root()->appendChild(element);
    element->setId(QStringLiteral("Logo"));
    element->setX(12);
    // Set after x on purpose or not, the order matters: changing the anchor recalculates x and y
    // to keep the place, so the stored x is no longer 12.
    element->setAnchor(5);
    element->alpha = 0.25f;
    element->cursor = 1;
    element->keyCode = 65;
    element->keyText = QStringLiteral("A");
    element->ariaRole = QStringLiteral("button");
    element->notes = QStringLiteral("n");
    element->highlightColor = Qt::cyan;
    // An action belongs to the element it is created with. It gives the comparison of the action
    // lists below something to compare.
    element->actions.append(SkinElementActionSPtr::create(element));
    element->actions.first()->type = 3;
    const QString expected = plainXml(element);

    const SkinElementSPtr copy = element->clone();
    QCOMPARE(typeid(*copy).name(), typeid(*element).name());
    // The clone already knows its own shared pointer, so callers do not call setSharedThis on it.
    QCOMPARE(copy->sharedThis(), copy);
    QCOMPARE(plainXml(copy), expected);

    // The target is a fresh element of the same type with its own place in the tree. It stands for
    // the element that an undo writes back to.
    const SkinElementSPtr target = createSkinElement(element->typeId(), skin);
    target->setSharedThis(target);
    skin->root()->appendChild(target);
    // Remembers the target's image records before the assignment, to check later that they are
    // still the same objects.
    QList<QSharedPointer<WzSkinImage>> ownRecords;
    if (auto *image = dynamic_cast<SkinElementImage *>(target.data()))
        ownRecords = image->images;
    QVERIFY(target->assignFrom(*element));
    QCOMPARE(plainXml(target), expected);
    // The lists compare pointers, so after assignFrom the target holds the very same actions and
    // children as the source, not copies of them.
    QCOMPARE(target->actions, element->actions);
    QCOMPARE(target->children, element->children);
    // Identity and parent are not taken over from the source, otherwise the target would lose its
    // place in the tree.
    QCOMPARE(target->sharedThis(), target);
    QCOMPARE(target->parent(), skin->root());
    if (auto *image = dynamic_cast<SkinElementImage *>(target.data())) {
        // The records stay and receive new content. The second limit covers a source whose number
        // of images differs from what the target had.
        for (qsizetype i = 0; i < ownRecords.size() && i < image->images.size(); ++i)
            QCOMPARE(image->images.at(i), ownRecords.at(i));
        QVERIFY(image->images.first() != dynamic_cast<SkinElementImage *>(element.data())->images.first());
    }

    // Assigning from another kind is refused with false. In the timer row the types match, so the
    // call succeeds and overwrites the target, which is why it comes after all other checks.
    SkinElementTimer other(skin);
    QCOMPARE(target->assignFrom(other), element->typeId() == other.typeId());
}

// The third argument of hitTest asks for the pixel under the point. The image of 2 x 2 pixels is
// stretched over the 10 x 10 box, so each pixel covers a square of 5 x 5.
void tst_SkinKinds::pixelExactHit()
{
    auto skin = Skin::create();
    auto image = make<SkinElementImage>(skin);
    image->setSharedThis(image);
    skin->root()->appendChild(image);
    image->setWidth(10, true);
    image->setHeight(10, true);
    QImage half(2, 2, QImage::Format_ARGB32);
    half.fill(Qt::transparent);
    // Fills the left column, which covers x from 0 to 5 of the element.
    half.setPixelColor(0, 0, Qt::red);
    half.setPixelColor(0, 1, Qt::red);
    image->images.first()->setImage(half);

    // Falls on pixel (0, 1), since 2 lies in the left half and 7 in the lower one. That pixel is
    // red, so it counts as a hit.
    QVERIFY(image->hitTest(2, 7, true, {}));
    QVERIFY(!image->hitTest(7, 2, true, {})); // transparent half
    // The same point as before, but without the pixel check the whole box counts.
    QVERIFY(image->hitTest(7, 2, false, {}));
    QVERIFY(!image->hitTest(12, 2, false, {}));
}

// Measures the content of a scroll area from its children and then fixes the inner size by unit.
// The borders are set to 0 so that they do not enter the sums.
void tst_SkinKinds::scrollAreaInnerSize()
{
    auto skin = Skin::create();
    auto area = make<SkinElementScrollarea>(skin);
    area->setSharedThis(area);
    area->setBorderWidth(0);
    area->setWidth(50, true);
    area->setHeight(40, true);
    skin->root()->appendChild(area);
    auto child = make<SkinElementContainer>(skin);
    child->setSharedThis(child);
    child->setWidth(100, true);
    child->setHeight(30, true);
    area->appendChild(child);
    // A nested scroll area counts with its own box, not with its content.
    auto nested = make<SkinElementScrollarea>(skin);
    nested->setSharedThis(nested);
    nested->setBorderWidth(0);
    // The nested area ends at 10 + 20 = 30, level with its parent's bottom edge, so it does not
    // change the height.
    nested->setY(10);
    nested->setWidth(20, true);
    nested->setHeight(20, true);
    child->appendChild(nested);
    auto hidden = make<SkinElementContainer>(skin);
    hidden->setSharedThis(hidden);
    // Far larger than everything else: if the content of the nested area counted, the results
    // below would be around 500.
    hidden->setWidth(500, true);
    hidden->setHeight(500, true);
    nested->appendChild(hidden);

    // The results are the last covered pixel rather than the size: a child 100 wide starting at 0
    // gives 99, and one 30 high gives 29.
    QCOMPARE(area->calculatedInnerWidth(), 99.0f);
    QCOMPARE(area->calculatedInnerHeight(), 29.0f);
    area->innerWidthUnit = 1;
    // In percent the base is the area's own width: 50 percent of 50 is 25, and the children no
    // longer matter.
    area->innerWidth = 50;
    QCOMPARE(area->calculatedInnerWidth(), 25.0f);
    area->innerWidthUnit = 4;
    QCOMPARE(area->calculatedInnerWidth(), 50.0f);
    // In pixels the number is used as it stands, even though 7 is less than both the area and its
    // content.
    area->innerHeightUnit = 0;
    area->innerHeight = 7;
    QCOMPARE(area->calculatedInnerHeight(), 7.0f);
}

// Unlike the geometry tests, this one starts an application with GUI support when Qt's GUI module
// is linked in.
QTEST_MAIN(tst_SkinKinds)
#include "tst_skinkinds.moc"

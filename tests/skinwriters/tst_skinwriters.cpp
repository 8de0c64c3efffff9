/*
 * Checks the script text that the skin writers produce for skin elements, and the output files
 * that go with it. The tests take one of two paths from a Fixture holding a small skin. Some ask
 * Fixture::writer for the writer of one element and call its methods directly; others hand the
 * finished skin to Generated, which does a whole generator run and keeps its lines and files.
 * Expected script is mostly spelled out as literal lines in their exact order, so a change in
 * wording, quoting or order shows up as a failure. Table-driven tests read their rows with QFETCH
 * from the function of the same name ending in _data.
 */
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
#include "skin/elements/skinelementrectangle.h"
#include "skin/elements/skinelementscrollarea.h"
#include "skin/elements/skinelementseekbar.h"
#include "skin/elements/skinelementsvg.h"
#include "skin/elements/skinelementtext.h"
#include "skin/elements/skinelementtimer.h"
#include "skin/elements/skinelementvideo.h"
#include "skin/script/javascriptskin.h"
#include "skin/script/writers/jsskinelementrectangle.h"
#include "skin/skin.h"

#include "skin/media/lottiebounds.h"
#include "skin/media/skinlocalfile.h"
#include "skin/media/wzskinimage.h"
#include "skin/skinelementaction.h"
#include "skin/skinelementlogicblock.h"
#include "support/hostilepictures.h"
#include "support/pngbytes.h"

#include <functional>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <typeinfo>

namespace {

// A skin whose root holds the elements the tests add.
struct Fixture
{
    // The new skin is usable at once: add() appends to its root without further setup.
    Fixture()
        : skin(Skin::create())
    {
    }

    // Creates an element of the given kind, puts it into the tree and returns it typed, so that a
    // test can set the fields of that kind directly. Without a parent the element goes under the
    // skin's root; with one it becomes a child there, which is how tests place elements inside a
    // hotspot or a cloned container.
    template <typename Kind>
    QSharedPointer<Kind> add(const QString &jsId, const SkinElementSPtr &parent = {})
    {
        auto e = QSharedPointer<Kind>::create(skin);
        // The element receives its own shared pointer before it enters the tree, and so before a
        // writer, an action or a logic block is made from it.
        e->setSharedThis(e);
        (parent ? parent : skin->root())->appendChild(e);
        // Both ids get the same text, which makes the expected script easy to predict: for "box"
        // the lines speak of me._box and of el.wzId="box". A test that needs them to differ calls
        // setId() again afterwards.
        e->setJsId(jsId);
        e->setId(jsId);
        return e;
    }

    // Gives the writer that the factory picks for the element, owned by the caller. It is made
    // with a null first argument and apart from a JavaScriptSkin run, which suits tests of single
    // methods; tests about output files, templates or listeners in the finished script use
    // Generated.
    std::unique_ptr<JsSkinElement> writer(const SkinElementSPtr &e, bool preview = false)
    {
        return std::unique_ptr<JsSkinElement>(createJsSkinElement(nullptr, e, preview));
    }

    // Every element made by add() is created from this skin, and Generated takes the same pointer
    // to write the script for the whole tree.
    SkinSPtr skin;
};

// Runs the generator over the fixture's skin: its script lines and output files.
struct Generated
{
    // The constructor does the complete run, so the skin has to be finished before a Generated is
    // made: what a test changes on an element afterwards does not reach lines or files.
    explicit Generated(const SkinSPtr &skin, bool svgToPng = false)
        : generator(skin, QStringLiteral("images"), false)
    {
        // The flag is set ahead of generate(), because it decides whether SVG documents or
        // drawings of them end up among the files; svgFiles expects different file names for the
        // two settings.
        generator.svgToPng = svgToPng;
        generator.collectTemplates();
        lines = generator.generate();
        // Copied after generate() has returned, since the files are a product of that call.
        files = generator.outputFiles;
    }
    // Stored bytes with a given size, under a name whose suffix names the format.
    JavaScriptSkin generator;
    // Tests that look for one line filter this list; tests that look for a sequence of lines, such
    // as a listener with its body, join it with line feeds first.
    QStringList lines;
    // Keyed by the relative path that the script names, for instance images/j.png. The map is
    // sorted, so comparisons with keys() have to list the expected paths in ascending order.
    QMap<QString, QByteArray> files;
};

// A PNG file of exactly size bytes: a tiny picture and padding after its end.
QByteArray pngLikeBytes(int size)
{
    QImage picture(2, 2, QImage::Format_ARGB32);
    // A new QImage has undefined pixels; filling it makes the encoded bytes the same on every run.
    picture.fill(Qt::blue);
    const QByteArray bytes = pngBytes(picture);
    // Zeros after the PNG's end chunk leave the picture readable while the stored length hits the
    // wanted value exactly. The size must be at least that of the encoded picture, otherwise there
    // is nothing to pad and the result is longer than asked for.
    return bytes + QByteArray(size - bytes.size(), '\0');
}

// An SVG document of exactly size bytes.
QByteArray svgBytes(int size, const QByteArray &fill = "red")
{
    // The head ends by opening an XML comment and the tail closes it, so the filler changes the
    // length of the document but not what it draws. The fill colour is part of the head, which
    // lets a test make two documents of equal length that differ.
    const QByteArray head =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><rect width=\"10\" height=\"10\" fill=\""
        + fill + "\"/><!--";
    const QByteArray tail = "--></svg>";
    // The filler length is what head and tail leave over. With "red" these take 114 characters, so
    // a size of 200 gets 86 filler letters; a smaller size than 114 cannot be met. The filler must
    // not contain two hyphens in a row, since XML forbids them inside a comment.
    return head + QByteArray(size - head.size() - tail.size(), 'x') + tail;
}

// A writer whose CSS map the test gives, to see how the style is written.
class FixedCssWriter : public JsSkinElement
{
public:
    // In the initialiser, css(std::move(css)) moves the parameter into the member of the same
    // name; inside the parentheses the parameter hides the member.
    FixedCssWriter(const SkinElementSPtr &e, QMap<QString, QString> css)
        : JsSkinElement(nullptr, e)
        , css(std::move(css))
    {
    }
    // Replaces the map that a writer would work out from its element, while styleCode() and
    // propertiesCode() remain the inherited ones. What the test sees is therefore purely how a
    // given map is turned into lines.
    QMap<QString, QString> cssProperties() const override { return css; }
    // QMap iterates in key order and '@' sorts before the letters, so a key such as "@transform"
    // is written ahead of "width".
    QMap<QString, QString> css;
};

// The lines between the first line that starts with from and the line after it that
// starts with to, both included.
QStringList section(const QStringList &lines, const QString &from, const QString &to)
{
    // Walks to the first line that starts with from. If there is none, start ends up equal to the
    // size of the list, the second loop has nothing to visit and the result is empty.
    qsizetype start = 0;
    while (start < lines.size() && !lines[start].startsWith(from))
        ++start;
    // The search for the end begins one line further on, so a line that matches both texts is not
    // taken as start and end at once. With the start at index 2 and the end at index 5, mid(2, 4)
    // returns four lines.
    for (qsizetype i = start + 1; i < lines.size(); ++i)
        if (lines[i].startsWith(to))
            return lines.mid(start, i - start + 1);
    // Reached when either end was not found; an unfinished section is given up whole instead of
    // running to the end of the script.
    return {};
}

} // namespace

// Qt Test runs the private slots in the order of their declaration and calls a slot once per row
// if a slot with the same name plus _data exists. A new test has to be declared in this list to
// run at all, and the name of its data function has to match exactly.
class tst_SkinWriters : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot once before the other tests, so the vocabulary is filled by the time
    // the first element or writer is made.
    void initTestCase() { fillSkinVocabulary(); }
    void factory_data();
    void factory();
    void rectangleLines();
    void containerLines();
    void cssPlacement_data();
    void cssPlacement();
    void styleConventions();
    void styleAttributes_data();
    void styleAttributes();
    void positions_data();
    void positions();
    void activeState();
    void activeChangeCheck();
    void eventCodeAdders();
    void embeddedImages_data();
    void embeddedImages();
    void rectangleCss_data();
    void rectangleCss();
    void imageBorderRadius_data();
    void imageBorderRadius();
    void codeInit();
    void codeHeaderAndFiles();
    void hotspotNodeId();
    void textStyle_data();
    void textStyle();
    void textScript();
    void buttonEvents_data();
    void buttonEvents();
    void svgEvents();
    void externalUrls_data();
    void externalUrls();
    void externalFit();
    void embeddingLimit_data();
    void embeddingLimit();
    void svgFiles_data();
    void svgFiles();
    void pictureEncodedOncePerResult_data();
    void pictureEncodedOncePerResult();
    void svgDrawnOncePerSizeWhenAsked_data();
    void svgDrawnOncePerSizeWhenAsked();
    void pictureThatCannotBeEncodedIsNamed();
    void animationBeyondBoundsIsLeftOut_data();
    void animationBeyondBoundsIsLeftOut();
    void codeFiles();
    void placeholders();
    void scriptsParse();
};

// Lists the kinds of element with the writer class expected for each. A row is one text, "kind
// class", split at the blank; the kind is also the row's tag and the key of the makers in
// factory(), so a new kind needs an entry in both places.
void tst_SkinWriters::factory_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("writer");
    // The kinds are spelled as typeKey() returns them, which is not always the class name in lower
    // case: the writer JsSkinElementMarker goes with "mark". The root is the one row that expects
    // the base class JsSkinElement itself.
    const QStringList rows{QStringLiteral("image JsSkinElementImage"),
                           QStringLiteral("button JsSkinElementButton"),
                           QStringLiteral("rectangle JsSkinElementRectangle"),
                           QStringLiteral("text JsSkinElementText"),
                           QStringLiteral("container JsSkinElementContainer"),
                           QStringLiteral("scrollarea JsSkinElementScrollarea"),
                           QStringLiteral("timer JsSkinElementTimer"),
                           QStringLiteral("hotspot JsSkinElementHotspot"),
                           QStringLiteral("svg JsSkinElementSvg"),
                           QStringLiteral("external JsSkinElementExternal"),
                           QStringLiteral("mark JsSkinElementMarker"),
                           QStringLiteral("cloner JsSkinElementCloner"),
                           QStringLiteral("video JsSkinElementVideo"),
                           QStringLiteral("seekbar JsSkinElementSeekbar"),
                           QStringLiteral("pdf JsSkinElementPdf"),
                           QStringLiteral("lottie JsSkinElementLottie"),
                           QStringLiteral("code JsSkinElementCode"),
                           QStringLiteral("root JsSkinElement")};
    for (const QString &row : rows) {
        const QStringList parts = row.split(QLatin1Char(' '));
        QTest::newRow(qPrintable(parts[0])) << parts[0] << parts[1];
    }
}

// Makes one element of the row's kind, asks the factory for its writer and compares the writer's
// dynamic type, its element and its type key.
void tst_SkinWriters::factory()
{
    QFETCH(QString, kind);
    QFETCH(QString, writer);
    Fixture f;
    SkinElementSPtr e;
    // The lambdas delay creation: just the maker that belongs to the row is called, so the skin
    // holds one added element, or none for the root. They capture the fixture by reference and
    // must not outlive it.
    const QMap<QString, std::function<SkinElementSPtr()>> makers{
        {QStringLiteral("image"), [&] { return f.add<SkinElementImage>(QStringLiteral("e")); }},
        {QStringLiteral("button"), [&] { return f.add<SkinElementButton>(QStringLiteral("e")); }},
        {QStringLiteral("rectangle"), [&] { return f.add<SkinElementRectangle>(QStringLiteral("e")); }},
        {QStringLiteral("text"), [&] { return f.add<SkinElementText>(QStringLiteral("e")); }},
        {QStringLiteral("container"), [&] { return f.add<SkinElementContainer>(QStringLiteral("e")); }},
        {QStringLiteral("scrollarea"), [&] { return f.add<SkinElementScrollarea>(QStringLiteral("e")); }},
        {QStringLiteral("timer"), [&] { return f.add<SkinElementTimer>(QStringLiteral("e")); }},
        {QStringLiteral("hotspot"), [&] { return f.add<SkinElementHotspot>(QStringLiteral("e")); }},
        {QStringLiteral("svg"), [&] { return f.add<SkinElementSvg>(QStringLiteral("e")); }},
        {QStringLiteral("external"), [&] { return f.add<SkinElementExternal>(QStringLiteral("e")); }},
        {QStringLiteral("mark"), [&] { return f.add<SkinElementMarker>(QStringLiteral("e")); }},
        {QStringLiteral("cloner"), [&] { return f.add<SkinElementCloner>(QStringLiteral("e")); }},
        {QStringLiteral("video"), [&] { return f.add<SkinElementVideo>(QStringLiteral("e")); }},
        {QStringLiteral("seekbar"), [&] { return f.add<SkinElementSeekbar>(QStringLiteral("e")); }},
        {QStringLiteral("pdf"), [&] { return f.add<SkinElementPdf>(QStringLiteral("e")); }},
        {QStringLiteral("lottie"), [&] { return f.add<SkinElementLottie>(QStringLiteral("e")); }},
        {QStringLiteral("code"), [&] { return f.add<SkinElementCode>(QStringLiteral("e")); }},
        {QStringLiteral("root"), [&] { return f.skin->root(); }},
    };
    // A kind without a maker yields an empty std::function here, and calling that throws
    // std::bad_function_call.
    e = makers.value(kind)();
    const auto w = f.writer(e);
    QVERIFY(w);
    // typeid looks at the object behind the base pointer. With the mangling used by GCC and Clang
    // a class name is preceded by its length, for example 18JsSkinElementImage, so the leading
    // digits are removed before the comparison.
    QCOMPARE(QString::fromLatin1(typeid(*w).name()).remove(QRegularExpression(QStringLiteral("^[0-9]+"))), writer);
    QCOMPARE(w->element, e);
    // The root is left out because "root" is a name made up for the table, not a type key that the
    // test vouches for.
    if (kind != QStringLiteral("root"))
        QCOMPARE(w->typeKey(), kind);
}

// Pins the full property block of a plain rectangle. After the el.wz lines come the style lines in
// alphabetical order of their CSS names, then pointer-events, and the finished text in hs is
// applied by setAttribute. The transform origin comes last, since setting the style attribute
// afterwards would wipe it out.
void tst_SkinWriters::rectangleLines()
{
    Fixture f;
    auto r = f.add<SkinElementRectangle>(QStringLiteral("rect1"));
    // Replaces the id given by add() but leaves the script id alone: the variable stays me._rect1
    // while the quotes in wzId have to be escaped for the double-quoted script string.
    r->setId(QStringLiteral("Rect \"1\""));
    r->setX(10);
    r->setY(20);
    r->setWidth(100, true);
    r->setHeight(50, true);
    // The border does not change the written size: the expected lines keep width 100px and height
    // 50px next to a border of 2px.
    r->setBorderWidth(2);
    r->borderColor = QColor(255, 0, 0);
    r->borderRadius = 4;
    const QStringList expected{
        QStringLiteral("el=me._rect1=document.createElement('div');"),
        QStringLiteral("el.wzId=\"Rect \\\"1\\\"\";"),
        QStringLiteral("el.wzParameter={ rx:0,ry:0,a:0,sx:1,sy:1,def:'' };"),
        QStringLiteral("el.wzVisible=true;"),
        QStringLiteral("el.className=\"wzskin wzskin_rectangle \";"),
        QStringLiteral("el.wzType='rectangle';"),
        QStringLiteral("hs ='';"),
        QStringLiteral("hs+='background : #ffffff;';"),
        QStringLiteral("hs+='border : 2px solid #ff0000;';"),
        QStringLiteral("hs+='border-radius : 4px;';"),
        QStringLiteral("hs+='height : 50px;';"),
        QStringLiteral("hs+='left : 10px;';"),
        QStringLiteral("hs+='position : absolute;';"),
        QStringLiteral("hs+='top : 20px;';"),
        QStringLiteral("hs+='visibility : inherit;';"),
        QStringLiteral("hs+='width : 100px;';"),
        QStringLiteral("hs+='pointer-events:auto;';"),
        QStringLiteral("el.setAttribute('style',hs);"),
        QStringLiteral("el.style.transformOrigin='50% 50%';"),
    };
    QCOMPARE(f.writer(r)->propertiesCode(), expected);
}

// Pins the block of a container that sets many optional fields at once. Compared with
// rectangleLines it adds the aria function, wzPermeable, the offsets wzDx and wzDy, extra class
// names, z-index, cursor and opacity.
void tst_SkinWriters::containerLines()
{
    Fixture f;
    auto c = f.add<SkinElementContainer>(QStringLiteral("box"));
    // Anchor 4 centres the element on both axes, so left and top become calc() texts that start at
    // 50% and take off half the size. The sign of the offset is written as an operator: x of -10
    // gives "- 10px" and y of 5 gives "+ 5px".
    c->setAnchor(4);
    c->setX(-10);
    c->setY(5);
    c->setWidth(30, true);
    // Unit 1 stands for percent here. The width is written as 30%, and the same 30% goes into the
    // centring term, where the browser resolves it against the parent; the 0px beside it is the
    // share of the border.
    c->widthUnit = 1;
    c->setHeight(40, true);
    c->permeable = false;
    c->alpha = 0.5f;
    c->cursor = 2;
    // A z-index of 0 counts as set and is written; its line comes before those of the sorted map.
    c->zIndex = 0;
    // The comma-separated names become class names parted by single blanks, whether or not a blank
    // follows the comma.
    c->cssClasses = QStringLiteral("a, b,c");
    // The text goes through player._() at run time and stands in a single-quoted script string,
    // hence the escaped apostrophe. The function that sets it is defined early in the block and
    // called once the style attribute is in place.
    c->ariaDetails = QStringLiteral("Det'ails");
    const QStringList expected{
        QStringLiteral("el=me._box=document.createElement('div');"),
        QStringLiteral("el.wzUpdateAria = function() {"),
        QStringLiteral("\tme._box.setAttribute('aria-details', player._('Det\\'ails'));"),
        QStringLiteral("}"),
        QStringLiteral("el.wzPermeable=false;"),
        QStringLiteral("el.wzId=\"box\";"),
        QStringLiteral("el.wzDx=-10;"),
        QStringLiteral("el.wzDy=5;"),
        QStringLiteral("el.wzParameter={ rx:0,ry:0,a:0,sx:1,sy:1,def:'' };"),
        QStringLiteral("el.wzVisible=true;"),
        QStringLiteral("el.className=\"wzskin wzskin_container a b c\";"),
        QStringLiteral("el.wzType='container';"),
        QStringLiteral("hs ='';"),
        QStringLiteral("hs+='z-index: 0;';"),
        QStringLiteral("hs+='cursor : pointer;';"),
        QStringLiteral("hs+='height : 40px;';"),
        QStringLiteral("hs+='left : calc(50% - ((30% + 0px) / 2) - 10px);';"),
        QStringLiteral("hs+='opacity : 0.5;';"),
        QStringLiteral("hs+='position : absolute;';"),
        QStringLiteral("hs+='top : calc(50% - ((40px + 0px) / 2) + 5px);';"),
        QStringLiteral("hs+='visibility : inherit;';"),
        QStringLiteral("hs+='width : 30%;';"),
        QStringLiteral("hs+='pointer-events:auto;';"),
        QStringLiteral("el.setAttribute('style',hs);"),
        QStringLiteral("el.wzUpdateAria();"),
        QStringLiteral("el.style.transformOrigin='50% 50%';"),
    };
    // QCOMPARE on two lists reports the first difference alone, so the whole block is printed
    // beforehand when they do not match.
    const QStringList actual = f.writer(c)->propertiesCode();
    if (actual != expected)
        qDebug().noquote() << actual.join(QStringLiteral("\n"));
    QCOMPARE(actual, expected);
}

// Covers how anchor, CSS positions, opacity and safe area choose the names and values in the map.
// Anchors count through a grid of three by three, row by row: 0 is top left, 2 top right, 4 the
// centre and 8 bottom right.
void tst_SkinWriters::cssPlacement_data()
{
    QTest::addColumn<int>("anchor");
    QTest::addColumn<bool>("cssPositions"); // both axes as empty CSS texts
    QTest::addColumn<float>("alpha");
    QTest::addColumn<bool>("mask");
    QTest::addColumn<bool>("safeArea");
    QTest::addColumn<QString>("expected"); // name=value pairs in map order
    QTest::newRow("top left") << 0 << false << 1.0f << false << false
                              << "height=20px left=3px position=absolute top=4px visibility=inherit width=100px";
    // With the element at x 3 and y 4, the bottom right anchor turns the same numbers into
    // right=3px and bottom=4px; the properties left and top are absent, not zero.
    QTest::newRow("bottom right")
        << 8 << false << 1.0f << false << false
        << "bottom=4px height=20px position=absolute right=3px visibility=inherit width=100px";
    QTest::newRow("top right") << 2 << false << 1.0f << false << false
                               << "height=20px position=absolute right=3px top=4px visibility=inherit width=100px";
    // When CSS positions are switched on but their texts are empty, the map holds no offsets and
    // no position property either, so placement is left to the page's own styles.
    QTest::newRow("css positions left empty")
        << 0 << true << 1.0f << false << false << "height=20px visibility=inherit width=100px";
    // An alpha of 0 gives visibility=hidden besides opacity=0, whereas containerLines expects an
    // alpha of 0.5 to keep visibility at inherit. The row also switches on mask and expects
    // overflow=hidden.
    QTest::newRow("transparent")
        << 0 << false << 0.0f << true << false
        << "height=20px left=3px opacity=0 overflow=hidden position=absolute top=4px visibility=hidden width=100px";
    // The safe area replaces offsets and size alike: the numbers 3, 4, 100 and 20 set by the test
    // do not appear in the result, which is built from the browser's inset values.
    QTest::newRow("safe area")
        << 0 << false << 1.0f << false << true
        << "height=calc(100% - env(safe-area-inset-top) - env(safe-area-inset-bottom)) "
           "left=env(safe-area-inset-left) position=absolute top=env(safe-area-inset-top) visibility=inherit "
           "width=calc(100% - env(safe-area-inset-left) - env(safe-area-inset-right))";
}

// Turns the CSS map of one container into a single text of name=value pairs, so that a missing or
// an extra property fails the row just as a wrong value does.
void tst_SkinWriters::cssPlacement()
{
    QFETCH(int, anchor);
    QFETCH(bool, cssPositions);
    QFETCH(float, alpha);
    QFETCH(bool, mask);
    QFETCH(bool, safeArea);
    QFETCH(QString, expected);
    Fixture f;
    auto c = f.add<SkinElementContainer>(QStringLiteral("c"));
    c->setAnchor(anchor);
    c->setX(3);
    c->setY(4);
    c->setWidth(100, true);
    c->setHeight(20, true);
    c->setUseXPosCss(cssPositions);
    c->setUseYPosCss(cssPositions);
    c->alpha = alpha;
    c->mask = mask;
    c->useSafeArea = safeArea;
    const QMap<QString, QString> css = f.writer(c)->cssProperties();
    QStringList pairs;
    // The map is walked in key order, which is why the expected texts are alphabetical.
    for (auto it = css.cbegin(); it != css.cend(); ++it)
        pairs << it.key() + QStringLiteral("=") + it.value();
    // Values with blanks are compared whole: split the expectation at the names.
    QCOMPARE(pairs.join(QLatin1Char(' ')), expected);
}

// Shows the conventions of the CSS map. A key with a leading '@' is written twice, first with
// cssPrefix and then plain. A value with a leading '!' is a script expression and is joined in
// without quotes. Other values are quoted and get a semicolon, even if they end with one already,
// as the doubled one after rotateX(10deg) shows.
void tst_SkinWriters::styleConventions()
{
    Fixture f;
    auto r = f.add<SkinElementRectangle>(QStringLiteral("r"));
    // Free styles are tidied before they are written: outer blanks go, runs of blanks and the line
    // feed shrink to one blank, and single quotes become escaped double quotes, because the whole
    // text ends up inside a single-quoted script string.
    r->cssStyles = QStringLiteral("  color:  'red';\n  margin: 0 ");
    FixedCssWriter w(r, {{QStringLiteral("@transform"), QStringLiteral("rotate(5deg)")},
                         {QStringLiteral("width"), QStringLiteral("!player.getPanN()")},
                         {QStringLiteral("transform"), QStringLiteral("rotateX(10deg);")}});
    const QStringList style = w.styleCode();
    // Six lines cover the opening of hs, four lines for the three map entries and pointer-events;
    // the free styles follow as the seventh, so they can override what stands before them.
    QCOMPARE(style.mid(0, 6),
             QStringList({QStringLiteral("hs ='';"), QStringLiteral("hs+=cssPrefix + 'transform : rotate(5deg);';"),
                          QStringLiteral("hs+='transform : rotate(5deg);';"),
                          QStringLiteral("hs+='transform : rotateX(10deg);;';"),
                          QStringLiteral("hs+='width : ' + player.getPanN() + ';';"),
                          QStringLiteral("hs+='pointer-events:auto;';")}));
    QCOMPARE(style.at(6), QStringLiteral("hs+='color: \\\"red\\\"; margin: 0';"));
    // The "transform" value without its semicolon and with a blank is the default transform.
    QVERIFY(w.propertiesCode().contains(
        QStringLiteral("el.wzParameter={ rx:0,ry:0,a:0,sx:1,sy:1,def:'rotateX(10deg) ' };")));
}

// Rows name lines that the style must contain and lines it must not. The centre numbers use the
// same grid as the anchors: 0 gives an origin of 0% 0%, 4 gives 50% 50% and 8 gives 100% 100%.
void tst_SkinWriters::styleAttributes_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("tabIndex");
    QTest::addColumn<bool>("tabLogic");
    QTest::addColumn<int>("center");
    QTest::addColumn<float>("angle");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    QTest::newRow("tab index") << "rectangle" << 3 << false << 4 << 0.0f
                               << QStringList{QStringLiteral("el.setAttribute('tabindex', '3');"),
                                              QStringLiteral("el.style.transformOrigin='50% 50%';")}
                               << QStringList{
                                      QStringLiteral("el.style.transform=parameterToTransform(el.wzParameter);")};
    // A text with a scroll bar takes its tab index on the inner text div, so the line for the
    // outer element has to be missing; textScript checks the other half of this rule.
    QTest::newRow("scrolling text") << "text" << 3 << false << 0 << 0.0f
                                    << QStringList{QStringLiteral("el.style.transformOrigin='0% 0%';")}
                                    << QStringList{QStringLiteral("el.setAttribute('tabindex', '3');")};
    // A tab index of -1 is normally not written, but with a logic block for it the attribute must
    // exist from the start. The angle of 10 is what brings in the line that applies wzParameter as
    // a transform; the rows with an angle of 0 do without it.
    QTest::newRow("tab logic") << "rectangle" << -1 << true << 8 << 10.0f
                               << QStringList{QStringLiteral("el.setAttribute('tabindex', '-1');"),
                                              QStringLiteral("el.style.transformOrigin='100% 100%';"),
                                              QStringLiteral(
                                                  "el.style.transform=parameterToTransform(el.wzParameter);")}
                               << QStringList{};
    QTest::newRow("no tab index") << "rectangle" << -1 << false << 4 << 0.0f << QStringList{}
                                  << QStringList{QStringLiteral("el.setAttribute('tabindex', '-1');")};
}

// Sets the row's fields on a rectangle or a text and looks for single lines in styleCode(). Three
// accessibility attributes are set for every row and checked at the end, independent of the row's
// lists.
void tst_SkinWriters::styleAttributes()
{
    QFETCH(QString, kind);
    QFETCH(int, tabIndex);
    QFETCH(bool, tabLogic);
    QFETCH(int, center);
    QFETCH(float, angle);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    Fixture f;
    // A text is also a rectangle in the class tree, so one pointer serves both kinds for the
    // fields they share; scrollBar belongs to the text and is set before the type is given up.
    QSharedPointer<SkinElementRectangle> e;
    if (kind == QStringLiteral("text")) {
        auto t = f.add<SkinElementText>(QStringLiteral("t"));
        t->scrollBar = true;
        e = t;
    } else {
        e = f.add<SkinElementRectangle>(QStringLiteral("r"));
    }
    e->tabIndex = tabIndex;
    // The block made with 16 is what lets the "tab logic" row expect a tabindex line although its
    // value is -1.
    if (tabLogic)
        e->logicBlocks << SkinElementLogicBlockSPtr::create(e, 16);
    e->center = center;
    e->angle = angle;
    e->ariaHidden = true;
    e->ariaRole = QStringLiteral("button' x");
    // The modifier and the key are packed into one integer, and the writer has to turn it back
    // into the readable form "Ctrl+S".
    e->keyCode = (Qt::CTRL | Qt::Key_S).toCombined();
    const QStringList style = f.writer(e)->styleCode();
    for (const QString &line : present)
        QVERIFY2(style.contains(line), qPrintable(line));
    for (const QString &line : absent)
        QVERIFY2(!style.contains(line), qPrintable(line));
    QVERIFY(style.contains(QStringLiteral("el.setAttribute('aria-hidden', 'true');")));
    QVERIFY(style.contains(QStringLiteral("el.setAttribute('role', 'button\\' x');")));
    QVERIFY(style.contains(QStringLiteral("el.setAttribute('aria-keyshortcuts', 'Ctrl+S');")));
}

// Rows for the horizontal position and the width. The column of the anchor decides: 1, 4 and 7
// centre the element, 0 and 5 use the plain offset. The elements are 100 wide, and rectangle and
// text have a border of 2 on both sides, which gives the 4px in the calc() texts.
void tst_SkinWriters::positions_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("xUnit");
    QTest::addColumn<QString>("xCss"); // used when not empty
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("width");
    // For this row the browser computes 50% minus 52px minus 10px, so the border counts towards
    // the outer width that is being centred although the width itself stays 100px.
    QTest::newRow("rectangle centred") << "rectangle" << 4 << -10.0 << 0 << ""
                                       << "calc(50% - ((100px + 4px) / 2) - 10px)"
                                       << "100px";
    // An offset of zero is still written, as "+ 0px", which keeps the form of the calc() text the
    // same for all centred rows.
    QTest::newRow("centred at zero") << "rectangle" << 1 << 0.0 << 0 << ""
                                     << "calc(50% - ((100px + 4px) / 2) + 0px)"
                                     << "100px";
    QTest::newRow("percent offset") << "container" << 7 << 10.0 << 1 << ""
                                    << "calc(50% - ((100px + 0px) / 2) + 10%)"
                                    << "100px";
    // The method returns the bare offset for a right anchored element too. That it belongs to the
    // property right instead of left is decided in cssProperties(), see cssPlacement.
    QTest::newRow("right anchored") << "container" << 5 << 20.0 << 0 << ""
                                    << "20px"
                                    << "100px";
    QTest::newRow("fraction") << "container" << 0 << -3.5 << 1 << ""
                              << "-3.5%"
                              << "100px";
    // Numbers are written with six significant digits, so 333.3333 is cut to 333.333.
    QTest::newRow("six digits") << "container" << 0 << 333.3333 << 0 << ""
                                << "333.333px"
                                << "100px";
    // A CSS text wins over the number 5 and the centring anchor. Blanks are put around plus and
    // minus because calc() requires them there; without them the browser would drop the
    // declaration.
    QTest::newRow("css text") << "container" << 4 << 5.0 << 0 << "calc(10%+5px-2px)"
                              << "calc(10% + 5px - 2px)"
                              << "100px";
    // The hyphens of a custom property name are no operators and get no blanks. The apostrophes
    // are escaped, since the value is later placed in a single-quoted script string.
    QTest::newRow("css text with quote") << "container" << 0 << 0.0 << 0 << "var(--a,'x')"
                                         << "var(--a,\\'x\\')"
                                         << "100px";
    // An auto-sized text has no width of its own to write, so 0px stands in both the width and the
    // centring term, leaving just the border.
    QTest::newRow("auto size text") << "autotext" << 4 << 0.0 << 0 << ""
                                    << "calc(50% - ((0px + 4px) / 2) + 0px)"
                                    << "0px";
    // A wrapping text needs a width to wrap at, so here the 100px count and the border is added to
    // them.
    QTest::newRow("wrapping auto size text") << "wraptext" << 0 << 0.0 << 0 << ""
                                             << "0px"
                                             << "calc(100px + 4px)";
    // A hotspot has no width to set, and its writer reports 0px.
    QTest::newRow("hotspot") << "hotspot" << 0 << 2.0 << 0 << ""
                             << "2px"
                             << "0px";
}

// Builds an element of the row's kind, then compares three methods of its writer with the expected
// texts.
void tst_SkinWriters::positions()
{
    QFETCH(QString, kind);
    QFETCH(int, anchor);
    QFETCH(double, x);
    QFETCH(int, xUnit);
    QFETCH(QString, xCss);
    QFETCH(QString, left);
    QFETCH(QString, width);
    Fixture f;
    SkinElementSPtr e;
    if (kind == QStringLiteral("hotspot")) {
        e = f.add<SkinElementHotspot>(QStringLiteral("h"));
    } else {
        // Width can be set on resizable elements, which a hotspot is not; the branch keeps the
        // common pointer e free of that call.
        QSharedPointer<SkinElementResizable> r;
        if (kind == QStringLiteral("container")) {
            r = f.add<SkinElementContainer>(QStringLiteral("c"));
        } else if (kind == QStringLiteral("rectangle")) {
            auto rect = f.add<SkinElementRectangle>(QStringLiteral("r"));
            rect->setBorderWidth(2);
            r = rect;
        } else {
            auto text = f.add<SkinElementText>(QStringLiteral("t"));
            text->setBorderWidth(2);
            text->autoSize = true;
            // Both kinds of text are auto-sized; "wraptext" alone also wraps, which is what
            // separates the last two text rows.
            text->wordWrap = kind == QStringLiteral("wraptext");
            r = text;
        }
        r->setWidth(100, true);
        e = r;
    }
    e->setAnchor(anchor);
    e->setX(x);
    e->setXUnit(xUnit);
    // An empty column leaves the CSS text switched off, and the row tests the numeric position.
    if (!xCss.isEmpty()) {
        e->setUseXPosCss(true);
        e->setXPosCss(xCss);
    }
    const auto w = f.writer(e);
    QCOMPARE(w->leftPosition(), left);
    // The two methods have to agree for these rows because none of the CSS texts holds a $()
    // placeholder; placeholders() covers a position where a script expression is spliced in.
    QCOMPARE(w->leftPositionExpression(), left);
    QCOMPARE(w->widthValue(), width);
}

// Checks how an element decides in the page whether it is active and which node it belongs to. An
// element outside a template is not active and reports the player's current node. The root of a
// template compares that node with its own. An element inside a template asks its parent first and
// falls back to a fixed answer if the parent lacks the function.
void tst_SkinWriters::activeState()
{
    Fixture f;
    auto direct = f.add<SkinElementContainer>(QStringLiteral("direct"));
    auto hotspot = f.add<SkinElementHotspot>(QStringLiteral("hs"));
    auto inHotspot = f.add<SkinElementText>(QStringLiteral("inner"), hotspot);
    auto cloned = f.add<SkinElementContainer>(QStringLiteral("cloned"));
    // Being a marker target makes the container the root of a template, so that it behaves here
    // like the hotspot.
    cloned->markerTarget = true;
    auto inCloned = f.add<SkinElementContainer>(QStringLiteral("incloned"), cloned);

    // The generated condition tests the parent and its function before the call, so an element
    // whose parent is missing or offers no such function goes on to the fallback line after the
    // block.
    const QStringList delegateActive{QStringLiteral("\tif ((this.parentNode) && (this.parentNode.wzIsActive)) {"),
                                     QStringLiteral("\t\treturn this.parentNode.wzIsActive();"), QStringLiteral("\t}")};
    const QStringList delegateNode{QStringLiteral("\tif ((this.parentNode) && (this.parentNode.wzElementNodeId)) {"),
                                   QStringLiteral("\t\treturn this.parentNode.wzElementNodeId();"),
                                   QStringLiteral("\t}")};
    QCOMPARE(f.writer(direct)->isActiveCode(), QStringList({QStringLiteral("me._direct.wzIsActive=function() {"),
                                                            QStringLiteral("\treturn false;"), QStringLiteral("}")}));
    QCOMPARE(f.writer(direct)->elementNodeIdCode(),
             QStringList({QStringLiteral("el.wzElementNodeId=function() {"),
                          QStringLiteral("\treturn player.getCurrentNode();"), QStringLiteral("}")}));
    // A hotspot and a cloned container must give the same code apart from their names. The node of
    // the container is checked right after; the hotspot's longer version has its own test,
    // hotspotNodeId.
    for (const SkinElementSPtr &root : {SkinElementSPtr(hotspot), SkinElementSPtr(cloned)})
        QCOMPARE(f.writer(root)->isActiveCode(),
                 QStringList({QStringLiteral("me._") + root->jsId() + QStringLiteral(".wzIsActive=function() {"),
                              QStringLiteral("\treturn player.getCurrentNode()==this.wzElementNodeId();"),
                              QStringLiteral("}")}));
    QCOMPARE(f.writer(cloned)->elementNodeIdCode(),
             QStringList({QStringLiteral("el.wzElementNodeId=function() {"), QStringLiteral("\treturn me.wzNodeId;"),
                          QStringLiteral("}")}));
    // For a child the fallback differs by method: false for the active state, me.wzNodeId for the
    // node, since a template instance knows its node even when the parent cannot tell.
    for (const SkinElementSPtr &child : {SkinElementSPtr(inHotspot), SkinElementSPtr(inCloned)}) {
        const QStringList active =
            QStringList{QStringLiteral("me._") + child->jsId() + QStringLiteral(".wzIsActive=function() {")}
            + delegateActive + QStringList{QStringLiteral("\treturn false;"), QStringLiteral("}")};
        const QStringList node = QStringList{QStringLiteral("el.wzElementNodeId=function() {")} + delegateNode
                                 + QStringList{QStringLiteral("\treturn me.wzNodeId;"), QStringLiteral("}")};
        QCOMPARE(f.writer(child)->isActiveCode(), active);
        QCOMPARE(f.writer(child)->elementNodeIdCode(), node);
    }
}

// The check for a change of the active state is written when an action needs it: a click action
// adds nothing, while one with source 18 does. The generated code keeps the last answer in
// wzLastIsActive, so wzActivate or wzDeactivate runs on a change and not on every event.
void tst_SkinWriters::activeChangeCheck()
{
    Fixture f;
    auto btn = f.add<SkinElementContainer>(QStringLiteral("btn"));
    auto action = SkinElementActionSPtr::create(btn);
    action->source = 0; // click
    btn->actions << action;
    auto w = f.writer(btn);
    // This first call has to leave the handlers empty; the second call below uses the same writer,
    // so lines left over from here would spoil its comparison.
    w->activeChangeCode();
    QVERIFY(w->eventHandlerCode.isEmpty());
    auto deactivate = SkinElementActionSPtr::create(btn);
    deactivate->source = 18;
    btn->actions << deactivate;
    w->activeChangeCode();
    QCOMPARE(
        w->eventHandlerCode.value(QStringLiteral("configloaded")),
        QStringList({QStringLiteral("if (me._btn.wzLastIsActive!=me._btn.wzIsActive()) {"),
                     QStringLiteral("\tme._btn.wzLastIsActive=me._btn.wzIsActive();"),
                     QStringLiteral("\tif (me._btn.wzIsActive()) {"),
                     QStringLiteral("\t\tif (me._btn.wzActivate) me._btn.wzActivate();"), QStringLiteral("\t} else {"),
                     QStringLiteral("\t\tif (me._btn.wzDeactivate) me._btn.wzDeactivate();"), QStringLiteral("\t}"),
                     QStringLiteral("}")}));
}

// Checks the methods that collect code for events, and the queries that tell whether an event has
// code. A list and a single line added to the same event are appended in the order of the calls.
void tst_SkinWriters::eventCodeAdders()
{
    Fixture f;
    auto w = f.writer(f.add<SkinElementContainer>(QStringLiteral("c")));
    QVERIFY(!w->hasActivationCode() && !w->hasMouseOverCode() && !w->hasPressedCode() && !w->hasMouseHoverCode());
    w->addMouseOverCode(QStringList{QStringLiteral("a();"), QStringLiteral("b();")});
    w->addMouseOverCode(QStringLiteral("c();"));
    // Code for deactivation alone is enough to make hasActivationCode() true, which the later
    // check relies on since no activation code is added.
    w->addDeactivateCode({QStringLiteral("d();")});
    // Code for a changed variable goes to a different map, handlerCode, under the key varchanged_
    // followed by the variable's name.
    w->addVarChangedCode(QStringLiteral("count"), {QStringLiteral("e();")});
    QCOMPARE(w->eventHandlerCode.value(QStringLiteral("mouseover")),
             QStringList({QStringLiteral("a();"), QStringLiteral("b();"), QStringLiteral("c();")}));
    QVERIFY(w->hasActivationCode());
    QVERIFY(w->hasMouseOverCode());
    QCOMPARE(w->handlerCode.value(QStringLiteral("varchanged_count")), QStringList({QStringLiteral("e();")}));
}

// Base64 turns three bytes into four characters and pads the last group, and the text is cut into
// pieces of at most 450. So 336 bytes give 448 characters in one piece, while 337 need 113 groups,
// or 452 characters, and spill two into a second piece. No data still gives one, empty, piece.
void tst_SkinWriters::embeddedImages_data()
{
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QList<int>>("pieceLengths");
    QTest::newRow("empty") << 0 << "hs" << QList<int>{0};
    QTest::newRow("one piece") << 336 << "hs" << QList<int>{448};
    QTest::newRow("452 characters") << 337 << "hs" << QList<int>{450, 2};
    QTest::newRow("900 characters") << 675 << "hs" << QList<int>{450, 450};
    // An empty target asks for the bare expression: no assignment in front and no semicolon
    // behind. The 750 bytes give 1000 characters, cut into 450, 450 and 100.
    QTest::newRow("expression") << 750 << "" << QList<int>{450, 450, 100};
}

// Takes the script lines apart again: it strips quotes, joins and prefix from each piece, checks
// the piece lengths, and decodes the joined text to get the original bytes back.
void tst_SkinWriters::embeddedImages()
{
    QFETCH(int, bytes);
    QFETCH(QString, target);
    QFETCH(QList<int>, pieceLengths);
    Fixture f;
    QByteArray data(bytes, '\0');
    // Multiplying by 7 runs through all 256 byte values before it repeats, so lost, doubled or
    // swapped pieces change the decoded data.
    for (int i = 0; i < bytes; ++i)
        data[i] = char(i * 7);
    const QStringList lines = f.writer(f.add<SkinElementImage>(QStringLiteral("i")))
                                  ->embeddedImages(target, data, QStringLiteral("image/png"));
    QCOMPARE(lines.size(), pieceLengths.size());
    QString joined;
    // The prefix stands on the first line alone, with or without the assignment.
    const QString head = target.isEmpty() ? QStringLiteral("'data:image/png;base64,")
                                          : target + QStringLiteral("='data:image/png;base64,");
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        const bool last = i == lines.size() - 1;
        // A line that is continued ends with a quote and a plus; the last one ends with the quote,
        // plus a semicolon when there is a target. The numbers chopped off below are the lengths
        // of these endings.
        QVERIFY(line.endsWith(QLatin1String(last ? (target.isEmpty() ? "'" : "';") : "'+")));
        line.chop(last ? (target.isEmpty() ? 1 : 2) : 2);
        QVERIFY(line.startsWith(i == 0 ? head : QStringLiteral("\t'")));
        // Lines after the first start with a tab and a quote, two characters that are not part of
        // the data.
        line.remove(0, i == 0 ? head.size() : 2);
        QCOMPARE(line.size(), pieceLengths[i]);
        joined += line;
    }
    // The pieces are decoded together because 450 is no multiple of 4: a cut may fall inside a
    // Base64 group, and a piece on its own need not be valid.
    QCOMPARE(QByteArray::fromBase64(joined.toLatin1()), data);
}

// Rows for the background and border part of the style. Opaque colours are written as #rrggbb and
// translucent ones as rgba(), where an alpha of 128 becomes 128 / 255 = 0.501961.
void tst_SkinWriters::rectangleCss_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("expected");
    QTest::newRow("half transparent background") << "bg128"
                                                 << "background=rgba(0,0,255,0.501961) border=1px solid #000000";
    // With the background switched off the property is left out altogether, although the test
    // gives the element a red background colour.
    QTest::newRow("background off") << "bgoff"
                                    << "border=1px solid #000000";
    // A background normally extends below the border and would show through a translucent one. The
    // padding-box clip prevents that; its '@' marks it for the prefixed and the plain spelling.
    QTest::newRow("transparent border")
        << "border128"
        << "@background-clip=padding-box background=#ffffff border=3px solid rgba(255,0,0,0.501961)";
    // One differing side forces the short border property apart into colour, style and width, with
    // the widths in the CSS order top, right, bottom, left.
    QTest::newRow("split widths")
        << "splitwidth"
        << "background=#ffffff border-color=#ff0000 border-style=solid border-width=1px 2px 3px 4px";
    // One translucent colour among the four is enough to bring in the clip, and with split colours
    // the opaque ones are written as rgba() too.
    QTest::newRow("split colours") << "splitcolor"
                                   << "@background-clip=padding-box background=#ffffff border-color=rgba(255,0,0,1) "
                                      "rgba(0,255,0,1) rgba(0,0,255,0.501961) rgba(0,0,0,1) "
                                      "border-style=solid border-width=3px";
    // A border width of 0 is still written out, while the radius of 0 in most other rows leaves no
    // border-radius behind.
    QTest::newRow("radius") << "radius"
                            << "background=#ffffff border=0px solid #000000 border-radius=6px";
    // Split radii are written even when all four are zero; the corners of pictures follow another
    // rule, see imageBorderRadius_data.
    QTest::newRow("split radii") << "splitradius"
                                 << "background=#ffffff border=1px solid #000000 border-radius=0px 0px 0px 0px";
    QTest::newRow("scroll area has no radius") << "scrollarea"
                                               << "background=#ffffff border=1px solid #000000";
}

// Applies the row's named setup to an element and compares the rectangle part of its CSS, then
// checks that the element's full map agrees and that the style lines match the map in number.
void tst_SkinWriters::rectangleCss()
{
    QFETCH(QString, setup);
    QFETCH(QString, expected);
    Fixture f;
    // Scroll area and rectangle share this base, which has the background and border fields; the
    // radius exists on the rectangle and is therefore set before the pointer is widened.
    QSharedPointer<SkinElementAbstractRectangle> r;
    if (setup == QStringLiteral("scrollarea")) {
        r = f.add<SkinElementScrollarea>(QStringLiteral("s"));
    } else {
        auto rect = f.add<SkinElementRectangle>(QStringLiteral("r"));
        rect->borderRadius = 6; // only counted where the setup asks for it
        if (setup != QStringLiteral("radius"))
            rect->borderRadius = 0;
        if (setup == QStringLiteral("splitradius")) {
            rect->splitBorderRadius = true;
            rect->borderRadiusSplitValues = {0, 0, 0, 0};
        }
        if (setup == QStringLiteral("radius"))
            rect->setBorderWidth(0);
        r = rect;
    }
    if (setup == QStringLiteral("bg128"))
        r->backgroundColor = QColor(0, 0, 255, 128);
    if (setup == QStringLiteral("bgoff")) {
        r->backgroundEnabled = false;
        r->backgroundColor = Qt::red;
    }
    if (setup == QStringLiteral("border128")) {
        r->setBorderWidth(3);
        r->borderColor = QColor(255, 0, 0, 128);
    }
    if (setup == QStringLiteral("splitwidth")) {
        r->splitBorderWidth = true;
        r->setBorderWidthSplitValues({1, 2, 3, 4});
        r->borderColor = Qt::red;
    }
    if (setup == QStringLiteral("splitcolor")) {
        r->setBorderWidth(3);
        r->splitBorderColor = true;
        r->setBorderColorSplitValues({QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255, 128), QColor(0, 0, 0)});
    }
    const auto w = f.writer(r);
    const auto *family = dynamic_cast<JsSkinElementAbstractRectangle *>(w.get());
    // The cast reaches a method that the general writer type does not offer. QVERIFY leaves the
    // test on failure, so the pointer is not used when it is null.
    QVERIFY(family);
    const QMap<QString, QString> css = family->rectangleCssProperties();
    QStringList pairs;
    for (auto it = css.cbegin(); it != css.cend(); ++it)
        pairs << it.key() + QStringLiteral("=") + it.value();
    QCOMPARE(pairs.join(QLatin1Char(' ')), expected);
    // The element's full map holds them too.
    const QMap<QString, QString> all = w->cssProperties();
    // rectangleCssProperties() is a part of cssProperties(): the same names must carry the same
    // values there, so nothing added later may override them for these rows.
    for (auto it = css.cbegin(); it != css.cend(); ++it)
        QCOMPARE(all.value(it.key()), it.value());
    // Applies where the writer is a rectangle writer; for others the line check is skipped.
    if (const auto *rect = dynamic_cast<JsSkinElementRectangle *>(w.get())) {
        const QStringList lines = rect->rectangleStyleCode();
        if (css.contains(QStringLiteral("@background-clip")))
            QCOMPARE(lines.mid(0, 2), QStringList({QStringLiteral("hs+=cssPrefix + 'background-clip : padding-box;';"),
                                                   QStringLiteral("hs+='background-clip : padding-box;';")}));
        // Each entry of the map makes one line, except that the '@' key makes two. The
        // "transparent border" row thus has three entries and four lines.
        QCOMPARE(lines.size(), css.size() + (css.contains(QStringLiteral("@background-clip")) ? 1 : 0));
    }
}

// Rows for the rounded corners of the picture inside an image element. A radius without effect
// writes no line at all.
void tst_SkinWriters::imageBorderRadius_data()
{
    QTest::addColumn<int>("radius");
    QTest::addColumn<bool>("split");
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("none") << 0 << false << QList<int>{0, 0, 0, 0} << QStringList{};
    QTest::newRow("single") << 5 << false << QList<int>{0, 0, 0, 0}
                            << QStringList{QStringLiteral("hs+='border-radius: 5px;';")};
    // With split corners on, the single radius of 5 is ignored, and four zeros count as no radius.
    QTest::newRow("split zeros") << 5 << true << QList<int>{0, 0, 0, 0} << QStringList{};
    // One corner other than zero is enough to write all four values, zeros included.
    QTest::newRow("split") << 5 << true << QList<int>{8, 0, 0, 0}
                           << QStringList{QStringLiteral("hs+='border-radius: 8px 0px 0px 0px;';")};
}

// Compares the radius lines alone and then looks for them again in the code that creates the
// element.
void tst_SkinWriters::imageBorderRadius()
{
    QFETCH(int, radius);
    QFETCH(bool, split);
    QFETCH(QList<int>, values);
    QFETCH(QStringList, expected);
    Fixture f;
    auto image = f.add<SkinElementImage>(QStringLiteral("i"));
    image->imageBorderRadius = radius;
    image->splitImageBorderRadius = split;
    image->imageBorderRadiusSplitValues = values;
    const auto w = f.writer(image);
    QCOMPARE(dynamic_cast<JsSkinElementResizable *>(w.get())->imageBorderRadiusCode(), expected);
    const QStringList lines = w->createElementCode();
    // The radius lines must come directly before this line: it is the one that applies the text
    // collected in hs to the picture, and anything appended afterwards would miss it.
    const qsizetype style = lines.indexOf(QStringLiteral("els.setAttribute('style', hs);"));
    QCOMPARE(lines.mid(style - expected.size(), expected.size()), expected);
}

// Checks the start-up code of a code element: el is set to the element, then the user's code
// follows with a semicolon added at its end. Without that semicolon the code could run together
// with the lines written after it.
void tst_SkinWriters::codeInit()
{
    Fixture f;
    auto code = f.add<SkinElementCode>(QStringLiteral("code1"));
    code->code = QStringLiteral("alert(1)");
    QCOMPARE(f.writer(code)->initCode(), QStringList({QStringLiteral("el = me._code1;"), QStringLiteral("alert(1);")}));
    // Empty code still gives its semicolon, an empty statement, so the shape of the block does not
    // depend on the content.
    code->code.clear();
    QCOMPARE(f.writer(code)->initCode().last(), QStringLiteral(";"));
    code->code = QStringLiteral("x();");
    // The properties come in mixed order and are expected sorted by name. Booleans and numbers are
    // written bare, text and colours in quotes with apostrophes escaped. The property "untyped"
    // has no entry among the types below and is left out.
    code->codeProps = {
        {QStringLiteral("b"), true}, {QStringLiteral("a"), 3},       {QStringLiteral("t"), QStringLiteral("it's")},
        {QStringLiteral("d"), 2.5},  {QStringLiteral("untyped"), 1}, {QStringLiteral("c"), QStringLiteral("#ff0000")}};
    code->codePropsTypes = {{QStringLiteral("b"), QStringLiteral("checkbox")},
                            {QStringLiteral("a"), QStringLiteral("spinbox")},
                            {QStringLiteral("t"), QStringLiteral("text")},
                            {QStringLiteral("d"), QStringLiteral("doublespinbox")},
                            {QStringLiteral("c"), QStringLiteral("color")}};
    // The properties are assigned before the user's code runs, so that code can read them from its
    // first line on.
    QCOMPARE(f.writer(code)->initCode(),
             QStringList({QStringLiteral("me._code1.wzproperties = {"), QStringLiteral("\ta: 3,"),
                          QStringLiteral("\tb: true,"), QStringLiteral("\tc: '#ff0000',"), QStringLiteral("\td: 2.5,"),
                          QStringLiteral("\tt: 'it\\'s',"), QStringLiteral("};"), QStringLiteral("el = me._code1;"),
                          QStringLiteral("x();")}));
}

void tst_SkinWriters::codeHeaderAndFiles()
{
    Fixture f;
    auto code = f.add<SkinElementCode>(QStringLiteral("code1"));
    code->code = QStringLiteral("/*! name: demo /* inner */\n*/\nfoo()");
    QCOMPARE(f.writer(code)->initCode().last(), QStringLiteral("\nfoo();"));
    // A header that is not closed properly is no header: the text is kept whole, instead of being
    // swallowed to its end.
    code->code = QStringLiteral("/*! open /* never closed\nfoo()");
    QCOMPARE(f.writer(code)->initCode().last(), QStringLiteral("/*! open /* never closed\nfoo();"));
}

// A hotspot finds its node from its URL when that starts with a brace, and otherwise falls back to
// the player's current node. The test pins the number of lines and the two that carry this
// decision, by index.
void tst_SkinWriters::hotspotNodeId()
{
    Fixture f;
    const QStringList lines = f.writer(f.add<SkinElementHotspot>(QStringLiteral("hs")))->elementNodeIdCode();
    QCOMPARE(lines.size(), 11);
    QCOMPARE(lines.at(1), QStringLiteral("\tif (me.hotspot.url!='' && me.hotspot.url.charAt(0)=='{') { // }"));
    QCOMPARE(lines.at(7), QStringLiteral("\t\t\treturn player.getCurrentNode();"));
}

// Rows for the two nested divs of a text: the inner one holds the text, the outer one is the
// element. The flags decide which of them carries the size and how the text is aligned vertically.
void tst_SkinWriters::textStyle_data()
{
    QTest::addColumn<bool>("autoSize");
    QTest::addColumn<bool>("wordWrap");
    QTest::addColumn<bool>("elide");
    QTest::addColumn<int>("vertical");
    QTest::addColumn<QStringList>("inner"); // the style lines of the text div after "box-sizing"
    QTest::addColumn<QString>("outer");     // width, height and transform of the element div
    // Text at the top fills the element at 100% height and needs no positioning; the last part of
    // the outer text is empty because no transform is set, hence the trailing blank.
    QTest::newRow("fixed top") << false << false << false << 0
                               << QStringList{QStringLiteral("hs+='width: 100%;';"),
                                              QStringLiteral("hs+='height: 100%;';"),
                                              QStringLiteral("hs+='text-align: center;';"),
                                              QStringLiteral("hs+='white-space: pre;';")}
                               << "200px 40px ";
    // To centre vertically, the inner div takes the height of its text, is placed at 50% and moved
    // up by half its own height. The max-height keeps long text within the element.
    QTest::newRow("fixed centre") << false << true << false << 1
                                  << QStringList{QStringLiteral("hs+='width: 100%;';"),
                                                 QStringLiteral("hs+='height: auto;';"),
                                                 QStringLiteral("hs+='max-height: 100%;';"),
                                                 QStringLiteral("hs+='text-align: center;';"),
                                                 QStringLiteral("hs+='position: absolute;';"),
                                                 QStringLiteral("hs+='top: 50%;';"),
                                                 QStringLiteral("hs+='transform: translate(0, -50%);';"),
                                                 QStringLiteral("hs+='white-space: pre-line;';")}
                                  << "200px 40px ";
    // Text at the bottom sticks to the lower edge without a transform. Eliding asks for nowrap
    // instead of pre, since the browser's ellipsis works on a single line.
    QTest::newRow("fixed bottom elided") << false << false << true << 2
                                         << QStringList{QStringLiteral("hs+='width: 100%;';"),
                                                        QStringLiteral("hs+='height: auto;';"),
                                                        QStringLiteral("hs+='max-height: 100%;';"),
                                                        QStringLiteral("hs+='text-align: center;';"),
                                                        QStringLiteral("hs+='position: absolute;';"),
                                                        QStringLiteral("hs+='bottom: 0px;';"),
                                                        QStringLiteral("hs+='white-space: nowrap;';")}
                                         << "200px 40px ";
    // When the text sets the size, background, border and radius move to the inner div so that
    // they fit around the text. The outer size is auto and unknown to the writer, so centring is
    // done by a transform of minus 50% on both axes.
    QTest::newRow("auto size") << true << false << true << 1
                               << QStringList{QStringLiteral("hs+='width: auto;';"),
                                              QStringLiteral("hs+='height: auto;';"),
                                              QStringLiteral("hs+='background : #ffffff;';"),
                                              QStringLiteral("hs+='border : 1px solid #000000;';"),
                                              QStringLiteral("hs+='border-radius : 10px;';"),
                                              QStringLiteral("hs+='text-align: center;';"),
                                              QStringLiteral("hs+='white-space: nowrap;';")}
                               << "auto auto translate(-50%, -50%);";
    // A wrapped text keeps the width of 200px plus a border of 1px on both sides, so it can be
    // centred by calc() horizontally; just its height is open, and the transform moves it
    // vertically alone.
    QTest::newRow("auto size wrapped") << true << true << false << 0
                                       << QStringList{QStringLiteral("hs+='width: 100%;';"),
                                                      QStringLiteral("hs+='height: auto;';"),
                                                      QStringLiteral("hs+='background : #ffffff;';"),
                                                      QStringLiteral("hs+='border : 1px solid #000000;';"),
                                                      QStringLiteral("hs+='border-radius : 10px;';"),
                                                      QStringLiteral("hs+='text-align: center;';"),
                                                      QStringLiteral("hs+='white-space: pre-line;';")}
                                       << "calc(200px + 2px) auto translate(0px, -50%);";
}

// Builds one text from the row's flags and compares the style of the inner div with the row's
// lines, then the size and transform of the outer one from the CSS map.
void tst_SkinWriters::textStyle()
{
    QFETCH(bool, autoSize);
    QFETCH(bool, wordWrap);
    QFETCH(bool, elide);
    QFETCH(int, vertical);
    QFETCH(QStringList, inner);
    QFETCH(QString, outer);
    Fixture f;
    auto t = f.add<SkinElementText>(QStringLiteral("t"));
    t->setAnchor(4);
    t->setWidth(200, true);
    t->setHeight(40, true);
    t->autoSize = autoSize;
    t->wordWrap = wordWrap;
    t->elide = elide;
    t->textAlignVert = vertical;
    t->borderRadius = 10;
    t->padding = 5;
    t->setText(QStringLiteral("plain"));
    const auto w = f.writer(t);
    const QStringList lines = w->propertiesCode();
    // Cuts the inner style out of the block; the opening line, with its blanks around +=, is
    // unlike the other hs lines and so marks the start reliably. The section ends with the padding
    // line.
    const QStringList style =
        section(lines, QStringLiteral("hs += 'box-sizing: border-box;';"), QStringLiteral("hs+='padding"));
    QCOMPARE(style.mid(1, inner.size()), inner);
    // The quarter is cut to a whole number: 5 + 10 / 4 gives 7, not 7.5.
    QCOMPARE(style.last(), QStringLiteral("hs+='padding: 7px;';")); // 5 and a quarter of the radius
    // An ellipsis needs a fixed width and one line, so it is written for the elided fixed text but
    // not for the "auto size" row, which asks for eliding as well.
    QCOMPARE(lines.contains(QStringLiteral("hs+='text-overflow: ellipsis;';")), elide && !autoSize && !wordWrap);
    const QMap<QString, QString> css = w->cssProperties();
    // A property that is not in the map gives an empty text, which is how the rows without a
    // transform come to end with a blank.
    QCOMPARE(css.value(QStringLiteral("width")) + QStringLiteral(" ") + css.value(QStringLiteral("height"))
                 + QStringLiteral(" ") + css.value(QStringLiteral("transform")),
             outer);
    QCOMPARE(css.value(QStringLiteral("color")), QStringLiteral("#000000"));
}

// A text that begins with "JavaScript:" is a script expression. The rest, trimmed, is assigned to
// hs without quotes and its result goes through setSanitizedHtml() into the inner div. The test
// also covers scroll bar, split padding and inner styles.
void tst_SkinWriters::textScript()
{
    Fixture f;
    auto t = f.add<SkinElementText>(QStringLiteral("t"));
    t->setText(QStringLiteral("JavaScript:player.getTitle()  "));
    t->textColor = QColor(255, 0, 0);
    // Together with the scroll bar set below, this moves the tab index to the inner div: els gets
    // the attribute and el does not.
    t->tabIndex = 3;
    t->scrollBar = true;
    t->splitPadding = true;
    // All four sides grow by a quarter of the radius, 8 / 4 = 2, although one corner alone is
    // rounded. The sides 1, 2, 3 and 4 are thus written as 3, 4, 5 and 6.
    t->setPaddingSplitValues({1, 2, 3, 4});
    t->splitBorderRadius = true;
    t->setBorderRadiusSplitValues({8, 0, 0, 0});
    // Inner styles are trimmed and runs of blanks reduced to one, the blank before the semicolon
    // included in what is kept. They are written in a double-quoted script string, with the
    // apostrophes escaped all the same.
    t->cssStylesInner = QStringLiteral("  font-family:  'A b' ; ");
    const auto w = f.writer(t);
    const QStringList lines = w->propertiesCode();
    // These have to be the last lines: the expression is evaluated and its result filled in after
    // the styles are applied, and then the inner div is attached to the element.
    QCOMPARE(lines.mid(lines.size() - 3),
             QStringList({QStringLiteral("hs=player.getTitle();"), QStringLiteral("player.setSanitizedHtml(els,hs);"),
                          QStringLiteral("el.appendChild(els);")}));
    QVERIFY(lines.contains(QStringLiteral("els.setAttribute('tabindex', '3');")));
    QVERIFY(!lines.contains(QStringLiteral("el.setAttribute('tabindex', '3');")));
    QVERIFY(lines.contains(QStringLiteral("hs+='padding: 3px 4px 5px 6px;';")));
    QVERIFY(lines.contains(QStringLiteral("hs+='overflow-y: auto;';")));
    QVERIFY(lines.contains(QStringLiteral("hs+=\"font-family: \\'A b\\' ;\";")));
    QCOMPARE(w->cssProperties().value(QStringLiteral("color")), QStringLiteral("rgba(255,0,0,1)"));
    QCOMPARE(section(lines, QStringLiteral("els=me._t__text"), QStringLiteral("el.wzTextDiv")),
             QStringList({QStringLiteral("els=me._t__text=document.createElement('div');"),
                          QStringLiteral("el.className='wzskin wzskin_textdiv';"),
                          QStringLiteral("els.setAttribute('tabindex', '3');"), QStringLiteral("el.wzTextDiv=els;")}));
}

// The expected text lists the events in alphabetical order, parted by '|', with the code of each
// after a colon. A button with no picture for over or active has no handlers.
void tst_SkinWriters::buttonEvents_data()
{
    QTest::addColumn<bool>("over");
    QTest::addColumn<bool>("active");
    QTest::addColumn<QString>("expected"); // key: lines | key: lines
    QTest::newRow("plain") << false << false << "";
    QTest::newRow("over")
        << true << false
        << "mouseout: me._b__img.src=me._b__img.wzNormalSrc;|mouseover: me._b__img.src=me._b__img.wzOverSrc;";
    QTest::newRow("active")
        << false << true
        << "mousedown: me._b__img.src=me._b__img.wzDownSrc;|mouseup: me._b__img.src=me._b__img.wzNormalSrc;";
    // With both pictures, releasing the button returns to the over picture because the pointer is
    // still above it. On a touch device there is no hovering, so the normal picture is shown
    // instead.
    QTest::newRow("both")
        << true << true
        << "mousedown: me._b__img.src=me._b__img.wzDownSrc;|mouseout: me._b__img.src=me._b__img.wzNormalSrc;"
           "|mouseover: me._b__img.src=me._b__img.wzOverSrc;|mouseup: if (skin.player.getHasTouch()) {"
           "\n\tme._b__img.src = me._b__img.wzNormalSrc;\n} else {\n\tme._b__img.src = me._b__img.wzOverSrc;\n}";
}

// Gives a button pictures for the row's states and checks the handlers, the preloaded sources and
// the number of embedded pictures.
void tst_SkinWriters::buttonEvents()
{
    QFETCH(bool, over);
    QFETCH(bool, active);
    QFETCH(QString, expected);
    Fixture f;
    auto b = f.add<SkinElementButton>(QStringLiteral("b"));
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    // The order of the list is fixed: normal, over, active. An entry that keeps its empty image
    // means that the button has no look for that state.
    b->images = {WzSkinImageSPtr::create(), WzSkinImageSPtr::create(), WzSkinImageSPtr::create()};
    b->images[0]->setImage(picture);
    if (over)
        b->images[1]->setImage(picture);
    if (active)
        b->images[2]->setImage(picture);
    const auto w = f.writer(b);
    // The handlers are collected by this call; before it the map holds none of them.
    w->eventCode();
    QStringList pairs;
    for (auto it = w->eventHandlerCode.cbegin(); it != w->eventHandlerCode.cend(); ++it)
        pairs << it.key() + QStringLiteral(": ") + it.value().join(QLatin1Char('\n'));
    QCOMPARE(pairs.join(QLatin1Char('|')), expected);
    const QStringList lines = w->createElementCode();
    QCOMPARE(lines.contains(QStringLiteral("me._b__img.wzOverSrc=hs;")), over);
    QCOMPARE(lines.contains(QStringLiteral("me._b__img.wzDownSrc=hs;")), active);
    // The small picture is embedded once for each state that has one, even though it is the same
    // picture in all of them.
    QCOMPARE(lines.filter(QStringLiteral("hs='data:image/png;base64,")).size(), 1 + int(over) + int(active));
}

// SVG buttons swap looks by showing and hiding separate image elements instead of changing one
// source. The test adds the active and the over document step by step and watches which events get
// code.
void tst_SkinWriters::svgEvents()
{
    Fixture f;
    auto svg = f.add<SkinElementSvg>(QStringLiteral("s"));
    svg->normalData = "<svg/>";
    auto w = f.writer(svg);
    w->eventCode();
    QVERIFY(w->eventHandlerCode.isEmpty());
    svg->activeData = "<svg/>";
    // The same writer can be used again because it reads the element when called, and the first
    // call added nothing to its handlers.
    w->eventCode();
    // An active picture alone already needs mouseout, not just press and release: a pointer that
    // leaves while pressed has to bring the normal look back.
    QCOMPARE(w->eventHandlerCode.keys(),
             QStringList({QStringLiteral("mousedown"), QStringLiteral("mouseout"), QStringLiteral("mouseup")}));
    svg->overData = "<svg/>";
    // A fresh writer is needed here, since the adders append: handlers from the earlier call would
    // still be in the map and make the lists longer.
    w = f.writer(svg);
    w->eventCode();
    QCOMPARE(w->eventHandlerCode.value(QStringLiteral("mouseover")),
             QStringList({QStringLiteral("me._s__img.style.visibility='hidden';"),
                          QStringLiteral("me._s__imgo.style.visibility='inherit';")}));
    // Leaving the element hides both the over and the active look, because the pointer may leave
    // in either state.
    QCOMPARE(w->eventHandlerCode.value(QStringLiteral("mouseout")),
             QStringList({QStringLiteral("me._s__img.style.visibility='inherit';"),
                          QStringLiteral("me._s__imgo.style.visibility='hidden';"),
                          QStringLiteral("me._s__imga.style.visibility='hidden';")}));
    QCOMPARE(w->eventHandlerCode.value(QStringLiteral("mousedown")),
             QStringList({QStringLiteral("me._s__imga.style.visibility='inherit';"),
                          QStringLiteral("me._s__imgo.style.visibility='hidden';")}));
    QCOMPARE(w->eventHandlerCode.value(QStringLiteral("mouseup")).size(), 6);
    const QStringList lines = w->createElementCode();
    QCOMPARE(lines.filter(QStringLiteral("__imgo.setAttribute('src',hs);")).size(), 1);
    QVERIFY(lines.contains(QStringLiteral("el.wzSubElementActive = ela;")));
}

// Rows for the source of an external image. A URL with a scheme or a leading slash is used as it
// is, a relative one gets basePath in front. Slashes and quotes are escaped for the script string.
void tst_SkinWriters::externalUrls_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("inHotspot");
    QTest::addColumn<QStringList>("source"); // lines between "el.wzUpdateImageTranslation" and "els['ondragstart']"
    QTest::addColumn<bool>("checked");
    QTest::newRow("absolute")
        << "https://example.com/a.png" << false
        << QStringList{QStringLiteral("el.wzText=el.wzText_untranslated=\"https:\\/\\/example.com\\/a.png\";"),
                       QStringLiteral("el.wzUpdateImage();")}
        << true;
    QTest::newRow("rooted") << "/a.png" << false
                            << QStringList{QStringLiteral("el.wzText=el.wzText_untranslated=\"\\/a.png\";"),
                                           QStringLiteral("el.wzUpdateImage();")}
                            << true;
    QTest::newRow("relative with quote")
        << "x\".png" << false
        << QStringList{QStringLiteral("el.wzText=el.wzText_untranslated=basePath + \"x\\\".png\";"),
                       QStringLiteral("el.wzUpdateImage();")}
        << true;
    // The source is written as for the other relative URLs, but this three-character name is not
    // pushed to checkLoaded.
    QTest::newRow("short") << "a.b" << false
                           << QStringList{QStringLiteral("el.wzText=el.wzText_untranslated=basePath + \"a.b\";"),
                                          QStringLiteral("el.wzUpdateImage();")}
                           << false;
    // The special name _custom takes picture and size from the hotspot at run time. The condition
    // around it covers hotspots that bring no picture of their own.
    QTest::newRow("custom") << "_custom" << true
                            << QStringList{QStringLiteral("if ((hotspot) && (hotspot.customimage)) {"),
                                           QStringLiteral("\tel.wzText=el.wzText_untranslated=hotspot.customimage;"),
                                           QStringLiteral("\tels.setAttribute('src', hotspot.customimage);"),
                                           QStringLiteral("\tels.style.width=hotspot.customimagewidth + 'px';"),
                                           QStringLiteral("\tels.style.height=hotspot.customimageheight + 'px';"),
                                           QStringLiteral("\tme.wzUse3d = hotspot.use3D;"),
                                           QStringLiteral("\tme.wz3dDistance = hotspot.distance3D;"),
                                           QStringLiteral("}")}
                            << true;
    // Outside a hotspot there is no hotspot variable to read from, so no source is written and
    // nothing is registered as loading.
    QTest::newRow("custom outside a template") << "_custom" << false << QStringList{} << false;
}

// Creates the external element, inside a hotspot if the row asks for it, and compares the lines
// that set its source.
void tst_SkinWriters::externalUrls()
{
    QFETCH(QString, url);
    QFETCH(bool, inHotspot);
    QFETCH(QStringList, source);
    QFETCH(bool, checked);
    Fixture f;
    SkinElementSPtr parent;
    if (inHotspot)
        parent = f.add<SkinElementHotspot>(QStringLiteral("hs"));
    auto e = f.add<SkinElementExternal>(QStringLiteral("x"), parent);
    e->setUrl(url);
    e->altText = QStringLiteral("A \"b\"");
    e->setAnchor(4);
    const auto w = f.writer(e);
    const QStringList lines = w->createElementCode();
    // The section runs from the image translation function to the drag handler. Its first six
    // lines belong to the function and its last line is the handler, so mid(6, size - 7) leaves
    // what lies between.
    const QStringList between =
        section(lines, QStringLiteral("el.wzUpdateImageTranslation"), QStringLiteral("els['ondragstart']"));
    QCOMPARE(between.mid(6, between.size() - 7), source);
    QCOMPARE(lines.contains(QStringLiteral("player.checkLoaded.push(els);")), checked);
    QVERIFY(lines.contains(QStringLiteral("el.wzAltText=\"A \\\"b\\\"\";")));
    QCOMPARE(lines.last(), QStringLiteral("el.wzUpdateText();"));
    // Start-up code exists for the custom image within a hotspot and for no other row; externalFit
    // shows what it does.
    QCOMPARE(w->initCode().isEmpty(), !(url == QStringLiteral("_custom") && inHotspot));
}

// Checks how an external image is fitted into its element whenever the size changes, how it is
// aligned and scrolled, and how a hotspot's custom image is centred.
void tst_SkinWriters::externalFit()
{
    Fixture f;
    auto e = f.add<SkinElementExternal>(QStringLiteral("x"));
    e->setUrl(QStringLiteral("a.png"));
    e->externalEnlarge = false;
    e->externalScaling = 1; // min
    // Alignment 8 is bottom right, as with the anchors; the expected code therefore works with the
    // right edge and scrolls to the far end.
    e->externalAlignment = 8;
    e->externalClip = true;
    e->externalScrollbars = true;
    auto w = f.writer(e);
    w->eventCode();
    const QStringList fit = w->eventHandlerCode.value(QStringLiteral("sizechanged"));
    // The smaller scale wins. If the element is wider in proportion than the image, the height
    // limits it and the width is computed from the image's ratio, otherwise the other way round.
    // The side that is not limiting gets an empty style value and follows the image.
    QCOMPARE(
        section(fit, QStringLiteral("if (aspectRatioDiv"), QStringLiteral("};")),
        QStringList({QStringLiteral("if (aspectRatioDiv > aspectRatioImg) {"),
                     QStringLiteral("\tcurrentHeight = parentHeight;"),
                     QStringLiteral("\tcurrentWidth = Math.round(parentHeight * aspectRatioImg);"),
                     QStringLiteral("\timg.style.width='';"), QStringLiteral("\timg.style.height=parentHeight + 'px';"),
                     QStringLiteral("} else {"), QStringLiteral("\tcurrentWidth = parentWidth;"),
                     QStringLiteral("\tcurrentHeight = Math.round(parentWidth / aspectRatioImg);"),
                     QStringLiteral("\timg.style.width=parentWidth + 'px';"), QStringLiteral("\timg.style.height='';"),
                     QStringLiteral("};")}));
    QVERIFY(!fit.contains(QStringLiteral("if (img.naturalWidth < parentWidth) parentWidth = img.naturalWidth;")));
    // An image narrower than the element is pinned to the right edge. A wider one is placed at the
    // left and scrolled to its end, because browsers offer no way to scroll to content that sticks
    // out on the left.
    QCOMPARE(
        section(fit, QStringLiteral("if (!me._x.wzScrollbars || currentWidth"), QStringLiteral("\tme._x.scrollLeft")),
        QStringList({QStringLiteral("if (!me._x.wzScrollbars || currentWidth < me._x.clientWidth) {"),
                     QStringLiteral("\timg.style.left='';"), QStringLiteral("\timg.style.right='0px';"),
                     QStringLiteral("} else {"), QStringLiteral("\timg.style.right='';"),
                     QStringLiteral("\timg.style.left='0px';"), QStringLiteral("\timg.style.marginLeft='0px';"),
                     QStringLiteral("\tme._x.scrollLeft=currentWidth;")}));
    QVERIFY(fit.contains(QStringLiteral("\tme._x.scrollTop=currentHeight;")));
    QCOMPARE(w->cssProperties().value(QStringLiteral("overflow")), QStringLiteral("auto"));
    // Scroll bars take priority over clipping: with both set overflow is auto, with clipping alone
    // it is hidden, with neither it is absent. The writer reads the element on each call, so one
    // writer serves all three checks.
    e->externalScrollbars = false;
    QCOMPARE(w->cssProperties().value(QStringLiteral("overflow")), QStringLiteral("hidden"));
    e->externalClip = false;
    QVERIFY(!w->cssProperties().contains(QStringLiteral("overflow")));

    // A hotspot's custom image, centred on its anchor, is centred again for the image's size.
    auto hotspot = f.add<SkinElementHotspot>(QStringLiteral("hs"));
    auto custom = f.add<SkinElementExternal>(QStringLiteral("c"), hotspot);
    custom->setUrl(QStringLiteral("_custom"));
    custom->setAnchor(4);
    // The sign is worked out in the page. With d = -5 the operator becomes a minus and the amount
    // 5. For a picture 40 wide and a border of 3 the result is calc(50% - 23px - 5px), since half
    // the width plus one border is taken off.
    custom->setX(-5);
    custom->setY(0);
    custom->setBorderWidth(3);
    QCOMPARE(
        f.writer(custom)->initCode(),
        QStringList({QStringLiteral("if ((hotspot) && (hotspot.customimage)) {"),
                     QStringLiteral("\tme._c.style.width=hotspot.customimagewidth + 'px';"),
                     QStringLiteral("\tme._c.style.height=hotspot.customimageheight + 'px';"),
                     QStringLiteral("\tlet d = -5;"),
                     QStringLiteral(
                         "\tme._c.style.left='calc(50% - ' + ((hotspot.customimagewidth)/2 + 3) +'px' + ((d<0) ? ' - "
                         "' : ' + ') + Math.abs(d) + 'px)';"),
                     QStringLiteral("\td = 0;"),
                     QStringLiteral(
                         "\tme._c.style.top='calc(50% - ' + ((hotspot.customimageheight)/2 + 3) +'px' + ((d<0) ? ' - "
                         "' : ' + ') + Math.abs(d) + 'px)';"),
                     QStringLiteral("}")}));
}

// A picture of fewer than 10000 bytes is embedded in the script, one of 10000 or more becomes a
// file. A row with 0 bytes uses a noisy picture, which the writer has to encode itself, in place
// of stored bytes of a given length.
void tst_SkinWriters::embeddingLimit_data()
{
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("file"); // empty: embedded
    QTest::newRow("9999 bytes") << 9999 << 2 << "";
    QTest::newRow("10000 bytes") << 10000 << 2 << "images/j.png";
    QTest::newRow("large PNG") << 0 << 0 << "images/j.png";
    QTest::newRow("large JPEG") << 0 << 1 << "images/j.jpg";
}

// Runs the generator over one button and checks whether its picture is embedded or written as the
// expected file and named by the script.
void tst_SkinWriters::embeddingLimit()
{
    QFETCH(int, bytes);
    QFETCH(int, format);
    QFETCH(QString, file);
    Fixture f;
    auto button = f.add<SkinElementButton>(QStringLiteral("j"));
    button->imageFormat = format;
    button->images = {WzSkinImageSPtr::create(), WzSkinImageSPtr::create(), WzSkinImageSPtr::create()};
    if (bytes > 0) {
        // The stored bytes carry their format in the name's suffix. For these rows the file must
        // have the same length as the input, so the bytes are passed on, not encoded anew.
        button->images[0]->setData(pngLikeBytes(bytes), QStringLiteral("j.png"));
    } else {
        QImage noisy(120, 120, QImage::Format_RGB32);
        // Noise hardly compresses, so both formats end up above the limit. The fixed seed gives
        // the same picture on each run.
        QRandomGenerator random(3);
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 120; ++x)
                noisy.setPixel(x, y, random.generate() | 0xff000000);
        button->images[0]->setImage(noisy);
        // A look of its own: the same picture would be written once for both.
        button->images[1]->setImage(noisy.mirrored());
    }
    const Generated g(f.skin);
    if (file.isEmpty()) {
        // An embedded picture leaves no file behind, and the button has just its normal look, so
        // there is one data line.
        QVERIFY(g.files.isEmpty());
        QVERIFY(g.lines.filter(QStringLiteral("hs='data:image/png;base64,")).size() == 1);
        return;
    }
    QVERIFY(g.files.contains(file));
    if (bytes > 0)
        QCOMPARE(g.files.value(file).size(), bytes);
    // The script builds the address from basePath, so the generated page finds its pictures
    // relative to the skin's location.
    QVERIFY(g.lines.filter(QStringLiteral("hs=basePath + '") + file + QStringLiteral("';")).size() == 1);
    if (bytes == 0) {
        // The over picture is written beside it, in the element's format.
        const QString over = QString(file).replace(QStringLiteral("images/j."), QStringLiteral("images/j__o."));
        QVERIFY(g.files.contains(over));
        QVERIFY(g.lines.filter(QStringLiteral("hs=basePath + '") + over + QStringLiteral("';")).size() == 1);
    }
}

// SVG documents follow the same limit of 10000 bytes as pictures. The column overSource is the
// script expression from which the over image takes its source.
void tst_SkinWriters::svgFiles_data()
{
    QTest::addColumn<int>("bytes");
    QTest::addColumn<bool>("svgToPng");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("overSource");
    // Below the limit the documents are embedded even though drawings are switched on, so the
    // switch matters for large documents alone.
    QTest::newRow("embedded") << 9999 << true << QStringList{} << "hs";
    // The documents alone: a drawing is written only when asked for.
    QTest::newRow("files") << 10000 << false
                           << QStringList{QStringLiteral("images/j.svg"), QStringLiteral("images/j__o.svg")}
                           << "basePath + 'images/j__o.svg'";
    // The drawings take the place of the documents; no .svg file is written beside them.
    QTest::newRow("renderings only") << 10000 << true
                                     << QStringList{QStringLiteral("images/j.png"), QStringLiteral("images/j__o.png")}
                                     << "basePath + 'images/j__o.png'";
}

// Gives one element two documents, runs the generator and compares the set of files and the source
// of the over image, then the content of the files.
void tst_SkinWriters::svgFiles()
{
    QFETCH(int, bytes);
    QFETCH(bool, svgToPng);
    QFETCH(QStringList, files);
    QFETCH(QString, overSource);
    Fixture f;
    auto svg = f.add<SkinElementSvg>(QStringLiteral("j"));
    // Fractional sizes show the rounding of a drawing: 100.5 by 40.4 must give 101 by 40 pixels.
    svg->setWidth(100.5, true);
    svg->setHeight(40.4, true);
    svg->normalData = svgBytes(bytes);
    // The colour makes the over document differ from the normal one at the same length. Equal
    // documents would be written once, see svgDrawnOncePerSizeWhenAsked.
    svg->overData = svgBytes(bytes, "blue");
    const Generated g(f.skin, svgToPng);
    QCOMPARE(g.files.keys(), files);
    QVERIFY(g.lines.filter(QStringLiteral("me._j__imgo.setAttribute('src',") + overSource + QStringLiteral(");")).size()
            == 1);
    // A document written as a file has to arrive byte for byte.
    if (files.contains(QStringLiteral("images/j.svg")))
        QCOMPARE(g.files.value(QStringLiteral("images/j.svg")), svgBytes(bytes));
    if (svgToPng && !files.isEmpty()) {
        QImage rendering;
        QVERIFY(rendering.loadFromData(g.files.value(QStringLiteral("images/j__o.png")), "PNG"));
        QCOMPARE(rendering.size(), QSize(101, 40));
    } else if (files.isEmpty()) {
        // Both documents are small here, so the script holds two data texts.
        QVERIFY(g.lines.filter(QStringLiteral("hs='data:image/svg+xml;base64,")).size() == 2);
    }
}

namespace {

// Every output file the script names, and whether each one is: no file that nothing refers to,
// none empty.
QString unnamedOrEmptyFiles(const Generated &g)
{
    // Collects problems as text instead of stopping at the first, and returns an empty text when
    // there are none; comparing the result with an empty QString prints the whole list on failure.
    const QString script = g.lines.join(QLatin1Char('\n'));
    QStringList problems;
    for (auto it = g.files.cbegin(); it != g.files.cend(); ++it) {
        if (it.value().isEmpty())
            problems << it.key() + QStringLiteral(" is empty");
        // The name is searched together with its quotes, so a path that is merely the beginning of
        // a longer one does not count as named.
        if (!script.contains(QLatin1Char('\'') + it.key() + QLatin1Char('\'')))
            problems << it.key() + QStringLiteral(" is named by nothing");
    }
    // A data address whose closing quote follows directly after the comma carries no bytes; that
    // is what an encoding that failed silently would look like.
    static const QRegularExpression emptyData(QStringLiteral("data:[a-z/+]*;base64,'"));
    if (script.contains(emptyData))
        problems << QStringLiteral("an empty picture is embedded");
    return problems.join(QStringLiteral("; "));
}

qint64 totalBytes(const QMap<QString, QByteArray> &files)
{
    // Summed in 64 bits, as many large pictures together can exceed the range of an int.
    qint64 total = 0;
    for (const QByteArray &bytes : files)
        total += bytes.size();
    return total;
}

// A picture that JPEG and PNG do not shrink to nothing: a gradient with grain.
QImage grainyPicture(QSize size, quint32 seed)
{
    // The 32-bit format allows a scan line to be written as QRgb values. Red grows along x, green
    // along y, and blue is random; at a width of 2048 the last column gets 2047 * 255 / 2048 =
    // 254, so the values stay in range. The same seed gives the same picture.
    QImage picture(size, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb((x * 255) / size.width(), (y * 255) / size.height(), int(random.bounded(256)));
    }
    return picture;
}

} // namespace

// The first row asks for a hundred different encodings, the second mixes PNG with JPEG, and the
// third asks for the same encoding fifty times.
void tst_SkinWriters::pictureEncodedOncePerResult_data()
{
    QTest::addColumn<int>("elements");
    QTest::addColumn<bool>("formats"); // every third element PNG, the others JPEG
    QTest::newRow("qualities 1 to 100") << 100 << false;
    QTest::newRow("qualities and PNG") << 60 << true;
    QTest::newRow("one quality") << 50 << false;
}

// A received skin of one picture shown by many image elements, each asking for another encoding:
// each result is made once, and beyond the run's budget an element shows an encoding made for
// another one (and is named) instead of a new one being made.
void tst_SkinWriters::pictureEncodedOncePerResult()
{
    QFETCH(int, elements);
    QFETCH(bool, formats);
    // The row is recognised by its tag, so this text has to stay equal to the tag given in the
    // data function.
    const bool oneQuality = QTest::currentDataTag() == QByteArray("one quality");
    Fixture f;
    WzSkinImage picture;
    picture.setImage(grainyPicture(QSize(2048, 2048), 1));
    for (int i = 0; i < elements; ++i) {
        // The line below assigns the picture's value into the image object that the element
        // already has, so the elements share the look but not the object.
        auto image = f.add<SkinElementImage>(QStringLiteral("i%1").arg(i));
        *image->images.first() = picture;
        // Format 0 is PNG and 1 is JPEG. With 60 elements every third one, 20 in all, asks for
        // PNG.
        image->imageFormat = formats && i % 3 == 0 ? 0 : 1;
        // For 100 elements this counts through the qualities 1 to 100 without repeating one.
        image->quality = oneQuality ? 80 : 1 + i % 100;
    }
    const Generated g(f.skin);
    QCOMPARE(unnamedOrEmptyFiles(g), QString());
    const qint64 pixels = 2048 * 2048;
    // The budget is counted in pixels encoded, so dividing it by the 4194304 pixels of this
    // picture gives the number of encodings that fit, and with it the highest number of files.
    const qsizetype most = qsizetype(MaxSkinDocumentPixels / pixels);
    QVERIFY2(g.files.size() <= most, qPrintable(QStringLiteral("%1 files").arg(g.files.size())));
    // No more bytes than that many encodings of the picture as PNG without compression.
    QVERIFY2(totalBytes(g.files) <= most * pixels * 4,
             qPrintable(QStringLiteral("%1 bytes in %2 files").arg(totalBytes(g.files)).arg(g.files.size())));
    QCOMPARE(g.generator.unencodablePictures(), QStringList());
    if (oneQuality) {
        // Fifty equal requests lead to one file, and since no element had to accept another one's
        // encoding, none is named.
        QCOMPARE(g.files.size(), 1);
        QCOMPARE(g.generator.reencodedPictures(), QStringList());
    } else if (!formats) {
        // One element for each quality: every one beyond the budget is named.
        QCOMPARE(g.generator.reencodedPictures().size(), elements - g.files.size());
    } else {
        // Elements that ask for PNG can share one result, so the number of elements does not tell
        // how many encodings were wanted, and the exact count of the branch above cannot be used.
        QVERIFY(!g.generator.reencodedPictures().isEmpty());
    }
}

// The two rows differ in the switch alone, and with it in whether the size of an element matters
// to the output.
void tst_SkinWriters::svgDrawnOncePerSizeWhenAsked_data()
{
    QTest::addColumn<bool>("svgToPng");
    QTest::newRow("documents") << false;
    QTest::newRow("drawings") << true;
}

// One SVG document shown at 200 sizes: without "Convert SVG to PNG" the document alone is written,
// with it one drawing per size within the run's budget, each named by the script.
void tst_SkinWriters::svgDrawnOncePerSizeWhenAsked()
{
    QFETCH(bool, svgToPng);
    Fixture f;
    // At 20000 bytes the document is above the limit for embedding, so the output shows up as
    // files.
    const QByteArray document = svgBytes(20000);
    constexpr int Sizes = 200;
    for (int i = 0; i < Sizes; ++i) {
        // The elements are squares from 800 to 999 pixels, no two of the same size, so sharing a
        // drawing between them means showing one made for another size.
        auto svg = f.add<SkinElementSvg>(QStringLiteral("s%1").arg(i));
        svg->setWidth(float(800 + i), true);
        svg->setHeight(float(800 + i), true);
        svg->normalData = document;
    }
    const Generated g(f.skin, svgToPng);
    QCOMPARE(unnamedOrEmptyFiles(g), QString());
    if (!svgToPng) {
        // The document is the same for all 200 elements and is written once, under the name of the
        // first.
        QCOMPARE(g.files.keys(), QStringList{QStringLiteral("images/s0.svg")});
        QCOMPARE(g.generator.reencodedPictures(), QStringList());
        return;
    }
    // Uses the smallest size, 800 by 800. The other drawings take more of the budget, so this is
    // an upper bound and not the exact number.
    const qsizetype most = qsizetype(MaxSkinDocumentPixels / (800 * 800));
    QVERIFY2(g.files.size() <= most, qPrintable(QStringLiteral("%1 files").arg(g.files.size())));
    QVERIFY(g.files.size() > 1);
    // An element has either a drawing of its own or shows one made for another element, and is
    // then named; together these make up the 200.
    QCOMPARE(g.generator.reencodedPictures().size(), Sizes - g.files.size());
}

// A picture the JPEG writer refuses (wider than JPEG allows) is named, and the script embeds no
// empty picture in its place.
void tst_SkinWriters::pictureThatCannotBeEncodedIsNamed()
{
    Fixture f;
    auto image = f.add<SkinElementImage>(QStringLiteral("wide"));
    // JPEG stores width and height in 16 bits, so 65535 is the most it can hold. At 70000 by 1 the
    // picture goes beyond that while staying small in memory.
    QImage picture(70000, 1, QImage::Format_RGB32);
    picture.fill(Qt::red);
    image->images.first()->setImage(picture);
    // Asks for JPEG explicitly; the picture's width is an obstacle for that format.
    image->imageFormat = 1;
    const Generated g(f.skin);
    QCOMPARE(g.generator.unencodablePictures(), QStringList{QStringLiteral("wide")});
    QCOMPARE(unnamedOrEmptyFiles(g), QString());
}

// Each row exceeds a bound in its own way: copies given as a number, copies given as text, copies
// multiplied through a precomposition, one that contains itself, one layer more than allowed, and
// gradient stops. The reason is a part of the message expected for it.
void tst_SkinWriters::animationBeyondBoundsIsLeftOut_data()
{
    QTest::addColumn<QByteArray>("animation");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a billion copies") << lottieOfCopies(1000000000) << "draws more than";
    QTest::newRow("copies counted in a text") << lottieOfCopiesAsText(1000000000) << "draws more than";
    QTest::newRow("copies in a precomposition") << lottieOfCopiesInPrecomposition(1000, 500) << "draws more than";
    QTest::newRow("a precomposition that shows itself")
        << lottieOfCopiesInPrecomposition(1, 1, true) << "draws more than";
    QTest::newRow("layers") << lottieOfLayers(MaxLottieLayers + 1, 1) << "layers";
    QTest::newRow("gradient stops") << lottieOfGradientStops(10000000) << "gradient";
}

// What the editor does not preview the page does not play: the animation's file is left out and
// the element named, an animation of nothing stands in for it.
void tst_SkinWriters::animationBeyondBoundsIsLeftOut()
{
    // Puts the row's animation next to a harmless one, so the run has to drop the first without
    // losing the second.
    QFETCH(QByteArray, animation);
    QFETCH(QString, reason);
    Fixture f;
    auto lottie = f.add<SkinElementLottie>(QStringLiteral("spinner"));
    lottie->lottieData = animation;
    auto fine = f.add<SkinElementLottie>(QStringLiteral("fine"));
    fine->lottieData = redSquareLottie;
    const Generated g(f.skin);
    // Just the harmless animation may become a file; the list of those left out holds one pair of
    // element name and reason.
    QCOMPARE(g.files.keys(), QStringList{QStringLiteral("images/fine.json")});
    QCOMPARE(g.generator.leftOut().size(), 1);
    QCOMPARE(g.generator.leftOut().first().first, QStringLiteral("spinner"));
    QVERIFY2(g.generator.leftOut().first().second.contains(reason), qPrintable(g.generator.leftOut().first().second));
    // The script still needs something to hand to the player, so the substitute is written inline
    // as animationData instead of as a file.
    QVERIFY(g.lines.join(QLatin1Char('\n')).contains(QStringLiteral("animationData: {")));
}

// Files attached to a code element are written under their own names, if these stay inside the
// output folder. Of the six names two pass: names with a parent step that leads out, an absolute
// path and one with a drive letter are dropped.
void tst_SkinWriters::codeFiles()
{
    Fixture f;
    auto code = f.add<SkinElementCode>(QStringLiteral("code1"));
    code->code = QStringLiteral("x()");
    for (const QString &name :
         {QStringLiteral("lib/helper.js"), QStringLiteral("../outside.js"), QStringLiteral("/etc/x.js"),
          QStringLiteral("a/../../b.js"), QStringLiteral("C:\\x.js"), QStringLiteral("data.json")}) {
        auto file = QSharedPointer<SkinLocalFile>::create();
        file->fileName = name;
        // The content is the file's own name, so the last check also shows that data and name were
        // not mixed up.
        file->data = name.toUtf8();
        code->localFiles << file;
    }
    const Generated g(f.skin);
    QCOMPARE(g.files.keys(), QStringList({QStringLiteral("data.json"), QStringLiteral("lib/helper.js")}));
    QCOMPARE(g.files.value(QStringLiteral("lib/helper.js")), QByteArray("lib/helper.js"));
}

// Checks placeholders such as $(ap) in texts, URLs and CSS positions. The script has to fill them
// in when the element is created and again whenever an event changes their value, which takes a
// listener per event.
void tst_SkinWriters::placeholders()
{
    Fixture f;
    auto text = f.add<SkinElementText>(QStringLiteral("t"));
    // The two placeholders depend on different events, so this one text needs a listener for
    // positionchanged and another for configloaded.
    text->setText(QStringLiteral("Pan $(ap) of \"$(cols)\""));
    auto plain = f.add<SkinElementText>(QStringLiteral("p"));
    plain->setText(QStringLiteral("Plain"));
    auto hotspot = f.add<SkinElementHotspot>(QStringLiteral("hs"));
    auto inHotspot = f.add<SkinElementText>(QStringLiteral("ht"), hotspot);
    inHotspot->setText(QStringLiteral("$(hs)"));
    auto external = f.add<SkinElementExternal>(QStringLiteral("x"));
    // The placeholder stands in the middle of the URL, so the script has to join literal parts and
    // an expression.
    external->setUrl(QStringLiteral("img/$(col).png"));
    auto timed = f.add<SkinElementContainer>(QStringLiteral("c"));
    timed->setUseXPosCss(true);
    timed->setXPosCss(QStringLiteral("calc(10px+$(ap)px)"));
    // All elements are in place before this run, and the checks below search its one joined
    // script.
    const Generated g(f.skin);
    const QString script = g.lines.join(QLatin1Char('\n'));
    // One listener per event the text depends on; none for a plain text.
    QVERIFY(script.contains(
        QStringLiteral("player.addListener('positionchanged', function() {\n\t\t\tme._t.wzUpdateText();")));
    QVERIFY(script.contains(
        QStringLiteral("player.addListener('configloaded', function() {\n\t\t\tme._t.wzUpdateText();")));
    // A plain text is filled once too. The next check makes sure that this call is not the body of
    // a listener, which would be followed by the closing of a function.
    QVERIFY(script.contains(QStringLiteral("me._p.wzUpdateText();")));
    QVERIFY(!script.contains(QStringLiteral("me._p.wzUpdateText();\n\t\t});")));
    QVERIFY(script.contains(QStringLiteral("\\\"%2\\\""))); // the quotes of the text, escaped in the template
    // Inside a hotspot template the text reads the hotspot's title.
    JsSkinElement *templateText = nullptr;
    // Takes the writer that belongs to this run instead of making a new one, so its properties are
    // those of an element inside the hotspot's template.
    for (JsSkinElement *w : g.generator.elementWriters)
        if (w->jsId() == QStringLiteral("ht"))
            templateText = w;
    QVERIFY(templateText);
    QVERIFY(templateText->propertiesCode()
                .join(QLatin1Char('\n'))
                .contains(QStringLiteral("params.push(String(player._(me.hotspot.title)));")));
    // The external image is loaded at once and again whenever the column changes.
    QVERIFY(script.contains(QStringLiteral("me._x.wzText=\"img\\/\"+player.getX()+\".png\";")));
    QVERIFY(script.contains(QStringLiteral("el.wzUpdateImagePlaceholder();")));
    QVERIFY(script.contains(
        QStringLiteral("player.addListener('positionchanged', function() {\n\t\t\tme._x.wzUpdateImagePlaceholder();")));
    // CSS positions splice placeholders into the single-quoted style text.
    QVERIFY(script.contains(QStringLiteral("hs+='left : calc(10px + '+player.getPanN().toFixed(1)+'px);';")));
}

// Generates a script from a skin full of awkward texts and lets Node parse it. This finds broken
// quoting or unbalanced braces in any part of the script, which the line comparisons of the other
// tests would not notice in combination.
void tst_SkinWriters::scriptsParse()
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    // Without Node the test is reported as skipped, not as failed.
    if (node.isEmpty())
        QSKIP("node is not installed");
    Fixture f;
    auto panel = f.add<SkinElementRectangle>(QStringLiteral("panel"));
    panel->setAnchor(4);
    auto text = f.add<SkinElementText>(QStringLiteral("t"), panel);
    // Holds both kinds of quotes, a backslash, a line feed, a known placeholder and one for a
    // variable that does not exist.
    text->setText(QStringLiteral("a 'quoted' \"text\" with \\ and\nbreak $(ap) $(*nosuchvariable)"));
    text->autoSize = true;
    auto script = f.add<SkinElementText>(QStringLiteral("s"));
    script->setText(QStringLiteral("javascript:'ok'"));
    auto image = f.add<SkinElementImage>(QStringLiteral("i"));
    // The image stays empty on purpose of the case: an element without a picture must still give
    // valid script.
    image->images = {WzSkinImageSPtr::create()};
    image->altText = QStringLiteral("alt 'text'");
    auto button = f.add<SkinElementButton>(QStringLiteral("b"));
    button->images = {WzSkinImageSPtr::create(), WzSkinImageSPtr::create(), WzSkinImageSPtr::create()};
    auto svg = f.add<SkinElementSvg>(QStringLiteral("v"));
    // The two lengths lie on either side of the limit of 10000 bytes, so the script contains an
    // embedded document and one referred to by file name.
    svg->normalData = svgBytes(200);
    svg->activeData = svgBytes(12000);
    svg->altText = QStringLiteral("</script>");
    auto hotspot = f.add<SkinElementHotspot>(QStringLiteral("hs"));
    auto custom = f.add<SkinElementExternal>(QStringLiteral("cu"), hotspot);
    custom->setUrl(QStringLiteral("_custom"));
    custom->setAnchor(4);
    // The custom image is used once inside the hotspot above and once here outside it, where no
    // source lines are written.
    f.add<SkinElementExternal>(QStringLiteral("cu2"))->setUrl(QStringLiteral("_custom"));
    auto external = f.add<SkinElementExternal>(QStringLiteral("x"));
    external->setUrl(QStringLiteral("a\\b\"c'$(hs)"));
    auto code = f.add<SkinElementCode>(QStringLiteral("k"));
    // The code lacks its final semicolon and reads the properties that are written ahead of it;
    // their text contains both quotes and a line feed.
    code->code = QStringLiteral("window.k = el.wzproperties");
    code->codeProps = {{QStringLiteral("t"), QStringLiteral("it's \"x\"\n")}};
    code->codePropsTypes = {{QStringLiteral("t"), QStringLiteral("text")}};
    auto container = f.add<SkinElementContainer>(QStringLiteral("box"));
    container->useSafeArea = true;
    container->ariaLabel = QStringLiteral("label 'x'");
    container->cssStyles = QStringLiteral("color: 'red'");
    container->cssClasses = QStringLiteral("a'b");
    const Generated g(f.skin);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("skin.js")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(g.lines.join(QLatin1Char('\n')).toUtf8());
    // Closing writes out buffered data. Without it Node could be started on an empty or cut file.
    file.close();
    QProcess check;
    // With --check Node parses the file without running it, so the player and the other objects
    // that the script expects in a page need not exist.
    check.start(node, {QStringLiteral("--check"), file.fileName()});
    // A run that hangs or cannot be started fails here after at most 30 seconds, before the exit
    // code is looked at.
    QVERIFY(check.waitForFinished(30000));
    // The error output names the place of the syntax error, so it is used as the failure message.
    QVERIFY2(check.exitCode() == 0, check.readAllStandardError().constData());
}

// Supplies main() for the test class. The include after it brings in the meta-object code, which
// has to be compiled here because the class with Q_OBJECT is defined in a source file and not in a
// header.
QTEST_MAIN(tst_SkinWriters)
#include "tst_skinwriters.moc"

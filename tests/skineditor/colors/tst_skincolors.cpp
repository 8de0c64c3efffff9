// The colour collection of a skin, the SVG colour walk, the rewrite through the skin
// editing controller, the export's exposed colours and the exposure edits of the dialog.
#include "skincolorstesting.h"

#include "skin/colors/svgcolorwalk.h"
#include "skin/elements/skinelementlottie.h"
#include "skin/elements/skinelementpdf.h"
#include "skin/elements/skinelementrectangle.h"
#include "skin/elements/skinelementseekbar.h"
#include "skin/elements/skinelementsvg.h"
#include "skin/media/skinpicturestore.h"

#include <QTest>

#include <functional>

using SkinBuilder = std::function<void(const SkinModel2SPtr &)>;
// Lets a test table hold a builder in a column, so that a row can carry the code that fills its
// skin. The macro has to stand outside any namespace and before the first addColumn of the type.
Q_DECLARE_METATYPE(SkinBuilder)

namespace {

const QColor black(0, 0, 0);
const QColor white(255, 255, 255);
const QColor red(255, 0, 0);
const QColor green(0, 255, 0);
const QColor blue(0, 0, 255);

// Leaving out the border gives a black one, which adds a black border colour to the collection.
// Tests that count or compare entries have to allow for it or pass a border of their own.
QSharedPointer<SkinElementRectangle> addRectangle(const SkinModel2SPtr &model, const QString &id,
                                                  const QColor &background, const QColor &border = black)
{
    auto rectangle = addElement<SkinElementRectangle>(model, id);
    rectangle->backgroundColor = background;
    rectangle->borderColor = border;
    return rectangle;
}

// An invalid QColor for the text adds no entry to the collection, which is how some rows leave the
// text colour out.
QSharedPointer<SkinElementText> addText(const SkinModel2SPtr &model, const QString &id, const QColor &background,
                                        const QColor &border, const QColor &text)
{
    auto element = addElement<SkinElementText>(model, id);
    element->backgroundColor = background;
    element->borderColor = border;
    element->textColor = text;
    return element;
}

// Fills in the data of the three looks without drawing them. Looks left empty contribute no
// colours.
QSharedPointer<SkinElementSvg> addSvg(const SkinModel2SPtr &model, const QString &id, const QByteArray &normal,
                                      const QByteArray &over = {}, const QByteArray &active = {})
{
    auto svg = addElement<SkinElementSvg>(model, id);
    svg->normalData = normal;
    svg->overData = over;
    svg->activeData = active;
    return svg;
}

// The colours other than the group heads, sorted, as "kind:#aarrggbb".
QStringList describeKinds(const WzSkinColors &colors)
{
    // Entries of kind 0 are the heads of the groups and repeat the colour of their members, so the
    // filter keeps lines starting with 1 to 9. The sort is by text, which makes the result
    // independent of the order in which a picture is walked.
    QStringList described = describeColors(colors).filter(QRegularExpression(QStringLiteral("^[1-9]")));
    described.sort();
    return described;
}

// Sets the new colour of one entry and returns it, or null when the collection has no such kind
// and colour. The skin itself changes later, in colorizeElements(), so several calls can be queued
// and written together. Tests whose changes come from a table check the result to catch a mistyped
// row.
WzSkinColor *recolour(const WzSkinColors &colors, int kind, const QColor &from, const QColor &to)
{
    WzSkinColor *color = findColor(colors, kind, from);
    if (color)
        color->newColor = to;
    return color;
}

// Builds a title with a single colour under it. The ids name the elements it covers, and the one
// id "*" stands for all of them.
QSharedPointer<SkinExternalizedColor> exposure(const QString &title, bool withAlpha, const QColor &color, int kind,
                                               const QStringList &ids)
{
    auto exposed = QSharedPointer<SkinExternalizedColor>::create();
    exposed->title = title;
    exposed->withAlpha = withAlpha;
    auto sub = QSharedPointer<SkinExternalizedSubColor>::create();
    sub->color = color;
    sub->category = kind;
    sub->skinElements = ids;
    exposed->subColors.append(sub);
    return exposed;
}

} // namespace

// The tests share one path: constructing a collection reads the colours of the skin, newColor is
// set on some entries, and colorizeElements() writes them back. WzSkinEditorColors writes through
// the controller and leaves an undo step; WzSkinColors with the in-place writer, as the export
// uses it, changes the model directly and leaves none.
class TestSkinColors : public QObject
{
    Q_OBJECT

private slots:
    void collection_data();
    void collection();
    void colorFromLogicValue_data();
    void colorFromLogicValue();
    void cssHelpers();
    void svgCollect_data();
    void svgCollect();
    void svgRewrite_data();
    void svgRewrite();
    void svgRewriteRendersAgain();
    void sharedSvgIsRewrittenAndDrawnOnce();
    void rewriteMatchesValuesBeforeTheMacro_data();
    void rewriteMatchesValuesBeforeTheMacro();
    void rewriteIsOneUndoStep();
    void rewriteLogicBlocks();
    void exportAppliesConfiguredColors();
    void exportRewritesLogicBlocksInPlace();
    void exportReplacesLottiePlaceholders();
    void exposeAndUnexpose();
    void unexposeWithSelectionScope();
    void renameRefusesEmptyAndDuplicateTitles();
    void applyMovesExposuresInTheSameStep();
    void applyWithSelectionSplitsExposures();
};

// The expected lists show the order the collection keeps: groups ascend by their #aarrggbb key,
// each starts with its head of kind 0, and the kinds below it descend.
void TestSkinColors::collection_data()
{
    QTest::addColumn<SkinBuilder>("build");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("only the root") << SkinBuilder([](const SkinModel2SPtr &) {}) << QStringList();
    // Equal colours of one kind merge: two texts with the same background and border give one
    // entry for each, not two. The invalid text colours leave no trace.
    QTest::newRow("two texts share a background")
        << SkinBuilder([](const SkinModel2SPtr &m) {
               addText(m, QStringLiteral("t1"), red, black, QColor());
               addText(m, QStringLiteral("t2"), red, black, QColor());
           })
        << QStringList{QStringLiteral("0:#ff000000"), QStringLiteral("7:#ff000000"), QStringLiteral("0:#ffff0000"),
                       QStringLiteral("5:#ffff0000")};
    // The black group mixes element types: 9 is the text colour of the text and 3 the border of
    // the rectangle. Green holds the text's border 7 and background 5, and white the rectangle's
    // background 1.
    QTest::newRow("a border and a text colour of one value form one group, latest kind first")
        << SkinBuilder([](const SkinModel2SPtr &m) {
               addRectangle(m, QStringLiteral("r"), white, black);
               addText(m, QStringLiteral("t"), green, green, black);
           })
        << QStringList{QStringLiteral("0:#ff000000"), QStringLiteral("9:#ff000000"), QStringLiteral("3:#ff000000"),
                       QStringLiteral("0:#ff00ff00"), QStringLiteral("7:#ff00ff00"), QStringLiteral("5:#ff00ff00"),
                       QStringLiteral("0:#ffffffff"), QStringLiteral("1:#ffffffff")};
    // Alpha leads the key, so half transparent red, with 128 = 0x80, sorts before opaque red and
    // forms a group of its own.
    QTest::newRow("alpha orders the groups")
        << SkinBuilder([](const SkinModel2SPtr &m) {
               addRectangle(m, QStringLiteral("opaque"), red, red);
               addRectangle(m, QStringLiteral("half"), QColor(255, 0, 0, 128), red);
           })
        << QStringList{QStringLiteral("0:#80ff0000"), QStringLiteral("1:#80ff0000"), QStringLiteral("0:#ffff0000"),
                       QStringLiteral("3:#ffff0000"), QStringLiteral("1:#ffff0000")};
    // The PDF's colours come out under the rectangle kinds 3 and 1. The seek bar's five colours
    // take 25 to 29 and stay separate entries although all are the same blue.
    QTest::newRow("PDF as a rectangle, seek bar as its own kinds") << SkinBuilder([](const SkinModel2SPtr &m) {
        auto pdf = addElement<SkinElementPdf>(m, QStringLiteral("pdf"));
        pdf->backgroundColor = red;
        pdf->borderColor = red;
        auto bar = addElement<SkinElementSeekbar>(m, QStringLiteral("bar"));
        bar->backgroundColor = blue;
        bar->borderColor = blue;
        bar->playbackProgressColor = blue;
        bar->downloadProgressColor = blue;
        bar->playheadColor = blue;
    }) << QStringList{QStringLiteral("0:#ff0000ff"),  QStringLiteral("29:#ff0000ff"), QStringLiteral("28:#ff0000ff"),
                      QStringLiteral("27:#ff0000ff"), QStringLiteral("26:#ff0000ff"), QStringLiteral("25:#ff0000ff"),
                      QStringLiteral("0:#ffff0000"),  QStringLiteral("3:#ffff0000"),  QStringLiteral("1:#ffff0000")};
    QTest::newRow("logic values count only with four numbers") << SkinBuilder([](const SkinModel2SPtr &m) {
        auto r = addRectangle(m, QStringLiteral("r"), white, white);
        // Two of the five values count. "10/20/30/40" gives #280a141e, since alpha 40 is 0x28, and
        // "300/0/0/255" is clamped to opaque red. The others have three parts, letters, or a "|"
        // between several colours.
        ColorsFixture::addLogicBlock(r, SkinLogicBackgroundColor,
                                     {QStringLiteral("255/0/0"), QStringLiteral("10/20/30/40"),
                                      QStringLiteral("a/b/c/d"), QStringLiteral("300/0/0/255"),
                                      QStringLiteral("0/0/0/255|1/1/1/1")});
        // Four valid numbers are not enough by themselves: this block sets the alpha property,
        // which holds no colour, so no blue appears in the expected list.
        ColorsFixture::addLogicBlock(r, SkinLogicAlpha, {QStringLiteral("0/0/255/255")});
    }) << QStringList{QStringLiteral("0:#280a141e"), QStringLiteral("2:#280a141e"), QStringLiteral("0:#ffff0000"),
                      QStringLiteral("2:#ffff0000"), QStringLiteral("0:#ffffffff"), QStringLiteral("3:#ffffffff"),
                      QStringLiteral("1:#ffffffff")};
    // The pressed look lacks its closing svg tag. Its red is dropped altogether, even though the
    // rectangle stands before the point where the document breaks off, and the normal look is
    // still read.
    QTest::newRow("SVG: empty over look, broken pressed look") << SkinBuilder([](const SkinModel2SPtr &m) {
        addSvg(m, QStringLiteral("svg"), "<svg><rect fill='#0000ff'/></svg>", {}, "<svg><rect fill='#ff0000'>");
    }) << QStringList{QStringLiteral("0:#ff0000ff"), QStringLiteral("30:#ff0000ff")};
}

void TestSkinColors::collection()
{
    QFETCH(SkinBuilder, build);
    QFETCH(QStringList, expected);
    ColorsFixture f;
    build(f.model);
    const WzSkinEditorColors colors(f.controller, f.model);
    // The collection is filled by its constructor, so the builder has to run first; elements added
    // afterwards would not be seen.
    QCOMPARE(describeColors(colors), expected);
}

void TestSkinColors::colorFromLogicValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("four numbers") << "10/20/30/40" << QColor(10, 20, 30, 40);
    // Numbers out of range are pulled to the nearest end, 300 to 255 and -5 to 0. A part that is
    // empty or not a number makes the whole value invalid instead of counting as 0.
    QTest::newRow("clamped") << "300/-5/0/255" << QColor(255, 0, 0, 255);
    QTest::newRow("three parts") << "255/0/0" << QColor();
    QTest::newRow("a part that is no number") << "255/0/x/255" << QColor();
    QTest::newRow("an empty part") << "255//0/255" << QColor();
    QTest::newRow("four sides") << "0/0/0/255|0/0/0/255|0/0/0/255|0/0/0/255" << QColor();
}

void TestSkinColors::colorFromLogicValue()
{
    QFETCH(QString, value);
    QFETCH(QColor, expected);
    const QColor color = WzSkinColors::colorFromLogicValue(value);
    // Validity is compared by itself first, because an invalid QColor still gives the channels of
    // a black and could pass for a real one.
    QCOMPARE(color.isValid(), expected.isValid());
    if (expected.isValid())
        QCOMPARE(color.rgba(), expected.rgba());
}

// Covers two helpers that the walk over SVG styles rests on: one reads a colour as CSS writes it,
// the other sets a property inside a style text in place.
void TestSkinColors::cssHelpers()
{
    const struct
    {
        const char *text;
        QRgb rgba;
    } colors[] = {{"red", qRgba(255, 0, 0, 255)},
                  {"#0f08", qRgba(0, 255, 0, 136)},
                  {"#ff000080", qRgba(255, 0, 0, 128)},
                  {" #123456 ", qRgba(0x12, 0x34, 0x56, 255)},
                  {"transparent", qRgba(0, 0, 0, 0)}};
    for (const auto &row : colors)
        QCOMPARE(parseCssColor(QLatin1String(row.text)).rgba(), row.rgba);
    // These have to come back invalid rather than as black, so that a paint such as "none" or a
    // reference to a gradient is not collected as a colour. The rgb() form is not read either.
    for (const char *invalid : {"none", "url(#g)", "currentColor", "#12345", "rgb(1,2,3)", ""})
        QVERIFY2(!parseCssColor(QLatin1String(invalid)).isValid(), invalid);

    // An existing property has just its value replaced, and the blanks around it stay. A missing
    // one is appended with exactly one semicolon before it, whether or not the text already ended
    // in one, and without any when the text was empty.
    const struct
    {
        const char *before;
        const char *after;
    } styles[] = {{"stroke-width:2;fill:#f00", "stroke-width:2;fill:#000000"},
                  {"fill: red ; stroke:blue", "fill: #000000 ; stroke:blue"},
                  {"stroke:blue", "stroke:blue; fill:#000000"},
                  {"stroke:blue;", "stroke:blue; fill:#000000"},
                  {"", "fill:#000000"}};
    for (const auto &row : styles) {
        QString text = QLatin1String(row.before);
        setStyleProperty(text, QStringLiteral("fill"), QStringLiteral("#000000"));
        QCOMPARE(text, QLatin1String(row.after));
    }
}

void TestSkinColors::svgCollect_data()
{
    QTest::addColumn<QByteArray>("svg");
    QTest::addColumn<QStringList>("expected");
    // Black is the initial fill in SVG, so a shape that names no paint still has a colour to
    // offer.
    QTest::newRow("a shape without paint is black")
        << QByteArray("<svg><path d='M0 0'/></svg>") << QStringList{QStringLiteral("30:#ff000000")};
    QTest::newRow("a fill on the svg element reaches its shapes")
        << QByteArray("<svg fill='red'><path/></svg>") << QStringList{QStringLiteral("30:#ffff0000")};
    QTest::newRow("a fill on a group reaches its shapes")
        << QByteArray("<svg><g fill='#0000ff'><rect/></g></svg>") << QStringList{QStringLiteral("30:#ff0000ff")};
    // The "none" is inherited like a colour. Falling back to the default black for the path would
    // list a colour that is never drawn.
    QTest::newRow("fill none on the svg element") << QByteArray("<svg fill='none'><path/></svg>") << QStringList();
    QTest::newRow("no fill, a stroke") << QByteArray("<svg><path fill='none' stroke='#00ff00'/></svg>")
                                       << QStringList{QStringLiteral("31:#ff00ff00")};
    // The opacity is read before the colour it belongs to, so the two can be joined only once all
    // attributes are known: 0.5 * 255 = 127.5 rounds to 128 = 0x80.
    QTest::newRow("opacity before the colour") << QByteArray("<svg><path fill-opacity='0.5' fill='#ff0000'/></svg>")
                                               << QStringList{QStringLiteral("30:#80ff0000")};
    // The three paints have kinds of their own, 32 to 34, and pair with their own opacity. A stop
    // of opacity 0 is still listed, as #00ffffff, and the flood without an opacity counts as
    // opaque.
    QTest::newRow("stop, flood and lighting colours")
        << QByteArray("<svg><stop stop-color='#ffffff' stop-opacity='0'/><feFlood flood-color='blue'/>"
                      "<feDiffuseLighting lighting-color='#0f0' lighting-opacity='1'/></svg>")
        << QStringList{QStringLiteral("32:#00ffffff"), QStringLiteral("33:#ff0000ff"), QStringLiteral("34:#ff00ff00")};
    // A declaration in the style attribute wins over the attribute of the same name, so the blue
    // must not show up. The opacity comes from the style as well.
    QTest::newRow("style attribute over the attribute")
        << QByteArray("<svg><rect fill='blue' style='stroke-width:2;fill:#ff0000;fill-opacity:0.5'/></svg>")
        << QStringList{QStringLiteral("30:#80ff0000")};
    // The #ff000080 in rule .b is red with alpha last and therefore becomes 30:#80ff0000. It
    // stands first because the list is sorted by text.
    QTest::newRow("CSS rules read keywords and #rrggbbaa")
        << QByteArray("<svg><style type='text/css'>.a{fill:red;stroke:#00f}.b{fill:#ff000080}</style></svg>")
        << QStringList{QStringLiteral("30:#80ff0000"), QStringLiteral("30:#ffff0000"), QStringLiteral("31:#ff0000ff")};
    // Text in another style language is not parsed as CSS, so the red inside it is not found.
    QTest::newRow("a style element of another type is an element")
        << QByteArray("<svg><style type='text/less'>.a{fill:red}</style></svg>") << QStringList();
    // Without the check of the whole document the opened path would already have been listed as
    // black.
    QTest::newRow("not well-formed") << QByteArray("<svg><path>") << QStringList();
}

void TestSkinColors::svgCollect()
{
    QFETCH(QByteArray, svg);
    QFETCH(QStringList, expected);
    ColorsFixture f;
    addSvg(f.model, QStringLiteral("svg"), svg);
    const WzSkinEditorColors colors(f.controller, f.model);
    QCOMPARE(describeKinds(colors), expected);
}

// Each row names the changes to make, texts that must be in the rewritten picture and texts that
// must not. Looking for fragments keeps the rows independent of how the document is written out
// otherwise.
void TestSkinColors::svgRewrite_data()
{
    QTest::addColumn<QByteArray>("svg");
    // "kind from to" per change, colours as #aarrggbb.
    QTest::addColumn<QStringList>("changes");
    // Texts the rewritten data holds; "re:" starts a regular expression (attributes come in any order).
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("absent");

    // There is no attribute to replace here, so the new paint has to be added to the shape itself,
    // together with its opacity.
    QTest::newRow("a black shape gains its own fill")
        << QByteArray("<svg><path d='M0 0'/></svg>") << QStringList{QStringLiteral("30 #ff000000 #ffff0000")}
        << QStringList{QStringLiteral("fill=\"#ff0000\""), QStringLiteral("fill-opacity=\"1\"")} << QStringList();
    // The colour is changed where it was declared. A fill attribute added beside the style would
    // be overruled by it, which is why none may appear.
    QTest::newRow("style attribute")
        << QByteArray("<svg><rect style='stroke-width:2;fill:#ff0000;fill-opacity:0.5'/></svg>")
        << QStringList{QStringLiteral("30 #80ff0000 #ff0000ff")}
        << QStringList{QStringLiteral("style=\"stroke-width:2;fill:#0000ff;fill-opacity:1\"")}
        << QStringList{QStringLiteral("fill=\"")};
    // In a rule the alpha is written as a separate fill-opacity, 128 / 255 = 0.501961, directly
    // after the colour. The opaque case in the next row must not gain an opacity at all.
    QTest::newRow("CSS rule, half transparent")
        << QByteArray("<svg><style type='text/css'>.a{fill:#fff;}</style></svg>")
        << QStringList{QStringLiteral("30 #ffffffff #80000000")}
        << QStringList{QStringLiteral(".a{fill:#000000;fill-opacity:0.501961;}")} << QStringList();
    QTest::newRow("CSS rule, opaque") << QByteArray("<svg><style type='text/css'>.a{fill:#fff;}</style></svg>")
                                      << QStringList{QStringLiteral("30 #ffffffff #ff000000")}
                                      << QStringList{QStringLiteral(".a{fill:#000000;}")}
                                      << QStringList{QStringLiteral("opacity")};
    // With no semicolon to end the old value, the rewrite has to supply the one between fill and
    // fill-opacity and add none before the brace.
    QTest::newRow("CSS rule, last declaration without semicolon")
        << QByteArray("<svg><style type='text/css'>.a{fill:#fff}</style></svg>")
        << QStringList{QStringLiteral("30 #ffffffff #80000000")}
        << QStringList{QStringLiteral(".a{fill:#000000;fill-opacity:0.501961}")} << QStringList();
    // "#123456" is four characters longer than "red", so positions found in the old text are no
    // longer right for the second rule once the first is written. That rule also has an opacity
    // already, which must be replaced and not doubled.
    QTest::newRow("two CSS rules, longer texts")
        << QByteArray("<svg><style type='text/css'>.a{fill:red}.b{fill:blue;fill-opacity:1}</style></svg>")
        << QStringList{QStringLiteral("30 #ffff0000 #ff123456"), QStringLiteral("30 #ff0000ff #80abcdef")}
        << QStringList{QStringLiteral(".a{fill:#123456}.b{fill:#abcdef;fill-opacity:0.501961}")} << QStringList();
    // Both changes have to be looked up by the original colours. Done one after the other on the
    // result, black would turn white and then black again, and both rectangles would end up black.
    QTest::newRow("black and white trade places")
        << QByteArray("<svg><rect id='a' fill='#000000'/><rect id='b' fill='#ffffff'/></svg>")
        << QStringList{QStringLiteral("30 #ff000000 #ffffffff"), QStringLiteral("30 #ffffffff #ff000000")}
        << QStringList{QStringLiteral("re:<rect(?=[^>]*id=\"a\")(?=[^>]*fill=\"#ffffff\")"),
                       QStringLiteral("re:<rect(?=[^>]*id=\"b\")(?=[^>]*fill=\"#000000\")")}
        << QStringList();
}

void TestSkinColors::svgRewrite()
{
    QFETCH(QByteArray, svg);
    QFETCH(QStringList, changes);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);
    ColorsFixture f;
    auto element = addSvg(f.model, QStringLiteral("svg"), svg);
    WzSkinEditorColors colors(f.controller, f.model);
    for (const QString &change : std::as_const(changes)) {
        // The parts are kind, old colour and new colour. QColor::fromString reads eight digits
        // with alpha first, which matches the keys of the collection.
        const QStringList parts = change.split(QLatin1Char(' '));
        QVERIFY2(recolour(colors, parts[0].toInt(), QColor::fromString(parts[1]), QColor::fromString(parts[2])),
                 qPrintable(change));
    }
    colors.colorizeElements();
    const QString rewritten = QString::fromUtf8(element->normalData);
    for (const QString &text : std::as_const(expected)) {
        // The pattern starts after the three characters of "re:". Its lookaheads find id and fill
        // in the same tag whichever comes first.
        const bool found = text.startsWith(QLatin1String("re:")) ? rewritten.contains(QRegularExpression(text.mid(3)))
                                                                 : rewritten.contains(text);
        QVERIFY2(found, qPrintable(text + QLatin1Char('\n') + rewritten));
    }
    for (const QString &text : std::as_const(absent))
        QVERIFY2(!rewritten.contains(text), qPrintable(rewritten));
}

void TestSkinColors::svgRewriteRendersAgain()
{
    ColorsFixture f;
    auto element = addSvg(f.model, QStringLiteral("svg"),
                          "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                          "<rect width='10' height='10'/></svg>",
                          "<svg fill='none'><path/></svg>");
    element->setWidth(10, true);
    element->setHeight(10, true);
    // Draws the picture once so that there is an image to compare with; the data alone was set
    // until now.
    element->renderImages();
    const QByteArray overBefore = element->overData;
    QCOMPARE(element->normalImage.pixelColor(5, 5).rgba(), black.rgba());
    WzSkinEditorColors colors(f.controller, f.model);
    recolour(colors, SvgFill, black, red);
    colors.colorizeElements();
    QCOMPARE(element->normalImage.pixelColor(5, 5).rgba(), red.rgba());
    // The hover look paints nothing, so it has no colour to change and its bytes must stay exactly
    // as they were, not merely equivalent.
    QCOMPARE(element->overData, overBefore);
    f.stack.undo();
    // Undo has to bring back the drawn image together with the data; otherwise the editor would go
    // on showing red.
    QCOMPARE(element->normalImage.pixelColor(5, 5).rgba(), black.rgba());
}

// One colour changed over 50 elements of as many sizes that share a document: the document is
// rewritten once for all of them, which then share the new document, drawn once.
void TestSkinColors::sharedSvgIsRewrittenAndDrawnOnce()
{
    ColorsFixture f;
    // The picture goes through the model's store first, and the returned bytes are handed to all
    // elements so that they start from one document. If the store refused it, the fallback would
    // be empty data and the later check for the new colour would fail.
    const QByteArray document = f.model->pictures()
                                    ->admitSvg("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                                               "<rect width='10' height='10'/></svg>")
                                    .value_or(QByteArray());
    QList<QSharedPointer<SkinElementSvg>> elements;
    for (int i = 0; i < 50; ++i) {
        elements << addSvg(f.model, QStringLiteral("svg%1").arg(i), document);
        // The sizes run from 100 to 149, so a drawing kept per size would be made 50 times.
        elements.last()->setWidth(float(100 + i), true);
        elements.last()->setHeight(float(100 + i), true);
    }
    WzSkinEditorColors colors(f.controller, f.model);
    recolour(colors, SvgFill, black, red);
    // The counter is read after the collection is built, so the difference below holds the
    // drawings of the rewrite alone.
    const quint64 drawn = f.model->pictures()->drawingsMade();
    colors.colorizeElements();
    QVERIFY2(f.model->pictures()->drawingsMade() <= drawn + 1,
             qPrintable(QString::number(f.model->pictures()->drawingsMade() - drawn)));
    const QByteArray rewritten = elements.first()->normalData;
    QVERIFY(rewritten.contains("#ff0000"));
    for (const auto &element : std::as_const(elements)) {
        QCOMPARE(element->normalData.constData(), rewritten.constData());
        QCOMPARE(element->normalImage.pixelColor(5, 5).rgba(), red.rgba());
    }
}

void TestSkinColors::rewriteMatchesValuesBeforeTheMacro_data()
{
    QTest::addColumn<SkinBuilder>("build");
    QTest::addColumn<QStringList>("changes");  // "kind from to"
    QTest::addColumn<QStringList>("expected"); // "id background border [text]" after the rewrite

    // Both borders are black as well, but the changes name kind 1, the background. The expected
    // lines show the borders still black after the swap.
    const SkinBuilder twoRectangles = [](const SkinModel2SPtr &m) {
        addRectangle(m, QStringLiteral("a"), black, black);
        addRectangle(m, QStringLiteral("b"), white, black);
    };
    QTest::newRow("black and white trade places")
        << twoRectangles
        << QStringList{QStringLiteral("1 #ff000000 #ffffffff"), QStringLiteral("1 #ffffffff #ff000000")}
        << QStringList{QStringLiteral("a #ffffffff #ff000000"), QStringLiteral("b #ff000000 #ff000000")};
    // Red goes to green and green to blue in one pass. Rectangle "a" has to stop at green; if
    // values already written were matched again, it would move on to blue. The borders are kind 3
    // and keep their colours.
    QTest::newRow("a hue rotation does not chain")
        << SkinBuilder([](const SkinModel2SPtr &m) {
               addRectangle(m, QStringLiteral("a"), red, red);
               addRectangle(m, QStringLiteral("b"), green, green);
           })
        << QStringList{QStringLiteral("1 #ffff0000 #ff00ff00"), QStringLiteral("1 #ff00ff00 #ff0000ff")}
        << QStringList{QStringLiteral("a #ff00ff00 #ffff0000"), QStringLiteral("b #ff0000ff #ff00ff00")};
    // Background and text are both black, and the change names kind 9, so the background must not
    // follow.
    QTest::newRow("only the text colour kind")
        << SkinBuilder([](const SkinModel2SPtr &m) { addText(m, QStringLiteral("t"), black, white, black); })
        << QStringList{QStringLiteral("9 #ff000000 #ffff0000")}
        << QStringList{QStringLiteral("t #ff000000 #ffffffff #ffff0000")};
    // The seek bar is listed in the collection under kinds of its own, yet a change of kind 1
    // reaches its background, as it does the PDF's. The text's background is kind 5 and stays
    // black.
    QTest::newRow("the rectangle kind reaches external, seek bar and PDF elements")
        << SkinBuilder([](const SkinModel2SPtr &m) {
               addRectangle(m, QStringLiteral("r"), black, white);
               auto pdf = addElement<SkinElementPdf>(m, QStringLiteral("pdf"));
               pdf->backgroundColor = black;
               pdf->borderColor = white;
               auto bar = addElement<SkinElementSeekbar>(m, QStringLiteral("bar"));
               bar->backgroundColor = black;
               bar->borderColor = white;
               addText(m, QStringLiteral("t"), black, white, white);
           })
        << QStringList{QStringLiteral("1 #ff000000 #ffff0000")}
        << QStringList{QStringLiteral("r #ffff0000 #ffffffff"), QStringLiteral("pdf #ffff0000 #ffffffff"),
                       QStringLiteral("bar #ffff0000 #ffffffff"), QStringLiteral("t #ff000000 #ffffffff #ffffffff")};
}

void TestSkinColors::rewriteMatchesValuesBeforeTheMacro()
{
    QFETCH(SkinBuilder, build);
    QFETCH(QStringList, changes);
    QFETCH(QStringList, expected);
    ColorsFixture f;
    build(f.model);
    WzSkinEditorColors colors(f.controller, f.model);
    for (const QString &change : std::as_const(changes)) {
        const QStringList parts = change.split(QLatin1Char(' '));
        QVERIFY2(recolour(colors, parts[0].toInt(), QColor::fromString(parts[1]), QColor::fromString(parts[2])),
                 qPrintable(change));
    }
    colors.colorizeElements();
    QStringList found;
    for (const SkinElementSPtr &element : f.model->root()->children) {
        // The cast is used unchecked, so builders for this table may add only elements that derive
        // from the abstract rectangle. The lines come in the order in which the elements were
        // added.
        const auto *box = dynamic_cast<const SkinElementAbstractRectangle *>(element.data());
        QString line = element->id() + QLatin1Char(' ') + skinColorKey(box->backgroundColor) + QLatin1Char(' ')
                       + skinColorKey(box->borderColor);
        if (const auto *text = dynamic_cast<const SkinElementText *>(box))
            line += QLatin1Char(' ') + skinColorKey(text->textColor);
        found << line;
    }
    QCOMPARE(found, expected);
    // However many changes and elements are involved, the whole rewrite is a single undo step.
    QCOMPARE(f.stack.count(), 1);
}

// The skin mixes the places a colour can live in: element properties, a logic block, a shape with
// the default black fill and a CSS rule. All of them have to be reverted by one undo and set again
// by one redo.
void TestSkinColors::rewriteIsOneUndoStep()
{
    ColorsFixture f;
    auto text = addText(f.model, QStringLiteral("t"), black, white, black);
    addRectangle(f.model, QStringLiteral("r"), white, black);
    addSvg(f.model, QStringLiteral("svg"), "<svg><path/><style type='text/css'>.a{stroke:#fff}</style></svg>");
    ColorsFixture::addLogicBlock(text, SkinLogicTextColor, {QStringLiteral("0/0/0/255")});
    const QByteArray before = savedSkin(*f.model);

    // Without a new colour on any entry nothing is written, and not even an empty step may be left
    // on the stack.
    WzSkinEditorColors unchanged(f.controller, f.model);
    unchanged.colorizeElements();
    QCOMPARE(f.stack.count(), 0);

    WzSkinEditorColors colors(f.controller, f.model);
    // Every entry, group heads included, gets a new value, so no part of the skin can be skipped
    // unnoticed. The comparison is by rgb(), which ignores alpha.
    for (WzSkinColor *color : colors.colors())
        color->newColor = color->originalColor.rgb() == black.rgb() ? white : black;
    colors.colorizeElements();
    QCOMPARE(f.stack.count(), 1);
    QCOMPARE(f.stack.undoText(), QStringLiteral("Colorize Elements"));
    const QByteArray after = savedSkin(*f.model);
    QVERIFY(after != before);
    f.stack.undo();
    // The saved bytes are compared rather than single colours, so that anything else the rewrite
    // touched, such as the text of the picture, would show up too.
    QCOMPARE(savedSkin(*f.model), before);
    f.stack.redo();
    QCOMPARE(savedSkin(*f.model), after);
}

void TestSkinColors::rewriteLogicBlocks()
{
    ColorsFixture f;
    auto text = addText(f.model, QStringLiteral("t"), white, white, white);
    ColorsFixture::addLogicBlock(
        text, SkinLogicBackgroundColor,
        {QStringLiteral("0/0/0/255"), QStringLiteral("255/255/255/255"), QStringLiteral("0/0/0/255")});
    // Keeps the block object itself. After undo the element must hold this very object again,
    // which works only if the rewrite changes a copy and puts that in its place.
    const SkinElementLogicBlockSPtr original = text->logicBlocks.first();
    WzSkinEditorColors colors(f.controller, f.model);
    recolour(colors, TextBackgroundLogic, black, red);
    colors.colorizeElements();
    const SkinElementLogicBlockSPtr block = text->logicBlock(SkinLogicBackgroundColor);
    QStringList values;
    for (const auto &expression : block->expressions)
        values << expression->newValue;
    // The first and third expression were black and both change; the white one between them keeps
    // its value and its position.
    QCOMPARE(values, (QStringList{QStringLiteral("255/0/0/255"), QStringLiteral("255/255/255/255"),
                                  QStringLiteral("255/0/0/255")}));
    QCOMPARE(f.stack.command(0)->childCount(), 1); // the block is handed over once
    f.stack.undo();
    QCOMPARE(text->logicBlock(SkinLogicBackgroundColor), original);
}

// Takes the export's route: the exposures tie titles to colours and elements, the configuration
// gives some titles a new value, and the writer changes the model directly.
void TestSkinColors::exportAppliesConfiguredColors()
{
    ColorsFixture f;
    auto listed = addRectangle(f.model, QStringLiteral("listed"), black, white);
    auto other = addRectangle(f.model, QStringLiteral("other"), black, white);
    auto everywhere = addRectangle(f.model, QStringLiteral("everywhere"), white, blue);
    f.model->externalizedColors = {
        exposure(QStringLiteral("Main"), false, black, RectangleBackground, {QStringLiteral("listed")}),
        exposure(QStringLiteral("Edge"), true, blue, RectangleBorder, {QStringLiteral("*")})};
    WzSkinColors colors(std::make_unique<SkinColorsInPlaceWriter>(*f.model), f.model);
    colors.assignExternalizedColors(f.model->externalizedColors);
    // A value may be a number or the same number as text, since both forms are passed here and
    // both take effect. A title that the skin does not expose is passed over.
    colors.setColorsConfiguration({{QStringLiteral("Main"), QColor(255, 0, 0, 128).rgba()},
                                   {QStringLiteral("Edge"), QString::number(QColor(0, 255, 0, 64).rgba())},
                                   {QStringLiteral("Unknown"), white.rgba()}});
    colors.colorizeElements();
    QCOMPARE(listed->backgroundColor.rgba(), red.rgba()); // no alpha exposed: stays opaque
    // This rectangle has the same black background but is not named in the exposure, so it keeps
    // it. The "*" of "Edge" does reach the border of a rectangle that is not listed by id.
    QCOMPARE(other->backgroundColor.rgba(), black.rgba());
    QCOMPARE(everywhere->borderColor.rgba(), QColor(0, 255, 0, 64).rgba());
    QCOMPARE(f.stack.count(), 0); // the export's copy keeps no history
}

// Both blocks hold the same black and differ in their property. The change names the background's
// logic kind, so the border's block must keep its value, and the changed block must neither move
// to the end of the list nor be added a second time.
void TestSkinColors::exportRewritesLogicBlocksInPlace()
{
    ColorsFixture f;
    auto text = addText(f.model, QStringLiteral("t"), white, white, white);
    ColorsFixture::addLogicBlock(text, SkinLogicBackgroundColor, {QStringLiteral("0/0/0/255")});
    ColorsFixture::addLogicBlock(text, SkinLogicBorderColor, {QStringLiteral("0/0/0/255")});
    WzSkinColors colors(std::make_unique<SkinColorsInPlaceWriter>(*f.model), f.model);
    recolour(colors, TextBackgroundLogic, black, red);
    colors.colorizeElements();
    QCOMPARE(text->logicBlocks.size(), 2);
    QCOMPARE(text->logicBlocks.first()->logicProperty, int(SkinLogicBackgroundColor)); // keeps its place
    QCOMPARE(text->logicBlocks.first()->expressions.first()->newValue, QStringLiteral("255/0/0/255"));
    QCOMPARE(text->logicBlocks.last()->expressions.first()->newValue, QStringLiteral("0/0/0/255"));
    QCOMPARE(f.stack.count(), 0);
}

void TestSkinColors::exportReplacesLottiePlaceholders()
{
    ColorsFixture f;
    addRectangle(f.model, QStringLiteral("r"), black, blue);
    auto lottie = addElement<SkinElementLottie>(f.model, QStringLiteral("lottie"));
    // The placeholders include their braces, so the data becomes valid JSON only after they are
    // replaced. One title appears twice to show that all its occurrences are filled in.
    lottie->lottieData = "{\"a\":{<wzColor['Main']>},\"b\":{<wzColor['Main']>},\"c\":{<wzColor['Edge']>}}";
    f.model->externalizedColors = {
        exposure(QStringLiteral("Main"), true, black, RectangleBackground, {QStringLiteral("r")}),
        exposure(QStringLiteral("Edge"), true, blue, RectangleBorder, {QStringLiteral("r")})};
    WzSkinColors colors(std::make_unique<SkinColorsInPlaceWriter>(*f.model), f.model);
    colors.assignExternalizedColors(f.model->externalizedColors);
    // Only "Main" is configured. "Edge" falls back to the colour the skin itself exposes, blue.
    // Lottie wants channels from 0 to 1, so 255 becomes 1 and blue reads [0,0,1,1].
    colors.setColorsConfiguration({{QStringLiteral("Main"), red.rgba()}});
    colors.colorizeElements();
    QCOMPARE(QString::fromUtf8(lottie->lottieData),
             QStringLiteral("{\"a\":[1,0,0,1],\"b\":[1,0,0,1],\"c\":[0,0,1,1]}"));
}

void TestSkinColors::exposeAndUnexpose()
{
    ColorsFixture f;
    addRectangle(f.model, QStringLiteral("r1"), black, black);
    addText(f.model, QStringLiteral("t"), black, black, black);
    addRectangle(f.model, QStringLiteral("r2"), white, black);
    WzSkinEditorColors colors(f.controller, f.model, {f.model->root()->children});
    // The collection works on the model's own list from here on, so the checks below read the skin
    // and not a copy.
    colors.setExternalizedColors(&f.model->externalizedColors);
    WzSkinColor *background = findColor(colors, RectangleBackground, black);
    WzSkinColor *border = findColor(colors, RectangleBorder, black);

    colors.externalizeColor(background, QStringLiteral("Main"), true);
    // Using a title again adds a second colour to the existing exposure instead of a second
    // exposure. The alpha setting stays as the first call made it, despite the false here.
    colors.externalizeColor(border, QStringLiteral("Main"), false);
    QCOMPARE(f.model->externalizedColors.size(), 1);
    const auto exposed = f.model->externalizedColors.first();
    QVERIFY(exposed->withAlpha);
    QCOMPARE(exposed->subColors.size(), 2);
    // The ids follow the kind, not the value: r2 is listed although its background is white,
    // because it is a rectangle, and the text "t" is left out although its background is black.
    QCOMPARE(exposed->subColors.at(0)->skinElements, (QStringList{QStringLiteral("r1"), QStringLiteral("r2")}));
    QCOMPARE(exposed->subColors.at(1)->category, int(RectangleBorder));
    QVERIFY(background->exposed && background->exposedHere);

    // Exposing what is exposed here takes it back; an exposure's colour is what the skin
    // holds, even after the dialog gave the colour a new value.
    border->newColor = red;
    colors.externalizeColor(border, QStringLiteral("Main"), false);
    QCOMPARE(exposed->subColors.size(), 1);
    QVERIFY(!border->exposed);
    colors.unexternalizeColor(background, QStringLiteral("Main"));
    // An exposure whose last colour is taken out disappears from the skin, but its title stays in
    // exposedTitles, once.
    QVERIFY(f.model->externalizedColors.isEmpty());
    QCOMPARE(colors.exposedTitles, QStringList{QStringLiteral("Main")});

    // The same round again with a new colour set beforehand: the exposure must be found by the
    // original black both when it is added and when it is removed, otherwise an entry would be
    // left behind.
    background->newColor = green;
    colors.externalizeColor(background, QStringLiteral("Main"), false);
    QCOMPARE(f.model->externalizedColors.size(), 1);
    colors.unexternalizeColor(background, QStringLiteral("Main"));
    QVERIFY(f.model->externalizedColors.isEmpty());
}

void TestSkinColors::unexposeWithSelectionScope()
{
    ColorsFixture f;
    auto r1 = addRectangle(f.model, QStringLiteral("r1"), black, white);
    addRectangle(f.model, QStringLiteral("r2"), black, white);
    addText(f.model, QStringLiteral("t"), black, white, white);
    addRectangle(f.model, QStringLiteral("r3"), black, white);
    // Both exposures cover the black background of r1, one through "*" and one by listing it. The
    // entry reports the first in the list, "All".
    f.model->externalizedColors = {
        exposure(QStringLiteral("All"), false, black, RectangleBackground, {QStringLiteral("*")}),
        exposure(QStringLiteral("Listed"), false, black, RectangleBackground,
                 {QStringLiteral("r1"), QStringLiteral("r2")})};
    WzSkinEditorColors colors(f.controller, f.model, {r1});
    // The scope is set before the exposures are handed over, and names the same element the
    // collection was built for.
    colors.scopeIds = {QStringLiteral("r1")};
    colors.setExternalizedColors(&f.model->externalizedColors);
    WzSkinColor *background = findColor(colors, RectangleBackground, black);
    QCOMPARE(background->exposedTitle, QStringLiteral("All"));

    colors.unexternalizeColor(background, QStringLiteral("All"));
    // Taking r1 out of "*" means spelling out the remaining elements. These are the other
    // rectangles, r2 and r3; the text is not among them because its background is another kind.
    QCOMPARE(f.model->externalizedColors.at(0)->subColors.at(0)->skinElements,
             (QStringList{QStringLiteral("r2"), QStringLiteral("r3")}));
    QVERIFY(!background->exposedHere);
    colors.unexternalizeColor(background, QStringLiteral("Listed"));
    QCOMPARE(f.model->externalizedColors.at(1)->subColors.at(0)->skinElements, QStringList{QStringLiteral("r2")});

    colors.restoreExternalizedColors();
    // Restoring has to bring back the contents of an exposure too, here the "*" that was replaced
    // by a list, and not just titles that were added or removed.
    QCOMPARE(f.model->externalizedColors.at(0)->subColors.at(0)->skinElements, QStringList{QStringLiteral("*")});
}

// The title is what the export's configuration refers to, so an empty or repeated one could not be
// matched to a single exposure. A refused rename returns false and leaves the old title in place.
void TestSkinColors::renameRefusesEmptyAndDuplicateTitles()
{
    ColorsFixture f;
    addRectangle(f.model, QStringLiteral("r"), black, white);
    f.model->externalizedColors = {
        exposure(QStringLiteral("A"), false, black, RectangleBackground, {QStringLiteral("r")}),
        exposure(QStringLiteral("B"), false, white, RectangleBorder, {QStringLiteral("r")})};
    WzSkinEditorColors colors(f.controller, f.model, {f.model->root()->children});
    colors.setExternalizedColors(&f.model->externalizedColors);
    QVERIFY(!colors.renameExternalizedColor(QStringLiteral("A"), QStringLiteral("")));
    QVERIFY(!colors.renameExternalizedColor(QStringLiteral("A"), QStringLiteral("B")));
    QCOMPARE(f.model->externalizedColors.at(0)->title, QStringLiteral("A"));
    QVERIFY(colors.renameExternalizedColor(QStringLiteral("A"), QStringLiteral("C")));
    QCOMPARE(f.model->externalizedColors.at(0)->title, QStringLiteral("C"));
    // The entries of the collection carry the title as well, and have to follow the rename so that
    // later calls with the new title find them.
    QCOMPARE(findColor(colors, RectangleBackground, black)->exposedTitle, QStringLiteral("C"));
}

// Exposing "Main" alters the skin without an undo step. Applying must then cover both in one step:
// the colours and the exposure list as it was before the edits, so that undo goes back to "Kept"
// alone.
void TestSkinColors::applyMovesExposuresInTheSameStep()
{
    ColorsFixture f;
    auto r = addRectangle(f.model, QStringLiteral("r"), black, white);
    f.model->externalizedColors = {
        exposure(QStringLiteral("Kept"), false, white, RectangleBorder, {QStringLiteral("r")})};
    WzSkinEditorColors colors(f.controller, f.model, {f.model->root()->children});
    colors.setExternalizedColors(&f.model->externalizedColors);
    WzSkinColor *background = findColor(colors, RectangleBackground, black);
    colors.externalizeColor(background, QStringLiteral("Main"), false);
    background->newColor = red;
    colors.colorizeElements();

    QCOMPARE(f.stack.count(), 1);
    QCOMPARE(r->backgroundColor.rgba(), red.rgba());
    QCOMPARE(f.model->externalizedColors.size(), 2);
    // The exposed colour moves from black to red along with the background. If it stayed black,
    // the exposure would no longer match anything in the skin.
    QCOMPARE(f.model->externalizedColors.at(1)->subColors.at(0)->color.rgba(), red.rgba());
    f.stack.undo();
    QCOMPARE(r->backgroundColor.rgba(), black.rgba());
    QCOMPARE(f.model->externalizedColors.size(), 1);
    QCOMPARE(f.model->externalizedColors.at(0)->title, QStringLiteral("Kept"));
    f.stack.redo();
    QCOMPARE(f.model->externalizedColors.size(), 2);
}

// The exposure covers two rectangles but just r1 is recoloured. One colour can no longer describe
// both, so it splits under the same title: r2 keeps the black entry and r1 moves to a new red one,
// and the export can still set both through "Main".
void TestSkinColors::applyWithSelectionSplitsExposures()
{
    ColorsFixture f;
    auto r1 = addRectangle(f.model, QStringLiteral("r1"), black, white);
    addRectangle(f.model, QStringLiteral("r2"), black, white);
    f.model->externalizedColors = {exposure(QStringLiteral("Main"), false, black, RectangleBackground,
                                            {QStringLiteral("r1"), QStringLiteral("r2")})};
    WzSkinEditorColors colors(f.controller, f.model, {r1});
    colors.scopeIds = {QStringLiteral("r1")};
    colors.setExternalizedColors(&f.model->externalizedColors);
    recolour(colors, RectangleBackground, black, red);
    colors.colorizeElements();
    const auto subs = f.model->externalizedColors.first()->subColors;
    QCOMPARE(subs.size(), 2);
    QCOMPARE(subs.at(0)->skinElements, QStringList{QStringLiteral("r2")});
    QCOMPARE(subs.at(0)->color.rgba(), black.rgba());
    QCOMPARE(subs.at(1)->skinElements, QStringList{QStringLiteral("r1")});
    QCOMPARE(subs.at(1)->color.rgba(), red.rgba());
}

QTEST_MAIN(TestSkinColors)
#include "tst_skincolors.moc"

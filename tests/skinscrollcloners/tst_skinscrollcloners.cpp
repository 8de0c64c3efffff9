/*
 * Checks the JavaScript and CSS that the skin writers produce for scroll areas, cloners, timers
 * and markers, by comparing generated lines with expected text. A test builds a small skin through
 * Fixture, sets fields on the elements directly and asks a writer for code. Event code comes in
 * two steps: eventCode() fills the writer's eventHandlerCode map, and the test then looks lines up
 * there by event name. Most checks look at text only; the last test writes a whole generated skin
 * to a file and lets node parse it. Expected strings include the exact tabs and quotes, so a
 * change of formatting in a writer shows up here as well.
 */
#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementmarker.h"
#include "skin/elements/skinelementrectangle.h"
#include "skin/elements/skinelementscrollarea.h"
#include "skin/elements/skinelementtimer.h"
#include "skin/script/javascriptskin.h"
#include "skin/script/writers/jsskinelementcloner.h"
#include "skin/script/writers/jsskinelementscrollarea.h"
#include "skin/skin.h"
#include "skin/skinelementaction.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <type_traits>

namespace {

// A skin whose root holds the elements the tests add.
struct Fixture
{
    // collectTemplates() runs here, before a test has added anything, so elements added later are
    // not part of that pass. scriptsPassSyntaxCheck() builds a second generator once its skin is
    // filled.
    Fixture()
        : skin(Skin::create())
    {
        // The generator already holds the skin at this point, because default member initialisers
        // run before the constructor body.
        generator.collectTemplates();
    }

    // Creates an element, hooks it into the tree and returns it with its concrete type, so a test
    // can set fields straight away. A null parent, the default, means the skin's root. The size
    // reaches only kinds derived from SkinElementResizable; for others it is ignored.
    template <typename Kind>
    QSharedPointer<Kind> add(const QString &jsId, const SkinElementSPtr &parent = {}, QSizeF size = {200, 150})
    {
        auto e = QSharedPointer<Kind>::create(skin);
        // The element gets its own shared pointer before it is attached to a parent.
        e->setSharedThis(e);
        (parent ? parent : skin->root())->appendChild(e);
        // One string serves both as script id and as element id. The script id shows up in the
        // expected code, "sa" as me._sa, and markers name their templates by the same string.
        e->setJsId(jsId);
        e->setId(jsId);
        // With if constexpr the two calls are not even instantiated for other kinds, so those need
        // no setWidth() or setHeight().
        if constexpr (std::is_base_of_v<SkinElementResizable, Kind>) {
            e->setWidth(size.width(), true);
            e->setHeight(size.height(), true);
        }
        return e;
    }

    // Wraps the raw pointer from the factory so that the writer is deleted with the returned
    // object. The writer works on the fixture's generator, which is why tests declare the Fixture
    // first and it outlives the writers. Each call makes a new writer with an eventHandlerCode map
    // of its own.
    std::unique_ptr<JsSkinElement> writer(const SkinElementSPtr &e)
    {
        return std::unique_ptr<JsSkinElement>(createJsSkinElement(generator.mainGenerator, e, false));
    }

    // Must stay declared above generator: members are initialised in declaration order, and the
    // generator's initialiser uses skin.
    SkinSPtr skin;
    // Only for the writers that need a generator with a skin.
    JavaScriptSkin generator{skin, QStringLiteral("images"), false};
};

// Looks for text anywhere inside a line. QStringList::contains(), used next to it in many tests,
// matches a whole line including its tabs, so the two are not interchangeable.
bool containsLine(const QStringList &lines, const QString &text)
{
    for (const QString &line : lines)
        if (line.contains(text))
            return true;
    return false;
}

// Counts lines, not occurrences: a line that holds the text twice adds one.
qsizetype countLines(const QStringList &lines, const QString &text)
{
    qsizetype n = 0;
    for (const QString &line : lines)
        n += line.contains(text) ? 1 : 0;
    return n;
}

// Every line of the writer's first line starting with from up to its closing "}" at
// the same depth.
QStringList function(const QStringList &lines, const QString &from)
{
    // The end is a line that is exactly "}", without a tab. Closers of nested blocks are indented
    // and so do not match, nor does "};" or "}, 500);". If a matching start has no such end, the
    // search goes on with later starts.
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(from))
            for (qsizetype j = i + 1; j < lines.size(); ++j)
                if (lines[j] == QLatin1String("}"))
                    return lines.mid(i, j - i + 1);
    // An empty list means nothing was found. It would satisfy a check that some text is absent, so
    // callers also check for a line that has to be present.
    return {};
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// fills a table, and the slot without that suffix then runs once for each row, so the two names
// have to stay in step.
class tst_SkinScrollCloners : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the other slots, so the vocabulary is filled before elements
    // are built and before marker() asks skinActionSourceKeys for the id of "click".
    void initTestCase() { fillSkinVocabulary(); }
    void scrollContentCss_data();
    void scrollContentCss();
    void scrollBars_data();
    void scrollBars();
    void scrollUpdate_data();
    void scrollUpdate();
    void scrollDragRelease();
    void clonerGrid_data();
    void clonerGrid();
    void clonerPagingAndMembers();
    void clonerAutoPosition();
    void clonerTagsAndData();
    void clonerEvents();
    void timer_data();
    void timer();
    void marker();
    void scriptsPassSyntaxCheck();
};

// Rows give the alignment and the two size units; the sizes themselves are fixed in
// scrollContentCss(). Column names and types must match the QFETCH lines there, since they are
// looked up by name at run time.
void tst_SkinScrollCloners::scrollContentCss_data()
{
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("widthUnit");
    QTest::addColumn<int>("heightUnit");
    // Each entry is "property=value", sorted by property. The test builds its list by walking a
    // QMap, which iterates in key order, so a new property has to be inserted at its alphabetical
    // place.
    QTest::addColumn<QStringList>("css");
    // inner size 100 x 80 in a 200 x 150 area with a 1 pixel border; unit 0 pixels, 2 rows, 4 raw CSS
    QTest::newRow("top left, pixels") << 0 << 0 << 0
                                      << QStringList{
                                             QStringLiteral("height=81px"),       QStringLiteral("left=0px"),
                                             QStringLiteral("overflow-x=hidden"), QStringLiteral("overflow-y=hidden"),
                                             QStringLiteral("position=absolute"), QStringLiteral("top=0px"),
                                             QStringLiteral("width=101px")};
    // Alignment 4 puts the content at 50% and pulls it back by half of the inner size: -50px from
    // 100 and -40px from 80. The margins use the plain inner size, while width and height are one
    // pixel larger, 101 and 81.
    QTest::newRow("centred") << 4 << 0 << 0
                             << QStringList{QStringLiteral("height=81px"),       QStringLiteral("left=50%"),
                                            QStringLiteral("margin-left=-50px"), QStringLiteral("margin-top=-40px"),
                                            QStringLiteral("overflow-x=hidden"), QStringLiteral("overflow-y=hidden"),
                                            QStringLiteral("position=absolute"), QStringLiteral("top=50%"),
                                            QStringLiteral("width=101px")};
    // A raw CSS width is passed on as text, so there is no number to halve. The content therefore
    // goes to left=0px with no margin-left, while the height, still in pixels, is centred as
    // before.
    QTest::newRow("centred, raw CSS width")
        << 4 << 4 << 0 << QStringList{QStringLiteral("height=81px"),       QStringLiteral("left=0px"),
                                      QStringLiteral("margin-top=-40px"),  QStringLiteral("overflow-x=hidden"),
                                      QStringLiteral("overflow-y=hidden"), QStringLiteral("position=absolute"),
                                      QStringLiteral("top=50%"),           QStringLiteral("width=120%")};
    // Alignment 8 uses bottom and right in place of top and left. The whole list is compared, so a
    // leftover top or left would fail the row.
    QTest::newRow("bottom right") << 8 << 0 << 0
                                  << QStringList{
                                         QStringLiteral("bottom=0px"),        QStringLiteral("height=81px"),
                                         QStringLiteral("overflow-x=hidden"), QStringLiteral("overflow-y=hidden"),
                                         QStringLiteral("position=absolute"), QStringLiteral("right=0px"),
                                         QStringLiteral("width=101px")};
    // Units 2 and 3 keep the inner size as it is, 100 and 80 without the extra pixel, and leave
    // the overflow visible in both directions.
    QTest::newRow("rows and columns measure like auto")
        << 0 << 2 << 3 << QStringList{QStringLiteral("height=80px"),        QStringLiteral("left=0px"),
                                      QStringLiteral("overflow-x=visible"), QStringLiteral("overflow-y=visible"),
                                      QStringLiteral("position=absolute"),  QStringLiteral("top=0px"),
                                      QStringLiteral("width=100px")};
}

// Compares the full set of content properties for one row, then repeats the query after widening
// the content. The area has the default 200 x 150 from Fixture::add().
void tst_SkinScrollCloners::scrollContentCss()
{
    QFETCH(int, alignment);
    QFETCH(int, widthUnit);
    QFETCH(int, heightUnit);
    QFETCH(QStringList, css);
    Fixture f;
    auto area = f.add<SkinElementScrollarea>(QStringLiteral("sa"));
    area->alignment = alignment;
    area->innerWidthUnit = widthUnit;
    area->innerHeightUnit = heightUnit;
    area->innerWidth = 100;
    area->innerHeight = 80;
    // Set in every row, so the rows with another width unit also show that this text is ignored
    // there.
    area->innerWidthCss = QStringLiteral("120%");
    area->setBorderWidth(1);
    auto w = f.writer(area);
    // The factory returns the base type, but contentCssProperties() is called on the scroll area
    // writer. The cast holds because the element handed to the factory is a SkinElementScrollarea.
    const QMap<QString, QString> map = static_cast<JsSkinElementScrollarea *>(w.get())->contentCssProperties();
    QStringList got;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        got << it.key() + QStringLiteral("=") + it.value();
    QCOMPARE(got, css);
    // An inner width equal to the area's is placed at the left whatever the alignment.
    area->innerWidth = 200;
    // The same writer is asked again, so it has to read innerWidth at each call and not keep the
    // first value. In the centred row left changes from 50% to 0px; in the bottom right row, which
    // had only right before, left now has to appear.
    if (widthUnit == 0)
        QCOMPARE(static_cast<JsSkinElementScrollarea *>(w.get())->contentCssProperties().value(QStringLiteral("left")),
                 QStringLiteral("0px"));
}

// Going by the row names, 0 is no bar, 1 a bar and 2 an automatic one. The test itself only tells
// zero from non-zero.
void tst_SkinScrollCloners::scrollBars_data()
{
    QTest::addColumn<int>("hor");
    QTest::addColumn<int>("vert");
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("horizontal yes") << 1 << 0;
    QTest::newRow("vertical auto") << 0 << 2;
    QTest::newRow("both auto") << 2 << 2;
}

// Checks which parts of the scroll bar code appear for a combination of bars. Most comparisons
// pass a condition as the expected value, so they demand the text when a bar is on and forbid it
// when it is off.
void tst_SkinScrollCloners::scrollBars()
{
    QFETCH(int, hor);
    QFETCH(int, vert);
    Fixture f;
    auto area = f.add<SkinElementScrollarea>(QStringLiteral("sa"));
    area->horScrollbar = hor;
    area->vertScrollbar = vert;
    area->scrollbarsWidth = 12;
    auto w = f.writer(area);
    const QStringList lines = w->createElementCode();
    QCOMPARE(containsLine(lines, QStringLiteral("me._sa__horScrollBg = document.createElement('div');")), hor != 0);
    QCOMPARE(containsLine(lines, QStringLiteral("me._sa__vertScrollBg = document.createElement('div');")), vert != 0);
    // One bar is enough for the corner element to be created, although it lies between two.
    QCOMPARE(containsLine(lines, QStringLiteral("me._sa__cornerBg")), hor != 0 || vert != 0);
    // Each bar brings its own wheel listener: two for "both auto", one for a single bar, none
    // without bars.
    QCOMPARE(countLines(lines, QStringLiteral("el.addEventListener('wheel'")), qsizetype((hor != 0) + (vert != 0)));
    QCOMPARE(containsLine(lines, QStringLiteral("Math.sign(e.deltaY)")), vert != 0);
    // the scroll functions are there in every case; without bars the list ends with the drag handlers
    QVERIFY(containsLine(lines, QStringLiteral("me._sa.wzScrollByYSmooth = function(diffY) {")));
    if (hor == 0 && vert == 0)
        QCOMPARE(lines.last(), QStringLiteral("}"));
    // The numbers in the style come from this test: 12px is scrollbarsWidth and 150px the default
    // height of the area.
    if (vert != 0) {
        QVERIFY(lines.contains(QStringLiteral(
            "elVertScrollBg.setAttribute('style', 'position: absolute; right: 0px; top: 0px; visibility: hidden; "
            "width: 12px; height: 150px; background-color: rgba(128,128,128,1); pointer-events: auto;');")));
        QVERIFY(lines.contains(QStringLiteral("\tif ((t[0].clientY - rect.top) < me._sa.wzScrollPosY) {")));
        QVERIFY(lines.contains(QStringLiteral("\t\t\tme._sa.wzDragInertiaY *= 0.65;")));
    }
    // Reset code and outer overflow do not depend on the bars, so these two checks hold for each
    // row. The outer element clips its content even when no bar is shown.
    QCOMPARE(w->resetCode(), QStringList{QStringLiteral("me._sa.wzUpdatePosition();")});
    QCOMPARE(w->cssProperties().value(QStringLiteral("overflow")), QStringLiteral("hidden"));
}

// The two lists are matched differently in scrollUpdate(): entries of expected must equal a whole
// line, tabs included, while entries of absent must not occur even as part of a line.
void tst_SkinScrollCloners::scrollUpdate_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("hor");
    QTest::addColumn<int>("vert");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("absent");
    // Unit 5 measures the children, from the smallest to the largest coordinate. With both bars
    // on, the horizontal test also subtracts the width of the vertical bar: content that fits the
    // full width may stop fitting once that bar takes its share.
    QTest::newRow("auto, both bars")
        << 5 << 0 << 2 << 2
        << QStringList{QStringLiteral("\tvar contentWidth = maxX - minX;"),
                       QStringLiteral("\tif (contentWidth > Math.ceil(offsetWidthWithScale)) {"),
                       QStringLiteral("\t\tif (!me._sa.wzHorScrollVisible && (contentWidth > offsetWidthWithScale - "
                                      "me._sa__vertScrollBg.getBoundingClientRect().width)) {"),
                       QStringLiteral("\t\tme._sa__content.style.left = this.wzContentLeftOffset + 'px';")}
        << QStringList{};
    // The inner size of 50 turns into the factor 0.5 of the area's client width. With one bar the
    // update code must not mention the other bar or the corner, though scrollBars() shows that the
    // corner element is created even then.
    QTest::newRow("percent, centred, horizontal only")
        << 1 << 4 << 1 << 0
        << QStringList{QStringLiteral("\tvar contentWidth = me._sa.clientWidth * 0.5;"),
                       QStringLiteral("\t\tthis.wzContent.style.left = '50%';")}
        << QStringList{QStringLiteral("__vertScrollBg"), QStringLiteral("__cornerBg"),
                       QStringLiteral("\t\tme._sa__content.style.left = this.wzContentLeftOffset + 'px';")};
    // The CSS text is assigned to the content first and the resulting clientWidth read back,
    // because the script cannot work out a calc() expression itself. The order of these lines
    // therefore matters in the generated code.
    QTest::newRow("raw CSS, vertical only")
        << 4 << 0 << 0 << 1
        << QStringList{QStringLiteral("\tthis.wzContent.style.width = 'calc(100% + 5px)';"),
                       QStringLiteral("\tvar contentWidth = this.wzContent.clientWidth;"),
                       QStringLiteral("\tthis.wzContent.style.left = this.wzContentLeftOffset + 'px';")}
        << QStringList{QStringLiteral("__horScrollBg")};
    // The rows and columns units do not use the inner size of 50. They fall back to the measured
    // extent, as the automatic unit does; this row checks the width and the next one the height.
    QTest::newRow("rows: measured") << 2 << 0 << 2 << 2
                                    << QStringList{QStringLiteral("\tvar contentWidth = maxX - minX;")}
                                    << QStringList{};
    QTest::newRow("columns: measured") << 3 << 0 << 2 << 2
                                       << QStringList{QStringLiteral("\tvar contentHeight = maxY - minY;")}
                                       << QStringList{};
}

// Looks at the code attached to the sizechanged event. One unit, size and CSS text is used for
// both directions, so a row exercises width and height alike.
void tst_SkinScrollCloners::scrollUpdate()
{
    QFETCH(int, unit);
    QFETCH(int, alignment);
    QFETCH(int, hor);
    QFETCH(int, vert);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);
    Fixture f;
    auto area = f.add<SkinElementScrollarea>(QStringLiteral("sa"));
    area->innerWidthUnit = area->innerHeightUnit = unit;
    area->innerWidth = area->innerHeight = 50;
    area->innerWidthCss = area->innerHeightCss = QStringLiteral("calc(100% + 5px)");
    area->alignment = alignment;
    area->horScrollbar = hor;
    area->vertScrollbar = vert;
    auto w = f.writer(area);
    // Must run before the lookup below, since it fills eventHandlerCode. For a missing key value()
    // returns an empty list, and first() and last() require a list with entries.
    w->eventCode();
    const QStringList block = w->eventHandlerCode.value(QStringLiteral("sizechanged"));
    QCOMPARE(block.first(), QStringLiteral("{"));
    QCOMPARE(block.last(), QStringLiteral("}"));
    // both sizes are declared before they are used, whatever the unit
    QCOMPARE(countLines(block, QStringLiteral("var contentWidth =")), qsizetype(1));
    QCOMPARE(countLines(block, QStringLiteral("var contentHeight =")), qsizetype(1));
    // QVERIFY2 prints the line in question, because the row name alone would not tell which entry
    // of the list failed.
    for (const QString &line : expected)
        QVERIFY2(block.contains(line), qPrintable(line));
    for (const QString &text : absent)
        QVERIFY2(!containsLine(block, text), qPrintable(text));
}

// Takes the drag code directly from contentDragCode(), which appends to the list it is given, and
// cuts out the press and release handlers with function() so that each line is checked in the
// right one.
void tst_SkinScrollCloners::scrollDragRelease()
{
    Fixture f;
    auto w = f.writer(f.add<SkinElementScrollarea>(QStringLiteral("sa")));
    QStringList lines;
    static_cast<JsSkinElementScrollarea *>(w.get())->contentDragCode(lines);
    const QStringList end = function(lines, QStringLiteral("me._sa__content.mousetouchend"));
    const QStringList start = function(lines, QStringLiteral("me._sa__content.mousetouchstart"));
    // a release anywhere ends the drag; the one over the content takes the document's away
    QVERIFY(start.contains(QStringLiteral("\tdocument.addEventListener('mouseup', me._sa__content.mousetouchend);")));
    // The browser removes a listener only if event name and function are the same as when it was
    // added. Both lines therefore have to name mouseup and me._sa__content.mousetouchend.
    QVERIFY(end.contains(QStringLiteral("\tdocument.removeEventListener('mouseup', me._sa__content.mousetouchend);")));
    QVERIFY(end.contains(QStringLiteral("\tme._sa__content.onmousemove = null;")));
    // The dragging flag stays set for 100 ms after the release and is then cleared by the timeout.
    QVERIFY(end.contains(QStringLiteral("\tsetTimeout(function() { me._sa.wzIsDragging = false; }, 100);")));
}

// Each grid lists the consecutive lines that work out how many columns or rows fit. They start
// from 0 and end with a lower bound of 1, so a result below one, or no calculation at all, still
// gives one column or row.
void tst_SkinScrollCloners::clonerGrid_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QStringList>("grid");
    // Shared by the percent and single row cases. If the cloner sits in a wzskin_subelement
    // wrapper, the expression goes one level further up; there a scroll area supplies
    // wzAvailableWidth and another element its clientWidth.
    const QString parentWidth =
        QStringLiteral("\tvar parentWidth = me._c.parentNode.classList.contains('wzskin_subelement') ? "
                       "(me._c.parentNode.parentNode.classList.contains('wzskin_scrollarea') ? "
                       "me._c.parentNode.parentNode.wzAvailableWidth : "
                       "me._c.parentNode.parentNode.clientWidth) : me._c.parentNode.clientWidth;");
    QTest::newRow("vertical, columns") << 1 << 3
                                       << QStringList{QStringLiteral("\tvar curNumCols = 0;"),
                                                      QStringLiteral("\tcurNumCols = me._c.wzNumRepeat;"),
                                                      QStringLiteral("\tif (curNumCols < 1) curNumCols = 1;")};
    // In pixels the repeat value is a width to be filled, so it is divided by the width of one
    // clone: 500 with clones 100 wide gives 5. Unlike the percent case, the result is not rounded
    // down in these lines.
    QTest::newRow("vertical, pixels") << 1 << 0
                                      << QStringList{
                                             QStringLiteral("\tvar curNumCols = 0;"),
                                             QStringLiteral("\tcurNumCols = me._c.wzNumRepeat / me._c.offsetWidth;"),
                                             QStringLiteral("\tif (curNumCols < 1) curNumCols = 1;")};
    // Here the repeat value is not used at all. The count stays 0 until the last line raises it to
    // 1.
    QTest::newRow("vertical, auto") << 1 << 5
                                    << QStringList{QStringLiteral("\tvar curNumCols = 0;"),
                                                   QStringLiteral("\tif (curNumCols < 1) curNumCols = 1;")};
    // Example: a parent 400 wide, offsetLeft 0, a repeat of 50 and clones 90 wide give floor(400 *
    // 50 / 100 / 90) = floor(2.22) = 2 columns. The line before it replaces a parent width of 0
    // with that of the next element up.
    QTest::newRow("vertical, percent")
        << 1 << 1
        << QStringList{QStringLiteral("\tvar curNumCols = 0;"), parentWidth,
                       QStringLiteral("\tif (parentWidth == 0) parentWidth = me._c.parentNode.parentNode.clientWidth;"),
                       QStringLiteral(
                           "\tcurNumCols = Math.floor(((parentWidth - me._c.offsetLeft) * me._c.wzNumRepeat / 100.0) / "
                           "me._c.offsetWidth);"),
                       QStringLiteral("\tif (curNumCols < 1) curNumCols = 1;")};
    // Direction 2 takes the percent formula although the unit is 2, which would otherwise mean
    // rows. The unit is thus overridden; clonerPagingAndMembers() shows that the repeat value is
    // replaced too.
    QTest::newRow("single row")
        << 2 << 2
        << QStringList{QStringLiteral("\tvar curNumCols = 0;"), parentWidth,
                       QStringLiteral("\tif (parentWidth == 0) parentWidth = me._c.parentNode.parentNode.clientWidth;"),
                       QStringLiteral("\tcurNumCols = Math.floor(((parentWidth - me._c.offsetLeft) * "
                                      "me._c.wzNumRepeat / 100.0) / me._c.offsetWidth);"),
                       QStringLiteral("\tif (curNumCols < 1) curNumCols = 1;")};
    QTest::newRow("horizontal, rows") << 0 << 2
                                      << QStringList{QStringLiteral("\tvar curNumRows = 0;"),
                                                     QStringLiteral("\tcurNumRows = me._c.wzNumRepeat;"),
                                                     QStringLiteral("\tif (curNumRows < 1) curNumRows = 1;")};
    // Columns make no sense as a count of rows, so the unit contributes nothing and the lower
    // bound decides.
    QTest::newRow("horizontal, columns") << 0 << 3
                                         << QStringList{QStringLiteral("\tvar curNumRows = 0;"),
                                                        QStringLiteral("\tif (curNumRows < 1) curNumRows = 1;")};
    // The same division as for vertical pixels, but by the height of a clone, because here rows
    // are counted.
    QTest::newRow("horizontal, pixels") << 0 << 0
                                        << QStringList{
                                               QStringLiteral("\tvar curNumRows = 0;"),
                                               QStringLiteral("\tcurNumRows = me._c.wzNumRepeat / me._c.offsetHeight;"),
                                               QStringLiteral("\tif (curNumRows < 1) curNumRows = 1;")};
}

// Finds the start of the update code and compares the lines that follow with the row's grid.
void tst_SkinScrollCloners::clonerGrid()
{
    QFETCH(int, direction);
    QFETCH(int, unit);
    QFETCH(QStringList, grid);
    Fixture f;
    auto c = f.add<SkinElementCloner>(QStringLiteral("c"));
    c->clonerDirection = direction;
    c->clonerRepeatUnit = unit;
    c->clonerSource = 0;
    const QStringList lines = f.writer(c)->createElementCode();
    const qsizetype at = lines.indexOf(QStringLiteral("\tvar el=me._c;"));
    // indexOf() gives -1 when the line is missing. That has to be caught here, or the comparison
    // below would start at the top of the list.
    QVERIFY(at > 0);
    // Only as many lines as the grid holds are compared, so code after the lower bound can change
    // without touching this test.
    QCOMPARE(lines.mid(at + 1, grid.size()), grid);
}

// Covers the members written for a cloner and the paging functions, with three cloners in one
// skin: a single row, a single column and a grid that does not page. Each has its own id, so the
// expected lines also show that a cloner refers to itself.
void tst_SkinScrollCloners::clonerPagingAndMembers()
{
    Fixture f;
    auto row = f.add<SkinElementCloner>(QStringLiteral("c"));
    row->clonerDirection = 2;
    row->clonerRepeat = 3;
    row->permeable = false;
    const QStringList lines = f.writer(row)->createElementCode();
    // With permeable set to false this line is written, and the repeat members follow directly
    // after it. That makes it the anchor for the comparison below.
    const qsizetype base = lines.indexOf(QStringLiteral("el.wzPermeable=false;"));
    QVERIFY(base > 0);
    // The repeat of 3 set above does not appear. A single row gets 100, which the percent formula
    // reads as the full available width.
    QCOMPARE(lines.mid(base + 1, 2),
             QStringList({QStringLiteral("el.wzNumRepeat = 100;"), QStringLiteral("el.wzNumRows = 0;")}));
    // a step forward is taken only while a further page holds items; the variables agree
    QVERIFY(lines.contains(QStringLiteral("\tif (me._c.wzCloneOffset + me._c.wzNumCols < me._c.wzNumFilterPassed) {")));
    QVERIFY(lines.contains(QStringLiteral(
        "\tplayer.setVariableValue('c_hasUp', me._c.wzCloneOffset + me._c.wzNumCols < me._c.wzNumFilterPassed);")));
    // Keeps the offset from going below zero, for instance when a step back is larger than the
    // current offset.
    QVERIFY(lines.contains(QStringLiteral("\t\tme._c.wzCloneOffset = Math.max(me._c.wzCloneOffset, 0);")));

    auto column = f.add<SkinElementCloner>(QStringLiteral("d"));
    column->clonerDirection = 3;
    column->clonerCenter = true;
    column->clonerSource = 3;
    const QStringList col = f.writer(column)->createElementCode();
    // A column pages by rows. With 4 rows and 10 items that passed the filter the offset goes 0,
    // 4, 8; at 8 the test 8 + 4 < 10 fails, so there is no further step and d_hasUp turns false.
    QVERIFY(col.contains(QStringLiteral("\t\tme._d.wzCloneOffset += me._d.wzNumRows;")));
    QVERIFY(col.contains(QStringLiteral(
        "\tplayer.setVariableValue('d_hasUp', me._d.wzCloneOffset + me._d.wzNumRows < me._d.wzNumFilterPassed);")));
    // The two literals make this condition false in the browser for this cloner, whatever the row
    // counts are.
    QVERIFY(col.contains(QStringLiteral("\tif ((el.wzNumRows == curNumRows) && false && false) {")));
    QVERIFY(col.contains(QStringLiteral("\tvar numNodes = pointHotspots.length;")));
    // A filter that was not set is still written, as an empty string literal, so the member exists
    // in the script.
    QVERIFY(col.contains(QStringLiteral("el.wzFilterHsSkinId = \"\";")));

    auto grid = f.add<SkinElementCloner>(QStringLiteral("g"));
    grid->clonerDirection = 0;
    // 2.5 is exact in binary floating point, so its text has no rounding digits and can be
    // compared literally.
    grid->clonerRepeat = 2.5f;
    grid->permeable = true;
    const QStringList g = f.writer(grid)->createElementCode();
    QVERIFY(g.contains(QStringLiteral("el.wzNumRepeat = 2.5;")));
    // A grid has no step functions, and permeable is written only when it is false; true leaves no
    // trace in the code.
    QVERIFY(!containsLine(g, QStringLiteral("wzGoUp")) && !containsLine(g, QStringLiteral("wzPermeable")));
    QCOMPARE(f.writer(grid)->updateCode(), QStringList{QStringLiteral("me._g.wzUpdate();")});
    QCOMPARE(f.writer(grid)->cssProperties().value(QStringLiteral("overflow")), QStringLiteral("visible"));

    // without the generator's skin nothing is written
    JsSkinElementCloner orphan(nullptr, grid);
    QVERIFY(orphan.createElementCode().isEmpty());
}

// Checks the positioning function of automatically sized cloners, first vertical without a
// transition, then horizontal with one. A new writer is made after the options change.
void tst_SkinScrollCloners::clonerAutoPosition()
{
    Fixture f;
    auto c = f.add<SkinElementCloner>(QStringLiteral("c"));
    c->clonerDirection = 1;
    c->clonerAutoSize = true;
    QStringList lines = f.writer(c)->createElementCode();
    // Clones start with no height and rows are sized by scrollHeight, which reports the height of
    // the content even when the box itself is zero. In the horizontal case below the width plays
    // that part.
    QVERIFY(lines.contains(QStringLiteral("\t\tinst.__div.style['height'] = '0px';")));
    QVERIFY(lines.contains(QStringLiteral("\tme._c.wzAutoPosition(true);")));
    QStringList fn = function(lines, QStringLiteral("el.wzAutoPosition"));
    QVERIFY(fn.contains(
        QStringLiteral("\t\t\t\trowMaxHeight = Math.max(rowMaxHeight, me._c.childNodes[currElement].scrollHeight);")));
    // Without a transition the function has no separate path for the first run and no delayed
    // step.
    QVERIFY(!containsLine(fn, QStringLiteral("if (!init)")) && !containsLine(fn, QStringLiteral("setTimeout")));

    c->clonerDirection = 0;
    c->clonerTransition = true;
    c->clonerTransitionTime = 0.5;
    lines = f.writer(c)->createElementCode();
    fn = function(lines, QStringLiteral("el.wzAutoPosition"));
    QVERIFY(lines.contains(QStringLiteral("\t\tinst.__div.style['width'] = '0px';")));
    // The time is given in seconds, as CSS expects. The value 0.5 is inserted as a number and
    // joined to the unit by the script.
    QVERIFY(fn.contains(QStringLiteral(
        "\t\t\t\t\t\tme._c.childNodes[currElement].style.transition = 'left ' + 0.5 + 's, width ' + 0.5 + 's';")));
    QVERIFY(fn.contains(QStringLiteral("\t\t\t\tme._c.childNodes[currElement].style.overflow = 'hidden';")));
    // function() ends with the closing "}", so the last but one line is the end of the timeout. It
    // waits 500 ms, the transition time of 0.5 s in milliseconds.
    QCOMPARE(fn.at(fn.size() - 2), QStringLiteral("\t}, 500);"));
}

// Three nested cloners show how tags are gathered from the enclosing ones, and how filter tags and
// titles are written as data.
void tst_SkinScrollCloners::clonerTagsAndData()
{
    Fixture f;
    auto outer = f.add<SkinElementCloner>(QStringLiteral("outer"));
    auto middle = f.add<SkinElementCloner>(QStringLiteral("middle"), outer);
    auto inner = f.add<SkinElementCloner>(QStringLiteral("inner"), middle);
    inner->clonerSource = 1;
    inner->setClonerFilterTags({QStringLiteral("red"), QStringLiteral("blue")});
    // The first bar ends the tag and the second ends the title; what follows is the description,
    // so the third bar stays in it as "x|y". An entry without a bar, such as "b", is used as tag
    // and title, with an empty description. Quotes are escaped for the script.
    inner->setClonerTitles({QStringLiteral("a|Say \"hi\"|x|y"), QStringLiteral("b")});
    inner->clonerInvertOrder = true;
    inner->clonerSkipEmpty = false;
    QStringList lines = f.writer(inner)->createElementCode();
    const qsizetype at = lines.indexOf(QStringLiteral("\t};"));
    // The chain goes from the nearest cloner outwards, adding one parentScope per level: middle
    // first, then outer. For each level the tag of the current clone comes before the cloner's own
    // filter. The element's own tag is added last and the result is sorted.
    QCOMPARE(
        lines.mid(at + 1, 6),
        QStringList({QStringLiteral("\tif (parentScope.wzTag) filter.push(parentScope.wzTag);"),
                     QStringLiteral("\tfilter=filter.concat(parentScope._middle.wzFilter);"),
                     QStringLiteral("\tif (parentScope.parentScope.wzTag) filter.push(parentScope.parentScope.wzTag);"),
                     QStringLiteral("\tfilter=filter.concat(parentScope.parentScope._outer.wzFilter);"),
                     QStringLiteral("\tif (me.wzTag) filter.push(me.wzTag);"),
                     QStringLiteral("\tfilter=filter.sort();")}));
    QVERIFY(!containsLine(lines, QStringLiteral("if (cItem.nodecount == 0) continue;")));
    // The last occurrence is taken because the data block ends the list. mid() without a length
    // runs to the end, so the comparison also fails if anything is written after the block.
    const qsizetype data = lines.lastIndexOf(QStringLiteral("el.wzFilter = [];"));
    QCOMPARE(lines.mid(data),
             QStringList({QStringLiteral("el.wzFilter = [];"), QStringLiteral("el.wzFilter[0] = \"red\";"),
                          QStringLiteral("el.wzFilter[1] = \"blue\";"), QStringLiteral("el.wzTagTable = ["),
                          QStringLiteral("\t{tag:\"a\",title:\"Say \\\"hi\\\"\",description:\"x|y\"},"),
                          QStringLiteral("\t{tag:\"b\",title:\"b\",description:\"\"},"), QStringLiteral("\t];"),
                          QStringLiteral("\tel.wzTagTable = el.wzTagTable.reverse();")}));

    // a cloner that does not inherit breaks the chain above it
    middle->clonerInheritTags = false;
    lines = f.writer(inner)->createElementCode();
    // The flag on middle cuts off what lies above it, not its own filter, which the inner cloner
    // still takes over.
    QVERIFY(containsLine(lines, QStringLiteral("parentScope._middle.wzFilter")));
    QVERIFY(!containsLine(lines, QStringLiteral("parentScope.parentScope._outer.wzFilter")));
}

// Checks the handlers for resizing, loading and node changes, and that the last one depends on
// clonerScrollToView.
void tst_SkinScrollCloners::clonerEvents()
{
    Fixture f;
    auto c = f.add<SkinElementCloner>(QStringLiteral("c"));
    c->clonerSource = 2;
    c->clonerInvertOrder = true;
    c->widthUnit = 1;
    // The expected text below takes the number from storedWidth() instead of repeating 50, so it
    // follows whatever form setWidth() stores.
    c->setWidth(50, false);
    auto w = f.writer(c);
    w->eventCode();
    // A percent width is worked out again from the parent on each resize: a stored 50 in a parent
    // 400 wide gives 200. The update comes last, so it already sees the new wzWidth.
    QCOMPARE(w->eventHandlerCode.value(QStringLiteral("sizechanged")),
             QStringList({QStringLiteral("var pw = this.parentNode.clientWidth;"),
                          QStringLiteral("this.wzWidth = (pw*%1)/100.0;").arg(c->storedWidth()),
                          QStringLiteral("me._c.wzUpdate();")}));
    // Source 2 takes its items from the project translations. They are fetched, reversed for the
    // inverted order and only then shown, so the update has to remain the last line.
    QCOMPARE(w->eventHandlerCode.value(QStringLiteral("configloaded")),
             QStringList({QStringLiteral("me._c.wzTranslations = player.getProjectTranslations();"),
                          QStringLiteral("me._c.wzTranslations = me._c.wzTranslations.reverse();"),
                          QStringLiteral("me._c.wzUpdate();")}));
    // The event name starts with the element's id. value(4) yields an empty string if the handler
    // is shorter, so the comparison fails instead of reading past the end.
    QCOMPARE(w->eventHandlerCode.value(QStringLiteral("c_changenode")).value(4),
             QStringLiteral("        var childOffX = child.offsetLeft;"));
    c->clonerScrollToView = false;
    // A second writer is needed because the first one already has the handler in its map.
    auto quiet = f.writer(c);
    quiet->eventCode();
    QVERIFY(!quiet->eventHandlerCode.contains(QStringLiteral("c_changenode")));
}

// Rows list the last lines of the creation code, the reset code and the rule that decides whether
// the timer is active.
void tst_SkinScrollCloners::timer_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("repeat");
    QTest::addColumn<bool>("permeable");
    QTest::addColumn<QStringList>("created");
    QTest::addColumn<QStringList>("reset");
    QTest::addColumn<QString>("rule");
    // Active until the timeout has passed since the timestamp, the end included: started at 1000
    // with a timeout of 2000, it is active up to and including 3000.
    const QString oneShot = QStringLiteral("\treturn (me._t.wzTimestamp + me._t.wzTimeout) >= skin.wzCurrentTime;");
    // This type is created with a timeout of 3600000. The element's own 2000 and a fresh timestamp
    // come only with the reset code, which the other types leave empty.
    QTest::newRow("loaded") << 0 << 0 << true
                            << QStringList{QStringLiteral("el.wzTimestamp=skin.wzCurrentTime;"),
                                           QStringLiteral("el.wzLastIsActive=false;"),
                                           QStringLiteral("el.wzTimeout=3600000;")}
                            << QStringList{QStringLiteral("me._t.wzTimestamp=skin.wzCurrentTime;"),
                                           QStringLiteral("me._t.wzTimeout=2000;")}
                            << oneShot;
    // A repeating timer alternates by whole periods and is active in the even ones. Started at
    // 1000 with a timeout of 2000: at 2500 the quotient is 0 and it is active, at 3500 it is 1 and
    // inactive, at 5500 it is 2 and active again. A timestamp of 0 counts as not started.
    QTest::newRow("init, toggle") << 1 << 1 << true
                                  << QStringList{QStringLiteral("el.wzTimestamp=skin.wzCurrentTime;"),
                                                 QStringLiteral("el.wzLastIsActive=true;"),
                                                 QStringLiteral("el.wzTimeout=2000;")}
                                  << QStringList{}
                                  << "\treturn (me._t.wzTimestamp==0 ? false : (Math.floor((skin.wzCurrentTime - "
                                     "me._t.wzTimestamp) / me._t.wzTimeout) % 2 == 0));";
    // Starts with a timestamp of 0 where the first two types take the current time. The extra
    // wzPermeable line is expected directly before the timer members.
    QTest::newRow("inactive player, not permeable")
        << 2 << 0 << false
        << QStringList{QStringLiteral("el.wzPermeable=false;"), QStringLiteral("el.wzTimestamp=0;"),
                       QStringLiteral("el.wzLastIsActive=false;"), QStringLiteral("el.wzTimeout=2000;")}
        << QStringList{} << oneShot;
    QTest::newRow("manual") << 3 << 0 << true
                            << QStringList{QStringLiteral("el.wzTimestamp=0;"),
                                           QStringLiteral("el.wzLastIsActive=false;"),
                                           QStringLiteral("el.wzTimeout=2000;")}
                            << QStringList{} << oneShot;
}

void tst_SkinScrollCloners::timer()
{
    QFETCH(int, type);
    QFETCH(int, repeat);
    QFETCH(bool, permeable);
    QFETCH(QStringList, created);
    QFETCH(QStringList, reset);
    QFETCH(QString, rule);
    Fixture f;
    auto t = f.add<SkinElementTimer>(QStringLiteral("t"));
    t->timerType = type;
    t->timerRepeat = repeat;
    t->timeout = 2000;
    t->permeable = permeable;
    auto w = f.writer(t);
    const QStringList lines = w->createElementCode();
    // Only the tail is compared. The lines written before it are left out, so this test is bound
    // to the timer's own members.
    QCOMPARE(lines.mid(lines.size() - created.size()), created);
    QCOMPARE(w->resetCode(), reset);
    QCOMPARE(w->isActiveCode(),
             QStringList({QStringLiteral("me._t.wzIsActive=function() {"), rule, QStringLiteral("}")}));
    // Must leave the map empty: a change of the active state adds no event handler for a timer
    // without actions.
    w->activeChangeCode();
    QVERIFY(w->eventHandlerCode.isEmpty());
}

// Follows a marker with two templates through its creation, click and initialisation code, then a
// marker with its own click action and no usable template, and last one without a node.
void tst_SkinScrollCloners::marker()
{
    Fixture f;
    // The odd size pins down the rounding: half of 41 is 20.5, and the copy is expected at -20px
    // in both directions. The border is set to 0 further down, so it cannot shift the result.
    auto normal = f.add<SkinElementRectangle>(QStringLiteral("dot"), {}, {41, 41});
    normal->setAnchor(4);
    normal->setBorderWidth(0);
    auto active = f.add<SkinElementRectangle>(QStringLiteral("ring"), {}, {30, 30});
    auto m = f.add<SkinElementMarker>(QStringLiteral("m"));
    // The id is written to the script with its braces, both as wzMarkerNodeId and in the call to
    // openNext().
    m->setNodeId(QStringLiteral("{lobby}"));
    m->setNormalCloneId(QStringLiteral("dot"));
    m->setActiveCloneId(QStringLiteral("ring"));
    auto w = f.writer(m);
    QCOMPARE(w->createElementCode().mid(w->createElementCode().size() - 3),
             QStringList({QStringLiteral("el.wzMarkerNodeId='{lobby}';"), QStringLiteral("el.wzMarkerInstances = [];"),
                          QStringLiteral("nodeMarker.push(el);")}));
    w->eventCode();
    // Without a click action of its own, the marker opens its node. The second marker below has
    // one and must not get this default.
    QCOMPARE(w->eventHandlerCode.value(QStringLiteral("click")),
             QStringList{QStringLiteral("player.openNext('{lobby}');")});
    const QStringList init = w->initCode();
    // The order matters in the script: the copy has to exist before its parts are stored,
    // positioned and added to the marker. It starts as inherit while the active copy starts
    // hidden, so the normal one shows first.
    QCOMPARE(init.mid(0, 8),
             QStringList({QStringLiteral("var clonedNormalElement = new SkinElement_dot_Class(this,me._m);"),
                          QStringLiteral("me._m__normal = clonedNormalElement._dot;"),
                          QStringLiteral("me._m__normalInst = clonedNormalElement;"),
                          QStringLiteral("me._m__normal.style.visibility='inherit';"),
                          QStringLiteral("me._m__normal.style.left='-20px';"),
                          QStringLiteral("me._m__normal.style.top='-20px';"),
                          QStringLiteral("me._m.wzMarkerNormal=me._m__normal;"),
                          QStringLiteral("me._m.wzMarkerInstances.push(clonedNormalElement);")}));
    QVERIFY(init.contains(QStringLiteral("me._m__active.style.visibility='hidden';")));
    QVERIFY(init.contains(QStringLiteral("me._m__active.style.left='0px';")));
    // the normal copy is inserted last, so it ends up first
    QVERIFY(init.indexOf(QStringLiteral("\tme._m.insertBefore(me._m__normal,me._m.firstChild);"))
            > init.indexOf(QStringLiteral("\tme._m.insertBefore(me._m__active,me._m.firstChild);")));

    // a click action of its own, a tag, and templates that name nothing
    auto tag = f.add<SkinElementMarker>(QStringLiteral("t"));
    tag->setNodeId(QStringLiteral("outdoor"));
    // No element has this id, and the active template is not set at all. Both cases must lead to
    // the same null entries.
    tag->setNormalCloneId(QStringLiteral("nothing"));
    auto click = SkinElementActionSPtr::create(tag);
    click->source = skinActionSourceKeys.id(QStringLiteral("click"));
    tag->actions << click;
    auto tw = f.writer(tag);
    tw->eventCode();
    QVERIFY(!tw->eventHandlerCode.contains(QStringLiteral("click")));
    // A missing template still pushes null, so the normal copy keeps index 0 and the active one
    // index 1. The marker's own children follow from index 2.
    QCOMPARE(tw->initCode(),
             QStringList(
                 {QStringLiteral("me._t.wzMarkerNormal=null;"), QStringLiteral("me._t.wzMarkerInstances.push(null);"),
                  QStringLiteral("me._t.wzMarkerActive=null;"), QStringLiteral("me._t.wzMarkerInstances.push(null);"),
                  QStringLiteral("for (var i = 0; i < me._t.childNodes.length; i++) {"),
                  QStringLiteral("\tme._t.wzMarkerInstances.push(me._t.childNodes[i]);"), QStringLiteral("}")}));
    QCOMPARE(tw->isActiveCode(),
             QStringList({QStringLiteral("me._t.wzIsActive=function() {"),
                          QStringLiteral("\treturn this.wzIsMarkerActive==true;"), QStringLiteral("}")}));
    // Drops the first and the last character, so "{lobby}" becomes "lobby". The string must
    // therefore carry its braces when it gets here.
    QCOMPARE(tw->elementNodeIdCode().value(3), QStringLiteral("\t\treturn hs.substr(1, hs.length - 2);"));
    // With no node id there is nothing to open, so no click handler may be written either.
    auto empty = f.add<SkinElementMarker>(QStringLiteral("e"));
    auto ew = f.writer(empty);
    ew->eventCode();
    QVERIFY(ew->eventHandlerCode.isEmpty());
}

// Builds one large skin with many combinations of options and awkward texts, generates the
// complete script and has node parse it. This catches broken quoting or braces that the line
// comparisons above do not see; the script is not run.
void tst_SkinScrollCloners::scriptsPassSyntaxCheck()
{
    // Searches the executable path. Without node the test is skipped, not failed.
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty())
        QSKIP("node is not installed");
    Fixture f;
    // scroll areas with every bar mode, unit and alignment
    int n = 0;
    // 3 x 3 x 6 gives 54 areas. The counter n goes on through the cloners and timers below, so the
    // numbered ids do not repeat within a kind.
    for (int hor : {0, 1, 2})
        for (int vert : {0, 1, 2})
            for (int unit : {0, 1, 2, 3, 4, 5}) {
                auto area = f.add<SkinElementScrollarea>(QStringLiteral("sa%1").arg(n++));
                area->horScrollbar = hor;
                area->vertScrollbar = vert;
                area->innerWidthUnit = unit;
                // Width and height run through the units in opposite directions, so each area
                // mixes two different ones: 0 with 5, 1 with 4, 2 with 3.
                area->innerHeightUnit = 5 - unit;
                // texts from the skin with quotes, a backslash and a line break must not break the script
                area->innerWidthCss = area->innerHeightCss = QStringLiteral("100%'\"\\\n");
                // The remainder keeps the alignment in 0 to 8 and varies it with the other
                // settings: bars 2 and 2 with unit 5 give 13 % 9 = 4.
                area->alignment = (hor * 3 + vert + unit) % 9;
                f.add<SkinElementRectangle>(QStringLiteral("child%1").arg(n), area);
            }
    // cloners of every direction and source with every option
    for (int direction : {0, 1, 2, 3})
        for (int source : {0, 1, 2, 3, 4})
            for (bool options : {false, true}) {
                // 4 x 5 x 2 gives 40 cloners. The repeat unit is derived from direction and
                // source, so not every unit meets every pair.
                auto c = f.add<SkinElementCloner>(QStringLiteral("c%1").arg(n++));
                c->clonerDirection = direction;
                c->clonerSource = source;
                c->clonerRepeatUnit = (direction + source) % 6;
                c->clonerAutoSize = c->clonerTransition = c->clonerCenter = c->clonerInvert = c->clonerInvertOrder =
                    options;
                // Quotes, a backslash and a line break would end or split a string literal if they
                // were written unescaped. The titles and the skin id below carry similar
                // characters through their own paths.
                c->setClonerFilterTags({QStringLiteral("x'\"\\\n")});
                c->setClonerTitles({QStringLiteral("a'\"\n|b|c")});
                c->clonerFilterHsSkinId = QStringLiteral("s'\"\\");
            }
    for (int type : {0, 1, 2, 3})
        for (int repeat : {0, 1}) {
            auto t = f.add<SkinElementTimer>(QStringLiteral("t%1").arg(n++));
            t->timerType = type;
            t->timerRepeat = repeat;
        }
    f.add<SkinElementRectangle>(QStringLiteral("tpl"));
    auto m = f.add<SkinElementMarker>(QStringLiteral("mk"));
    m->setNodeId(QStringLiteral("{n1}'\"\\"));
    // Both states use one template, so the same class is instantiated twice in the marker's code.
    m->setNormalCloneId(QStringLiteral("tpl"));
    m->setActiveCloneId(QStringLiteral("tpl"));

    // The fixture's generator collected its templates from the still empty skin. This one is made
    // after the elements were added, and collectTemplates() has to come before generate().
    JavaScriptSkin generator(f.skin, QStringLiteral("images"), false);
    generator.collectTemplates();
    const QStringList lines = generator.generate();
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("skin.js")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(lines.join(QLatin1Char('\n')).toUtf8());
    // Closing flushes the data; node opens the file by name and must find it complete.
    file.close();
    // Makes sure the output really holds scroll and cloner code, since an almost empty script
    // would pass the syntax check too.
    QVERIFY(containsLine(lines, QStringLiteral("wzScrollIntoView")));
    QVERIFY(containsLine(lines, QStringLiteral("el.wzGoUp = function() {")));
    QProcess check;
    // With --check node only parses the file and reports syntax errors through its exit code.
    check.start(node, {QStringLiteral("--check"), file.fileName()});
    // Waits up to 60 seconds. The result is also false if the process could not be started, so the
    // exit code below is read only after a finished run.
    QVERIFY(check.waitForFinished(60000));
    QVERIFY2(check.exitCode() == 0, check.readAllStandardError().constData());
}

// Starts the tests with a core application and no GUI, so no display is needed. The include below
// brings in the moc output, which a Q_OBJECT class defined in a .cpp file requires.
QTEST_GUILESS_MAIN(tst_SkinScrollCloners)
#include "tst_skinscrollcloners.moc"

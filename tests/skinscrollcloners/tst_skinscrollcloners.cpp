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
    Fixture()
        : skin(Skin::create())
    {
        generator.collectTemplates();
    }

    template <typename Kind>
    QSharedPointer<Kind> add(const QString &jsId, const SkinElementSPtr &parent = {}, QSizeF size = {200, 150})
    {
        auto e = QSharedPointer<Kind>::create(skin);
        e->setSharedThis(e);
        (parent ? parent : skin->root())->appendChild(e);
        e->setJsId(jsId);
        e->setId(jsId);
        if constexpr (std::is_base_of_v<SkinElementResizable, Kind>) {
            e->setWidth(size.width(), true);
            e->setHeight(size.height(), true);
        }
        return e;
    }

    std::unique_ptr<JsSkinElement> writer(const SkinElementSPtr &e)
    {
        return std::unique_ptr<JsSkinElement>(createJsSkinElement(generator.mainGenerator, e, false));
    }

    SkinSPtr skin;
    // Only for the writers that need a generator with a skin.
    JavaScriptSkin generator{skin, "images", false};
};

bool containsLine(const QStringList &lines, const QString &text)
{
    for (const QString &line : lines)
        if (line.contains(text))
            return true;
    return false;
}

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
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(from))
            for (qsizetype j = i + 1; j < lines.size(); ++j)
                if (lines[j] == QLatin1String("}"))
                    return lines.mid(i, j - i + 1);
    return {};
}

} // namespace

class tst_SkinScrollCloners : public QObject
{
    Q_OBJECT

private slots:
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

void tst_SkinScrollCloners::scrollContentCss_data()
{
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("widthUnit");
    QTest::addColumn<int>("heightUnit");
    QTest::addColumn<QStringList>("css");
    // inner size 100 x 80 in a 200 x 150 area with a 1 pixel border; unit 0 pixels, 2 rows, 4 raw CSS
    QTest::newRow("top left, pixels") << 0 << 0 << 0
                                      << QStringList{"height=81px",       "left=0px",          "overflow-x=hidden",
                                                     "overflow-y=hidden", "position=absolute", "top=0px",
                                                     "width=101px"};
    QTest::newRow("centred") << 4 << 0 << 0
                             << QStringList{"height=81px",       "left=50%",          "margin-left=-50px",
                                            "margin-top=-40px",  "overflow-x=hidden", "overflow-y=hidden",
                                            "position=absolute", "top=50%",           "width=101px"};
    QTest::newRow("centred, raw CSS width")
        << 4 << 4 << 0 << QStringList{"height=81px",       "left=0px",          "margin-top=-40px", "overflow-x=hidden",
                                      "overflow-y=hidden", "position=absolute", "top=50%",          "width=120%"};
    QTest::newRow("bottom right") << 8 << 0 << 0
                                  << QStringList{"bottom=0px",        "height=81px",       "overflow-x=hidden",
                                                 "overflow-y=hidden", "position=absolute", "right=0px",
                                                 "width=101px"};
    QTest::newRow("rows and columns measure like auto")
        << 0 << 2 << 3 << QStringList{"height=80px",       "left=0px", "overflow-x=visible", "overflow-y=visible",
                                      "position=absolute", "top=0px",  "width=100px"};
}

void tst_SkinScrollCloners::scrollContentCss()
{
    QFETCH(int, alignment);
    QFETCH(int, widthUnit);
    QFETCH(int, heightUnit);
    QFETCH(QStringList, css);
    Fixture f;
    auto area = f.add<SkinElementScrollarea>("sa");
    area->alignment = alignment;
    area->innerWidthUnit = widthUnit;
    area->innerHeightUnit = heightUnit;
    area->innerWidth = 100;
    area->innerHeight = 80;
    area->innerWidthCss = "120%";
    area->setBorderWidth(1);
    auto w = f.writer(area);
    const QMap<QString, QString> map = static_cast<JsSkinElementScrollarea *>(w.get())->contentCssProperties();
    QStringList got;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        got << it.key() + "=" + it.value();
    QCOMPARE(got, css);
    // An inner width equal to the area's is placed at the left whatever the alignment.
    area->innerWidth = 200;
    if (widthUnit == 0)
        QCOMPARE(static_cast<JsSkinElementScrollarea *>(w.get())->contentCssProperties().value("left"), QString("0px"));
}

void tst_SkinScrollCloners::scrollBars_data()
{
    QTest::addColumn<int>("hor");
    QTest::addColumn<int>("vert");
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("horizontal yes") << 1 << 0;
    QTest::newRow("vertical auto") << 0 << 2;
    QTest::newRow("both auto") << 2 << 2;
}

void tst_SkinScrollCloners::scrollBars()
{
    QFETCH(int, hor);
    QFETCH(int, vert);
    Fixture f;
    auto area = f.add<SkinElementScrollarea>("sa");
    area->horScrollbar = hor;
    area->vertScrollbar = vert;
    area->scrollbarsWidth = 12;
    auto w = f.writer(area);
    const QStringList lines = w->createElementCode();
    QCOMPARE(containsLine(lines, "me._sa__horScrollBg = document.createElement('div');"), hor != 0);
    QCOMPARE(containsLine(lines, "me._sa__vertScrollBg = document.createElement('div');"), vert != 0);
    QCOMPARE(containsLine(lines, "me._sa__cornerBg"), hor != 0 || vert != 0);
    QCOMPARE(countLines(lines, "el.addEventListener('wheel'"), qsizetype((hor != 0) + (vert != 0)));
    QCOMPARE(containsLine(lines, "Math.sign(e.deltaY)"), vert != 0);
    // the scroll functions are there in every case; without bars the list ends with the drag handlers
    QVERIFY(containsLine(lines, "me._sa.wzScrollByYSmooth = function(diffY) {"));
    if (hor == 0 && vert == 0)
        QCOMPARE(lines.last(), QString("}"));
    if (vert != 0) {
        QVERIFY(lines.contains(
            "elVertScrollBg.setAttribute('style', 'position: absolute; right: 0px; top: 0px; visibility: hidden; "
            "width: 12px; height: 150px; background-color: rgba(128,128,128,1); pointer-events: auto;');"));
        QVERIFY(lines.contains("\tif ((t[0].clientY - rect.top) < me._sa.wzScrollPosY) {"));
        QVERIFY(lines.contains("\t\t\tme._sa.wzDragInertiaY *= 0.65;"));
    }
    QCOMPARE(w->resetCode(), QStringList{"me._sa.wzUpdatePosition();"});
    QCOMPARE(w->cssProperties().value("overflow"), QString("hidden"));
}

void tst_SkinScrollCloners::scrollUpdate_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("hor");
    QTest::addColumn<int>("vert");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("absent");
    QTest::newRow("auto, both bars")
        << 5 << 0 << 2 << 2
        << QStringList{"\tvar contentWidth = maxX - minX;", "\tif (contentWidth > Math.ceil(offsetWidthWithScale)) {",
                       "\t\tif (!me._sa.wzHorScrollVisible && (contentWidth > offsetWidthWithScale - "
                       "me._sa__vertScrollBg.getBoundingClientRect().width)) {",
                       "\t\tme._sa__content.style.left = this.wzContentLeftOffset + 'px';"}
        << QStringList{};
    QTest::newRow("percent, centred, horizontal only")
        << 1 << 4 << 1 << 0
        << QStringList{"\tvar contentWidth = me._sa.clientWidth * 0.5;", "\t\tthis.wzContent.style.left = '50%';"}
        << QStringList{"__vertScrollBg", "__cornerBg",
                       "\t\tme._sa__content.style.left = this.wzContentLeftOffset + 'px';"};
    QTest::newRow("raw CSS, vertical only")
        << 4 << 0 << 0 << 1
        << QStringList{"\tthis.wzContent.style.width = 'calc(100% + 5px)';",
                       "\tvar contentWidth = this.wzContent.clientWidth;",
                       "\tthis.wzContent.style.left = this.wzContentLeftOffset + 'px';"}
        << QStringList{"__horScrollBg"};
    QTest::newRow("rows: measured") << 2 << 0 << 2 << 2 << QStringList{"\tvar contentWidth = maxX - minX;"}
                                    << QStringList{};
    QTest::newRow("columns: measured") << 3 << 0 << 2 << 2 << QStringList{"\tvar contentHeight = maxY - minY;"}
                                       << QStringList{};
}

void tst_SkinScrollCloners::scrollUpdate()
{
    QFETCH(int, unit);
    QFETCH(int, alignment);
    QFETCH(int, hor);
    QFETCH(int, vert);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);
    Fixture f;
    auto area = f.add<SkinElementScrollarea>("sa");
    area->innerWidthUnit = area->innerHeightUnit = unit;
    area->innerWidth = area->innerHeight = 50;
    area->innerWidthCss = area->innerHeightCss = "calc(100% + 5px)";
    area->alignment = alignment;
    area->horScrollbar = hor;
    area->vertScrollbar = vert;
    auto w = f.writer(area);
    w->eventCode();
    const QStringList block = w->eventHandlerCode.value("sizechanged");
    QCOMPARE(block.first(), QString("{"));
    QCOMPARE(block.last(), QString("}"));
    // both sizes are declared before they are used, whatever the unit
    QCOMPARE(countLines(block, "var contentWidth ="), qsizetype(1));
    QCOMPARE(countLines(block, "var contentHeight ="), qsizetype(1));
    for (const QString &line : expected)
        QVERIFY2(block.contains(line), qPrintable(line));
    for (const QString &text : absent)
        QVERIFY2(!containsLine(block, text), qPrintable(text));
}

void tst_SkinScrollCloners::scrollDragRelease()
{
    Fixture f;
    auto w = f.writer(f.add<SkinElementScrollarea>("sa"));
    QStringList lines;
    static_cast<JsSkinElementScrollarea *>(w.get())->contentDragCode(lines);
    const QStringList end = function(lines, "me._sa__content.mousetouchend");
    const QStringList start = function(lines, "me._sa__content.mousetouchstart");
    // a release anywhere ends the drag; the one over the content takes the document's away
    QVERIFY(start.contains("\tdocument.addEventListener('mouseup', me._sa__content.mousetouchend);"));
    QVERIFY(end.contains("\tdocument.removeEventListener('mouseup', me._sa__content.mousetouchend);"));
    QVERIFY(end.contains("\tme._sa__content.onmousemove = null;"));
    QVERIFY(end.contains("\tsetTimeout(function() { me._sa.wzIsDragging = false; }, 100);"));
}

void tst_SkinScrollCloners::clonerGrid_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QStringList>("grid");
    const QString parentWidth = "\tvar parentWidth = me._c.parentNode.classList.contains('wzskin_subelement') ? "
                                "(me._c.parentNode.parentNode.classList.contains('wzskin_scrollarea') ? "
                                "me._c.parentNode.parentNode.wzAvailableWidth : "
                                "me._c.parentNode.parentNode.clientWidth) : me._c.parentNode.clientWidth;";
    QTest::newRow("vertical, columns") << 1 << 3
                                       << QStringList{"\tvar curNumCols = 0;", "\tcurNumCols = me._c.wzNumRepeat;",
                                                      "\tif (curNumCols < 1) curNumCols = 1;"};
    QTest::newRow("vertical, pixels") << 1 << 0
                                      << QStringList{"\tvar curNumCols = 0;",
                                                     "\tcurNumCols = me._c.wzNumRepeat / me._c.offsetWidth;",
                                                     "\tif (curNumCols < 1) curNumCols = 1;"};
    QTest::newRow("vertical, auto") << 1 << 5
                                    << QStringList{"\tvar curNumCols = 0;", "\tif (curNumCols < 1) curNumCols = 1;"};
    QTest::newRow("vertical, percent")
        << 1 << 1
        << QStringList{"\tvar curNumCols = 0;", parentWidth,
                       "\tif (parentWidth == 0) parentWidth = me._c.parentNode.parentNode.clientWidth;",
                       "\tcurNumCols = Math.floor(((parentWidth - me._c.offsetLeft) * me._c.wzNumRepeat / 100.0) / "
                       "me._c.offsetWidth);",
                       "\tif (curNumCols < 1) curNumCols = 1;"};
    QTest::newRow("single row") << 2 << 2
                                << QStringList{
                                       "\tvar curNumCols = 0;", parentWidth,
                                       "\tif (parentWidth == 0) parentWidth = me._c.parentNode.parentNode.clientWidth;",
                                       "\tcurNumCols = Math.floor(((parentWidth - me._c.offsetLeft) * "
                                       "me._c.wzNumRepeat / 100.0) / me._c.offsetWidth);",
                                       "\tif (curNumCols < 1) curNumCols = 1;"};
    QTest::newRow("horizontal, rows") << 0 << 2
                                      << QStringList{"\tvar curNumRows = 0;", "\tcurNumRows = me._c.wzNumRepeat;",
                                                     "\tif (curNumRows < 1) curNumRows = 1;"};
    QTest::newRow("horizontal, columns") << 0 << 3
                                         << QStringList{"\tvar curNumRows = 0;",
                                                        "\tif (curNumRows < 1) curNumRows = 1;"};
    QTest::newRow("horizontal, pixels") << 0 << 0
                                        << QStringList{"\tvar curNumRows = 0;",
                                                       "\tcurNumRows = me._c.wzNumRepeat / me._c.offsetHeight;",
                                                       "\tif (curNumRows < 1) curNumRows = 1;"};
}

void tst_SkinScrollCloners::clonerGrid()
{
    QFETCH(int, direction);
    QFETCH(int, unit);
    QFETCH(QStringList, grid);
    Fixture f;
    auto c = f.add<SkinElementCloner>("c");
    c->clonerDirection = direction;
    c->clonerRepeatUnit = unit;
    c->clonerSource = 0;
    const QStringList lines = f.writer(c)->createElementCode();
    const qsizetype at = lines.indexOf("\tvar el=me._c;");
    QVERIFY(at > 0);
    QCOMPARE(lines.mid(at + 1, grid.size()), grid);
}

void tst_SkinScrollCloners::clonerPagingAndMembers()
{
    Fixture f;
    auto row = f.add<SkinElementCloner>("c");
    row->clonerDirection = 2;
    row->clonerRepeat = 3;
    row->permeable = false;
    const QStringList lines = f.writer(row)->createElementCode();
    const qsizetype base = lines.indexOf("el.wzPermeable=false;");
    QVERIFY(base > 0);
    QCOMPARE(lines.mid(base + 1, 2), QStringList({"el.wzNumRepeat = 100;", "el.wzNumRows = 0;"}));
    // a step forward is taken only while a further page holds items; the variables agree
    QVERIFY(lines.contains("\tif (me._c.wzCloneOffset + me._c.wzNumCols < me._c.wzNumFilterPassed) {"));
    QVERIFY(lines.contains(
        "\tplayer.setVariableValue('c_hasUp', me._c.wzCloneOffset + me._c.wzNumCols < me._c.wzNumFilterPassed);"));
    QVERIFY(lines.contains("\t\tme._c.wzCloneOffset = Math.max(me._c.wzCloneOffset, 0);"));

    auto column = f.add<SkinElementCloner>("d");
    column->clonerDirection = 3;
    column->clonerCenter = true;
    column->clonerSource = 3;
    const QStringList col = f.writer(column)->createElementCode();
    QVERIFY(col.contains("\t\tme._d.wzCloneOffset += me._d.wzNumRows;"));
    QVERIFY(col.contains(
        "\tplayer.setVariableValue('d_hasUp', me._d.wzCloneOffset + me._d.wzNumRows < me._d.wzNumFilterPassed);"));
    QVERIFY(col.contains("\tif ((el.wzNumRows == curNumRows) && false && false) {"));
    QVERIFY(col.contains("\tvar numNodes = pointHotspots.length;"));
    QVERIFY(col.contains("el.wzFilterHsSkinId = \"\";"));

    auto grid = f.add<SkinElementCloner>("g");
    grid->clonerDirection = 0;
    grid->clonerRepeat = 2.5f;
    grid->permeable = true;
    const QStringList g = f.writer(grid)->createElementCode();
    QVERIFY(g.contains("el.wzNumRepeat = 2.5;"));
    QVERIFY(!containsLine(g, "wzGoUp") && !containsLine(g, "wzPermeable"));
    QCOMPARE(f.writer(grid)->updateCode(), QStringList{"me._g.wzUpdate();"});
    QCOMPARE(f.writer(grid)->cssProperties().value("overflow"), QString("visible"));

    // without the generator's skin nothing is written
    JsSkinElementCloner orphan(nullptr, grid);
    QVERIFY(orphan.createElementCode().isEmpty());
}

void tst_SkinScrollCloners::clonerAutoPosition()
{
    Fixture f;
    auto c = f.add<SkinElementCloner>("c");
    c->clonerDirection = 1;
    c->clonerAutoSize = true;
    QStringList lines = f.writer(c)->createElementCode();
    QVERIFY(lines.contains("\t\tinst.__div.style['height'] = '0px';"));
    QVERIFY(lines.contains("\tme._c.wzAutoPosition(true);"));
    QStringList fn = function(lines, "el.wzAutoPosition");
    QVERIFY(fn.contains("\t\t\t\trowMaxHeight = Math.max(rowMaxHeight, me._c.childNodes[currElement].scrollHeight);"));
    QVERIFY(!containsLine(fn, "if (!init)") && !containsLine(fn, "setTimeout"));

    c->clonerDirection = 0;
    c->clonerTransition = true;
    c->clonerTransitionTime = 0.5;
    lines = f.writer(c)->createElementCode();
    fn = function(lines, "el.wzAutoPosition");
    QVERIFY(lines.contains("\t\tinst.__div.style['width'] = '0px';"));
    QVERIFY(fn.contains(
        "\t\t\t\t\t\tme._c.childNodes[currElement].style.transition = 'left ' + 0.5 + 's, width ' + 0.5 + 's';"));
    QVERIFY(fn.contains("\t\t\t\tme._c.childNodes[currElement].style.overflow = 'hidden';"));
    QCOMPARE(fn.at(fn.size() - 2), QString("\t}, 500);"));
}

void tst_SkinScrollCloners::clonerTagsAndData()
{
    Fixture f;
    auto outer = f.add<SkinElementCloner>("outer");
    auto middle = f.add<SkinElementCloner>("middle", outer);
    auto inner = f.add<SkinElementCloner>("inner", middle);
    inner->clonerSource = 1;
    inner->setClonerFilterTags({"red", "blue"});
    inner->setClonerTitles({"a|Say \"hi\"|x|y", "b"});
    inner->clonerInvertOrder = true;
    inner->clonerSkipEmpty = false;
    QStringList lines = f.writer(inner)->createElementCode();
    const qsizetype at = lines.indexOf("\t};");
    QCOMPARE(lines.mid(at + 1, 6),
             QStringList({"\tif (parentScope.wzTag) filter.push(parentScope.wzTag);",
                          "\tfilter=filter.concat(parentScope._middle.wzFilter);",
                          "\tif (parentScope.parentScope.wzTag) filter.push(parentScope.parentScope.wzTag);",
                          "\tfilter=filter.concat(parentScope.parentScope._outer.wzFilter);",
                          "\tif (me.wzTag) filter.push(me.wzTag);", "\tfilter=filter.sort();"}));
    QVERIFY(!containsLine(lines, "if (cItem.nodecount == 0) continue;"));
    const qsizetype data = lines.lastIndexOf("el.wzFilter = [];");
    QCOMPARE(lines.mid(data),
             QStringList({"el.wzFilter = [];", "el.wzFilter[0] = \"red\";", "el.wzFilter[1] = \"blue\";",
                          "el.wzTagTable = [", "\t{tag:\"a\",title:\"Say \\\"hi\\\"\",description:\"x|y\"},",
                          "\t{tag:\"b\",title:\"b\",description:\"\"},", "\t];",
                          "\tel.wzTagTable = el.wzTagTable.reverse();"}));

    // a cloner that does not inherit breaks the chain above it
    middle->clonerInheritTags = false;
    lines = f.writer(inner)->createElementCode();
    QVERIFY(containsLine(lines, "parentScope._middle.wzFilter"));
    QVERIFY(!containsLine(lines, "parentScope.parentScope._outer.wzFilter"));
}

void tst_SkinScrollCloners::clonerEvents()
{
    Fixture f;
    auto c = f.add<SkinElementCloner>("c");
    c->clonerSource = 2;
    c->clonerInvertOrder = true;
    c->widthUnit = 1;
    c->setWidth(50, false);
    auto w = f.writer(c);
    w->eventCode();
    QCOMPARE(w->eventHandlerCode.value("sizechanged"),
             QStringList({"var pw = this.parentNode.clientWidth;",
                          QString("this.wzWidth = (pw*%1)/100.0;").arg(c->storedWidth()), "me._c.wzUpdate();"}));
    QCOMPARE(w->eventHandlerCode.value("configloaded"),
             QStringList({"me._c.wzTranslations = player.getProjectTranslations();",
                          "me._c.wzTranslations = me._c.wzTranslations.reverse();", "me._c.wzUpdate();"}));
    QCOMPARE(w->eventHandlerCode.value("c_changenode").value(4), QString("        var childOffX = child.offsetLeft;"));
    c->clonerScrollToView = false;
    auto quiet = f.writer(c);
    quiet->eventCode();
    QVERIFY(!quiet->eventHandlerCode.contains("c_changenode"));
}

void tst_SkinScrollCloners::timer_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("repeat");
    QTest::addColumn<bool>("permeable");
    QTest::addColumn<QStringList>("created");
    QTest::addColumn<QStringList>("reset");
    QTest::addColumn<QString>("rule");
    const QString oneShot = "\treturn (me._t.wzTimestamp + me._t.wzTimeout) >= skin.wzCurrentTime;";
    QTest::newRow("loaded") << 0 << 0 << true
                            << QStringList{"el.wzTimestamp=skin.wzCurrentTime;", "el.wzLastIsActive=false;",
                                           "el.wzTimeout=3600000;"}
                            << QStringList{"me._t.wzTimestamp=skin.wzCurrentTime;", "me._t.wzTimeout=2000;"} << oneShot;
    QTest::newRow("init, toggle") << 1 << 1 << true
                                  << QStringList{"el.wzTimestamp=skin.wzCurrentTime;", "el.wzLastIsActive=true;",
                                                 "el.wzTimeout=2000;"}
                                  << QStringList{}
                                  << "\treturn (me._t.wzTimestamp==0 ? false : (Math.floor((skin.wzCurrentTime - "
                                     "me._t.wzTimestamp) / me._t.wzTimeout) % 2 == 0));";
    QTest::newRow("inactive player, not permeable")
        << 2 << 0 << false
        << QStringList{"el.wzPermeable=false;", "el.wzTimestamp=0;", "el.wzLastIsActive=false;", "el.wzTimeout=2000;"}
        << QStringList{} << oneShot;
    QTest::newRow("manual") << 3 << 0 << true
                            << QStringList{"el.wzTimestamp=0;", "el.wzLastIsActive=false;", "el.wzTimeout=2000;"}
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
    auto t = f.add<SkinElementTimer>("t");
    t->timerType = type;
    t->timerRepeat = repeat;
    t->timeout = 2000;
    t->permeable = permeable;
    auto w = f.writer(t);
    const QStringList lines = w->createElementCode();
    QCOMPARE(lines.mid(lines.size() - created.size()), created);
    QCOMPARE(w->resetCode(), reset);
    QCOMPARE(w->isActiveCode(), QStringList({"me._t.wzIsActive=function() {", rule, "}"}));
    w->activeChangeCode();
    QVERIFY(w->eventHandlerCode.isEmpty());
}

void tst_SkinScrollCloners::marker()
{
    Fixture f;
    auto normal = f.add<SkinElementRectangle>("dot", {}, {41, 41});
    normal->setAnchor(4);
    normal->setBorderWidth(0);
    auto active = f.add<SkinElementRectangle>("ring", {}, {30, 30});
    auto m = f.add<SkinElementMarker>("m");
    m->setNodeId("{lobby}");
    m->setNormalCloneId("dot");
    m->setActiveCloneId("ring");
    auto w = f.writer(m);
    QCOMPARE(w->createElementCode().mid(w->createElementCode().size() - 3),
             QStringList({"el.wzMarkerNodeId='{lobby}';", "el.wzMarkerInstances = [];", "nodeMarker.push(el);"}));
    w->eventCode();
    QCOMPARE(w->eventHandlerCode.value("click"), QStringList{"player.openNext('{lobby}');"});
    const QStringList init = w->initCode();
    QCOMPARE(init.mid(0, 8),
             QStringList({"var clonedNormalElement = new SkinElement_dot_Class(this,me._m);",
                          "me._m__normal = clonedNormalElement._dot;", "me._m__normalInst = clonedNormalElement;",
                          "me._m__normal.style.visibility='inherit';", "me._m__normal.style.left='-20px';",
                          "me._m__normal.style.top='-20px';", "me._m.wzMarkerNormal=me._m__normal;",
                          "me._m.wzMarkerInstances.push(clonedNormalElement);"}));
    QVERIFY(init.contains("me._m__active.style.visibility='hidden';"));
    QVERIFY(init.contains("me._m__active.style.left='0px';"));
    // the normal copy is inserted last, so it ends up first
    QVERIFY(init.indexOf("\tme._m.insertBefore(me._m__normal,me._m.firstChild);")
            > init.indexOf("\tme._m.insertBefore(me._m__active,me._m.firstChild);"));

    // a click action of its own, a tag, and templates that name nothing
    auto tag = f.add<SkinElementMarker>("t");
    tag->setNodeId("outdoor");
    tag->setNormalCloneId("nothing");
    auto click = SkinElementActionSPtr::create(tag);
    click->source = skinActionSourceKeys.id("click");
    tag->actions << click;
    auto tw = f.writer(tag);
    tw->eventCode();
    QVERIFY(!tw->eventHandlerCode.contains("click"));
    QCOMPARE(tw->initCode(), QStringList({"me._t.wzMarkerNormal=null;", "me._t.wzMarkerInstances.push(null);",
                                          "me._t.wzMarkerActive=null;", "me._t.wzMarkerInstances.push(null);",
                                          "for (var i = 0; i < me._t.childNodes.length; i++) {",
                                          "\tme._t.wzMarkerInstances.push(me._t.childNodes[i]);", "}"}));
    QCOMPARE(tw->isActiveCode(),
             QStringList({"me._t.wzIsActive=function() {", "\treturn this.wzIsMarkerActive==true;", "}"}));
    QCOMPARE(tw->elementNodeIdCode().value(3), QString("\t\treturn hs.substr(1, hs.length - 2);"));
    auto empty = f.add<SkinElementMarker>("e");
    auto ew = f.writer(empty);
    ew->eventCode();
    QVERIFY(ew->eventHandlerCode.isEmpty());
}

void tst_SkinScrollCloners::scriptsPassSyntaxCheck()
{
    const QString node = QStandardPaths::findExecutable("node");
    if (node.isEmpty())
        QSKIP("node is not installed");
    Fixture f;
    // scroll areas with every bar mode, unit and alignment
    int n = 0;
    for (int hor : {0, 1, 2})
        for (int vert : {0, 1, 2})
            for (int unit : {0, 1, 2, 3, 4, 5}) {
                auto area = f.add<SkinElementScrollarea>(QString("sa%1").arg(n++));
                area->horScrollbar = hor;
                area->vertScrollbar = vert;
                area->innerWidthUnit = unit;
                area->innerHeightUnit = 5 - unit;
                // texts from the skin with quotes, a backslash and a line break must not break the script
                area->innerWidthCss = area->innerHeightCss = "100%'\"\\\n";
                area->alignment = (hor * 3 + vert + unit) % 9;
                f.add<SkinElementRectangle>(QString("child%1").arg(n), area);
            }
    // cloners of every direction and source with every option
    for (int direction : {0, 1, 2, 3})
        for (int source : {0, 1, 2, 3, 4})
            for (bool options : {false, true}) {
                auto c = f.add<SkinElementCloner>(QString("c%1").arg(n++));
                c->clonerDirection = direction;
                c->clonerSource = source;
                c->clonerRepeatUnit = (direction + source) % 6;
                c->clonerAutoSize = c->clonerTransition = c->clonerCenter = c->clonerInvert = c->clonerInvertOrder =
                    options;
                c->setClonerFilterTags({"x'\"\\\n"});
                c->setClonerTitles({"a'\"\n|b|c"});
                c->clonerFilterHsSkinId = "s'\"\\";
            }
    for (int type : {0, 1, 2, 3})
        for (int repeat : {0, 1}) {
            auto t = f.add<SkinElementTimer>(QString("t%1").arg(n++));
            t->timerType = type;
            t->timerRepeat = repeat;
        }
    f.add<SkinElementRectangle>("tpl");
    auto m = f.add<SkinElementMarker>("mk");
    m->setNodeId("{n1}'\"\\");
    m->setNormalCloneId("tpl");
    m->setActiveCloneId("tpl");

    JavaScriptSkin generator(f.skin, "images", false);
    generator.collectTemplates();
    const QStringList lines = generator.generate();
    QTemporaryDir dir;
    QFile file(dir.filePath("skin.js"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(lines.join('\n').toUtf8());
    file.close();
    QVERIFY(containsLine(lines, "wzScrollIntoView"));
    QVERIFY(containsLine(lines, "el.wzGoUp = function() {"));
    QProcess check;
    check.start(node, {"--check", file.fileName()});
    QVERIFY(check.waitForFinished(60000));
    QVERIFY2(check.exitCode() == 0, check.readAllStandardError().constData());
}

QTEST_GUILESS_MAIN(tst_SkinScrollCloners)
#include "tst_skinscrollcloners.moc"

// Skin warnings: the code each broken reference raises, the logic properties noted for
// code 5, variable warnings, and the warnings as undo and redo leave them.

#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementlottie.h"
#include "skin/elements/skinelementmarker.h"
#include "skin/elements/skinelementpdf.h"
#include "skin/elements/skinelementrectangle.h"
#include "skin/elements/skinelementvideo.h"
#include "skin/skinelementaction.h"
#include "skin/skinelementlogicblock.h"
#include "support/skineditortesting.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

using Rect = SkinElementRectangle;
using Codes = QList<int>;

constexpr int ActionHideElement = 16;
// A target that names nothing raises no warning for this type or for ActionWithoutTarget, while
// the same text is reported for ActionHideElement. The rows need all three to tell the cases
// apart.
constexpr int ActionPlayMedia = 46;
constexpr int ActionSetVariableValue = 62;
constexpr int ActionWithoutTarget = 1;
constexpr int TriggerVariable = 18;

// The caller and the element share the returned action, so a test can go on filling it in after it
// was added, for example with a variable name or filters. Nothing is announced; the warnings have
// to be collected afterwards.
SkinElementActionSPtr addAction(const SkinElementSPtr &element, int type, const QString &target)
{
    auto action = SkinElementActionSPtr::create(element);
    action->type = type;
    action->actionTarget = target;
    element->actions.append(action);
    return action;
}

SkinElementLogicConditionSPtr variableCondition(const QString &name)
{
    auto condition = SkinElementLogicConditionSPtr::create();
    // The trigger makes this a test of a variable; the name alone wouldn't say what the condition
    // looks at.
    condition->logicTrigger = TriggerVariable;
    condition->variableName = name;
    return condition;
}

// An action filter expression testing the named variables.
void addFilter(const SkinElementActionSPtr &action, const QStringList &variables)
{
    // Each call adds one more expression to the action, with all the given names as its
    // conditions. A test that needs several filters calls it several times.
    auto expression = SkinElementLogicExpressionSPtr::create(action.data(), action->element());
    for (const QString &name : variables)
        expression->addCondition(variableCondition(name));
    action->filterExpressions.append(expression);
}

// Builds a block with a single expression that tests all the named variables. The property goes to
// the block and to the expression and is what the element's logic warnings later list. The element
// may be null, as for the logic of a variable, which belongs to no element.
SkinElementLogicBlockSPtr logicBlock(const SkinElementSPtr &element, int property, const QStringList &variables)
{
    auto block = SkinElementLogicBlockSPtr::create(element, property);
    auto expression = SkinElementLogicExpressionSPtr::create(block.data(), property);
    for (const QString &name : variables)
        expression->addCondition(variableCondition(name));
    block->addExpression(expression);
    return block;
}

// Builds a skin and returns the element whose warnings the row expects.
using WarningCase = std::function<SkinElementSPtr(const SkinModel2SPtr &)>;

} // namespace

// Lets the test table hold the builders. It must stand outside the unnamed namespace and before
// the data function that declares a column of this type.
Q_DECLARE_METATYPE(WarningCase)

class TestSkinWarnings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Runs once before all tests. Several of them push edits onto an undo stack, whose log
        // output is silenced here for the whole class.
        fillSkinVocabulary();
        silenceUndoLog();
    }
    void elementWarningCodes_data();
    void elementWarningCodes();
    void variableWarningsLeaveElementsAlone();
    void warningsFollowUndoAndRedo();
    void animationExpressions_data();
    void animationExpressions();
    void animationWithExpressionsIsToldAsItComesIn();
    void animationFonts_data();
    void animationFonts();
    void animationFontsFromElsewhereGoAsTheyComeIn();
};

void TestSkinWarnings::elementWarningCodes_data()
{
    QTest::addColumn<WarningCase>("build");
    QTest::addColumn<Codes>("codes");
    QTest::addColumn<Codes>("logicDetails");
    // Every skin built here has a "Box", a variable "known" and the "Actor" whose action is under
    // test, so a row just gives the action's type and target. Both are captured by value, because
    // the builder runs long after the data function has returned.
    const auto acting = [](int type, const QString &target) {
        return WarningCase([type, target](const SkinModel2SPtr &m) {
            addElement<Rect>(m, QStringLiteral("Box"));
            addVariable(m, QStringLiteral("known"));
            auto element = addElement<Rect>(m, QStringLiteral("Actor"));
            addAction(element, type, target);
            return element;
        });
    };
    QTest::newRow("unique ids") << acting(ActionHideElement, QStringLiteral("Box")) << Codes{} << Codes{};
    // Code 0 is the ID clash. The builder returns the second of the two, but either would carry
    // the code.
    QTest::newRow("duplicate id") << WarningCase([](const SkinModel2SPtr &m) {
        addElement<Rect>(m, QStringLiteral("X"));
        return addElement<Rect>(m, QStringLiteral("X"));
    }) << Codes{0} << Codes{};
    QTest::newRow("target names nothing")
        << acting(ActionHideElement, QStringLiteral("Nothing")) << Codes{1} << Codes{};
    // Targets such as $(parent) and _self are placeholders and pass although no element has that
    // ID. They have to be spelled exactly: "$Parent" below is taken for an ID and reported with
    // code 1.
    QTest::newRow("target $(parent)") << acting(ActionHideElement, QStringLiteral("$(parent)")) << Codes{} << Codes{};
    QTest::newRow("target _self") << acting(ActionHideElement, QStringLiteral("_self")) << Codes{} << Codes{};
    QTest::newRow("target $Parent") << acting(ActionHideElement, QStringLiteral("$Parent")) << Codes{1} << Codes{};
    // A target may be a pattern, as in ID lookups. One that matches an element is fine; one that
    // doesn't compile matches nothing and counts as a missing target.
    QTest::newRow("target pattern matches") << acting(ActionHideElement, QStringLiteral("#^Bo")) << Codes{} << Codes{};
    QTest::newRow("target pattern invalid") << acting(ActionHideElement, QStringLiteral("#(Bo")) << Codes{1} << Codes{};
    // An action that hasn't been given a target yet isn't reported.
    QTest::newRow("empty target") << acting(ActionHideElement, QStringLiteral("")) << Codes{} << Codes{};
    QTest::newRow("media target names nothing")
        << acting(ActionPlayMedia, QStringLiteral("Nothing")) << Codes{} << Codes{};
    QTest::newRow("type without a target")
        << acting(ActionWithoutTarget, QStringLiteral("Nothing")) << Codes{} << Codes{};
    // For this type the target is the name of a variable and not an element ID, so it is looked up
    // among the variables and has its own code, 2.
    QTest::newRow("set missing variable")
        << acting(ActionSetVariableValue, QStringLiteral("unknown")) << Codes{2} << Codes{};
    QTest::newRow("set known variable") << acting(ActionSetVariableValue, QStringLiteral("known")) << Codes{}
                                        << Codes{};
    // The variable an action stores its result under is checked apart from its target, with code
    // 3, even for a type that takes no target.
    QTest::newRow("action variable missing") << WarningCase([](const SkinModel2SPtr &m) {
        auto element = addElement<Rect>(m, QStringLiteral("Actor"));
        addAction(element, ActionWithoutTarget, {})->actionVariableName = QStringLiteral("unknown");
        return element;
    }) << Codes{3} << Codes{};
    // Three missing names in two filters still give a single 4: the code says that the action
    // filters need attention, not how often.
    QTest::newRow("filters on missing variables") << WarningCase([](const SkinModel2SPtr &m) {
        addVariable(m, QStringLiteral("known"));
        auto element = addElement<Rect>(m, QStringLiteral("Actor"));
        auto action = addAction(element, ActionWithoutTarget, {});
        addFilter(action, {QStringLiteral("known"), QStringLiteral("unknown"), QStringLiteral("other")});
        addFilter(action, {QStringLiteral("gone")});
        addFilter(action, {QStringLiteral("known"), QStringLiteral("")});
        return element;
    }) << Codes{4} << Codes{};
    // Code 5 appears once for the element, and the second list tells which blocks raised it. The
    // block for visibility has two missing variables and is listed once; the one for alpha tests a
    // known variable and isn't listed.
    QTest::newRow("logic blocks on missing variables") << WarningCase([](const SkinModel2SPtr &m) {
        addVariable(m, QStringLiteral("known"));
        auto element = addElement<Rect>(m, QStringLiteral("Actor"));
        element->logicBlocks << logicBlock(element, SkinLogicVisible,
                                           {QStringLiteral("unknown"), QStringLiteral("other")})
                             << logicBlock(element, SkinLogicAlpha, {QStringLiteral("known")})
                             << logicBlock(element, SkinLogicBackgroundColor, {QStringLiteral("gone")});
        return element;
    }) << Codes{5} << Codes{SkinLogicVisible, SkinLogicBackgroundColor};
    // The codes follow the order of the checks, not the order in which the skin was built: the ID
    // first, then the actions as they were added (2 before 1), then the logic blocks, although the
    // block was added before the actions. Lists are compared with their order, so reordering the
    // checks breaks this row.
    QTest::newRow("codes in the order found") << WarningCase([](const SkinModel2SPtr &m) {
        addElement<Rect>(m, QStringLiteral("Twin"));
        auto element = addElement<Rect>(m, QStringLiteral("Twin"));
        element->logicBlocks << logicBlock(element, SkinLogicAlpha, {QStringLiteral("gone")});
        addAction(element, ActionSetVariableValue, QStringLiteral("gone"));
        addAction(element, ActionHideElement, QStringLiteral("gone"));
        return element;
    }) << Codes{0, 2, 1, 5} << Codes{SkinLogicAlpha};
    // An existing ID isn't enough for a clone source: the root can't be cloned and raises code 6.
    // The active clone names the marker itself, which raises nothing.
    QTest::newRow("marker clones the root") << WarningCase([](const SkinModel2SPtr &m) {
        m->root()->setId(QStringLiteral("Root"));
        auto marker = addElement<SkinElementMarker>(m, QStringLiteral("Marker"));
        marker->setNormalCloneId(QStringLiteral("Root"));
        marker->setActiveCloneId(QStringLiteral("Marker"));
        return marker;
    }) << Codes{6} << Codes{};
    // The two clone sources are checked apart. The normal one exists, so just the code for the
    // active one, 7, is left.
    QTest::newRow("marker active clone missing") << WarningCase([](const SkinModel2SPtr &m) {
        addElement<Rect>(m, QStringLiteral("Normal"));
        auto marker = addElement<SkinElementMarker>(m, QStringLiteral("Marker"));
        marker->setNormalCloneId(QStringLiteral("Normal"));
        marker->setActiveCloneId(QStringLiteral("Active"));
        return marker;
    }) << Codes{7} << Codes{};
    const auto video = [](int type, const QString &file, const QString &poster) {
        return WarningCase([=](const SkinModel2SPtr &m) {
            auto element = addElement<SkinElementVideo>(m, QStringLiteral("Video"));
            element->videoType = type;
            element->setFileOrUrl(file);
            element->setPosterFile(poster);
            return element;
        });
    };
    // Stands in for a video and a poster, since the check asks whether a file exists and not what
    // it holds. The source directory is set by the build.
    const QString existing = QStringLiteral(RTV_SOURCE_DIR "/README.md");
    QTest::newRow("video files missing") << video(0, QStringLiteral("/nonexistent/v.mp4"),
                                                  QStringLiteral("/nonexistent/p.jpg"))
                                         << Codes{9, 10} << Codes{};
    QTest::newRow("video files present") << video(0, existing, existing) << Codes{} << Codes{};
    // With an address as its source the video isn't looked for on disk, and the missing poster
    // isn't reported either.
    QTest::newRow("video url") << video(1, QStringLiteral("https://example.com/v.mp4"),
                                        QStringLiteral("/nonexistent/p.jpg"))
                               << Codes{} << Codes{};
    QTest::newRow("pdf missing") << WarningCase([](const SkinModel2SPtr &m) {
        auto pdf = addElement<SkinElementPdf>(m, QStringLiteral("Pdf"));
        pdf->pdfFile = QStringLiteral("/nonexistent/doc.pdf");
        return pdf;
    }) << Codes{11} << Codes{};
    // Puts the JSON straight into the element, past the ways by which the editor takes an
    // animation in, so the row tests the collecting of warnings alone.
    const auto lottie = [](const QByteArray &json) {
        return WarningCase([json](const SkinModel2SPtr &m) {
            auto element = addElement<SkinElementLottie>(m, QStringLiteral("Spin"));
            element->lottieData = json;
            return element;
        });
    };
    QTest::newRow("animation with an expression")
        << lottie(R"({"layers":[{"ks":{"o":{"a":0,"k":100,"x":"$bm_rt = 50;"}}}]})") << Codes{12} << Codes{};
    // The counterpart of the row above: an animated property whose easing handles have "x" members
    // too. Their values are lists of numbers, so no warning may come up.
    QTest::newRow("animation without") << lottie(R"({"layers":[{"ks":{"o":{"a":1,"k":[{"t":0,"s":[0],)"
                                                 R"("i":{"x":[0.8],"y":[1]},"o":{"x":[0.2],"y":[0]}}]}}}]})")
                                       << Codes{} << Codes{};
}

// Expressions are the text of an "x" member, wherever a property stands; bezier handles name their
// "x" too, with numbers.
void TestSkinWarnings::animationExpressions_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("expressions");
    QTest::newRow("none") << QByteArray(R"({"v":"5.5.2","layers":[]})") << false;
    QTest::newRow("handles") << QByteArray(R"({"layers":[{"ks":{"p":{"a":1,"k":[{"i":{"x":0.5,"y":1},)"
                                           R"("o":{"x":[0.1,0.2],"y":[0]},"s":[1]}]}}}]})")
                             << false;
    QTest::newRow("on a transform") << QByteArray(R"({"layers":[{"ks":{"r":{"a":0,"k":0,"x":"time * 90"}}}]})") << true;
    QTest::newRow("in a shape of a group")
        << QByteArray(R"({"layers":[{"shapes":[{"ty":"gr","it":[{"ty":"fl","c":{"a":0,"k":[1,0,0,1],"x":"q"}}]}]}]})")
        << true;
    // Precompositions keep their layers under "assets" and not under the top "layers", so a search
    // that followed just the latter would miss this expression.
    QTest::newRow("in a precomposition's asset")
        << QByteArray(R"({"assets":[{"id":"p","layers":[{"t":{"d":{"k":[]},"x":"text"}}]}],"layers":[]})") << true;
    // The raw string needs the delimiter j because the JSON itself contains a closing parenthesis
    // followed by a quote, which would end a plain raw string early. Text inside a list counts as
    // an expression, while the lists of numbers in the handles don't.
    QTest::newRow("a list holding text") << QByteArray(
        R"j({"layers":[{"ks":{"o":{"a":0,"k":1,"x":["fetch('/')"]}}}]})j")
                                         << true;
    // An empty text has nothing to run and isn't reported.
    QTest::newRow("an empty text") << QByteArray(R"({"layers":[{"ks":{"o":{"a":0,"k":1,"x":""}}}]})") << false;
    // The escape spells the letter x, so the parsed name is the same as in the other rows.
    // Searching the raw text for "x" in quotes would not find it.
    QTest::newRow("a name written with an escape")
        << QByteArray(R"({"layers":[{"ks":{"o":{"a":0,"k":1,"\u0078":"q"}}}]})") << true;
    // The escaped quote doesn't end the string. A scan that took it for the end would have strings
    // and structure swapped from there on and would miss the member that follows.
    QTest::newRow("text in a string after an escaped quote")
        << QByteArray(R"({"nm":"a \" b","layers":[{"ks":{"o":{"x":"q"}}}]})") << true;
    // The published page's player reads what nests deeper than Qt's parser would.
    QTest::newRow("below two thousand levels")
        << QByteArray(R"({"layers":[)" + QByteArray("[").repeated(2000) + R"({"ks":{"o":{"x":"q"}}})"
                      + QByteArray("]").repeated(2000) + "]}")
        << true;
    // There is no expression in this data at all. Past the depth that is followed the answer can't
    // be known, and it has to be yes: a needless warning is better than a missed one.
    QTest::newRow("below more levels than are followed")
        << QByteArray(QByteArray("[").repeated(5000) + QByteArray("]").repeated(5000)) << true;
    // It looks like a member, but without an enclosing object it is no JSON document, so there is
    // no property to carry an expression.
    QTest::newRow("not JSON") << QByteArray("\"x\": \"alert(1)\"") << false;
    QTest::newRow("nothing") << QByteArray() << false;
}

void TestSkinWarnings::animationExpressions()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, expressions);
    QCOMPARE(lottieHasExpressions(json), expressions);
}

// However an animation comes in, its element carries the warning from then on: a skin opened, a
// file dropped on the canvas; undone, it goes with it.
void TestSkinWarnings::animationWithExpressionsIsToldAsItComesIn()
{
    const QByteArray animation = R"({"v":"5.5.2","w":64,"h":64,"layers":[{"ks":{"o":{"a":0,"k":100,)"
                                 R"("x":"var g = (0, Function)('return this')(); g.ran = true; $bm_rt = 100;"}}}]})";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("spin.json"));
    QFile json(file);
    QVERIFY(json.open(QIODevice::WriteOnly));
    json.write(animation);
    // Closing writes out what is still buffered; the controller opens the file by its name and
    // would otherwise read a shortened animation.
    json.close();

    ControllerFixture f;
    f.controller.slotAddDragDropLottie(f.model->root(), file, 10, 10);
    QCOMPARE(f.model->root()->children.size(), 1);
    // Keeps the element alive while the undo has taken it out of the skin. Redo brings back this
    // same element, so it serves as the key into the warnings before and after.
    const SkinElementSPtr dropped = f.model->root()->children.first();
    QCOMPARE(f.model->elementWarnings.value(dropped), Codes{SkinModel2::LottieExpressions});
    f.stack.undo();
    QVERIFY(f.model->elementWarnings.isEmpty());
    f.stack.redo();
    QCOMPARE(f.model->elementWarnings.value(dropped), Codes{SkinModel2::LottieExpressions});

    // The second way in: the skin is saved and opened in a fresh model, which has to find the
    // expression while loading, without a call to collect the warnings.
    const QString skin = dir.filePath(QStringLiteral("received.wzsk"));
    QCOMPARE(f.model->save(skin, false), 0);
    const SkinModel2SPtr opened = SkinModel2::create();
    QCOMPARE(opened->load(skin, false, WzFileGate({dir.path()})), 0);
    QCOMPARE(opened->root()->children.size(), 1);
    QCOMPARE(opened->elementWarnings.value(opened->root()->children.first()), Codes{SkinModel2::LottieExpressions});
}

// lottie-web links a style sheet (origin 1, "g"), adds a script (2, "t") or writes an @font-face
// rule with the family and address spliced in (3, "p") for a font of the list; a font of the
// visitor's system (0, "n") only names its family.
void TestSkinWarnings::animationFonts_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("keptFamilies");
    QTest::addColumn<bool>("removed");
    // Wraps the entries of a font list into a small animation. The "v" member is there so that the
    // test can tell whether the rest of the document outlives the removal.
    const auto fonts = [](const char *list) {
        return QByteArray(R"({"v":"5.5.2","layers":[],"fonts":{"list":[)") + list + "]}}";
    };
    // The origin can be given as a letter in "fOrigin" or as a number in "origin". These two
    // entries are the same kind of font in both spellings, and neither is removed.
    QTest::newRow("system fonts") << fonts(R"({"fFamily":"Arial","fOrigin":"n"},{"fFamily":"Serif","origin":0})")
                                  << QStringList{QStringLiteral("Arial"), QStringLiteral("Serif")} << false;
    // A key written with an escape, or twice, is the key the player reads.
    QTest::newRow("key written with an escape") << QByteArray(
        R"({"v":"5.5.2","layers":[],"font\u0073":{"list":[{"fFamily":"A","fOrigin":"g","fPath":"x.css"}]}})")
                                                << QStringList{} << true;
    QTest::newRow("fonts given twice") << QByteArray(
        R"({"v":"5.5.2","layers":[],"fonts":{"list":[]},"fonts":{"list":[{"fFamily":"A","origin":1}]}})")
                                       << QStringList{} << true;
    QTest::newRow("style sheet link") << fonts(R"({"fFamily":"A","fOrigin":"g","fPath":"http://127.0.0.1:9/a.css"})")
                                      << QStringList{} << true;
    QTest::newRow("style sheet by number")
        << fonts(R"({"fFamily":"A","origin":1,"fPath":"//elsewhere/a.css"})") << QStringList{} << true;
    QTest::newRow("script") << fonts(R"({"fFamily":"A","fOrigin":"t","fPath":"http://127.0.0.1:9/f.js"})")
                            << QStringList{} << true;
    // The family name closes the rule it is spliced into and opens one of its own. The entry goes
    // as a whole, while the harmless one after it stays, so removal works entry by entry and not
    // on the full list.
    QTest::newRow("CSS written into the page")
        << fonts(R"({"fFamily":"x;} body{background:red} .y{","fOrigin":"p","fPath":"f.ttf"},)"
                 R"({"fFamily":"Arial","fOrigin":"n"})")
        << QStringList{QStringLiteral("Arial")} << true;
    QTest::newRow("font face by number") << fonts(R"({"fFamily":"A","origin":3})") << QStringList{} << true;
    // A font of the visitor's system has no use for an address, so one that carries a path is
    // removed in spite of its origin.
    QTest::newRow("system font with an address")
        << fonts(R"({"fFamily":"A","fOrigin":"n","fPath":"http://x/a"})") << QStringList{} << true;
    // The origin is a number written as text. Anything that isn't plainly a system font goes,
    // which also covers the next row, where the entry isn't even an object.
    QTest::newRow("origin as text") << fonts(R"({"fFamily":"A","origin":"1"})") << QStringList{} << true;
    QTest::newRow("not a font") << fonts(R"("x")") << QStringList{} << true;
    QTest::newRow("no fonts") << QByteArray(R"({"v":"5.5.2","layers":[]})") << QStringList{} << false;
    QTest::newRow("not JSON") << QByteArray(R"("fonts": "x")") << QStringList{} << false;
}

void TestSkinWarnings::animationFonts()
{
    QFETCH(QByteArray, json);
    QFETCH(QStringList, keptFamilies);
    QFETCH(bool, removed);
    // Starts as the opposite of what is expected, so the comparison fails if the function leaves
    // the flag unset, be it with fonts removed or without.
    bool wasRemoved = !removed;
    const QByteArray result = lottieWithoutOutsideFonts(json, &wasRemoved);
    QCOMPARE(wasRemoved, removed);
    QStringList families;
    // Each step of the chain gives an empty value when a member is missing, so results without
    // fonts, or without valid JSON, end in an empty list and need no case of their own.
    const QJsonArray list = QJsonDocument::fromJson(result)
                                .object()
                                .value(QLatin1String("fonts"))
                                .toObject()
                                .value(QLatin1String("list"))
                                .toArray();
    for (const QJsonValue &font : list)
        families << font.toObject().value(QLatin1String("fFamily")).toString();
    QCOMPARE(families, keptFamilies);
    // Removing fonts may write the JSON anew, so for an animation it is enough that the other
    // members survive. Input that isn't a JSON object has to come back byte for byte.
    if (QJsonDocument::fromJson(json).object().contains(QLatin1String("v")))
        QCOMPARE(QJsonDocument::fromJson(result).object().value(QLatin1String("v")).toString(),
                 QStringLiteral("5.5.2"));
    else
        QCOMPARE(result, json);
}

// However an animation comes in, dropped on the canvas or with a skin opened, the fonts that would
// load from elsewhere or write style sheets are gone from it, and its element says so.
void TestSkinWarnings::animationFontsFromElsewhereGoAsTheyComeIn()
{
    const QByteArray animation = R"({"v":"5.5.2","w":64,"h":64,"layers":[],"fonts":{"list":[)"
                                 R"({"fFamily":"Banner","fOrigin":"g","fPath":"http://127.0.0.1:9/banner.css"},)"
                                 R"({"fFamily":"Arial","fOrigin":"n"}]}})";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("spin.json"));
    QFile json(file);
    QVERIFY(json.open(QIODevice::WriteOnly));
    json.write(animation);
    json.close();

    ControllerFixture f;
    f.controller.slotAddDragDropLottie(f.model->root(), file, 10, 10);
    QCOMPARE(f.model->root()->children.size(), 1);
    // The base handle has no animation data, so the cast is needed; the check after it stops the
    // test before a null pointer is used.
    const auto dropped = f.model->root()->children.first().dynamicCast<SkinElementLottie>();
    QVERIFY(dropped);
    // Looks at the stored text itself: the outside font must be gone from the data that would be
    // saved and published, not merely be reported.
    QVERIFY(!dropped->lottieData.contains("banner.css"));
    QVERIFY(dropped->lottieData.contains("Arial"));
    QCOMPARE(f.model->elementWarnings.value(dropped), Codes{SkinModel2::LottieOutsideFonts});

    // A skin made elsewhere holds the animation as it was sent.
    dropped->lottieData = animation;
    const QString skin = dir.filePath(QStringLiteral("received.wzsk"));
    // Saving writes the animation with its outside font as it was just put back, so the removal
    // seen below must happen while the skin is loaded.
    QCOMPARE(f.model->save(skin, false), 0);
    const SkinModel2SPtr opened = SkinModel2::create();
    QCOMPARE(opened->load(skin, false, WzFileGate({dir.path()})), 0);
    QCOMPARE(opened->root()->children.size(), 1);
    const auto received = opened->root()->children.first().dynamicCast<SkinElementLottie>();
    QVERIFY(received);
    QVERIFY(!received->lottieData.contains("banner.css"));
    QCOMPARE(opened->elementWarnings.value(received), Codes{SkinModel2::LottieOutsideFonts});
}

void TestSkinWarnings::elementWarningCodes()
{
    QFETCH(WarningCase, build);
    const SkinModel2SPtr model = SkinModel2::create();
    const SkinElementSPtr element = build(model);
    model->collectElementWarnings();
    // An element without warnings has no entry, and value() gives the empty list that such rows
    // expect. The lists are compared with their order.
    QTEST(model->elementWarnings.value(element), "codes");
    QTEST(model->elementLogicWarnings.value(element), "logicDetails");
    // Collecting the warnings of elements must not report variables; those have a pass of their
    // own, collectVariableWarnings().
    QVERIFY(model->variableWarnings.isEmpty());
}

void TestSkinWarnings::variableWarningsLeaveElementsAlone()
{
    const SkinModel2SPtr model = SkinModel2::create();
    SkinVariable *checked = addVariable(model, QStringLiteral("checked"));
    // Two missing names in one block give a single code 5, the same code as for the logic of an
    // element. No element goes with the block, hence the null handle.
    checked->logicBlock = logicBlock({}, SkinLogicVariable, {QStringLiteral("missing"), QStringLiteral("other")});
    SkinVariable *fine = addVariable(model, QStringLiteral("fine"));
    fine->logicBlock = logicBlock({}, SkinLogicVariable, {QStringLiteral("checked")});
    addElement<Rect>(model, QStringLiteral("Box"));
    model->collectElementWarnings();
    model->collectVariableWarnings();
    QCOMPARE(model->variableWarnings.value(checked), Codes{5});
    // A variable without problems has no entry at all, rather than an empty list, so the presence
    // of a key can be read as a warning. The same holds for elements, whose map is empty here.
    QVERIFY(!model->variableWarnings.contains(fine));
    QVERIFY(model->elementWarnings.isEmpty());
    model->clearVariableWarnings();
    QVERIFY(model->variableWarnings.isEmpty());
}

void TestSkinWarnings::warningsFollowUndoAndRedo()
{
    ControllerFixture f;
    const auto first = addElement<Rect>(f.model, QStringLiteral("First"));
    const auto second = addElement<Rect>(f.model, QStringLiteral("Second"));
    const auto target = addElement<Rect>(f.model, QStringLiteral("Target"));
    const auto marker = addElement<SkinElementMarker>(f.model, QStringLiteral("Marker"));
    marker->setNormalCloneId(QStringLiteral("Target"));
    addAction(first, ActionWithoutTarget, {})->actionVariableName = QStringLiteral("later");
    // The elements and references above were set directly, so the starting warnings are collected
    // by hand. From here on the test leaves that to the edits, their undo and their redo.
    f.model->collectElementWarnings();
    // Reads the model anew at each call and names the elements by ID, for readable comparisons.
    // Two elements with the same ID would share one key and hide each other, so the rename below
    // is checked by element instead.
    const auto warnings = [&f] {
        QMap<QString, Codes> found;
        for (auto it = f.model->elementWarnings.cbegin(); it != f.model->elementWarnings.cend(); ++it)
            found.insert(it.key()->id(), it.value());
        return found;
    };
    const QMap<QString, Codes> start{{QStringLiteral("First"), {3}}};
    QCOMPARE(warnings(), start);

    // A rename to a taken ID, undone and redone.
    auto renamed = carrier<Rect>(f.model);
    renamed->setId(QStringLiteral("First"));
    f.controller.slotModifyElement(second, renamed, SkinPropertyIds::PropId);
    // The clash marks both elements, also the one that wasn't edited. "First" gets the 0 in front
    // of the 3 it already had.
    QCOMPARE(f.model->elementWarnings.value(second), Codes{0});
    QCOMPARE(f.model->elementWarnings.value(first), (Codes{0, 3}));
    f.stack.undo();
    QCOMPARE(warnings(), start);
    f.stack.redo();
    QCOMPARE(f.model->elementWarnings.value(second), Codes{0});
    // Takes the rename back once more, so the steps for the variable begin from the starting
    // warnings.
    f.stack.undo();

    // The missing variable comes and goes.
    auto *variable = new SkinVariable;
    variable->name = QStringLiteral("later");
    f.controller.slotCreateVariable(variable);
    // The missing variable was the one warning left, and creating it clears the element that
    // refers to it. Undo and redo have to repeat this in both directions.
    QVERIFY(f.model->elementWarnings.isEmpty());
    f.stack.undo();
    QCOMPARE(warnings(), start);
    f.stack.redo();
    QVERIFY(f.model->elementWarnings.isEmpty());

    // Deleting the marker's clone source breaks the marker until undone.
    f.model->selectElement(target);
    // Deletes the selection, which is "Target" alone. The variable exists at this point, so the
    // marker with its lost clone source is the one entry, with code 6.
    f.controller.slotDeleteSelectedElements();
    QCOMPARE(warnings(), (QMap<QString, Codes>{{QStringLiteral("Marker"), {6}}}));
    f.stack.undo();
    QVERIFY(f.model->elementWarnings.isEmpty());
    f.stack.redo();
    QCOMPARE(warnings(), (QMap<QString, Codes>{{QStringLiteral("Marker"), {6}}}));
}

// These elements and their warnings need no GUI, so a core application is enough and the tests run
// without a display.
QTEST_GUILESS_MAIN(TestSkinWarnings)
#include "tst_skinwarnings.moc"

// Skin warnings: the code each broken reference raises, the logic properties noted for
// code 5, variable warnings, and the warnings as undo and redo leave them.

#include "skin/elements/skinelementmarker.h"
#include "skin/elements/skinelementpdf.h"
#include "skin/elements/skinelementrectangle.h"
#include "skin/elements/skinelementvideo.h"
#include "skin/skinelementaction.h"
#include "skin/skinelementlogicblock.h"
#include "support/skineditortesting.h"

#include <QTest>

#include <functional>

namespace {

using Rect = SkinElementRectangle;
using Codes = QList<int>;

constexpr int ActionHideElement = 16;
constexpr int ActionPlayMedia = 46;
constexpr int ActionSetVariableValue = 62;
constexpr int ActionWithoutTarget = 1;
constexpr int TriggerVariable = 18;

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
    condition->logicTrigger = TriggerVariable;
    condition->variableName = name;
    return condition;
}

// An action filter expression testing the named variables.
void addFilter(const SkinElementActionSPtr &action, const QStringList &variables)
{
    auto expression = SkinElementLogicExpressionSPtr::create(action.data(), action->element());
    for (const QString &name : variables)
        expression->addCondition(variableCondition(name));
    action->filterExpressions.append(expression);
}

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

Q_DECLARE_METATYPE(WarningCase)

class TestSkinWarnings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { silenceUndoLog(); }
    void elementWarningCodes_data();
    void elementWarningCodes();
    void variableWarningsLeaveElementsAlone();
    void warningsFollowUndoAndRedo();
};

void TestSkinWarnings::elementWarningCodes_data()
{
    QTest::addColumn<WarningCase>("build");
    QTest::addColumn<Codes>("codes");
    QTest::addColumn<Codes>("logicDetails");
    const auto acting = [](int type, const QString &target) {
        return WarningCase([type, target](const SkinModel2SPtr &m) {
            addElement<Rect>(m, "Box");
            addVariable(m, "known");
            auto element = addElement<Rect>(m, "Actor");
            addAction(element, type, target);
            return element;
        });
    };
    QTest::newRow("unique ids") << acting(ActionHideElement, "Box") << Codes{} << Codes{};
    QTest::newRow("duplicate id") << WarningCase([](const SkinModel2SPtr &m) {
        addElement<Rect>(m, "X");
        return addElement<Rect>(m, "X");
    }) << Codes{0} << Codes{};
    QTest::newRow("target names nothing") << acting(ActionHideElement, "Nothing") << Codes{1} << Codes{};
    QTest::newRow("target $(parent)") << acting(ActionHideElement, "$(parent)") << Codes{} << Codes{};
    QTest::newRow("target _self") << acting(ActionHideElement, "_self") << Codes{} << Codes{};
    QTest::newRow("target $Parent") << acting(ActionHideElement, "$Parent") << Codes{1} << Codes{};
    QTest::newRow("target pattern matches") << acting(ActionHideElement, "#^Bo") << Codes{} << Codes{};
    QTest::newRow("target pattern invalid") << acting(ActionHideElement, "#(Bo") << Codes{1} << Codes{};
    QTest::newRow("empty target") << acting(ActionHideElement, "") << Codes{} << Codes{};
    QTest::newRow("media target names nothing") << acting(ActionPlayMedia, "Nothing") << Codes{} << Codes{};
    QTest::newRow("type without a target") << acting(ActionWithoutTarget, "Nothing") << Codes{} << Codes{};
    QTest::newRow("set missing variable") << acting(ActionSetVariableValue, "unknown") << Codes{2} << Codes{};
    QTest::newRow("set known variable") << acting(ActionSetVariableValue, "known") << Codes{} << Codes{};
    QTest::newRow("action variable missing") << WarningCase([](const SkinModel2SPtr &m) {
        auto element = addElement<Rect>(m, "Actor");
        addAction(element, ActionWithoutTarget, {})->actionVariableName = "unknown";
        return element;
    }) << Codes{3} << Codes{};
    QTest::newRow("filters on missing variables") << WarningCase([](const SkinModel2SPtr &m) {
        addVariable(m, "known");
        auto element = addElement<Rect>(m, "Actor");
        auto action = addAction(element, ActionWithoutTarget, {});
        addFilter(action, {"known", "unknown", "other"});
        addFilter(action, {"gone"});
        addFilter(action, {"known", ""});
        return element;
    }) << Codes{4} << Codes{};
    QTest::newRow("logic blocks on missing variables") << WarningCase([](const SkinModel2SPtr &m) {
        addVariable(m, "known");
        auto element = addElement<Rect>(m, "Actor");
        element->logicBlocks << logicBlock(element, SkinLogicVisible, {"unknown", "other"})
                             << logicBlock(element, SkinLogicAlpha, {"known"})
                             << logicBlock(element, SkinLogicBackgroundColor, {"gone"});
        return element;
    }) << Codes{5} << Codes{SkinLogicVisible, SkinLogicBackgroundColor};
    QTest::newRow("codes in the order found") << WarningCase([](const SkinModel2SPtr &m) {
        addElement<Rect>(m, "Twin");
        auto element = addElement<Rect>(m, "Twin");
        element->logicBlocks << logicBlock(element, SkinLogicAlpha, {"gone"});
        addAction(element, ActionSetVariableValue, "gone");
        addAction(element, ActionHideElement, "gone");
        return element;
    }) << Codes{0, 2, 1, 5} << Codes{SkinLogicAlpha};
    QTest::newRow("marker clones the root") << WarningCase([](const SkinModel2SPtr &m) {
        m->root()->setId("Root");
        auto marker = addElement<SkinElementMarker>(m, "Marker");
        marker->setNormalCloneId("Root");
        marker->setActiveCloneId("Marker");
        return marker;
    }) << Codes{6} << Codes{};
    QTest::newRow("marker active clone missing") << WarningCase([](const SkinModel2SPtr &m) {
        addElement<Rect>(m, "Normal");
        auto marker = addElement<SkinElementMarker>(m, "Marker");
        marker->setNormalCloneId("Normal");
        marker->setActiveCloneId("Active");
        return marker;
    }) << Codes{7} << Codes{};
    const auto video = [](int type, const QString &file, const QString &poster) {
        return WarningCase([=](const SkinModel2SPtr &m) {
            auto element = addElement<SkinElementVideo>(m, "Video");
            element->videoType = type;
            element->setFileOrUrl(file);
            element->setPosterFile(poster);
            return element;
        });
    };
    const QString existing = QStringLiteral(RTV_SOURCE_DIR "/README.md");
    QTest::newRow("video files missing") << video(0, "/nonexistent/v.mp4", "/nonexistent/p.jpg") << Codes{9, 10}
                                         << Codes{};
    QTest::newRow("video files present") << video(0, existing, existing) << Codes{} << Codes{};
    QTest::newRow("video url") << video(1, "https://example.com/v.mp4", "/nonexistent/p.jpg") << Codes{} << Codes{};
    QTest::newRow("pdf missing") << WarningCase([](const SkinModel2SPtr &m) {
        auto pdf = addElement<SkinElementPdf>(m, "Pdf");
        pdf->pdfFile = "/nonexistent/doc.pdf";
        return pdf;
    }) << Codes{11} << Codes{};
}

void TestSkinWarnings::elementWarningCodes()
{
    QFETCH(WarningCase, build);
    const SkinModel2SPtr model = SkinModel2::create();
    const SkinElementSPtr element = build(model);
    model->collectElementWarnings();
    QTEST(model->elementWarnings.value(element), "codes");
    QTEST(model->elementLogicWarnings.value(element), "logicDetails");
    QVERIFY(model->variableWarnings.isEmpty());
}

void TestSkinWarnings::variableWarningsLeaveElementsAlone()
{
    const SkinModel2SPtr model = SkinModel2::create();
    SkinVariable *checked = addVariable(model, "checked");
    checked->logicBlock = logicBlock({}, SkinLogicVariable, {"missing", "other"});
    SkinVariable *fine = addVariable(model, "fine");
    fine->logicBlock = logicBlock({}, SkinLogicVariable, {"checked"});
    addElement<Rect>(model, "Box");
    model->collectElementWarnings();
    model->collectVariableWarnings();
    QCOMPARE(model->variableWarnings.value(checked), Codes{5});
    QVERIFY(!model->variableWarnings.contains(fine));
    QVERIFY(model->elementWarnings.isEmpty());
    model->clearVariableWarnings();
    QVERIFY(model->variableWarnings.isEmpty());
}

void TestSkinWarnings::warningsFollowUndoAndRedo()
{
    ControllerFixture f;
    const auto first = addElement<Rect>(f.model, "First");
    const auto second = addElement<Rect>(f.model, "Second");
    const auto target = addElement<Rect>(f.model, "Target");
    const auto marker = addElement<SkinElementMarker>(f.model, "Marker");
    marker->setNormalCloneId("Target");
    addAction(first, ActionWithoutTarget, {})->actionVariableName = "later";
    f.model->collectElementWarnings();
    const auto warnings = [&f] {
        QMap<QString, Codes> found;
        for (auto it = f.model->elementWarnings.cbegin(); it != f.model->elementWarnings.cend(); ++it)
            found.insert(it.key()->id(), it.value());
        return found;
    };
    const QMap<QString, Codes> start{{"First", {3}}};
    QCOMPARE(warnings(), start);

    // A rename to a taken ID, undone and redone.
    auto renamed = carrier<Rect>(f.model);
    renamed->setId("First");
    f.controller.slotModifyElement(second, renamed, SkinPropertyIds::PropId);
    QCOMPARE(f.model->elementWarnings.value(second), Codes{0});
    QCOMPARE(f.model->elementWarnings.value(first), (Codes{0, 3}));
    f.stack.undo();
    QCOMPARE(warnings(), start);
    f.stack.redo();
    QCOMPARE(f.model->elementWarnings.value(second), Codes{0});
    f.stack.undo();

    // The missing variable comes and goes.
    auto *variable = new SkinVariable;
    variable->name = "later";
    f.controller.slotCreateVariable(variable);
    QVERIFY(f.model->elementWarnings.isEmpty());
    f.stack.undo();
    QCOMPARE(warnings(), start);
    f.stack.redo();
    QVERIFY(f.model->elementWarnings.isEmpty());

    // Deleting the marker's clone source breaks the marker until undone.
    f.model->selectElement(target);
    f.controller.slotDeleteSelectedElements();
    QCOMPARE(warnings(), (QMap<QString, Codes>{{"Marker", {6}}}));
    f.stack.undo();
    QVERIFY(f.model->elementWarnings.isEmpty());
    f.stack.redo();
    QCOMPARE(warnings(), (QMap<QString, Codes>{{"Marker", {6}}}));
}

QTEST_GUILESS_MAIN(TestSkinWarnings)
#include "tst_skinwarnings.moc"

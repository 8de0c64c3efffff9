// Components in and out of a skin: the component document of a skin or a selection, and the
// insertion of a component document with its placement rules per component version, unique
// element IDs, variables reconciled with the skin's, and one undo step for all of it.

#include "support/skineditortesting.h"

#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementcontainer.h"
#include "skin/elements/skinelementtext.h"
#include "skin/skinelementaction.h"
#include "skin/skinelementlogicblock.h"
#include "skineditor/components/skincomponentdocument.h"
#include "skineditor/components/skincomponentinsertion.h"
#include "skineditor/components/skincomponentpackage.h"

#include <QDirIterator>

#include <QTest>

namespace {

// Records the questions of an insertion and answers the collision question from a script.
struct RecordedQuestions : SkinComponentQuestions
{
    // Only counted, so that a test can tell one warning for a whole insertion from one for each
    // element.
    void warnNewerComponent() override { ++warnings; }
    bool askRenameVariables(const QString &collisions) override
    {
        // Keeps the text as it came: the colliding names in one string, each ended by a line
        // break, so "count\n" for a single collision.
        asked << collisions;
        return rename;
    }
    int warnings = 0;
    QStringList asked;
    // The answer has to be set before insert(), which asks while it runs. False lets the component
    // use the skin's variables.
    bool rename = false;
};

// A skin to insert into, with its controller and the questions' recorder.
struct Target
{
    Target() { silenceUndoLog(); }
    // The defaults describe a plain drop of a current component: moved by (100, 50), no alt key,
    // and no parent, which puts the elements under the root. False means that nothing was
    // inserted.
    bool insert(const QDomDocument &component, int version = SkinComponentInsertion::NewestVersion,
                QPoint drop = QPoint(100, 50), bool altHeld = false, const SkinElementSPtr &parent = {})
    {
        // A new insertion for each call, so nothing but the model, the controller and the recorder
        // carries over from one call to the next.
        SkinComponentInsertion insertion(model, controller, questions);
        return insertion.insert(component, version, parent, drop, altHeld);
    }
    // The index counts all children of the root, also those a test put there before the insertion:
    // with two earlier elements the first inserted one is number 2. Past the end, value() gives a
    // null pointer.
    SkinElementSPtr inserted(int index = 0) const { return model->root()->children.value(index); }
    QStringList variableNames() const
    {
        // The names stay in the model's order, and the tests compare the order too.
        QStringList names;
        for (const SkinVariable *variable : std::as_const(model->variables))
            names << variable->name;
        return names;
    }

    // The model has to stay declared before the controller: members are initialised in the order
    // of their declaration, and the controller is built from the model.
    SkinModel2SPtr model = SkinModel2::create();
    WzSkinController controller{model};
    RecordedQuestions questions;
};

QDomDocument parsed(const QByteArray &xml)
{
    QDomDocument document;
    document.setContent(xml);
    return document;
}

QDomDocument componentOfSkin(const SkinModel2SPtr &source)
{
    // The component goes through its XML bytes and is parsed again, so a test that inserts it
    // covers writing and reading together.
    return parsed(SkinComponentDocument::fromSkin(*source));
}

QSharedPointer<SkinElementContainer> box(const SkinModel2SPtr &model, const QString &id, QRectF geometry,
                                         const SkinElementSPtr &parent = {})
{
    // The element joins the tree first, because its place is given on the canvas and not within
    // the parent: an element at (125, 95) whose parent stands at (120, 90) lies 5 pixels inside it
    // in both directions.
    const auto element = addElement<SkinElementContainer>(model, id, parent);
    element->setWidth(float(geometry.width()));
    element->setHeight(float(geometry.height()));
    element->setCanvasX(float(geometry.x()));
    element->setCanvasY(float(geometry.y()));
    return element;
}

SkinElementActionSPtr addAction(const SkinElementSPtr &element, int type, const QString &target,
                                const QString &variable = QString())
{
    // The action is only complete enough for the insertion's renaming: a target that may name an
    // element and a variable name. Other fields keep their defaults.
    auto action = SkinElementActionSPtr::create(element);
    action->type = type;
    action->actionTarget = target;
    action->actionVariableName = variable;
    element->actions.append(action);
    return action;
}

// A logic block of the element whose one condition watches the variable.
SkinElementLogicConditionSPtr addVariableCondition(const SkinElementSPtr &element, const QString &variable)
{
    // Built from the outside in, as each level takes the one above it in its constructor, then
    // linked from the inside out. The returned condition stays shared with the element's block.
    auto block = SkinElementLogicBlockSPtr::create(element, SkinLogicVisible);
    auto expression = SkinElementLogicExpressionSPtr::create(block.data(), SkinLogicVisible);
    auto condition = SkinElementLogicConditionSPtr::create(expression);
    condition->variableName = variable;
    expression->addCondition(condition);
    block->expressions.append(expression);
    element->logicBlocks.append(block);
    return condition;
}

QPoint canvasPlace(const SkinElementSPtr &element)
{
    // Rounded: a place stored in percent comes back within a fraction of a pixel.
    return QPoint(qRound(element->canvasX()), qRound(element->canvasY()));
}

constexpr int HideAction = 34;
constexpr int BottomRight = 8;
constexpr int Percent = 1;

} // namespace

// Each test builds its source skin and its Target anew, so the tests share no skin and can run
// alone or in any order. A function ending in _data supplies the rows for the test of the same
// name.
class TestSkinComponentInsert : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once, before the first test, so the vocabulary is there for all of them.
    void initTestCase() { fillSkinVocabulary(); }

    // One element stored at x 10, y 20 in its parent, inserted by the rules of each version.
    void placement_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("xUnit");
        QTest::addColumn<QPoint>("drop");
        QTest::addColumn<bool>("alt");
        QTest::addColumn<QPoint>("expected");
        // The drop is added to the stored place: 10 + 100 and 20 + 50.
        QTest::newRow("moved by the drop") << 3 << 0 << 0 << QPoint(100, 50) << false << QPoint(110, 70);
        QTest::newRow("alt keeps") << 3 << 0 << 0 << QPoint(100, 50) << true << QPoint(10, 20);
        QTest::newRow("drop at 0, 0 keeps") << 3 << 0 << 0 << QPoint(0, 0) << false << QPoint(10, 20);
        // The stored 10 and 20 play no part here: the element's top-left corner lands exactly on
        // the drop, although its position is counted from another corner.
        QTest::newRow("anchored: corner at the drop")
            << 3 << BottomRight << 0 << QPoint(300, 200) << false << QPoint(300, 200);
        // 10 percent of the new skin's width of 640 is 64. One percent axis is enough to keep
        // both: y is in pixels, yet stays at 20 instead of moving to 70.
        QTest::newRow("percent keeps") << 3 << 0 << Percent << QPoint(100, 50) << false << QPoint(64, 20);
        QTest::newRow("version 0 moved") << 0 << 0 << 0 << QPoint(100, 50) << false << QPoint(110, 70);
        QTest::newRow("version 0 anchored") << 0 << BottomRight << 0 << QPoint(300, 200) << false << QPoint(300, 200);
        // Before version 1 a percent position was stored in pixels.
        QTest::newRow("version 0 percent") << 0 << 0 << Percent << QPoint(100, 50) << false << QPoint(10, 70);
        // From version 1 on the 10 is a real percentage, giving 64 again. Unlike in version 3, y
        // still follows the drop although x does not.
        QTest::newRow("version 1 percent") << 1 << 0 << Percent << QPoint(100, 50) << false << QPoint(64, 70);
    }
    void placement()
    {
        QFETCH(int, version);
        QFETCH(int, anchor);
        QFETCH(int, xUnit);
        QFETCH(QPoint, drop);
        QFETCH(bool, alt);
        QFETCH(QPoint, expected);
        const SkinModel2SPtr source = SkinModel2::create();
        const auto element = box(source, QStringLiteral("box"), QRectF(0, 0, 40, 30));
        // Anchor and unit come before the position, so that the 10 and 20 set below are stored as
        // they are in the chosen unit. setXUnit() changes the meaning of the number, where
        // convertXUnit() would change the number to keep the place.
        element->setAnchor(anchor);
        element->setXUnit(xUnit);
        element->setX(10);
        element->setY(20);
        Target target;
        // The version is handed over beside the document, so one and the same XML can be put
        // through the rules of each version.
        QVERIFY(target.insert(componentOfSkin(source), version, drop, alt));
        QCOMPARE(target.model->root()->children.size(), 1);
        QCOMPARE(canvasPlace(target.inserted()), expected);
        // An insertion may compute a new position for an anchored element, but must not get there
        // by changing its anchor.
        QCOMPARE(target.inserted()->anchor(), anchor);
        QCOMPARE(target.questions.warnings, 0);
    }

    void versionText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("version");
        QTest::newRow("current") << "3" << 3;
        // A version above the current one is returned as it is and not cut down to 3; the
        // insertion needs the real number to know that it has to warn.
        QTest::newRow("newer") << "4" << 4;
        // Text without a number counts as version 0, so such a component is placed by the oldest
        // rules instead of being refused.
        QTest::newRow("no number") << "abc" << 0;
        QTest::newRow("missing") << "" << 0;
    }
    void versionText()
    {
        QFETCH(QString, text);
        QFETCH(int, version);
        QCOMPARE(SkinComponentInsertion::versionNumber(text), version);
    }

    // A newer component warns once and is inserted; an empty one changes nothing.
    void newerAndEmptyComponents()
    {
        const SkinModel2SPtr source = SkinModel2::create();
        box(source, QStringLiteral("a"), QRectF(0, 0, 10, 10));
        box(source, QStringLiteral("b"), QRectF(0, 0, 10, 10));
        Target target;
        // Two elements and one expected warning: the question belongs to the insertion, not to the
        // element.
        QVERIFY(target.insert(componentOfSkin(source), 4));
        QCOMPARE(target.questions.warnings, 1);
        QCOMPARE(target.model->root()->children.size(), 2);

        Target empty;
        // Two kinds of empty: a well-formed document of a skin without elements, and a document
        // without any root. Both return false and leave no command on the undo stack, so the user
        // gets no step that undoes nothing.
        QVERIFY(!empty.insert(componentOfSkin(SkinModel2::create())));
        QVERIFY(!empty.insert(QDomDocument()));
        QCOMPARE(empty.controller.undoStack()->count(), 0);
    }

    // A taken ID gets the first free number; references inside the component follow it.
    void uniqueIds()
    {
        const SkinModel2SPtr source = SkinModel2::create();
        const auto button = box(source, QStringLiteral("button"), QRectF(0, 0, 20, 20));
        const auto label = addElement<SkinElementText>(source, QStringLiteral("label"), button);
        addAction(label, HideAction, QStringLiteral("button"));
        Target target;
        // With "button" and "button_1" taken, the search for a free number ends at 2.
        addElement<SkinElementText>(target.model, QStringLiteral("button"));
        addElement<SkinElementText>(target.model, QStringLiteral("button_1"));
        QVERIFY(target.insert(componentOfSkin(source)));
        // Number 2 among the root's children, behind the two elements the skin already had.
        const SkinElementSPtr inserted = target.inserted(2);
        QCOMPARE(inserted->id(), QStringLiteral("button_2"));
        // The label hides the button it came with. Without the rewritten target it would hide the
        // skin's own "button" instead.
        QCOMPARE(inserted->children.first()->actions.first()->actionTarget, QStringLiteral("button_2"));
        QCOMPARE(inserted->children.first()->id(), QStringLiteral("label"));
    }

    // Taken IDs deep inside the component get free ones too, never one the component itself
    // uses, and what refers to them inside the component follows.
    void uniqueIdsAtAnyDepth()
    {
        const SkinModel2SPtr source = SkinModel2::create();
        const auto bar = box(source, QStringLiteral("bar"), QRectF(0, 0, 40, 20));
        const auto zoom = box(source, QStringLiteral("zoom"), QRectF(0, 0, 20, 20), bar);
        // "zoom_1" is free in the skin but used in the component. Numbering against the skin alone
        // would give the renamed "zoom" this ID and leave two elements with the same one.
        addElement<SkinElementText>(source, QStringLiteral("zoom_1"), bar);
        const auto label = addElement<SkinElementText>(source, QStringLiteral("label"), zoom);
        addAction(label, HideAction, QStringLiteral("zoom"));
        Target target;
        addElement<SkinElementText>(target.model, QStringLiteral("zoom"));
        QVERIFY(target.insert(componentOfSkin(source)));
        // Only "zoom" collides, so the top element "bar" keeps its ID and the renaming happens one
        // level below it.
        const SkinElementSPtr inserted = target.inserted(1);
        QCOMPARE(inserted->id(), QStringLiteral("bar"));
        QCOMPARE(inserted->children.size(), 2);
        const SkinElementSPtr renamed = inserted->children.first();
        QCOMPARE(renamed->id(), QStringLiteral("zoom_2"));
        QCOMPARE(inserted->children.last()->id(), QStringLiteral("zoom_1"));
        QCOMPARE(renamed->children.first()->actions.first()->actionTarget, QStringLiteral("zoom_2"));
        // The element that held the ID first keeps it; only the component's side gives way.
        QCOMPARE(target.model->root()->children.first()->id(), QStringLiteral("zoom"));
    }

    // A variable the skin has with the same type: the user renames it in the component or
    // lets the component use the skin's. Another type is renamed without a question.
    void variableCollisions_data()
    {
        QTest::addColumn<int>("skinType");
        QTest::addColumn<bool>("rename");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QStringList>("variables");
        // The skin's three variables come first, then the component's in their order. "count"
        // becomes "count_1", and "v" skips the taken "v_1" and becomes "v_2".
        QTest::newRow("rename") << int(SkinVariableNumber) << true << true << "count_1"
                                << QStringList{QStringLiteral("count"), QStringLiteral("v"), QStringLiteral("v_1"),
                                               QStringLiteral("count_1"), QStringLiteral("v_2")};
        // One name fewer: "count" is not added a second time, as the component now works with the
        // skin's. "v" has another type in the skin and is still renamed.
        QTest::newRow("use the skin's") << int(SkinVariableNumber) << false << true << "count"
                                        << QStringList{QStringLiteral("count"), QStringLiteral("v"),
                                                       QStringLiteral("v_1"), QStringLiteral("v_2")};
        // The recorder would answer no, yet "count" is renamed: with different types sharing is no
        // choice, so nobody is asked.
        QTest::newRow("other type") << int(SkinVariableText) << false << false << "count_1"
                                    << QStringList{QStringLiteral("count"), QStringLiteral("v"), QStringLiteral("v_1"),
                                                   QStringLiteral("count_1"), QStringLiteral("v_2")};
    }
    void variableCollisions()
    {
        QFETCH(int, skinType);
        QFETCH(bool, rename);
        QFETCH(bool, asked);
        QFETCH(QString, reference);
        QFETCH(QStringList, variables);
        const SkinModel2SPtr source = SkinModel2::create();
        const auto element = box(source, QStringLiteral("counter"), QRectF(0, 0, 20, 20));
        // The variable is referred to in two places, an action and a logic condition. Both have to
        // follow a rename, or the element would set one variable and watch another.
        addAction(element, SkinElementAction::SetVariableValueType, QString(), QStringLiteral("count"));
        addVariableCondition(element, QStringLiteral("count"));
        addVariable(source, QStringLiteral("count"), SkinVariableNumber);
        addVariable(source, QStringLiteral("v"), SkinVariableText);
        Target target;
        addVariable(target.model, QStringLiteral("count"), skinType);
        addVariable(target.model, QStringLiteral("v"), SkinVariableNumber);
        addVariable(target.model, QStringLiteral("v_1"), SkinVariableNumber);
        target.questions.rename = rename;
        QVERIFY(target.insert(componentOfSkin(source)));
        // One question at most, and only for "count": "v" differs in type in each row and must not
        // turn up in the text.
        QCOMPARE(target.questions.asked, asked ? QStringList{QStringLiteral("count\n")} : QStringList());
        const SkinElementSPtr inserted = target.inserted();
        QCOMPARE(inserted->actions.first()->actionVariableName, reference);
        QCOMPARE(inserted->logicBlocks.first()->expressions.first()->conditions.first()->variableName, reference);
        QCOMPARE(target.variableNames(), variables);
    }

    // Everything of one insertion is one undo step, and redo brings it all back. Afterwards
    // only the inserted elements are selected, whatever was selected before.
    void oneUndoStep()
    {
        const SkinModel2SPtr source = SkinModel2::create();
        box(source, QStringLiteral("a"), QRectF(0, 0, 10, 10));
        box(source, QStringLiteral("b"), QRectF(20, 0, 10, 10));
        addVariable(source, QStringLiteral("shared"));
        Target target;
        const auto earlier = box(target.model, QStringLiteral("earlier"), QRectF(0, 0, 5, 5));
        // The earlier element is both selected and active, so the test sees whether the insertion
        // replaces that state or adds to it. It was put into the tree without the controller and
        // leaves no undo step.
        target.model->selectElement(earlier);
        target.model->setActiveElement(earlier);
        QVERIFY(target.insert(componentOfSkin(source)));
        QUndoStack &stack = *target.controller.undoStack();
        QCOMPARE(stack.count(), 1);
        QCOMPARE(stack.text(0), QStringLiteral("Insert Component"));
        // Held as pointers from before the undo, starting at number 1 because "earlier" is number
        // 0.
        const QList<SkinElementSPtr> inserted{target.inserted(1), target.inserted(2)};
        QCOMPARE(target.model->selection, inserted);
        // The first of the inserted elements becomes the active one.
        QCOMPARE(target.model->activeElement(), inserted.first());
        stack.undo();
        // Undo takes back the elements and the variable "shared" together; a variable left behind
        // would mean that it was added outside the step.
        QCOMPARE(target.model->root()->children, QList<SkinElementSPtr>{earlier});
        QVERIFY(target.model->variables.isEmpty());
        stack.redo();
        QCOMPARE(target.model->root()->children.size(), 3);
        QCOMPARE(target.variableNames(), QStringList{QStringLiteral("shared")});
    }

    // The selection's component: places relative to the selection's top-left corner for
    // top-left anchored elements inside the skin, stored places otherwise, each selected
    // subtree once, and only the variables the selection uses.
    void selectionDocument()
    {
        const SkinModel2SPtr skin = SkinModel2::create();
        // The selection's top-left corner is (50, 40), from this element. "unselected" at (5, 5)
        // lies further out and would shift the places if it were counted.
        const auto first = box(skin, QStringLiteral("first"), QRectF(50, 40, 30, 20));
        const auto second = box(skin, QStringLiteral("second"), QRectF(120, 90, 30, 20));
        const auto inner = box(skin, QStringLiteral("inner"), QRectF(125, 95, 5, 5), second);
        const auto corner = box(skin, QStringLiteral("corner"), QRectF(0, 0, 30, 20));
        corner->setAnchor(BottomRight);
        // Set after the anchor, so 7 and 9 are the stored distances for the bottom right corner
        // and must come out unchanged.
        corner->setX(7);
        corner->setY(9);
        const auto percent = box(skin, QStringLiteral("percent"), QRectF(320, 240, 30, 20));
        // The element stays where it is on the canvas while its stored x turns from 320 into 50,
        // half of the width of 640.
        percent->convertXUnit(Percent);
        box(skin, QStringLiteral("unselected"), QRectF(5, 5, 10, 10));
        addAction(second, SkinElementAction::SetVariableValueType, QString(), QStringLiteral("used"));
        addVariable(skin, QStringLiteral("unused"));
        addVariable(skin, QStringLiteral("used"));
        // The order is mixed on purpose, and "inner" is selected along with its parent "second":
        // it must not appear a second time at the top level.
        skin->selection = {second, inner, first, corner, percent};

        const QByteArray xml = SkinComponentDocument::fromSelection(*skin, {QStringLiteral("used")});
        QVERIFY(xml.startsWith("<?xml version='1.0' encoding='utf-8'?>\n<skin>"));
        const QDomElement root = parsed(xml).documentElement();
        // The elements share one parent node, and the variables follow it as its siblings; the
        // second loop below relies on that order.
        const QDomElement elements = root.firstChildElement();
        QCOMPARE(elements.tagName(), QStringLiteral("elements"));
        QStringList ids;
        QList<QPointF> places;
        for (QDomElement e = elements.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            ids << e.firstChildElement(QStringLiteral("id")).text();
            places << QPointF(e.firstChildElement(QStringLiteral("x")).text().toDouble(),
                              e.firstChildElement(QStringLiteral("y")).text().toDouble());
        }
        // Breadth first over the tree, not in selection order; the child only inside its parent.
        QCOMPARE(ids, (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("corner"),
                                   QStringLiteral("percent")}));
        // (50, 40) is taken off "first" and "second", giving (0, 0) and (70, 50). "corner" keeps
        // its stored numbers. "percent" is split by axis: x stays at 50 percent, and y becomes 240
        // - 40 = 200.
        QCOMPARE(places, (QList<QPointF>{{0, 0}, {70, 50}, {7, 9}, {50, 200}}));
        QStringList variables;
        for (QDomElement v = elements.nextSiblingElement(); !v.isNull(); v = v.nextSiblingElement())
            variables << v.firstChildElement(QStringLiteral("name")).text();
        QCOMPARE(variables, QStringList{QStringLiteral("used")});
    }

    // The whole skin's component holds every element at its stored place and every variable.
    void skinDocument()
    {
        const SkinModel2SPtr skin = SkinModel2::create();
        box(skin, QStringLiteral("a"), QRectF(50, 40, 30, 20));
        addVariable(skin, QStringLiteral("one"));
        addVariable(skin, QStringLiteral("two"));
        Target target;
        // A drop at (0, 0) moves nothing, so the place read back is the one that was written.
        QVERIFY(target.insert(componentOfSkin(skin), 3, QPoint()));
        QCOMPARE(canvasPlace(target.inserted()), QPoint(50, 40));
        QCOMPARE(target.variableNames(), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    }

    // Each component the program ships goes into an empty skin whole, as one undo step.
    void builtInComponents()
    {
        QDirIterator packages(QStringLiteral(RTV_BUILTIN_COMPONENTS_DIR), {QStringLiteral("*.wzskc")}, QDir::Files,
                              QDirIterator::Subdirectories);
        int count = 0;
        while (packages.hasNext()) {
            const QString file = packages.next();
            ++count;
            const QDomDocument component = SkinComponentPackage::componentXml(file);
            // Counts the elements at any depth, nested ones included, to match the walk over the
            // inserted tree below.
            const int elementCount =
                component.documentElement().firstChildElement().elementsByTagName(QStringLiteral("element")).size();
            Target target;
            // A new target for each package, so that IDs and variables of one cannot collide with
            // those of another.
            QVERIFY2(target.insert(component, SkinComponentPackage::version(file).toInt()), qPrintable(file));
            QCOMPARE(target.questions.warnings, 0);
            QCOMPARE(target.controller.undoStack()->count(), 1);
            int inserted = 0;
            // Walks the tree with a queue: each element taken from the front adds its children at
            // the back, until none are left.
            QList<SkinElementSPtr> pending = target.model->root()->children;
            while (!pending.isEmpty()) {
                const SkinElementSPtr element = pending.takeFirst();
                ++inserted;
                QVERIFY2(!element->id().isEmpty(), qPrintable(file));
                pending.append(element->children);
            }
            QCOMPARE(inserted, elementCount);
        }
        // Without a lower bound the test would pass on a wrong or empty directory, where the loop
        // never runs.
        QVERIFY(count >= 4);
    }
};

// Creates the application object and runs the tests. The moc output is included after it because
// the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestSkinComponentInsert)
#include "tst_skincomponentinsert.moc"

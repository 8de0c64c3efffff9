// Copying and cutting skin content to the clipboard as skin XML, and pasting it back,
// also into another skin.

#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementcode.h"
#include "skin/elements/skinelementcontainer.h"
#include "skin/elements/skinelementimage.h"
#include "skin/elements/skinelementrectangle.h"
#include "skin/elements/skinelementtext.h"
#include "skin/skinelementaction.h"
#include "skin/skinelementlogicblock.h"
#include "skin/skinelementmodifier.h"
#include "support/hostilepictures.h"
#include "support/peakmemory.h"
#include "support/skineditortesting.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

namespace {

constexpr int ActionSetVariableValue = 62;
constexpr int TriggerVariable = 18;

QDomElement clipboardRoot()
{
    // Static, so that the document outlives the element returned from it. Each call parses the
    // clipboard anew into the same document, so a test should finish with one result before it
    // asks for the next.
    static QDomDocument document;
    document.setContent(QGuiApplication::clipboard()->text());
    return document.documentElement();
}

QStringList childNames(const QDomElement &root)
{
    QStringList names;
    // Looks at direct children only, so nested elements do not show up in the list.
    for (QDomElement child = root.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        names << child.tagName();
    return names;
}

QString keyOf(const QDomElement &node, const char *key)
{
    // Reads a direct child, so the ID of a nested element is never mistaken for the node's own. A
    // missing key gives an empty text.
    return node.firstChildElement(QString::fromLatin1(key)).text();
}

SkinElementActionSPtr addAction(const SkinElementSPtr &element, int type, const QString &target = QString())
{
    auto action = SkinElementActionSPtr::create(element);
    action->type = type;
    action->source = 3;
    action->actionTarget = target;
    element->actions.append(action);
    return action;
}

// A logic block of a variable or element with one condition on a variable.
SkinElementLogicBlockSPtr variableCondition(const SkinElementSPtr &element, const QString &variable)
{
    // The element may be null, for a block that belongs to a variable. The block is returned
    // without being attached; the caller puts it where it is needed.
    auto block = SkinElementLogicBlockSPtr::create(element, SkinLogicVisible);
    auto expression = SkinElementLogicExpressionSPtr::create(block.data(), SkinLogicVisible);
    auto condition = SkinElementLogicConditionSPtr::create(expression);
    condition->logicTrigger = TriggerVariable;
    condition->variableName = variable;
    expression->addCondition(condition);
    block->addExpression(expression);
    return block;
}

QStringList ids(const QList<SkinElementSPtr> &elements)
{
    QStringList result;
    for (const SkinElementSPtr &element : elements)
        result << element->id();
    return result;
}

QSharedPointer<SkinElementRectangle> box(ControllerFixture &f, const QString &id, double x,
                                         const SkinElementSPtr &parent = {})
{
    // Here x counts within the parent, so a box at 20 in a parent at 100 stands at 120 on the
    // canvas. y is 7 for each box.
    auto element = addElement<SkinElementRectangle>(f.model, id, parent);
    element->setBorderWidth(0);
    element->setX(x);
    element->setY(7);
    return element;
}

// A picture another program put on the clipboard, as the platform offers it: its encoded bytes,
// and the image that Qt's handler makes of them when the image is asked for.
class PlatformPicture : public QMimeData
{
public:
    explicit PlatformPicture(const QByteArray &png)
        : m_png(png)
    {
    }
    QStringList formats() const override
    {
        // Offers both forms, so that the code that pastes has a choice: the bytes as they are, or
        // a ready image.
        return {QStringLiteral("image/png"), QStringLiteral("application/x-qt-image")};
    }
    bool hasFormat(const QString &format) const override { return formats().contains(format); }

protected:
    QVariant retrieveData(const QString &format, QMetaType) const override
    {
        // The bytes are handed over undecoded, which costs no more than their own size.
        if (format == QLatin1String("image/png"))
            return m_png;
        // Decoding happens only here, on request. A paste that asks for the image runs Qt's PNG
        // reader on the whole picture, and the memory measured by the test shows it.
        if (format == QLatin1String("application/x-qt-image"))
            return QImage::fromData(m_png, "PNG");
        return {};
    }

private:
    QByteArray m_png;
};

} // namespace

// Each test builds its own ControllerFixture. What they share is the clipboard of the application,
// which init() empties before each test.
class tst_SkinClipboard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        fillSkinVocabulary();
        silenceUndoLog();
    }
    // Runs before each test function and each data row, so a test cannot pass with what an earlier
    // one copied.
    void init() { QGuiApplication::clipboard()->clear(); }

    void panelSelectionComesFirst();
    void elementsWithTheirPlaces();
    void variablesTravelWithElements();
    void copyingNothingKeepsTheClipboard();
    void cutIsOneStep();
    void pasteRenamesAndRetargets();
    void pasteOrderAndSelection();
    void pasteKeepsOffsetInContainers();
    void pasteMovesAsideFromTheCopied();
    void pasteVariables();
    void pasteIntoAnotherSkin();
    void pasteActionsAndModifiers();
    void pasteActionFilter();
    void pasteTextAndImage();
    void pasteUnknownDocument();
    void aStrangersPictureIsReadAsASkinsPicture_data();
    void aStrangersPictureIsReadAsASkinsPicture();
    void undoPasteOfActiveElement();
};

void tst_SkinClipboard::panelSelectionComesFirst()
{
    ControllerFixture f(true);
    auto a = box(f, QStringLiteral("A"), 0);
    auto b = box(f, QStringLiteral("B"), 10);
    const SkinElementActionSPtr action = addAction(a, 3, QStringLiteral("B"));
    SkinVariable *variable = addVariable(f.model, QStringLiteral("speed"));
    f.model->selectElement(a);
    f.model->selectElement(b);
    f.model->setActiveElement(a);

    // Now an action, a variable and two elements are all selected at once, and the actions win.
    f.window.actions = {action};
    f.window.variables = {variable};
    f.controller.slotCutCopy(false);
    QCOMPARE(clipboardRoot().tagName(), QStringLiteral("actions"));
    QCOMPARE(childNames(clipboardRoot()), QStringList({QStringLiteral("action")}));

    // A selected variable counts only while no element is selected.
    f.window.actions.clear();
    // The variable is still selected in the panel, but so are the two elements, and the document's
    // root is that of elements.
    f.controller.slotCutCopy(false);
    QCOMPARE(clipboardRoot().tagName(), QStringLiteral("skin"));
    f.model->selection.clear();
    // With the elements deselected, the same variable is what gets cut. roundTrip() runs the edit
    // given to it; the checks inside look at the state right after the cut.
    QVERIFY(f.roundTrip([&f] {
        f.controller.slotCutCopy(true);
        QCOMPARE(f.stack.text(0), QStringLiteral("Cut Variable"));
        QVERIFY(f.model->variables.isEmpty());
    }));
    // The clipboard holds the variable and nothing else, since undo and redo work on the model
    // only.
    QCOMPARE(childNames(clipboardRoot()), QStringList({QStringLiteral("variable")}));

    f.window.variables.clear();
    f.window.actions = {action};
    QVERIFY(f.roundTrip([&f, a] {
        f.controller.slotCutCopy(true);
        QCOMPARE(f.stack.text(f.stack.count() - 1), QStringLiteral("Cut Action"));
        QVERIFY(a->actions.isEmpty());
    }));
}

void tst_SkinClipboard::elementsWithTheirPlaces()
{
    ControllerFixture f;
    auto parent = box(f, QStringLiteral("Parent"), 100);
    auto inner = box(f, QStringLiteral("Inner"), 20, parent);
    auto child = box(f, QStringLiteral("Child"), 1, inner);
    auto top = box(f, QStringLiteral("Top"), 30);
    // "Inner" and its own child are both selected. The child travels inside its parent, so the
    // document has two top nodes and not three.
    f.model->selectElement(inner);
    f.model->selectElement(child);
    f.model->selectElement(top);
    f.controller.slotCutCopy(false);
    const QDomElement root = clipboardRoot();
    QCOMPARE(childNames(root), QStringList({QStringLiteral("element"), QStringLiteral("element")}));
    const QDomElement first = root.firstChildElement();
    QCOMPARE(keyOf(first, "id"), QStringLiteral("Inner"));
    // x is the place on the canvas, 100 + 20, and xrel the offset within the parent. Both are
    // written, so a paste can use whichever suits the place it pastes into.
    QCOMPARE(keyOf(first, "x"), QStringLiteral("120"));
    QCOMPARE(keyOf(first, "xrel"), QStringLiteral("20"));
    QCOMPARE(keyOf(first, "userelpos"), QStringLiteral("true"));
    QCOMPARE(keyOf(first.firstChildElement(QStringLiteral("element")), "id"), QStringLiteral("Child"));
    const QDomElement second = first.nextSiblingElement();
    QCOMPARE(keyOf(second, "x"), QStringLiteral("30"));
    QCOMPARE(keyOf(second, "xrel"), QStringLiteral("30"));
    // The parent of "Top" is the root, where both numbers are the same, 30, and the relative one
    // is not asked for.
    QCOMPARE(keyOf(second, "userelpos"), QStringLiteral("false"));
    // Copying changes nothing in the skin and must leave no undo step.
    QCOMPARE(f.stack.count(), 0);
}

void tst_SkinClipboard::variablesTravelWithElements()
{
    ControllerFixture f;
    auto a = box(f, QStringLiteral("A"), 0);
    auto setter = addAction(a, ActionSetVariableValue);
    // The selection reaches its variables by three routes: this action names "a", the code of a
    // child element names "c", and the logic of "a" itself depends on "b".
    setter->actionVariableName = QStringLiteral("a");
    auto code = addElement<SkinElementCode>(f.model, QStringLiteral("Code"), a);
    // Code elements name their variables in a comment inside the code. "missing" is not a variable
    // of the skin and must be dropped.
    code->code = QStringLiteral("/*! \"wzvariables\": [\"c\", \"missing\"] */ x();");
    for (const char *name : {"c", "unused", "b", "a"})
        addVariable(f.model, QLatin1String(name));
    // The block belongs to a variable, so it is built without an element.
    f.model->variable(QStringLiteral("a"))->logicBlock = variableCondition({}, QStringLiteral("b"));
    f.model->selectElement(a);

    // Direct uses come first in the order they are found, then "b", which is found only by
    // following the logic of "a". "unused" stays out.
    QCOMPARE(f.controller.variablesUsedBySelection(),
             QStringList({QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("b")}));
    f.controller.slotCutCopy(false);
    QStringList copied;
    for (QDomElement v = clipboardRoot().firstChildElement(QStringLiteral("variable")); !v.isNull();
         v = v.nextSiblingElement(QStringLiteral("variable")))
        copied << keyOf(v, "name");
    QCOMPARE(copied,
             QStringList({QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")})); // in the skin's order
}

void tst_SkinClipboard::copyingNothingKeepsTheClipboard()
{
    ControllerFixture f;
    box(f, QStringLiteral("A"), 0);
    // A text from elsewhere stands in the clipboard. With nothing selected, neither copy nor cut
    // may replace it with an empty document.
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    f.controller.slotCutCopy(false);
    f.controller.slotCutCopy(true);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    QCOMPARE(f.stack.count(), 0);
}

void tst_SkinClipboard::cutIsOneStep()
{
    ControllerFixture f;
    for (const char *id : {"a", "b", "c", "d"})
        box(f, QLatin1String(id), 0);
    f.model->selectElement(f.model->root()->children.at(1));
    f.model->selectElement(f.model->root()->children.at(2));
    QVERIFY(f.roundTrip([&f] {
        f.controller.slotCutCopy(true);
        // Two elements, but one command: a single undo has to bring both back.
        QCOMPARE(f.stack.count(), 1);
        QCOMPARE(f.stack.text(0), QStringLiteral("Cut Elements"));
        QCOMPARE(ids(f.model->root()->children), QStringList({QStringLiteral("a"), QStringLiteral("d")}));
        QVERIFY(f.model->selection.isEmpty());
    }));
    // Taken before the undo, to show that undoing a cut leaves the clipboard as it was.
    const QString cut = QGuiApplication::clipboard()->text();
    f.stack.undo();
    // Both return to their old positions between "a" and "d", not to the end of the list.
    QCOMPARE(ids(f.model->root()->children),
             QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));
    QCOMPARE(QGuiApplication::clipboard()->text(), cut);

    // Cut and copy put the same document on the clipboard.
    f.model->selectElement(f.model->root()->children.at(3));
    // Copy has to come first: the cut removes the element, and there would be nothing left to
    // copy.
    f.controller.slotCutCopy(false);
    const QString copied = QGuiApplication::clipboard()->text();
    f.controller.slotCutCopy(true);
    QCOMPARE(QGuiApplication::clipboard()->text(), copied);
    // A step for a single element carries its ID, while one for several has only the plural name.
    QCOMPARE(f.stack.text(f.stack.count() - 1), QStringLiteral("Cut Element \"d\""));
}

void tst_SkinClipboard::pasteRenamesAndRetargets()
{
    ControllerFixture f;
    auto group = addElement<SkinElementContainer>(f.model, QStringLiteral("Box"));
    auto label = box(f, QStringLiteral("Label"), 0, group);
    addAction(label, 3, QStringLiteral("Box"));
    f.model->selectElement(group);
    f.controller.slotCutCopy(false);

    QVERIFY(f.roundTrip([&f] {
        // Both pastes read the same clipboard, which still says "Box". The first finds "Box" taken
        // and uses "Box_1", the second finds both taken and uses "Box_2".
        f.controller.slotPaste();
        f.controller.slotPaste();
    }));
    QCOMPARE(ids(f.model->root()->children),
             QStringList({QStringLiteral("Box"), QStringLiteral("Box_1"), QStringLiteral("Box_2")}));
    for (int i = 1; i <= 2; ++i) {
        const SkinElementSPtr copy = f.model->root()->children.at(i);
        // Each copy's label points at the box it was pasted with, not at the original or the other
        // copy.
        QCOMPARE(copy->children.first()->actions.first()->actionTarget, QStringLiteral("Box_%1").arg(i));
    }
    QCOMPARE(label->actions.first()->actionTarget, QStringLiteral("Box"));
    QCOMPARE(f.stack.text(0), QStringLiteral("Paste Element \"Box_1\""));
}

void tst_SkinClipboard::pasteOrderAndSelection()
{
    ControllerFixture f;
    const QList<SkinElementSPtr> copied{box(f, QStringLiteral("A"), 0), box(f, QStringLiteral("B"), 10),
                                        box(f, QStringLiteral("C"), 20)};
    for (const SkinElementSPtr &e : copied)
        f.model->selectElement(e);
    // Cut instead of copy frees the IDs, so the pasted elements keep their names and the order can
    // be read from them.
    f.controller.slotCutCopy(true);
    QVERIFY(f.roundTrip([&f] { f.controller.slotPaste(); }));
    // The pasted elements come out in reverse: the last of the clipboard is the first among the
    // root's children.
    QCOMPARE(ids(f.model->root()->children),
             QStringList({QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")}));
    QCOMPARE(ids(f.model->selection), QStringList({QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")}));
    // The active element is the first of the new selection, which is the last one copied.
    QCOMPARE(f.model->activeElement()->id(), QStringLiteral("C"));
    QCOMPARE(f.stack.text(f.stack.count() - 1), QStringLiteral("Paste Elements"));
}

void tst_SkinClipboard::pasteKeepsOffsetInContainers()
{
    ControllerFixture f;
    auto source = box(f, QStringLiteral("Source"), 100);
    auto inner = box(f, QStringLiteral("Inner"), 20, source);
    auto target = box(f, QStringLiteral("Target"), 300);
    f.model->selectElement(inner);
    f.controller.slotCutCopy(false);

    // The active element is the container for a paste that is told to go inside it, as the true
    // below does.
    f.model->setActiveElement(target);
    f.controller.slotPaste(true);
    QCOMPARE(target->children.size(), 1);
    // The offset of 20 within the old parent is kept in the new one, so the copy stands at 320 on
    // the canvas; its old place there was 120.
    QCOMPARE(target->children.first()->x(), 20.0);
    QCOMPARE(target->children.first()->id(), QStringLiteral("Inner_1"));

    // Onto the root it keeps its place on the canvas, but for a step aside from the element it was
    // copied from, which stands there.
    f.controller.slotPaste(false);
    // The original stands at 100 + 20 = 120, and the step aside is 10.
    QCOMPARE(f.model->root()->children.last()->canvasX(), 130.0f);
}

// A copy pasted beside the elements it was copied from lands a step aside, not hidden exactly on
// them; each paste again one step further.
void tst_SkinClipboard::pasteMovesAsideFromTheCopied()
{
    ControllerFixture f;
    auto a = box(f, QStringLiteral("A"), 40);
    auto b = box(f, QStringLiteral("B"), 200);
    f.model->selectElement(a);
    f.model->selectElement(b);
    f.controller.slotCutCopy(false);
    f.controller.slotPaste();
    const QList<SkinElementSPtr> first = f.model->selection;
    QCOMPARE(first.size(), 2);
    // A paste selects its elements in reverse, so last() is the copy of "A": 40 + 10 across and 7
    // + 10 down. first() is the copy of "B" at 200 + 10.
    QCOMPARE(first.last()->canvasX(), 50.0f);
    QCOMPARE(first.last()->canvasY(), 17.0f);
    QCOMPARE(first.first()->canvasX(), 210.0f);
    f.controller.slotPaste();
    // The same clipboard again: 50 is now occupied by the first copy, so this one goes on to 60.
    QCOMPARE(f.model->selection.last()->canvasX(), 60.0f);

    // On a grid of 8 the step is the grid's; undo takes the whole paste back.
    f.model->grid = 8;
    f.controller.slotPaste();
    // 40 + 8 = 48, a place that is still free, as the earlier copies stand at 50 and 60.
    QCOMPARE(f.model->selection.last()->canvasX(), 48.0f);
    const qsizetype count = f.model->root()->children.size();
    f.stack.undo();
    // The count was taken after the paste, so undo has to remove exactly the two elements of that
    // paste.
    QCOMPARE(f.model->root()->children.size(), count - 2);
    QCOMPARE(a->canvasX(), 40.0f);
}

void tst_SkinClipboard::pasteVariables()
{
    ControllerFixture f(true);
    addVariable(f.model, QStringLiteral("speed"));
    addVariable(f.model, QStringLiteral("speed_1"));
    SkinVariable *score = addVariable(f.model, QStringLiteral("score"));
    score->initValue = QStringLiteral("5");
    // Variables selected in the panel are pasted as new ones, even into the skin they came from.
    f.window.variables = {f.model->variables.first(), score};
    f.controller.slotCutCopy(false);
    QVERIFY(f.roundTrip([&f] { f.controller.slotPaste(); }));
    QCOMPARE(f.stack.text(0), QStringLiteral("Paste Variables"));
    QCOMPARE(f.model->variables.size(), 5);
    // "speed_1" exists already, so the copy of "speed" gets number 2, while the copy of "score"
    // can take number 1. Three old variables and two new ones make the five above.
    QCOMPARE(f.model->variables.at(3)->name, QStringLiteral("speed_2"));
    QCOMPARE(f.model->variables.at(4)->name, QStringLiteral("score_1"));
    QCOMPARE(f.model->variables.at(4)->initValue, QStringLiteral("5"));

    // Elements bring their variables, unless the skin has one of that name.
    f.window.variables.clear();
    auto a = box(f, QStringLiteral("A"), 0);
    addAction(a, ActionSetVariableValue)->actionVariableName = QStringLiteral("score");
    f.model->selectElement(a);
    f.controller.slotCutCopy(false);
    f.controller.slotPaste();
    // Still five: the pasted element goes on using the skin's "score", where a variable pasted on
    // its own would have become another copy.
    QCOMPARE(f.model->variables.size(), 5);
}

void tst_SkinClipboard::pasteIntoAnotherSkin()
{
    ControllerFixture source;
    auto button = box(source, QStringLiteral("Button"), 0);
    auto label = box(source, QStringLiteral("Label"), 40);
    addAction(label, 3, QStringLiteral("Button"));
    addAction(button, ActionSetVariableValue)->actionVariableName = QStringLiteral("level");
    addVariable(source.model, QStringLiteral("level"))->initValue = QStringLiteral("3");
    source.model->selectElement(button);
    source.model->selectElement(label);
    source.controller.slotCutCopy(false);

    ControllerFixture target;
    box(target, QStringLiteral("Button"), 0);
    QVERIFY(target.roundTrip([&target] { target.controller.slotPaste(); }));
    // The pasted elements stand behind the one that was there, in reverse order. "Label" is free
    // in this skin and keeps its ID.
    QCOMPARE(ids(target.model->root()->children),
             QStringList({QStringLiteral("Button"), QStringLiteral("Label"), QStringLiteral("Button_1")}));
    const SkinElementSPtr pastedLabel = target.model->root()->children.at(1);
    // The label and its target are separate top elements of the document, so the new ID has to be
    // known across the whole paste and not only within one subtree.
    QCOMPARE(pastedLabel->actions.first()->actionTarget, QStringLiteral("Button_1"));
    QCOMPARE(target.model->variables.size(), 1);
    // The variable came along with its start value, although only elements were selected for the
    // copy.
    QCOMPARE(target.model->variables.first()->initValue, QStringLiteral("3"));
}

void tst_SkinClipboard::pasteActionsAndModifiers()
{
    ControllerFixture f(true);
    auto a = box(f, QStringLiteral("A"), 0);
    const QList<SkinElementActionSPtr> actions{addAction(a, 3, QStringLiteral("x")),
                                               addAction(a, 4, QStringLiteral("y"))};
    auto modifier = SkinElementModifierSPtr::create(a);
    modifier->type = 1;
    modifier->source = 2;
    modifier->factor = 0.5f;
    a->modifiers.append(modifier);
    f.window.actions = actions;
    f.controller.slotCutCopy(false);
    f.window.actions.clear();
    const QList<SkinElementSPtr> targets{box(f, QStringLiteral("B"), 0), box(f, QStringLiteral("C"), 0),
                                         box(f, QStringLiteral("D"), 0)};
    for (const SkinElementSPtr &e : targets)
        f.model->selectElement(e);
    QVERIFY(f.roundTrip([&f] { f.controller.slotPaste(); }));
    QCOMPARE(f.stack.text(0), QStringLiteral("Paste Actions"));
    // Two actions on three selected elements: six child commands under one step.
    QCOMPARE(f.stack.command(0)->childCount(), 6);
    QCOMPARE(f.stack.command(0)->child(0)->text(), QStringLiteral("Paste Action"));
    for (const SkinElementSPtr &e : targets) {
        QCOMPARE(e->actions.size(), 2);
        QCOMPARE(e->actions.at(1)->actionTarget, QStringLiteral("y"));
        // Each copy must belong to the element that received it, not to "A", which the actions
        // were copied from.
        QCOMPARE(e->actions.first()->element(), e);
    }

    f.window.modifiers = {modifier};
    f.controller.slotCutCopy(false);
    f.window.modifiers.clear();
    f.controller.slotPaste();
    // Singular although three elements receive it: the name counts what is on the clipboard, not
    // the targets.
    QCOMPARE(f.stack.text(f.stack.count() - 1), QStringLiteral("Paste Modifier"));
    QCOMPARE(targets.last()->modifiers.first()->factor, 0.5f);
}

void tst_SkinClipboard::pasteActionFilter()
{
    ControllerFixture f(true);
    auto a = box(f, QStringLiteral("A"), 0);
    const QList<SkinElementActionSPtr> actions{addAction(a, 3, QStringLiteral("x")),
                                               addAction(a, 4, QStringLiteral("y"))};
    f.model->setActiveElement(a);
    // The block goes to the actions selected in the panel, so they have to be set before the
    // paste.
    f.window.actions = actions;
    const QByteArray block = "<logicblock><expression><condition><logictrigger>variable</logictrigger>"
                             "<variablename>open</variablename></condition></expression></logicblock>";
    QGuiApplication::clipboard()->setText(QString::fromUtf8(block));
    QVERIFY(f.roundTrip([&f] { f.controller.slotPaste(); }));
    QCOMPARE(f.stack.count(), 1);
    QCOMPARE(f.stack.text(0), QStringLiteral("Paste Action Filter"));
    for (const SkinElementActionSPtr &action : a->actions) {
        // The block's expression ends up as a filter on each of the two actions, in a single undo
        // step.
        QCOMPARE(action->filterExpressions.size(), 1);
        QCOMPARE(action->filterExpressions.first()->conditions.first()->variableName, QStringLiteral("open"));
    }
}

void tst_SkinClipboard::pasteTextAndImage()
{
    ControllerFixture f;
    QGuiApplication::clipboard()->setText(QStringLiteral("Hello"));
    QVERIFY(f.roundTrip([&f] { f.controller.slotPaste(); }));
    QCOMPARE(f.stack.count(), 1);
    QCOMPARE(f.stack.text(0), QStringLiteral("Create Text Element via Paste"));
    // The cast gives null when the paste created another kind of element, and the check below then
    // fails the test instead of crashing it.
    auto *text = dynamic_cast<SkinElementText *>(f.model->root()->children.first().data());
    QVERIFY(text);
    QCOMPARE(text->text(), QStringLiteral("Hello"));
    QCOMPARE(text->canvasX(), 0.0f);

    // Deselected, so the text just pasted has no say in where the picture goes; it is looked for
    // as the last child of the root.
    f.model->deselectAll();
    QImage image(6, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(image);
    f.controller.slotPaste();
    auto *pasted = dynamic_cast<SkinElementImage *>(f.model->root()->children.last().data());
    QVERIFY(pasted);
    QCOMPARE(pasted->x(), 0.0);
    // The element takes its size from the picture's pixels.
    QCOMPARE(pasted->storedWidth(), 6.0f);
}

void tst_SkinClipboard::aStrangersPictureIsReadAsASkinsPicture_data()
{
    QTest::addColumn<QByteArray>("png");
    QTest::addColumn<QSize>("pasted");
    // A hundred compressed texts of 7.9 MB each: Qt's handler inflated them all.
    QTest::newRow("compressed texts") << pngOfInflatingTexts(QSize(64, 48), 100, 7900000) << QSize(64, 48);
    // The claimed size comes to 3.6 billion pixels. The expected size is an invalid QSize, which
    // tells the test that the picture has to be refused.
    QTest::newRow("beyond a picture's pixels") << pngClaiming(QSize(60000, 60000)) << QSize();
}

// The picture another program copied is read from its bytes by the skin's picture reader, within a
// skin picture's bounds; refused, it is named in a message and nothing is pasted.
void tst_SkinClipboard::aStrangersPictureIsReadAsASkinsPicture()
{
    QFETCH(QByteArray, png);
    QFETCH(QSize, pasted);
    ControllerFixture f;
    QSignalSpy told(f.model.data(), &SkinModel2::loaderMessage);
    // The clipboard takes ownership of the data, so the test does not delete it.
    QGuiApplication::clipboard()->setMimeData(new PlatformPicture(png));
    // Starts after the picture is built and on the clipboard, so the growth measured below is that
    // of the paste alone.
    const PeakMemory peak;
    f.controller.slotPaste();
    // 64 << 20 is 64 MiB. Inflating even nine of the hundred texts and keeping them would go
    // beyond it.
    QVERIFY2(peak.grown() < (64 << 20), qPrintable(QStringLiteral("a peak of %1 bytes").arg(peak.grown())));
    if (pasted.isValid()) {
        // value(0) gives a null pointer when nothing was pasted, where first() on an empty list
        // would not be allowed.
        auto *image = dynamic_cast<SkinElementImage *>(f.model->root()->children.value(0).data());
        QVERIFY(image);
        QCOMPARE(QSizeF(image->storedWidth(), image->storedHeight()), QSizeF(pasted));
        QCOMPARE(told.size(), 0);
    } else {
        // A refusal leaves no undo step and sends exactly one message; its text is the signal's
        // third argument.
        QCOMPARE(f.stack.count(), 0);
        QCOMPARE(told.size(), 1);
        QVERIFY(told.at(0).at(2).toString().startsWith(QStringLiteral("Nothing was pasted")));
    }
}

void tst_SkinClipboard::pasteUnknownDocument()
{
    ControllerFixture f;
    // Well-formed XML whose root is no skin content. It is not turned into a text element either,
    // as plain text would be.
    QGuiApplication::clipboard()->setText(QStringLiteral("<b>bold</b>"));
    f.controller.slotPaste();
    QCOMPARE(f.stack.count(), 0);
}

void tst_SkinClipboard::undoPasteOfActiveElement()
{
    ControllerFixture f;
    auto a = box(f, QStringLiteral("A"), 0);
    auto b = box(f, QStringLiteral("B"), 0);
    f.model->selectElement(a);
    f.controller.slotCutCopy(false);
    // The state to come back to: "B" is selected, but no element is active.
    f.model->selection = {b};
    f.model->setActiveElement({});
    auto copy = box(f, QStringLiteral("Copy"), 0);
    // Built in the tree by the helper and then taken out, which leaves a complete element without
    // a place, held by the pointer here. The paste below puts it in.
    f.model->root()->removeDescendant(copy);
    f.controller.slotPasteElement(copy, {}, QStringLiteral("Insert"));
    QCOMPARE(f.model->activeElement(), SkinElementSPtr(copy));
    QCOMPARE(f.stack.text(0), QStringLiteral("Insert"));
    f.stack.undo();
    // Before the paste no element was active. After the undo it is "B", the element of the
    // restored selection, and not the pasted one, which is no longer in the skin.
    QCOMPARE(f.model->activeElement(), SkinElementSPtr(b));
    QCOMPARE(f.model->selection, QList<SkinElementSPtr>({b}));
}

// Creates the application object before the tests run; the clipboard is reached through it.
QTEST_MAIN(tst_SkinClipboard)
#include "tst_skinclipboard.moc"

// The edits of actions, modifiers, logic blocks, variables and file lists: each keeps the
// very objects it moves, puts them back where they stood, and frees what it owns once.

#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementcode.h"
#include "skin/elements/skinelementrectangle.h"
#include "skin/skinelementaction.h"
#include "skin/skinelementlogicblock.h"
#include "skin/skinelementmodifier.h"
#include "support/skineditortesting.h"

#include <QTest>

namespace {

using ActionList = QList<SkinElementActionSPtr>;
using ModifierList = QList<SkinElementModifierSPtr>;

// Returns the same shared pointers it appends. Comparing them with the element's list later checks
// the identity of the objects, not just their content. The actions go straight into the element,
// so nothing lands on the undo stack.
ActionList addActions(const SkinElementSPtr &element, int count)
{
    ActionList added;
    for (int i = 0; i < count; ++i) {
        auto action = SkinElementActionSPtr::create(element);
        action->type = 3;
        action->source = 3;
        // Gives the actions of one element distinct content: target0, target1 and so on.
        action->actionTarget = QStringLiteral("target%1").arg(i);
        element->actions.append(action);
        added.append(action);
    }
    return added;
}

// The counterpart of addActions(); here the source number tells the entries apart, starting at 1.
ModifierList addModifiers(const SkinElementSPtr &element, int count)
{
    ModifierList added;
    for (int i = 0; i < count; ++i) {
        auto modifier = SkinElementModifierSPtr::create(element);
        modifier->type = 1;
        modifier->source = 1 + i;
        element->modifiers.append(modifier);
        added.append(modifier);
    }
    return added;
}

// Builds a block with a single expression. The element may be null: blocks meant for a variable or
// for the whole selection are made without one.
SkinElementLogicBlockSPtr block(const SkinElementSPtr &element, int property, const QString &value)
{
    auto result = SkinElementLogicBlockSPtr::create(element, property);
    // The expression is given its block as a plain pointer, while the block receives the
    // expression as a shared one.
    auto expression = SkinElementLogicExpressionSPtr::create(result.data(), property);
    expression->setNewValue(value);
    result->addExpression(expression);
    return result;
}

// Reduces the variables to their names for checks of order. Where identity matters, the tests
// compare the pointers themselves.
QStringList names(const QList<SkinVariable *> &variables)
{
    QStringList result;
    for (const SkinVariable *variable : variables)
        result << variable->name;
    return result;
}

// A changed copy of a variable, as the variables table makes one.
SkinVariable *changedCopy(const SkinVariable &variable)
{
    // The caller gets a plain pointer and passes it to slotModifyVariable(), after which the copy
    // stands in the model's list in place of the original.
    auto *copy = new SkinVariable;
    copy->name = variable.name;
    copy->type = variable.type;
    copy->initValue = variable.initValue;
    copy->setDescription(variable.description());
    // The logic block is shared, not cloned, so the original and the copy refer to one block. That
    // block names a single variable, and the edit and its undo have to keep that reference
    // pointing at whichever of the two is in the model.
    copy->logicBlock = variable.logicBlock;
    return copy;
}

template <typename Entry>
QSharedPointer<Entry> externalFile(int type, const QString &url)
{
    auto file = QSharedPointer<Entry>::create();
    file->fileType = type;
    file->url = url;
    return file;
}

} // namespace

// The tests call the controller's slots directly and then look at the model and at the undo stack.
// Most comparisons are between pointers, so an edit that rebuilt an equal object instead of moving
// the existing one would fail.
class tst_SkinLists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        fillSkinVocabulary();
        silenceUndoLog();
    }

    void actions();
    void rearrangeEntries_data();
    void rearrangeEntries();
    void deleteAllActionsAndModifiers();
    void logicBlocks();
    void variableLogicBlocks();
    void variables();
    void variableEditsMerge();
    void fileLists();
    void warningsAfterEachKindOfEdit();
};

void tst_SkinLists::actions()
{
    ControllerFixture f;
    auto box = addElement<SkinElementRectangle>(f.model, QStringLiteral("Box"));
    const ActionList three = addActions(box, 3);
    // Deletes the middle entry, so that undo has to find the place between the two others and not
    // just append.
    QVERIFY(f.roundTrip([&] { f.controller.slotDeleteAction(box, three.at(1)); }));
    QCOMPARE(f.stack.text(0), QStringLiteral("Delete Action"));
    QCOMPARE(box->actions, ActionList({three.at(0), three.at(2)}));
    f.stack.undo();
    QCOMPARE(box->actions, three);

    // Copies the second action and changes one field. Modifying an action swaps the object in the
    // list, so afterwards the list must hold this copy itself.
    auto changed = SkinElementActionSPtr::create(*three.at(1));
    changed->actionTarget = QStringLiteral("other");
    QVERIFY(f.roundTrip([&] { f.controller.slotModifyAction(box, changed, 1); }));
    QCOMPARE(box->actions, ActionList({three.at(0), changed, three.at(2)}));

    auto added = SkinElementActionSPtr::create(box);
    added->type = 4;
    // A created action goes to the end of the list.
    QVERIFY(f.roundTrip([&] { f.controller.slotCreateAction(box, added); }));
    QCOMPARE(box->actions.last(), added);

    auto modifier = addModifiers(box, 2);
    auto changedModifier = SkinElementModifierSPtr::create(box);
    changedModifier->type = 2;
    changedModifier->source = 5;
    // Two edits in one round trip, which therefore covers two commands. Modifiers are addressed by
    // object, not by index as in slotModifyAction().
    QVERIFY(f.roundTrip([&] {
        f.controller.slotModifyModifier(box, changedModifier, modifier.first());
        f.controller.slotDeleteModifier(box, modifier.at(1));
    }));
    QCOMPARE(box->modifiers, ModifierList({changedModifier}));
    // The deletion was pushed last, so the modification is the last command but one.
    QCOMPARE(f.stack.text(f.stack.count() - 2), QStringLiteral("Modify Modifier"));
}

// The new index is a gap in the list as it stands before the entry is taken out. Moving an entry
// towards the end therefore lands it one below the given index; moving it towards the front lands
// it exactly there.
void tst_SkinLists::rearrangeEntries_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("newIndex");
    QTest::addColumn<QList<int>>("order");

    // With four entries, index 4 is the gap behind the last one.
    QTest::newRow("first to the end") << 0 << 4 << QList<int>({1, 2, 3, 0});
    // Gap 1 lies directly behind entry 0, so the entry is already in place.
    QTest::newRow("first to 1 stays") << 0 << 1 << QList<int>({0, 1, 2, 3});
    // Moving forward needs no correction: entry 3 ends up at index 1.
    QTest::newRow("last to 1") << 3 << 1 << QList<int>({0, 3, 1, 2});
    // Taking entry 1 out shifts the later ones down, so gap 3 becomes index 2.
    QTest::newRow("second to 3") << 1 << 3 << QList<int>({0, 2, 1, 3});
}

void tst_SkinLists::rearrangeEntries()
{
    QFETCH(int, from);
    QFETCH(int, newIndex);
    QFETCH(QList<int>, order);

    ControllerFixture f;
    auto box = addElement<SkinElementRectangle>(f.model, QStringLiteral("Box"));
    const ActionList actions = addActions(box, 4);
    const ModifierList modifiers = addModifiers(box, 4);
    QVERIFY(f.roundTrip([&] {
        f.controller.slotRearrangeAction(box, actions.at(from), newIndex);
        f.controller.slotRearrangeModifier(box, modifiers.at(from), newIndex);
    }));
    // One command for the actions and one for the modifiers, also in the row where the order
    // doesn't change.
    QCOMPARE(f.stack.count(), 2);
    ActionList expectedActions;
    ModifierList expectedModifiers;
    // The order column lists old indexes in their new sequence: {0, 3, 1, 2} means that the former
    // last entry is now second.
    for (int i : order) {
        expectedActions << actions.at(i);
        expectedModifiers << modifiers.at(i);
    }
    QCOMPARE(box->actions, expectedActions);
    QCOMPARE(box->modifiers, expectedModifiers);
    // Going back to index 0 undoes both commands at once and must restore the original objects in
    // their original order.
    f.stack.setIndex(0);
    QCOMPARE(box->actions, actions);
    QCOMPARE(box->modifiers, modifiers);
}

void tst_SkinLists::deleteAllActionsAndModifiers()
{
    ControllerFixture f;
    auto a = addElement<SkinElementRectangle>(f.model, QStringLiteral("A"));
    auto b = addElement<SkinElementRectangle>(f.model, QStringLiteral("B"));
    const ActionList ofA = addActions(a, 3);
    const ActionList ofB = addActions(b, 3);
    f.model->selectElement(a);
    f.model->selectElement(b);
    // The flag chooses the list: false clears the actions, true the modifiers. Both selected
    // elements are handled in a single undo step.
    QVERIFY(f.roundTrip([&f] { f.controller.slotDeleteActionsModifiers(false); }));
    QCOMPARE(f.stack.count(), 1);
    QCOMPARE(f.stack.text(0), QStringLiteral("Delete All Actions"));
    QVERIFY(a->actions.isEmpty() && b->actions.isEmpty());
    f.stack.undo();
    QCOMPARE(a->actions, ofA);
    QCOMPARE(b->actions, ofB);

    // Redone so that the next command is pushed behind this one, at index 1. A push onto an undone
    // command would discard it and take index 0.
    f.stack.redo();
    // Neither element has modifiers, so the step is pushed without children.
    f.controller.slotDeleteActionsModifiers(true);
    QCOMPARE(f.stack.text(1), QStringLiteral("Delete All Modifiers"));
    QCOMPARE(f.stack.command(1)->childCount(), 0);
}

void tst_SkinLists::logicBlocks()
{
    ControllerFixture f;
    const QList<SkinElementSPtr> boxes{addElement<SkinElementRectangle>(f.model, QStringLiteral("A")),
                                       addElement<SkinElementRectangle>(f.model, QStringLiteral("B")),
                                       addElement<SkinElementRectangle>(f.model, QStringLiteral("C"))};
    // With nothing selected the step is there and changes nothing.
    f.controller.slotCreateLogicBlock(block({}, SkinLogicVisible, QStringLiteral("x")));
    QCOMPARE(f.stack.text(0), QStringLiteral("Create Logic Block"));
    QCOMPARE(f.stack.command(0)->childCount(), 0);

    const SkinElementLogicBlockSPtr alpha = block(boxes.first(), SkinLogicAlpha, QStringLiteral("0.5"));
    const SkinElementLogicBlockSPtr formerVisible = block(boxes.first(), SkinLogicVisible, QStringLiteral("true"));
    // Puts the block to be replaced in front of another one. A replacement that removed the old
    // block and appended the new one would then show up as a changed order.
    boxes.first()->logicBlocks = {formerVisible, alpha};
    for (const SkinElementSPtr &e : boxes)
        f.model->selectElement(e);
    // One block object for three elements: afterwards each of them must return this same pointer.
    const SkinElementLogicBlockSPtr visible = block({}, SkinLogicVisible, QStringLiteral("false"));
    QVERIFY(f.roundTrip([&] { f.controller.slotCreateLogicBlock(visible); }));
    // Index 1, because the step without effect from above still occupies index 0.
    QCOMPARE(f.stack.text(1), QStringLiteral("Create Logic Blocks"));
    for (const SkinElementSPtr &e : boxes)
        QCOMPARE(e->logicBlock(SkinLogicVisible), visible);
    // The replaced block's place is kept, so the skin file keeps its order.
    QCOMPARE(boxes.first()->logicBlocks, QList<SkinElementLogicBlockSPtr>({visible, alpha}));
    f.stack.undo();
    QCOMPARE(boxes.first()->logicBlocks, QList<SkinElementLogicBlockSPtr>({formerVisible, alpha}));
    // B had no such block before, so undo has to remove it again, whereas A gets its former block
    // back.
    QVERIFY(!boxes.at(1)->logicBlock(SkinLogicVisible));

    // C is left out of the selection. Of the two that remain, only A has an alpha block, which is
    // why the removal below has one child command but the plural text.
    f.model->selection = {boxes.at(0), boxes.at(1)};
    // The block passed in is a new object, so the one to remove is found by its property and not
    // by its pointer.
    QVERIFY(f.roundTrip([&] { f.controller.slotRemoveLogicBlock(block({}, SkinLogicAlpha, QStringLiteral(""))); }));
    QCOMPARE(f.stack.text(f.stack.count() - 1), QStringLiteral("Delete Logic Blocks"));
    QCOMPARE(f.stack.command(f.stack.count() - 1)->childCount(), 1);
    QCOMPARE(boxes.first()->logicBlocks, QList<SkinElementLogicBlockSPtr>({formerVisible}));

    QVERIFY(f.roundTrip([&] { f.controller.slotModifyLogicBlockOfElement(boxes.at(2), alpha); }));
    // This edit pushes a command with an empty text, unlike the slots for the selection.
    QCOMPARE(f.stack.text(f.stack.count() - 1), QString());
}

void tst_SkinLists::variableLogicBlocks()
{
    ControllerFixture f;
    SkinVariable *variable = addVariable(f.model, QStringLiteral("open"));
    const SkinElementLogicBlockSPtr first = block({}, SkinLogicVariable, QStringLiteral("1"));
    const SkinElementLogicBlockSPtr second = block({}, SkinLogicVariable, QStringLiteral("2"));
    // Creates, replaces and removes the block in three separate commands. The undo steps below
    // walk back through them one by one, and each must bring back the very block that was set at
    // that point.
    QVERIFY(f.roundTrip([&] {
        f.controller.slotCreateVariableLogicBlock(variable, first);
        f.controller.slotModifyVariableLogicBlock(variable, second);
        f.controller.slotRemoveVariableLogicBlock(variable);
    }));
    QCOMPARE(f.stack.text(0), QStringLiteral("Create Logic Block for Variable"));
    QCOMPARE(f.stack.text(2), QStringLiteral("Remove Logic Block for Variable"));
    QVERIFY(!variable->logicBlock);
    f.stack.undo();
    QCOMPARE(variable->logicBlock, second);
    f.stack.undo();
    QCOMPARE(variable->logicBlock, first);
}

// The model lists variables as plain pointers, so each one needs exactly one owner at any time:
// the model while it is listed, the command while it is deleted or its creation is undone. The
// steps below pass variables back and forth between the two.
void tst_SkinLists::variables()
{
    ControllerFixture f;
    for (const char *name : {"a", "b", "c"})
        addVariable(f.model, QLatin1String(name));
    SkinVariable *b = f.model->variables.at(1);
    QVERIFY(f.roundTrip([&] { f.controller.slotDeleteVariable(b); }));
    f.stack.undo();
    QCOMPARE(f.model->variables.at(1), b); // back in its place

    QVERIFY(f.roundTrip([&f] { f.controller.slotDeleteAllVariables(); }));
    QCOMPARE(f.stack.text(f.stack.index() - 1), QStringLiteral("Delete Variables"));
    QVERIFY(f.model->variables.isEmpty());
    f.stack.undo();
    QCOMPARE(names(f.model->variables), QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    // Runs the deletion through another cycle, to see that the variables can change hands
    // repeatedly. It ends undone, with a, b and c listed again.
    f.stack.redo();
    f.stack.undo();

    addVariable(f.model, QStringLiteral("d"));
    // Pushing this discards the undone deletion of all variables; a, b and c are back in the model
    // by then and must outlive that command. The target here is the final index, unlike the gap
    // used for actions: a goes from 0 to 2, and the result is b, c, a, d.
    QVERIFY(f.roundTrip([&f] { f.controller.slotRearrangeVariable(0, 2); }));
    QCOMPARE(names(f.model->variables),
             QStringList({QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("d")}));

    // A new variable undone, then discarded by the next edit, is freed by its command.
    auto *created = new SkinVariable;
    created->name = QStringLiteral("temporary");
    // The controller takes over the new variable. Its pointer must not be used again after the
    // next push below.
    f.controller.slotCreateVariable(created);
    f.stack.undo();
    f.controller.slotRearrangeVariable(0, 1);
    QCOMPARE(f.model->variables.size(), 4);

    // A variable deleted and kept deleted is freed with the history.
    f.controller.slotDeleteVariable(f.model->variables.first());
    // Clearing the stack destroys the commands without undoing them, so the deleted variable goes
    // with its command and three of the four remain.
    f.stack.clear();
    QCOMPARE(f.model->variables.size(), 3);
}

// Successive changes to the value of the same number variable, as when typing 1, 12, 123, merge
// into one undo step. A change of the description starts a new step, and changes to a text
// variable stay separate.
void tst_SkinLists::variableEditsMerge()
{
    ControllerFixture f;
    SkinVariable *number = addVariable(f.model, QStringLiteral("count"));
    number->logicBlock = block({}, SkinLogicVariable, QStringLiteral("1"));
    // Binds the block to its variable, the reference that has to follow each replacement below.
    number->logicBlock->setVariable(number);
    SkinVariable *text = addVariable(f.model, QStringLiteral("title"), SkinVariableText);
    // Returns the copy, because after the edit the copy is what the model lists. Later calls must
    // start from that one and not from the variable they passed before.
    const auto modify = [&f](SkinVariable *variable, const QString &value, const QString &description) {
        SkinVariable *copy = changedCopy(*variable);
        copy->initValue = value;
        copy->setDescription(description);
        f.controller.slotModifyVariable(variable, copy);
        return copy;
    };
    const QByteArray before = savedSkin(*f.model);
    modify(number, QStringLiteral("1"), QString());
    // Fetches the variable from the list again, since the first edit has replaced it.
    modify(f.model->variables.first(), QStringLiteral("12"), QString());
    SkinVariable *last = modify(f.model->variables.first(), QStringLiteral("123"), QString());
    QCOMPARE(f.stack.count(), 1);
    QCOMPARE(f.stack.text(0), QStringLiteral("Modify Variable"));
    // The block is shared by all the copies and must now name the latest one.
    QCOMPARE(last->logicBlock->variable(), last);
    modify(last, QStringLiteral("123"), QStringLiteral("described"));
    QCOMPARE(f.stack.count(), 2);
    // Undoing the merged step goes past the intermediate values straight to the original object,
    // and the shared block must name that object again.
    f.stack.setIndex(0);
    QCOMPARE(savedSkin(*f.model), before);
    QCOMPARE(f.model->variables.first(), number);
    QCOMPARE(number->logicBlock->variable(), number);
    f.stack.setIndex(2);
    QCOMPARE(f.model->variables.first()->initValue, QStringLiteral("123"));

    modify(text, QStringLiteral("x"), QString());
    modify(f.model->variables.last(), QStringLiteral("y"), QString());
    // Two steps for the number variable and two unmerged ones for the text variable.
    QCOMPARE(f.stack.count(), 4);
}

void tst_SkinLists::fileLists()
{
    ControllerFixture f;
    // The slots take the list to work on as a pointer. The list is filled directly here, so the
    // three entries aren't part of the history.
    auto *externals = &f.model->externalFiles;
    for (const char *url : {"a.js", "b.js", "c.css"})
        externals->append(externalFile<SkinExternalFile>(0, QString::fromLatin1(url)));
    const auto first = externals->first();
    QVERIFY(f.roundTrip([&] { f.controller.slotRemoveExternalFile(first, externals); }));
    f.stack.undo();
    QCOMPARE(externals->first(), first); // back in its place

    // Serves only as a carrier for the new values. In contrast to actions, the entry in the list
    // stays the same object and its fields are overwritten, so undo has to write the old values
    // back.
    const auto changed = externalFile<SkinExternalFile>(1, QStringLiteral("b.css"));
    const auto second = externals->at(1);
    QVERIFY(f.roundTrip([&] { f.controller.slotModifyExternalFile(1, changed, externals); }));
    QCOMPARE(externals->at(1), second);
    QCOMPARE(second->url, QStringLiteral("b.css"));
    QCOMPARE(second->fileType, 1);
    f.stack.undo();
    QCOMPARE(second->url, QStringLiteral("b.js"));

    // The last of three entries moves to the front.
    QVERIFY(f.roundTrip([&] { f.controller.slotRearrangeExternalFile(2, 0, externals); }));
    QCOMPARE(externals->first()->url, QStringLiteral("c.css"));
    QVERIFY(f.roundTrip([&] {
        f.controller.slotAddExternalFile(externalFile<SkinExternalFile>(0, QStringLiteral("d.js")), externals);
    }));

    // A code element's local files: renamed in place, bytes kept.
    auto code = addElement<SkinElementCode>(f.model, QStringLiteral("Code"));
    auto local = QSharedPointer<SkinLocalFile>::create();
    local->fileName = QStringLiteral("lib.js");
    local->data = "bytes";
    QVERIFY(f.roundTrip([&] { f.controller.slotAddLocalFile(local, &code->localFiles); }));
    QCOMPARE(f.stack.text(f.stack.count() - 1), QStringLiteral("Add Local File"));
    // Has no data of its own. Only the name is taken over, so the bytes already stored in the file
    // must not be replaced by this empty content.
    auto renamed = QSharedPointer<SkinLocalFile>::create();
    renamed->fileName = QStringLiteral("util.js");
    QVERIFY(f.roundTrip([&] { f.controller.slotModifyLocalFile(0, renamed, &code->localFiles); }));
    QCOMPARE(local->fileName, QStringLiteral("util.js"));
    QCOMPARE(local->data, QByteArray("bytes"));
    // The rename kept the object, so the file can still be removed through the pointer it was
    // added with.
    QVERIFY(f.roundTrip([&] { f.controller.slotRemoveLocalFile(local, &code->localFiles); }));
    QVERIFY(code->localFiles.isEmpty());
}

// Which warnings each kind of edit collects again, after redo and after undo.
void tst_SkinLists::warningsAfterEachKindOfEdit()
{
    // The fixture isn't used here, because the controller has to work on a model that counts its
    // collections.
    auto model = QSharedPointer<CountingModel>::create();
    model->initSkin(model);
    WzSkinController controller(model);
    auto box = addElement<SkinElementRectangle>(model, QStringLiteral("Box"));
    // Resets both counters, performs the edit and undoes it once. A count of 2 thus means one
    // collection for the edit and one for its undo. The first number is for elements, the second
    // for variables.
    const auto counts = [&](auto edit) {
        model->elementCollections = 0;
        model->variableCollections = 0;
        edit();
        controller.undoStack()->undo();
        return QPair<int, int>(model->elementCollections, model->variableCollections);
    };
    using Counts = QPair<int, int>;
    QCOMPARE(counts([&] { controller.slotCreateAction(box, SkinElementActionSPtr::create(box)); }), Counts(2, 0));
    // Modifiers have no part in the warnings, so nothing is collected again.
    QCOMPARE(counts([&] { controller.slotCreateModifier(box, SkinElementModifierSPtr::create(box)); }), Counts(0, 0));
    QCOMPARE(counts([&] { controller.slotCreateLogicBlockForElement(box, block(box, 4, QStringLiteral("x"))); }),
             Counts(2, 0));
    // A variable touches both kinds: the elements' warnings are collected again along with those
    // of the variables.
    QCOMPARE(counts([&] { controller.slotCreateVariable(new SkinVariable); }), Counts(2, 2));
    // Added to the model directly and outside the counted part, so that the following edits have a
    // variable to work on.
    SkinVariable *variable = addVariable(model, QStringLiteral("v"));
    QCOMPARE(counts([&] { controller.slotCreateVariableLogicBlock(variable, block({}, 14, QStringLiteral("1"))); }),
             Counts(0, 2));
    // Moves the variable to its own place; reordering collects nothing.
    QCOMPARE(counts([&] { controller.slotRearrangeVariable(0, 0); }), Counts(0, 0));
    model->selectElement(box);
    QCOMPARE(counts([&] { controller.slotDeleteSelectedElements(); }), Counts(2, 0));
    // Deleting empties the selection, so the box is selected again before the move.
    model->selectElement(box);
    QCOMPARE(counts([&] { controller.slotMoveSelectedElements(1, 1); }), Counts(0, 0));
    // Creating an element collects nothing, whereas deleting one above does so in both directions.
    QCOMPARE(counts([&] { controller.slotCreateElement(SkinElementTools::ToolRectangle, 0, 0, 9, 9); }), Counts(0, 0));
}

QTEST_MAIN(tst_SkinLists)
#include "tst_skinlists.moc"

// The controller's edits of actions, modifiers, logic blocks, variables and file lists.

#include "skineditor/controller/wzskincontroller.h"

#include "skin/media/skinlocalfile.h"
#include "skin/skinelementlogicblock.h"
#include "skin/skinvariable.h"
#include "skineditor/controller/commands/entrylistcommands.h"
#include "skineditor/controller/commands/exposedcolorscommand.h"
#include "skineditor/controller/commands/logicblockcommands.h"
#include "skineditor/controller/commands/variablecommands.h"

// Without a model from lockedModel() nothing happens. The local shared pointer holds the model
// until push() is done. The change itself is left to the command; writing to element->actions here
// as well would put the list out of step with undo.
void WzSkinController::slotCreateAction(const SkinElementSPtr &element, const SkinElementActionSPtr &action)
{
    if (const SkinModel2SPtr model = lockedModel())
        push(new CreateActionUndoCommand(model, element, action), tr("Create Action"));
}

// The original is named by its index and looked up here, while slotModifyModifier() is handed the
// original object. The index has to be that of the stored action the edit started from.
void WzSkinController::slotModifyAction(const SkinElementSPtr &element, const SkinElementActionSPtr &modifiedAction,
                                        int originalActionIndex)
{
    const SkinModel2SPtr model = lockedModel();
    // QList::at() needs an index from 0 to size - 1: with three actions, 2 passes, while 3 or -1
    // drops the edit without an undo entry. The check has to come first because the command's
    // arguments already read the list.
    if (!model || originalActionIndex < 0 || originalActionIndex >= element->actions.size())
        return;
    push(new ModifyActionUndoCommand(model, element, modifiedAction, element->actions.at(originalActionIndex)),
         tr("Modify Action"));
}

// newIndex goes to the command as it is; this slot does not compare it with the length of the
// list.
void WzSkinController::slotRearrangeAction(const SkinElementSPtr &element, const SkinElementActionSPtr &action,
                                           int newIndex)
{
    if (const SkinModel2SPtr model = lockedModel())
        push(new RearrangeActionUndoCommand(model, element, action, newIndex), tr("Rearrange Action"));
}

// The action is named by pointer rather than by row, which lets slotDeleteActionsModifiers()
// delete several in a row without correcting indexes as the list shrinks.
void WzSkinController::slotDeleteAction(const SkinElementSPtr &element, const SkinElementActionSPtr &action)
{
    if (const SkinModel2SPtr model = lockedModel())
        push(new DeleteActionUndoCommand(model, element, action), tr("Delete Action"));
}

// Modifiers live in a list of their own, element->modifiers, hence separate commands that mirror
// those for actions.
void WzSkinController::slotCreateModifier(const SkinElementSPtr &element, const SkinElementModifierSPtr &modifier)
{
    if (const SkinModel2SPtr model = lockedModel())
        push(new CreateModifierUndoCommand(model, element, modifier), tr("Create Modifier"));
}

// Takes the replacement first and the entry it replaces second. Both have the same type, so
// swapped arguments would still compile.
void WzSkinController::slotModifyModifier(const SkinElementSPtr &element,
                                          const SkinElementModifierSPtr &modifiedModifier,
                                          const SkinElementModifierSPtr &originalModifier)
{
    if (const SkinModel2SPtr model = lockedModel())
        push(new ModifyModifierUndoCommand(model, element, modifiedModifier, originalModifier), tr("Modify Modifier"));
}

void WzSkinController::slotRearrangeModifier(const SkinElementSPtr &element, const SkinElementModifierSPtr &modifier,
                                             int newIndex)
{
    if (const SkinModel2SPtr model = lockedModel())
        push(new RearrangeModifierUndoCommand(model, element, modifier, newIndex), tr("Rearrange Modifier"));
}

void WzSkinController::slotDeleteModifier(const SkinElementSPtr &element, const SkinElementModifierSPtr &modifier)
{
    if (const SkinModel2SPtr model = lockedModel())
        push(new DeleteModifierUndoCommand(model, element, modifier), tr("Delete Modifier"));
}

// Deletes the actions or, with the flag set, the modifiers of the selected elements. The macro
// joins the deletions, so a single undo brings them back.
void WzSkinController::slotDeleteActionsModifiers(bool modifiers)
{
    const SkinModel2SPtr model = lockedModel();
    if (!model)
        return;
    beginMacro(modifiers ? tr("Delete All Modifiers") : tr("Delete All Actions"));
    // The loops run over copies, because the delete commands take entries out of the very lists
    // being walked: removing entry 0 of three from the list under iteration would shift the others
    // and invalidate the iterators.
    for (const SkinElementSPtr &element : QList<SkinElementSPtr>(model->selection)) {
        if (modifiers) {
            for (const SkinElementModifierSPtr &modifier : QList<SkinElementModifierSPtr>(element->modifiers))
                push(new DeleteModifierUndoCommand(model, element, modifier));
        } else {
            for (const SkinElementActionSPtr &action : QList<SkinElementActionSPtr>(element->actions))
                push(new DeleteActionUndoCommand(model, element, action));
        }
    }
    // Has to pair with beginMacro(). The early return lies before the macro opens; a return in
    // between would leave later edits inside it.
    endMacro();
}

// pushForSelection() gets two callbacks: one makes the undo text from the selected elements, the
// other the command for one element. With three elements selected the text is "Create Logic
// Blocks", with one it is "Create Logic Block".
void WzSkinController::slotCreateLogicBlock(const SkinElementLogicBlockSPtr &lb)
{
    pushForSelection(
        [](const QList<SkinElementSPtr> &selected) {
            return selected.size() > 1 ? tr("Create Logic Blocks") : tr("Create Logic Block");
        },
        [&lb](const SkinModel2SPtr &model, const SkinElementSPtr &element) -> QUndoCommand * {
            return createModifyLogicBlockCommand(model, element, lb);
        });
    // The model is locked again because pushForSelection() does not hand its own back.
    // emitChanged() is called here after the whole run, not from the callback for each element.
    if (const SkinModel2SPtr model = lockedModel())
        model->emitChanged();
}

// Uses the same command factory as slotCreateLogicBlock(), so the two differ in their undo text.
// Unlike slotRemoveLogicBlock(), it does not ask whether an element already has a block for the
// property.
void WzSkinController::slotModifyLogicBlock(const SkinElementLogicBlockSPtr &lb)
{
    pushForSelection(
        [](const QList<SkinElementSPtr> &selected) {
            return selected.size() > 1 ? tr("Modify Logic Blocks") : tr("Modify Logic Block");
        },
        [&lb](const SkinModel2SPtr &model, const SkinElementSPtr &element) -> QUndoCommand * {
            return createModifyLogicBlockCommand(model, element, lb);
        });
    if (const SkinModel2SPtr model = lockedModel())
        model->emitChanged();
}

void WzSkinController::slotRemoveLogicBlock(const SkinElementLogicBlockSPtr &lb)
{
    // Copied out as a number, so that the callback does not need lb, which may be the very block a
    // delete command takes out of its element.
    const int property = lb->logicProperty;
    pushForSelection(
        [](const QList<SkinElementSPtr> &selected) {
            return selected.size() > 1 ? tr("Delete Logic Blocks") : tr("Delete Logic Block");
        },
        [property](const SkinModel2SPtr &model, const SkinElementSPtr &element) -> QUndoCommand * {
            // An element without a block for this property yields nullptr instead of a command:
            // with three selected and one lacking the block, two deletions are made. The undo text
            // still goes by the selection and stays in the plural.
            return element->logicBlock(property) ? deleteLogicBlockCommand(model, element, property) : nullptr;
        });
    if (const SkinModel2SPtr model = lockedModel())
        model->emitChanged();
}

// Works on the given element and ignores the selection.
void WzSkinController::slotCreateLogicBlockForElement(const SkinElementSPtr &element,
                                                      const SkinElementLogicBlockSPtr &lb)
{
    const SkinModel2SPtr model = lockedModel();
    if (!model)
        return;
    push(createModifyLogicBlockCommand(model, element, lb), tr("Create Logic Block"));
    model->emitChanged();
}

// Pushes without an undo text and does not call emitChanged() itself, unlike
// slotCreateLogicBlockForElement().
void WzSkinController::slotModifyLogicBlockOfElement(const SkinElementSPtr &el, const SkinElementLogicBlockSPtr &modLB)
{
    if (const SkinModel2SPtr model = lockedModel())
        push(createModifyLogicBlockCommand(model, el, modLB));
}

// The list is handed over whole and not compared with the present one, so an unchanged list makes
// a command too.
void WzSkinController::slotSetExposedColors(const QList<QSharedPointer<SkinExternalizedColor>> &colors)
{
    if (const SkinModel2SPtr model = lockedModel())
        push(new SetExposedColorsUndoCommand(model, colors), tr("Modify Exposed Colors"));
}

// The block belongs to a variable here, not to an element. var is passed on without a null check
// and has to point to a live variable.
void WzSkinController::slotCreateVariableLogicBlock(SkinVariable *var, const SkinElementLogicBlockSPtr &lb)
{
    if (const SkinModel2SPtr model = lockedModel())
        push(createModifyVariableLogicBlockCommand(model, var, lb), tr("Create Logic Block for Variable"));
}

void WzSkinController::slotModifyVariableLogicBlock(SkinVariable *var, const SkinElementLogicBlockSPtr &lb)
{
    if (const SkinModel2SPtr model = lockedModel())
        push(createModifyVariableLogicBlockCommand(model, var, lb), tr("Modify Logic Block for Variable"));
}

// The variable alone is enough to find the block; no property is needed as in
// slotRemoveLogicBlock().
void WzSkinController::slotRemoveVariableLogicBlock(SkinVariable *var)
{
    if (const SkinModel2SPtr model = lockedModel())
        push(deleteVariableLogicBlockCommand(model, var), tr("Remove Logic Block for Variable"));
}

// Takes var over from the caller: it is deleted here when the name is refused or there is no
// model, and goes to the command otherwise. The caller must not delete it afterwards.
void WzSkinController::slotCreateVariable(SkinVariable *var)
{
    // Every way in (table, custom properties, scripts) meets the same name rule here.
    if (!isValidSkinVariableName(var->name)) {
        delete var;
        return;
    }
    if (const SkinModel2SPtr model = lockedModel())
        push(new CreateVariableUndoCommand(model, var), tr("Create Variable"));
    else
        delete var;
}

// modVar carries the new values and is taken over as in slotCreateVariable(). var is the existing
// variable and is not deleted on either failing path.
void WzSkinController::slotModifyVariable(SkinVariable *var, SkinVariable *modVar)
{
    // A refused name drops the whole modification, not just the renaming, so var keeps its other
    // old values too.
    if (!isValidSkinVariableName(modVar->name)) {
        delete modVar;
        return;
    }
    if (const SkinModel2SPtr model = lockedModel())
        push(new ModifyVariableUndoCommand(model, var, modVar), tr("Modify Variable"));
    else
        delete modVar;
}

void WzSkinController::slotDeleteVariable(SkinVariable *var)
{
    if (const SkinModel2SPtr model = lockedModel())
        push(new DeleteVariableUndoCommand(model, var), tr("Delete Variable"));
}

void WzSkinController::slotDeleteAllVariables()
{
    const SkinModel2SPtr model = lockedModel();
    if (!model)
        return;
    beginMacro(tr("Delete Variables"));
    // Walks a copy, since the commands take variables out of model->variables. The copy holds the
    // same pointers, not new variables.
    for (SkinVariable *variable : QList<SkinVariable *>(model->variables))
        push(new DeleteVariableUndoCommand(model, variable));
    endMacro();
}

void WzSkinController::slotRearrangeVariable(int oldIndex, int newIndex)
{
    if (const SkinModel2SPtr model = lockedModel())
        push(new RearrangeVariableUndoCommand(model, oldIndex, newIndex), tr("Rearrange Variable"));
}

// externalFiles says which list to edit, so one slot can serve several lists. The command receives
// the pointer and not a copy, so the list has to stay at its address for as long as the command
// may use it.
void WzSkinController::slotAddExternalFile(const QSharedPointer<SkinExternalFile> &extFile,
                                           QList<QSharedPointer<SkinExternalFile>> *externalFiles)
{
    if (const SkinModel2SPtr model = lockedModel())
        push(new AddExternalFileUndoCommand(model, externalFiles, extFile), tr("Add External File"));
}

void WzSkinController::slotRemoveExternalFile(const QSharedPointer<SkinExternalFile> &extFile,
                                              QList<QSharedPointer<SkinExternalFile>> *externalFiles)
{
    if (const SkinModel2SPtr model = lockedModel())
        push(new RemoveExternalFileUndoCommand(model, externalFiles, extFile), tr("Remove External File"));
}

void WzSkinController::slotModifyExternalFile(int index, const QSharedPointer<SkinExternalFile> &modifiedExtFile,
                                              QList<QSharedPointer<SkinExternalFile>> *externalFiles)
{
    if (const SkinModel2SPtr model = lockedModel())
        push(new ModifyExternalFileUndoCommand(model, externalFiles, index, modifiedExtFile),
             tr("Modify External File"));
}

void WzSkinController::slotRearrangeExternalFile(int oldIndex, int newIndex,
                                                 QList<QSharedPointer<SkinExternalFile>> *externalFiles)
{
    if (const SkinModel2SPtr model = lockedModel())
        push(new RearrangeExternalFileUndoCommand(model, externalFiles, oldIndex, newIndex),
             tr("Rearrange External File"));
}

void WzSkinController::slotAddLocalFile(const QSharedPointer<SkinLocalFile> &localFile,
                                        QList<QSharedPointer<SkinLocalFile>> *localFiles)
{
    // The name is tested before the model is locked, so both pointers have to be valid even when
    // there is no model. A new file has no row yet, hence -1; slotModifyLocalFile() passes its row
    // instead.
    if (!acceptsLocalFileName(*localFiles, localFile->fileName, -1))
        return;
    if (const SkinModel2SPtr model = lockedModel())
        push(new AddLocalFileUndoCommand(model, localFiles, localFile), tr("Add Local File"));
}

void WzSkinController::slotModifyLocalFile(int index, const QSharedPointer<SkinLocalFile> &modifiedLocalFile,
                                           QList<QSharedPointer<SkinLocalFile>> *localFiles)
{
    // The row tells the edited file apart from the others: a file saved under its unchanged name
    // is already in the list at that index.
    if (!acceptsLocalFileName(*localFiles, modifiedLocalFile->fileName, index))
        return;
    if (const SkinModel2SPtr model = lockedModel())
        push(new ModifyLocalFileUndoCommand(model, localFiles, index, modifiedLocalFile), tr("Modify Local File"));
}

void WzSkinController::slotRemoveLocalFile(const QSharedPointer<SkinLocalFile> &localFile,
                                           QList<QSharedPointer<SkinLocalFile>> *localFiles)
{
    if (const SkinModel2SPtr model = lockedModel())
        push(new RemoveLocalFileUndoCommand(model, localFiles, localFile), tr("Remove Local File"));
}

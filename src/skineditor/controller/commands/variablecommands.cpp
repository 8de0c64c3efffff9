/*
 * Adds, removes, replaces and reorders the variables in the skin's list, which holds raw pointers.
 * A flag in each command that adds, removes or replaces changes together with the list and tells
 * the destructor which object, if any, it has to delete. For that reason the flags change only
 * when the list operation really took place. Those three commands also collect the warnings again
 * after redo and undo, while reordering only moves an entry.
 */
#include "skineditor/controller/commands/variablecommands.h"

#include "skin/skinvariable.h"

#include <algorithm>

namespace {

// Variables are named by actions, conditions and other variables' logic.
void collectWarnings(SkinModel2 &model)
{
    model.collectElementWarnings();
    model.collectVariableWarnings();
}

} // namespace

CreateVariableUndoCommand::CreateVariableUndoCommand(const SkinModel2SPtr &model, SkinVariable *variable,
                                                     QUndoCommand *parent)
    : SkinUndoCommand(model, parent)
    , m_variable(variable)
{
    log(Q_FUNC_INFO);
}

CreateVariableUndoCommand::~CreateVariableUndoCommand()
{
    if (m_owned)
        delete m_variable;
}

void CreateVariableUndoCommand::applyChange(const SkinModel2SPtr &m)
{
    m->variables.append(m_variable);
    m_owned = false;
    collectWarnings(*m);
}

void CreateVariableUndoCommand::revertChange(const SkinModel2SPtr &m)
{
    // Ownership comes back only if the variable was really in the list; otherwise the destructor
    // could delete an object that belongs elsewhere.
    if (m->variables.removeOne(m_variable))
        m_owned = true;
    collectWarnings(*m);
}

void CreateVariableUndoCommand::logFields(SkinUndoLog &line) const
{
    line.field("Variable Name", m_variable->name);
}

DeleteVariableUndoCommand::DeleteVariableUndoCommand(const SkinModel2SPtr &model, SkinVariable *variable,
                                                     QUndoCommand *parent)
    : SkinUndoCommand(model, parent)
    , m_variable(variable)
{
    log(Q_FUNC_INFO);
}

DeleteVariableUndoCommand::~DeleteVariableUndoCommand()
{
    if (m_owned)
        delete m_variable;
}

void DeleteVariableUndoCommand::applyChange(const SkinModel2SPtr &m)
{
    // The position is looked up at each redo, so undo returns the variable to where it last stood.
    // When it is not found, ownership stays away and undo inserts nothing.
    m_removedIndex = int(m->variables.indexOf(m_variable));
    if (m_removedIndex >= 0) {
        m->variables.removeAt(m_removedIndex);
        m_owned = true;
    }
    collectWarnings(*m);
}

void DeleteVariableUndoCommand::revertChange(const SkinModel2SPtr &m)
{
    if (m_owned) {
        // A position past the end becomes the end: 4 in a list of three inserts at 3.
        m->variables.insert(std::min<qsizetype>(m_removedIndex, m->variables.size()), m_variable);
        m_owned = false;
    }
    collectWarnings(*m);
}

void DeleteVariableUndoCommand::logFields(SkinUndoLog &line) const
{
    line.field("Variable Name", m_variable->name);
}

ModifyVariableUndoCommand::ModifyVariableUndoCommand(const SkinModel2SPtr &model, SkinVariable *variable,
                                                     SkinVariable *modifiedVariable, QUndoCommand *parent)
    : SkinUndoCommand(model, parent)
    , m_variable(variable)
    , m_modifiedVariable(modifiedVariable)
{
    log(Q_FUNC_INFO);
}

ModifyVariableUndoCommand::~ModifyVariableUndoCommand()
{
    // Exactly one of the two variables is outside the list, and that one is deleted: the former
    // one after a redo, the changed one before it or after an undo.
    delete (m_replaced ? m_variable : m_modifiedVariable);
}

// Swaps the pointer at the same index, so the variable keeps its position. False means that
// outgoing was not in the list and nothing changed.
bool ModifyVariableUndoCommand::replace(SkinModel2 &model, SkinVariable *outgoing, SkinVariable *incoming)
{
    const qsizetype index = model.variables.indexOf(outgoing);
    if (index < 0)
        return false;
    model.variables[index] = incoming;
    // A changed copy shares the logic block, which names the variable it belongs to.
    if (outgoing->logicBlock)
        outgoing->logicBlock->setVariable(incoming);
    return true;
}

void ModifyVariableUndoCommand::applyChange(const SkinModel2SPtr &m)
{
    if (!m_replaced)
        m_replaced = replace(*m, m_variable, m_modifiedVariable);
    collectWarnings(*m);
}

void ModifyVariableUndoCommand::revertChange(const SkinModel2SPtr &m)
{
    // A failed swap returns false, which leaves m_replaced true, so ownership still matches the
    // list.
    if (m_replaced)
        m_replaced = !replace(*m, m_modifiedVariable, m_variable);
    collectWarnings(*m);
}

int ModifyVariableUndoCommand::id() const
{
    return m_modifiedVariable->type;
}

// Typing 5, 51, 512 gives variables A, B, C and two commands, A to B and B to C. After the merge
// this command holds A and C, and the newer one deletes B when it is destroyed. Undo then puts A
// straight into C's place.
bool ModifyVariableUndoCommand::mergeWith(const QUndoCommand *other)
{
    // Only a change of the same variable that is again a new initial value of a number:
    // typing a number is one step, a new description is another.
    const auto *newer = dynamic_cast<const ModifyVariableUndoCommand *>(other);
    // The newer command must start from the variable this one put in, and both must be in the
    // replaced state, or the handover would leave an object with two owners or none.
    if (!newer || newer->m_variable != m_modifiedVariable || !m_replaced || !newer->m_replaced
        || m_modifiedVariable->type != SkinVariableNumber
        || m_modifiedVariable->initValue == newer->m_modifiedVariable->initValue)
        return false;
    // The newer command, deleted by the stack, owns what it replaced: this command's
    // former modified variable.
    m_modifiedVariable = newer->m_modifiedVariable;
    return true;
}

void ModifyVariableUndoCommand::logFields(SkinUndoLog &line) const
{
    line.field("Variable Name", m_variable->name);
}

RearrangeVariableUndoCommand::RearrangeVariableUndoCommand(const SkinModel2SPtr &model, int oldIndex, int newIndex,
                                                           QUndoCommand *parent)
    : SkinUndoCommand(model, parent)
    , m_oldIndex(oldIndex)
    , m_newIndex(newIndex)
{
    log(Q_FUNC_INFO);
}

// Moving 0 to 2 turns A, B, C, D into B, C, A, D, and moving 2 to 0 restores it. With an index
// outside the list, redo and undo both do nothing.
void RearrangeVariableUndoCommand::move(SkinModel2 &model, int from, int to)
{
    const auto valid = [&model](int index) { return index >= 0 && index < model.variables.size(); };
    if (valid(from) && valid(to))
        model.variables.move(from, to);
}

void RearrangeVariableUndoCommand::applyChange(const SkinModel2SPtr &m)
{
    move(*m, m_oldIndex, m_newIndex);
}

void RearrangeVariableUndoCommand::revertChange(const SkinModel2SPtr &m)
{
    move(*m, m_newIndex, m_oldIndex);
}

void RearrangeVariableUndoCommand::logFields(SkinUndoLog &line) const
{
    line.field("Old Index", m_oldIndex);
    line.field("New Index", m_newIndex);
}

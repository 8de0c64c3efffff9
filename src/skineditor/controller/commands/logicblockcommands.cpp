#include "skineditor/controller/commands/logicblockcommands.h"

#include "skin/skinelementlogicblock.h"
#include "skin/skinvariable.h"

#include <algorithm>

CreateModifyLogicBlockUndoCommand::CreateModifyLogicBlockUndoCommand(const SkinModel2SPtr &model,
                                                                     const SkinElementSPtr &element,
                                                                     const SkinElementLogicBlockSPtr &block,
                                                                     QUndoCommand *parent)
    : SkinUndoCommand(model, parent)
    , m_element(element)
    , m_block(block)
{
    log(Q_FUNC_INFO);
}

void CreateModifyLogicBlockUndoCommand::applyChange(const SkinModel2SPtr &m)
{
    // The new block takes the place of the one it replaces, so the skin file keeps its order.
    m_previousBlock = m_element->logicBlock(m_block->logicProperty);
    const qsizetype index = m_element->logicBlocks.indexOf(m_previousBlock);
    if (index >= 0)
        m_element->logicBlocks[index] = m_block;
    else
        m_element->logicBlocks.append(m_block);
    m->collectElementWarnings();
}

void CreateModifyLogicBlockUndoCommand::revertChange(const SkinModel2SPtr &m)
{
    const qsizetype index = m_element->logicBlocks.indexOf(m_block);
    if (index >= 0 && m_previousBlock)
        m_element->logicBlocks[index] = m_previousBlock;
    else if (index >= 0)
        m_element->logicBlocks.removeAt(index);
    m->collectElementWarnings();
}

void CreateModifyLogicBlockUndoCommand::logFields(SkinUndoLog &line) const
{
    line.field("Logic Property", m_block->logicProperty);
}

DeleteLogicBlockUndoCommand::DeleteLogicBlockUndoCommand(const SkinModel2SPtr &model, const SkinElementSPtr &element,
                                                         int property, QUndoCommand *parent)
    : SkinUndoCommand(model, parent)
    , m_element(element)
    , m_property(property)
{
    log(Q_FUNC_INFO);
}

void DeleteLogicBlockUndoCommand::applyChange(const SkinModel2SPtr &m)
{
    m_removedBlock = m_element->logicBlock(m_property);
    m_removedIndex = int(m_element->logicBlocks.indexOf(m_removedBlock));
    if (m_removedIndex >= 0)
        m_element->logicBlocks.removeAt(m_removedIndex);
    m->collectElementWarnings();
}

void DeleteLogicBlockUndoCommand::revertChange(const SkinModel2SPtr &m)
{
    if (m_removedBlock)
        m_element->logicBlocks.insert(std::min<qsizetype>(m_removedIndex, m_element->logicBlocks.size()),
                                      m_removedBlock);
    m_removedBlock.reset();
    m->collectElementWarnings();
}

void DeleteLogicBlockUndoCommand::logFields(SkinUndoLog &line) const
{
    line.field("Logic Property", m_property);
}

CreateModifyVariableLogicBlockUndoCommand::CreateModifyVariableLogicBlockUndoCommand(
    const SkinModel2SPtr &model, SkinVariable *variable, const SkinElementLogicBlockSPtr &block, QUndoCommand *parent)
    : SkinUndoCommand(model, parent)
    , m_variable(variable)
    , m_block(block)
{
    log(Q_FUNC_INFO);
}

void CreateModifyVariableLogicBlockUndoCommand::applyChange(const SkinModel2SPtr &m)
{
    m_previousBlock = m_variable->logicBlock;
    m_variable->logicBlock = m_block;
    m->collectVariableWarnings();
}

void CreateModifyVariableLogicBlockUndoCommand::revertChange(const SkinModel2SPtr &m)
{
    m_variable->logicBlock = m_previousBlock;
    m->collectVariableWarnings();
}

DeleteVariableLogicBlockUndoCommand::DeleteVariableLogicBlockUndoCommand(const SkinModel2SPtr &model,
                                                                         SkinVariable *variable, QUndoCommand *parent)
    : SkinUndoCommand(model, parent)
    , m_variable(variable)
    , m_removedBlock(variable->logicBlock)
{
    log(Q_FUNC_INFO);
}

void DeleteVariableLogicBlockUndoCommand::applyChange(const SkinModel2SPtr &m)
{
    m_removedBlock = m_variable->logicBlock;
    m_variable->logicBlock.reset();
    m->collectVariableWarnings();
}

void DeleteVariableLogicBlockUndoCommand::revertChange(const SkinModel2SPtr &m)
{
    m_variable->logicBlock = m_removedBlock;
    m->collectVariableWarnings();
}

/*
 * Sets or takes away the logic block of an element's property or of a variable with one command
 * class. The place object knows where the block is kept and which warnings depend on it; the
 * command only swaps blocks through it. A null block means removal, so the factory functions at
 * the end differ just in the place and the block they pass.
 */
#include "skineditor/controller/commands/logicblockcommands.h"

#include "skin/skinelementlogicblock.h"
#include "skin/skinvariable.h"

#include <algorithm>

namespace {

// An element's block of one property, in the element's list, whose order the skin file keeps: a
// block takes the place of the one it replaces, and one taken away comes back where it stood.
class ElementLogicBlock : public LogicBlockPlace
{
public:
    ElementLogicBlock(const SkinElementSPtr &element, int property)
        : m_element(element)
        , m_property(property)
    {
    }

    SkinElementLogicBlockSPtr block() const override { return m_element->logicBlock(m_property); }

    // Replaces, removes or inserts, depending on whether a block is there now and whether a new
    // one is given. Removing Q from P Q R notes index 1; putting Q back finds no current block and
    // inserts at 1, which restores P Q R. A block that was never removed goes last.
    void put(const SkinElementLogicBlockSPtr &block) override
    {
        QList<SkinElementLogicBlockSPtr> &blocks = m_element->logicBlocks;
        // The this-> is needed: the parameter hides the method of the same name.
        const qsizetype index = blocks.indexOf(this->block());
        if (index >= 0 && block) {
            blocks[index] = block;
        } else if (index >= 0) {
            blocks.removeAt(index);
            m_removedAt = index;
        } else if (block) {
            blocks.insert(m_removedAt >= 0 ? std::min(m_removedAt, blocks.size()) : blocks.size(), block);
        }
    }

    void collectWarnings(SkinModel2 &model) const override { model.collectElementWarnings(); }
    void logFields(SkinUndoLog &line) const override { line.field("Logic Property", m_property); }

private:
    SkinElementSPtr m_element;
    int m_property;
    qsizetype m_removedAt = -1;
};

class VariableLogicBlock : public LogicBlockPlace
{
public:
    explicit VariableLogicBlock(SkinVariable *variable)
        : m_variable(variable)
    {
    }

    SkinElementLogicBlockSPtr block() const override { return m_variable->logicBlock; }
    void put(const SkinElementLogicBlockSPtr &block) override { m_variable->logicBlock = block; }
    void collectWarnings(SkinModel2 &model) const override { model.collectVariableWarnings(); }

private:
    // Not owned: the variable must stay alive as long as the command can run.
    SkinVariable *m_variable;
};

} // namespace

SetLogicBlockUndoCommand::SetLogicBlockUndoCommand(const SkinModel2SPtr &model, std::unique_ptr<LogicBlockPlace> place,
                                                   const SkinElementLogicBlockSPtr &block, QUndoCommand *parent)
    : SkinUndoCommand(model, parent)
    , m_place(std::move(place))
    , m_block(block)
{
    log(Q_FUNC_INFO);
}

void SetLogicBlockUndoCommand::applyChange(const SkinModel2SPtr &m)
{
    // Read before put, which would otherwise leave only the new block to be found. It is null if
    // there was none, and undo then removes the new block.
    m_previousBlock = m_place->block();
    m_place->put(m_block);
    m_place->collectWarnings(*m);
}

void SetLogicBlockUndoCommand::revertChange(const SkinModel2SPtr &m)
{
    m_place->put(m_previousBlock);
    // Can be let go, since the next applyChange reads it again.
    m_previousBlock.reset();
    m_place->collectWarnings(*m);
}

void SetLogicBlockUndoCommand::logFields(SkinUndoLog &line) const
{
    m_place->logFields(line);
}

// The property comes from the block itself, so the block must not be null here; removal goes
// through deleteLogicBlockCommand.
QUndoCommand *createModifyLogicBlockCommand(const SkinModel2SPtr &model, const SkinElementSPtr &element,
                                            const SkinElementLogicBlockSPtr &block)
{
    return new SetLogicBlockUndoCommand(model, std::make_unique<ElementLogicBlock>(element, block->logicProperty),
                                        block);
}

QUndoCommand *deleteLogicBlockCommand(const SkinModel2SPtr &model, const SkinElementSPtr &element, int property)
{
    return new SetLogicBlockUndoCommand(model, std::make_unique<ElementLogicBlock>(element, property), {});
}

QUndoCommand *createModifyVariableLogicBlockCommand(const SkinModel2SPtr &model, SkinVariable *variable,
                                                    const SkinElementLogicBlockSPtr &block)
{
    return new SetLogicBlockUndoCommand(model, std::make_unique<VariableLogicBlock>(variable), block);
}

QUndoCommand *deleteVariableLogicBlockCommand(const SkinModel2SPtr &model, SkinVariable *variable)
{
    return new SetLogicBlockUndoCommand(model, std::make_unique<VariableLogicBlock>(variable), {});
}

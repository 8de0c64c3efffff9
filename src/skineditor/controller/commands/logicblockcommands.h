#pragma once

#include "skineditor/controller/skinundocommand.h"

#include <memory>

class SkinVariable;

// Where a logic block stands: an element's block for one property, or a skin variable's one
// block.
class LogicBlockPlace
{
public:
    virtual ~LogicBlockPlace() = default;
    virtual SkinElementLogicBlockSPtr block() const = 0;
    // Puts block in the place, none to empty it.
    virtual void put(const SkinElementLogicBlockSPtr &block) = 0;
    virtual void collectWarnings(SkinModel2 &model) const = 0;
    virtual void logFields(SkinUndoLog &) const {}
};

// Gives a place a logic block in place of the one it had, or (none) takes its block away; undo
// gives the former block back.
class SetLogicBlockUndoCommand : public SkinUndoCommand
{
public:
    SetLogicBlockUndoCommand(const SkinModel2SPtr &model, std::unique_ptr<LogicBlockPlace> place,
                             const SkinElementLogicBlockSPtr &block, QUndoCommand *parent = nullptr);

protected:
    void applyChange(const SkinModel2SPtr &m) override;
    void revertChange(const SkinModel2SPtr &m) override;
    void logFields(SkinUndoLog &line) const override;

private:
    std::unique_ptr<LogicBlockPlace> m_place;
    SkinElementLogicBlockSPtr m_block;
    SkinElementLogicBlockSPtr m_previousBlock;
};

// The element's logic block for the block's property.
QUndoCommand *createModifyLogicBlockCommand(const SkinModel2SPtr &model, const SkinElementSPtr &element,
                                            const SkinElementLogicBlockSPtr &block);
QUndoCommand *deleteLogicBlockCommand(const SkinModel2SPtr &model, const SkinElementSPtr &element, int property);
// A skin variable's logic block. The variable is the skin's (or, while it is out of the skin, a
// variable command's), which keeps it alive while the command can run.
QUndoCommand *createModifyVariableLogicBlockCommand(const SkinModel2SPtr &model, SkinVariable *variable,
                                                    const SkinElementLogicBlockSPtr &block);
QUndoCommand *deleteVariableLogicBlockCommand(const SkinModel2SPtr &model, SkinVariable *variable);

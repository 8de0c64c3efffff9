#pragma once

#include "skineditor/controller/skinundocommand.h"

class SkinVariable;

// Gives an element the logic block for the block's property, in place of the block it
// had for that property; undo gives the former block back.
class CreateModifyLogicBlockUndoCommand : public SkinUndoCommand
{
public:
    CreateModifyLogicBlockUndoCommand(const SkinModel2SPtr &model, const SkinElementSPtr &element,
                                      const SkinElementLogicBlockSPtr &block, QUndoCommand *parent = nullptr);

protected:
    void applyChange(const SkinModel2SPtr &m) override;
    void revertChange(const SkinModel2SPtr &m) override;
    void logFields(SkinUndoLog &line) const override;

private:
    SkinElementSPtr m_element;
    SkinElementLogicBlockSPtr m_block;
    SkinElementLogicBlockSPtr m_previousBlock;
};

// Takes an element's logic block of one property away.
class DeleteLogicBlockUndoCommand : public SkinUndoCommand
{
public:
    DeleteLogicBlockUndoCommand(const SkinModel2SPtr &model, const SkinElementSPtr &element, int property,
                                QUndoCommand *parent = nullptr);

protected:
    void applyChange(const SkinModel2SPtr &m) override;
    void revertChange(const SkinModel2SPtr &m) override;
    void logFields(SkinUndoLog &line) const override;

private:
    SkinElementSPtr m_element;
    int m_property;
    SkinElementLogicBlockSPtr m_removedBlock;
    int m_removedIndex = -1;
};

// Sets a skin variable's logic block. The variable is the skin's (or, while it is out of
// the skin, a variable command's), which keeps it alive while this command can run.
class CreateModifyVariableLogicBlockUndoCommand : public SkinUndoCommand
{
public:
    CreateModifyVariableLogicBlockUndoCommand(const SkinModel2SPtr &model, SkinVariable *variable,
                                              const SkinElementLogicBlockSPtr &block, QUndoCommand *parent = nullptr);

protected:
    void applyChange(const SkinModel2SPtr &m) override;
    void revertChange(const SkinModel2SPtr &m) override;

private:
    SkinVariable *m_variable;
    SkinElementLogicBlockSPtr m_block;
    SkinElementLogicBlockSPtr m_previousBlock;
};

class DeleteVariableLogicBlockUndoCommand : public SkinUndoCommand
{
public:
    DeleteVariableLogicBlockUndoCommand(const SkinModel2SPtr &model, SkinVariable *variable,
                                        QUndoCommand *parent = nullptr);

protected:
    void applyChange(const SkinModel2SPtr &m) override;
    void revertChange(const SkinModel2SPtr &m) override;

private:
    SkinVariable *m_variable;
    SkinElementLogicBlockSPtr m_removedBlock;
};

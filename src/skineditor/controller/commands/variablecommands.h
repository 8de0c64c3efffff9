#pragma once

#include "skineditor/controller/skinundocommand.h"

class SkinVariable;

// The edits of the skin's variables. A variable in the skin's list belongs to the skin;
// one that a command took out of the list, or has not put in yet, belongs to that command,
// which deletes it when it is destroyed in that state. Variables are never copied: the
// caller hands over a new object for a new or a changed variable.

class CreateVariableUndoCommand : public SkinUndoCommand
{
public:
    // Takes over the variable.
    CreateVariableUndoCommand(const SkinModel2SPtr &model, SkinVariable *variable, QUndoCommand *parent = nullptr);
    ~CreateVariableUndoCommand() override;

protected:
    void applyChange(const SkinModel2SPtr &m) override;
    void revertChange(const SkinModel2SPtr &m) override;
    void logFields(SkinUndoLog &line) const override;

private:
    SkinVariable *m_variable;
    bool m_owned = true;
};

// Takes a variable out of the list; undo puts it back at its place.
class DeleteVariableUndoCommand : public SkinUndoCommand
{
public:
    DeleteVariableUndoCommand(const SkinModel2SPtr &model, SkinVariable *variable, QUndoCommand *parent = nullptr);
    ~DeleteVariableUndoCommand() override;

protected:
    void applyChange(const SkinModel2SPtr &m) override;
    void revertChange(const SkinModel2SPtr &m) override;
    void logFields(SkinUndoLog &line) const override;

private:
    SkinVariable *m_variable;
    int m_removedIndex = -1;
    bool m_owned = false;
};

// Puts a changed variable in the place of a variable. Consecutive changes of a number
// variable's initial value merge into one step.
class ModifyVariableUndoCommand : public SkinUndoCommand
{
public:
    // Takes over the modified variable.
    ModifyVariableUndoCommand(const SkinModel2SPtr &model, SkinVariable *variable, SkinVariable *modifiedVariable,
                              QUndoCommand *parent = nullptr);
    ~ModifyVariableUndoCommand() override;
    int id() const override;
    bool mergeWith(const QUndoCommand *other) override;

protected:
    void applyChange(const SkinModel2SPtr &m) override;
    void revertChange(const SkinModel2SPtr &m) override;
    void logFields(SkinUndoLog &line) const override;

private:
    // Puts incoming in the place of outgoing; its logic block follows.
    static bool replace(SkinModel2 &model, SkinVariable *outgoing, SkinVariable *incoming);

    SkinVariable *m_variable;
    SkinVariable *m_modifiedVariable;
    // Whether modifiedVariable stands in the list, so that the command owns variable.
    bool m_replaced = false;
};

class RearrangeVariableUndoCommand : public SkinUndoCommand
{
public:
    RearrangeVariableUndoCommand(const SkinModel2SPtr &model, int oldIndex, int newIndex,
                                 QUndoCommand *parent = nullptr);

protected:
    void applyChange(const SkinModel2SPtr &m) override;
    void revertChange(const SkinModel2SPtr &m) override;
    void logFields(SkinUndoLog &line) const override;

private:
    // Moves the entry at from to to, when both are positions of the list.
    static void move(SkinModel2 &model, int from, int to);

    int m_oldIndex;
    int m_newIndex;
};

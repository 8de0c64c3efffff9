/*
 * Undoable edits of a project's custom property definitions, of the values kept for them in the
 * user data, and of its cloud ids. Adding and deleting a definition are the same two steps run in
 * opposite directions, and a modification is one step run with either the old or the new texts.
 * The other commands keep new and old values side by side so that they can go both ways.
 */
#pragma once

#include "project/wzprojectcommand.h"

// Adds a definition (undone: removes it); also the base of the deletion, which does the opposite.
class AddCustomPropertyUndoCommand : public WzProjectCommand
{
public:
    AddCustomPropertyUndoCommand(const WzObjectProjectSPtr &project, const QString &varName, int varType,
                                 const QString &description, int propType, const QString &defaultValue);
    void undo() override { removeDefinition(); }
    void redo() override { addDefinition(); }

protected:
    // The definition of varName as the project holds it now.
    AddCustomPropertyUndoCommand(const WzObjectProjectSPtr &project, const QString &varName);
    void addDefinition();
    void removeDefinition();

private:
    QString m_varName;
    int m_varType = 1;
    QString m_description;
    int m_propType = 0;
    QString m_defaultValue;
};

// The name picks the definition. The variable type and property type are not parameters here, so
// an edit covers the description and default value alone.
class ModifyCustomPropertyUndoCommand : public WzProjectCommand
{
public:
    ModifyCustomPropertyUndoCommand(const WzObjectProjectSPtr &project, const QString &varName,
                                    const QString &newDescription, const QString &newDefaultValue);
    void undo() override { apply(m_oldDescription, m_oldDefaultValue); }
    void redo() override { apply(m_newDescription, m_newDefaultValue); }

private:
    // Both directions write through here; undo and redo differ only in the pair of texts they
    // pass.
    void apply(const QString &description, const QString &defaultValue);
    QString m_varName;
    QString m_newDescription;
    QString m_newDefaultValue;
    QString m_oldDescription;
    QString m_oldDefaultValue;
};

// The definition's fields are private to the base, so they can only be filled through a base
// constructor. Swapping the two steps is then all that turns the addition into a deletion.
class DeleteCustomPropertyUndoCommand : public AddCustomPropertyUndoCommand
{
public:
    DeleteCustomPropertyUndoCommand(const WzObjectProjectSPtr &project, const QString &varName);
    void undo() override { addDefinition(); }
    void redo() override { removeDefinition(); }
};

class ModifyUserdataCustomPropertyValueUndoCommand : public WzProjectCommand
{
public:
    ModifyUserdataCustomPropertyValueUndoCommand(const WzObjectProjectSPtr &project, const QString &varName,
                                                 const QString &value);
    void undo() override;
    void redo() override;

private:
    QString m_varName;
    QString m_newValue;
    QString m_oldValue;
    bool m_created = false;
};

class DeleteUserdataCustomPropertyValueUndoCommand : public WzProjectCommand
{
public:
    // The caller gives only the name, so the value that undo brings back has to be taken from the
    // project.
    DeleteUserdataCustomPropertyValueUndoCommand(const WzObjectProjectSPtr &project, const QString &varName);
    void undo() override;
    void redo() override;

private:
    QString m_varName;
    QString m_oldValue;
};

// Sets the project's cloud project and account ids; the configuration is all it changes.
class NimbraSetIdUndoCommand : public WzProjectCommand
{
public:
    NimbraSetIdUndoCommand(const WzObjectProjectSPtr &project, const QString &newNimbraId, const QString &newAccountId);
    void undo() override;
    void redo() override;

private:
    QString m_newId;
    QString m_newAccount;
    QString m_oldId;
    QString m_oldAccount;
};

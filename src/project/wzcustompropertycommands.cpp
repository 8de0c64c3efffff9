/*
 * Undoable changes to the custom properties of a project: their definitions, the values given to
 * them in the user data, and the project's Nimbra ids. A command keeps names and texts rather than
 * pointers to config objects, and looks the objects up again on each run, since other commands may
 * have removed and recreated them in between. Where a command restores an earlier state, it saves
 * that state either in its constructor or during redo. If the project or its config is gone, the
 * commands on properties and values do nothing.
 */
#include "project/wzcustompropertycommands.h"

#include "config/rtvconfigobject.h"

namespace {

// The views learn of a change through the signal of the property's kind.
void emitKindChanged(WzObjectProject *project, int propType)
{
    // A property of any other kind changes without a signal from here.
    if (propType == SkinVariablePropertyUserData)
        emit project->userdataUpdated();
    else if (propType == SkinVariablePropertyHotspot)
        emit project->activeObjectElementEdited();
}

// Follows the config unchecked, so callers have to test config() first. The project is const, but
// the returned values can be modified.
WzConfigCustomPropsValues *userdataValues(const WzObjectProject *project)
{
    return project->config()->userdata()->customProps();
}

} // namespace

AddCustomPropertyUndoCommand::AddCustomPropertyUndoCommand(const WzObjectProjectSPtr &project, const QString &varName,
                                                           int varType, const QString &description, int propType,
                                                           const QString &defaultValue)
    : WzProjectCommand(project)
    , m_varName(varName)
    , m_varType(varType)
    , m_description(description)
    , m_propType(propType)
    , m_defaultValue(defaultValue)
{
}

// Copies an existing definition so that it can be added again after its removal. It has to run
// while the property is still in the config; if the name is not found, only the name is set here.
AddCustomPropertyUndoCommand::AddCustomPropertyUndoCommand(const WzObjectProjectSPtr &project, const QString &varName)
    : WzProjectCommand(project)
    , m_varName(varName)
{
    const WzConfigCustomProperty *property =
        project && project->config() ? project->config()->customProperty(varName) : nullptr;
    if (property) {
        m_varType = property->type();
        m_description = property->description();
        m_propType = property->propertyType();
        m_defaultValue = property->defaultValue();
    }
}

// Builds the definition from the saved members alone, so it works equally for a new property and
// for one that was removed before. The kind and type are kept as integers and cast back to their
// enums here.
void AddCustomPropertyUndoCommand::addDefinition()
{
    const WzObjectProjectSPtr p = project();
    if (!p || !p->config())
        return;
    p->config()->addCustomProperty(m_varName, SkinVariableType(m_varType), m_description,
                                   SkinVariablePropertyType(m_propType), m_defaultValue);
    emitKindChanged(p.data(), m_propType);
}

// A name that is no longer defined is skipped, but the signal is still sent. Its kind comes from
// m_propType, because the property object should not be used once it has been removed.
void AddCustomPropertyUndoCommand::removeDefinition()
{
    const WzObjectProjectSPtr p = project();
    if (!p || !p->config())
        return;
    if (WzConfigCustomProperty *property = p->config()->customProperty(m_varName))
        p->config()->removeCustomProperty(property);
    emitKindChanged(p.data(), m_propType);
}

// Takes the old texts now, so the command has to be created before the definition is changed.
// Name, type and kind are not part of the change.
ModifyCustomPropertyUndoCommand::ModifyCustomPropertyUndoCommand(const WzObjectProjectSPtr &project,
                                                                 const QString &varName, const QString &newDescription,
                                                                 const QString &newDefaultValue)
    : WzProjectCommand(project)
    , m_varName(varName)
    , m_newDescription(newDescription)
    , m_newDefaultValue(newDefaultValue)
{
    const WzConfigCustomProperty *property =
        project && project->config() ? project->config()->customProperty(varName) : nullptr;
    if (property) {
        m_oldDescription = property->description();
        m_oldDefaultValue = property->defaultValue();
    }
}

// Serves both directions: the caller passes either the new pair of texts or the old one. If the
// definition no longer exists, nothing is written and no signal goes out.
void ModifyCustomPropertyUndoCommand::apply(const QString &description, const QString &defaultValue)
{
    const WzObjectProjectSPtr p = project();
    if (!p || !p->config())
        return;
    WzConfigCustomProperty *property = p->config()->customProperty(m_varName);
    if (!property)
        return;
    property->setDescription(description);
    property->setDefaultValue(defaultValue);
    emitKindChanged(p.data(), property->propertyType());
}

// Relies on the base constructor to copy the definition before it is deleted.
DeleteCustomPropertyUndoCommand::DeleteCustomPropertyUndoCommand(const WzObjectProjectSPtr &project,
                                                                 const QString &varName)
    : AddCustomPropertyUndoCommand(project, varName)
{
}

// The previous value is not read here but in redo, just before it is overwritten.
ModifyUserdataCustomPropertyValueUndoCommand::ModifyUserdataCustomPropertyValueUndoCommand(
    const WzObjectProjectSPtr &project, const QString &varName, const QString &value)
    : WzProjectCommand(project)
    , m_varName(varName)
    , m_newValue(value)
{
}

void ModifyUserdataCustomPropertyValueUndoCommand::redo()
{
    const WzObjectProjectSPtr p = project();
    if (!p || !p->config())
        return;
    WzConfigCustomPropsValues *values = userdataValues(p.data());
    WzConfigCustomPropValue *value = values->findValue(m_varName);
    // Tells undo whether to remove the value or to write the old one back. With "red" stored,
    // setting "blue" saves "red" for undo; with nothing stored, a value is created and undo
    // removes it. This keeps a missing value distinct from an empty one.
    m_created = !value;
    if (value) {
        m_oldValue = value->propValue();
    } else {
        value = values->addValue();
        value->setVariableName(m_varName);
    }
    value->setPropValue(m_newValue);
    emit p->userdataUpdated();
}

// Depends on m_created and m_oldValue from the preceding redo. A value that has disappeared
// meanwhile is not recreated.
void ModifyUserdataCustomPropertyValueUndoCommand::undo()
{
    const WzObjectProjectSPtr p = project();
    if (!p || !p->config())
        return;
    WzConfigCustomPropsValues *values = userdataValues(p.data());
    if (WzConfigCustomPropValue *value = values->findValue(m_varName)) {
        if (m_created)
            values->removeValue(value);
        else
            value->setPropValue(m_oldValue);
    }
    emit p->userdataUpdated();
}

DeleteUserdataCustomPropertyValueUndoCommand::DeleteUserdataCustomPropertyValueUndoCommand(
    const WzObjectProjectSPtr &project, const QString &varName)
    : WzProjectCommand(project)
    , m_varName(varName)
{
}

void DeleteUserdataCustomPropertyValueUndoCommand::redo()
{
    const WzObjectProjectSPtr p = project();
    if (!p || !p->config())
        return;
    WzConfigCustomPropsValues *values = userdataValues(p.data());
    WzConfigCustomPropValue *value = values->findValue(m_varName);
    // The text is copied out before the value object is removed, and undo writes it into a new
    // object under the same name.
    m_oldValue = value ? value->propValue() : QString();
    if (value)
        values->removeValue(value);
}

void DeleteUserdataCustomPropertyValueUndoCommand::undo()
{
    const WzObjectProjectSPtr p = project();
    if (!p || !p->config())
        return;
    WzConfigCustomPropValue *value = userdataValues(p.data())->addValue();
    value->setVariableName(m_varName);
    value->setPropValue(m_oldValue);
}

// Saves both old ids at construction, or empty strings without a project. Id and account are set
// together in one call, so undo brings back a pair that belonged together.
NimbraSetIdUndoCommand::NimbraSetIdUndoCommand(const WzObjectProjectSPtr &project, const QString &newNimbraId,
                                               const QString &newAccountId)
    : WzProjectCommand(project)
    , m_newId(newNimbraId)
    , m_newAccount(newAccountId)
    , m_oldId(project ? project->nimbraId() : QString())
    , m_oldAccount(project ? project->nimbraAccountId() : QString())
{
}

void NimbraSetIdUndoCommand::redo()
{
    if (const WzObjectProjectSPtr p = project())
        p->setNimbraId(m_newId, m_newAccount);
}

void NimbraSetIdUndoCommand::undo()
{
    if (const WzObjectProjectSPtr p = project())
        p->setNimbraId(m_oldId, m_oldAccount);
}

/*
 * Shows the project's custom properties that the skin has no variable for yet. The constructor
 * copies the valid definitions into m_entries, which does not change afterwards;
 * slotUpdateEditTable then compares them with the model's variables and keeps the indices of the
 * missing ones in m_visibleRows. The table has no rows until that slot has run once, and it must
 * run again when the variables change.
 */
#include "skineditor/logic/tables/custompropertiestable.h"

#include "config/rtvconfigobject.h"
#include "config/vocabulary/skinvocabulary.h"
#include "config/wzconfigcustomproperty.h"
#include "project/wzobjectproject.h"
#include "skin/skinvariable.h"
#include "skineditor/model/skinmodel2.h"

#include <QSet>

namespace {
constexpr int PropertyNameWidth = 100;
constexpr int PropertyTypeWidth = 70;
constexpr int PropertyDescriptionWidth = 150;
constexpr int PropertyNoIcons = 1;
} // namespace

CustomPropertiesTable::CustomPropertiesTable(const QSharedPointer<SkinModel2> &model,
                                             const QSharedPointer<WzObjectProject> &project, QWidget *parent)
    : WzEditTable(parent)
    , m_model(model)
    , m_project(project)
{
    addColumn(tr("Name"), PropertyNameWidth);
    addColumn(tr("Type"), PropertyTypeWidth);
    addColumn(tr("Description"), PropertyDescriptionWidth);
    setSelectionMode(true, PropertyNoIcons);
    showAddRow = false;
    showDeleteButtons = false;
    showRowHandles = false;
    buttonWidth = PropertyNoIcons;
    keepSelectionOnFocusOut = true;
    if (!project || !project->config())
        return;
    QSet<QString> names;
    for (const WzConfigCustomProperty *definition : project->config()->customProperties()) {
        const QString name = definition->variableName();
        // The first definition of a name wins; a name no variable may have is never offered.
        if (names.contains(name) || !isValidSkinVariableName(name))
            continue;
        names.insert(name);
        auto entry = std::make_unique<CustomProperty>();
        entry->variableName = name;
        entry->description = definition->description();
        entry->type = definition->type();
        entry->propertyType = definition->propertyType();
        entry->defaultValue = definition->defaultValue();
        m_entries.push_back(std::move(entry));
    }
}

// Table rows count only the visible entries. With three entries of which the second already is a
// variable, m_visibleRows is {0, 2} and row 1 gives the third entry.
CustomProperty *CustomPropertiesTable::entryAt(int row) const
{
    if (row < 0 || row >= m_visibleRows.size())
        return nullptr;
    return m_entries.at(size_t(m_visibleRows.at(row))).get();
}

void CustomPropertiesTable::slotUpdateEditTable()
{
    const QSharedPointer<SkinModel2> model = m_model.toStrongRef();
    if (!model)
        return;
    const qsizetype before = m_visibleRows.size();
    m_visibleRows.clear();
    QSet<QString> variableNames;
    for (const SkinVariable *variable : std::as_const(model->variables))
        variableNames.insert(variable->name);
    for (size_t index = 0; index < m_entries.size(); ++index) {
        if (!variableNames.contains(m_entries.at(index)->variableName))
            m_visibleRows.append(int(index));
    }
    rowCount = int(m_visibleRows.size());
    updateHeight();
    // Reports only a change between empty and not empty: going from 1 row to 0 emits, going from 3
    // to 2 does not.
    if ((before > 0) != (rowCount > 0))
        emit signalChangeVisibility();
    // The selection holds row numbers of the old list, which may now stand for other properties,
    // so it is dropped and not carried over.
    selectedRows.clear();
    update();
    emit selectionChanged();
}

// The pointers belong to the table and stay valid as long as it lives, even after a row has
// disappeared from view. The caller must not delete them.
QList<CustomProperty *> CustomPropertiesTable::getSelectedCustomProperties() const
{
    QList<CustomProperty *> selected;
    for (int row : selectedRows) {
        if (CustomProperty *entry = entryAt(row))
            selected.append(entry);
    }
    return selected;
}

QString CustomPropertiesTable::cellText(int row, int column)
{
    const CustomProperty *entry = entryAt(row);
    if (!entry)
        return {};
    switch (column) {
    case 0:
        return entry->variableName;
    case 1:
        return skinVariableTypeLabels.value(entry->type);
    case 2:
        return entry->description;
    default:
        return {};
    }
}

/*
 * Makes references follow when element IDs or variable names change. Both entry points walk the
 * given elements with all their descendants and replace each field whose whole text equals the old
 * name. Element IDs are found in the elements themselves, their actions and the clone IDs of
 * markers; variable names are found in actions, action filters and logic blocks. The skin is used
 * only to look up what an action targets.
 */
#include "skineditor/controller/skinelementrenaming.h"

#include "skin/elements/skinelementmarker.h"
#include "skin/elements/skinelementseekbar.h"
#include "skin/skin.h"
#include "skin/skinelementaction.h"
#include "skin/skinelementlogicblock.h"

#include <QQueue>

namespace {

constexpr int ActionSetValue = 45;

// Only a reference that is exactly the old ID follows it.
void rename(QString &field, const QString &oldId, const QString &newId)
{
    if (field == oldId)
        field = newId;
}

// Setters take the renamed copy of a getter's text.
template <typename Get, typename Set>
void renameThrough(Get get, Set set, const QString &oldId, const QString &newId)
{
    // The setter is called even when the text did not change.
    QString text = get();
    rename(text, oldId, newId);
    set(text);
}

void renameIn(const Skin &skin, SkinElement &element, const QString &oldId, const QString &newId)
{
    renameThrough([&] { return element.id(); }, [&](const QString &t) { element.setId(t); }, oldId, newId);
    for (const SkinElementActionSPtr &action : std::as_const(element.actions)) {
        // The action's value is treated as an element ID only when its target is a seek bar; other
        // values stay as they are, even if they equal the old ID. The lookup uses the target
        // before the step below can rename it.
        if (action->type == ActionSetValue && skin.root()) {
            const SkinElementSPtr target = skin.root()->findElementsById(action->actionTarget, false);
            if (dynamic_cast<const SkinElementSeekbar *>(target.data()))
                rename(action->actionValue, oldId, newId);
        }
        // Actions that set a variable are skipped here; their variable name is handled by
        // renameVariableReferences.
        if (action->type != SkinElementAction::SetVariableValueType)
            rename(action->actionTarget, oldId, newId);
    }
    if (auto *marker = dynamic_cast<SkinElementMarker *>(&element)) {
        renameThrough([&] { return marker->normalCloneId(); }, [&](const QString &t) { marker->setNormalCloneId(t); },
                      oldId, newId);
        renameThrough([&] { return marker->activeCloneId(); }, [&](const QString &t) { marker->setActiveCloneId(t); },
                      oldId, newId);
    }
}

void renameConditionVariables(const QList<SkinElementLogicExpressionSPtr> &expressions, const QString &oldName,
                              const QString &newName)
{
    for (const SkinElementLogicExpressionSPtr &expression : expressions) {
        for (const SkinElementLogicConditionSPtr &condition : std::as_const(expression->conditions))
            rename(condition->variableName, oldName, newName);
    }
}

// Visits each given element and then its descendants level by level, using a queue instead of
// recursion. The lists must not hold null elements, since each one is dereferenced.
template <typename Visit>
void visitSubtrees(const QList<SkinElementSPtr> &elements, Visit visit)
{
    for (const SkinElementSPtr &top : elements) {
        QQueue<SkinElementSPtr> pending{{top}};
        while (!pending.isEmpty()) {
            const SkinElementSPtr element = pending.dequeue();
            visit(*element);
            pending.append(element->children);
        }
    }
}

} // namespace

// Runs one full pass per pair, in the order of the old IDs, so each pass sees the results of the
// earlier ones. With "a1" to "a5", a target "a1" becomes "a5", while "a10" stays.
void renameElementIds(const Skin &skin, const QMap<QString, QString> &newIds, const QList<SkinElementSPtr> &elements)
{
    for (auto pair = newIds.cbegin(); pair != newIds.cend(); ++pair)
        visitSubtrees(elements, [&](SkinElement &element) { renameIn(skin, element, pair.key(), pair.value()); });
}

void renameVariableReferences(const QString &oldName, const QString &newName, const QList<SkinElementSPtr> &elements)
{
    visitSubtrees(elements, [&](SkinElement &element) {
        for (const SkinElementActionSPtr &action : std::as_const(element.actions)) {
            if (action->type == SkinElementAction::SetVariableValueType)
                rename(action->actionVariableName, oldName, newName);
            // Filters are searched for every action, whatever its type, because their conditions
            // name variables too.
            renameConditionVariables(action->filterExpressions, oldName, newName);
        }
        for (const SkinElementLogicBlockSPtr &block : std::as_const(element.logicBlocks))
            renameConditionVariables(block->expressions, oldName, newName);
    });
}

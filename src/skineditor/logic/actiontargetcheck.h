#pragma once

#include "skin/skinelement.h"

// Whether the generated player can reach an action's target by the ID typed.
enum class ActionTargetWarning {
    None,
    NotFound,   // no element has the ID
    OtherScope, // the target lies in another cloner or hotspot template scope
    Cloned,     // the target is cloned in the browser and needs a regular expression
};

struct ActionTargetCheckResult
{
    SkinElementSPtr target; // the element to highlight, if any
    ActionTargetWarning warning = ActionTargetWarning::None;
};

namespace ActionTargetCheck {

// The ID a self or parent form stands for, seen from the active element; other texts
// as they are.
QString resolve(const QString &text, const SkinElementSPtr &active);
// Checks the target text of an action of element, the skin's active element being active.
// Set Value checks its target resolved: the editor passes resolve(text, active) then.
ActionTargetCheckResult check(const QString &text, const SkinElementSPtr &root, const SkinElementSPtr &active,
                              const SkinElementSPtr &element);
// The warning text, with the details on a second line where a click can fix the target.
QString message(ActionTargetWarning warning);
QString details(ActionTargetWarning warning);
// The target as a regular expression over element IDs.
inline QString fixedTarget(const QString &text)
{
    return QLatin1Char('#') + text;
}

} // namespace ActionTargetCheck

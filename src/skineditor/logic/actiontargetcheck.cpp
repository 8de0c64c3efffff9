/*
 * Turns the target text of an action into the element it names and a warning about whether plain
 * ID addressing will reach that element. check looks the text up twice: once resolved through the
 * active element, to find what to highlight, and once as typed, to decide the warning. A typed
 * text that finds an element is then judged by comparing the cloner and hotspot template scopes of
 * the two ends. Message and details turn the resulting warning into translated text and keep no
 * state.
 */
#include "skineditor/logic/actiontargetcheck.h"

#include <QCoreApplication>

namespace {

const QStringList selfForms = {QStringLiteral("$self"), QStringLiteral("$(self)"), QStringLiteral("_self")};
const QStringList parentForms = {QStringLiteral("$parent"), QStringLiteral("$(parent)"), QStringLiteral("_parent")};

constexpr int HotspotTemplateType = 12;

bool isRelativeForm(const QString &text)
{
    return selfForms.contains(text) || parentForms.contains(text);
}

// Regular expressions ("#") and "%" texts are taken as they are.
bool isUnchecked(const QString &text)
{
    return text.startsWith(QLatin1Char('#')) || text.startsWith(QLatin1Char('%'));
}

SkinElementSPtr lookUp(const SkinElementSPtr &root, const QString &id)
{
    return root ? root->findElementsById(id, false) : SkinElementSPtr();
}

// Compares the surroundings of target and element. OtherScope is tested first and wins over
// Cloned, which is left for targets that a regular expression started from this element can still
// address.
ActionTargetWarning scopeWarning(const SkinElementSPtr &target, const SkinElementSPtr &element)
{
    if (!element)
        return ActionTargetWarning::None;
    const bool targetInCloner = target->isInsideCloner();
    const bool targetInTemplate = target->isInsideHotspot();
    const SkinElementSPtr clonerT = targetInCloner ? target->outerCloner() : SkinElementSPtr();
    const SkinElementSPtr templateT = target->parentHotspot();
    const SkinElementSPtr templateE = element->parentHotspot();
    SkinElementSPtr clonerE;

    bool crossesCloners = false;
    if (element->isInsideCloner()) {
        crossesCloners = targetInTemplate || (targetInCloner && element->outerCloner() != clonerT);
        // Stays null while element is outside any cloner, so a target inside a cloner differs from
        // it below and gives Cloned. With both inside the same cloner the two are equal and no
        // warning comes from this.
        if (targetInCloner)
            clonerE = element->outerCloner();
    }
    const bool crossesTemplates =
        element->isInsideHotspot() && (targetInCloner || (targetInTemplate && templateT != templateE));
    if (crossesCloners || crossesTemplates)
        return ActionTargetWarning::OtherScope;

    // An element that is itself the template may target its own contents: parentHotspot of the
    // target is then element, and the last comparison keeps the warning away.
    const bool inOtherTemplate = targetInTemplate && templateT != templateE && templateT != element;
    const bool cloned = target->typeId() == HotspotTemplateType || inOtherTemplate;
    if ((targetInCloner && clonerT != clonerE) || cloned)
        return ActionTargetWarning::Cloned;
    return ActionTargetWarning::None;
}

} // namespace

namespace ActionTargetCheck {

QString resolve(const QString &text, const SkinElementSPtr &active)
{
    if (selfForms.contains(text))
        return active ? active->id() : text;
    if (parentForms.contains(text)) {
        // Without an active element or a parent the form comes back unchanged, so the lookup in
        // check runs on the form itself.
        const SkinElementSPtr parent = active ? active->parent() : SkinElementSPtr();
        return parent ? parent->id() : text;
    }
    return text;
}

ActionTargetCheckResult check(const QString &text, const SkinElementSPtr &root, const SkinElementSPtr &active,
                              const SkinElementSPtr &element)
{
    ActionTargetCheckResult result;
    result.target = lookUp(root, resolve(text, active));
    // The warning rests on the text as typed, not on the resolved ID. For "$parent" result.target
    // can be the parent while the warning stays None, unless an element really has the ID
    // "$parent".
    const SkinElementSPtr named = lookUp(root, text);
    if (!named) {
        if (!isRelativeForm(text) && !isUnchecked(text))
            result.warning = ActionTargetWarning::NotFound;
        return result;
    }
    result.warning = scopeWarning(named, element);
    return result;
}

// There is no default case, so the compiler can point out an enumerator added later without a
// text. The context "ActionEditor" is part of the translation key; changing it detaches existing
// translations.
QString message(ActionTargetWarning warning)
{
    switch (warning) {
    case ActionTargetWarning::NotFound:
        return QCoreApplication::translate("ActionEditor", "The skin does not contain an element with the given ID!");
    case ActionTargetWarning::OtherScope:
        return QCoreApplication::translate(
            "ActionEditor", "The target element cannot be reached from within the scope of the current element.\n"
                            "The only way of targeting elements in other scopes is using regular expressions.");
    case ActionTargetWarning::Cloned:
        return QCoreApplication::translate("ActionEditor", "The target element is dynamically cloned in the browser "
                                                           "and must be addressed using regular expressions.");
    case ActionTargetWarning::None:
        break;
    }
    return {};
}

// Empty for NotFound, since a regular expression made from an unknown ID gives nothing to convert
// to.
QString details(ActionTargetWarning warning)
{
    if (warning == ActionTargetWarning::OtherScope || warning == ActionTargetWarning::Cloned)
        return QCoreApplication::translate("ActionEditor",
                                           "Click the warning icon to convert the target ID to a regular expression.");
    return {};
}

} // namespace ActionTargetCheck

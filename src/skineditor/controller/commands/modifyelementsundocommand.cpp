/*
 * Applies one property edit to a fixed list of elements through a rule looked up for that
 * property, and takes it back from complete clones. Redo clones each target before the rule
 * touches it, so clones and targets pair up by index, and undo relies on that pairing. Both
 * directions collect the element warnings again when the rule asks for it. Picture properties need
 * a further step that tells the elements in the tree from those that only the history holds.
 */
#include "skineditor/controller/commands/modifyelementsundocommand.h"

#include "skin/elements/skinelementvideo.h"
#include "skineditor/controller/commands/elementpropertyrules.h"

#include <QSet>

// The targets are settled here, so a later redo reaches the same elements whatever is selected by
// then.
ModifyElementsUndoCommand::ModifyElementsUndoCommand(const SkinModel2SPtr &model,
                                                     const SkinElementSPtr &modifiedElement,
                                                     SkinPropertyIds::PropertiesElements modifiedProperty,
                                                     const SkinElementSPtr &element, QUndoCommand *parent)
    : SkinUndoCommand(model, parent)
    , m_elements(element ? QList<SkinElementSPtr>{element} : model->selection)
    , m_modifiedElement(modifiedElement)
    , m_modifiedProperty(modifiedProperty)
{
    log(Q_FUNC_INFO);
}

void ModifyElementsUndoCommand::applyChange(const SkinModel2SPtr &m)
{
    const ElementPropertyRule *rule = elementPropertyRule(m_modifiedProperty);
    m_savedCopies.clear();
    // The clone has to come before the rule, or undo would restore the edited state. Without a
    // rule the copies are still made, but no element changes.
    for (const SkinElementSPtr &element : std::as_const(m_elements)) {
        m_savedCopies.append(element->clone());
        if (rule && m_modifiedElement)
            rule->apply(*element, *m_modifiedElement, *m);
    }
    if (rule && rule->collectsWarnings)
        m->collectElementWarnings();
    if (changesPictures()) {
        // The carrier's picture is the elements' now: the carrier keeps its bytes for a redo.
        keepOutOfTree(*m, m_savedCopies + QList<SkinElementSPtr>{m_modifiedElement});
        putBackInTree(*m, m_elements);
    }
}

bool ModifyElementsUndoCommand::changesPictures() const
{
    using Ids = SkinPropertyIds::PropertiesElements;
    static const QSet<int> pictures{Ids::PropImageNormal, Ids::PropImageOver, Ids::PropImageActive,
                                    Ids::PropSvgNormal,   Ids::PropSvgOver,   Ids::PropSvgActive};
    return pictures.contains(m_modifiedProperty);
}

void ModifyElementsUndoCommand::revertChange(const SkinModel2SPtr &m)
{
    for (qsizetype i = 0; i < m_elements.size() && i < m_savedCopies.size(); ++i)
        m_elements.at(i)->assignFrom(*m_savedCopies.at(i));
    // The elements have their former IDs back by now: with a carrier ID of "b" and a former ID of
    // "a", the exposed colour is renamed from "b" to "a".
    if (m_modifiedProperty == SkinPropertyIds::PropId && m_modifiedElement) {
        for (const SkinElementSPtr &element : std::as_const(m_elements))
            renameExposedColorElement(*m, m_modifiedElement->id(), element->id());
    }
    const ElementPropertyRule *rule = elementPropertyRule(m_modifiedProperty);
    if (rule && rule->collectsWarnings)
        m->collectElementWarnings();
    if (changesPictures()) {
        keepOutOfTree(*m, {m_modifiedElement});
        putBackInTree(*m, m_elements);
    }
}

// Edits from 10 to 20 and from 20 to 30 become one step: the copies here still hold 10 for undo,
// and the newer carrier brings 30 for redo.
bool ModifyElementsUndoCommand::mergeWith(const QUndoCommand *other)
{
    // Other command classes return numbers of their own from id(), which can coincide, so the
    // class is checked too. The same elements in another order do not merge.
    const auto *newer = dynamic_cast<const ModifyElementsUndoCommand *>(other);
    if (!newer || newer->m_modifiedProperty != m_modifiedProperty || newer->m_elements != m_elements)
        return false;
    const ElementPropertyRule *rule = elementPropertyRule(m_modifiedProperty);
    if (!rule || rule->merge == ElementPropertyRule::Merge::Never)
        return false;
    // A switch to another file or URL stays a step of its own.
    if (rule->merge == ElementPropertyRule::Merge::SameVideoSource) {
        const auto *own = dynamic_cast<const SkinElementVideo *>(m_modifiedElement.data());
        const auto *given = dynamic_cast<const SkinElementVideo *>(newer->m_modifiedElement.data());
        if (!own || !given || own->fileOrUrl() != given->fileOrUrl())
            return false;
    }
    // The copies stay those of the first edit; redo now carries the last value.
    m_modifiedElement = newer->m_modifiedElement;
    return true;
}

void ModifyElementsUndoCommand::logFields(SkinUndoLog &line) const
{
    line.field("Modified Property", m_modifiedProperty);
}

#pragma once

#include "skin/skinpropertyids.h"
#include "skineditor/controller/skinundocommand.h"

// Changes one property of one element or of the selected elements. The element that
// carries the edit (outside the tree, of a kind that has the property) holds the new
// value; each redo first keeps a complete copy of every target, then copies that one
// value into each target of the property's kind, and undo puts the copies' state back.
// Consecutive edits of a mergeable property of the same elements merge into one step.
class ModifyElementsUndoCommand : public SkinUndoCommand
{
public:
    // A null element stands for the selection at this moment.
    ModifyElementsUndoCommand(const SkinModel2SPtr &model, const SkinElementSPtr &modifiedElement,
                              SkinPropertyIds::PropertiesElements modifiedProperty, const SkinElementSPtr &element = {},
                              QUndoCommand *parent = nullptr);

    int id() const override { return m_modifiedProperty; }
    bool mergeWith(const QUndoCommand *other) override;

protected:
    void applyChange(const SkinModel2SPtr &m) override;
    void revertChange(const SkinModel2SPtr &m) override;
    void logFields(SkinUndoLog &line) const override;

private:
    // Whether the property is a picture, whose pixels the history lets go of.
    bool changesPictures() const;

    QList<SkinElementSPtr> m_savedCopies;
    QList<SkinElementSPtr> m_elements;
    SkinElementSPtr m_modifiedElement;
    SkinPropertyIds::PropertiesElements m_modifiedProperty;
};

#pragma once

#include "skineditor/controller/skinundocommand.h"

class SkinElementResizable;

// Moves an element on the canvas by a delta in pixels, from wherever it stands when the
// command runs: moves of an element and of its ancestors add up.
class MoveElementUndoCommand : public SkinUndoCommand
{
public:
    MoveElementUndoCommand(const SkinModel2SPtr &model, const SkinElementSPtr &element, float dx, float dy,
                           QUndoCommand *parent = nullptr);

protected:
    void applyChange(const SkinModel2SPtr &m) override;
    void revertChange(const SkinModel2SPtr &m) override;
    void logFields(SkinUndoLog &line) const override;

private:
    SkinElementSPtr m_element;
    float m_dx;
    float m_dy;
    // The stored position before the last redo: undo gives it back exactly, where moving
    // back by the delta could lose a fraction to rounding.
    double m_oldX = 0;
    double m_oldY = 0;
};

// Changes a sized element's width and height by a delta given in pixels and kept in the
// element's own units; a redo never makes a side smaller than 10.
class ResizeElementUndoCommand : public SkinUndoCommand
{
public:
    ResizeElementUndoCommand(const SkinModel2SPtr &model, const SkinElementSPtr &element, float dw, float dh,
                             QUndoCommand *parent = nullptr);

protected:
    void applyChange(const SkinModel2SPtr &m) override;
    void revertChange(const SkinModel2SPtr &m) override;
    void logFields(SkinUndoLog &line) const override;

private:
    SkinElementResizable *sized() const;

    // Held by its handle: an element made by a command that a later redo repeats must
    // be the same one this command finds.
    SkinElementSPtr m_element;
    float m_dw = 0;
    float m_dh = 0;
    float m_oldWidth = 0;
    float m_oldHeight = 0;
};

// Takes an element with its subtree out of the tree; undo puts the same element back
// where it stood among its siblings.
class DeleteElementUndoCommand : public SkinUndoCommand
{
public:
    DeleteElementUndoCommand(const SkinModel2SPtr &model, const SkinElementSPtr &element,
                             QUndoCommand *parent = nullptr);

protected:
    void applyChange(const SkinModel2SPtr &m) override;
    void revertChange(const SkinModel2SPtr &m) override;
    void logFields(SkinUndoLog &line) const override;

private:
    SkinElementSPtr m_element;
    SkinElementSPtr m_parentElement;
    int m_index = -1;
};

// Puts an element last under another parent where it keeps its place on the canvas.
class ReparentElementUndoCommand : public SkinUndoCommand
{
public:
    ReparentElementUndoCommand(const SkinModel2SPtr &model, const SkinElementSPtr &element,
                               const SkinElementSPtr &newParent, QUndoCommand *parent = nullptr);

protected:
    void applyChange(const SkinModel2SPtr &m) override;
    void revertChange(const SkinModel2SPtr &m) override;
    void logFields(SkinUndoLog &line) const override;

private:
    SkinElementSPtr m_element;
    SkinElementSPtr m_newParent;
    SkinElementSPtr m_oldParent;
    int m_oldIndex = -1;
    double m_oldX = 0;
    double m_oldY = 0;
};

// Moves an element to another place among its siblings: in front of the sibling that
// stood at newIndex before the move, or last.
class RearrangeElementUndoCommand : public SkinUndoCommand
{
public:
    RearrangeElementUndoCommand(const SkinModel2SPtr &model, const SkinElementSPtr &element, int newIndex,
                                QUndoCommand *parent = nullptr);

protected:
    void applyChange(const SkinModel2SPtr &m) override;
    void revertChange(const SkinModel2SPtr &m) override;
    void logFields(SkinUndoLog &line) const override;

private:
    SkinElementSPtr m_element;
    SkinElementSPtr m_parentElement;
    int m_oldIndex = -1;
    int m_newIndex;
    int m_insertedAt = -1;
};

// Inserts ready-made elements (with their subtrees) as the last children of a parent, in
// order, and adds them to the selection. The skin's warnings are collected once for all of
// them, so that pasting many elements costs what one pass over the skin costs.
class PasteElementUndoCommand : public SkinUndoCommand
{
public:
    // A null parent stands for the skin's root element.
    PasteElementUndoCommand(const SkinModel2SPtr &model, const SkinElementSPtr &element,
                            const SkinElementSPtr &parentElement, QUndoCommand *parent = nullptr);
    PasteElementUndoCommand(const SkinModel2SPtr &model, const QList<SkinElementSPtr> &elements,
                            const SkinElementSPtr &parentElement, QUndoCommand *parent = nullptr);

protected:
    void applyChange(const SkinModel2SPtr &m) override;
    void revertChange(const SkinModel2SPtr &m) override;
    void logFields(SkinUndoLog &line) const override;

private:
    QList<SkinElementSPtr> m_elements;
    SkinElementSPtr m_parentElement;
    bool m_parentGiven;
};

#pragma once

#include "skineditor/controller/skinundocommand.h"

class SkinPictureStore;

// Replaces an element by a button made from it, in the same place of the element tree,
// of the selection and as the active element. The button takes the element's values,
// children, actions, modifiers and logic blocks. It is made by the first redo and kept:
// later redos put the same button back, so that commands pushed after the conversion
// (which hold the button) still find it after an undo and redo.
class ConvertElementToButtonCommand : public SkinUndoCommand
{
public:
    ConvertElementToButtonCommand(const SkinModel2SPtr &model, const SkinElementSPtr &element,
                                  QUndoCommand *parent = nullptr);

    // Makes the button now and gives it the store's copies of its pictures
    // (SkinElement::admitPictures); false when the store refused one.
    bool admitPictures(SkinPictureStore &store);

protected:
    void applyChange(const SkinModel2SPtr &m) override;
    void revertChange(const SkinModel2SPtr &m) override;
    void logFields(SkinUndoLog &line) const override;
    virtual SkinElementSPtr makeButton(const SkinElement &element) const = 0;

private:
    // Puts incoming where outgoing stands: in the parent's children, the selection and
    // as the active element; outgoing's children move over in their order.
    void swap(SkinModel2 &model, const SkinElementSPtr &outgoing, const SkinElementSPtr &incoming) const;

    SkinElementSPtr m_parent;
    SkinElementSPtr m_convertedElement;
    SkinElementSPtr m_button;
};

// An image element turned into a button: the image is its normal look, the mouse-over
// and pressed looks start empty.
class ConvertToButtonUndoCommand : public ConvertElementToButtonCommand
{
public:
    ConvertToButtonUndoCommand(const SkinModel2SPtr &model, const SkinElementSPtr &element,
                               QUndoCommand *parent = nullptr);

protected:
    SkinElementSPtr makeButton(const SkinElement &element) const override;
};

// An SVG element turned into a button: each of its looks rendered at twice its size.
class ConvertSVGToButtonUndoCommand : public ConvertElementToButtonCommand
{
public:
    ConvertSVGToButtonUndoCommand(const SkinModel2SPtr &model, const SkinElementSPtr &element,
                                  QUndoCommand *parent = nullptr);

protected:
    SkinElementSPtr makeButton(const SkinElement &element) const override;
};

// Gives an image, button or SVG element the size of its picture, or half of it, in pixels.
class ResetImageSizeUndoCommand : public SkinUndoCommand
{
public:
    ResetImageSizeUndoCommand(const SkinModel2SPtr &model, const SkinElementSPtr &element, bool halfSize,
                              QUndoCommand *parent = nullptr);

protected:
    void applyChange(const SkinModel2SPtr &m) override;
    void revertChange(const SkinModel2SPtr &m) override;
    void logFields(SkinUndoLog &line) const override;

private:
    SkinElementSPtr m_element;
    bool m_halfSize;
    float m_oldWidth = 0;
    float m_oldHeight = 0;
    int m_oldWidthUnit = 0;
    int m_oldHeightUnit = 0;
};

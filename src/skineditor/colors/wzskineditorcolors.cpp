/*
 * Connects the colour rewriting of WzSkinColors to the editor. The base class gets a writer that
 * passes each change on to the matching slot of the controller, so edits go through the controller
 * and not straight into the skin. The calls between beginChanges and endChanges form one undo
 * macro, so the two must come in pairs.
 */
#include "skineditor/colors/wzskineditorcolors.h"

#include "skineditor/controller/wzskincontroller.h"

namespace {

// Each change an undo command of the controller, the whole rewrite one macro.
class ControllerColorsWriter : public SkinColorsWriter
{
public:
    explicit ControllerColorsWriter(const QSharedPointer<WzSkinController> &controller)
        : m_controller(controller)
    {
    }

    void beginChanges(const QString &text) override
    {
        // The strong reference keeps the controller alive during the call. If it is already gone,
        // the change is dropped silently, as in the other methods here.
        if (const auto controller = m_controller.toStrongRef())
            controller->slotBeginUndoMacro(text);
    }
    void endChanges() override
    {
        if (const auto controller = m_controller.toStrongRef())
            controller->slotEndUndoMacro();
    }
    void modifyElement(const SkinElementSPtr &element, const SkinElementSPtr &modified,
                       SkinPropertyIds::PropertiesElements property) override
    {
        if (const auto controller = m_controller.toStrongRef())
            controller->slotModifyElement(element, modified, property);
    }
    void modifyLogicBlock(const SkinElementSPtr &element, const SkinElementLogicBlockSPtr &block) override
    {
        if (const auto controller = m_controller.toStrongRef())
            controller->slotModifyLogicBlockOfElement(element, block);
    }
    void setExposedColors(const SkinExposedColorList &colors) override
    {
        if (const auto controller = m_controller.toStrongRef())
            controller->slotSetExposedColors(colors);
    }

private:
    // Weak, so that an open colour collection does not prolong the controller's life.
    QWeakPointer<WzSkinController> m_controller;
};

} // namespace

// The base class takes ownership of the writer, which therefore lives as long as the collection.
WzSkinEditorColors::WzSkinEditorColors(const QSharedPointer<WzSkinController> &controller,
                                       const QSharedPointer<Skin> &skin)
    : WzSkinColors(std::make_unique<ControllerColorsWriter>(controller), skin)
{
}

WzSkinEditorColors::WzSkinEditorColors(const QSharedPointer<WzSkinController> &controller,
                                       const QSharedPointer<Skin> &skin, const QList<SkinElementSPtr> &elements)
    : WzSkinColors(std::make_unique<ControllerColorsWriter>(controller), skin, elements)
{
}

#pragma once

#include "skineditor/controller/skinpropertyids.h"
#include "skineditor/model/skinmodel2.h"

#include <QObject>
#include <QPointer>
#include <QUndoStack>

class QUndoCommand;
class WzSkinEditorHost;

// The only writer of skin edits. Every change that the skin editor's canvas, tree,
// property panel, tools and search make to a skin arrives at one of its slots, which
// turns it into undo commands on the controller's own undo stack; pushing a command runs
// it at once, and every command makes the model emit changed() after its redo and undo.
//
// One controller belongs to each skin editor window, which is its parent and hands it
// the canvas and panel state it asks for (WzSkinEditorHost). The HTML export makes one
// without a window to recolour the skin it writes; every slot works without a window.
//
// The controller holds the model weakly (its owner holds it) and takes a strong
// reference for each slot call; the slots that read the selection need the model alive.
class WzSkinController : public QObject
{
    Q_OBJECT

public:
    // Alignment and distribution positions: edges and centres in canvas pixels.
    enum AlignDistributePosition { Left = 0, HorCenter = 1, Right = 2, Top = 3, VertCenter = 4, Bottom = 5 };
    Q_ENUM(AlignDistributePosition)

    explicit WzSkinController(const SkinModel2SPtr &model, QObject *parent = nullptr);
    ~WzSkinController() override;

    // The skin's undo history, without undo limit; null once the controller is gone.
    QUndoStack *undoStack() const { return m_undoStack; }
    // The editor window the controller works for; null without a window.
    WzSkinEditorHost *editorWindow() const { return m_editorWindow; }

    // The element's coordinate at the position, in canvas pixels truncated toward zero;
    // 0 for a value that is no position.
    static int positionOf(const SkinElement &element, AlignDistributePosition position);

signals:
    // The window clears the selection, the active element and the selected sound.
    void signalDeselect();
    // The window re-evaluates which editing actions apply to the selection.
    void signalSelectionChanged();
    // The canvas refreshes as on the model's changed().
    void signalUpdateEditor();

public slots:
    // Groups the edits made until the matching end into one undo step with the text
    // (already translated). Macros nest.
    void slotBeginUndoMacro(const QString &text);
    void slotEndUndoMacro();

    // One property of the selected elements (or, with nothing selected, of the expanded
    // element) takes the value that modifiedElement carries.
    void slotModifySelectedElements(const SkinElementSPtr &modifiedElement,
                                    SkinPropertyIds::PropertiesElements modifiedProperty);
    // The same for one element; a null element stands for the selection.
    void slotModifyElement(const SkinElementSPtr &se, const SkinElementSPtr &modifiedElement,
                           SkinPropertyIds::PropertiesElements modifiedProperty);

    void slotModifySkinSettings(int value, SkinPropertyIds::CanvasProperties prop);
    void slotModifySkinSettings(const QString &value, SkinPropertyIds::CanvasProperties prop);

    // Replace the selected image (not button) or SVG elements by buttons.
    void slotConvertSelectedToButton();
    void slotConvertSelectedSVGToButton();
    // Gives the selected image, button and SVG elements the size of their picture.
    void slotResetImageSize(bool halfSize);

private:
    SkinModel2SPtr lockedModel() const { return m_model.toStrongRef(); }
    void push(QUndoCommand *command);
    // The singular text with the ID of the one element, or the plural text.
    static QString textFor(const QList<SkinElementSPtr> &elements, const QString &singular, const QString &plural);
    // One macro for the selection with one command per selected element that makeCommand
    // gives one for; macroText names the step after the selection.
    template <typename MacroText, typename MakeCommand>
    void pushForSelection(MacroText macroText, MakeCommand makeCommand);

    WzSkinEditorHost *m_editorWindow = nullptr;
    QPointer<QUndoStack> m_undoStack;
    QWeakPointer<SkinModel2> m_model;
};

template <typename MacroText, typename MakeCommand>
void WzSkinController::pushForSelection(MacroText macroText, MakeCommand makeCommand)
{
    const SkinModel2SPtr model = lockedModel();
    if (!model)
        return;
    const QList<SkinElementSPtr> selected = model->selection;
    m_undoStack->beginMacro(macroText(selected));
    for (const SkinElementSPtr &element : selected) {
        if (QUndoCommand *command = makeCommand(model, element))
            push(command);
    }
    m_undoStack->endMacro();
}

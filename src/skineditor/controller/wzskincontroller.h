#pragma once

#include "base/wzreaderkinds.h"
#include "skin/media/wzskinimage.h"
#include "skin/skinelementaction.h"
#include "skin/skinelementmodifier.h"
#include "skin/skinpropertyids.h"
#include "skin/skinvariable.h"
#include "skineditor/controller/skinelementtools.h"
#include "skineditor/model/skinmodel2.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QUndoStack>

#include <functional>

class QDomElement;
class QFile;
class SkinPictureStore;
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

    // The names of the skin variables that the selected elements and their subtrees use
    // (set by their actions, named in conditions and code headers), with the variables
    // that those variables' logic blocks depend on.
    QStringList variablesUsedBySelection() const;

    // The top-level "w" and "h" of a Lottie animation's JSON object when it has them (the size
    // stays as it was otherwise).
    static void getLottieSize(const QByteArray &bytes, int &w, int &h);

    // The one door of pictures into the skin: its picture store takes what admit hands it,
    // counted against the skin's budget, or the user learns why not (a message of that title)
    // and the caller changes nothing. True when taken.
    bool admitPictures(const std::function<bool(SkinPictureStore &)> &admit, const QString &title);
    // Says how many pictures the store left out since the last call, and why, as elements were
    // read (a paste, a component); nothing when it left none out.
    void reportLeftOutPictures(const QString &title);
    // The bytes of a file the user picked or dropped, which counts as chosen from now on, read
    // within the cap of its kind; nothing, and the user told why in a message of that title, when
    // it cannot be read or holds more. Nothing without a name.
    QByteArray pickedFileBytes(const QString &fileName, WzReadCap cap, const QString &title);
    // pickedFileBytes() for a Lottie animation, which is refused beyond its bounds too.
    QByteArray pickedAnimation(const QString &fileName, const QString &title);
    // Inserts a Lottie element of the animation read from the file, as a drop of it does.
    void addLottie(const SkinElementSPtr &parent, const QByteArray &bytes, const QString &lottieFilename, int x, int y);

signals:
    // The window clears the selection, the active element and the selected sound.
    void signalDeselect();
    // The window re-evaluates which editing actions apply to the selection.
    void signalSelectionChanged();
    // The canvas refreshes as on the model's changed().
    void signalUpdateEditor();
    // Sounds were added to the skin (count of them), by any road: the window tells what becomes
    // of them.
    void signalSoundsAdded(int count);

public slots:
    // Groups the edits made until the matching end into one undo step with the text
    // (already translated). Macros nest.
    void slotBeginUndoMacro(const QString &text);
    void slotEndUndoMacro();

    // One property of the selected elements (or, with nothing selected, of the expanded
    // element) takes the value that modifiedElement carries. False when nothing changed: a
    // picture it carries was refused (and the user told why).
    bool slotModifySelectedElements(const SkinElementSPtr &modifiedElement,
                                    SkinPropertyIds::PropertiesElements modifiedProperty);
    // The same for one element; a null element stands for the selection.
    bool slotModifyElement(const SkinElementSPtr &se, const SkinElementSPtr &modifiedElement,
                           SkinPropertyIds::PropertiesElements modifiedProperty);

    void slotModifySkinSettings(int value, SkinPropertyIds::CanvasProperties prop);
    void slotModifySkinSettings(const QString &value, SkinPropertyIds::CanvasProperties prop);

    // Replace the selected image (not button) or SVG elements by buttons.
    void slotConvertSelectedToButton();
    void slotConvertSelectedSVGToButton();
    // Gives the selected image, button and SVG elements the size of their picture.
    void slotResetImageSize(bool halfSize);

    // The selected elements, by pixels on the canvas; children of moved elements go along.
    void slotMoveSelectedElements(int dx, int dy);
    // The selected sized elements change their place by dx, dy and their size by dw, dh.
    void slotResizeSelectedElements(int dx, int dy, int dw, int dh);
    void slotDeleteSelectedElements();
    // Moves the selected elements under newParentElement, from newIndex on (-1: last), where
    // they keep their place on the canvas; with Alt held they go to its top left corner.
    void slotRearrangeSelectedElements(const SkinElementSPtr &newParentElement, int newIndex);

    // Equal width and/or height to the active element's.
    void slotMatchSizes(bool hor, bool vert);
    // The selection as one block in the middle of the canvas.
    void slotCenterElements(bool hor, bool vert);
    // The edge or centre of each selected element on the active element's.
    void slotAlignElements(WzSkinController::AlignDistributePosition pos);
    // The selected elements evenly spaced between the outermost two.
    void slotDistributeElements(WzSkinController::AlignDistributePosition pos);

    // Puts the selected actions, modifiers or variables of the property panel, or the
    // selected elements with the variables they use, on the clipboard as skin XML; cutting
    // also removes them, as one step.
    void slotCutCopy(bool cut);
    // Inserts what the clipboard holds: copied actions, modifiers, variables or elements,
    // a logic block (as a filter of the selected actions), an image or a text. Elements,
    // images and text go under the active element with keepSelection, else under the root.
    void slotPaste(bool keepSelection);
    void slotPaste();
    void slotPasteElement(const SkinElementSPtr &element, const SkinElementSPtr &parent, const QString &text);
    // Ready-made elements as the last children of the parent (null: the root), as one step.
    void slotPasteElements(const QList<SkinElementSPtr> &elements, const SkinElementSPtr &parent, const QString &text);
    // Whether count more elements fit into the skin: a skin beyond the most that loading
    // takes could be saved but never opened again. When not, the user is told why nothing
    // was added, under the title.
    bool roomForElements(qsizetype count, const QString &title) const;

    // The element of a drawing tool with the rectangle drawn (canvas pixels) under the
    // parent; the picture tools ask for files and make one element per file, the group
    // tools put the selection into the new element.
    void slotCreateElement(SkinElementTools::ElementTool tool, int x, int y, int w, int h,
                           const SkinElementSPtr &parentElement);
    void slotCreateElement(SkinElementTools::ElementTool tool, int x, int y, int w, int h);

    // Dropped media at canvas position x, y under parent. In the canvas's mouse-over or
    // pressed look, a picture dropped on a button or an SVG element becomes that look.
    void slotAddDragDropImage(const SkinElementSPtr &parent, const WzSkinImage &img, int x, int y,
                              const QString &sourceFilename);
    void slotAddDragDropImage(const SkinElementSPtr &parent, const QImage &img, int x, int y,
                              const QString &sourceFilename = QString());
    void slotAddDragDropImage(const SkinElementSPtr &parent, const QString &sourceFilename, int x, int y);
    void slotAddDragDropVideo(const SkinElementSPtr &parent, const QString &filename, QSize videoSize, int x, int y);
    // Only SVG data is taken (isSvg).
    void slotAddDragDropSvgSwf(const SkinElementSPtr &parent, const QByteArray &svgData, int x, int y, bool isSvg,
                               const QString &sourceFilename = QString());
    void slotAddDragDropImageIcon(const SkinElementSPtr &parent, const QString &normalFilename,
                                  const QString &overFilename, const QString &activeFilename, int x, int y);
    void slotAddDragDropSvgIcon(const SkinElementSPtr &parent, const QString &normalFilename,
                                const QString &overFilename, const QString &activeFilename, int x, int y);
    void slotAddDragDropLottie(const SkinElementSPtr &parent, const QString &lottieFilename, int x, int y);
    // An external element in a hotspot template that shows the hotspot's own image.
    void slotAddHotspotCustomImageElement(const SkinElementSPtr &parent);

    // Sounds from chosen files, from the given files or from one file; a sound's ID is
    // the file's base name, made unique among the skin's sounds.
    void slotAddSound();
    void slotAddOneSound(const QString &filename);
    void slotAddMultipleSounds(const QStringList &sounds);
    // The sound takes the values of modifySound, a changed copy the command takes over.
    void slotModifySound(const SkinSoundSPtr &sound, const SkinSoundSPtr &modifySound,
                         SkinPropertyIds::PropertiesElements modifyProperty);
    void slotDeleteSound(const SkinSoundSPtr &sound);

    // Actions and modifiers of an element; new and changed entries are new objects.
    void slotCreateAction(const SkinElementSPtr &element, const SkinElementActionSPtr &action);
    void slotModifyAction(const SkinElementSPtr &element, const SkinElementActionSPtr &modifiedAction,
                          int originalActionIndex);
    void slotRearrangeAction(const SkinElementSPtr &element, const SkinElementActionSPtr &action, int newIndex);
    void slotDeleteAction(const SkinElementSPtr &element, const SkinElementActionSPtr &action);
    void slotCreateModifier(const SkinElementSPtr &element, const SkinElementModifierSPtr &modifier);
    void slotModifyModifier(const SkinElementSPtr &element, const SkinElementModifierSPtr &modifiedModifier,
                            const SkinElementModifierSPtr &originalModifier);
    void slotRearrangeModifier(const SkinElementSPtr &element, const SkinElementModifierSPtr &modifier, int newIndex);
    void slotDeleteModifier(const SkinElementSPtr &element, const SkinElementModifierSPtr &modifier);
    // All actions (or all modifiers) of the selected elements.
    void slotDeleteActionsModifiers(bool modifiers);

    // Logic blocks of the selected elements, of one element and of a variable. Setting a
    // block for a property replaces the block the element had for it.
    void slotCreateLogicBlock(const SkinElementLogicBlockSPtr &lb);
    void slotCreateLogicBlockForElement(const SkinElementSPtr &element, const SkinElementLogicBlockSPtr &lb);
    void slotModifyLogicBlock(const SkinElementLogicBlockSPtr &lb);
    void slotModifyLogicBlockOfElement(const SkinElementSPtr &el, const SkinElementLogicBlockSPtr &modLB);
    // The skin's exposed colours become deep copies of the given list ("Modify Exposed Colors").
    void slotSetExposedColors(const QList<QSharedPointer<SkinExternalizedColor>> &colors);
    void slotRemoveLogicBlock(const SkinElementLogicBlockSPtr &lb);
    void slotCreateVariableLogicBlock(SkinVariable *var, const SkinElementLogicBlockSPtr &lb);
    void slotModifyVariableLogicBlock(SkinVariable *var, const SkinElementLogicBlockSPtr &lb);
    void slotRemoveVariableLogicBlock(SkinVariable *var);

    // The skin's variables. New and changed variables are new objects the commands take over.
    void slotCreateVariable(SkinVariable *var);
    void slotModifyVariable(SkinVariable *var, SkinVariable *modVar);
    void slotDeleteVariable(SkinVariable *var);
    void slotDeleteAllVariables();
    void slotRearrangeVariable(int oldIndex, int newIndex);

    // The file lists of the skin or of a code element, which the caller keeps alive.
    void slotAddExternalFile(const QSharedPointer<SkinExternalFile> &extFile,
                             QList<QSharedPointer<SkinExternalFile>> *externalFiles);
    void slotRemoveExternalFile(const QSharedPointer<SkinExternalFile> &extFile,
                                QList<QSharedPointer<SkinExternalFile>> *externalFiles);
    void slotModifyExternalFile(int index, const QSharedPointer<SkinExternalFile> &modifiedExtFile,
                                QList<QSharedPointer<SkinExternalFile>> *externalFiles);
    void slotRearrangeExternalFile(int oldIndex, int newIndex, QList<QSharedPointer<SkinExternalFile>> *externalFiles);
    void slotAddLocalFile(const QSharedPointer<SkinLocalFile> &localFile,
                          QList<QSharedPointer<SkinLocalFile>> *localFiles);
    void slotModifyLocalFile(int index, const QSharedPointer<SkinLocalFile> &modifiedLocalFile,
                             QList<QSharedPointer<SkinLocalFile>> *localFiles);
    void slotRemoveLocalFile(const QSharedPointer<SkinLocalFile> &localFile,
                             QList<QSharedPointer<SkinLocalFile>> *localFiles);

private:
    SkinModel2SPtr lockedModel() const { return m_model.toStrongRef(); }
    // Tells the user why a file was not taken.
    void refuseFile(const QString &title, const QString &reason);
    // admitPictures() for the pictures a carrier element brings, when the property is a picture.
    bool admitCarriedPictures(SkinElement &carrier, SkinPropertyIds::PropertiesElements property, const QString &title);
    // An undo macro whose commands, now and at every undo and redo, make the model emit
    // one changed() in all.
    void beginMacro(const QString &text);
    void endMacro();
    void push(QUndoCommand *command);
    // Pushes command with text.
    void push(QUndoCommand *command, const QString &text);
    // Visits the element tree breadth first from the root, each element's children in
    // order; visit returns whether to go into the element's children.
    template <typename Visit>
    void walkTree(const SkinModel2 &model, Visit visit) const;
    // The canvas look and tool of the editor window; the normal look and no tool without one.
    int shownState() const;
    SkinElementTools::ElementTool currentTool() const;
    QStringList chooseFiles(const QString &caption, const QString &filter) const;

    // Parts of slotCutCopy and slotPaste, one per kind of clipboard content.
    // Removes the active element's entries (actions or modifiers) in one step.
    template <typename Entry>
    void cutEntries(const SkinModel2SPtr &model, const QList<QSharedPointer<Entry>> &entries, const QString &singular,
                    const QString &plural);
    void cutVariables(const SkinModel2SPtr &model, const QList<SkinVariable *> &variables);
    // False when no element is selected: nothing to copy.
    bool copyElements(const SkinModel2SPtr &model, QDomElement &root, bool cut);
    // Gives every selected element a new entry for each child node of root; Config reads one.
    template <typename Entry, typename Config>
    void pasteEntries(const SkinModel2SPtr &model, const QDomElement &root, const QString &macroText,
                      const QString &entryText);
    void pasteVariables(const SkinModel2SPtr &model, const QDomElement &root);
    void pasteElements(const SkinModel2SPtr &model, const QDomElement &root, SkinElementSPtr parent,
                       bool keepSelection);
    void pasteActionFilter(const SkinModel2SPtr &model, const QDomElement &root);
    void pasteText(const SkinModel2SPtr &model, const QString &text, SkinElementSPtr parent, bool keepSelection);

    // Parts of slotCreateElement.
    void createGroupElement(const SkinModel2SPtr &model, SkinElementTools::ElementTool tool, const QRect &drawn);
    void createFromFiles(const SkinModel2SPtr &model, SkinElementTools::ElementTool tool, int x, int y, int w, int h,
                         const SkinElementSPtr &parentElement);
    // The singular text with the ID of the one element, or the plural text.
    static QString textFor(const QList<SkinElementSPtr> &elements, const QString &singular, const QString &plural);
    // One macro for the selection with one command per selected element that makeCommand
    // gives one for; macroText names the step after the selection.
    template <typename MacroText, typename MakeCommand>
    void pushForSelection(MacroText macroText, MakeCommand makeCommand);

    WzSkinEditorHost *m_editorWindow = nullptr;
    QPointer<QUndoStack> m_undoStack;
    QWeakPointer<SkinModel2> m_model;
    // The model of each open macro, outermost first, whose change batch it closes.
    QList<SkinModel2SPtr> m_macroBatches;
};

template <typename Visit>
void WzSkinController::walkTree(const SkinModel2 &model, Visit visit) const
{
    QList<SkinElementSPtr> pending;
    if (model.root())
        pending.append(model.root());
    for (qsizetype next = 0; next < pending.size(); ++next) {
        const SkinElementSPtr element = pending.at(next);
        if (visit(element))
            pending.append(element->children);
    }
}

template <typename MacroText, typename MakeCommand>
void WzSkinController::pushForSelection(MacroText macroText, MakeCommand makeCommand)
{
    const SkinModel2SPtr model = lockedModel();
    if (!model)
        return;
    const QList<SkinElementSPtr> selected = model->selection;
    beginMacro(macroText(selected));
    for (const SkinElementSPtr &element : selected) {
        if (QUndoCommand *command = makeCommand(model, element))
            push(command);
    }
    endMacro();
}

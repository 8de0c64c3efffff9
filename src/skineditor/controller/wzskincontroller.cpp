/*
 * Turns edit requests into undo commands and pushes them on a stack the controller owns, where
 * pushing runs them. The modifying slots first lock the weakly held model and give up when it is
 * gone. Pictures that a change brings are offered to the skin's picture store before the push, so
 * a refusal leaves that change out and shows a message. Edits of several elements go through a
 * macro, which pairs the stack's macro with a change batch on the model.
 */
#include "skineditor/controller/wzskincontroller.h"

#include "skin/elements/skinelementbutton.h"
#include "skin/elements/skinelementsvg.h"
#include "skin/media/skinpicturestore.h"
#include "skineditor/controller/commands/conversioncommands.h"
#include "skineditor/controller/commands/modifyelementsundocommand.h"
#include "skineditor/controller/commands/modifyskinsettingscommand.h"
#include "skineditor/controller/skinundocommand.h"
#include "skineditor/controller/wzskineditorhost.h"

WzSkinEditorHost::~WzSkinEditorHost() = default;

// The parent doubles as the host when it is one; otherwise the cast gives null and the window
// queries fall back to their defaults.
WzSkinController::WzSkinController(const SkinModel2SPtr &model, QObject *parent)
    : QObject(parent)
    , m_editorWindow(dynamic_cast<WzSkinEditorHost *>(parent))
    , m_undoStack(new QUndoStack)
    , m_model(model)
{
}

WzSkinController::~WzSkinController()
{
    // Nothing may react to the stack while it deletes its commands.
    m_undoStack->disconnect();
    m_undoStack->clear();
    // The stack was made without a QObject parent, so it has to be deleted here; the QPointer then
    // reads null.
    delete m_undoStack;
}

// The sum is formed first and truncated last: with a canvasX of 10.6 and a width of 5, Left gives
// 10, HorCenter 13 (from 13.1) and Right 15 (from 15.6).
int WzSkinController::positionOf(const SkinElement &element, AlignDistributePosition position)
{
    switch (position) {
    case Left:
        return int(element.canvasX());
    case HorCenter:
        return int(element.canvasX() + element.width() * 0.5f);
    case Right:
        return int(element.canvasX() + element.width());
    case Top:
        return int(element.canvasY());
    case VertCenter:
        return int(element.canvasY() + element.height() * 0.5f);
    case Bottom:
        return int(element.canvasY() + element.height());
    }
    return 0;
}

void WzSkinController::push(QUndoCommand *command)
{
    m_undoStack->push(command);
}

void WzSkinController::push(QUndoCommand *command, const QString &text)
{
    // The text has to be set before the push: from then on the stack owns the command and may
    // delete it when it merges into the one before.
    command->setText(text);
    m_undoStack->push(command);
}

int WzSkinController::shownState() const
{
    return m_editorWindow ? m_editorWindow->shownState() : 0;
}

SkinElementTools::ElementTool WzSkinController::currentTool() const
{
    return m_editorWindow ? m_editorWindow->currentTool() : SkinElementTools::ToolSelect;
}

QStringList WzSkinController::chooseFiles(const QString &caption, const QString &filter) const
{
    return m_editorWindow ? m_editorWindow->openFileNames(caption, filter) : QStringList();
}

QString WzSkinController::textFor(const QList<SkinElementSPtr> &elements, const QString &singular,
                                  const QString &plural)
{
    // An empty list takes the plural text, so first() is read only when there is an element.
    return elements.size() == 1 ? singular.arg(elements.first()->id()) : plural;
}

void WzSkinController::slotBeginUndoMacro(const QString &text)
{
    beginMacro(text);
}

void WzSkinController::slotEndUndoMacro()
{
    endMacro();
}

// While a macro is open the stack refuses undo and redo and the model's batch stays open, so each
// begin needs its matching end.
void WzSkinController::beginMacro(const QString &text)
{
    // The model stays with the batch until the macro ends, even if its owner lets it go.
    m_macroBatches.append(lockedModel());
    // The entry is null when the model is already gone, yet it still counts as a nesting level, so
    // that the matching endMacro closes the stack's macro.
    if (const SkinModel2SPtr &model = m_macroBatches.last())
        model->beginChangeBatch();
    m_undoStack->beginMacro(text);
}

void WzSkinController::endMacro()
{
    if (m_macroBatches.isEmpty())
        return;
    m_undoStack->endMacro();
    const SkinModel2SPtr model = m_macroBatches.takeLast();
    // Only when the outermost macro ends is it a finished command, just below index(): after the
    // first macro on a new stack, index() is 1 and the macro is command(0). Marking it makes later
    // undos and redos announce one change, as the batch closed below does for this first run.
    // Nested macros need no marks, since batchMacro descends into them.
    if (m_macroBatches.isEmpty() && m_undoStack->index() > 0)
        SkinUndoCommand::batchMacro(*m_undoStack->command(m_undoStack->index() - 1));
    if (model)
        model->endChangeBatch();
}

bool WzSkinController::admitPictures(const std::function<bool(SkinPictureStore &)> &admit, const QString &title)
{
    const SkinModel2SPtr model = lockedModel();
    if (!model)
        return false;
    SkinPictureStore &store = *model->pictures();
    // What a load left out, its warnings named already.
    store.takeRefusals();
    // Older refusals were taken out just above, so the report after a failed admission covers this
    // call alone.
    if (admit(store))
        return true;
    reportLeftOutPictures(title);
    return false;
}

void WzSkinController::reportLeftOutPictures(const QString &title)
{
    const SkinModel2SPtr model = lockedModel();
    if (!model)
        return;
    const QList<SkinPictureStore::Refusal> refusals = model->pictures()->takeRefusals();
    if (refusals.isEmpty())
        return;
    // Each reason is named once, while the count covers every refusal: three refusals for two
    // different reasons give "3 pictures were not added." followed by two reasons.
    QStringList reasons;
    for (const SkinPictureStore::Refusal refusal : refusals) {
        const QString reason = SkinPictureStore::refusalText(refusal);
        if (!reasons.contains(reason))
            reasons << reason;
    }
    const QString leftOut = refusals.size() == 1 ? tr("The picture was not added.")
                                                 : tr("%1 pictures were not added.").arg(refusals.size());
    model->showMessage(Skin::MessageKind::Warning, title, leftOut + QLatin1Char(' ') + reasons.join(QLatin1Char(' ')));
}

bool WzSkinController::admitCarriedPictures(SkinElement &carrier, SkinPropertyIds::PropertiesElements property,
                                            const QString &title)
{
    using Ids = SkinPropertyIds;
    // For a property other than these six the result is true without asking the store.
    const bool picture = property == Ids::PropImageNormal || property == Ids::PropImageOver
                         || property == Ids::PropImageActive || property == Ids::PropSvgNormal
                         || property == Ids::PropSvgOver || property == Ids::PropSvgActive;
    return !picture
           || admitPictures([&carrier](SkinPictureStore &store) { return carrier.admitPictures(store); }, title);
}

bool WzSkinController::slotModifySelectedElements(const SkinElementSPtr &modifiedElement,
                                                  SkinPropertyIds::PropertiesElements modifiedProperty)
{
    const SkinModel2SPtr model = lockedModel();
    if (!model)
        return false;
    const QString text = textFor(model->selection, tr("Modify Element \"%1\""), tr("Modify Elements"));
    // This runs before the command exists, so a refusal leaves nothing to delete or undo. The text
    // serves as both the message title and the undo text.
    if (!admitCarriedPictures(*modifiedElement, modifiedProperty, text))
        return false;
    // A null element tells the command to work on the selection; the expanded element is passed
    // only when nothing is selected.
    const SkinElementSPtr element = model->selection.isEmpty() ? model->expandedElement() : SkinElementSPtr();
    auto *command = new ModifyElementsUndoCommand(model, modifiedElement, modifiedProperty, element);
    command->setText(text);
    push(command);
    return true;
}

// modifiedElement must not be null, as it is dereferenced before the command is made; se goes to
// the command as it is.
bool WzSkinController::slotModifyElement(const SkinElementSPtr &se, const SkinElementSPtr &modifiedElement,
                                         SkinPropertyIds::PropertiesElements modifiedProperty)
{
    const SkinModel2SPtr model = lockedModel();
    if (!model || !admitCarriedPictures(*modifiedElement, modifiedProperty, tr("Modify Element")))
        return false;
    auto *command = new ModifyElementsUndoCommand(model, modifiedElement, modifiedProperty, se);
    command->setText(tr("Modify Element"));
    push(command);
    return true;
}

void WzSkinController::slotModifySkinSettings(int value, SkinPropertyIds::CanvasProperties prop)
{
    const SkinModel2SPtr model = lockedModel();
    if (!model)
        return;
    auto *command = new ModifySkinSettingsCommand(model, value, prop);
    command->setText(tr("Modify Skin Settings"));
    push(command);
    // This comes on top of the changed() that the pushed command causes, and only for the first
    // run: later undos and redos do not pass through this slot.
    emit signalUpdateEditor();
}

void WzSkinController::slotModifySkinSettings(const QString &value, SkinPropertyIds::CanvasProperties prop)
{
    const SkinModel2SPtr model = lockedModel();
    if (!model)
        return;
    auto *command = new ModifySkinSettingsCommand(model, value, prop);
    command->setText(tr("Modify Skin Settings"));
    push(command);
}

void WzSkinController::slotConvertSelectedToButton()
{
    // pushForSelection loops over its own copy of the selection, so a command that alters the
    // selection while it runs does not disturb the loop.
    pushForSelection(
        [](const QList<SkinElementSPtr> &selected) {
            return textFor(selected, tr("Convert Image \"%1\" to Button"), tr("Convert Images to Buttons"));
        },
        [](const SkinModel2SPtr &model, const SkinElementSPtr &element) -> QUndoCommand * {
            // Buttons pass the image cast too, so the second cast rules them out; the null
            // returned for them makes pushForSelection skip the element.
            const bool image = dynamic_cast<const SkinElementImage *>(element.data())
                               && !dynamic_cast<const SkinElementButton *>(element.data());
            return image ? new ConvertToButtonUndoCommand(model, element) : nullptr;
        });
}

void WzSkinController::slotConvertSelectedSVGToButton()
{
    pushForSelection(
        [](const QList<SkinElementSPtr> &selected) {
            return textFor(selected, tr("Convert SVG \"%1\" to Button"), tr("Convert SVGs to Buttons"));
        },
        [this](const SkinModel2SPtr &model, const SkinElementSPtr &element) -> QUndoCommand * {
            if (!dynamic_cast<const SkinElementSvg *>(element.data()))
                return nullptr;
            // The command is built first because it is what hands the new pictures to the store,
            // and they must be admitted before the push runs it.
            auto *command = new ConvertSVGToButtonUndoCommand(model, element);
            // Its looks become new pictures.
            if (!admitPictures([command](SkinPictureStore &store) { return command->admitPictures(store); },
                               tr("Convert SVG \"%1\" to Button").arg(element->id()))) {
                // The stack does not own the command yet, so it is deleted here. Only this element
                // is skipped: if the second of three SVGs is refused, the other two are still
                // converted.
                delete command;
                return nullptr;
            }
            return command;
        });
}

void WzSkinController::slotResetImageSize(bool halfSize)
{
    const SkinModel2SPtr model = lockedModel();
    // pushForSelection opens its macro before it looks at the elements, so an empty selection is
    // turned away here to keep an empty step out of the history.
    if (!model || model->selection.isEmpty())
        return;
    pushForSelection([](const QList<SkinElementSPtr> &) { return tr("Reset Image Size"); },
                     [halfSize](const SkinModel2SPtr &edited, const SkinElementSPtr &element) -> QUndoCommand * {
                         // Buttons are meant to pass the image cast here, unlike in
                         // slotConvertSelectedToButton.
                         const bool picture = dynamic_cast<const SkinElementImage *>(element.data())
                                              || dynamic_cast<const SkinElementSvg *>(element.data());
                         return picture ? new ResetImageSizeUndoCommand(edited, element, halfSize) : nullptr;
                     });
}

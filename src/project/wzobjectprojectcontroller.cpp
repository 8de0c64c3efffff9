/*
 * Turns edits of the object-movie project into commands on one undo stack, saves the project and
 * keeps the list of recent files. An edit slot wraps its arguments in a command bound to the
 * shared project and pushes it. The push runs the command at once, so the project has already
 * changed when a slot goes on to emit a signal or fit the crop. Edits that belong together are put
 * between a begin and an end of a macro and become one undo step. A successful save marks the
 * stack clean, and a later edit moves it away from that mark, which is how unsaved work is
 * recognised.
 */
#include "project/wzobjectprojectcontroller.h"

#include "base/wzchosenfiles.h"
#include "base/wzsettingsformat.h"
#include "base/wzsystemutils.h"
#include "config/rtvconfigobject.h"
#include "project/wzprojecthost.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

const QString recentFilesKey = QStringLiteral("General/%1").arg(QStringLiteral("recentfiles"));
// Applied only when a new name enters the list; moving a listed name to the front leaves the
// length as it is.
constexpr int maxRecentFiles = 10;

// The size of the first photograph of the grid that can be read, read where it is not known yet
// (as WzObjectProject::readImageSize reads the first one); empty when none can.
QSize firstReadablePictureSize(const WzObjectProject &project)
{
    for (const WzObjectImageSPtr &image : project.imageList()) {
        // Cells of the grid may be null or hold no file; they are passed over, so the result can
        // come from a later cell than the first.
        if (!image || image->isEmpty())
            continue;
        // A width of 10 or less counts as a size not known yet. The thumbnail update is what reads
        // the photograph here, so this can hold the caller for as long as the read takes, once for
        // each unreadable image ahead of the first good one.
        if (image->size().width() <= 10)
            image->updateThumbnail(WzProgressSPtr());
        // Asked again after the update: an image that still reports 10 or less could not be read,
        // and the search goes on with the next one.
        if (const QSize size = image->size(); size.width() > 10)
            return size;
    }
    return {};
}

} // namespace

// The project exists from the start and is never null after construction, so the edit slots can
// bind commands to it without a check. The stack is a child of this object, but the destructor
// frees it by hand.
WzObjectProjectController::WzObjectProjectController(QObject *parent)
    : QObject(parent)
    , m_project(WzObjectProjectSPtr::create())
    , m_undoStack(new QUndoStack(this))
{
    // The main window is the save dialog's parent; any other parent is only the owner.
    if (parent && parent->isWidgetType())
        m_mainWindow = parent;
}

// Left to QObject, the stack would be deleted as a child only in the base destructor, after the
// members, the project pointer among them, are gone. Deleting it here also takes it off the list
// of children, so it is not freed twice.
WzObjectProjectController::~WzObjectProjectController()
{
    // Commands hold the project weakly; free them before the project goes.
    delete m_undoStack.data();
}

bool WzObjectProjectController::isUndoStackClean() const
{
    return m_undoStack->isClean();
}

// The count includes commands that were undone but can still be redone, so a project with one edit
// made and taken back is not untouched, even when it is empty again.
bool WzObjectProjectController::isUntouched() const
{
    return m_undoStack->count() == 0 && m_project->isEmpty();
}

// The text is set before the push because the stack owns the command from then on and may delete
// it at once, when it merges into the previous command. Neither this method nor its callers may
// use the command afterwards.
void WzObjectProjectController::push(QUndoCommand *command, const QString &text)
{
    command->setText(text);
    m_undoStack->push(command);
}

// Deletes the commands and leaves the stack clean, so the project as it stands now counts as the
// saved state for isUndoStackClean().
void WzObjectProjectController::clearUndoStack()
{
    m_undoStack->clear();
}

// Macros may nest. The depth is counted beside the stack so that the end slot can tell the
// outermost macro from an inner one.
void WzObjectProjectController::slotBeginUndoMacro(const QString &text)
{
    m_undoStack->beginMacro(text);
    ++m_macroDepth;
}

void WzObjectProjectController::slotEndUndoMacro()
{
    // An end without a begin is ignored, so the depth never falls below zero.
    if (m_macroDepth == 0)
        return;
    m_undoStack->endMacro();
    // While an outer macro is open, the stack's index does not yet point behind a finished macro,
    // so the check for an empty one waits for the outermost end.
    if (--m_macroDepth > 0)
        return;
    // A macro that received no command would be an undo step that does nothing: the stack
    // drops an obsolete command when it is undone, without running it.
    const int index = m_undoStack->index();
    // The index is the position behind the last command done. With three commands before it, an
    // empty macro gives index 4 and is command 3.
    const QUndoCommand *macro = index > 0 ? m_undoStack->command(index - 1) : nullptr;
    if (macro && macro->childCount() == 0 && index == m_undoStack->count()) {
        // The stack hands out its commands as const, hence the cast. Undoing the obsolete macro
        // deletes it: in the example above, index and count both return to 3, and nothing is left
        // to redo.
        const_cast<QUndoCommand *>(macro)->setObsolete(true);
        m_undoStack->undo();
    }
}

// A plain QUndoCommand does nothing on undo or redo. It puts a named step into the history and so
// takes the stack out of its clean state; unlike an empty macro, it is kept.
void WzObjectProjectController::slotAddUndoDummy(const QString &text)
{
    push(new QUndoCommand, text);
}

void WzObjectProjectController::slotModifyProjectSettings(WzProjectSettings *modifiedSettings)
{
    push(new ModifyProjectSettingsUndoCommand(m_project, modifiedSettings), tr("Modify Translations Settings"));
}

void WzObjectProjectController::slotModifyObjectInput(const QString &text, WzObjectInput *editedInput,
                                                      InputProperty modifiedProp)
{
    QString tooLarge;
    // Checked before a command exists, so that a grid that is too large never reaches the history.
    // For example, 400 columns by 300 rows with one state and one animation make 120000 images,
    // above the limit of 100000.
    if (!WzObjectProject::gridFits(editedInput->columns, editedInput->rows, editedInput->states,
                                   editedInput->animations, &tooLarge)) {
        // No command takes the edited input over on this path, so it is freed here. The caller
        // must pass an object made with new and must not touch it after the call.
        delete editedInput;
        WzProjectHost::instance()->warning(tr("Warning"), tooLarge);
        return;
    }
    push(new ModifyObjectInputUndoCommand(m_project, editedInput, modifiedProp), text);
}

void WzObjectProjectController::slotApplySequencePattern(const QString &text)
{
    push(new ApplySequencePatternUndoCommand(m_project), text);
    // The pattern has been applied by now, so the grid already holds the pictures that the fit
    // looks for. The same order holds in the replace and insert slots.
    fitEmptyCrop();
}

void WzObjectProjectController::slotReplaceInputImage(const WzObjectImageSPtr &img, const QString &filename)
{
    push(new ReplaceInputImageUndoCommand(m_project, img, filename), tr("Change Image File Name"));
    fitEmptyCrop();
}

void WzObjectProjectController::slotInsertInputImage(const WzObjectImageSPtr &img, int index, bool columnOverflow)
{
    push(new InsertInputImageUndoCommand(m_project, img, index, columnOverflow), tr("Insert Input Image"));
    fitEmptyCrop();
}

void WzObjectProjectController::fitEmptyCrop()
{
    // A crop switched on before there were pictures has no size: it takes the whole picture
    // with the first one that comes, as it does when switched on later.
    const RtvConfigObjectCrop *crop =
        m_project && m_project->config() ? m_project->config()->imageProcessing()->crop() : nullptr;
    // A crop counts as unsized when either side is zero or less: 0 x 600 is fitted, while 800 x
    // 600 is the user's choice and stays. A crop that is switched off is left alone too.
    if (!crop || !crop->enable() || (crop->width() > 0 && crop->height() > 0))
        return;
    // Read when not known yet: the crop takes the size in the step that added the pictures, of
    // the first photograph that can be read (a damaged first one gives none).
    const QSize picture = firstReadablePictureSize(*m_project);
    // Without a readable picture the crop stays unsized, and the next slot that brings in a
    // picture tries again.
    if (picture.isEmpty())
        return;
    // For a picture of 6000 x 4000 the crop becomes 0, 0, 6000, 4000. This is a command of its own
    // behind the one that brought the picture; both form a single undo step only when the caller
    // has a macro open.
    push(new ModifyCropUndoCommand(m_project, 0, 0, picture.width(), picture.height(), CropReset),
         tr("Crop the Whole Picture"));
}

void WzObjectProjectController::slotRemoveInputImage(const WzObjectImageSPtr &img)
{
    push(new RemoveInputImageUndoCommand(m_project, img), tr("Remove Input Image"));
}

void WzObjectProjectController::slotSwapInputImages(const QString &text, const WzObjectImageSPtr &img1,
                                                    const WzObjectImageSPtr &img2)
{
    push(new SwapInputImagesUndoCommand(m_project, img1, img2), text);
}

void WzObjectProjectController::slotMoveInputImages(const QString &text, const WzObjectImages &images, int index)
{
    push(new MoveInputImagesUndoCommand(m_project, images, index), text);
}

void WzObjectProjectController::slotCreateObjectElement(const QString &text, const WzObjectElementSPtr &objectEl,
                                                        bool openProperties)
{
    push(new CreateObjectElementUndoCommand(m_project, objectEl), text);
    // Sent after the push, so the element has been created by the time a listener opens its
    // properties.
    if (openProperties)
        emit signalOpenProperties();
}

void WzObjectProjectController::slotModifyObjectElement(const QString &text, const WzObjectElementSPtr &objectElOld,
                                                        const WzObjectElementSPtr &objectElNew,
                                                        ObjectElementProperty objectElProp)
{
    push(new ModifyObjectElementUndoCommand(m_project, objectElOld, objectElNew, objectElProp), text);
    // Undo and redo run the command alone and never pass through this slot, so whatever they have
    // to announce must come from the command itself.
    emit m_project->activeObjectElementEdited();
}

void WzObjectProjectController::slotDeleteObjectElement(const QString &text, const WzObjectElementSPtr &objectEl)
{
    push(new DeleteObjectElementUndoCommand(m_project, objectEl), text);
}

void WzObjectProjectController::slotModifyUserdata(WzUserdata *editedUserdata, const QString &text)
{
    push(new ModifyUserdataUndoCommand(m_project, editedUserdata), text);
}

void WzObjectProjectController::slotModifyViewingParameters(WzViewingParameters *editedViewingParameters,
                                                            ViewingParametersProperty vpProp, const QString &text)
{
    push(new ModifyViewingParametersUndoCommand(m_project, editedViewingParameters, vpProp), text);
}

void WzObjectProjectController::slotModifyCropObject(const QString &text, WzObjectCrop *modifiedCrop,
                                                     CropProperty modifiedProp)
{
    // A crop switched on without a size would cut every picture to nothing: it takes the whole
    // picture, wherever it is switched on.
    if (modifiedCrop && modifiedCrop->enable && (modifiedCrop->width <= 0 || modifiedCrop->height <= 0)) {
        // The size is filled into the caller's object before the command is made from it, so
        // switching the crop on and sizing it are one undo step.
        const QSize picture = m_project ? firstReadablePictureSize(*m_project) : QSize();
        // With no readable picture the crop is switched on without a size, and fitEmptyCrop()
        // completes it once a picture comes.
        if (!picture.isEmpty()) {
            // The position is reset along with the size: a position of 100 left over from before
            // would make a crop 6000 wide end at 6100, outside a picture of that width.
            modifiedCrop->xpos = 0;
            modifiedCrop->ypos = 0;
            modifiedCrop->width = picture.width();
            modifiedCrop->height = picture.height();
        }
    }
    push(new ModifyCropUndoCommand(m_project, modifiedCrop, modifiedProp), text);
}

void WzObjectProjectController::slotModifyCrop(const QString &text, int x, int y, int width, int height,
                                               CropProperty modifiedProp)
{
    push(new ModifyCropUndoCommand(m_project, x, y, width, height, modifiedProp), text);
}

void WzObjectProjectController::slotModifyLevels(const QString &text, WzObjectLevels *modifiedLevels,
                                                 LevelsProperty modifiedProp)
{
    push(new ModifyLevelsUndoCommand(m_project, modifiedLevels, modifiedProp), text);
}

void WzObjectProjectController::slotModifySharpen(const QString &text, WzObjectSharpen *modifiedSharpen,
                                                  SharpenProperty modifiedProp)
{
    push(new ModifySharpenUndoCommand(m_project, modifiedSharpen, modifiedProp), text);
}

void WzObjectProjectController::slotModifyMasks(const QString &text, WzObjectMasks *modifiedMasks,
                                                MasksProperty modifiedProp)
{
    push(new ModifyMasksUndoCommand(m_project, modifiedMasks, modifiedProp), text);
}

void WzObjectProjectController::slotEnableTransformations(const QString &text, bool enabled)
{
    push(new EnableTransformUndoCommand(m_project, enabled), text);
}

// Column comes before row here, while the offset getters of WzObjectProject take row before
// column. All of these are plain integers, so the compiler does not notice a swap.
void WzObjectProjectController::slotModifyIndividualTransform(const QString &text, int offsetX, int offsetY, int column,
                                                              int row, int state, bool mergable)
{
    push(new IndividualTransformUndoCommand(m_project, offsetX, offsetY, column, row, state, mergable), text);
}

void WzObjectProjectController::slotModifyDewobbleTransform(const QString &text, int anchorImage, int majorOffX,
                                                            int majorOffY, int minorOffX, int minorOffY, int rowOffX,
                                                            int rowOffY, int row, int state, bool mergable)
{
    push(new DewobbleUndoCommand(m_project, anchorImage, majorOffX, majorOffY, minorOffX, minorOffY, rowOffX, rowOffY,
                                 row, state, mergable),
         text);
}

void WzObjectProjectController::slotModify3dTransform(const QString &text, double translationX, double translationY,
                                                      double translationZ, double rotationX, double rotationY,
                                                      double rotationZ, double scale, Transform3DProperty prop)
{
    push(new Transform3dUndoCommand(m_project, translationX, translationY, translationZ, rotationX, rotationY,
                                    rotationZ, scale, prop),
         text);
}

void WzObjectProjectController::slotAddGuide(const QString &text, WzGuide *guide)
{
    push(new AddGuideUndoCommand(m_project, guide), text);
}

void WzObjectProjectController::slotModifyGuide(const QString &text, WzGuide *modifiedGuide)
{
    push(new ModifyGuideUndoCommand(m_project, modifiedGuide), text);
}

void WzObjectProjectController::slotDeleteGuide(const QString &text, WzGuide *guide)
{
    push(new DeleteGuideUndoCommand(m_project, guide), text);
}

void WzObjectProjectController::slotModifyGlobalGuides(const QString &text, Qt::Orientation orientation,
                                                       const QString &guidesString)
{
    push(new ModifyGlobalGuidesUndoCommand(m_project, orientation, guidesString), text);
}

void WzObjectProjectController::slotCreateOutput(RtvConfigObjectOutputItem *outputConfig, const QDomNode &node,
                                                 const QString &text)
{
    push(new CreateOutputUndoCommand(m_project, outputConfig, node), text);
}

void WzObjectProjectController::slotDeleteOutput(RtvConfigObjectOutputItem *outputConfig, const QString &text)
{
    push(new RemoveOutputUndoCommand(m_project, outputConfig), text);
}

void WzObjectProjectController::slotModifyOutput(RtvConfigObjectOutputItem *outputConfig,
                                                 RtvConfigObjectOutputItem *modifiedOutputConfig,
                                                 ObjectOutputProperty editedProperty, const QString &text)
{
    push(new ModifyOutputUndoCommand(m_project, outputConfig, modifiedOutputConfig, editedProperty), text);
}

void WzObjectProjectController::slotCustomPropertiesAddProp(const QString &varName, SkinVariableType varType,
                                                            const QString &description,
                                                            SkinVariablePropertyType propType,
                                                            const QString &defaultValue)
{
    push(new AddCustomPropertyUndoCommand(m_project, varName, varType, description, propType, defaultValue),
         tr("Add Custom Property"));
}

void WzObjectProjectController::slotCustomPropertiesModifyProp(const QString &varName, const QString &newDescription,
                                                               const QString &newDefaultValue, bool description)
{
    // The flag only chooses the text of the undo step; the command receives both the description
    // and the default value either way.
    push(new ModifyCustomPropertyUndoCommand(m_project, varName, newDescription, newDefaultValue),
         description ? tr("Modify Custom Property Description") : tr("Modify Custom Property Default Value"));
}

void WzObjectProjectController::slotCustomPropertiesDeleteProp(const QString &varName)
{
    RtvConfigObject *config = m_project->config();
    const WzConfigCustomProperty *property = config ? config->customProperty(varName) : nullptr;
    // An unknown name, or a project without a configuration, leaves no undo step behind.
    if (!property)
        return;
    // Copied before the first push: the delete command runs as soon as it is pushed, and the
    // property pointer must not be used after that.
    const int kind = property->propertyType();
    // One undo brings back both the property and its value. The macro is opened on the stack
    // directly, without the depth count, which is enough because it is closed in this method and
    // holds at least one command.
    m_undoStack->beginMacro(tr("Delete Custom Property"));
    m_undoStack->push(new DeleteCustomPropertyUndoCommand(m_project, varName));
    // Only a property of the user data kind can have a value stored there, and a second command is
    // needed only when one is. Undo runs in reverse, so the value returns before its property
    // does.
    if (kind == SkinVariablePropertyUserData && config->userdata()->customProps()->findValue(varName))
        m_undoStack->push(new DeleteUserdataCustomPropertyValueUndoCommand(m_project, varName));
    m_undoStack->endMacro();
}

void WzObjectProjectController::slotCustomPropertiesModifyUserdataCustomProp(const QString &varName,
                                                                             const QString &value)
{
    push(new ModifyUserdataCustomPropertyValueUndoCommand(m_project, varName, value),
         tr("Modify Custom Property Value"));
}

void WzObjectProjectController::slotSetNimbraId(const QString &newNimbraId, const QString &newAccountId)
{
    push(new NimbraSetIdUndoCommand(m_project, newNimbraId, newAccountId), tr("Update Nimbra Project ID"));
}

void WzObjectProjectController::insertImageFile(const QString &fileName, const WzProgressSPtr &, int index,
                                                bool columnOverflow)
{
    if (!m_project)
        return;
    auto image = WzObjectImageSPtr::create(m_project.data());
    // A project without a file has no folder that a relative name could start from, so the name is
    // kept as given until there is one.
    image->setFileName(m_project->fileName().isEmpty() ? fileName : m_project->relativePath(fileName));
    // Set directly and not through a command, so undoing the insertion leaves it. saveProjectAs()
    // falls back on this folder for its suggestion.
    m_project->setLastImageFolder(QFileInfo(fileName).absolutePath());
    slotInsertInputImage(image, index, columnOverflow);
}

void WzObjectProjectController::addToRecentFiles(const QString &name)
{
    // Names that start with ":/" are Qt resources built into the program, not files the user could
    // open again from a list.
    if (name.startsWith(QLatin1String(":/")))
        return;
    // Listed once, and found again from any working folder.
    const QString fileName = name.isEmpty() ? name : QDir::cleanPath(QFileInfo(name).absoluteFilePath());
    // Added to the list as the file holds it: another instance may have added a project since.
    WzSettingsFormat::changeValue(recentFilesKey, [&fileName](const QVariant &stored) {
        QStringList files = stored.toStringList();
        // A name already in front (0) changes nothing, one further down moves to the front, and
        // one not listed (-1) is added. With ten names listed, a new one makes eleven and the last
        // is dropped.
        const qsizetype at = files.indexOf(fileName);
        if (at > 0) {
            files.move(at, 0);
        } else if (at < 0) {
            // An empty name adds nothing, but the list is still cut to its limit and the signal is
            // still sent.
            if (!fileName.isEmpty())
                files.prepend(fileName);
            while (files.size() > maxRecentFiles)
                files.removeLast();
        }
        return files;
    });
    emit signalRecentFilesChanged();
}

void WzObjectProjectController::removeFromRecentFiles(const QString &fileName)
{
    QSettings settings;
    QStringList files = settings.value(recentFilesKey).toStringList();
    // Names are compared as exact text, so the caller passes the name as it stands in the list,
    // which is the absolute, cleaned path that addToRecentFiles() stored. When nothing matches,
    // neither the settings nor the listeners are touched.
    if (files.removeAll(fileName) == 0)
        return;
    settings.setValue(recentFilesKey, files);
    emit signalRecentFilesChanged();
}

// The cast keeps the address as it is, which holds because QObject is the first base of QWidget.
// Keeping anything but a widget in the main window pointer would break it.
QWidget *WzObjectProjectController::dialogParent() const
{
    // The host's dialogs need a widget parent; the main window is one (checked when it was kept).
    return m_mainWindow ? reinterpret_cast<QWidget *>(m_mainWindow.data()) : nullptr;
}

bool WzObjectProjectController::saveProjectAs()
{
    return saveProjectAs(QString());
}

// The start may be a file or only a folder; saveProject() passes a folder so that the user has to
// choose a name. When it is empty, the project's own file is suggested, and failing that a name
// built from the project's name and the best folder known.
bool WzObjectProjectController::saveProjectAs(const QString &start)
{
    // Runs before anything else so that edits still open in the user interface become part of what
    // is written. When it returns false, the save is given up without a dialog.
    if (m_commitPendingEdits && !m_commitPendingEdits())
        return false;
    QString suggestion = start.isEmpty() ? m_project->fileName() : start;
    if (suggestion.isEmpty()) {
        QString baseName = m_project->projectName(false);
        if (baseName.isEmpty())
            baseName = tr("new_project");
        QString folder = m_project->basePath(true);
        // The path "./" would mean whatever working folder the program happens to have, so the
        // folder of the last inserted image is suggested instead, and the documents folder when
        // there is none.
        if (folder == QLatin1String("./"))
            folder = m_project->lastImageFolder();
        folder = QDir::fromNativeSeparators(folder);
        if (folder.isEmpty())
            folder = userFolder(QStandardPaths::DocumentsLocation);
        // The separator is added only when missing: "/data/shoes" and "/data/shoes/" both give
        // "/data/shoes/boot.rtvx" for a project named "boot".
        if (!folder.endsWith(u'/'))
            folder += u'/';
        suggestion = folder + baseName + QStringLiteral(".rtvx");
    }
    QString chosen = WzProjectHost::instance()->saveFileName(
        dialogParent(), tr("Save %1 project file").arg(QStringLiteral("Rotavista")), suggestion,
        tr("%1 project file (*.rtvx)").arg(QStringLiteral("Rotavista")));
    if (chosen.isEmpty())
        return false;
    // Only a name without any suffix is extended: "boot" becomes "boot.rtvx", while "boot.v2"
    // already has the suffix "v2" and stays.
    if (QFileInfo(chosen).suffix().isEmpty())
        chosen += QStringLiteral(".rtvx");
    // Taken before the save, because the project's folder is that of the new file afterwards. It
    // stays empty for a project that had no file, as there is no earlier folder to remember then.
    const QString earlierFolder = m_project->fileName().isEmpty() ? QString() : m_project->documentFolder();
    const bool saved = m_project->save(chosen, WzProgressSPtr()) == 0;
    if (!saved)
        return false;
    // The user moved the project: what it names in the folder it lay in stays within its reach,
    // for this project alone.
    if (!earlierFolder.isEmpty() && earlierFolder != m_project->documentFolder())
        m_project->choices().remember(earlierFolder);
    // Reached only after a successful write; a failed save leaves the stack as it was, so the
    // edits still count as unsaved.
    m_undoStack->setClean();
    addToRecentFiles(chosen);
    emit signalProjectSaved();
    return true;
}

bool WzObjectProjectController::saveProject()
{
    // When the save turns into a save under another name, saveProjectAs() runs this callback a
    // second time, so it must cope with having nothing left to commit.
    if (m_commitPendingEdits && !m_commitPendingEdits())
        return false;
    if (m_project->fileName().isEmpty())
        return saveProjectAs();
    // Another window (another instance) saved the file since this one read or wrote it.
    if (m_project->isFileChangedOnDisk()) {
        // Only the answer to overwrite goes on to the write below; the other two leave the file on
        // disk as the other program wrote it.
        switch (WzProjectHost::instance()->askOverwriteChangedFile(dialogParent(), m_project->fileName())) {
        case WzChangedFileAnswer::Overwrite:
            break;
        case WzChangedFileAnswer::SaveAs:
            // In its folder, under a name of the user's: the file itself is the other version.
            return saveProjectAs(QFileInfo(m_project->fileName()).absolutePath());
        case WzChangedFileAnswer::Cancel:
            return false;
        }
    }
    // No name is passed, as the project is known to have its own file by now. Any result but 0 is
    // a failure and keeps the stack from being marked clean.
    if (m_project->save(QString(), WzProgressSPtr()) != 0)
        return false;
    m_undoStack->setClean();
    emit signalProjectSaved();
    return true;
}

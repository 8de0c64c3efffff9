/*
 * Puts edits of a project's image grid, input node and settings into undo commands and applies
 * them both ways. Commands that insert, remove, swap or move images keep the list of images at
 * their first redo and undo by putting that list back, not by reversing the step. The others
 * remember old values: file names, base path, input fields or settings, mostly taken in the
 * constructor, so they must be built before the project changes. Redo and undo fetch the project
 * first and do nothing without one; after a change they emit a signal so that listeners can
 * follow.
 */
#include "project/wzinputcommands.h"

#include "config/rtvconfigobject.h"
#include "project/wzprojectlog.h"
#include "project/wzprojecttranslations.h"

#include <QFileInfo>

// Kept here beside the only callers: the grid commands put back a grid they kept.
void WzObjectProject::restoreImageList(const WzObjectImages &images)
{
    // The list holds pointers, so the same image objects come back, not copies of them. Each is
    // bound to this project again because an undone insertion unbinds its image. The entries are
    // dereferenced unchecked, so a kept list must hold no null.
    m_imageList = images;
    for (const WzObjectImageSPtr &image : m_imageList)
        image->setProject(this);
    copyImagesToThumbnailList();
}

// Without a project or a configuration the defaults of the struct stand: 12 columns and one row,
// state and animation.
WzObjectInput::WzObjectInput(const WzObjectProjectSPtr &project)
{
    const RtvConfigObjectInput *input = project && project->config() ? project->config()->input() : nullptr;
    if (!input)
        return;
    columns = input->columns();
    rows = input->rows();
    states = input->states();
    animations = input->animations();
    inputType = input->inputType();
    sequencePattern = input->sequencePattern();
    modelFilename = input->modelFilename();
}

WzProjectSettings::WzProjectSettings(const WzObjectProjectSPtr &project)
{
    if (project)
        readTranslationSettings(project);
}

// The project must not be null here, as the constructor checks before calling; without a
// configuration the fields keep what they had.
void WzProjectSettings::readTranslationSettings(const WzObjectProjectSPtr &project)
{
    if (!project->config())
        return;
    const RtvConfigObjectProjectSettings *settings = project->config()->projectSettings();
    language = settings->language();
    translateHotspotMedia = settings->translateHotspotMedia();
    translationsPath = settings->translationsPath();
    translationsNames = settings->translationsNames();
    translationsEnabled = settings->translationsEnabled();
}

// Must run before the command touches the grid. The flag, not an empty list, tells whether a grid
// was kept, so a grid without images counts as kept too. What is kept is which image sits where; a
// file name changed later on one of these images is not put back.
void WzGridCommand::keepGrid(WzObjectProject *project)
{
    if (m_kept)
        return;
    m_grid = project->imageList();
    m_kept = true;
}

// Does nothing until a redo has kept a grid.
void WzGridCommand::restoreGrid(WzObjectProject *project) const
{
    if (m_kept)
        project->restoreImageList(m_grid);
}

InsertInputImageUndoCommand::InsertInputImageUndoCommand(const WzObjectProjectSPtr &project,
                                                         const WzObjectImageSPtr &image, int index, bool columnOverflow,
                                                         QUndoCommand *parent)
    : WzGridCommand(project, parent)
    , m_image(image)
    , m_absoluteFileName(image ? image->absoluteFileName() : QString())
    , m_index(index)
    , m_columnOverflow(columnOverflow)
{
}

InsertInputImageUndoCommand::~InsertInputImageUndoCommand() = default;

void InsertInputImageUndoCommand::redo()
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return;
    // Set by undo, so the first redo leaves the last image folder alone and a repeated one sets it
    // to the folder of the path taken at construction.
    if (m_reinsert)
        p->setLastImageFolder(QFileInfo(m_absoluteFileName).absolutePath());
    keepGrid(p.data());
    p->insertImage(m_image, m_index, m_columnOverflow);
    emit p->inputModified(false);
}

void InsertInputImageUndoCommand::undo()
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return;
    restoreGrid(p.data());
    // The inserted image has left the grid but lives on in this command for a later redo; until
    // then it belongs to no project.
    m_image->setProject(nullptr);
    m_reinsert = true;
    emit p->inputModified(false);
}

RemoveInputImageUndoCommand::RemoveInputImageUndoCommand(const WzObjectProjectSPtr &project,
                                                         const WzObjectImageSPtr &image, QUndoCommand *parent)
    : WzGridCommand(project, parent)
    , m_image(image)
    , m_index(project ? project->imageIndex(image) : -1)
    , m_absoluteFileName(image ? image->absoluteFileName() : QString())
{
}

RemoveInputImageUndoCommand::~RemoveInputImageUndoCommand() = default;

void RemoveInputImageUndoCommand::redo()
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return;
    keepGrid(p.data());
    p->removeImage(m_image);
    emit p->inputModified(false);
}

void RemoveInputImageUndoCommand::undo()
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return;
    // An image without a file has no folder to go back to, so the last folder stays.
    if (!m_absoluteFileName.isEmpty())
        p->setLastImageFolder(QFileInfo(m_absoluteFileName).absolutePath());
    restoreGrid(p.data());
    emit p->inputModified(false);
}

// No grid is kept here: the cell keeps its image object and just the file name in it changes.
ReplaceInputImageUndoCommand::ReplaceInputImageUndoCommand(const WzObjectProjectSPtr &project,
                                                           const WzObjectImageSPtr &image, const QString &fileName)
    : WzProjectCommand(project)
    , m_image(image)
    , m_newFileName(fileName)
    , m_oldFileName(image ? image->fileName() : QString())
{
}

ReplaceInputImageUndoCommand::~ReplaceInputImageUndoCommand() = default;

// Without an image no name changes, yet the signal is still sent.
void ReplaceInputImageUndoCommand::apply(const QString &fileName, bool reload)
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return;
    if (m_image) {
        m_image->setFileName(fileName);
        // The light table shows the cell's file, also after an undo, not the picture it had.
        m_image->markThumbnailStale();
    }
    emit p->inputModified(reload);
}

void ReplaceInputImageUndoCommand::redo()
{
    // The first run passes false, as the flag is still unset; each redo after an undo passes true.
    apply(m_newFileName, m_done);
    m_done = true;
}

void ReplaceInputImageUndoCommand::undo()
{
    apply(m_oldFileName, true);
}

SwapInputImagesUndoCommand::SwapInputImagesUndoCommand(const WzObjectProjectSPtr &project,
                                                       const WzObjectImageSPtr &image1, const WzObjectImageSPtr &image2,
                                                       QUndoCommand *parent)
    : WzGridCommand(project, parent)
    , m_image1(image1)
    , m_image2(image2)
{
}

SwapInputImagesUndoCommand::~SwapInputImagesUndoCommand() = default;

// Undo does not swap a second time but restores the kept list, so it does not depend on how the
// swap is carried out.
void SwapInputImagesUndoCommand::redo()
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return;
    keepGrid(p.data());
    p->swapImages(m_image1, m_image2);
    emit p->inputModified(false);
}

void SwapInputImagesUndoCommand::undo()
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return;
    restoreGrid(p.data());
    emit p->inputModified(false);
}

MoveInputImagesUndoCommand::MoveInputImagesUndoCommand(const WzObjectProjectSPtr &project, const WzObjectImages &images,
                                                       int index, QUndoCommand *parent)
    : WzGridCommand(project, parent)
    , m_images(images)
    , m_index(index)
{
}

MoveInputImagesUndoCommand::~MoveInputImagesUndoCommand() = default;

void MoveInputImagesUndoCommand::redo()
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return;
    // All images are taken out before the first goes in, so the index applies to the grid without
    // them. They are then inserted last to first at that one index, each pushing the one before it
    // along: A, B, C at index 2 go in as C, B, A and end up as A, B, C from cell 2 on.
    keepGrid(p.data());
    for (const WzObjectImageSPtr &image : std::as_const(m_images))
        p->removeImage(image);
    for (auto it = m_images.crbegin(); it != m_images.crend(); ++it) {
        // A refused insertion would drop a photograph: give the grid back untouched.
        if (!p->insertImage(*it, m_index, false)) {
            qCWarning(lcProject) << "moving images would lose an image; grid left as it was";
            // The kept grid also brings back the images removed above and drops those already
            // inserted. A later undo then restores this same grid and changes nothing.
            restoreGrid(p.data());
            break;
        }
    }
    emit p->inputModified(false);
}

void MoveInputImagesUndoCommand::undo()
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return;
    restoreGrid(p.data());
    emit p->inputModified(false);
}

// Takes ownership of the edited input. The base path is kept apart because an input read from a
// project leaves it empty; for such an edit the old input stays null, and redo and undo must not
// read it.
ModifyObjectInputUndoCommand::ModifyObjectInputUndoCommand(const WzObjectProjectSPtr &project,
                                                           WzObjectInput *editedInput, InputProperty modifiedProp,
                                                           QUndoCommand *parent)
    : WzProjectCommand(project, parent)
    , m_newInput(editedInput)
    , m_property(modifiedProp)
{
    if (m_property == InputBasePath)
        m_oldBasePath = project && project->config() ? project->config()->basePath() : QString();
    else
        m_oldInput = new WzObjectInput(project);
}

ModifyObjectInputUndoCommand::~ModifyObjectInputUndoCommand()
{
    delete m_newInput;
    delete m_oldInput;
}

// Writes all the fields, not just the one that was edited, so the edited input has to start from
// the project's current values. The base path is left out, and the caller makes sure that there is
// a configuration.
void ModifyObjectInputUndoCommand::writeInput(WzObjectProject *project, const WzObjectInput &input) const
{
    RtvConfigObjectInput *node = project->config()->input();
    node->setColumns(input.columns);
    node->setRows(input.rows);
    node->setStates(input.states);
    node->setAnimations(input.animations);
    node->setInputType(input.inputType);
    node->setSequencePattern(input.sequencePattern);
    node->setModelFilename(input.modelFilename);
}

void ModifyObjectInputUndoCommand::redo()
{
    const WzObjectProjectSPtr p = project();
    if (!p || !p->config())
        return;
    if (m_property == InputBasePath)
        p->config()->setBasePath(m_newInput->basePath);
    else
        writeInput(p.data(), *m_newInput);
    // Taken anew at each redo, and before the resize, which may drop cells.
    if (resizesGrid()) {
        // The grid as it is, images and all: undo gives back every cell, not only its name.
        m_grid = p->imageList();
        p->setDimensions(m_newInput->columns, m_newInput->rows, m_newInput->states, m_newInput->animations);
    }
    emit p->inputModified(false);
}

void ModifyObjectInputUndoCommand::undo()
{
    const WzObjectProjectSPtr p = project();
    if (!p || !p->config())
        return;
    if (m_property == InputBasePath)
        p->config()->setBasePath(m_oldBasePath);
    else
        writeInput(p.data(), *m_oldInput);
    if (resizesGrid()) {
        // The size goes back first, then the kept images. With 12 columns cut to 8, this makes
        // room for 12 again before the old cells return. If the number of images still differs
        // from the kept list, the cells stay as the resize left them.
        p->setDimensions(m_oldInput->columns, m_oldInput->rows, m_oldInput->states, m_oldInput->animations);
        if (p->imageList().size() == m_grid.size())
            p->restoreImageList(m_grid);
    }
    emit p->inputModified(false);
}

// The stack calls this after the later command has run, so nothing is applied here. This command
// keeps its own old input and grid: columns going from 12 to 13 and then to 14 become one step
// whose undo leads back to 12. Edits of all dimensions at once, or of other properties, stay
// separate steps. The values are copied because each command deletes its own input.
bool ModifyObjectInputUndoCommand::mergeWith(const QUndoCommand *other)
{
    const auto *later = mergeCandidate(this, other);
    if (!later || !(m_property >= InputColumns && m_property <= InputAnimations))
        return false;
    *m_newInput = *later->m_newInput;
    return true;
}

ApplySequencePatternUndoCommand::ApplySequencePatternUndoCommand(const WzObjectProjectSPtr &project,
                                                                 QUndoCommand *parent)
    : WzProjectCommand(project, parent)
{
}

void ApplySequencePatternUndoCommand::redo()
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return;
    // Images and names are parallel lists, matched by index in undo. Both are taken afresh at each
    // redo; without the clearing, names of an earlier run would stay in front of the new ones.
    m_images = p->imageList();
    m_oldNames.clear();
    for (const WzObjectImageSPtr &image : std::as_const(m_images))
        m_oldNames.append(image->fileName());
    p->applySequencePattern();
    // The cells name other files now: what the views show of them is read again.
    emit p->inputModified(true);
}

void ApplySequencePatternUndoCommand::undo()
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return;
    for (int i = 0; i < m_images.size(); ++i)
        m_images.at(i)->setFileName(m_oldNames.at(i));
    emit p->inputModified(true);
}

// Takes ownership of the modified settings and reads the old ones from the project now.
ModifyProjectSettingsUndoCommand::ModifyProjectSettingsUndoCommand(const WzObjectProjectSPtr &project,
                                                                   WzProjectSettings *modifiedSettings)
    : WzProjectCommand(project)
    , m_newSettings(modifiedSettings)
    , m_oldSettings(new WzProjectSettings(project))
{
    qCDebug(lcProject) << "UndoLog: ModifyProjectSettingsUndoCommand";
}

ModifyProjectSettingsUndoCommand::~ModifyProjectSettingsUndoCommand()
{
    delete m_newSettings;
    delete m_oldSettings;
}

// Replaces both translation maps whole. The caller checks that there is a configuration.
void ModifyProjectSettingsUndoCommand::write(WzObjectProject *project, const WzProjectSettings &settings) const
{
    RtvConfigObjectProjectSettings *node = project->config()->projectSettings();
    node->setLanguage(settings.language);
    node->setTranslateHotspotMedia(settings.translateHotspotMedia);
    node->setTranslationsPath(settings.translationsPath);
    node->setTranslationsNames(settings.translationsNames);
    node->setTranslationsEnabled(settings.translationsEnabled);
}

void ModifyProjectSettingsUndoCommand::redo()
{
    const WzObjectProjectSPtr p = project();
    if (!p || !p->config())
        return;
    write(p.data(), *m_newSettings);
    // Must follow the write, which sets the whole map of names and would wipe this entry. The map
    // is read back, given the display name of the new language under the project's own key, and
    // stored again.
    if (m_newSettings->language != m_oldSettings->language) {
        RtvConfigObjectProjectSettings *node = p->config()->projectSettings();
        QVariantMap names = node->translationsNames();
        names.insert(projectTranslationsKey(), languageDisplayName(m_newSettings->language));
        node->setTranslationsNames(names);
    }
    emit p->projectSettingsChanged();
    qCDebug(lcProject) << "UndoLog: ModifyProjectSettingsUndoCommand::redo";
}

void ModifyProjectSettingsUndoCommand::undo()
{
    const WzObjectProjectSPtr p = project();
    if (!p || !p->config())
        return;
    // The old map of names comes back whole, so the entry that redo added or replaced needs no
    // step of its own.
    write(p.data(), *m_oldSettings);
    emit p->projectSettingsChanged();
    qCDebug(lcProject) << "UndoLog: ModifyProjectSettingsUndoCommand::undo";
}

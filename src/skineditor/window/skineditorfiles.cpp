#include "skineditor/window/skineditorfiles.h"

#include "base/wzchosenfiles.h"
#include "base/wzinstalledfiles.h"
#include "skineditor/window/skineditorprompts.h"
#include "widgets/skin/wzskineditorwindow.h"

#include <QDir>
#include <QFileInfo>
#include <QUndoStack>

#include <utility>

namespace {
const QString skinSuffix = QStringLiteral("wzsk");

QString skinFilter()
{
    return SkinEditorFiles::tr("Rotavista Skin (*.wzsk)");
}
} // namespace

SkinEditorPrompts::~SkinEditorPrompts() = default;

SkinEditorFiles::SkinEditorFiles(const SkinModel2SPtr &model, QUndoStack *undoStack, SkinEditorPrompts *prompts,
                                 bool vrSkin, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_undoStack(undoStack)
    , m_prompts(prompts)
    , m_vrSkin(vrSkin)
    , m_recent(SkinRecentFiles::read())
{
    if (m_undoStack) {
        connect(m_undoStack, &QUndoStack::cleanChanged, this, &SkinEditorFiles::titleChanged);
        connect(m_undoStack, &QUndoStack::indexChanged, this, &SkinEditorFiles::skinChanged);
    }
    connect(&m_diskFile, &WzDiskFileWatch::changedOnDisk, this, &SkinEditorFiles::fileChangedOnDisk);
    connect(m_model.data(), &SkinModel2::loaderMessage, this,
            [this](Skin::MessageKind kind, const QString &title, const QString &text) {
                m_prompts->message(kind, title, text);
            });
}

void SkinEditorFiles::setTypedText(std::function<bool()> typing, std::function<bool()> commit)
{
    m_typing = std::move(typing);
    m_commitTyped = std::move(commit);
}

bool SkinEditorFiles::hasUnsavedChanges() const
{
    return (m_typing && m_typing()) || (m_undoStack && !m_undoStack->isClean()) || m_fileName != m_model->fileName()
           || m_model->droppedElements;
}

QString SkinEditorFiles::shownName() const
{
    return QFileInfo(m_fileName).fileName();
}

QString SkinEditorFiles::title() const
{
    const QString editor = tr("Skin Editor");
    const QString name = shownName();
    // The marker shows the modified flag, also of a skin that has no file yet.
    return name.isEmpty() ? editor + QStringLiteral("[*]") : tr("%1[*] - %2").arg(name, editor);
}

bool SkinEditorFiles::maybeSaveSkin()
{
    if (!takeTypedText())
        return false;
    if (!hasUnsavedChanges())
        return true;
    if (!m_model->elementWarnings.isEmpty() || !m_model->variableWarnings.isEmpty()) {
        if (m_prompts->askReviewWarnings()) {
            emit reviewWarningsRequested();
            return false;
        }
    }
    switch (m_prompts->askSaveChanges(shownName())) {
    case SkinEditorPrompts::SaveAnswer::Save:
        return saveFile();
    case SkinEditorPrompts::SaveAnswer::Discard:
        return true;
    case SkinEditorPrompts::SaveAnswer::Cancel:
        break;
    }
    return false;
}

void SkinEditorFiles::newFile()
{
    if (!maybeSaveSkin())
        return;
    m_fileName.clear();
    m_diskFile.setKnownFile(QString());
    m_model->clear();
    if (m_vrSkin)
        m_model->setSize(VrCanvasWidth, VrCanvasHeight);
    replaced();
}

void SkinEditorFiles::openFile()
{
    if (!maybeSaveSkin())
        return;
    const QString path = m_prompts->openFileName(tr("Open Skin"), startFolder(), skinFilter());
    if (!path.isEmpty() && !shownInAnotherEditor(path) && loadFile(path))
        addRecent(path);
}

bool SkinEditorFiles::shownInAnotherEditor(const QString &path)
{
    WzSkinEditorWindow *holder = WzSkinEditorWindow::holding(path, qobject_cast<WzSkinEditorWindow *>(parent()));
    if (!holder)
        return false;
    m_prompts->message(Skin::MessageKind::Warning, tr("Open Skin"),
                       tr("The skin '%1' is open in another skin editor window, which comes to the front.")
                           .arg(QDir::toNativeSeparators(path)));
    holder->show();
    holder->raise();
    holder->activateWindow();
    return true;
}

bool SkinEditorFiles::loadFile(const QString &path)
{
    const bool dropped = m_model->droppedElements;
    const QString previousName = m_model->fileName();
    m_model->droppedElements = false;
    if (m_model->load(path, true) != 0) {
        // The skin and its name stay as they were, so no later save can write over the
        // unreadable file.
        m_model->droppedElements = dropped;
        m_model->setFileName(previousName);
        m_model->emitChanged();
        return false;
    }
    if (m_model->version() > Skin::CurrentVersion) {
        m_prompts->message(Skin::MessageKind::Warning, tr("Warning"),
                           tr("This skin file was created with a newer version of Rotavista.\n"
                              "Some features may not work."));
    }
    m_fileName = path;
    m_diskFile.setKnownFile(path);
    replaced();
    return true;
}

void SkinEditorFiles::loadDroppedFile(const QString &path)
{
    if (!shownInAnotherEditor(path) && maybeSaveSkin())
        loadFile(path);
}

void SkinEditorFiles::openRecentFile(const QString &path)
{
    if (!shownInAnotherEditor(path) && maybeSaveSkin())
        loadFile(path);
}

void SkinEditorFiles::clearRecentFiles()
{
    m_recent.clear();
    emit recentFilesChanged();
}

bool SkinEditorFiles::saveFile()
{
    if (!takeTypedText())
        return false;
    if (m_fileName.isEmpty() || m_model->droppedElements)
        return saveAsFile() == 0;
    // A skin that came with the program stays in the list as it came, unless the user says otherwise.
    // file-gate: asks whether the skin file the user saves is one the program installed
    if (m_fileName != m_replacingBuiltIn && WzInstalledFiles::isInstalled(m_fileName)) {
        switch (m_prompts->askReplaceBuiltInSkin(shownName())) {
        case SkinEditorPrompts::BuiltInAnswer::SaveAs:
            // In the folder, under a name of the user's.
            return saveAs(QFileInfo(m_fileName).absolutePath()) == 0;
        case SkinEditorPrompts::BuiltInAnswer::Replace:
            m_replacingBuiltIn = m_fileName;
            break;
        case SkinEditorPrompts::BuiltInAnswer::Cancel:
            return false;
        }
    }
    if (m_diskFile.fileName() == m_fileName && m_diskFile.isChangedOnDisk()) {
        switch (m_prompts->askOverwriteChangedFile(m_fileName)) {
        case WzChangedFileAnswer::Overwrite:
            break;
        case WzChangedFileAnswer::SaveAs:
            // In its folder, under a name of the user's: the file itself is the other version.
            return saveAs(QFileInfo(m_fileName).absolutePath()) == 0;
        case WzChangedFileAnswer::Cancel:
            return false;
        }
    }
    const int result = writeTo(m_fileName);
    // Another place may serve where this one failed; another name does not change the skin.
    return result == 0 || (result != Skin::SaveBeyondLimits && saveAsFile() == 0);
}

int SkinEditorFiles::saveAsFile()
{
    return saveAs(m_fileName.isEmpty() ? startFolder() : m_fileName);
}

int SkinEditorFiles::saveAs(const QString &start)
{
    if (!takeTypedText())
        return 1;
    // No name is asked for a skin that no file could hold.
    if (const QString refusal = m_model->saveRefusal(); !refusal.isEmpty()) {
        reportNotSaved(refusal);
        return 1;
    }
    QString path = m_prompts->saveFileName(tr("Save Skin"), start, skinFilter());
    if (path.isEmpty())
        return 1;
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + skinSuffix;
    if (writeTo(path) != 0)
        return 1;
    // Written in full: what the load dropped is gone from the file too.
    m_model->droppedElements = false;
    const QString previous = std::exchange(m_fileName, path);
    addRecent(path);
    emit titleChanged();
    emit savedAs(previous, path);
    return 0;
}

void SkinEditorFiles::reportNotSaved(const QString &reason)
{
    m_prompts->message(Skin::MessageKind::Critical, tr("Error"),
                       tr("The skin was not saved: it could not be opened again.\n%1").arg(reason));
}

int SkinEditorFiles::writeTo(const QString &path)
{
    // The skin takes the new name only once the file holds it.
    if (const int result = m_model->save(path, false); result != 0) {
        if (result == Skin::SaveBeyondLimits)
            reportNotSaved(m_model->saveError());
        else
            m_prompts->message(Skin::MessageKind::Critical, tr("Error"),
                               tr("The skin could not be saved as '%1'.\n%2").arg(path, m_model->saveError()));
        return result;
    }
    m_model->setFileName(path);
    m_diskFile.setKnownFile(path);
    if (m_undoStack)
        m_undoStack->setClean();
    if (m_liveUpdateOnSave)
        emit signalSkinChanged();
    emit titleChanged();
    return 0;
}

QString SkinEditorFiles::startFolder() const
{
    return skinDir(m_vrSkin).absolutePath();
}

void SkinEditorFiles::addRecent(const QString &path)
{
    m_recent.add(path);
    emit recentFilesChanged();
}

void SkinEditorFiles::skinChanged()
{
    if (!m_liveUpdateOnSave)
        emit signalSkinChanged();
}

void SkinEditorFiles::fileChangedOnDisk(const QString &path)
{
    // Text typed but not handed over counts as a change: the window keeps it.
    if (path != m_fileName || hasUnsavedChanges())
        return;
    if (m_prompts->askLoadChangedFile(path))
        loadFile(path);
}

void SkinEditorFiles::replaced()
{
    // Nothing of the view state may point into the previous document.
    m_model->selection.clear();
    m_model->setActiveElement({});
    m_model->setExpandedElement({});
    m_model->setSelectedSound({});
    m_model->emitChanged();
    if (m_undoStack)
        m_undoStack->clear();
    // After the clear, so that what listeners change at once can be undone.
    emit documentReplaced();
    emit titleChanged();
    skinChanged();
}

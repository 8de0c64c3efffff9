#pragma once

#include "base/wzdiskfilewatch.h"
#include "skineditor/model/skinmodel2.h"
#include "skineditor/window/skinrecentfiles.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QUndoStack;
class SkinEditorPrompts;

// The file side of a skin editor window: new, open, load, save and save as, the question
// that protects unsaved changes, the recent files and the window title.
//
// Another program (another instance) may save the same file: a save asks before it writes over
// that version, and a window without unsaved changes offers to load it.
//
// The skin counts as having unsaved changes while a field holds typed text, while the undo
// stack is not clean, while the
// window's file name differs from the skin's, or while a load dropped elements that a save
// would lose. Every document replacement clears the undo stack, so undo never crosses
// documents.
class SkinEditorFiles : public QObject
{
    Q_OBJECT

public:
    SkinEditorFiles(const SkinModel2SPtr &model, QUndoStack *undoStack, SkinEditorPrompts *prompts, bool vrSkin,
                    QObject *parent = nullptr);

    QString fileName() const { return m_fileName; }
    bool hasUnsavedChanges() const;
    // "name[*] - Skin Editor", or "Skin Editor[*]" for a skin without a file.
    QString title() const;
    // The file name part of the window's file, empty for a new skin.
    QString shownName() const;
    QStringList recentFiles() const { return m_recent.files(); }
    // The text typed into the window's fields and not handed over yet: whether there is any,
    // and handing it over, false when a field's value was not taken (the user has been told).
    // It counts as an unsaved change; saves and closes hand it over first.
    void setTypedText(std::function<bool()> typing, std::function<bool()> commit);

    // With it, the owner hears of changes only when the skin was saved.
    bool liveUpdateOnSave() const { return m_liveUpdateOnSave; }
    void setLiveUpdateOnSave(bool on) { m_liveUpdateOnSave = on; }

    // True when the caller may go on: nothing to save, saved, or discarded.
    bool maybeSaveSkin();
    void newFile();
    void openFile();
    // Loads the file without asking; false, with the document and file name kept, when it
    // cannot be read.
    bool loadFile(const QString &path);
    void loadDroppedFile(const QString &path);
    void openRecentFile(const QString &path);
    void clearRecentFiles();
    bool saveFile();
    // 0 when saved.
    int saveAsFile();

signals:
    // The title, the modified mark or the file path of the window changed.
    void titleChanged();
    // The skin was replaced by another document: panels re-read it.
    void documentReplaced();
    // The window's owner should regenerate from the skin (on every change, or only on
    // saves with live update on save).
    void signalSkinChanged();
    void recentFilesChanged();
    // The user chose to review the skin's warnings before leaving it.
    void reviewWarningsRequested();
    // The skin was written under another name (previousFile empty for a skin never saved).
    void savedAs(const QString &previousFile, const QString &file);

private:
    static constexpr int VrCanvasWidth = 800;
    static constexpr int VrCanvasHeight = 600;

    QString startFolder() const;
    // Another editor window holds the file: it comes to the front, and the user is told,
    // instead of a second editor on it whose saves would overwrite each other.
    bool shownInAnotherEditor(const QString &path);
    // Save As with the file dialog at start (a folder or a file).
    int saveAs(const QString &start);
    void addRecent(const QString &path);
    // Saves to path and says why it failed; Skin::save()'s result.
    int writeTo(const QString &path);
    // The skin is beyond what a file may hold, for that reason.
    void reportNotSaved(const QString &reason);
    void skinChanged();
    void replaced();
    void fileChangedOnDisk(const QString &path);

    // Hands over what the window's fields hold; false stops the caller.
    bool takeTypedText() const { return !m_commitTyped || m_commitTyped(); }

    SkinModel2SPtr m_model;
    QPointer<QUndoStack> m_undoStack;
    std::function<bool()> m_typing;
    std::function<bool()> m_commitTyped;
    SkinEditorPrompts *m_prompts;
    bool m_vrSkin;
    bool m_liveUpdateOnSave = true;
    QString m_fileName;
    // The built-in skin the user chose to replace: saves go over it without asking again.
    QString m_replacingBuiltIn;
    SkinRecentFiles m_recent;
    // The skin's file as this window last read or wrote it.
    WzDiskFileWatch m_diskFile;
};

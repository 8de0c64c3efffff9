#pragma once

#include "base/wzdiskfilewatch.h"
#include "skin/skin.h"

#include <QColor>
#include <QString>
#include <QStringList>

// The modal questions and file dialogs of the skin editor window, in one place: the window
// shows real message boxes and dialogs, tests answer from a script.
class SkinEditorPrompts
{
public:
    enum class SaveAnswer { Save, Discard, Cancel };
    enum class BuiltInAnswer { SaveAs, Replace, Cancel };

    virtual ~SkinEditorPrompts();

    // "The current skin contains warnings. Do you want to review them now?"; true for Yes.
    virtual bool askReviewWarnings() = 0;
    // "Save changes in the skin "name"?", of the skin file's name (empty for a new skin).
    virtual SaveAnswer askSaveChanges(const QString &skinName) = 0;
    // Saving over a skin that came with the program (file name given): save under another name
    // instead, replace the installed skin, or do nothing.
    virtual BuiltInAnswer askReplaceBuiltInSkin(const QString &fileName) = 0;
    // Before a save over the skin's file (path given), which another program changed since the
    // window read or last wrote it.
    virtual WzChangedFileAnswer askOverwriteChangedFile(const QString &path) = 0;
    // Another program changed the skin's file (path given) while the window holds no unsaved
    // changes: true to load the changed file.
    virtual bool askLoadChangedFile(const QString &path) = 0;
    // A file to open or a name to save under; empty when the user cancels.
    virtual QString openFileName(const QString &caption, const QString &folder, const QString &filter) = 0;
    // Several files to open; empty when the user cancels.
    virtual QStringList openFileNames(const QString &caption, const QString &folder, const QString &filter) = 0;
    virtual QString saveFileName(const QString &caption, const QString &path, const QString &filter) = 0;
    // A colour from the colour dialog; invalid when the user cancels.
    virtual QColor chooseColor(const QColor &initial, const QString &title) = 0;
    virtual void message(Skin::MessageKind kind, const QString &title, const QString &text) = 0;
    // An inserted component brings variables that the skin defines with the same type
    // (collisions: one name a line); true for "Rename variable(s)", false for "Use skin
    // variable(s)" and for closing the box.
    virtual bool askRenameVariables(const QString &collisions) = 0;
    // A value a field did not take (title, text saying which and why): true to discard it, false
    // to correct it.
    virtual bool askDiscardRefusedValue(const QString &title, const QString &text) = 0;
    // "Remove External Links": whether to remove the links to external image files of the
    // selected elements (selection) or of all elements; true for Yes.
    virtual bool askRemoveLinks(bool selection) = 0;
};

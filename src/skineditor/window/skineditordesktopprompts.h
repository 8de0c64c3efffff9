/*
 * Puts real dialogs behind the SkinEditorPrompts interface, so that code such as SkinEditorFiles
 * can ask its questions without knowing about widgets. The calls that ask something block until
 * the user has answered and return the answer directly.
 */
#pragma once

#include "skineditor/window/skineditorprompts.h"

class QWidget;

// The skin editor's questions as message boxes over its window, and the system's file dialogs.
class SkinEditorDesktopPrompts : public SkinEditorPrompts
{
public:
    explicit SkinEditorDesktopPrompts(QWidget *window)
        : m_window(window)
    {
    }

    bool askReviewWarnings() override;
    SaveAnswer askSaveChanges(const QString &skinName) override;
    BuiltInAnswer askReplaceBuiltInSkin(const QString &fileName) override;
    WzChangedFileAnswer askOverwriteChangedFile(const QString &path) override;
    bool askLoadChangedFile(const QString &path) override;
    QString openFileName(const QString &caption, const QString &folder, const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &path, const QString &filter) override;
    QStringList openFileNames(const QString &caption, const QString &folder, const QString &filter) override;
    QColor chooseColor(const QColor &initial, const QString &title) override;
    void message(Skin::MessageKind kind, const QString &title, const QString &text) override;
    bool askRenameVariables(const QString &collisions) override;
    bool askRemoveLinks(bool selection) override;
    bool askDiscardRefusedValue(const QString &title, const QString &text) override;

private:
    // Not owned, and must outlive this object. It must not be null: the file dialog methods call
    // raise() on it without a test.
    QWidget *m_window;
};

#pragma once

// The answers the skin benchmarks give the editor window: none of its questions shows a dialog,
// and its messages go to the standard error.

#include "skineditor/window/skineditorprompts.h"

#include <cstdio>

// Answers every question of the window without a dialog.
class BenchSilentPrompts : public SkinEditorPrompts
{
public:
    bool askReviewWarnings() override { return false; }
    SaveAnswer askSaveChanges(const QString &) override { return SaveAnswer::Discard; }
    BuiltInAnswer askReplaceBuiltInSkin(const QString &) override { return BuiltInAnswer::Cancel; }
    WzChangedFileAnswer askOverwriteChangedFile(const QString &) override { return WzChangedFileAnswer::Cancel; }
    bool askLoadChangedFile(const QString &) override { return false; }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QStringList openFileNames(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QColor chooseColor(const QColor &, const QString &) override { return {}; }
    void message(Skin::MessageKind, const QString &title, const QString &text) override
    {
        std::fprintf(stderr, "message: %s: %s\n", qPrintable(title), qPrintable(text));
    }
    bool askRenameVariables(const QString &) override { return false; }
    bool askRemoveLinks(bool) override { return false; }
    bool askDiscardRefusedValue(const QString &, const QString &) override { return false; }
};

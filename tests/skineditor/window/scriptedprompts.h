#pragma once

#include "skineditor/window/skineditorprompts.h"

#include <QList>
#include <QStringList>
#include <QTest>

// Answers the skin editor's questions and dialogs from a script and records what it was
// asked; a question the script did not expect fails the test.
class ScriptedPrompts : public SkinEditorPrompts
{
public:
    QList<bool> reviewAnswers;
    QList<SaveAnswer> saveAnswers;
    // Answers to the question before saving over a built-in skin, and the names it named.
    QList<BuiltInAnswer> builtInAnswers;
    QStringList askedBuiltIn;
    // Answers before a save over a file changed on disk, and to loading a file changed on disk;
    // the paths each question named.
    QList<WzChangedFileAnswer> overwriteAnswers;
    QList<bool> loadChangedAnswers;
    QStringList askedChanged;
    QStringList openNames;
    QStringList saveNames;
    QList<QStringList> openFileLists;
    // Kind, title and text of every message shown.
    QList<std::tuple<Skin::MessageKind, QString, QString>> messages;
    QStringList askedFolders;
    // The colour dialog's answers; an invalid colour is a cancel.
    QList<QColor> colors;
    // Answers to the variable collision question, and the collision lists it was asked with.
    QList<bool> renameAnswers;
    QStringList askedCollisions;
    // Answers to "Remove External Links", and whether each asked about the selection.
    QList<bool> removeLinksAnswers;
    QList<bool> removeLinksAskedForSelection;
    // Answers to the question about a value a field did not take (true: discard), and the texts
    // it was asked with.
    QList<bool> discardAnswers;
    QStringList askedRefused;

    bool askReviewWarnings() override { return nextAnswer(reviewAnswers, "unexpected warnings question", false); }
    SaveAnswer askSaveChanges(const QString &) override
    {
        return nextAnswer(saveAnswers, "unexpected save question", SaveAnswer::Cancel);
    }
    BuiltInAnswer askReplaceBuiltInSkin(const QString &fileName) override
    {
        askedBuiltIn << fileName;
        return nextAnswer(builtInAnswers, "unexpected built-in skin question", BuiltInAnswer::Cancel);
    }
    WzChangedFileAnswer askOverwriteChangedFile(const QString &path) override
    {
        askedChanged << path;
        return nextAnswer(overwriteAnswers, "unexpected question about a file changed on disk",
                          WzChangedFileAnswer::Cancel);
    }
    bool askLoadChangedFile(const QString &path) override
    {
        askedChanged << path;
        return nextAnswer(loadChangedAnswers, "unexpected question about loading a changed file", false);
    }
    QString openFileName(const QString &, const QString &folder, const QString &) override
    {
        askedFolders << folder;
        return openNames.isEmpty() ? QString() : openNames.takeFirst();
    }
    QStringList openFileNames(const QString &, const QString &folder, const QString &) override
    {
        askedFolders << folder;
        return openFileLists.isEmpty() ? QStringList() : openFileLists.takeFirst();
    }
    QString saveFileName(const QString &, const QString &path, const QString &) override
    {
        askedFolders << path;
        return saveNames.isEmpty() ? QString() : saveNames.takeFirst();
    }
    QColor chooseColor(const QColor &, const QString &) override
    {
        return colors.isEmpty() ? QColor() : colors.takeFirst();
    }
    void message(Skin::MessageKind kind, const QString &title, const QString &text) override
    {
        messages.append({kind, title, text});
    }
    bool askRemoveLinks(bool selection) override
    {
        removeLinksAskedForSelection << selection;
        return nextAnswer(removeLinksAnswers, "unexpected link removal question", false);
    }
    bool askDiscardRefusedValue(const QString &, const QString &text) override
    {
        askedRefused << text;
        return nextAnswer(discardAnswers, "unexpected question about a refused value", false);
    }
    bool askRenameVariables(const QString &collisions) override
    {
        askedCollisions << collisions;
        return nextAnswer(renameAnswers, "unexpected variable collision question", false);
    }

private:
    // The next answer of the script; a question it holds no answer to fails the test.
    template <typename Answer>
    static Answer nextAnswer(QList<Answer> &answers, const char *unexpected, Answer none)
    {
        if (answers.isEmpty()) {
            QTest::qFail(unexpected, __FILE__, __LINE__);
            return none;
        }
        return answers.takeFirst();
    }
};

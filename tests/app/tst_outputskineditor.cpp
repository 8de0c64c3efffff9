// The skin editor opened with "Edit Skin" in the output dock, as a user works with it: what its
// Close leaves in the output, which outputs its saves generate again, how it stays with a project
// saved for the first time, and the question before it saves over a skin that came with the
// program.
#include "outputskineditorfixture.h"

#include "base/wzinstalledfiles.h"
#include "docks/dockwidgetproperties.h"
#include "panels/outputpropertieswidget.h"
#include "panels/propertiespanel.h"
#include "project/wzobjectprojectcontroller.h"
#include "skin/skin.h"
#include "support/fileopenwatch.h"
#include "support/modalanswerer.h"

#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QStatusBar>

class TestOutputSkinEditor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void newSkinLeavesTheOutputsSkin();
    void firstProjectSaveKeepsTheEditor();
    void newProjectSavedKeepsItsEditor();
    void editSkinBringsUpTheEditorOfItsFile();
    void editSkinKeepsToItsOutput();
    void openingASkinAnotherEditorHoldsBringsThatOneUp();
    void saveAsOfASharedSkinAsks_data();
    void saveAsOfASharedSkinAsks();
    void closingChangesOnlyASkinSavedAsForItsOutput_data();
    void closingChangesOnlyASkinSavedAsForItsOutput();
    void editorStaysWithItsProjectWhenAnotherOpens();
    void savesRegenerateOnlyTheOutputsOfTheSkin();
    void builtInSkinIsKeptAsItCame();
    void undoOfSkinChangeRegeneratesTheProjectsSkin();
    void editSkinOfMissingSkinSaysSo();
    void editSkinOfMissingSkinShowsItsNameAsText();
    void editSkinOfUnreadableSkinSaysWhich();
    void saveAsElsewhereKeepsTheSkin();
    void undoAfterSaveAsElsewhereKeepsTheSkin_data();
    void undoAfterSaveAsElsewhereKeepsTheSkin();
    void generateWhileOneRunsIsRefused();
    void skinSavedWhileGeneratingIsGeneratedAfter();

private:
    QString path(const QString &relative) const { return QDir(m_dir->path()).filePath(relative); }
    // A project with two Web outputs: "output" with a skin beside the project, "output-1" with
    // the skin a new output gets.
    void openWithTwoOutputs(OutputSkinWindow &f);
    QPointer<DialogSkin2> generatedWithItsSkinInTheEditor(OutputSkinWindow &f);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestOutputSkinEditor::init()
{
    QSettings().clear();
    QSettings().setValue(QStringLiteral("output/openaftercreate"), false);
    installRecordingHost();
    m_dir = std::make_unique<QTemporaryDir>();
}

// File > New and Close without a change: the output keeps its skin and the project is unchanged.
void TestOutputSkinEditor::newSkinLeavesTheOutputsSkin()
{
    writeSkin(path(QStringLiteral("made.wzsk")), QStringLiteral("made"));
    OutputSkinWindow f(m_dir->path());
    f.open(true);
    f.addOutput(QStringLiteral("$d/made.wzsk"));
    QCOMPARE(f.output(0)->skinFile(), QStringLiteral("$d/made.wzsk"));
    const int steps = f.window->controller()->undoStack()->count();
    const QPointer<DialogSkin2> editor = f.editSkin();
    QVERIFY(editor);
    QCOMPARE(editor->fileName(), path(QStringLiteral("made.wzsk")));

    editor->action("SkinEditor_NewFile")->trigger();
    QVERIFY(editor->fileName().isEmpty());
    closeEditor(editor);
    QTRY_VERIFY(!editor || !editor->isVisible());
    QCOMPARE(f.output(0)->skinFile(), QStringLiteral("$d/made.wzsk"));
    QCOMPARE(f.window->controller()->undoStack()->count(), steps);
    QCOMPARE(QDir::fromNativeSeparators(f.skinField()->currentText()), QStringLiteral("$d/made.wzsk"));
}

// An editor opened before the project had a file stays the project's once it is saved: "Edit
// Skin" brings it back, also after the skin was saved under another name, and that name becomes
// the output's.
void TestOutputSkinEditor::firstProjectSaveKeepsTheEditor()
{
    QVERIFY(QDir().mkpath(skinDir(false).absolutePath()));
    writeSkin(skinDir(false).absoluteFilePath(QStringLiteral("first.wzsk")), QStringLiteral("first"));
    OutputSkinWindow f(m_dir->path());
    f.open(false);
    f.addOutput(QStringLiteral("first.wzsk"));
    const QPointer<DialogSkin2> editor = f.editSkin();
    QVERIFY(editor);

    f.saveProject();
    QCOMPARE(f.editSkin(), editor.data());
    QCOMPARE(editor->ownerName(), path(QStringLiteral("object.rtvx")));

    saveSkinAs(editor, skinDir(false).absoluteFilePath(QStringLiteral("second.wzsk")));
    QCOMPARE(f.editSkin(), editor.data());
    closeEditor(editor);
    QTRY_COMPARE(f.output(0)->skinFile(), QStringLiteral("second.wzsk"));
    QCOMPARE(f.skinField()->currentText(), QStringLiteral("second.wzsk"));
}

// With a saved project open, File > New, photographs and a Web output: the editor "Edit Skin"
// opened stays the new project's once that is saved, also when its skin was saved under another
// name by then, and "Edit Skin" brings it back instead of a second one.
void TestOutputSkinEditor::newProjectSavedKeepsItsEditor()
{
    QVERIFY(QDir().mkpath(skinDir(false).absolutePath()));
    OutputSkinWindow f(path(QStringLiteral("first")));
    f.open(true);
    f.newProject(path(QStringLiteral("new")));
    f.dock->webAction()->trigger();
    const QPointer<DialogSkin2> editor = f.editSkin();
    QVERIFY(editor);
    saveSkinAs(editor, skinDir(false).absoluteFilePath(QStringLiteral("renamed.wzsk")));

    f.saveProject();
    QCOMPARE(f.editSkin(), editor.data());
    QCOMPARE(shownEditors().size(), 1);
    QCOMPARE(editor->ownerName(), path(QStringLiteral("new/object.rtvx")));
    closeEditor(editor);
    QTRY_COMPARE(f.output(0)->skinFile(), QStringLiteral("renamed.wzsk"));
}

// An editor with unsaved changes on the output's skin, then File > New and a Web output of the
// same skin: "Edit Skin" brings that editor up, with its changes, instead of a second editor
// that would save over them.
void TestOutputSkinEditor::editSkinBringsUpTheEditorOfItsFile()
{
    OutputSkinWindow f(path(QStringLiteral("first")));
    f.open(true);
    f.dock->webAction()->trigger();
    const QPointer<DialogSkin2> editor = f.editSkin();
    QVERIFY(editor);
    typeText(editor, QStringLiteral("Unsaved words"));
    f.saveProject();

    f.newProject(path(QStringLiteral("new")));
    f.dock->webAction()->trigger();
    QCOMPARE(f.editSkin(), editor.data());
    QCOMPARE(shownEditors().size(), 1);
    QVERIFY(editor->isWindowModified());
    // It stays the first project's: closed, it changes nothing in this one.
    const QString skin = f.output(0)->skinFile();
    const int steps = f.window->controller()->undoStack()->count();
    {
        ModalSteps answers({pressButton(QStringLiteral("Discard"))});
        closeEditor(editor);
        QTRY_VERIFY(answers.done());
    }
    QTRY_VERIFY(!editor || !editor->isVisible());
    QCOMPARE(f.output(0)->skinFile(), skin);
    QCOMPARE(f.window->controller()->undoStack()->count(), steps);
}

void TestOutputSkinEditor::openWithTwoOutputs(OutputSkinWindow &f)
{
    writeSkin(path(QStringLiteral("scratch.wzsk")), QStringLiteral("scratch"));
    f.open(true);
    f.addOutput(QStringLiteral("$d/scratch.wzsk"));
    f.dock->webAction()->trigger();
    QCOMPARE(f.dock->outputsList()->count(), 2);
    QVERIFY(!f.output(1)->skinFile().isEmpty());
    QVERIFY(f.output(1)->skinFile() != f.output(0)->skinFile());
    f.saveProject();
}

// "Edit Skin" on one output, then on the other: each brings up an editor of its own output's
// skin, and closing the first without an edit, while the other output is shown, changes
// neither output nor the saved project.
void TestOutputSkinEditor::editSkinKeepsToItsOutput()
{
    OutputSkinWindow f(m_dir->path());
    openWithTwoOutputs(f);
    const QString builtIn = f.output(1)->skinFile();
    const QByteArray saved = fileBytes(f.window->projectFileName());
    const int steps = f.window->controller()->undoStack()->count();

    f.dock->outputsList()->setCurrentIndex(0);
    const QPointer<DialogSkin2> scratch = f.editSkin();
    QVERIFY(scratch);
    QCOMPARE(scratch->fileName(), path(QStringLiteral("scratch.wzsk")));
    f.dock->outputsList()->setCurrentIndex(1);
    f.editSkin(); // a second editor, which the helper does not name among two
    const QList<DialogSkin2 *> editors = shownEditors();
    QCOMPARE(editors.size(), 2);
    const QPointer<DialogSkin2> other = editors.first() == scratch ? editors.last() : editors.first();
    QCOMPARE(QFileInfo(other->fileName()).fileName(), QFileInfo(builtIn).fileName());

    closeEditor(scratch);
    QTRY_VERIFY(!scratch || !scratch->isVisible());
    closeEditor(other);
    QTRY_VERIFY(!other || !other->isVisible());
    QCOMPARE(f.output(0)->skinFile(), QStringLiteral("$d/scratch.wzsk"));
    QCOMPARE(f.output(1)->skinFile(), builtIn);
    QCOMPARE(f.window->controller()->undoStack()->count(), steps);
    action(*f.window, "Main_SaveProject")->trigger();
    QCOMPARE(fileBytes(f.window->projectFileName()), saved);
}

// Tools > Skin Editor, then its File > Open of the skin that the output's editor holds with
// unsaved changes: that editor comes to the front, and the user is told why, instead of a second
// editor whose saves would overwrite the first one's.
void TestOutputSkinEditor::openingASkinAnotherEditorHoldsBringsThatOneUp()
{
    writeSkin(path(QStringLiteral("made.wzsk")), QStringLiteral("made"));
    OutputSkinWindow f(m_dir->path());
    f.open(true);
    f.addOutput(QStringLiteral("$d/made.wzsk"));
    const QPointer<DialogSkin2> outputEditor = f.editSkin();
    QVERIFY(outputEditor);
    typeText(outputEditor, QStringLiteral("Unsaved words"));
    action(*f.window, "Main_SkinEditor")->trigger();
    const QList<DialogSkin2 *> editors = shownEditors();
    QCOMPARE(editors.size(), 2);
    const QPointer<DialogSkin2> tools = editors.first() == outputEditor ? editors.last() : editors.first();
    RecordingHost *host = installRecordingHost();
    {
        ModalSteps steps({chooseFile(path(QStringLiteral("made.wzsk")))});
        tools->action("SkinEditor_OpenFile")->trigger();
        QVERIFY(steps.done());
    }
    QCOMPARE(
        host->warnings,
        QStringList{QStringLiteral("The skin '%1' is open in another skin editor window, which comes to the front.")
                        .arg(QDir::toNativeSeparators(path(QStringLiteral("made.wzsk"))))});
    QVERIFY(tools->fileName().isEmpty());
    QCOMPARE(shownEditors().size(), 2);
    QTRY_COMPARE(QApplication::activeWindow(), outputEditor.data());
    QVERIFY(outputEditor->isWindowModified());
}

void TestOutputSkinEditor::saveAsOfASharedSkinAsks_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("skins"); // what outputs 0, 2 and 3 name after the editor closed
    QTest::newRow("only the output shown")
        << "only"
        << QStringList{QStringLiteral("$d/a.wzsk"), QStringLiteral("$d/a2.wzsk"), QStringLiteral("$d/link.wzsk")};
    QTest::newRow("all outputs") << "all"
                                 << QStringList{QStringLiteral("$d/a2.wzsk"), QStringLiteral("$d/a2.wzsk"),
                                                QStringLiteral("$d/a2.wzsk")};
    QTest::newRow("none") << "none"
                          << QStringList{QStringLiteral("$d/a.wzsk"), QStringLiteral("$d/a.wzsk"),
                                         QStringLiteral("$d/link.wzsk")};
}

// Outputs 0 and 2 name "$d/a.wzsk", output 3 a link to it, output 1 another skin. "Edit Skin" on
// output 0, then on output 2, brings up the one editor, which now names output 2 in its title; its
// Save As asks which of the three outputs take the new name, and closing it re-points exactly
// those, as one undo step.
void TestOutputSkinEditor::saveAsOfASharedSkinAsks()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, skins);
    writeSkin(path(QStringLiteral("a.wzsk")), QStringLiteral("shared"));
    QVERIFY(QFile::link(path(QStringLiteral("a.wzsk")), path(QStringLiteral("link.wzsk"))));
    OutputSkinWindow f(m_dir->path());
    f.open(true);
    f.addOutput(QStringLiteral("$d/a.wzsk"));
    f.dock->webAction()->trigger();
    f.addOutput(QStringLiteral("$d/a.wzsk"));
    f.addOutput(QStringLiteral("$d/link.wzsk"));
    QCOMPARE(f.dock->outputsList()->count(), 4);
    f.saveProject();
    const QString builtIn = f.output(1)->skinFile();
    const auto name = [&f](int index) { return f.window->project()->outputFolderName(f.output(index)->filename()); };

    f.dock->outputsList()->setCurrentIndex(0);
    const QPointer<DialogSkin2> editor = f.editSkin();
    QVERIFY(editor);
    QVERIFY2(editor->windowTitle().contains(QStringLiteral("\"%1\"").arg(name(0))), qPrintable(editor->windowTitle()));
    f.dock->outputsList()->setCurrentIndex(2);
    QCOMPARE(f.editSkin(), editor.data());
    QVERIFY2(editor->windowTitle().contains(QStringLiteral("\"%1\"").arg(name(2))), qPrintable(editor->windowTitle()));

    const QString button = answer == QLatin1String("only")  ? QStringLiteral("Only \"%1\"").arg(name(2))
                           : answer == QLatin1String("all") ? QStringLiteral("All 3 Outputs")
                                                            : QStringLiteral("None");
    const int steps = f.window->controller()->undoStack()->count();
    {
        ModalSteps steps({chooseFile(path(QStringLiteral("a2.wzsk"))), pressButton(button)});
        editor->action("SkinEditor_SaveAsFile")->trigger();
        QVERIFY(steps.done());
        for (const int index : {0, 2, 3})
            QVERIFY2(steps.texts.last().contains(name(index)), qPrintable(steps.texts.last()));
    }
    // The title names the output while the editor holds what is to be its skin.
    QCOMPARE(editor->windowTitle().contains(QStringLiteral("\"%1\"").arg(name(2))), answer != QLatin1String("none"));
    // The outputs chosen name the new file as it is saved, whatever becomes of the editor: the
    // project saved now plays it.
    const auto named = [&f] {
        return QStringList{f.output(0)->skinFile(), f.output(2)->skinFile(), f.output(3)->skinFile()};
    };
    QCOMPARE(named(), skins);
    QCOMPARE(f.output(1)->skinFile(), builtIn);
    QCOMPARE(f.window->controller()->undoStack()->count(), steps + (answer == QLatin1String("none") ? 0 : 1));
    QCOMPARE(f.window->isWindowModified(), answer != QLatin1String("none"));
    f.saveProject();
    const QByteArray saved = fileBytes(f.window->projectFileName());
    QCOMPARE(saved.contains("a2.wzsk"), answer != QLatin1String("none"));
    closeEditor(editor);
    QTRY_VERIFY(!editor || !editor->isVisible());
    QCOMPARE(named(), skins);
    QCOMPARE(f.window->controller()->undoStack()->count(), steps + (answer == QLatin1String("none") ? 0 : 1));
    QCOMPARE(fileBytes(f.window->projectFileName()), saved);
}

void TestOutputSkinEditor::closingChangesOnlyASkinSavedAsForItsOutput_data()
{
    QTest::addColumn<QString>("change"); // what the user does in the editor before closing it
    QTest::addColumn<QString>("skin");   // what the output names then
    QTest::newRow("saved as") << "save as"
                              << "$d/renamed.wzsk";
    QTest::newRow("another skin opened") << "open"
                                         << "$d/scratch.wzsk";
    QTest::newRow("new skin saved") << "new"
                                    << "$d/scratch.wzsk";
}

// An editor of the first output, closed while the second output is shown: only the first
// output's skin saved under another name changes what it names; a skin opened or started in
// the editor changes nothing, and the second output never changes.
void TestOutputSkinEditor::closingChangesOnlyASkinSavedAsForItsOutput()
{
    QFETCH(QString, change);
    QFETCH(QString, skin);
    OutputSkinWindow f(m_dir->path());
    openWithTwoOutputs(f);
    const QString builtIn = f.output(1)->skinFile();
    writeSkin(path(QStringLiteral("other.wzsk")), QStringLiteral("other"));
    f.dock->outputsList()->setCurrentIndex(0);
    const QPointer<DialogSkin2> editor = f.editSkin();
    QVERIFY(editor);
    if (change == QLatin1String("save as")) {
        saveSkinAs(editor, path(QStringLiteral("renamed.wzsk")));
        // At once, with the editor still open.
        QCOMPARE(f.output(0)->skinFile(), skin);
    } else if (change == QLatin1String("open")) {
        ModalSteps steps({chooseFile(path(QStringLiteral("other.wzsk")))});
        editor->action("SkinEditor_OpenFile")->trigger();
        QVERIFY(steps.done());
    } else {
        editor->action("SkinEditor_NewFile")->trigger();
        saveSkinAs(editor, path(QStringLiteral("made.wzsk")));
    }
    // A skin saved under another name stays the output's; another skin is no output's.
    QCOMPARE(editor->windowTitle().contains(QStringLiteral("Output")), change == QLatin1String("save as"));
    f.dock->outputsList()->setCurrentIndex(1);
    closeEditor(editor);
    QTRY_VERIFY(!editor || !editor->isVisible());
    QCOMPARE(f.output(0)->skinFile(), skin);
    QCOMPARE(f.output(1)->skinFile(), builtIn);
    QCOMPARE(QDir::fromNativeSeparators(f.skinField()->currentText()), builtIn);
}

// An editor opened for one project, then File > Open of another project with a skin of its own:
// "Edit Skin" there opens that skin, not the first project's editor, and "Edit Skin" back in the
// first project brings its editor up again.
void TestOutputSkinEditor::editorStaysWithItsProjectWhenAnotherOpens()
{
    OutputSkinWindow f(path(QStringLiteral("first")));
    f.open(true);
    f.dock->webAction()->trigger();
    f.saveProject();
    const QString first = f.window->project()->fileName();
    f.newProject(path(QStringLiteral("second")));
    f.saveProject();
    writeSkin(path(QStringLiteral("second/made.wzsk")), QStringLiteral("made"));
    f.addOutput(QStringLiteral("$d/made.wzsk"));
    f.saveProject();
    const QString second = f.window->project()->fileName();
    const auto openProject = [&f](const QString &file) {
        ModalSteps steps({chooseFile(file)});
        action(*f.window, "Main_OpenProject")->trigger();
        QVERIFY(steps.done());
        QCOMPARE(f.window->project()->fileName(), file);
    };

    openProject(first);
    const QPointer<DialogSkin2> firstEditor = f.editSkin();
    QVERIFY(firstEditor);
    openProject(second);
    QVERIFY(firstEditor->isVisible());
    QCOMPARE(firstEditor->ownerName(), first);
    f.editSkin(); // a second editor, which the helper does not name among two
    const QList<DialogSkin2 *> editors = shownEditors();
    QCOMPARE(editors.size(), 2);
    const DialogSkin2 *secondEditor = editors.first() == firstEditor ? editors.last() : editors.first();
    QCOMPARE(secondEditor->fileName(), path(QStringLiteral("second/made.wzsk")));
    QCOMPARE(secondEditor->ownerName(), second);

    // Back in the first project, its editor is the one there is.
    openProject(first);
    f.editSkin();
    QCOMPARE(shownEditors().size(), 2);
}

// A save regenerates the outputs generated before that use the saved file, and no other: not
// the output the editor was opened for when the editor now holds another skin.
void TestOutputSkinEditor::savesRegenerateOnlyTheOutputsOfTheSkin()
{
    writeSkin(path(QStringLiteral("made.wzsk")), QStringLiteral("made"));
    writeSkin(path(QStringLiteral("other.wzsk")), QStringLiteral("other"));
    OutputSkinWindow f(m_dir->path());
    f.open(true);
    f.addOutput(QStringLiteral("$d/made.wzsk"));
    f.addOutput(QStringLiteral("$d/other.wzsk"));
    for (int i = 0; i < 2; ++i) {
        f.generate(i);
        QVERIFY2(QFileInfo::exists(f.skinScript(i)), qPrintable(f.skinScript(i)));
    }
    f.dock->outputsList()->setCurrentIndex(0);
    const QPointer<DialogSkin2> editor = f.editSkin();
    QVERIFY(editor);
    QCOMPARE(QFileInfo(editor->fileName()).fileName(), QStringLiteral("made.wzsk"));

    QVERIFY(QFile::remove(f.skinScript(1)));
    typeText(editor, QStringLiteral("First words"));
    editor->action("SkinEditor_SaveFile")->trigger();
    QTRY_VERIFY(fileBytes(f.skinScript(0)).contains("First words"));
    QVERIFY(!QFileInfo::exists(f.skinScript(1)));

    {
        ModalSteps steps({chooseFile(path(QStringLiteral("other.wzsk")))});
        editor->action("SkinEditor_OpenFile")->trigger();
        QVERIFY(steps.done());
    }
    QVERIFY(QFile::remove(f.skinScript(0)));
    typeText(editor, QStringLiteral("Second words"));
    editor->action("SkinEditor_SaveFile")->trigger();
    QTRY_VERIFY(fileBytes(f.skinScript(1)).contains("Second words"));
    QVERIFY(!QFileInfo::exists(f.skinScript(0)));
}

// The control bar that comes with the program: a save asks first; Save As keeps the built-in
// skin as it came and in the list, and the output takes the user's copy.
void TestOutputSkinEditor::builtInSkinIsKeptAsItCame()
{
    const QString stock = skinDir(false).absoluteFilePath(QStringLiteral("rotavista_controlbar.wzsk"));
    QVERIFY(WzInstalledFiles::isInstalled(stock));
    const QByteArray stockBytes = fileBytes(stock);
    OutputSkinWindow f(m_dir->path());
    f.open(true);
    f.dock->webAction()->trigger();
    QCOMPARE(f.output(0)->skinFile(), QStringLiteral("rotavista_controlbar.wzsk"));
    const QPointer<DialogSkin2> editor = f.editSkin();
    QVERIFY(editor);
    QCOMPARE(editor->fileName(), stock);

    typeText(editor, QStringLiteral("Mine"));
    {
        ModalSteps steps({pressButton(QStringLiteral("Cancel"))});
        editor->action("SkinEditor_SaveFile")->trigger();
        QVERIFY(steps.done());
        QVERIFY(steps.texts.value(0).startsWith(QStringLiteral("\"rotavista_controlbar.wzsk\" is a skin")));
    }
    QCOMPARE(fileBytes(stock), stockBytes);
    QVERIFY(editor->isWindowModified());

    const QString mine = skinDir(false).absoluteFilePath(QStringLiteral("mine.wzsk"));
    {
        ModalSteps steps({pressButton(QStringLiteral("Save As...")), chooseFile(mine)});
        editor->action("SkinEditor_SaveFile")->trigger();
        QVERIFY(steps.done());
    }
    QCOMPARE(fileBytes(stock), stockBytes);
    QVERIFY(!fileBytes(mine).isEmpty());
    QVERIFY(!editor->isWindowModified());
    closeEditor(editor);
    QTRY_COMPARE(f.output(0)->skinFile(), QStringLiteral("mine.wzsk"));
    auto *skins = f.skinField();
    QTRY_VERIFY(skins->findText(QStringLiteral("mine.wzsk")) >= 0);
    QVERIFY(skins->findText(QStringLiteral("rotavista_controlbar.wzsk")) >= 0);
}

// The output's skin saved under another name in the editor becomes the output's on Close; Ctrl+Z
// in the main window takes it back, and the page generated again plays the skin the project holds once more.
void TestOutputSkinEditor::undoOfSkinChangeRegeneratesTheProjectsSkin()
{
    writeSkin(path(QStringLiteral("made.wzsk")), QStringLiteral("Words of the made skin"));
    OutputSkinWindow f(m_dir->path());
    f.open(true);
    f.addOutput(QStringLiteral("$d/made.wzsk"));
    f.generate(0);
    QVERIFY(fileBytes(f.skinScript(0)).contains("Words of the made skin"));

    const QPointer<DialogSkin2> editor = f.editSkin();
    QVERIFY(editor);
    saveSkinAs(editor, path(QStringLiteral("other.wzsk")));
    typeText(editor, QStringLiteral("Words of the other skin"));
    editor->action("SkinEditor_SaveFile")->trigger();
    QVERIFY(!editor->isWindowModified());
    closeEditor(editor);
    QTRY_COMPARE(f.output(0)->skinFile(), QStringLiteral("$d/other.wzsk"));
    QTRY_VERIFY(fileBytes(f.skinScript(0)).contains("Words of the other skin"));

    QAction *undo = f.window->findChild<QAction *>(QStringLiteral("actionUndo"));
    QVERIFY(undo);
    QVERIFY(undo->shortcuts().contains(QKeySequence(QKeySequence::Undo)));
    undo->trigger();
    QCOMPARE(f.output(0)->skinFile(), QStringLiteral("$d/made.wzsk"));
    QTRY_VERIFY(!fileBytes(f.skinScript(0)).contains("Words of the other skin"));
    QVERIFY(fileBytes(f.skinScript(0)).contains("Words of the made skin"));

    QAction *redo = f.window->findChild<QAction *>(QStringLiteral("actionRedo"));
    QVERIFY(redo);
    redo->trigger();
    QCOMPARE(f.output(0)->skinFile(), QStringLiteral("$d/other.wzsk"));
    QTRY_VERIFY(fileBytes(f.skinScript(0)).contains("Words of the other skin"));
}

// "Edit Skin" on an output whose skin file is not there says so, and opens no empty editor.
void TestOutputSkinEditor::editSkinOfMissingSkinSaysSo()
{
    OutputSkinWindow f(m_dir->path());
    f.open(true);
    f.addOutput(QStringLiteral("$d/mistyped.wzsk"));
    ModalSteps steps({pressButton(QStringLiteral("OK"))});
    QVERIFY(!f.editSkin());
    QVERIFY(steps.done());
    QCOMPARE(steps.texts.value(0), QStringLiteral("The skin file '%1' of this output is missing.")
                                       .arg(QDir::toNativeSeparators(path(QStringLiteral("mistyped.wzsk")))));
    QVERIFY(shownEditors().isEmpty());
}

// A missing skin whose name a received project made of markup: the box shows the name as it is,
// and nothing it names is read.
void TestOutputSkinEditor::editSkinOfMissingSkinShowsItsNameAsText()
{
    const QString picture = path(QStringLiteral("secret.png"));
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(picture));
    FileOpenWatch watch(picture);
    OutputSkinWindow f(m_dir->path());
    f.open(true);
    const QString name = QStringLiteral("a<img src=\"%1\">.wzsk").arg(picture);
    f.addOutput(QStringLiteral("$d/") + name);
    Qt::TextFormat format = Qt::RichText;
    ModalSteps steps({[&format](QWidget *modal) {
        auto *label = modal->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        format = label->textFormat();
        pressButton(QStringLiteral("OK"))(modal);
    }});
    QVERIFY(!f.editSkin());
    QVERIFY(steps.done());
    QCOMPARE(format, Qt::PlainText);
    QVERIFY(steps.texts.value(0).contains(name));
    QVERIFY(!watch.opened());
}

// "Edit Skin" on an output whose skin file cannot be read: the message names the file, and no
// empty editor opens in the skin's place.
void TestOutputSkinEditor::editSkinOfUnreadableSkinSaysWhich()
{
    QFile broken(path(QStringLiteral("broken.wzsk")));
    QVERIFY(broken.open(QIODevice::WriteOnly) && broken.write("not a skin") > 0);
    broken.close();
    OutputSkinWindow f(m_dir->path());
    f.open(true);
    f.addOutput(QStringLiteral("$d/broken.wzsk"));
    RecordingHost *host = installRecordingHost();
    QVERIFY(!f.editSkin());
    QVERIFY(shownEditors().isEmpty());
    QCOMPARE(host->warnings.size(), 1);
    const QString named = QStringLiteral("The skin file '%1' could not be read.\nSkin error: ")
                              .arg(QDir::toNativeSeparators(broken.fileName()));
    QVERIFY2(host->warnings.first().startsWith(named), qPrintable(host->warnings.first()));
}

// File > Save As into another folder: the skin beside the project stays the output's skin, as
// the photographs stay its images, and the output generated there plays it.
void TestOutputSkinEditor::saveAsElsewhereKeepsTheSkin()
{
    writeSkin(path(QStringLiteral("made.wzsk")), QStringLiteral("Words of the made skin"));
    OutputSkinWindow f(m_dir->path());
    f.open(true);
    f.addOutput(QStringLiteral("$d/made.wzsk"));

    const QString moved = path(QStringLiteral("elsewhere/moved.rtvx"));
    QVERIFY(QDir().mkpath(QFileInfo(moved).path()));
    installRecordingHost()->saveNames = QStringList{moved};
    action(*f.window, "Main_SaveProjectAs")->trigger();
    QCOMPARE(f.window->project()->fileName(), moved);
    QCOMPARE(f.output(0)->skinFile(), QStringLiteral("$d/../made.wzsk"));
    QCOMPARE(QDir::fromNativeSeparators(f.skinField()->currentText()), QStringLiteral("$d/../made.wzsk"));

    f.generate(0);
    QVERIFY2(f.skinScript(0).startsWith(path(QStringLiteral("elsewhere/"))), qPrintable(f.skinScript(0)));
    QVERIFY(fileBytes(f.skinScript(0)).contains("Words of the made skin"));
}

void TestOutputSkinEditor::undoAfterSaveAsElsewhereKeepsTheSkin_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("skinAfterRedo"); // empty: no output
    QTest::newRow("auto play delay") << "delay"
                                     << "$d/../made.wzsk";
    QTest::newRow("skin") << "skin"
                          << "$d/../other.wzsk";
    QTest::newRow("output deleted") << "delete" << QString();
}

// A change of the output, then File > Save As into another folder, then Edit > Undo and Redo:
// the output names the skins beside the old project from the new folder, and the output
// generated after the undo plays its skin.
void TestOutputSkinEditor::undoAfterSaveAsElsewhereKeepsTheSkin()
{
    QFETCH(QString, change);
    QFETCH(QString, skinAfterRedo);
    writeSkin(path(QStringLiteral("made.wzsk")), QStringLiteral("Words of the made skin"));
    OutputSkinWindow f(m_dir->path());
    f.open(true);
    f.addOutput(QStringLiteral("$d/made.wzsk"));
    const int steps = f.window->controller()->undoStack()->count();
    if (change == QLatin1String("delay")) {
        auto *properties = qobject_cast<DockWidgetProperties *>(f.window->dock(DlgObjectMainWindow::DockProperties));
        auto *panel = qobject_cast<OutputPropertiesWidget *>(properties->panel(PanelOutput));
        QVERIFY(panel);
        panel->autoPlayDelay->setValue(3.5);
    } else if (change == QLatin1String("skin")) {
        QLineEdit *field = f.skinField()->lineEdit();
        field->setText(QStringLiteral("$d/other.wzsk"));
        QTest::keyClick(field, Qt::Key_Return);
    } else {
        f.dock->deleteOutputAction()->trigger();
    }
    QCOMPARE(f.window->controller()->undoStack()->count(), steps + 1);

    const QString moved = path(QStringLiteral("elsewhere/moved.rtvx"));
    QVERIFY(QDir().mkpath(QFileInfo(moved).path()));
    installRecordingHost()->saveNames = QStringList{moved};
    action(*f.window, "Main_SaveProjectAs")->trigger();
    QCOMPARE(f.window->project()->fileName(), moved);

    action(*f.window, "actionUndo")->trigger();
    QVERIFY(f.output(0));
    QCOMPARE(f.output(0)->skinFile(), QStringLiteral("$d/../made.wzsk"));
    f.generate(0);
    QVERIFY2(f.skinScript(0).startsWith(path(QStringLiteral("elsewhere/"))), qPrintable(f.skinScript(0)));
    QVERIFY(fileBytes(f.skinScript(0)).contains("Words of the made skin"));

    action(*f.window, "actionRedo")->trigger();
    if (skinAfterRedo.isEmpty())
        QVERIFY(!f.output(0));
    else
        QCOMPARE(f.output(0)->skinFile(), skinAfterRedo);
}

// Triggers the editor's action once the progress window of the export that runs is shown.
class WhileGenerating : public QObject
{
public:
    WhileGenerating(DialogSkin2 *editor, const char *actionName)
    {
        m_poll.setInterval(0);
        connect(&m_poll, &QTimer::timeout, this, [this, editor, actionName] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (window->inherits("WzProgressDialog") && window->isVisible()) {
                    m_poll.stop();
                    editor->action(actionName)->trigger();
                    return;
                }
            }
        });
        m_poll.start();
    }
    bool done() const { return !m_poll.isActive(); }

private:
    QTimer m_poll;
};

// A project whose one output, of a skin of its own, has been generated, with that skin open in
// the editor.
QPointer<DialogSkin2> TestOutputSkinEditor::generatedWithItsSkinInTheEditor(OutputSkinWindow &f)
{
    QSettings().setValue(QStringLiteral("output/confirmoverwrite"), false);
    writeSkin(path(QStringLiteral("made.wzsk")), QStringLiteral("Words of the made skin"));
    f.open(true);
    f.addOutput(QStringLiteral("$d/made.wzsk"));
    f.generate(0);
    return f.editSkin();
}

// Generate Output in the skin editor while Generate runs in the output dock: refused, and the
// export that runs ends as itself, with its own result.
void TestOutputSkinEditor::generateWhileOneRunsIsRefused()
{
    OutputSkinWindow f(m_dir->path());
    const QPointer<DialogSkin2> editor = generatedWithItsSkinInTheEditor(f);
    QVERIFY(editor);

    QStringList shown;
    connect(f.window->statusBar(), &QStatusBar::messageChanged, this, [&shown](const QString &text) {
        if (!text.isEmpty())
            shown << text;
    });
    ModalAnswerer answerer;
    {
        WhileGenerating meanwhile(editor, "SkinEditor_GenerateOutput");
        f.generate(0);
        QVERIFY(meanwhile.done());
    }
    QCOMPARE(answerer.texts, QStringList());
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.first(), QStringLiteral("An output is being created; wait until it is done, or cancel it."));
    QVERIFY2(shown.last().startsWith(QStringLiteral("Output created in")), qPrintable(shown.last()));
    QVERIFY(fileBytes(f.skinScript(0)).contains("Words of the made skin"));
}

// A skin saved in the editor while Generate runs: its outputs are generated again once the
// export that runs is done.
void TestOutputSkinEditor::skinSavedWhileGeneratingIsGeneratedAfter()
{
    OutputSkinWindow f(m_dir->path());
    const QPointer<DialogSkin2> editor = generatedWithItsSkinInTheEditor(f);
    QVERIFY(editor);
    typeText(editor, QStringLiteral("Later words"));

    ModalAnswerer answerer;
    {
        WhileGenerating meanwhile(editor, "SkinEditor_SaveFile");
        f.generate(0);
        QVERIFY(meanwhile.done());
    }
    QVERIFY(!editor->isWindowModified());
    // Taken away after the export that ran: only the one that follows it writes the page again.
    const QString page = f.folder.filePath(QStringLiteral("output/index.html"));
    QVERIFY(QFile::remove(page));
    QTRY_VERIFY(QFileInfo::exists(page));
    QVERIFY(fileBytes(f.skinScript(0)).contains("Later words"));
    QCOMPARE(answerer.texts, QStringList());
}

RTV_MAINWINDOW_TEST_MAIN(TestOutputSkinEditor)

#include "tst_outputskineditor.moc"

// The skin editor opened from the output dock on a real X server with a window manager
// (tests/support/on-xvfb.sh --window-manager), at the screen size of a
// desktop and of a small laptop: after Ctrl+S regenerates the output the editor is still in
// front with the focus, and Ctrl+S on the control bar that came with the program asks first,
// over the editor. The screens are saved as skineditor-saved- and skineditor-builtin-
// <width>x<height>.png in RTV_SCREENSHOTS when that names a folder.
#include "outputskineditorfixture.h"

#include "base/wzinstalledfiles.h"
#include "skin/skin.h"

namespace {

// Whether the window manager has the editor in front of the main window, and active.
bool editorInFront(const QWidget *editor, const QWidget *mainWindow)
{
    const QList<WId> stacking = rootWindowList("_NET_CLIENT_LIST_STACKING");
    const qsizetype editorPlace = stacking.indexOf(editor->winId());
    return QApplication::activeWindow() == editor && rootWindowList("_NET_ACTIVE_WINDOW").value(0) == editor->winId()
           && editorPlace >= 0 && editorPlace > stacking.indexOf(mainWindow->winId());
}

// Ctrl+S as the user presses it in the editor that has the focus.
void pressSave(DialogSkin2 *editor)
{
    QWidget *focus = editor->focusWidget() ? editor->focusWidget() : editor;
    QTest::keyClick(focus, Qt::Key_S, Qt::ControlModifier);
}

} // namespace

class TestSkinEditorScreen : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void editorStaysInFrontAfterSave();
    void builtInSkinAsksOverTheEditor();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSkinEditorScreen::init()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY2(!rootWindowList("_NET_SUPPORTING_WM_CHECK").isEmpty(), "no window manager runs");
    QSettings().clear();
    QSettings().setValue(QStringLiteral("output/openaftercreate"), false);
    installRecordingHost();
    m_dir = std::make_unique<QTemporaryDir>();
}

// Ctrl+S regenerates the output generated before; its progress comes and goes over the editor,
// which keeps the front and the focus.
void TestSkinEditorScreen::editorStaysInFrontAfterSave()
{
    const QString skin = QDir(m_dir->path()).filePath(QStringLiteral("made.wzsk"));
    writeSkin(skin, QStringLiteral("made"));
    OutputSkinWindow f(m_dir->path());
    f.open(true);
    QVERIFY(QTest::qWaitForWindowExposed(f.window));
    f.addOutput(QStringLiteral("$d/made.wzsk"));
    f.generate(0);
    QVERIFY(QFileInfo::exists(f.skinScript(0)));
    const QPointer<DialogSkin2> editor = f.editSkin();
    QVERIFY(editor);
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    QTRY_VERIFY(editorInFront(editor, f.window));

    typeText(editor, QStringLiteral("Saved words"));
    pressSave(editor);
    QTRY_VERIFY(fileBytes(f.skinScript(0)).contains("Saved words"));
    QTRY_VERIFY(editorInFront(editor, f.window));
    QVERIFY(!editor->isWindowModified());
    saveScreenshot(QStringLiteral("skineditor-saved"));
}

// The question comes over the editor, whose Ctrl+S it answers; Cancel leaves the control bar as
// it came.
void TestSkinEditorScreen::builtInSkinAsksOverTheEditor()
{
    const QString stock = skinDir(false).absoluteFilePath(QStringLiteral("rotavista_controlbar.wzsk"));
    QVERIFY(WzInstalledFiles::isInstalled(stock));
    const QByteArray stockBytes = fileBytes(stock);
    OutputSkinWindow f(m_dir->path());
    f.open(true);
    QVERIFY(QTest::qWaitForWindowExposed(f.window));
    f.dock->webAction()->trigger();
    const QPointer<DialogSkin2> editor = f.editSkin();
    QVERIFY(editor);
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    QTRY_VERIFY(editorInFront(editor, f.window));
    typeText(editor, QStringLiteral("Mine"));

    bool overTheEditor = false;
    ModalSteps steps({[&](QWidget *box) {
        QVERIFY(QTest::qWaitForWindowExposed(box));
        overTheEditor = box->parentWidget() == editor.data() && QTest::qWaitFor([box] {
                            return rootWindowList("_NET_ACTIVE_WINDOW").value(0) == box->winId();
                        });
        saveScreenshot(QStringLiteral("skineditor-builtin"));
        pressButton(QStringLiteral("Cancel"))(box);
    }});
    pressSave(editor);
    QVERIFY(steps.done());
    QVERIFY(steps.texts.value(0).startsWith(QStringLiteral("\"rotavista_controlbar.wzsk\" is a skin")));
    QVERIFY(overTheEditor);
    QCOMPARE(fileBytes(stock), stockBytes);
    QVERIFY(editor->isWindowModified());
    QTRY_VERIFY(editorInFront(editor, f.window));
}

RTV_MAINWINDOW_TEST_MAIN(TestSkinEditorScreen)

#include "tst_skineditorscreen.moc"

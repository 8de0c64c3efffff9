/*
 * Runs whole main windows through Qt Test, mostly by triggering their own actions and clicking
 * real buttons, then reads the result from the project, the docks and the undo stack. Before each
 * test init() resets the settings and installs a recording host; the test then puts its window
 * into the guarded pointer m_window, and cleanup() deletes whatever is still there. Modal dialogs
 * are answered by helper objects that must exist before the call that opens the dialog, since that
 * call returns only once the dialog is closed. Settings read during a window's construction have
 * to be written before the window is made. A closed window disappears only when its deferred
 * delete is delivered, so tests send those events before they look at their pointers.
 */
#include "app/capturefolderanswers.h"
#include "app/dialogwelcome.h"
#include "app/dlghelp.h"
#include "app/mainwindow/dlgobjectmainwindow.h"
#include "app/mainwindow/dockwidgethistory.h"
#include "app/wzglobalshortcuts.h"
#include "capture/turntable/widgets/dockwidgetcapture.h"
#include "capture/turntable/widgets/wzturntableview2.h"
#include "capture/turntable/wzturntablesequence.h"
#include "config/rtvconfigobject.h"
#include "docks/dockwidgetoutput.h"
#include "image/widgets/wzprogressstatusbar.h"
#include "mainwindowfixture.h"
#include "project/wzobjectprojectcontroller.h"
#include "skineditor/window/dialogskin2.h"
#include "support/capturefiles.h"
#include "support/modalanswerer.h"
#include "support/rawhttp.h"
#include "viewer/wzobjectimageviewer.h"
#include "viewer/wzobjectviewer.h"
#include "webserver/window/wzwebserverdialog.h"
#include "widgets/fields/wzfilelabel.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QUndoStack>
#include <QUndoView>
#include <QWindow>

namespace {

// Goes through the controller, so the change lands on the undo stack: enablingFollowsTheProject()
// undoes the second of two calls to get the first input back, and navigationAndDefaultView() has
// to clear the stack afterwards. The column count is not touched here.
void setInput(DlgObjectMainWindow &window, int rows, int states, int type)
{
    auto *input = new WzObjectInput(window.project());
    input->rows = rows;
    input->states = states;
    input->inputType = type;
    window.controller()->slotModifyObjectInput(QStringLiteral("Input"), input, InputDimensions);
}

// Adds a Web output through the output dock's menu and opens its skin with "Edit Skin", as
// a user does; the editor that opens has no parent.
DialogSkin2 *editOutputSkin(DlgObjectMainWindow &window)
{
    window.openOutput();
    auto *dock = qobject_cast<DockWidgetOutput *>(window.dock(DlgObjectMainWindow::DockOutput));
    // The loop has no break, so an entry is found by its text alone, wherever it sits below the
    // dock. A changed caption adds no output here, and the failure shows only later, as a null
    // editor.
    for (QAction *entry : dock->findChildren<QAction *>()) {
        if (entry->text() == QStringLiteral("Web"))
            entry->trigger();
    }
    // Searched after the output is added, so that buttons created along with it are found too.
    for (QPushButton *button : dock->findChildren<QPushButton *>()) {
        if (button->toolTip() == QStringLiteral("Edit Skin"))
            button->click();
    }
    // A search below the window cannot reach an editor without a parent, so the application's
    // top-level widgets are searched. The parent test matters when the window has an editor of its
    // own open as well, as in closingAsksAboutEachSkin().
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *editor = qobject_cast<DialogSkin2 *>(top);
        if (editor && !editor->parent() && editor->isVisible())
            return editor;
    }
    // Callers check the result with QVERIFY, so a null pointer ends the test before the editor is
    // used.
    return nullptr;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, with init() before and
// cleanup() after each test. A slot whose name ends in _data fills the table for the test of the
// same name, which then runs once per row, again with init() and cleanup() around each run.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void construction();
    void historyDockAtStart();
    void shortcuts();
    void closeQuestion_data();
    void closeQuestion();
    void exitClosesOnlyItsWindow();
    void closingAsksAboutEachSkin_data();
    void closingAsksAboutEachSkin();
    void newWindowOpensAnotherEditor_data();
    void newWindowOpensAnotherEditor();
    void enablingFollowsTheProject();
    void navigationAndDefaultView();
    void everyListedKeyReachesItsAction();
    void defaultViewKeys();
    void captureLog();
    void captureLogKeepsItsLatestLines();
    void captureQuestionComesOverTheLog();
    void capturedCellsShowInTheViewer();
    void captureFolderLastsAfterARestart();
    void newProjectAsksForItsCaptureFolderAgain();
    void toolBarFollowsTheWidth();
    void oneWebServerForAllWindows();
    void pagesWithoutABrowserShowTheirAddress_data();
    void pagesWithoutABrowserShowTheirAddress();

private:
    // Opens a window whose project of placeholders (in dir) is captured into folder, given when the
    // capture asks for it once, from shots that appear in the watched folder; its capture dock
    // once the capture finished.
    DockWidgetCapture *captureIntoChosenFolder(const QTemporaryDir &dir, const QString &folder, const QString &watched);

    // Guarded because a closed window deletes itself: the pointer then turns null, and the delete
    // in cleanup() does nothing. It also lets tests check that a window is really gone.
    QPointer<DlgObjectMainWindow> m_window;
    // Set anew by init(). Tests put the file name for the next save into its saveNames; left
    // empty, the save behaves as if its dialog had been cancelled.
    RecordingHost *m_host = nullptr;
};

void TestMainWindow::init()
{
    // The settings outlive a single test, so what an earlier one wrote is dropped here. This has
    // to come before the welcome screen is switched off, or the clearing would wipe that value
    // too.
    QSettings().clear();
    // A window the application opens would otherwise bring the modal welcome dialog half a
    // second later, into whichever test is running then.
    QSettings().setValue(QStringLiteral("General/welcomescreen"), false);
    m_host = installRecordingHost();
}

void TestMainWindow::cleanup()
{
    // Also reached after a failed check, because QVERIFY and QCOMPARE merely return from the test.
    // A window left open by a failure therefore does not linger into the next test.
    delete m_window.data();
}

void TestMainWindow::construction()
{
    m_window = new DlgObjectMainWindow;
    QCOMPARE(m_window->centralWidget(), m_window->viewer());
    QCOMPARE(m_window->project()->columns(), 12);
    QVERIFY(m_window->project()->isEmpty());
    // The [*] is Qt's placeholder for the unsaved-changes mark. windowTitle() returns it
    // literally, so it belongs in the expected text.
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Rotavista 4.0beta - 64bit[*]"));
    // The tests that close a window rely on this attribute when they expect m_window to become
    // null.
    QVERIFY(m_window->testAttribute(Qt::WA_DeleteOnClose));

    // The properties dock at start, the history dock only on request; the viewer settings bar shown.
    QVERIFY(m_window->dock(DlgObjectMainWindow::DockProperties));
    QVERIFY(!m_window->dock(DlgObjectMainWindow::DockHistory));
    QVERIFY(action(*m_window, "Main_ViewerSettings")->isChecked());
    // The light table opens at start, and with it selecting its images.
    QVERIFY(m_window->dock(DlgObjectMainWindow::DockLightTable));
    QVERIFY(m_window->dock(DlgObjectMainWindow::DockOverview));
    QVERIFY(action(*m_window, "actionSelectAll")->isEnabled());
    QVERIFY(action(*m_window, "Main_Deselect")->isEnabled());
    QVERIFY(action(*m_window, "Main_SkinEditor")->isVisible());
    QVERIFY(action(*m_window, "Main_Capture")->isVisible());
    QVERIFY(action(*m_window, "Main_CloudBrowser")->isVisible());
    QVERIFY(action(*m_window, "Main_LightTable")->isVisible());
    QVERIFY(action(*m_window, "Main_Overview")->isVisible());
    QVERIFY(action(*m_window, "Main_HotspotsList")->isVisible());
    QVERIFY(action(*m_window, "Main_History")->isVisible());
    QVERIFY(action(*m_window, "Main_Output")->isVisible());
    QVERIFY(action(*m_window, "Main_Properties")->isVisible());
    // Tools this build lacks offer no dead buttons.
    QVERIFY(!action(*m_window, "Main_SaveDroplet")->isVisible());

    // Separators and hidden menus are skipped, which leaves the titles a user sees, in their
    // order. The ampersands mark the mnemonic letters and are part of the text.
    QStringList menus;
    for (const QAction *menu : m_window->menuBar()->actions()) {
        if (!menu->isSeparator() && menu->isVisible())
            menus << menu->text();
    }
    QCOMPARE(menus, QStringList({QStringLiteral("&File"), QStringLiteral("&Edit"), QStringLiteral("&Tools"),
                                 QStringLiteral("&Cloud"), QStringLiteral("&Window"), QStringLiteral("&View"),
                                 QStringLiteral("&Help")}));
    QCOMPARE(m_window->toolBar()->objectName(), QStringLiteral("maintoolbar"));
    // toolBarFollowsTheWidth() reads the texts of these same four labels.
    QCOMPARE(m_window->sectionLabels().size(), 4);
}

void TestMainWindow::historyDockAtStart()
{
    // Written before the window is made, because the dock is decided at its start. Without the
    // value a new window has no history dock, as construction() checks.
    QSettings().setValue("dockwidgets/history/isvisible", true);
    m_window = new DlgObjectMainWindow;
    // Made after m_window, so a history view bound to the latest window instead of its own would
    // show up in the last check. A window on the stack must not be closed: its delete-on-close
    // attribute would then delete an object that is not on the heap.
    DlgObjectMainWindow other;
    auto *history = qobject_cast<DockWidgetHistory *>(m_window->dock(DlgObjectMainWindow::DockHistory));
    QVERIFY(history);
    QCOMPARE(history->objectName(), QStringLiteral("dockWidgetHistory"));
    QCOMPARE(history->undoView()->stack(), m_window->controller()->undoStack());
    QVERIFY(history->undoView()->stack() != other.controller()->undoStack());
}

void TestMainWindow::shortcuts()
{
    WzGlobalShortcuts *registry = RotavistaApplication::instance()->shortcuts();
    m_window = new DlgObjectMainWindow;
    QCOMPARE(action(*m_window, "Main_NewProject")->shortcut(), registry->shortcut(QStringLiteral("Main_NewProject")));
    // A platform may bind several keys to Undo, so the whole list is compared and not just the
    // first key.
    QCOMPARE(action(*m_window, "actionUndo")->shortcuts(), QKeySequence::keyBindings(QKeySequence::Undo));
    QCOMPARE(action(*m_window, "Main_Help")->shortcut(), registry->shortcut(QStringLiteral("Main_Help")));

    // Changed in the preferences: applied once the dialog is accepted; log-out never takes one.
    registry->setShortcut(QStringLiteral("Main_NewProject"), QKeySequence(QStringLiteral("Ctrl+Shift+F9")));
    registry->setShortcut(QStringLiteral("Main_CloudLogout"), QKeySequence(QStringLiteral("Ctrl+Shift+F10")));
    // A new key in the registry alone leaves the action as it was; only accepting the settings
    // dialog, below, carries it over.
    QVERIFY(action(*m_window, "Main_NewProject")->shortcut() != QKeySequence(QStringLiteral("Ctrl+Shift+F9")));
    {
        // openSettings() blocks until its dialog closes, so the click on its OK button has to come
        // from this callback. The inner scope ends the answerer once the dialog is done.
        ModalAnswerer answerer(QMessageBox::Ok, [](QDialog *dialog) {
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        m_window->openSettings();
        QCOMPARE(answerer.dialogs, 1);
    }
    QCOMPARE(action(*m_window, "Main_NewProject")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+F9")));
    QVERIFY(action(*m_window, "actionCloudLogout")->shortcut().isEmpty());
    // The registry belongs to the application and not to the window, so the two changed keys would
    // otherwise still be set for the tests that follow.
    registry->resetAllShortcuts();
}

void TestMainWindow::closeQuestion_data()
{
    // An empty saveAs queues no file name, so the save comes to nothing. The column closes is the
    // expected result of close() and also tells whether the job is cancelled.
    QTest::addColumn<bool>("edited");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QString>("saveAs");
    QTest::addColumn<bool>("closes");
    // Cancel would keep the window open if a question came up, so the expected close also shows
    // that none did.
    QTest::newRow("clean: nothing asked") << false << QMessageBox::Cancel << QString() << true;
    QTest::newRow("discard") << true << QMessageBox::Discard << QString() << true;
    QTest::newRow("cancel") << true << QMessageBox::Cancel << QString() << false;
    // Choosing Save is not enough to close: without a file written, the window has to stay with
    // its edit.
    QTest::newRow("save, dialog cancelled") << true << QMessageBox::Save << QString() << false;
    QTest::newRow("save") << true << QMessageBox::Save << "closed.rtvx" << true;
}

void TestMainWindow::closeQuestion()
{
    QFETCH(bool, edited);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QString, saveAs);
    QFETCH(bool, closes);
    QTemporaryDir dir;
    if (!saveAs.isEmpty())
        m_host->saveNames = {dir.filePath(saveAs)};
    m_window = new DlgObjectMainWindow;
    m_window->show();
    // Setting the default view is a cheap real edit. It makes exactly one undo step, which the
    // count further down relies on.
    if (edited)
        m_window->setDefaultView();
    // A job reporting to the window's status bar.
    const WzProgressSPtr job = m_window->statusProgress();
    job->start();

    {
        // Lives in its own scope so that it is gone before the second answerer is made; the two
        // would otherwise be waiting for the same question.
        ModalAnswerer answerer(answer);
        QCOMPARE(m_window->close(), closes);
        QCOMPARE(answerer.texts, edited ? QStringList{QStringLiteral("Save changes?")} : QStringList());
    }
    // The job stops only when the window really goes.
    QCOMPARE(job->isCanceled(), closes);
    if (!saveAs.isEmpty())
        QVERIFY(QFile::exists(dir.filePath(saveAs)));
    if (closes) {
        // Closing only schedules the deletion. No event loop runs between here and the check, so
        // the deferred deletes are sent by hand; without this line m_window would still be set.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!m_window);
        return;
    }
    // Still there with its edit; the next close asks again.
    QCOMPARE(m_window->controller()->undoStack()->count(), 1);
    // Discard this time, so the window goes although its edit was never saved.
    ModalAnswerer again(QMessageBox::Discard);
    QVERIFY(m_window->close());
    QCOMPARE(again.texts, QStringList{QStringLiteral("Save changes?")});
}

void TestMainWindow::exitClosesOnlyItsWindow()
{
    m_window = new DlgObjectMainWindow;
    // Kept apart from m_window in a guarded pointer, so that if exit closed this window too, the
    // check below would see a null pointer and not a dangling one.
    QPointer<DlgObjectMainWindow> other = new DlgObjectMainWindow;
    m_window->show();
    other->show();
    action(*m_window, "Main_ExitApplication")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!m_window);
    QVERIFY(other && other->isVisible());
    // cleanup() knows only m_window, so the second window is deleted here.
    delete other.data();
}

void TestMainWindow::closingAsksAboutEachSkin_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    // Counts the questions about skins, with two edited editors open. Cancel at the first one
    // stops the asking, which gives one question and none about the project. Discard runs through
    // both editors and, where projectQuestion is true, on to the project: 2 + 1 = 3 questions.
    QTest::addColumn<int>("skinQuestions");
    QTest::addColumn<bool>("projectQuestion");
    QTest::newRow("close, cancel") << "close" << QMessageBox::Cancel << 1 << false;
    QTest::newRow("exit, cancel") << "exit" << QMessageBox::Cancel << 1 << false;
    QTest::newRow("session end, cancel") << "session" << QMessageBox::Cancel << 1 << false;
    QTest::newRow("close, discard") << "close" << QMessageBox::Discard << 2 << true;
    QTest::newRow("session end, discard") << "session" << QMessageBox::Discard << 2 << true;
}

// An editor opened for a skin file (as from the command line) and one opened from the output
// dock, both with unsaved changes: closing the program asks about each, naming its skin, before
// anything closes.
void TestMainWindow::closingAsksAboutEachSkin()
{
    QFETCH(QString, how);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(int, skinQuestions);
    QFETCH(bool, projectQuestion);
    QTemporaryDir dir;
    const QString skinFile = dir.filePath(QStringLiteral("own.wzsk"));
    QVERIFY(QFile::copy(QStringLiteral(":/resources/skins/rotavista_controlbar.wzsk"), skinFile));
    // A file copied out of Qt's resources is read-only, so its owner gets write permission here.
    QFile::setPermissions(skinFile, QFile::ReadOwner | QFile::WriteOwner);

    m_window = RotavistaApplication::instance()->newObjectWindow(QString(), true, false);
    m_window->openFileBySuffix(skinFile, false);
    // Fetched before the output's editor exists. This one is a child of the window, while
    // editOutputSkin() returns one without a parent, so the two lookups cannot find the same
    // editor.
    const QPointer<DialogSkin2> ownEditor = m_window->findChild<DialogSkin2 *>();
    const QPointer<DialogSkin2> outputEditor = editOutputSkin(*m_window);
    QVERIFY(ownEditor && outputEditor);
    QCOMPARE(ownEditor->fileName(), skinFile);
    // An empty command changes nothing in the skin, yet pushing it takes the undo stack out of its
    // clean state, which counts as an unsaved change.
    for (DialogSkin2 *editor : {ownEditor.data(), outputEditor.data()})
        editor->undoStack()->push(new QUndoCommand(QStringLiteral("Edit")));

    ModalAnswerer answerer(answer);
    // Becomes true only for a close() that succeeds. Ending the session merely asks:
    // confirmCloseAll() returns true after Discard, but closed stays false, so that row goes on to
    // check that the windows are still open with their unsaved skins.
    bool closed = false;
    if (how == QLatin1String("close"))
        closed = m_window->close();
    else if (how == QLatin1String("exit"))
        action(*m_window, "Main_ExitApplication")->trigger();
    else
        QCOMPARE(RotavistaApplication::instance()->confirmCloseAll(), answer != QMessageBox::Cancel);
    // The editors are asked in the order the windows list them.
    const QStringList skins{QStringLiteral("Save changes in the skin \"own.wzsk\"?"),
                            QStringLiteral("Save changes in the skin \"rotavista_controlbar.wzsk\"?")};
    QCOMPARE(answerer.texts.size(), skinQuestions + (projectQuestion ? 1 : 0));
    // Sorted because the editors may be asked in either order; the expected list is already in
    // alphabetical order.
    QStringList skinsAsked = answerer.texts.mid(0, skinQuestions);
    skinsAsked.sort();
    // With a single question either skin may have come first, so it only has to be one of the two.
    // With two questions both must appear, once each.
    QVERIFY2(skinQuestions == 1 ? skins.contains(skinsAsked.first()) : skinsAsked == skins,
             qPrintable(answerer.texts.join(u'|')));
    if (projectQuestion)
        QCOMPARE(answerer.texts.last(), QStringLiteral("Save changes?"));
    // Sent in the cancelled cases too, so that a window wrongly scheduled for deletion is gone
    // before the checks below look at it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    if (closed) {
        QVERIFY(!m_window && !ownEditor && !outputEditor);
        return;
    }
    // Nothing closed: every window is there with its unsaved skin.
    QVERIFY(m_window && m_window->isVisible());
    for (DialogSkin2 *editor : {ownEditor.data(), outputEditor.data()}) {
        QVERIFY(editor && editor->isVisible());
        QVERIFY(editor->isWindowModified());
    }
    // This editor has no parent and would survive the main window, so it is deleted here. The
    // other one goes with its window in cleanup().
    delete outputEditor.data();
}

void TestMainWindow::newWindowOpensAnotherEditor_data()
{
    QTest::addColumn<bool>("fromOutput");
    QTest::newRow("the window's own editor") << false;
    QTest::newRow("an output's editor") << true;
}

// "New Window" in a skin editor opens another editor for the project, on its own, which
// closing the main window asks about with the others.
void TestMainWindow::newWindowOpensAnotherEditor()
{
    QFETCH(bool, fromOutput);
    m_window = RotavistaApplication::instance()->newObjectWindow(QString(), true, false);
    QPointer<DialogSkin2> editor;
    if (fromOutput) {
        editor = editOutputSkin(*m_window);
    } else {
        action(*m_window, "Main_SkinEditor")->trigger();
        editor = m_window->findChild<DialogSkin2 *>();
    }
    QVERIFY(editor);
    // Collects the visible skin editors among the top-level widgets. Taking the set from before
    // the command away from the set after it leaves just the new editor, however many were open
    // already.
    const auto editors = [] {
        QSet<DialogSkin2 *> found;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<DialogSkin2 *>(top); dialog && dialog->isVisible())
                found.insert(dialog);
        }
        return found;
    };
    const QSet<DialogSkin2 *> before = editors();
    action(*editor, "SkinEditor_NewWindow")->trigger();
    const QSet<DialogSkin2 *> added = editors() - before;
    // Also guards the next line, which dereferences begin() and needs a set that is not empty.
    QCOMPARE(added.size(), 1);
    const QPointer<DialogSkin2> opened = *added.begin();
    QVERIFY(!opened->parent());
    QCOMPARE(opened->project().data(), m_window->project().data());

    // Its unsaved change is asked about when the main window closes.
    opened->undoStack()->push(new QUndoCommand(QStringLiteral("Edit")));
    // Cancel keeps the main window open. Only the new editor has a change, so exactly one question
    // is expected, and as its skin has no file name yet, the text speaks of the new skin.
    ModalAnswerer answerer(QMessageBox::Cancel);
    QVERIFY(!m_window->close());
    QCOMPARE(answerer.texts, QStringList{QStringLiteral("Save changes in the new skin?")});
    QVERIFY(opened && opened->isVisible());
    // Editors without a parent are deleted by hand: the new one in both rows, the output's editor
    // only when the row opened it. The window's own editor is its child and goes with it.
    delete opened.data();
    if (fromOutput)
        delete editor.data();
}

void TestMainWindow::enablingFollowsTheProject()
{
    m_window = new DlgObjectMainWindow;
    QAction *rowActions[] = {action(*m_window, "Main_PrevRow"), action(*m_window, "Main_NextRow")};
    QAction *stateActions[] = {action(*m_window, "Main_PrevState"), action(*m_window, "Main_NextState")};
    QAction *addImages = action(*m_window, "Main_Input");

    // One row and three states: there is no other row to go to, but there are other states, so
    // only the state actions are enabled.
    setInput(*m_window, 1, 3, 0);
    for (QAction *row : rowActions)
        QVERIFY(!row->isEnabled());
    for (QAction *state : stateActions)
        QVERIFY(state->isEnabled());
    QVERIFY(action(*m_window, "Main_PrevColumn")->isEnabled());
    QVERIFY(addImages->isEnabled());

    // The reverse case, two rows and one state, together with another input type, which disables
    // adding images.
    setInput(*m_window, 2, 1, 1);
    QVERIFY(!addImages->isEnabled());
    for (QAction *row : rowActions)
        QVERIFY(row->isEnabled());
    for (QAction *state : stateActions)
        QVERIFY(!state->isEnabled());
    // Undo brings back the input of the first call, and the action has to follow without any
    // further command.
    m_window->controller()->undoStack()->undo();
    QVERIFY(addImages->isEnabled());

    // Loading a project of another input type disables it too.
    m_window->controller()->undoStack()->redo();
    QTemporaryDir dir;
    m_host->saveNames = {dir.filePath(QStringLiteral("strip.rtvx"))};
    QVERIFY(m_window->saveFile());
    // This window never had its input changed through its controller, so only loading the file can
    // disable its action.
    DlgObjectMainWindow other;
    QCOMPARE(other.openProjectFile(dir.filePath(QStringLiteral("strip.rtvx")), false), 0);
    QVERIFY(!action(other, "Main_Input")->isEnabled());
}

// Every key the shortcut settings list for the main window, pressed in the window as a user
// does, triggers its action. What each action then does is tested with the action itself; here
// its handlers are cut off, so that Exit, Close Window and the dialogs stay away.
void TestMainWindow::everyListedKeyReachesItsAction()
{
    QTemporaryDir dir;
    m_window = new DlgObjectMainWindow;
    // Two rows, two states and loaded images keep the navigation actions enabled. With a single
    // row or state some would be disabled, and the isEnabled() check in the loop would fail for
    // them.
    setInput(*m_window, 2, 2, 0);
    m_window->loadDroppedImages(writeImages(dir.path(), 8), -1);
    m_window->show();
    m_window->activateWindow();
    // Shortcuts of a window fire only while it is the active one.
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    m_window->project()->setCurrentView(1, 0, 0);
    WzGlobalShortcuts *registry = RotavistaApplication::instance()->shortcuts();
    // Collects the failing entries with their keys, so that one run reports all of them and does
    // not stop at the first.
    QStringList deaf;
    int pressed = 0;
    for (const WzShortcutEntry *entry : registry->entriesOfCategory(QStringLiteral("Main Menu"))) {
        // Entries without a key are skipped, and so are hidden actions further down; neither can
        // be triggered from the keyboard.
        if (entry->currentSequence.isEmpty())
            continue;
        QAction *listed = action(*m_window, entry->id.toLatin1().constData());
        QVERIFY2(listed, qPrintable(entry->id));
        if (!listed->isVisible())
            continue;
        QVERIFY2(listed->isEnabled(), qPrintable(entry->id));
        // Cuts off all receivers of the signal. The spy has to be created after this, or it would
        // be cut off as well and count nothing.
        disconnect(listed, &QAction::triggered, nullptr, nullptr);
        QSignalSpy triggered(listed, &QAction::triggered);
        // Set again in each round, because an earlier key may have moved the focus elsewhere.
        m_window->viewer()->setFocus();
        QTest::keySequence(QApplication::focusWidget() ? QApplication::focusWidget() : m_window.data(),
                           entry->currentSequence);
        ++pressed;
        // Exactly one trigger is expected. A key shared by two enabled actions is ambiguous to Qt
        // and triggers neither, so such a clash is reported here with a count of 0.
        if (triggered.count() != 1)
            deaf << entry->id + QLatin1Char(' ') + entry->currentSequence.toString();
    }
    QVERIFY2(deaf.isEmpty(), qPrintable(deaf.join(QStringLiteral(", "))));
    // A lower bound on the keys really pressed. Without it the test would pass even if the skips
    // above left nothing to press.
    QVERIFY(pressed >= 30);
}

// Ctrl+U makes the view on show the default one; Ctrl+Shift+U comes back to it.
void TestMainWindow::defaultViewKeys()
{
    m_window = new DlgObjectMainWindow;
    setInput(*m_window, 1, 2, 0);
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    const WzObjectProjectSPtr project = m_window->project();
    // The arguments are column, row and state, counted from zero: this shows column 5, row 0,
    // state 1, which Ctrl+U then stores as the start view.
    project->setCurrentView(5, 0, 1);
    m_window->viewer()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_U, Qt::ControlModifier);
    const RtvConfigObjectControl *control = project->config()->control();
    QCOMPARE(control->startColumn(), 5);
    QCOMPARE(control->startState(), 1);
    // Moves away from the stored view first; otherwise the second key could do nothing and the
    // checks would still pass.
    project->setCurrentView(2, 0, 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(project->currentColumn(), 5);
    QCOMPARE(project->currentState(), 1);
}

void TestMainWindow::navigationAndDefaultView()
{
    m_window = new DlgObjectMainWindow;
    const WzObjectProjectSPtr project = m_window->project();
    setInput(*m_window, 1, 2, 0);
    RtvConfigObjectControl *control = project->config()->control();
    // These three settings are not part of the start view. They are compared again after Set
    // Default View to show that it leaves them alone.
    control->setZoomDefault(1.5);
    control->setCenterX(0.25);
    control->setTiltMax(45);
    // Drops the step setInput() made, so that the count of 1 below stands for Set Default View
    // alone.
    m_window->controller()->undoStack()->clear();

    // Navigation goes through the viewer.
    project->setCurrentView(0, 0, 0);
    // From column 0 and state 0, one step each leads to column 1 and state 1.
    action(*m_window, "Main_NextColumn")->trigger();
    action(*m_window, "Main_NextState")->trigger();
    QCOMPARE(project->currentColumn(), 1);
    QCOMPARE(project->currentState(), 1);

    // Set Default View: the start view only, one undo step.
    project->setCurrentView(7, 0, 1);
    action(*m_window, "Main_SetDefaultView")->trigger();
    QUndoStack *stack = m_window->controller()->undoStack();
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->text(0), QStringLiteral("Modify Default View"));
    QCOMPARE(control->startColumn(), 7);
    QCOMPARE(control->startRow(), 0);
    QCOMPARE(control->startState(), 1);
    QCOMPARE(control->zoomDefault(), 1.5);
    QCOMPARE(control->centerX(), 0.25);
    QCOMPARE(control->tiltMax(), 45.0);

    project->setCurrentView(2, 0, 0);
    action(*m_window, "Main_GoDefaultView")->trigger();
    QCOMPARE(project->currentColumn(), 7);
    QCOMPARE(project->currentState(), 1);
    // Takes the start view back from column 7, state 1 to column 0, state 0, so the same Go
    // command now ends at the first cell. This shows that the stored view was undone, not just the
    // view on screen.
    stack->undo();
    action(*m_window, "Main_GoDefaultView")->trigger();
    QCOMPARE(project->currentColumn(), 0);
    QCOMPARE(project->currentState(), 0);
}

void TestMainWindow::captureLog()
{
    m_window = new DlgObjectMainWindow;
    m_window->show();
    // The second argument marks an error. An ordinary message is recorded without opening the log;
    // the first error further down opens it.
    m_window->addLogMsg(QStringLiteral("camera found"), false);
    QVERIFY(!m_window->captureLogWindow());

    for (int i = 0; i < 200; ++i)
        m_window->addLogMsg(QStringLiteral("frame %1").arg(i), false);
    m_window->addLogMsg(QStringLiteral("shot failed"), true);
    QWidget *log = m_window->captureLogWindow();
    QVERIFY(log && log->isVisible());
    auto *view = log->findChild<QTextEdit *>();
    // One line for the camera, 200 frames and the failure: 1 + 200 + 1 = 202. The lines logged
    // before the window existed are therefore in it too.
    QCOMPARE(view->toPlainText().split(QLatin1Char('\n')).size(), 202);
    QVERIFY(view->toPlainText().endsWith(QStringLiteral("shot failed")));
    QVERIFY(view->isReadOnly());
    // The scroll bar at its end means that the newest line is in view.
    QCOMPARE(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
    // Wide enough for a line naming a file, high enough for a screenful of lines.
    const QFontMetrics metrics(view->font());
    QVERIFY(view->viewport()->width() >= metrics.horizontalAdvance(QStringLiteral("x")) * 80);
    QVERIFY(view->viewport()->height() >= metrics.lineSpacing() * 15);

    // Closed: lines still come in, and reopening shows them all.
    log->close();
    m_window->addLogMsg(QStringLiteral("camera lost"), false);
    // An ordinary line does not bring a closed log back. The log and view pointers stay valid,
    // because closing only hides the window.
    QVERIFY(!log->isVisible());
    action(*m_window, "Main_CaptureLog")->trigger();
    QVERIFY(log->isVisible());
    QVERIFY(view->toPlainText().endsWith(QStringLiteral("camera lost")));
    // The 202 lines from before plus the one logged while the window was closed.
    QCOMPARE(m_window->captureLogLines().size(), 203);
}

// A camera or turntable may answer every request with megabytes of error: the log keeps its
// latest lines, each cut to a length, and so does the window that shows it.
void TestMainWindow::captureLogKeepsItsLatestLines()
{
    m_window = new DlgObjectMainWindow;
    m_window->show();
    // Logged as an error so that the window opens at once. Its view then has to trim its own text
    // as lines arrive, and is not merely filled from an already trimmed list.
    m_window->addLogMsg(QStringLiteral("first"), true);
    auto *view = m_window->captureLogWindow()->findChild<QTextEdit *>();
    QVERIFY(view);
    // 4 << 20 is 4,194,304, so the message has that many x characters behind a prefix of 11.
    const QString body = QStringLiteral("error body ") + QString(4 << 20, QLatin1Char('x'));
    m_window->addLogMsg(body, true);
    QCOMPARE(m_window->captureLogLines().last().left(40), body.left(40));
    // A cut line may exceed the limit by up to 8 characters. The check before this one shows that
    // the beginning of the text is what is kept.
    QVERIFY(m_window->captureLogLines().last().size() <= DlgObjectMainWindow::MaxCaptureLogLineLength + 8);
    for (qsizetype i = 0; i < DlgObjectMainWindow::MaxCaptureLogLines; ++i)
        m_window->addLogMsg(QStringLiteral("line %1").arg(i), false);
    QCOMPARE(m_window->captureLogLines().size(), DlgObjectMainWindow::MaxCaptureLogLines);
    QCOMPARE(m_window->captureLogLines().first(), QStringLiteral("line 0"));
    QVERIFY(view->document()->blockCount() <= DlgObjectMainWindow::MaxCaptureLogLines);
    QVERIFY(view->toPlainText().endsWith(QStringLiteral("line %1").arg(DlgObjectMainWindow::MaxCaptureLogLines - 1)));
    QVERIFY(view->toPlainText().startsWith(QStringLiteral("line 0")));
}

// The capture log stays on top of the window, yet a question of the capture comes in front of
// it: while the question is open the log is on top no longer. Saved from the question, the
// window's title names the project.
void TestMainWindow::captureQuestionComesOverTheLog()
{
    QTemporaryDir dir;
    // These values are written before the window is made. Triggering by hand and taking files from
    // a watched folder let the capture start without a camera.
    QSettings settings;
    settings.setValue(QStringLiteral("General/turntable/dir"), QStringLiteral(RTV_SOURCE_DIR "/resources/turntables"));
    settings.setValue(QStringLiteral("capture/triggermode"), WzTurntableSequence::TriggerByHand);
    settings.setValue(QStringLiteral("capture/downloadmode"), WzTurntableSequence::DownloadFromFolder);
    settings.setValue(QStringLiteral("capture/foldermode"), WzTurntableSequence::CopyToCaptureFolder);
    settings.setValue(QStringLiteral("capture/watchedfolder"), dir.path());
    m_window = new DlgObjectMainWindow;
    m_window->show();
    m_window->loadDroppedImages(writeImages(dir.filePath(QStringLiteral("placeholders")), 3), -1);
    m_window->addLogMsg(QStringLiteral("camera lost"), true);
    QWidget *log = m_window->captureLogWindow();
    QVERIFY(log && log->isVisible());
    // Reads the flags of the native window rather than those of the widget. windowHandle() is null
    // until the widget has a native window, so the log has to have been shown first.
    const auto logOnTop = [log] { return log->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint); };
    QVERIFY(logOnTop());

    auto *capture = qobject_cast<DockWidgetCapture *>(m_window->dock(DlgObjectMainWindow::DockCapture));
    QVERIFY(capture);
    capture->tableConnectButton()->click();
    const QString projectFile = dir.filePath(QStringLiteral("spin.rtvx"));
    m_host->saveNames = {projectFile};
    QList<bool> logOnTopWhileAsked;
    QTimer answer;
    // The click on Start does not return while the question is open, so the answer has to come
    // from a timer that fires inside the question's own event loop, every 10 ms.
    connect(&answer, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Until the box is really visible the tick is skipped; the flags of the log are read only
        // with the question on screen.
        if (!box || !box->isVisible())
            return;
        logOnTopWhileAsked << logOnTop();
        box->button(QMessageBox::Save)->click();
    });
    answer.start(10);
    capture->startButton()->click();
    answer.stop();
    // One entry means the question was answered once, and false means that the log was not on top
    // at that moment. Afterwards it has to be on top again.
    QCOMPARE(logOnTopWhileAsked, QList<bool>{false});
    QVERIFY(logOnTop());
    QCOMPARE(m_window->project()->fileName(), projectFile);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("spin.rtvx[*] - Rotavista"));
    // Ends the started run before cleanup() deletes the window.
    capture->abortButton()->click();
}

// Each shot of a capture shows in the viewer as it is filed, with the viewer at its cell; Undo
// puts the cell's earlier picture back, in the viewer too.
void TestMainWindow::capturedCellsShowInTheViewer()
{
    QTemporaryDir dir;
    // This and the watched folder are settings, so both are in place before the window is made.
    useWatchedFolderWithoutCamera();
    const QString watched = dir.filePath(QStringLiteral("watched"));
    QVERIFY(QDir().mkpath(watched));
    QSettings().setValue(QStringLiteral("capture/watchedfolder"), watched);
    m_window = new DlgObjectMainWindow;
    m_window->show();
    m_window->loadDroppedImages(writeImages(dir.filePath(QStringLiteral("placeholders")), 3), -1);
    WzObjectViewer *viewer = m_window->viewer();
    // The corner pixel stands for the whole picture, as each shot is filled with one colour.
    // Without an image the result is an invalid QColor, which equals none of the expected colours.
    const auto shownColour = [viewer] {
        const WzImageSPtr image = viewer->imageViewer()->image();
        return image ? image->toQImage().pixelColor(0, 0) : QColor();
    };
    // The placeholders differ in colour by column: the first is (0, 80, 120) and the second,
    // expected after Undo, is (10, 80, 120). The colour alone thus tells which cell is on show.
    QTRY_COMPARE(shownColour(), QColor(0, 80, 120));

    auto *capture = qobject_cast<DockWidgetCapture *>(m_window->dock(DlgObjectMainWindow::DockCapture));
    capture->tableConnectButton()->click();
    {
        // Answers the question about the folder, which Start asks because the project is unsaved.
        // The folder itself is created on the next line, before Start is clicked.
        CaptureFolderAnswers answers(QStringLiteral("Choose Folder..."), dir.filePath(QStringLiteral("captures")));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("captures"))));
        capture->startButton()->click();
    }
    WzTurntableSequence *sequence = WzTurntableSequence::ofProject(m_window->project());
    QVERIFY(sequence);
    sequence->setFileCheckInterval(quickFileCheckMs);
    const QList<QColor> shots{QColor(250, 10, 10), QColor(10, 250, 10)};
    for (int column = 0; column < shots.size(); ++column) {
        QImage shot(32, 24, QImage::Format_RGB32);
        shot.fill(shots.at(column));
        // File numbers start at 1 while columns start at 0: IMG_0001.png belongs to column 0 and
        // IMG_0002.png to column 1.
        QVERIFY(shot.save(QDir(watched).filePath(QStringLiteral("IMG_000%1.png").arg(column + 1))));
        // Waits for each shot to be shown before the next file is written, so that the files reach
        // the cells in a fixed order.
        QTRY_COMPARE(shownColour(), shots.at(column));
        QCOMPARE(viewer->columnBox()->value(), column);
    }
    // Nothing left to load that could take the shot's place.
    QTRY_VERIFY(!viewer->hasPendingLoad());
    QCOMPARE(shownColour(), shots.last());
    capture->abortButton()->click();

    // Undo takes back only the last shot. Column 1 shows its placeholder img_01.png again, whose
    // number is counted from zero.
    action(*m_window, "actionUndo")->trigger();
    QCOMPARE(QFileInfo(m_window->project()->image(1, 0, 0, 0)->fileName()).fileName(), QStringLiteral("img_01.png"));
    QTRY_COMPARE(shownColour(), QColor(10, 80, 120));
    action(*m_window, "actionRedo")->trigger();
    QTRY_COMPARE(shownColour(), shots.last());
}

// The user's choice of a hidden folder for the captured photographs lasts when the program starts
// again: a new run of the program exports the project saved elsewhere with them.
void TestMainWindow::captureFolderLastsAfterARestart()
{
    QTemporaryDir dir;
    // The leading dot is what makes the folder hidden on Unix-like systems.
    const QString captures = dir.filePath(QStringLiteral(".captures"));
    const QString watched = dir.filePath(QStringLiteral("watched"));
    QVERIFY(QDir().mkpath(captures) && QDir().mkpath(watched) && QDir().mkpath(dir.filePath(QStringLiteral("saved"))));
    useWatchedFolderWithoutCamera();
    QSettings().setValue(QStringLiteral("capture/watchedfolder"), watched);
    QVERIFY(captureIntoChosenFolder(dir, captures, watched));
    for (int column = 0; column < m_window->project()->columns(); ++column)
        QVERIFY(m_window->project()->image(column, 0, 0, 0)->absoluteFileName().startsWith(captures));
    const QString projectFile = dir.filePath(QStringLiteral("saved/object.rtvx"));
    m_host->saveNames = {projectFile};
    action(*m_window, "Main_SaveProjectAs")->trigger();
    QCOMPARE(m_window->project()->fileName(), projectFile);
    // Gives the project a web output, so that the export in the second process has something to
    // write.
    qobject_cast<DockWidgetOutput *>(m_window->dock(DlgObjectMainWindow::DockOutput))->webAction()->trigger();
    // The output was added after the project had been saved under its name, so without this second
    // save the file would lack it.
    QVERIFY(m_window->saveFile());
    // Ends the first run's window before the new process starts, which leaves that process only
    // the saved file and the stored settings to go by.
    delete m_window.data();

    QProcess again;
    // A real second process is needed: in this one, a choice kept merely in memory would still be
    // there and the test would prove nothing.
    again.start(QStringLiteral(RTV_EXECUTABLE), {QStringLiteral("-x"), projectFile});
    QVERIFY(again.waitForFinished(120000));
    // Both output channels are joined, so that a complaint about the hidden folder is found on
    // either one, and a failure shows all that the program said.
    const QString said = QString::fromUtf8(again.readAllStandardOutput() + again.readAllStandardError());
    QVERIFY2(again.exitCode() == 0, qPrintable(said));
    QVERIFY2(!said.contains(QStringLiteral("hidden")), qPrintable(said));
    // The output folder is resolved against the project file, so the page lies beside it in
    // saved/output and not with the captured pictures.
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("saved/output/index.html"))));
}

// Returns null instead of failing a check, because QVERIFY in a helper would return only from the
// helper and not from the test. Callers have to check the result. On success m_window holds the
// window, its project still unsaved.
DockWidgetCapture *TestMainWindow::captureIntoChosenFolder(const QTemporaryDir &dir, const QString &folder,
                                                           const QString &watched)
{
    m_window = new DlgObjectMainWindow;
    m_window->show();
    // One placeholder for each column, so that the run has a cell for every shot.
    const int columns = m_window->project()->columns();
    m_window->loadDroppedImages(writeImages(dir.filePath(QStringLiteral("placeholders")), columns), -1);
    auto *capture = qobject_cast<DockWidgetCapture *>(m_window->dock(DlgObjectMainWindow::DockCapture));
    capture->tableConnectButton()->click();
    // Declared outside the scope because the answerer that counts the questions is gone by the
    // time the number is checked.
    qsizetype questions = 0;
    {
        CaptureFolderAnswers answers(QStringLiteral("Choose Folder..."), folder);
        capture->startButton()->click();
        questions = answers.questions.size();
    }
    WzTurntableSequence *sequence = WzTurntableSequence::ofProject(m_window->project());
    // More or fewer than one question means that the folder was not asked for as expected; without
    // a sequence no run has begun. Either way there is no point in writing shots.
    if (questions != 1 || !sequence)
        return nullptr;
    sequence->setFileCheckInterval(quickFileCheckMs);
    // The number is padded to four digits, so shot 7 becomes DSC_0007.JPG and the names sort in
    // the order of the columns. The content depends on the shot, which lets a test recognise a
    // column's picture by its bytes.
    for (int shot = 0; shot < columns; ++shot)
        writeWholeFile(QDir(watched).filePath(QStringLiteral("DSC_%1.JPG").arg(shot, 4, 10, QLatin1Char('0'))),
                       noisyJpeg(shot));
    // A bound on a run that never ends, not on its speed: a busy machine files the shots late.
    if (!QTest::qWaitFor([capture] { return capture->statusLabel()->text() == QLatin1String("Finished"); }, 60000))
        return nullptr;
    return capture;
}

// An unsaved project captured into a folder chosen for it and then saved: after File > New the
// dock shows no run, the new project is asked for its folder again, and the question about
// overwriting the saved project's images, answered with Return, starts nothing.
void TestMainWindow::newProjectAsksForItsCaptureFolderAgain()
{
    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("capsE"));
    const QString watched = dir.filePath(QStringLiteral("watched"));
    QVERIFY(QDir().mkpath(chosen) && QDir().mkpath(watched) && QDir().mkpath(dir.filePath(QStringLiteral("projX"))));
    useWatchedFolderWithoutCamera();
    QSettings settings;
    settings.setValue(QStringLiteral("capture/watchedfolder"), watched);
    settings.setValue(QStringLiteral("capture/renamefiles"), true);
    // The name depends on the column only. A second project captured into the same folder would
    // therefore produce the same file names, which is what brings up the question about
    // overwriting.
    settings.setValue(QStringLiteral("capture/renamepattern"), QStringLiteral("'image_' + column + '.jpg'"));
    DockWidgetCapture *capture = captureIntoChosenFolder(dir, chosen, watched);
    QVERIFY(capture);
    const int columns = m_window->project()->columns();
    QCOMPARE(capture->view()->progressText(), QStringLiteral("100.0 %"));
    const QString projectFile = dir.filePath(QStringLiteral("projX/projX.rtvx"));
    m_host->saveNames = {projectFile};
    action(*m_window, "Main_SaveProjectAs")->trigger();
    QCOMPARE(m_window->project()->fileName(), projectFile);
    // The path and content of each saved image, kept to show at the end that the second Start has
    // changed none of them.
    QStringList savedFiles;
    QList<QByteArray> savedBytes;
    for (int column = 0; column < columns; ++column) {
        savedFiles << m_window->project()->image(column, 0, 0, 0)->absoluteFileName();
        savedBytes << fileBytes(savedFiles.last());
        QCOMPARE(savedBytes.last(), noisyJpeg(column));
    }

    action(*m_window, "Main_NewProject")->trigger();
    QVERIFY(m_window->project()->fileName().isEmpty());
    // The dock is the same object as before New; only what it shows has to return to the state
    // without a run.
    QCOMPARE(capture->statusLabel()->text(), QString());
    QCOMPARE(capture->view()->progressText(), QStringLiteral("0.0 %"));
    QCOMPARE(capture->targetCaption()->text(), QStringLiteral("Images go to the folder chosen at Start."));
    m_window->loadDroppedImages(writeImages(dir.filePath(QStringLiteral("others")), columns), -1);
    {
        // The same folder is chosen again. Start then asks twice: first for the folder, as the new
        // project is unsaved, and then about the images of the first project already in it.
        CaptureFolderAnswers answers(QStringLiteral("Choose Folder..."), chosen);
        capture->startButton()->click();
        QCOMPARE(answers.questions.size(), 2);
        QVERIFY2(answers.questions.at(0).startsWith(QStringLiteral("The project has not been saved yet")),
                 qPrintable(answers.questions.at(0)));
        QVERIFY2(answers.questions.at(1).startsWith(QStringLiteral("There are images in the folder")),
                 qPrintable(answers.questions.at(1)));
    }
    // A disabled Pause button shows that no run is going on.
    QVERIFY(!capture->pauseButton()->isEnabled());
    for (int column = 0; column < columns; ++column)
        QCOMPARE(fileBytes(savedFiles.at(column)), savedBytes.at(column));
}

void TestMainWindow::toolBarFollowsTheWidth()
{
    m_window = new DlgObjectMainWindow;
    m_window->show();
    // Keeps the threshold from shrinking to nothing; the narrow case below is derived from it.
    QVERIFY(m_window->labelWidthThreshold() > 590);
    // Reads the labels anew on each call, so that the same lambda serves before and after a
    // resize.
    const auto labelTexts = [this] {
        QStringList texts;
        for (const QLabel *label : m_window->sectionLabels())
            texts << label->text();
        return texts;
    };
    // Two wide cases: 1700 pixels give icons of 50, 1200 give icons of 40, and both keep the
    // labels. Only below the threshold do the labels go empty.
    m_window->resize(1700, 800);
    QCOMPARE(m_window->toolBar()->iconSize(), QSize(50, 50));
    QCOMPARE(labelTexts(), QStringList({QStringLiteral("Input:"), QStringLiteral("Edit:"), QStringLiteral("View:"),
                                        QStringLiteral("Tools:")}));
    m_window->resize(1200, 800);
    QCOMPARE(m_window->toolBar()->iconSize(), QSize(40, 40));
    QCOMPARE(labelTexts(), QStringList({QStringLiteral("Input:"), QStringLiteral("Edit:"), QStringLiteral("View:"),
                                        QStringLiteral("Tools:")}));
    // Docks take room of their own: only the bare window is that narrow.
    for (int which = 0; which < DlgObjectMainWindow::DockCount; ++which) {
        // dock() returns null for a dock that has not been opened, so only existing ones are
        // hidden.
        if (WzDockWidget *dock = m_window->dock(DlgObjectMainWindow::Dock(which)))
            dock->hide();
    }
    // Lets the layout take in the hidden docks. Their minimum widths would otherwise still keep
    // the window from shrinking.
    QCoreApplication::processEvents();
    m_window->resize(m_window->labelWidthThreshold() - 1, 800);
    // Shows that the window really took the width, one pixel below the threshold. If a minimum
    // size had held it wider, the label check would say nothing about the threshold.
    QCOMPARE(m_window->width(), m_window->labelWidthThreshold() - 1);
    QCOMPARE(labelTexts(),
             QStringList({QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral("")}));
}

void TestMainWindow::oneWebServerForAllWindows()
{
    // Read while a window is constructed, so it comes first; the server dialog then exists without
    // any command.
    QSettings().setValue("webserver/startonload", true);
    m_window = new DlgObjectMainWindow;
    QPointer<WzWebServerDialog> server = WzWebServerDialog::instance;
    QVERIFY(server);
    QVERIFY(server->plainServer()->serverAddress().isLoopback());
    DlgObjectMainWindow second;
    QCOMPARE(WzWebServerDialog::instance, server);

    // The command shows the window that exists and registers nothing new.
    const QStringList served = server->plainServer()->items().keys();
    // Triggered in the second window on purpose: the command has to reach the one server that the
    // first window started.
    action(second, "Main_WebServer")->trigger();
    QVERIFY(server->isVisible());
    QCOMPARE(server->plainServer()->items().keys(), served);
    // Deleted by hand so that the next command finds no server and has to create one. The same is
    // done before each further round.
    delete server.data();

    // Without one, the command creates it and serves what the project's exports wrote: never the
    // folder around them, here the home folder the project is saved in, and before an export
    // nothing, the window's log saying why.
    QTemporaryDir dir;
    m_window->loadDroppedImages(writeImages(dir.path(), m_window->project()->columns()), -1);
    auto *outputDock = qobject_cast<DockWidgetOutput *>(m_window->dock(DlgObjectMainWindow::DockOutput));
    QVERIFY(outputDock);
    outputDock->webAction()->trigger();
    // The project file lies directly in the home folder, so the folder around the output holds
    // private files too. The text file written below stands for them.
    m_host->saveNames = {QDir::home().filePath(QStringLiteral("at-home.rtvx"))};
    QVERIFY(m_window->saveFile());
    QDir::home().mkpath(QStringLiteral("Documents"));
    QFile privateFile(QDir::home().filePath(QStringLiteral("Documents/private.txt")));
    QVERIFY(privateFile.open(QIODevice::WriteOnly) && privateFile.write("private") == 7);
    privateFile.close();
    action(*m_window, "Main_WebServer")->trigger();
    server = WzWebServerDialog::instance;
    QVERIFY(server && server->isVisible());
    QVERIFY(server->plainServer()->items().isEmpty());
    QVERIFY2(server->logText().contains(QStringLiteral("Not served: The output")), qPrintable(server->logText()));
    delete server.data();

    QSettings().setValue(QStringLiteral("output/openaftercreate"), false);
    {
        ModalAnswerer answerer;
        QVERIFY2(outputDock->generateCurrentOutput(QString(), false), qPrintable(answerer.texts.join(u'\n')));
    }
    action(*m_window, "Main_WebServer")->trigger();
    server = WzWebServerDialog::instance;
    QVERIFY(server && server->isVisible());
    const QMap<QString, WzHttpServer::Item> items = server->plainServer()->items();
    QCOMPARE(items.size(), 1);
    const RtvConfigObjectOutputItem *output = m_window->project()->config()->output()->outputs().first();
    // The folder of the expanded output file name is the only one expected to be served. Its
    // canonical form is compared, since the home path may contain symbolic links.
    const QString written = QFileInfo(m_window->project()->expandFilename(output->filename(), true)).absolutePath();
    QCOMPARE(items.first().location, QFileInfo(written).canonicalFilePath());
    const QUrl page = server->itemUrl(items.firstKey(), QStringLiteral("index.html"));
    // The served page is fetched first, to show that the server answers at all; a refusal below
    // then means something.
    QCOMPARE(rawExchange(quint16(page.port()), getRequest(page.path(QUrl::FullyEncoded).toUtf8())).status, 200);
    const QUrl reach = server->itemUrl(items.firstKey(), QStringLiteral("../Documents/private.txt"));
    // The path climbs out of the served folder towards the text file in Documents.
    const RawResponse answer = rawExchange(quint16(reach.port()), getRequest(reach.path(QUrl::FullyEncoded).toUtf8()));
    // Either refusal will do, forbidden or not found, as long as the file's content does not come
    // back.
    QVERIFY(answer.status == 403 || answer.status == 404);
    QVERIFY(!answer.body.contains("private"));
    delete server.data();
}

// Offscreen, as on a machine without a browser, nothing takes an address: every road to a web
// page says so and shows the address to open by hand.
void TestMainWindow::pagesWithoutABrowserShowTheirAddress_data()
{
    // A road is either an action name beginning with Main_, the F1 key, the dropping of a package,
    // or else the caption of a button in the welcome dialog. The test tells them apart in that
    // order.
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    // Looked for as a part of the address shown. The package row has only a slash, so beyond the
    // http prefix its exact address is left open.
    QTest::addColumn<QString>("address");
    // The manual's own address, which lasts when the program closes, not one of the preview server.
    QTest::newRow("online help") << "Main_Help"
                                 << "Online Help"
                                 << "The help page"
                                 << "https://www.tallowmere.com/doc/rotavista/beta/";
    QTest::newRow("online help by F1") << "F1"
                                       << "Online Help"
                                       << "The help page"
                                       << "https://www.tallowmere.com/doc/rotavista/beta/";
    QTest::newRow("welcome: documentation") << "Documentation"
                                            << "Online Help"
                                            << "The help page"
                                            << "https://www.tallowmere.com/doc/rotavista/beta/";
    QTest::newRow("welcome: getting started") << "Getting Started"
                                              << "Open Web Page"
                                              << "The page"
                                              << "https://www.tallowmere.com/tutorial/4/";
    QTest::newRow("package preview") << "drop a package"
                                     << "Open Package"
                                     << "The package"
                                     << "/";
}

void TestMainWindow::pagesWithoutABrowserShowTheirAddress()
{
    QFETCH(QString, road);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, address);
    m_window = new DlgObjectMainWindow;
    m_window->show();
    QTemporaryDir dir;
    // The help's own window says where the help is; its online manual is what is opened.
    QStringList helpWindows;
    // Handles the dialogs on the way to the message. The help window is noted by title and its
    // online button clicked; another dialog that reaches the callback is rejected, so that it
    // cannot block the test.
    ModalAnswerer answerer(QMessageBox::Ok, [&helpWindows](QDialog *dialog) {
        auto *help = qobject_cast<DlgHelp *>(dialog);
        if (!help) {
            dialog->reject();
            return;
        }
        helpWindows << help->windowTitle();
        // Clicked once the answer has returned: the box the click brings is answered in its turn.
        QTimer::singleShot(0, help, [help] { QTest::mouseClick(help->onlineButton(), Qt::LeftButton); });
    });
    // Declared here so that the dialog lives through the waiting below. It goes at the end of the
    // test, before cleanup() deletes the window it was created with, and so is not deleted twice.
    std::unique_ptr<DialogObjectWelcome> welcome;
    if (road.startsWith(QLatin1String("Main_"))) {
        action(*m_window, road.toLatin1().constData())->trigger();
    } else if (road == QLatin1String("F1")) {
        // The key works only in the active window, hence the wait before it is pressed.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        QTest::keyClick(m_window, Qt::Key_F1);
    } else if (road == QLatin1String("drop a package")) {
        const QString package = dir.filePath(QStringLiteral("page.wzpkg"));
        QFile file(package);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("PK") == 2);
        file.close();
        QVERIFY(dropFilesOn(m_window, {package}));
    } else {
        welcome = std::make_unique<DialogObjectWelcome>(m_window);
        welcome->show();
        for (QPushButton *button : welcome->findChildren<QPushButton *>()) {
            // Trimmed because a caption may be padded with spaces.
            if (button->text().trimmed() == road)
                button->click();
        }
    }
    // Waits, because the click in the help window is queued and its message comes only after the
    // triggering call has gone on.
    QTRY_COMPARE(answerer.texts.size(), 1);
    QCOMPARE(answerer.titles.first(), title);
    const QString shown = answerer.texts.first();
    QVERIFY2(shown.startsWith(text + QStringLiteral(" could not be opened: the system has no web browser set up")),
             qPrintable(shown));
    const QString shownAddress = shown.section(QLatin1Char('\n'), -1);
    // The address is the last line of the message. It has to be a web address, so that it can be
    // typed into a browser by hand.
    QVERIFY2(shownAddress.startsWith(QLatin1String("http")) && shownAddress.contains(address), qPrintable(shown));
    QVERIFY2(!shownAddress.contains(QLatin1String("/doc_redir/")), qPrintable(shown));
    // The three roads titled Online Help pass through the help window, exactly once each. The
    // other two must not open it.
    QCOMPARE(helpWindows, title == QLatin1String("Online Help") ? QStringList{QStringLiteral("Help")} : QStringList());
}

// The include after this line brings in the meta-object code of the test class. It is needed
// because a class with Q_OBJECT is defined in this source file and not in a header; without it the
// test does not link.
RTV_MAINWINDOW_TEST_MAIN(TestMainWindow)

#include "tst_mainwindow.moc"

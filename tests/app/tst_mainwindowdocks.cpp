/*
 * Tests the main window's docks, menus and status bar against the state kept in QSettings and
 * against the output files it generates. The settings are emptied before each test, so a test that
 * needs stored values writes them before it constructs the window, which it holds in m_window and
 * drives through named actions and docks. Tests of the output write a small project into a
 * temporary folder, open it, press the Generate button and then look at the folder or the status
 * bar. Helpers at the top turn the menu, the properties dock and the output folder into plain
 * values that can be compared, and others answer the modal dialogs that would otherwise block the
 * test.
 */
#include "app/mainwindow/dlgobjectmainwindow.h"
#include "docks/dockwidgethotspotlist.h"
#include "docks/dockwidgetoutput.h"
#include "docks/dockwidgetproperties.h"
#include "mainwindowfixture.h"
#include "outputskineditorfixture.h"
#include "panels/hotspotpropertieswidget.h"
#include "panels/wzmaskpanel.h"
#include "project/wzobjectprojectcontroller.h"
#include "support/modalanswerer.h"

#include <QDirIterator>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QUndoStack>

namespace {

// The arrangement entries of the menu with their shortcuts, up to the separator.
QStringList arrangementEntries(const DlgObjectMainWindow &window)
{
    // Text and shortcut are joined by one space, so "a1" with Alt+2 reads "a1 Alt+2". An entry
    // without a shortcut keeps the trailing space, as in "b9 ", and expected strings must contain
    // it.
    QStringList entries;
    for (const QAction *entry : window.arrangementsMenu()->actions()) {
        // Whatever follows the first separator is left out, so the size of the list is the number
        // of arrangements.
        if (entry->isSeparator())
            break;
        entries << entry->text() + QLatin1Char(' ') + entry->shortcut().toString();
    }
    return entries;
}

// Answers the next text or item input dialog with text.
std::function<void(QDialog *)> answerInput(const QString &text)
{
    // The text is captured by value because the returned function runs after this call has ended,
    // when the dialog opens.
    return [text](QDialog *dialog) {
        auto *input = qobject_cast<QInputDialog *>(dialog);
        // A failed check returns from this lambda and not from the test function: the test is
        // marked as failed, but the code after the trigger still runs.
        QVERIFY(input);
        input->setTextValue(text);
        input->accept();
    };
}

// Creates an element the way the window's user does; returns it.
using ElementCreator = std::function<WzObjectElementSPtr(DlgObjectMainWindow &)>;

// The element the properties dock shows and edits: the hotspot or mask polygon of its panel.
WzObjectElementSPtr shownElement(const DlgObjectMainWindow &window)
{
    // The current panel decides which widget is asked, so an element left in a panel that is not
    // in front does not count as shown. Any other panel gives a null pointer, which the tests read
    // as "nothing chosen".
    auto *dock = qobject_cast<DockWidgetProperties *>(window.dock(DlgObjectMainWindow::DockProperties));
    switch (dock->currentPanel()) {
    case PanelHotspot:
        return qobject_cast<HotspotPropertiesWidget *>(dock->panel(PanelHotspot))->element();
    case PanelMasks:
        return qobject_cast<MaskPropertiesWidget *>(dock->panel(PanelMasks))->activeMaskPoly();
    default:
        return WzObjectElementSPtr();
    }
}

// A project of three photographs with one HTML5 output using the built-in control bar skin.
QString writeSkinnedProject(const QString &folder)
{
    // The three images fill the grid declared below: 3 columns x 1 row x 1 state x 1 animation.
    // For column 2 the loop writes the order id 2,0,0,0 and the file name img_02.png, as %1 is
    // replaced in both places.
    writeImages(folder, 3);
    const QString file = QDir(folder).filePath(QStringLiteral("object.rtvx"));
    QFile project(file);
    if (!project.open(QIODevice::WriteOnly))
        return {};
    QString images;
    for (int column = 0; column < 3; ++column)
        images +=
            QStringLiteral("<image><orderid>%1,0,0,0</orderid><filename>img_0%1.png</filename></image>").arg(column);
    // The output paths are relative, and the tests look for the page beside the project file, in
    // output/index.html under the folder passed in.
    project.write(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rotavistaconfig version=\"4.0beta\">"
                       "<object><input><images>%1</images><columns>3</columns><rows>1</rows><states>1</states>"
                       "<animations>1</animations></input><output><htmlcss><filename>output/object.xml</filename>"
                       "<leveltileenabled>0</leveltileenabled><skinfile>rotavista_controlbar</skinfile>"
                       "<html><filename>output/index.html</filename></html></htmlcss></output></object>"
                       "</rotavistaconfig>\n")
            .arg(images)
            .toUtf8());
    // The local QFile is destroyed on return, which flushes and closes it, so the caller can open
    // or rewrite the project at once. An empty string is returned instead when the file could not
    // be created.
    return file;
}

// The page and the file lists of an output by their relative path, without what changes from
// run to run: cache busters and creation dates.
QMap<QString, QByteArray> outputTexts(const QString &folder)
{
    // Two runs at different moments differ in these places even when the output is the same. A
    // reference such as page.js?ts=123 is reduced to page.js, and a creationdate entry is removed
    // with its value.
    static const QRegularExpression changing(QStringLiteral("\\?ts=\\d+|\"creationdate\": \"[^\"]*\""));
    QMap<QString, QByteArray> texts;
    // The filter takes in pages and JSON files at any depth; images, scripts and other output are
    // not compared.
    QDirIterator it(folder, {QStringLiteral("*.html"), QStringLiteral("*.json")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        // The key is the path below the folder, so the same file in two output folders gets the
        // same key. A file that cannot be opened has no entry and shows up as a difference in the
        // keys.
        if (file.open(QIODevice::ReadOnly))
            texts.insert(QDir(folder).relativeFilePath(file.fileName()),
                         QString::fromUtf8(file.readAll()).remove(changing).toUtf8());
    }
    return texts;
}

// Puts an arrangement name straight into the settings without going through the save dialog. The
// value is a filler and no real window state, so such an entry serves for checks of names, order
// and shortcuts, not for restoring docks.
void storeArrangement(const QString &name)
{
    QSettings().setValue(QStringLiteral("mainwindow/savedWindowStates/") + name, QByteArray("x"));
}

} // namespace

// Lets a QVariant hold the type, which addColumn and QFETCH need for the "create" column. The
// macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(ElementCreator)

class TestMainWindowDocks : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before and cleanup after each test function, and for a data driven one
    // around each of its rows.
    void init();
    void cleanup();
    void firstShowAppliesTheStandardArrangement();
    void layoutSurvivesTheNextWindow();
    // Qt Test finds the rows of a test by name: the function with the suffix _data runs first and
    // fills the table that the one without it fetches from.
    void windowFitsTheScreen_data();
    void windowFitsTheScreen();
    void panelActionFollowsItsDock();
    void openedTabHasItsIcon();
    void savingArrangements();
    void arrangementShortcuts();
    void hideAndShowPanels();
    void propertiesShowTheLiveElement_data();
    void propertiesShowTheLiveElement();
    void windowAndBatchExportAgree();
    void photographsDroppedFromAHiddenFolderArePublished();
    void statusBarForgetsTheProjectBefore_data();
    void statusBarForgetsTheProjectBefore();
    void generateRefusesACropThatShowsNothing_data();
    void generateRefusesACropThatShowsNothing();

private:
    // Becomes null by itself when the window is destroyed elsewhere, so cleanup never deletes it a
    // second time.
    QPointer<DlgObjectMainWindow> m_window;
};

// With the settings emptied, every test and every data row begins as a first start, whatever the
// one before has stored when its window closed.
void TestMainWindowDocks::init()
{
    QSettings().clear();
    installRecordingHost();
}

// A failed check leaves the test function early, so the window is deleted here and not at the end
// of each test. Deleting a null pointer does nothing, which covers tests that failed before
// creating one.
void TestMainWindowDocks::cleanup()
{
    delete m_window.data();
}

void TestMainWindowDocks::firstShowAppliesTheStandardArrangement()
{
    m_window = new DlgObjectMainWindow;
    // Opened before the first show on purpose: the standard arrangement applied by show() has to
    // close it again, which the check for an invisible history dock proves.
    m_window->openHistory();
    m_window->show();
    WzDockWidget *properties = m_window->dock(DlgObjectMainWindow::DockProperties);
    QCOMPARE(m_window->dockWidgetArea(properties), Qt::LeftDockWidgetArea);
    QVERIFY(properties->isVisible());
    QVERIFY(!properties->isFloating());
    QVERIFY(!m_window->dock(DlgObjectMainWindow::DockHistory)->isVisible());
    // The properties dock shares its tabs with the overview: raising it again takes a turn of
    // the event loop.
    QTRY_VERIFY(action(*m_window, "Main_Properties")->isChecked());
    QVERIFY(!action(*m_window, "Main_History")->isChecked());
}

// The capture dock, hidden among the tabs of the first arrangement and opened from its tool bar
// button in a fresh home folder, shows its icon on its tab as the others do.
void TestMainWindowDocks::openedTabHasItsIcon()
{
    m_window = new DlgObjectMainWindow;
    m_window->show();
    // The tab bars are examined once the window is really on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    action(*m_window, "Main_Capture")->trigger();
    QVERIFY(m_window->dock(DlgObjectMainWindow::DockCapture)->isVisible());
    QStringList tabs;
    // QMainWindow makes the tab bars of tabbed docks its own direct children. Searching deeper
    // would also find tab bars inside the docks' contents, which need not have icons.
    for (const QTabBar *bar : m_window->findChildren<QTabBar *>(QString(), Qt::FindDirectChildrenOnly)) {
        for (int i = 0; i < bar->count(); ++i) {
            tabs << bar->tabText(i);
            QVERIFY2(!bar->tabIcon(i).isNull(), qPrintable(bar->tabText(i)));
        }
    }
    // Without this check the loop above would pass on a window that has no dock tabs at all.
    QVERIFY2(tabs.contains(QStringLiteral("Capture")), qPrintable(tabs.join(u',')));
}

// Takes a layout through the settings: the first window is arranged and closed, which stores it,
// and a second one must come up the same. The stored keys are checked in between, so a failure
// tells whether writing or reading went wrong.
void TestMainWindowDocks::layoutSurvivesTheNextWindow()
{
    // The capture dock stays closed: its stored place must survive untouched.
    QSettings().setValue("dockwidgets/capture/isvisible", false);
    // Left is a value the test chose itself, so finding it again after closing shows that the
    // entry of a closed dock was not overwritten.
    QSettings().setValue("dockwidgets/capture/dockarea", QStringLiteral("left"));
    m_window = new DlgObjectMainWindow;
    m_window->show();
    m_window->openHistory();
    WzDockWidget *history = m_window->dock(DlgObjectMainWindow::DockHistory);
    m_window->addDockWidget(Qt::RightDockWidgetArea, history);
    // A first start shows the window maximised, so it has to leave that state before a geometry of
    // its own can take hold.
    m_window->showNormal();
    m_window->setGeometry(120, 80, 1200, 700);
    // Lets pending move, resize and layout events arrive before close() records the position and
    // the docks.
    QCoreApplication::processEvents();
    QVERIFY(m_window->close());

    QSettings settings;
    QCOMPARE(settings.value("dockwidgets/history/isvisible").toBool(), true);
    QCOMPARE(settings.value("dockwidgets/history/dockarea").toString(), QStringLiteral("right"));
    QCOMPARE(settings.value("dockwidgets/properties/dockarea").toString(), QStringLiteral("left"));
    // Docks never opened keep what they had.
    QCOMPARE(settings.value("dockwidgets/capture/dockarea").toString(), QStringLiteral("left"));
    QCOMPARE(settings.value("dockwidgets/viewersettings/isvisible").toBool(), true);

    m_window = new DlgObjectMainWindow;
    history = m_window->dock(DlgObjectMainWindow::DockHistory);
    QVERIFY(history);
    m_window->show();
    QVERIFY(!m_window->isMaximized());
    // Position and size have to match to the pixel, and the maximised flag of the first start must
    // not have stuck.
    QCOMPARE(m_window->geometry(), QRect(120, 80, 1200, 700));
    QCOMPARE(m_window->dockWidgetArea(history), Qt::RightDockWidgetArea);
    QVERIFY(history->isVisible());
}

void TestMainWindowDocks::windowFitsTheScreen_data()
{
    // Stored position, size and maximised flag (invalid: none stored); then how the window
    // shows and the place it has when not maximised.
    QTest::addColumn<QVariant>("position");
    QTest::addColumn<QVariant>("size");
    QTest::addColumn<QVariant>("maximized");
    QTest::addColumn<bool>("shownMaximized");
    QTest::addColumn<QRect>("normal");
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // An invalid QVariant stands for a key that is not written at all, which differs from a stored
    // zero or false.
    const QVariant none;
    // With nothing stored the window is maximised, and its normal place is derived from the
    // screen: on 1920 x 1080 available pixels it would be 50,5 with a size of 1820 x 980.
    QTest::newRow("first start") << none << none << none << true
                                 << QRect(50, 5, screen.width() - 100, screen.height() - 100);
    QTest::newRow("closed where it was") << QVariant(QPoint(120, 80)) << QVariant(QSize(1200, 700)) << QVariant(false)
                                         << false << QRect(120, 80, 1200, 700);
    QTest::newRow("closed maximised") << QVariant(QPoint(120, 80)) << QVariant(QSize(1200, 700)) << QVariant(true)
                                      << true << QRect(120, 80, 1200, 700);
    // An empty rectangle: moved, and shrunk where it must, to lie on the screen with its frame.
    QTest::newRow("from a larger screen")
        << QVariant(QPoint(400, 300)) << QVariant(QSize(2400, 1600)) << none << false << QRect();
    // The top left corner is on the screen, 50 pixels from its far edges, but a window of 1200 x
    // 700 would reach well beyond them, so it has to be moved.
    QTest::newRow("near the far corner") << QVariant(QPoint(screen.right() - 50, screen.bottom() - 50))
                                         << QVariant(QSize(1200, 700)) << none << false << QRect();
    // The stored size is kept while the position falls back to 50,5, the same corner as on a first
    // start.
    QTest::newRow("position off every screen")
        << QVariant(QPoint(-5000, -5000)) << QVariant(QSize(1200, 700)) << none << false << QRect(50, 5, 1200, 700);
}

void TestMainWindowDocks::windowFitsTheScreen()
{
    QFETCH(QVariant, position);
    QFETCH(QVariant, size);
    QFETCH(QVariant, maximized);
    QFETCH(bool, shownMaximized);
    QFETCH(QRect, normal);
    QSettings settings;
    // Runs before the window is constructed, so that it finds the values. A row's missing values
    // are skipped, and as init emptied the settings those keys do not exist.
    for (const auto &[key, value] : {std::pair{"mainwindow/posv4", position}, std::pair{"mainwindow/sizev4", size},
                                     std::pair{"mainwindow/maximizedv4", maximized}}) {
        if (value.isValid())
            settings.setValue(QLatin1String(key), value);
    }
    m_window = new DlgObjectMainWindow;
    m_window->show();
    QCOMPARE(m_window->isMaximized(), shownMaximized);
    const QRect available = m_window->screen()->availableGeometry();
    // The frame counts as well: a title bar beyond the edge would fail here even if the contents
    // fitted.
    QVERIFY(available.contains(m_window->frameGeometry()));
    const QRect shown = m_window->normalGeometry();
    // For these rows the exact place depends on the screen, so each dimension is judged alone: it
    // keeps the stored length, or the frame fills the available one. A stored width of 2400 on a
    // screen 1920 wide therefore requires a frame 1920 wide.
    if (normal.isEmpty()) {
        const QSize stored = size.toSize();
        QVERIFY(shown.width() == stored.width() || m_window->frameGeometry().width() == available.width());
        QVERIFY(shown.height() == stored.height() || m_window->frameGeometry().height() == available.height());
    } else {
        QCOMPARE(shown, normal);
    }

    // Closing keeps the place it would have when not maximised, and whether it was.
    QVERIFY(m_window->close());
    // The settings object was created before the window, yet it sees what closing wrote, because
    // QSettings objects for the same store share their values within a process.
    QCOMPARE(settings.value("mainwindow/posv4").toPoint(), shown.topLeft());
    QCOMPARE(settings.value("mainwindow/sizev4").toSize(), shown.size());
    QCOMPARE(settings.value("mainwindow/maximizedv4").toBool(), shownMaximized);
}

void TestMainWindowDocks::panelActionFollowsItsDock()
{
    m_window = new DlgObjectMainWindow;
    m_window->show();
    QAction *historyAction = action(*m_window, "Main_History");
    historyAction->trigger();
    WzDockWidget *history = m_window->dock(DlgObjectMainWindow::DockHistory);
    QVERIFY(history && history->isVisible());
    QVERIFY(historyAction->isChecked());

    // Closed from the dock's own side and not through the action, which has to lose its check mark
    // all the same.
    history->close();
    QVERIFY(!historyAction->isChecked());
    historyAction->trigger();
    // Opening again must show the same dock object and not build a second one.
    QCOMPARE(m_window->dock(DlgObjectMainWindow::DockHistory), history);
    QVERIFY(history->isVisible());
    // Triggering the action while the dock is visible closes it, so the one action works both
    // ways.
    historyAction->trigger();
    QVERIFY(!history->isVisible());
}

void TestMainWindowDocks::savingArrangements()
{
    // Keeps the capture dock closed, so that the saved map of open docks has a false entry to
    // check beside the true one of the history dock.
    QSettings().setValue("dockwidgets/capture/isvisible", false);
    m_window = new DlgObjectMainWindow;
    m_window->show();
    m_window->openHistory();
    // Read from the action and not written out, so the expected entry for "Standard" follows
    // whatever shortcut the action has.
    const QString standard = action(*m_window, "Main_WindowStateStandard")->shortcut().toString();

    {
        ModalAnswerer answerer(QMessageBox::Ok, answerInput(QStringLiteral("My Setup #2!")));
        action(*m_window, "Main_WindowStateSave")->trigger();
    }
    // The name is reduced before it is stored: "My Setup #2!" loses the # and the ! and becomes
    // "My Setup 2", in the menu and in the settings keys alike.
    QCOMPARE(arrangementEntries(*m_window),
             QStringList({QStringLiteral("Standard ") + standard, QStringLiteral("My Setup 2 Alt+2")}));
    QSettings settings;
    QVERIFY(!settings.value("mainwindow/savedWindowStates/My Setup 2").toByteArray().isEmpty());
    QCOMPARE(settings.value("mainwindow/savedWidgetsOpen/My Setup 2").toMap().value(QStringLiteral("history")).toBool(),
             true);
    QCOMPARE(settings.value("mainwindow/savedWidgetsOpen/My Setup 2").toMap().value(QStringLiteral("capture")).toBool(),
             false);

    // Saving again overwrites without a second entry; "Standard" is refused.
    {
        ModalAnswerer answerer(QMessageBox::Ok, answerInput(QStringLiteral("My Setup 2")));
        action(*m_window, "Main_WindowStateSave")->trigger();
    }
    {
        ModalAnswerer answerer(QMessageBox::Ok, answerInput(QStringLiteral("Standard")));
        action(*m_window, "Main_WindowStateSave")->trigger();
        QCOMPARE(answerer.texts,
                 QStringList{QStringLiteral("You cannot overwrite the 'Standard' window arrangement!")});
    }
    // Still "Standard" and "My Setup 2": neither the repeated save nor the refused one added an
    // entry.
    QCOMPARE(arrangementEntries(*m_window).size(), 2);

    // Choosing it brings back the docks as they were saved.
    WzDockWidget *history = m_window->dock(DlgObjectMainWindow::DockHistory);
    history->close();
    // The list of arrangement actions begins with the saved one and does not hold "Standard"
    // first: this trigger reopens the history dock, while the standard arrangement triggered next
    // closes it.
    m_window->arrangementActions().first()->trigger();
    QVERIFY(history->isVisible());
    action(*m_window, "Main_WindowStateStandard")->trigger();
    QVERIFY(!history->isVisible());
}

void TestMainWindowDocks::arrangementShortcuts()
{
    // Stored before the window is created, in the order in which the menu is expected to list
    // them.
    for (const char *name : {"a1", "a2", "a3", "a4", "a5", "a6", "a7", "__wzsw_tmp"})
        storeArrangement(QLatin1String(name));
    m_window = new DlgObjectMainWindow;
    QStringList entries = arrangementEntries(*m_window);
    // "Standard" and a1 to a7 make eight; __wzsw_tmp is stored too but must not appear. The entry
    // at index n has the shortcut Alt+(n+1), so a7 at index 7 has Alt+8.
    QCOMPARE(entries.size(), 8);
    QCOMPARE(entries.at(1), QStringLiteral("a1 Alt+2"));
    QCOMPARE(entries.at(7), QStringLiteral("a7 Alt+8"));

    for (const char *name : {"b8", "b9"}) {
        ModalAnswerer answerer(QMessageBox::Ok, answerInput(QLatin1String(name)));
        action(*m_window, "Main_WindowStateSave")->trigger();
    }
    entries = arrangementEntries(*m_window);
    // The shortcuts end at Alt+9. b8 at index 8 gets the last one, and b9 at index 9 is listed
    // without any, hence the trailing space.
    QCOMPARE(entries.mid(8), QStringList({QStringLiteral("b8 Alt+9"), QStringLiteral("b9 ")}));

    // Deleting one renumbers from the top; the temporary one is never offered.
    QStringList offered;
    {
        ModalAnswerer answerer(QMessageBox::Ok, [&offered](QDialog *dialog) {
            auto *input = qobject_cast<QInputDialog *>(dialog);
            // The offered names are copied out while the dialog exists, as it is out of reach once
            // the trigger has returned.
            offered = input->comboBoxItems();
            input->setTextValue(QStringLiteral("a1"));
            input->accept();
        });
        action(*m_window, "Main_WindowStateDelete")->trigger();
    }
    QVERIFY(!offered.contains(QStringLiteral("__wzsw_tmp")));
    // The seven stored names and the two saved ones; with "Standard" or the temporary arrangement
    // among them there would be more.
    QCOMPARE(offered.size(), 9);
    QVERIFY(!QSettings().contains("mainwindow/savedWindowStates/a1"));
    entries = arrangementEntries(*m_window);
    QCOMPARE(entries.size(), 9);
    QCOMPARE(entries.at(0), QStringLiteral("Standard Alt+1"));
    QCOMPARE(entries.at(1), QStringLiteral("a2 Alt+2"));
    // The nine remaining entries have a shortcut each: b9 moved up from index 9 to 8 when a1 went,
    // and so gained Alt+9.
    QCOMPARE(entries.at(8), QStringLiteral("b9 Alt+9"));
}

void TestMainWindowDocks::hideAndShowPanels()
{
    m_window = new DlgObjectMainWindow;
    m_window->show();
    m_window->openHistory();
    WzDockWidget *history = m_window->dock(DlgObjectMainWindow::DockHistory);
    WzDockWidget *properties = m_window->dock(DlgObjectMainWindow::DockProperties);
    // Moved away from where it opened, so that showing the panels again is tested for the place of
    // a dock and not just its visibility.
    m_window->addDockWidget(Qt::RightDockWidgetArea, history);
    QAction *toggle = action(*m_window, "Main_HidePanels");

    toggle->trigger();
    QVERIFY(!history->isVisible());
    QVERIFY(!properties->isVisible());
    QCOMPARE(toggle->text(), QStringLiteral("Show Panels"));
    QVERIFY(m_window->panelsHidden());

    toggle->trigger();
    QVERIFY(history->isVisible());
    QVERIFY(properties->isVisible());
    QCOMPARE(m_window->dockWidgetArea(history), Qt::RightDockWidgetArea);
    QCOMPARE(toggle->text(), QStringLiteral("Hide Panels"));

    // A panel brought back by hand ends the hidden state, and the action says so.
    toggle->trigger();
    // While the panels are hidden, the history dock's own action opens it. The window then has to
    // leave the hidden state, or the next use of the toggle would try to show panels instead of
    // hiding them.
    action(*m_window, "Main_History")->trigger();
    QVERIFY(!m_window->panelsHidden());
    QCOMPARE(toggle->text(), QStringLiteral("Hide Panels"));

    // Only the temporary arrangement is stored: nothing to delete, no dialog.
    ModalAnswerer answerer;
    action(*m_window, "Main_WindowStateDelete")->trigger();
    QCOMPARE(answerer.dialogs, 0);
    // The settings were empty at the start and nothing was saved by name here, so this key comes
    // from hiding the panels.
    QVERIFY(QSettings().contains("mainwindow/savedWindowStates/__wzsw_tmp"));
}

void TestMainWindowDocks::propertiesShowTheLiveElement_data()
{
    QTest::addColumn<ElementCreator>("create");
    QTest::addColumn<QString>("title");
    // Takes the getter of a button, so both hotspot rows share one creator: it clicks that button
    // in the list dock and returns the project's last element, relying on new elements being added
    // at the end.
    const auto listButton = [](QPushButton *(DockWidgetHotspotList::*button)() const) {
        return ElementCreator([button](DlgObjectMainWindow &window) {
            auto *list = qobject_cast<DockWidgetHotspotList *>(window.dock(DlgObjectMainWindow::DockHotspotList));
            (list->*button)()->click();
            return window.project()->elements().last();
        });
    };
    QTest::newRow("point hotspot") << listButton(&DockWidgetHotspotList::pointButton) << " - Point Hotspot";
    QTest::newRow("polygon hotspot") << listButton(&DockWidgetHotspotList::polygonButton) << " - Polygon Hotspot";
    // As the viewer's mask tool does when a polygon is closed.
    QTest::newRow("mask polygon") << ElementCreator([](DlgObjectMainWindow &window) {
        auto mask = QSharedPointer<WzObjectElementMaskPoly>::create();
        mask->polygon = QPolygon({QPoint(0, 0), QPoint(10, 0), QPoint(0, 10)});
        window.controller()->slotCreateObjectElement(QStringLiteral("Create Mask Polygon"), mask);
        // Creating the mask through the controller does not go through a button, so the creator
        // itself makes it the active element, which the test expects to see in the dock straight
        // away.
        window.project()->setActiveObjectElement(mask);
        // Converted to the base pointer so that the lambda returns the type that ElementCreator
        // promises.
        return WzObjectElementSPtr(mask);
    }) << " - Masks";
}

void TestMainWindowDocks::propertiesShowTheLiveElement()
{
    QFETCH(ElementCreator, create);
    QFETCH(QString, title);
    m_window = new DlgObjectMainWindow;
    m_window->show();
    auto *properties = qobject_cast<DockWidgetProperties *>(m_window->dock(DlgObjectMainWindow::DockProperties));
    const WzObjectProjectSPtr project = m_window->project();
    QUndoStack *stack = m_window->controller()->undoStack();

    // This shared pointer keeps the element alive while undo takes it out of the project, so the
    // later comparisons are made with the same object.
    const WzObjectElementSPtr element = create(*m_window);
    QCOMPARE(shownElement(*m_window), element);
    QCOMPARE(properties->titleLabel()->text(), title);

    // Undone, the element is gone from the project and from the dock; redone, it is back but
    // not chosen.
    stack->undo();
    QVERIFY(!project->elements().contains(element));
    // Being gone from the project is not enough: a dock still holding the element would let the
    // user edit something that is no longer part of it.
    QVERIFY(!shownElement(*m_window));
    QVERIFY(!properties->titleLabel()->text().contains(QLatin1String("Hotspot")));
    stack->redo();
    QVERIFY(project->elements().contains(element));
    QVERIFY(!shownElement(*m_window));

    // The same for deleting it.
    project->setActiveObjectElement(element);
    QCOMPARE(shownElement(*m_window), element);
    m_window->controller()->slotDeleteObjectElement(QStringLiteral("Delete"), element);
    QVERIFY(!shownElement(*m_window));
    // Undoing the deletion puts the element back but does not choose it, just as redoing its
    // creation did not.
    stack->undo();
    QVERIFY(project->elements().contains(element));
    QVERIFY(!shownElement(*m_window));
    stack->redo();
    QVERIFY(!project->elements().contains(element));
    QVERIFY(!shownElement(*m_window));
    QVERIFY(!properties->titleLabel()->text().contains(QLatin1String("Hotspot")));
}

// "Generate Output" in the window and "rotavista -x" write the same page and file lists for
// one project; neither refers to a file that is not there.
void TestMainWindowDocks::windowAndBatchExportAgree()
{
    // Keeps the finished page from being opened after it is generated.
    QSettings().setValue(QStringLiteral("output/openaftercreate"), false);
    QTemporaryDir dir;
    // The same project is written twice, into folders of their own, so neither export can
    // overwrite or reuse the files of the other.
    const QString inWindow = writeSkinnedProject(dir.filePath(QStringLiteral("window")));
    const QString inBatch = writeSkinnedProject(dir.filePath(QStringLiteral("batch")));
    QVERIFY(!inWindow.isEmpty() && !inBatch.isEmpty());

    m_window = new DlgObjectMainWindow;
    m_window->show();
    QCOMPARE(m_window->openProjectFile(inWindow, false), 0);
    auto *dock = qobject_cast<DockWidgetOutput *>(m_window->dock(DlgObjectMainWindow::DockOutput));
    QVERIFY(dock);
    dock->show();
    // The button may become visible only after the dock has been laid out, so the check is
    // repeated while events are processed.
    QTRY_VERIFY(dock->generateButton()->isVisible());
    // The skin looked at in the editor first, as a user does: its animation preview has run Qt
    // Quick in the process since.
    DialogSkin2 *editor = clickEditSkin(dock);
    QVERIFY(editor);
    editor->action("SkinEditor_CloseWindow")->trigger();
    dock->generateButton()->click();
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("window/output/index.html"))));

    QProcess batch;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The batch process gets an empty home folder. The XDG variables are removed because they take
    // precedence over HOME and would lead it to the settings and caches of the user running the
    // test.
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        env.remove(QLatin1String(variable));
    batch.setProcessEnvironment(env);
    batch.start(QStringLiteral(RTV_EXECUTABLE), {QStringLiteral("-x"), inBatch});
    // The limit is in milliseconds, two minutes, instead of the 30 seconds that QProcess waits by
    // default.
    QVERIFY(batch.waitForFinished(120000));
    QCOMPARE(batch.exitCode(), 0);

    const QMap<QString, QByteArray> window = outputTexts(dir.filePath(QStringLiteral("window/output")));
    const QMap<QString, QByteArray> batchTexts = outputTexts(dir.filePath(QStringLiteral("batch/output")));
    // The keys of a QMap are sorted, so the order in which the folders were read does not matter.
    // A file that exists on one side only fails here, before the contents are compared.
    QCOMPARE(window.keys(), batchTexts.keys());
    for (auto it = window.cbegin(); it != window.cend(); ++it) {
        QCOMPARE(it.value(), batchTexts.value(it.key()));
        // These are links, sources and list entries with nothing in them. Both sides could agree
        // on such a mistake, so comparing them would not find it.
        for (const char *empty : {"href=\"\"", "src=\"\"", "[\"\"]"})
            QVERIFY2(!it.value().contains(empty), qPrintable(it.key() + QLatin1String(": ") + QLatin1String(empty)));
    }
}

// A received project may not publish hidden photographs; the user's own pick may: one dropped
// on the window from a hidden folder goes into the output.
void TestMainWindowDocks::photographsDroppedFromAHiddenFolderArePublished()
{
    QSettings().setValue(QStringLiteral("output/openaftercreate"), false);
    QTemporaryDir dir;
    const QString project = writeSkinnedProject(dir.filePath(QStringLiteral("project")));
    // A cell left for the photograph.
    QFile file(project);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The grid becomes 4 x 1 while three images are listed, which leaves one cell free.
    const QByteArray text = file.readAll().replace("<columns>3</columns>", "<columns>4</columns>");
    file.close();
    // Opening for writing truncates the file, and the length returned by write() is compared so
    // that a partly written project does not go unnoticed. The close after it flushes the text
    // before the window reads it.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
    file.close();
    // The leading dot is what makes the folder hidden on Unix systems.
    const QStringList hidden = writeImages(dir.filePath(QStringLiteral("project/.shots")), 1);
    m_window = new DlgObjectMainWindow;
    m_window->show();
    QCOMPARE(m_window->openProjectFile(project, false), 0);

    QVERIFY(dropFilesOn(m_window, {hidden.first()}));
    // Asks the window for its project on each call, so the retries below look at the current image
    // list and not at a copy taken before the drop was handled.
    const auto holdsIt = [this, &hidden] {
        const QList<WzObjectImageSPtr> images = m_window->project()->imageList();
        return std::any_of(images.cbegin(), images.cend(), [&hidden](const WzObjectImageSPtr &image) {
            return image->absoluteFileName() == hidden.first();
        });
    };
    QTRY_VERIFY(holdsIt());

    auto *dock = qobject_cast<DockWidgetOutput *>(m_window->dock(DlgObjectMainWindow::DockOutput));
    dock->show();
    QTRY_VERIFY(dock->generateButton()->isVisible());
    dock->generateButton()->click();
    // The folder is new, so a page in it can only come from this click: generating was not refused
    // because of the hidden folder.
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("project/output/index.html"))));
}

void TestMainWindowDocks::statusBarForgetsTheProjectBefore_data()
{
    QTest::addColumn<QString>("actionName");
    QTest::newRow("File > Open") << "Main_OpenProject";
    QTest::newRow("File > New") << "Main_NewProject";
}

// "Output created in ..." tells of the project that was generated: another project opened or a
// new one started does not keep it.
void TestMainWindowDocks::statusBarForgetsTheProjectBefore()
{
    QFETCH(QString, actionName);
    QSettings().setValue(QStringLiteral("output/openaftercreate"), false);
    QTemporaryDir dir;
    const QString first = writeSkinnedProject(dir.filePath(QStringLiteral("first")));
    const QString second = writeSkinnedProject(dir.filePath(QStringLiteral("second")));
    m_window = new DlgObjectMainWindow;
    m_window->show();
    QCOMPARE(m_window->openProjectFile(first, false), 0);
    auto *dock = qobject_cast<DockWidgetOutput *>(m_window->dock(DlgObjectMainWindow::DockOutput));
    QVERIFY(dock);
    dock->show();
    QTRY_VERIFY(dock->generateButton()->isVisible());
    dock->generateButton()->click();
    // The message has to be there first, or finding the status bar empty at the end would prove
    // nothing.
    QVERIFY2(m_window->statusBar()->currentMessage().startsWith(QStringLiteral("Output created in")),
             qPrintable(m_window->statusBar()->currentMessage()));
    // Generating must leave the project unmodified. The steps below hold no answer to a question
    // about saving changes.
    QVERIFY(!m_window->isWindowModified());

    {
        // Opening needs one step, choosing the second project in the file dialog; starting a new
        // project is given none.
        ModalSteps steps(actionName == QLatin1String("Main_OpenProject") ? QList<ModalSteps::Step>{chooseFile(second)}
                                                                         : QList<ModalSteps::Step>{});
        action(*m_window, qPrintable(actionName))->trigger();
        QVERIFY(steps.done());
    }
    // A new project has no file yet, so its name is empty. This also shows that the action really
    // replaced the project before the message is judged.
    QCOMPARE(m_window->projectFileName(), actionName == QLatin1String("Main_OpenProject") ? second : QString());
    QCOMPARE(m_window->statusBar()->currentMessage(), QString());
}

void TestMainWindowDocks::generateRefusesACropThatShowsNothing_data()
{
    QTest::addColumn<QByteArray>("processing");
    // Part of the expected message, with the number of photographs that the crop misses.
    QTest::addColumn<QString>("message");
    // The photographs are 32 x 24: below them, within them turned a quarter; beside them as
    // Rotate Images turns them; beside the one its offset moves.
    QTest::newRow("below the photographs")
        << QByteArray("<crop><enable>1</enable><xpos>0</xpos><ypos>26</ypos><width>10</width><height>4</height></crop>")
        << "lies wholly beside 3 images";
    // The counterpart of the row above. There rows 26 to 29 lie below a height of 24, though a
    // quarter turn would make it 32. Here the turn leaves a width of 24, so columns 26 to 29 miss,
    // though they lie within the unturned width of 32.
    QTest::newRow("beside the photographs turned")
        << QByteArray("<crop><enable>1</enable><xpos>26</xpos><ypos>0</ypos><width>4</width><height>10</height>"
                      "<orientation>270</orientation></crop>")
        << "lies wholly beside 3 images";
    // The offset moves the image in column 2 down by 40, past the crop's rows 0 to 9. The other
    // two stay where they are and are still hit, so one image is counted.
    QTest::newRow("beside one moved by its offset")
        << QByteArray("<crop><enable>1</enable><xpos>0</xpos><ypos>0</ypos><width>10</width><height>10</height></crop>"
                      "<transform><enable>1</enable><individualtransform><row>0</row><column>2</column><state>0</state>"
                      "<offx>0</offx><offy>40</offy></individualtransform></transform>")
        << "lies wholly beside 1 image as it is exported";
}

// Generate on a crop that leaves nothing of some photographs as they are exported: the window
// names them, writes no page and says no "Output created".
void TestMainWindowDocks::generateRefusesACropThatShowsNothing()
{
    QFETCH(QByteArray, processing);
    QFETCH(QString, message);
    QSettings().setValue(QStringLiteral("output/openaftercreate"), false);
    QTemporaryDir dir;
    const QString project = writeSkinnedProject(dir.filePath(QStringLiteral("project")));
    QFile file(project);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The opening tag <output> occurs once in the project text, so the section is inserted once,
    // between the input and the output.
    const QByteArray text =
        file.readAll().replace("<output>", "<imageprocessing>" + processing + "</imageprocessing><output>");
    file.close();
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
    file.close();
    m_window = new DlgObjectMainWindow;
    m_window->show();
    QCOMPARE(m_window->openProjectFile(project, false), 0);
    auto *dock = qobject_cast<DockWidgetOutput *>(m_window->dock(DlgObjectMainWindow::DockOutput));
    dock->show();
    QTRY_VERIFY(dock->generateButton()->isVisible());
    // Has to exist before the click, since the message box it answers is opened as a result of it.
    ModalAnswerer answerer;
    QTest::mouseClick(dock->generateButton(), Qt::LeftButton);
    QTRY_VERIFY(!answerer.texts.isEmpty());
    const QString said = answerer.texts.join(u'\n');
    // img_02.png is missed in all three rows: in the first two along with the others, in the third
    // alone. One check of the name therefore fits each row.
    QVERIFY2(said.contains(message) && said.contains(QStringLiteral("img_02.png")), qPrintable(said));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("project/output/index.html"))));
    QVERIFY2(!m_window->statusBar()->currentMessage().startsWith(QStringLiteral("Output created")),
             qPrintable(m_window->statusBar()->currentMessage()));
}

// The moc file is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
RTV_MAINWINDOW_TEST_MAIN(TestMainWindowDocks)

#include "tst_mainwindowdocks.moc"

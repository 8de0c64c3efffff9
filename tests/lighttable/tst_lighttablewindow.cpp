/*
 * Drives a complete main window with synthetic events and reads the results from the project, the
 * undo stack and exported tiles. A fresh settings store, folder and window are set up before a
 * test and taken down after it. The drop and reorder tests take their input, positions and
 * expected order from data rows, while imageNames turns the project's cells into a list that can
 * be compared place by place. The reorder test goes furthest: it opens a project from disk,
 * generates, reorders, generates again and looks at the colours in the tiles.
 */
#include "app/mainwindowfixture.h"
#include "support/exportimages.h"
#include "support/mousepointer.h"

#include "app/mainwindow/dlgobjectmainwindow.h"
#include "docks/dockwidgetlighttable.h"
#include "docks/dockwidgetoutput.h"
#include "docks/imagesthumbnailscrollarea.h"
#include "docks/imagesthumbnailview.h"
#include "project/wzobjectprojectcontroller.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QUndoStack>

namespace {

// Gives the bare file names of the first count cells. An empty cell yields an empty string rather
// than being skipped, so an index in the result is the cell's place. The project must have at
// least count cells, as the entries are dereferenced directly.
QStringList imageNames(const WzObjectProject &project, int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i) {
        const QString file = project.imageAt(i)->fileName();
        names.append(file.isEmpty() ? QString() : QFileInfo(file).fileName());
    }
    return names;
}

} // namespace

// How photographs change places in the light table, as the user does it.
using Reordering = std::function<void(DlgObjectMainWindow &, ImagesThumbnailView *)>;
// Lets QVariant carry the function, which addColumn and QFETCH need for a test column of this
// type.
Q_DECLARE_METATYPE(Reordering)

// The light table inside the main window: files dropped on its grid become input images at
// the cell they were dropped on; photographs that change places there are tiled in their new
// places by the next Generate.
class TestLightTableWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void dropInsertsAtTheCell_data();
    void dropInsertsAtTheCell();
    void selectionActions();
    void reorderedPhotographsAreTiledAgain_data();
    void reorderedPhotographsAreTiledAgain();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // Turns null when the window is destroyed, so the delete in cleanup does nothing if the window
    // is already gone.
    QPointer<DlgObjectMainWindow> m_window;
};

void TestLightTableWindow::init()
{
    // Cleared before the window is built, so settings stored by an earlier test cannot shape its
    // start.
    QSettings().clear();
    m_dir = std::make_unique<QTemporaryDir>();
    installRecordingHost();
    m_window = new DlgObjectMainWindow;
}

void TestLightTableWindow::cleanup()
{
    // The window goes before the folder, since its project refers to image files stored there.
    delete m_window;
    m_dir.reset();
}

// Positions are in the grid's own coordinates, with cells 140 pixels apart: x = 2 * 140 + 70 = 350
// is the middle of the cell with index 2.
void TestLightTableWindow::dropInsertsAtTheCell_data()
{
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<QString>("undoText");
    QTest::addColumn<QStringList>("names");
    const QString a = QStringLiteral("img_00.png"), b = QStringLiteral("img_01.png"), c = QStringLiteral("img_02.png");
    // Dropped as new_1, new_0 but expected as new_0, new_1: the files go in by name, not in the
    // order of the drop. The third photograph moves from place 2 to place 4.
    QTest::newRow("two on the third cell")
        << QStringList{QStringLiteral("new_1.png"), QStringLiteral("new_0.png")} << QPoint(2 * 140 + 70, 70)
        << "Insert Input Images"
        << QStringList{a, b, QStringLiteral("new_0.png"), QStringLiteral("new_1.png"), c, QString()};
    // x = 143 is three pixels into the second cell's span, which still counts as index 1, so the
    // new image goes before img_01.
    QTest::newRow("one on a margin") << QStringList{QStringLiteral("new_0.png")} << QPoint(140 + 3, 70)
                                     << "Insert Input Image"
                                     << QStringList{a, QStringLiteral("new_0.png"), b, c, QString(), QString()};
    // A position that meets no cell falls back to the front, and the three photographs each move
    // up by one.
    QTest::newRow("below the grid goes first")
        << QStringList{QStringLiteral("new_0.png")} << QPoint(70, 200) << "Insert Input Image"
        << QStringList{QStringLiteral("new_0.png"), a, b, c, QString(), QString()};
    // The address ends in .png, so an image suffix alone does not qualify an entry. The undo text
    // is singular because it counts what was inserted, not the three entries dropped.
    QTest::newRow("a text file and an address are left out")
        << QStringList{QStringLiteral("new_0.png"), QStringLiteral("notes.txt"),
                       QStringLiteral("http://example.com/x.png")}
        << QPoint(2 * 140 + 70, 70) << "Insert Input Image"
        << QStringList{a, b, QStringLiteral("new_0.png"), c, QString(), QString()};
}

// Loads three photographs, sends a drag and a drop with the row's files, and expects one undoable
// step that puts the names in the given order.
void TestLightTableWindow::dropInsertsAtTheCell()
{
    QFETCH(QStringList, dropped);
    QFETCH(QPoint, pos);
    QFETCH(QString, undoText);
    QFETCH(QStringList, names);
    m_window->loadDroppedImages(writeImages(m_dir->filePath(QStringLiteral("first")), 3), -1);
    const WzObjectProjectSPtr project = m_window->project();
    QUndoStack *stack = m_window->controller()->undoStack();
    // Forgets the step that loading left, so the count and text checked below belong to the drop
    // alone.
    stack->clear();

    QList<QUrl> urls;
    const QString folder = m_dir->filePath(QStringLiteral("more"));
    const QStringList written = writeImages(folder, 2);
    // The second folder starts with the same img_ names as the first; renaming keeps the inserted
    // files distinguishable from those already loaded.
    QFile::rename(written.at(0), QDir(folder).filePath(QStringLiteral("new_0.png")));
    QFile::rename(written.at(1), QDir(folder).filePath(QStringLiteral("new_1.png")));
    QFile notes(QDir(folder).filePath(QStringLiteral("notes.txt")));
    // The text file really exists, so leaving it out must come from its kind and not from a
    // missing file.
    QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write("text") == 4);
    notes.close();
    for (const QString &name : dropped)
        urls.append(name.contains(QLatin1String("://")) ? QUrl(name)
                                                        : QUrl::fromLocalFile(QDir(folder).filePath(name)));

    auto *dock = qobject_cast<DockWidgetLightTable *>(m_window->dock(DlgObjectMainWindow::DockLightTable));
    QVERIFY(dock);
    QWidget *viewport = dock->scrollArea()->viewport();
    // The events go to the scroll area's viewport, so the position is mapped from the view, which
    // takes any scroll offset into account.
    const QPoint at = dock->view()->mapTo(viewport, pos);
    QMimeData data;
    data.setUrls(urls);
    // A drop follows an accepted drag enter in real use, so the acceptance is checked before the
    // drop is sent.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &drop);

    QCOMPARE(imageNames(*project, 6), names);
    // One step however many files were dropped: a single undo takes back both images of the first
    // row.
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->text(0), undoText);
    stack->undo();
    // The fourth cell is read as well, to show that the photographs moved back and left it empty.
    QCOMPARE(imageNames(*project, 4), QStringList({QStringLiteral("img_00.png"), QStringLiteral("img_01.png"),
                                                   QStringLiteral("img_02.png"), QString()}));
}

void TestLightTableWindow::selectionActions()
{
    const WzObjectProjectSPtr project = m_window->project();
    action(*m_window, "actionSelectAll")->trigger();
    QCOMPARE(project->selectedImages().size(), project->imageList().size());
    action(*m_window, "Main_Deselect")->trigger();
    QVERIFY(project->selectedImages().isEmpty());
    // Closing the dock only hides it; the window's action brings the same dock back.
    WzDockWidget *dock = m_window->dock(DlgObjectMainWindow::DockLightTable);
    dock->close();
    QVERIFY(m_window->dock(DlgObjectMainWindow::DockLightTable));
    m_window->openLightTable();
    // Comparing pointers shows that the dock was reused and no second one was made.
    QCOMPARE(m_window->dock(DlgObjectMainWindow::DockLightTable), dock);
}

void TestLightTableWindow::reorderedPhotographsAreTiledAgain_data()
{
    QTest::addColumn<Reordering>("reorder");
    QTest::addColumn<QList<int>>("order"); // the photograph of each place afterwards
    // Being constexpr, it can be used in the lambdas below without a capture, which keeps them
    // convertible to Reordering with no state.
    constexpr int pitch = 140;
    QTest::newRow("first dragged behind the last") << Reordering([](DlgObjectMainWindow &, ImagesThumbnailView *view) {
        Pointer pointer(view);
        // The drag starts in the middle of the first cell and ends at x = 2 * 140 + 100 = 380.
        // That is beyond the third cell's middle at 350, so the photograph lands behind the last
        // one: 0, 1, 2 becomes 1, 2, 0.
        pointer.press(QPoint(pitch / 2, pitch / 2));
        pointer.move(QPoint(2 * pitch + 100, pitch / 2 + 20));
        pointer.move(QPoint(2 * pitch + 100, pitch / 2));
        pointer.release(QPoint(2 * pitch + 100, pitch / 2));
    }) << QList<int>{1, 2, 0};
    QTest::newRow("all selected, order inverted")
        << Reordering([](DlgObjectMainWindow &window, ImagesThumbnailView *view) {
               action(window, "actionSelectAll")->trigger();
               // The context menu's entry, chosen with the keyboard once the menu is open.
               QTimer::singleShot(0, view, [] {
                   // The timer is queued before the context menu event is sent, because an open
                   // menu can hold that call until an entry is chosen. The lambda then runs while
                   // the menu is the active popup.
                   auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                   QVERIFY(menu);
                   for (QAction *entry : menu->actions()) {
                       if (entry->text() == QLatin1String("Invert order"))
                           menu->setActiveAction(entry);
                   }
                   QTest::keyClick(menu, Qt::Key_Return);
               });
               const QPoint at(pitch / 2, pitch / 2);
               QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->mapToGlobal(at));
               QApplication::sendEvent(view, &event);
           })
        << QList<int>{2, 1, 0};
}

// Generates once, reorders, and generates again over the same output. Because the photographs have
// different colours, a tile left over from the first run would show the wrong colour for its
// place.
void TestLightTableWindow::reorderedPhotographsAreTiledAgain()
{
    QFETCH(Reordering, reorder);
    QFETCH(QList<int>, order);
    QSettings().setValue(QStringLiteral("output/openaftercreate"), false);
    // The second Generate meets the files of the first; a question about overwriting them would
    // leave the test waiting for an answer.
    QSettings().setValue(QStringLiteral("output/confirmoverwrite"), false);
    // Three photographs of their own colours, tiled for the player.
    QString images;
    for (int column = 0; column < 3; ++column) {
        const QString name = QStringLiteral("img_%1_0.jpg").arg(column);
        QVERIFY(ExportFixture::writeJpeg(m_dir->filePath(name), 200, 100, ExportFixture::colourOf(column, 0)));
        // The first number of orderid is the column, so photograph N starts at place N. File names
        // are relative to the folder the project file is written to.
        images +=
            QStringLiteral("<image><orderid>%1,0,0,0</orderid><filename>%2</filename></image>").arg(column).arg(name);
    }
    const QString project = m_dir->filePath(QStringLiteral("object.rtvx"));
    QFile file(project);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rotavistaconfig version=\"4.0beta\">"
                              "<object><input><images>%1</images><columns>3</columns><rows>1</rows><states>1</states>"
                              "<animations>1</animations></input><output><htmlcss><filename>out/object.xml</filename>"
                              "<windowwidth>200</windowwidth><leveltileenabled>1</leveltileenabled><html><filename>"
                              "out/index.html</filename></html></htmlcss></output></object></rotavistaconfig>\n")
                   .arg(images)
                   .toUtf8());
    file.close();
    // isVisible is true only when the ancestors are shown too, so the visibility checks on the
    // docks' contents need the window on screen.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QCOMPARE(m_window->openProjectFile(project, false), 0);
    m_window->project()->waitForThumbnailJobs();
    auto *dock = qobject_cast<DockWidgetOutput *>(m_window->dock(DlgObjectMainWindow::DockOutput));
    QVERIFY(dock);
    dock->show();
    QTRY_VERIFY(dock->generateButton()->isVisible());
    // Finds a level 0 tile of one output column. The folder is listed anew on each call, so the
    // same lambda serves after either run; it gives an empty string when no tile matches.
    const auto tileOf = [&](int column) {
        const QStringList tiles = ExportFixture::filesUnder(m_dir->path())
                                      .filter(QRegularExpression(QStringLiteral("^out/tiles/c%1_l0_").arg(column)));
        return tiles.isEmpty() ? QString() : m_dir->filePath(tiles.first());
    };
    dock->generateButton()->click();
    // Looked up straight after the click, so the test relies on Generate having written its output
    // by the time click returns.
    QVERIFY(!tileOf(2).isEmpty());

    auto *table = qobject_cast<DockWidgetLightTable *>(m_window->dock(DlgObjectMainWindow::DockLightTable));
    QVERIFY(table);
    table->show();
    QTRY_VERIFY(table->view()->isVisible());
    reorder(*m_window, table->view());
    QStringList names;
    for (int photograph : order)
        names << QStringLiteral("img_%1_0.jpg").arg(photograph);
    QCOMPARE(imageNames(*m_window->project(), 3), names);
    dock->generateButton()->click();
    // place is the output column and order.at(place) the photograph expected in it: after the
    // drag, column 0 must show the colour of photograph 1.
    for (int place = 0; place < 3; ++place) {
        QVERIFY2(ExportFixture::sameColour(ExportFixture::middleColour(tileOf(place)),
                                           ExportFixture::colourOf(order.at(place), 0)),
                 qPrintable(QStringLiteral("place %1").arg(place)));
    }
}

RTV_MAINWINDOW_TEST_MAIN(TestLightTableWindow)
#include "tst_lighttablewindow.moc"

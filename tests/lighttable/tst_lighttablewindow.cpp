#include "app/mainwindowfixture.h"

#include "app/mainwindow/dlgobjectmainwindow.h"
#include "docks/dockwidgetlighttable.h"
#include "docks/imagesthumbnailscrollarea.h"
#include "docks/imagesthumbnailview.h"
#include "project/wzobjectprojectcontroller.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QUndoStack>

namespace {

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

// The light table inside the main window: files dropped on its grid become input images at
// the cell they were dropped on.
class TestLightTableWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void dropInsertsAtTheCell_data();
    void dropInsertsAtTheCell();
    void selectionActions();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QPointer<DlgObjectMainWindow> m_window;
};

void TestLightTableWindow::init()
{
    QSettings().clear();
    m_dir = std::make_unique<QTemporaryDir>();
    installRecordingHost();
    m_window = new DlgObjectMainWindow;
}

void TestLightTableWindow::cleanup()
{
    delete m_window;
    m_dir.reset();
}

void TestLightTableWindow::dropInsertsAtTheCell_data()
{
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<QString>("undoText");
    QTest::addColumn<QStringList>("names");
    const QString a = QStringLiteral("img_00.png"), b = QStringLiteral("img_01.png"), c = QStringLiteral("img_02.png");
    QTest::newRow("two on the third cell")
        << QStringList{QStringLiteral("new_1.png"), QStringLiteral("new_0.png")} << QPoint(2 * 140 + 70, 70)
        << "Insert Input Images"
        << QStringList{a, b, QStringLiteral("new_0.png"), QStringLiteral("new_1.png"), c, QString()};
    QTest::newRow("one on a margin") << QStringList{QStringLiteral("new_0.png")} << QPoint(140 + 3, 70)
                                     << "Insert Input Image"
                                     << QStringList{a, QStringLiteral("new_0.png"), b, c, QString(), QString()};
    QTest::newRow("below the grid goes first")
        << QStringList{QStringLiteral("new_0.png")} << QPoint(70, 200) << "Insert Input Image"
        << QStringList{QStringLiteral("new_0.png"), a, b, c, QString(), QString()};
    QTest::newRow("a text file and an address are left out")
        << QStringList{QStringLiteral("new_0.png"), QStringLiteral("notes.txt"),
                       QStringLiteral("http://example.com/x.png")}
        << QPoint(2 * 140 + 70, 70) << "Insert Input Image"
        << QStringList{a, b, QStringLiteral("new_0.png"), c, QString(), QString()};
}

void TestLightTableWindow::dropInsertsAtTheCell()
{
    QFETCH(QStringList, dropped);
    QFETCH(QPoint, pos);
    QFETCH(QString, undoText);
    QFETCH(QStringList, names);
    m_window->loadDroppedImages(writeImages(m_dir->filePath(QStringLiteral("first")), 3), -1);
    const WzObjectProjectSPtr project = m_window->project();
    QUndoStack *stack = m_window->controller()->undoStack();
    stack->clear();

    QList<QUrl> urls;
    const QString folder = m_dir->filePath(QStringLiteral("more"));
    const QStringList written = writeImages(folder, 2);
    QFile::rename(written.at(0), QDir(folder).filePath(QStringLiteral("new_0.png")));
    QFile::rename(written.at(1), QDir(folder).filePath(QStringLiteral("new_1.png")));
    QFile notes(QDir(folder).filePath(QStringLiteral("notes.txt")));
    QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write("text") == 4);
    notes.close();
    for (const QString &name : dropped)
        urls.append(name.contains(QLatin1String("://")) ? QUrl(name)
                                                        : QUrl::fromLocalFile(QDir(folder).filePath(name)));

    auto *dock = qobject_cast<DockWidgetLightTable *>(m_window->dock(DlgObjectMainWindow::DockLightTable));
    QVERIFY(dock);
    QWidget *viewport = dock->scrollArea()->viewport();
    const QPoint at = dock->view()->mapTo(viewport, pos);
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &drop);

    QCOMPARE(imageNames(*project, 6), names);
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->text(0), undoText);
    stack->undo();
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
    QCOMPARE(m_window->dock(DlgObjectMainWindow::DockLightTable), dock);
}

RTV_MAINWINDOW_TEST_MAIN(TestLightTableWindow)
#include "tst_lighttablewindow.moc"

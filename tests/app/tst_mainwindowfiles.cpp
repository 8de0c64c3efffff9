#include "app/mainwindow/dlgobjectmainwindow.h"
#include "app/wzcommandline.h"
#include "app/wzstartup.h"
#include "config/rtvconfigobject.h"
#include "docks/dockwidgetproperties.h"
#include "image/widgets/wzprogressdialog.h"
#include "image/widgets/wzprogresswidget.h"
#include "mainwindowfixture.h"
#include "panels/projectpropertieswidget.h"
#include "panels/wzprojecttranslationspanel.h"
#include "project/wzobjectelement.h"
#include "project/wzobjectprojectcontroller.h"
#include "skin/skin.h"
#include "skineditor/window/dialogskin2.h"
#include "support/capturefiles.h"
#include "support/filedialogchoice.h"
#include "support/heldpool.h"
#include "support/hostileprojects.h"
#include "support/modalanswerer.h"
#include "translations/widgets/wzlanguageselector.h"
#include "viewer/rulerwidget.h"
#include "viewer/wzobjectimageviewer.h"
#include "viewer/wzobjectimagewidget.h"
#include "viewer/wzobjectviewer.h"
#include "widgets/fields/wzfilelabeledit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QUndoStack>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <utility>

Q_DECLARE_METATYPE(WzChangedFileAnswer)

namespace {

QStringList imageNames(const WzObjectProjectSPtr &project)
{
    QStringList names;
    for (const WzObjectImageSPtr &image : project->imageList())
        names.append(image->fileName().isEmpty()
                         ? QString()
                         : QFileInfo(project->expandFilename(image->fileName(), true)).fileName());
    return names;
}

// What the viewer's rulers span, smaller first.
QList<int> rulerExtents(const DlgObjectMainWindow &window)
{
    QList<int> extents;
    for (const RulerWidget *ruler : window.findChildren<RulerWidget *>())
        extents << ruler->extent();
    std::sort(extents.begin(), extents.end());
    return extents;
}

QStringList menuTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

QAction *menuEntry(const QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Answers the next text input dialog with text.
std::function<void(QDialog *)> typeName(const QString &text)
{
    return [text](QDialog *dialog) {
        auto *input = qobject_cast<QInputDialog *>(dialog);
        QVERIFY(input);
        // The title bar sets the title in bold beside its buttons: the window leaves room for both.
        QFont titleFont = input->font();
        titleFont.setBold(true);
        const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(input->windowTitle());
        const int width = input->width();
        input->setTextValue(text);
        input->accept();
        QVERIFY2(width >= titleWidth + 150,
                 qPrintable(QStringLiteral("%1 px for a title of %2 px").arg(width).arg(titleWidth)));
    };
}

// An edit as a user makes it: the current view becomes the project's start view.
void setStartColumn(DlgObjectMainWindow &window, int column)
{
    window.project()->setCurrentView(column, 0, 0);
    window.setDefaultView();
}

int startColumnIn(const QString &file)
{
    WzObjectProject project;
    if (project.load(file, WzProgressSPtr()) != 0)
        return -1;
    return project.config()->control()->intValue("startcolumn", 0);
}

// Where the first point of the project file's first hotspot is across; -1 without one.
int hotspotXIn(const QString &file)
{
    WzObjectProject project;
    if (project.load(file, WzProgressSPtr()) != 0 || project.elements().isEmpty())
        return -1;
    const auto *hotspot = qobject_cast<WzObjectElementPointHotspot *>(project.elements().first().data());
    return hotspot && !hotspot->points.isEmpty() ? hotspot->points.first().x : -1;
}

// Picks the file in the next file dialog that opens.
std::function<void(QDialog *)> chooseFile(const QString &path)
{
    return [path](QDialog *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        QVERIFY(files);
        chooseInFileDialog(files, path);
        QMetaObject::invokeMethod(files, "accept");
    };
}

} // namespace

class TestMainWindowFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void openBySuffix_data();
    void openBySuffix();
    void openSaveAndSaveAsRoundTrip();
    void fileOpenTakesSkinsAndPackages();
    void overviewFollowsTheFileName();
    void failedLoadKeepsTheProject_data();
    void failedLoadKeepsTheProject();
    void missingImagesAreNamed_data();
    void missingImagesAreNamed();
    void missingImageOfALongNameIsShownInPart();
    void newProjectFromTheDefault();
    void recentFiles();
    void droppedImages_data();
    void droppedImages();
    void cancelledDropKeepsWhatWasInserted();
    void loadImagesShowsTheSelectedCell();
    void cropSwitchedOnFirstFitsLoadedImages();
    void damagedImagesAreNamedWhenAdded();
    void cropSwitchedOnFirstFitsPastADamagedFirstFile();
    void addImagesNameTakesSelectAll();
    void projectOfTheCLocaleIsInEnglish_data();
    void projectOfTheCLocaleIsInEnglish();
    void filesDroppedOnTheWindow();
    void templateWithNumberedFolder_data();
    void templateWithNumberedFolder();
    void saveAsTemplate();
    void copiesKeepTheirPhotographs_data();
    void copiesKeepTheirPhotographs();
    void sequenceCopyKeepsItsFolder();
    void copiesHoldUnsavedHotspotEdits_data();
    void copiesHoldUnsavedHotspotEdits();
    void twoWindowsOnOneProject_data();
    void twoWindowsOnOneProject();
    void cleanWindowLoadsTheChangedFile();
    void title();
    void skinFilesOpenInTheSkinEditor();
    void skinGivenAtStartComesWithoutTheWelcome();
    void recentNamesThatClashShowTheirFolders();
    void fileGivenRelativeIsKeptAbsolute();
    void projectOpenedThroughALinkIsTheFileItLeadsTo();
    void pipeAsHotspotPictureShowsNothing();
    void openingReadsNoPhotographOnTheWindowsThread();

private:
    // A saved project of images (three unless told) in its own folder.
    QString writeProject(const QString &name, int images = 3);

    std::unique_ptr<QTemporaryDir> m_dir;
    RecordingHost *m_host = nullptr;
    QPointer<DlgObjectMainWindow> m_window;
};

void TestMainWindowFiles::init()
{
    QSettings().clear();
    QFile::remove(DlgObjectMainWindow::defaultProjectFilename());
    QDir templates = projectTemplateDir();
    for (const QString &file : templates.entryList(QDir::Files))
        templates.remove(file);
    m_dir = std::make_unique<QTemporaryDir>();
    m_host = installRecordingHost();
    m_window = new DlgObjectMainWindow;
}

void TestMainWindowFiles::cleanup()
{
    delete m_window.data();
}

QString TestMainWindowFiles::writeProject(const QString &name, int images)
{
    DlgObjectMainWindow window;
    window.loadDroppedImages(writeImages(m_dir->filePath(name + QStringLiteral("_images")), images), -1);
    const QString file = m_dir->filePath(name + QStringLiteral(".rtvx"));
    m_host->saveNames = {file};
    if (window.saveAsFile() != 0)
        qWarning("could not save %s", qPrintable(file));
    return file;
}

void TestMainWindowFiles::openBySuffix_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<bool>("warns");
    QTest::newRow("project in capitals") << "RTVX" << true << false;
    QTest::newRow("image") << "jpg" << false << false;
    QTest::newRow("project named as a skin") << "wzsk" << false << true;
    QTest::newRow("unknown") << "txt" << false << false;
}

void TestMainWindowFiles::openBySuffix()
{
    QFETCH(QString, suffix);
    QFETCH(bool, loads);
    QFETCH(bool, warns);
    const QString project = writeProject(QStringLiteral("shoe"));
    const QString file = m_dir->filePath(QStringLiteral("SHOE.") + suffix);
    QVERIFY(QFile::copy(project, file));

    m_window->openFileBySuffix(QDir::toNativeSeparators(file), false);
    QCOMPARE(m_window->projectFileName(), loads ? file : QString());
    QCOMPARE(m_window->project()->isEmpty(), !loads);
    QCOMPARE(!m_host->warnings.isEmpty(), warns);
}

// File > Open offers what the program opens, and a package chosen there is served for the browser
// as a dropped one is, not read as a project.
void TestMainWindowFiles::fileOpenTakesSkinsAndPackages()
{
    const QString package = m_dir->filePath(QStringLiteral("page.wzpkg"));
    QFile file(package);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("PK") == 2);
    file.close();
    QStringList filters;
    {
        ModalAnswerer answerer(QMessageBox::Ok, [&](QDialog *dialog) {
            filters = qobject_cast<QFileDialog *>(dialog)->nameFilters();
            chooseFile(package)(dialog);
        });
        m_window->findChild<QAction *>(QStringLiteral("Main_OpenProject"))->trigger();
        QTRY_COMPARE(answerer.titles, QStringList{QStringLiteral("Open Package")});
    }
    QVERIFY2(filters.first().contains(QLatin1String("*.rtvx")) && filters.first().contains(QLatin1String("*.wzsk"))
                 && filters.first().contains(QLatin1String("*.wzpkg")),
             qPrintable(filters.join(QStringLiteral("; "))));
    QVERIFY2(m_host->warnings.isEmpty(), qPrintable(m_host->warnings.join(QLatin1Char('\n'))));
    QVERIFY(m_window->projectFileName().isEmpty());
}

void TestMainWindowFiles::openSaveAndSaveAsRoundTrip()
{
    const QString first = writeProject(QStringLiteral("vase"));
    const QStringList images = {QStringLiteral("img_00.png"), QStringLiteral("img_01.png"),
                                QStringLiteral("img_02.png")};

    // File Open through its dialog.
    {
        ModalAnswerer answerer(QMessageBox::Ok, chooseFile(first));
        m_window->findChild<QAction *>(QStringLiteral("Main_OpenProject"))->trigger();
        QCOMPARE(answerer.dialogs, 1);
    }
    const WzObjectProjectSPtr project = m_window->project();
    QCOMPARE(m_window->projectFileName(), first);
    QCOMPARE(imageNames(project).mid(0, 3), images);
    QCOMPARE(m_window->controller()->undoStack()->count(), 0);

    // An edit, then Save: written to the same file without asking.
    project->setCurrentView(2, 0, 0);
    m_window->setDefaultView();
    QVERIFY(m_window->isWindowModified());
    QVERIFY(m_window->saveFile());
    QCOMPARE(m_host->saveDialogs, 1); // only writeProject's
    QVERIFY(!m_window->isWindowModified());

    // Save As: a new file that opens to the same project.
    const QString second = m_dir->filePath(QStringLiteral("elsewhere/vase_copy.rtvx"));
    QDir().mkpath(QFileInfo(second).path());
    m_host->saveNames = {second};
    QCOMPARE(m_window->saveAsFile(), 0);
    QCOMPARE(m_window->projectFileName(), second);

    DlgObjectMainWindow reopened;
    QCOMPARE(reopened.openProjectFile(second, false), 0);
    QCOMPARE(imageNames(reopened.project()).mid(0, 3), images);
    QCOMPARE(reopened.project()->config()->control()->intValue("startcolumn", 0), 2);
    DlgObjectMainWindow original;
    QCOMPARE(original.openProjectFile(first, false), 0);
    QCOMPARE(original.project()->config()->control()->intValue("startcolumn", 0), 2);
    QVERIFY(m_host->warnings.isEmpty());

    // Save As cancelled: nothing changes.
    m_host->saveNames.clear();
    QCOMPARE(m_window->saveAsFile(), 1);
    QCOMPARE(m_window->projectFileName(), second);
}

// The Overview, open beside the work, names the file the project was saved to last.
void TestMainWindowFiles::overviewFollowsTheFileName()
{
    m_window->show();
    auto *overview = m_window->findChild<QDockWidget *>(QStringLiteral("dockWidgetOverview"));
    QVERIFY(overview);
    if (overview->isHidden())
        overview->toggleViewAction()->trigger();
    QVERIFY(overview->isVisible());
    m_window->loadDroppedImages(writeImages(m_dir->filePath(QStringLiteral("shots")), 2), -1);
    // The thumbnails are made: nothing else refreshes the dock from now on.
    m_window->project()->waitForThumbnailJobs();
    QCoreApplication::processEvents();
    const QList<QLabel *> labels = overview->findChildren<QLabel *>();
    auto shows = [&labels](const QString &name) {
        return std::any_of(labels.begin(), labels.end(),
                           [&name](const QLabel *label) { return label->text() == name; });
    };

    m_host->saveNames = {m_dir->filePath(QStringLiteral("first.rtvx"))};
    m_window->findChild<QAction *>(QStringLiteral("Main_SaveProject"))->trigger();
    QTRY_VERIFY(shows(QStringLiteral("first.rtvx")));

    QDir().mkpath(m_dir->filePath(QStringLiteral("elsewhere")));
    m_host->saveNames = {m_dir->filePath(QStringLiteral("elsewhere/second.rtvx"))};
    m_window->findChild<QAction *>(QStringLiteral("Main_SaveProjectAs"))->trigger();
    QTRY_VERIFY(shows(QStringLiteral("second.rtvx")));
    QVERIFY(!shows(QStringLiteral("first.rtvx")));
}

void TestMainWindowFiles::failedLoadKeepsTheProject_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("throughDialog");
    QTest::newRow("missing file") << QByteArray() << false;
    QTest::newRow("broken XML") << QByteArray("<rotavistaconfig><settings>") << false;
    QTest::newRow("broken XML through File Open") << QByteArray("<rotavistaconfig") << true;
}

void TestMainWindowFiles::failedLoadKeepsTheProject()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, throughDialog);
    const QString good = writeProject(QStringLiteral("good"));
    QCOMPARE(m_window->openProjectFile(good, false), 0);
    m_window->project()->setCurrentView(1, 0, 0);
    m_window->setDefaultView();
    const int commands = m_window->controller()->undoStack()->count();
    QCOMPARE(commands, 1);

    const QString bad = m_dir->filePath(QStringLiteral("bad.rtvx"));
    if (!content.isNull()) {
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    if (throughDialog) {
        // Discard the edit in the question, then pick the broken file.
        ModalAnswerer answerer(QMessageBox::Discard, chooseFile(bad));
        m_window->openFile();
    } else {
        QVERIFY(m_window->openProjectFile(bad, false) != 0);
    }

    QCOMPARE(m_host->warnings.size(), 1);
    QVERIFY(m_host->warnings.first().contains(QStringLiteral("bad.rtvx")));
    QCOMPARE(m_window->projectFileName(), good);
    QCOMPARE(imageNames(m_window->project()).mid(0, 3),
             QStringList({QStringLiteral("img_00.png"), QStringLiteral("img_01.png"), QStringLiteral("img_02.png")}));
    QCOMPARE(m_window->controller()->undoStack()->count(), commands);
    QVERIFY(m_window->isWindowModified());
    QVERIFY(!QSettings().value("General/recentfiles").toStringList().contains(bad));
}

void TestMainWindowFiles::missingImagesAreNamed_data()
{
    QTest::addColumn<int>("images");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QStringList>("expected"); // texts of the one warning; none when empty
    QTest::newRow("all there") << 3 << QStringList() << QStringList();
    QTest::newRow("one missing") << 3 << QStringList{QStringLiteral("img_01.png")}
                                 << QStringList{QStringLiteral("1 image of the project"), QStringLiteral("img_01.png")};
    QStringList all;
    for (int i = 0; i < 12; ++i)
        all << QStringLiteral("img_%1.png").arg(i, 2, 10, QLatin1Char('0'));
    // A moved folder: ten names and the count of the rest.
    QTest::newRow("folder moved") << 12 << all
                                  << QStringList{QStringLiteral("12 images of the project"),
                                                 QStringLiteral("img_00.png"), QStringLiteral("img_09.png"),
                                                 QStringLiteral("and 2 more")};
}

void TestMainWindowFiles::missingImagesAreNamed()
{
    QFETCH(int, images);
    QFETCH(QStringList, removed);
    QFETCH(QStringList, expected);
    const QString file = writeProject(QStringLiteral("mug"), images);
    for (const QString &name : removed)
        QVERIFY(QFile::remove(m_dir->filePath(QStringLiteral("mug_images/") + name)));

    QCOMPARE(m_window->openProjectFile(file, false), 0);
    QCOMPARE(m_host->warnings.size(), expected.isEmpty() ? 0 : 1);
    for (const QString &text : expected)
        QVERIFY2(m_host->warnings.first().contains(text), qPrintable(m_host->warnings.first()));
    if (!expected.isEmpty()) {
        QVERIFY(m_host->warnings.first().contains(QDir::toNativeSeparators(file)));
        QVERIFY(!m_host->warnings.first().contains(QStringLiteral("img_10.png")));
    }
}

// A received project naming a missing photograph by a megabyte of characters: the warning, as
// the window shows it in a message box, shows the start of the name and the box stands whole on
// the screen, rather than laying the megabyte out on the window's thread.
void TestMainWindowFiles::missingImageOfALongNameIsShownInPart()
{
    const QString file = writeProject(QStringLiteral("mug"), 1);
    QFile project(file);
    QVERIFY(project.open(QIODevice::ReadOnly));
    QByteArray xml = project.readAll();
    project.close();
    const QByteArray longName = "mug_images/" + QByteArray(1000000, 'a') + ".png";
    QVERIFY(xml.contains("img_00.png"));
    xml.replace("mug_images/img_00.png", longName);
    QVERIFY(project.open(QIODevice::WriteOnly | QIODevice::Truncate));
    project.write(xml);
    project.close();

    QCOMPARE(m_window->openProjectFile(file, false), 0);
    QCOMPARE(m_host->warnings.size(), 1);
    QVERIFY(m_host->warnings.first().contains(QString::fromLatin1(longName)));
    // As the application's host shows a warning.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Open Project"), m_host->warnings.first(), QMessageBox::Ok,
                    m_window);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // Whole on the screen: as wide as it at most (on a small screen Qt makes a box of long words as
    // wide as the screen, its frame beyond) and as tall with its title bar.
    QVERIFY2(box.width() <= box.screen()->availableGeometry().width()
                 && box.frameGeometry().height() <= box.screen()->availableGeometry().height(),
             qPrintable(QStringLiteral("%1 x %2 on %3 x %4")
                            .arg(box.width())
                            .arg(box.frameGeometry().height())
                            .arg(box.screen()->availableGeometry().width())
                            .arg(box.screen()->availableGeometry().height())));
    QVERIFY(box.text().startsWith(QStringLiteral("1 image of the project")));
    QVERIFY(box.text().contains(QStringLiteral("mug_images/aaaa")));
    QVERIFY(box.text().size() < 30000);
}

void TestMainWindowFiles::newProjectFromTheDefault()
{
    const auto startColumn = [](const DlgObjectMainWindow &window) {
        return window.project()->config()->control()->intValue("startcolumn", 0);
    };
    m_window->project()->setCurrentView(5, 0, 0);
    m_window->setDefaultView();
    m_window->saveAsDefault();
    QVERIFY(QFile::exists(DlgObjectMainWindow::defaultProjectFilename()));

    {
        ModalAnswerer answerer(QMessageBox::Discard);
        m_window->newFile();
        QCOMPARE(answerer.texts, QStringList{QStringLiteral("Save changes?")});
    }
    QCOMPARE(startColumn(*m_window), 5);
    QVERIFY(m_window->projectFileName().isEmpty());
    QCOMPARE(m_window->controller()->undoStack()->count(), 0);
    QVERIFY(!m_window->isWindowModified());

    // Reset Default: the next new project is the built-in one.
    {
        ModalAnswerer answerer(QMessageBox::Yes);
        m_window->deleteDefault();
    }
    QVERIFY(!QFile::exists(DlgObjectMainWindow::defaultProjectFilename()));
    m_window->newFile();
    QCOMPARE(startColumn(*m_window), 0);
    QCOMPARE(m_window->project()->columns(), 12);
    // With nothing to remove, Reset Default says nothing.
    {
        ModalAnswerer answerer(QMessageBox::Yes);
        m_window->deleteDefault();
        QCOMPARE(answerer.texts.size(), 1);
    }
    QVERIFY(m_host->warnings.isEmpty());

    // A broken default: the user is told; the open project stays, a new window starts built-in.
    m_window->project()->setCurrentView(3, 0, 0);
    m_window->setDefaultView();
    {
        QFile broken(DlgObjectMainWindow::defaultProjectFilename());
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("<rotavistaconfig");
    }
    {
        ModalAnswerer answerer(QMessageBox::Discard);
        m_window->newFile();
    }
    QCOMPARE(m_host->warnings.size(), 1);
    QCOMPARE(startColumn(*m_window), 3);
    QCOMPARE(m_window->controller()->undoStack()->count(), 1);
    DlgObjectMainWindow fresh;
    QCOMPARE(m_host->warnings.size(), 2);
    QCOMPARE(fresh.project()->columns(), 12);
    QVERIFY(fresh.projectFileName().isEmpty());
}

void TestMainWindowFiles::recentFiles()
{
    QStringList projects;
    for (int i = 0; i < 11; ++i) {
        projects.append(m_dir->filePath(QStringLiteral("p%1.rtvx").arg(i)));
        QVERIFY(QFile::copy(QStringLiteral(":/resources/new_project.rtvx"), projects.last()));
        QFile::setPermissions(projects.last(), QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(m_window->openProjectFile(projects.last(), false), 0);
    }
    QStringList expected;
    for (int i = 10; i >= 1; --i)
        expected.append(projects.at(i));
    QCOMPARE(QSettings().value("General/recentfiles").toStringList(), expected);
    QCOMPARE(m_window->recentMenu()->actions().size(), 12); // ten, a separator and "Clear Menu"
    QCOMPARE(m_window->recentMenu()->actions().first()->text(), QStringLiteral("p10.rtvx"));

    // Reopening from the menu moves the entry to the top without a duplicate.
    menuEntry(m_window->recentMenu(), QStringLiteral("p4.rtvx"))->trigger();
    QCOMPARE(m_window->projectFileName(), projects.at(4));
    expected.removeOne(projects.at(4));
    expected.prepend(projects.at(4));
    QCOMPARE(QSettings().value("General/recentfiles").toStringList(), expected);

    // A project deleted since is said to be gone and leaves the list; the open one stays.
    QVERIFY(QFile::remove(projects.at(5)));
    menuEntry(m_window->recentMenu(), QStringLiteral("p5.rtvx"))->trigger();
    QCOMPARE(m_host->warnings.size(), 1);
    QVERIFY2(m_host->warnings.first().contains(QStringLiteral("is not there any more")),
             qPrintable(m_host->warnings.first()));
    QCOMPARE(m_window->projectFileName(), projects.at(4));
    expected.removeOne(projects.at(5));
    QCOMPARE(QSettings().value("General/recentfiles").toStringList(), expected);
    QVERIFY(!menuEntry(m_window->recentMenu(), QStringLiteral("p5.rtvx")));

    // The built-in template is never listed; a template opened as such is, and stays untitled.
    QCOMPARE(m_window->openProjectFile(QStringLiteral(":/resources/new_project.rtvx"), false), 0);
    QCOMPARE(QSettings().value("General/recentfiles").toStringList(), expected);
    QCOMPARE(m_window->openProjectFile(projects.at(0), true), 0);
    QVERIFY(m_window->projectFileName().isEmpty());
    QCOMPARE(QSettings().value("General/recentfiles").toStringList().first(), projects.at(0));

    menuEntry(m_window->recentMenu(), QStringLiteral("Clear Menu"))->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(QSettings().value("General/recentfiles").toStringList().isEmpty());
    QVERIFY(m_window->recentMenu()->actions().isEmpty());
}

void TestMainWindowFiles::droppedImages_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("dropIndex");
    QTest::addColumn<int>("columns");
    QTest::newRow("three at any drop position go first") << 3 << 5 << 12;
    QTest::newRow("one") << 1 << -1 << 12;
    QTest::newRow("twenty widen the project") << 20 << -1 << 20;
}

void TestMainWindowFiles::droppedImages()
{
    QFETCH(int, count);
    QFETCH(int, dropIndex);
    QFETCH(int, columns);
    const QStringList files = writeImages(m_dir->filePath(QStringLiteral("shots")), count);
    m_window->loadDroppedImages(files, dropIndex);

    const WzObjectProjectSPtr project = m_window->project();
    QCOMPARE(project->columns(), columns);
    QStringList expected;
    for (const QString &file : files)
        expected.append(QFileInfo(file).fileName());
    QCOMPARE(imageNames(project).mid(0, count), expected);
    QCOMPARE(project->lastImageFolder(), m_dir->filePath(QStringLiteral("shots")));

    // One undo step, undone as one.
    QUndoStack *stack = m_window->controller()->undoStack();
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->text(0), count == 1 ? QStringLiteral("Insert Input Image") : QStringLiteral("Insert Input Images"));
    const QUndoCommand *macro = stack->command(0);
    QCOMPARE(macro->childCount(), count + (columns != 12 ? 1 : 0));
    if (columns != 12)
        QCOMPARE(macro->child(0)->text(), QStringLiteral("Project columns resized"));
    stack->undo();
    QCOMPARE(project->columns(), 12);
    QVERIFY(project->isEmpty());
}

void TestMainWindowFiles::cancelledDropKeepsWhatWasInserted()
{
    const QStringList files = writeImages(m_dir->filePath(QStringLiteral("shots")), 5);
    int inserted = 0;
    connect(m_window->project().data(), &WzObjectProject::inputModified, this, [&] {
        if (++inserted == 2)
            m_window->findChild<WzProgressDialog *>()->widget()->setCanceled(true);
    });
    m_window->loadDroppedImages(files, -1);

    QCOMPARE(inserted, 2);
    QCOMPARE(imageNames(m_window->project()).mid(0, 3),
             QStringList({QStringLiteral("img_00.png"), QStringLiteral("img_01.png"), QString()}));
    QCOMPARE(m_window->controller()->undoStack()->count(), 1);
    QCOMPARE(m_window->controller()->undoStack()->command(0)->childCount(), 2);
}

// A cut-short or empty photograph added by hand would show grey in the light table and the output:
// the window names each with what is wrong with it. The whole ones go in without a word.
void TestMainWindowFiles::damagedImagesAreNamedWhenAdded()
{
    QStringList files = writeImages(m_dir->filePath(QStringLiteral("shots")), 2);
    const QString cut = m_dir->filePath(QStringLiteral("shots/cut.jpg"));
    const QString empty = m_dir->filePath(QStringLiteral("shots/empty.jpg"));
    const QByteArray whole = noisyJpeg(1);
    for (const auto &[path, bytes] :
         {std::pair{cut, whole.left(whole.size() * 5 / 8)}, std::pair{empty, QByteArray()}}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    files << cut << empty;
    m_window->loadDroppedImages(files, -1);

    QCOMPARE(imageNames(m_window->project()).mid(0, 4),
             (QStringList{QStringLiteral("img_00.png"), QStringLiteral("img_01.png"), QStringLiteral("cut.jpg"),
                          QStringLiteral("empty.jpg")}));
    QCOMPARE(m_host->warnings.size(), 1);
    const QString text = m_host->warnings.first();
    QVERIFY2(text.contains(QStringLiteral("The file is incomplete: it ends before its image data does (%1)")
                               .arg(QDir::toNativeSeparators(cut))),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("The file is empty (%1)").arg(QDir::toNativeSeparators(empty))),
             qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("img_0")));
    // The loading's progress has gone before the message comes.
    QVERIFY2(!m_host->windowsAtWarnings.contains(QStringLiteral("Progress")),
             qPrintable(m_host->windowsAtWarnings.join(u'|')));
}

void TestMainWindowFiles::filesDroppedOnTheWindow()
{
    m_window->show();
    const auto drop = [this](const QStringList &files) {
        const bool accepted = dropFilesOn(m_window, files);
        QCoreApplication::processEvents();
        return accepted;
    };

    QVERIFY(!drop({m_dir->filePath(QStringLiteral("notes.txt"))}));
    QStringList files = writeImages(m_dir->filePath(QStringLiteral("shots")), 20);
    files.append(m_dir->filePath(QStringLiteral("notes.txt")));
    QVERIFY(drop(files));
    QCOMPARE(m_window->project()->columns(), 20);
    QCOMPARE(imageNames(m_window->project()).last(), QStringLiteral("img_19.png"));
    QCOMPARE(m_window->controller()->undoStack()->count(), 1);

    // A project file replaces the project once the changes are dealt with.
    const QString project = writeProject(QStringLiteral("dropped"));
    {
        ModalAnswerer answerer(QMessageBox::Cancel);
        QVERIFY(drop({project}));
        QCOMPARE(answerer.texts, QStringList{QStringLiteral("Save changes?")});
    }
    QVERIFY(m_window->projectFileName().isEmpty());
    {
        ModalAnswerer answerer(QMessageBox::Discard);
        QVERIFY(drop({project}));
    }
    QCOMPARE(m_window->projectFileName(), project);
}

void TestMainWindowFiles::templateWithNumberedFolder_data()
{
    QTest::addColumn<QString>("previous");
    QTest::addColumn<QString>("next");
    QTest::newRow("zero-padded") << "shoot_007"
                                 << "shoot_008";
    QTest::newRow("more digits") << "shoot_99"
                                 << "shoot_100";
    QTest::newRow("no number") << "turntable"
                               << "turntable_1";
    QTest::newRow("trailing slash") << "vase_12/"
                                    << "vase_13";
}

void TestMainWindowFiles::templateWithNumberedFolder()
{
    QFETCH(QString, previous);
    QFETCH(QString, next);
    QSettings().setValue("capture/autofolder", true);
    m_window->project()->config()->setStringValue("basepath", m_dir->filePath(previous));
    QSignalSpy basePath(m_window->project().data(), &WzObjectProject::basePathChanged);

    menuEntry(m_window->templatesMenu(), QStringLiteral("<default>"))->trigger();

    const QString folder = m_dir->filePath(next);
    QCOMPARE(m_window->project()->config()->stringValue("basepath", QString()), folder);
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(basePath.count(), 1);
    QVERIFY(m_window->projectFileName().isEmpty());
}

// Image Sequence with a folder and a pattern whose photographs arrive afterwards, then "Load
// Images" in the project panel: the viewer shows the photograph of the selected cell at once, not
// the empty cell it showed before.
void TestMainWindowFiles::loadImagesShowsTheSelectedCell()
{
    const QString folder = m_dir->filePath(QStringLiteral("sequence"));
    QVERIFY(QDir().mkpath(folder));
    m_window->show();
    m_window->openProperties();
    auto *properties = qobject_cast<DockWidgetProperties *>(m_window->dock(DlgObjectMainWindow::DockProperties));
    QVERIFY(properties);
    properties->setActivePanel(PanelProject);
    auto *panel = qobject_cast<ProjectPropertiesWidget *>(properties->panel(PanelProject));
    QVERIFY(panel);
    panel->typeBox->setCurrentIndex(1); // "Image Sequence"
    panel->inputFolder->setFile(folder);
    emit panel->inputFolder->editingFinished();
    panel->patternEdit->setText(QStringLiteral("'img_' + (column < 10 ? '0' : '') + column + '.png'"));
    emit panel->patternEdit->editingFinished();
    m_window->project()->setCurrentView(3, 0, 0);
    const auto shownColour = [this] {
        const WzImageSPtr shown = m_window->viewer()->imageViewer()->image();
        if (!shown)
            return QColor();
        const QImage picture = shown->toQImage();
        return picture.pixelColor(picture.width() / 2, picture.height() / 2);
    };
    QCoreApplication::processEvents();
    QVERIFY(shownColour() != QColor(30, 80, 120));

    writeImages(folder, m_window->project()->columns());
    panel->loadImagesButton->click();
    QTRY_COMPARE(shownColour(), QColor(30, 80, 120));
}

namespace {

// The crop as the project holds it.
QRect cropOf(const DlgObjectMainWindow &window)
{
    const RtvConfigObjectCrop *crop = window.project()->config()->imageProcessing()->crop();
    return crop->enable() ? QRect(crop->xpos(), crop->ypos(), crop->width(), crop->height()) : QRect();
}

// Switches the crop on with the Crop panel's "Enable", as a user does before any photograph.
void switchCropOn(DlgObjectMainWindow &window)
{
    window.show();
    window.openProperties();
    auto *properties = qobject_cast<DockWidgetProperties *>(window.dock(DlgObjectMainWindow::DockProperties));
    QVERIFY(properties);
    properties->setActivePanel(PanelCrop);
    QCheckBox *enable = nullptr;
    for (QCheckBox *box : properties->panel(PanelCrop)->findChildren<QCheckBox *>()) {
        if (box->text() == QLatin1String("Enable"))
            enable = box;
    }
    QVERIFY(enable);
    QTest::mouseClick(enable, Qt::LeftButton);
    QCOMPARE(cropOf(window), QRect(0, 0, 0, 0));
    properties->setActivePanel(PanelProject);
}

} // namespace

// A crop switched on before there are photographs takes their size when they come by "Load
// Images" of Image Sequence, as it does when they are added.
void TestMainWindowFiles::cropSwitchedOnFirstFitsLoadedImages()
{
    switchCropOn(*m_window);
    if (QTest::currentTestFailed())
        return;
    const QString folder = m_dir->filePath(QStringLiteral("sequence"));
    QVERIFY(QDir().mkpath(folder));
    auto *properties = qobject_cast<DockWidgetProperties *>(m_window->dock(DlgObjectMainWindow::DockProperties));
    auto *panel = qobject_cast<ProjectPropertiesWidget *>(properties->panel(PanelProject));
    QVERIFY(panel);
    panel->typeBox->setCurrentIndex(1); // "Image Sequence"
    panel->inputFolder->setFile(folder);
    emit panel->inputFolder->editingFinished();
    panel->patternEdit->setText(QStringLiteral("'img_' + (column < 10 ? '0' : '') + column + '.png'"));
    emit panel->patternEdit->editingFinished();
    writeImages(folder, m_window->project()->columns());
    panel->loadImagesButton->click();
    QCOMPARE(cropOf(*m_window), QRect(0, 0, 32, 24));
    // One step of its own, undone alone.
    QCOMPARE(m_window->controller()->undoStack()->undoText(), QStringLiteral("Crop the Whole Picture"));
}

// The first file added cannot be read: the crop switched on before takes the size of the first
// photograph that can, and the file is named once.
void TestMainWindowFiles::cropSwitchedOnFirstFitsPastADamagedFirstFile()
{
    switchCropOn(*m_window);
    if (QTest::currentTestFailed())
        return;
    const QString damaged = m_dir->filePath(QStringLiteral("shots/damaged.jpg"));
    QStringList files = writeImages(m_dir->filePath(QStringLiteral("shots")), 2);
    QFile file(damaged);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("\xff\xd8\xff\xe0 not a picture").repeated(8));
    file.close();
    files.prepend(damaged);
    ModalAnswerer answerer;
    m_window->loadDroppedImages(files, -1);
    m_window->project()->waitForThumbnailJobs();
    QCoreApplication::processEvents();
    QCOMPARE(cropOf(*m_window), QRect(0, 0, 32, 24));
    QCOMPARE(m_host->warnings.size(), 1);
    QVERIFY2(m_host->warnings.first().contains(QDir::toNativeSeparators(damaged)),
             qPrintable(m_host->warnings.first()));
    QVERIFY2(answerer.texts.isEmpty(),
             qPrintable(answerer.titles.join(u'|') + QStringLiteral(": ") + answerer.texts.join(u'|')));
}

// In Add Images' file name, Ctrl+A selects what was typed, as in any text field.
void TestMainWindowFiles::addImagesNameTakesSelectAll()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QString selected;
    bool seen = false;
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        seen = true;
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("front.jpg"));
        // Through the window, as the keyboard's keys come: shortcuts are looked up on the way.
        QTest::keyClick(dialog->windowHandle(), Qt::Key_A, Qt::ControlModifier);
        selected = name->selectedText();
        dialog->reject();
    });
    action(*m_window, "Main_Input")->trigger();
    QVERIFY(seen);
    QCOMPARE(selected, QStringLiteral("front.jpg"));
}

void TestMainWindowFiles::projectOfTheCLocaleIsInEnglish_data()
{
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("shown");
    QTest::newRow("C") << "C"
                       << "en";
    QTest::newRow("C.UTF-8") << "C.UTF-8"
                             << "en";
    QTest::newRow("POSIX") << "POSIX"
                           << "en";
    QTest::newRow("German") << "de-CH"
                            << "de-CH";
}

// A project saved where the system named no language holds "C": opened, its language is
// English, as the project panel shows it, with no empty boxes; a language is kept as it is.
void TestMainWindowFiles::projectOfTheCLocaleIsInEnglish()
{
    QFETCH(QString, saved);
    QFETCH(QString, shown);
    const QString file = m_dir->filePath(QStringLiteral("object.rtvx"));
    QFile project(file);
    QVERIFY(project.open(QIODevice::WriteOnly));
    project.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rotavistaconfig version=\"4.0beta\">"
                                 "<object><input><columns>2</columns></input><projectsettings><language>%1</language>"
                                 "</projectsettings></object></rotavistaconfig>\n")
                      .arg(saved)
                      .toUtf8());
    project.close();
    m_window->show();
    QCOMPARE(m_window->openProjectFile(file, false), 0);
    m_window->openProperties();
    auto *properties = qobject_cast<DockWidgetProperties *>(m_window->dock(DlgObjectMainWindow::DockProperties));
    properties->setActivePanel(PanelProject);
    auto *panel = qobject_cast<ProjectPropertiesWidget *>(properties->panel(PanelProject));
    QVERIFY(panel);
    const WzLanguageSelector *selector = panel->translationsPanel->languageSelector;
    QCOMPARE(selector->languageCode(), shown);
    QCOMPARE(selector->codeLabel()->text(), shown);
    QVERIFY(!selector->mainCombo()->currentText().isEmpty());
    QVERIFY(!selector->subCombo()->currentText().isEmpty());
    QCOMPARE(m_window->project()->config()->projectSettings()->language(), shown);
    // Read as English, the project has no change to save.
    QVERIFY(!m_window->isWindowModified());
}

void TestMainWindowFiles::saveAsTemplate()
{
    QCOMPARE(menuTexts(m_window->templatesMenu()), QStringList{QStringLiteral("<default>")});
    setStartColumn(*m_window, 4);
    {
        ModalAnswerer answerer(QMessageBox::Ok, typeName(QStringLiteral("Vase")));
        action(*m_window, "Main_SaveTemplate")->trigger();
        QVERIFY(answerer.texts.isEmpty());
    }
    const QString file = projectTemplateDir().filePath(QStringLiteral("Vase.rtvx"));
    QCOMPARE(startColumnIn(file), 4);
    QCOMPARE(menuTexts(m_window->templatesMenu()), QStringList({QStringLiteral("<default>"), QStringLiteral("Vase")}));
    QVERIFY(m_window->projectFileName().isEmpty());

    // A template of the same name is replaced only when the user says so.
    setStartColumn(*m_window, 6);
    const QString question = QStringLiteral(
        "A template with the given name already exists in your templates folder. \nDo you want to replace it?");
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        ModalAnswerer answerer(answer, typeName(QStringLiteral("Vase")));
        action(*m_window, "Main_SaveTemplate")->trigger();
        QCOMPARE(answerer.texts, QStringList{question});
        QCOMPARE(startColumnIn(file), answer == QMessageBox::Yes ? 6 : 4);
    }
    QCOMPARE(menuTexts(m_window->templatesMenu()), QStringList({QStringLiteral("<default>"), QStringLiteral("Vase")}));

    // The template's entry starts a new, untitled project from it.
    QSettings().setValue("capture/triggermode", 2);
    {
        ModalAnswerer answerer(QMessageBox::Discard);
        menuEntry(m_window->templatesMenu(), QStringLiteral("Vase"))->trigger();
    }
    QCOMPARE(m_window->project()->config()->control()->intValue("startcolumn", 0), 6);
    QVERIFY(m_window->projectFileName().isEmpty());
}

void TestMainWindowFiles::copiesKeepTheirPhotographs_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QString>("road");
    QTest::newRow("Save as Default, File > New") << QByteArray("Main_SaveDefault") << "new";
    QTest::newRow("Save as Default, a new window") << QByteArray("Main_SaveDefault") << "start";
    QTest::newRow("Save as Default, <default>") << QByteArray("Main_SaveDefault") << "<default>";
    QTest::newRow("Save as Template, its entry") << QByteArray("Main_SaveTemplate") << "Vase";
}

// A project copied as the default or as a template, then a new project from that copy while the
// program runs in another folder that holds pictures of the same names: the new project shows
// the project's own photographs. With those gone, the new project names them as missing, as Open
// does.
void TestMainWindowFiles::copiesKeepTheirPhotographs()
{
    QFETCH(QByteArray, command);
    QFETCH(QString, road);
    QSettings().setValue("capture/triggermode", 2);
    const QString file = writeProject(QStringLiteral("mug"));
    QCOMPARE(m_window->openProjectFile(file, false), 0);
    QStringList photographs;
    for (const WzObjectImageSPtr &cell : m_window->project()->imageList()) {
        if (!cell->fileName().isEmpty())
            photographs << cell->absoluteFileName();
    }
    QCOMPARE(photographs.size(), 3);
    {
        ModalAnswerer answerer(QMessageBox::Ok, typeName(QStringLiteral("Vase")));
        action(*m_window, command.constData())->trigger();
    }
    // Pictures of the same names where the program runs.
    const QString elsewhere = m_dir->filePath(QStringLiteral("elsewhere"));
    writeImages(QDir(elsewhere).filePath(QStringLiteral("mug_images")), 3);
    const QString started = QDir::currentPath();
    QVERIFY(QDir::setCurrent(elsewhere));
    const auto back = qScopeGuard([&started] { QDir::setCurrent(started); });

    const auto newProject = [&](DlgObjectMainWindow *&window) {
        if (road == QLatin1String("start")) {
            window = new DlgObjectMainWindow;
            return;
        }
        ModalAnswerer answerer(QMessageBox::Discard);
        if (road == QLatin1String("new"))
            action(*m_window, "Main_NewProject")->trigger();
        else
            menuEntry(m_window->templatesMenu(), road)->trigger();
        window = m_window;
    };
    DlgObjectMainWindow *window = nullptr;
    newProject(window);
    const auto drop = qScopeGuard([&window, this] {
        if (window != m_window)
            delete window;
    });
    QVERIFY(window->projectFileName().isEmpty());
    QStringList shown;
    for (const WzObjectImageSPtr &cell : window->project()->imageList()) {
        if (!cell->fileName().isEmpty())
            shown << cell->absoluteFileName();
    }
    QCOMPARE(shown, photographs);
    QVERIFY(window->project()->missingImageFiles().isEmpty());
    QCOMPARE(m_host->warnings, QStringList());
    if (window != m_window)
        delete std::exchange(window, nullptr);

    // The photographs gone: the new project names them.
    QVERIFY(QDir(m_dir->filePath(QStringLiteral("mug_images"))).removeRecursively());
    newProject(window);
    QCOMPARE(m_host->warnings.size(), 1);
    QVERIFY2(m_host->warnings.first().contains(QStringLiteral("3 images")), qPrintable(m_host->warnings.first()));
    QVERIFY2(m_host->warnings.first().contains(QDir::toNativeSeparators(photographs.first())),
             qPrintable(m_host->warnings.first()));
}

// An image sequence whose folder the project names beside itself, saved as the default: a new
// project from it, in a program started elsewhere, reads the sequence from that folder.
void TestMainWindowFiles::sequenceCopyKeepsItsFolder()
{
    const QString file = m_dir->filePath(QStringLiteral("sequence.rtvx"));
    {
        WzObjectProject project;
        QCOMPARE(project.load(QStringLiteral(":/resources/new_project.rtvx"), WzProgressSPtr()), 0);
        project.config()->input()->setInputType(3);
        project.config()->input()->setSequencePattern(QStringLiteral("'img_0' + column + '.png'"));
        project.config()->setBasePath(QStringLiteral("shots"));
        project.setDimensions(3, 1, 1, 1);
        QCOMPARE(project.save(file, WzProgressSPtr()), 0);
    }
    writeImages(m_dir->filePath(QStringLiteral("shots")), 3);
    QCOMPARE(m_window->openProjectFile(file, false), 0);
    QCOMPARE(m_window->project()->imageAt(1)->absoluteFileName(), m_dir->filePath(QStringLiteral("shots/img_01.png")));
    action(*m_window, "Main_SaveDefault")->trigger();
    writeImages(m_dir->filePath(QStringLiteral("elsewhere/shots")), 3);
    const QString started = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->filePath(QStringLiteral("elsewhere"))));
    const auto back = qScopeGuard([&started] { QDir::setCurrent(started); });
    DlgObjectMainWindow fresh;
    QVERIFY(fresh.projectFileName().isEmpty());
    QCOMPARE(fresh.project()->imageAt(1)->absoluteFileName(), m_dir->filePath(QStringLiteral("shots/img_01.png")));
    QCOMPARE(m_host->warnings, QStringList());
    // Read again (a changed pattern), the sequence still comes from its folder.
    fresh.project()->applySequencePattern();
    QCOMPARE(fresh.project()->imageAt(2)->absoluteFileName(), m_dir->filePath(QStringLiteral("shots/img_02.png")));
}

void TestMainWindowFiles::copiesHoldUnsavedHotspotEdits_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QString>("copy");
    QTest::newRow("Save as Template") << QByteArray("Main_SaveTemplate")
                                      << projectTemplateDir().filePath(QStringLiteral("Vase.rtvx"));
    QTest::newRow("Save as Default") << QByteArray("Main_SaveDefault") << DlgObjectMainWindow::defaultProjectFilename();
}

// A hotspot moved since the last save goes into the copy where it is now; the project stays
// tied to its own file, with its change still unsaved.
void TestMainWindowFiles::copiesHoldUnsavedHotspotEdits()
{
    QFETCH(QByteArray, command);
    QFETCH(QString, copy);
    const QString file = writeProject(QStringLiteral("vase"));
    m_window->openProjectFile(file, false);
    WzObjectProjectController &controller = *m_window->controller();
    auto hotspot = QSharedPointer<WzObjectElementPointHotspot>::create();
    hotspot->id = QStringLiteral("h1");
    hotspot->points.append(WzHotspotPointItem{0, 0, 0, 10, 20});
    controller.slotCreateObjectElement(QStringLiteral("Create Hotspot"), hotspot, false);
    action(*m_window, "Main_SaveProject")->trigger();
    const WzObjectElementSPtr before = hotspot->clone();
    hotspot->points.first().x = 99;
    controller.slotModifyObjectElement(QStringLiteral("Move Hotspot"), before, hotspot, ElementPointHotspotPlacement);
    {
        ModalAnswerer answerer(QMessageBox::Ok, typeName(QStringLiteral("Vase")));
        action(*m_window, command.constData())->trigger();
    }
    QCOMPARE(hotspotXIn(copy), 99);
    QCOMPARE(hotspotXIn(file), 10);
    QCOMPARE(m_window->projectFileName(), file);
    QVERIFY(m_window->isWindowModified());
}

void TestMainWindowFiles::twoWindowsOnOneProject_data()
{
    QTest::addColumn<WzChangedFileAnswer>("answer");
    QTest::addColumn<int>("fileColumn"); // the start column the project file ends with
    QTest::addColumn<bool>("savedAs");   // whether this window's project went into another file
    QTest::newRow("overwrite") << WzChangedFileAnswer::Overwrite << 3 << false;
    QTest::newRow("keep the other, save as") << WzChangedFileAnswer::SaveAs << 5 << true;
    QTest::newRow("cancel") << WzChangedFileAnswer::Cancel << 5 << false;
}

// Another window stands in for another instance of the program on the same project.
void TestMainWindowFiles::twoWindowsOnOneProject()
{
    QFETCH(WzChangedFileAnswer, answer);
    QFETCH(int, fileColumn);
    QFETCH(bool, savedAs);
    const QString file = writeProject(QStringLiteral("vase"));
    m_window->openProjectFile(file, false);
    DlgObjectMainWindow other;
    other.openProjectFile(file, false);
    setStartColumn(other, 5);
    action(other, "Main_SaveProject")->trigger();
    QCOMPARE(startColumnIn(file), 5);

    // Without unsaved changes this window says so at once; told No, it keeps its version.
    m_host->answers = {false};
    QTRY_COMPARE(m_host->questions,
                 QStringList{QStringLiteral("The project file '%1' was changed by another program.\nDo you want to "
                                            "load the changed file?")
                                 .arg(QDir::toNativeSeparators(file))});
    QCOMPARE(m_window->project()->config()->control()->intValue("startcolumn", 0), 0);

    // Its own change: the save asks before it writes over the other window's.
    setStartColumn(*m_window, 3);
    const QString copy = m_dir->filePath(QStringLiteral("vase copy.rtvx"));
    m_host->saveNames = {copy};
    m_host->overwriteAnswers = {answer};
    m_host->saveStarts.clear();
    action(*m_window, "Main_SaveProject")->trigger();
    QCOMPARE(m_host->changedFiles, QStringList{file});
    QCOMPARE(startColumnIn(file), fileColumn);
    QCOMPARE(m_window->projectFileName(), savedAs ? copy : file);
    if (savedAs) {
        // The dialog proposes the project's folder, not the file just kept for the other version.
        QCOMPARE(m_host->saveStarts, QStringList{QFileInfo(file).absolutePath()});
        QCOMPARE(startColumnIn(copy), 3);
    }
    QCOMPARE(m_window->isWindowModified(), answer == WzChangedFileAnswer::Cancel);
    if (answer == WzChangedFileAnswer::Cancel)
        return;
    // Once written, the file is this window's version again: the next save asks nothing.
    setStartColumn(*m_window, 4);
    action(*m_window, "Main_SaveProject")->trigger();
    QCOMPARE(m_host->changedFiles.size(), 1);
    QCOMPARE(startColumnIn(savedAs ? copy : file), 4);
}

void TestMainWindowFiles::cleanWindowLoadsTheChangedFile()
{
    const QString file = writeProject(QStringLiteral("vase"));
    m_window->openProjectFile(file, false);
    DlgObjectMainWindow other;
    other.openProjectFile(file, false);
    m_host->answers = {true};
    setStartColumn(other, 5);
    action(other, "Main_SaveProject")->trigger();
    QTRY_COMPARE(m_window->project()->config()->control()->intValue("startcolumn", 0), 5);
    QVERIFY(!m_window->isWindowModified());
    QCOMPARE(m_window->projectFileName(), file);

    // A window with unsaved changes keeps them and asks nothing until it saves.
    setStartColumn(other, 7);
    QSignalSpy changed(other.project().data(), &WzObjectProject::fileChangedOnDisk);
    setStartColumn(*m_window, 3);
    action(*m_window, "Main_SaveProject")->trigger();
    QVERIFY(m_host->changedFiles.isEmpty());
    QCOMPARE(startColumnIn(file), 3);
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(m_host->questions.size(), 1);
    QCOMPARE(other.project()->config()->control()->intValue("startcolumn", 0), 7);
}

void TestMainWindowFiles::title()
{
    // The modified flag only where the title has its marker: Qt warns of a flag it cannot show.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("setWindowModified")));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Rotavista 4.0beta - 64bit[*]"));
    QCOMPARE(m_window->windowHandle()->title(), QStringLiteral("Rotavista 4.0beta - 64bit"));
    // A new project's change is marked as well, as it is asked about before another opens.
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    QTest::keyClick(m_window, Qt::Key_U, Qt::ControlModifier);
    QVERIFY(m_window->controller()->undoStack()->count() > 0);
    QVERIFY(m_window->isWindowModified());
    QCOMPARE(m_window->windowHandle()->title(), QStringLiteral("Rotavista 4.0beta - 64bit*"));
    m_window->controller()->undoStack()->undo();
    QVERIFY(!m_window->isWindowModified());
    const QString file = writeProject(QStringLiteral("vase"));
    m_window->openProjectFile(file, false);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("vase.rtvx[*] - Rotavista"));
    QVERIFY(!m_window->isWindowModified());
    m_window->setDefaultView();
    QVERIFY(m_window->isWindowModified());
    m_window->controller()->undoStack()->undo();
    QVERIFY(!m_window->isWindowModified());
}

// The "Skin Editor" command and a skin file opened from the main window reach one editor window,
// which loads each skin file it is given.
void TestMainWindowFiles::skinFilesOpenInTheSkinEditor()
{
    auto *command = m_window->findChild<QAction *>(QStringLiteral("Main_SkinEditor"));
    QVERIFY(command && command->isVisible());
    const QString first = m_dir->filePath(QStringLiteral("first.wzsk"));
    const QString second = m_dir->filePath(QStringLiteral("second.wzsk"));
    QVERIFY(Skin().save(first, false) == 0 && Skin().save(second, false) == 0);

    m_window->openFileBySuffix(first, false);
    auto *editor = m_window->findChild<DialogSkin2 *>();
    QVERIFY(editor && editor->isVisible());
    QCOMPARE(editor->fileName(), first);
    m_window->openFileBySuffix(second, false);
    QCOMPARE(m_window->findChildren<DialogSkin2 *>().size(), 1);
    QCOMPARE(editor->fileName(), second);
    QVERIFY(m_host->warnings.isEmpty());
}

// A skin named on the command line opens its editor in front; the welcome dialog, due after its
// delay on a plain start, does not come over it.
void TestMainWindowFiles::skinGivenAtStartComesWithoutTheWelcome()
{
    QSettings().setValue("General/welcomescreen", true);
    auto *app = RotavistaApplication::instance();
    const QPointer<DlgObjectMainWindow> window = app->newObjectWindow(QString(), false, false);
    const QString skin = m_dir->filePath(QStringLiteral("start.wzsk"));
    QVERIFY(Skin().save(skin, false) == 0);
    int dialogs = 0;
    ModalAnswerer answerer(QMessageBox::Ok, [&dialogs](QDialog *dialog) {
        ++dialogs;
        dialog->reject();
    });
    WzCommandLine commandLine;
    commandLine.files = {skin};
    showFirstWindow(*app, *window, commandLine, true);
    auto *editor = window->findChild<DialogSkin2 *>();
    QVERIFY(editor);
    QCOMPARE(editor->fileName(), skin);
    QTRY_COMPARE(QApplication::activeWindow(), editor);
    QTRY_VERIFY(!app->welcomeDialogPending()); // past the welcome dialog's delay
    QCOMPARE(dialogs, 0);
    QCOMPARE(QApplication::activeWindow(), editor);
    delete window.data();
}

void TestMainWindowFiles::recentNamesThatClashShowTheirFolders()
{
    QStringList projects;
    for (const QString &path :
         {QStringLiteral("a/demo.rtvx"), QStringLiteral("b/demo.rtvx"), QStringLiteral("a/shoe.rtvx")}) {
        projects << m_dir->filePath(path);
        QVERIFY(QDir().mkpath(QFileInfo(projects.last()).path()));
        QVERIFY(QFile::copy(QStringLiteral(":/resources/new_project.rtvx"), projects.last()));
        QFile::setPermissions(projects.last(), QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(m_window->openProjectFile(projects.last(), false), 0);
    }
    QStringList texts;
    for (QAction *entry : m_window->recentMenu()->actions().mid(0, 3))
        texts << entry->text();
    const auto folder = [this](const char *name) {
        return QDir::toNativeSeparators(m_dir->filePath(QLatin1String(name)));
    };
    QCOMPARE(texts, (QStringList{QStringLiteral("shoe.rtvx"),
                                 QStringLiteral("demo.rtvx (") + folder("b") + QStringLiteral(")"),
                                 QStringLiteral("demo.rtvx (") + folder("a") + QStringLiteral(")")}));
    // The entry opens its own project.
    m_window->recentMenu()->actions().at(2)->trigger();
    QCOMPARE(m_window->projectFileName(), projects.at(0));
}

// "rotavista ../demo.rtvx": the path is relative to the folder the program started in. The
// project and its recent entry keep it absolute, one entry with the one opened by its full path,
// and the entry opens from any folder.
void TestMainWindowFiles::fileGivenRelativeIsKeptAbsolute()
{
    const QString project = writeProject(QStringLiteral("demo"));
    const QString startFolder = m_dir->filePath(QStringLiteral("start"));
    QVERIFY(QDir().mkpath(startFolder));
    const QString previousFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(startFolder));
    WzCommandLine commandLine;
    commandLine.files = {QStringLiteral("./../demo.rtvx")};
    showFirstWindow(*RotavistaApplication::instance(), *m_window, commandLine, true);
    QVERIFY(QDir::setCurrent(previousFolder));

    QCOMPARE(m_window->projectFileName(), project);
    QCOMPARE(m_window->windowFilePath(), project);
    QCOMPARE(m_window->openProjectFile(project, false), 0);
    QCOMPARE(QSettings().value("General/recentfiles").toStringList(), QStringList{project});
    m_window->recentMenu()->actions().first()->trigger();
    QCOMPARE(m_window->projectFileName(), project);
    QVERIFY(m_host->warnings.isEmpty());
}

// A project opened through a link is the file the link leads to: its photographs are found beside
// that file, and the window names it.
void TestMainWindowFiles::projectOpenedThroughALinkIsTheFileItLeadsTo()
{
    const QString project = writeProject(QStringLiteral("lamp"));
    const QString link = m_dir->filePath(QStringLiteral("links/lamp.rtvx"));
    QVERIFY(Hostile::makeLink(project, link));

    QCOMPARE(m_window->openProjectFile(link, false), 0);
    QCOMPARE(m_host->warnings, QStringList());
    QCOMPARE(m_window->projectFileName(), project);
    QCOMPARE(imageNames(m_window->project()).mid(0, 3),
             (QStringList{QStringLiteral("img_00.png"), QStringLiteral("img_01.png"), QStringLiteral("img_02.png")}));
}

// A received project whose hotspot names a pipe as its picture: the viewer shows the project at
// once and nothing of the pipe, whatever waits behind it; the other hotspot's picture shows.
void TestMainWindowFiles::pipeAsHotspotPictureShowsNothing()
{
    Hostile::Project received(m_dir->filePath(QStringLiteral("received")));
    received.hotspots << Hostile::pointHotspot(QStringLiteral("piped"), QStringLiteral("url"),
                                               QStringLiteral("https://example.org"), QStringLiteral("pipe.png"))
                      << Hostile::pointHotspot(QStringLiteral("own"), QStringLiteral("url"),
                                               QStringLiteral("https://example.org"), QStringLiteral("own.png"));
    QVERIFY(received.write());
    QVERIFY(Hostile::writeFile(received.path(QStringLiteral("own.png")), Hostile::pngBytes(Qt::blue)));
    Hostile::PictureBehindPipe pipe(received.path(QStringLiteral("pipe.png")));
    QVERIFY(pipe.isValid());

    m_window->show();
    QCOMPARE(m_window->openProjectFile(received.path(QStringLiteral("object.rtvx")), false), 0);
    QTRY_VERIFY(!m_window->viewer()->hasPendingLoad());
    m_window->viewer()->imageViewer()->canvas()->grab();
    QHash<QString, QImage> pictures;
    for (const WzObjectElementSPtr &element : m_window->project()->elements()) {
        if (const auto *hotspot = qobject_cast<WzObjectElementPointHotspot *>(element.data()))
            pictures.insert(hotspot->id, hotspot->customImageCache);
    }
    QCOMPARE(pictures.value(QStringLiteral("own")).size(), QSize(8, 8));
    QVERIFY(pictures.contains(QStringLiteral("piped")));
    QVERIFY(pictures.value(QStringLiteral("piped")).isNull());
}

// A project opened through File > Open as a user does: the window shows it and goes on while its
// first photograph's size waits for the thumbnail work (held here, as a slow share holds it), and
// the rulers take the size when it arrives.
void TestMainWindowFiles::openingReadsNoPhotographOnTheWindowsThread()
{
    const QString file = writeProject(QStringLiteral("held"));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    const WzObjectProjectSPtr project = m_window->project();
    HeldPool held(project->threadPool());
    {
        ModalAnswerer answerer(QMessageBox::Ok, chooseFile(file));
        m_window->findChild<QAction *>(QStringLiteral("Main_OpenProject"))->trigger();
        QCOMPARE(answerer.dialogs, 1);
    }
    QCOMPARE(m_window->projectFileName(), file);
    QVERIFY(m_window->windowTitle().contains(QStringLiteral("held")));
    QTRY_VERIFY(!m_window->viewer()->hasPendingLoad());
    QVERIFY(project->imageSize(false).isEmpty());
    QCOMPARE(rulerExtents(*m_window), (QList<int>{0, 0}));

    held.release();
    QTRY_COMPARE(project->imageSize(false), QSize(32, 24));
    QTRY_COMPARE(rulerExtents(*m_window), (QList<int>{24, 32}));
}

RTV_MAINWINDOW_TEST_MAIN(TestMainWindowFiles)

#include "tst_mainwindowfiles.moc"

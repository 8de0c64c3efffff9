// The output dock on a generated project saved on disk: new outputs and their folders,
// generating with its one overwrite question, opening through the preview web server,
// erasing, publishing and the output settings templates.
#include "support/capturefiles.h"
#include "support/cmykjpeg.h"
#include "support/commandtestsupport.h"
#include "support/exportfixture.h"
#include "support/filedialogchoice.h"
#include "support/filesizelimit.h"
#include "support/foldercontents.h"
#include "support/modalanswerer.h"
#include "support/outputcomparison.h"
#include "support/rawhttp.h"

#include "base/wzsystemutils.h"
#include "base/wzwritejournal.h"
#include "config/rtvconfigobject.h"
#include "docks/dockwidgetoutput.h"
#include "docks/wzoutputdockhost.h"
#include "image/formats/wzimagefilecheck.h"
#include "project/wzobjectprojectcontroller.h"
#include "skin/skin.h"
#include "webserver/window/wzwebserverdialog.h"
#include "widgets/fields/wzfilelabeledit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QInputDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QtTest>
#include <QUndoStack>
#include <QWebSocket>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// A publish run that only records what the dock asks of it.
class FakePublishRun : public WzOutputPublishRun
{
public:
    using WzOutputPublishRun::WzOutputPublishRun;
    void startPublish(RtvConfigObjectOutputItem *output) override
    {
        published = output;
        runWindow.show();
    }
    RtvConfigObjectOutputItem *publishedOutput() const override { return published; }
    QWidget *window() const override { return windowClosed ? nullptr : const_cast<QWidget *>(&runWindow); }
    void cancel() override { ++*cancels; }

    QPointer<RtvConfigObjectOutputItem> published;
    QWidget runWindow;
    bool windowClosed = false;
    int *cancels = nullptr;
};

// The window around the dock: records what would reach the browser and the file manager.
class FakeHost : public WzOutputDockHost
{
public:
    QWidget *dialogParent() override { return nullptr; }
    int saveProjectAs() override { return 1; }
    QDir outputTemplateFolder() override { return QDir(templates.path()); }
    WzWebServerDialog *ensureWebServer() override
    {
        if (!server)
            server = std::make_unique<WzWebServerDialog>();
        return server.get();
    }
    WzWebServerDialog *runningWebServer() override { return server.get(); }
    bool openUrl(const QUrl &url, const std::function<void()> &failed) override
    {
        opened << url;
        // Like xdg-open without a browser: started, and fails a moment later.
        if (openerFailsLater)
            QTimer::singleShot(0, failed);
        return hasBrowser;
    }
    void revealInFileManager(const QString &path) override { revealed << path; }
    void showStatusMessage(const QString &text) override { statusMessages << text; }
    bool hasCloudClient() const override { return true; }
    WzOutputPublishRun *createPublishRun(const std::shared_ptr<WzObjectProjectController> &, QWidget *) override
    {
        auto *run = new FakePublishRun;
        run->cancels = &cancels;
        runs << run;
        return run;
    }

    QTemporaryDir templates;
    std::unique_ptr<WzWebServerDialog> server;
    QList<QUrl> opened;
    bool hasBrowser = true;
    bool openerFailsLater = false;
    QStringList revealed;
    QStringList statusMessages;
    QList<QPointer<FakePublishRun>> runs;
    int cancels = 0;
};

// Answers the text input dialog with the given names, one per dialog, then cancels.
std::function<void(QDialog *)> answerNames(QStringList names)
{
    return [names](QDialog *dialog) mutable {
        auto *input = qobject_cast<QInputDialog *>(dialog);
        if (!input || names.isEmpty()) {
            dialog->reject();
            return;
        }
        input->setTextValue(names.takeFirst());
        input->accept();
    };
}

} // namespace

class TestOutputDock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void newOutputsGetFoldersOfTheirOwn_data();
    void newOutputsGetFoldersOfTheirOwn();
    void newWebOutputPlaysWithTheControlBar();
    void unsavedProjectNumbersFileNames();
    void generateAsksOnceAndServesThePage();
    void failedExportOpensAndPublishesNothing();
    void failedPackageShowsNoFolder();
    void damagedImageIsNamedAfterGenerating();
    void publishedAssetFoldersAreNamed();
    void missingSkinFailsTheOutput();
    void closingTheProgressWindowCancels();
    void killedExportIsTakenBackAndNamed();
    void packageAfterGenerateKeepsThePage();
    void generateAsksBeforeReplacingTheUsersFiles();
    void twoOutputsInOneFolderKeepEachOther();
    void secondOutputMovedIntoAFolderTakesNamesOfItsOwn();
    void interpolationFilterCutsTheTilesAgain();
    void killedPackageIsTakenBackByGenerate();
    void unreadablePhotographsKeepThePreviousOutput();
    void withoutBrowserTheAddressIsShown_data();
    void withoutBrowserTheAddressIsShown();
    void theAddressCanBeCopied();
    void generatingReloadsTheOpenPages();
    void altClickGeneratesEveryOutput();
    void choosingTheOutputFolder();
    void folderLabelNamesWhereThePageGoes();
    void outputElsewhereNeedsTheUsersFolder();
    void openingRules_data();
    void openingRules();
    void openOutputServesWhatTheExportWrote();
    void erasing_data();
    void erasing();
    void publishKeepsOneRun_data();
    void publishKeepsOneRun();
    void templates();
    void aTemplateBeyondItsBoundsIsRefused();
    void emptyTemplateMenusSaySo();
    void replacingATemplateOnAFullDisk();
    void tabGoesDownTheDock();
    void screenshot();

private:
    // The project, the host and the dock in a window; folders lists folders made before.
    void open(const QStringList &folders = {});
    // The project as it is on disk, the host and the dock in a window.
    void load();
    // Clicks "Generate Output" and hands back the texts of the message boxes it showed.
    QStringList clickGenerate();
    // Clicks "Generate Tallowmere Package" and saves the package as file; the texts of the
    // message boxes it showed.
    QStringList clickPackage(const QString &file);
    // Writes photographs with detail over the fixture's, so that every tile shows the filter.
    void writeDetailedPhotographs();
    QStringList generateSavedProject();
    RtvConfigObjectOutputItem *output(int index) const
    {
        return m_controller->project()->config()->output()->outputs().value(index);
    }
    QString projectPath(const QString &relative) const { return QDir(m_dir->path()).filePath(relative); }

    QStringList m_warnings;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<WzObjectProjectController> m_controller;
    std::unique_ptr<FakeHost> m_host;
    std::unique_ptr<QMainWindow> m_window;
    DockWidgetOutput *m_dock = nullptr;
};

void TestOutputDock::initTestCase()
{
    setUpProjectTables(&m_warnings);
}

void TestOutputDock::init()
{
    QSettings().clear();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestOutputDock::cleanup()
{
    m_window.reset();
    m_host.reset();
    m_controller.reset();
    m_dock = nullptr;
}

void TestOutputDock::open(const QStringList &folders)
{
    for (const QString &folder : folders)
        QVERIFY(QDir().mkpath(projectPath(folder)));
    ExportFixture::make(m_dir->path(), 3, 1, QSize(64, 48), QString());
    load();
}

void TestOutputDock::load()
{
    cleanup();
    m_controller = std::make_shared<WzObjectProjectController>();
    QCOMPARE(m_controller->project()->load(projectPath(QStringLiteral("fixture.rtvx")), WzProgressSPtr()), 0);
    m_host = std::make_unique<FakeHost>();
    m_window = std::make_unique<QMainWindow>();
    m_window->resize(480, 640);
    m_dock = new DockWidgetOutput(m_controller, m_host.get(), m_window.get());
    WzObjectProject *p = m_controller->project().data();
    connect(p, &WzObjectProject::objectProjectChanged, m_dock, &DockWidgetOutput::projectChanged);
    connect(p, &WzObjectProject::outputModified, m_dock, &DockWidgetOutput::undoRedo);
    m_window->addDockWidget(Qt::RightDockWidgetArea, m_dock);
    m_window->setCentralWidget(new QWidget);
    m_window->show();
}

// The control bar skin the program installs is chosen for a new Web output, while it is there.
void TestOutputDock::newWebOutputPlaysWithTheControlBar()
{
    const QString controlBar = skinDir(false).absoluteFilePath(QStringLiteral("rotavista_controlbar.wzsk"));
    QVERIFY(QDir().mkpath(skinDir(false).absolutePath()));
    QVERIFY(Skin().save(controlBar, false) == 0);
    open({});
    m_dock->webAction()->trigger();
    QFile::remove(controlBar);
    m_dock->webAction()->trigger();
    const auto skinOf = [this](int index) {
        return qobject_cast<RtvConfigObjectOutputHtmlCss *>(output(index))->skinFile();
    };
    QCOMPARE(skinOf(0), QStringLiteral("rotavista_controlbar.wzsk"));
    QCOMPARE(skinOf(1), QString());
    QCOMPARE(m_controller->undoStack()->count(), 2);
}

void TestOutputDock::newOutputsGetFoldersOfTheirOwn_data()
{
    QTest::addColumn<QStringList>("onDisk");
    QTest::addColumn<QStringList>("folders");

    QTest::newRow("fresh project") << QStringList()
                                   << QStringList{QStringLiteral("output"), QStringLiteral("output-1")};
    QTest::newRow("output folder on disk")
        << QStringList{QStringLiteral("output")} << QStringList{QStringLiteral("output-1"), QStringLiteral("output-2")};
    QTest::newRow("gap on disk") << QStringList{QStringLiteral("output-1")}
                                 << QStringList{QStringLiteral("output"), QStringLiteral("output-2")};
}

void TestOutputDock::newOutputsGetFoldersOfTheirOwn()
{
    QFETCH(QStringList, onDisk);
    QFETCH(QStringList, folders);
    open(onDisk);
    // Without outputs only the add button and the hint show.
    QVERIFY(m_dock->hintLabel()->isVisible());
    QVERIFY(!m_dock->outputsList()->isVisible());
    QVERIFY(!m_dock->generateButton()->isVisible());

    for (int i = 0; i < folders.size(); ++i) {
        m_dock->webAction()->trigger();
        QCOMPARE(output(i)->filename(), folders.at(i) + QStringLiteral("/object.xml"));
        QCOMPARE(output(i)->html()->filename(), folders.at(i) + QStringLiteral("/index.html"));
        QCOMPARE(m_dock->activeOutput(), output(i));
        QCOMPARE(m_controller->project()->activeOutput(), output(i));
        QCOMPARE(m_dock->outputsList()->currentText(), folders.at(i));
        // The page template's form gave the new output its initial values.
        QVERIFY(!output(i)->html()->variantMapValue("values").isEmpty());
    }
    QCOMPARE(m_controller->undoStack()->count(), folders.size());
    QCOMPARE(m_controller->undoStack()->text(0), QStringLiteral("Create Web Output"));
    QVERIFY(m_dock->generateButton()->isVisible());
    QVERIFY(!m_dock->hintLabel()->isVisible());

    // Deleting every output brings the hint back; undo brings the outputs and their names back.
    for (int i = 0; i < folders.size(); ++i)
        m_dock->deleteOutputAction()->trigger();
    QCOMPARE(m_dock->outputsList()->count(), 0);
    QVERIFY(m_dock->hintLabel()->isVisible());
    QVERIFY(!m_dock->activeOutput());
    m_controller->undoStack()->undo();
    QCOMPARE(m_dock->outputsList()->count(), 1);
    QCOMPARE(m_dock->activeOutput(), output(0));
    QCOMPARE(QFileInfo(output(0)->filename()).path(), m_dock->outputsList()->currentText());
}

void TestOutputDock::unsavedProjectNumbersFileNames()
{
    m_controller = std::make_shared<WzObjectProjectController>();
    setUpController(*m_controller);
    // Unsaved and without image files: nothing gives the project a folder.
    for (const WzObjectImageSPtr &image : m_controller->project()->imageList())
        image->setFileName(QString());
    QVERIFY(m_controller->project()->basePath(true).isEmpty());
    m_host = std::make_unique<FakeHost>();
    DockWidgetOutput dock(m_controller, m_host.get());
    connect(m_controller->project().data(), &WzObjectProject::outputModified, &dock, &DockWidgetOutput::undoRedo);
    for (int i = 0; i < 3; ++i)
        dock.webAction()->trigger();
    // Without a project folder every output stays in output/; one counter names both files.
    const QStringList players = {output(0)->filename(), output(1)->filename(), output(2)->filename()};
    const QStringList pages = {output(0)->html()->filename(), output(1)->html()->filename(),
                               output(2)->html()->filename()};
    QCOMPARE(players, QStringList({QStringLiteral("output/object.xml"), QStringLiteral("output/object_1.xml"),
                                   QStringLiteral("output/object_2.xml")}));
    QCOMPARE(pages, QStringList({QStringLiteral("output/index.html"), QStringLiteral("output/index_2.html"),
                                 QStringLiteral("output/index_3.html")}));
}

void TestOutputDock::generateAsksOnceAndServesThePage()
{
    open();
    m_dock->webAction()->trigger();
    QVERIFY(!m_dock->openButton()->isEnabled());
    {
        ModalAnswerer answerer(QMessageBox::No);
        QVERIFY(m_dock->generateCurrentOutput());
        QCOMPARE(answerer.texts, QStringList());
    }
    QVERIFY(QFileInfo::exists(projectPath(QStringLiteral("output/object.xml"))));
    QVERIFY(QFileInfo::exists(projectPath(QStringLiteral("output/index.html"))));
    QVERIFY(m_dock->openButton()->isEnabled());
    QCOMPARE(m_host->statusMessages, QStringList(QStringLiteral("Output created in ")
                                                 + QDir::toNativeSeparators(projectPath(QStringLiteral("output")))));

    // Opened through the preview server: its page answers on the loopback address.
    QCOMPARE(m_host->opened.size(), 1);
    const QUrl url = m_host->opened.first();
    QCOMPARE(url.scheme(), QStringLiteral("http"));
    const QString prefix = url.path().section(QLatin1Char('/'), 1, 1).section(QLatin1Char('~'), 0, 0);
    QCOMPARE(url, m_host->server->itemUrl(prefix, QStringLiteral("index.html")));
    QVERIFY(url.port() != m_host->server->serverPort());
    QCOMPARE(m_host->server->plainServer()->serverAddress(), QHostAddress(QHostAddress::LocalHost));
    const RawResponse page =
        rawExchange(quint16(url.port()), "GET " + url.path(QUrl::FullyEncoded).toUtf8() + " HTTP/1.0\r\n\r\n");
    QCOMPARE(page.status, 200);
    QVERIFY(page.body.contains("object.xml"));

    // The player file exists now: one question, and No writes nothing.
    QFile::remove(projectPath(QStringLiteral("output/index.html")));
    {
        ModalAnswerer answerer(QMessageBox::No);
        QVERIFY(!m_dock->generateCurrentOutput());
        QCOMPARE(answerer.texts,
                 QStringList{QStringLiteral(
                     "This will recreate and overwrite the file 'object.xml'! Do you want to continue?")});
    }
    QVERIFY(!QFileInfo::exists(projectPath(QStringLiteral("output/index.html"))));
    {
        ModalAnswerer answerer(QMessageBox::Yes);
        QVERIFY(m_dock->generateCurrentOutput());
        QCOMPARE(answerer.texts.size(), 1);
    }
    QVERIFY(QFileInfo::exists(projectPath(QStringLiteral("output/index.html"))));
    QCOMPARE(m_host->opened.size(), 2);
}

void TestOutputDock::failedExportOpensAndPublishesNothing()
{
    open();
    m_dock->webAction()->trigger();
    // A file where the output folder should be: the export cannot write anything.
    writeFile(projectPath(QStringLiteral("output")), "in the way");
    ModalAnswerer answerer;
    QVERIFY(!m_dock->generateCurrentOutput());
    // The export's own error report; the progress dialog may or may not be seen, so it is not counted.
    QCOMPARE(answerer.texts.size(), 1);
    QVERIFY(answerer.texts.first().startsWith(
        QStringLiteral("The output was not written; its folder was left as it was:")));
    QVERIFY(m_host->opened.isEmpty());
    QVERIFY(m_host->statusMessages.filter(QStringLiteral("Output created")).isEmpty());
    m_dock->publish();
    QVERIFY(m_host->runs.isEmpty());
    QVERIFY(!DockWidgetOutput::publishRun());
}

// A package that could not be written is said once: no file manager opens on its folder after.
void TestOutputDock::failedPackageShowsNoFolder()
{
    open();
    m_dock->webAction()->trigger();
    writeFile(projectPath(QStringLiteral("output")), "in the way");
    ModalAnswerer answerer;
    QVERIFY(!m_dock->generateCurrentOutput(projectPath(QStringLiteral("page.wzpkg"))));
    QCOMPARE(answerer.texts.size(), 1);
    QVERIFY(m_host->revealed.isEmpty());
    QVERIFY(m_host->statusMessages.filter(QStringLiteral("Package created")).isEmpty());
}

QStringList TestOutputDock::clickGenerate()
{
    ModalAnswerer answerer(QMessageBox::Ok);
    QTest::mouseClick(m_dock->generateButton(), Qt::LeftButton);
    return answerer.texts;
}

// The project saved with a web output and generated without questions; the texts of the
// message boxes it showed.
QStringList TestOutputDock::generateSavedProject()
{
    QSettings().setValue(QStringLiteral("output/openaftercreate"), false);
    QSettings().setValue(QStringLiteral("output/confirmoverwrite"), false);
    open();
    m_dock->webAction()->trigger();
    if (m_controller->project()->save(projectPath(QStringLiteral("fixture.rtvx")), WzProgressSPtr()) != 0)
        return {QStringLiteral("The project could not be saved.")};
    return clickGenerate();
}

// An output whose skin file is not there is not written: its page would show nothing. The
// message names the skin file.
void TestOutputDock::missingSkinFailsTheOutput()
{
    QSettings().setValue(QStringLiteral("output/openaftercreate"), false);
    open();
    m_dock->webAction()->trigger();
    // The skin's name typed into the dock's skin field.
    QLineEdit *skinField = nullptr;
    for (QComboBox *combo : m_dock->findChildren<QComboBox *>()) {
        if (combo->isEditable())
            skinField = combo->lineEdit();
    }
    QVERIFY(skinField);
    skinField->setText(QStringLiteral("$d/other/../mistyped.wzsk"));
    QTest::keyClick(skinField, Qt::Key_Return);
    QCOMPARE(qobject_cast<RtvConfigObjectOutputHtmlCss *>(output(0))->skinFile(),
             QStringLiteral("$d/other/../mistyped.wzsk"));

    const QStringList texts = clickGenerate();
    QCOMPARE(texts.size(), 1);
    // The path as the file system takes it, and a sentence that ends.
    QVERIFY2(texts.first().contains(QStringLiteral("The skin file '%1' was not found.")
                                        .arg(QDir::toNativeSeparators(projectPath(QStringLiteral("mistyped.wzsk"))))),
             qPrintable(texts.first()));
    QVERIFY(!QFileInfo::exists(projectPath(QStringLiteral("output"))));
    for (const QString &message : std::as_const(m_host->statusMessages))
        QVERIFY(message.isEmpty());
}

// Closing the progress window while Generate runs cancels the export: the user is told, the
// output generated before stays, and the status bar no longer says it was created.
void TestOutputDock::closingTheProgressWindowCancels()
{
    const QStringList firstTexts = generateSavedProject();
    QVERIFY2(firstTexts.isEmpty(), qPrintable(firstTexts.join(QLatin1Char('\n'))));
    QVERIFY(m_host->statusMessages.last().startsWith(QStringLiteral("Output created in")));
    const QString folder = projectPath(QStringLiteral("output"));
    const QMap<QString, QByteArray> before = folderContents(folder);

    // As the window manager's close button does, once the window is there.
    QTimer closer;
    closer.setInterval(0);
    connect(&closer, &QTimer::timeout, this, [&closer] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->windowTitle() == QLatin1String("Progress") && window->isVisible()) {
                window->close();
                closer.stop();
            }
        }
    });
    closer.start();
    QCOMPARE(clickGenerate(), QStringList{QStringLiteral("The export was canceled; the previous output was kept.")});
    QVERIFY(folderContents(folder) == before);
    QCOMPARE(m_host->statusMessages.last(), QString());
}

// An export that was killed half way is taken back by the next Generate, which says so.
void TestOutputDock::killedExportIsTakenBackAndNamed()
{
    QCOMPARE(generateSavedProject(), QStringList());
    const QString folder = projectPath(QStringLiteral("output"));
    const QString page = folder + QStringLiteral("/index.html");

    // The killed run: its journal and half its writes stay behind, nothing undone.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        auto *journal = new WzWriteJournal(folder);
        QString reason;
        // Replaced as the export's writers replace a file: a new file renamed into its place.
        const bool replaced = journal->aboutToWrite(page, &reason)
                              && writeFileInside(page, "half", folder, &reason) == WzConfinedWrite::Written;
        ::_exit(replaced ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QCOMPARE(fileBytes(page), QByteArray("half"));

    QCOMPARE(clickGenerate(), QStringList());
    QVERIFY2(m_host->statusMessages.last().contains(
                 QStringLiteral("had been stopped before it finished; what it had written was taken back.")),
             qPrintable(m_host->statusMessages.last()));
}

QStringList TestOutputDock::clickPackage(const QString &file)
{
    QPushButton *package = nullptr;
    for (QPushButton *button : m_dock->findChildren<QPushButton *>()) {
        if (button->toolTip() == QLatin1String("Generate Tallowmere Package"))
            package = button;
    }
    if (!package)
        return {QStringLiteral("no package button")};
    ModalAnswerer answerer(QMessageBox::Ok, [file](QDialog *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        if (!files) {
            dialog->reject();
            return;
        }
        chooseInFileDialog(files, file);
        QMetaObject::invokeMethod(files, "accept");
    });
    QTest::mouseClick(package, Qt::LeftButton);
    return answerer.texts;
}

void TestOutputDock::writeDetailedPhotographs()
{
    for (int column = 0; column < 3; ++column) {
        WzImageSPtr image(new WzImage(64, 48, 1, WzRgbaF{0.1f, 0.5f, 0.3f, 1.0f}));
        for (int x = 0; x < 64; x += 4)
            image->copyRows(WzImageSPtr(new WzImage(2, 48, 1, WzRgbaF{0.9f, 0.3f * float(column), 0.8f, 1.0f})), 0, 0,
                            2, 48, x, 0);
        QVERIFY(image->save(projectPath(QStringLiteral("img_%1_0.jpg").arg(column)), {}));
    }
}

// Package after Generate leaves the page, its preview and its description where they are: what
// each kind of export wrote is its own.
void TestOutputDock::packageAfterGenerateKeepsThePage()
{
    QCOMPARE(generateSavedProject(), QStringList());
    const QStringList pageFiles{QStringLiteral("index.html"), QStringLiteral("preview.jpg"),
                                QStringLiteral("wzinfo.json")};
    for (const QString &name : pageFiles)
        QVERIFY2(QFileInfo::exists(projectPath(QStringLiteral("output/") + name)), qPrintable(name));
    QCOMPARE(clickPackage(projectPath(QStringLiteral("fixture.wzpkg"))), QStringList());
    QVERIFY2(m_host->statusMessages.last().startsWith(QStringLiteral("Package created")),
             qPrintable(m_host->statusMessages.last()));
    QVERIFY(QFileInfo::exists(projectPath(QStringLiteral("fixture.wzpkg"))));
    for (const QString &name : pageFiles)
        QVERIFY2(QFileInfo::exists(projectPath(QStringLiteral("output/") + name)), qPrintable(name));
}

// Two outputs in one folder, as a second one added before the project was first saved: each
// Generate, of one or of every output, leaves the other's page and configuration.
// A file in the output's way that no export of it wrote as it is, the user's page, is named in
// the question Generate asks before it writes: No leaves it as it is, Yes replaces it with what
// the export writes.
void TestOutputDock::generateAsksBeforeReplacingTheUsersFiles()
{
    QSettings().setValue(QStringLiteral("output/openaftercreate"), false);
    QSettings().setValue(QStringLiteral("webserver/enabled"), false);
    open();
    m_dock->webAction()->trigger();
    {
        ModalAnswerer answerer(QMessageBox::Yes);
        QVERIFY(m_dock->generateCurrentOutput());
    }
    const QString page = projectPath(QStringLiteral("output/index.html"));
    const QByteArray exported = readFile(page);
    writeFile(page, "the user's page");
    {
        ModalAnswerer answerer(QMessageBox::No);
        QVERIFY(!m_dock->generateCurrentOutput());
        QCOMPARE(answerer.texts.size(), 1);
        QVERIFY2(answerer.texts.first().contains(QStringLiteral("would write over 1 file"))
                     && answerer.texts.first().contains(QDir::toNativeSeparators(QStringLiteral("output/index.html"))),
                 qPrintable(answerer.texts.first()));
    }
    QCOMPARE(readFile(page), QByteArray("the user's page"));
    {
        ModalAnswerer answerer(QMessageBox::Yes);
        QVERIFY(m_dock->generateCurrentOutput());
        QCOMPARE(answerer.texts.size(), 1);
    }
    QCOMPARE(OutputComparison::withoutTimes(readFile(page)), OutputComparison::withoutTimes(exported));
    // Its own again: the next Generate asks what it asked before there was anything in its way.
    {
        ModalAnswerer answerer(QMessageBox::No);
        QVERIFY(!m_dock->generateCurrentOutput());
        QCOMPARE(answerer.texts,
                 QStringList{QStringLiteral(
                     "This will recreate and overwrite the file 'object.xml'! Do you want to continue?")});
    }
}

void TestOutputDock::twoOutputsInOneFolderKeepEachOther()
{
    QSettings().setValue(QStringLiteral("output/openaftercreate"), false);
    QSettings().setValue(QStringLiteral("output/confirmoverwrite"), false);
    QSettings().setValue(QStringLiteral("webserver/enabled"), false);
    open();
    m_dock->webAction()->trigger();
    m_dock->webAction()->trigger();
    output(1)->setFilename(QStringLiteral("output/object_1.xml"));
    output(1)->html()->setFilename(QStringLiteral("output/index_1.html"));
    auto *second = qobject_cast<RtvConfigObjectOutputPlayer *>(output(1));
    second->setImagePath(QStringLiteral("images_1"));
    second->setLevelTileFilename(QStringLiteral("tiles_1/c%c_l%r_%y_%x.jpg"));
    QCOMPARE(m_controller->project()->save(projectPath(QStringLiteral("fixture.rtvx")), WzProgressSPtr()), 0);
    m_dock->projectChanged();
    const auto bothThere = [this] {
        for (const char *name : {"index.html", "object.xml", "index_1.html", "object_1.xml"}) {
            if (!QFileInfo::exists(projectPath(QStringLiteral("output/") + QLatin1String(name))))
                return false;
        }
        return true;
    };
    QTest::mouseClick(m_dock->generateButton(), Qt::LeftButton, Qt::AltModifier);
    QVERIFY(bothThere());
    for (int index : {0, 1, 0}) {
        m_dock->outputsList()->setCurrentIndex(index);
        QCOMPARE(clickGenerate(), QStringList());
        QVERIFY2(bothThere(), qPrintable(QString::number(index)));
    }
}

// A second output moved into the folder of the first takes names of its own there: its player
// file, page, pictures and tiles, and so its skin script, preview and info file. Both generate,
// and each page keeps its own files.
void TestOutputDock::secondOutputMovedIntoAFolderTakesNamesOfItsOwn()
{
    QSettings().setValue(QStringLiteral("output/openaftercreate"), false);
    QSettings().setValue(QStringLiteral("output/confirmoverwrite"), false);
    QSettings().setValue(QStringLiteral("webserver/enabled"), false);
    open();
    m_dock->webAction()->trigger();
    m_dock->webAction()->trigger();
    QCOMPARE(m_controller->project()->save(projectPath(QStringLiteral("fixture.rtvx")), WzProgressSPtr()), 0);
    m_dock->projectChanged();
    m_dock->outputsList()->setCurrentIndex(0);
    QCOMPARE(clickGenerate(), QStringList());
    const QString folder = QFileInfo(output(0)->filename()).path();
    m_dock->outputsList()->setCurrentIndex(1);
    {
        ModalAnswerer answerer(QMessageBox::Yes);
        m_dock->folderLabel()->setFile(folder);
        emit m_dock->folderLabel()->editingFinished();
    }
    const auto *first = qobject_cast<RtvConfigObjectOutputPlayer *>(output(0));
    const auto *second = qobject_cast<RtvConfigObjectOutputPlayer *>(output(1));
    QCOMPARE(QFileInfo(second->filename()).path(), folder);
    QVERIFY(second->filename() != first->filename());
    QVERIFY(second->html()->filename() != first->html()->filename());
    QVERIFY(second->imagePath() != first->imagePath());
    QVERIFY(second->levelTileFilename() != first->levelTileFilename());
    QCOMPARE(m_controller->project()->save(projectPath(QStringLiteral("fixture.rtvx")), WzProgressSPtr()), 0);
    const QByteArray firstPage = readFile(projectPath(first->html()->filename()));
    QCOMPARE(clickGenerate(), QStringList());
    m_dock->outputsList()->setCurrentIndex(0);
    QCOMPARE(clickGenerate(), QStringList());
    QVERIFY(QFileInfo::exists(projectPath(second->html()->filename())));
    QCOMPARE(OutputComparison::withoutTimes(readFile(projectPath(first->html()->filename()))),
             OutputComparison::withoutTimes(firstPage));
    // The list tells them apart.
    QVERIFY(m_dock->outputsList()->itemText(0) != m_dock->outputsList()->itemText(1));
}

// The interpolation filter of File > Settings scales every level: after a change, Generate cuts
// the tiles again, as an export into an empty folder does.
void TestOutputDock::interpolationFilterCutsTheTilesAgain()
{
    QSettings().setValue(QStringLiteral("image/filter"), 12);
    QSettings().setValue(QStringLiteral("output/openaftercreate"), false);
    QSettings().setValue(QStringLiteral("output/confirmoverwrite"), false);
    open();
    writeDetailedPhotographs();
    m_dock->webAction()->trigger();
    // Small tiles, so that the photographs have levels to scale.
    output(0)->setLevelTileSize(32);
    QCOMPARE(m_controller->project()->save(projectPath(QStringLiteral("fixture.rtvx")), WzProgressSPtr()), 0);
    QCOMPARE(clickGenerate(), QStringList());
    const QMap<QString, QByteArray> before = folderContents(projectPath(QStringLiteral("output/tiles")));
    QVERIFY(!before.isEmpty());
    // As the Settings dialog stores it.
    QSettings().setValue(QStringLiteral("image/filter"), 1);
    QCOMPARE(clickGenerate(), QStringList());
    const QMap<QString, QByteArray> kept = folderContents(projectPath(QStringLiteral("output/tiles")));
    QVERIFY(QDir(projectPath(QStringLiteral("output"))).removeRecursively());
    QCOMPARE(clickGenerate(), QStringList());
    const QMap<QString, QByteArray> fresh = folderContents(projectPath(QStringLiteral("output/tiles")));
    QVERIFY(fresh != before);
    QVERIFY(kept == fresh);
}

// A package killed while its partial file lies beside the project is taken back by the next
// Generate, which writes its page and says so; the partial file goes.
void TestOutputDock::killedPackageIsTakenBackByGenerate()
{
    QCOMPARE(generateSavedProject(), QStringList());
    const QString package = projectPath(QStringLiteral("fixture.wzpkg"));
    QProcess killed;
    killed.start(QStringLiteral(RTV_EXPORT_RUN),
                 {projectPath(QStringLiteral("fixture.rtvx")), QStringLiteral("--package"), package,
                  QStringLiteral("--kill-at-label"), QStringLiteral("Creating package")});
    QVERIFY(killed.waitForFinished(120000));
    QCOMPARE(killed.exitStatus(), QProcess::CrashExit);
    QVERIFY(!unfinishedSaves(package).isEmpty());

    QCOMPARE(clickGenerate(), QStringList());
    QVERIFY2(m_host->statusMessages.last().contains(
                 QStringLiteral("had been stopped before it finished; what it had written was taken back.")),
             qPrintable(m_host->statusMessages.last()));
    QVERIFY(unfinishedSaves(package).isEmpty());
    QCOMPARE(journalLeftIn(projectPath(QStringLiteral("output"))), QStringList());
}

// Photographs that cannot be read (an empty file, a CMYK JPEG) fail the output with one message
// that names each of them with its reason; the output generated before stays as it was, and so
// does a file of the user's in its folder.
void TestOutputDock::unreadablePhotographsKeepThePreviousOutput()
{
    QCOMPARE(generateSavedProject(), QStringList());
    writeFile(projectPath(QStringLiteral("output/notes.txt")), "the user's own");
    const QString folder = projectPath(QStringLiteral("output"));
    const QMap<QString, QByteArray> before = folderContents(folder);
    QVERIFY(before.contains(QStringLiteral("index.html")));

    const QString empty = projectPath(QStringLiteral("img_0_0.jpg"));
    const QString cmyk = projectPath(QStringLiteral("img_2_0.jpg"));
    writeFile(empty, QByteArray());
    writeFile(cmyk, cmykJpeg());
    load();
    const QStringList texts = clickGenerate();
    QCOMPARE(texts.size(), 1);
    for (const QString &file : {empty, cmyk}) {
        const QString reason = WzImageFileCheck::of(file).problem;
        QVERIFY(!reason.isEmpty());
        QVERIFY2(texts.first().contains(reason), qPrintable(texts.first() + QStringLiteral("\n") + reason));
    }
    QVERIFY(folderContents(folder) == before);
    QCOMPARE(m_host->statusMessages.last(), QString());
}

// A photograph whose file was cut short is written as far as it goes: the output counts as made
// and opens, and the dock names the damaged file.
void TestOutputDock::damagedImageIsNamedAfterGenerating()
{
    open();
    m_dock->webAction()->trigger();
    const QString damaged = projectPath(QStringLiteral("img_1_0.jpg"));
    QFile cut(damaged);
    QVERIFY(cut.open(QIODevice::ReadWrite));
    QVERIFY(cut.resize(cut.size() - 4));
    cut.close();
    ModalAnswerer answerer(QMessageBox::Ok);
    QVERIFY(m_dock->generateCurrentOutput());
    QCOMPARE(answerer.texts.size(), 1);
    QVERIFY2(
        answerer.texts.first().endsWith(
            QStringLiteral("An image was written as far as its file could be read: The file is incomplete: it ends "
                           "before its image data does (%1)")
                .arg(QDir::toNativeSeparators(damaged))),
        qPrintable(answerer.texts.first()));
    QCOMPARE(m_host->opened.size(), 1);
}

// A received project's asset folder may hold more than its sender meant to show: the window
// names each folder it published, with its number of files.
void TestOutputDock::publishedAssetFoldersAreNamed()
{
    open();
    m_dock->webAction()->trigger();
    writeFile(projectPath(QStringLiteral("Documents/letter.txt")), "letter");
    writeFile(projectPath(QStringLiteral("Documents/tax/2025.txt")), "tax");
    auto *web = qobject_cast<RtvConfigObjectOutputHtmlCss *>(output(0));
    QVERIFY(web);
    web->setAssets({QStringLiteral("Documents")});
    ModalAnswerer answerer(QMessageBox::No);
    QTest::mouseClick(m_dock->generateButton(), Qt::LeftButton);
    QCOMPARE(answerer.texts, QStringList());
    QCOMPARE(m_host->statusMessages,
             QStringList(QStringLiteral("Output created in %1; Published the asset folder '%2': 2 file(s)")
                             .arg(QDir::toNativeSeparators(projectPath(QStringLiteral("output"))),
                                  QDir::toNativeSeparators(projectPath(QStringLiteral("Documents"))))));
    QVERIFY(QFileInfo::exists(projectPath(QStringLiteral("output/assets/Documents/tax/2025.txt"))));
}

void TestOutputDock::withoutBrowserTheAddressIsShown_data()
{
    QTest::addColumn<bool>("webServer");
    QTest::addColumn<bool>("failsLater"); // the opener starts, then finds no browser
    QTest::addColumn<QString>("shown");   // what the message ends with
    QTest::newRow("served") << true << false << "/index.html";
    QTest::newRow("local page") << false << false << QDir::toNativeSeparators(QStringLiteral("output/index.html"));
    QTest::newRow("served, opener fails later") << true << true << "/index.html";
}

void TestOutputDock::withoutBrowserTheAddressIsShown()
{
    QFETCH(bool, webServer);
    QFETCH(bool, failsLater);
    QFETCH(QString, shown);
    QSettings().setValue("webserver/enabled", webServer);
    open();
    m_dock->webAction()->trigger();
    m_host->hasBrowser = failsLater;
    m_host->openerFailsLater = failsLater;
    ModalAnswerer answerer;
    QVERIFY(m_dock->generateCurrentOutput());
    QCOMPARE(m_host->opened.size(), 1);
    QTRY_COMPARE(answerer.texts.size(), 1);
    QVERIFY2(answerer.texts.first().startsWith(QStringLiteral("The output could not be opened")),
             qPrintable(answerer.texts.first()));
    const QUrl url = m_host->opened.first();
    const QString address = url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toString();
    QVERIFY2(answerer.texts.first().endsWith(QStringLiteral("\n") + address) && address.endsWith(shown),
             qPrintable(answerer.texts.first()));
}

void TestOutputDock::theAddressCanBeCopied()
{
    open();
    m_dock->webAction()->trigger();
    m_host->hasBrowser = false;
    QGuiApplication::clipboard()->clear();
    // The box opens once the export is done: pressed as soon as it shows.
    QTimer presser;
    connect(&presser, &QTimer::timeout, [] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        for (QAbstractButton *button : box ? box->buttons() : QList<QAbstractButton *>()) {
            if (button->text() == QLatin1String("Copy Address"))
                button->click();
        }
    });
    presser.start(10);
    QVERIFY(m_dock->generateCurrentOutput());
    QCOMPARE(QGuiApplication::clipboard()->text(), m_host->opened.value(0).toString());
}

// A generated output reloads its pages that the preview server shows, and only those.
void TestOutputDock::generatingReloadsTheOpenPages()
{
    QSettings().setValue("output/confirmoverwrite", false);
    open();
    m_dock->webAction()->trigger();
    m_dock->webAction()->trigger();
    m_dock->outputsList()->setCurrentIndex(0);
    QVERIFY(m_dock->generateCurrentOutput());
    WzWebServerDialog *server = m_host->server.get();
    const QString prefix =
        m_host->opened.value(0).path().section(QLatin1Char('/'), 1, 1).section(QLatin1Char('~'), 0, 0);
    QVERIFY(!prefix.isEmpty());

    // A page of the output and a page of the served project folder, as the live-reload script
    // registers them, each from its own item's origin.
    const QString otherPrefix = server->addBasePath(m_dir->path());
    QList<std::shared_ptr<QWebSocket>> pages;
    for (const QString &folder : {prefix, otherPrefix}) {
        auto page =
            std::make_shared<QWebSocket>(QStringLiteral("http://127.0.0.1:%1").arg(server->itemUrl(folder).port()));
        QSignalSpy connected(page.get(), &QWebSocket::connected);
        page->open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(server->wsPort())));
        QVERIFY(connected.wait(10000));
        page->sendTextMessage(QStringLiteral("{\"action\":\"register\",\"folder\":\"%1\"}").arg(folder));
        QTRY_VERIFY(server->wsIsPrefixOpen(folder));
        pages << page;
    }
    QSignalSpy toOutput(pages.at(0).get(), &QWebSocket::textMessageReceived);
    QSignalSpy toOther(pages.at(1).get(), &QWebSocket::textMessageReceived);

    // The other output's folder is not served: its pages stay.
    m_dock->outputsList()->setCurrentIndex(1);
    QVERIFY(m_dock->generateCurrentOutput(QString(), false));
    m_dock->outputsList()->setCurrentIndex(0);
    QVERIFY(m_dock->generateCurrentOutput(QString(), false));
    QTRY_COMPARE(toOutput.count(), 1);
    const QJsonObject command = QJsonDocument::fromJson(toOutput.first().first().toString().toUtf8()).object();
    QCOMPARE(command.value(QStringLiteral("action")).toString(), QStringLiteral("reload"));
    QCOMPARE(command.value(QStringLiteral("prefix")).toString(), prefix);
    // The project folder holds both outputs.
    QTRY_COMPARE(toOther.count(), 2);
}

void TestOutputDock::altClickGeneratesEveryOutput()
{
    QSettings().setValue("output/openaftercreate", false);
    QSettings().setValue("webserver/enabled", false);
    open();
    for (int i = 0; i < 3; ++i)
        m_dock->webAction()->trigger();
    m_dock->outputsList()->setCurrentIndex(1);
    QTest::mouseClick(m_dock->generateButton(), Qt::LeftButton, Qt::AltModifier);
    for (const char *folder : {"output", "output-1", "output-2"})
        QVERIFY2(QFileInfo::exists(projectPath(QLatin1String(folder) + QStringLiteral("/index.html"))), folder);
    // Each generated output was opened, whatever the setting says; the selection is back.
    QCOMPARE(m_host->opened.size(), 3);
    QVERIFY(m_host->opened.at(2).toLocalFile().endsWith(QLatin1String("output-2/index.html")));
    QCOMPARE(m_dock->outputsList()->currentIndex(), 1);
    QCOMPARE(m_dock->activeOutput(), output(1));

    // A plain click follows the setting: generated, not opened.
    QSettings().setValue("output/confirmoverwrite", false);
    QTest::mouseClick(m_dock->generateButton(), Qt::LeftButton);
    QCOMPARE(m_host->opened.size(), 3);
}

void TestOutputDock::choosingTheOutputFolder()
{
    open();
    m_dock->webAction()->trigger();
    writeFile(projectPath(QStringLiteral("output/index.html")), "<html></html>");
    writeFile(projectPath(QStringLiteral("other/kept.txt")), "x");
    QUndoStack *stack = m_controller->undoStack();
    const int count = stack->count();
    WzFileLabelEdit *label = m_dock->folderLabel();

    // The folder the output already uses: no question, no command, though it is not empty.
    {
        ModalAnswerer answerer(QMessageBox::Yes);
        label->setFile(QStringLiteral("output"));
        emit label->editingFinished();
        QCOMPARE(answerer.texts, QStringList());
    }
    QCOMPARE(stack->count(), count);
    // A folder with files in it, declined: the label shows the output's folder again.
    {
        ModalAnswerer answerer(QMessageBox::No);
        label->setFile(QStringLiteral("other"));
        emit label->editingFinished();
        QCOMPARE(answerer.texts,
                 QStringList{QStringLiteral("The output folder you selected is not empty!\nUse it anyway?")});
    }
    QCOMPARE(stack->count(), count);
    QCOMPARE(label->storedFile(), QStringLiteral("output"));
    // Accepted: both files point into the new folder as one undo step; nothing moves on disk.
    {
        ModalAnswerer answerer(QMessageBox::Yes);
        label->setFile(QStringLiteral("other"));
        emit label->editingFinished();
    }
    QCOMPARE(stack->count(), count + 1);
    QCOMPARE(stack->text(count), QStringLiteral("Modify Web Output"));
    QCOMPARE(output(0)->filename(), QStringLiteral("other/object.xml"));
    QCOMPARE(output(0)->html()->filename(), QStringLiteral("other/index.html"));
    QCOMPARE(m_dock->outputsList()->currentText(), QStringLiteral("other"));
    QVERIFY(QFileInfo::exists(projectPath(QStringLiteral("output/index.html"))));
    stack->undo();
    QCOMPARE(output(0)->filename(), QStringLiteral("output/object.xml"));
}

// The page of an output may go elsewhere than its player's files: the Output Folder says where.
void TestOutputDock::folderLabelNamesWhereThePageGoes()
{
    open();
    m_dock->webAction()->trigger();
    WzFileLabelEdit *label = m_dock->folderLabel();
    QCOMPARE(label->text(), QStringLiteral("output"));
    output(0)->html()->setFilename(QStringLiteral("site/index.html"));
    m_dock->projectChanged();
    QCOMPARE(label->storedFile(), QStringLiteral("output"));
    QVERIFY2(label->text().contains(QStringLiteral("site")), qPrintable(label->text()));
    QVERIFY2(label->toolTip().contains(QStringLiteral("site")), qPrintable(label->toolTip()));
}

void TestOutputDock::openingRules_data()
{
    QTest::addColumn<bool>("webServer");
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("pageEnabled");
    QTest::addColumn<QString>("opened");   // the address's end, or empty
    QTest::addColumn<QString>("revealed"); // the revealed file, relative to the project, or empty

    QTest::newRow("served from the player's folder") << true << "output/web/index.html" << true << "/web/index.html"
                                                     << "";
    QTest::newRow("served, not created yet") << true << "output/fresh.html" << true << ""
                                             << "";
    QTest::newRow("page switched off") << true << "output/index.html" << false << ""
                                       << "";
    QTest::newRow("package, any letter case") << true << "output/show.WZPKG" << true << ""
                                              << "output/show.WZPKG";
    QTest::newRow("server off, a page") << false << "output/index.htm" << true << "output/index.htm"
                                        << "";
    QTest::newRow("server off, not a page") << false << "output/index.sh" << true << ""
                                            << "output/index.sh";
    QTest::newRow("server off, page missing") << false << "output/gone.html" << true << ""
                                              << "";
}

void TestOutputDock::openingRules()
{
    QFETCH(bool, webServer);
    QFETCH(QString, page);
    QFETCH(bool, pageEnabled);
    QFETCH(QString, opened);
    QFETCH(QString, revealed);
    QSettings().setValue("webserver/enabled", webServer);
    open();
    m_dock->webAction()->trigger();
    output(0)->html()->setFilename(page);
    output(0)->html()->setEnabled(pageEnabled);
    // Through the server, what an export wrote is shown; else the page on disk.
    if (webServer && pageEnabled && !page.contains(QLatin1String("fresh")) && !page.endsWith(QLatin1String(".WZPKG")))
        QVERIFY(m_dock->generateCurrentOutput(QString(), false));
    else if (!page.contains(QLatin1String("gone")))
        writeFile(projectPath(page), "<html></html>");

    ModalAnswerer answerer;
    m_dock->openOutput();
    QCOMPARE(m_host->opened.size(), opened.isEmpty() ? 0 : 1);
    if (page.contains(QLatin1String("fresh")))
        QCOMPARE(answerer.texts, QStringList{QStringLiteral("The output 'object.xml' has not been created yet, so "
                                                            "there is nothing to show: create it first (Create "
                                                            "Output).")});
    if (!opened.isEmpty()) {
        const QUrl url = m_host->opened.first();
        QVERIFY2(url.toString().endsWith(opened), qPrintable(url.toString()));
        if (webServer) {
            // The served folder is the player file's folder, not the page's.
            const RawResponse response =
                rawExchange(quint16(url.port()), "GET " + url.path(QUrl::FullyEncoded).toUtf8() + " HTTP/1.0\r\n\r\n");
            QCOMPARE(response.status, 200);
            const QString prefix = url.path().section(u'/', 1, 1).section(u'~', 0, 0);
            QCOMPARE(QFileInfo(m_host->server->plainServer()->items().value(prefix).location).canonicalFilePath(),
                     QFileInfo(projectPath(QStringLiteral("output"))).canonicalFilePath());
        } else {
            QVERIFY(url.isLocalFile());
        }
    }
    QCOMPARE(m_host->revealed, revealed.isEmpty() ? QStringList() : QStringList(projectPath(revealed)));
}

// A received project names its page and player; what the window serves is what an export of it
// wrote, by the export's record, never the folder around them: its own shipped page and the
// files beside it are served by no address, and before an export nothing is, with the reason.
void TestOutputDock::openOutputServesWhatTheExportWrote()
{
    QSettings().setValue(QStringLiteral("output/confirmoverwrite"), false);
    open();
    m_dock->webAction()->trigger();
    writeFile(projectPath(QStringLiteral("output/shipped.html")),
              "<html><body><script>fetch('bank.txt')</script></body></html>");
    writeFile(projectPath(QStringLiteral("output/bank.txt")), "account 1234");
    writeFile(projectPath(QStringLiteral("bank.txt")), "account 5678");
    {
        ModalAnswerer answerer;
        m_dock->openOutput();
        QCOMPARE(m_host->opened.size(), 0);
        QCOMPARE(answerer.texts.size(), 1);
        QVERIFY2(answerer.texts.first().contains(QStringLiteral("has not been created yet")),
                 qPrintable(answerer.texts.first()));
    }
    QVERIFY(!m_host->server || m_host->server->plainServer()->items().isEmpty());

    QVERIFY(m_dock->generateCurrentOutput(QString(), false));
    m_dock->openOutput();
    QCOMPARE(m_host->opened.size(), 1);
    const QUrl page = m_host->opened.first();
    // Beside the page as a request names it, ".." and all: no browser's resolving in between.
    const auto get = [&page](const QString &relative) {
        const QByteArray path = page.path(QUrl::FullyEncoded).toUtf8();
        return rawExchange(quint16(page.port()), getRequest(path.left(path.lastIndexOf('/') + 1) + relative.toUtf8()));
    };
    QCOMPARE(get(QStringLiteral("index.html")).status, 200);
    QCOMPARE(get(QStringLiteral("object.xml")).status, 200);
    for (const QString &beside :
         {QStringLiteral("shipped.html"), QStringLiteral("bank.txt"), QStringLiteral("../bank.txt")}) {
        const RawResponse refused = get(beside);
        QVERIFY2(refused.status == 404 || refused.status == 403, qPrintable(beside));
        QVERIFY(!refused.body.contains("account"));
    }
    // Its listing names what the export wrote, not what else the folder holds.
    const RawResponse listing = get(QStringLiteral("./"));
    QCOMPARE(listing.status, 200);
    QVERIFY(listing.body.contains("index.html"));
    QVERIFY(!listing.body.contains("bank.txt") && !listing.body.contains("shipped.html"));
}

void TestOutputDock::erasing_data()
{
    QTest::addColumn<QString>("player");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("erased");

    QTest::newRow("output folder, yes") << "output/object.xml" << int(QMessageBox::Yes)
                                        << "Do you really want to erase the content of the output folder" << true;
    QTest::newRow("output folder, no") << "output/object.xml" << int(QMessageBox::No)
                                       << "Do you really want to erase the content of the output folder" << false;
    QTest::newRow("project folder") << "object.xml" << int(QMessageBox::Ok)
                                    << "You cannot erase the output directory, since it contains the project files!"
                                    << false;
}

void TestOutputDock::erasing()
{
    QFETCH(QString, player);
    QFETCH(int, answer);
    QFETCH(QString, message);
    QFETCH(bool, erased);
    open({QStringLiteral("output/images")});
    m_dock->webAction()->trigger();
    output(0)->setFilename(player);
    m_dock->updateOutput();
    writeFile(projectPath(QStringLiteral("output/images/a.jpg")), "jpeg");
    writeFile(projectPath(QStringLiteral("output/.hidden.jpg")), "jpeg");

    ModalAnswerer answerer{QMessageBox::StandardButton(answer)};
    m_dock->eraseButton()->click();
    QCOMPARE(answerer.texts.size(), 1);
    QVERIFY2(answerer.texts.first().startsWith(message), qPrintable(answerer.texts.first()));
    if (message.startsWith(QLatin1String("Do you")))
        QVERIFY(answerer.texts.first().contains(QDir::toNativeSeparators(projectPath(QStringLiteral("output")))));
    QCOMPARE(QFileInfo::exists(projectPath(QStringLiteral("output/.hidden.jpg"))), !erased);
    QCOMPARE(QFileInfo::exists(projectPath(QStringLiteral("output/images"))), !erased);
    QVERIFY(QFileInfo(projectPath(QStringLiteral("output"))).isDir());
    QVERIFY(QFileInfo::exists(projectPath(QStringLiteral("fixture.rtvx"))));
}

void TestOutputDock::publishKeepsOneRun_data()
{
    QTest::addColumn<bool>("otherOutput");
    QTest::addColumn<bool>("closeWindow");

    QTest::newRow("same output, window open") << false << false;
    QTest::newRow("another output") << true << false;
    QTest::newRow("window closed") << false << true;
}

void TestOutputDock::publishKeepsOneRun()
{
    QFETCH(bool, otherOutput);
    QFETCH(bool, closeWindow);
    QSettings().setValue("output/confirmoverwrite", false);
    QSettings().setValue("webserver/enabled", false);
    open();
    m_dock->webAction()->trigger();
    m_dock->webAction()->trigger();
    m_dock->outputsList()->setCurrentIndex(0);
    m_dock->publish();
    QCOMPARE(m_host->runs.size(), 1);
    QPointer<FakePublishRun> first = m_host->runs.first();
    QCOMPARE(first->published, output(0));
    QCOMPARE(DockWidgetOutput::publishRun(), first.data());
    // Publishing generates first, without opening the result.
    QVERIFY(QFileInfo::exists(projectPath(QStringLiteral("output/index.html"))));
    QVERIFY(m_host->opened.isEmpty());

    if (otherOutput)
        m_dock->outputsList()->setCurrentIndex(1);
    first->windowClosed = closeWindow;
    m_dock->publish();
    const bool replaced = otherOutput || closeWindow;
    QCOMPARE(m_host->runs.size(), replaced ? 2 : 1);
    QCOMPARE(m_host->cancels, replaced ? 1 : 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A stale run is stopped and freed; the press publishes the active output.
    QCOMPARE(first.isNull(), replaced);
    QCOMPARE(DockWidgetOutput::publishRun(), m_host->runs.last().data());
    QCOMPARE(m_host->runs.last()->published, m_dock->activeOutput());
    delete DockWidgetOutput::publishRun();
}

void TestOutputDock::templates()
{
    open();
    m_dock->webAction()->trigger();
    qobject_cast<RtvConfigObjectOutputPlayer *>(output(0))->setWindowWidth(777);
    {
        ModalAnswerer answerer(QMessageBox::Ok, answerNames({QStringLiteral("bad name"), QStringLiteral("Wide_1")}));
        m_dock->saveTemplateAction()->trigger();
        QCOMPARE(answerer.dialogs, 2);
        QCOMPARE(answerer.texts,
                 QStringList{QStringLiteral("The template name you entered is invalid.\nYou may only use characters "
                                            "'A-Z', 'a-z', '0-9' and '_'!")});
    }
    const QString file = QDir(m_host->templates.path()).filePath(QStringLiteral("Wide_1.wzt"));
    QDomDocument document;
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(document.setContent(&saved));
    QCOMPARE(document.firstChild().nodeName(), QStringLiteral("htmlcss"));
    for (QMenu *menu : {m_dock->templateSubmenu(), m_dock->replaceTemplateSubmenu(), m_dock->deleteTemplateSubmenu()})
        QCOMPARE(menu->actions().size(), 1);

    // Two outputs from one template keep its settings and get folders of their own.
    for (int i = 0; i < 2; ++i)
        m_dock->templateSubmenu()->actions().first()->trigger();
    QCOMPARE(m_controller->project()->config()->output()->outputs().size(), 3);
    QStringList folders;
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(qobject_cast<RtvConfigObjectOutputPlayer *>(output(i))->windowWidth(), 777);
        QCOMPARE(QFileInfo(output(i)->filename()).fileName(), QStringLiteral("object.xml"));
        folders << QFileInfo(output(i)->html()->filename()).path();
    }
    QCOMPARE(folders, QStringList({QStringLiteral("output"), QStringLiteral("output-1"), QStringLiteral("output-2")}));

    // Saving under the same name again rewrites the file without a second entry.
    {
        ModalAnswerer answerer(QMessageBox::Yes, answerNames({QStringLiteral("Wide_1")}));
        m_dock->saveTemplateAction()->trigger();
        QCOMPARE(answerer.texts.size(), 1);
    }
    QCOMPARE(m_dock->templateSubmenu()->actions().size(), 1);

    {
        ModalAnswerer answerer(QMessageBox::Yes);
        m_dock->deleteTemplateSubmenu()->actions().first()->trigger();
        QCOMPARE(answerer.texts, QStringList{QStringLiteral("Delete template Wide_1?")});
    }
    QVERIFY(!QFileInfo::exists(file));
    for (QMenu *menu : {m_dock->templateSubmenu(), m_dock->replaceTemplateSubmenu(), m_dock->deleteTemplateSubmenu()})
        QCOMPARE(menu->actions().size(), 0);
}

// Without a saved template, "+ > Template" opens on a disabled line that says so, not an empty
// strip; once one is saved it lists that one alone.
void TestOutputDock::emptyTemplateMenusSaySo()
{
    open();
    m_dock->updateTemplateMenus();
    QStringList entries;
    bool anyEnabled = false;
    bool submenuShown = false;
    QTimer::singleShot(0, this, [&] {
        QWidget *menu = QApplication::activePopupWidget();
        QVERIFY(menu);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Right);
        QTimer::singleShot(100, this, [&] {
            QMenu *submenu = m_dock->templateSubmenu();
            submenuShown = submenu->isVisible();
            for (const QAction *entry : submenu->actions()) {
                entries << entry->text();
                anyEnabled = anyEnabled || entry->isEnabled();
            }
            while (QWidget *open = QApplication::activePopupWidget())
                QTest::keyClick(open, Qt::Key_Escape);
        });
    });
    QTest::mouseClick(m_dock->addButton(), Qt::LeftButton);
    QVERIFY(submenuShown);
    QCOMPARE(entries, QStringList{QStringLiteral("No templates saved yet")});
    QVERIFY(!anyEnabled);

    QFile saved(QDir(m_host->templates.path()).filePath(QStringLiteral("Wide.wzt")));
    QVERIFY(saved.open(QIODevice::WriteOnly));
    saved.write("<htmlcss/>");
    saved.close();
    m_dock->updateTemplateMenus();
    for (QMenu *menu : {m_dock->templateSubmenu(), m_dock->replaceTemplateSubmenu(), m_dock->deleteTemplateSubmenu()}) {
        emit menu->aboutToShow();
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("Wide"));
        QVERIFY(menu->actions().first()->isEnabled());
    }
}

// A template comes from anyone: one beyond what any output's settings hold is not read, and the
// user is told which file and why; no output is made of it.
void TestOutputDock::aTemplateBeyondItsBoundsIsRefused()
{
    open();
    const QString file = QDir(m_host->templates.path()).filePath(QStringLiteral("Deep.wzt"));
    QFile deep(file);
    QVERIFY(deep.open(QIODevice::WriteOnly));
    deep.write("<htmlcss>" + QByteArray("<a>").repeated(100) + QByteArray("</a>").repeated(100) + "</htmlcss>");
    deep.close();
    m_dock->updateTemplateMenus();
    QCOMPARE(m_dock->templateSubmenu()->actions().size(), 1);
    const qsizetype outputs = m_controller->project()->config()->output()->outputs().size();
    {
        ModalAnswerer answerer(QMessageBox::Ok);
        m_dock->templateSubmenu()->actions().first()->trigger();
        QCOMPARE(answerer.texts.size(), 1);
        QVERIFY2(answerer.texts.first().contains(QLatin1String("Deep.wzt")), qPrintable(answerer.texts.first()));
    }
    QCOMPARE(m_controller->project()->config()->output()->outputs().size(), outputs);
}

// A disk that takes only part of the template: the user is told that the write failed and why,
// and the template keeps every byte it had.
void TestOutputDock::replacingATemplateOnAFullDisk()
{
    open();
    m_dock->webAction()->trigger();
    {
        ModalAnswerer answerer(QMessageBox::Ok, answerNames({QStringLiteral("Wide")}));
        m_dock->saveTemplateAction()->trigger();
    }
    const QDir folder(m_host->templates.path());
    const QByteArray before = fileBytes(folder.filePath(QStringLiteral("Wide.wzt")));
    QVERIFY(before.size() > 64);
    qobject_cast<RtvConfigObjectOutputPlayer *>(output(0))->setWindowWidth(777);
    {
        const FileSizeLimit limit(64);
        QVERIFY(limit.active());
        ModalAnswerer answerer;
        m_dock->replaceTemplateSubmenu()->actions().first()->trigger();
        QCOMPARE(answerer.texts, QStringList{QStringLiteral("Error writing template file!\n")
                                             + QString::fromLocal8Bit(std::strerror(EFBIG))});
    }
    QCOMPARE(fileBytes(folder.filePath(QStringLiteral("Wide.wzt"))), before);
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Wide.wzt")});

    // With room on the disk the same entry replaces it.
    m_dock->replaceTemplateSubmenu()->actions().first()->trigger();
    QVERIFY(fileBytes(folder.filePath(QStringLiteral("Wide.wzt"))).contains("777"));
}

// Tab from the output list goes down the dock as it reads: the folder, the skin rows, then the
// output's buttons to "Upload to Cloud", and never back up to the skin.
void TestOutputDock::tabGoesDownTheDock()
{
    open();
    m_dock->webAction()->trigger();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_dock->outputsList()->setFocus();
    QTRY_VERIFY(m_dock->outputsList()->hasFocus());
    // Once round, back to the output list: the lists by their role, buttons by their tip.
    // The skin's list is the dock's one list the user can type into.
    QWidget *skinList = nullptr;
    for (QComboBox *combo : m_dock->findChildren<QComboBox *>()) {
        if (combo->isEditable())
            skinList = combo;
    }
    QVERIFY(skinList);
    QStringList order{QStringLiteral("outputs")};
    QTest::keyClick(m_dock->outputsList(), Qt::Key_Tab);
    for (int i = 0; i < 30 && QApplication::focusWidget() != m_dock->outputsList()
                    && m_dock->isAncestorOf(QApplication::focusWidget());
         ++i) {
        QWidget *focused = QApplication::focusWidget();
        order << (focused == skinList ? QStringLiteral("skin") : focused->toolTip());
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    const QString said = order.join(u',');
    const auto at = [&order](const QString &name) { return order.indexOf(name); };
    QVERIFY2(at(QStringLiteral("Erase Output Folder")) > 0, qPrintable(said));
    QVERIFY2(at(QStringLiteral("Erase Output Folder")) < at(QStringLiteral("skin")), qPrintable(said));
    QVERIFY2(at(QStringLiteral("skin")) < at(QStringLiteral("Edit Skin")), qPrintable(said));
    QVERIFY2(at(QStringLiteral("Edit Skin")) < at(QStringLiteral("Upload to Cloud")), qPrintable(said));
    QCOMPARE(order.count(QStringLiteral("skin")), 1);
}

void TestOutputDock::screenshot()
{
    open();
    m_dock->webAction()->trigger();
    m_dock->webAction()->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QCOMPARE(m_dock->outputsList()->count(), 2);
    QCoreApplication::processEvents();
    const QImage image = m_dock->grab().toImage();
    QVERIFY(!image.isNull());
    const QString folder = qEnvironmentVariable("RTV_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        image.save(folder + QStringLiteral("/output-dock.png"));
}

// A project that names its output outside its own folder writes nothing there, and Generate says
// which folder and how to allow it; the folder chosen in the dock's dialog allows it.
void TestOutputDock::outputElsewhereNeedsTheUsersFolder()
{
    QSettings().setValue(QStringLiteral("output/openaftercreate"), false);
    QSettings().setValue(QStringLiteral("output/confirmoverwrite"), false);
    open();
    m_dock->webAction()->trigger();
    QTemporaryDir elsewhere;
    const QString site = elsewhere.filePath(QStringLiteral("site"));
    output(0)->setFilename(site + QStringLiteral("/object.xml"));
    output(0)->html()->setFilename(site + QStringLiteral("/index.html"));
    QCOMPARE(m_controller->project()->save(projectPath(QStringLiteral("fixture.rtvx")), WzProgressSPtr()), 0);
    m_dock->projectChanged();

    const QStringList refused = clickGenerate();
    QCOMPARE(refused.size(), 1);
    for (const QString &part : {QStringLiteral("was not written: it lies outside"), site,
                                QStringLiteral("choose its folder in the window (the output's Output Folder)")})
        QVERIFY2(refused.first().contains(part), qPrintable(refused.first()));
    QVERIFY(!QFileInfo::exists(site));

    QVERIFY(QDir().mkpath(site));
    {
        ModalAnswerer answerer(QMessageBox::Yes, [site](QDialog *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            QVERIFY(files);
            chooseInFileDialog(files, site);
            QMetaObject::invokeMethod(files, "accept");
        });
        m_dock->folderLabel()->openButton->click();
        QCOMPARE(answerer.dialogs, 1);
    }
    QCOMPARE(clickGenerate(), QStringList());
    QVERIFY(QFileInfo::exists(site + QStringLiteral("/index.html")));
}

QTEST_MAIN(TestOutputDock)
#include "tst_outputdock.moc"

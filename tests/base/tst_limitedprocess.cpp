// A program of ours run on a stranger's input: the input reaches it on its standard input and
// its output and exit code come back, and whatever the input makes it do ends with it, within
// the limits of address space, processor time, wall-clock time and output it was given.
#include "base/wzlimitedprocess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

using Outcome = WzLimitedProcess::Outcome;
constexpr qint64 MiB = 1 << 20;

WzLimitedProcess::Limits limits(qint64 addressSpaceMiB, int processorSeconds, int wallMs, qint64 outputBytes)
{
    return {addressSpaceMiB * MiB, processorSeconds, wallMs, outputBytes};
}

// The largest resident size any child of this process reached, as far as it has been waited for.
qint64 childrenPeakBytes()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

} // namespace

Q_DECLARE_METATYPE(WzLimitedProcess::Limits)
Q_DECLARE_METATYPE(WzLimitedProcess::Outcome)

class TestLimitedProcess : public QObject
{
    Q_OBJECT

private slots:
    void runs_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<WzLimitedProcess::Limits>("limits");
        QTest::addColumn<WzLimitedProcess::Outcome>("outcome");
        QTest::addColumn<int>("exitCode");

        // More than a pipe holds at once, both ways.
        const QByteArray input = QByteArray("animation ").repeated(100000);
        QTest::newRow("input in, output and code out")
            << QStringList{QStringLiteral("echo"), QStringLiteral("7")} << input << limits(512, 10, 60000, input.size())
            << Outcome::Finished << 7;
        QTest::newRow("beyond its address space") << QStringList{QStringLiteral("allocate")} << QByteArray()
                                                  << limits(256, 30, 60000, 0) << Outcome::Crashed << int(SIGABRT);
        QTest::newRow("beyond its processor time") << QStringList{QStringLiteral("spin")} << QByteArray()
                                                   << limits(512, 1, 60000, 0) << Outcome::OutOfTime << int(SIGXCPU);
        QTest::newRow("beyond its output") << QStringList{QStringLiteral("flood")} << QByteArray()
                                           << limits(512, 10, 60000, MiB) << Outcome::TooMuchOutput << 0;
        QTest::newRow("one byte beyond its output")
            << QStringList{QStringLiteral("echo"), QStringLiteral("0")} << input
            << limits(512, 10, 60000, input.size() - 1) << Outcome::TooMuchOutput << 0;
    }
    void runs()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(WzLimitedProcess::Limits, limits);
        QFETCH(WzLimitedProcess::Outcome, outcome);
        QFETCH(int, exitCode);
        WzLimitedProcess process;
        QSignalSpy finished(&process, &WzLimitedProcess::finished);
        process.start(QStringLiteral(RTV_LIMIT_PROBE), arguments, input, limits);
        QVERIFY(finished.wait(60000));
        QCOMPARE(process.outcome(), outcome);
        if (outcome == Outcome::Finished) {
            QCOMPARE(process.exitCode(), exitCode);
            QCOMPARE(process.output(), input);
        } else {
            QVERIFY(process.output().isEmpty());
        }
        if (outcome != Outcome::TooMuchOutput)
            QCOMPARE(process.exitCode(), exitCode);
        QVERIFY2(childrenPeakBytes() <= limits.addressSpaceBytes, qPrintable(QString::number(childrenPeakBytes())));
        // A second report, had one been posted, would come with the events at hand.
        QCoreApplication::processEvents();
        QCOMPARE(finished.size(), 1);
    }

    // A program that waits without end is killed at its wall-clock time.
    void beyondItsWallClockTime()
    {
        QTemporaryDir dir;
        WzLimitedProcess process;
        QSignalSpy finished(&process, &WzLimitedProcess::finished);
        process.start(QStringLiteral(RTV_LIMIT_PROBE), {QStringLiteral("sleep"), dir.filePath(QStringLiteral("pid"))},
                      {}, limits(512, 10, 300, 0));
        QVERIFY(finished.wait(60000));
        QCOMPARE(process.outcome(), Outcome::OutOfTime);
    }

    // A program still running when its owner goes is killed, and nothing follows.
    void endsWithItsOwner()
    {
        QTemporaryDir dir;
        const QString pidFile = dir.filePath(QStringLiteral("pid"));
        auto process = std::make_unique<WzLimitedProcess>();
        QSignalSpy finished(process.get(), &WzLimitedProcess::finished);
        process->start(QStringLiteral(RTV_LIMIT_PROBE), {QStringLiteral("sleep"), pidFile}, {},
                       limits(512, 60, 600000, 0));
        const auto pid = [&] {
            QFile file(pidFile);
            const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            return text.endsWith('\n') ? text.trimmed().toInt() : 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(pid() > 0, 30000);
        const int running = pid();
        QCOMPARE(::kill(running, 0), 0);
        process.reset();
        QCOMPARE(::kill(running, 0), -1);
        QCOMPARE(errno, ESRCH);
        QCOMPARE(finished.size(), 0);
    }

    void missingProgram()
    {
        QTemporaryDir dir;
        WzLimitedProcess process;
        QSignalSpy finished(&process, &WzLimitedProcess::finished);
        process.start(dir.filePath(QStringLiteral("gone")), {}, "input", limits(512, 10, 60000, 10));
        QVERIFY(finished.wait(60000));
        QCOMPARE(process.outcome(), Outcome::NotStarted);
        process.start(WzLimitedProcess::helperProgram(QStringLiteral("rotavista-no-such-helper")), {}, "input",
                      limits(512, 10, 60000, 10));
        QVERIFY(finished.wait(60000));
        QCOMPARE(process.outcome(), Outcome::NotStarted);
    }

    // A helper is taken from beside the program only, never from the folder a build once put
    // it in (compiled into the program, and anyone's after the build is gone).
    void helperOnlyBesideTheProgram()
    {
        QVERIFY(QFileInfo::exists(QStringLiteral(RTV_BUILD_HELPER_DIR "/rotavista-lottie-frame")));
        QCOMPARE(WzLimitedProcess::helperProgram(QStringLiteral("rotavista-lottie-frame")), QString());
    }

    // Beside the program, a helper that someone else could have put there or change is not run.
    void helperOthersCouldChange_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("found");
        QTest::newRow("ours") << QString() << true;
        QTest::newRow("anyone may write it") << QStringLiteral("file o+w") << false;
        QTest::newRow("another user's") << QStringLiteral("file owner") << false;
        QTest::newRow("its folder anyone's to write") << QStringLiteral("folder o+w") << false;
        QTest::newRow("its folder another user's") << QStringLiteral("folder owner") << false;
        QTest::newRow("a folder on the way anyone's to write") << QStringLiteral("parent o+w") << false;
        QTest::newRow("a sticky folder on the way") << QStringLiteral("parent o+wt") << true;
    }
    void helperOthersCouldChange()
    {
        QFETCH(QString, change);
        QFETCH(bool, found);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(folder));
        const QString helper = folder + QStringLiteral("/rotavista-helper");
        QVERIFY(QFile::copy(QStringLiteral(RTV_LIMIT_PROBE), helper));
        QVERIFY(::chmod(QFile::encodeName(helper).constData(), 0755) == 0);
        const auto path = [&](const QString &which) {
            return QFile::encodeName(which == QLatin1String("file")     ? helper
                                     : which == QLatin1String("folder") ? folder
                                                                        : dir.path());
        };
        const QString which = change.section(QLatin1Char(' '), 0, 0);
        const QString how = change.section(QLatin1Char(' '), 1);
        if (how == QLatin1String("owner")) {
            // Someone else: the nobody account, which only the system administrator can give files to.
            if (::geteuid() != 0)
                QSKIP("only the system administrator can give a file to another account");
            QVERIFY(::chown(path(which).constData(), 65534, 65534) == 0);
        } else if (how.startsWith(QLatin1String("o+w"))) {
            struct stat status
            {
            };
            QVERIFY(::stat(path(which).constData(), &status) == 0);
            const mode_t sticky = how.endsWith(QLatin1Char('t')) ? S_ISVTX : 0;
            QVERIFY(::chmod(path(which).constData(), (status.st_mode & 07777) | S_IWOTH | sticky) == 0);
        }
        WzLimitedProcess::setHelperFolder(folder);
        const QString program = WzLimitedProcess::helperProgram(QStringLiteral("rotavista-helper"));
        WzLimitedProcess::setHelperFolder(QString());
        QCOMPARE(program, found ? QFileInfo(helper).canonicalFilePath() : QString());
    }
};

QTEST_MAIN(TestLimitedProcess)
#include "tst_limitedprocess.moc"

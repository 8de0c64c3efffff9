// The private pages that forward the browser to an address of the program's own servers last no
// longer than the run whose server they name: a run removes its own as it ends, and a run killed
// before it could has its pages removed by the next page another run makes. A page of a run that
// still goes on stays.
#include "base/wzforwardingpage.h"
#include "support/testprogram.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>

namespace {

// Runs as a child of the test: makes a page, prints its path, and ends, or waits to be ended.
int childRun(const char *mode)
{
    const QUrl page = WzForwardingPage::create(QUrl(QStringLiteral("http://127.0.0.1:9/item~secret/")));
    std::printf("%s\n", QFile::encodeName(page.toLocalFile()).constData());
    std::fflush(stdout);
    if (qstrcmp(mode, "wait") == 0) {
        char line[8];
        (void)std::fgets(line, sizeof line, stdin); // until the test says so, or kills it
    }
    return page.isEmpty() ? 1 : 0;
}

} // namespace

class TestForwardingPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void aRunRemovesItsPagesAsItEnds();
    void pagesOfAKilledRunGoWithTheNextPage();

private:
    // Starts a child run; its page's path, or empty.
    QString startChild(QProcess &child, const char *mode);

    QTemporaryDir m_runtime;
};

void TestForwardingPage::initTestCase()
{
    QVERIFY(::chmod(QFile::encodeName(m_runtime.path()).constData(), 0700) == 0);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
}

QString TestForwardingPage::startChild(QProcess &child, const char *mode)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("RTV_FORWARDING_CHILD"), QString::fromLatin1(mode));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), TestProgram::argumentsForItself());
    if (!child.waitForStarted() || !child.waitForReadyRead(20000))
        return {};
    return QString::fromLocal8Bit(child.readLine()).trimmed();
}

void TestForwardingPage::aRunRemovesItsPagesAsItEnds()
{
    QProcess child;
    const QString page = startChild(child, "end");
    QVERIFY(!page.isEmpty());
    QVERIFY(child.waitForFinished(20000));
    QCOMPARE(child.exitCode(), 0);
    QVERIFY2(!QFile::exists(page), qPrintable(page));
}

void TestForwardingPage::pagesOfAKilledRunGoWithTheNextPage()
{
    QProcess killed;
    const QString killedPage = startChild(killed, "wait");
    QProcess running;
    const QString runningPage = startChild(running, "wait");
    QVERIFY(!killedPage.isEmpty() && !runningPage.isEmpty());
    killed.kill();
    QVERIFY(killed.waitForFinished(20000));
    QVERIFY(QFile::exists(killedPage));

    const QUrl mine = WzForwardingPage::create(QUrl(QStringLiteral("http://127.0.0.1:9/mine~secret/")));
    QVERIFY(!mine.isEmpty());
    QVERIFY2(!QFile::exists(killedPage), qPrintable(killedPage));
    QVERIFY2(QFile::exists(runningPage), qPrintable(runningPage));

    running.write("end\n");
    QVERIFY(running.waitForFinished(20000));
    QVERIFY(!QFile::exists(runningPage));
    QVERIFY(QFile::exists(mine.toLocalFile()));
}

int main(int argc, char **argv)
{
    if (const char *mode = std::getenv("RTV_FORWARDING_CHILD")) {
        QCoreApplication app(argc, argv);
        return childRun(mode);
    }
    QCoreApplication app(argc, argv);
    TestForwardingPage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_forwardingpage.moc"

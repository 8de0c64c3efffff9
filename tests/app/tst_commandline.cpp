#include "app/wzcommandline.h"
#include "app/wzmessagehandlers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void arguments_data();
    void arguments();
    void debugWordIsSeenBeforeLaterArguments();
    void logFileLines();

private:
    QTemporaryDir m_dir;
    QString m_folder;
};

void TestCommandLine::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_folder = m_dir.filePath("shots");
    QVERIFY(QDir().mkpath(m_folder + "/sub"));
    for (const char *name : {"a.jpg", "b.PNG", "c.rtvx", "notes.txt", "sub/d.jpg"}) {
        QFile file(m_folder + '/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
}

void TestCommandLine::arguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("batch");
    QTest::addColumn<QString>("tPath");

    QTest::newRow("nothing") << QStringList() << QStringList() << false << QString();
    QTest::newRow("batch without files") << QStringList{"-x"} << QStringList() << true << QString();
    QTest::newRow("batch with a project") << QStringList{"-x", "a.rtvx"} << QStringList{"a.rtvx"} << true << QString();
    QTest::newRow("any option starting with x")
        << QStringList{"-xyz", "a.rtvx"} << QStringList{"a.rtvx"} << true << QString();
    QTest::newRow("two projects in order")
        << QStringList{"b.rtvx", "a.rtvx"} << QStringList{"b.rtvx", "a.rtvx"} << false << QString();
    QTest::newRow("swf word consumes the next argument")
        << QStringList{"--SWF", "a.rtvx", "b.rtvx"} << QStringList{"b.rtvx"} << false << QString();
    QTest::newRow("swf word last") << QStringList{"--swf"} << QStringList() << false << QString();
    QTest::newRow("t path") << QStringList{"-t", "a.rtvx"} << QStringList() << false << "a.rtvx";
    QTest::newRow("later t path wins") << QStringList{"-t", "a.rtvx", "-t", "b.rtvx"} << QStringList() << false
                                       << "b.rtvx";
    QTest::newRow("t last") << QStringList{"-t", "a.rtvx", "-t"} << QStringList() << false << "a.rtvx";
    QTest::newRow("option words are not letter options")
        << QStringList{"--xt", "a.rtvx"} << QStringList{"a.rtvx"} << false << QString();
    QTest::newRow("lone dash is a path") << QStringList{"-"} << QStringList{"-"} << false << QString();
    QTest::newRow("unknown options ignored")
        << QStringList{"-q", "--what", "a.rtvx"} << QStringList{"a.rtvx"} << false << QString();
    QTest::newRow("missing file kept") << QStringList{"/no/such/file.rtvx"} << QStringList{"/no/such/file.rtvx"}
                                       << false << QString();
}

void TestCommandLine::arguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, files);
    QFETCH(bool, batch);
    QFETCH(QString, tPath);

    const WzCommandLine result = readCommandLine(QStringList{"rotavista"} + arguments, {}, true);
    QCOMPARE(result.files, files);
    QCOMPARE(result.batch, batch);
    QCOMPARE(result.tPath, tPath);
}

void TestCommandLine::debugWordIsSeenBeforeLaterArguments()
{
    QStringList logged;
    bool debugRead = false;
    static QStringList *sink = nullptr;
    sink = &logged;
    QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) { sink->append(m); });
    const WzCommandLine result =
        readCommandLine({"rotavista", "--DEBUG", m_folder, "-x", m_folder}, [&] { debugRead = true; });
    qInstallMessageHandler(previous);

    QVERIFY(debugRead);
    QCOMPARE(logged.size(), 4);
    QVERIFY(logged.last().contains("arg " + m_folder));
    // A folder before -x is expanded to its images and projects (not its sub-folders); after -x
    // it is one path.
    QStringList expanded = result.files.mid(0, result.files.size() - 1);
    expanded.sort();
    QCOMPARE(expanded, QStringList({m_folder + "/a.jpg", m_folder + "/b.PNG", m_folder + "/c.rtvx"}));
    QCOMPARE(result.files.last(), m_folder);
}

void TestCommandLine::logFileLines()
{
    const QString previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
    QtMessageHandler previous = qInstallMessageHandler(logFileMessageHandler);
    qDebug() << "Export All: " + QStringLiteral("ä.rtvx");
    qInfo() << "not written";
    qWarning("careful");
    qCritical("broken");
    qInstallMessageHandler(previous);
    QVERIFY(QDir::setCurrent(previousDir));

    QFile log(m_dir.filePath("rotavista.log"));
    QVERIFY(log.open(QIODevice::ReadOnly | QIODevice::Text));
    QCOMPARE(QString::fromUtf8(log.readAll()),
             QStringLiteral("Debug: \"Export All: ä.rtvx\"\nWarning: careful\nCritical: broken\n"));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"

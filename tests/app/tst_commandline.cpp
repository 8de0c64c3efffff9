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
    m_folder = m_dir.filePath(QStringLiteral("shots"));
    QVERIFY(QDir().mkpath(m_folder + QStringLiteral("/sub")));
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

    QTest::newRow("nothing") << QStringList() << QStringList() << false << QString();
    QTest::newRow("batch without files") << QStringList{QStringLiteral("-x")} << QStringList() << true << QString();
    QTest::newRow("batch with a project") << QStringList{QStringLiteral("-x"), QStringLiteral("a.rtvx")}
                                          << QStringList{QStringLiteral("a.rtvx")} << true << QString();
    QTest::newRow("any option starting with x") << QStringList{QStringLiteral("-xyz"), QStringLiteral("a.rtvx")}
                                                << QStringList{QStringLiteral("a.rtvx")} << true << QString();
    QTest::newRow("two projects in order")
        << QStringList{QStringLiteral("b.rtvx"), QStringLiteral("a.rtvx")}
        << QStringList{QStringLiteral("b.rtvx"), QStringLiteral("a.rtvx")} << false << QString();
    QTest::newRow("swf word consumes the next argument")
        << QStringList{QStringLiteral("--SWF"), QStringLiteral("a.rtvx"), QStringLiteral("b.rtvx")}
        << QStringList{QStringLiteral("b.rtvx")} << false << QString();
    QTest::newRow("swf word last") << QStringList{QStringLiteral("--swf")} << QStringList() << false << QString();
    QTest::newRow("t path") << QStringList{QStringLiteral("-t"), QStringLiteral("a.rtvx")} << QStringList() << false
                            << "a.rtvx";
    QTest::newRow("later t path wins") << QStringList{QStringLiteral("-t"), QStringLiteral("a.rtvx"),
                                                      QStringLiteral("-t"), QStringLiteral("b.rtvx")}
                                       << QStringList() << false << "b.rtvx";
    QTest::newRow("t last") << QStringList{QStringLiteral("-t"), QStringLiteral("a.rtvx"), QStringLiteral("-t")}
                            << QStringList() << false << "a.rtvx";
    QTest::newRow("option words are not letter options")
        << QStringList{QStringLiteral("--xt"), QStringLiteral("a.rtvx")} << QStringList{QStringLiteral("a.rtvx")}
        << false << QString();
    QTest::newRow("lone dash is a path") << QStringList{QStringLiteral("-")} << QStringList{QStringLiteral("-")}
                                         << false << QString();
    QTest::newRow("unknown options ignored")
        << QStringList{QStringLiteral("-q"), QStringLiteral("--what"), QStringLiteral("a.rtvx")}
        << QStringList{QStringLiteral("a.rtvx")} << false << QString();
    QTest::newRow("missing file kept") << QStringList{QStringLiteral("/no/such/file.rtvx")}
                                       << QStringList{QStringLiteral("/no/such/file.rtvx")} << false << QString();
}

void TestCommandLine::arguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, files);
    QFETCH(bool, batch);
    QFETCH(QString, tPath);

    const WzCommandLine result = readCommandLine(QStringList{QStringLiteral("rotavista")} + arguments, {}, true);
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
    const WzCommandLine result = readCommandLine(
        {QStringLiteral("rotavista"), QStringLiteral("--DEBUG"), m_folder, QStringLiteral("-x"), m_folder},
        [&] { debugRead = true; });
    qInstallMessageHandler(previous);

    QVERIFY(debugRead);
    QCOMPARE(logged.size(), 4);
    QVERIFY(logged.last().contains(QStringLiteral("arg ") + m_folder));
    // A folder before -x is expanded to its images and projects (not its sub-folders); after -x
    // it is one path.
    QStringList expanded = result.files.mid(0, result.files.size() - 1);
    expanded.sort();
    QCOMPARE(expanded, QStringList({m_folder + QStringLiteral("/a.jpg"), m_folder + QStringLiteral("/b.PNG"),
                                    m_folder + QStringLiteral("/c.rtvx")}));
    QCOMPARE(result.files.last(), m_folder);
}

void TestCommandLine::logFileLines()
{
    const QString previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
    QtMessageHandler previous = qInstallMessageHandler(logFileMessageHandler);
    qDebug() << QStringLiteral("Export All: ") + QStringLiteral("ä.rtvx");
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

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"

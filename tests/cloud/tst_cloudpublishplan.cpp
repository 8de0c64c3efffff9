// What a publish run uploads and how: the file query list, the comparison with the service's
// list (size and time, tile sets judged by their last tile), and the upload queue (at most
// eight in flight, three tries, a run that ends only after its last request).
#include "base/wzoutputfilelist.h"
#include "cloud/nimbrapublishplan.h"
#include "cloud/nimbrauploadqueue.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

const QDateTime fileTime(QDate(2024, 3, 1), QTime(12, 0, 0), Qt::UTC);

// A file of the output with a given size and modification time.
QString writeFile(const QDir &folder, const QString &name, int size)
{
    const QString path = folder.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(QByteArray(size, 'x'));
    file.flush(); // written before the time is set, so closing changes nothing
    file.setFileTime(fileTime, QFileDevice::FileModificationTime);
    return path;
}

// A try the test finishes by hand.
struct Started
{
    NimbraUpload upload;
    WzAsyncProgressSPtr handle;
};

} // namespace

class TestCloudPublishPlan : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void queryListHasLastTileOnly();
    void changedFiles_data();
    void changedFiles();
    void parseFileInfo();
    void queueKeepsEightInFlight();
    void queueTries_data();
    void queueTries();
    void queueStopsOnCancel();
    void emptyQueueFinishes();

private:
    void fillOutput();
    NimbraUploadQueue *makeQueue(int files);

    std::unique_ptr<QTemporaryDir> m_dir;
    QDir m_out;
    WzOutputFileList m_files;
    QList<Started> m_started;
    int m_maxInFlight = 0;
    bool m_canceled = false;
};

void TestCloudPublishPlan::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_out = QDir(m_dir->filePath(QStringLiteral("out")));
    m_files.clear();
    m_started.clear();
    m_maxInFlight = 0;
    m_canceled = false;
}

void TestCloudPublishPlan::fillOutput()
{
    m_files.addFile(writeFile(m_out, QStringLiteral("object.xml"), 10), QString());
    m_files.addFile(writeFile(m_out, QStringLiteral("index.html"), 20), QString());
    m_files.addFile(writeFile(m_out, QStringLiteral("skin.js"), 30), QStringLiteral("skin"));
    for (int i = 0; i < 3; ++i)
        m_files.addFile(writeFile(m_out, QStringLiteral("tiles/c0_l0_0_%1.jpg").arg(i), 40 + i),
                        QStringLiteral("tiles_c0"));
}

void TestCloudPublishPlan::queryListHasLastTileOnly()
{
    fillOutput();
    m_files.addFile(m_out.filePath(QStringLiteral("index.html")), QStringLiteral("skin")); // listed twice
    QCOMPARE(NimbraPublishPlan::queryList(m_files, m_out),
             QStringList({QStringLiteral("object.xml"), QStringLiteral("index.html"), QStringLiteral("skin.js"),
                          QStringLiteral("index.html"), QStringLiteral("tiles/c0_l0_0_2.jpg")}));
}

void TestCloudPublishPlan::changedFiles_data()
{
    QTest::addColumn<QJsonArray>("remote");
    QTest::addColumn<QStringList>("uploads");

    const auto entry = [](const char *file, int size, qint64 secondsAfterLocal) {
        return QJsonObject{
            {QStringLiteral("file"), QLatin1String(file)},
            {QStringLiteral("size"), size},
            {QStringLiteral("lastModified"), fileTime.addSecs(secondsAfterLocal).toString(Qt::ISODateWithMs)}};
    };
    const QStringList all{QStringLiteral("object.xml"),
                          QStringLiteral("index.html"),
                          QStringLiteral("skin.js"),
                          QStringLiteral("tiles/c0_l0_0_0.jpg"),
                          QStringLiteral("tiles/c0_l0_0_1.jpg"),
                          QStringLiteral("tiles/c0_l0_0_2.jpg")};
    QTest::newRow("nothing on the service") << QJsonArray() << all;
    QTest::newRow("newer copies of everything")
        << QJsonArray{entry("object.xml", 10, 1), entry("index.html", 20, 1), entry("skin.js", 30, 1),
                      entry("tiles/c0_l0_0_2.jpg", 42, 1)}
        << QStringList();
    QTest::newRow("same time is uploaded") << QJsonArray{entry("object.xml", 10, 0), entry("index.html", 20, 1),
                                                         entry("skin.js", 30, 1), entry("tiles/c0_l0_0_2.jpg", 42, 1)}
                                           << QStringList{QStringLiteral("object.xml")};
    QTest::newRow("other size is uploaded") << QJsonArray{entry("object.xml", 11, 1), entry("index.html", 20, 1),
                                                          entry("skin.js", 30, 1), entry("tiles/c0_l0_0_2.jpg", 42, 1)}
                                            << QStringList{QStringLiteral("object.xml")};
    // The last tile changed: every tile is compared, and the ones the service does not list go up.
    QTest::newRow("last tile changed") << QJsonArray{entry("object.xml", 10, 1), entry("index.html", 20, 1),
                                                     entry("skin.js", 30, 1), entry("tiles/c0_l0_0_2.jpg", 42, -1)}
                                       << QStringList{QStringLiteral("tiles/c0_l0_0_0.jpg"),
                                                      QStringLiteral("tiles/c0_l0_0_1.jpg"),
                                                      QStringLiteral("tiles/c0_l0_0_2.jpg")};
    QTest::newRow("unreadable time") << QJsonArray{QJsonObject{
                                                       {QStringLiteral("file"), QStringLiteral("skin.js")},
                                                       {QStringLiteral("size"), 30},
                                                       {QStringLiteral("lastModified"), QStringLiteral("soon")}},
                                                   entry("object.xml", 10, 1), entry("index.html", 20, 1),
                                                   entry("tiles/c0_l0_0_2.jpg", 42, 1)}
                                     << QStringList{QStringLiteral("skin.js")};
}

void TestCloudPublishPlan::changedFiles()
{
    QFETCH(QJsonArray, remote);
    QFETCH(QStringList, uploads);
    fillOutput();
    const NimbraRemoteFiles listed =
        NimbraPublishPlan::parseFileInfo(QJsonDocument(QJsonObject{{QStringLiteral("result"), remote}}));
    QStringList names;
    for (const NimbraUpload &upload : NimbraPublishPlan::changedFiles(m_files, m_out, listed)) {
        QCOMPARE(upload.localPath, m_out.filePath(upload.remoteName));
        names.append(upload.remoteName);
    }
    QCOMPARE(names, uploads);
}

void TestCloudPublishPlan::parseFileInfo()
{
    const QJsonArray result{QJsonObject{{QStringLiteral("file"), QStringLiteral("a")}, {QStringLiteral("size"), 5}},
                            QJsonObject{{QStringLiteral("file"), QStringLiteral("a")}, {QStringLiteral("size"), 7}},
                            QJsonObject{{QStringLiteral("file"), QStringLiteral("b")}, {QStringLiteral("size"), 1.5}}};
    const NimbraRemoteFiles files =
        NimbraPublishPlan::parseFileInfo(QJsonDocument(QJsonObject{{QStringLiteral("result"), result}}));
    QCOMPARE(files.size(), 2);
    QCOMPARE(files.value(QStringLiteral("a")).size, qint64(7));
    QCOMPARE(files.value(QStringLiteral("b")).size, qint64(0));
    QVERIFY(!files.value(QStringLiteral("a")).lastModified.isValid());
}

NimbraUploadQueue *TestCloudPublishPlan::makeQueue(int files)
{
    QList<NimbraUpload> uploads;
    for (int i = 0; i < files; ++i)
        uploads.append({QStringLiteral("/local/%1").arg(i), QStringLiteral("file%1").arg(i)});
    auto *queue = new NimbraUploadQueue(
        uploads,
        [this](const NimbraUpload &upload) {
            Started started{upload, WzAsyncProgress::create()};
            m_started.append(started);
            return started.handle;
        },
        [this] { return m_canceled; }, this);
    connect(queue, &NimbraUploadQueue::uploadStarted, this,
            [this, queue] { m_maxInFlight = qMax(m_maxInFlight, queue->inFlight()); });
    return queue;
}

void TestCloudPublishPlan::queueKeepsEightInFlight()
{
    NimbraUploadQueue *queue = makeQueue(20);
    QSignalSpy finished(queue, &NimbraUploadQueue::finished);
    queue->start();
    QCOMPARE(m_started.size(), 8);
    // Each finished upload lets exactly one more start, in order.
    for (int done = 0; done < 20; ++done) {
        m_started.at(done).handle->finish(true);
        QCOMPARE(m_started.size(), qMin(20, 9 + done));
        QCOMPARE(queue->inFlight(), qMin(8, 19 - done));
    }
    QCOMPARE(m_maxInFlight, NimbraUploadQueue::maxInFlight);
    QCOMPARE(m_started.last().upload.remoteName, QStringLiteral("file19"));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toBool(), true);
}

void TestCloudPublishPlan::queueTries_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("failingFile");
    QTest::addColumn<int>("failures"); // of that file, one after the other
    QTest::addColumn<bool>("success");
    QTest::addColumn<int>("started"); // tries of all files together

    QTest::newRow("two failures, then it arrives") << 3 << 1 << 2 << true << 5;
    QTest::newRow("three failures end the run") << 12 << 0 << 3 << false << 10;
    // The last outstanding request failing for good is not reported as success.
    QTest::newRow("last file fails") << 1 << 0 << 3 << false << 3;
}

void TestCloudPublishPlan::queueTries()
{
    QFETCH(int, files);
    QFETCH(int, failingFile);
    QFETCH(int, failures);
    QFETCH(bool, success);
    QFETCH(int, started);
    NimbraUploadQueue *queue = makeQueue(files);
    QSignalSpy finished(queue, &NimbraUploadQueue::finished);
    QSignalSpy failed(queue, &NimbraUploadQueue::uploadFailed);
    queue->start();
    // The failing file's tries end first, then the others in order: after the third failure no
    // other file may start.
    const QString failing = QStringLiteral("file%1").arg(failingFile);
    int failedTries = 0;
    for (;;) {
        qsizetype next = -1;
        for (qsizetype i = 0; i < m_started.size(); ++i) {
            if (m_started.at(i).handle->isFinished())
                continue;
            if (next < 0 || m_started.at(i).upload.remoteName == failing)
                next = i;
            if (m_started.at(i).upload.remoteName == failing)
                break;
        }
        if (next < 0)
            break;
        const Started attempt = m_started.at(next);
        const bool fails = attempt.upload.remoteName == failing && failedTries < failures;
        if (fails)
            attempt.handle->reportError(QStringLiteral("network error : try %1").arg(++failedTries));
        QVERIFY(finished.isEmpty());
        attempt.handle->finish(!fails);
    }
    QCOMPARE(m_started.size(), started);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toBool(), success);
    QCOMPARE(failed.size(), success ? 0 : 1);
    if (!success)
        QCOMPARE(failed.first().at(1).toString(), QStringLiteral("network error : try 3"));
}

void TestCloudPublishPlan::queueStopsOnCancel()
{
    NimbraUploadQueue *queue = makeQueue(12);
    QSignalSpy finished(queue, &NimbraUploadQueue::finished);
    queue->start();
    m_canceled = true;
    for (int i = 0; i < 8; ++i) {
        m_started.at(i).handle->setCanceled(true);
        m_started.at(i).handle->finish(i < 4);
    }
    QCOMPARE(m_started.size(), 8); // no retry, no new file
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toBool(), false);
}

void TestCloudPublishPlan::emptyQueueFinishes()
{
    NimbraUploadQueue *queue = makeQueue(0);
    QSignalSpy finished(queue, &NimbraUploadQueue::finished);
    queue->start();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toBool(), true);
}

QTEST_GUILESS_MAIN(TestCloudPublishPlan)
#include "tst_cloudpublishplan.moc"

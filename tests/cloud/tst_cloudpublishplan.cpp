// What a publish run uploads and how: the output's files, the comparison with the service's list
// and the upload record (a file stays online only when the service's copy is known to hold its
// bytes), the record itself, and the upload queue (at most eight in flight, three tries, a run
// that ends only after its last request).
#include "base/wzoutputfilelist.h"
#include "base/wzoutputrecords.h"
#include "base/wzreaderkinds.h"
#include "base/wzwritejournal.h"
#include "cloud/nimbrapublishplan.h"
#include "cloud/nimbrauploadqueue.h"
#include "cloud/nimbrauploadrecord.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

const QDateTime fileTime(QDate(2024, 3, 1), QTime(12, 0, 0), Qt::UTC);

// A file of the output with the bytes and a modification time.
QString writeFile(const QDir &folder, const QString &name, const QByteArray &bytes,
                  const QDateTime &modified = fileTime)
{
    const QString path = folder.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(bytes);
    file.flush(); // written before the time is set, so closing changes nothing
    file.setFileTime(modified, QFileDevice::FileModificationTime);
    return path;
}

QString writeFile(const QDir &folder, const QString &name, int size)
{
    return writeFile(folder, name, QByteArray(size, 'x'));
}

// A try the test finishes by hand.
struct Started
{
    NimbraUpload upload;
    WzAsyncProgressSPtr handle;
};

// What differs from an output that is online as it is here.
enum class Change {
    None,
    NothingOnline,
    NoRecord,           // published from another computer, or the record was lost
    ReplacedOnline,     // the service's copy was stored again since (its time changed)
    OtherSizeOnline,    // the service's copy is cut short
    NoTimeOnline,       // the service gives no time
    ChangedSameSizeOld, // new bytes here, same size, a time before the service's copy
    MiddleTileChanged,  // the tile set's last tile is as before
    Touched,            // a new time, the same bytes
    RecordOfOtherBytes, // what was sent had other bytes than the file here
};

} // namespace

Q_DECLARE_METATYPE(Change)

class TestCloudPublishPlan : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void outputFilesOnceWithoutJournal();
    void changedFiles_data();
    void changedFiles();
    void unreadableFileIsNamed();
    void parseFileInfo();
    void recordKeepsWhatArrived();
    void recordOfOneRunAtATime();
    void foreignRecordReadsEmpty_data();
    void foreignRecordReadsEmpty();
    void queueKeepsEightInFlight();
    void queueTries_data();
    void queueTries();
    void queueStopsOnCancel();
    void canceledTryStopsTheQueue();
    void emptyQueueFinishes();

private:
    void fillOutput();
    QList<NimbraLocalFile> readOutput() const;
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

QList<NimbraLocalFile> TestCloudPublishPlan::readOutput() const
{
    QList<NimbraLocalFile> local;
    for (const NimbraUpload &file : NimbraPublishPlan::outputFiles(m_files, m_out))
        local.append(NimbraLocalFile::read(file));
    return local;
}

void TestCloudPublishPlan::outputFilesOnceWithoutJournal()
{
    fillOutput();
    m_files.addFile(m_out.filePath(QStringLiteral("index.html")), QStringLiteral("skin")); // listed twice
    m_files.addFile(writeFile(m_out, QLatin1String(WzWriteJournal::folderName) + QStringLiteral("/log"), 5), QString());
    // The record of what the exports wrote tells how the folder came about, not what it shows.
    m_files.addFile(writeFile(m_out, QLatin1String(writtenRecordName), 5), QString());
    // A run's kept file, named by its id, and the record its commit writes before it takes its place.
    for (const char *name : {"/0123456789abcdef.k1", "/.record.0123abcd.part"})
        m_files.addFile(writeFile(m_out, QLatin1String(WzWriteJournal::folderName) + QLatin1String(name), 5),
                        QString());
    // And where the version before kept them.
    m_files.addFile(writeFile(m_out, QLatin1String(WzWriteJournal::earlierFolderName) + QStringLiteral("/k1"), 5),
                    QString());
    m_files.addFile(writeFile(m_out, QLatin1String(earlierWrittenRecordName), 5), QString());
    const QList<NimbraUpload> files = NimbraPublishPlan::outputFiles(m_files, m_out);
    QCOMPARE(NimbraPublishPlan::remoteNames(files),
             QStringList({QStringLiteral("object.xml"), QStringLiteral("index.html"), QStringLiteral("skin.js"),
                          QStringLiteral("tiles/c0_l0_0_0.jpg"), QStringLiteral("tiles/c0_l0_0_1.jpg"),
                          QStringLiteral("tiles/c0_l0_0_2.jpg")}));
    for (const NimbraUpload &file : files)
        QCOMPARE(file.localPath, m_out.filePath(file.remoteName));
}

void TestCloudPublishPlan::changedFiles_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("uploads");

    const QStringList all{QStringLiteral("object.xml"),
                          QStringLiteral("index.html"),
                          QStringLiteral("skin.js"),
                          QStringLiteral("tiles/c0_l0_0_0.jpg"),
                          QStringLiteral("tiles/c0_l0_0_1.jpg"),
                          QStringLiteral("tiles/c0_l0_0_2.jpg")};
    const QStringList page{QStringLiteral("object.xml")};
    QTest::newRow("everything online") << Change::None << QStringList();
    QTest::newRow("nothing on the service") << Change::NothingOnline << all;
    QTest::newRow("no record here") << Change::NoRecord << all;
    QTest::newRow("stored again online since") << Change::ReplacedOnline << page;
    QTest::newRow("another size online") << Change::OtherSizeOnline << page;
    QTest::newRow("no time online") << Change::NoTimeOnline << page;
    QTest::newRow("changed here: same size, older time") << Change::ChangedSameSizeOld << page;
    QTest::newRow("a middle tile changed")
        << Change::MiddleTileChanged << QStringList{QStringLiteral("tiles/c0_l0_0_1.jpg")};
    QTest::newRow("touched, same bytes") << Change::Touched << QStringList();
    QTest::newRow("other bytes were sent") << Change::RecordOfOtherBytes << page;
}

void TestCloudPublishPlan::changedFiles()
{
    QFETCH(Change, change);
    QFETCH(QStringList, uploads);
    fillOutput();
    // Everything online as it is here: sent, recorded, listed with the time it got then.
    NimbraUploadRecord record(m_dir->filePath(QStringLiteral("record.json")));
    NimbraRemoteFiles remote;
    int stored = 0;
    for (const NimbraLocalFile &file : readOutput()) {
        const QString modified = fileTime.addSecs(++stored).toString(Qt::ISODateWithMs);
        remote.insert(file.file.remoteName, {file.size, modified});
        record.setEntry(file.file.remoteName, {file.digest, file.size, modified});
    }
    const QString page = QStringLiteral("object.xml");
    switch (change) {
    case Change::None:
        break;
    case Change::NothingOnline:
        remote.clear();
        break;
    case Change::NoRecord:
        for (const QString &name : remote.keys())
            record.remove(name);
        break;
    case Change::ReplacedOnline:
        remote[page].modified = fileTime.addDays(1).toString(Qt::ISODateWithMs);
        break;
    case Change::OtherSizeOnline:
        remote[page].size = 5;
        break;
    case Change::NoTimeOnline:
        remote[page].modified.clear();
        break;
    case Change::ChangedSameSizeOld:
        writeFile(m_out, page, QByteArray(10, 'y'), fileTime.addYears(-10));
        break;
    case Change::MiddleTileChanged:
        writeFile(m_out, QStringLiteral("tiles/c0_l0_0_1.jpg"), QByteArray(41, 'z'));
        break;
    case Change::Touched:
        writeFile(m_out, page, QByteArray(10, 'x'), fileTime.addYears(1));
        break;
    case Change::RecordOfOtherBytes:
        record.setEntry(page, {QByteArray(32, '\1'), 10, remote.value(page).modified});
        break;
    }
    QStringList names;
    for (const NimbraUpload &upload : NimbraPublishPlan::changedFiles(readOutput(), remote, record)) {
        QCOMPARE(upload.localPath, m_out.filePath(upload.remoteName));
        names.append(upload.remoteName);
    }
    QCOMPARE(names, uploads);
}

// A file the export listed but that cannot be read is named, and never counts as online.
void TestCloudPublishPlan::unreadableFileIsNamed()
{
    const NimbraLocalFile missing =
        NimbraLocalFile::read({m_out.filePath(QStringLiteral("gone.jpg")), QStringLiteral("gone.jpg")});
    QVERIFY(missing.error.contains(QLatin1String("gone.jpg")));
    QVERIFY(missing.digest.isEmpty());
    NimbraUploadRecord record(m_dir->filePath(QStringLiteral("record.json")));
    record.setEntry(QStringLiteral("gone.jpg"), {QByteArray(), -1, QStringLiteral("t")});
    QVERIFY(!NimbraPublishPlan::isOnline(missing, {{QStringLiteral("gone.jpg"), {-1, QStringLiteral("t")}}}, record));
}

void TestCloudPublishPlan::parseFileInfo()
{
    const QJsonArray result{
        QJsonObject{{QStringLiteral("file"), QStringLiteral("a")}, {QStringLiteral("size"), 5}},
        QJsonObject{{QStringLiteral("file"), QStringLiteral("a")}, {QStringLiteral("size"), 7}},
        QJsonObject{{QStringLiteral("file"), QStringLiteral("b")},
                    {QStringLiteral("size"), 1.5},
                    {QStringLiteral("lastModified"), QStringLiteral("2024-03-01T12:00:00.123Z")}},
        QJsonObject{{QStringLiteral("file"), QStringLiteral("c")}, {QStringLiteral("lastModified"), 1709294400123.0}}};
    const NimbraRemoteFiles files =
        NimbraPublishPlan::parseFileInfo(QJsonDocument(QJsonObject{{QStringLiteral("result"), result}}));
    QCOMPARE(files.size(), 3);
    QCOMPARE(files.value(QStringLiteral("a")).size, qint64(7));
    QCOMPARE(files.value(QStringLiteral("b")).size, qint64(0));
    QVERIFY(files.value(QStringLiteral("a")).modified.isEmpty());
    // The time is kept as the service wrote it: it is compared, not computed with.
    QCOMPARE(files.value(QStringLiteral("b")).modified, QStringLiteral("2024-03-01T12:00:00.123Z"));
    QCOMPARE(files.value(QStringLiteral("c")).modified, QStringLiteral("1709294400123.000"));
}

void TestCloudPublishPlan::recordKeepsWhatArrived()
{
    const QString fileName = m_dir->filePath(QStringLiteral("state/record.json"));
    {
        NimbraUploadRecord record(fileName);
        QVERIFY(record.lock());
        record.setEntry(QStringLiteral("tiles/a b.jpg"), {QByteArray(32, '\7'), 12, QStringLiteral("T1")});
        record.setEntry(QStringLiteral("left.jpg"), {QByteArray(32, '\x08'), 3, QStringLiteral("T2")});
        record.retain({QStringLiteral("tiles/a b.jpg")});
        QString error;
        QVERIFY2(record.save(&error), qPrintable(error));
    }
    NimbraUploadRecord again(fileName);
    again.load();
    const NimbraUploadRecord::Entry entry = again.entry(QStringLiteral("tiles/a b.jpg"));
    QCOMPARE(entry.digest, QByteArray(32, '\7'));
    QCOMPARE(entry.size, qint64(12));
    QCOMPARE(entry.remoteModified, QStringLiteral("T1"));
    QCOMPARE(again.entry(QStringLiteral("left.jpg")).size, qint64(-1));
}

// Two publishes of one project (two windows, two programs) would record each other's uploads.
void TestCloudPublishPlan::recordOfOneRunAtATime()
{
    const QString fileName = m_dir->filePath(QStringLiteral("record.json"));
    auto first = std::make_unique<NimbraUploadRecord>(fileName);
    QVERIFY(first->lock());
    NimbraUploadRecord second(fileName);
    QVERIFY(!second.lock());
    first.reset();
    QVERIFY(second.lock());
    // A lock left by a run that was killed is taken over, however young it is.
    QProcess ended;
    ended.start(QStringLiteral("true"));
    QVERIFY(ended.waitForStarted());
    const qint64 endedPid = ended.processId();
    QVERIFY(ended.waitForFinished());
    const QString leftBehind = m_dir->filePath(QStringLiteral("killed.json"));
    QFile lock(leftBehind + QStringLiteral(".lock"));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(endedPid) + '\n' + QCoreApplication::applicationName().toUtf8() + '\n'
               + QSysInfo::machineHostName().toUtf8() + '\n');
    lock.close();
    QVERIFY(NimbraUploadRecord(leftBehind).lock());
    // Another project's record is its own.
    QVERIFY(NimbraUploadRecord(m_dir->filePath(QStringLiteral("other.json"))).lock());
    QVERIFY(NimbraUploadRecord::fileFor(QUrl(QStringLiteral("https://a.test")), QStringLiteral("p1"))
            != NimbraUploadRecord::fileFor(QUrl(QStringLiteral("https://b.test")), QStringLiteral("p1")));
}

void TestCloudPublishPlan::foreignRecordReadsEmpty_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qint64>("padding"); // bytes of blanks behind it

    const QByteArray valid = "{\"version\":1,\"files\":{\"a\":{\"digest\":\"0102\",\"size\":2,\"modified\":\"T\"}}}";
    QTest::newRow("not JSON") << QByteArray("\x01\x02garbage") << qint64(0);
    QTest::newRow("another version") << QByteArray(valid).replace("\"version\":1", "\"version\":7") << qint64(0);
    QTest::newRow("entry without time") << QByteArray(valid).replace("\"modified\":\"T\"", "\"x\":1") << qint64(0);
    QTest::newRow("too large") << valid << UploadRecordBounds.maxBytes;
}

void TestCloudPublishPlan::foreignRecordReadsEmpty()
{
    QFETCH(QByteArray, content);
    QFETCH(qint64, padding);
    const QString fileName = m_dir->filePath(QStringLiteral("record.json"));
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    if (padding > 0)
        QVERIFY(file.resize(content.size() + padding));
    file.close();
    NimbraUploadRecord record(fileName);
    record.load();
    QCOMPARE(record.entry(QStringLiteral("a")).size, qint64(-1));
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

// The progress window cancels the tries it shows, before the run's own cancel is seen: no retry
// and no further file may start after a cancelled try.
void TestCloudPublishPlan::canceledTryStopsTheQueue()
{
    NimbraUploadQueue *queue = makeQueue(12);
    QSignalSpy finished(queue, &NimbraUploadQueue::finished);
    QSignalSpy failed(queue, &NimbraUploadQueue::uploadFailed);
    queue->start();
    m_started.first().handle->setCanceled(true);
    m_started.first().handle->finish(false);
    for (int i = 1; i < 8; ++i)
        m_started.at(i).handle->finish(true);
    QCOMPARE(m_started.size(), 8);
    QCOMPARE(failed.size(), 0);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toBool(), false);
    QCOMPARE(queue->unsent(), 4);
    QVERIFY(queue->isCanceled());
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

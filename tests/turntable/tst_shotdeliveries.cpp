// A shot of a watched folder is known by its bytes: a new picture written over a name that is
// there already is filed, and the same picture is never filed twice, under whatever name or time
// it comes again. The last test plays random deliveries against a model of what must be filed;
// its seeds are kept here (more can be given in RTV_DELIVERY_SEEDS, separated by commas).
#include "sequencerig.h"
#include "support/fileopenwatch.h"
#include "support/seedrows.h"

#include <QDateTime>
#include <QDir>
#include <QMutex>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QtConcurrent/QtConcurrentRun>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <memory>

#include <dlfcn.h>
#include <sys/stat.h>

namespace {

// The inode whose reads fail, as a damaged disk fails them; 0 for none.
std::atomic<quint64> unreadableInode{0};

// The watched file whose name the capture is about to delete or move, and what another writer
// does to that name right before: the worst moment for it.
QByteArray racedPath;
std::function<void()> raceBeforeRemoval;

void raceFor(const char *path)
{
    if (raceBeforeRemoval && racedPath == path)
        std::exchange(raceBeforeRemoval, {})();
}

} // namespace

// The program's libraries reach these through the executable first.
extern "C" ssize_t pread(int fd, void *buf, size_t count, off_t offset)
{
    static const auto real = reinterpret_cast<ssize_t (*)(int, void *, size_t, off_t)>(dlsym(RTLD_NEXT, "pread"));
    struct stat status
    {
    };
    if (unreadableInode != 0 && ::fstat(fd, &status) == 0 && quint64(status.st_ino) == unreadableInode) {
        errno = EIO;
        return -1;
    }
    return real(fd, buf, count, offset);
}

extern "C" int unlink(const char *path) noexcept
{
    static const auto real = reinterpret_cast<int (*)(const char *)>(dlsym(RTLD_NEXT, "unlink"));
    raceFor(path);
    return real(path);
}

extern "C" int rename(const char *from, const char *to) noexcept
{
    static const auto real = reinterpret_cast<int (*)(const char *, const char *)>(dlsym(RTLD_NEXT, "rename"));
    raceFor(from);
    return real(from, to);
}

namespace {

// A small JPEG of its own bytes for each number.
QByteArray picture(int number)
{
    return noisyJpeg(number, QSize(48, 32));
}

// Gives the file a modification time two seconds apart from any other (as FAT-like shares keep
// them), a while ago.
bool retime(const QString &path)
{
    QFile file(path);
    const qint64 coarse = (QDateTime::currentSecsSinceEpoch() / 2) * 2 - 600;
    return file.open(QIODevice::ReadOnly)
           && file.setFileTime(QDateTime::fromSecsSinceEpoch(coarse), QFileDevice::FileModificationTime);
}

// The bytes of a photograph tagged anew: the horizontal density of its JFIF segment changed,
// the size kept.
QByteArray retagged(QByteArray bytes, int variant = 1)
{
    // SOI, then APP0: marker, length, "JFIF\0", version, units, then the density at 14.
    constexpr int densityAt = 14;
    if (bytes.mid(2, 2) != QByteArray("\xff\xe0", 2) || bytes.mid(6, 5) != QByteArray("JFIF\0", 5))
        return {};
    bytes[densityAt + 1] = char(uchar(bytes.at(densityAt + 1)) ^ variant);
    return bytes;
}

// Writes bytes over the file in place, keeping its modification time: a tagging tool that
// writes the same number of bytes and puts the time back. No test macros: the tests also call it
// on a capture's reading thread.
bool overwriteInPlace(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const QDateTime modified = file.fileTime(QFileDevice::FileModificationTime);
    return file.write(bytes) == bytes.size() && file.resize(bytes.size())
           && file.setFileTime(modified, QFileDevice::FileModificationTime);
}

// Writes bytes under a temporary name outside the watched folder and renames the file over path,
// as a transfer program does; no test macros, as above.
bool renameOver(const QString &path, const QString &staging, const QByteArray &bytes)
{
    QFile file(staging);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return ::rename(QFile::encodeName(staging).constData(), QFile::encodeName(path).constData()) == 0;
}

// Changes a file once, on the capture's reading thread, right after its bytes were read.
class ChangeWhileRead
{
public:
    void arm(const QString &path, std::function<void()> change)
    {
        const QMutexLocker lock(&m_mutex);
        m_path = path;
        m_change = std::move(change);
    }
    bool done() const
    {
        const QMutexLocker lock(&m_mutex);
        return !m_change;
    }
    void operator()(const QString &path)
    {
        std::function<void()> change;
        {
            const QMutexLocker lock(&m_mutex);
            if (path == m_path)
                change = std::exchange(m_change, {});
        }
        if (change)
            change();
    }

private:
    mutable QMutex m_mutex;
    QString m_path;
    std::function<void()> m_change;
};

// What the log says became of a file, or of the watched folder: "filed", "not filed", "ignored",
// "skipped", "gone" or "back", with the path it names first.
struct Outcome
{
    QString kind;
    QString path;
    bool operator<(const Outcome &other) const { return std::tie(kind, path) < std::tie(other.kind, other.path); }
    bool operator==(const Outcome &) const = default;
};

std::optional<Outcome> outcomeOf(const QString &line)
{
    static const QList<std::pair<QLatin1String, QString>> kinds{
        {QLatin1String("Filed ("), QStringLiteral("filed")},
        {QLatin1String("Not filed: "), QStringLiteral("not filed")},
        {QLatin1String("Ignored "), QStringLiteral("ignored")},
        {QLatin1String("Skipped "), QStringLiteral("skipped")}};
    const qsizetype open = line.indexOf(u'\'');
    const QString path = line.mid(open + 1, line.indexOf(u'\'', open + 1) - open - 1);
    if (line.startsWith(QLatin1String("The watched folder '")))
        return Outcome{line.contains(QLatin1String("went away")) ? QStringLiteral("gone") : QStringLiteral("back"),
                       path};
    for (const auto &[start, kind] : kinds) {
        if (line.startsWith(start))
            return Outcome{kind, path};
    }
    return std::nullopt;
}

QList<Outcome> outcomes(const SequenceRig &rig)
{
    QList<Outcome> list;
    for (const QString &line : rig.messageTexts()) {
        if (const std::optional<Outcome> outcome = outcomeOf(line))
            list.append(*outcome);
    }
    return list;
}

// The errors of the run other than a second shot of one name filed under a name of its own.
QStringList errorsBesideClashes(const SequenceRig &rig)
{
    QStringList errors = rig.errorTexts();
    errors.removeIf(
        [](const QString &line) { return line.contains(QLatin1String("exists already; the image was written as")); });
    return errors;
}

QString describe(const QList<Outcome> &list)
{
    QStringList lines;
    for (const Outcome &outcome : list)
        lines << outcome.kind + u' ' + outcome.path;
    return lines.join(QStringLiteral("; "));
}

} // namespace

class TestShotDeliveries : public QObject
{
    Q_OBJECT

private slots:
    void aNewPictureOverAKnownNameIsFiled_data();
    void aNewPictureOverAKnownNameIsFiled();
    void aShotUsedWhereItIsThatIsWrittenOverIsTold();
    void theSamePictureIsFiledOnce_data();
    void theSamePictureIsFiledOnce();
    void earlierFilesAreReadByTheirPictures();
    void earlierFilesAreReadOnAPoolOfTheirOwn();
    void aRegistryGoesWithoutWaitingForItsReading();
    void aVersionReplacedBeforeItStoodStillIsTold_data();
    void aVersionReplacedBeforeItStoodStillIsTold();
    void aShotThatCannotBeReadCostsOnlyItself();
    void aTakingThatFailsCostsOnlyItsShot();
    void anEarlierFileThatFailsIsNamed();
    void anIdleFolderIsNotListed();
    void movingNeverDeletesAFileRenamedOverTheShot();
    void aPictureUnderAnotherFormatsNameIsFiled();
    void aReadingStopsWithinAFile();
    void aFileReadAsPlainBytesStopsAtItsTime();
    void aShotIsFiledFromTheBytesThatWereRead_data();
    void aShotIsFiledFromTheBytesThatWereRead();
    void taggingMakesNoNewShot_data();
    void taggingMakesNoNewShot();
    void randomDeliveries_data();
    void randomDeliveries();
    void writersThatNeverWait_data();
    void writersThatNeverWait();
};

void TestShotDeliveries::aNewPictureOverAKnownNameIsFiled_data()
{
    QTest::addColumn<bool>("beforeTheRun"); // the name's first file was there before the run
    QTest::addColumn<bool>("byRename");     // the new picture comes under a temporary name
    QTest::newRow("a camera's counter that restarts") << false << false;
    QTest::newRow("a temporary file renamed over a shot") << false << true;
    QTest::newRow("written over a file from before the run") << true << false;
    QTest::newRow("renamed over a file from before the run") << true << true;
}

// A camera whose counter restarts writes DSC_0001.JPG again; a tether tool renames its temporary
// file over a name that is there: a new picture under a known name is a new shot, filed into the
// next cell beside the earlier one.
void TestShotDeliveries::aNewPictureOverAKnownNameIsFiled()
{
    QFETCH(bool, beforeTheRun);
    QFETCH(bool, byRename);
    SequenceRig rig(3, 1);
    const QString name = rig.watchDir.filePath(QStringLiteral("DSC_0001.JPG"));
    if (beforeTheRun)
        writeWholeFile(name, picture(1));
    WzTurntableSequence *sequence = rig.startFolderRun();
    QVERIFY(sequence);
    int cell = 0;
    if (!beforeTheRun) {
        writeWholeFile(name, picture(1));
        QTRY_COMPARE(rig.undoSteps(), 1);
        cell = 1;
    }
    if (byRename) {
        const QString temporary = name + QStringLiteral(".tmp");
        writeWholeFile(temporary, picture(2));
        QTRY_VERIFY(
            rig.messageTexts().contains(QStringLiteral("Ignored '%1': a hidden or temporary file").arg(temporary)));
        QCOMPARE(::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(name).constData()), 0);
    } else {
        writeWholeFile(name, picture(2));
    }
    QTRY_COMPARE(rig.undoSteps(), cell + 1);
    QCOMPARE(fileBytes(rig.cellFile(cell)), picture(2));
    QVERIFY2(rig.messageTexts().contains(
                 QStringLiteral("Filed (%1/1) '%2' as '%3'").arg(cell + 1).arg(name, rig.cellFile(cell))),
             qPrintable(rig.messageTexts().join(u'\n')));
    if (cell > 0)
        QCOMPARE(fileBytes(rig.cellFile(0)), picture(1));
    QCOMPARE(sequence->currentState() == WzTurntableSequence::Aborted, false);
}

// Files used where they are: a camera's counter that restarts writes over the file of a filed
// cell. The new picture fills the next cell, the log says that the earlier cell lost its own,
// and that cell's thumbnail is made anew.
void TestShotDeliveries::aShotUsedWhereItIsThatIsWrittenOverIsTold()
{
    SequenceRig rig(3, 1);
    QVERIFY(rig.loadTable(recordingTableScript(true, false)));
    WzTurntableSequence *sequence = rig.makeSequence();
    rig.watchFolder(WzTurntableSequence::UseInPlace);
    sequence->start();
    QTRY_COMPARE(sequence->currentState(), WzTurntableSequence::DownloadImage);
    const QString name = rig.watchDir.filePath(QStringLiteral("DSC_0001.JPG"));
    writeWholeFile(name, picture(1));
    QTRY_COMPARE(rig.undoSteps(), 1);
    // The first cell shows its picture, as the light table made it.
    const WzObjectImageSPtr first = rig.project()->imageAt(0);
    first->setThumbnail(QImage(4, 4, QImage::Format_RGB32));
    first->setThumbnailTime(QDateTime::currentDateTime().addSecs(60));
    QVERIFY(!first->isThumbnailStale());
    writeWholeFile(name, picture(2));
    QTRY_COMPARE(rig.undoSteps(), 2);
    QCOMPARE(rig.cellFile(1), name);
    // Its file holds the new picture now, which its thumbnail shows next.
    QVERIFY(first->isThumbnailStale());
    QCOMPARE(rig.errorTexts(),
             QStringList{
                 QStringLiteral("The shot of cell (1/1) was written over: '%1' holds another picture now").arg(name)});
}

enum class Again { RenamedInside, UnderANewName, Retimed, RecopiedAfterADrop, EarlierFileUnderANewName };
Q_DECLARE_METATYPE(Again)

void TestShotDeliveries::theSamePictureIsFiledOnce_data()
{
    QTest::addColumn<Again>("again");
    QTest::newRow("renamed inside the folder") << Again::RenamedInside;
    QTest::newRow("the same bytes under a new name") << Again::UnderANewName;
    QTest::newRow("given a coarser time") << Again::Retimed;
    QTest::newRow("copied again after the folder dropped") << Again::RecopiedAfterADrop;
    QTest::newRow("a file from before the run under a new name") << Again::EarlierFileUnderANewName;
}

// Each way the same picture comes again is named in the log as not filed, with the file that held
// it first; the next new picture fills the next cell.
void TestShotDeliveries::theSamePictureIsFiledOnce()
{
    QFETCH(Again, again);
    SequenceRig rig(3, 1);
    const QDir watched(rig.watchDir.path());
    const QString earlier = watched.filePath(QStringLiteral("EARLIER.JPG"));
    writeWholeFile(earlier, picture(9));
    WzTurntableSequence *sequence = rig.startFolderRun();
    QVERIFY(sequence);
    const QString first = watched.filePath(QStringLiteral("DSC_0001.JPG"));
    writeWholeFile(first, picture(1));
    QTRY_COMPARE(rig.undoSteps(), 1);

    QStringList notFiled;
    const QString other = watched.filePath(QStringLiteral("DSC_0002.JPG"));
    switch (again) {
    case Again::RenamedInside:
        QVERIFY(QFile::rename(first, other));
        notFiled << QStringLiteral("Not filed: '%1': it holds the same picture as '%2'").arg(other, first);
        break;
    case Again::UnderANewName:
        writeWholeFile(other, picture(1));
        notFiled << QStringLiteral("Not filed: '%1': it holds the same picture as '%2'").arg(other, first);
        break;
    case Again::Retimed:
        QVERIFY(retime(first));
        notFiled << QStringLiteral("Not filed: '%1': it holds the picture it held before").arg(first);
        break;
    case Again::RecopiedAfterADrop: {
        // Dropped, and copied back by a tool that gives every file a new time.
        const QString away = rig.scriptDir.filePath(QStringLiteral("away"));
        QVERIFY(QDir().rename(watched.path(), away));
        QTRY_VERIFY(rig.messageTexts().contains(
            QStringLiteral("The watched folder '%1' went away: waiting for it").arg(watched.path())));
        const QString staging = rig.scriptDir.filePath(QStringLiteral("staging"));
        QVERIFY(QDir().mkpath(staging));
        for (const QString &name : QDir(away).entryList(QDir::Files))
            writeWholeFile(QDir(staging).filePath(name), fileBytes(QDir(away).filePath(name)));
        QVERIFY(QDir().rename(staging, watched.path()));
        QVERIFY(QDir(away).removeRecursively());
        notFiled << QStringLiteral("Not filed: '%1': it holds the picture it held before").arg(first)
                 << QStringLiteral("Not filed: '%1': it holds the picture it held before").arg(earlier);
        break;
    }
    case Again::EarlierFileUnderANewName:
        writeWholeFile(other, picture(9));
        notFiled << QStringLiteral("Not filed: '%1': it holds the same picture as '%2'").arg(other, earlier);
        break;
    }
    for (const QString &line : std::as_const(notFiled))
        QTRY_VERIFY2(rig.messageTexts().contains(line), qPrintable(rig.messageTexts().join(u'\n')));

    const QString next = watched.filePath(QStringLiteral("DSC_0003.JPG"));
    writeWholeFile(next, picture(3));
    QTRY_COMPARE(rig.undoSteps(), 2);
    QCOMPARE(fileBytes(rig.cellFile(0)), picture(1));
    QCOMPARE(fileBytes(rig.cellFile(1)), picture(3));
    QCOMPARE(rig.cellFile(2), QStringLiteral("2"));
    QCOMPARE(rig.capturedFiles().size(), 2);
    QCOMPARE(sequence->currentState() == WzTurntableSequence::Aborted, false);
}

// The files from before a run are read on threads of their own, a moment after the run began:
// one renamed meanwhile is still known by its picture, one written over meanwhile is not taken for
// what it holds now.
void TestShotDeliveries::earlierFilesAreReadByTheirPictures()
{
    QTemporaryDir dir;
    const QString renamed = dir.filePath(QStringLiteral("A.JPG"));
    const QString overwritten = dir.filePath(QStringLiteral("B.JPG"));
    writeWholeFile(renamed, picture(1));
    writeWholeFile(overwritten, picture(2));
    const WzShotRegistry::Files files{{renamed, *WzFileStamp::of(renamed)},
                                      {overwritten, *WzFileStamp::of(overwritten)}};
    QVERIFY(QFile::rename(renamed, dir.filePath(QStringLiteral("C.JPG"))));
    writeWholeFile(overwritten, picture(3));
    WzShotRegistry registry;
    QSignalSpy ready(&registry, &WzShotRegistry::ready);
    registry.addEarlierFiles(files);
    QVERIFY(!registry.isReady());
    QTRY_VERIFY(registry.isReady());
    QCOMPARE(ready.size(), 1);
    QCOMPARE(registry.earlierFilesRead(), 2);
    const std::atomic<bool> notCanceled{false};
    const auto holder = [&dir, &registry, &notCanceled](int number) {
        const QString path = dir.filePath(QStringLiteral("probe.jpg"));
        writeWholeFile(path, picture(number));
        const std::optional<WzShotContent> content = readShotContent(path, *WzFileStamp::of(path), notCanceled);
        const std::optional<WzShotRegistry::Holder> found = content ? registry.holderOf(*content) : std::nullopt;
        return found ? found->path : QString();
    };
    QCOMPARE(holder(1), renamed);
    QCOMPARE(holder(2), QString());
    QCOMPARE(holder(3), QString());
}

// The window paints on Qt's global pool, among others: reading the files from before the run
// never waits for it, however busy it is.
void TestShotDeliveries::earlierFilesAreReadOnAPoolOfTheirOwn()
{
    SequenceRig rig(2, 1);
    for (int i = 1; i <= 3; ++i)
        writeWholeFile(rig.watchDir.filePath(QStringLiteral("EARLIER_%1.JPG").arg(i)), picture(i));
    QThreadPool *global = QThreadPool::globalInstance();
    QSemaphore release;
    QList<QFuture<void>> busy;
    for (int i = 0; i < global->maxThreadCount(); ++i)
        busy << QtConcurrent::run(global, [&release] { release.acquire(); });
    WzTurntableSequence *sequence = rig.startFolderRun();
    QVERIFY(sequence);
    QVERIFY(rig.messageTexts().contains(
        QStringLiteral("Reading the files that were in the watched folder before the run (3): new files are filed "
                       "once they are known")));
    const bool known = QTest::qWaitFor([sequence] { return sequence->knowsEarlierFiles(); });
    release.release(int(busy.size()));
    for (QFuture<void> &future : busy)
        future.waitForFinished();
    QVERIFY(known);
    QVERIFY(sequence->readingText().isEmpty());
    QTRY_VERIFY(rig.messageTexts().contains(
        QStringLiteral("The files that were in the watched folder before the run are known")));
    writeWholeFile(rig.watchDir.filePath(QStringLiteral("COPY.JPG")), picture(2));
    QTRY_VERIFY(rig.messageTexts().contains(QStringLiteral("Not filed: '%1': it holds the same picture as '%2'")
                                                .arg(rig.watchDir.filePath(QStringLiteral("COPY.JPG")),
                                                     rig.watchDir.filePath(QStringLiteral("EARLIER_2.JPG")))));
}

// Abort, then Start: the run's registry goes while a file from before it is being read. The window
// goes on at once; the reading ends on its own.
void TestShotDeliveries::aRegistryGoesWithoutWaitingForItsReading()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("A.JPG"));
    writeWholeFile(path, picture(1));
    const auto reading = std::make_shared<QSemaphore>();
    const auto goOn = std::make_shared<QSemaphore>();
    auto registry = std::make_unique<WzShotRegistry>();
    registry->setReadHook([reading, goOn](const QString &) {
        reading->release();
        goOn->acquire();
    });
    registry->addEarlierFiles({{path, *WzFileStamp::of(path)}});
    QVERIFY(reading->tryAcquire(1, 10000));
    registry.reset();
    goOn->release();
}

// A reading that was canceled stops in the file it reads: neither its picture nor its bytes are
// read on.
void TestShotDeliveries::aReadingStopsWithinAFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("A.JPG"));
    writeWholeFile(path, picture(1));
    const std::atomic<bool> canceled{true};
    QCOMPARE(readShotContent(path, *WzFileStamp::of(path), canceled).has_value(), false);
}

// A sparse file of 4 GB under a picture's name, with no picture structure after its first bytes, is
// known by all its bytes: their reading stops at the time the whole reading has, as its picture's.
void TestShotDeliveries::aFileReadAsPlainBytesStopsAtItsTime()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("SPARSE.JPG"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("\xff\xd8\xff\xe0", 4);
    QVERIFY(file.resize(qint64(4) << 30));
    file.close();
    const std::atomic<bool> notCanceled{false};
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(readShotContent(path, *WzFileStamp::of(path), notCanceled, QDeadlineTimer(200)).has_value(), false);
    qInfo() << "stopped after" << timer.elapsed() << "ms";
}

enum class Replaced { RenamedOver, Deleted };
Q_DECLARE_METATYPE(Replaced)

void TestShotDeliveries::aVersionReplacedBeforeItStoodStillIsTold_data()
{
    QTest::addColumn<Replaced>("how");
    QTest::addColumn<int>("versions");
    QTest::newRow("two renamed over one name") << Replaced::RenamedOver << 2;
    QTest::newRow("four renamed over one name") << Replaced::RenamedOver << 4;
    QTest::newRow("deleted") << Replaced::Deleted << 1;
}

// A tether tool's shots renamed over one name, each as soon as the run had one look at the last,
// long before it could stand still: every one is filed, in the order they came. One deleted then
// is told as deleted, not as incomplete.
void TestShotDeliveries::aVersionReplacedBeforeItStoodStillIsTold()
{
    QFETCH(Replaced, how);
    QFETCH(int, versions);
    SequenceRig rig(5, 1);
    WzTurntableSequence *sequence = rig.startFolderRun();
    QVERIFY(sequence);
    // Looks through the folder a second apart: a file stands still after two.
    sequence->setFileCheckInterval(1000);
    const QString path = rig.watchDir.filePath(QStringLiteral("CAPTURE.JPG"));
    const QString staging = rig.scriptDir.filePath(QStringLiteral("staging.jpg"));
    for (int version = 1; version <= versions; ++version) {
        QVERIFY(renameOver(path, staging, picture(version)));
        QVERIFY(rig.waitForFileCheck());
    }
    // Deleted: told as such, unless it had stood still by then and was filed.
    const QString deleted = QStringLiteral("Not filed: '%1': it was deleted ").arg(path);
    if (how == Replaced::Deleted) {
        QVERIFY(QFile::remove(path));
        QTRY_VERIFY2(rig.undoSteps() == 1 || !rig.messageTexts().filter(deleted).isEmpty(),
                     qPrintable(rig.messageTexts().join(u'\n')));
        versions = rig.undoSteps();
    }
    QVERIFY2(!rig.messageTexts().join(u'\n').contains(QStringLiteral("before it was complete")),
             qPrintable(rig.messageTexts().join(u'\n')));
    writeWholeFile(rig.watchDir.filePath(QStringLiteral("LAST.JPG")), picture(9));
    QTRY_COMPARE_WITH_TIMEOUT(rig.undoSteps(), versions + 1, 15000);
    for (int cell = 0; cell < versions; ++cell)
        QCOMPARE(fileBytes(rig.cellFile(cell)), picture(cell + 1));
    QCOMPARE(fileBytes(rig.cellFile(versions)), picture(9));
    QCOMPARE(rig.messageTexts().filter(deleted).size(), how == Replaced::Deleted && versions == 0 ? 1 : 0);
    QCOMPARE(errorsBesideClashes(rig), QStringList());
    sequence->abort();
}

// A disk that cannot read one shot: that shot is named with why, and the run goes on with the
// next.
void TestShotDeliveries::aShotThatCannotBeReadCostsOnlyItself()
{
    SequenceRig rig(3, 1);
    WzTurntableSequence *sequence = rig.startFolderRun();
    QVERIFY(sequence);
    const QString damaged = rig.watchDir.filePath(QStringLiteral("DSC_0001.JPG"));
    writeWholeFile(damaged, picture(1));
    unreadableInode = WzFileStamp::of(damaged)->inode;
    QTRY_VERIFY2(!rig.errorTexts().isEmpty(), qPrintable(rig.messageTexts().join(u'\n')));
    unreadableInode = 0;
    QCOMPARE(
        rig.errorTexts(),
        QStringList{QStringLiteral("Not filed: '%1': it could not be read: %2").arg(damaged, qt_error_string(EIO))});
    QVERIFY(sequence->currentState() != WzTurntableSequence::Aborted);
    writeWholeFile(rig.watchDir.filePath(QStringLiteral("DSC_0002.JPG")), picture(2));
    QTRY_COMPARE(rig.undoSteps(), 1);
    QCOMPARE(fileBytes(rig.cellFile(0)), picture(2));
    QVERIFY(sequence->currentState() != WzTurntableSequence::Aborted);
    sequence->abort();
}

// A taking whose worker fails (no memory for a file whose tables claim gigabytes) was rethrown on
// the window's thread, which ended the program with the cells captured before unsaved: it costs
// that shot, named, and the run goes on with the cells it filed.
void TestShotDeliveries::aTakingThatFailsCostsOnlyItsShot()
{
    SequenceRig rig(3, 1);
    WzTurntableSequence *sequence = rig.startFolderRun();
    QVERIFY(sequence);
    writeWholeFile(rig.watchDir.filePath(QStringLiteral("DSC_0001.JPG")), picture(1));
    QTRY_COMPARE(rig.undoSteps(), 1);
    const QString failing = rig.watchDir.filePath(QStringLiteral("DSC_0002.JPG"));
    sequence->setReadHook([failing](const QString &path) {
        if (path == failing)
            throw std::bad_alloc();
    });
    writeWholeFile(failing, picture(2));
    QTRY_VERIFY2(!rig.errorTexts().isEmpty(), qPrintable(rig.messageTexts().join(u'\n')));
    QCOMPARE(rig.errorTexts(), QStringList{QStringLiteral("Not filed: '%1': it could not be read: there is not enough "
                                                          "memory for it")
                                               .arg(failing)});
    QVERIFY(sequence->currentState() != WzTurntableSequence::Aborted);
    QCOMPARE(fileBytes(rig.cellFile(0)), picture(1));
    writeWholeFile(rig.watchDir.filePath(QStringLiteral("DSC_0003.JPG")), picture(3));
    QTRY_COMPARE(rig.undoSteps(), 2);
    QCOMPARE(fileBytes(rig.cellFile(1)), picture(3));
    sequence->abort();
}

// The same for a file that was in the folder before the run: it is not known, and says why.
void TestShotDeliveries::anEarlierFileThatFailsIsNamed()
{
    QTemporaryDir dir;
    const QString failing = dir.filePath(QStringLiteral("A.JPG"));
    const QString read = dir.filePath(QStringLiteral("B.JPG"));
    writeWholeFile(failing, picture(1));
    writeWholeFile(read, picture(2));
    WzShotRegistry registry;
    QSignalSpy refused(&registry, &WzShotRegistry::refused);
    registry.setReadHook([failing](const QString &path) {
        if (path == failing)
            throw std::bad_alloc();
    });
    registry.addEarlierFiles({{failing, *WzFileStamp::of(failing)}, {read, *WzFileStamp::of(read)}});
    QTRY_VERIFY(registry.isReady());
    QCOMPARE(refused.size(), 1);
    QCOMPARE(refused.at(0).at(0).toString(), failing);
    QCOMPARE(refused.at(0).at(1).toString(), QStringLiteral("there is not enough memory for it"));
    const std::atomic<bool> notCanceled{false};
    const std::optional<WzShotContent> content = readShotContent(read, *WzFileStamp::of(read), notCanceled);
    QVERIFY(content);
    QVERIFY(registry.holderOf(*content));
}

// A run that waits for its next shot learns of new files from the kernel: a folder of thousands of
// files is not listed again and again while nothing changes in it (it was, every second).
void TestShotDeliveries::anIdleFolderIsNotListed()
{
    SequenceRig rig(3, 1);
    for (int i = 0; i < 200; ++i)
        writeWholeFile(rig.watchDir.filePath(QStringLiteral("OLD_%1.TXT").arg(i)), "x");
    WzTurntableSequence *sequence = rig.startFolderRun();
    QVERIFY(sequence);
    QTRY_VERIFY(sequence->knowsEarlierFiles());
    QVERIFY(rig.waitForFileCheck());
    FileOpenWatch folderOpened(rig.watchDir.path());
    QVERIFY(folderOpened.isWatching());
    // Twenty files the run looked at and told of, with the checks of its files between them, and
    // not one listing of the folder (the files in it are opened: the test's and the run's reads).
    for (int i = 0; i < 20; ++i)
        QVERIFY(rig.waitForFileCheck());
    QVERIFY(folderOpened.opened());
    QVERIFY(!folderOpened.itselfOpened());
    // A file that comes is told of all the same.
    writeWholeFile(rig.watchDir.filePath(QStringLiteral("DSC_0001.JPG")), picture(1));
    QTRY_COMPARE(rig.undoSteps(), 1);
    sequence->abort();
}

// Moving a shot deletes its file in the watched folder once the copy is in place: a new shot that
// another writer renames over that name at that moment is kept, and filed in its turn.
void TestShotDeliveries::movingNeverDeletesAFileRenamedOverTheShot()
{
    SequenceRig rig(3, 1);
    WzTurntableSequence *sequence = rig.startFolderRun(WzTurntableSequence::MoveToCaptureFolder);
    QVERIFY(sequence);
    const QString path = rig.watchDir.filePath(QStringLiteral("CAPTURE.JPG"));
    const QString staging = rig.scriptDir.filePath(QStringLiteral("staging.jpg"));
    racedPath = QFile::encodeName(path);
    raceBeforeRemoval = [&] { renameOver(path, staging, picture(2)); };
    writeWholeFile(path, picture(1));
    QTRY_COMPARE(rig.undoSteps(), 1);
    QVERIFY(!raceBeforeRemoval);
    QCOMPARE(fileBytes(rig.cellFile(0)), picture(1));
    // The file renamed over the shot's name is there, and is the next shot.
    QCOMPARE(fileBytes(path), picture(2));
    QTRY_COMPARE(rig.undoSteps(), 2);
    QCOMPARE(fileBytes(rig.cellFile(1)), picture(2));
    QTRY_VERIFY(!QFileInfo::exists(path));
    QCOMPARE(errorsBesideClashes(rig), QStringList());
    sequence->abort();
}

// A camera tool that saves PNG files under ".jpg" names: each is a picture by its bytes, filed as
// any other shot.
void TestShotDeliveries::aPictureUnderAnotherFormatsNameIsFiled()
{
    SequenceRig rig(3, 1);
    WzTurntableSequence *sequence = rig.startFolderRun();
    QVERIFY(sequence);
    QByteArray png;
    QBuffer buffer(&png);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QImage image(12, 8, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QVERIFY(image.save(&buffer, "PNG"));
    const QString path = rig.watchDir.filePath(QStringLiteral("DSC_0001.jpg"));
    writeWholeFile(path, png);
    QTRY_COMPARE(rig.undoSteps(), 1);
    QCOMPARE(fileBytes(rig.cellFile(0)), png);
    QVERIFY2(!rig.messageTexts().join(u'\n').contains(QStringLiteral("not an image")),
             qPrintable(rig.messageTexts().join(u'\n')));
    QCOMPARE(rig.errorTexts(), QStringList());
    sequence->abort();
}

enum class Change { WrittenAnew, RenamedOver, TaggedInPlace };
Q_DECLARE_METATYPE(Change)

void TestShotDeliveries::aShotIsFiledFromTheBytesThatWereRead_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<QList<int>>("cells"); // the pictures the cells get, in order
    QTest::addColumn<QString>("notFiled"); // what the log says of the version read, when not filed
    const int copy = WzTurntableSequence::CopyToCaptureFolder;
    const int inPlace = WzTurntableSequence::UseInPlace;
    const int move = WzTurntableSequence::MoveToCaptureFolder;
    // Written anew: the version read is gone; the new one is filed once it stands still.
    QTest::newRow("written anew while it was read") << Change::WrittenAnew << copy << QList<int>{2} << "";
    QTest::newRow("written anew while it was read, used in place")
        << Change::WrittenAnew << inPlace << QList<int>{2} << "";
    // Renamed over: the version read is whole, and filed; the new one after it.
    QTest::newRow("another file renamed over it while it was read")
        << Change::RenamedOver << copy << QList<int>{1, 2} << "";
    QTest::newRow("another file renamed over it while it was read, moved")
        << Change::RenamedOver << move << QList<int>{1, 2} << "";
    QTest::newRow("another file renamed over it while it was read, used in place")
        << Change::RenamedOver << inPlace << QList<int>{2}
        << "Not filed: '%1': it changed before it could be used where it is";
    // Tagged in place, keeping its size and time: the tagged version is the shot.
    QTest::newRow("tagged anew in place while it was read") << Change::TaggedInPlace << copy << QList<int>{-1} << "";
}

// A shot's file changes right after the capture has read it, before it knows whether it read one
// version: the cell gets exactly the bytes of a version that stood still, never a mix, never the
// bytes of one version under the check of another, and every picture fills one cell.
void TestShotDeliveries::aShotIsFiledFromTheBytesThatWereRead()
{
    QFETCH(Change, change);
    QFETCH(int, folderMode);
    QFETCH(QList<int>, cells);
    QFETCH(QString, notFiled);
    SequenceRig rig(3, 1);
    WzTurntableSequence *sequence = rig.startFolderRun(folderMode);
    QVERIFY(sequence);
    const auto hook = std::make_shared<ChangeWhileRead>();
    sequence->setReadHook([hook](const QString &path) { (*hook)(path); });

    const QString path = rig.watchDir.filePath(QStringLiteral("DSC_0001.JPG"));
    const QString staging = rig.scriptDir.filePath(QStringLiteral("incoming.jpg"));
    QMap<int, QByteArray> versions{{1, picture(1)}, {2, picture(2)}, {-1, retagged(picture(1))}};
    QVERIFY(!versions.value(-1).isEmpty());
    hook->arm(path, [=] {
        switch (change) {
        case Change::WrittenAnew:
            overwriteInPlace(path, versions.value(2));
            break;
        case Change::RenamedOver:
            renameOver(path, staging, versions.value(2));
            break;
        case Change::TaggedInPlace:
            overwriteInPlace(path, versions.value(-1));
            break;
        }
    });
    writeWholeFile(path, versions.value(1));
    QTRY_COMPARE(rig.undoSteps(), int(cells.size()));
    QVERIFY(hook->done());
    if (!notFiled.isEmpty())
        QVERIFY2(rig.messageTexts().contains(notFiled.arg(path)), qPrintable(rig.messageTexts().join(u'\n')));
    // A while later still the same: nothing is filed twice.
    writeWholeFile(rig.watchDir.filePath(QStringLiteral("DSC_0009.JPG")), picture(9));
    QTRY_COMPARE(rig.undoSteps(), int(cells.size()) + 1);
    for (int cell = 0; cell < cells.size(); ++cell)
        QCOMPARE(fileBytes(rig.cellFile(cell)), versions.value(cells.at(cell)));
    QCOMPARE(fileBytes(rig.cellFile(int(cells.size()))), picture(9));
    QCOMPARE(rig.messageTexts().filter(QStringLiteral("Filed (")).size(), cells.size() + 1);
    // Two copies of one name: the second gets a name of its own.
    const QString clash = QStringLiteral("The file '%1' exists already; the image was written as '%2'")
                              .arg(rig.captureDir.filePath(QStringLiteral("DSC_0001.JPG")),
                                   rig.captureDir.filePath(QStringLiteral("DSC_0001_2.JPG")));
    const bool copies = folderMode != WzTurntableSequence::UseInPlace && cells.size() == 2;
    QCOMPARE(rig.errorTexts(), copies ? QStringList{clash} : QStringList());
    // Nothing of ours in the watched folder, and no copy left behind.
    for (const QString &name : QDir(rig.watchDir.path()).entryList(QDir::Files | QDir::Hidden))
        QVERIFY2(!name.startsWith(u'.'), qPrintable(name));
    for (const QString &name : QDir(rig.captureDir.path()).entryList(QDir::Files | QDir::Hidden))
        QVERIFY2(!name.startsWith(u'.'), qPrintable(name));
    sequence->abort();
}

enum class Tagging { InPlace, Appended, ByATemporaryFile };
Q_DECLARE_METATYPE(Tagging)

void TestShotDeliveries::taggingMakesNoNewShot_data()
{
    QTest::addColumn<Tagging>("tagging");
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<QString>("told");
    const int copy = WzTurntableSequence::CopyToCaptureFolder;
    const int inPlace = WzTurntableSequence::UseInPlace;
    const QString tags = QStringLiteral("Not filed: '%1': it holds the picture it held before; only its tags differ");
    const QString end =
        QStringLiteral("Not filed: '%1': it holds the picture it held before; only the bytes after its end differ");
    QTest::newRow("tags written in place, size and time kept") << Tagging::InPlace << copy << tags;
    QTest::newRow("tags written in place, used in place") << Tagging::InPlace << inPlace << tags;
    QTest::newRow("bytes appended after the end") << Tagging::Appended << copy << end;
    QTest::newRow("bytes appended after the end, used in place") << Tagging::Appended << inPlace << end;
    QTest::newRow("tagged by a tool's temporary file") << Tagging::ByATemporaryFile << copy << tags;
    QTest::newRow("tagged by a tool's temporary file, used in place") << Tagging::ByATemporaryFile << inPlace << tags;
}

// A tether tool tags each shot once it is there: the log says that only its tags (or the bytes
// after its end) changed, and the next shot fills the next cell.
void TestShotDeliveries::taggingMakesNoNewShot()
{
    QFETCH(Tagging, tagging);
    QFETCH(int, folderMode);
    QFETCH(QString, told);
    SequenceRig rig(3, 1);
    WzTurntableSequence *sequence = rig.startFolderRun(folderMode);
    QVERIFY(sequence);
    const QDir watched(rig.watchDir.path());
    const QString path = watched.filePath(QStringLiteral("DSC_0001.JPG"));
    writeWholeFile(path, picture(1));
    QTRY_COMPARE(rig.undoSteps(), 1);
    const QByteArray filed = fileBytes(rig.cellFile(0));
    switch (tagging) {
    case Tagging::InPlace:
        QVERIFY(overwriteInPlace(path, retagged(picture(1))));
        break;
    case Tagging::Appended: {
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        QCOMPARE(file.write("eighteen bytes ...", 18), 18);
        break;
    }
    case Tagging::ByATemporaryFile: {
        const QString temporary = path + QStringLiteral("_exiftool_tmp");
        writeWholeFile(temporary, retagged(picture(1)));
        QTRY_VERIFY2(
            rig.messageTexts().contains(QStringLiteral("Ignored '%1': a hidden or temporary file").arg(temporary)),
            qPrintable(rig.messageTexts().join(u'\n')));
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(temporary, path));
        break;
    }
    }
    QTRY_VERIFY2(rig.messageTexts().contains(told.arg(path)), qPrintable(rig.messageTexts().join(u'\n')));
    writeWholeFile(watched.filePath(QStringLiteral("DSC_0002.JPG")), picture(2));
    QTRY_COMPARE(rig.undoSteps(), 2);
    QCOMPARE(fileBytes(rig.cellFile(1)), picture(2));
    if (folderMode != WzTurntableSequence::UseInPlace)
        QCOMPARE(fileBytes(rig.cellFile(0)), filed);
    QCOMPARE(rig.cellFile(2), QStringLiteral("2"));
    QCOMPARE(rig.errorTexts(), QStringList());
    sequence->abort();
}

void TestShotDeliveries::randomDeliveries_data()
{
    addSeedRows({1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 130, 146}, "RTV_DELIVERY_SEEDS");
}

namespace {

// Random deliveries into the watched folder of a run, with a model that says what the log must
// tell of each step and which cells the new pictures fill.
class Deliveries
{
public:
    Deliveries(SequenceRig &rig, quint32 seed, int cells)
        : m_rig(rig)
        , m_random(seed)
        , m_seed(seed)
        , m_cells(cells)
        , m_watched(rig.watchDir.path())
        , m_staging(rig.scriptDir.filePath(QStringLiteral("staging.jpg")))
        , m_hook(std::make_shared<ChangeWhileRead>())
    {
    }

    QRandomGenerator &random() { return m_random; }
    std::shared_ptr<ChangeWhileRead> hook() const { return m_hook; }
    bool full() const { return m_filed.size() >= m_cells; }
    QStringList &history() { return m_history; }

    QString failure(const QString &what) const
    {
        return QStringLiteral("seed %1: %2\nsteps: %3").arg(m_seed).arg(what, m_history.join(QStringLiteral(", ")));
    }

    // Files from before the run, some of them with the names the camera is about to use.
    void writeEarlierFiles()
    {
        const int earlier = m_random.bounded(0, 3);
        for (int i = 0; i < earlier; ++i)
            writeFile(counterName(), ++m_pictures, true);
        if (m_random.bounded(2) == 0)
            m_counter = 1;
        m_history << QStringLiteral("%1 earlier").arg(earlier);
    }

    // One random delivery, told and checked; empty, or what went wrong.
    QString step()
    {
        const QStringList names = m_files.keys();
        const QString existing = names.isEmpty() ? QString() : names.at(m_random.bounded(int(names.size())));
        int kind = m_random.bounded(13);
        static const QList<int> needExisting{1, 2, 3, 4, 8, 9};
        if (existing.isEmpty() && needExisting.contains(kind))
            kind = 0;
        switch (kind) {
        case 0:
            return newName();
        case 1:
            return overName(existing);
        case 2:
            return renamedFromTemporary(m_random.bounded(2) == 0 ? existing : counterName());
        case 3:
            return renamedInside(existing);
        case 4:
            return copyOfKnown();
        case 5:
            m_history << QStringLiteral("counter restarts");
            m_counter = 1;
            return QString();
        case 6:
            return renamedOverAFixedName();
        case 7:
            return writtenInSeveralCloses(m_random.bounded(2) == 0 && !existing.isEmpty() ? existing : counterName());
        case 8:
            return appendedAfterTheEnd(existing);
        case 9:
            return retaggedInPlace(existing);
        case 10:
            return changedWhileRead();
        default:
            return droppedAndBack(m_random.bounded(3));
        }
    }

    // A last new picture when cells are left: once it is filed, everything before it was looked at.
    QString last()
    {
        if (full())
            return QString();
        m_history << QStringLiteral("last");
        writeFile(QStringLiteral("LAST.JPG"), ++m_pictures);
        return settle({deliver(QStringLiteral("LAST.JPG"), m_pictures)});
    }

    // After the run: every new picture in one cell, in the order it came, byte for byte a version
    // that stood still; the other cells as they were; the log told exactly the model's outcomes;
    // nothing but the deliveries in the watched folder.
    QString checkEnd() const
    {
        if (m_rig.undoSteps() != m_filed.size())
            return failure(QStringLiteral("%1 undo steps for %2 shots").arg(m_rig.undoSteps()).arg(m_filed.size()));
        for (int cell = 0; cell < m_cells; ++cell) {
            const bool taken = cell < m_filed.size();
            if (taken ? fileBytes(m_rig.cellFile(cell)) != m_filed.at(cell).second
                      : m_rig.cellFile(cell) != QString::number(cell))
                return failure(QStringLiteral("cell %1").arg(cell));
        }
        if (outcomes(m_rig).size() != m_told)
            return failure(QStringLiteral("the log told more: %1").arg(describe(outcomes(m_rig).mid(m_told))));
        const QStringList inFolder = QDir(m_watched.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        if (inFolder != m_files.keys())
            return failure(QStringLiteral("the watched folder holds %1").arg(inFolder.join(QStringLiteral(", "))));
        return QString();
    }

private:
    QString counterName() { return QStringLiteral("DSC_%1.JPG").arg(m_counter++, 4, 10, QLatin1Char('0')); }
    QString pathOf(const QString &name) const { return m_watched.filePath(name); }

    void writeFile(const QString &name, int number, bool earlier = false)
    {
        m_files.insert(name, number);
        if (earlier)
            m_known.insert(number);
        writeWholeFile(pathOf(name), picture(number));
    }

    // A picture in a file of the folder, as bytes: a new shot while cells are left.
    Outcome deliver(const QString &name, int number, const QByteArray &bytes = QByteArray())
    {
        m_files.insert(name, number);
        if (m_known.contains(number) || full())
            return Outcome{QStringLiteral("not filed"), pathOf(name)};
        m_known.insert(number);
        m_filed.append({number, bytes.isEmpty() ? picture(number) : bytes});
        return Outcome{QStringLiteral("filed"), pathOf(name)};
    }

    // Waits until the log has told of this step, and compares what it told with the model.
    QString settle(QList<Outcome> expected)
    {
        m_told += expected.size();
        if (!QTest::qWaitFor([&] { return outcomes(m_rig).size() >= m_told; }, 15000))
            return failure(QStringLiteral("the log told %1 of %2: %3")
                               .arg(outcomes(m_rig).size())
                               .arg(m_told)
                               .arg(describe(outcomes(m_rig))));
        QList<Outcome> got = outcomes(m_rig).mid(m_told - expected.size(), expected.size());
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        return got == expected ? QString()
                               : failure(QStringLiteral("told %1, not %2").arg(describe(got), describe(expected)));
    }

    // A new name of the camera's counter, or its old one when the counter restarted.
    QString newName()
    {
        const QString name = counterName();
        m_history << QStringLiteral("new %1").arg(name);
        writeWholeFile(pathOf(name), picture(++m_pictures));
        return settle({deliver(name, m_pictures)});
    }

    QString overName(const QString &name)
    {
        m_history << QStringLiteral("over %1").arg(name);
        writeWholeFile(pathOf(name), picture(++m_pictures));
        return settle({deliver(name, m_pictures)});
    }

    // Under a temporary name in the folder, then renamed over a name or to a new one.
    QString renamedFromTemporary(const QString &name)
    {
        const QString temporary = name + QStringLiteral(".part");
        m_history << QStringLiteral("temporary to %1").arg(name);
        writeWholeFile(pathOf(temporary), picture(++m_pictures));
        const QString problem = settle({{QStringLiteral("ignored"), pathOf(temporary)}});
        if (!problem.isEmpty())
            return problem;
        if (::rename(QFile::encodeName(pathOf(temporary)).constData(), QFile::encodeName(pathOf(name)).constData()))
            return failure(QStringLiteral("no rename"));
        return settle({deliver(name, m_pictures)});
    }

    QString renamedInside(const QString &existing)
    {
        const QString name = QStringLiteral("RENAMED_%1.JPG").arg(++m_renamed);
        m_history << QStringLiteral("rename %1 to %2").arg(existing, name);
        if (!QFile::rename(pathOf(existing), pathOf(name)))
            return failure(QStringLiteral("no rename"));
        return settle({deliver(name, m_files.take(existing))});
    }

    QString copyOfKnown()
    {
        const QList<int> pool = m_known.values();
        if (pool.isEmpty())
            return newName();
        const int number = pool.at(m_random.bounded(int(pool.size())));
        const QString name = QStringLiteral("COPY_%1.JPG").arg(++m_renamed);
        m_history << QStringLiteral("copy of %1 as %2").arg(number).arg(name);
        writeWholeFile(pathOf(name), picture(number));
        return settle({deliver(name, number)});
    }

    // A tether tool's shots, each written under a temporary name elsewhere and renamed over one
    // fixed name, one after the other as soon as the last was told.
    QString renamedOverAFixedName()
    {
        const QString name = QStringLiteral("CAPTURE.JPG");
        const int shots = m_random.bounded(2, 4);
        m_history << QStringLiteral("%1 renamed over %2").arg(shots).arg(name);
        for (int shot = 0; shot < shots; ++shot) {
            if (!renameOver(pathOf(name), m_staging, picture(++m_pictures)))
                return failure(QStringLiteral("no rename"));
            if (const QString problem = settle({deliver(name, m_pictures)}); !problem.isEmpty())
                return problem;
        }
        return QString();
    }

    // A share that writes a file in several closes, a moment apart: only the whole one counts.
    QString writtenInSeveralCloses(const QString &name)
    {
        const QByteArray bytes = picture(++m_pictures);
        QList<qsizetype> cuts;
        for (int piece = m_random.bounded(1, 4); piece > 0; --piece)
            cuts << bytes.size() * m_random.bounded(30, 95) / 100;
        std::sort(cuts.begin(), cuts.end());
        cuts << bytes.size();
        m_history << QStringLiteral("%1 in %2 closes").arg(name).arg(cuts.size());
        qsizetype written = 0;
        for (const qsizetype cut : std::as_const(cuts)) {
            QFile file(pathOf(name));
            if (!file.open(written == 0 ? QIODevice::WriteOnly : QIODevice::Append)
                || file.write(bytes.mid(written, cut - written)) != cut - written)
                return failure(QStringLiteral("no write"));
            file.close();
            written = cut;
            for (int check = m_random.bounded(0, 4); check > 0; --check) {
                if (!m_rig.waitForFileCheck())
                    return failure(QStringLiteral("no file check"));
            }
        }
        return settle({deliver(name, m_pictures)});
    }

    QString appendedAfterTheEnd(const QString &name)
    {
        m_history << QStringLiteral("append to %1").arg(name);
        QFile file(pathOf(name));
        if (!file.open(QIODevice::Append) || file.write("eighteen bytes ...", 18) != 18)
            return failure(QStringLiteral("no append"));
        file.close();
        return settle({deliver(name, m_files.value(name))});
    }

    // Tags written anew in place, the size and the time kept.
    QString retaggedInPlace(const QString &name)
    {
        m_history << QStringLiteral("retag %1").arg(name);
        if (!overwriteInPlace(pathOf(name), retagged(fileBytes(pathOf(name)), m_random.bounded(1, 8))))
            return failure(QStringLiteral("no retag"));
        return settle({deliver(name, m_files.value(name))});
    }

    // A new shot that changes right after the capture has read it: written anew in place, another
    // renamed over it, or tagged in place.
    QString changedWhileRead()
    {
        const QString name = counterName();
        const int first = ++m_pictures;
        const int second = ++m_pictures;
        const int how = m_random.bounded(3);
        const QString path = pathOf(name);
        const QByteArray tagged = retagged(picture(first));
        const QString staging = m_staging;
        m_history << QStringLiteral("%1 %2 while read")
                         .arg(name)
                         .arg(QLatin1String(how == 0   ? "written anew"
                                            : how == 1 ? "renamed over"
                                                       : "tagged"));
        m_hook->arm(path, [=] {
            if (how == 0)
                overwriteInPlace(path, picture(second));
            else if (how == 1)
                renameOver(path, staging, picture(second));
            else
                overwriteInPlace(path, tagged);
        });
        writeWholeFile(path, picture(first));
        // The version read while it changed in place is gone; one renamed over was whole.
        const QList<Outcome> expected = how == 0   ? QList<Outcome>{deliver(name, second)}
                                        : how == 1 ? QList<Outcome>{deliver(name, first), deliver(name, second)}
                                                   : QList<Outcome>{deliver(name, first, tagged)};
        const QString problem = settle(expected);
        if (problem.isEmpty() && !m_hook->done())
            return failure(QStringLiteral("never read"));
        return problem;
    }

    // The folder drops and comes back: as it was, copied again with new times, or with its times
    // changed. Every file that comes back another or changed is looked at again, and known.
    QString droppedAndBack(int how)
    {
        m_history << QStringLiteral("drop and back %1")
                         .arg(QLatin1String(how == 0   ? "as it was"
                                            : how == 1 ? "copied again"
                                                       : "with new times"));
        const QString folder = m_watched.path();
        const QString away = m_rig.scriptDir.filePath(QStringLiteral("away"));
        if (!QDir().rename(folder, away))
            return failure(QStringLiteral("no drop"));
        const QString problem = settle({{QStringLiteral("gone"), folder}});
        if (!problem.isEmpty())
            return problem;
        QList<Outcome> expected{{QStringLiteral("back"), folder}};
        if (how == 1) {
            const QString staging = m_rig.scriptDir.filePath(QStringLiteral("staging"));
            QDir().mkpath(staging);
            for (const QString &name : m_files.keys())
                QFile::copy(QDir(away).filePath(name), QDir(staging).filePath(name));
            QDir(away).removeRecursively();
            QDir().rename(staging, folder);
        } else {
            for (const QString &name : m_files.keys()) {
                if (how == 2)
                    retime(QDir(away).filePath(name));
            }
            QDir().rename(away, folder);
        }
        for (const QString &name : m_files.keys()) {
            if (how != 0)
                expected.append(deliver(name, m_files.value(name)));
        }
        return settle(expected);
    }

    SequenceRig &m_rig;
    QRandomGenerator m_random;
    quint32 m_seed;
    int m_cells;
    QDir m_watched;
    QString m_staging;
    std::shared_ptr<ChangeWhileRead> m_hook;
    QStringList m_history;
    // The folder's names and the picture each holds, the pictures a shot may not have, and the
    // pictures filed with the bytes they were filed as.
    QMap<QString, int> m_files;
    QSet<int> m_known;
    QList<std::pair<int, QByteArray>> m_filed;
    int m_pictures = 0;
    int m_counter = 1;
    int m_renamed = 0;
    qsizetype m_told = 0;
};

} // namespace

// Random deliveries into the watched folder of a run as the capture dock starts it (stepping
// table, shots by hand, files copied into the capture folder, sometimes interleaved): new names,
// pictures written in place over a name, temporary files renamed over a name or to a new one,
// renames inside the folder, the same bytes under a new name, counters that restart, a tether
// tool's temporary files renamed over one fixed name, files written in several closes, bytes
// appended after the end, tags rewritten in place with size and time kept, files that change
// right after the capture read them, and the folder dropped and back (as it was, copied again
// with new times, or with its times changed). A model says what the log must tell of each step;
// at the end every distinct new picture fills one cell, in the order it came, byte for byte a
// version that stood still, none is lost, and the run has finished exactly when every cell is
// filled.
void TestShotDeliveries::randomDeliveries()
{
    QFETCH(quint32, seed);
    const int cells = QRandomGenerator(seed).bounded(3, 7);
    SequenceRig rig(cells, 1);
    Deliveries deliveries(rig, seed, cells);
    deliveries.writeEarlierFiles();
    QVERIFY(rig.loadTable(recordingTableScript(true, false)));
    WzTurntableSequence *sequence = rig.makeSequence();
    rig.watchFolder();
    const bool interleaved = deliveries.random().bounded(2) == 1;
    sequence->setInterleaved(interleaved);
    const std::shared_ptr<ChangeWhileRead> hook = deliveries.hook();
    sequence->setReadHook([hook](const QString &path) { (*hook)(path); });
    sequence->start();
    // A file from before the run written over before its picture was read is gone for good: the
    // deliveries begin once they are known, as they would a moment after the start.
    QTRY_VERIFY(sequence->knowsEarlierFiles());
    deliveries.history()
        << QStringLiteral("%1 cells%2").arg(cells).arg(QLatin1String(interleaved ? ", interleaved" : ""));

    for (int step = 0; step < 18 && !deliveries.full(); ++step) {
        const QString problem = deliveries.step();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY2(sequence->currentState() != WzTurntableSequence::Aborted,
                 qPrintable(deliveries.failure(rig.errorTexts().join(u'\n'))));
    }
    const QString last = deliveries.last();
    QVERIFY2(last.isEmpty(), qPrintable(last));
    // Finished with the last cell, not before.
    if (deliveries.full())
        QTRY_VERIFY2(!rig.finished->isEmpty(),
                     qPrintable(deliveries.failure(QStringLiteral("the run did not finish"))));
    else
        QVERIFY2(rig.finished->isEmpty(), qPrintable(deliveries.failure(QStringLiteral("finished with cells left"))));
    QCOMPARE(rig.finished->size() <= 1, true);
    const QString end = deliveries.checkEnd();
    QVERIFY2(end.isEmpty(), qPrintable(end));
    sequence->abort();
}

void TestShotDeliveries::writersThatNeverWait_data()
{
    addSeedRows({1, 2, 3, 4, 5, 6}, "RTV_WRITER_SEEDS");
}

// Writers that never wait for what the run tells: new shots under new names, shots renamed over
// a fixed name or over any name there, files deleted, copies of pictures seen before, each as
// soon as the run has had one look at the folder, or a moment later. Every version that stood
// under its name for that look is told of exactly once in the log (filed, not filed with why,
// or deleted), and every distinct picture fills exactly one cell with its own bytes.
void TestShotDeliveries::writersThatNeverWait()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    const int steps = random.bounded(8, 16);
    SequenceRig rig(steps + 2, 1);
    WzTurntableSequence *sequence = rig.startFolderRun();
    QVERIFY(sequence);
    // Long enough between looks that many versions are replaced before they stand still.
    sequence->setFileCheckInterval(250);
    const QDir watched(rig.watchDir.path());
    const QString staging = rig.scriptDir.filePath(QStringLiteral("staging.jpg"));
    // The versions that stood in the folder, per name, and the picture of each name there now.
    QMap<QString, int> versions;
    QMap<QString, int> there;
    // Per picture, its versions, and how many of them were deleted.
    QMap<int, std::pair<int, int>> pictures;
    QStringList history;
    int next = 0;
    for (int step = 0; step < steps; ++step) {
        const int kind = there.isEmpty() ? 0 : random.bounded(5);
        const QString existing = there.isEmpty() ? QString() : there.keys().at(random.bounded(int(there.size())));
        if (kind == 3) {
            history << QStringLiteral("delete %1").arg(existing);
            QVERIFY(QFile::remove(watched.filePath(existing)));
            pictures[there.take(existing)].second += 1;
        } else {
            const QString name = kind == 0   ? QStringLiteral("DSC_%1.JPG").arg(step)
                                 : kind == 1 ? QStringLiteral("CAPTURE.JPG")
                                 : kind == 2 ? existing
                                             : QStringLiteral("COPY_%1.JPG").arg(step);
            const int number = kind == 4 ? pictures.keys().at(random.bounded(int(pictures.size()))) : ++next;
            history << QStringLiteral("%1 as %2").arg(number).arg(name);
            QVERIFY(renameOver(watched.filePath(name), staging, picture(number)));
            pictures[number].first += 1;
            versions[name] += 1;
            there[name] = number;
        }
        // The run looks at the folder once with this version in it; then the writer goes on, at
        // once or after the run looked once or twice more, whatever the run has told.
        for (int looks = QList<int>{1, 1, 2, 3}.at(random.bounded(4)); looks > 0; --looks)
            QVERIFY(rig.waitForFileCheck());
    }
    const QString failure = QStringLiteral("seed %1: %2").arg(seed).arg(history.join(QStringLiteral(", ")));
    const QString last = watched.filePath(QStringLiteral("LAST.JPG"));
    writeWholeFile(last, picture(++next));
    pictures[next].first += 1;
    versions[QStringLiteral("LAST.JPG")] += 1;
    QTRY_VERIFY2_WITH_TIMEOUT(outcomes(rig).contains(Outcome{QStringLiteral("filed"), last}),
                              qPrintable(failure + u'\n' + rig.messageTexts().join(u'\n')), 20000);
    QVERIFY(rig.waitForFileCheck());
    QVERIFY(rig.waitForFileCheck());
    const QString told = failure + u'\n' + rig.messageTexts().join(u'\n');

    // Exactly one word of each version, under its name.
    for (auto version = versions.cbegin(); version != versions.cend(); ++version) {
        const QString path = watched.filePath(version.key());
        qsizetype words = 0;
        for (const Outcome &outcome : outcomes(rig))
            words += outcome.path == path ? 1 : 0;
        QVERIFY2(words == version.value(), qPrintable(QStringLiteral("%1: %2 versions, told %3\n%4")
                                                          .arg(version.key())
                                                          .arg(version.value())
                                                          .arg(words)
                                                          .arg(told)));
    }
    // Every picture in one cell, byte for byte, unless each of its versions was deleted.
    QSet<int> filed;
    for (int cell = 0; cell < rig.undoSteps(); ++cell) {
        const QByteArray bytes = fileBytes(rig.cellFile(cell));
        const QList<int> numbers = pictures.keys();
        const auto number = std::find_if(numbers.cbegin(), numbers.cend(),
                                         [&bytes](int candidate) { return picture(candidate) == bytes; });
        QVERIFY2(number != numbers.cend(), qPrintable(told));
        QVERIFY2(!filed.contains(*number), qPrintable(told));
        filed.insert(*number);
    }
    for (auto each = pictures.cbegin(); each != pictures.cend(); ++each)
        QVERIFY2(filed.contains(each.key()) || each.value().second == each.value().first,
                 qPrintable(QStringLiteral("picture %1 not filed\n%2").arg(each.key()).arg(told)));
    QCOMPARE(errorsBesideClashes(rig), QStringList());
    sequence->abort();
}

QTEST_MAIN(TestShotDeliveries)
#include "tst_shotdeliveries.moc"

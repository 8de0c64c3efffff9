// A shot of a watched folder is known by its bytes: a new picture written over a name that is
// there already is filed, and the same picture is never filed twice, under whatever name or time
// it comes again. The last test plays random deliveries against a model of what must be filed;
// its seeds are kept here (more can be given in RTV_DELIVERY_SEEDS, separated by commas).
#include "sequencerig.h"

#include <QDateTime>
#include <QDir>
#include <QMutex>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QtConcurrent/QtConcurrentRun>
#include <QThreadPool>

#include <algorithm>
#include <memory>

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
    void aShotIsFiledFromTheBytesThatWereRead_data();
    void aShotIsFiledFromTheBytesThatWereRead();
    void taggingMakesNoNewShot_data();
    void taggingMakesNoNewShot();
    void randomDeliveries_data();
    void randomDeliveries();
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
// cell. The new picture fills the next cell, and the log says that the earlier cell lost its own.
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
    writeWholeFile(name, picture(2));
    QTRY_COMPARE(rig.undoSteps(), 2);
    QCOMPARE(rig.cellFile(1), name);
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
    const auto holder = [&dir, &registry](int number) {
        const QString path = dir.filePath(QStringLiteral("probe.jpg"));
        writeWholeFile(path, picture(number));
        const std::optional<WzShotContent> content = readShotContent(path, *WzFileStamp::of(path));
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
    QVERIFY(rig.loadTable(recordingTableScript(true, false)));
    WzTurntableSequence *sequence = rig.makeSequence();
    rig.watchFolder(folderMode);
    const auto hook = std::make_shared<ChangeWhileRead>();
    sequence->setReadHook([hook](const QString &path) { (*hook)(path); });
    sequence->start();
    QTRY_COMPARE(sequence->currentState(), WzTurntableSequence::DownloadImage);
    QTRY_VERIFY(sequence->knowsEarlierFiles());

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
    QVERIFY(rig.loadTable(recordingTableScript(true, false)));
    WzTurntableSequence *sequence = rig.makeSequence();
    rig.watchFolder(folderMode);
    sequence->start();
    QTRY_COMPARE(sequence->currentState(), WzTurntableSequence::DownloadImage);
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
    QTest::addColumn<quint32>("seed");
    QList<quint32> seeds{1, 2, 3, 5, 8, 13, 21, 34, 55, 89};
    for (const QString &seed : qEnvironmentVariable("RTV_DELIVERY_SEEDS").split(u',', Qt::SkipEmptyParts))
        seeds.append(seed.trimmed().toUInt());
    for (const quint32 seed : seeds)
        QTest::addRow("seed %u", seed) << seed;
}

// Random deliveries into the watched folder of a run as the capture dock starts it (stepping
// table, shots by hand, files copied into the capture folder, sometimes interleaved): new names,
// pictures written in place over a name, temporary files renamed over a name or to a new one,
// renames inside the folder, the same bytes under a new name, counters that restart, and the
// folder dropped and back (as it was, copied again with new times, or with its times changed).
// A model says what the log must tell of each step; at the end every distinct new picture fills
// one cell, in the order it came, none is lost, and the run has finished exactly when every cell
// is filled.
void TestShotDeliveries::randomDeliveries()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    const int cells = random.bounded(3, 7);
    SequenceRig rig(cells, 1);
    const QString folder = rig.watchDir.path();
    const QDir watched(folder);
    QStringList history;
    const auto failure = [&history, seed](const QString &what) {
        return QStringLiteral("seed %1: %2\nsteps: %3").arg(seed).arg(what, history.join(QStringLiteral(", ")));
    };

    // The model: the folder's names and the picture each holds, the pictures a shot may not have.
    QMap<QString, int> files;
    QSet<int> known;
    QList<int> filed;
    int pictures = 0;
    int counter = 1;
    int renamed = 0;
    const auto counterName = [&counter] {
        return QStringLiteral("DSC_%1.JPG").arg(counter++, 4, 10, QLatin1Char('0'));
    };

    const int earlierFiles = random.bounded(0, 3);
    for (int i = 0; i < earlierFiles; ++i) {
        const QString name = counterName();
        files.insert(name, ++pictures);
        known.insert(pictures);
        writeWholeFile(watched.filePath(name), picture(pictures));
    }
    if (random.bounded(2) == 0)
        counter = 1;
    QVERIFY(rig.loadTable(recordingTableScript(true, false)));
    WzTurntableSequence *sequence = rig.makeSequence();
    rig.watchFolder();
    const bool interleaved = random.bounded(2) == 1;
    sequence->setInterleaved(interleaved);
    sequence->start();
    // A file from before the run written over before its bytes were read is gone for good: the
    // deliveries begin once they are known, as they would a moment after the start.
    QTRY_VERIFY(sequence->knowsEarlierFiles());
    history << QStringLiteral("%1 cells%2, %3 earlier")
                   .arg(cells)
                   .arg(QLatin1String(interleaved ? ", interleaved" : ""))
                   .arg(earlierFiles);

    qsizetype told = 0;
    // Waits until the log has told of this step, and compares what it told with the model.
    const auto settle = [&](QList<Outcome> expected) {
        told += expected.size();
        if (!QTest::qWaitFor([&] { return outcomes(rig).size() >= told; }, 15000))
            return failure(QStringLiteral("the log told %1 of %2: %3")
                               .arg(outcomes(rig).size())
                               .arg(told)
                               .arg(describe(outcomes(rig))));
        QList<Outcome> got = outcomes(rig).mid(told - expected.size(), expected.size());
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        return got == expected ? QString()
                               : failure(QStringLiteral("told %1, not %2").arg(describe(got), describe(expected)));
    };
    // A picture of a file in the folder: a new shot until every cell is filled.
    const auto deliver = [&](const QString &name, int number) {
        files.insert(name, number);
        if (known.contains(number))
            return Outcome{QStringLiteral("not filed"), watched.filePath(name)};
        known.insert(number);
        filed.append(number);
        return Outcome{QStringLiteral("filed"), watched.filePath(name)};
    };

    for (int step = 0; step < 18 && filed.size() < cells; ++step) {
        const QStringList names = files.keys();
        const QString existing = names.isEmpty() ? QString() : names.at(random.bounded(int(names.size())));
        int kind = random.bounded(8);
        if (existing.isEmpty() && kind != 0 && kind != 6)
            kind = 0;
        QString problem;
        switch (kind) {
        case 0: { // a new name of the camera's counter, or its old one when the counter restarted
            const QString name = counterName();
            history << QStringLiteral("new %1").arg(name);
            writeWholeFile(watched.filePath(name), picture(++pictures));
            problem = settle({deliver(name, pictures)});
            break;
        }
        case 1: // written in place over a name that is there
            history << QStringLiteral("over %1").arg(existing);
            writeWholeFile(watched.filePath(existing), picture(++pictures));
            problem = settle({deliver(existing, pictures)});
            break;
        case 2: { // under a temporary name, then renamed over a name or to a new one
            const QString name = random.bounded(2) == 0 ? existing : counterName();
            const QString temporary = name + QStringLiteral(".part");
            history << QStringLiteral("temporary to %1").arg(name);
            writeWholeFile(watched.filePath(temporary), picture(++pictures));
            problem = settle({{QStringLiteral("ignored"), watched.filePath(temporary)}});
            if (!problem.isEmpty())
                break;
            QCOMPARE(::rename(QFile::encodeName(watched.filePath(temporary)).constData(),
                              QFile::encodeName(watched.filePath(name)).constData()),
                     0);
            problem = settle({deliver(name, pictures)});
            break;
        }
        case 3: { // renamed inside the folder
            const QString name = QStringLiteral("RENAMED_%1.JPG").arg(++renamed);
            history << QStringLiteral("rename %1 to %2").arg(existing, name);
            QVERIFY(QFile::rename(watched.filePath(existing), watched.filePath(name)));
            problem = settle({deliver(name, files.take(existing))});
            break;
        }
        case 4: { // the same bytes under a new name
            const QList<int> pool = known.values();
            const int number = pool.at(random.bounded(int(pool.size())));
            const QString name = QStringLiteral("COPY_%1.JPG").arg(++renamed);
            history << QStringLiteral("copy of %1 as %2").arg(number).arg(name);
            writeWholeFile(watched.filePath(name), picture(number));
            problem = settle({deliver(name, number)});
            break;
        }
        case 5: // the camera's counter restarts
            history << QStringLiteral("counter restarts");
            counter = 1;
            break;
        default: { // the folder drops and comes back
            const int how = random.bounded(3);
            history << QStringLiteral("drop and back %1")
                           .arg(QLatin1String(how == 0   ? "as it was"
                                              : how == 1 ? "copied again"
                                                         : "with new times"));
            const QString away = rig.scriptDir.filePath(QStringLiteral("away"));
            QVERIFY(QDir().rename(folder, away));
            problem = settle({{QStringLiteral("gone"), folder}});
            if (!problem.isEmpty())
                break;
            QList<Outcome> expected{{QStringLiteral("back"), folder}};
            if (how == 1) {
                const QString staging = rig.scriptDir.filePath(QStringLiteral("staging"));
                QVERIFY(QDir().mkpath(staging));
                for (auto it = files.cbegin(); it != files.cend(); ++it)
                    writeWholeFile(QDir(staging).filePath(it.key()), picture(it.value()));
                QVERIFY(QDir(away).removeRecursively());
                QVERIFY(QDir().rename(staging, folder));
            } else {
                for (auto it = files.cbegin(); how == 2 && it != files.cend(); ++it)
                    QVERIFY(retime(QDir(away).filePath(it.key())));
                QVERIFY(QDir().rename(away, folder));
            }
            // Every file that comes back another or changed is looked at again, and known.
            for (auto it = files.cbegin(); how != 0 && it != files.cend(); ++it)
                expected.append({QStringLiteral("not filed"), watched.filePath(it.key())});
            problem = settle(expected);
            break;
        }
        }
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY2(sequence->currentState() != WzTurntableSequence::Aborted,
                 qPrintable(failure(rig.errorTexts().join(u'\n'))));
    }

    if (filed.size() < cells) {
        // A last new picture: once it is filed, everything before it has been looked at.
        const QString name = QStringLiteral("LAST.JPG");
        writeWholeFile(watched.filePath(name), picture(++pictures));
        const QString problem = settle({deliver(name, pictures)});
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    // Finished with the last cell, not before.
    if (filed.size() == cells)
        QTRY_VERIFY2(!rig.finished->isEmpty(), qPrintable(failure(QStringLiteral("the run did not finish"))));
    else
        QVERIFY2(rig.finished->isEmpty(), qPrintable(failure(QStringLiteral("finished with cells left"))));
    QCOMPARE(rig.finished->size() <= 1, true);
    QCOMPARE(rig.undoSteps(), filed.size());
    for (int cell = 0; cell < cells; ++cell) {
        if (cell < filed.size())
            QVERIFY2(fileBytes(rig.cellFile(cell)) == picture(filed.at(cell)),
                     qPrintable(failure(QStringLiteral("cell %1").arg(cell))));
        else
            QCOMPARE(rig.cellFile(cell), QString::number(cell));
    }
    QCOMPARE(outcomes(rig).size(), told);
    sequence->abort();
}

QTEST_MAIN(TestShotDeliveries)
#include "tst_shotdeliveries.moc"

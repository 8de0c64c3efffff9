#include "base/wzoutputfolder.h"
#include "base/wzreaderkinds.h"
#include "base/wzsealedlines.h"
#include "base/wzuserseal.h"
#include "base/wzwritejournal.h"
#include "output/wzwrittenfiles.h"
#include "support/filesizelimit.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Forgery = std::function<QByteArray(const QByteArray &record)>;
using Change = std::function<bool(const QString &path)>;

bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QList<QByteArray> linesOf(const QByteArray &record)
{
    QList<QByteArray> lines = record.split('\n');
    lines.removeLast();
    return lines;
}

QByteArray joined(const QList<QByteArray> &lines)
{
    return lines.join('\n') + '\n';
}

// A folder copied as a user copies one, everything kept.
bool copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(QFileInfo(to).path());
    return QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), from, to}) == 0;
}

} // namespace

Q_DECLARE_METATYPE(Forgery)
Q_DECLARE_METATYPE(Change)

class TestWrittenRecord : public QObject
{
    Q_OBJECT

private slots:
    void recordIsReadOnlyWhole_data();
    void recordIsReadOnlyWhole();
    void recordThatCannotBeWrittenWholeLeavesTheOneBefore();
    void linkInTheRecordsPlaceHidesTheOneBefore_data();
    void linkInTheRecordsPlaceHidesTheOneBefore();
    void logAfterTheRecordIsARunsUnderWay_data();
    void logAfterTheRecordIsARunsUnderWay();
    void recordTakesItsPlaceWhenTheRunCommits_data();
    void recordTakesItsPlaceWhenTheRunCommits();
    void recordIsReadWhileARunWritesItsLog();
    void recordFoundElsewhereClaimsNothingBesideItsFolder_data();
    void recordFoundElsewhereClaimsNothingBesideItsFolder();
    void claimHoldsOnlyWhileTheBytesAreAsWritten();
    void recordTakesTheWritersDigestOfAFileAsItWasWritten_data();
    void recordTakesTheWritersDigestOfAFileAsItWasWritten();
};

namespace {

// A folder with a file, and a record of an export of object.xml that wrote it from "key".
struct Recorded
{
    QTemporaryDir folder;
    QString file = folder.filePath(QStringLiteral("a.txt"));
    QString record = QDir(folder.path()).filePath(QLatin1String(WzWrittenFiles::fileName));

    bool make()
    {
        WzWrittenFiles written(folder.path());
        QString reason;
        return writeFile(file, "first")
               && written.open(QStringLiteral("object.xml"), WzWrittenFiles::Kind::Page, "tag", nullptr, &reason)
               && written.commit({{file, "key"}}, {}, {folder.path()}, {}, nullptr, &reason);
    }
};

} // namespace

// What the record says is known only when all of it is this user's, as the exports wrote it: a
// record with a line of another's, a line left out or put in, cut short, or with something after
// its end, knows no file at all, for a file it does not know is never removed nor reused. The
// version before's record is still read.
void TestWrittenRecord::recordIsReadOnlyWhole_data()
{
    QTest::addColumn<Forgery>("forge");
    QTest::addColumn<bool>("known");
    QTest::newRow("as written") << Forgery([](const QByteArray &record) { return record; }) << true;
    QTest::newRow("a line sealed by someone else") << Forgery([](const QByteArray &record) {
        QList<QByteArray> lines = linesOf(record);
        QByteArray &line = lines[2];
        line.replace(line.lastIndexOf(' ') + 1, 32, QByteArray(32, '0'));
        return joined(lines);
    }) << false;
    QTest::newRow("a line left out") << Forgery([](const QByteArray &record) {
        QList<QByteArray> lines = linesOf(record);
        lines.removeAt(2);
        return joined(lines);
    }) << false;
    QTest::newRow("a line of its own twice") << Forgery([](const QByteArray &record) {
        QList<QByteArray> lines = linesOf(record);
        lines.insert(2, lines.at(2));
        return joined(lines);
    }) << false;
    QTest::newRow("cut short") << Forgery([](const QByteArray &record) {
        QList<QByteArray> lines = linesOf(record);
        lines.removeLast();
        return joined(lines);
    }) << false;
    QTest::newRow("a line after its end") << Forgery([](const QByteArray &record) {
        return record + WzSealedLines::line({"P", "page", "done", "other.xml", "-"});
    }) << false;
    QTest::newRow("the last line cut in two")
        << Forgery([](const QByteArray &record) { return record.left(record.size() - 10); }) << false;
    QTest::newRow("of the version before") << Forgery([](const QByteArray &) {
        const QByteArray payload = "P page done object.xml tag\nF - " + QByteArray(64, 'a') + " key a.txt\nF - "
                                   + QByteArray(64, 'b') + " - b/c%20d.txt\n";
        const QByteArray header = "rotavista-written 2 " + QByteArray::number(payload.size()) + ' '
                                  + QCryptographicHash::hash(payload, QCryptographicHash::Blake2b_256).toHex();
        return header + ' ' + WzUserSeal::of(header) + '\n' + payload;
    }) << true;
}

void TestWrittenRecord::recordIsReadOnlyWhole()
{
    QFETCH(Forgery, forge);
    QFETCH(bool, known);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString first = folder.filePath(QStringLiteral("a.txt"));
    const QString second = folder.filePath(QStringLiteral("b/c d.txt"));
    QVERIFY(writeFile(first, "first"));
    QVERIFY(writeFile(second, "second"));
    {
        WzWrittenFiles record(folder.path());
        QString reason;
        QVERIFY2(record.open(QStringLiteral("object.xml"), WzWrittenFiles::Kind::Page, "tag", nullptr, &reason),
                 qPrintable(reason));
        QVERIFY2(record.commit({{first, "key"}, {second, {}}}, {{"source", QByteArray(64, 'c')}}, {folder.path()}, {},
                               nullptr, &reason),
                 qPrintable(reason));
    }
    const QString path = QDir(folder.path()).filePath(QLatin1String(WzWrittenFiles::fileName));
    QVERIFY(writeFile(path, forge(readFile(path))));
    const WzWrittenFiles read(folder.path());
    QCOMPARE(read.records(first), known);
    QCOMPARE(read.records(second), known);
    QCOMPARE(read.recordedFiles().size(), known ? 2 : 0);
}

// A full disk while the record is written: the commit fails naming the record, and the record of
// before is still there, whole, as it was.
void TestWrittenRecord::recordThatCannotBeWrittenWholeLeavesTheOneBefore()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QHash<QString, QByteArray> files;
    for (int i = 0; i < 200; ++i) {
        const QString file = folder.filePath(QStringLiteral("tiles/t%1.jpg").arg(i));
        QVERIFY(writeFile(file, QByteArray::number(i)));
        files.insert(file, "key" + QByteArray::number(i));
    }
    const QString first = files.constBegin().key();
    QString reason;
    {
        WzWrittenFiles record(folder.path());
        QVERIFY(record.open(QStringLiteral("object.xml"), WzWrittenFiles::Kind::Page, "tag", nullptr, &reason));
        QVERIFY2(record.commit({{first, "key"}}, {}, {folder.path()}, {}, nullptr, &reason), qPrintable(reason));
    }
    const QString path = QDir(folder.path()).filePath(QLatin1String(WzWrittenFiles::fileName));
    WzWrittenFiles record(folder.path());
    QVERIFY(record.open(QStringLiteral("object.xml"), WzWrittenFiles::Kind::Page, "tag", nullptr, &reason));
    const QByteArray before = readFile(path);
    QVERIFY(before.size() < 4096);
    {
        const FileSizeLimit full(4096);
        QVERIFY(full.active());
        QVERIFY(!record.commit(files, {}, {folder.path()}, {}, nullptr, &reason));
    }
    QVERIFY2(reason.contains(QDir::toNativeSeparators(path)), qPrintable(reason));
    QCOMPARE(readFile(path), before);
    // Open, as the export left it: nothing of it is reused until an export commits.
    const WzWrittenFiles read(folder.path());
    QCOMPARE(read.recordedFiles().size(), 1);
    QVERIFY(read.records(first));
    QVERIFY(!read.holds(first, "key"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(QFileInfo(path).dir().entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path).fileName()});
}

void TestWrittenRecord::linkInTheRecordsPlaceHidesTheOneBefore_data()
{
    QTest::addColumn<bool>("leadsToARecord");
    QTest::newRow("a link to a record of this user's") << true;
    QTest::newRow("a link to nothing") << false;
}

// Where the record is now, a link is no record, and it does not make the one the version before
// kept beside the files count again: nothing is known to have been written.
void TestWrittenRecord::linkInTheRecordsPlaceHidesTheOneBefore()
{
    QFETCH(bool, leadsToARecord);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("a.txt"));
    QVERIFY(writeFile(file, "first"));
    {
        WzWrittenFiles record(folder.path());
        QString reason;
        QVERIFY(record.open(QStringLiteral("object.xml"), WzWrittenFiles::Kind::Page, "tag", nullptr, &reason));
        QVERIFY2(record.commit({{file, "key"}}, {}, {folder.path()}, {}, nullptr, &reason), qPrintable(reason));
    }
    const QString path = QDir(folder.path()).filePath(QLatin1String(WzWrittenFiles::fileName));
    const QString aside = folder.filePath(QStringLiteral("aside"));
    QVERIFY(QFile::copy(path, QDir(folder.path()).filePath(QLatin1String(earlierWrittenRecordName))));
    QVERIFY(QFile::rename(path, aside));
    QVERIFY(WzWrittenFiles(folder.path()).records(file));
    if (!leadsToARecord)
        QVERIFY(QFile::remove(aside));
    QVERIFY(QFile::link(aside, path));
    QVERIFY(!WzWrittenFiles(folder.path()).records(file));
}

// After the record's last line, a run under way into the folder (or one stopped) keeps its log:
// the record is still known, but for the part the run opened, which nothing reuses. Anything
// but such a log after the record's end makes it no record.
void TestWrittenRecord::logAfterTheRecordIsARunsUnderWay_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<bool>("known");
    QTest::addColumn<bool>("held");
    const QByteArray run = WzSealedLines::line({"S", "1234abcd", "-"}) + WzSealedLines::line({"W", "-", "/out"})
                           + WzSealedLines::line({"F", "-", "/out/b.txt"});
    QTest::newRow("a run's log") << run << true << true;
    QTest::newRow("a run's log, opening the part")
        << run + WzSealedLines::line({"O", "page", "object.xml", "tag"}) + WzSealedLines::line({"F", "-", "/out/c"})
        << true << false;
    QTest::newRow("the line naming the run that committed it")
        << WzSealedLines::line({"C", "0123456789abcdef", "-"}) << true << true;
    QTest::newRow("a line of a record's after it")
        << run + WzSealedLines::line({"P", "page", "done", "x.xml", "-"}) << false << false;
    // Read while a run into the folder was taken back and the next began, a line of the log may
    // come out torn across the two, no line of ours: the log is the journal's to read, and the
    // record before it stands as what this user's exports wrote.
    QTest::newRow("a line after it that is not this user's") << run + "F - /out/d " + QByteArray(32, '0') + '\n'
                                                             << true << true;
    QTest::newRow("a line after it longer than any of ours")
        << run + "F - /out/" + QByteArray(SealedLineBounds.maxBytes, 'x') + '\n'
        << true << true;
}

void TestWrittenRecord::logAfterTheRecordIsARunsUnderWay()
{
    QFETCH(QByteArray, log);
    QFETCH(bool, known);
    QFETCH(bool, held);
    Recorded recorded;
    QVERIFY(recorded.make());
    QVERIFY(writeFile(recorded.record, readFile(recorded.record) + log));
    const WzWrittenFiles read(recorded.folder.path());
    QCOMPARE(read.records(recorded.file), known);
    QCOMPARE(read.holds(recorded.file, "key"), held);
}

// With a journal, the part is open from the start of the run on (for every reader of the
// record), and the record the commit writes takes its place only when the journal commits: taken
// back, the record is the one before, its part no longer open.
void TestWrittenRecord::recordTakesItsPlaceWhenTheRunCommits_data()
{
    QTest::addColumn<bool>("committed");
    QTest::newRow("committed") << true;
    QTest::newRow("taken back") << false;
}

void TestWrittenRecord::recordTakesItsPlaceWhenTheRunCommits()
{
    QFETCH(bool, committed);
    Recorded recorded;
    QVERIFY(recorded.make());
    const QString second = recorded.folder.filePath(QStringLiteral("b.txt"));
    QVERIFY(writeFile(second, "second"));
    {
        WzWriteJournal journal(recorded.folder.path());
        QVERIFY2(journal.isOpen(), qPrintable(journal.errorString()));
        WzWrittenFiles record(recorded.folder.path());
        QVERIFY(record.holds(recorded.file, "key"));
        QString reason;
        QVERIFY2(record.open(QStringLiteral("object.xml"), WzWrittenFiles::Kind::Page, "tag", &journal, &reason),
                 qPrintable(reason));
        QVERIFY(!WzWrittenFiles(recorded.folder.path()).holds(recorded.file, "key"));
        QVERIFY2(record.commit({{recorded.file, "key"}, {second, "key2"}}, {}, {recorded.folder.path()}, {}, &journal,
                               &reason),
                 qPrintable(reason));
        QVERIFY(!WzWrittenFiles(recorded.folder.path()).records(second));
        if (committed)
            QVERIFY(journal.commit());
    }
    const WzWrittenFiles read(recorded.folder.path());
    QVERIFY(read.holds(recorded.file, "key"));
    QCOMPARE(read.holds(second, "key2"), committed);
    QCOMPARE(QDir(QFileInfo(recorded.record).absolutePath()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QFileInfo(recorded.record).fileName()});
}

// Another process's run into the folder appends its log while the record is read (the folder is
// the page's of another output): the record is read as far as the file went, every time.
void TestWrittenRecord::recordIsReadWhileARunWritesItsLog()
{
    Recorded recorded;
    QVERIFY(recorded.make());
    int ready[2];
    int go[2];
    QCOMPARE(::pipe(ready), 0);
    QCOMPARE(::pipe(go), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        QFile record(recorded.record);
        if (!record.open(QIODevice::Append | QIODevice::Unbuffered)
            || record.write(WzSealedLines::line({"S", "1234abcd", "0123456789abcdef"})) <= 0
            || record.write("F - /out/tiles/") <= 0 || ::write(ready[1], "r", 1) != 1)
            ::_exit(1);
        // A line of the log as it goes in, a byte at a time, however the system takes a write, a
        // few bytes for each read below as it begins: the reads meet the file growing however fast
        // each side runs, and it grows no faster than they read.
        char said = 0;
        while (::read(go[0], &said, 1) == 1 && said == 'g') {
            for (int byte = 0; byte < 4; ++byte) {
                if (record.write("t") != 1)
                    ::_exit(1);
            }
        }
        ::_exit(said == 's' ? 0 : 1);
    }
    char byte = 0;
    QCOMPARE(::read(ready[0], &byte, 1), 1);
    int misread = 0;
    for (int done = 0; done < 3000; ++done) {
        QCOMPARE(::write(go[1], "g", 1), 1);
        if (!WzWrittenFiles(recorded.folder.path()).records(recorded.file))
            ++misread;
    }
    QCOMPARE(::write(go[1], "s", 1), 1);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    for (const int end : {ready[0], ready[1], go[0], go[1]})
        ::close(end);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QCOMPARE(misread, 0);
}

void TestWrittenRecord::recordFoundElsewhereClaimsNothingBesideItsFolder_data()
{
    QTest::addColumn<QString>("travel");
    QTest::newRow("where it was written") << QString();
    QTest::newRow("copied into another project") << QStringLiteral("copied");
    QTest::newRow("moved one level deeper") << QStringLiteral("moved");
}

// A record names the page its export wrote beside its folder; where it was written that page is
// the export's. Copied or moved elsewhere with its folder, it claims nothing beside that folder,
// not even a file with the very bytes the page had (the user's copy of it): what lies in its own
// folder stays its export's while it holds what was written, and tiles are still reused.
void TestWrittenRecord::recordFoundElsewhereClaimsNothingBesideItsFolder()
{
    QFETCH(QString, travel);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString project = root.filePath(QStringLiteral("p"));
    QString output = project + QStringLiteral("/out");
    const QByteArray pageBytes = "the page of p";
    QVERIFY(writeFile(output + QStringLiteral("/tile.jpg"), "tile"));
    QVERIFY(writeFile(project + QStringLiteral("/index.html"), pageBytes));
    {
        WzWrittenFiles record(output);
        QString reason;
        QVERIFY(record.open(QStringLiteral("object.xml"), WzWrittenFiles::Kind::Page, "tag", nullptr, &reason,
                            project + QStringLiteral("/index.html")));
        QVERIFY2(record.commit(
                     {{output + QStringLiteral("/tile.jpg"), "key"}, {project + QStringLiteral("/index.html"), {}}}, {},
                     {output, project}, {}, nullptr, &reason),
                 qPrintable(reason));
    }
    QString beside = project;
    if (travel == QLatin1String("copied")) {
        beside = root.filePath(QStringLiteral("q"));
        QVERIFY(copyFolder(output, beside + QStringLiteral("/out")));
        output = beside + QStringLiteral("/out");
    } else if (travel == QLatin1String("moved")) {
        beside = project + QStringLiteral("/deeper");
        QVERIFY(QDir().mkpath(beside));
        QVERIFY(QDir().rename(output, beside + QStringLiteral("/out")));
        output = beside + QStringLiteral("/out");
    }
    // The user's page beside it holds the bytes the page had where the record was written.
    QVERIFY(writeFile(beside + QStringLiteral("/index.html"), pageBytes));
    const WzWrittenFiles read(output);
    const bool atItsPlace = travel.isEmpty();
    QCOMPARE(read.atItsPlace(), atItsPlace);
    QCOMPARE(read.recordsAsWritten(beside + QStringLiteral("/index.html")), atItsPlace);
    QCOMPARE(read.claimedBy(beside + QStringLiteral("/index.html"), QStringLiteral("object.xml")), atItsPlace);
    QVERIFY(read.recordsAsWritten(output + QStringLiteral("/tile.jpg")));
    QVERIFY(read.holds(output + QStringLiteral("/tile.jpg"), "key"));
    // What an export wrote is known only from a record at its place.
    const std::optional<WzWrittenFiles::Output> written =
        read.written(QStringLiteral("object.xml"), WzWrittenFiles::Kind::Page, "tag");
    QCOMPARE(written.has_value(), atItsPlace);
    if (written) {
        QCOMPARE(written->output, output + QStringLiteral("/object.xml"));
        QCOMPARE(written->page, project + QStringLiteral("/index.html"));
        QCOMPARE(QSet<QString>(written->files.cbegin(), written->files.cend()),
                 QSet<QString>({output + QStringLiteral("/tile.jpg"), project + QStringLiteral("/index.html")}));
    }
    QVERIFY(!read.written(QStringLiteral("object.xml"), WzWrittenFiles::Kind::Page, "another project's tag"));
    // Written anew there, the record is at its place again, and names nothing of where it came from.
    WzWrittenFiles again(output);
    QString reason;
    QVERIFY(again.open(QStringLiteral("object.xml"), WzWrittenFiles::Kind::Page, "tag", nullptr, &reason));
    QVERIFY2(again.commit({{output + QStringLiteral("/tile.jpg"), "key"}}, {}, {output}, {}, nullptr, &reason),
             qPrintable(reason));
    const WzWrittenFiles reread(output);
    QVERIFY(reread.atItsPlace());
    QVERIFY(!reread.records(beside + QStringLiteral("/index.html")));
    QVERIFY(reread.written(QStringLiteral("object.xml"), WzWrittenFiles::Kind::Page, "tag"));
}

// A record's claim on a file holds only while the file holds the bytes the record says were
// written, also when its size and times are as they were.
void TestWrittenRecord::claimHoldsOnlyWhileTheBytesAreAsWritten()
{
    Recorded recorded;
    QVERIFY(recorded.folder.isValid());
    QVERIFY(recorded.make());
    QVERIFY(WzWrittenFiles(recorded.folder.path()).claimedBy(recorded.file, QStringLiteral("object.xml")));
    QVERIFY(!WzWrittenFiles(recorded.folder.path()).claimedBy(recorded.file, QStringLiteral("other.xml")));
    const QDateTime written = QFileInfo(recorded.file).lastModified();
    QVERIFY(writeFile(recorded.file, "FIRST"));
    QFile file(recorded.file);
    QVERIFY(file.open(QIODevice::ReadWrite) && file.setFileTime(written, QFileDevice::FileModificationTime));
    file.close();
    QVERIFY(!WzWrittenFiles(recorded.folder.path()).claimedBy(recorded.file, QStringLiteral("object.xml")));
    QVERIFY(!WzWrittenFiles(recorded.folder.path()).recordsAsWritten(recorded.file));
}

void TestWrittenRecord::recordTakesTheWritersDigestOfAFileAsItWasWritten_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("readAgain");
    QTest::newRow("as written") << Change([](const QString &) { return true; }) << false;
    QTest::newRow("written again after") << Change([](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::Append) && file.write("!") == 1;
    }) << true;
    QTest::newRow("another file put in its place") << Change([](const QString &path) {
        const QString other = path + QStringLiteral(".other");
        return writeFile(other, "tile") && ::rename(QFile::encodeName(other), QFile::encodeName(path)) == 0;
    }) << true;
    QTest::newRow("gone") << Change([](const QString &path) { return QFile::remove(path); }) << true;
}

// The record of a run takes the digest its writer took of each file as it wrote it, without
// reading the file again, while the file is as the write left it; a file written again after,
// another in its place or none gets what it holds now. The writer's digest is made false here, so
// that the record tells which it took.
void TestWrittenRecord::recordTakesTheWritersDigestOfAFileAsItWasWritten()
{
    QFETCH(Change, change);
    QFETCH(bool, readAgain);
    QTemporaryDir folder;
    const QString tile = QDir(folder.path()).filePath(QStringLiteral("tiles/0_0.jpg"));
    WzOutputFolder writer(folder.path());
    writer.setDigesting(true);
    QString reason;
    QVERIFY2(writer.write(tile, "tile", &reason), qPrintable(reason));
    QHash<QString, WzOutputFolder::Written> digested = writer.writtenFiles();
    QCOMPARE(digested.keys(), QStringList{tile});
    digested[tile].digest = QByteArray(64, 'f');
    QVERIFY(change(tile));
    WzWrittenFiles record(folder.path());
    QVERIFY2(record.open(QStringLiteral("object.xml"), WzWrittenFiles::Kind::Page, "tag", nullptr, &reason),
             qPrintable(reason));
    QVERIFY2(record.commit({{tile, "key"}}, {}, {folder.path()}, {}, nullptr, &reason, {}, {}, digested),
             qPrintable(reason));
    const WzWrittenFiles read(folder.path());
    QCOMPARE(read.records(tile), QFileInfo::exists(tile));
    QCOMPARE(read.holds(tile, "key"), readAgain && QFileInfo::exists(tile));
}

QTEST_GUILESS_MAIN(TestWrittenRecord)
#include "tst_writtenrecord.moc"

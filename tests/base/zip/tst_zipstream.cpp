// The streaming package writer and reader: random archives checked against Python's zipfile and
// unzip, archives of other writers (ZIP64, data descriptors, stored entries) read back, and every
// damage of an archive refused rather than read as other bytes.
#include "base/wzsavefile.h"
#include "base/zip/zipreader.h"
#include "base/zip/zipwriter.h"
#include "support/filesizelimit.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// One file of a test archive, with its content before compression. The position in the list is the
// order in the archive, which the tests compare index by index.
struct Entry
{
    QString name;
    QByteArray data;
};

// A field of an archive set to a value that lies.
struct Patch
{
    // These two values stand for numbers known only once the archive is written;
    // claimsBeyondTheFile() swaps them for the real size. They lie near the top of 64 bits, so no
    // value meant for a field of 2 or 4 bytes, such as 0xffffffff, can be taken for them.
    static constexpr quint64 fileSize = ~quint64(0);
    static constexpr quint64 fileSizeLess10 = ~quint64(0) - 1;
    char record; // 'e': the end record, 'c': the entry's central header
    // Counted in bytes from the record's signature, which is itself at offset 0.
    int offset;
    int width;
    quint64 value;
};

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    // WriteOnly truncates, so nothing of a longer earlier file stays behind the new bytes.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Runs a program; its exit code, and what it wrote to both streams in output.
int run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    // Error output is merged in, so a Python traceback reaches the failure message of the calling
    // test.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // This is also false when the program could not be started, so -1 covers both a missing
    // program and one that runs past two minutes.
    if (!process.waitForFinished(120000))
        return -1;
    // Filled for a failing exit code too, since that is when the callers print it; left untouched
    // when the program did not finish.
    if (output)
        *output = process.readAll();
    // A crash has no meaningful exit code; -1 makes the callers' comparisons with 0 fail.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// A random archive of the seed: names of ASCII and other letters in folders, contents empty,
// short, across the writer's and reader's buffers, repetitive and random.
QList<Entry> randomEntries(quint32 seed)
{
    // A fixed seed gives the same sequence on each run. The order of the draws below is part of
    // that: one more or one fewer changes the archive that follows for a seed.
    QRandomGenerator random(seed);
    const QStringList words{QStringLiteral("tiles"),   QStringLiteral("img_0_1.jpg"), QStringLiteral("Größe"),
                            QStringLiteral("skin.js"), QStringLiteral("日本"),        QStringLiteral("a b")};
    QList<Entry> entries;
    // The upper bound is exclusive, so there are 0 to 23 entries, and an archive without entries
    // is among the cases.
    const int count = random.bounded(0, 24);
    for (int i = 0; i < count; ++i) {
        QString name;
        for (int depth = random.bounded(0, 3); depth > 0; --depth)
            name += words.at(random.bounded(int(words.size()))) + QLatin1Char('/');
        // The index keeps names unique, which reading back by name relies on. No word ends in a
        // digit, so "tiles" at index 3 gives "tiles3" and no other index can give the same name.
        name += words.at(random.bounded(int(words.size()))) + QString::number(i);
        const int kind = random.bounded(5);
        // Kind 0 is empty, kind 1 has 1 to 63 bytes, and kinds 2 to 4 have up to one byte less
        // than 700 KiB.
        const qsizetype size = kind == 0 ? 0 : kind == 1 ? random.bounded(1, 64) : random.bounded(1, 700 * 1024);
        QByteArray data(size, Qt::Uninitialized);
        // Kind 3 is random and hardly compresses. The others repeat every 35 bytes: positions 0 to
        // 6 give 'a', 7 to 13 give 'b', up to 'e' at 28 to 34, then 'a' again.
        for (qsizetype at = 0; at < size; ++at)
            data[at] = kind == 3 ? char(random.bounded(256)) : char('a' + (at / 7) % 5);
        entries.append({name, data});
    }
    return entries;
}

// Writes the entries, half of them from a device, as a package is written.
bool writeArchive(const QString &path, const QList<Entry> &entries, QString *error)
{
    // The early returns below leave without commit(); fullDiskKeepsThePreviousArchive() checks
    // that the old archive then stays in place.
    WzReplacingFile file(path);
    if (!file.open()) {
        *error = file.errorString();
        return false;
    }
    ZipWriter zip(&file);
    // ZIP's basic time field counts seconds in steps of two, so an even number comes back
    // unchanged when randomArchives() compares it.
    const QDateTime when(QDate(2024, 5, 17), QTime(13, 45, 30));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QBuffer source;
        // The data has to be set before open(), as QBuffer ignores setData() while it is open.
        source.setData(entries.at(i).data);
        source.open(QIODevice::ReadOnly);
        // Odd positions go through the device overload and even ones through the byte array
        // overload, so an archive of two or more entries exercises both.
        const bool added = i % 2 ? zip.addEntry(entries.at(i).name, &source, when)
                                 : zip.addEntry(entries.at(i).name, entries.at(i).data, when);
        if (!added) {
            *error = zip.errorString();
            return false;
        }
    }
    // finish() comes first and the condition stops at its failure, so an archive without its end
    // is never committed. The message is the writer's if it has one, otherwise the file's.
    if (!zip.finish() || !file.commit()) {
        *error = zip.errorString().isEmpty() ? file.errorString() : zip.errorString();
        return false;
    }
    return true;
}

// What Python's zipfile sees in an archive, entry by entry: name, method, flags, time and the
// SHA-256 of the content; empty when it refuses the archive.
QJsonArray pythonListing(const QString &path)
{
    // testzip() reads each entry and checks its CRC, and the assert turns a bad one into a
    // non-zero exit code. infolist() keeps the order of the central directory, so the caller can
    // compare by index. json.dumps escapes letters beyond ASCII, so the encoding of the output
    // stream cannot alter the names.
    const QString script =
        QStringLiteral("import sys, json, hashlib, zipfile\n"
                       "z = zipfile.ZipFile(sys.argv[1])\n"
                       "assert z.testzip() is None\n"
                       "print(json.dumps([[i.filename, i.compress_type, i.flag_bits, list(i.date_time),"
                       " hashlib.sha256(z.read(i)).hexdigest()] for i in z.infolist()]))\n");
    QByteArray output;
    if (run(QStringLiteral("python3"), {QStringLiteral("-c"), script, path}, &output) != 0)
        return {};
    // The output holds both streams, so a warning printed beside the JSON would make it unparsable
    // and the array empty.
    return QJsonDocument::fromJson(output).array();
}

QString sha256(const QByteArray &data)
{
    // Lower-case hexadecimal, the form hexdigest() gives in pythonListing().
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

// The whole content of an entry as the reader gives it, read in pieces of the given size; false
// when it cannot be read to its end.
bool readEntry(const ZipReader &reader, const QString &name, QByteArray *content, qint64 piece = 10000)
{
    // The caller owns the device that openEntry() returns; null means that the entry is missing or
    // refused.
    const std::unique_ptr<QIODevice> entry = reader.openEntry(name);
    if (!entry)
        return false;
    // Cleared first, so a caller can pass the same array for several entries. After a false result
    // it may hold the part read before the failure.
    content->clear();
    QByteArray buffer(piece, Qt::Uninitialized);
    for (;;) {
        const qint64 got = entry->read(buffer.data(), piece);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        // Only the bytes just read are taken; the rest of the buffer is uninitialized or left from
        // the piece before.
        content->append(buffer, got);
    }
    // A stream that stops early without reporting an error is caught here, by comparing with the
    // size the entry claims.
    return content->size() == entry->size();
}

bool haveTools()
{
    return !QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty()
           && !QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty();
}

} // namespace

// QList<Patch> travels through QVariant as a test data column. The macro specialises a Qt template
// and has to stand at global scope, hence after the unnamed namespace.
Q_DECLARE_METATYPE(Patch)

class TestZipStream : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase() before the tests, and fills each test's table from the slot of
    // the same name ending in _data.
    void initTestCase();
    void randomArchives_data();
    void randomArchives();
    void manyEntriesTakeTheZip64Form();
    void otherWriters_data();
    void otherWriters();
    void zip64Directory();
    void everyDamageIsRefused();
    void everyTruncationIsRefused();
    void claimsBeyondTheFile_data();
    void claimsBeyondTheFile();
    void fullDiskKeepsThePreviousArchive();
    void refusedNames_data();
    void refusedNames();

private:
    // Shared by the tests, which use different file names in it, and deleted with the object.
    QTemporaryDir m_dir;
};

void TestZipStream::initTestCase()
{
    // A skip here skips the whole class, including the tests that start no program.
    if (!haveTools())
        QSKIP("python3 and unzip are installed by scripts/install-deps.sh");
    QVERIFY(m_dir.isValid());
}

// Seeds are kept so that a failure replays; RTV_ZIP_SEED adds one more.
void TestZipStream::randomArchives_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {1u, 2u, 3u, 5u, 8u, 13u, 21u, 34u, 55u, 89u})
        QTest::addRow("seed %u", seed) << seed;
    // Text that is not a number converts to 0, so the row then runs with seed 0.
    const QByteArray extra = qgetenv("RTV_ZIP_SEED");
    if (!extra.isEmpty())
        QTest::addRow("seed %s", extra.constData()) << extra.toUInt();
}

void TestZipStream::randomArchives()
{
    QFETCH(quint32, seed);
    const QList<Entry> entries = randomEntries(seed);
    const QString path = m_dir.filePath(QStringLiteral("random-%1.wzpkg").arg(seed));
    QString error;
    QVERIFY2(writeArchive(path, entries, &error), qPrintable(error));

    // Python's reader and unzip: every entry deflated, its sizes in its header, content intact.
    const QJsonArray listing = pythonListing(path);
    // Checked before the loop, so the indexes below are in range for both lists.
    QCOMPARE(listing.size(), entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QJsonArray seen = listing.at(i).toArray();
        QCOMPARE(seen.at(0).toString(), entries.at(i).name);
        // Method 8 is deflate, and it is expected for empty entries as well.
        QCOMPARE(seen.at(1).toInt(), 8);
        // Bit 3 of the flags would announce a data descriptor behind the data. It has to be clear
        // even for entries that came from a device.
        QCOMPARE(seen.at(2).toInt() & 0x8, 0);
        QCOMPARE(seen.at(3).toArray(), (QJsonArray{2024, 5, 17, 13, 45, 30}));
        QCOMPARE(seen.at(4).toString(), sha256(entries.at(i).data));
    }
    QByteArray said;
    // unzip answers an archive without entries with a warning and a non-zero exit code, so that
    // case is left out.
    QVERIFY2(entries.isEmpty() || run(QStringLiteral("unzip"), {QStringLiteral("-tq"), path}, &said) == 0,
             said.constData());

    // The program's reader gives back the same.
    ZipReader reader(path);
    QVERIFY2(reader.open(), qPrintable(reader.errorString()));
    QStringList names;
    for (const Entry &entry : entries)
        names << entry.name;
    QCOMPARE(reader.entryNames(), names);
    // Read in large pieces and in small ones: zlib may hold output after it took all the input.
    for (const qint64 piece : {qint64(10000), qint64(1 + seed * 37 % 300)}) {
        // The second piece size follows from the seed and lies between 1 and 300: seed 1 gives 38,
        // and seed 89 gives 3293 % 300 + 1 = 294. One open reader serves both passes, so entries
        // must be readable repeatedly.
        for (const Entry &entry : entries) {
            QByteArray content;
            QVERIFY2(readEntry(reader, entry.name, &content, piece), qPrintable(entry.name));
            QCOMPARE(content, entry.data);
        }
    }
    // The generated names end in a digit, so this one can never be among them.
    QVERIFY(!reader.openEntry(QStringLiteral("missing.txt")));
}

// Beyond 65,535 entries the end record cannot count them: the ZIP64 records do.
void TestZipStream::manyEntriesTakeTheZip64Form()
{
    QList<Entry> entries;
    // This makes 65539 entries, numbered 0 to 65538. A count cut to 16 bits would read 3. Each
    // content is the entry's own number, so a mix-up between entries shows.
    for (int i = 0; i < 0x10000 + 3; ++i)
        entries.append({QStringLiteral("tiles/%1.jpg").arg(i), QByteArray::number(i)});
    const QString path = m_dir.filePath(QStringLiteral("many.wzpkg"));
    QString error;
    QVERIFY2(writeArchive(path, entries, &error), qPrintable(error));
    QByteArray output;
    QCOMPARE(run(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\nassert z.testzip() is None\n"
                                 "print(len(z.infolist()), z.read('tiles/65537.jpg').decode())"),
                  path},
                 &output),
             0);
    QCOMPARE(output.trimmed(), QByteArray("65539 65537"));
    ZipReader reader(path);
    QVERIFY2(reader.open(), qPrintable(reader.errorString()));
    QCOMPARE(reader.entryNames().size(), entries.size());
    QByteArray content;
    // The last entry, well past what a 16-bit index reaches.
    QVERIFY(readEntry(reader, QStringLiteral("tiles/65538.jpg"), &content));
    QCOMPARE(content, QByteArray("65538"));
}

// Packages come from other tools too: stored entries, data descriptors after the data, ZIP64
// fields in every header, an archive comment.
void TestZipStream::otherWriters_data()
{
    // Each script is a fragment: otherWriters() puts the imports in front and z.close() behind, so
    // it must leave an open archive in z. Closing is what writes the central directory.
    QTest::addColumn<QString>("script");
    // The contents are 17 * 50 = 850 bytes stored, 256 * 400 = 102400 bytes deflated, and nothing
    // at all. otherWriters() rebuilds the same bytes, so the two have to change together.
    const QString entries =
        QStringLiteral("z.writestr(zipfile.ZipInfo('index.html'), b'<html>page</html>' * 50, zipfile.ZIP_STORED)\n"
                       "z.writestr('images/Größe.png', bytes(range(256)) * 400, zipfile.ZIP_DEFLATED)\n"
                       "z.writestr('empty.txt', b'', zipfile.ZIP_DEFLATED)\n");
    QTest::newRow("stored and deflated, a comment")
        << QStringLiteral("z = zipfile.ZipFile(sys.argv[1], 'w')\nz.comment = b'made elsewhere'\n") + entries;
    // Pipe has neither seek() nor tell(), so zipfile cannot go back to fill in sizes and CRC, and
    // writes them after the data instead.
    QTest::newRow("data descriptors") << QStringLiteral("class Pipe:\n"
                                                        "    def __init__(self, f): self.f = f\n"
                                                        "    def write(self, b): return self.f.write(b)\n"
                                                        "    def flush(self): self.f.flush()\n"
                                                        "z = zipfile.ZipFile(Pipe(open(sys.argv[1], 'wb')), 'w')\n")
                                             + entries;
    // force_zip64 puts the ZIP64 field in the local header although the data is small. No method
    // is given, so all three entries are stored here.
    QTest::newRow("ZIP64 everywhere") << QStringLiteral(
        "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
        "for name, data in [('index.html', b'<html>page</html>' * 50),"
        " ('images/Größe.png', bytes(range(256)) * 400), ('empty.txt', b'')]:\n"
        "    with z.open(name, 'w', force_zip64=True) as f: f.write(data)\n");
}

void TestZipStream::otherWriters()
{
    QFETCH(QString, script);
    const QString path = m_dir.filePath(QStringLiteral("other.zip"));
    // The rows share one path; removing the file keeps an earlier row's archive from being read in
    // place of this one.
    QFile::remove(path);
    QByteArray said;
    QVERIFY2(run(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile\n") + script + QStringLiteral("z.close()\n"), path},
                 &said)
                 == 0,
             said.constData());
    ZipReader reader(path);
    QVERIFY2(reader.open(), qPrintable(reader.errorString()));
    QCOMPARE(reader.entryNames(), (QStringList{QStringLiteral("index.html"), QStringLiteral("images/Größe.png"),
                                               QStringLiteral("empty.txt")}));
    // The same 256 values as Python's bytes(range(256)).
    QByteArray bytes(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i)
        bytes[i] = char(i);
    // Pieces of one byte make the reader keep its state across 102400 separate reads of the image.
    for (const qint64 piece : {qint64(10000), qint64(1)}) {
        QByteArray content;
        QVERIFY(readEntry(reader, QStringLiteral("index.html"), &content, piece));
        QCOMPARE(content, QByteArray("<html>page</html>").repeated(50));
        QVERIFY(readEntry(reader, QStringLiteral("images/Größe.png"), &content, piece));
        QCOMPARE(content, bytes.repeated(400));
        QVERIFY(readEntry(reader, QStringLiteral("empty.txt"), &content, piece));
        QCOMPARE(content, QByteArray());
    }
}

// Sizes and the offset of an entry in the ZIP64 extra field of its central header, the directory
// found through the ZIP64 end records, as writers do for packages beyond 4 GB.
void TestZipStream::zip64Directory()
{
    // Python's zipfile uses these forms only past the size and count limits, so the script packs a
    // small archive by hand.
    const QString path = m_dir.filePath(QStringLiteral("zip64.zip"));
    // The value -15 gives raw deflate without zlib's header, as ZIP needs. The extra field has id
    // 1 and 24 bytes: size, compressed size and offset, replacing the three 0xffffffff in the
    // central header. The ZIP64 record follows the directory, so the locator points to at + size;
    // its length field of 44 leaves out the first 12 of its 56 bytes. The end record holds only
    // 0xffff and 0xffffffff, which send a reader to the locator.
    const QString script = QStringLiteral(
        "import sys, zlib, struct, zipfile\n"
        "data = b'<html>page</html>' * 50\n"
        "co = zlib.compressobj(6, zlib.DEFLATED, -15)\n"
        "c = co.compress(data) + co.flush()\n"
        "crc = zlib.crc32(data)\n"
        "name = b'index.html'\n"
        "local = struct.pack('<IHHHHHIIIHH', 0x04034b50, 45, 0, 8, 0, 0x21, crc, len(c), len(data), len(name), 0)"
        " + name + c\n"
        "extra = struct.pack('<HHQQQ', 1, 24, len(data), len(c), 0)\n"
        "central = struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 45, 45, 0, 8, 0, 0x21, crc, 0xffffffff,"
        " 0xffffffff, len(name), len(extra), 0, 0, 0, 0, 0xffffffff) + name + extra\n"
        "at, size = len(local), len(central)\n"
        "z64 = struct.pack('<IQHHIIQQQQ', 0x06064b50, 44, 45, 45, 0, 0, 1, 1, size, at)\n"
        "locator = struct.pack('<IIQI', 0x07064b50, 0, at + size, 1)\n"
        "end = struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, 0xffff, 0xffff, 0xffffffff, 0xffffffff, 0)\n"
        "open(sys.argv[1], 'wb').write(local + central + z64 + locator + end)\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "assert z.testzip() is None and z.read('index.html') == data\n");
    QByteArray said;
    // The script ends by having zipfile read the archive back, so a mistake in the packing fails
    // here and not as a fault of the reader.
    QVERIFY2(run(QStringLiteral("python3"), {QStringLiteral("-c"), script, path}, &said) == 0, said.constData());
    ZipReader reader(path);
    QVERIFY2(reader.open(), qPrintable(reader.errorString()));
    QByteArray content;
    QVERIFY(readEntry(reader, QStringLiteral("index.html"), &content));
    QCOMPARE(content, QByteArray("<html>page</html>").repeated(50));
}

// Any one byte of an archive changed: whatever the reader still gives in full is what was written.
void TestZipStream::everyDamageIsRefused()
{
    // One entry that compresses well, one of binary bytes and one empty, kept small because the
    // archive is rewritten and reopened twice for each of its bytes.
    const QList<Entry> entries{{QStringLiteral("index.html"), QByteArray("<html>the page</html>").repeated(20)},
                               {QStringLiteral("a/tile.jpg"), QByteArray("\xff\xd8 tile bytes \x01\x02", 16)},
                               {QStringLiteral("empty"), QByteArray()}};
    const QString path = m_dir.filePath(QStringLiteral("sound.wzpkg"));
    QString error;
    QVERIFY2(writeArchive(path, entries, &error), qPrintable(error));
    const QByteArray sound = readFile(path);
    const QString damagedPath = m_dir.filePath(QStringLiteral("damaged.wzpkg"));
    for (qsizetype at = 0; at < sound.size(); ++at) {
        // The first mask flips the lowest bit, a near miss such as method 8 becoming 9; the second
        // flips all eight, turning 0x08 into 0xf7.
        for (const char mask : {'\x01', '\xff'}) {
            QByteArray damaged = sound;
            damaged[at] = char(damaged[at] ^ mask);
            QVERIFY(writeBytes(damagedPath, damaged));
            ZipReader reader(damagedPath);
            // Refusing the whole archive is a valid outcome, as is refusing single entries below.
            if (!reader.open())
                continue;
            for (const Entry &entry : entries) {
                QByteArray content;
                // A failed read passes, and so does a correct one: a changed time, for example,
                // need not affect the content. Only a read that succeeds with other bytes fails
                // the test.
                if (readEntry(reader, entry.name, &content))
                    QVERIFY2(content == entry.data,
                             qPrintable(QStringLiteral("byte %1 of %2").arg(at).arg(entry.name)));
            }
        }
    }
}

void TestZipStream::everyTruncationIsRefused()
{
    const QList<Entry> entries{{QStringLiteral("index.html"), QByteArray("<html>the page</html>").repeated(20)},
                               {QStringLiteral("skin.js"), QByteArray("var skin = 1;")}};
    const QString path = m_dir.filePath(QStringLiteral("whole.wzpkg"));
    QString error;
    QVERIFY2(writeArchive(path, entries, &error), qPrintable(error));
    const QByteArray whole = readFile(path);
    const QString cut = m_dir.filePath(QStringLiteral("cut.wzpkg"));
    // The full length is left out, as it is the one that must open. An archive finishes with its
    // end record, so each cut loses at least the last byte of it.
    for (qsizetype length = 0; length < whole.size(); ++length) {
        QVERIFY(writeBytes(cut, whole.left(length)));
        ZipReader reader(cut);
        QVERIFY2(!reader.open(), qPrintable(QString::number(length)));
    }
}

// Sizes, offsets and counts that lie: refused without reading, or allocating, what they claim.
void TestZipStream::claimsBeyondTheFile_data()
{
    // A field of the end record ('e') or of the entry's central header ('c'), at an offset in it,
    // of 2 or 4 bytes, given a value; the archive is "b" bytes long.
    QTest::addColumn<QList<Patch>>("patches");
    // Tells where the refusal falls: false means that open() already fails, true that the archive
    // opens and only the entry is refused.
    QTest::addColumn<bool>("opens");
    // Offset 20 of the central header is the compressed size.
    QTest::newRow("entry larger than the file") << QList<Patch>{{'c', 20, 4, 0xfffffff0}} << true;
    // Offset 42 is where the local header starts. Ten bytes before the end of the file lies inside
    // the 22-byte end record, with too little left for a local header of 30 bytes.
    QTest::newRow("data beyond the directory") << QList<Patch>{{'c', 42, 4, Patch::fileSizeLess10}} << true;
    // Offset 10 of the end record is the total number of entries; the directory holds a single
    // one.
    QTest::newRow("more entries than the directory holds") << QList<Patch>{{'e', 10, 2, 9999}} << false;
    QTest::newRow("directory beyond the file") << QList<Patch>{{'e', 16, 4, Patch::fileSize}} << false;
    // Offset 12 is the directory's size and offset 16 its start, so the directory claims nearly 4
    // GB from the first byte of the file.
    QTest::newRow("directory of gigabytes") << QList<Patch>{{'e', 12, 4, 0xfffffff0}, {'e', 16, 4, 0}} << false;
    // This value says that the real offset is in the ZIP64 record, which this small archive does
    // not have.
    QTest::newRow("ZIP64 record nowhere") << QList<Patch>{{'e', 16, 4, 0xffffffff}} << false;
    // Bit 0 of the flags marks an entry as encrypted.
    QTest::newRow("encrypted") << QList<Patch>{{'c', 8, 2, 1}} << true;
    QTest::newRow("unknown method") << QList<Patch>{{'c', 10, 2, 12}} << true;
}

void TestZipStream::claimsBeyondTheFile()
{
    QFETCH(QList<Patch>, patches);
    QFETCH(bool, opens);
    const QString path = m_dir.filePath(QStringLiteral("claims.wzpkg"));
    QString error;
    QVERIFY2(writeArchive(path, {{QStringLiteral("index.html"), QByteArray("page").repeated(100)}}, &error),
             qPrintable(error));
    QByteArray bytes = readFile(path);
    // Searching from the end finds the real records even if the same bytes occur earlier in the
    // data. With one entry there is one central header. A missing signature gives -1, which the
    // check below rejects.
    const qsizetype end = bytes.lastIndexOf("PK\x05\x06");
    const qsizetype central = bytes.lastIndexOf("PK\x01\x02");
    QVERIFY(end > 0 && central > 0);
    for (const Patch &patch : patches) {
        quint64 value = patch.value;
        if (value == Patch::fileSize)
            value = quint64(bytes.size());
        else if (value == Patch::fileSizeLess10)
            value = quint64(bytes.size() - 10);
        const qsizetype at = (patch.record == 'e' ? end : central) + patch.offset;
        // ZIP fields are little-endian: 9999 is 0x270F and is written as 0F 27.
        for (int i = 0; i < patch.width; ++i)
            bytes[at + i] = char((value >> (8 * i)) & 0xFF);
    }
    QVERIFY(writeBytes(path, bytes));
    ZipReader reader(path);
    QCOMPARE(reader.open(), opens);
    QByteArray content;
    // This runs after a failed open() too, so a reader that refused its archive must also refuse
    // its entries.
    QVERIFY(!readEntry(reader, QStringLiteral("index.html"), &content));
}

// A write that fails half way (a full disk) leaves the previous archive and no temporary file.
void TestZipStream::fullDiskKeepsThePreviousArchive()
{
    // A directory of its own, because the last check lists everything in it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kept.wzpkg"));
    QString error;
    QVERIFY(writeArchive(path, {{QStringLiteral("old.txt"), QByteArray("old")}}, &error));
    const QByteArray before = readFile(path);
    // Random bytes do not shrink under deflate, so the archive stays near 512 KiB and runs into
    // the limit of 100 KiB.
    QByteArray incompressible(512 * 1024, Qt::Uninitialized);
    QRandomGenerator random(7);
    for (char &byte : incompressible)
        byte = char(random.bounded(256));
    bool written = true;
    {
        // The limit is held by this object and the block ends it, so the checks below run without
        // it.
        const FileSizeLimit limit(100 * 1024);
        // Without a working limit the write would succeed and the test would prove nothing.
        QVERIFY(limit.active());
        written = writeArchive(path, {{QStringLiteral("big.bin"), incompressible}}, &error);
    }
    QVERIFY(!written);
    // The system's own text for a file over the limit, which shows that the write failed for this
    // reason and that writeArchive() passed the message on.
    QCOMPARE(error, QStringLiteral("File too large"));
    QCOMPARE(readFile(path), before);
    // Hidden files are listed too, so a temporary file whose name begins with a dot would show.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.wzpkg")});
}

void TestZipStream::refusedNames_data()
{
    // Names that would leave the target folder when unpacked, or that do not use ZIP's forward
    // slash as separator.
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString();
    QTest::newRow("above the package") << "../escaped.txt";
    QTest::newRow("absolute") << "/etc/passwd";
    QTest::newRow("backslash") << "a\\b.txt";
}

void TestZipStream::refusedNames()
{
    QFETCH(QString, name);
    QBuffer device;
    device.open(QIODevice::ReadWrite);
    ZipWriter zip(&device);
    QVERIFY(!zip.addEntry(name, QByteArray("x"), QDateTime::currentDateTime()));
    QVERIFY(zip.errorString().contains(QStringLiteral("cannot stand in a ZIP archive")));
    // A refused entry makes finish() fail as well, so a caller like writeArchive(), which commits
    // only after finish(), cannot put such an archive in place.
    QVERIFY(!zip.finish());
}

// Runs with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestZipStream)
#include "tst_zipstream.moc"

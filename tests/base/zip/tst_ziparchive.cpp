/*
 * Tests the ZIP reader and writer against each other, against archives assembled byte by byte, and
 * against command-line ZIP tools. Bytes from ZipWriter are checked at fixed offsets or read back
 * through ZipReader, while rawArchive turns RawEntry values into archives whose header fields may
 * contradict their data. The reader works in steps: open() lists the entries, then readAll() or
 * fileData() reads their contents, which is when damaged data moves an entry from entries() to
 * rejections(). zlib supplies checksums and raw deflate streams independently of the classes under
 * test. The tests share no archives or folders; each builds what it needs.
 */
#include "base/zip/zipreader.h"
#include "base/zip/zipwriter.h"
#include "support/filesizelimit.h"
#include "support/warningfree.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <zlib.h>

#include <memory>

// QTest stores column values through Qt's meta-type system, so the enum must be declared here
// before addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(ZipReader::RejectReason)

namespace {

// ZIP numbers are little-endian whatever the host, so the bytes are split off by hand: 0x0B14 goes
// out as 14 0B.
void put16(QByteArray &out, quint16 v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

void put32(QByteArray &out, quint32 v)
{
    for (int s = 0; s < 32; s += 8)
        out.append(char((v >> s) & 0xFF));
}

quint16 get16(const QByteArray &b, qsizetype at)
{
    // The casts to uchar keep a byte of 0x80 or more from being sign-extended where char is
    // signed, which would fill the high bits of the result. The caller must make sure that at + 1
    // lies inside the array.
    return quint16(uchar(b[at]) | (uchar(b[at + 1]) << 8));
}

quint32 get32(const QByteArray &b, qsizetype at)
{
    // The low half comes first: the bytes 50 4B 03 04 give 0x4B50 and 0x0403, which join to
    // 0x04034B50.
    return quint32(get16(b, at)) | (quint32(get16(b, at + 2)) << 16);
}

// Expected checksums come from zlib rather than ZipFormat::crc32, so a mistake there can't confirm
// itself.
quint32 zlibCrc(const QByteArray &data)
{
    return quint32(::crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
}

// One local header with its data, written by hand so that a test can lie in any field.
struct RawEntry
{
    QByteArray name;
    QByteArray stored;
    quint16 flags = 0;
    quint16 method = 0;
    quint32 crc = 0;
    // Both sizes are claims: rawArchive copies them into the headers and does not measure the data
    // against them. A test that shortens the data has to adjust compressedSize itself if the two
    // are to agree.
    quint32 compressedSize = 0;
    quint32 uncompressedSize = 0;
};

} // namespace
// The macro specializes a Qt template and has to stand at global scope, which is why the unnamed
// namespace is closed before it and reopened after it.
Q_DECLARE_METATYPE(RawEntry)
namespace {

RawEntry storedEntry(const QByteArray &name, const QByteArray &data)
{
    // The values follow the field order of RawEntry: flags and method are 0, and the same length
    // serves twice because stored data is not compressed. Tests start from this consistent entry
    // and then falsify a single field.
    return {name, data, 0, 0, zlibCrc(data), quint32(data.size()), quint32(data.size())};
}

// The fields the local and the central header share, from the version needed to the name's length.
void putSharedFields(QByteArray &out, const RawEntry &e)
{
    // Version 2.0, written as 20, goes into every entry here, even a stored one that needs less.
    put16(out, 20);
    put16(out, e.flags);
    put16(out, e.method);
    put16(out, 0);
    // An MS-DOS date packs year since 1980, month and day; 0x21 is month 1, day 1 of 1980. A zero
    // would name month 0 and day 0, which is no date.
    put16(out, 0x21);
    put32(out, e.crc);
    put32(out, e.compressedSize);
    put32(out, e.uncompressedSize);
    put16(out, quint16(e.name.size()));
}

// The entries with their local headers, the central directory saying the same of each, and the
// end record.
QByteArray rawArchive(const QList<RawEntry> &entries)
{
    QByteArray out;
    QList<quint32> offsets;
    for (const RawEntry &e : entries) {
        // The offset is taken from the bytes really written, not from the claimed sizes, so a
        // false size in one entry does not shift the directory's pointers to the entries after it.
        offsets << quint32(out.size());
        put32(out, 0x04034B50);
        putSharedFields(out, e);
        // The extra field has length 0, so the name follows directly and the data starts at 30
        // plus the name's length.
        put16(out, 0);
        out += e.name;
        out += e.stored;
    }
    const quint32 directory = quint32(out.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        put32(out, 0x02014B50);
        // This is the version of the maker, a field the local header lacks; the shared fields
        // start right after it in both kinds of header.
        put16(out, 20);
        putSharedFields(out, entries.at(i));
        put16(out, 0); // extra field
        put16(out, 0); // comment
        put16(out, 0); // disk
        put16(out, 0); // internal attributes
        put32(out, 0); // external attributes
        put32(out, offsets.at(i));
        out += entries.at(i).name;
    }
    const quint32 directorySize = quint32(out.size()) - directory;
    put32(out, 0x06054B50);
    // One 32-bit zero fills two 16-bit fields, the number of this disk and that of the disk where
    // the directory starts.
    put32(out, 0);
    // The count is written twice, for this disk and for the whole archive. Both fields have 16
    // bits, so this helper can describe at most 65,535 entries.
    put16(out, quint16(entries.size()));
    put16(out, quint16(entries.size()));
    put32(out, directorySize);
    put32(out, directory);
    put16(out, 0);
    return out;
}

QStringList names(const ZipReader &archive)
{
    QStringList result;
    for (const ZipReader::Entry &e : archive.entries())
        result << e.name;
    return result;
}

// The writer keeps names as encoded bytes, so they are decoded by the UTF-8 flag of their own
// entry. The result can then be compared directly with the reader's list.
QStringList names(const ZipWriter &archive)
{
    QStringList result;
    for (const ZipWriter::Entry &e : archive.entries())
        result << ZipFormat::decodeName(e.name, e.flags & ZipFormat::FlagUtf8Names);
    return result;
}

// A reader of the bytes, its directory read.
std::unique_ptr<ZipReader> opened(const QByteArray &bytes)
{
    auto reader = std::make_unique<ZipReader>(bytes);
    // The result of open() is dropped here; callers notice a failure because the names or data
    // they compare are then not there.
    reader->open();
    return reader;
}

QByteArray repeatedLines()
{
    // Each line has 50 characters, so the text is 5,000 bytes long and deflates to a small
    // fraction of that.
    QByteArray text;
    for (int i = 0; i < 100; ++i)
        text += "the same line of a skin document, again and again\n";
    return text;
}

bool haveTool(const char *name)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

// Runs a tool to its end, for at most 60 seconds, and returns standard output followed by standard
// error, so that a failing check can print both. The exit code is handed out only if the caller
// passes a pointer.
QString runTool(const QString &program, const QStringList &arguments, const QString &dir = QString(),
                const QByteArray &input = QByteArray(), int *exitCode = nullptr)
{
    QProcess process;
    if (!dir.isEmpty())
        process.setWorkingDirectory(dir);
    process.start(program, arguments);
    process.write(input);
    // Closing the channel gives the tool an end of input; one that reads its standard input would
    // otherwise wait until the timeout.
    process.closeWriteChannel();
    process.waitForFinished(60000);
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

} // namespace

class tst_ZipArchive : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init() before each test function and again before each data row, so the setting
    // is renewed for every one of them.
    void init() { failOnAnyWarning(); }
    void checksums();

    void writtenHeaders_data();
    void writtenHeaders();

    void addFileFolders_data();
    void addFileFolders();

    void lookupIsExact();
    void roundTrip();
    void externalCheckers();
    void debianZipArchivesLoad();

    void entryNames_data();
    void entryNames();

    void rejectedEntries_data();
    void rejectedEntries();
    void entriesAreReadWhenAskedFor();
    void readerSetsTheSize();
    void damagedEntryIsNotSavedBack();
    void everyTruncationStopsCleanly();
    void moreEntriesThanTheClassicFormHolds();

    void saveFailures();
};

void tst_ZipArchive::checksums()
{
    // 0xCBF43926 is the published check value of CRC-32 for these nine digits; it pins down the
    // polynomial, the bit order and the final inversion at once.
    QCOMPARE(ZipFormat::crc32("123456789"), 0xCBF43926u);
    QCOMPARE(ZipFormat::crc32(QByteArray()), 0u);
}

void tst_ZipArchive::writtenHeaders_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("compress");
    QTest::addColumn<int>("method");
    QTest::addColumn<int>("versionNeeded");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QByteArray>("nameBytes");

    // Deflating nothing still yields a few bytes, so an empty entry has to stay stored even though
    // compression is on. A stored entry needs version 1.0, written as 10, and a deflated one 2.0,
    // written as 20.
    QTest::newRow("empty entry is stored")
        << "empty.txt" << QByteArray() << true << 0 << 10 << 0 << QByteArray("empty.txt");
    QTest::newRow("repeated text is deflated")
        << "skin.xml" << repeatedLines() << true << 8 << 20 << 0 << QByteArray("skin.xml");
    QTest::newRow("incompressible short data is stored")
        << "ten.bin" << QByteArray("0123456789") << true << 0 << 10 << 0 << QByteArray("ten.bin");
    QTest::newRow("compress off stores") << "skin.xml" << repeatedLines() << false << 0 << 10 << 0
                                         << QByteArray("skin.xml");
    // The byte literal is split after \x9f because a hex escape takes in every hex digit that
    // follows, and the e of the name is one.
    QTest::newRow("non-ASCII name is UTF-8 with the flag")
        << QString::fromUtf8("bilder/Größe.png") << QByteArray("x") << true << 0 << 10 << 0x0800
        << QByteArray("bilder/Gr\xc3\xb6\xc3\x9f"
                      "e.png");
}

// Checks a one-entry archive field by field, each position following from the ones before. For
// ten.bin with 10 bytes stored, the directory starts at 30 + 7 + 10 = 47, the end record at 47 +
// 46 + 7 = 100, and the archive is 122 bytes long.
void tst_ZipArchive::writtenHeaders()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, data);
    QFETCH(bool, compress);
    QFETCH(int, method);
    QFETCH(int, versionNeeded);
    QFETCH(int, flags);
    QFETCH(QByteArray, nameBytes);

    ZipWriter archive;
    archive.setCompression(compress ? ZipWriter::Compression::DeflateWhereSmaller : ZipWriter::Compression::Store);
    QVERIFY(archive.addEntry(name, data, QDateTime::currentDateTime()));
    const QByteArray bytes = archive.bytes();

    // Local header
    QCOMPARE(get32(bytes, 0), 0x04034B50u);
    QCOMPARE(get16(bytes, 4), versionNeeded);
    QCOMPARE(get16(bytes, 6), flags);
    QCOMPARE(get16(bytes, 8), method);
    QCOMPARE(get32(bytes, 14), zlibCrc(data));
    const quint32 compressedSize = get32(bytes, 18);
    QCOMPARE(get32(bytes, 22), quint32(data.size()));
    QCOMPARE(get16(bytes, 26), nameBytes.size());
    QCOMPARE(get16(bytes, 28), 0);
    QCOMPARE(bytes.mid(30, nameBytes.size()), nameBytes);
    const QByteArray stored = bytes.mid(30 + nameBytes.size(), compressedSize);
    if (method == 8) {
        QVERIFY(stored.size() < data.size());
        QVERIFY(uchar(stored.at(0)) != 0x78); // raw stream, no zlib header
        QByteArray inflated(data.size(), 0);
        z_stream z{};
        // Negative window bits tell zlib to expect a raw deflate stream, with neither header nor
        // checksum, which is the form ZIP stores.
        inflateInit2(&z, -MAX_WBITS);
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(stored.constData()));
        z.avail_in = uInt(stored.size());
        z.next_out = reinterpret_cast<Bytef *>(inflated.data());
        z.avail_out = uInt(inflated.size());
        // The output buffer has exactly the size of the original, and Z_STREAM_END is returned
        // only if the whole stream was consumed and fitted in it. A stream that yields more bytes
        // therefore fails here.
        QCOMPARE(inflate(&z, Z_FINISH), Z_STREAM_END);
        inflateEnd(&z);
        QCOMPARE(inflated, data);
    } else {
        QCOMPARE(stored, data);
    }

    // Central directory and end record
    const qsizetype central = 30 + nameBytes.size() + compressedSize;
    QCOMPARE(get32(bytes, central), 0x02014B50u);
    // The high byte names the system and the low byte the version: 0x0B14 is system 11 with
    // version 20, and plain 20 is system 0 with the same version. Only the entry with the UTF-8
    // flag is expected to carry system 11.
    QCOMPARE(get16(bytes, central + 4), flags ? 0x0B14 : 20); // made on NTFS or MS-DOS, 2.0
    QCOMPARE(get16(bytes, central + 6), versionNeeded);
    QCOMPARE(get16(bytes, central + 8), flags);
    QCOMPARE(get16(bytes, central + 10), method);
    // The first entry's local header opens the file, so its recorded offset is 0.
    QCOMPARE(get32(bytes, central + 42), 0u);
    const qsizetype end = central + 46 + nameBytes.size();
    QCOMPARE(get32(bytes, end), 0x06054B50u);
    QCOMPARE(get16(bytes, end + 10), 1);
    QCOMPARE(get32(bytes, end + 12), quint32(end - central));
    QCOMPARE(get32(bytes, end + 16), quint32(central));
    // The end record is 22 bytes without a comment, so this also proves that nothing follows it.
    QCOMPARE(bytes.size(), end + 22);
}

void tst_ZipArchive::addFileFolders_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("expected");

    // The two paths spell their folder differently, yet images/ is expected once, ahead of the
    // first file in it.
    QTest::newRow("backslashes become folders")
        << QStringList{QStringLiteral("images\\button.png"), QStringLiteral("images/hover.png")}
        << QStringList{QStringLiteral("images/"), QStringLiteral("images/button.png"),
                       QStringLiteral("images/hover.png")};
    QTest::newRow("every folder prefix once")
        << QStringList{QStringLiteral("a/b/c.txt")}
        << QStringList{QStringLiteral("a/"), QStringLiteral("a/b/"), QStringLiteral("a/b/c.txt")};
    // A second entry of the same name does not replace the first; lookupIsExact shows which of the
    // two is found.
    QTest::newRow("same path is appended again") << QStringList{QStringLiteral("skin.xml"), QStringLiteral("skin.xml")}
                                                 << QStringList{QStringLiteral("skin.xml"), QStringLiteral("skin.xml")};
    QTest::newRow("escaping paths are refused")
        << QStringList{QStringLiteral("../evil.js"), QStringLiteral("a/../../b"), QStringLiteral("/etc/passwd"),
                       QStringLiteral("C:\\x.png"), QStringLiteral("ok.png")}
        << QStringList{QStringLiteral("ok.png")};
}

void tst_ZipArchive::addFileFolders()
{
    QFETCH(QStringList, paths);
    QFETCH(QStringList, expected);
    ZipWriter archive;
    for (const QString &path : paths) {
        // The name is judged after backslashes have become slashes, as the writer is expected to
        // do. The fixed list in expected keeps the test from relying on isSafeEntryName alone.
        const bool safe = ZipFormat::isSafeEntryName(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')));
        QCOMPARE(archive.addFile("data", path), safe);
    }
    QCOMPARE(names(archive), expected);
    // A refused name leaves the archive whole.
    QVERIFY(archive.errorString().isEmpty());
    // The finished bytes are read back as well, so a refused path must be missing from the archive
    // itself and not just from the writer's list.
    QCOMPARE(names(*opened(archive.bytes())), expected);
}

void tst_ZipArchive::lookupIsExact()
{
    ZipWriter written;
    written.addFile("first", QStringLiteral("skin.xml"));
    written.addFile("second", QStringLiteral("skin.xml"));
    const std::unique_ptr<ZipReader> reader = opened(written.bytes());
    ZipReader &archive = *reader;
    // With two entries of one name the earlier index wins, and the data below must come from that
    // same entry. Lookup respects case, and a name that is not found gives -1 or empty data.
    QCOMPARE(archive.indexOf(QStringLiteral("skin.xml")), 0);
    QCOMPARE(archive.indexOf(QStringLiteral("Skin.xml")), -1);
    QCOMPARE(archive.fileData(QStringLiteral("skin.xml")), QByteArray("first"));
    QVERIFY(archive.fileData(QStringLiteral("Skin.xml")).isEmpty());
}

void tst_ZipArchive::roundTrip()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("round.wzsk"));
    ZipWriter written;
    written.addFile(repeatedLines(), QStringLiteral("skin.xml"));
    written.addFile(QByteArray("\x89PNG\r\n\x1a\n", 8), QStringLiteral("images\\a.png"));
    written.addFile(QByteArray(), QStringLiteral("empty"));
    written.addFile("x", QString::fromUtf8("sons/çà.mp3"));
    QCOMPARE(written.save(file), 0);
    // The expected data follows the archive's order, including the folders the writer adds: the
    // empty values stand for images/, the entry named empty, and sons/.
    const QList<QByteArray> data{repeatedLines(), {}, QByteArray("\x89PNG\r\n\x1a\n", 8), {}, {}, "x"};

    ZipReader read(file);
    QVERIFY(read.open());
    // The loop below compares the data members directly, and these are filled only once the
    // entries have been read.
    read.readAll();
    QVERIFY(read.rejections().isEmpty());
    QCOMPARE(names(read), names(written));
    QCOMPARE(names(read),
             (QStringList{QStringLiteral("skin.xml"), QStringLiteral("images/"), QStringLiteral("images/a.png"),
                          QStringLiteral("empty"), QStringLiteral("sons/"), QString::fromUtf8("sons/çà.mp3")}));
    for (qsizetype i = 0; i < read.entries().size(); ++i)
        QCOMPARE(read.entries().at(i).data, data.at(i));
    // Method 8 shows that the text really was deflated in the file, which the equal contents alone
    // would not.
    QCOMPARE(read.entries().at(0).method, quint16(8));
    QVERIFY(!ZipReader(dir.filePath(QStringLiteral("missing.wzsk"))).open());
}

// Independent readers accept what we write, and see the versions and flags we meant.
void tst_ZipArchive::externalCheckers()
{
    if (!haveTool("python3") || !haveTool("zipinfo"))
        QSKIP("python3 and zipinfo are installed by scripts/install-deps.sh");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("checked.wzsk"));
    ZipWriter archive;
    archive.addFile(repeatedLines(), QStringLiteral("skin.xml"));
    archive.addFile("0123456789", QStringLiteral("images/ten.bin"));
    archive.addFile("x", QString::fromUtf8("images/Größe.png"));
    QCOMPARE(archive.save(file), 0);

    int code = -1;
    const QString tested =
        runTool(QStringLiteral("python3"),
                {QStringLiteral("-m"), QStringLiteral("zipfile"), QStringLiteral("-t"), file}, {}, {}, &code);
    QVERIFY2(code == 0, qPrintable(tested));

    const QString listing = runTool(QStringLiteral("zipinfo"), {QStringLiteral("-v"), file}, {}, {}, &code);
    QVERIFY2(code == 0, qPrintable(listing));
    // Counts matches in the whole listing, so each field has to occur in exactly the expected
    // number of entries. The patterns allow any number of spaces because zipinfo aligns its values
    // in columns.
    const auto lines = [&](const char *pattern) {
        return listing.count(QRegularExpression(QString::fromLatin1(pattern)));
    };
    QCOMPARE(lines("minimum software version required to extract: +2\\.0"), 1);
    QCOMPARE(lines("minimum software version required to extract: +1\\.0"), 3);
    QCOMPARE(lines("compression method: +deflated"), 1);
    QCOMPARE(lines("compression method: +none \\(stored\\)"), 3);
    QCOMPARE(lines("file system or operating system of origin: +MS-DOS"), 3);
    QCOMPARE(lines("file system or operating system of origin: +NTFS"), 1);
    QVERIFY2(listing.contains(QString::fromUtf8("images/Größe.png")), qPrintable(listing.right(1500)));

    // unzip is an optional extra check: without it the test goes on instead of being skipped.
    if (haveTool("unzip")) {
        const QString out =
            runTool(QStringLiteral("unzip"),
                    {QStringLiteral("-q"), file, QStringLiteral("-d"), dir.filePath(QStringLiteral("extracted"))}, {},
                    {}, &code);
        QVERIFY2(code == 0, qPrintable(out));
        QVERIFY(QFile::exists(dir.filePath(QString::fromUtf8("extracted/images/Größe.png"))));
    }

    const QString python = runTool(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys, zipfile; print([i.flag_bits for i in zipfile.ZipFile(sys.argv[1]).infolist()])"),
         file},
        {}, {}, &code);
    // The flags come in directory order, and 2048 is 0x0800, the UTF-8 bit, set for the last entry
    // alone.
    QCOMPARE(python.trimmed(), QStringLiteral("[0, 0, 0, 2048]"));
}

void tst_ZipArchive::debianZipArchivesLoad()
{
    if (!haveTool("zip"))
        QSKIP("zip is installed by scripts/install-deps.sh");
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("content/images"));
    const QByteArray xml = repeatedLines();
    const QByteArray png("\x89PNG\r\n\x1a\nnot really", 18);
    const QString utf8Name = QString::fromUtf8("content/images/été.png");
    {
        // The block closes the file at its end, so its contents are on disk before zip reads them.
        QFile f(dir.filePath(QStringLiteral("content/skin.xml")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(xml);
    }
    {
        QFile f(dir.filePath(utf8Name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(png);
    }
    int code = -1;
    // zip runs inside the content folder and packs the current directory, so the names start at
    // skin.xml without a content/ prefix. The archive goes one level up, to stay out of its own
    // input.
    const QString out =
        runTool(QStringLiteral("zip"),
                {QStringLiteral("-r"), QStringLiteral("-X"), QStringLiteral("../made.zip"), QStringLiteral(".")},
                dir.filePath(QStringLiteral("content")), {}, &code);
    QVERIFY2(code == 0, qPrintable(out));

    ZipReader archive(dir.filePath(QStringLiteral("made.zip")));
    QVERIFY(archive.open());
    QVERIFY(archive.rejections().isEmpty());
    QCOMPARE(archive.fileData(QStringLiteral("skin.xml")), xml);
    QCOMPARE(archive.fileData(QString::fromUtf8("images/été.png")), png);
    // The order in which zip stores what it finds is not fixed, so only the folder's presence is
    // checked and not its index.
    QVERIFY(archive.indexOf(QStringLiteral("images/")) >= 0);

    // With data descriptors the sizes come after the data; the directory has them.
    runTool(QStringLiteral("zip"),
            {QStringLiteral("-q"), QStringLiteral("-fd"), QStringLiteral("-fz-"), QStringLiteral("../streamed.zip"),
             QStringLiteral("skin.xml")},
            dir.filePath(QStringLiteral("content")), {}, &code);
    QCOMPARE(code, 0);
    ZipReader streamed(dir.filePath(QStringLiteral("streamed.zip")));
    QVERIFY(streamed.open());
    QCOMPARE(streamed.fileData(QStringLiteral("skin.xml")), xml);
    QVERIFY(streamed.rejections().isEmpty());
}

void tst_ZipArchive::entryNames_data()
{
    QTest::addColumn<QByteArray>("nameBytes");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("expected");

    QTest::newRow("ASCII") << QByteArray("skin.xml") << 0 << "skin.xml";
    QTest::newRow("UTF-8 with flag") << QByteArray("\xc3\xa9t\xc3\xa9.png") << 0x0800 << QString::fromUtf8("été.png");
    // Without the flag, bytes that form valid UTF-8 are still expected to be read as UTF-8.
    QTest::newRow("UTF-8 without flag") << QByteArray("\xc3\xa9t\xc3\xa9.png") << 0 << QString::fromUtf8("été.png");
    // 0xE9 would start a three-byte UTF-8 sequence, but the t after it cannot continue one. The
    // name is thus not valid UTF-8 and has to be read as Latin-1, where 0xE9 is é.
    QTest::newRow("older Latin-1") << QByteArray("\xe9t\xe9.png") << 0 << QString::fromUtf8("été.png");
}

void tst_ZipArchive::entryNames()
{
    QFETCH(QByteArray, nameBytes);
    QFETCH(int, flags);
    QFETCH(QString, expected);
    RawEntry entry = storedEntry(nameBytes, "data");
    entry.flags = quint16(flags);
    ZipReader archive(rawArchive({entry}));
    QVERIFY(archive.open());
    QCOMPARE(names(archive), QStringList{expected});
    QCOMPARE(archive.fileData(expected), QByteArray("data"));
}

void tst_ZipArchive::rejectedEntries_data()
{
    QTest::addColumn<RawEntry>("bad");
    QTest::addColumn<ZipReader::RejectReason>("reason");

    RawEntry crc = storedEntry("bad.png", "payload");
    // One flipped bit spoils the checksum while the sizes stay right, so no other check can be the
    // one that rejects the entry.
    crc.crc ^= 1;
    QTest::newRow("CRC mismatch") << crc << ZipReader::RejectReason::CrcMismatch;

    RawEntry method = storedEntry("bad.png", "payload");
    method.method = 12;
    QTest::newRow("unknown method") << method << ZipReader::RejectReason::UnknownMethod;

    // The name doubles as the row's title. A backslash is refused here, although the writer
    // accepts one in a path and turns it into a slash.
    for (const char *name : {"../bad.png", "/bad.png", "a\\bad.png", "C:/bad.png", "a/../../bad.png"})
        QTest::newRow(name) << storedEntry(name, "payload") << ZipReader::RejectReason::UnsafeName;

    const QByteArray data = repeatedLines();
    QByteArray deflated(data.size(), 0);
    z_stream z{};
    // The stream is made raw, like those in ZIP files. An output buffer as large as the input is
    // enough because this text shrinks; total_out then gives the length to keep.
    deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(deflated.data());
    z.avail_out = uInt(deflated.size());
    deflate(&z, Z_FINISH);
    deflated.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    const RawEntry good{"bad.xml", deflated, 0, 8, zlibCrc(data), quint32(deflated.size()), quint32(data.size())};

    RawEntry shorter = good;
    // The stream still inflates to 5,000 bytes while the header claims 4,999; the next case claims
    // 5,001. Both directions must be caught, as either one alone would pass a one-sided
    // comparison.
    shorter.uncompressedSize -= 1;
    QTest::newRow("header claims less than inflates") << shorter << ZipReader::RejectReason::SizeMismatch;
    RawEntry longer = good;
    longer.uncompressedSize += 1;
    QTest::newRow("header claims more than inflates") << longer << ZipReader::RejectReason::SizeMismatch;
    RawEntry broken = good;
    broken.stored[broken.stored.size() / 2] = char(0xFF);
    // The stream is cut right behind the altered byte and compressedSize follows the cut, so the
    // headers fit the bytes present and the damage lies in the stream itself.
    broken.stored.truncate(broken.stored.size() / 2 + 1);
    broken.compressedSize = quint32(broken.stored.size());
    QTest::newRow("damaged stream") << broken << ZipReader::RejectReason::SizeMismatch;
    RawEntry bomb = good;
    // The claim exceeds the cap by one byte while the data stays small, so the entry has to be
    // refused for what its header says.
    bomb.uncompressedSize = quint32(ReceivedArchiveEntryBounds.maxBytes + 1);
    QTest::newRow("entry beyond the cap") << bomb << ZipReader::RejectReason::TooLarge;
}

// A bad entry is reported and kept out; the entries around it load normally.
void tst_ZipArchive::rejectedEntries()
{
    QFETCH(RawEntry, bad);
    QFETCH(ZipReader::RejectReason, reason);
    ZipReader archive(rawArchive({storedEntry("before.txt", "one"), bad, storedEntry("after.txt", "two")}));
    QVERIFY(archive.open());
    // Faults in the data show only when an entry is read, so everything is read before the lists
    // are compared.
    archive.readAll();
    QCOMPARE(names(archive), (QStringList{QStringLiteral("before.txt"), QStringLiteral("after.txt")}));
    QCOMPARE(archive.rejections().size(), 1);
    QCOMPARE(archive.rejections().first().reason, reason);
    QCOMPARE(archive.rejections().first().name, QString::fromLatin1(bad.name));
}

// A skin reads what its document names: what it never asks for is never inflated, so that an
// archive that claims gigabytes costs nothing for them, and damage there goes unnoticed.
void tst_ZipArchive::entriesAreReadWhenAskedFor()
{
    RawEntry damaged = storedEntry("bomb.bin", "payload");
    damaged.crc ^= 1;
    // The four bytes are no deflate stream of the claimed length. The claim is exactly the cap and
    // not above it, so the entry is still listed after open() and fails with SizeMismatch once it
    // is asked for.
    RawEntry claimsMuch = storedEntry("claims.bin", "tiny");
    claimsMuch.method = 8;
    claimsMuch.uncompressedSize = quint32(ReceivedArchiveEntryBounds.maxBytes);
    ZipReader archive(rawArchive({storedEntry("skin.xml", "<skin/>"), damaged, claimsMuch}));
    QVERIFY(archive.open());
    QCOMPARE(names(archive),
             (QStringList{QStringLiteral("skin.xml"), QStringLiteral("bomb.bin"), QStringLiteral("claims.bin")}));
    QCOMPARE(archive.fileData(QStringLiteral("skin.xml")), QByteArray("<skin/>"));
    QVERIFY(archive.rejections().isEmpty());
    // Reading skin.xml must not have touched its neighbour at index 1, whose checksum is wrong.
    QVERIFY(!archive.entries().at(1).isRead);
    // Asked for, the damage shows: the entry is left out and listed.
    QVERIFY(archive.fileData(QStringLiteral("bomb.bin")).isEmpty());
    QCOMPARE(names(archive), (QStringList{QStringLiteral("skin.xml"), QStringLiteral("claims.bin")}));
    QCOMPARE(archive.rejections().size(), 1);
    QCOMPARE(archive.rejections().first().reason, ZipReader::RejectReason::CrcMismatch);
    QVERIFY(archive.fileData(QStringLiteral("claims.bin")).isEmpty());
    // Rejections are appended in the order they are found, so the newest one is last.
    QCOMPARE(archive.rejections().last().reason, ZipReader::RejectReason::SizeMismatch);
}

// A reader asks for an entry within a size of its own: one whose header claims more is not
// inflated, and one read already that holds more is not handed out; both are left out.
void tst_ZipArchive::readerSetsTheSize()
{
    RawEntry claimsMuch = storedEntry("claims.svg", "tiny");
    claimsMuch.method = 8;
    claimsMuch.uncompressedSize = 100;
    ZipReader archive(rawArchive({storedEntry("fits.svg", "0123456789"), claimsMuch}));
    QVERIFY(archive.open());
    // The claim of 100 is one over the limit of 99, so the entry is refused as TooLarge before its
    // invalid stream could be reported as a SizeMismatch.
    QVERIFY(archive.fileData(QStringLiteral("claims.svg"), 99).isEmpty());
    QCOMPARE(archive.rejections().size(), 1);
    QCOMPARE(archive.rejections().first().reason, ZipReader::RejectReason::TooLarge);
    // The limit is inclusive: 10 bytes pass a limit of 10, and the same entry fails a limit of 9
    // below.
    QCOMPARE(archive.fileData(QStringLiteral("fits.svg"), 10), QByteArray("0123456789"));
    // Read already, it is measured as it is.
    QVERIFY(archive.fileData(QStringLiteral("fits.svg"), 9).isEmpty());
    QCOMPARE(names(archive), QStringList());
    QCOMPARE(archive.rejections().size(), 2);
}

void tst_ZipArchive::damagedEntryIsNotSavedBack()
{
    QTemporaryDir dir;
    RawEntry damaged = storedEntry("images/a.png", "real image bytes");
    damaged.crc ^= 0x80;
    ZipReader archive(rawArchive({storedEntry("skin.xml", "<skin/>"), damaged}));
    QVERIFY(archive.open());
    // Reading everything first removes the damaged entry from entries() and fills the data of the
    // rest, and the loop below copies both facts into the new archive.
    archive.readAll();
    ZipWriter written;
    for (const ZipReader::Entry &entry : archive.entries())
        QVERIFY(written.addEntry(entry.name, entry.data, QDateTime::currentDateTime()));
    QCOMPARE(written.save(dir.filePath(QStringLiteral("resaved.wzsk"))), 0);
    ZipReader reread(dir.filePath(QStringLiteral("resaved.wzsk")));
    QVERIFY(reread.open());
    QCOMPARE(names(reread), QStringList{QStringLiteral("skin.xml")});
    QCOMPARE(reread.indexOf(QStringLiteral("images/a.png")), -1);
}

// Cuts an archive at every length from 0 to its full size and reads each piece. The number of
// entries may only grow with the length, and every entry listed must have its complete data.
void tst_ZipArchive::everyTruncationStopsCleanly()
{
    ZipWriter source;
    source.addFile(repeatedLines(), QStringLiteral("a/skin.xml"));
    source.addFile("0123456789", QStringLiteral("b.bin"));
    const QByteArray full = source.bytes();
    const QHash<QString, QByteArray> data{{QStringLiteral("a/"), {}},
                                          {QStringLiteral("a/skin.xml"), repeatedLines()},
                                          {QStringLiteral("b.bin"), "0123456789"}};
    int previous = 0;
    for (qsizetype length = 0; length <= full.size(); ++length) {
        ZipReader archive(full.left(length));
        // Many of these pieces cannot open properly, so the result is not checked; what counts is
        // that reading ends and what it leaves in entries().
        archive.open();
        archive.readAll();
        // Entries appear in order as their bytes become complete, never damaged.
        QVERIFY(archive.entries().size() >= previous);
        previous = int(archive.entries().size());
        for (const ZipReader::Entry &e : archive.entries())
            QCOMPARE(e.data, data.value(e.name));
    }
    // The full archive must give all three entries, a/ included; without this a reader that never
    // lists anything would pass.
    QCOMPARE(previous, 3);
}

// Beyond 65,535 entries the archive takes the ZIP64 form, and reads back whole.
void tst_ZipArchive::moreEntriesThanTheClassicFormHolds()
{
    constexpr int count = 70000;
    ZipWriter written;
    // The names contain no folder, so no folder entries are added and the total stays exactly
    // 70,000.
    for (int i = 0; i < count; ++i)
        written.addFile(QByteArray::number(i), QStringLiteral("n%1.txt").arg(i));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("many.wzskc"));
    QCOMPARE(written.save(file), 0);
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    // The classic end record is the last 22 bytes, with the total count at offset 10. That field
    // has 16 bits, and 0xFFFF there sends a reader to the ZIP64 record.
    QCOMPARE(get16(bytes, bytes.size() - 22 + 10), 0xFFFF); // the count is in the ZIP64 record

    ZipReader read(file);
    QVERIFY(read.open());
    QVERIFY(read.rejections().isEmpty());
    QCOMPARE(read.entries().size(), count);
    QCOMPARE(read.fileData(QStringLiteral("n69999.txt")), QByteArray("69999"));
    if (haveTool("python3")) {
        int code = -1;
        const QString listed =
            runTool(QStringLiteral("python3"),
                    {QStringLiteral("-c"),
                     QStringLiteral("import sys, zipfile; print(len(zipfile.ZipFile(sys.argv[1]).namelist()))"), file},
                    {}, {}, &code);
        QCOMPARE(listed.trimmed(), QString::number(count));
    }
}

// save() returns 0 on success, 1 when the target cannot be created, as in a missing folder, and 2
// when writing fails part way.
void tst_ZipArchive::saveFailures()
{
    QTemporaryDir dir;
    ZipWriter archive;
    archive.addFile("data", QStringLiteral("skin.xml"));
    QCOMPARE(archive.save(dir.filePath(QStringLiteral("no/such/folder/x.wzsk"))), 1);
    QVERIFY(!archive.errorString().isEmpty());

    // A write that stops short reports 2 and leaves the previous file as it was.
    const QString file = dir.filePath(QStringLiteral("kept.wzsk"));
    ZipWriter small;
    small.addFile("data", QStringLiteral("skin.xml"));
    QCOMPARE(small.save(file), 0);
    QFile previous(file);
    QVERIFY(previous.open(QIODevice::ReadOnly));
    const QByteArray before = previous.readAll();
    previous.close();
    ZipWriter large;
    // Compression is off because 4,096 equal bytes would deflate to far less than the 1,024
    // allowed, and the save would then succeed.
    large.setCompression(ZipWriter::Compression::Store);
    large.addFile("data", QStringLiteral("skin.xml"));
    large.addFile(QByteArray(4096, 'x'), QStringLiteral("big.bin"));

    int result = -1;
    {
        const FileSizeLimit limit(1024); // files may not grow beyond this: writes fail past it
        // If the limit were not in force the save would go through, so this is checked first to
        // tell a failed setup from a failed test.
        QVERIFY(limit.active());
        result = large.save(file);
    }
    QCOMPARE(result, 2);
    QVERIFY(!large.errorString().isEmpty());
    // The file is opened anew by its path, so this reads whatever stands under that name after the
    // failed save.
    QVERIFY(previous.open(QIODevice::ReadOnly));
    QCOMPARE(previous.readAll(), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("kept.wzsk")}); // no temporary left
}

// The tests need an event-driven core application but no GUI, so they also run without a display.
// The moc output is included below because the Q_OBJECT class is declared in a source file instead
// of a header.
QTEST_GUILESS_MAIN(tst_ZipArchive)
#include "tst_ziparchive.moc"

/*
 * Exercises a TIFF/EXIF directory reader and in-place writer against small blocks assembled in
 * memory. A test describes directories as lists of entries, lets the builder turn them into bytes,
 * and parses those bytes through a ParsedBlock. Pointers between directories are given as indexes
 * into the list handed to build(). Setter tests then parse the changed bytes a second time, so
 * that they check what reached the block and not what the first parser still holds in memory.
 * Block size is a recurring check, because values may be overwritten but the block must not grow.
 */
#include "image/formats/tiffblockbuilder.h"
#include "image/formats/wztiffifd.h"

#include <QBuffer>
#include <QtTest>

#include <cmath>

using Ifd = TiffBlockBuilder::Ifd;
using Rationals = QList<QPair<quint32, quint32>>;

// A directory parsed from bytes it shares with the test, read-write unless asked otherwise.
struct ParsedBlock
{
    // Members are initialised in declaration order, which matters here: the buffer takes the
    // address of data, and the directory takes the address of the buffer. Writes made through ifd
    // therefore show up in this object's data, while the caller's array keeps its old bytes
    // because QByteArray detaches on modification.
    explicit ParsedBlock(const QByteArray &bytes, QIODevice::OpenMode mode = QIODevice::ReadWrite)
        : data(bytes)
        , buffer(&data)
        , ifd(&buffer)
    {
        // The device has to be open before read() can fetch anything. Its result is kept instead
        // of asserted, since some tests expect it to fail.
        buffer.open(mode);
        readOk = ifd.read();
    }
    QByteArray data;
    QBuffer buffer;
    WzTiffIFD ifd;
    bool readOk = false;
};

// Qt Test runs the private slots as test functions. A slot with a matching _data slot runs once
// per row, and QFETCH picks up the row's columns by name and type.
class TestTiffIfd : public QObject
{
    Q_OBJECT

private slots:
    void entryLimits_data();
    void entryLimits();
    void rejectsBadHeader_data();
    void rejectsBadHeader();
    void readsTextsAndDefaults_data();
    void readsTextsAndDefaults();
    void gpsTimeStamp_data();
    void gpsTimeStamp();
    void gpsDate_data();
    void gpsDate();
    void gpsPosition_data();
    void gpsPosition();
    void setsLatitudeInPlace();
    void textsAreUtf8_data();
    void textsAreUtf8();
    void textSetterKeepsEntrySize();
    void dateSetterNeedsExactLength();
    void altitudeCanBeClearedAndRestored();
    void makerNote_data();
    void makerNote();
    void refusesToWriteReadOnlyDevice();
    void hostileOffsetsStayInsideBlock();
    void truncatedBlocksFailCleanly();
    void thumbnailIsPatchedInPlace();
    void rationalsDiffer_data();
    void rationalsDiffer();
};

// Pins both sides of two limits. 1000 entries are read but 1001 lose the whole directory, while a
// value count of 100000 drops just that entry, so the one before it still counts.
void TestTiffIfd::entryLimits_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<quint32>("lastCount");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<int>("expectedEntries");

    QTest::newRow("1000 entries") << 1000 << 1u << true << 1000;
    QTest::newRow("1001 entries") << 1001 << 1u << false << 0;
    QTest::newRow("count 99999") << 2 << 99999u << true << 2;
    QTest::newRow("count 100000") << 2 << 100000u << false << 1;
}

void TestTiffIfd::entryLimits()
{
    QFETCH(int, entries);
    QFETCH(quint32, lastCount);
    QFETCH(bool, complete);
    QFETCH(int, expectedEntries);

    TiffBlockBuilder b;
    Ifd ifd;
    // Fills all places but the last with tags from 1000 upwards. For 1000 entries these are 1000
    // to 1998, which stay below the final tag 9999.
    for (int i = 0; i < entries - 1; ++i)
        ifd.entries << b.shortValue(quint16(1000 + i), 7);
    ifd.entries << b.raw(9999, 1, lastCount, b.u32(0)); // offset 0: points at the header
    QByteArray block = b.build({ifd});
    // The last directory must not end the device, or the next offset counts as missing.
    block += QByteArray(16, '\0');

    // A message announced with ignoreMessage must really appear, or the test fails, so it is
    // announced only for the row that exceeds the limit.
    if (entries > 1000)
        QTest::ignoreMessage(QtDebugMsg, "EXIF IFD Entries: RLY? 1001");
    ParsedBlock parsed(block, QIODevice::ReadOnly);
    // Even the directory with too many entries counts as read successfully; it is merely left
    // empty.
    QVERIFY(parsed.readOk);
    QCOMPARE(parsed.ifd.entryCount(), expectedEntries);
    QCOMPARE(parsed.ifd.entry(9999) != nullptr, complete);
}

void TestTiffIfd::rejectsBadHeader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one byte") << QByteArray("I");
    // The explicit length is needed because the bytes contain NULs, at which the plain constructor
    // would stop.
    QTest::newRow("wrong order mark") << QByteArray("IM*\0\x08\0\0\0", 8);
    QTest::newRow("not 42") << QByteArray("II+\0\x08\0\0\0", 8);
    // The bytes 00 2a are 42 in big-endian order, but after the mark II they read as 0x2a00, which
    // is 10752.
    QTest::newRow("big endian 42 read as little") << QByteArray("II\0*\x08\0\0\0", 8);
}

void TestTiffIfd::rejectsBadHeader()
{
    QFETCH(QByteArray, bytes);
    ParsedBlock parsed(bytes, QIODevice::ReadOnly);
    QVERIFY(!parsed.readOk);
    QCOMPARE(parsed.ifd.entryCount(), 0);
}

void TestTiffIfd::readsTextsAndDefaults_data()
{
    QTest::addColumn<bool>("littleEndian");
    QTest::newRow("II") << true;
    QTest::newRow("MM") << false;
}

void TestTiffIfd::readsTextsAndDefaults()
{
    QFETCH(bool, littleEndian);
    TiffBlockBuilder b(littleEndian);
    Ifd ifd;
    ifd.entries << b.ascii(269, "A") << b.ascii(271, "  Maker  ") << b.ascii(33432, "(c) \xe9t\xe9")
                << b.ascii(315, "Zo\xc3\xab") << b.ascii(36867, "2021:07:14 10:20:30") << b.ascii(36868, "garbage")
                << b.rationals(318, {{313, 1000}, {329, 1000}});
    ParsedBlock parsed(b.build({ifd}));
    QVERIFY(parsed.readOk);
    const WzTiffIFD &d = parsed.ifd;

    QCOMPARE(d.entry(269)->data.size(), 4); // a 2-byte text lives in the value field
    QCOMPARE(d.stringValue(269), QStringLiteral("A"));
    QCOMPARE(d.make(), QStringLiteral("Maker"));
    QCOMPARE(d.copyright(), QStringLiteral("(c) \u00e9t\u00e9")); // Latin-1 of older files
    QCOMPARE(d.artist(), QStringLiteral("Zo\u00eb"));
    QCOMPARE(d.dateTimeOriginal(), QDateTime(QDate(2021, 7, 14), QTime(10, 20, 30)));
    QVERIFY(!d.dateTimeDigitized().isValid());
    QCOMPARE(d.whitePoint(), (QList<WzRational>{{313, 1000}, {329, 1000}}));
    // From here on the tags are absent from the block, which pins the fallback of each getter: -1
    // for the orientation, 0 for the colour space, and empty or null results for the rest.
    QCOMPARE(d.orientation(), -1);
    QCOMPARE(d.colorSpace(), 0);
    QVERIFY(d.stringValue(270).isEmpty());
    QVERIFY(d.exifIfd().isNull());
    QVERIFY(d.nextIfd().isNull());
    QVERIFY(d.thumbnailData().isNull());
}

void TestTiffIfd::gpsTimeStamp_data()
{
    QTest::addColumn<Rationals>("stamp");
    QTest::addColumn<int>("msecs");
    // 12 h give 43200000 ms, 30 min give 1800000 and 1550/100 s give 15500, together 45015500. In
    // the next row the zero denominator makes the minutes count as nothing, leaving 43215500.
    QTest::newRow("12:30:15.5") << Rationals{{12, 1}, {30, 1}, {1550, 100}} << 45015500;
    QTest::newRow("zero minute denominator") << Rationals{{12, 1}, {30, 0}, {1550, 100}} << 43215500;
    QTest::newRow("only two values") << Rationals{{12, 1}, {30, 1}} << -1;
}

void TestTiffIfd::gpsTimeStamp()
{
    QFETCH(Rationals, stamp);
    QFETCH(int, msecs);
    TiffBlockBuilder b;
    Ifd ifd;
    ifd.entries << b.rationals(7, stamp);
    ParsedBlock parsed(b.build({ifd}));
    // Announced after parsing, so the message has to come from timeOfDay() itself, which reports a
    // stamp without three values as -1.
    if (msecs < 0)
        QTest::ignoreMessage(QtDebugMsg, "Exif: Invalid format");
    QCOMPARE(parsed.ifd.entry(7)->timeOfDay(), msecs);
}

void TestTiffIfd::gpsDate_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("withNul");
    QTest::addColumn<QDate>("date");
    QTest::newRow("terminated") << QByteArray("2013:05:04") << true << QDate(2013, 5, 4);
    // A year stored as 0013 is expected to come back as 2013, whether the text fills 10 bytes or
    // has a NUL as its 11th.
    QTest::newRow("century lost") << QByteArray("0013:05:04") << false << QDate(2013, 5, 4);
    QTest::newRow("century lost, terminated") << QByteArray("0013:05:04") << true << QDate(2013, 5, 4);
    QTest::newRow("not a date") << QByteArray("yesterday") << true << QDate();
}

void TestTiffIfd::gpsDate()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, withNul);
    QFETCH(QDate, date);
    TiffBlockBuilder b;
    Ifd ifd;
    ifd.entries << b.rationals(7, {{1, 1}, {2, 1}, {3, 1}})
                << (withNul ? b.ascii(29, stored) : b.asciiNoNul(29, stored));
    ParsedBlock parsed(b.build({ifd}));
    const QDateTime result = parsed.ifd.gpsDateTime();
    if (!date.isValid()) {
        QVERIFY(!result.isValid());
        return;
    }
    QCOMPARE(result, QDateTime(date, QTime(1, 2, 3), Qt::UTC));
    // Comparing two QDateTime values compares moments in time, so a local time for the same moment
    // would pass the check above. The time spec needs its own check.
    QCOMPARE(result.timeSpec(), Qt::UTC);
}

void TestTiffIfd::gpsPosition_data()
{
    QTest::addColumn<QByteArray>("latRef");
    QTest::addColumn<bool>("withAltitude");
    QTest::addColumn<quint8>("altitudeRef");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("altitude");
    // 47 degrees and 30 minutes make 47.5, and the reference S turns that negative. The altitude
    // is 2500/10 = 250, negated when its reference byte is 1. Without an altitude entry the getter
    // answers -1000000.
    QTest::newRow("north, below sea") << QByteArray("N") << true << quint8(1) << 47.5 << -250.0;
    QTest::newRow("south, above sea") << QByteArray("S") << true << quint8(0) << -47.5 << 250.0;
    QTest::newRow("no altitude") << QByteArray("N") << false << quint8(0) << 47.5 << -1000000.0;
}

void TestTiffIfd::gpsPosition()
{
    QFETCH(QByteArray, latRef);
    QFETCH(bool, withAltitude);
    QFETCH(quint8, altitudeRef);
    QFETCH(double, latitude);
    QFETCH(double, altitude);
    TiffBlockBuilder b(false);
    Ifd ifd;
    ifd.entries << b.ascii(1, latRef) << b.rationals(2, {{47, 1}, {30, 1}, {0, 100}});
    if (withAltitude)
        ifd.entries << b.byteValue(5, altitudeRef) << b.rationals(6, {{2500, 10}});
    ParsedBlock parsed(b.build({ifd}));
    QCOMPARE(parsed.ifd.gpsLatitude(), latitude);
    // The block holds no longitude tags, so this is the default.
    QCOMPARE(parsed.ifd.gpsLongitude(), 0.0);
    QCOMPARE(parsed.ifd.gpsAltitude(), altitude);
}

void TestTiffIfd::setsLatitudeInPlace()
{
    TiffBlockBuilder b;
    Ifd ifd;
    ifd.entries << b.ascii(1, "N") << b.rationals(2, {{1, 1}, {2, 1}, {3, 1}});
    ParsedBlock parsed(b.build({ifd}));
    const qsizetype size = parsed.data.size();
    // The sign goes into the reference text and the magnitude into three rationals: 47/1, 30/1 and
    // 0/100. Both entries already exist with the right size, so the block keeps its length.
    parsed.ifd.setGpsLatitude(-47.5);
    QCOMPARE(parsed.data.size(), size);

    ParsedBlock reread(parsed.data);
    QCOMPARE(reread.ifd.entry(2)->rationals(), (QList<WzRational>{{47, 1}, {30, 1}, {0, 100}}));
    QCOMPARE(reread.ifd.stringValue(1), QStringLiteral("S"));
    QCOMPARE(reread.ifd.gpsLatitude(), -47.5);
}

void TestTiffIfd::textsAreUtf8_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("fits") << QByteArray("placeholder text") << QStringLiteral("Zo\u00eb \u6f22")
                          << QStringLiteral("Zo\u00eb \u6f22");
    // 8 bytes of room: "Zo\u00eb " takes 5, the next character 3 more than fit.
    QTest::newRow("cut between characters")
        << QByteArray("12345678") << QStringLiteral("Zo\u00eb \u6f22\u6f22") << QStringLiteral("Zo\u00eb \u6f22");
    // There is room for 7 bytes but the text takes 8, so the last three-byte character must go as
    // a whole instead of leaving a broken sequence. The space before it is then at the end and is
    // missing from the text read back.
    QTest::newRow("cut inside a character")
        << QByteArray("1234567") << QStringLiteral("Zo\u00eb \u6f22") << QStringLiteral("Zo\u00eb");
}

// Writes a text over a stored one of a given length and reads it back from the changed bytes. The
// stored text sets the room available, and its terminating NUL is not part of that room.
void TestTiffIfd::textsAreUtf8()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, written);
    TiffBlockBuilder b;
    Ifd ifd;
    ifd.entries << b.ascii(315, stored);
    ParsedBlock parsed(b.build({ifd}));
    parsed.ifd.setArtist(written);
    ParsedBlock reread(parsed.data);
    QTEST(reread.ifd.artist(), "readBack");
}

// An entry's count is fixed by the text it was built with. "Anna" and its NUL make 5 bytes, so a
// longer name is cut to "Bart" plus NUL, and a shorter description leaves the count of 19 as it
// was.
void TestTiffIfd::textSetterKeepsEntrySize()
{
    TiffBlockBuilder b;
    Ifd ifd;
    ifd.entries << b.ascii(315, "Anna") << b.ascii(270, "a long description");
    ParsedBlock parsed(b.build({ifd}));
    const qsizetype size = parsed.data.size();
    parsed.ifd.setArtist(QStringLiteral("Bartholomew"));
    parsed.ifd.setImageDescription(QStringLiteral("  short  "));

    QCOMPARE(parsed.data.size(), size);
    ParsedBlock reread(parsed.data);
    QCOMPARE(reread.ifd.entry(315)->count, 5u);
    QCOMPARE(reread.ifd.entry(315)->data, QByteArray("Bart\0", 5));
    QCOMPARE(reread.ifd.imageDescription(), QStringLiteral("short"));
    QCOMPARE(reread.ifd.entry(270)->count, 19u);
}

void TestTiffIfd::dateSetterNeedsExactLength()
{
    TiffBlockBuilder b;
    Ifd ifd;
    // The first text has 19 characters plus NUL, exactly what a full date and time needs. The
    // second lacks the seconds, so setting it must leave every byte unchanged.
    ifd.entries << b.ascii(36867, "2001:01:01 00:00:00") << b.ascii(36868, "2001:01:01 00:00");
    ParsedBlock parsed(b.build({ifd}));
    const QByteArray before = parsed.data;
    const QDateTime when(QDate(2022, 2, 3), QTime(4, 5, 6));
    parsed.ifd.setDateTimeDigitized(when);
    QCOMPARE(parsed.data, before);
    parsed.ifd.setDateTimeOriginal(when);

    ParsedBlock reread(parsed.data);
    QCOMPARE(reread.ifd.dateTimeOriginal(), when);
    QCOMPARE(reread.ifd.entry(36867)->data.back(), '\0');
}

// Clearing makes both the altitude and its reference invisible to a new parse, yet the object that
// cleared them can bring them back. That is why the restoring call goes through parsed and not
// through a fresh reader.
void TestTiffIfd::altitudeCanBeClearedAndRestored()
{
    TiffBlockBuilder b;
    Ifd ifd;
    ifd.entries << b.byteValue(5, 1) << b.rationals(6, {{2500, 10}});
    ParsedBlock parsed(b.build({ifd}));
    parsed.ifd.clearGpsAltitude();
    {
        ParsedBlock cleared(parsed.data);
        QVERIFY(!cleared.ifd.entry(6));
        QVERIFY(!cleared.ifd.entry(5));
        QCOMPARE(cleared.ifd.gpsAltitude(), -1000000.0);
    }
    parsed.ifd.setGpsAltitude(120);
    ParsedBlock restored(parsed.data);
    // The setter writes hundredths, so 120 becomes 12000/100. The reference, 1 at the start, must
    // become 0, or the altitude would read as -120.
    QCOMPARE(restored.ifd.entry(6)->rational(), WzRational(12000, 100));
    QCOMPARE(restored.ifd.entry(5)->intValue(), 0u);
    QCOMPARE(restored.ifd.gpsAltitude(), 120.0);
}

void TestTiffIfd::makerNote_data()
{
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<bool>("opens");
    // The note opens when a name is followed by two NULs and one more byte. The other rows break
    // this by starting with a NUL or by having a single one after the name.
    QTest::newRow("vendor name") << QByteArray("ABC\0\0X", 6) << true;
    QTest::newRow("starts with NUL") << QByteArray("\0BC\0\0X", 6) << false;
    QTest::newRow("one NUL only") << QByteArray("ABC\0XY", 6) << false;
}

void TestTiffIfd::makerNote()
{
    QFETCH(QByteArray, prefix);
    QFETCH(bool, opens);
    TiffBlockBuilder b;
    // The maker note's data is the last out-of-line value of the EXIF directory, so the maker
    // directory that follows it starts right behind the prefix.
    Ifd main, exif, maker, makerSub;
    main.entries << b.pointer(34665, 1);
    // The count of 48 is larger than the 6 prefix bytes, so the note's data runs on into the
    // directories placed behind it.
    exif.entries << b.raw(37500, 7, 48, prefix);
    maker.entries << b.pointer(16385, 3);
    // The builder takes unsigned terms, so -25 is passed as its 32-bit pattern 4294967271. The
    // reader must return it as a signed -25.
    makerSub.entries << b.rationals(3, {{15, 10}, {-25 & 0xffffffffu, 10}}) << b.rationals(4, {{900, 10}});
    ParsedBlock parsed(b.build({main, exif, maker, makerSub}));

    const auto exifIfd = parsed.ifd.exifIfd();
    QVERIFY(exifIfd);
    const auto note = exifIfd->makerNoteIfd();
    QCOMPARE(bool(note), opens);
    if (!opens)
        return;
    const auto sub = note->makerSubIfd();
    QVERIFY(sub);
    QCOMPARE(sub->poseHeading(), 90.0);
    QCOMPARE(sub->poseAngles(), (QList<WzRational>{{15, 10}, {-25, 10}}));
}

void TestTiffIfd::refusesToWriteReadOnlyDevice()
{
    TiffBlockBuilder b;
    Ifd ifd;
    ifd.entries << b.ascii(315, "Anna") << b.byteValue(5, 0) << b.rationals(6, {{1, 1}});
    ParsedBlock parsed(b.build({ifd}), QIODevice::ReadOnly);
    const QByteArray before = parsed.data;
    QTest::ignoreMessage(QtDebugMsg, "Can not write EXIF data");
    parsed.ifd.setArtist(QStringLiteral("Zoe"));
    // Each announcement covers one message. Clearing the altitude touches two entries, the
    // altitude and its reference, and so is refused twice.
    QTest::ignoreMessage(QtDebugMsg, "Can not write EXIF data");
    QTest::ignoreMessage(QtDebugMsg, "Can not write EXIF data");
    parsed.ifd.clearGpsAltitude();
    QCOMPARE(parsed.data, before);
}

void TestTiffIfd::hostileOffsetsStayInsideBlock()
{
    TiffBlockBuilder b;
    Ifd ifd;
    // Values whose offsets lie far outside the block, and a size that overflows 32 bits.
    ifd.entries << b.raw(315, 2, 40, b.u32(0x7ffffff0)) << b.pointer(34665, 0) << b.raw(513, 4, 1, b.u32(0xfffffff0))
                << b.longValue(514, 5000) << b.raw(318, 5, 0x20000001, b.u32(8));
    QByteArray block = b.build({ifd});
    ParsedBlock parsed(block);
    const qsizetype size = parsed.data.size();
    parsed.ifd.setArtist(QStringLiteral("somebody"));
    parsed.ifd.setThumbnailData(QByteArray(100, 'x'));
    QVERIFY(parsed.ifd.thumbnailData().isEmpty());
    QVERIFY(parsed.ifd.artist().isEmpty());
    // A QBuffer open for writing grows when written past its end, so an unchanged size shows that
    // neither setter wrote out there.
    QCOMPARE(parsed.data.size(), size);

    // A directory pointing at itself is read once per request, never followed on its own.
    block = b.build({Ifd{{b.pointer(34665, 0)}, 0}});
    ParsedBlock loop(block);
    QVERIFY(loop.ifd.exifIfd());
    QVERIFY(loop.ifd.nextIfd());
}

// Cuts the block at each possible length, from nothing to complete, and runs getters and setters
// on what is left. The values don't matter here; what counts is that no QBuffer warning appears
// and that no write lengthens the block.
void TestTiffIfd::truncatedBlocksFailCleanly()
{
    TiffBlockBuilder b;
    Ifd main, gps;
    main.entries << b.ascii(270, "description text") << b.pointer(34853, 1);
    gps.entries << b.ascii(1, "N") << b.rationals(2, {{1, 1}, {2, 1}, {3, 1}})
                << b.rationals(7, {{1, 1}, {2, 1}, {3, 1}}) << b.ascii(29, "2020:01:01");
    const QByteArray block = b.build({main, gps});
    QTest::failOnWarning(QRegularExpression(QStringLiteral("QBuffer")));
    for (qsizetype length = 0; length <= block.size(); ++length) {
        ParsedBlock parsed(block.left(length));
        const auto gpsIfd = parsed.ifd.gpsIfd();
        // Many cuts leave no GPS directory to open, in which case the pointer is null.
        if (gpsIfd) {
            gpsIfd->gpsLatitude();
            gpsIfd->gpsDateTime();
            gpsIfd->setGpsLatitude(10);
        }
        parsed.ifd.setImageDescription(QStringLiteral("another"));
        QCOMPARE(parsed.data.size(), length);
    }
}

void TestTiffIfd::thumbnailIsPatchedInPlace()
{
    TiffBlockBuilder b;
    const QByteArray thumbnail("\xff\xd8thumbnail-bytes\xff\xd9");
    Ifd main, ifd1;
    main.next = 1;
    main.entries << b.ascii(270, "x");
    ifd1.entries << b.longValue(513, 0) << b.longValue(514, quint32(thumbnail.size()));
    QByteArray block = b.build({main, ifd1});
    // The thumbnail will start where the built block ends, which is known only after building.
    // Hence tag 513 is first built with 0 and patched afterwards.
    const quint32 thumbnailOffset = quint32(block.size());
    block += thumbnail;
    // Point tag 513 at the bytes appended behind the directories.
    ParsedBlock located(block);
    const auto locatedNext = located.ifd.nextIfd();
    WzTiffIFDEntry *offsetEntry = locatedNext->entry(513);
    QVERIFY(offsetEntry);
    // A TIFF entry is 12 bytes: tag 2, type 2, count 4, then the 4-byte value field, which
    // therefore starts at 8. The patch goes into the test's own block, so it has to be parsed
    // again below.
    block.replace(offsetEntry->entryPosition + 8, 4, b.u32(thumbnailOffset));

    ParsedBlock parsed(block);
    const auto next = parsed.ifd.nextIfd();
    QVERIFY(next);
    QCOMPARE(next->thumbnailData(), thumbnail);
    next->setThumbnailData("short");
    // The stored length stays 19, so shorter data is filled up with NULs and no old bytes remain
    // behind it.
    QCOMPARE(next->thumbnailData(), QByteArray("short").leftJustified(thumbnail.size(), '\0'));
    QCOMPARE(parsed.data.size(), block.size());
}

void TestTiffIfd::rationalsDiffer_data()
{
    QTest::addColumn<WzRational>("a");
    QTest::addColumn<WzRational>("b");
    QTest::addColumn<bool>("differ");
    QTest::newRow("same value, other terms") << WzRational(313, 1000) << WzRational(626, 2000) << false;
    QTest::newRow("different values") << WzRational(64, 100) << WzRational(33, 100) << true;
    QTest::newRow("negative numerator") << WzRational(-2, 4) << WzRational(-1, 2) << false;
    // Multiplying crosswise would call these equal, as 2*0 and 1*0 are both 0. The same goes for
    // 0/4 and 0/2 in the next row, so terms containing a zero must be compared as they stand.
    QTest::newRow("zero denominators kept") << WzRational(2, 0) << WzRational(1, 0) << true;
    QTest::newRow("zero numerators kept") << WzRational(0, 4) << WzRational(0, 2) << true;
}

void TestTiffIfd::rationalsDiffer()
{
    QFETCH(WzRational, a);
    QFETCH(WzRational, b);
    QFETCH(bool, differ);
    // The leading :: is required, because the test slot of the same name hides the free function
    // inside this class.
    QCOMPARE(::rationalsDiffer(a, b), differ);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestTiffIfd)
#include "tst_tiffifd.moc"

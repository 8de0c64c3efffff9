/*
 * Checks how EXIF data becomes an image's metadata and how changed metadata gets back into EXIF
 * bytes. exifBlock() builds a small TIFF structure, setExifData() parses it, and the tests compare
 * the fields with the numbers put in. Export goes through exifDataForWrite(), which patches values
 * into a copy of the stored block without changing its size; its result is parsed by a second
 * image to see what a reader would find. Import depends on QSettings, which is state shared by the
 * whole process, so init() has to clear it before each test.
 */
#include "image/formats/formatfixtures.h"
#include "image/formats/tiffblockbuilder.h"
#include "image/formats/wztiffifd.h"
#include "image/wzimage.h"

#include <QBuffer>
#include <QSettings>
#include <QtTest>

#include <cmath>

using Ifd = TiffBlockBuilder::Ifd;
using Rationals = QList<QPair<quint32, quint32>>;

namespace {

// The tests fill this with plain braces, so the order of the members is part of its use:
// reference, altitude, angles, thumbnail.
struct ExifOptions
{
    // With 1 the altitude counts as below sea level: 5000 is then read as -5000.
    quint8 altitudeRef = 0;
    // Numerator and denominator: 25000 / 100 is read as 250.0.
    Rationals altitude{{25000, 100}};
    // The pairs are unsigned, so -5 is stored as its 32-bit pattern 4294967291. Import has to take
    // the numerator as signed to get -5.0 back.
    Rationals makerAngles{{-5 & 0xffffffffu, 1}, {10, 1}}; // roll, pitch
    // When empty, IFD1 is still written, but with offset and length 0.
    QByteArray thumbnail;
};

// IFD0 with texts, the EXIF directory with a maker note holding the camera pose, GPS, and an
// IFD1 with a JPEG thumbnail stored behind the directories.
QByteArray exifBlock(const ExifOptions &options = {})
{
    TiffBlockBuilder b;
    Ifd main, exif, maker, pose, gps, ifd1;
    // Directories refer to each other by their index in the list passed to build(): 0 main, 1
    // exif, 2 maker, 3 pose, 4 gps, 5 ifd1. Changing that order means changing this number and the
    // pointer() entries too.
    main.next = 5;
    // The lengths of these texts matter, since export has only the stored room: "Old title" leaves
    // 9 characters for a new title. The blanks around the description are there to be trimmed.
    main.entries << b.ascii(269, "Old title") << b.ascii(270, " A description ") << b.ascii(271, "Maker")
                 << b.ascii(305, "Software of old times") << b.ascii(306, "2020:01:02 03:04:05") << b.ascii(315, "Anna")
                 << b.ascii(33432, "(c) Anna") << b.pointer(34665, 1) << b.pointer(34853, 4);
    // "not a date" is too short to hold a date of 19 characters, so import and export both have to
    // use entry 36868. Width and height are stored as 1, which lets the export test see them
    // replaced.
    exif.entries << b.ascii(36867, "not a date") << b.ascii(36868, "2019:05:06 07:08:09") << b.longValue(40962, 1)
                 << b.longValue(40963, 1) << b.raw(37500, 7, 48, QByteArray("ABC\0\0X", 6));
    maker.entries << b.pointer(16385, 3);
    // The heading is 450 / 10 = 45.0.
    pose.entries << b.rationals(3, options.makerAngles) << b.rationals(4, {{450, 10}});
    // Degrees, minutes and seconds: 10 + 30/60 with "S" becomes -10.5, and 20 with "E" stays 20.0.
    gps.entries << b.ascii(1, "S") << b.rationals(2, {{10, 1}, {30, 1}, {0, 1}}) << b.ascii(3, "E")
                << b.rationals(4, {{20, 1}, {0, 1}, {0, 1}}) << b.byteValue(5, options.altitudeRef)
                << b.rationals(6, options.altitude);
    // The offset is a placeholder, because the thumbnail's place is known only after the
    // directories have been laid out.
    ifd1.entries << b.longValue(513, 0) << b.longValue(514, quint32(options.thumbnail.size()));
    QList<Ifd> ifds{main, exif, maker, pose, gps, ifd1};
    QByteArray block = b.build(ifds);
    if (!options.thumbnail.isEmpty()) {
        // Point IFD1 at the thumbnail appended to the block.
        const quint32 at = quint32(block.size());
        block += options.thumbnail;
        // Two bytes of entry count precede the first entry, which is 513. Within the entry, tag,
        // type and count take 2 + 2 + 4 bytes, so the value to replace starts at byte 8.
        const quint32 entry513 = b.ifdOffset(ifds, 5) + 2;
        block.replace(entry513 + 8, 4, b.u32(at));
    }
    return block;
}

// The colors jump from pixel to pixel, so the JPEG compresses poorly. The thumbnail test relies on
// that: it needs at least 6000 bytes from a 128 x 128 picture.
QByteArray smallJpeg(int size, int quality)
{
    QImage picture(size, size, QImage::Format_RGB32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            picture.setPixel(x, y, qRgb(x * 37 % 256, y * 91 % 256, (x * y) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG", quality);
    return bytes;
}

} // namespace

class TestImageMetadata : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void importsExif();
    void importObeysSettings_data();
    void importObeysSettings();
    void altitudeAndAngleLimits_data();
    void altitudeAndAngleLimits();
    void damagedExifChangesNothing();
    void exportPatchesInPlace();
    void exportReplacesThumbnail_data();
    void exportReplacesThumbnail();
    void copiesMetadata();
};

// QtTest calls this before every test function and every data row. Without it, a setting switched
// off by one row of importObeysSettings() would still be off in the next.
void TestImageMetadata::init()
{
    QSettings().clear();
}

void TestImageMetadata::importsExif()
{
    WzImage image;
    image.setExifData(exifBlock({0, {{25000, 100}}, {{-5 & 0xffffffffu, 1}, {10, 1}}, smallJpeg(16, 80)}));
    const WzImageMetadata &meta = *image.metadata();
    QVERIFY(meta.mainIfd && meta.exifIfd && meta.gpsIfd);
    QCOMPARE(meta.title, QStringLiteral("Old title"));
    QCOMPARE(meta.description, QStringLiteral("A description"));
    QCOMPARE(meta.exifDescription, QStringLiteral("A description"));
    QCOMPARE(meta.camera, QStringLiteral("Maker"));
    QCOMPARE(meta.author, QStringLiteral("Anna"));
    QCOMPARE(meta.copyright, QStringLiteral("(c) Anna"));
    // The two times come from different entries: creationTime is the text of 306 as it stands,
    // dateTime the parsed text of 36868, because 36867 holds no date.
    QCOMPARE(meta.creationTime, QStringLiteral("2020:01:02 03:04:05"));
    QCOMPARE(meta.dateTime, QDateTime(QDate(2019, 5, 6), QTime(7, 8, 9)));
    QCOMPARE(meta.latitude, -10.5);
    QCOMPARE(meta.longitude, 20.0);
    QCOMPARE(meta.altitude, 250.0);
    QCOMPARE(meta.heading, 45.0);
    QCOMPARE(meta.roll, -5.0);
    QCOMPARE(meta.pitch, 10.0);
    // The size shows that the offset patched into IFD1 led to the appended JPEG.
    QCOMPARE(image.preview().size(), QSize(16, 16));
}

void TestImageMetadata::importObeysSettings_data()
{
    QTest::addColumn<QString>("setting");
    QTest::newRow("title") << "readtitle";
    QTest::newRow("description") << "readdescription";
    QTest::newRow("artist") << "readartist";
    QTest::newRow("copyright") << "readcopyright";
    QTest::newRow("date and time") << "readdatetime";
    QTest::newRow("gps") << "readgps";
}

// Each row switches one setting off and then checks all fields. A field must be empty exactly when
// its own setting is off, so a switch that affects a neighbor's field fails as well.
void TestImageMetadata::importObeysSettings()
{
    QFETCH(QString, setting);
    QSettings().setValue(QStringLiteral("wzimage/exif/") + setting, false);
    WzImage image;
    image.setExifData(exifBlock());
    const WzImageMetadata &meta = *image.metadata();
    QCOMPARE(meta.title.isEmpty(), setting == QLatin1String("readtitle"));
    QCOMPARE(meta.description.isEmpty(), setting == QLatin1String("readdescription"));
    QCOMPARE(meta.author.isEmpty(), setting == QLatin1String("readartist"));
    QCOMPARE(meta.copyright.isEmpty(), setting == QLatin1String("readcopyright"));
    QCOMPARE(meta.creationTime.isEmpty(), setting == QLatin1String("readdatetime"));
    QCOMPARE(meta.dateTime.isValid(), setting != QLatin1String("readdatetime"));
    // Both parts of the position have to be missing together. With the setting on, the latitude is
    // -10.5 and the comparison is false.
    QCOMPARE(meta.latitude == 0 && meta.altitude == WzImageMetadata::NoAltitude, setting == QLatin1String("readgps"));
    // The EXIF description is always known, whatever the settings say.
    QCOMPARE(meta.exifDescription, QStringLiteral("A description"));
}

void TestImageMetadata::altitudeAndAngleLimits_data()
{
    QTest::addColumn<quint8>("altitudeRef");
    QTest::addColumn<quint32>("altitude");
    QTest::addColumn<quint32>("roll");
    QTest::addColumn<double>("expectedAltitude");
    QTest::addColumn<double>("expectedRoll");
    // With reference 1 these mean -20000 and -5000: the first is dropped and leaves NoAltitude,
    // the second is kept. The roll of 400 in the last row is dropped too and stays at 0, while its
    // altitude is still read.
    QTest::newRow("deep below sea is ignored") << quint8(1) << 20000u << 5u << WzImageMetadata::NoAltitude << 5.0;
    QTest::newRow("below sea") << quint8(1) << 5000u << 5u << -5000.0 << 5.0;
    QTest::newRow("roll of 400 ignored") << quint8(0) << 5u << 400u << 5.0 << 0.0;
}

void TestImageMetadata::altitudeAndAngleLimits()
{
    QFETCH(quint8, altitudeRef);
    QFETCH(quint32, altitude);
    QFETCH(quint32, roll);
    QFETCH(double, expectedAltitude);
    QFETCH(double, expectedRoll);
    WzImage image;
    image.setExifData(exifBlock({altitudeRef, {{altitude, 1}}, {{roll, 1}, {1, 1}}, {}}));
    QCOMPARE(image.metadata()->altitude, expectedAltitude);
    QCOMPARE(image.metadata()->roll, expectedRoll);
}

void TestImageMetadata::damagedExifChangesNothing()
{
    WzImage image;
    image.metadata()->title = QStringLiteral("kept");
    const QByteArray good = exifBlock({0, {{25000, 100}}, {{1, 1}, {1, 1}}, smallJpeg(16, 80)});
    // Overwrites the byte order mark, so nothing behind it can be parsed. The title set before
    // must survive, and the bytes must come back from the export unchanged.
    image.setExifData(QByteArray("XX") + good.mid(2));
    QCOMPARE(image.metadata()->title, QStringLiteral("kept"));
    QVERIFY(!image.metadata()->mainIfd);
    QCOMPARE(image.exifDataForWrite(), QByteArray("XX") + good.mid(2));
    // Every cut and scribbled variant imports and exports without harm.
    for (const QByteArray &bytes : damagedVariants(good)) {
        WzImage other(8, 8, 1, WzRgbaF{0, 0, 0, 1});
        other.setExifData(bytes);
        // Only the size is compared, because export may still patch those entries of a damaged
        // block that remain readable.
        QCOMPARE(other.exifDataForWrite().size(), bytes.size());
    }
}

void TestImageMetadata::exportPatchesInPlace()
{
    WzImage image(300, 200, 1, WzRgbaF{0, 0, 0, 1});
    image.setExifData(exifBlock());
    WzImageMetadata &meta = *image.metadata();
    meta.title = QStringLiteral("A much longer title than before");
    meta.author = QStringLiteral("Bo");
    meta.latitude = 47.5;
    meta.longitude = -8.25;
    meta.altitude = WzImageMetadata::NoAltitude;
    meta.heading = 90;
    meta.roll = 2;
    meta.pitch = -3;
    meta.dateTime = QDateTime(QDate(2022, 2, 3), QTime(4, 5, 6));
    // Kept to show that exporting works on a copy: the image's own block must be the same
    // afterwards.
    const QByteArray before = meta.exifData;
    const QByteArray written = image.exifDataForWrite();
    QCOMPARE(written.size(), before.size());
    QCOMPARE(meta.exifData, before);

    WzImage reread;
    reread.setExifData(written);
    const WzImageMetadata &back = *reread.metadata();
    QCOMPARE(back.title, QStringLiteral("A much lo")); // cut to the stored entry's length
    // "Bo" is shorter than the stored "Anna", so the rest of the entry has to be cleared, or
    // "Bona" would be read back.
    QCOMPARE(back.author, QStringLiteral("Bo"));
    // The block started at south and east. Both signs change here, so the reference letters must
    // be rewritten along with the numbers.
    QCOMPARE(back.latitude, 47.5);
    QCOMPARE(back.longitude, -8.25);
    // Removing a value has to reach the block too; otherwise the old 250 would return on the next
    // import.
    QCOMPARE(back.altitude, WzImageMetadata::NoAltitude);
    QCOMPARE(back.heading, 90.0);
    QCOMPARE(back.roll, 2.0);
    QCOMPARE(back.pitch, -3.0);
    // Only the digitized date has the room for a date; the other entry stays as it was.
    QCOMPARE(back.exifIfd->stringValue(36867), QStringLiteral("not a date"));
    QCOMPARE(back.dateTime, meta.dateTime);
    // The dimensions come from the image itself, 300 x 200, not from the metadata.
    QCOMPARE(back.exifIfd->entry(40962)->intValue(), 300u);
    QCOMPARE(back.exifIfd->entry(40963)->intValue(), 200u);
    QVERIFY(back.mainIfd->stringValue(305).startsWith(QCoreApplication::applicationName()));
}

void TestImageMetadata::exportReplacesThumbnail_data()
{
    QTest::addColumn<int>("oldLength");
    QTest::addColumn<bool>("fits");
    // The length of the old thumbnail is all the room there is: 6000 bytes take a new JPEG, 40
    // bytes cannot.
    QTest::newRow("room for a new one") << 6000 << true;
    QTest::newRow("nothing fits") << 40 << false;
}

void TestImageMetadata::exportReplacesThumbnail()
{
    QFETCH(int, oldLength);
    QFETCH(bool, fits);
    WzImageSPtr image = makePatternImage(320, 160, 1);
    QByteArray oldThumbnail = smallJpeg(128, 95);
    // left() would quietly return less than asked for, and the row would then test another size
    // than it names.
    QVERIFY(oldThumbnail.size() >= oldLength);
    oldThumbnail = oldThumbnail.left(oldLength);
    image->setExifData(exifBlock({0, {{1, 1}}, {{1, 1}, {1, 1}}, oldThumbnail}));
    const QByteArray written = image->exifDataForWrite();
    QCOMPARE(written.size(), image->metadata()->exifData.size());
    // exifBlock() appends the thumbnail last and export keeps the size, so the final bytes are the
    // thumbnail's slot.
    const QByteArray thumbnail = written.right(oldLength);
    if (!fits) {
        // A picture that no longer matches must not stay behind, so the slot is filled with zeros.
        QCOMPARE(thumbnail, QByteArray(oldLength, '\0'));
        return;
    }
    QVERIFY(thumbnail != oldThumbnail);
    QImage decoded;
    QVERIFY(decoded.loadFromData(thumbnail));
    // Half of 320 x 160: the new thumbnail keeps the proportions of the image and not those of the
    // old square one.
    QCOMPARE(decoded.size(), QSize(160, 80));
}

// assignFrom() takes over title, position and XMP, but not the camera or the parsed directories,
// which describe the source's own EXIF block.
void TestImageMetadata::copiesMetadata()
{
    WzImageMetadata source;
    source.title = QStringLiteral("t");
    source.camera = QStringLiteral("not copied");
    source.altitude = 12;
    source.xmpData = "<x/>";
    source.mainIfd = WzTiffIFD::readFromBytes(exifBlock());
    WzImageMetadata copy;
    copy.assignFrom(source);
    QCOMPARE(copy.title, source.title);
    QCOMPARE(copy.altitude, 12.0);
    QCOMPARE(copy.xmpData, source.xmpData);
    QVERIFY(copy.camera.isEmpty());
    QVERIFY(!copy.mainIfd);
}

QTEST_GUILESS_MAIN(TestImageMetadata)
#include "tst_imagemetadata.moc"

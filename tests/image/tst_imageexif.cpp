/*
 * Checks how a WzImage uses its EXIF data: when assignAdobeRgbProfile attaches the Adobe RGB
 * profile, and what orientation() returns. TiffBuilder collects tags and writes them out as TIFF
 * bytes, attachExif parses these with WzTiffIFD and hangs the directories on the image's metadata,
 * and the tests then query the image. The tag values thus pass through the real parser.
 */
#include "image/formats/wztiffifd.h"
#include "image/wzcolormanagement.h"
#include "image/wzimage.h"
#include "image/wzimagemetadata.h"

#include <QtEndian>
#include <QTest>

namespace {

using Rationals = QList<WzRational>;

// A little-endian TIFF directory with the tags these tests need, and an EXIF sub-directory
// holding ColorSpace when colorSpace is not 0.
class TiffBuilder
{
public:
    void addShort(int tag, int value) { m_entries.append({tag, 3, 1, le16(value)}); }
    void addRationals(int tag, const Rationals &values)
    {
        QByteArray data;
        for (const WzRational &r : values)
            data += le32(r.first) + le32(r.second);
        // Type 5 is a rational of two 32-bit numbers; the count is the number of rationals, not of
        // bytes.
        m_entries.append({tag, 5, int(values.size()), data});
    }

    QByteArray build(int colorSpace) const
    {
        // Works on a copy, so the builder's own list stays in the order of the add calls.
        QList<Entry> entries = m_entries;
        if (colorSpace)
            entries.append({34665, 4, 1, QByteArray()}); // offset patched below
        // TIFF requires the entries of a directory in ascending tag order.
        std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.tag < b.tag; });
        const int ifdSize = 2 + 12 * int(entries.size()) + 4;
        const int exifOffset = 8 + ifdSize;
        const int exifSize = colorSpace ? 2 + 12 + 4 : 0;
        // The layout is header, main directory, optional EXIF directory, then long values. With
        // three rational tags and a colour space there are 4 entries: the main directory takes 2 +
        // 48 + 4 = 54 bytes, EXIF starts at 62 and takes 18, and the first long value lands at 80.
        int dataOffset = exifOffset + exifSize;
        QByteArray head = QByteArray("II") + le16(42) + le32(8) + le16(int(entries.size()));
        QByteArray data;
        for (const Entry &e : entries) {
            head += le16(e.tag) + le16(e.type) + le32(e.count);
            if (e.tag == 34665) {
                head += le32(exifOffset);
            } else if (e.data.size() <= 4) {
                // Values of up to four bytes sit in the entry itself, padded at the end; longer
                // ones are replaced by their offset.
                head += e.data + QByteArray(4 - e.data.size(), '\0');
            } else {
                head += le32(dataOffset + int(data.size()));
                data += e.data;
            }
        }
        // A next-directory offset of 0 ends the chain.
        head += le32(0);
        // These 18 bytes must match exifSize, or each offset to a long value would be wrong.
        if (colorSpace)
            head += le16(1) + le16(40961) + le16(3) + le32(1) + le16(colorSpace) + le16(0) + le32(0);
        return head + data;
    }

private:
    struct Entry
    {
        int tag;
        int type;
        int count;
        QByteArray data;
    };

    static QByteArray le16(int v)
    {
        QByteArray b(2, '\0');
        qToLittleEndian(quint16(v), b.data());
        return b;
    }
    static QByteArray le32(int v)
    {
        QByteArray b(4, '\0');
        qToLittleEndian(quint32(v), b.data());
        return b;
    }

    QList<Entry> m_entries;
};

const Rationals kWhite{{313, 1000}, {329, 1000}};
// Pairs of x and y for red, green and blue; the green point (0.21, 0.71) is what sets Adobe RGB
// apart from sRGB.
const Rationals kPrimaries{{64, 100}, {33, 100}, {21, 100}, {71, 100}, {15, 100}, {6, 100}};
const Rationals kCoefficients{{299, 1000}, {587, 1000}, {114, 1000}};

void attachExif(WzImage &image, const QByteArray &tiff)
{
    const QSharedPointer<WzTiffIFD> main = WzTiffIFD::readFromBytes(tiff);
    QVERIFY(main);
    image.metadata()->mainIfd = main;
    image.metadata()->exifIfd = main->exifIfd();
}

} // namespace

class TestImageExif : public QObject
{
    Q_OBJECT

private slots:
    void adobeRgbAssignment_data();
    void adobeRgbAssignment();
    void orientation_data();
    void orientation();
};

void TestImageExif::adobeRgbAssignment_data()
{
    QTest::addColumn<int>("colorSpace");
    QTest::addColumn<Rationals>("white");
    QTest::addColumn<Rationals>("primaries");
    QTest::addColumn<bool>("assigned");

    QTest::newRow("uncalibrated Adobe RGB") << 65535 << kWhite << kPrimaries << true;
    // 626 / 2000 equals 313 / 1000, so the fractions must be compared by value, not by their
    // parts.
    QTest::newRow("equal in lowest terms") << 65535 << Rationals{{626, 2000}, {329, 1000}} << kPrimaries << true;
    QTest::newRow("declared sRGB") << 1 << kWhite << kPrimaries << false;
    QTest::newRow("no EXIF sub-directory") << 0 << kWhite << kPrimaries << false;
    // 0.3127 is close to 0.313 but does not count as equal.
    QTest::newRow("other white point") << 65535 << Rationals{{3127, 10000}, {329, 1000}} << kPrimaries << false;
    QTest::newRow("too few primaries") << 65535 << kWhite << kPrimaries.mid(0, 5) << false;
}

void TestImageExif::adobeRgbAssignment()
{
    QFETCH(int, colorSpace);
    QFETCH(Rationals, white);
    QFETCH(Rationals, primaries);
    QFETCH(bool, assigned);

    TiffBuilder tiff;
    tiff.addRationals(318, white);
    tiff.addRationals(319, primaries);
    tiff.addRationals(529, kCoefficients);
    WzImage image;
    attachExif(image, tiff.build(colorSpace));
    // The message is expected only where a profile is assigned.
    if (assigned)
        QTest::ignoreMessage(QtDebugMsg, "Assigning Adobe RGB profile");
    image.assignAdobeRgbProfile();
    QCOMPARE(image.iccProfile(), assigned ? adobeRgbProfile() : QByteArray());
}

void TestImageExif::orientation_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("expected");

    QTest::newRow("rotated") << 6 << 6;
    // A directory without the tag gives -1, while an image with no EXIF gives 0, so callers can
    // tell the two apart.
    QTest::newRow("no orientation tag") << 0 << -1;
    QTest::newRow("no EXIF at all") << -1 << 0;
}

void TestImageExif::orientation()
{
    QFETCH(int, tag);
    QFETCH(int, expected);

    WzImage image;
    if (tag >= 0) {
        TiffBuilder tiff;
        if (tag > 0)
            tiff.addShort(274, tag);
        // Keeps the directory from being empty in the row that adds no orientation tag.
        tiff.addRationals(318, kWhite);
        attachExif(image, tiff.build(0));
    }
    QCOMPARE(image.orientation(), expected);
}

QTEST_GUILESS_MAIN(TestImageExif)
#include "tst_imageexif.moc"

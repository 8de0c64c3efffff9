// A picture is known by the bytes that decode to its pixels: the same image saved with other tags,
// or with bytes appended after its end, has the same picture digest and says what else differs;
// another pixel gives another picture; a file cut short has no picture at all.
#include "formatfixtures.h"

#include "image/formats/wzpicturedigest.h"
#include "image/wzimage.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

QByteArray xmpPacket(const QString &artist)
{
    return QStringLiteral("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                          "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                          "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:creator>%1</dc:creator>"
                          "</rdf:Description></rdf:RDF></x:xmpmeta>")
        .arg(artist)
        .toUtf8();
}

// The PNG file with a text chunk after its header, as a tagging tool adds one.
QByteArray withTextChunk(const QByteArray &png, const QByteArray &text)
{
    const QByteArray type("tEXt");
    quint32 crc = 0xffffffffu;
    for (const char c : type + text) {
        crc ^= uchar(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    QByteArray chunk(4, '\0');
    qToBigEndian(quint32(text.size()), chunk.data());
    chunk += type + text;
    QByteArray check(4, '\0');
    qToBigEndian(~crc, check.data());
    // After the signature (8 bytes) and the header chunk (25 bytes).
    return png.left(33) + chunk + check + png.mid(33);
}

WzPictureDigest digestOf(const QByteArray &bytes, const QString &suffix)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return WzPictureDigest::of(buffer, suffix);
}

} // namespace

class TestPictureDigest : public QObject
{
    Q_OBJECT

private slots:
    void aPictureIsItsImageData_data();
    void aPictureIsItsImageData();

private:
    // The bytes of the pattern image saved as suffix, tagged by artist, with one pixel changed
    // when asked.
    QByteArray saved(const QString &suffix, const QString &artist, bool otherPixel);

    QTemporaryDir m_dir;
};

QByteArray TestPictureDigest::saved(const QString &suffix, const QString &artist, bool otherPixel)
{
    const WzImageSPtr image = makePatternImage(37, 23, 1);
    if (otherPixel)
        image->setPixel(5, 7, 1.0f, 0.0f, 0.0f, 1.0f);
    if (!artist.isEmpty())
        image->setXmpData(xmpPacket(artist));
    const QString path = m_dir.filePath(QStringLiteral("picture.") + suffix);
    if (!image->save(path, WzProgressSPtr()))
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestPictureDigest::aPictureIsItsImageData_data()
{
    QTest::addColumn<QString>("suffix");
    // Whether the format tells its tags and the bytes after its end apart from the picture.
    QTest::addColumn<bool>("toldApart");
    QTest::newRow("JPEG") << "jpg" << true;
    QTest::newRow("PNG") << "png" << true;
    QTest::newRow("TIFF") << "tif" << false;
    QTest::newRow("Photoshop") << "psd" << true;
    QTest::newRow("Photoshop big") << "psb" << true;
    QTest::newRow("KRO") << "kro" << true;
}

void TestPictureDigest::aPictureIsItsImageData()
{
    QFETCH(QString, suffix);
    QFETCH(bool, toldApart);
    const QByteArray plain = saved(suffix, QString(), false);
    const QByteArray artist("A photographer with a long name");
    // The PNG writer keeps no tags: added as a tool adds them.
    const QByteArray tagged = suffix == QLatin1String("png") ? withTextChunk(plain, QByteArray("Author\0", 7) + artist)
                                                             : saved(suffix, QString::fromLatin1(artist), false);
    const QByteArray other = saved(suffix, QString(), true);
    QVERIFY(!plain.isEmpty() && !tagged.isEmpty() && !other.isEmpty());
    const WzPictureDigest first = digestOf(plain, suffix);
    QVERIFY(!first.picture.isEmpty());

    // Tagged: the same picture; told apart where the format has its own place for tags.
    const WzPictureDigest retagged = digestOf(tagged, suffix);
    QCOMPARE(retagged.picture, first.picture);
    if (suffix != QLatin1String("kro")) {
        QVERIFY(tagged != plain);
        QCOMPARE(retagged.sameSurroundings(first), false);
    }
    QCOMPARE(retagged.trailing, first.trailing);

    // Bytes after the end: the same picture with the same tags.
    const WzPictureDigest appended = digestOf(plain + QByteArray("appended by a tool"), suffix);
    QCOMPARE(appended.picture, first.picture);
    QCOMPARE(appended.tags, first.tags);
    if (toldApart) {
        QVERIFY(appended.trailing != first.trailing);
        QVERIFY(first.sameSurroundings(digestOf(plain, suffix)));
    }

    // Another pixel: another picture.
    QVERIFY(digestOf(other, suffix).picture != first.picture);
    // Cut short: no picture at all.
    QCOMPARE(digestOf(plain.left(plain.size() * 3 / 4), suffix).picture, QByteArray());
}

QTEST_MAIN(TestPictureDigest)
#include "tst_picturedigest.moc"

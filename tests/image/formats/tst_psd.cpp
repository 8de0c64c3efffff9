/*
 * Checks the PSD and PSB reader and writer against hand-built files whose samples are known.
 * makePsd() turns a PsdSpec and a sample function into file bytes, and readPsd() passes them from
 * memory through WzImageReaderWriterPsb. The table-driven slots take their rows from the _data
 * function of the same name. The writer is reached through WzImage::save() and checked by loading
 * the file again and by looking at its bytes.
 */
#include "formatfixtures.h"
#include "pixelcompare.h"

#include "image/formats/wzimagereaderwriterpsb.h"
#include "image/wzimage.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <functional>

namespace {

// Stores the low bytes of value with the highest first: 0x1234 in 2 bytes gives 12 34. Higher bits
// that do not fit are dropped, and a width of 0 gives an empty array.
QByteArray bigEndian(quint64 value, int bytes)
{
    QByteArray out(bytes, '\0');
    for (int i = bytes - 1; i >= 0; --i, value >>= 8)
        out[i] = char(value & 0xff);
    return out;
}

// PackBits with literal runs only: valid, and larger than the row itself.
QByteArray packLiterals(const QByteArray &row)
{
    QByteArray out;
    for (qsizetype i = 0; i < row.size(); i += 128) {
        const QByteArray piece = row.mid(i, 128);
        // A PackBits header of 0 to 127 announces one literal byte more than its value. Pieces of
        // at most 128 bytes keep it in that range: a 600-byte row becomes four pieces of 128 and
        // one of 88, 605 bytes in total.
        out += char(piece.size() - 1);
        out += piece;
    }
    return out;
}

// The tables fill this by position, so the order of the fields matters: PsdSpec{1, 4} is a version
// 1 file with four channels and defaults for the rest. Version 2 is PSB, mode 1 greyscale and mode
// 3 RGB. Without a composite the file ends right after its compression field.
struct PsdSpec
{
    int version = 1;
    int channels = 3;
    int width = 3;
    int height = 2;
    int bits = 8;
    int mode = 3;
    int compression = 0;
    bool composite = true;
};

using SampleFn = std::function<quint32(int x, int y, int channel)>;

// A Photoshop file of the given layout whose sample values come from sample().
QByteArray makePsd(const PsdSpec &spec, const SampleFn &sample)
{
    QByteArray file("8BPS");
    file += bigEndian(spec.version, 2) + QByteArray(6, '\0') + bigEndian(spec.channels, 2) + bigEndian(spec.height, 4)
            + bigEndian(spec.width, 4) + bigEndian(spec.bits, 2) + bigEndian(spec.mode, 2);
    // Three empty sections: colour mode data, image resources, and layers with masks. The length
    // of the last takes 8 bytes in a PSB and 4 in a PSD.
    file += bigEndian(0, 4) + bigEndian(0, 4) + bigEndian(0, spec.version == 2 ? 8 : 4);
    file += bigEndian(spec.compression, 2);
    if (!spec.composite)
        return file;
    // A one-bit spec gets 0 here and so has empty rows; its file is there to be refused.
    const int bytes = spec.bits / 8;
    QList<QByteArray> rows;
    for (int c = 0; c < spec.channels; ++c) {
        for (int y = 0; y < spec.height; ++y) {
            QByteArray row;
            for (int x = 0; x < spec.width; ++x)
                row += bigEndian(sample(x, y, c), bytes);
            rows << row;
        }
    }
    // The packed sizes of the rows of all channels stand in one table ahead of the data, so the
    // two parts are collected separately. An entry takes 4 bytes in a PSB and 2 in a PSD.
    if (spec.compression == 1) {
        QByteArray counts;
        QByteArray data;
        for (const QByteArray &row : rows) {
            const QByteArray packed = packLiterals(row);
            counts += bigEndian(quint64(packed.size()), spec.version == 2 ? 4 : 2);
            data += packed;
        }
        return file + counts + data;
    }
    for (const QByteArray &row : rows)
        file += row;
    return file;
}

quint32 pattern(int x, int y, int c)
{
    return quint32((x * 40 + y * 70 + c * 20) & 255);
}

bool readPsd(WzImage &image, const QByteArray &bytes, int version, QString *error = nullptr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    WzImageReaderWriterPsb reader(&image, version);
    const bool read = reader.read(&buffer, {});
    if (error)
        *error = reader.errorString();
    return read;
}

} // namespace

Q_DECLARE_METATYPE(PsdSpec)

class TestPsd : public QObject
{
    Q_OBJECT

private slots:
    void unpackBits_data();
    void unpackBits();
    void readsComposite_data();
    void readsComposite();
    void refusesWhatItCannotRead_data();
    void refusesWhatItCannotRead();
    void sixteenBitRle();
    void roundTrip_data();
    void roundTrip();
    void writtenLayout();
    void damagedFiles();
};

void TestPsd::unpackBits_data()
{
    QTest::addColumn<QByteArray>("packed");
    QTest::addColumn<int>("room");
    QTest::addColumn<QByteArray>("unpacked");
    // 02 copies the next three bytes, fd (-3) repeats 44 four times and 80 does nothing: 3 + 4 = 7
    // bytes.
    QTest::newRow("literal, run, no-op") << QByteArray::fromHex("02414243fd4480") << 16
                                         << QByteArray::fromHex("41424344444444");
    QTest::newRow("run cut at the end of room")
        << QByteArray::fromHex("814a") << 5 << QByteArray::fromHex("4a4a4a4a4a");
    QTest::newRow("literal longer than the input")
        << QByteArray::fromHex("054142") << 16 << QByteArray::fromHex("4142");
    QTest::newRow("run without its byte") << QByteArray::fromHex("0041fe") << 16 << QByteArray::fromHex("41");
}

void TestPsd::unpackBits()
{
    QFETCH(QByteArray, packed);
    QFETCH(int, room);
    QFETCH(QByteArray, unpacked);
    // The four bytes behind room are guards: they must still be 77 after the call.
    QByteArray out(room + 4, '\x77');
    // The leading :: reaches the free function, which the slot of the same name hides here.
    const int produced = ::unpackBits(reinterpret_cast<const uchar *>(packed.constData()), int(packed.size()),
                                      reinterpret_cast<uchar *>(out.data()), room);
    QCOMPARE(out.left(produced), unpacked);
    QCOMPARE(out.mid(room), QByteArray(4, '\x77'));
}

void TestPsd::readsComposite_data()
{
    QTest::addColumn<PsdSpec>("spec");
    QTest::addColumn<QList<int>>("samples");
    QTest::addColumn<QList<int>>("pixel");
    // Pixel (1, 0) of each file.
    QTest::newRow("rgb") << PsdSpec{} << QList<int>{40, 60, 80} << QList<int>{40, 60, 80, 255};
    QTest::newRow("rgb rle") << PsdSpec{1, 3, 3, 2, 8, 3, 1} << QList<int>{40, 60, 80} << QList<int>{40, 60, 80, 255};
    QTest::newRow("psb rle") << PsdSpec{2, 3, 3, 2, 8, 3, 1} << QList<int>{40, 60, 80} << QList<int>{40, 60, 80, 255};
    // The stored colours are blended with white. For green, 191 - (255 - 128) = 64, and 64 * 255 /
    // 128 is 127.5, expected as 127; in the same way 255 stays 255 and 127 becomes 0.
    QTest::newRow("white matte taken out")
        << PsdSpec{1, 4} << QList<int>{255, 191, 127, 128} << QList<int>{255, 127, 0, 128};
    QTest::newRow("greyscale") << PsdSpec{1, 1, 3, 2, 8, 1} << QList<int>{90} << QList<int>{90, 90, 90, 255};
    QTest::newRow("greyscale with alpha")
        << PsdSpec{1, 2, 3, 2, 8, 1, 1} << QList<int>{255, 0} << QList<int>{255, 255, 255, 0};
}

void TestPsd::readsComposite()
{
    QFETCH(PsdSpec, spec);
    QFETCH(QList<int>, samples);
    QFETCH(QList<int>, pixel);
    // The row's samples go to pixel (1, 0) and pattern() fills the others, so samples needs one
    // entry per channel.
    const QByteArray file =
        makePsd(spec, [&](int x, int y, int c) { return x == 1 && y == 0 ? quint32(samples[c]) : pattern(x, y, c); });
    WzImage image;
    QVERIFY(readPsd(image, file, spec.version));
    QCOMPARE(image.size(), QSize(spec.width, spec.height));
    const uchar *p = image.pixel(1, 0, false);
    QCOMPARE((QList<int>{p[0], p[1], p[2], p[3]}), pixel);
}

void TestPsd::refusesWhatItCannotRead_data()
{
    QTest::addColumn<PsdSpec>("spec");
    QTest::addColumn<QString>("message");
    QTest::newRow("cmyk") << PsdSpec{1, 4, 3, 2, 8, 4} << "colour mode 4";
    QTest::newRow("lab") << PsdSpec{1, 3, 3, 2, 8, 9} << "colour mode 9";
    QTest::newRow("zip compression") << PsdSpec{1, 3, 3, 2, 8, 3, 2} << "compression 2";
    QTest::newRow("zip with prediction") << PsdSpec{1, 3, 3, 2, 8, 3, 3} << "compression 3";
    QTest::newRow("one bit") << PsdSpec{1, 1, 3, 2, 1, 1} << "1 bits";
    QTest::newRow("no composite") << PsdSpec{1, 3, 3, 2, 8, 3, 0, false} << "Maximize Compatibility";
}

void TestPsd::refusesWhatItCannotRead()
{
    QFETCH(PsdSpec, spec);
    QFETCH(QString, message);
    WzImage image;
    QString error;
    QVERIFY(!readPsd(image, makePsd(spec, pattern), spec.version, &error));
    // The message must name the refused property, so a file refused for another reason does not
    // pass.
    QVERIFY2(error.contains(message), qPrintable(error));
}

void TestPsd::sixteenBitRle()
{
    // A row of 300 * 2 = 600 bytes needs several PackBits runs. The largest colour sample is 299 *
    // 211 + 2000 + 14 = 65103, so nothing wraps at 16 bits, and full alpha leaves no white to take
    // out.
    const PsdSpec spec{1, 4, 300, 3, 16, 3, 1};
    auto sample = [](int x, int y, int c) { return c == 3 ? 65535u : quint32(x * 211 + y * 1000 + c * 7); };
    WzImage image;
    QVERIFY(readPsd(image, makePsd(spec, sample), 1));
    QCOMPARE(image.depth(), 2);
    for (int y = 0; y < spec.height; ++y) {
        for (int x = 0; x < spec.width; ++x) {
            const auto *p = reinterpret_cast<const quint16 *>(image.pixel(x, y, false));
            for (int c = 0; c < 4; ++c)
                QCOMPARE(quint32(p[c]), sample(x, y, c));
        }
    }
}

void TestPsd::roundTrip_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<QString>("suffix");
    for (int depth : {1, 2, 4})
        for (const char *suffix : {"psd", "psb"})
            QTest::addRow("%s depth %d", suffix, depth) << depth << QString::fromLatin1(suffix);
}

void TestPsd::roundTrip()
{
    QFETCH(int, depth);
    QFETCH(QString, suffix);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("image.") + suffix);
    const WzImageSPtr original = makePatternImage(700, 530, depth);
    QVERIFY(original->save(file, nullptr));
    WzImage read;
    QVERIFY(read.load(file, nullptr));
    QCOMPARE(firstDifference(*original, read), QString());
}

void TestPsd::writtenLayout()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("layout.psb"));
    WzImage image(2, 1, 1, WzRgbaF{0.5f, 0.5f, 0.5f, 1.0f});
    image.setPixel(1, 0, 1.0f, 1.0f, 1.0f, 0.0f);
    QVERIFY(image.save(file, nullptr));
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    // The length is given because the expected bytes contain a zero, at which a plain C string
    // would end. Offsets 12 and 24 hold the channel count and the colour mode; three channels mean
    // that the alpha is not stored.
    QCOMPARE(bytes.left(6), QByteArray("8BPS\0\2", 6));
    QCOMPARE(qFromBigEndian<quint16>(bytes.constData() + 12), quint16(3));
    QCOMPARE(qFromBigEndian<quint16>(bytes.constData() + 24), quint16(3));
    // The planes end the file: R, G, B of two pixels after compression 0; the transparent one is black.
    QCOMPARE(bytes.right(8), QByteArray("\0\0\x80\0\x80\0\x80\0", 8));
}

void TestPsd::damagedFiles()
{
    const QByteArray good = makePsd(PsdSpec{2, 4, 40, 30, 16, 3, 1}, pattern);
    for (const QByteArray &damaged : damagedVariants(good)) {
        WzImage image;
        const bool read = readPsd(image, damaged, 2);
        // Shortened variants must be refused. For a variant of full length either result is
        // accepted, and the test is that the reader returns.
        if (damaged.size() < good.size())
            QVERIFY2(!read, qPrintable(QStringLiteral("cut at %1").arg(damaged.size())));
    }
}

QTEST_GUILESS_MAIN(TestPsd)
#include "tst_psd.moc"

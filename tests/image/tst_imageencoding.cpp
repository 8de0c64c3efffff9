/*
 * Runs the JPEG and PNG encoders through one test body: a null picture must give no bytes, and a
 * single pixel must decode to nearly its own colour.
 */
#include "image/formats/wzimageutilsencoding.h"

#include <QTest>

class TestImageEncoding : public QObject
{
    Q_OBJECT

private slots:
    void encoders_data();
    void encoders();
};

using Encoder = QByteArray (*)(const QImage &);
// Lets QVariant carry the function pointer, which addColumn and QFETCH need.
Q_DECLARE_METATYPE(Encoder)

static QByteArray jpegAt90(const QImage &picture)
{
    // Fixes the quality so that the function fits the one-argument Encoder type.
    return qImageToJpeg(picture, 90);
}

void TestImageEncoding::encoders_data()
{
    QTest::addColumn<Encoder>("encoder");
    QTest::addColumn<QByteArray>("format");

    QTest::newRow("jpeg") << Encoder(jpegAt90) << QByteArray("jpeg");
    QTest::newRow("png") << Encoder(qImageToPng) << QByteArray("png");
}

void TestImageEncoding::encoders()
{
    QFETCH(Encoder, encoder);
    QFETCH(QByteArray, format);

    QVERIFY(encoder(QImage()).isEmpty());

    QImage pixel(1, 1, QImage::Format_ARGB32);
    pixel.fill(qRgb(200, 100, 50));
    const QByteArray bytes = encoder(pixel);
    QVERIFY(!bytes.isEmpty());
    QImage decoded;
    QVERIFY(decoded.loadFromData(bytes, format.constData()));
    QCOMPARE(decoded.size(), QSize(1, 1));
    // JPEG is lossy, so a few levels of drift are allowed.
    QVERIFY(qAbs(qRed(decoded.pixel(0, 0)) - 200) <= 3);
    QVERIFY(qAbs(qBlue(decoded.pixel(0, 0)) - 50) <= 3);
}

QTEST_GUILESS_MAIN(TestImageEncoding)
#include "tst_imageencoding.moc"

/*
 * Pins down how WzImage stores, converts, copies and shares pixels at 8 bits, 16 bits and float
 * per component. Most tests write raw components with store() or read them with stored(), so that
 * a conversion is judged against memory and not against its own inverse. Tables named _data feed
 * the slot of the same name, one run per row. The later tests leave single pixels for regions,
 * whole rows, image creation and the pool of kept memory blocks, whose count is shared by the
 * whole process and must be 0 when largeBlocksReused() begins.
 */
#include "image/wzimage.h"
#include "image/wzimagememoryreuse.h"

#include <QTest>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using Components = QList<double>;

namespace {

// The four stored components of a pixel, whatever the depth.
Components stored(WzImage &image, int x, int y)
{
    // The depth is the number of bytes per component, so it also selects the type to read. A
    // double holds each of the three types exactly, which lets one list type serve every depth.
    const uchar *p = image.pixel(x, y, false);
    Components c;
    for (int i = 0; i < 4; ++i) {
        switch (image.depth()) {
        case 1:
            c << p[i];
            break;
        case 2:
            c << reinterpret_cast<const quint16 *>(p)[i];
            break;
        default:
            c << reinterpret_cast<const float *>(p)[i];
            break;
        }
    }
    return c;
}

void store(WzImage &image, int x, int y, const Components &c)
{
    // The counterpart of stored(): plain casts, with no rounding, scaling or clamping. The caller
    // has to pass four values that fit the depth, such as 0 to 255 for depth 1.
    uchar *p = image.pixel(x, y, true);
    for (int i = 0; i < 4; ++i) {
        switch (image.depth()) {
        case 1:
            p[i] = uchar(c[i]);
            break;
        case 2:
            reinterpret_cast<quint16 *>(p)[i] = quint16(c[i]);
            break;
        default:
            reinterpret_cast<float *>(p)[i] = float(c[i]);
            break;
        }
    }
}

Components components(WzRgbaF v)
{
    return {v.r, v.g, v.b, v.a};
}

// Fills each pixel with (x, y, x + y, 255) so that positions can be told apart.
WzImageSPtr numbered(int width, int height)
{
    // The coordinates go into 8-bit components, so x + y has to stay at or below 255. The largest
    // image made here, 10 x 3, reaches 11.
    auto image = WzImageSPtr::create(width, height, 1, WzRgbaF{});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            store(*image, x, y, {double(x), double(y), double(x + y), 255});
    return image;
}

} // namespace

class TestPixelConversions : public QObject
{
    Q_OBJECT
private slots:
    void directWrite_data();
    void directWrite();
    void directRead_data();
    void directRead();
    void linearWrite_data();
    void linearWrite();
    void linearRead_data();
    void linearRead();
    void outsideReadsZero();
    void toQImageAndPixelRgb_data();
    void toQImageAndPixelRgb();
    void setQImage_data();
    void setQImage();
    void fillTruncates_data();
    void fillTruncates();
    void histogramOfFloatAlpha();
    void blendKeepsAlpha();
    void copyWithFill();
    void paste_data();
    void paste();
    void copyFromAndRows();
    void rotated180();
    void rowConverters_data();
    void rowConverters();
    void rgbRoundTrip();
    void bigEndian();
    void createEdgeCases();
    void sharing();
    void largeBlocksReused_data();
    void largeBlocksReused();
    void metaImage();
};

void TestPixelConversions::directWrite_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<float>("value");
    QTest::addColumn<double>("expected");
    // Integer depths scale by 256 or 65536, round to nearest and then cap: 1.0 gives 256 and is
    // capped at 255, while 0.499 gives 127.744 and rounds to 128. Float keeps values above 1 but
    // still turns negative ones into 0.
    QTest::newRow("8: 1.0 caps at 255") << 1 << 1.0f << 255.0;
    QTest::newRow("8: 0.998 rounds to 255") << 1 << 0.998f << 255.0;
    QTest::newRow("8: 0.499 rounds to 128") << 1 << 0.499f << 128.0;
    QTest::newRow("8: 0.5 on a scale of 256") << 1 << 0.5f << 128.0;
    QTest::newRow("8: negative is 0") << 1 << -0.2f << 0.0;
    QTest::newRow("16: 1.0 caps at 65535") << 2 << 1.0f << 65535.0;
    QTest::newRow("16: 0.5 on a scale of 65536") << 2 << 0.5f << 32768.0;
    QTest::newRow("16: negative is 0") << 2 << -0.2f << 0.0;
    QTest::newRow("float: unchanged") << 4 << 1.5f << 1.5;
    QTest::newRow("float: negative is 0") << 4 << -0.2f << 0.0;
}

void TestPixelConversions::directWrite()
{
    QFETCH(int, depth);
    QFETCH(float, value);
    QFETCH(double, expected);
    WzImage image(1, 1, depth, WzRgbaF{});
    // Both ways of writing, four separate values and one packed colour, have to follow the same
    // conversion.
    image.setPixel(0, 0, value, value, value, value);
    QCOMPARE(stored(image, 0, 0), Components(4, expected));
    image.setPixelRgba(0, 0, {value, 0, 0, 0});
    QCOMPARE(stored(image, 0, 0).first(), expected);
}

void TestPixelConversions::directRead_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<double>("stored");
    QTest::addColumn<float>("expected");
    // Reading divides by 256 and not by 255, so a component written as 1.0 and capped at 255 comes
    // back as 0.99609375. Only powers of two are divisors here, which keeps the expected floats
    // exact.
    QTest::newRow("8: 255") << 1 << 255.0 << 0.99609375f;
    QTest::newRow("8: 128") << 1 << 128.0 << 0.5f;
    QTest::newRow("16: 65535") << 2 << 65535.0 << 65535.0f / 65536.0f;
    QTest::newRow("float") << 4 << 0.25 << 0.25f;
}

void TestPixelConversions::directRead()
{
    QFETCH(int, depth);
    // This name hides the helper stored() inside the function, so the pixel is set with store()
    // and read back through pixelF().
    QFETCH(double, stored);
    QFETCH(float, expected);
    WzImage image(1, 1, depth, WzRgbaF{});
    store(image, 0, 0, Components(4, stored));
    QCOMPARE(components(image.pixelF(0, 0)), Components(4, double(expected)));
}

void TestPixelConversions::linearWrite_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<float>("value");
    QTest::addColumn<double>("colour");
    QTest::addColumn<double>("alpha");
    // Colour is raised to 1/2.2 and scaled by 255, alpha is scaled by 256 without gamma. For 0.5
    // the colour is 0.7297 * 255 = 186.08, stored as 186, and alpha is 128.
    QTest::newRow("8: 0.5") << 1 << 0.5f << 186.0 << 128.0;
    QTest::newRow("8: 1.0") << 1 << 1.0f << 255.0 << 255.0;
    QTest::newRow("8: negative") << 1 << -1.0f << 0.0 << 0.0;
    // The scaled value is about 47823.51, close to a rounding step, so the expectation is
    // calculated in float like this and not typed in as a literal.
    QTest::newRow("16: 0.5") << 2 << 0.5f << double(std::floor(std::pow(0.5f, 0.45454544f) * 65535.0f + 0.5f))
                             << 32768.0;
    QTest::newRow("16: 1.0") << 2 << 1.0f << 65535.0 << 65535.0;
    // Float images hold linear light already, so no gamma is applied.
    QTest::newRow("float: as is") << 4 << 0.5f << 0.5 << 0.5;
}

void TestPixelConversions::linearWrite()
{
    QFETCH(int, depth);
    QFETCH(float, value);
    QFETCH(double, colour);
    QFETCH(double, alpha);
    WzImage image(1, 1, depth, WzRgbaF{});
    image.setPixelLinear(0, 0, value, value, value, value);
    QCOMPARE(stored(image, 0, 0), (Components{colour, colour, colour, alpha}));
}

void TestPixelConversions::linearRead_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<double>("stored");
    QTest::addColumn<float>("colour");
    QTest::addColumn<float>("alpha");
    // The reverse path mixes two divisors: colour is divided by 255 before the power of 2.2, alpha
    // by 256. A stored 255 therefore reads as exactly 1 in colour but as 0.996 in alpha.
    QTest::newRow("8: 186") << 1 << 186.0 << std::pow(float(186 / 255.0), 2.2f) << 186 / 256.0f;
    QTest::newRow("8: 255 is 1") << 1 << 255.0 << 1.0f << 255 / 256.0f;
    QTest::newRow("16: 32768") << 2 << 32768.0 << std::pow(float(32768 / 65535.0), 2.2f) << 0.5f;
    QTest::newRow("float") << 4 << 0.25 << 0.25f << 0.25f;
}

void TestPixelConversions::linearRead()
{
    QFETCH(int, depth);
    QFETCH(double, stored);
    QFETCH(float, colour);
    QFETCH(float, alpha);
    WzImage image(1, 1, depth, WzRgbaF{});
    store(image, 0, 0, Components(4, stored));
    const WzRgbaF v = image.pixelLinear(0, 0);
    QCOMPARE(components(v), (Components{colour, colour, colour, alpha}));
}

void TestPixelConversions::outsideReadsZero()
{
    // Filled with ones, so that a read which wrongly lands on a real pixel cannot pass for zero.
    // Valid positions are 0 and 1 on each axis; the four points lie one step beyond each side.
    WzImage image(2, 2, 1, WzRgbaF{1, 1, 1, 1});
    for (const QPoint p : {QPoint(-1, 0), QPoint(2, 0), QPoint(0, -1), QPoint(0, 2)}) {
        QCOMPARE(image.pixelF(p.x(), p.y()), WzRgbaF{});
        QCOMPARE(image.pixelLinear(p.x(), p.y()), WzRgbaF{});
    }
}

void TestPixelConversions::toQImageAndPixelRgb_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<Components>("pixel");
    QTest::addColumn<uint>("display");
    QTest::addColumn<uint>("rgb");
    QTest::newRow("8: stored bytes") << 1 << Components{10, 20, 30, 40} << qRgba(10, 20, 30, 40)
                                     << qRgba(10, 20, 30, 40);
    // The high byte is taken without rounding: 511 is 0x01ff and gives 1, 255 is 0x00ff and gives
    // 0.
    QTest::newRow("16: high bytes") << 2 << Components{65280, 511, 255, 65535} << qRgba(255, 1, 0, 255)
                                    << qRgba(255, 1, 0, 255);
    // The two conversions differ for float: toQImage() applies gamma, so 0.5 becomes 186, while
    // pixelRgb() scales directly and gives 128. Alpha is treated like colour in both.
    QTest::newRow("float: gamma for display, alpha too")
        << 4 << Components{1.0, 0.5, 0.0, 0.5} << qRgba(255, 186, 0, 186) << qRgba(255, 128, 0, 128);
    QTest::newRow("float: out of range clamps")
        << 4 << Components{2.0, -0.5, 0.0, 1.0} << qRgba(255, 0, 0, 255) << qRgba(255, 0, 0, 255);
}

void TestPixelConversions::toQImageAndPixelRgb()
{
    QFETCH(int, depth);
    QFETCH(Components, pixel);
    WzImage image(1, 1, depth, WzRgbaF{});
    store(image, 0, 0, pixel);
    const QImage picture = image.toQImage();
    QCOMPARE(picture.format(), QImage::Format_ARGB32);
    // QTEST compares with the named column of the current row, so these two columns are not
    // fetched above.
    QTEST(uint(picture.pixel(0, 0)), "display");
    QTEST(uint(image.pixelRgb(0, 0)), "rgb");
}

void TestPixelConversions::setQImage_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<uint>("rgba");
    QTest::addColumn<Components>("expected");
    QTest::addColumn<uint>("back");
    QTest::newRow("8") << 1 << qRgba(1, 2, 3, 4) << Components{1, 2, 3, 4} << qRgba(1, 2, 3, 4);
    // A byte becomes the high byte of the 16-bit value: 255 * 256 = 65280, with the low byte left
    // at 0. Going back takes the high byte again, so nothing is lost.
    QTest::newRow("16: white is 65280") << 2 << qRgba(255, 255, 255, 255) << Components(4, 65280)
                                        << qRgba(255, 255, 255, 255);
    // A float image does not return what was put in: 51 is stored as 0.2 without gamma, but
    // toQImage() applies gamma and gives 0.2^(1/2.2) * 255 = 122.7, shown as 123.
    QTest::newRow("float: bytes / 255 without gamma")
        << 4 << qRgba(255, 51, 0, 255) << Components{1.0, double(float(51 / 255.0)), 0.0, 1.0}
        << qRgba(255, 123, 0, 255);
}

void TestPixelConversions::setQImage()
{
    QFETCH(int, depth);
    QFETCH(uint, rgba);
    QImage picture(3, 2, QImage::Format_RGBA8888); // converted to ARGB32 on the way
    picture.fill(QColor::fromRgba(rgba));
    WzImage image;
    image.setQImage(picture, depth);
    QCOMPARE(image.size(), QSize(3, 2));
    QCOMPARE(image.state(), 0);
    QTEST(stored(image, 2, 1), "expected");
    QTEST(uint(image.toQImage().pixel(2, 1)), "back");
}

void TestPixelConversions::fillTruncates_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<float>("value");
    QTest::addColumn<double>("expected");
    // fill() cuts where setPixel() rounds: 0.499 * 256 = 127.744 becomes 127 here and 128 there.
    // The same colour can thus differ by one step between a filled and a drawn pixel.
    QTest::newRow("8: 0.499 truncates to 127") << 1 << 0.499f << 127.0;
    QTest::newRow("8: above 1 clamps") << 1 << 1.5f << 255.0;
    QTest::newRow("16: 0.5") << 2 << 0.5f << 32768.0;
    QTest::newRow("16: negative clamps") << 2 << -1.0f << 0.0;
    QTest::newRow("float: unclamped") << 4 << 1.5f << 1.5;
}

void TestPixelConversions::fillTruncates()
{
    QFETCH(int, depth);
    QFETCH(float, value);
    QFETCH(double, expected);
    WzImage image(3, 3, depth, WzRgbaF{});
    image.fill(WzRgbaF{value, value, value, value});
    QCOMPARE(stored(image, 2, 2), Components(4, expected));
}

void TestPixelConversions::histogramOfFloatAlpha()
{
    WzImage image(2, 1, 4, WzRgbaF{0, 1, 0, 0.5f});
    // Indexed by component and then by value. The array starts uninitialised, so histogram()
    // itself has to set the counts, including those that begin at zero.
    int counts[4][256];
    image.histogram(counts);
    // Float alpha is counted after gamma, so 0.5 falls into bin 186 for both pixels, as in
    // toQImage().
    QCOMPARE(counts[3][186], 2);
    QCOMPARE(counts[1][255], 2);
    QCOMPARE(counts[0][0], 2);
}

void TestPixelConversions::blendKeepsAlpha()
{
    WzImage image(1, 1, 1, WzRgbaF{0, 0, 0, 0.25f});
    // White at a strength of 0.5 over black gives 0.5, stored as 128. Alpha stays at the 0.25 *
    // 256 = 64 of the fill.
    image.blendPixel(0, 0, 1, 1, 1, 0.5f);
    QCOMPARE(stored(image, 0, 0), (Components{128, 128, 128, 64}));
}

void TestPixelConversions::copyWithFill()
{
    WzImageSPtr source = numbered(5, 5);
    source->setIccProfile("profile");
    // The region starts 10 pixels before the source on both axes, so source (0, 0) lands at (10,
    // 10) and the 5 x 5 pixels cover 10 to 14. The rest of the copy takes the fill colour.
    const WzImageSPtr copy = source->copy(-10, -10, 20, 20, WzRgbaF{1, 0, 0, 1});
    QCOMPARE(copy->size(), QSize(20, 20));
    QCOMPARE(copy->iccProfile(), QByteArray("profile"));
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            const bool inside = x >= 10 && x < 15 && y >= 10 && y < 15;
            const Components expected = inside ? Components{double(x - 10), double(y - 10), double(x + y - 20), 255}
                                               : Components{255, 0, 0, 255};
            QCOMPARE(stored(*copy, x, y), expected);
        }
    }

    // From inside the image: the source's pixels only.
    const WzImageSPtr inside = source->copy(1, 2, 4, 3, WzRgbaF{1, 0, 0, 1});
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x)
            QCOMPARE(stored(*inside, x, y), Components({double(x + 1), double(y + 2), double(x + y + 3), 255}));
    }
}

void TestPixelConversions::paste_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<bool>("rotate180");
    QTest::addColumn<bool>("mirror");
    // Destination column -> source column, for destination row 0 (-1: untouched).
    QTest::addColumn<QList<int>>("columns");
    QTest::addColumn<int>("sourceRowOfFirstRow");
    QTest::newRow("plain") << 0 << false << false << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1} << 0;
    // Clipping comes before mirroring. At x = -3 the source columns 0 to 2 are cut off, and the
    // remaining 3 to 9 are then reversed, giving 9 down to 3. Mirroring first would have left 6
    // down to 0.
    QTest::newRow("mirror at x = -3") << -3 << false << true << QList<int>{9, 8, 7, 6, 5, 4, 3, -1} << 0;
    // A half turn reverses columns and rows, and the mirror reverses the columns again. What
    // remains is a vertical flip: columns in order, row 0 taken from source row 2.
    QTest::newRow("rotate and mirror flip vertically")
        << 0 << true << true << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1} << 2;
    QTest::newRow("rotate180") << 0 << true << false << QList<int>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0, -1} << 2;
}

void TestPixelConversions::paste()
{
    QFETCH(int, x);
    QFETCH(bool, rotate180);
    QFETCH(bool, mirror);
    QFETCH(QList<int>, columns);
    QFETCH(int, sourceRowOfFirstRow);
    const WzImageSPtr source = numbered(10, 3);
    // Zero alpha marks untouched pixels, since every source pixel has alpha 255. Even source (0,
    // 0), whose colour is black, can be told apart that way.
    WzImage target(100, 3, 1, WzRgbaF{0, 0, 0, 0});
    target.paste(x, 0, source, rotate180, mirror);
    for (int c = 0; c < columns.size(); ++c) {
        const Components expected = columns[c] < 0 ? Components(4, 0)
                                                   : Components{double(columns[c]), double(sourceRowOfFirstRow),
                                                                double(columns[c] + sourceRowOfFirstRow), 255};
        QCOMPARE(stored(target, c, 0), expected);
    }
}

void TestPixelConversions::copyFromAndRows()
{
    const WzImageSPtr source = numbered(6, 4);
    source->setIccProfile("icc");
    WzImage target;
    // Takes the 3 x 2 region at (1, 1), not rotated but mirrored. The empty target gets its size,
    // profile and state from this call.
    target.copyFrom(source, 1, 1, 3, 2, false, true);
    QCOMPARE(target.size(), QSize(3, 2));
    QCOMPARE(target.state(), 3);
    QCOMPARE(target.iccProfile(), QByteArray("icc"));
    QCOMPARE(stored(target, 0, 0), (Components{3, 1, 4, 255})); // mirrored: column 0 <- 1 + 3 - 1
    QCOMPARE(stored(target, 2, 1), (Components{1, 2, 3, 255}));

    WzImage rows(10, 10, 1, WzRgbaF{});
    // Copies the 2 x 2 block at (2, 1) to (5, 6), so (6, 7) comes from source (3, 2). Column 7
    // lies just past the block and keeps its zeros.
    rows.copyRows(source, 2, 1, 2, 2, 5, 6);
    QCOMPARE(stored(rows, 5, 6), (Components{2, 1, 3, 255}));
    QCOMPARE(stored(rows, 6, 7), (Components{3, 2, 5, 255}));
    QCOMPARE(stored(rows, 7, 7), Components(4, 0));
}

void TestPixelConversions::rotated180()
{
    WzImage image(2, 1, 1, WzRgbaF{});
    store(image, 0, 0, {1, 1, 1, 1});
    store(image, 1, 0, {2, 2, 2, 2});
    WzImage turned = image.rotated180();
    QCOMPARE(stored(turned, 0, 0), Components(4, 2));
    QCOMPARE(stored(turned, 1, 0), Components(4, 1));
}

void TestPixelConversions::rowConverters_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<Components>("input");
    QTest::addColumn<Components>("expected");
    // Colour is multiplied by 255, divided by alpha and cut: 100 * 255 / 200 = 127.5 gives 127,
    // and 50 gives 63.75, cut to 63.
    QTest::newRow("8 unpremultiply") << 1 << "unpremultiply" << Components{100, 50, 0, 200}
                                     << Components{127, 63, 0, 200};
    // With alpha 0 there is nothing to divide by, so the colour is set to 0 and not kept.
    QTest::newRow("8 unpremultiply alpha 0")
        << 1 << "unpremultiply" << Components{10, 10, 10, 0} << Components{0, 0, 0, 0};
    QTest::newRow("8 unpremultiply opaque")
        << 1 << "unpremultiply" << Components{10, 20, 30, 255} << Components{10, 20, 30, 255};
    QTest::newRow("16 unpremultiply") << 2 << "unpremultiply" << Components{30000, 0, 65535, 65535}
                                      << Components{30000, 0, 65535, 65535};
    // The 16-bit form uses 65535: 1000 * 65535 / 32768 = 1999.97, cut to 1999.
    QTest::newRow("16 unpremultiply half")
        << 2 << "unpremultiply" << Components{1000, 0, 0, 32768} << Components{1999, 0, 0, 32768};
    QTest::newRow("float unpremultiply") << 4 << "unpremultiply" << Components{0.25, 0.5, 0, 0.5}
                                         << Components{0.5, 1, 0, 0.5};
    // The product is cut as well: 128 * 128 / 255 = 64.25 gives 64, and 1 * 128 / 255 = 0.502
    // gives 0.
    QTest::newRow("8 premultiply") << 1 << "premultiply" << Components{255, 128, 1, 128} << Components{128, 64, 0, 128};
    QTest::newRow("16 premultiply") << 2 << "premultiply" << Components{65535, 1000, 0, 32768}
                                    << Components{32768, 500, 0, 32768};
    QTest::newRow("float premultiply") << 4 << "premultiply" << Components{1, 0.5, 0, 0.5}
                                       << Components{0.5, 0.25, 0, 0.5};
    QTest::newRow("8 invert alpha") << 1 << "invertAlpha" << Components{1, 2, 3, 5} << Components{1, 2, 3, 250};
    QTest::newRow("16 invert alpha") << 2 << "invertAlpha" << Components{1, 2, 3, 5} << Components{1, 2, 3, 65530};
    QTest::newRow("float invert alpha") << 4 << "invertAlpha" << Components{1, 2, 3, 0.25} << Components{1, 2, 3, 0.75};
    // Swapping exchanges the two bytes of each component, alpha included, so 1 becomes 256. An
    // 8-bit component has no second byte to swap.
    QTest::newRow("16 swap bytes") << 2 << "swap" << Components{0x0102, 0xff00, 0, 1}
                                   << Components{0x0201, 0x00ff, 0, 256};
    QTest::newRow("8 swap does nothing") << 1 << "swap" << Components{1, 2, 3, 4} << Components{1, 2, 3, 4};
}

void TestPixelConversions::rowConverters()
{
    QFETCH(int, depth);
    QFETCH(QString, operation);
    QFETCH(Components, input);
    WzImage image(1, 1, depth, WzRgbaF{});
    store(image, 0, 0, input);
    uchar *row = image.pixel(0, 0, true);
    // The converters work in place on a raw row and a pixel count. A name that matches none of the
    // three runs the byte swap, so a new operation in the table needs its own branch here.
    if (operation == QStringLiteral("unpremultiply"))
        image.unpremultiplyRow(row, 1);
    else if (operation == QStringLiteral("premultiply"))
        image.premultiplyRow(row, 1);
    else if (operation == QStringLiteral("invertAlpha"))
        image.invertRowAlpha(row, 1);
    else
        image.swapRowBytes(row, 1);
    QTEST(stored(image, 0, 0), "expected");
}

void TestPixelConversions::rgbRoundTrip()
{
    for (int depth : {1, 2, 4}) {
        WzImage image(4, 1, depth, WzRgbaF{});
        QByteArray rgb(4 * 3 * depth, '\0');
        // Bytes 1, 2, 3 and so on make each component distinct at the integer depths. For float,
        // such bytes would form arbitrary numbers, so zeros are used.
        for (int i = 0; i < rgb.size(); ++i)
            rgb[i] = char(depth == 4 ? 0 : i + 1);
        QByteArray buffer = rgb + QByteArray(4 * depth, '\0'); // room for RGBA
        // Widens the row in place from 12 to 16 bytes per unit of depth, which is why the buffer
        // carries four extra components. Without them the added alpha would run past its end.
        image.rgbRowToRgba(buffer.data(), 4);
        std::memcpy(image.pixel(0, 0, true), buffer.constData(), size_t(buffer.size()));
        // The added alpha is the full value of the depth, 255, 65535 or 1.0, and so not the 256 or
        // 65536 of the direct scale.
        QCOMPARE(stored(image, 3, 0).last(), depth == 1 ? 255.0 : depth == 2 ? 65535.0 : 1.0);
        // Packs the same buffer again. The bytes after the packed part are left over and are not
        // compared.
        image.rgbaRowToRgb(buffer.data(), 4);
        QCOMPARE(buffer.left(rgb.size()), rgb);

        // premultiplyRowToRgb with an output buffer leaves the input alone
        QByteArray packed(4 * 3 * depth, '\x7f');
        image.premultiplyRowToRgb(image.pixel(0, 0, false), 4, packed.data());
        QCOMPARE(packed, rgb); // opaque: premultiplying changes nothing
    }
}

void TestPixelConversions::bigEndian()
{
    // Just the low 16 bits are kept: 0x12345 gives 0x23 0x45.
    QCOMPARE(WzImage::bigEndian16(0x12345), QByteArray("\x23\x45", 2));
    QCOMPARE(WzImage::bigEndian32(0x01020304), QByteArray("\x01\x02\x03\x04", 4));
    QCOMPARE(WzImage::bigEndian64(0x0102030405060708LL), QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
}

void TestPixelConversions::createEdgeCases()
{
    WzImage image(2, 2, 1, WzRgbaF{});
    image.setState(3);
    // A failed create() still changes the image: the state of 3 set above drops back to 0.
    QVERIFY(!image.create(0, 0, 1, WzRgbaF{1, 1, 1, 1}));
    QCOMPARE(image.state(), 0);
    QVERIFY(image.create(3, 1, 2, WzRgbaF{}));
    QCOMPARE(stored(image, 2, 0), Components(4, 0));
    // One zero side is enough to fail, but the other side is remembered, so the image reports 5 x
    // 0. A failed allocation, below, leaves 0 x 0 instead.
    QVERIFY(!image.create(5, 0, 1, WzRgbaF{}));
    QCOMPARE(image.width(), 5);
    QCOMPARE(image.height(), 0);
    QCOMPARE(image.rect(), QRect(0, 0, 5, 0));

    // 2^30 * 2^30 pixels of 16 bytes come to 2^64 bytes, which a 64-bit count cannot hold and
    // would wrap to 0. The failure must therefore be found without trusting the plain product.
    QVERIFY(!image.create(1 << 30, 1 << 30, 4, WzRgbaF{})); // far beyond memory: fails, no crash
    QCOMPARE(image.size(), QSize(0, 0));

    // Tiles are 512 wide and a started tile counts as a whole one: 513 columns need two, and 1024
    // need exactly two, not three.
    WzImage tiles(513, 1, 1, WzRgbaF{});
    QCOMPARE(tiles.tilesAcross(), 2);
    QCOMPARE(WzImage(1024, 1, 1, WzRgbaF{}).tileCount(), 2);
    // The image holds no pixels after the failed create(), so the kernel and its support have to
    // exist without any.
    QVERIFY(image.kernel() != nullptr);
    QCOMPARE(image.support(), 2.0f);
}

void TestPixelConversions::sharing()
{
    auto original = WzImageSPtr::create(2, 2, 1, WzRgbaF{});
    original->setIccProfile("icc");
    auto sharer = WzImageSPtr::create();
    sharer->shareDataFrom(original);
    QCOMPARE(sharer->iccProfile(), QByteArray("icc"));
    // Written after sharing, so the sharer sees the change only if both use the same memory.
    original->setPixel(1, 1, 0.5f, 0.5f, 0.5f, 0.5f);
    QCOMPARE(stored(*sharer, 1, 1), Components(4, 128));

    // The copy constructor leaves the colour profile behind, unlike shareDataFrom().
    WzImage copy(*original);
    QCOMPARE(copy.iccProfile(), QByteArray());
    // Dropping the original must not take the pixels away from the sharer or the copy.
    original.reset();
    QCOMPARE(stored(*sharer, 1, 1), Components(4, 128));
    QCOMPARE(stored(copy, 1, 1), Components(4, 128));

    auto withOptions = WzImageSPtr::create(2, 2, 1, WzRgbaF{});
    withOptions->setOption("quality", 80);
    QVERIFY(withOptions->copy(0, 0, 2, 2, WzRgbaF{})->options().isEmpty());
}

void TestPixelConversions::largeBlocksReused_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<WzRgbaF>("fill");
    QTest::addColumn<Components>("expected");
    // A reused block still holds the old picture, so transparent black has to be written like any
    // other fill and cannot be assumed to be there.
    QTest::newRow("8 bits, transparent black") << 1 << WzRgbaF{} << Components{0, 0, 0, 0};
    QTest::newRow("8 bits, a colour") << 1 << WzRgbaF{1, 0, 0, 1} << Components{255, 0, 0, 255};
    QTest::newRow("16 bits, transparent black") << 2 << WzRgbaF{} << Components{0, 0, 0, 0};
}

void TestPixelConversions::largeBlocksReused()
{
    QFETCH(int, depth);
    QFETCH(WzRgbaF, fill);
    QFETCH(Components, expected);
    // Large enough to be mapped from the system rather than taken from the heap.
    constexpr int width = 1600, height = 1500;
    QCOMPARE(WzImageMemoryReuse::keptBlockCount(), 0);
    {
        // Blocks are kept for as long as such an object lives. It is declared first in the scope,
        // so it is destroyed last, after the images below have given their blocks back.
        WzImageMemoryReuse reuse;
        // Remembers just the address, to compare later; the memory is not read through it.
        const uchar *released = nullptr;
        {
            WzImage dirty(width, height, depth, WzRgbaF{0.3f, 0.6f, 0.9f, 1.0f});
            released = dirty.pixel(0, 0, false);
        }
        QCOMPARE(WzImageMemoryReuse::keptBlockCount(), 1);
        {
            // Another size does not take it.
            const WzImage other(2 * width, height, depth, fill);
            QCOMPARE(WzImageMemoryReuse::keptBlockCount(), 1);
        }
        QCOMPARE(WzImageMemoryReuse::keptBlockCount(), 2);

        WzImage image(width, height, depth, fill);
        // The same size and depth get the very block that dirty released. The block of the
        // double-width image stays behind, so one is still kept.
        QCOMPARE(image.pixel(0, 0, false), released);
        QCOMPARE(WzImageMemoryReuse::keptBlockCount(), 1);
        // Every pixel is the fill, none is left from the image before.
        const qsizetype pixelBytes = 4 * depth;
        // The first pixel is checked against the expected fill, and all 2.4 million pixels are
        // then compared with it as raw bytes. Together this covers the whole image without
        // converting each pixel.
        const QByteArray first(reinterpret_cast<const char *>(image.pixel(0, 0, false)), pixelBytes);
        QCOMPARE(stored(image, 0, 0), expected);
        const uchar *pixels = image.pixel(0, 0, false);
        for (qsizetype i = 0; i < qsizetype(width) * height; ++i) {
            if (std::memcmp(pixels + i * pixelBytes, first.constData(), size_t(pixelBytes)) != 0)
                QFAIL(qPrintable(QStringLiteral("pixel %1 differs").arg(i)));
        }

        // The kept memory is bounded, not every block released is kept: of six 144 MB blocks
        // (never written, so they cost no memory here) three fit into the 512 MB that are kept.
        std::vector<std::unique_ptr<WzImage>> many;
        // Dividing the height by the depth makes each block 6000 * 6000 * 4 = 144 MB at both
        // depths. All six have to be alive at once; made one after another, they could take the
        // same block in turn.
        for (int i = 0; i < 6; ++i)
            many.push_back(std::make_unique<WzImage>(6000, 6000 / depth, depth, WzRgbaF{0, 0, 0, -1}));
        many.clear();
        // One block was kept before, of at most 38.4 MB. Three more bring the total to at most
        // 470.4 MB, and a fourth would pass 512 MB, hence 1 + 3 = 4.
        QCOMPARE(WzImageMemoryReuse::keptBlockCount(), 4);
        {
            // Nested: the blocks stay until the outer one ends.
            WzImageMemoryReuse inner;
        }
        QCOMPARE(WzImageMemoryReuse::keptBlockCount(), 4);

        // While reuse lasts, blocks of a tile's size are kept too, and scratch memory shares them.
        const uchar *tilePixels = nullptr;
        {
            WzImage tile(512, 512, depth, WzRgbaF{0.3f, 0.6f, 0.9f, 1.0f});
            tilePixels = tile.pixel(0, 0, false);
        }
        QCOMPARE(WzImageMemoryReuse::keptBlockCount(), 5);
        {
            // Asks for exactly the byte count of the tile, 1 MiB at depth 1. The block goes back
            // when the scope ends, so the next tile can have it.
            const WzScratchMemory scratch(size_t(512) * 512 * 4 * depth);
            QCOMPARE(scratch.data(), tilePixels);
        }
        WzImage tile(512, 512, depth, fill);
        QCOMPARE(tile.pixel(0, 0, false), tilePixels);
        // The last pixel shows that the fill reached the end of a block that had held another
        // colour.
        QCOMPARE(stored(tile, 511, 511), expected);
    }
    // Leaving the scope ends the outer object, and with it go all kept blocks, including those of
    // image and tile released a moment earlier.
    QCOMPARE(WzImageMemoryReuse::keptBlockCount(), 0);
    // Without reuse, a released block goes back to the system at once.
    WzImage(width, height, depth, fill).clear();
    QCOMPARE(WzImageMemoryReuse::keptBlockCount(), 0);
}

void TestPixelConversions::metaImage()
{
    WzImageMeta meta;
    // create() succeeds and the size is kept, but there is no pixel memory. Code that may be given
    // such an image has to expect null from pixel().
    QVERIFY(meta.create(4000, 3000, 1, WzRgbaF{}));
    QCOMPARE(meta.size(), QSize(4000, 3000));
    QCOMPARE(meta.pixel(0, 0, false), nullptr);
}

// QImage works without a GUI application, so a plain QCoreApplication is enough and no display is
// needed.
QTEST_GUILESS_MAIN(TestPixelConversions)
#include "tst_pixelconversions.moc"

// Project images: loading, thumbnails, the refresh on the project's pool, crop rectangle,
// offsets and wobble correction, and the processing chain for views and exports.
#include "support/projecttestsupport.h"

#include "base/wzcontentdigests.h"
#include "config/rtvconfigobject.h"
#include "config/rtvconfigobjectimageprocessing.h"
#include "image/formats/wzimageutilsencoding.h"
#include "image/wzcolormanagement.h"
#include "image/wzmaskdistancemap.h"
#include "image/wztiledimage.h"
#include "project/wzprocessedpixels.h"
#include "project/wzprocessingsettings.h"

#include <QPainter>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cmath>

namespace {

// Tests change settings through these nodes directly, without any panel, and then ask the project
// for the result.
RtvConfigObjectImageProcessing *processing(const WzObjectProjectSPtr &project)
{
    return project->config()->imageProcessing();
}

// A gradient with some detail, so that crop, levels and sharpening all show.
WzImageSPtr gradientImage(int width, int height)
{
    WzImageSPtr image(new WzImage(width, height, 1, WzRgbaF{0, 0, 0, 1}));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Squares of 4 x 4 pixels alternate between 0 and 0.15. Red stays below 0.8 + 0.15 =
            // 0.95, so the pattern is nowhere clipped.
            const float checker = ((x / 4 + y / 4) % 2) ? 0.15f : 0.0f;
            image->setPixelF(x, y, float(x) / float(width) * 0.8f + checker, float(y) / float(height), 0.5f, 1.0f);
        }
    }
    return image;
}

// JPEG at quality 95 by default. Tests that need the exact pixel values back pass true for PNG,
// which is lossless.
void writeImage(const QString &path, const WzImageSPtr &image, bool png = false)
{
    writeFile(path, png ? imageToPng(image) : encodeJpegBytes(image, 95));
}

void writeFlatJpeg(const QString &path, int width, int height)
{
    writeImage(path, WzImageSPtr(new WzImage(width, height, 1, WzRgbaF{1, 1, 1, 1})));
}

// Brings pictures into one format, because QImage counts two images of different formats as
// unequal even when they look the same. A null image gives a null picture.
QImage pictureOf(const WzImageSPtr &image)
{
    return image ? image->toQImage().convertToFormat(QImage::Format_ARGB32) : QImage();
}

// Refreshes every stale thumbnail on the pool until none is left.
void refreshAll(const WzObjectProjectSPtr &project)
{
    // One call of the timer function need not cover all stale images, so it is repeated until none
    // is reported. Waiting inside the loop lets the jobs finish before the next question.
    while (project->firstStaleImage()) {
        project->updateThumbnailsTimer();
        project->waitForThumbnailJobs();
    }
    project->waitForThumbnailJobs();
    // Signals from the pool reach the test's receivers through the event loop.
    QCoreApplication::processEvents();
}

} // namespace

// Tests share one temporary folder but create a project of their own. Most compare a result with
// one worked out independently: by hand, by single engine calls, or by a second project with the
// same settings.
class TestProjectImages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void thumbnailSize_data();
    void thumbnailSize();
    void thumbnailOfReducedDecode_data();
    void thumbnailOfReducedDecode();
    void missingOrBrokenFile_data();
    void missingOrBrokenFile();
    void offsetCropRect_data();
    void offsetCropRect();
    void dewobble_data();
    void dewobble();
    void chainMatchesEngine_data();
    void chainMatchesEngine();
    void featheredMask_data();
    void featheredMask();
    void maskedPictureIsTheSameEachTime();
    void exportCaches();
    void exportMasksKeepTheirPlace();
    void swapImages();
    void imageSizeAndPreview();
    void previewTakesPixelsOfTheSameInputs();
    void imageSizeArrivesFromTheThumbnailWork();
    void placeholder();
    void bulkLoad();
    void timerRefreshesEachImageOnce();
    void editWhileThumbnailsAreMade();

private:
    QStringList m_warnings;
    // Lives as long as the test object, so files stay from row to row and some rows reuse them.
    // Each test therefore needs file names that no other test writes.
    QTemporaryDir m_dir;
};

// Without a valid folder each later test would fail for an unclear reason, so it is checked once
// here.
void TestProjectImages::initTestCase()
{
    setUpProjectTables(&m_warnings);
    QVERIFY(m_dir.isValid());
}

void TestProjectImages::init()
{
    // Some rows switch tiled images on in the settings, which outlast the row; removing the key
    // lets the next test start from the default.
    QSettings().remove(QStringLiteral("General/usetiledimage"));
}

void TestProjectImages::thumbnailSize_data()
{
    QTest::addColumn<QSize>("file");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("tiled");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("thumbnail");
    QTest::newRow("landscape") << QSize(6000, 4000) << 0 << false << QSize(6000, 4000) << QSize(256, 170);
    QTest::newRow("portrait") << QSize(4000, 6000) << 0 << false << QSize(4000, 6000) << QSize(170, 256);
    QTest::newRow("square") << QSize(900, 900) << 0 << false << QSize(900, 900) << QSize(256, 256);
    QTest::newRow("turned 90") << QSize(1200, 800) << 90 << false << QSize(800, 1200) << QSize(170, 256);
    // Only the turn by 90 swaps the edges; 45 degrees leaves both the size and the thumbnail as if
    // there were no turn.
    QTest::newRow("turned 45 stays") << QSize(1200, 800) << 45 << false << QSize(1200, 800) << QSize(256, 170);
    QTest::newRow("tiled") << QSize(1200, 800) << 0 << true << QSize(1200, 800) << QSize(256, 170);
}

// Makes the thumbnail of a plain white file and checks its size, the size recorded for the image,
// and what else an update has to do: signal once, empty the encoded caches and note the file's
// time.
void TestProjectImages::thumbnailSize()
{
    QFETCH(QSize, file);
    QFETCH(int, orientation);
    QFETCH(bool, tiled);
    QFETCH(QSize, size);
    QFETCH(QSize, thumbnail);
    QSettings().setValue(QStringLiteral("General/usetiledimage"), tiled);
    const QString path = m_dir.filePath(QStringLiteral("t%1x%2.jpg").arg(file.width()).arg(file.height()));
    // The name holds the dimensions, so the rows that use 1200 x 800 share one file, and the large
    // ones are encoded just once.
    if (!QFileInfo::exists(path))
        writeFlatJpeg(path, file.width(), file.height());
    const WzObjectProjectSPtr project = newProject();
    if (orientation) {
        // The crop covers the turned image, so the thumbnail shows all of it.
        RtvConfigObjectCrop *crop = processing(project)->crop();
        crop->setEnable(true);
        crop->setOrientation(orientation);
        crop->setWidth(size.width());
        crop->setHeight(size.height());
    }
    const WzObjectImageSPtr image = project->imageAt(0);
    image->setFileName(path);
    // The cast gives null for a picture held in memory, so this confirms that the setting chose
    // the kind of image the row is meant to test.
    QCOMPARE(bool(qobject_cast<WzTiledImage *>(image->loadImage(WzProgressSPtr()).data())), tiled);

    // Stands for an encoding from an earlier export. It no longer fits once the thumbnail is made
    // again, so the update has to drop it.
    image->setCache(true, QByteArray("old"), QByteArray("key"));
    QSignalSpy updated(project.data(), &WzObjectProject::imagesUpdated);
    image->updateThumbnail(WzProgressSPtr());
    QCOMPARE(image->size(), size);
    QCOMPARE(image->thumbnail().size(), thumbnail);
    QCOMPARE(updated.count(), 1);
    QVERIFY(image->jpegCache().isEmpty());
    QVERIFY(image->fileTime().isValid());
}

// The last column is the size of the whole picture after the turn, not that of the crop; for 90
// and 270 degrees 1600 x 1200 becomes 1200 x 1600.
void TestProjectImages::thumbnailOfReducedDecode_data()
{
    QTest::addColumn<bool>("crop");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QRect>("cropRect");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<bool>("tiled");
    QTest::addColumn<QSize>("size");

    const QRect none;
    QTest::newRow("whole picture") << false << 0 << none << QPoint() << false << QSize(1600, 1200);
    QTest::newRow("offsets without crop") << false << 0 << none << QPoint(37, -21) << false << QSize(1600, 1200);
    QTest::newRow("crop and offsets") << true << 0 << QRect(301, 203, 900, 700) << QPoint(13, -7) << false
                                      << QSize(1600, 1200);
    // The crop is given in coordinates of the turned picture: 205 + 1300 = 1505 rows fit into its
    // height of 1600 but not into the 1200 rows of the file.
    QTest::newRow("crop turned 90") << true << 90 << QRect(150, 205, 900, 1300) << QPoint() << false
                                    << QSize(1200, 1600);
    QTest::newRow("crop turned 270") << true << 270 << QRect(5, 9, 1100, 1500) << QPoint() << false
                                     << QSize(1200, 1600);
    // The crop begins 100 rows above the picture and ends at column 1800 of 1600, so part of the
    // thumbnail is fill. The picture still covers 600 * 500 of 800 * 600 pixels, about 62 percent.
    QTest::newRow("crop past the edge") << true << 0 << QRect(1000, -100, 800, 600) << QPoint() << false
                                        << QSize(1600, 1200);
    QTest::newRow("tiled") << false << 0 << none << QPoint() << true << QSize(1600, 1200);
}

// A thumbnail decoded from a reduced JPEG shows what one made from the full decode shows: the
// same crop, turn, offsets and colour conversion. The reference is the full decode stored
// losslessly, which no reader reduces.
void TestProjectImages::thumbnailOfReducedDecode()
{
    QFETCH(bool, crop);
    QFETCH(int, orientation);
    QFETCH(QRect, cropRect);
    QFETCH(QPoint, offset);
    QFETCH(bool, tiled);
    QFETCH(QSize, size);

    const QString jpeg = m_dir.filePath(QStringLiteral("reduced.jpg"));
    const QString png = m_dir.filePath(QStringLiteral("reduced.png"));
    // Both files are made by the first row that runs and reused by the others.
    if (!QFileInfo::exists(png)) {
        // Waves of a few thumbnail pixels: a picture placed a pixel off shows at once.
        const WzImageSPtr picture(new WzImage(1600, 1200, 1, WzRgbaF{}));
        for (int y = 0; y < 1200; ++y) {
            for (int x = 0; x < 1600; ++x) {
                // Muted colours: a conversion that clips nothing.
                const int light = int(128 + 50 * std::sin(x / 45.0) + 40 * std::sin(y / 38.0));
                uchar *p = picture->pixel(x, y, true);
                // The light runs from 38 to 218, so the three channels stay between 8 and 238 and
                // no value wraps around in its byte.
                p[0] = uchar(light + 20);
                p[1] = uchar(light);
                p[2] = uchar(light - 30 + x * 40 / 1600);
                p[3] = 255;
            }
        }
        // A wide-gamut picture, so that both thumbnails are converted to sRGB.
        picture->setIccProfile(adobeRgbProfile());
        writeImage(jpeg, picture);
        // The reference is decoded from the JPEG and not taken from the original picture, so both
        // files carry the same compression losses and differ only in how they can be read.
        WzImage full;
        QVERIFY(full.load(jpeg, {}));
        // The profile has to survive the JPEG. Were it lost, neither thumbnail would be converted
        // and the colour part of the comparison would prove nothing.
        QCOMPARE(full.iccProfile(), adobeRgbProfile());
        QVERIFY(full.save(png, {}));
    }
    QSettings().setValue(QStringLiteral("General/usetiledimage"), tiled);
    const WzObjectProjectSPtr project = newProject();
    // From 1600 down to 64 pixels is a factor of 25, which leaves plenty of room for decoding the
    // JPEG at a reduced size.
    project->setThumbnailEdgeLength(64);
    RtvConfigObjectCrop *cropNode = processing(project)->crop();
    cropNode->setEnable(crop);
    if (crop) {
        cropNode->setOrientation(orientation);
        cropNode->setXpos(cropRect.x());
        cropNode->setYpos(cropRect.y());
        cropNode->setWidth(cropRect.width());
        cropNode->setHeight(cropRect.height());
    }
    // Offsets are switched on only in rows that have some, so the other rows also run with
    // transforms off.
    if (!offset.isNull()) {
        RtvConfigObjectTransform *transform = processing(project)->transform();
        transform->setEnable(true);
        RtvConfigObjectTransformIndividual *individual = transform->addIndividualTransform(0, 0, 0);
        individual->setOffX(offset.x());
        individual->setOffY(offset.y());
    }
    const WzObjectImageSPtr image = project->imageAt(0);
    // The same image object with the same settings makes both thumbnails; only the file name
    // changes in between, so a difference can come only from the way the file was read.
    image->setFileName(png);
    image->updateThumbnail(WzProgressSPtr());
    const QImage reference = image->thumbnail().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image->size(), size);
    image->setFileName(jpeg);
    image->updateThumbnail(WzProgressSPtr());
    const QImage thumbnail = image->thumbnail().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image->size(), size);
    QCOMPARE(thumbnail.size(), reference.size());
    // Checks that the shorter edge length was used; equal sizes alone would also hold if both
    // thumbnails had come out at 256.
    QCOMPARE(std::max(thumbnail.width(), thumbnail.height()), 64);

    // Inside the picture the two agree closely; an edge pixel that takes in some of the fill
    // beside the picture may take a little more or less of it.
    int worst = 0, worstEdge = 0;
    // Sums over up to 64 * 64 * 3 channel differences, and the number of pixels that are opaque in
    // both thumbnails.
    qint64 total = 0, opaque = 0;
    for (int y = 0; y < thumbnail.height(); ++y) {
        for (int x = 0; x < thumbnail.width(); ++x) {
            const QRgb a = thumbnail.pixel(x, y), b = reference.pixel(x, y);
            // Colours are compared only where both pixels are fully opaque. At the rim, where fill
            // is mixed in, the colours depend on the share of the fill, so there just the alpha
            // values are compared.
            if (qAlpha(a) == 255 && qAlpha(b) == 255) {
                // The shifts pick blue, green and red out of the packed colour; alpha was dealt
                // with above.
                for (int shift : {0, 8, 16}) {
                    const int d = std::abs(int((a >> shift) & 255) - int((b >> shift) & 255));
                    worst = std::max(worst, d);
                    total += d;
                }
                ++opaque;
            } else {
                worstEdge = std::max(worstEdge, std::abs(qAlpha(a) - qAlpha(b)));
            }
        }
    }
    // Three channels were added up per opaque pixel. The lower bound of 1 avoids a division by
    // zero when no pixel is opaque; the next line then reports that case.
    const double mean = double(total) / (3.0 * std::max<qint64>(opaque, 1));
    // More than half of the pixels have to be opaque, or the small differences below would rest on
    // too few of them.
    QVERIFY(opaque > thumbnail.width() * thumbnail.height() / 2);
    QVERIFY2(worst <= 6 && mean <= 1.0 && worstEdge <= 24,
             qPrintable(QStringLiteral("worst %1, mean %2, edge %3").arg(worst).arg(mean).arg(worstEdge)));
}

// The second row has a file that can be opened but not decoded, which takes a different way
// through the loading code than a missing one.
void TestProjectImages::missingOrBrokenFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("not an image") << QByteArray("not a jpeg at all") << true;
}

// An update that fails must not leave the old thumbnail and size standing, must send no update
// signal, and still has to record the time of the attempt.
void TestProjectImages::missingOrBrokenFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);
    const QString path = m_dir.filePath(QStringLiteral("broken-%1.jpg").arg(exists));
    if (exists)
        writeFile(path, content);
    const WzObjectProjectSPtr project = newProject();
    const WzObjectImageSPtr image = project->imageAt(0);
    image->setFileName(path);
    // Values as if an earlier file had been read; without them the checks for an empty result
    // would pass even if the update cleared nothing.
    image->setThumbnail(QImage(4, 4, QImage::Format_ARGB32));
    image->setSize(QSize(4, 4));
    QSignalSpy updated(project.data(), &WzObjectProject::imagesUpdated);
    image->updateThumbnail(WzProgressSPtr());
    // A missing file gives no image at all, while an existing file gives an image object even when
    // its content can't be decoded.
    QCOMPARE(image->loadImage(WzProgressSPtr()).isNull(), !exists);
    QVERIFY(!image->size().isValid());
    QVERIFY(image->thumbnail().isNull());
    QCOMPARE(updated.count(), 0);
    QVERIFY(image->thumbnailTime().isValid());
}

// With a crop at (100, 50), a column offset of 10 and a row offset of -5, the rectangle moves to
// (110, 45) and keeps its size. Without a crop the whole picture, 1000 x 700, is moved the same
// way.
void TestProjectImages::offsetCropRect_data()
{
    QTest::addColumn<bool>("crop");
    QTest::addColumn<bool>("transform");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("all off") << false << false << QRect(0, 0, 1000, 700);
    QTest::newRow("offsets off") << true << false << QRect(100, 50, 800, 600);
    QTest::newRow("offsets on") << true << true << QRect(110, 45, 800, 600);
    QTest::newRow("offsets on, no crop") << false << true << QRect(10, -5, 1000, 700);
}

// The crop and the offsets are always filled in and only switched on or off, so the rows also show
// that values of a part that is off have no effect on the rectangle.
void TestProjectImages::offsetCropRect()
{
    QFETCH(bool, crop);
    QFETCH(bool, transform);
    QFETCH(QRect, expected);
    const WzObjectProjectSPtr project = newProject();
    project->setDimensions(12, 2, 1, 1);
    RtvConfigObjectCrop *cropNode = processing(project)->crop();
    cropNode->setEnable(crop);
    cropNode->setXpos(100);
    cropNode->setYpos(50);
    cropNode->setWidth(800);
    cropNode->setHeight(600);
    RtvConfigObjectTransform *transformNode = processing(project)->transform();
    transformNode->setEnable(transform);
    // Mind the order of the arguments: the transform nodes take the row first and then the column,
    // offsetCropRect the column first and then the row. Both mean column 3 of row 1 here.
    transformNode->addIndividualTransform(1, 3, 0)->setOffX(10);
    transformNode->addDewobble(1, 0)->setRowOffY(-5);
    const WzImageSPtr image(new WzImage(1000, 700, 1, WzRgbaF{}));
    QCOMPARE(project->offsetCropRect(image, 3, 1, 0), expected);
    // Another column of the row moves with the row only; another row not at all.
    QCOMPARE(project->offsetCropRect(image, 4, 1, 0), expected.translated(transform ? -10 : 0, 0));
    // Row 0 has no offsets, so its rectangle is the plain crop, or the whole picture, in each of
    // the four rows.
    QCOMPARE(project->offsetCropRect(image, 3, 0, 0), crop ? QRect(100, 50, 800, 600) : QRect(0, 0, 1000, 700));
    // The row's offset is reported for any column and also while transforms are off; it is
    // offsetCropRect that takes the switch into account.
    QCOMPARE(project->rowOffset(1, 7, 0), QPoint(0, -5));
}

// With 36 columns one step is 10 degrees, so columns 0, 9, 18 and 27 are the quarters of a turn.
// The offset is the major one times the cosine plus the minor one times the sine: column 9 gives
// (0, 10), column 18 gives (-20, 0).
void TestProjectImages::dewobble_data()
{
    QTest::addColumn<QPoint>("major");
    QTest::addColumn<QPoint>("minor");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("column");
    QTest::addColumn<QPoint>("expected");
    const QPoint m20(20, 0);
    QTest::newRow("ellipse 0") << m20 << QPoint(0, 10) << 0 << 0 << QPoint(20, 0);
    QTest::newRow("ellipse 9") << m20 << QPoint(0, 10) << 0 << 9 << QPoint(0, 10);
    QTest::newRow("ellipse 18") << m20 << QPoint(0, 10) << 0 << 18 << QPoint(-20, 0);
    QTest::newRow("ellipse 27") << m20 << QPoint(0, 10) << 0 << 27 << QPoint(0, -10);
    QTest::newRow("reversed 9") << m20 << QPoint(0, -10) << 0 << 9 << QPoint(0, -10);
    QTest::newRow("x segment 0") << m20 << QPoint(5, 0) << 0 << 0 << QPoint(20, 0);
    QTest::newRow("x segment 9") << m20 << QPoint(5, 0) << 0 << 9 << QPoint(5, 0);
    QTest::newRow("x segment 18") << m20 << QPoint(5, 0) << 0 << 18 << QPoint(-20, 0);
    QTest::newRow("anchor at anchor") << m20 << QPoint(0, 10) << 10 << 10 << QPoint(20, 0);
    // One column before the anchor is -10 degrees: 20 * 0.985 = 19.7 and 10 * -0.174 = -1.7,
    // rounded to (20, -2).
    QTest::newRow("anchor before") << m20 << QPoint(0, 10) << 10 << 9 << QPoint(20, -2);
    // When both offsets share their y, the movement counts as purely horizontal: x still runs from
    // 20 over 10 to -20, but y comes out as 0 and not as 5.
    QTest::newRow("same y") << QPoint(20, 5) << QPoint(10, 5) << 0 << 9 << QPoint(10, 0);
    QTest::newRow("same y 18") << QPoint(20, 5) << QPoint(10, 5) << 0 << 18 << QPoint(-20, 0);
    QTest::newRow("no minor") << m20 << QPoint(0, 0) << 0 << 9 << QPoint(0, 0);
    QTest::newRow("no major") << QPoint(0, 0) << QPoint(0, 10) << 0 << 9 << QPoint(0, 0);
    // Both offsets are 5 long, so the path is a circle. A quarter turn takes (3, 4) to (-4, 3),
    // which is not the minor offset itself.
    QTest::newRow("circle") << QPoint(3, 4) << QPoint(-3, 4) << 0 << 9 << QPoint(-4, 3);
    // These two offsets are neither equally long nor at right angles, and the row expects no
    // correction at all.
    QTest::newRow("no ellipse") << QPoint(20, 10) << QPoint(10, 6) << 0 << 9 << QPoint(0, 0);
}

// Asks for the correction of one column directly, and then for the offset of the image, which has
// to ignore the correction until transforms are switched on.
void TestProjectImages::dewobble()
{
    QFETCH(QPoint, major);
    QFETCH(QPoint, minor);
    QFETCH(int, anchor);
    QFETCH(int, column);
    QFETCH(QPoint, expected);
    const WzObjectProjectSPtr project = newProject();
    project->setDimensions(36, 1, 1, 1);
    RtvConfigObjectTransformDewobble *wobble = processing(project)->transform()->addDewobble(0, 0);
    wobble->setMajorOffX(major.x());
    wobble->setMajorOffY(major.y());
    wobble->setMinorOffX(minor.x());
    wobble->setMinorOffY(minor.y());
    // The anchor is the column at which the movement starts, so its own correction is the full
    // major offset.
    wobble->setAnchorImage(anchor);
    QCOMPARE(project->dewobbleOffset(0, column, 0), expected);
    // The correction counts with offsets on only, and then it adds to the image's offset.
    QCOMPARE(project->imageOffset(0, column, 0), QPoint());
    processing(project)->transform()->setEnable(true);
    QCOMPARE(project->imageOffset(0, column, 0), expected);
}

// Each stage is tried alone first, so that a failure in a combined row can be traced to its stage.
void TestProjectImages::chainMatchesEngine_data()
{
    QTest::addColumn<bool>("crop");
    QTest::addColumn<bool>("levels");
    QTest::addColumn<bool>("sharpen");
    QTest::addColumn<bool>("mask");
    QTest::addColumn<bool>("transform");
    // An image kept in tiles (the setting to use tiled images): every stage as for one in memory.
    QTest::addColumn<bool>("tiled");
    QTest::newRow("nothing") << false << false << false << false << false << false;
    QTest::newRow("crop") << true << false << false << false << false << false;
    // The offset moves the crop from columns 8 to 47 to columns 28 to 67. The picture ends at
    // column 55, so the last 12 columns are filled with the background colour.
    QTest::newRow("crop outside") << true << false << false << false << true << false;
    QTest::newRow("levels") << false << true << false << false << false << false;
    QTest::newRow("sharpen") << false << false << true << false << false << false;
    QTest::newRow("mask") << false << false << false << true << false << false;
    QTest::newRow("all") << true << true << true << true << true << false;
    QTest::newRow("crop, tiled") << true << false << false << false << false << true;
    QTest::newRow("levels, tiled") << false << true << false << false << false << true;
    QTest::newRow("sharpen, tiled") << false << false << true << false << false << true;
    QTest::newRow("mask, tiled") << false << false << false << true << false << true;
    QTest::newRow("all, tiled") << true << true << true << true << true << true;
}

// Runs the project's whole chain on one picture and compares it pixel by pixel with the same steps
// done by separate engine calls. The order is crop, levels, sharpen, mask; another order would
// give other pixels.
void TestProjectImages::chainMatchesEngine()
{
    QFETCH(bool, crop);
    QFETCH(bool, levels);
    QFETCH(bool, sharpen);
    QFETCH(bool, mask);
    QFETCH(bool, transform);
    QFETCH(bool, tiled);
    const WzObjectProjectSPtr project = newProject();
    project->setDimensions(4, 1, 1, 1);
    RtvConfigObjectImageProcessing *settings = processing(project);
    // The values below are set in each row, whether the stage is on or not, so a stage that is off
    // but still applied would change the picture.
    settings->crop()->setEnable(crop);
    settings->crop()->setXpos(8);
    settings->crop()->setYpos(6);
    settings->crop()->setWidth(40);
    settings->crop()->setHeight(30);
    settings->crop()->setBgColor(QColor(0, 128, 255, 255));
    settings->levels()->setEnable(levels);
    settings->levels()->setBlackPoint(20);
    settings->levels()->setGamma(1.4f);
    settings->levels()->setWhitePoint(230);
    settings->levels()->setNeutralColorRed(0.9f);
    settings->sharpen()->setEnable(sharpen);
    settings->sharpen()->setAmount(150);
    settings->sharpen()->setRadius(2.0);
    settings->sharpen()->setThreshold(4);
    settings->masks()->setEnable(mask);
    settings->masks()->setColor(QColor(255, 0, 0, 200));
    settings->masks()->setFeather(3);
    settings->transform()->setEnable(transform);
    settings->transform()->addIndividualTransform(0, 1, 0)->setOffX(20);
    const QPolygon polygon({QPoint(20, 20), QPoint(35, 18), QPoint(30, 34)});
    RtvConfigObjectMaskPoly *poly = settings->masks()->addMaskPoly();
    // The mask and the offset both belong to column 1, and the picture is processed as column 1
    // below; a mix-up with column 0 would leave both out.
    poly->setColumn(1);
    poly->setPolygon(formatPointList(polygon));
    // The polygon was added to the configuration only. This call builds the project's elements
    // from it, which has to happen before the picture is processed.
    project->readElementsFromConfig();

    WzImageSPtr source = gradientImage(56, 44);
    if (tiled) {
        const WzImageSPtr inTiles(new WzTiledImage);
        // The tiled image has to be given its size before rows can be copied into it. It then
        // replaces the source, so the rest of the test is the same for both kinds.
        QVERIFY(inTiles->create(source->width(), source->height(), source->depth(), WzRgbaF{}));
        inTiles->copyRows(source, 0, 0, source->width(), source->height(), 0, 0);
        source = inTiles;
    }
    // Taken before the processing to prove that the chain leaves its source alone, which matters
    // because a step with nothing to do may share the source's pixels.
    const QImage before = pictureOf(source);
    const WzImageSPtr processed = project->processImage(source, QRect(), 1.0f, 1, 0, 0, QPointF());
    QCOMPARE(pictureOf(source), before);
    // Nothing to change: the result takes the source's pixels without a copy.
    if (!crop && !levels && !sharpen && !mask && !transform)
        QCOMPARE(processed->pixel(0, 0, false), source->pixel(0, 0, false));

    // The same steps, one engine operation after the other.
    const QRect rect =
        QRect(crop ? QPoint(8, 6) : QPoint(), crop ? QSize(40, 30) : QSize(56, 44)).translated(transform ? 20 : 0, 0);
    // The fill is the crop's background colour, (0, 128, 255), written as fractions; it shows only
    // where the rectangle reaches past the picture.
    WzImageSPtr expected =
        source->copy(rect.x(), rect.y(), rect.width(), rect.height(), WzRgbaF{0.0f, float(128 / 255.0), 1.0f, 1.0f});
    if (levels) {
        // The result goes into an image of its own, which then replaces the previous one, so each
        // step starts from the finished output of the step before.
        const WzImageSPtr out(new WzImage(expected->width(), expected->height(), 1, WzRgbaF{}));
        QVERIFY(expected->levels(out, 20, 1.4f, 230, 0.9f, 1.0f, 1.0f));
        expected = out;
    }
    if (sharpen) {
        const WzImageSPtr out(new WzImage(expected->width(), expected->height(), 1, WzRgbaF{}));
        // The settings are in other units than the engine: an amount of 150 percent is 1.5, and a
        // threshold of 4 is 4 / 256.
        QVERIFY(expected->unsharpMask(out, 1.5f, 2.0f, 4.0f / 256.0f));
        expected = out;
    }
    if (mask) {
        // The polygon's inside, moved into the crop; its outline stays clear.
        QImage bits(expected->width(), expected->height(), QImage::Format_Grayscale8);
        bits.fill(Qt::black);
        QPainter painter(&bits);
        // The black pen draws over the edge of the white fill, which is what keeps the outline out
        // of the mask.
        painter.setPen(Qt::black);
        painter.setBrush(Qt::white);
        // With crop and offset on, the rectangle starts at (28, 6), so the polygon's corner (30,
        // 34) moves to (2, 28). Parts that leave the picture are cut off by the painter.
        painter.drawPolygon(polygon.translated(-rect.topLeft()), Qt::OddEvenFill);
        painter.end();
        WzMaskDistanceMap distances;
        distances.setMask(bits);
        // The distances have to be computed after the mask is set and before the colour is
        // applied, as the feather of 3 pixels is derived from them.
        distances.compute();
        distances.applyColor(expected, 3.0f, WzRgbaF{1.0f, 0.0f, 0.0f, float(200 / 255.0)});
    }
    QCOMPARE(processed->size(), expected->size());
    // What comes out scales as any image does.
    const WzImageSPtr scaled(new WzImage);
    QVERIFY(scaled->scaled(processed, WzProgressSPtr(), processed->width() / 2, processed->height() / 2));
    const QImage got = pictureOf(processed);
    QCOMPARE(got, pictureOf(expected));
    // The point (30, 25) lies inside the polygon. Without this check the comparison would also
    // pass if both pictures had lost the mask.
    if (mask)
        QCOMPARE(QColor(got.pixel(30 - rect.x(), 25 - rect.y())).red(), 255);
}

// The feather rises evenly from the masked row: with 10 pixels, row 1 has 25.5 and row 5 has
// 127.5, rounded to 26 and 128, and row 10 is the first without any mask.
void TestProjectImages::featheredMask_data()
{
    QTest::addColumn<int>("feather");
    QTest::addColumn<int>("cropWidth");
    QTest::addColumn<QList<int>>("rows"); // grey value of the rows 0, 1, 2 ... under a black top mask
    QTest::newRow("no feather") << 0 << 0 << QList<int>{0, 255, 255};
    QTest::newRow("feather 10") << 10 << 0 << QList<int>{0, 26, 51, 77, 102, 128, 153, 179, 204, 230, 255, 255};
    // The thumbnail is a tenth of the width, 256 of 2560, so the feather of 10 pixels shrinks to 1
    // and row 1 is already clear.
    QTest::newRow("thumbnail of 2560") << 10 << 2560 << QList<int>{0, 255, 255};
}

// A crop width sends the picture through a file and its thumbnail; without one it is processed
// directly at full size. Both ways have to place the feather at the scale of the picture they
// make.
void TestProjectImages::featheredMask()
{
    QFETCH(int, feather);
    QFETCH(int, cropWidth);
    QFETCH(QList<int>, rows);
    const WzObjectProjectSPtr project = newProject();
    RtvConfigObjectMasks *masks = processing(project)->masks();
    masks->setEnable(true);
    // The top mask covers row 0 only, which makes the row number equal to the distance from the
    // mask.
    masks->setMaskTop(true);
    masks->setFeather(feather);
    masks->setColor(QColor(0, 0, 0, 255));
    QImage picture;
    if (cropWidth) {
        const QString path = m_dir.filePath(QStringLiteral("wide.png"));
        // PNG keeps the white exact, so grey values in the result come from the mask and not from
        // compression.
        writeImage(path, WzImageSPtr(new WzImage(cropWidth, 1280, 1, WzRgbaF{1, 1, 1, 1})), true);
        project->imageAt(0)->setFileName(path);
        project->imageAt(0)->updateThumbnail(WzProgressSPtr());
        picture = project->imageAt(0)->thumbnail();
        QCOMPARE(picture.width(), 256);
    } else {
        const WzImageSPtr white(new WzImage(32, 32, 1, WzRgbaF{1, 1, 1, 1}));
        picture = pictureOf(project->processImage(white, QRect(), 1.0f, 0, 0, 0, QPointF()));
    }
    // Left edge, middle and right edge are compared, with a tolerance of 1 for rounding.
    for (int y = 0; y < rows.size(); ++y) {
        for (int x : {0, picture.width() / 2, picture.width() - 1})
            QVERIFY2(qAbs(qGreen(picture.pixel(x, y)) - rows.at(y)) <= 1, qPrintable(QStringLiteral("row %1").arg(y)));
    }
}

// A masked picture comes out the same each time, byte for byte, and as the engine makes it.
// Qt fills the spans of one drawing on several threads at once, and the long edges of these
// bands and border lines give it many spans on one row of the mask picture, where pixels that
// shared a byte lost each other's writes.
void TestProjectImages::maskedPictureIsTheSameEachTime()
{
    // No mask colour is set, so the project's default applies; the reference below uses opaque
    // white for it.
    const WzObjectProjectSPtr project = newProject();
    RtvConfigObjectMasks *masks = processing(project)->masks();
    masks->setEnable(true);
    masks->setMaskTop(true);
    masks->setMaskBottom(true);
    masks->setFeather(4);
    // Very wide, so that one row of the mask is long enough to be split among threads.
    const int width = 6000, height = 64;
    QImage bits(width, height, QImage::Format_Grayscale8);
    bits.fill(Qt::black);
    QPainter painter(&bits);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    // Eight bands, each 4 rows high with 4 rows between them. The same polygon goes into the
    // project and into the reference, so both describe one shape.
    for (int y = 0; y < height; y += 8) {
        const QPolygon band(QRect(0, y, width, 4));
        RtvConfigObjectMaskPoly *poly = masks->addMaskPoly();
        poly->setColumn(0);
        poly->setPolygon(formatPointList(band));
        painter.drawPolygon(band, Qt::OddEvenFill);
    }
    // Drawn after the bands: the black outline of the first band runs along row 0 and would
    // otherwise erase the line that stands for the top mask.
    painter.setPen(Qt::white);
    painter.drawLine(0, 0, width - 1, 0);
    painter.drawLine(0, height - 1, width - 1, height - 1);
    painter.end();
    project->readElementsFromConfig();

    const WzImageSPtr source = gradientImage(width, height);
    // A copy, because the colour is applied in place and the source is needed unchanged for the
    // runs below.
    const WzImageSPtr expected = source->copyRect(source->rect());
    WzMaskDistanceMap distances;
    distances.setMask(bits);
    distances.compute();
    distances.applyColor(expected, 4.0f, WzRgbaF{1.0f, 1.0f, 1.0f, 1.0f});
    // A single run could come out right by chance, so the picture is made eight times and compared
    // each time.
    for (int run = 0; run < 8; ++run)
        QCOMPARE(pictureOf(project->processImage(source, QRect(), 1.0f, 0, 0, 0, QPointF())), pictureOf(expected));
}

// Follows the encoded pictures of three cells through a row of exports: made once, kept while
// nothing changes, renewed after a change, and emptied when the file is gone or the thumbnail is
// updated.
void TestProjectImages::exportCaches()
{
    const WzObjectProjectSPtr project = newProject();
    project->setDimensions(3, 1, 1, 1);
    QStringList paths;
    for (int i = 0; i < 3; ++i) {
        paths << m_dir.filePath(QStringLiteral("export%1.png").arg(i));
        // Widths of 64, 65 and 66 make the three files differ, so a mixed-up encoding can't go
        // unnoticed by being identical.
        writeImage(paths.last(), gradientImage(64 + i, 48), true);
        project->imageAt(i)->setFileName(paths.last());
    }
    // With true the export fills the JPEG caches, with false the PNG caches; the checks after each
    // export look at the one it fills, and here also that the other stays empty.
    QVERIFY(project->processImageForOutput(90, true, QSize(32, 24), WzProgressSPtr()));
    QList<QByteArray> first;
    for (int i = 0; i < 3; ++i) {
        // Holding these copies keeps the data alive, so the next check can ask for the very same
        // buffer. An encoding made again would have another buffer, even with equal bytes.
        first << project->imageAt(i)->jpegCache();
        QImage decoded;
        QVERIFY(decoded.loadFromData(first.last()));
        QCOMPARE(decoded.size(), QSize(32, 24));
        QVERIFY(project->imageAt(i)->pngCache().isEmpty());
    }
    // An unchanged export keeps the encodings it has: none is made again.
    QVERIFY(project->processImageForOutput(90, true, QSize(32, 24), WzProgressSPtr()));
    for (int i = 0; i < 3; ++i)
        QVERIFY(project->imageAt(i)->jpegCache().isSharedWith(first.at(i)));

    // An encoding is kept only while everything that made it is the same: a photograph written
    // again under its name with its date set back, and a mask of a cell's own, make new ones.
    const QDateTime date = QFileInfo(paths.first()).lastModified();
    writeImage(paths.first(), WzImageSPtr(new WzImage(64, 48, 1, WzRgbaF{0.9f, 0.1f, 0.1f, 1.0f})), true);
    {
        QFile file(paths.first());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(date, QFileDevice::FileModificationTime));
    }
    processing(project)->masks()->setEnable(true);
    RtvConfigObjectMaskPoly *mask = processing(project)->masks()->addMaskPoly();
    // The mask belongs to the third cell alone, so its encoding has to change although its file
    // did not.
    mask->setColumn(2);
    mask->setPolygon(formatPointList({QPoint(0, 0), QPoint(40, 0), QPoint(0, 40)}));
    project->readElementsFromConfig();
    QVERIFY(project->processImageForOutput(90, true, QSize(32, 24), WzProgressSPtr()));
    QVERIFY(project->imageAt(0)->jpegCache() != first.at(0));
    QVERIFY(project->imageAt(2)->jpegCache() != first.at(2));

    // Cells whose files are missing are left out of the output, and keep no encoding.
    for (const QString &path : paths)
        QFile::remove(path);
    // Succeeds although no file is left. The JPEG caches are checked too, because this PNG export
    // must also remove what the earlier exports left there.
    QVERIFY(project->processImageForOutput(90, false, QSize(32, 24), WzProgressSPtr()));
    for (int i = 0; i < 3; ++i) {
        QVERIFY(project->imageAt(i)->jpegCache().isEmpty());
        QVERIFY(project->imageAt(i)->pngCache().isEmpty());
    }
    // A thumbnail update (any change of the image or its processing) empties the caches.
    project->imageAt(1)->updateThumbnail(WzProgressSPtr());
    QVERIFY(project->imageAt(1)->pngCache().isEmpty());

    // A cancelled export keeps the statistics, so the next one still encodes everything.
    writeImage(paths.first(), gradientImage(64, 48), true);
    auto progress = WzProgressSPtr::create();
    progress->setCanceled(true);
    QVERIFY(!project->processImageForOutput(80, false, QSize(16, 12), progress));
    // Had the cancelled run recorded its settings as done, this one with the same settings would
    // find nothing to do and leave the cache empty.
    QVERIFY(project->processImageForOutput(80, false, QSize(16, 12), WzProgressSPtr()));
    QImage decoded;
    QVERIFY(decoded.loadFromData(project->imageAt(0)->pngCache()));
    QCOMPARE(decoded.size(), QSize(16, 12));
}

void TestProjectImages::exportMasksKeepTheirPlace()
{
    // A square crop exported to a 2:1 output: a mask over the lower half of the image must
    // cover the lower half of the output, so the vertical factor is the output's own.
    const WzObjectProjectSPtr project = newProject();
    const QString path = m_dir.filePath(QStringLiteral("square.png"));
    writeImage(path, WzImageSPtr(new WzImage(80, 80, 1, WzRgbaF{1, 1, 1, 1})), true);
    project->imageAt(0)->setFileName(path);
    RtvConfigObjectImageProcessing *settings = processing(project);
    settings->crop()->setEnable(true);
    settings->crop()->setXpos(20);
    settings->crop()->setYpos(20);
    settings->crop()->setWidth(40);
    settings->crop()->setHeight(40);
    settings->masks()->setEnable(true);
    settings->masks()->setColor(QColor(0, 0, 0, 255));
    RtvConfigObjectMaskPoly *poly = settings->masks()->addMaskPoly();
    // Relative to the crop, which starts at (20, 20), the mask covers x from -10 to 50 and y from
    // 20 to 50. It therefore spans the full width of the 40 x 40 crop and its lower half.
    poly->setPolygon(formatPointList({QPoint(10, 40), QPoint(70, 40), QPoint(70, 70), QPoint(10, 70)}));
    project->readElementsFromConfig();
    // The output stretches x by 80 / 40 = 2 and y by 20 / 40 = 0.5, so the mask begins at row 20 *
    // 0.5 = 10. With the horizontal factor it would begin at row 40, outside the output.
    QVERIFY(project->processImageForOutput(90, false, QSize(80, 20), WzProgressSPtr()));
    QImage output;
    QVERIFY(output.loadFromData(project->imageAt(0)->pngCache()));
    QCOMPARE(output.size(), QSize(80, 20));
    // Row 5 lies above the mask and rows 15 and 19 inside it, all far enough from row 10 not to
    // depend on its edge.
    QCOMPARE(qGray(output.pixel(40, 5)), 255);
    QCOMPARE(qGray(output.pixel(40, 15)), 0);
    QCOMPARE(qGray(output.pixel(40, 19)), 0);
}

// A swap with an image that is not in the project must change nothing. A real swap has to exchange
// both places, keep the thumbnail list in the same order as the image list, and update the image's
// own column.
void TestProjectImages::swapImages()
{
    const WzObjectProjectSPtr project = newProject();
    project->setDimensions(3, 1, 1, 1);
    const WzObjectImageSPtr a = project->imageAt(0), c = project->imageAt(2);
    const WzObjectImageSPtr stranger = WzObjectImageSPtr::create(project.data());
    project->swapImages(a, stranger);
    QCOMPARE(project->imageAt(0), a);
    QCOMPARE(project->thumbnailList(), project->imageList());
    project->swapImages(a, c);
    QCOMPARE(project->imageAt(0), c);
    QCOMPARE(project->imageAt(2), a);
    QCOMPARE(project->thumbnailList(), project->imageList());
    QCOMPARE(a->column(), 2);
}

// Covers sizes first and then an unfinished edit. The preview keeps the picture's proportions:
// 1200 x 900 fitted into 1024 x 1024 gives 1024 x 768, while 128 x 96 fits exactly.
void TestProjectImages::imageSizeAndPreview()
{
    const WzObjectProjectSPtr project = newProject();
    const QString path = m_dir.filePath(QStringLiteral("preview.jpg"));
    writeImage(path, gradientImage(1200, 900));
    project->imageAt(0)->setFileName(path);
    // The first image's size is not known yet: reading it makes its thumbnail.
    QCOMPARE(project->readImageSize(false), QSize(1200, 900));
    // The size was asked for without making a thumbnail by hand, so its presence here shows that
    // reading the size did it: 900 * 256 / 1200 = 192.
    QCOMPARE(project->imageAt(0)->thumbnail().size(), QSize(256, 192));
    QCOMPARE(project->previewImage(128, 96, WzProgressSPtr()).size(), QSize(128, 96));
    QCOMPARE(project->previewImage(1024, 1024, WzProgressSPtr()).size(), QSize(1024, 768));

    // An edit whose thumbnail is not made yet shows in the preview: it is what a project loaded
    // afresh, without thumbnails, makes of the same settings.
    processing(project)->levels()->setEnable(true);
    processing(project)->levels()->setGamma(2.2f);
    // The second project has never made a thumbnail, so its preview can't rest on an outdated one
    // and serves as the reference.
    const WzObjectProjectSPtr afresh = newProject();
    afresh->imageAt(0)->setFileName(path);
    processing(afresh)->levels()->setEnable(true);
    processing(afresh)->levels()->setGamma(2.2f);
    QCOMPARE(project->previewImage(128, 96, WzProgressSPtr()), afresh->previewImage(128, 96, WzProgressSPtr()));
}

// The preview takes the pixels an export kept for the start cell only while the export lasts
// and only when they were made from the cell's photograph and settings as they are now: kept
// pixels that differ from the photograph's (one solid colour) show whether they were taken.
void TestProjectImages::previewTakesPixelsOfTheSameInputs()
{
    // The pixels are kept under a key derived from their inputs, so the test has to build the same
    // key that the preview will look up.
    const WzObjectProjectSPtr project = newProject();
    const QString path = m_dir.filePath(QStringLiteral("kept.jpg"));
    writeImage(path, gradientImage(1200, 900));
    project->imageAt(0)->setFileName(path);
    const QImage afresh = project->previewImage(120, 90, WzProgressSPtr());
    // Worked out anew at each call, so it follows the settings at that moment. The digest of the
    // file's content is added separately, which ties the key to the photograph as well.
    const auto keyNow = [&] {
        WzProcessingSettings settings = project->imageAt(0)->processingSettings();
        settings.photographDigest = WzContentDigests::of(path);
        return settings.pixelKey();
    };
    // Plain red in the size of the photograph. The gradient holds no such colour, so one pixel
    // from the middle of the preview tells which source was used.
    const WzImageSPtr marked(new WzImage(1200, 900, 1, WzRgbaF{1, 0, 0, 1}));
    const auto isMarked = [](const QImage &preview) { return preview.pixelColor(60, 45) == QColor(255, 0, 0); };

    // Without an export running, nothing is kept.
    WzProcessedPixels::keep(keyNow(), marked);
    QCOMPARE(project->previewImage(120, 90, WzProgressSPtr()), afresh);
    {
        // Pixels are kept while this object lives; the end of the block stands for the end of the
        // export.
        const WzProcessedPixels::Scope exporting;
        WzProcessedPixels::keep(keyNow(), marked);
        QVERIFY(isMarked(project->previewImage(120, 90, WzProgressSPtr())));
        // An edit since: the pixels kept were made from other settings.
        processing(project)->levels()->setEnable(true);
        processing(project)->levels()->setGamma(2.2f);
        QVERIFY(!isMarked(project->previewImage(120, 90, WzProgressSPtr())));
        processing(project)->levels()->setEnable(false);
        // Levels are off again, but the gamma stays at 2.2 where it was not before. The pixels are
        // still taken, so values of a stage that is off do not count in the key.
        QVERIFY(isMarked(project->previewImage(120, 90, WzProgressSPtr())));
    }
    // The export's end lets them go.
    QCOMPARE(project->previewImage(120, 90, WzProgressSPtr()), afresh);
}

// Asking for the picture size reads no photograph (the window asks while a project opens): the
// size comes with the thumbnail work, and the project tells when it arrives and when another
// photograph is first.
void TestProjectImages::imageSizeArrivesFromTheThumbnailWork()
{
    // Two cells with photographs of different sizes, so that a change of the first one can be seen
    // in the reported size.
    const WzObjectProjectSPtr project = newProject();
    project->setDimensions(2, 1, 1, 1);
    const QString first = m_dir.filePath(QStringLiteral("arriving.jpg"));
    const QString second = m_dir.filePath(QStringLiteral("other.jpg"));
    writeImage(first, gradientImage(640, 480));
    writeImage(second, gradientImage(300, 400));
    project->imageAt(0)->setFileName(first);
    project->imageAt(1)->setFileName(second);
    QSignalSpy told(project.data(), &WzObjectProject::imageSizeChanged);

    // An invalid size means not known yet. The null thumbnail below confirms that the question did
    // not start any reading.
    QCOMPARE(project->imageSize(false), QSize());
    QVERIFY(project->imageAt(0)->thumbnail().isNull());
    QCOMPARE(told.count(), 0);

    project->loadThumbnails(WzProgressSPtr());
    project->waitForThumbnails();
    // The signal comes from work on the pool and may still be on its way when the jobs are done,
    // so this check runs the event loop until it arrives.
    QTRY_COMPARE(told.count(), 1);
    QCOMPARE(project->imageSize(false), QSize(640, 480));
    // The same photograph read again at the same size is nothing new.
    project->loadThumbnails(WzProgressSPtr());
    project->waitForThumbnails();
    // Gives a wrongly sent signal the chance to arrive; without it the unchanged count would prove
    // little.
    QCoreApplication::processEvents();
    QCOMPARE(told.count(), 1);

    project->swapImages(project->imageAt(0), project->imageAt(1));
    // The swap alone does not compare sizes here; this call lets the project notice that the first
    // photograph is now the one of 300 x 400.
    project->emitImagesUpdated();
    QCOMPARE(told.count(), 2);
    QCOMPARE(project->imageSize(false), QSize(300, 400));
}

// Without a crop the placeholder is a square of 512 pixels; with one it takes the size of the
// crop, so it fills the place a real picture would have.
void TestProjectImages::placeholder()
{
    const WzObjectProjectSPtr project = newProject();
    const WzObjectImageSPtr image = project->imageAt(0);
    QCOMPARE(image->placeholderImage(WzProgressSPtr())->size(), QSize(512, 512));
    RtvConfigObjectCrop *crop = processing(project)->crop();
    crop->setEnable(true);
    crop->setWidth(100);
    crop->setHeight(60);
    QCOMPARE(image->placeholderImage(WzProgressSPtr())->size(), QSize(100, 60));
}

// Loads eight cells at once on the project's pool, one of them without a file, and then repeats
// the load with a progress that is cancelled from the start.
void TestProjectImages::bulkLoad()
{
    const WzObjectProjectSPtr project = newProject();
    project->setDimensions(4, 2, 1, 1);
    for (int i = 0; i < 8; ++i) {
        const QString path = m_dir.filePath(QStringLiteral("bulk%1.jpg").arg(i));
        // The sixth file is never written, though its name is set, so the load meets a missing
        // file in the middle of its work.
        if (i != 5)
            writeImage(path, gradientImage(300 + 10 * i, 200));
        project->imageAt(i)->setFileName(path);
    }
    auto progress = WzProgressSPtr::create();
    project->loadThumbnails(progress);
    project->waitForThumbnails();
    // The missing file counts as done too; otherwise the progress would stop at 7 and never
    // finish.
    QCOMPARE(progress->value(), 8);
    QVERIFY(!progress->isRunning());
    // Half of the processor's threads, rounded up: 8 give 4, 5 give 3, and a single one still
    // gives 1.
    QCOMPARE(project->threadPool()->maxThreadCount(), (QThread::idealThreadCount() + 1) / 2);
    for (int i = 0; i < 8; ++i)
        QCOMPARE(project->imageAt(i)->thumbnail().width(), i == 5 ? 0 : 256);
    QCOMPARE(project->timeStamp(), project->imageAt(0)->fileTime());

    // A cancelled load makes nothing more but still finishes its progress.
    auto cancelled = WzProgressSPtr::create();
    cancelled->setCanceled(true);
    // Emptied so that a thumbnail made despite the cancellation would be seen.
    project->imageAt(0)->setThumbnail(QImage());
    project->loadThumbnails(cancelled);
    project->waitForThumbnails();
    QVERIFY(project->imageAt(0)->thumbnail().isNull());
    QVERIFY(!cancelled->isRunning());
}

// Counts the update signals of one full refresh, and then checks that a thumbnail made from
// outdated settings does not pass for a fresh one.
void TestProjectImages::timerRefreshesEachImageOnce()
{
    const WzObjectProjectSPtr project = newProject();
    project->setDimensions(6, 1, 1, 1);
    for (int i = 0; i < 6; ++i) {
        const QString path = m_dir.filePath(QStringLiteral("timer%1.jpg").arg(i));
        writeImage(path, gradientImage(120, 90));
        project->imageAt(i)->setFileName(path);
    }
    int updates = 0;
    QObject receiver; // its end drops calls still queued for it
    // Queued, as a view would connect: the count lives in this thread.
    const auto count = [&updates] { ++updates; };
    // Signals are sent from pool threads. Queued to an object of this thread, they are counted
    // here one after the other, and the plain integer needs no lock.
    connect(project.data(), &WzObjectProject::imagesUpdated, &receiver, count, Qt::QueuedConnection);
    // Setting file names does not mark the images as stale; the call below does that, and
    // refreshAll then works them off.
    QVERIFY(!project->firstStaleImage());
    project->updateThumbnails();
    refreshAll(project);
    // Every image got its thumbnail, and one update each tells the views.
    for (int i = 0; i < 6; ++i)
        QCOMPARE(project->imageAt(i)->thumbnail().size(), QSize(256, 192));
    // Six images, six signals: an image refreshed twice, or an update reported twice, would raise
    // the count.
    QCOMPARE(updates, 6);
    // An edit after the settings were read leaves the thumbnail stale, however fast it came.
    project->updateThumbnails();
    // Settings are read between two calls that mark the images stale. The thumbnail made from them
    // is older than the second mark, so the image has to remain the first stale one.
    const WzProcessingSettings settings = project->imageAt(0)->processingSettings();
    project->updateThumbnails();
    project->imageAt(0)->updateThumbnail(settings, WzProgressSPtr());
    QCOMPARE(project->firstStaleImage(), project->imageAt(0));
}

// Changes names, order, settings and elements in this thread while pool threads make thumbnails
// from them. What is checked is the end state: each thumbnail equals one made again from the final
// settings.
void TestProjectImages::editWhileThumbnailsAreMade()
{
    const WzObjectProjectSPtr project = newProject();
    project->setDimensions(6, 2, 1, 1);
    QStringList paths;
    for (int i = 0; i < 12; ++i) {
        paths << m_dir.filePath(QStringLiteral("edit%1.jpg").arg(i));
        writeImage(paths.last(), gradientImage(400 + 8 * i, 300));
        project->imageAt(i)->setFileName(paths.last());
    }
    RtvConfigObjectImageProcessing *settings = processing(project);
    // Returns while the jobs are still at work, so the edits below overlap with them.
    project->loadThumbnails(WzProgressSPtr::create());
    // Edit everything the jobs use while they run, as the panels and undo commands do.
    for (int round = 0; round < 60; ++round) {
        // The different divisors switch the stages on and off in changing combinations, so the
        // jobs meet many different sets of settings.
        settings->crop()->setEnable(round % 2);
        settings->crop()->setWidth(200 + round);
        settings->crop()->setHeight(150);
        settings->levels()->setEnable(round % 3 == 0);
        settings->levels()->setGamma(1.0f + float(round % 5) / 10.0f);
        settings->sharpen()->setEnable(round % 4 == 0);
        settings->masks()->setEnable(round % 2 == 0);
        settings->masks()->setMaskLeft(round % 3 == 1);
        // Every fifth round adds another polygon, 12 in the end, and rebuilds the elements,
        // replacing objects that jobs may need at that moment.
        if (round % 5 == 0) {
            RtvConfigObjectMaskPoly *poly = settings->masks()->addMaskPoly();
            poly->setReuseColumn(true);
            poly->setPolygon(formatPointList({QPoint(round, 10), QPoint(100, 20), QPoint(50, 80)}));
            project->readElementsFromConfig();
        }
        settings->transform()->setEnable(round % 2 == 1);
        settings->transform()->addDewobble(round % 2, 0)->setMajorOffX(round);
        // Files move from cell to cell and cells change places, so a job may finish for an image
        // that already has another name or position.
        project->imageAt(round % 12)->setFileName(paths.at((round + 1) % 12));
        project->swapImages(project->imageAt(round % 12), project->imageAt((round + 5) % 12));
        // Marks the thumbnails stale after the edit and starts new work for them at once, while
        // earlier jobs may still be running.
        project->updateThumbnails();
        project->updateThumbnailsTimer();
        (void)project->imageAt(round % 12)->thumbnail();
        (void)project->imageAt(round % 12)->size();
        // Lets signals queued by finished jobs arrive between the edits, as they would in the
        // running program.
        QCoreApplication::processEvents();
    }
    // The jobs of the first load have to end before refreshAll works off whatever the last edits
    // left stale.
    project->waitForThumbnails();
    refreshAll(project);
    // Once the edits stop, every thumbnail shows the settings as they are now.
    for (int i = 0; i < 12; ++i) {
        const WzObjectImageSPtr image = project->imageAt(i);
        // Kept before the image is updated again in this thread. If a job had stored a result of
        // outdated settings last, the two pictures would differ.
        const QImage made = image->thumbnail();
        image->updateThumbnail(WzProgressSPtr());
        QCOMPARE(made, image->thumbnail());
    }
}

// Unlike the project file tests, these start with a full application object and not just a core
// one. The include after it adds the code moc generates for the class above.
QTEST_MAIN(TestProjectImages)
#include "tst_projectimages.moc"

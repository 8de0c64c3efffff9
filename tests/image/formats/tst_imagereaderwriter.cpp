/*
 * Tests what the picture formats have in common: choosing a reader by suffix, preparing the target
 * image, loading and saving whole files, and reading embedded resource blocks. The file tests
 * write into a temporary folder of their own and load the result into a fresh image. Others use
 * WzImageReaderWriterPng on an image without any file, just to reach prepareImage() and the
 * resource functions. Damaged or oversized metadata is expected to be dropped while the rest of
 * the picture is still used.
 */
#include "image/formats/formatfixtures.h"
#include "image/formats/wzimagereaderwriterpng.h"
#include "image/wzimage.h"
#include "image/wztiledimage.h"
#include "support/hostilepictures.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The layout is signature (4 bytes), id (2), empty name (2), size (4), then the data, padded to an
// even length. The size field holds the length without padding: "abc" stores 3 but takes 4 bytes,
// 16 for the block. The tests below patch blocks at these offsets.
QByteArray resourceBlock(int id, const QByteArray &data)
{
    QByteArray block =
        "8BIM" + WzImage::bigEndian16(id) + QByteArray(2, '\0') + WzImage::bigEndian32(int(data.size())) + data;
    return data.size() % 2 ? block + '\0' : block;
}

// Includes hidden files, so a leftover temporary file shows up in the comparison.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

// Gives the content a proper XMP frame, so a packet is refused for its content and not for a
// missing frame.
QByteArray xmpAround(const QByteArray &content)
{
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           + content + "</rdf:RDF></x:xmpmeta>";
}

} // namespace

class TestImageReaderWriter : public QObject
{
    Q_OBJECT

private slots:
    void factory_data();
    void factory();
    void extensionsAndFilter();
    void prepareImage_data();
    void prepareImage();
    void loadChoosesReaderBySuffix_data();
    void loadChoosesReaderBySuffix();
    void missingFileFails();
    void tiledLoadEndsWithPyramid_data();
    void tiledLoadEndsWithPyramid();
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();
    void saveCreatesFolders();
    void fileModification();
    void matchesFullSize_data();
    void matchesFullSize();
    void imageResourcesRoundTrip();
    void readsResourceSection_data();
    void readsResourceSection();
    void refusedMetadataNamesThePhotograph_data();
    void refusedMetadataNamesThePhotograph();
};

void TestImageReaderWriter::factory_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("format");
    QTest::newRow("jpg") << "jpg"
                         << "JPEG";
    QTest::newRow("jpeg") << "jpeg"
                          << "JPEG";
    QTest::newRow("png") << "png"
                         << "PNG";
    // The factory compares suffixes exactly, and an empty format stands for "no reader". Lowering
    // the case is up to the caller, as the load of photo.JPG further down shows.
    QTest::newRow("upper case") << "JPG" << QString();
    QTest::newRow("other") << "bmp" << QString();
}

void TestImageReaderWriter::factory()
{
    QFETCH(QString, suffix);
    QFETCH(QString, format);
    WzImage image;
    // The factory returns a plain pointer that the caller owns, or null for a suffix it does not
    // know.
    std::unique_ptr<WzImageReaderWriter> readerWriter(createImageReaderWriter(&image, suffix));
    QCOMPARE(readerWriter ? readerWriter->formatName() : QString(), format);
}

void TestImageReaderWriter::extensionsAndFilter()
{
    // The list must already be sorted and free of duplicates: it is compared with a copy on which
    // both were done.
    const QStringList suffixes = supportedImageExtensions();
    QStringList sorted = suffixes;
    sorted.removeDuplicates();
    sorted.sort(Qt::CaseSensitive);
    QCOMPARE(suffixes, sorted);
    for (const char *suffix : {"jpeg", "jpg", "png"})
        QVERIFY(suffixes.contains(QLatin1String(suffix)));
    // For jpg and png alone this would be "*.jpg *.png": the first "*." is put in front, the
    // others come from the separator.
    QCOMPARE(imageFileFilter(), QStringLiteral("*.") + suffixes.join(QStringLiteral(" *.")));
}

void TestImageReaderWriter::prepareImage_data()
{
    // An invalid QSize() in "existing" means that the image has not been created yet;
    // existingDepth is then not used.
    QTest::addColumn<QSize>("existing");
    QTest::addColumn<int>("existingDepth");
    QTest::addColumn<QSize>("requested");
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QSize>("after");
    QTest::addColumn<int>("depthAfter");
    // An empty picture is accepted, but the image stays at 0 x 0 and does not become 0 x 10.
    QTest::newRow("zero width") << QSize() << 1 << QSize(0, 10) << 1 << true << QSize(0, 0) << 1;
    QTest::newRow("new image") << QSize() << 1 << QSize(10, 5) << 2 << true << QSize(10, 5) << 2;
    QTest::newRow("same size") << QSize(10, 5) << 1 << QSize(10, 5) << 1 << true << QSize(10, 5) << 1;
    // An image that already has a size is never resized by a reader: another size or depth is
    // refused and the image stays as it was.
    QTest::newRow("other size") << QSize(10, 5) << 1 << QSize(11, 5) << 1 << false << QSize(10, 5) << 1;
    QTest::newRow("other depth") << QSize(10, 5) << 1 << QSize(10, 5) << 2 << false << QSize(10, 5) << 1;
    // 2,000,000 squared is 4e12 pixels. The refusal must leave the image empty and usable, not end
    // in a failed allocation.
    QTest::newRow("larger than memory") << QSize() << 1 << QSize(2000000, 2000000) << 2 << false << QSize(0, 0) << 1;
}

void TestImageReaderWriter::prepareImage()
{
    QFETCH(QSize, existing);
    QFETCH(int, existingDepth);
    QFETCH(QSize, requested);
    QFETCH(int, depth);
    QFETCH(bool, accepted);
    QFETCH(QSize, after);
    QFETCH(int, depthAfter);
    WzImage image;
    if (existing.isValid())
        image.create(existing.width(), existing.height(), existingDepth, WzRgbaF{1, 1, 1, 1});
    WzImageReaderWriterPng readerWriter(&image);
    QCOMPARE(readerWriter.prepareImage(requested.width(), requested.height(), depth), accepted);
    QCOMPARE(image.size(), after);
    QCOMPARE(image.depth(), depthAfter);
    // The last pixel is checked because it shows that a new image is cleared to its very end.
    if (accepted && !existing.isValid() && !after.isEmpty())
        QCOMPARE(image.pixelF(after.width() - 1, after.height() - 1), (WzRgbaF{0, 0, 0, 0}));
    // A mismatch with an existing image is refused without a text; only the size beyond memory
    // sets one. In the "other size" row nothing is accepted, yet errorString() must be empty.
    QCOMPARE(readerWriter.errorString().isEmpty(), accepted || existing.isValid());
}

void TestImageReaderWriter::loadChoosesReaderBySuffix_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("qtFormat");
    QTest::addColumn<QString>("format");
    QTest::newRow("upper-case suffix") << "photo.JPG" << QByteArray("JPG") << "jpg";
    // BMP has no reader of its own here and goes through Qt. The image then has neither a format
    // nor a file path, and loadMetadata() refuses the file.
    QTest::newRow("through Qt") << "photo.bmp" << QByteArray("BMP") << QString();
}

void TestImageReaderWriter::loadChoosesReaderBySuffix()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, qtFormat);
    QFETCH(QString, format);
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    // Written by Qt and not by WzImage::save(), so the test depends on the loading side alone.
    QVERIFY(makePatternImage(12, 9, 1)->toQImage().save(path, qtFormat.constData()));

    WzImage image;
    QVERIFY(image.load(path, nullptr));
    QCOMPARE(image.size(), QSize(12, 9));
    QCOMPARE(image.state(), 3);
    QCOMPARE(image.format(), format);
    QCOMPARE(image.filePath().isEmpty(), format.isEmpty());
    WzImage header;
    QCOMPARE(header.loadMetadata(path), !format.isEmpty());
}

void TestImageReaderWriter::missingFileFails()
{
    auto progress = WzProgressSPtr::create();
    WzImage image;
    QVERIFY(!image.load(QStringLiteral("/nonexistent/folder/picture.png"), progress));
    QVERIFY(!progress->lastError().isEmpty());
    // loadMetadata() has no progress object to report to, so its return value is all there is to
    // check.
    QVERIFY(!image.loadMetadata(QStringLiteral("/nonexistent/folder/picture.jpg")));
}

void TestImageReaderWriter::tiledLoadEndsWithPyramid_data()
{
    QTest::addColumn<QString>("format");
    for (const char *format : {"bin", "kro", "png", "jpg", "tif", "psd", "bmp"})
        QTest::newRow(format) << QString::fromLatin1(format);
}

void TestImageReaderWriter::tiledLoadEndsWithPyramid()
{
    QFETCH(QString, format);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture.") + format);
    // 700 x 600 is large enough for exactly one more level, 350 x 300.
    QVERIFY(makePatternImage(700, 600, 1)->save(path, nullptr));

    WzTiledImage image;
    image.setOption("width", 700);
    image.setOption("height", 600);
    QVERIFY(image.load(path, WzProgressSPtr::create()));
    QCOMPARE(image.size(), QSize(700, 600));
    QVERIFY(image.hasPyramid());
    QCOMPARE(image.levelCount(), 2);
    // The level above holds the picture, not the blank it starts as, and it is the preview.
    const QImage top = image.levelImage(1);
    QCOMPARE(top.size(), QSize(350, 300));
    // The far corner is the last part to be filled, so an opaque pixel there means the whole level
    // was built.
    QCOMPARE(qAlpha(top.pixel(349, 299)), 255);
    QCOMPARE(image.preview().size(), top.size());
}

void TestImageReaderWriter::failedSaveKeepsOldFile_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("cancel");
    QTest::newRow("canceled JPEG") << "old.jpg" << true;
    QTest::newRow("canceled PNG") << "old.png" << true;
    // This save is not canceled: it fails because no writer exists for the suffix, and that must
    // be noticed before the old file is touched.
    QTest::newRow("format Qt cannot write") << "old.nosuchformat" << false;
}

void TestImageReaderWriter::failedSaveKeepsOldFile()
{
    QFETCH(QString, fileName);
    QFETCH(bool, cancel);
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("the old file");
    // Closing flushes the text to disk. The same QFile is opened again after the save and finds
    // the file by its path, so it would see a replaced file too.
    old.close();

    auto progress = WzProgressSPtr::create();
    progress->setCanceled(cancel);
    QVERIFY(!makePatternImage(40, 40, 1)->save(path, progress));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("the old file"));
    QCOMPARE(filesIn(dir.path()), QStringList{fileName});
}

void TestImageReaderWriter::saveCreatesFolders()
{
    QTemporaryDir dir;
    // Neither a nor a/b exists, so two levels of folders have to be created.
    const QString path = dir.filePath(QStringLiteral("a/b/picture.png"));
    QVERIFY(makePatternImage(4, 4, 1)->save(path, nullptr));
    QCOMPARE(filesIn(dir.filePath(QStringLiteral("a/b"))), QStringList{QStringLiteral("picture.png")});
}

void TestImageReaderWriter::fileModification()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture.png"));
    QVERIFY(makePatternImage(4, 4, 1)->save(path, nullptr));
    WzImage image;
    // An image that was never loaded has no file to compare with and must not count as modified.
    QVERIFY(!image.isFileModified());
    QVERIFY(image.load(path, nullptr));
    QVERIFY(!image.isFileModified());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Moving the time a minute ahead makes the change visible even where file times are coarse,
    // and spares the test from waiting. setFileTime() needs the file to be open.
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    file.close();
    QVERIFY(image.isFileModified());
}

void TestImageReaderWriter::matchesFullSize_data()
{
    QTest::addColumn<QSize>("imageSize");
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<QSize>("full");
    QTest::addColumn<bool>("matches");
    QTest::newRow("no sizes") << QSize(100, 50) << QSize() << QSize() << false;
    // Stored and full size are equal, so nothing was cropped and there is no full size to match.
    QTest::newRow("nothing cropped") << QSize(100, 50) << QSize(100, 50) << QSize(100, 50) << false;
    QTest::newRow("full size") << QSize(100, 50) << QSize(80, 40) << QSize(100, 50) << true;
    // The proportions decide, not the pixel count: 50 x 25 and 100 x 50 are both 2 to 1, while 50
    // x 30 in the next row is not.
    QTest::newRow("same aspect") << QSize(50, 25) << QSize(80, 40) << QSize(100, 50) << true;
    QTest::newRow("other aspect") << QSize(50, 30) << QSize(80, 40) << QSize(100, 50) << false;
}

void TestImageReaderWriter::matchesFullSize()
{
    QFETCH(QSize, imageSize);
    QFETCH(QSize, stored);
    QFETCH(QSize, full);
    WzImage image(imageSize.width(), imageSize.height(), 1, WzRgbaF{0, 0, 0, -1});
    image.metadata()->storedSize = stored;
    image.metadata()->fullSize = full;
    QTEST(image.matchesFullSize(), "matches");
}

void TestImageReaderWriter::imageResourcesRoundTrip()
{
    WzImageSPtr source = makePatternImage(8, 8, 1);
    source->setIccProfile(makeIccProfile("Resource RGB"));
    source->setXmpData("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>");
    source->setPreview(makePatternImage(33, 20, 1)->toQImage());
    WzImageReaderWriterPng writer(source.data());

    WzImage target;
    WzImageReaderWriterPng reader(&target);
    // The bytes go straight from one object's writer to the other's reader, so both sides have to
    // agree on the block layout.
    reader.readImageResources(writer.imageResources(false));
    QCOMPARE(target.iccProfile(), source->iccProfile());
    QCOMPARE(target.metadata()->xmpData, source->metadata()->xmpData);
    QCOMPARE(target.preview().size(), QSize(33, 20));

    const QByteArray thumbnailOnly = writer.imageResources(true);
    // The id follows the 4-byte signature. Together with the count of one signature this shows
    // that the thumbnail is the only block written.
    QCOMPARE(thumbnailOnly.mid(4, 2), WzImage::bigEndian16(1036));
    QCOMPARE(thumbnailOnly.count("8BIM"), 1);
}

void TestImageReaderWriter::readsResourceSection_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<QByteArray>("xmp");
    // Placed behind the block under test: it is found only if the reader computed the end of the
    // block before it correctly.
    const QByteArray xmp = resourceBlock(1060, "<x/>");
    QTest::newRow("odd size is padded") << resourceBlock(1039, "abc") + xmp << QByteArray("abc") << QByteArray("<x/>");
    QTest::newRow("unknown id skipped") << resourceBlock(1005, "zz") + xmp << QByteArray() << QByteArray("<x/>");
    // Without a valid signature the length cannot be relied on either, so reading stops and the
    // good block behind it is not looked for.
    QTest::newRow("bad signature") << "8BIX" + resourceBlock(1039, "abc").mid(4) + xmp << QByteArray() << QByteArray();
    // Keeps the 12 bytes of header and 2 of the 3 data bytes. A profile cut short must not be
    // taken over.
    QTest::newRow("size beyond end") << resourceBlock(1039, "abc").left(14) << QByteArray() << QByteArray();
    QByteArray named = resourceBlock(1039, "abcd");
    // Four bytes replace two, so the size and data move back by 2, and the reader has to derive
    // their place from the name's length.
    named.replace(6, 2, QByteArray("\x03xyz", 4)); // a 3-letter name takes 4 bytes
    QTest::newRow("named block") << named + xmp << QByteArray("abcd") << QByteArray("<x/>");
    QByteArray huge = resourceBlock(1039, "abc");
    // Overwrites the size field. The value is 4,294,967,280, or -16 when taken as a signed 32-bit
    // number, so adding it to the position must neither overflow nor step backwards.
    huge.replace(8, 4, QByteArray("\xff\xff\xff\xf0", 4));
    QTest::newRow("huge size") << huge + xmp << QByteArray() << QByteArray();
}

void TestImageReaderWriter::readsResourceSection()
{
    QFETCH(QByteArray, section);
    WzImage target;
    WzImageReaderWriterPng reader(&target);
    reader.readImageResources(section);
    QTEST(target.iccProfile(), "profile");
    QTEST(target.metadata()->xmpData, "xmp");
}

// A photograph comes with metadata from anyone: a packet beyond what any camera writes is not
// read, the photograph is named, and its pixels are used all the same.
void TestImageReaderWriter::refusedMetadataNamesThePhotograph_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("packet");
    // Small but deeply nested: 5000 levels take 35,000 bytes, which still fits the 65,535 bytes of
    // one JPEG segment.
    const QByteArray deep = xmpAround(QByteArray("<a>").repeated(5000) + QByteArray("</a>").repeated(5000));
    // The opposite case: hardly any depth, but 400,000 elements with text, 3,200,000 bytes in all.
    const QByteArray flat = xmpAround(QByteArray("<a>x</a>").repeated(400000));
    // At 600,000 bytes much smaller than the flat packet, so here it is the 150,000 elements that
    // have to be noticed.
    const QByteArray wide = xmpAround(QByteArray("<a/>").repeated(150000));
    QTest::newRow("jpg deep") << "jpg" << deep;
    QTest::newRow("tif deep") << "tif" << deep;
    QTest::newRow("tif flat") << "tif" << flat;
    QTest::newRow("tif wide") << "tif" << wide;
    QTest::newRow("png deep") << "png" << deep;
    QTest::newRow("png flat") << "png" << flat;
}

void TestImageReaderWriter::refusedMetadataNamesThePhotograph()
{
    QFETCH(QString, suffix);
    QFETCH(QByteArray, packet);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photograph.") + suffix);
    const WzImageSPtr source = makePatternImage(64, 48, 1);
    if (suffix == QLatin1String("png")) {
        // The file lives in this block, so it is closed and flushed before the load below.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pngWithXmp(QSize(64, 48), packet));
    } else {
        // The save has to accept the packet as it is; only reading it back refuses it.
        source->metadata()->xmpData = packet;
        QVERIFY(source->save(path, nullptr));
    }
    WzImage loaded;
    QVERIFY(loaded.load(path, nullptr));
    QCOMPARE(QSize(loaded.width(), loaded.height()), QSize(64, 48));
    // The warning shows the path with the platform's separators, so the expected path is converted
    // in the same way.
    QVERIFY2(loaded.loadWarning().contains(QDir::toNativeSeparators(path)), qPrintable(loaded.loadWarning()));
    QVERIFY2(loaded.loadWarning().contains(QLatin1String("XMP")), qPrintable(loaded.loadWarning()));
    QVERIFY(loaded.metadata()->xmpData.isEmpty());
}

QTEST_GUILESS_MAIN(TestImageReaderWriter)
#include "tst_imagereaderwriter.moc"

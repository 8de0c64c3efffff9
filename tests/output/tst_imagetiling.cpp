#include "image/generatedimages.h"

#include "base/wzoutputfilelist.h"
#include "image/wzcolormanagement.h"
#include "output/imagetiling.h"
#include "output/wztilelevels.h"
#include "support/filesizelimit.h"

#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace GeneratedImages;

namespace {

// Every file under a folder, as absolute paths.
QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

QMap<QString, QDateTime> fileTimes(const QString &folder)
{
    QMap<QString, QDateTime> times;
    for (const QString &file : filesUnder(folder))
        times.insert(file, QFileInfo(file).lastModified());
    return times;
}

void setFileTime(const QString &file, const QDateTime &time)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(time, QFileDevice::FileModificationTime));
}

// A progress that lets a test act when the tiler starts a level or reports its value.
class HookProgress : public WzProgress
{
public:
    std::function<void()> onStart;
    void start() override
    {
        WzProgress::start();
        if (onStart)
            onStart();
    }
};

} // namespace

class TestImageTiling : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void namesAndSizes_data();
    void namesAndSizes();
    void borderPixels_data();
    void borderPixels();
    void colourProfile_data();
    void colourProfile();
    void reuseCheck_data();
    void reuseCheck();
    void secondExportWritesNothing();
    void unusableSettingsRefused_data();
    void unusableSettingsRefused();
    void unsavableTileFails_data();
    void unsavableTileFails();
    void failedWriteLeavesNoTile();
    void cancelWritesNothing();
    void reentryRefused();

private:
    // An ImageTiling set up as the export sets it up: the 510-pixel default, border on.
    void configure(ImageTiling &tiling, const QSize &imageSize, const QString &pattern);
    QTemporaryDir m_dir;
};

void TestImageTiling::init()
{
    QVERIFY(m_dir.isValid());
    QDir(m_dir.path()).removeRecursively();
    QDir().mkpath(m_dir.path());
    QSettings().remove(QStringLiteral("output/convertsrgb"));
}

void TestImageTiling::configure(ImageTiling &tiling, const QSize &imageSize, const QString &pattern)
{
    WzTileLevelSettings levelSettings;
    levelSettings.imageSize = imageSize;
    tiling.levels = computeLevels(levelSettings);
    tiling.tilePattern = m_dir.filePath(pattern);
    tiling.tileSize = 510;
    tiling.quality = 85;
    tiling.overlap = 1;
}

void TestImageTiling::namesAndSizes_data()
{
    QTest::addColumn<QString>("tilePattern");
    QTest::addColumn<int>("overlap");
    QTest::addColumn<int>("embeddedLevels");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<QSize>>("sizes");

    // 1021 x 500 in 510-pixel tiles: levels 1021 x 500 (3 x 1 tiles), 511 x 250 (2 x 1), 256 x 125 (1).
    const QStringList defaultNames{QStringLiteral("c3_l0_0_0.jpg"), QStringLiteral("c3_l0_0_1.jpg"),
                                   QStringLiteral("c3_l0_0_2.jpg"), QStringLiteral("c3_l1_0_0.jpg"),
                                   QStringLiteral("c3_l1_0_1.jpg"), QStringLiteral("c3_l2_0_0.jpg")};
    const QList<QSize> bordered{{512, 502}, {512, 502}, {3, 502}, {512, 252}, {3, 252}, {258, 127}};
    QTest::newRow("default pattern, border") << "tiles/c%c_l%r_%y_%x.jpg" << 1 << 0 << defaultNames << bordered;
    QTest::newRow("default pattern, no border")
        << "tiles/c%c_l%r_%y_%x.jpg" << 0 << 0 << defaultNames
        << QList<QSize>{{510, 500}, {510, 500}, {1, 500}, {510, 250}, {1, 250}, {256, 125}};
    // Upper-case letters count from 1, and %s is the same "f" in writing and in listing.
    QTest::newRow("upper case and s") << "tiles/c%s_%C/l%L/%00Y_%00X.jpg" << 1 << 0
                                      << QStringList{QStringLiteral("cf_4/l3/001_001.jpg"),
                                                     QStringLiteral("cf_4/l3/001_002.jpg"),
                                                     QStringLiteral("cf_4/l3/001_003.jpg"),
                                                     QStringLiteral("cf_4/l2/001_001.jpg"),
                                                     QStringLiteral("cf_4/l2/001_002.jpg"),
                                                     QStringLiteral("cf_4/l1/001_001.jpg")}
                                      << bordered;
    // Levels the player may take from elsewhere are still listed, so they are written too.
    QTest::newRow("embedded levels") << "tiles/c%c_l%r_%y_%x.jpg" << 1 << 2 << defaultNames << bordered;
}

void TestImageTiling::namesAndSizes()
{
    QFETCH(QString, tilePattern);
    QFETCH(int, overlap);
    QFETCH(int, embeddedLevels);
    QFETCH(QStringList, names);
    QFETCH(QList<QSize>, sizes);

    ImageTiling tiling;
    configure(tiling, QSize(1021, 500), tilePattern);
    tiling.overlap = overlap;
    tiling.embeddedLevels = embeddedLevels;
    WzOutputFileList list;
    tiling.fileList = &list;
    QVERIFY(tiling.listTileFiles(3));
    QVERIFY2(tiling.tileImage(pattern(1021, 500, 1, false, true), {}, {}, 3), qPrintable(tiling.errorString()));

    QStringList expected;
    for (const QString &name : names)
        expected << m_dir.filePath(QStringLiteral("tiles/") + name);
    QCOMPARE(list.files(), expected);
    QCOMPARE(list.categories(), QStringList{QStringLiteral("tiles_t3")});
    QStringList sortedExpected = expected;
    sortedExpected.sort();
    QCOMPARE(filesUnder(m_dir.path()), sortedExpected);
    for (int i = 0; i < expected.size(); ++i) {
        WzImage tile;
        QVERIFY(tile.load(expected[i], {}));
        QCOMPARE(tile.size(), sizes[i]);
        QCOMPARE(tile.properties().value(QStringLiteral("q")), QStringLiteral("85"));
    }
}

void TestImageTiling::borderPixels_data()
{
    QTest::addColumn<int>("overlap");
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("tiledSource");

    QTest::newRow("border, 8 bit") << 1 << 1 << false;
    QTest::newRow("border, 16 bit, tiled level") << 1 << 2 << true;
    QTest::newRow("no border") << 0 << 1 << false;
}

// Lossless tiles of one level show the level's pixels from (t x - o, t y - o) on, with the
// level's edge pixels repeated where that leaves the level.
void TestImageTiling::borderPixels()
{
    QFETCH(int, overlap);
    QFETCH(int, depth);
    QFETCH(bool, tiledSource);

    const int width = 45, height = 23, tileSize = 16;
    const WzImageSPtr image = pattern(width, height, depth, tiledSource);
    ImageTiling tiling;
    tiling.levels = {QSize(width, height)};
    tiling.tileSize = tileSize;
    tiling.overlap = overlap;
    tiling.tilePattern = m_dir.filePath(QStringLiteral("t_%y_%x.png"));
    QVERIFY2(tiling.tileImage(image, {}, {}, 0), qPrintable(tiling.errorString()));

    for (int ty = 0; ty < 2; ++ty) {
        for (int tx = 0; tx < 3; ++tx) {
            WzImageSPtr tile(new WzImage);
            QVERIFY(tile->load(tiling.tileFileName(0, 0, tx, ty), {}));
            QCOMPARE(tile->size(), tiling.tilePixelSize(image->size(), tx, ty));
            QCOMPARE(tile->depth(), depth);
            for (int y = 0; y < tile->height(); ++y) {
                for (int x = 0; x < tile->width(); ++x) {
                    const int sx = std::clamp(tileSize * tx - overlap + x, 0, width - 1);
                    const int sy = std::clamp(tileSize * ty - overlap + y, 0, height - 1);
                    image->lockRow(sy);
                    const WzRgbaF expected = image->pixelF(sx, sy);
                    image->unlockRow(sy);
                    if (!(tile->pixelF(x, y) == expected))
                        QFAIL(qPrintable(QStringLiteral("tile %1,%2 pixel %3,%4").arg(tx).arg(ty).arg(x).arg(y)));
                }
            }
        }
    }
}

void TestImageTiling::colourProfile_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<bool>("convert");
    QTest::addColumn<QString>("expectedDescription");
    QTest::addColumn<bool>("converted");

    QTest::newRow("Adobe RGB to sRGB") << "adobe" << true << "sRGB" << true;
    QTest::newRow("conversion off") << "adobe" << false << "Adobe" << false;
    QTest::newRow("sRGB kept") << "srgb" << true << "sRGB" << false;
    QTest::newRow("no profile") << "" << true << "" << false;
}

void TestImageTiling::colourProfile()
{
    QFETCH(QString, profile);
    QFETCH(bool, convert);
    QFETCH(QString, expectedDescription);
    QFETCH(bool, converted);

    QSettings().setValue("output/convertsrgb", convert);
    const WzRgbaF colour{0.2f, 0.6f, 0.3f, 1.0f};
    const WzImageSPtr image = uniform(1100, 500, 1, colour);
    if (!profile.isEmpty()) {
        image->setIccProfile(adobeRgbProfile());
        if (profile == QStringLiteral("srgb"))
            QVERIFY(image->convertColorProfile({}));
    }
    const WzImageSPtr reference = uniform(1, 1, 1, image->pixelF(0, 0));
    reference->setIccProfile(image->iccProfile());
    if (converted)
        QVERIFY(reference->convertColorProfile({}));

    ImageTiling tiling;
    configure(tiling, image->size(), QStringLiteral("c%c_l%r_%y_%x.jpg"));
    QVERIFY2(tiling.tileImage(image, {}, {}, 0), qPrintable(tiling.errorString()));

    // Every tile of every level, written on several threads, carries the same colour.
    const QStringList files = filesUnder(m_dir.path());
    QCOMPARE(files.size(), 3 + 2 + 1);
    const WzRgbaF expected = reference->pixelF(0, 0);
    for (const QString &file : files) {
        WzImage tile;
        QVERIFY(tile.load(file, {}));
        QCOMPARE(tile.iccProfile().isEmpty(), expectedDescription.isEmpty());
        QVERIFY2(tile.iccProfile().isEmpty() || tile.profileDescription().startsWith(expectedDescription),
                 qPrintable(tile.profileDescription()));
        const WzRgbaF found = tile.pixelF(tile.width() / 2, tile.height() / 2);
        QVERIFY2(qAbs(found.r - expected.r) < 0.02f && qAbs(found.g - expected.g) < 0.02f
                     && qAbs(found.b - expected.b) < 0.02f,
                 qPrintable(QStringLiteral("%1: %2 %3 %4").arg(file).arg(found.r).arg(found.g).arg(found.b)));
    }
}

void TestImageTiling::reuseCheck_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("upToDate");

    QTest::newRow("unchanged") << "" << true;
    QTest::newRow("first tile missing") << "remove c0_l0_0_0.jpg" << false;
    QTest::newRow("last tile of largest level missing") << "remove c0_l0_0_2.jpg" << false;
    QTest::newRow("smallest level missing") << "remove c0_l2_0_0.jpg" << false;
    QTest::newRow("middle tile missing, not looked at") << "remove c0_l0_0_1.jpg" << true;
    QTest::newRow("source newer") << "newer source" << false;
    QTest::newRow("quality changed") << "quality" << false;
    QTest::newRow("tile size changed") << "tile size" << false;
    QTest::newRow("border changed") << "border" << false;
}

void TestImageTiling::reuseCheck()
{
    QFETCH(QString, change);
    QFETCH(bool, upToDate);

    const QSize size(1021, 500);
    {
        ImageTiling tiling;
        configure(tiling, size, QStringLiteral("c%c_l%r_%y_%x.jpg"));
        QVERIFY(tiling.tileImage(pattern(size.width(), size.height(), 1, false, true), {}, {}, 0));
    }
    QDateTime reference = QDateTime::currentDateTime().addSecs(-60);
    ImageTiling tiling;
    configure(tiling, size, QStringLiteral("c%c_l%r_%y_%x.jpg"));
    if (change.startsWith(QStringLiteral("remove ")))
        QVERIFY(QFile::remove(m_dir.filePath(change.mid(7))));
    else if (change == QStringLiteral("newer source"))
        reference = QDateTime::currentDateTime().addSecs(60);
    else if (change == QStringLiteral("quality"))
        tiling.quality = 70;
    else if (change == QStringLiteral("tile size"))
        tiling.tileSize = 400;
    else if (change == QStringLiteral("border"))
        tiling.overlap = 0;
    QCOMPARE(tiling.tilesUpToDate(reference, 0), upToDate);
}

// The export's steps for each image: list, check, and tile only what changed.
void TestImageTiling::secondExportWritesNothing()
{
    const QSize size(1021, 500);
    QStringList sources;
    for (int i = 0; i < 3; ++i) {
        sources << m_dir.filePath(QStringLiteral("source%1.png").arg(i));
        QVERIFY(pattern(size.width(), size.height(), 1, false, true)->save(sources.last(), {}));
    }
    const QString tiles = m_dir.filePath(QStringLiteral("out"));
    int tiled = 0;
    const auto exportAll = [&] {
        for (int i = 0; i < sources.size(); ++i) {
            ImageTiling tiling;
            configure(tiling, size, QStringLiteral("out/tiles/c%c_l%r_%y_%x.jpg"));
            WzOutputFileList list;
            tiling.fileList = &list;
            QVERIFY(tiling.listTileFiles(i));
            QCOMPARE(list.files().size(), 6);
            if (tiling.tilesUpToDate(QFileInfo(sources[i]).lastModified(), i))
                continue;
            WzImageSPtr image(new WzImage);
            QVERIFY(image->load(sources[i], {}));
            QVERIFY(tiling.tileImage(image, {}, {}, i));
            ++tiled;
        }
    };

    exportAll();
    QCOMPARE(tiled, 3);
    // Back-date sources and tiles, so that a rewrite shows in the file times at any clock resolution.
    const QDateTime past = QDateTime::currentDateTime().addSecs(-3600);
    for (const QString &source : sources)
        setFileTime(source, past.addSecs(-60));
    for (const QString &file : filesUnder(tiles))
        setFileTime(file, past);
    const QMap<QString, QDateTime> before = fileTimes(tiles);
    QCOMPARE(before.size(), 18);

    tiled = 0;
    exportAll();
    QCOMPARE(tiled, 0);
    QCOMPARE(fileTimes(tiles), before);

    // Touching one source re-tiles that image only.
    setFileTime(sources[1], QDateTime::currentDateTime());
    tiled = 0;
    exportAll();
    QCOMPARE(tiled, 1);
    const QMap<QString, QDateTime> after = fileTimes(tiles);
    QCOMPARE(after.keys(), before.keys());
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        QCOMPARE(it.value() != before.value(it.key()), it.key().contains(QStringLiteral("/c1_")));
}

void TestImageTiling::unusableSettingsRefused_data()
{
    QTest::addColumn<int>("tileSize");
    QTest::addColumn<QList<QSize>>("levels");
    QTest::addColumn<int>("overlap");

    QTest::newRow("zero tile size") << 0 << QList<QSize>{{100, 100}} << 1;
    QTest::newRow("negative tile size") << -510 << QList<QSize>{{100, 100}} << 1;
    QTest::newRow("no levels") << 510 << QList<QSize>{} << 1;
    QTest::newRow("empty level") << 510 << QList<QSize>{{100, 100}, {0, 0}} << 1;
    QTest::newRow("wide border") << 510 << QList<QSize>{{100, 100}} << 2;
}

void TestImageTiling::unusableSettingsRefused()
{
    QFETCH(int, tileSize);
    QFETCH(QList<QSize>, levels);
    QFETCH(int, overlap);

    ImageTiling tiling;
    tiling.tilePattern = m_dir.filePath(QStringLiteral("c%c_l%r_%y_%x.jpg"));
    tiling.tileSize = tileSize;
    tiling.levels = levels;
    tiling.overlap = overlap;
    WzOutputFileList list;
    tiling.fileList = &list;
    QVERIFY(!tiling.listTileFiles(0));
    QVERIFY(!tiling.tilesUpToDate(QDateTime(), 0));
    QVERIFY(!tiling.tileImage(pattern(100, 100, 1), {}, {}, 0));
    QVERIFY(!tiling.errorString().isEmpty());
    QVERIFY(list.files().isEmpty());
    QVERIFY(filesUnder(m_dir.path()).isEmpty());
}

void TestImageTiling::unsavableTileFails_data()
{
    QTest::addColumn<QString>("pattern");

    QTest::newRow("folder is a file") << "blocker/c%c_l%r_%y_%x.jpg";
    QTest::newRow("no writer for the name") << "c%c_l%r_%y_%x";
}

void TestImageTiling::unsavableTileFails()
{
    QFETCH(QString, pattern);

    QFile blocker(m_dir.filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ImageTiling tiling;
    configure(tiling, QSize(1021, 500), pattern);
    QVERIFY(!tiling.tileImage(GeneratedImages::pattern(1021, 500, 1), {}, {}, 0));
    QVERIFY(tiling.errorString().contains(m_dir.path()));
}

// A tile the system refuses to take in full (here: beyond the file size limit, as on a full disk)
// fails the image; its name never appears, and every tile that does is complete.
void TestImageTiling::failedWriteLeavesNoTile()
{
    // Smooth everywhere but for noise in the middle tile, which no small limit lets through.
    const WzImageSPtr image(new WzImage(1021, 500, 1, WzRgbaF{}));
    quint32 noise = 7;
    for (int y = 0; y < 500; ++y) {
        for (int x = 0; x < 1021; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const bool noisy = x >= 520 && x < 1000;
            uchar *p = image->pixel(x, y, true);
            p[0] = noisy ? uchar(noise >> 24) : uchar(x / 4);
            p[1] = noisy ? uchar(noise >> 16) : uchar(y / 2);
            p[2] = noisy ? uchar(noise >> 8) : 90;
            p[3] = 255;
        }
    }
    ImageTiling tiling;
    configure(tiling, image->size(), QStringLiteral("c%c_l%r_%y_%x.jpg"));
    const QString noisyTile = tiling.tileFileName(0, 0, 1, 0);
    {
        const FileSizeLimit limit(48 * 1024);
        QVERIFY(limit.active());
        QVERIFY(!tiling.tileImage(image, {}, {}, 0));
    }
    QVERIFY(!tiling.errorString().isEmpty());
    QVERIFY(!QFileInfo::exists(noisyTile));
    // Temporary files are hidden: none may be left behind.
    const QDir folder(m_dir.path());
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden)) {
        QVERIFY2(!name.startsWith(QLatin1Char('.')), qPrintable(name));
        WzImage tile;
        QVERIFY2(tile.load(folder.filePath(name), {}), qPrintable(name));
    }
    // Without the limit the same image is written in full.
    QVERIFY2(tiling.tileImage(image, {}, {}, 0), qPrintable(tiling.errorString()));
    QVERIFY(QFileInfo::exists(noisyTile));
}

void TestImageTiling::cancelWritesNothing()
{
    ImageTiling tiling;
    configure(tiling, QSize(1021, 500), QStringLiteral("c%c_l%r_%y_%x.jpg"));
    for (int canceled = 0; canceled < 2; ++canceled) {
        WzProgressSPtr levelProgress(new WzProgress);
        WzProgressSPtr tileProgress(new WzProgress);
        (canceled ? tileProgress : levelProgress)->setCanceled(true);
        QVERIFY(!tiling.tileImage(pattern(1021, 500, 1), levelProgress, tileProgress, 0));
        QVERIFY(tiling.errorString().isEmpty());
        QVERIFY(filesUnder(m_dir.path()).isEmpty());
    }
}

// The calling thread keeps handling events while tiles are written; a call that arrives then
// must not start a second run over the first one.
void TestImageTiling::reentryRefused()
{
    ImageTiling tiling;
    configure(tiling, QSize(1021, 500), QStringLiteral("c%c_l%r_%y_%x.jpg"));
    const WzImageSPtr image = pattern(1021, 500, 1, false, true);
    QSharedPointer<HookProgress> progress(new HookProgress);
    int nestedCalls = 0;
    progress->onStart = [&] {
        ++nestedCalls;
        QVERIFY(!tiling.tileImage(image, {}, {}, 1));
    };
    QVERIFY2(tiling.tileImage(image, {}, progress, 0), qPrintable(tiling.errorString()));
    QVERIFY(nestedCalls > 0);
    QCOMPARE(filesUnder(m_dir.path()).size(), 6);
    progress->onStart = nullptr;
    QVERIFY(tiling.tileImage(image, {}, progress, 1));
}

QTEST_GUILESS_MAIN(TestImageTiling)
#include "tst_imagetiling.moc"

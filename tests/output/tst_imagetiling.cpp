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
    void keyDigestsEveryInput();
    void levelsScaleWithTheInputsFilter();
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
    QSettings().remove(QStringLiteral("image/filter"));
}

void TestImageTiling::configure(ImageTiling &tiling, const QSize &imageSize, const QString &pattern)
{
    WzTileLevelSettings levelSettings;
    levelSettings.imageSize = imageSize;
    tiling.inputs.tiles.levels = computeLevels(levelSettings);
    tiling.inputs.tiles.tilePattern = m_dir.filePath(pattern);
    tiling.inputs.tiles.tileSize = 510;
    tiling.inputs.tiles.quality = 85;
    tiling.inputs.tiles.overlap = 1;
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
    tiling.inputs.tiles.overlap = overlap;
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
    tiling.inputs.tiles.levels = {QSize(width, height)};
    tiling.inputs.tiles.tileSize = tileSize;
    tiling.inputs.tiles.overlap = overlap;
    tiling.inputs.tiles.tilePattern = m_dir.filePath(QStringLiteral("t_%y_%x.png"));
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
    tiling.inputs.tiles.convertToSrgb = convert;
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

// The key of what tiles are cut from digests every input the tiler and its worker read, and
// nothing else: every field that WzTileInputs names as an input changes it, while where the
// photograph lies, when the settings were read and the values of a stage that is off, or has no
// work on this photograph, do not.
void TestImageTiling::keyDigestsEveryInput()
{
    WzTileInputs base;
    base.cell.photographDigest = QByteArrayLiteral("0123abcd");
    base.cell.absoluteFileName = QStringLiteral("/home/user/object/img_0.jpg");
    base.cell.column = 1;
    base.tiles.tilePattern = QStringLiteral("tiles/c%c_l%r_%y_%x.jpg");
    base.tiles.levels = {QSize(1021, 500), QSize(511, 250)};
    // Every stage on, with work on the photograph: an offset, a mask drawn on it.
    WzTileInputs everyStageOn = base;
    everyStageOn.cell.cropEnabled = everyStageOn.cell.transformEnabled = everyStageOn.cell.levelsEnabled = true;
    everyStageOn.cell.sharpenEnabled = everyStageOn.cell.masksEnabled = true;
    everyStageOn.cell.individualOffset = QPoint(4, 0);
    everyStageOn.cell.maskPolygons << QPolygon({QPoint(1, 1), QPoint(9, 1), QPoint(5, 9)});
    const QMap<QByteArray, std::function<void(WzTileInputs &)>> changes{
        {"photograph", [](WzTileInputs &in) { in.cell.photographDigest = "4567ef01"; }},
        {"photographReader",
         [](WzTileInputs &in) { in.cell.absoluteFileName = QStringLiteral("/home/user/object/img_0.tif"); }},
        {"useTiledImage", [](WzTileInputs &in) { in.cell.useTiledImage = !in.cell.useTiledImage; }},
        {"resampleFilter", [](WzTileInputs &in) { in.cell.resampleFilter = 3; }},
        {"column", [](WzTileInputs &in) { in.cell.column = 2; }},
        {"row", [](WzTileInputs &in) { in.cell.row = 2; }},
        {"state", [](WzTileInputs &in) { in.cell.state = 2; }},
        {"cropBackground", [](WzTileInputs &in) { in.cell.cropBackground.g = 0.5f; }},
        {"crop", [](WzTileInputs &in) { in.cell.crop = QRect(1, 2, 3, 4); }},
        {"orientation", [](WzTileInputs &in) { in.cell.orientation = 90; }},
        {"offset", [](WzTileInputs &in) { in.cell.rowOffset = QPoint(0, 1); }},
        {"blackPoint", [](WzTileInputs &in) { in.cell.blackPoint = 3; }},
        {"gamma", [](WzTileInputs &in) { in.cell.gamma = 1.0f + 1e-6f; }},
        {"whitePoint", [](WzTileInputs &in) { in.cell.whitePoint = 250; }},
        {"neutralRed", [](WzTileInputs &in) { in.cell.neutralRed = 0.9f; }},
        {"neutralGreen", [](WzTileInputs &in) { in.cell.neutralGreen = 0.9f; }},
        {"neutralBlue", [](WzTileInputs &in) { in.cell.neutralBlue = 0.9f; }},
        {"amount", [](WzTileInputs &in) { in.cell.amount = 61.0; }},
        {"radius", [](WzTileInputs &in) { in.cell.radius = 1.3; }},
        {"threshold", [](WzTileInputs &in) { in.cell.threshold = 1.0; }},
        {"feather", [](WzTileInputs &in) { in.cell.feather = 2; }},
        {"maskLeft", [](WzTileInputs &in) { in.cell.maskLeft = true; }},
        {"maskTop", [](WzTileInputs &in) { in.cell.maskTop = true; }},
        {"maskRight", [](WzTileInputs &in) { in.cell.maskRight = true; }},
        {"maskBottom", [](WzTileInputs &in) { in.cell.maskBottom = true; }},
        {"maskPolygons",
         [](WzTileInputs &in) {
             in.cell.maskPolygons << QPolygon({QPoint(0, 0), QPoint(5, 5)});
         }},
        {"maskColor", [](WzTileInputs &in) { in.cell.maskColor.r = 0.5f; }},
        {"tilePattern", [](WzTileInputs &in) { in.tiles.tilePattern = QStringLiteral("tiles/c%c_l%r_%x_%y.jpg"); }},
        {"levels", [](WzTileInputs &in) { in.tiles.levels.removeLast(); }},
        {"tileSize", [](WzTileInputs &in) { in.tiles.tileSize = 256; }},
        {"quality", [](WzTileInputs &in) { in.tiles.quality = 89; }},
        {"overlap", [](WzTileInputs &in) { in.tiles.overlap = 0; }},
        {"convertToSrgb", [](WzTileInputs &in) { in.tiles.convertToSrgb = !in.tiles.convertToSrgb; }},
    };
    QStringList inputs;
    everyStageOn.forEachInput([&](const char *name, const auto &) { inputs << QString::fromLatin1(name); });
    for (const QString &input : std::as_const(inputs)) {
        if (input == QLatin1String("tilerVersion"))
            continue;
        QVERIFY2(changes.contains(input.toLatin1()), qPrintable(input + QStringLiteral(" has no change here")));
        WzTileInputs changed = everyStageOn;
        changes.value(input.toLatin1())(changed);
        QVERIFY2(changed.key() != everyStageOn.key(), qPrintable(input));
    }
    QCOMPARE(inputs.size(), changes.size() + 1);

    // Not inputs: the photograph's place (but the reader its name picks), the time the settings were read, a stage that
    // is off.
    WzTileInputs same = base;
    same.cell.absoluteFileName = QStringLiteral("/home/user/renamed/img_0.jpg");
    same.cell.takenAt = QDateTime::currentDateTime().addDays(1);
    same.cell.thumbnailEdgeLength = 64;
    same.cell.gamma = 2.0f;
    same.cell.crop = QRect(9, 9, 9, 9);
    QCOMPARE(same.key(), base.key());
    // Nor a stage that is on with nothing to do here: sharpening of no amount or radius, masks on a
    // photograph with no mask drawn and no edge masked (whatever their colour and feather),
    // offsets of none; nor the background where nothing reaches past the photograph.
    const QList<std::function<void(WzProcessingSettings &)>> idle{
        [](WzProcessingSettings &cell) { cell.sharpenEnabled = true, cell.amount = 0.0, cell.threshold = 9.0; },
        [](WzProcessingSettings &cell) { cell.sharpenEnabled = true, cell.radius = 0.0, cell.amount = 90.0; },
        [](WzProcessingSettings &cell) {
            cell.masksEnabled = true, cell.maskColor = WzRgbaF{1.0f, 0.0f, 0.0f, 1.0f}, cell.feather = 200000;
        },
        [](WzProcessingSettings &cell) { cell.transformEnabled = true; },
        [](WzProcessingSettings &cell) { cell.individualOffset = cell.rowOffset = QPoint(3, 3); },
        [](WzProcessingSettings &cell) {
            cell.cropBackground = WzRgbaF{0.0f, 0.0f, 1.0f, 1.0f};
        },
    };
    for (qsizetype i = 0; i < idle.size(); ++i) {
        WzTileInputs idleStage = base;
        idle.at(i)(idleStage.cell);
        QVERIFY2(idleStage.key() == base.key(), qPrintable(QStringLiteral("idle stage %1").arg(i)));
    }
    // The offsets count by their sum: how far they move the cut.
    WzTileInputs byRow = everyStageOn;
    byRow.cell.individualOffset = QPoint(1, 0);
    byRow.cell.rowOffset = QPoint(3, 0);
    QCOMPARE(byRow.key(), everyStageOn.key());
    // Without the photograph's digest nothing is known of what the tiles hold.
    same.cell.photographDigest.clear();
    QVERIFY(same.key().isEmpty());
}

// The levels are scaled with the filter the inputs name, not the one the settings hold now: what
// the key says is what the tiles are.
void TestImageTiling::levelsScaleWithTheInputsFilter()
{
    const QSize size(1021, 500);
    const WzImageSPtr image = pattern(size.width(), size.height(), 1, false, true);
    const auto smallestLevel = [&](int filter, const QString &folder) {
        ImageTiling tiling;
        configure(tiling, size, folder + QStringLiteral("/c%c_l%r_%y_%x.png"));
        tiling.inputs.cell.resampleFilter = filter;
        // The setting says otherwise; the inputs hold.
        QSettings().setValue(QStringLiteral("image/filter"), filter == 1 ? 14 : 1);
        if (!tiling.tileImage(image, {}, {}, 0))
            return QByteArray();
        QFile file(m_dir.filePath(folder + QStringLiteral("/c0_l2_0_0.png")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray box = smallestLevel(1, QStringLiteral("box"));
    const QByteArray lanczos = smallestLevel(14, QStringLiteral("lanczos"));
    QVERIFY(!box.isEmpty() && !lanczos.isEmpty());
    QVERIFY(box != lanczos);
    QCOMPARE(smallestLevel(1, QStringLiteral("box again")), box);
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
    tiling.inputs.tiles.tilePattern = m_dir.filePath(QStringLiteral("c%c_l%r_%y_%x.jpg"));
    tiling.inputs.tiles.tileSize = tileSize;
    tiling.inputs.tiles.levels = levels;
    tiling.inputs.tiles.overlap = overlap;
    WzOutputFileList list;
    tiling.fileList = &list;
    QVERIFY(!tiling.listTileFiles(0));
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

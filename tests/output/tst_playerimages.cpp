/*
 * Exports small generated projects to tiles on disk and checks the names, sizes, pixels and error
 * results, and which tiles a repeated export writes again. A test calls make() with a project size
 * and extra output settings, runs WzHtmlObject or WzObjectExport on it, then reads the output
 * folder back and compares it with numbers worked out by hand or with a second tiling. Each run
 * works in its own temporary folder, so the disk carries nothing from one data row to the next.
 * The thread counts are process-wide, so the test that changes them also puts them back.
 */
#include "support/exportfixture.h"

#include "config/rtvconfigobjectimageprocessing.h"
#include "image/wzcolormanagement.h"
#include "image/wzimagethread.h"
#include "output/imagetiling.h"
#include "output/wzhtmlobject.h"
#include "output/wzobjectexport.h"
#include "support/foldercontents.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace ExportFixture;

namespace {

// The %1 takes further setting elements for a test, or an empty string for the defaults. The tiles
// then land in out/tiles, beside the XML file.
const QString kOutput = QStringLiteral("<htmlcss><filename>out/object.xml</filename>%1</htmlcss>");

// Keys are paths relative to the folder, in QMap's sorted order. A folder that does not exist
// gives an empty map, which is how tests count zero tiles where none was written.
QMap<QString, QDateTime> tileTimes(const QString &folder)
{
    QMap<QString, QDateTime> times;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        times.insert(QDir(folder).relativeFilePath(file), QFileInfo(file).lastModified());
    }
    return times;
}

void setFileTime(const QString &file, const QDateTime &time)
{
    // ReadWrite does not truncate, so the content stays and only the date moves; setFileTime needs
    // the file open. A failing QVERIFY here leaves just this helper, and the calling test goes on
    // with the failure recorded.
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(time, QFileDevice::FileModificationTime));
}

// Canceled as soon as the first image is counted.
class CancelingProgress : public WzProgress
{
public:
    void increment() override
    {
        WzProgress::increment();
        setCanceled(true);
    }
};

} // namespace

// QTest calls init() before each test function and again before each row of a data-driven one.
class TestPlayerImages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void tileNamesAndSizes();
    void keepsUnchangedTiles();
    void listsWithoutWriting_data();
    void listsWithoutWriting();
    void cancel();
    void decodeAhead_data();
    void decodeAhead();

private:
    QStringList m_warnings;
    // Held by pointer so that init() can replace it; the replaced QTemporaryDir deletes its folder
    // with all that was exported there.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestPlayerImages::initTestCase()
{
    setUpProjectTables(&m_warnings);
}

void TestPlayerImages::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestPlayerImages::tileNamesAndSizes()
{
    // Image 1 is in Adobe RGB: its tiles are converted to sRGB.
    const Project fixture = make(m_dir->path(), 2, 1, QSize(1021, 500), kOutput.arg(QString()));
    // Overwrites the photograph that make() wrote, so it has to come before the writer runs.
    QVERIFY(writeJpeg(fixture.path(QStringLiteral("img_1_0.jpg")), 1021, 500, colourOf(1, 0), adobeRgbProfile()));

    QMap<QString, QVariant> values;
    WzHtmlObject writer(fixture.project, fixture.output(), &values);
    QCOMPARE(writer.run(WzProgressSPtr(new WzProgress)), 0);
    // 1021 pixels are 2 x 510 + 1, so the third column holds a single pixel of the level and is 1
    // + 2 = 3 wide with its borders. The keys keep %1 open for the image index, so one table
    // serves both images.
    QCOMPARE(writer.tiledImageCount(), 2);

    // Levels 1021 x 500, 511 x 250 and 256 x 125 in tiles of 510 with a one-pixel border.
    const QMap<QString, QSize> expected = {
        {QStringLiteral("c%1_l0_0_0.jpg"), QSize(512, 502)}, {QStringLiteral("c%1_l0_0_1.jpg"), QSize(512, 502)},
        {QStringLiteral("c%1_l0_0_2.jpg"), QSize(3, 502)},   {QStringLiteral("c%1_l1_0_0.jpg"), QSize(512, 252)},
        {QStringLiteral("c%1_l1_0_1.jpg"), QSize(3, 252)},   {QStringLiteral("c%1_l2_0_0.jpg"), QSize(258, 127)}};
    QStringList written = tileTimes(fixture.path(QStringLiteral("out/tiles"))).keys();
    QStringList wanted;
    for (int image = 0; image < 2; ++image) {
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const QString name = it.key().arg(image);
            wanted << name;
            WzImage tile;
            QVERIFY(tile.load(fixture.path(QStringLiteral("out/tiles/") + name), {}));
            QCOMPARE(tile.size(), it.value());
            if (image == 1)
                QVERIFY2(tile.profileDescription().startsWith(QLatin1String("sRGB")),
                         qPrintable(tile.profileDescription()));
        }
    }
    written.sort();
    wanted.sort();
    QCOMPARE(written, wanted);
    // The names listed are the names written, grouped by image.
    QCOMPARE(writer.fileList().categoryFiles(QStringLiteral("tiles_t1")).size(), 6);
    // The names go out through the values map given to the constructor, with the tiles/ prefix
    // that is stripped below to compare them with the names on disk.
    QStringList listed = values.value(QStringLiteral("_wz_filelist")).toStringList().filter(QStringLiteral("tiles/"));
    listed.replaceInStrings(QStringLiteral("tiles/"), QString());
    listed.sort();
    QCOMPARE(listed, wanted);
}

// Tiles are kept while everything they were cut from is the same, the photograph by what it
// holds: a photograph dated anew or made read-only keeps its tiles, one whose content changed
// has them cut again, and only its.
void TestPlayerImages::keepsUnchangedTiles()
{
    const Project fixture = make(m_dir->path(), 3, 1, QSize(600, 300), kOutput.arg(QString()));
    // A new job for each export, so a kept tile cannot be owed to what an earlier job object
    // remembered.
    const auto exportOnce = [&] {
        WzObjectExport job(fixture.project, fixture.output());
        return job.exportOutput(fixture.output(), WzProgressSPtr(new WzProgress));
    };
    QCOMPARE(exportOnce(), 0);
    const QString tiles = fixture.path(QStringLiteral("out/tiles"));
    const QMap<QString, quint64> first = fileInodes(tiles);
    // 600 x 300 gives two tiles and 300 x 150 one, so three images make 9 files.
    QCOMPARE(first.size(), 9);

    // Nothing changed: no tile is written again.
    QCOMPARE(exportOnce(), 0);
    QCOMPARE(fileInodes(tiles), first);

    // Dated anew (a camera's clock), made read-only: the same photographs.
    const QString middle = fixture.path(QStringLiteral("img_1_0.jpg"));
    setFileTime(middle, QDateTime::currentDateTime().addSecs(60));
    QVERIFY(QFile::setPermissions(fixture.path(QStringLiteral("img_2_0.jpg")), QFileDevice::ReadOwner));
    QCOMPARE(exportOnce(), 0);
    QCOMPARE(fileInodes(tiles), first);

    // Another picture under the same name and date: only its tiles are written again.
    const QDateTime date = QFileInfo(middle).lastModified();
    QVERIFY(writeJpeg(middle, 600, 300, colourOf(2, 2)));
    setFileTime(middle, date);
    QCOMPARE(exportOnce(), 0);
    const QMap<QString, quint64> second = fileInodes(tiles);
    QCOMPARE(second.keys(), first.keys());
    // Checks both directions at once: a tile must differ if its name starts with c1_, and must be
    // the same file if it does not.
    for (auto it = second.cbegin(); it != second.cend(); ++it)
        QCOMPARE(it.value() != first.value(it.key()), it.key().startsWith(QLatin1String("c1_")));

    // A change of the image processing of every image renews every image's tiles.
    fixture.project->config()->imageProcessing()->levels()->setEnable(true);
    // The gamma counts because the stage is switched on as well; the values of a stage that is off
    // do not renew tiles.
    fixture.project->config()->imageProcessing()->levels()->setGamma(1.5);
    QCOMPARE(exportOnce(), 0);
    const QMap<QString, quint64> third = fileInodes(tiles);
    // Compared with the second export, since the tiles of image 1 already differ from the first.
    for (auto it = third.cbegin(); it != third.cend(); ++it)
        QVERIFY2(it.value() != second.value(it.key()), qPrintable(it.key()));
}

void TestPlayerImages::listsWithoutWriting_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("listed");
    QTest::addColumn<int>("written");

    // 600 x 300 in tiles of 510: 2 + 1 tiles; in tiles of 512 (a stored 0): 2 + 1 as well.
    QTest::newRow("listed, not written") << "<leveltilegeneratefiles>0</leveltilegeneratefiles>" << 6 << 0;
    QTest::newRow("tile size 0 cuts by 512") << "<leveltilesize>0</leveltilesize>" << 6 << 6;
    // With tiling off there is nothing to list either, unlike the first row, where the six names
    // are listed though no file is written.
    QTest::newRow("single images") << "<leveltileenabled>0</leveltileenabled>" << 0 << 0;
}

void TestPlayerImages::listsWithoutWriting()
{
    QFETCH(QString, settings);
    QFETCH(int, listed);
    QFETCH(int, written);
    const Project fixture = make(m_dir->path(), 2, 1, QSize(600, 300), kOutput.arg(settings));
    WzHtmlObject writer(fixture.project, fixture.output(), nullptr);
    // Runs without a progress and without a values map; both may be null.
    QCOMPARE(writer.run({}), 0);
    QCOMPARE(writer.fileList().files().filter(QStringLiteral("/tiles/")).size(), listed);
    QCOMPARE(tileTimes(fixture.path(QStringLiteral("out/tiles"))).size(), written);
}

void TestPlayerImages::cancel()
{
    const Project fixture = make(m_dir->path(), 2, 1, QSize(600, 300), kOutput.arg(QString()));
    WzHtmlObject writer(fixture.project, fixture.output(), nullptr);
    // The progress cancels at its first increment, and by then no tile may have been written. A
    // canceled run returns 3, not an error about images.
    QCOMPARE(writer.run(WzProgressSPtr(new CancelingProgress)), 3);
    QVERIFY(writer.canceled());
    QCOMPARE(tileTimes(fixture.path(QStringLiteral("out/tiles"))).size(), 0);
}

void TestPlayerImages::decodeAhead_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<bool>("sharpen");
    // The column of the photograph to spoil, or -1 to leave all four readable.
    QTest::addColumn<int>("unreadable");

    // One thread for the whole image engine: sharpening waits there for jobs of its own while
    // the next image is decoded ahead of the tiling.
    QTest::newRow("one thread, sharpened") << 1 << true << -1;
    QTest::newRow("four threads, sharpened") << 4 << true << -1;
    QTest::newRow("one thread, middle image unreadable") << 1 << false << 1;
    QTest::newRow("four threads, third image unreadable") << 4 << false << 2;
    // The last image has no successor to decode ahead, so this failure comes at the very end of
    // the run.
    QTest::newRow("four threads, last image unreadable") << 4 << true << 3;
}

void TestPlayerImages::decodeAhead()
{
    QFETCH(int, threads);
    QFETCH(bool, sharpen);
    QFETCH(int, unreadable);
    setImageJobCount(threads);
    imageThreadPool()->setMaxThreadCount(threads);
    // Both settings outlive the test, and the guard also resets them when a failing check returns
    // early.
    const auto restore = qScopeGuard([] {
        setImageJobCount(0);
        imageThreadPool()->setMaxThreadCount(QThread::idealThreadCount());
    });

    const Project fixture = make(m_dir->path(), 4, 1, QSize(600, 300), kOutput.arg(QString()));
    if (sharpen) {
        RtvConfigObjectSharpen *settings = fixture.project->config()->imageProcessing()->sharpen();
        settings->setEnable(true);
        settings->setAmount(150);
        settings->setRadius(2.0);
    }
    // The file still exists but holds 2000 equal bytes, so it fails in decoding and not because it
    // is missing.
    if (unreadable >= 0)
        writeFile(fixture.path(QStringLiteral("img_%1_0.jpg").arg(unreadable)), QByteArray(2000, '\x5a'));

    WzHtmlObject writer(fixture.project, fixture.output(), nullptr);
    // An unreadable image is named with its reason, as a missing one is; the others are tiled.
    QCOMPARE(writer.run(WzProgressSPtr(new WzProgress)), unreadable >= 0 ? WzXmlVrObject::ImagesMissing : 0);
    QCOMPARE(writer.tiledImageCount(), unreadable >= 0 ? 3 : 4);
    if (unreadable >= 0) {
        // One heading line, then one line for the single image it is about.
        QCOMPARE(writer.errors().size(), 2);
        QVERIFY2(writer.errors().first().endsWith(QStringLiteral("could not be read:")),
                 qPrintable(writer.errors().first()));
        QVERIFY2(writer.errors().last().contains(QStringLiteral("img_%1_0.jpg").arg(unreadable)),
                 qPrintable(writer.errors().last()));
    }

    // Every tile equals the tile cut from the image processed on its own, one image after the other.
    const QList<QSize> levels = writer.computeLevels();
    // A folder outside out/, so the reference tiles do not mix with the exported ones.
    const QString reference = fixture.path(QStringLiteral("reference"));
    for (int column = 0; column < 4; ++column) {
        if (column == unreadable)
            continue;
        const WzObjectImageSPtr image = fixture.project->imageList().at(column);
        ImageTiling tiling;
        tiling.inputs.tiles.levels = levels;
        // Size, quality and border are taken from the writer, because the files are compared byte
        // by byte and one differing setting would change them.
        tiling.inputs.tiles.tileSize = writer.levelTileSize();
        tiling.inputs.tiles.quality = writer.outputConfig->quality();
        tiling.inputs.tiles.overlap = writer.outputConfig->levelTileOverlap() ? 1 : 0;
        tiling.inputs.tiles.tilePattern = reference + QStringLiteral("/c%c_l%r_%y_%x.jpg");
        // The project's image index fills %c, so the reference names match the exported ones even
        // when an earlier image was left out.
        QVERIFY(tiling.tileImage(image->processedImage({}), {}, {}, fixture.project->imageIndex(image)));
    }
    const QString tiles = fixture.path(QStringLiteral("out/tiles"));
    const QStringList names = filesUnder(reference);
    QCOMPARE(filesUnder(tiles), names);
    // Three tiles for each readable image; without this count two empty folders would pass as
    // equal.
    QCOMPARE(names.size(), (unreadable >= 0 ? 3 : 4) * 3);
    for (const QString &name : names) {
        QFile written(QDir(tiles).filePath(name));
        QFile expected(QDir(reference).filePath(name));
        QVERIFY(written.open(QIODevice::ReadOnly) && expected.open(QIODevice::ReadOnly));
        // Equal bytes show that neither the thread count nor decoding ahead changes a tile or
        // gives it to the wrong image.
        QVERIFY2(written.readAll() == expected.readAll(), qPrintable(name));
    }
}

// Runs with a QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestPlayerImages)
#include "tst_playerimages.moc"

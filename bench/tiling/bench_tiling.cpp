// Tiles a generated grid of 24-megapixel JPEGs with the export's image step (levels down to one tile,
// 512-pixel tiles, no border, JPEG tiles at quality 90) and the same files with `vips dzsave`,
// both pinned to the same cores (the first 1, 2, 4 and all of the CPUs the benchmark was started
// on); prints the times, their ratio and the peak memory of each side.
//
// Usage: bench_tiling [--columns C] [--rows R] [--cores 1,2,4,8] [--repeats 3] [--work DIR] [--breakdown]
//   Each row is the median of the repeats, our run and the vips run taking turns.
//   --breakdown also splits one image's time on one core into loading, scaling, cutting and saving.
// The inputs are generated once into the work folder (default /tmp/rtv-bench-tiling) and reused.
#include "../common/benchimages.h"
#include "../common/benchprocess.h"

#include "base/wzoutputfilelist.h"
#include "base/wzsavefile.h"
#include "config/configenumerations.h"
#include "config/rtvconfigobject.h"
#include "config/vocabulary/skinvocabulary.h"
#include "image/formats/wzimagereaderwriterjpeg.h"
#include "image/wzimage.h"
#include "image/wzimagethread.h"
#include "image/wztiledimage.h"
#include "output/imagetiling.h"
#include "output/wztilelevels.h"
#include "output/wzxmlvrobject.h"
#include "project/wzobjectproject.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentMap>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

namespace {

constexpr int Width = 6000;
constexpr int Height = 4000;
constexpr int TileSize = 512;
constexpr int Quality = 90;

QString imageName(const QString &folder, int index)
{
    return QDir(folder).filePath(QString::asprintf("img_%03d.jpg", index));
}

bool generateImage(const QString &fileName, int index)
{
    return BenchImages::savePhotographLike(fileName, QSize(Width, Height), index, QSize(400, 300), 97, Quality);
}

QList<QSize> exportLevels()
{
    WzTileLevelSettings settings;
    settings.imageSize = QSize(Width, Height);
    settings.tileSize = TileSize;
    return computeLevels(settings);
}

void limitThreads(int cores)
{
    setImageJobCount(cores);
    imageThreadPool()->setMaxThreadCount(cores);
    QThreadPool::globalInstance()->setMaxThreadCount(cores);
}

// The export's image step for the whole grid: a project of the images with one HTML5 output
// (512-pixel tiles, no border, quality 90), whose writer lists, checks, loads and tiles every
// image, as an export does.
int runOurs(int cores, const QString &images, const QString &output, int count, int columns)
{
    limitThreads(cores);
    registerConfigEnumerations();
    fillSkinVocabulary();
    const int rows = std::max(1, count / std::max(1, columns));
    QString list;
    for (int i = 0; i < count; ++i) {
        list += QStringLiteral("<image><orderid>%1,%2,0,0</orderid><filename>%3</filename></image>")
                    .arg(i % columns)
                    .arg(i / columns)
                    .arg(imageName(images, i));
    }
    const QString projectFile = QDir(output).filePath(QStringLiteral("bench.rtvx"));
    QDir().mkpath(output);
    {
        QFile file(projectFile);
        const QByteArray text =
            QStringLiteral("<?xml version='1.0' encoding='utf-8'?>\n<rotavistaconfig>"
                           "<object><input><images>%1</images><columns>%2</columns><rows>%3</rows><states>1</states>"
                           "<animations>1</animations></input><output><htmlcss><filename>object.xml</filename>"
                           "<leveltilesize>%4</leveltilesize><leveltileoverlap>0</leveltileoverlap>"
                           "<quality>%5</quality></htmlcss></output></object></rotavistaconfig>\n")
                .arg(list)
                .arg(columns)
                .arg(rows)
                .arg(TileSize)
                .arg(Quality)
                .toUtf8();
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return 1;
    }
    QSharedPointer<WzObjectProject> project(new WzObjectProject);
    if (project->load(projectFile, {}) != 0) {
        std::fprintf(stderr, "cannot load the project %s\n", qPrintable(projectFile));
        return 1;
    }
    auto *htmlOutput = qobject_cast<RtvConfigObjectOutputHtmlCss *>(project->config()->output()->outputs().value(0));
    WzXmlVrObject writer(project, htmlOutput, nullptr);
    writer.writeTiles({}, true);
    for (const QString &error : writer.errors())
        std::fprintf(stderr, "%s\n", qPrintable(error));
    return writer.errors().isEmpty() && writer.tiledImageCount() == count ? 0 : 1;
}

// Where one image's time goes on the given cores: load, the scaling of every level from the one
// before, cutting the tiles out of the levels and saving them (JPEG encoding and the file write).
int runBreakdown(int cores, const QString &images, const QString &output)
{
    limitThreads(cores);
    QElapsedTimer timer;
    timer.start();
    WzImageSPtr image(new WzImage);
    if (!image->load(imageName(images, 0), {}))
        return 1;
    const qint64 loadMs = timer.restart();

    QList<WzImageSPtr> levelImages{image};
    const QList<QSize> levels = exportLevels();
    for (int i = 1; i < levels.size(); ++i) {
        WzImageSPtr scaled(new WzTiledImage);
        if (!scaled->scaled(levelImages.last(), {}, levels[i].width(), levels[i].height()))
            return 1;
        levelImages << scaled;
    }
    const qint64 scaleMs = timer.restart();

    struct Tile
    {
        int level, x, y;
    };
    std::vector<Tile> tiles;
    ImageTiling geometry;
    geometry.inputs.tiles.levels = levels;
    geometry.inputs.tiles.tileSize = TileSize;
    geometry.inputs.tiles.overlap = 0;
    geometry.inputs.tiles.tilePattern = QDir(output).filePath(QStringLiteral("breakdown/c%c_l%r_%y_%x.jpg"));
    for (int i = 0; i < levels.size(); ++i) {
        const QSize grid = geometry.gridSize(levels[i]);
        for (int y = 0; y < grid.height(); ++y)
            for (int x = 0; x < grid.width(); ++x)
                tiles.push_back({i, x, y});
    }
    // Each tile as the tiler makes it (one buffer at a time per thread), with the time of each
    // step summed over the tiles: cutting, encoding in memory, then saving the file.
    std::atomic<qint64> cutNs{0}, encodeNs{0}, saveNs{0};
    timer.restart();
    QtConcurrent::blockingMap(imageThreadPool(), tiles, [&](Tile &tile) {
        QElapsedTimer step;
        step.start();
        const QSize size = geometry.tilePixelSize(levels[tile.level], tile.x, tile.y);
        WzImageSPtr buffer(new WzImage(size.width(), size.height(), 1, WzRgbaF{0, 0, 0, -1}));
        buffer->copyRows(levelImages[tile.level], tile.x * TileSize, tile.y * TileSize, size.width(), size.height(), 0,
                         0);
        cutNs += step.nsecsElapsed();
        step.restart();
        QBuffer bytes;
        bytes.open(QIODevice::WriteOnly);
        WzImageReaderWriterJpeg writer(buffer.data(), Quality, false);
        writer.write(&bytes, {});
        encodeNs += step.nsecsElapsed();
        step.restart();
        buffer->setOption("quality", Quality);
        buffer->setOption("nometadata", 1);
        // As the tiler does: no sync per tile, one for the image's tiles at the end.
        buffer->setOption("nosync", 1);
        buffer->properties().insert(QStringLiteral("q"), QString::number(Quality));
        buffer->save(geometry.tileFileName(0, tile.level, tile.x, tile.y), {});
        saveNs += step.nsecsElapsed();
    });
    QElapsedTimer syncTimer;
    syncTimer.start();
    WzSaveFile::syncFileSystems({QFileInfo(geometry.tileFileName(0, 0, 0, 0)).absolutePath()}, nullptr);
    const qint64 syncMs = syncTimer.elapsed();
    const qint64 tilesMs = timer.elapsed();
    std::printf("  breakdown on %d core(s), one image, %zu tiles: load %lld ms, scaling %lld ms, tiles %lld ms "
                "(summed over the tiles: cutting %lld ms, JPEG encoding in memory %lld ms, saving the files "
                "(encoding again, writing) %lld ms; then one sync of them all %lld ms)\n",
                cores, tiles.size(), loadMs, scaleMs, tilesMs, cutNs / 1000000, encodeNs / 1000000, saveNs / 1000000,
                syncMs);
    return 0;
}

int generateImages(const QString &images, int count)
{
    QList<int> missing;
    for (int i = 0; i < count; ++i) {
        if (!QFileInfo::exists(imageName(images, i)))
            missing << i;
    }
    std::atomic<bool> failed{false};
    QtConcurrent::blockingMap(missing, [&](int i) {
        if (!generateImage(imageName(images, i), i)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(imageName(images, i)));
            failed = true;
        }
    });
    return failed ? 1 : 0;
}

using BenchProcess::RunResult;

// Runs a program on the first `cores` CPUs this benchmark may use, vips limited to as many threads.
RunResult runPinned(int cores, const QStringList &arguments)
{
    return BenchProcess::runPinned(BenchProcess::firstCpus(cores), arguments,
                                   {QStringLiteral("VIPS_CONCURRENCY=%1").arg(cores)});
}

} // namespace

int main(int argc, char **argv)
{
    // The image engine logs every load and scaling; the children inherit this.
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    if (args.size() == 7 && args[1] == QLatin1String("--child"))
        return runOurs(args[2].toInt(), args[3], args[4], args[5].toInt(), args[6].toInt());
    if (args.size() == 5 && args[1] == QLatin1String("--child-breakdown"))
        return runBreakdown(args[2].toInt(), args[3], args[4]);
    if (args.size() == 4 && args[1] == QLatin1String("--generate"))
        return generateImages(args[2], args[3].toInt());

    int columns = 12, rows = 3, repeats = 3;
    bool breakdown = false;
    QString work = QStringLiteral("/tmp/rtv-bench-tiling");
    // Core counts are of the CPUs this benchmark was started on: `taskset -c 4-7 bench_tiling`
    // runs every side on 4-7.
    const int allCores = int(BenchProcess::allowedCpus().size());
    QList<int> coreCounts{1, 2, 4, allCores};
    for (int i = 1; i < args.size(); ++i) {
        const QString value = i + 1 < args.size() ? args[i + 1] : QString();
        if (args[i] == QLatin1String("--columns"))
            columns = value.toInt(), ++i;
        else if (args[i] == QLatin1String("--rows"))
            rows = value.toInt(), ++i;
        else if (args[i] == QLatin1String("--work"))
            work = value, ++i;
        else if (args[i] == QLatin1String("--repeats"))
            repeats = std::max(1, value.toInt()), ++i;
        else if (args[i] == QLatin1String("--breakdown"))
            breakdown = true;
        else if (args[i] == QLatin1String("--cores")) {
            coreCounts.clear();
            for (const QString &count : value.split(QLatin1Char(',')))
                coreCounts << std::clamp(count.toInt(), 1, allCores);
            ++i;
        }
    }
    std::sort(coreCounts.begin(), coreCounts.end());
    coreCounts.erase(std::unique(coreCounts.begin(), coreCounts.end()), coreCounts.end());
    const int count = columns * rows;
    const QString images = QDir(work).filePath(QStringLiteral("images"));
    const QString output = QDir(work).filePath(QStringLiteral("out"));
    QDir().mkpath(images);

    std::printf("Generating %d images of %d x %d (once) in %s\n", count, Width, Height, qPrintable(images));
    std::fflush(stdout);
    // In a child process: a spawned program starts its peak-memory count from its parent's, so the
    // parent stays small.
    const QString self = QCoreApplication::applicationFilePath();
    if (!runPinned(allCores, {self, QStringLiteral("--generate"), images, QString::number(count)}).ok())
        return 1;
    const QString suffix = QStringLiteral(".jpg[Q=%1,subsample-mode=off]").arg(Quality);
    std::printf("%d x %d grid, levels down to one tile of %d px, no border, JPEG quality %d (4:4:4)\n", columns, rows,
                TileSize, Quality);
    std::printf("%5s %10s %10s %7s %10s %10s %9s %12s %12s   %s\n", "cores", "ours ms", "vips ms", "ratio", "ours cpu",
                "vips cpu", "cpu ratio", "ours peak MB", "vips peak MB", "load average before -> after");
    // One grid through the export's tiler, and the same files through vips, one process each.
    const auto runOursOnce = [&](int cores) {
        QDir(output).removeRecursively();
        const RunResult result = runPinned(cores, {self, QStringLiteral("--child"), QString::number(cores), images,
                                                   output, QString::number(count), QString::number(columns)});
        QDir(output).removeRecursively();
        return result;
    };
    const auto runVipsOnce = [&](int cores) {
        RunResult total{0, 0, 0};
        for (int i = 0; i < count && total.ok(); ++i) {
            const QString target = QDir(output).filePath(QStringLiteral("vips/img_%1").arg(i));
            QDir().mkpath(QFileInfo(target).path());
            const RunResult one =
                runPinned(cores, {QStringLiteral("vips"), QStringLiteral("dzsave"), imageName(images, i), target,
                                  QStringLiteral("--tile-size"), QString::number(TileSize), QStringLiteral("--overlap"),
                                  QStringLiteral("0"), QStringLiteral("--depth"), QStringLiteral("onetile"),
                                  QStringLiteral("--suffix"), suffix});
            total.ms = !one.ok() ? -1 : total.ms + one.ms;
            total.peakKiB = std::max(total.peakKiB, one.peakKiB);
            total.cpuMs += one.cpuMs;
        }
        QDir(output).removeRecursively();
        return total;
    };
    // Each row: the median of the repeats (wall and CPU time each), the two sides taking turns so
    // that both see the same load; the peak is the largest of any run.
    for (int cores : coreCounts) {
        const QByteArray before = BenchProcess::loadAverage();
        std::vector<RunResult> oursRuns, vipsRuns;
        for (int r = 0; r < repeats; ++r) {
            oursRuns.push_back(runOursOnce(cores));
            vipsRuns.push_back(runVipsOnce(cores));
        }
        const RunResult ours = BenchProcess::median(oursRuns);
        const RunResult vips = BenchProcess::median(vipsRuns);
        if (!ours.ok() || !vips.ok()) {
            std::printf("%5d run failed\n", cores);
            continue;
        }
        std::printf("%5d %10lld %10lld %7.2f %10lld %10lld %9.2f %12.0f %12.0f   %s -> %s\n", cores, ours.ms, vips.ms,
                    double(ours.ms) / double(vips.ms), ours.cpuMs, vips.cpuMs,
                    double(ours.cpuMs) / double(std::max<qint64>(vips.cpuMs, 1)), ours.peakKiB / 1024.0,
                    vips.peakKiB / 1024.0, before.constData(), BenchProcess::loadAverage().constData());
        std::fflush(stdout);
    }
    if (breakdown) {
        for (int cores : {1, coreCounts.last()}) {
            runPinned(cores, {self, QStringLiteral("--child-breakdown"), QString::number(cores), images, output});
            QDir(output).removeRecursively();
        }
    }
    return 0;
}

// The whole export as a user runs it against the best tiler: `rotavista -x` of a generated
// object movie (columns x rows JPEGs, one HTML5 output with the built-in skin, 510-pixel tiles
// with a 1-pixel border, JPEG quality 90) against libvips' vips_dzsave of the same files in one
// process (tile size 510, overlap 1, levels down to one tile, quality 90 without chroma
// subsampling, as our writer does from quality 90 on), both pinned to the same cores: the first
// of those this benchmark was started on, and all of them. Each run writes into a fresh output
// folder; each row is the median of the repeats, the two sides taking turns.
//
// Usage: [taskset -c LIST] bench_export [--columns 36] [--rows 3] [--width 1600] [--height 1200]
//                                       [--cores 1,8] [--repeats 3] [--work DIR] [--program PATH]
//                                       [--baseline PATH]
// The images and the project are generated once into the work folder (default /tmp/rtv-bench-export)
// and reused; the program runs with a home folder of its own there. With --baseline, an earlier
// build's program takes its turn between ours and vips, and its row follows ours, with the ratio
// of ours to it.

// glib names a member "signals", which Qt defines as a keyword: vips comes first.
#include <vips/vips.h>

#include "../common/benchimages.h"
#include "../common/benchprocess.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace {

constexpr int TileSize = 510;
constexpr int Overlap = 1;
constexpr int Quality = 90;
// As the demo's photographs are stored.
constexpr int SourceQuality = 92;

struct Grid
{
    int columns = 36;
    int rows = 3;
    int width = 1600;
    int height = 1200;
    int count() const { return columns * rows; }
};

QString imageName(int column, int row)
{
    return QString::asprintf("img_r%d_c%02d.jpg", row, column);
}

QString projectText(const Grid &grid)
{
    QString images;
    for (int row = 0; row < grid.rows; ++row) {
        for (int column = 0; column < grid.columns; ++column)
            images += QStringLiteral("<image><orderid>%1,%2,0,0</orderid><filename>images/%3</filename></image>\n")
                          .arg(column)
                          .arg(row)
                          .arg(imageName(column, row));
    }
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                          "<rotavistaconfig rev=\"20533\" version=\"4.0beta\"><object><input><images>\n%1</images>"
                          "<columns>%2</columns><rows>%3</rows><states>1</states><animations>1</animations></input>"
                          "<userdata><title>Benchmark</title></userdata><control/><output><htmlcss>"
                          "<filename>output/object.xml</filename><skinfile>rotavista_controlbar</skinfile>"
                          "<leveltilesize>%4</leveltilesize><leveltileoverlap>1</leveltileoverlap>"
                          "<quality>%5</quality><html><filename>output/index.html</filename></html>"
                          "</htmlcss></output><imageprocessing><crop/><levels/><sharpen/><masks/><transform/>"
                          "</imageprocessing></object></rotavistaconfig>\n")
        .arg(images)
        .arg(grid.columns)
        .arg(grid.rows)
        .arg(TileSize)
        .arg(Quality);
}

// In a child process, so that the driver stays small (a spawned program starts its peak-memory
// count from its parent's).
int generate(const QString &work, const Grid &grid)
{
    const QDir images(QDir(work).filePath(QStringLiteral("project/images")));
    QDir().mkpath(images.path());
    QList<int> missing;
    for (int i = 0; i < grid.count(); ++i) {
        if (!QFileInfo::exists(images.filePath(imageName(i % grid.columns, i / grid.columns))))
            missing << i;
    }
    std::atomic<bool> failed{false};
    QtConcurrent::blockingMap(missing, [&](int i) {
        // Edges on a grid scaled to the picture, as those of the 24-megapixel inputs of bench/tiling.
        if (!BenchImages::savePhotographLike(images.filePath(imageName(i % grid.columns, i / grid.columns)),
                                             QSize(grid.width, grid.height), i, QSize(110, 80), 29, SourceQuality))
            failed = true;
    });
    QSaveFile project(QDir(work).filePath(QStringLiteral("project/bench.rtvx")));
    const QByteArray text = projectText(grid).toUtf8();
    if (!project.open(QIODevice::WriteOnly) || project.write(text) != text.size() || !project.commit())
        failed = true;
    return failed ? 1 : 0;
}

// The peer: every JPEG of the folder through vips_dzsave in this one process, read sequentially
// as dzsave streams it, on as many threads as CPUs.
int runVips(const char *argv0, const QString &images, const QString &output)
{
    if (VIPS_INIT(argv0))
        return 1;
    vips_concurrency_set(std::max<int>(1, int(BenchProcess::allowedCpus().size())));
    QDir().mkpath(output);
    const QByteArray suffix = QByteArray(".jpg[Q=") + QByteArray::number(Quality) + ",subsample-mode=off,strip]";
    for (const QString &name : QDir(images).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name)) {
        VipsImage *in = vips_image_new_from_file(QFile::encodeName(QDir(images).filePath(name)).constData(), "access",
                                                 VIPS_ACCESS_SEQUENTIAL, nullptr);
        if (!in)
            return 1;
        const QByteArray target = QFile::encodeName(QDir(output).filePath(QFileInfo(name).completeBaseName()));
        const int failed = vips_dzsave(in, target.constData(), "tile_size", TileSize, "overlap", Overlap, "depth",
                                       VIPS_FOREIGN_DZ_DEPTH_ONETILE, "suffix", suffix.constData(), nullptr);
        g_object_unref(in);
        if (failed) {
            std::fprintf(stderr, "vips_dzsave: %s\n", vips_error_buffer());
            return 1;
        }
    }
    vips_shutdown();
    return 0;
}

int countFiles(const QString &folder, const QString &pattern)
{
    int count = 0;
    QDirIterator it(folder, {pattern}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

QString megabytes(long kib)
{
    return QString::number(double(kib) / 1024.0, 'f', 0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--vips"))
        return runVips(argv[0], args[2], args[3]);

    Grid grid;
    int repeats = 3;
    QString work = QStringLiteral("/tmp/rtv-bench-export");
    QString program = QStringLiteral(RTV_PROGRAM);
    QString baseline;
    const int allCores = int(BenchProcess::allowedCpus().size());
    QList<int> coreCounts{1, allCores};
    for (int i = 1; i < args.size(); ++i) {
        const QString value = i + 1 < args.size() ? args[i + 1] : QString();
        if (args[i] == QLatin1String("--columns"))
            grid.columns = std::max(1, value.toInt()), ++i;
        else if (args[i] == QLatin1String("--rows"))
            grid.rows = std::max(1, value.toInt()), ++i;
        else if (args[i] == QLatin1String("--width"))
            grid.width = std::max(16, value.toInt()), ++i;
        else if (args[i] == QLatin1String("--height"))
            grid.height = std::max(16, value.toInt()), ++i;
        else if (args[i] == QLatin1String("--repeats"))
            repeats = std::max(1, value.toInt()), ++i;
        else if (args[i] == QLatin1String("--work"))
            work = value, ++i;
        else if (args[i] == QLatin1String("--program"))
            program = value, ++i;
        else if (args[i] == QLatin1String("--baseline"))
            baseline = value, ++i;
        else if (args[i] == QLatin1String("--cores")) {
            coreCounts.clear();
            for (const QString &count : value.split(QLatin1Char(',')))
                coreCounts << std::clamp(count.toInt(), 1, allCores);
            ++i;
        } else if (args[i] == QLatin1String("--generate")) {
            // Internal: the generation step in its own process, with the grid given before it.
            return generate(work, grid);
        } else {
            std::fprintf(stderr, "unknown argument %s\n", qPrintable(args[i]));
            return 2;
        }
    }
    std::sort(coreCounts.begin(), coreCounts.end());
    coreCounts.erase(std::unique(coreCounts.begin(), coreCounts.end()), coreCounts.end());

    const QString self = QCoreApplication::applicationFilePath();
    const QString all = BenchProcess::firstCpus(allCores);
    std::printf("Generating %d JPEGs of %d x %d (once) in %s\n", grid.count(), grid.width, grid.height,
                qPrintable(work));
    std::fflush(stdout);
    const QStringList gridArguments{QStringLiteral("--columns"), QString::number(grid.columns),
                                    QStringLiteral("--rows"),    QString::number(grid.rows),
                                    QStringLiteral("--width"),   QString::number(grid.width),
                                    QStringLiteral("--height"),  QString::number(grid.height),
                                    QStringLiteral("--work"),    work};
    if (!BenchProcess::runPinned(all, QStringList{self} + gridArguments + QStringList{QStringLiteral("--generate")})
             .ok())
        return 1;

    const QString project = QDir(work).filePath(QStringLiteral("project/bench.rtvx"));
    const QString ourOutput = QDir(work).filePath(QStringLiteral("project/output"));
    const QString images = QDir(work).filePath(QStringLiteral("project/images"));
    const QString vipsOutput = QDir(work).filePath(QStringLiteral("vips"));
    // A home of its own: the program's settings, skins and templates stay out of the user's.
    const QString home = QDir(work).filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    const QStringList ourEnvironment{QStringLiteral("HOME=") + home, QStringLiteral("XDG_CONFIG_HOME="),
                                     QStringLiteral("XDG_DATA_HOME="), QStringLiteral("XDG_CACHE_HOME="),
                                     QStringLiteral("QT_QPA_PLATFORM=offscreen")};
    const auto runProgram = [&](const QString &cpus, const QString &which) {
        QDir(ourOutput).removeRecursively();
        return BenchProcess::runPinned(cpus, {which, QStringLiteral("-x"), project}, ourEnvironment, true);
    };
    const auto runOurs = [&](const QString &cpus) { return runProgram(cpus, program); };
    const auto runPeer = [&](const QString &cpus) {
        QDir(vipsOutput).removeRecursively();
        return BenchProcess::runPinned(cpus, {self, QStringLiteral("--vips"), images, vipsOutput});
    };

    // Once untimed: the first start installs the program's built-in content into its home, and
    // both sides find the images in the page cache afterwards.
    if (!runOurs(all).ok() || !runPeer(all).ok() || (!baseline.isEmpty() && !runProgram(all, baseline).ok())) {
        std::fprintf(stderr, "a first run failed (%s -x %s, or vips_dzsave)\n", qPrintable(program),
                     qPrintable(project));
        return 1;
    }
    std::printf("%s -x: %d tiles; vips_dzsave: %d tiles\n", qPrintable(program),
                countFiles(QDir(ourOutput).filePath(QStringLiteral("tiles")), QStringLiteral("*.jpg")),
                countFiles(vipsOutput, QStringLiteral("*.jpg")));
    std::printf(
        "%d x %d JPEGs of %d x %d, tiles of %d px with a %d px border, levels down to one tile, JPEG quality %d "
        "(4:4:4); CPUs %s; median of %d\n",
        grid.columns, grid.rows, grid.width, grid.height, TileSize, Overlap, Quality, qPrintable(all), repeats);
    std::printf("%5s %9s %9s %6s %9s %9s %6s %8s %8s   %s\n", "cores", "ours ms", "vips ms", "wall", "ours cpu",
                "vips cpu", "cpu", "ours MB", "vips MB", "load average before -> after");
    std::fflush(stdout);
    for (int cores : coreCounts) {
        const QString cpus = BenchProcess::firstCpus(cores);
        const QByteArray before = BenchProcess::loadAverage();
        std::vector<BenchProcess::RunResult> oursRuns, baseRuns, peerRuns;
        for (int r = 0; r < repeats; ++r) {
            oursRuns.push_back(runOurs(cpus));
            if (!baseline.isEmpty())
                baseRuns.push_back(runProgram(cpus, baseline));
            peerRuns.push_back(runPeer(cpus));
        }
        const BenchProcess::RunResult ours = BenchProcess::median(oursRuns);
        const BenchProcess::RunResult peer = BenchProcess::median(peerRuns);
        const BenchProcess::RunResult base = baseRuns.empty() ? ours : BenchProcess::median(baseRuns);
        if (!ours.ok() || !peer.ok() || !base.ok()) {
            std::printf("%5d run failed (ours %s, baseline %s, vips %s)\n", cores, ours.ok() ? "ok" : "failed",
                        base.ok() ? "ok" : "failed", peer.ok() ? "ok" : "failed");
            continue;
        }
        const QByteArray after = BenchProcess::loadAverage();
        const auto row = [&](const char *side, const BenchProcess::RunResult &run) {
            std::printf("%5d %9lld %9lld %6.2f %9lld %9lld %6.2f %8s %8s   %s -> %s%s\n", cores, run.ms, peer.ms,
                        double(run.ms) / double(std::max<qint64>(peer.ms, 1)), run.cpuMs, peer.cpuMs,
                        double(run.cpuMs) / double(std::max<qint64>(peer.cpuMs, 1)), qPrintable(megabytes(run.peakKiB)),
                        qPrintable(megabytes(peer.peakKiB)), before.constData(), after.constData(), side);
        };
        row("", ours);
        if (!baseRuns.empty()) {
            row("   (baseline)", base);
            std::printf("%5d ours / baseline: wall %.2f, cpu %.2f\n", cores,
                        double(ours.ms) / double(std::max<qint64>(base.ms, 1)),
                        double(ours.cpuMs) / double(std::max<qint64>(base.cpuMs, 1)));
        }
        std::fflush(stdout);
    }
    QDir(ourOutput).removeRecursively();
    QDir(vipsOutput).removeRecursively();
    return 0;
}

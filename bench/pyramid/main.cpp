// Builds the pyramid of a generated RGBA8 tiled image under a fixed tile budget and prints
// the time and the peak resident memory. Without a worker count it runs itself once for
// 1, 2 and all workers, each in its own process so that each peak is its own.
//
//   bench_pyramid [workers] [--size N] [--budget MiB]

#include "base/wzsystemutils.h"
#include "image/wztilecache.h"
#include "image/wztiledimage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTextStream>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

// Peak resident set of this process, from /proc/self/status, in MiB.
double peakResidentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

// Fills the image band by band, as a file reader does, trimming memory after each band.
void generate(WzTiledImage &image)
{
    for (int band = 0; band < image.height(); band += 512) {
        image.lockRow(band);
        const int last = std::min(band + 512, image.height());
        for (int y = band; y < last; ++y) {
            uchar *p = nullptr;
            for (int x = 0; x < image.width(); ++x, p += 4) {
                if ((x & 511) == 0) // a new tile
                    p = image.pixel(x, y, true);
                p[0] = uchar(x);
                p[1] = uchar(y);
                p[2] = uchar(x ^ y);
                p[3] = 255;
            }
        }
        image.unlockRow(band);
        image.trimMemory();
    }
}

int runOnce(int workers, int size, int budget)
{
    WzTileCache::instance().setMemoryHint(budget);
    if (!WzTileCache::open()) {
        std::fprintf(stderr, "cannot open the swap file\n");
        return 1;
    }
    WzTiledImage image;
    image.create(size, size, 1, WzRgbaF{});
    // Samples the tile memory the cache counts, to tell it apart from what malloc keeps.
    std::atomic<bool> done{false};
    std::atomic<int> peakTiles{0};
    std::thread sampler([&] {
        while (!done.load()) {
            peakTiles.store(std::max(peakTiles.load(), WzTileCache::instance().memoryInUse()));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    QElapsedTimer timer;
    timer.start();
    generate(image);
    const qint64 generateMs = timer.restart();
    const bool built = image.buildPyramidWith({}, workers);
    const qint64 buildMs = timer.elapsed();
    done.store(true);
    sampler.join();
    std::printf("%7d  %10lld  %10lld  %12.0f  %14d  %s\n", workers, generateMs, buildMs, peakResidentMiB(),
                peakTiles.load(), built ? "" : "(failed)");
    return built ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_LOGGING_RULES", "*.debug=false"); // keep the table readable
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int size = 20000;
    int budget = 512;
    int workers = 0;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--size") && i + 1 < args.size())
            size = args[++i].toInt();
        else if (args[i] == QLatin1String("--budget") && i + 1 < args.size())
            budget = args[++i].toInt();
        else
            workers = args[i].toInt();
    }
    if (workers > 0)
        return runOnce(workers, size, budget);

    std::printf("pyramid of a %d x %d RGBA8 tiled image, tile budget %d MiB\n", size, size, budget);
    std::printf("workers  generate ms    build ms  peak RSS MiB  peak tiles MiB\n");
    std::fflush(stdout);
    int failures = 0;
    for (int n : {1, 2, idealThreadCount()}) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(app.applicationFilePath(), {QString::number(n), QStringLiteral("--size"), QString::number(size),
                                                QStringLiteral("--budget"), QString::number(budget)});
        child.waitForFinished(-1);
        failures += child.exitCode() != 0;
    }
    return failures ? 1 : 0;
}

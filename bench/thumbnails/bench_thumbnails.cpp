// Thumbnails of a folder of generated JPEGs through the project's bulk load, on 1, 2 and all
// cores (each run pinned with taskset in its own process), against `vipsthumbnail` on the same
// files and cores.
// Usage: bench_thumbnails [--count N] [--width W] [--height H] [--cores 1,2,8]
#include "image/formats/wzimageutilsencoding.h"
#include "image/wzimage.h"
#include "project/wzobjectproject.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

// A photograph-like picture: smooth gradients with fine detail, so the JPEG is of a realistic size.
WzImageSPtr generatedImage(int width, int height)
{
    WzImageSPtr image(new WzImage(width, height, 1, WzRgbaF{}));
    quint32 noise = 12345;
    for (int y = 0; y < height; ++y) {
        uchar *p = image->scanLine(y);
        for (int x = 0; x < width; ++x, p += 4) {
            noise = noise * 1664525u + 1013904223u;
            const int grain = int(noise >> 28) - 8;
            p[0] = uchar(std::clamp((x * 255) / width + grain, 0, 255));
            p[1] = uchar(std::clamp((y * 255) / height + grain, 0, 255));
            p[2] = uchar(std::clamp((((x / 9) ^ (y / 7)) & 255) + grain, 0, 255));
            p[3] = 255;
        }
    }
    return image;
}

QStringList imageFiles(const QString &folder)
{
    QStringList files;
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
        files << QDir(folder).filePath(name);
    return files;
}

// Worker mode: the bulk thumbnail load of every JPEG in the folder; prints the milliseconds.
int runWorker(const QString &folder, bool fullPool)
{
    const QStringList files = imageFiles(folder);
    WzObjectProject project;
    project.setDimensions(int(files.size()), 1, 1, 1);
    for (int i = 0; i < files.size(); ++i)
        project.imageAt(i)->setFileName(files.at(i));
    QElapsedTimer timer;
    timer.start();
    project.loadThumbnails(WzProgressSPtr());
    if (fullPool)
        project.threadPool()->setMaxThreadCount(QThread::idealThreadCount());
    project.waitForThumbnails();
    const qint64 ms = timer.elapsed();
    for (int i = 0; i < files.size(); ++i) {
        if (project.imageAt(i)->thumbnail().width() != 256) {
            std::fprintf(stderr, "no thumbnail for %s\n", qPrintable(files.at(i)));
            return 1;
        }
    }
    std::printf("%lld\n", ms);
    return 0;
}

QStringList pinned(int cores, const QString &program, const QStringList &arguments)
{
    return QStringList{QStringLiteral("-c"), QStringLiteral("0-%1").arg(cores - 1), program} + arguments;
}

// CPU time (user and system) of the children waited for so far, in milliseconds.
qint64 childrenCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

// Wall time of a pinned command in milliseconds; -1 when it failed. out receives its output,
// cpuMs the CPU time of all its threads (less disturbed than the wall time on a busy machine).
qint64 timePinned(int cores, const QString &program, const QStringList &arguments, QByteArray *out = nullptr,
                  qint64 *cpuMs = nullptr)
{
    const qint64 cpuBefore = childrenCpuMs();
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VIPS_CONCURRENCY"), QString::number(cores));
    process.setProcessEnvironment(environment);
    QElapsedTimer timer;
    timer.start();
    process.start(QStringLiteral("taskset"), pinned(cores, program, arguments));
    if (!process.waitForFinished(3600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
        return -1;
    }
    if (out)
        *out = process.readAllStandardOutput();
    if (cpuMs)
        *cpuMs = childrenCpuMs() - cpuBefore;
    return timer.elapsed();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("RotavistaBench"));
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args.at(1) == QLatin1String("--worker"))
        return runWorker(args.at(2), args.contains(QStringLiteral("--full-pool")));

    int count = 108, width = 6000, height = 4000;
    QList<int> cores{1, 2, QThread::idealThreadCount()};
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--count"))
            count = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--width"))
            width = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--height"))
            height = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--cores")) {
            cores.clear();
            for (const QString &part : args.at(i + 1).split(u','))
                cores << part.toInt();
        }
    }

    // One generated picture, written once and copied: every file costs the same to decode.
    QTemporaryDir folder;
    const QString first = folder.filePath(QStringLiteral("image000.jpg"));
    {
        QFile file(first);
        if (!file.open(QIODevice::WriteOnly) || file.write(encodeJpegBytes(generatedImage(width, height), 90)) <= 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(first));
            return 1;
        }
    }
    for (int i = 1; i < count; ++i)
        QFile::copy(first, folder.filePath(QStringLiteral("image%1.jpg").arg(i, 3, 10, QLatin1Char('0'))));
    const QStringList files = imageFiles(folder.path());
    const QString out = folder.filePath(QStringLiteral("vips"));
    QDir().mkpath(out);
    std::printf("%d JPEGs of %d x %d (%lld bytes each), thumbnails of 256 px\n", count, width, height,
                QFileInfo(first).size());
    std::printf("%6s %14s %18s %14s %10s %12s %12s %14s\n", "cores", "project ms", "project full ms", "vips ms",
                "ratio", "ratio full", "cpu ratio", "cpu ratio full");
    const QString self = QCoreApplication::applicationFilePath();
    for (int n : cores) {
        QByteArray output, outputFull;
        qint64 cpu = 0, cpuFull = 0, cpuVips = 0;
        const qint64 wall = timePinned(n, self, {QStringLiteral("--worker"), folder.path()}, &output, &cpu);
        const qint64 wallFull = timePinned(
            n, self, {QStringLiteral("--worker"), folder.path(), QStringLiteral("--full-pool")}, &outputFull, &cpuFull);
        const qint64 vips = timePinned(n, QStringLiteral("vipsthumbnail"),
                                       QStringList{QStringLiteral("-s"), QStringLiteral("256"), QStringLiteral("-o"),
                                                   out + QStringLiteral("/%s.jpg")}
                                           + files,
                                       nullptr, &cpuVips);
        if (wall < 0 || wallFull < 0) {
            std::printf("%6d  failed\n", n);
            continue;
        }
        // The bulk load's own time, without process start-up; vips is timed as a whole.
        const qint64 ms = output.trimmed().toLongLong();
        const qint64 msFull = outputFull.trimmed().toLongLong();
        if (vips < 0)
            std::printf("%6d %14lld %18lld %14s\n", n, ms, msFull, "n/a");
        else
            std::printf("%6d %14lld %18lld %14lld %10.2f %12.2f %12.2f %14.2f\n", n, ms, msFull, vips,
                        double(ms) / double(vips), double(msFull) / double(vips),
                        double(cpu) / double(std::max<qint64>(cpuVips, 1)),
                        double(cpuFull) / double(std::max<qint64>(cpuVips, 1)));
        std::fflush(stdout);
    }
    return 0;
}

#pragma once

// Shared frame of the benchmarks that set one of our operations against a peer library doing
// the same work in process. The driver runs every side of every case in a fresh process of the
// same program (`<program> --side <case> <side> <repeats>`), which inherits the driver's CPU
// affinity: start the driver under `taskset -c ...` to pin both sides to the same cores. A side
// prints its cold time (the first run in the fresh process: first touch of its memory, thread
// start-up, library tables) and its warm time (best of the runs after it); the driver prints
// one ratio line per case (ours / peer).

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace BenchSides {

struct Times
{
    double coldMs = -1;
    double warmMs = -1;
    bool valid() const { return coldMs >= 0 && warmMs >= 0; }
};

// CPUs this process may run on (those of the taskset it was started under).
inline int cpuCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0)
        return 1;
    return std::max(1, CPU_COUNT(&set));
}

inline QString cpuList()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0)
        return QStringLiteral("?");
    QStringList cpus;
    for (int i = 0; i < CPU_SETSIZE; ++i)
        if (CPU_ISSET(i, &set))
            cpus += QString::number(i);
    return cpus.join(QLatin1Char(','));
}

inline QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readLine().trimmed() : QByteArray("?");
}

// The conditions of a run: cores, thread count and the machine's load.
inline void printConditions(const char *what, int threads)
{
    std::printf("%s\nCPUs %s, %d threads per side, load average %s\n", what, qPrintable(cpuList()), threads,
                loadAverage().constData());
}

inline double millisecondsOf(const std::function<bool()> &run)
{
    const auto start = std::chrono::steady_clock::now();
    if (!run())
        return -1;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The first run, then the best of `repeats` more; -1 in both when a run failed.
inline Times measure(int repeats, const std::function<bool()> &run)
{
    Times times;
    times.coldMs = millisecondsOf(run);
    if (times.coldMs < 0)
        return {};
    for (int i = 0; i < repeats; ++i) {
        const double ms = millisecondsOf(run);
        if (ms < 0)
            return {};
        times.warmMs = times.warmMs < 0 ? ms : std::min(times.warmMs, ms);
    }
    return times;
}

// What a side process prints last, for the driver.
inline void printSideTimes(const Times &times)
{
    std::printf("times %.3f %.3f\n", times.coldMs, times.warmMs);
    std::fflush(stdout);
}

// Runs one side of a case in a fresh process of this program.
inline Times runSide(const QString &caseName, const QString &side, int repeats, const QStringList &extra = {})
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(),
                  QStringList{QStringLiteral("--side"), caseName, side, QString::number(repeats)} + extra);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    Times times;
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        if (line.startsWith("times ")) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 3)
                times = {parts[1].toDouble(), parts[2].toDouble()};
        }
    }
    return times;
}

inline void printRatio(const char *caseName, const Times &ours, const Times &peer, const char *peerName)
{
    if (!ours.valid() || !peer.valid()) {
        std::printf("%-28s failed (ours %s, %s %s)\n", caseName, ours.valid() ? "ok" : "failed", peerName,
                    peer.valid() ? "ok" : "failed");
        return;
    }
    std::printf("%-28s warm %8.1f / %8.1f ms = ratio %5.2f   cold %8.1f / %8.1f ms = ratio %5.2f  (ours / %s)\n",
                caseName, ours.warmMs, peer.warmMs, ours.warmMs / peer.warmMs, ours.coldMs, peer.coldMs,
                ours.coldMs / peer.coldMs, peerName);
    std::fflush(stdout);
}

} // namespace BenchSides

#pragma once

// Shared frame of the benchmarks that set one of our operations against a peer library doing
// the same work in process. The driver runs every side of every case in a fresh process of the
// same program (`<program> --side <case> <side> <repeats>`), which inherits the driver's CPU
// affinity: start the driver under `taskset -c ...` to pin both sides to the same cores. A side
// prints its cold time (the first run in the fresh process: first touch of its memory, thread
// start-up, library tables) and its warm time (best of the runs after it), each as wall time
// and as CPU time of all its threads (which a busy machine disturbs less); the driver prints
// one ratio line per case (ours / peer).

#include "benchprocess.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <tuple>
#include <utility>

namespace BenchSides {

// Wall and CPU time (all threads of the process) of the cold run and of the best warm runs.
struct Times
{
    double coldMs = -1;
    double warmMs = -1;
    double coldCpuMs = -1;
    double warmCpuMs = -1;
    bool valid() const { return coldMs >= 0 && warmMs >= 0; }
};

// CPUs this process may run on (those of the taskset it was started under).
inline int cpuCount()
{
    return int(BenchProcess::allowedCpus().size());
}

inline QString cpuList()
{
    QStringList cpus;
    for (int cpu : BenchProcess::allowedCpus())
        cpus += QString::number(cpu);
    return cpus.join(QLatin1Char(','));
}

using BenchProcess::loadAverage;

// The conditions of a run: cores, thread count and the machine's load.
inline void printConditions(const char *what, int threads)
{
    std::printf("%s\nCPUs %s, %d threads per side, load average %s\n", what, qPrintable(cpuList()), threads,
                loadAverage().constData());
}

inline double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Wall and CPU milliseconds of one run; wall -1 when it failed.
inline std::pair<double, double> millisecondsOf(const std::function<bool()> &run)
{
    const double cpu = processCpuMs();
    const auto start = std::chrono::steady_clock::now();
    if (!run())
        return {-1, -1};
    return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
            processCpuMs() - cpu};
}

// The first run, then the best of `repeats` more (wall and CPU apart); all -1 when a run failed.
inline Times measure(int repeats, const std::function<bool()> &run)
{
    Times times;
    std::tie(times.coldMs, times.coldCpuMs) = millisecondsOf(run);
    if (times.coldMs < 0)
        return {};
    for (int i = 0; i < repeats; ++i) {
        const auto [wall, cpu] = millisecondsOf(run);
        if (wall < 0)
            return {};
        times.warmMs = times.warmMs < 0 ? wall : std::min(times.warmMs, wall);
        times.warmCpuMs = times.warmCpuMs < 0 ? cpu : std::min(times.warmCpuMs, cpu);
    }
    return times;
}

// What a side process prints last, for the driver.
inline void printSideTimes(const Times &times)
{
    std::printf("times %.3f %.3f %.3f %.3f\n", times.coldMs, times.warmMs, times.coldCpuMs, times.warmCpuMs);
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
            if (parts.size() == 5)
                times = {parts[1].toDouble(), parts[2].toDouble(), parts[3].toDouble(), parts[4].toDouble()};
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
    std::printf("%-30s ratio warm %5.2f (wall %7.1f / %7.1f ms, cpu %5.2f)   cold %5.2f (wall %7.1f / %7.1f ms, cpu "
                "%5.2f)   ours / %s\n",
                caseName, ours.warmMs / peer.warmMs, ours.warmMs, peer.warmMs, ours.warmCpuMs / peer.warmCpuMs,
                ours.coldMs / peer.coldMs, ours.coldMs, peer.coldMs, ours.coldCpuMs / peer.coldCpuMs, peerName);
    std::fflush(stdout);
}

} // namespace BenchSides

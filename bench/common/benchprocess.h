#pragma once

// Child processes of the benchmarks that time whole programs: each run is pinned with taskset to
// some of the CPUs the benchmark itself was started on (so `taskset -c 4-7 bench_…` keeps every
// side on 4-7), and measured from the outside: wall time, CPU time of all its threads (user and
// system) and peak resident memory, as wait4 reports them.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <vector>

extern char **environ;

namespace BenchProcess {

// The CPUs this process may run on, in ascending order.
inline std::vector<int> allowedCpus()
{
    std::vector<int> cpus;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        for (int i = 0; i < CPU_SETSIZE; ++i)
            if (CPU_ISSET(i, &set))
                cpus.push_back(i);
    }
    if (cpus.empty())
        cpus.push_back(0);
    return cpus;
}

// The first `count` allowed CPUs as a taskset list ("4,5,6").
inline QString firstCpus(int count)
{
    const std::vector<int> cpus = allowedCpus();
    QStringList list;
    for (int i = 0; i < std::min<int>(count, int(cpus.size())); ++i)
        list << QString::number(cpus[size_t(i)]);
    return list.join(QLatin1Char(','));
}

inline QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "?";
    const QList<QByteArray> fields = file.readLine().split(' ');
    return fields.size() >= 3 ? fields[0] + ' ' + fields[1] + ' ' + fields[2] : QByteArray("?");
}

struct RunResult
{
    // -1 when the program could not be started or did not exit of its own.
    qint64 ms = -1;
    // User and system time of all its threads: a busy machine disturbs it less than the wall time.
    qint64 cpuMs = 0;
    long peakKiB = 0;
    // The program's exit code, when it exited of its own.
    int exitCode = 0;
    bool ok() const { return ms >= 0 && exitCode == 0; }
};

// Runs the program with its arguments pinned to the CPUs of `cpuList`; `environment` entries
// ("NAME=value") replace the variables of the same name, a bare "NAME=" removes one. With
// `quiet` its standard output and error go to /dev/null.
inline RunResult runPinned(const QString &cpuList, const QStringList &arguments, const QStringList &environment = {},
                           bool quiet = false)
{
    const QStringList all = QStringList{QStringLiteral("taskset"), QStringLiteral("-c"), cpuList} + arguments;
    std::vector<QByteArray> storage;
    for (const QString &argument : all)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    std::vector<QByteArray> changes;
    for (const QString &entry : environment)
        changes.push_back(entry.toLocal8Bit());
    std::vector<char *> envp;
    for (char **e = environ; *e; ++e) {
        const QByteArray entry(*e);
        const QByteArray name = entry.left(entry.indexOf('=') + 1);
        if (std::none_of(changes.begin(), changes.end(), [&](const QByteArray &c) { return c.startsWith(name); }))
            envp.push_back(*e);
    }
    for (QByteArray &change : changes)
        if (!change.endsWith('='))
            envp.push_back(change.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    RunResult result;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return result;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status))
        return result;
    result.exitCode = WEXITSTATUS(status);
    result.ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    result.peakKiB = usage.ru_maxrss;
    result.cpuMs = qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000
                   + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
    return result;
}

// The median of the runs' wall times and, apart, of their CPU times; the peak is the largest of
// any run. Failed when any run failed.
inline RunResult median(const std::vector<RunResult> &runs)
{
    RunResult result;
    if (runs.empty() || std::any_of(runs.begin(), runs.end(), [](const RunResult &r) { return !r.ok(); }))
        return result;
    const auto middle = [&runs](qint64 RunResult::*field) {
        std::vector<qint64> values;
        for (const RunResult &run : runs)
            values.push_back(run.*field);
        std::sort(values.begin(), values.end());
        const size_t n = values.size();
        return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    };
    result.ms = middle(&RunResult::ms);
    result.cpuMs = middle(&RunResult::cpuMs);
    for (const RunResult &run : runs)
        result.peakKiB = std::max(result.peakKiB, run.peakKiB);
    return result;
}

} // namespace BenchProcess

// The export's rollback journal: the same writes (files replaced and made) into an output folder
// that holds few files of the user's and into one that holds many, each run once committed and
// once rolled back. The journal never reads the folder, so the two sides should cost the same.
// Pin it with taskset; it prints the ratio (many / few) with the load average.

#include "../common/benchprocess.h"
#include "base/wzwritejournal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int exportFiles = 500;
constexpr int repeats = 5;

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A folder of the export's earlier files and of userFiles files of the user's, 500 to a folder.
bool fillFolder(const QString &folder, int userFiles)
{
    for (int i = 0; i < exportFiles; ++i) {
        if (!QDir().mkpath(folder + QStringLiteral("/tiles"))
            || !writeFile(folder + QStringLiteral("/tiles/t%1.jpg").arg(i), QByteArray(4096, 'e')))
            return false;
    }
    for (int i = 0; i < userFiles; ++i) {
        const QString sub = folder + QStringLiteral("/mine/%1").arg(i / 500);
        if ((i % 500 == 0 && !QDir().mkpath(sub)) || !writeFile(sub + QStringLiteral("/%1.txt").arg(i), "user"))
            return false;
    }
    return true;
}

// One export's writes: every earlier tile replaced, as many new files made; milliseconds.
double exportOnce(const QString &folder, bool commit)
{
    const auto start = std::chrono::steady_clock::now();
    WzWriteJournal journal(folder);
    QString reason;
    for (int i = 0; i < exportFiles && journal.isOpen(); ++i) {
        const QString replaced = folder + QStringLiteral("/tiles/t%1.jpg").arg(i);
        const QString made = folder + QStringLiteral("/new/n%1.jpg").arg(i);
        for (const QString &path : {replaced, made}) {
            if (!journal.aboutToWrite(path, &reason))
                return -1;
            const QString temporary = path + QStringLiteral(".part");
            if (!writeFile(temporary, QByteArray(4096, 'n')) || !QFile::rename(temporary, path)) {
                QFile::remove(path);
                if (!QFile::rename(temporary, path))
                    return -1;
            }
        }
    }
    if (!journal.isOpen())
        return -1;
    commit ? journal.commit() : journal.rollBack();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int manyFiles = argc > 1 ? std::atoi(argv[1]) : 50000;
    std::printf("Journal of %d replaced and %d made files; CPUs %s, load average %s\n", exportFiles, exportFiles,
                qPrintable(BenchProcess::firstCpus(1024)), BenchProcess::loadAverage().constData());
    QTemporaryDir few;
    QTemporaryDir many;
    if (!fillFolder(few.path(), 10) || !fillFolder(many.path(), manyFiles)) {
        std::fprintf(stderr, "the folders could not be made\n");
        return 1;
    }
    for (const bool commit : {false, true}) {
        double best[2] = {1e300, 1e300};
        // The sides take turns, so that a change of the machine's load touches both.
        for (int run = 0; run < repeats; ++run) {
            for (int side = 0; side < 2; ++side) {
                const QString folder = side == 0 ? few.path() : many.path();
                // A committed run leaves its new files: they go before the next one.
                QDir(folder + QStringLiteral("/new")).removeRecursively();
                const double ms = exportOnce(folder, commit);
                if (ms < 0) {
                    std::fprintf(stderr, "a journaled write failed\n");
                    return 1;
                }
                best[side] = std::min(best[side], ms);
            }
        }
        std::printf("%-10s ratio %.2f  (%d user files %8.1f ms / 10 user files %8.1f ms)\n",
                    commit ? "committed" : "rolled back", best[1] / best[0], manyFiles, best[1], best[0]);
    }
    std::printf("load average after: %s\n", BenchProcess::loadAverage().constData());
    return 0;
}

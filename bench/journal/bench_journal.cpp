// The export's rollback journal, two measurements.
//
// 1. The same writes (files replaced and made) into an output folder that holds few files of the
//    user's and into one that holds many, each run once committed and once rolled back. The
//    journal never reads the folder, so the two sides should cost the same (ratio many / few).
// 2. A run of thousands of tiles into a tiles folder of tens of thousands, taken back twice: by
//    the run itself (rollBack in its own process), and after the process was killed half way
//    through a save, by the next journal opened there. Both undo the same entries; taking back a
//    killed run should cost what that run wrote, not what the folder holds (ratio killed /
//    in-process), and in a folder of few tiles and of many (ratio many / few).
//
// Pin it with taskset; it prints the ratios with the load average.

#include "../common/benchprocess.h"
#include "base/wzsavefile.h"
#include "base/wzsystemutils.h"
#include "base/wzwritejournal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int exportFiles = 500;
constexpr int repeats = 5;

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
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

// A write as the export makes one: recorded, then saved under a temporary name and renamed.
bool journaledSave(WzWriteJournal &journal, const QString &path, const QByteArray &content)
{
    QString reason;
    if (!journal.aboutToWrite(path, &reason))
        return false;
    WzSaveFile file(path);
    file.setSyncOnCommit(false);
    return file.open() && file.write(content) == content.size() && file.commit();
}

// One export's writes: every earlier tile replaced, as many new files made; milliseconds.
double exportOnce(const QString &folder, bool commit)
{
    const auto start = std::chrono::steady_clock::now();
    WzWriteJournal journal(folder);
    for (int i = 0; i < exportFiles && journal.isOpen(); ++i) {
        if (!journaledSave(journal, folder + QStringLiteral("/tiles/t%1.jpg").arg(i), QByteArray(4096, 'n'))
            || !journaledSave(journal, folder + QStringLiteral("/new/n%1.jpg").arg(i), QByteArray(4096, 'n')))
            return -1;
    }
    if (!journal.isOpen())
        return -1;
    if (!commit)
        journal.rollBack();
    else if (!journal.commit())
        return -1;
    return millisecondsSince(start);
}

void compareFolderSizes(int manyFiles)
{
    std::printf("Journal of %d replaced and %d made files; CPUs %s, load average %s\n", exportFiles, exportFiles,
                qPrintable(BenchProcess::firstCpus(1024)), BenchProcess::loadAverage().constData());
    QTemporaryDir few;
    QTemporaryDir many;
    if (!fillFolder(few.path(), 10) || !fillFolder(many.path(), manyFiles)) {
        std::fprintf(stderr, "the folders could not be made\n");
        std::exit(1);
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
                    std::exit(1);
                }
                best[side] = std::min(best[side], ms);
            }
        }
        std::printf("%-10s ratio %.2f  (%d user files %8.1f ms / 10 user files %8.1f ms)\n",
                    commit ? "committed" : "rolled back", best[1] / best[0], manyFiles, best[1], best[0]);
    }
}

// A run of the tiles: the first half of the folder's tiles replaced, as many new ones made beside
// them, and at the end a save left half done, as a kill leaves it.
bool tileRun(WzWriteJournal &journal, const QString &tiles, int runFiles)
{
    for (int i = 0; i < runFiles / 2 && journal.isOpen(); ++i) {
        if (!journaledSave(journal, tiles + QStringLiteral("/t%1.jpg").arg(i), QByteArray(4096, 'n'))
            || !journaledSave(journal, tiles + QStringLiteral("/new%1.jpg").arg(i), QByteArray(4096, 'n')))
            return false;
    }
    QString reason;
    const QString last = tiles + QStringLiteral("/new-last.jpg");
    return journal.isOpen() && journal.aboutToWrite(last, &reason)
           && writeFile(temporarySaveFile(last, saveTag()), QByteArray(100, 'h'));
}

// Milliseconds to take back a run of the tiles: in its own process, or by the next journal after
// the process that made it was killed.
double takeBack(const QString &folder, int runFiles, bool killed)
{
    const QString tiles = folder + QStringLiteral("/tiles");
    if (!killed) {
        WzWriteJournal journal(folder);
        if (!tileRun(journal, tiles, runFiles))
            return -1;
        const auto start = std::chrono::steady_clock::now();
        journal.rollBack();
        return millisecondsSince(start);
    }
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        auto *journal = new WzWriteJournal(folder);
        // Ends as a killed process does: nothing undone, nothing cleaned up.
        ::_exit(tileRun(*journal, tiles, runFiles) ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    const auto start = std::chrono::steady_clock::now();
    WzWriteJournal next(folder);
    const double ms = millisecondsSince(start);
    if (!next.isOpen() || !next.undidEarlierRun())
        return -1;
    next.commit();
    return ms;
}

void compareKilledRun(int folderTiles, int runFiles)
{
    std::printf("\nTaking back a run of %d tiles in a folder of %d; load average %s\n", runFiles, folderTiles,
                BenchProcess::loadAverage().constData());
    QTemporaryDir folder;
    const QString tiles = folder.filePath(QStringLiteral("tiles"));
    QDir().mkpath(tiles);
    for (int i = 0; i < folderTiles; ++i) {
        if (!writeFile(tiles + QStringLiteral("/t%1.jpg").arg(i), QByteArray(4096, 'e'))) {
            std::fprintf(stderr, "the folder could not be made\n");
            std::exit(1);
        }
    }
    double best[2] = {1e300, 1e300};
    for (int run = 0; run < repeats; ++run) {
        for (int side = 0; side < 2; ++side) {
            const double ms = takeBack(folder.path(), runFiles, side == 1);
            if (ms < 0) {
                std::fprintf(stderr, "a run could not be taken back\n");
                std::exit(1);
            }
            best[side] = std::min(best[side], ms);
        }
    }
    std::printf("killed run ratio %.2f  (taken back by the next run %8.1f ms / rolled back in process %8.1f ms)\n",
                best[1] / best[0], best[1], best[0]);
}

// The same killed run taken back by the next journal in a tiles folder of folderTiles and in one
// that holds no more tiles than the run replaces: the cost is what the run wrote, so the ratio
// (many / few) stays near 1.
void compareKilledRunFolders(int folderTiles, int runFiles)
{
    std::printf("\nTaking back a killed run of %d tiles in a folder of %d and of %d; load average %s\n", runFiles,
                folderTiles, runFiles / 2, BenchProcess::loadAverage().constData());
    QTemporaryDir few;
    QTemporaryDir many;
    for (const auto &[folder, count] : {std::pair{&few, runFiles / 2}, std::pair{&many, folderTiles}}) {
        const QString tiles = folder->filePath(QStringLiteral("tiles"));
        QDir().mkpath(tiles);
        for (int i = 0; i < count; ++i) {
            if (!writeFile(tiles + QStringLiteral("/t%1.jpg").arg(i), QByteArray(4096, 'e'))) {
                std::fprintf(stderr, "the folder could not be made\n");
                std::exit(1);
            }
        }
    }
    double best[2] = {1e300, 1e300};
    for (int run = 0; run < repeats; ++run) {
        for (int side = 0; side < 2; ++side) {
            const double ms = takeBack((side == 0 ? few : many).path(), runFiles, true);
            if (ms < 0) {
                std::fprintf(stderr, "a run could not be taken back\n");
                std::exit(1);
            }
            best[side] = std::min(best[side], ms);
        }
    }
    std::printf("killed run folder ratio %.2f  (%d tiles %8.1f ms / %d tiles %8.1f ms)\n", best[1] / best[0],
                folderTiles, best[1], runFiles / 2, best[0]);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int manyFiles = argc > 1 ? std::atoi(argv[1]) : 50000;
    const int folderTiles = argc > 2 ? std::atoi(argv[2]) : 30000;
    const int runFiles = argc > 3 ? std::atoi(argv[3]) : 6000;
    compareFolderSizes(manyFiles);
    compareKilledRun(folderTiles, runFiles);
    compareKilledRunFolders(folderTiles, runFiles);
    std::printf("load average after: %s\n", BenchProcess::loadAverage().constData());
    return 0;
}

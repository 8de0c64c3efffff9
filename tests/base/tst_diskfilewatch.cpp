// A window's file as it last read or wrote it: what counts as another program's change, and
// that each new version is told however the other program writes it.
#include "base/wzdiskfilewatch.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void writeInPlace(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// As this program saves: a new file renamed over the old one.
void writeReplacing(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    QVERIFY(file.commit());
}

// Whether a file written now gets a time of its last change later than time.
bool changedLater(const QString &probe, const timespec &time)
{
    QFile file(probe);
    struct stat status
    {
    };
    if (!file.open(QIODevice::WriteOnly) || file.write("tick") != 4 || !file.flush()
        || ::fstat(file.handle(), &status) != 0)
        return false;
    return status.st_ctim.tv_sec > time.tv_sec
           || (status.st_ctim.tv_sec == time.tv_sec && status.st_ctim.tv_nsec > time.tv_nsec);
}

using Change = std::function<void(const QString &path)>;

} // namespace

Q_DECLARE_METATYPE(Change)

class TestDiskFileWatch : public QObject
{
    Q_OBJECT

private slots:
    void changes_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("changed");
        QTest::newRow("replaced") << Change([](const QString &path) { writeReplacing(path, "theirs"); }) << true;
        QTest::newRow("written in place") << Change([](const QString &path) { writeInPlace(path, "theirs"); }) << true;
        // The same size, inode and time of the last write to the nanosecond: only the time of the
        // last change tells.
        QTest::newRow("written in place, its time set back") << Change([](const QString &path) {
            struct stat before
            {
            };
            QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
            // The system's file times advance in ticks: the change comes in a later one.
            const QString probe = path + QStringLiteral(".tick");
            QTRY_VERIFY(changedLater(probe, before.st_ctim));
            writeInPlace(path, "ours");
            const timespec times[2] = {before.st_atim, before.st_mtim};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        }) << true;
        QTest::newRow("removed and written anew") << Change([](const QString &path) {
            QVERIFY(QFile::remove(path));
            writeInPlace(path, "theirs");
        }) << true;
        // Nothing of the window's version is lost: no question.
        QTest::newRow("the same bytes again")
            << Change([](const QString &path) { writeReplacing(path, "mine"); }) << false;
        QTest::newRow("removed") << Change([](const QString &path) { QVERIFY(QFile::remove(path)); }) << false;
    }
    void changes()
    {
        QFETCH(Change, change);
        QFETCH(bool, changed);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("document"));
        writeInPlace(path, "mine");
        WzDiskFileWatch watch;
        watch.setKnownFile(path);
        QSignalSpy told(&watch, &WzDiskFileWatch::changedOnDisk);
        QVERIFY(!watch.isChangedOnDisk());

        change(path);
        QCOMPARE(watch.isChangedOnDisk(), changed);
        if (!changed)
            return;
        QTRY_COMPARE(told.count(), 1);
        QCOMPARE(told.first(), QVariantList{path});
        // Still watched, however the file was replaced: the next version is told too.
        writeReplacing(path, "theirs again");
        QTRY_COMPARE(told.count(), 2);
        // The window's version once it reads or writes the file.
        watch.setKnownFile(path);
        QVERIFY(!watch.isChangedOnDisk());
    }
    // Another version that cannot be read may hold anything: it counts as a change.
    void unreadableVersionCounts()
    {
        if (::geteuid() == 0)
            QSKIP("root reads every file");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("document"));
        writeInPlace(path, "mine");
        WzDiskFileWatch watch;
        watch.setKnownFile(path);
        writeReplacing(path, "theirs");
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
        QVERIFY(watch.isChangedOnDisk());
    }
};

QTEST_GUILESS_MAIN(TestDiskFileWatch)
#include "tst_diskfilewatch.moc"

#include "base/wzsystemutils.h"
#include "base/wzforwardingpage.h"
#include "base/wzsavefile.h"
#include "base/wzwritejournal.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QDebug>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <limits>
#include <utility>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSystem, "rotavista.system")

namespace {

constexpr qint64 keepAwakeIntervalMs = 10000;
// What a copy reads and writes at a time.
constexpr qint64 copyBlockBytes = 1 << 16;
// Longer than the throttle, so that a job reporting progress never leaves a gap.
constexpr int sleepInhibitHoldMs = 60000;
// An unresponsive login manager must not stall the progress that calls keepAwake.
constexpr int sleepInhibitReplyTimeoutMs = 500;

// logind keeps the machine awake as long as the descriptor it hands out stays open.
struct SleepInhibitor
{
    QMutex mutex;
    QDBusUnixFileDescriptor lock;
    quint64 generation = 0;
};

SleepInhibitor &sleepInhibitor()
{
    static SleepInhibitor inhibitor;
    return inhibitor;
}

void releaseSleepInhibitorLater(quint64 generation)
{
    QCoreApplication *app = QCoreApplication::instance();
    // Scheduled from the application's thread, whose event loop runs the release timer.
    QMetaObject::invokeMethod(
        app,
        [app, generation] {
            QTimer::singleShot(sleepInhibitHoldMs, app, [generation] {
                SleepInhibitor &inhibitor = sleepInhibitor();
                QMutexLocker locker(&inhibitor.mutex);
                if (inhibitor.generation == generation)
                    inhibitor.lock = QDBusUnixFileDescriptor();
            });
        },
        Qt::QueuedConnection);
}

void inhibitSleepForAWhile()
{
    if (!QCoreApplication::instance())
        return;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep:idle") << QCoreApplication::applicationName()
         << QStringLiteral("Long work in progress") << QStringLiteral("block");
    const QDBusReply<QDBusUnixFileDescriptor> reply = bus.call(call, QDBus::Block, sleepInhibitReplyTimeoutMs);
    if (!reply.isValid()) {
        qCDebug(lcSystem) << "keepAwake: no sleep inhibitor:" << reply.error().message();
        return;
    }
    quint64 generation;
    {
        SleepInhibitor &inhibitor = sleepInhibitor();
        QMutexLocker locker(&inhibitor.mutex);
        inhibitor.lock = reply.value(); // closes the previous descriptor
        generation = ++inhibitor.generation;
    }
    releaseSleepInhibitorLater(generation);
}

struct KeepAwakeState
{
    QMutex mutex;
    QElapsedTimer lastCall; // invalid until the first call, which therefore always acts
    WzKeepAwakeCall call = inhibitSleepForAWhile;
};

KeepAwakeState &keepAwakeState()
{
    static KeepAwakeState state;
    return state;
}

QDateTime buildTime()
{
    static const QDateTime time = [] {
        // __DATE__ pads a one-digit day with a space: "Dec  3 2026".
        const QDate date = QLocale(QStringLiteral("en_US"))
                               .toDate(QString::fromLatin1(__DATE__).simplified(), QStringLiteral("MMM d yyyy"));
        const QTime clock = QTime::fromString(QString::fromLatin1(__TIME__), QStringLiteral("HH:mm:ss"));
        return QDateTime(date, clock);
    }();
    return time;
}

// Qt resource paths begin with ':' (":/skins" as well as ":skins").
bool isResourcePath(const QString &path)
{
    return path.startsWith(u':');
}

void syncFile(const QFileInfo &source, const QString &targetPath)
{
    const QFileInfo target(targetPath);
    // file-gate: installs one of the program's own files from its resources into its data folder
    const QDateTime sourceTime = isResourcePath(source.filePath()) ? buildTime() : source.lastModified();
    // file-gate: installs one of the program's own files from its resources into its data folder
    qCDebug(lcSystem) << "syncDirectory:" << source.filePath() << sourceTime << source.size() << "->"
                      << targetPath
                      // file-gate: installs one of the program's own files from its resources into its data folder
                      // file-gate: installs one of the program's own files from its resources into its data folder
                      << target.lastModified() << target.size();
    // file-gate: installs one of the program's own files from its resources into its data folder
    // file-gate: installs one of the program's own files from its resources into its data folder
    // file-gate: installs one of the program's own files from its resources into its data folder
    // file-gate: installs one of the program's own files from its resources into its data folder
    if (target.exists() && target.lastModified() >= sourceTime && target.size() == source.size())
        return;
    // file-gate: installs one of the program's own files from its resources into its data folder
    if (!copyFileOver(source.filePath(), targetPath))
        qCDebug(lcSystem) << "syncDirectory: copy failed" << source.filePath() << targetPath;
}

void openFolder(const QString &folder, const std::function<void()> &failed)
{
    // file-gate: shows a folder the user asked to see in the file manager
    if (!openOnDesktop(QUrl::fromLocalFile(folder), failed) && failed)
        failed();
}

} // namespace

QDir appDataDir()
{
    QDir dir;
    // Set explicitly: a QDir built from an empty path would mean the working folder.
    dir.setPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    return dir;
}

QString userStateFolder()
{
    const QString configured = qEnvironmentVariable("XDG_STATE_HOME");
    if (QDir::isAbsolutePath(configured))
        return QDir::cleanPath(configured);
    return QDir::homePath() + QStringLiteral("/.local/state");
}

QString userFolder(QStandardPaths::StandardLocation location)
{
    const QString folder = QStandardPaths::writableLocation(location);
    // file-gate: the user's home or documents folder, where a file dialog starts
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

qint64 physicalMemoryBytes()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? qint64(pages) * pageSize : std::numeric_limits<qint64>::max();
}

QString systemLanguageTag()
{
    const QLocale system = QLocale::system();
    if (system.language() == QLocale::C || system.language() == QLocale::AnyLanguage)
        return QStringLiteral("en");
    return system.name().replace(u'_', u'-');
}

int idealThreadCount()
{
    static std::atomic<int> cached = 0; // two racing first calls compute the same value
    int count = cached.load(std::memory_order_relaxed);
    if (count == 0) {
        count = std::max(1, QThread::idealThreadCount());
        cached.store(count, std::memory_order_relaxed);
    }
    return count;
}

void keepAwake()
{
    KeepAwakeState &state = keepAwakeState();
    WzKeepAwakeCall call;
    {
        QMutexLocker locker(&state.mutex);
        if (state.lastCall.isValid() && state.lastCall.elapsed() <= keepAwakeIntervalMs)
            return;
        state.lastCall.start();
        call = state.call;
    }
    if (call)
        call();
}

WzKeepAwakeCall setKeepAwakeCall(WzKeepAwakeCall call)
{
    KeepAwakeState &state = keepAwakeState();
    QMutexLocker locker(&state.mutex);
    return std::exchange(state.call, std::move(call));
}

void sleepMs(int milliseconds)
{
    if (milliseconds > 0)
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}

bool removeDirectoryRecursively(const QString &folderPath)
{
    // An empty path would name the working folder.
    if (folderPath.isEmpty())
        return false;
    QDir folder(folderPath);
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    if (!folder.exists())
        return false;
    const QFileInfoList entries =
        // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls
        // it
        folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::DirsFirst);
    for (const QFileInfo &entry : entries) {
        // A link is removed as a link, never followed out of the tree.
        // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls
        // it
        // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls
        // it
        const bool removed = entry.isDir() && !entry.isSymLink()
                                 // file-gate: the base layer's helpers that resolve, show or write a path their caller
                                 // checked
                                 ? removeDirectoryRecursively(entry.absoluteFilePath())
                                 // file-gate: the helper itself, which reaches the path its caller gives; the caller is
                                 // checked where it calls it
                                 : QFile::remove(entry.absoluteFilePath());
        if (!removed)
            return false;
    }
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    return folder.rmdir(folder.absolutePath());
}

bool isHiddenBelow(const QString &path, const QString &folder)
{
    const QStringList names = QDir(folder).relativeFilePath(path).split(u'/');
    return std::any_of(names.cbegin(), names.cend(), [](const QString &name) {
        return name.startsWith(u'.') && name != QLatin1String(".") && name != QLatin1String("..");
    });
}

namespace {

// More accounts than any machine's password database lists; a directory service behind it may
// list without end.
constexpr int maxAccounts = 100000;

// The home folder of every account the password database knows, and the user's own ($HOME).
QStringList homeFolders()
{
    static QMutex lock; // the database is read through one cursor per process
    QMutexLocker locked(&lock);
    QStringList homes{QDir::homePath()};
    ::setpwent();
    int count = 0;
    while (const passwd *account = ::getpwent()) {
        if (++count > maxAccounts)
            break;
        if (account->pw_dir && account->pw_dir[0] == '/')
            homes << QFile::decodeName(account->pw_dir);
    }
    ::endpwent();
    homes.removeDuplicates();
    return homes;
}

} // namespace

bool holdsHomeOrIsRoot(const QString &folder)
{
    const auto resolved = [](const QString &path) {
        const QFileInfo info(path);
        // file-gate: the base layer's helpers that resolve, show or write a path their caller checked
        const QString canonical = info.canonicalFilePath();
        return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
    };
    const QString path = resolved(folder);
    if (QDir(path).isRoot())
        return true;
    const QStringList homes = homeFolders();
    return std::any_of(homes.cbegin(), homes.cend(), [&](const QString &home) {
        const QString resolvedHome = resolved(home);
        return resolvedHome == path || resolvedHome.startsWith(path + u'/');
    });
}

QString relativeFolderPath(const QDir &folder, const QDir &base)
{
    const QString basePath = base.absolutePath();
    QString candidate = folder.absolutePath();
    while (!candidate.isEmpty()) {
        // Whole components only: "/a/b" is an ancestor of "/a/b/c", not of "/a/bc".
        const QString prefix = candidate.endsWith(u'/') ? candidate : candidate + u'/';
        if (basePath == candidate || basePath.startsWith(prefix))
            return candidate;
        const qsizetype slash = candidate.lastIndexOf(u'/');
        if (slash < 0 || slash == candidate.size() - 1)
            break; // a root has no level above
        candidate = candidate.left(slash);
        if (candidate.isEmpty() || candidate.endsWith(u':'))
            candidate += u'/';
    }
    return QString();
}

bool openOnDesktop(const QUrl &address, const std::function<void()> &failed)
{
    // What this machine's servers answer is for the user alone: the address goes to the browser
    // inside a private page, never as an argument every account can read.
    const QUrl url = WzForwardingPage::isOwnServerAddress(address) ? WzForwardingPage::create(address) : address;
    if (url.isEmpty())
        return false;
    // On a desktop, xdg-open run directly tells by its exit code whether a program took the
    // address; the desktop services only tell whether it started. Without a desktop (offscreen)
    // the desktop services decide, with the URL handlers the program registered.
    const QString platform = QGuiApplication::platformName();
    const bool desktop = platform == QLatin1String("xcb") || platform == QLatin1String("wayland");
    // file-gate: shows a file or folder the user asked to see, or an address the user clicked, in the system's viewer
    const QString opener = desktop ? QStandardPaths::findExecutable(QStringLiteral("xdg-open")) : QString();
    if (opener.isEmpty())
        // file-gate: shows a file or folder the user asked to see, or an address the user clicked, in the system's
        // viewer
        return QDesktopServices::openUrl(url);
    // No parent: a browser that xdg-open runs in the foreground must outlive every window.
    auto *process = new QProcess;
    QObject::connect(process, &QProcess::finished, process, [process, failed](int code, QProcess::ExitStatus status) {
        if ((status != QProcess::NormalExit || code != 0) && failed)
            failed();
        process->deleteLater();
    });
    // file-gate: shows a file or folder the user asked to see, or an address the user clicked, in the system's viewer
    process->start(opener, {url.toString(QUrl::FullyEncoded)});
    if (process->waitForStarted())
        return true;
    delete process;
    return false;
}

QString showInFileManagerText()
{
    return QCoreApplication::translate("System", "Show in File Manager");
}

void showInExplorer(const QString &path, const std::function<void()> &failed)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    const QFileInfo info(path);
    if (info.isDir()) { // file-gate: shows a file the user asked to see in the file manager
        openFolder(info.absoluteFilePath(), failed);
        return;
    }
    const QString folder = info.absolutePath();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolder(folder, failed);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // file-gate: shows a file the user asked to see in the file manager
    call << QStringList{QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded)} << QString();
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), app);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, app,
                     [folder, failed](QDBusPendingCallWatcher *finished) {
                         if (finished->isError())
                             openFolder(folder, failed);
                         finished->deleteLater();
                     });
}

QString filePathKey(const QString &path)
{
    const QFileInfo info(path);
    // file-gate: the base layer's helpers that resolve, show or write a path their caller checked
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool sameFilePath(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() && b.isEmpty();
    return filePathKey(a) == filePathKey(b);
}

bool copyFileOver(const QString &sourcePath, const QString &targetPath)
{
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    if (QFileInfo::exists(targetPath))
        // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls
        // it
        QFile::setPermissions(targetPath, QFile::permissions(targetPath) | QFileDevice::WriteOwner);
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    WzSaveFile target(targetPath);
    if (!target.open())
        return false;
    constexpr qint64 chunkSize = 1 << 16;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(chunkSize);
        if (chunk.isEmpty() || target.write(chunk) != chunk.size()) {
            target.cancelWriting();
            return false;
        }
    }
    return target.commit();
}

void syncDirectory(const QDir &source, const QDir &target)
{
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    syncDirectory(source, target, syncFile);
}

void syncDirectory(const QDir &source, const QDir &target, const WzSyncFileRule &syncOne)
{
    // A missing source would otherwise be listed as the working folder.
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    if (!source.exists())
        return;
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    if (!target.exists())
        // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls
        // it
        QDir().mkdir(target.absolutePath());
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    const QDir sourceRoot(source.canonicalPath());
    const QFileInfoList entries =
        // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls
        // it
        sourceRoot.entryInfoList({QStringLiteral("*")}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls
        // it
        if (entry.isSymLink()) {
            qCDebug(lcSystem) << "syncDirectory: skipping symbolic link" << entry.filePath();
            continue;
        }
        const QString targetPath = target.absoluteFilePath(entry.fileName());
        // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls
        // it
        if (QFileInfo(targetPath).isSymLink())
            qCDebug(lcSystem) << "syncDirectory: skipping symbolic link" << targetPath;
        // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls
        // it
        else if (!entry.isDir())
            syncOne(entry, targetPath);
        else
            // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it
            // calls it
            syncDirectory(QDir(entry.filePath()), QDir(targetPath), syncOne);
    }
    // Left behind by interrupted copies.
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    for (const QString &leftover : target.entryList({QStringLiteral("qt_temp.*")}, QDir::Files))
        // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls
        // it
        QFile::remove(target.absoluteFilePath(leftover));
}

void installDirectory(const QDir &source, const QDir &target, bool force)
{
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    installDirectory(source, target, force, syncFile);
}

void installDirectory(const QDir &source, const QDir &target, bool force, const WzSyncFileRule &syncOne)
{
    const bool targetEmpty =
        // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls
        // it
        // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls
        // it
        !target.exists() || target.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (force || targetEmpty)
        // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls
        // it
        syncDirectory(source, target, syncOne);
}

namespace {

// False, with the system's reason and the path it concerns in reason (when given).
bool folderFailure(QString *reason, const QString &path, int error)
{
    if (reason)
        *reason = QStringLiteral("'%1': %2")
                      .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(error)));
    return false;
}

} // namespace

bool makeFolders(const QString &folderPath, QString *reason, const std::function<bool(const QString &made)> &made)
{
    const QString clean = QDir::cleanPath(QDir(folderPath).absolutePath());
    struct stat whole
    {
    };
    // A folder that is there needs no look at each folder on its way (a writer asks for every file).
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    if (::stat(QFile::encodeName(clean).constData(), &whole) == 0 && S_ISDIR(whole.st_mode))
        return true;
    QString path;
    for (const QString &part : clean.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + part;
        struct stat info
        {
        };
        const QByteArray native = QFile::encodeName(path);
        // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls
        // it
        if (::stat(native.constData(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                return folderFailure(reason, path, ENOTDIR);
            continue;
        }
        if (errno != ENOENT)
            return folderFailure(reason, path, errno);
        // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls
        // it
        if (::mkdir(native.constData(), 0777) != 0) {
            if (errno != EEXIST)
                return folderFailure(reason, path, errno);
            continue;
        }
        if (made && !made(path))
            return folderFailure(reason, path, errno);
    }
    return true;
}

bool makeWritableFolder(const QString &folderPath, QString *reason)
{
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    if (!makeFolders(folderPath, reason))
        return false;
    const QString clean = QDir::cleanPath(QDir(folderPath).absolutePath());
    // Permission bits do not tell for root or for a read-only disk: try.
    QByteArray name = QFile::encodeName(clean + QStringLiteral("/.rotavista-write-test-XXXXXX"));
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return folderFailure(reason, clean, errno);
    ::close(fd);
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    ::unlink(name.constData());
    return true;
}

bool makeWritableFolder(const QString &folderPath, QString *reason, WzWriteJournal *journal)
{
    if (!journal)
        // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls
        // it
        return makeWritableFolder(folderPath, reason);
    if (!journal->makeFolder(folderPath, reason))
        return false;
    // The test file is recorded as the run's own, so that a run killed before it went takes it
    // away with the rest.
    const QString clean = QDir::cleanPath(QDir(folderPath).absolutePath());
    const QString probe = clean + QStringLiteral("/.rotavista-write-test-%1").arg(saveTag(), 8, 16, QLatin1Char('0'));
    if (!journal->aboutToWrite(probe, reason))
        return false;
    const QByteArray name = QFile::encodeName(probe);
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return folderFailure(reason, clean, errno);
    ::close(fd);
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    ::unlink(name.constData());
    return true;
}

namespace {

// Links of links are followed this far; the system itself gives up at 40.
constexpr int maxLinkHops = 40;

// Where the kernel says a descriptor leads: the path of what it opened, its links resolved. Empty
// when it cannot say (no /proc), or names a file no longer there.
QString openedPath(int descriptor)
{
    char buffer[PATH_MAX + 1];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(descriptor);
    // file-gate: the process's own descriptor in /proc, which names what it opened
    const ssize_t length = ::readlink(link.constData(), buffer, sizeof buffer);
    if (length <= 0 || length >= ssize_t(sizeof buffer) || buffer[0] != '/')
        return {};
    const QString path = QFile::decodeName(QByteArray(buffer, length));
    return path.endsWith(QLatin1String(" (deleted)")) ? QString() : path;
}

// The path with the links of what exists of it resolved: the place opened (without reading it)
// names itself, one look instead of a look at each name on its way.
QString canonicalPath(const QString &existing)
{
    // file-gate: the base layer's helpers that resolve, show or write a path their caller checked
    const int descriptor = ::open(QFile::encodeName(existing).constData(), O_PATH | O_CLOEXEC);
    if (descriptor < 0)
        return {};
    QString canonical = openedPath(descriptor);
    ::close(descriptor);
    // file-gate: the base layer's helpers that resolve, show or write a path their caller checked
    return canonical.isEmpty() ? QFileInfo(existing).canonicalFilePath() : canonical;
}

QString resolvedForWriting(const QString &path, int hops)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QFileInfo last(clean);
    if (last.isSymLink()) // file-gate: the base layer's helpers that resolve, show or write a path their caller checked
        // file-gate: the base layer's helpers that resolve, show or write a path their caller checked
        return hops < maxLinkHops ? resolvedForWriting(last.symLinkTarget(), hops + 1) : QString();
    QString existing = clean;
    QString rest;
    QString canonical = canonicalPath(existing);
    while (canonical.isEmpty() && existing != QLatin1String("/")) {
        const QFileInfo info(existing);
        rest.prepend(QLatin1Char('/') + info.fileName());
        existing = info.absolutePath();
        canonical = canonicalPath(existing);
    }
    return canonical.isEmpty() ? QString() : QDir::cleanPath(canonical + rest);
}

} // namespace

QString resolvedForWriting(const QString &path)
{
    return resolvedForWriting(path, 0);
}

bool writesInsideFolder(const QString &path, const QString &folder)
{
    const QString root = resolvedForWriting(folder);
    const QString target = resolvedForWriting(path);
    if (root.isEmpty() || target.isEmpty())
        return false;
    return target == root || target.startsWith(root == QLatin1String("/") ? root : root + QLatin1Char('/'));
}

QString saveFileError(const QFileDevice &file)
{
    // Qt says "Unknown error" where the system gave a reason it did not pass on.
    const int error = errno;
    const QString said = file.errorString();
    if (!said.isEmpty() && said != QLatin1String("Unknown error"))
        return said;
    return QString::fromLocal8Bit(std::strerror(error != 0 ? error : EIO));
}

QString temporarySaveFile(const QString &path, quint32 unique)
{
    const QFileInfo target(path);
    return QStringLiteral("%1/.%2.%3.part")
        .arg(target.absolutePath(), target.fileName())
        .arg(unique, 8, 16, QLatin1Char('0'));
}

quint32 saveTag()
{
    static const quint32 tag = QRandomGenerator::system()->generate();
    return tag;
}

WzConfinedWrite writeFileInside(const QString &path, const QByteArray &bytes, const QString &folder, QString *reason,
                                WzWriteJournal *journal)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return writeFileInside(path, buffer, folder, reason, journal);
}

namespace {

// Writes what source gives to path under a temporary name and renames it into place once every
// byte reached the disk; false with the reason, the file as it was.
bool writeWhole(const QString &path, QIODevice &source, QString *reason)
{
    WzSaveFile out(path); // file-gate: the checked writer itself, once its target passed the rule
    errno = 0;
    bool written = out.open();
    while (written && !source.atEnd()) {
        const QByteArray block = source.read(copyBlockBytes);
        if (block.isEmpty()) {
            // The source failed, not the disk.
            if (reason)
                *reason = source.errorString();
            out.cancelWriting();
            return false;
        }
        written = out.write(block) == block.size();
    }
    if (!written || !out.commit()) {
        if (reason)
            *reason = out.writeError().isEmpty() ? saveFileError(out) : out.writeError();
        out.cancelWriting();
        return false;
    }
    return true;
}

} // namespace

WzConfinedWrite writeFileInside(const QString &path, QIODevice &source, const QString &folder, QString *reason,
                                WzWriteJournal *journal)
{
    // The check comes before the folders are made: a linked folder on the way must not get any.
    if (!folder.isEmpty() && !writesInsideFolder(path, folder))
        return WzConfinedWrite::Outside;
    QString problem;
    const QString parent = QFileInfo(QFileInfo(path).absoluteFilePath()).absolutePath();
    if (journal ? !journal->aboutToWrite(path, &problem)
                // file-gate: the checked writer itself: makes the folder inside the one it was given
                // file-gate: the checked writer itself: makes the folder inside the one it was given
                : !QFileInfo(parent).isDir() && !makeWritableFolder(parent, &problem)) {
        if (reason)
            *reason = problem;
        return WzConfinedWrite::Failed;
    }
    return writeWhole(path, source, reason) ? WzConfinedWrite::Written : WzConfinedWrite::Failed;
}

bool writeChosenFile(const QString &path, const QByteArray &bytes, QString *reason)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return writeWhole(path, buffer, reason);
}

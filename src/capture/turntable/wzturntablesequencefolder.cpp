// The shooting sequence's watched folder: new files, held and taken once they stand still, filed
// when their picture is new.
#include "capture/turntable/wzturntablesequence.h"

#include "base/wzchosenfiles.h"
#include "base/wzworkeroutcome.h"
#include "capture/turntable/wzfilewriters.h"
#include "capture/turntable/wznewfile.h"
#include "image/formats/wzimagefilecheck.h"
#include "project/wzobjectproject.h"
#include "project/wzobjectprojectcontroller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QRandomGenerator>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Names under which transfer programs write a file before they rename it into place.
const QStringList temporarySuffixes{
    QStringLiteral("tmp"),        QStringLiteral("temp"),     QStringLiteral("part"),     QStringLiteral("partial"),
    QStringLiteral("crdownload"), QStringLiteral("download"), QStringLiteral("filepart"), QStringLiteral("swp")};
// Endings of the names under which tagging tools write a file anew (exiftool's "_exiftool_tmp").
const QStringList temporaryEndings{QStringLiteral("_tmp"), QStringLiteral("-tmp")};
// Versions of files that stood still are held open up to this many at a time; the next ones are
// held once some were taken.
constexpr qsizetype mostHeldVersions = 64;

bool isTemporaryName(const QString &name)
{
    if (name.startsWith(u'.') || name.endsWith(u'~'))
        return true;
    const QString lower = name.toLower();
    const auto endsLower = [&lower](const QString &ending) { return lower.endsWith(ending); };
    return temporarySuffixes.contains(QFileInfo(lower).suffix())
           || std::any_of(temporaryEndings.cbegin(), temporaryEndings.cend(), endsLower);
}

// The entries of folder whose names are in another encoding than the system's (a share mounted
// with a legacy code page), as paths with the bytes that do not decode replaced: the program's
// listings pass over them, and they cannot be opened by such a path.
QStringList namesInOtherEncodings(const QString &folder)
{
    QStringList paths;
    // file-gate: the capture folder the user chose in the capture settings, into which the program files the shots it
    // took
    DIR *entries = folder.isEmpty() ? nullptr : ::opendir(QFile::encodeName(folder).constData());
    if (!entries)
        return paths;
    while (const dirent *entry = ::readdir(entries)) {
        const QByteArray name(entry->d_name);
        if (entry->d_type != DT_DIR && QFile::encodeName(QFile::decodeName(name)) != name)
            paths.append(QDir(folder).filePath(QFile::decodeName(name)));
    }
    ::closedir(entries);
    return paths;
}

// What the copy of a known picture holds around it, compared with its first holder's: how the
// log words it.
QString surroundingsText(const WzShotContent &content, const WzShotContent &holder)
{
    if ((!content.bytes.isEmpty() && content.bytes == holder.bytes) || content.picture.sameSurroundings(holder.picture))
        return QString();
    if (content.picture.tags.isEmpty() || holder.picture.tags.isEmpty())
        return QStringLiteral("; only what is written around the picture differs");
    const bool tags = content.picture.tags != holder.picture.tags;
    const bool trailing = content.picture.trailing != holder.picture.trailing;
    return tags && trailing ? QStringLiteral("; only its tags and the bytes after its end differ")
           : tags           ? QStringLiteral("; only its tags differ")
                            : QStringLiteral("; only the bytes after its end differ");
}

// Deletes the file at path, the version of stamp. It is first taken away under a hidden name of
// its own, so that what is deleted is the file taken, never one another writer renamed over path
// meanwhile; another file taken is put back under its name. False with the system's reason.
bool removeVersion(const QString &path, const WzFileStamp &stamp, QString &reason)
{
    const QString aside = QFileInfo(path).dir().filePath(
        QStringLiteral(".capture-moved-%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
    const QByteArray from = QFile::encodeName(path);
    const QByteArray taken = QFile::encodeName(aside);
    // file-gate: the capture folder the user chose in the capture settings, into which the program files the shots it
    // took
    if (::rename(from.constData(), taken.constData()) != 0) {
        // Gone meanwhile: nothing to delete.
        if (errno == ENOENT)
            return true;
        reason = qt_error_string(errno);
        return false;
    }
    const std::optional<WzFileStamp> held = WzFileStamp::of(aside);
    if (held && held->sameContent(stamp)) {
        // file-gate: the capture folder the user chose in the capture settings, into which the program files the shots
        // it took
        if (::unlink(taken.constData()) == 0)
            return true;
        reason = qt_error_string(errno);
        renameWithoutReplacing(aside, path);
        return false;
    }
    // Another writer's file: back under its name, or beside it when yet another came meanwhile.
    const QFileInfo name(path);
    if (!renameWithoutReplacing(aside, path)
        && !renameWithoutReplacing(
            aside, name.dir().filePath(name.completeBaseName() + QStringLiteral("-kept.") + name.suffix()))) {
        reason = QStringLiteral("another file came under its name, and was kept as '%1'").arg(aside);
        return false;
    }
    return true;
}

// A time the log gives, in seconds with one decimal.
QString secondsText(qint64 ms)
{
    return QString::number(double(ms) / 1000.0, 'f', 1);
}

} // namespace

QList<std::pair<QString, WzFileStamp>> WzTurntableSequence::folderFiles(QList<Untaken> *untaken) const
{
    // Also what is no plain file (a FIFO): the log names it instead of passing over it.
    const QDir folder(m_watchedFolder);
    // file-gate: the capture folder the user chose in the capture settings, into which the program files the shots it
    // took
    const QStringList names = folder.entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    QList<std::pair<QString, WzFileStamp>> files;
    for (const QString &name : names) {
        const QString path = folder.filePath(name);
        const std::optional<WzFileStamp> stamp = WzFileStamp::of(path);
        if (!stamp)
            continue;
        // file-gate: the capture folder the user chose in the capture settings, into which the program files the shots
        // it took
        if (::access(QFile::encodeName(path).constData(), R_OK) == 0)
            files.append({path, *stamp});
        else if (untaken)
            untaken->append(
                {path, *stamp, QStringLiteral("Ignored '%1': it cannot be read: ") + qt_error_string(errno)});
    }
    for (const QString &path : namesInOtherEncodings(untaken ? m_watchedFolder : QString()))
        untaken->append({path, WzFileStamp(), QStringLiteral("Ignored '%1': its name is not valid UTF-8: rename it")});
    // Several new files of one look are taken in the order they came, not by name (a counter
    // that restarts, a tool that names its files otherwise).
    std::stable_sort(files.begin(), files.end(),
                     [](const auto &a, const auto &b) { return a.second.changedNs < b.second.changedNs; });
    return files;
}

void WzTurntableSequence::setWatchFolder(const QString &path)
{
    stopWatching();
    m_watchedFolder = path;
    watch();
}

void WzTurntableSequence::watch()
{
    if (m_watching || m_watchedFolder.isEmpty())
        return;
    m_watching = true;
    m_watchSinceNs = WzFileStamp::clockNs();
    m_folderIdentity = folderIdentity(m_watchedFolder);
    m_runFolder = m_folderIdentity;
    if (m_folderIdentity)
        m_folderWatch.watch(m_watchedFolder);
    else
        emit messageLog(QStringLiteral("The watched folder '%1' is not there: waiting for it").arg(m_watchedFolder));
    // What is there already is no shot of this run, under whatever name it comes again.
    m_shots.clear();
    m_pendingFiles.clear();
    dropSettledVersions();
    m_filedInPlace.clear();
    m_toldFiles.clear();
    takeEarlierFiles(folderFiles());
    m_toldReading = !m_shots.isReady();
    if (m_toldReading) {
        emit messageLog(QStringLiteral("Reading the files that were in the watched folder before the run (%1): new "
                                       "files are filed once they are known")
                            .arg(m_shots.earlierFiles()));
    }
    emit readingChanged();
    m_fileTimer.start();
}

QString WzTurntableSequence::readingText() const
{
    if (m_shots.isReady())
        return QString();
    return tr("Reading the files that were in the watched folder: %L1 of %L2")
        .arg(m_shots.earlierFilesRead())
        .arg(m_shots.earlierFiles());
}

void WzTurntableSequence::takeEarlierFiles(const QList<std::pair<QString, WzFileStamp>> &files)
{
    WzShotRegistry::Files earlier;
    for (const auto &[path, stamp] : files) {
        const QString name = QFileInfo(path).fileName();
        m_shots.setLookedAt(name, stamp);
        // Only what may become a shot under another name needs its picture read.
        if (stamp.regular && (WzImageFileCheck::hasImageName(name) || isTemporaryName(name)))
            earlier.append({path, stamp});
    }
    m_shots.addEarlierFiles(earlier);
}

void WzTurntableSequence::earlierFilesKnown()
{
    if (std::exchange(m_toldReading, false))
        emit messageLog(QStringLiteral("The files that were in the watched folder before the run are known"));
    emit readingChanged();
    takeNextVersion();
}

void WzTurntableSequence::stopTakingFiles()
{
    m_watching = false;
    m_fileTimer.stop();
    dropSettledVersions();
    for (const PendingFile &file : std::as_const(m_pendingFiles)) {
        // Told once, as the file is now: it may have changed since the last look.
        const WzFileStamp now = WzFileStamp::of(file.path).value_or(file.stamp);
        tellOnce(file.path, now, QStringLiteral("Not filed: '%1': the run has finished"));
        m_shots.setLookedAt(QFileInfo(file.path).fileName(), now);
    }
    m_pendingFiles.clear();
}

void WzTurntableSequence::stopWatching()
{
    m_watching = false;
    m_fileTimer.stop();
    m_folderWatch.stop();
    m_pendingFiles.clear();
    dropSettledVersions();
}

void WzTurntableSequence::dropSettledVersions()
{
    m_settled.clear();
    // A version being taken comes back to nothing, and its copy goes.
    *m_takingCanceled = true;
    m_takingCanceled = std::make_shared<std::atomic<bool>>(false);
    ++m_takingGeneration;
    m_taking = false;
}

WzTurntableSequence::FolderIdentity WzTurntableSequence::folderIdentity(const QString &path)
{
    struct stat info = {};
    // file-gate: the capture folder the user chose in the capture settings, into which the program files the shots it
    // took
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    return std::pair<quint64, quint64>{info.st_dev, info.st_ino};
}

bool WzTurntableSequence::followFolder()
{
    const FolderIdentity identity = folderIdentity(m_watchedFolder);
    if (identity == m_folderIdentity)
        return identity.has_value();
    // Gone for now (moved away, a share unmounted), back, or another folder in its place: what
    // this run has seen stays known.
    const bool wasThere = m_folderIdentity.has_value();
    m_folderIdentity = identity;
    if (m_watching) {
        const QString what =
            !identity                                 ? QStringLiteral("went away: waiting for it")
            : !m_runFolder || identity == m_runFolder ? QStringLiteral("is there: new files in it are shots")
            : wasThere ? QStringLiteral("was replaced by another folder: new files in it are shots")
                       : QStringLiteral("is there, but it is another folder: new files in it are shots");
        emit messageLog(QStringLiteral("The watched folder '%1' %2").arg(m_watchedFolder, what));
    }
    if (!identity)
        return false;
    if (!m_runFolder)
        m_runFolder = identity;
    // The watch of a folder that was moved away follows it: the one now there is watched anew.
    m_folderWatch.watch(m_watchedFolder);
    // A file that was there before the watch began (in a stand-in folder, say) is no shot.
    QList<std::pair<QString, WzFileStamp>> earlier;
    for (const auto &[path, stamp] : folderFiles()) {
        if (stamp.changedNs < m_watchSinceNs && !m_shots.isUnchanged(QFileInfo(path).fileName(), stamp))
            earlier.append({path, stamp});
    }
    takeEarlierFiles(earlier);
    return true;
}

void WzTurntableSequence::noteNewFile(const QString &path, const WzFileStamp &stamp)
{
    // Every file is looked at once as it is; the log says what became of those that are no shot.
    const QString name = QFileInfo(path).fileName();
    if (!m_watching) {
        tellOnce(path, stamp, QStringLiteral("Not filed: '%1': the run has finished"));
        return;
    }
    if (!stamp.regular) {
        tellOnce(path, stamp, QStringLiteral("Ignored '%1': not a plain file"));
        return;
    }
    if (isTemporaryName(name)) {
        tellOnce(path, stamp, QStringLiteral("Ignored '%1': a hidden or temporary file"));
        return;
    }
    if (!WzImageFileCheck::hasImageName(name)) {
        tellOnce(path, stamp, QStringLiteral("Skipped '%1': not an image file"));
        return;
    }
    qCDebug(lcCapture) << "New File " << path;
    m_pendingFiles.append(PendingFile(path, stamp));
    followVersion(m_pendingFiles.last(), stamp);
    if (!m_fileTimer.isActive())
        m_fileTimer.start();
}

void WzTurntableSequence::tellOnce(const QString &path, const WzFileStamp &stamp, const QString &text)
{
    // A file that is written in many pieces (a temporary file, a sidecar) is told of once, not
    // at each change; another file under its name again.
    const auto told = m_toldFiles.constFind(path);
    if (told != m_toldFiles.cend() && told->first == stamp.inode && told->second == text)
        return;
    m_toldFiles.insert(path, {stamp.inode, text});
    emit messageLog(text.arg(path));
}

void WzTurntableSequence::directoryChanged(const QString &)
{
    if (m_aborted || !followFolder())
        return;
    QList<Untaken> untaken;
    const QList<std::pair<QString, WzFileStamp>> files = folderFiles(&untaken);
    for (const Untaken &file : std::as_const(untaken))
        tellOnce(file.path, file.stamp, file.text);
    for (const auto &[path, stamp] : files)
        lookAtFile(path, stamp);
}

void WzTurntableSequence::lookAtFile(const QString &path, const WzFileStamp &stamp)
{
    // A name is looked at again whenever its file is another or has changed: written anew,
    // written in place, renamed over, given another time.
    const QString name = QFileInfo(path).fileName();
    if (m_shots.isUnchanged(name, stamp))
        return;
    if (PendingFile *pending = pendingFile(path)) {
        // Another version under a name that waits: held at once, before it can go too.
        followVersion(*pending, stamp);
        return;
    }
    m_shots.setLookedAt(name, stamp);
    noteNewFile(path, stamp);
}

void WzTurntableSequence::folderFilesChanged(const QList<QByteArray> &names, bool writtenOnly)
{
    if (m_aborted || !followFolder())
        return;
    const QDir folder(m_watchedFolder);
    for (const QByteArray &name : names) {
        const QString path = folder.filePath(QFile::decodeName(name));
        if (writtenOnly && pendingFile(path))
            continue;
        if (QFile::encodeName(QFile::decodeName(name)) != name) {
            tellOnce(path, WzFileStamp(), QStringLiteral("Ignored '%1': its name is not valid UTF-8: rename it"));
            continue;
        }
        // Gone again: a file that waited is looked at with the others that wait.
        const std::optional<WzFileStamp> stamp = WzFileStamp::of(path);
        if (!stamp)
            continue;
        // file-gate: the capture folder the user chose in the capture settings, into which the program files the shots
        // it took
        if (::access(QFile::encodeName(path).constData(), R_OK) != 0) {
            tellOnce(path, *stamp, QStringLiteral("Ignored '%1': it cannot be read: ") + qt_error_string(errno));
            continue;
        }
        lookAtFile(path, *stamp);
    }
}

WzTurntableSequence::PendingFile *WzTurntableSequence::pendingFile(const QString &path)
{
    const auto found = std::find_if(m_pendingFiles.begin(), m_pendingFiles.end(),
                                    [&path](const PendingFile &file) { return file.path == path; });
    return found == m_pendingFiles.end() ? nullptr : &*found;
}

void WzTurntableSequence::removePendingFile(const QString &path)
{
    m_pendingFiles.removeIf([&path](const PendingFile &file) { return file.path == path; });
}

bool WzTurntableSequence::followVersion(PendingFile &file, const std::optional<WzFileStamp> &now)
{
    if (file.seen && now && file.seen->stamp() == *now)
        return false;
    bool toldDeleted = false;
    if (const std::shared_ptr<WzHeldVersion> before = std::exchange(file.seen, nullptr)) {
        // A version no name shows any more, its bytes as they were seen: a file written in place
        // is no version of its own, and one renamed is judged under its new name.
        const std::optional<WzFileStamp> left = WzFileStamp::ofOpenFile(before->descriptor());
        const bool whole = left && left->links == 0 && before->stamp().sameContent(*left);
        const bool handed = file.handed && *file.handed == before->stamp();
        // Deleted after its writer was last seen writing it: no whole version, as the log says.
        const bool written = !now && file.toldOpen;
        if (whole && !handed && !written) {
            m_settled.append({file.path, before, file.seenFor.elapsed(), !now});
            toldDeleted = !now;
        }
    }
    if (now && now->regular && now->size > 0 && heldVersions() < mostHeldVersions) {
        file.seen = WzHeldVersion::open(file.path, *now);
        file.seenFor.start();
    }
    return toldDeleted;
}

qsizetype WzTurntableSequence::heldVersions() const
{
    const auto seen = std::count_if(m_pendingFiles.cbegin(), m_pendingFiles.cend(),
                                    [](const PendingFile &file) { return file.seen != nullptr; });
    return m_settled.size() + seen;
}

bool WzTurntableSequence::hasSettled(PendingFile &file, const WzFileStamp &now)
{
    const bool settled = file.checked && now.size > 0 && now == file.stamp;
    file.stamp = now;
    file.checked = true;
    return settled;
}

QList<qsizetype> WzTurntableSequence::lookAtPendingFiles()
{
    QList<qsizetype> settled;
    for (qsizetype i = 0; i < m_pendingFiles.size();) {
        PendingFile &file = m_pendingFiles[i];
        const std::optional<WzFileStamp> now = WzFileStamp::of(file.path);
        const QString name = QFileInfo(file.path).fileName();
        const bool toldDeleted = followVersion(file, now);
        if (!now) {
            // Renamed or deleted by its writer before it was done: nothing to take. A version
            // held already is taken all the same.
            if (!file.handed && !toldDeleted)
                emit messageLog(QStringLiteral("Ignored '%1': it went away before it was complete").arg(file.path));
            m_pendingFiles.removeAt(i);
            continue;
        }
        if (!now->regular) {
            tellOnce(file.path, *now, QStringLiteral("Ignored '%1': not a plain file"));
            m_shots.setLookedAt(name, *now);
            m_pendingFiles.removeAt(i);
            continue;
        }
        if (!(file.handed && *file.handed == *now)
            // file-gate: the capture folder the user chose in the capture settings, into which the program files the
            // shots it took
            && WzImageFileCheck::startOf(file.path) == WzImageFileCheck::Start::NotAsImage) {
            // It will never decode, however long it is waited for.
            tellOnce(file.path, *now, QStringLiteral("Skipped '%1': not an image file"));
            m_shots.setLookedAt(name, *now);
            m_pendingFiles.removeAt(i);
            continue;
        }
        if (hasSettled(file, *now))
            settled.append(i);
        ++i;
    }
    return settled;
}

void WzTurntableSequence::slotFileTimer()
{
    if (m_aborted || !m_watching)
        return;
    // The kernel tells of the files that change; a network or FUSE mount tells no one, and is
    // looked through here. So is a folder that came back or was replaced.
    if (!m_folderWatch.tellsChanges() || folderIdentity(m_watchedFolder) != m_folderIdentity)
        directoryChanged(m_watchedFolder);
    if (!m_folderIdentity) {
        // Its files are looked at when it is back.
        m_fileTimer.start();
        return;
    }
    const QList<qsizetype> settled = lookAtPendingFiles();
    // Looking through the processes' open files costs more: only for files that look done.
    const QSet<QString> writing = settled.isEmpty() ? QSet<QString>() : filesOpenForWriting(m_watchedFolder);
    for (const qsizetype i : settled) {
        PendingFile &file = m_pendingFiles[i];
        // file-gate: the capture folder the user chose in the capture settings, into which the program files the shots
        // it took
        if (!writing.contains(QFileInfo(file.path).canonicalFilePath()))
            handOn(file);
        else if (!std::exchange(file.toldOpen, true))
            emit debugLog(QStringLiteral("Waiting for '%1': it is open for writing").arg(file.path));
        if (m_aborted)
            return;
    }
    takeNextVersion();
    if (m_watching && !m_aborted)
        m_fileTimer.start();
}

void WzTurntableSequence::handOn(PendingFile &file)
{
    if (file.handed && *file.handed == file.stamp)
        return;
    // Decoding costs: a file that did not decode completely is looked at again once it changed.
    if (file.incompleteFor.isValid() && file.stamp == file.checkedStamp) {
        // The problem names the file.
        if (file.incompleteFor.elapsed() >= m_incompleteFileTimeout)
            abortWithError(QStringLiteral("A shot did not become a whole image: %1").arg(file.problem));
        return;
    }
    if (!m_shots.isReady() && !std::exchange(file.toldWaiting, true)) {
        emit messageLog(QStringLiteral("Waiting for '%1': the files that were in the watched folder before the run "
                                       "are still being read")
                            .arg(file.path));
    }
    if (m_settled.size() >= mostHeldVersions)
        return;
    // From now on this version is there to be taken, whatever becomes of its name.
    const std::shared_ptr<WzHeldVersion> version =
        file.seen && file.seen->stamp() == file.stamp ? file.seen : WzHeldVersion::open(file.path, file.stamp);
    if (!version) {
        // Changed since the look: it stands still anew first.
        file.checked = false;
        return;
    }
    file.handed = file.stamp;
    m_settled.append({file.path, version, std::nullopt, false});
}

void WzTurntableSequence::takeNextVersion()
{
    if (m_taking || m_aborted || !m_watching || m_settled.isEmpty() || !m_shots.isReady())
        return;
    const SettledVersion next = m_settled.takeFirst();
    m_taking = true;
    // The copy waits in the capture folder for its name there; a file used where it is is only
    // checked, from a copy outside the watched folder.
    const QString folder = takesFilesInPlace() ? QDir::tempPath() : m_captureFolder;
    using Taken = WzWorkerOutcome<std::shared_ptr<WzShotCopy>>;
    QFuture<Taken> taking =
        QtConcurrent::run(m_takingPool.pool(), [next, folder, hook = m_readHook, canceled = m_takingCanceled] {
            return WzWorker::runCaught([&] {
                giveWayToTheWindow();
                return WzShotCopy::take(next.path, next.version, folder, hook, *canceled);
            });
        });
    auto *watcher = new QFutureWatcher<Taken>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation = m_takingGeneration, next] {
        watcher->deleteLater();
        if (generation != m_takingGeneration)
            return;
        m_taking = false;
        // A taking that failed costs that shot, as one that could not be read: the run goes on.
        const Taken taken = watcher->result();
        versionTaken(
            taken.failed() ? WzShotCopy::failed(next.path, next.version->stamp(), taken.failure) : *taken.value, next);
        takeNextVersion();
    });
    watcher->setFuture(taking);
}

void WzTurntableSequence::versionTaken(const std::shared_ptr<WzShotCopy> &copy, const SettledVersion &taken)
{
    const QString path = copy->source();
    const std::optional<qint64> replacedAfterMs = taken.deleted ? std::nullopt : taken.goneAfterMs;
    if (taken.deleted && copy->outcome() != WzShotCopy::Canceled) {
        // A file deleted by its writer is no shot; the log says whether it was whole.
        const bool whole = copy->outcome() == WzShotCopy::Copied && copy->check().result == WzImageFileCheck::Complete;
        emit messageLog(
            whole ? QStringLiteral("Not filed: '%1': it was deleted %2 s after it came, before it stood still")
                        .arg(path, secondsText(taken.goneAfterMs.value_or(0)))
                  : QStringLiteral("Ignored '%1': it went away before it was complete").arg(path));
        return;
    }
    PendingFile *file = pendingFile(path);
    const bool handed = file && file->handed && *file->handed == copy->stamp();
    // Whether the name still shows the version taken; otherwise what it shows now is judged in
    // its own turn.
    const bool current = handed && WzFileStamp::of(path) == copy->stamp();
    const auto tellGone = [this, file, &path, replacedAfterMs] {
        if (replacedAfterMs)
            emit messageLog(
                QStringLiteral("Not filed: '%1': another file replaced it %2 s after it came, before it was complete")
                    .arg(path, secondsText(*replacedAfterMs)));
        else if (!file)
            emit messageLog(QStringLiteral("Ignored '%1': it went away before it was complete").arg(path));
    };
    switch (copy->outcome()) {
    case WzShotCopy::Canceled:
        return;
    case WzShotCopy::ReadFailed:
        // One shot that cannot be read costs that shot, not the run: the next ones are taken.
        emit errorLog(QStringLiteral("Not filed: '%1': it could not be read: %2").arg(path, copy->reason()));
        if (current) {
            m_shots.setLookedAt(QFileInfo(path).fileName(), copy->stamp());
            removePendingFile(path);
        }
        return;
    case WzShotCopy::WriteFailed:
        abortWithError(
            QStringLiteral("Error copying file '%1' into '%2': %3").arg(path, m_captureFolder, copy->reason()));
        return;
    case WzShotCopy::Changed:
        emit debugLog(QStringLiteral("'%1' changed while it was read: it is looked at again").arg(path));
        tellGone();
        if (handed) {
            file->handed.reset();
            file->checked = false;
        }
        return;
    case WzShotCopy::Copied:
        break;
    }
    if (copy->check().result == WzImageFileCheck::TooLarge) {
        abortWithError(QStringLiteral("A shot is too large to be read: %1").arg(copy->check().problem));
        return;
    }
    if (copy->check().result != WzImageFileCheck::Complete) {
        tellGone();
        if (!current)
            return;
        // Perhaps its writer closed it and appends the rest later: it gets time to change.
        emit debugLog(QStringLiteral("Waiting for the rest of a shot: %1").arg(copy->check().problem));
        file->checkedStamp = copy->stamp();
        file->problem = copy->check().problem;
        file->incompleteFor.start();
        file->handed.reset();
        return;
    }
    judgeShot(*copy, current);
}

QString WzTurntableSequence::knownPictureText(const QString &path, const WzShotContent &content,
                                              const WzShotRegistry::Holder &holder)
{
    const QString seen =
        holder.path == path
            ? QStringLiteral("Not filed: '%1': it holds the picture it held before").arg(path)
            : QStringLiteral("Not filed: '%1': it holds the same picture as '%2'").arg(path, holder.path);
    return seen + surroundingsText(content, holder.content);
}

void WzTurntableSequence::judgeShot(WzShotCopy &copy, bool current)
{
    const QString path = copy.source();
    if (current) {
        // Its verdict stands until the name shows another file.
        m_shots.setLookedAt(QFileInfo(path).fileName(), copy.stamp());
        removePendingFile(path);
    }
    if (const std::optional<WzShotRegistry::Holder> holder = m_shots.holderOf(copy.content())) {
        emit messageLog(knownPictureText(path, copy.content(), *holder));
        return;
    }
    if (takesFilesInPlace() && WzFileStamp::of(path) != copy.stamp()) {
        // What the name holds now is judged in its own turn.
        emit messageLog(QStringLiteral("Not filed: '%1': it changed before it could be used where it is").arg(path));
        return;
    }
    if (const auto cell = m_filedInPlace.constFind(path); cell != m_filedInPlace.cend()) {
        emit errorLog(QStringLiteral("The shot of cell (%1/%2) was written over: '%3' holds another picture now")
                          .arg(cell->cell.x())
                          .arg(cell->cell.y())
                          .arg(path));
        refreshCellInPlace(path);
    }
    // Known from now on: the same picture later is no second shot.
    m_shots.addShot(copy.content(), path);
    fileShot(copy);
}

void WzTurntableSequence::refreshCellInPlace(const QString &path)
{
    const WzObjectImageSPtr image = m_filedInPlace.value(path).image.toStrongRef();
    const auto controller = m_controller.lock();
    if (!image || !controller)
        return;
    image->markThumbnailStale();
    if (const WzObjectProjectSPtr project = controller->project())
        project->emitImagesUpdated();
}

void WzTurntableSequence::fileShot(WzShotCopy &copy)
{
    const QString path = copy.source();
    if (m_aborted || m_downloadMode != DownloadFromFolder)
        return;
    if (m_downloadPosition.index() < 0) {
        emit messageLog(QStringLiteral("Not filed: '%1' came after the last cell was filled").arg(path));
        return;
    }
    const WzObjectImageSPtr image = downloadImage();
    const auto controller = m_controller.lock();
    if (!image || !controller)
        return;
    QString filed = path;
    if (!takesFilesInPlace()) {
        const QString target =
            captureTarget(m_renameFiles ? patternName(image) : QFileInfo(path).fileName(), m_renameFiles, image);
        if (target.isEmpty())
            return;
        const bool move = m_folderMode == MoveToCaptureFolder;
        QString reason;
        if (!fileIntoPlace(copy, target, move, reason)) {
            // The cell keeps its file rather than naming one that is not there.
            const QString error = move ? QStringLiteral("Error moving file '%1' to '%2'")
                                       : QStringLiteral("Error copying file '%1' to '%2'");
            abortWithError(reason.isEmpty() ? error.arg(path, target)
                                            : (error + QStringLiteral(": %3")).arg(path, target, reason));
            return;
        }
        m_writtenFiles.insert(target);
        // A pattern that names the watched folder must not make its copy a shot of its own.
        if (QFileInfo(target).absolutePath() == QFileInfo(path).absolutePath()) {
            if (const std::optional<WzFileStamp> placed = WzFileStamp::of(target))
                m_shots.setLookedAt(QFileInfo(target).fileName(), *placed);
        }
        filed = target;
    } else {
        m_filedInPlace.insert(path, CellInPlace{downloadCell(), image});
    }
    emit messageLog(filed == path
                        ? QStringLiteral("Filed (%1/%2) '%3'").arg(downloadCell().x()).arg(downloadCell().y()).arg(path)
                        : QStringLiteral("Filed (%1/%2) '%3' as '%4'")
                              .arg(downloadCell().x())
                              .arg(downloadCell().y())
                              .arg(path, filed));
    // Shot into the folders the user gave the capture: the project publishes it wherever it
    // lies, also after the program has started again.
    if (const WzObjectProjectSPtr project = controller->project())
        project->choices().remember(QFileInfo(filed).absolutePath());
    // The command also has the cell's thumbnail made anew.
    controller->slotReplaceInputImage(image, filed);
    emit imageFiled(image->column(), image->row(), image->state());
    if (!m_singleShot) {
        advanceDownload();
        emitCurrentImage();
    }
    if (const WzObjectProjectSPtr project = controller->project())
        project->emitImagesUpdated();
    if (m_quickShootActive)
        emit stateChanged(m_state);
    else if (m_state == DownloadImage && !m_interleaved && !turnDone())
        setState(CapturePause);
    else if (folderRunFilled())
        // More files than shots: every cell is filled, wherever the table stands.
        setState(Finished);
}

bool WzTurntableSequence::fileIntoPlace(WzShotCopy &copy, const QString &target, bool move, QString &reason) const
{
    if (!copy.place(target, m_renameFiles && m_replaceExisting, reason)) {
        // file-gate: the capture folder the user chose in the capture settings, into which the program files the shots
        // it took
        if (reason.isEmpty() && QFileInfo::exists(target))
            reason = QStringLiteral("a file of that name came in meanwhile");
        // file-gate: the capture folder the user chose in the capture settings, into which the program files the shots
        // it took
        else if (reason.isEmpty() && !QFileInfo(QFileInfo(target).absolutePath()).isWritable())
            reason = QStringLiteral("the capture folder cannot be written to");
        return false;
    }
    // Only the version that was copied goes: another that took its name meanwhile is a file of
    // its own.
    return !move || WzFileStamp::of(copy.source()) != copy.stamp()
           || removeVersion(copy.source(), copy.stamp(), reason);
}

bool WzTurntableSequence::takesFilesInPlace() const
{
    if (m_folderMode == UseInPlace)
        return true;
    // Copying a file into the folder it is in would only give it a second name.
    // file-gate: the capture folder the user chose in the capture settings, into which the program files the shots it
    // took
    const QString watched = QFileInfo(m_watchedFolder).canonicalFilePath();
    // file-gate: the capture folder the user chose in the capture settings, into which the program files the shots it
    // took
    return !watched.isEmpty() && watched == QFileInfo(m_captureFolder).canonicalFilePath();
}

#include "capture/turntable/wznewfile.h"

#include "base/wzsavefile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The file-creation mask assumed when the system does not tell this process's own.
constexpr uint defaultUmask = 022;

// The new file's bytes before it takes its name. Unbuffered, every write reaches the system and is
// finished or fails with the system's reason (a full disk): a buffer flushed at the end would
// lose the reason of a write that stops short.
class NewFileDraft : public WzCompleteWrites<QTemporaryFile>
{
public:
    using WzCompleteWrites::WzCompleteWrites;
    bool open() { return QTemporaryFile::open(QIODevice::ReadWrite | QIODevice::Unbuffered); }
};

} // namespace

QFileDevice::Permissions newFilePermissions()
{
    // file-gate: the kernel's account of this program (/proc, /sys), no document names it
    QFile status(QStringLiteral("/proc/self/status"));
    uint umask = defaultUmask;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:"))
                umask = line.mid(6).trimmed().toUInt(nullptr, 8);
        }
    }
    const uint mode = 0666 & ~umask;
    QFileDevice::Permissions permissions;
    const std::pair<uint, QFileDevice::Permission> bits[] = {
        {0400, QFileDevice::ReadOwner},  {0200, QFileDevice::WriteOwner}, {0040, QFileDevice::ReadGroup},
        {0020, QFileDevice::WriteGroup}, {0004, QFileDevice::ReadOther},  {0002, QFileDevice::WriteOther}};
    for (const auto &[bit, permission] : bits) {
        if (mode & bit)
            permissions |= permission;
    }
    return permissions;
}

bool renameWithoutReplacing(const QString &source, const QString &target)
{
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(target);
    // file-gate: the capture folder the user chose in the capture settings, into which the program files the shots it
    // took
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without that kind of rename: the check comes as close to it as it can.
    // file-gate: the capture folder the user chose in the capture settings, into which the program files the shots it
    // took
    // file-gate: the capture folder the user chose in the capture settings, into which the program files the shots it
    // took
    return !QFileInfo::exists(target) && ::rename(from.constData(), to.constData()) == 0;
}

bool writeNewFile(const QString &target, const std::function<bool(QFileDevice &)> &fill)
{
    // file-gate: the capture folder the user chose in the capture settings, into which the program files the shots it
    // took
    NewFileDraft out(QFileInfo(target).absolutePath() + QStringLiteral("/.capture-XXXXXX"));
    if (!out.open() || !fill(out) || ::fsync(out.handle()) != 0 || !out.setPermissions(newFilePermissions())
        || !renameWithoutReplacing(out.fileName(), target))
        return false;
    out.setAutoRemove(false);
    return true;
}

#include "capture/turntable/wzfolderwatch.h"

#include <QFile>
#include <QSocketNotifier>

#include <array>
#include <cerrno>

#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

constexpr uint32_t FileEvents = IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO
                                | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// File systems whose files change on other machines or in another process's hands, of which
// inotify hears nothing.
bool isLocal(const QString &folder)
{
    struct statfs system = {};
    // file-gate: the capture folder the user chose in the capture settings, into which the program files the shots it
    // took
    if (::statfs(QFile::encodeName(folder).constData(), &system) != 0)
        return false;
    constexpr std::array<long, 9> remote{NFS_SUPER_MAGIC,
                                         SMB_SUPER_MAGIC,
                                         long(0xff534d42) /* CIFS */,
                                         long(0xfe534d42) /* SMB2 */,
                                         long(0x65735546) /* FUSE */,
                                         V9FS_MAGIC,
                                         AFS_SUPER_MAGIC,
                                         CODA_SUPER_MAGIC,
                                         long(0x00c36400) /* Ceph */};
    for (const long type : remote) {
        if (long(system.f_type) == type)
            return false;
    }
    return true;
}

} // namespace

WzFolderWatch::WzFolderWatch(QObject *parent)
    : QObject(parent)
    , m_descriptor(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    if (m_descriptor < 0)
        return;
    m_notifier = new QSocketNotifier(m_descriptor, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &WzFolderWatch::readEvents);
}

WzFolderWatch::~WzFolderWatch()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

bool WzFolderWatch::watch(const QString &folder)
{
    stop();
    if (m_descriptor < 0)
        return false;
    // file-gate: the capture folder the user chose in the capture settings, into which the program files the shots it
    // took
    m_watch = ::inotify_add_watch(m_descriptor, QFile::encodeName(folder).constData(), FileEvents);
    m_local = m_watch >= 0 && isLocal(folder);
    return m_watch >= 0;
}

void WzFolderWatch::stop()
{
    if (m_watch >= 0)
        ::inotify_rm_watch(m_descriptor, m_watch);
    m_watch = -1;
    m_local = false;
}

void WzFolderWatch::readEvents()
{
    QList<QByteArray> names;
    QList<QByteArray> written;
    bool lostTrack = false;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(m_descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            // Events of a watch given up before come on: they are of no folder watched now.
            if (event->mask & IN_Q_OVERFLOW) {
                lostTrack = true;
                continue;
            }
            if (event->wd != m_watch)
                continue;
            if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
                lostTrack = true;
                continue;
            }
            if (event->len == 0)
                continue;
            const QByteArray name(event->name);
            QList<QByteArray> &list = event->mask & (IN_MODIFY | IN_CLOSE_WRITE) ? written : names;
            if (!list.contains(name))
                list.append(name);
        }
    }
    written.removeIf([&names](const QByteArray &name) { return names.contains(name); });
    if (!names.isEmpty())
        emit filesChanged(names);
    if (!written.isEmpty())
        emit filesWritten(written);
    if (lostTrack)
        emit lost();
}

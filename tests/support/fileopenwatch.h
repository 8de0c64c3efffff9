#pragma once

// Whether anything opened (or, asked so, read or wrote) a file while the watch lived, as the kernel
// tells (inotify): a test sees that a file a received document names was never read, not only that
// nothing showed it. A watch follows the file, under each of its names.
#include <QFile>
#include <QString>

#include <cerrno>

#include <sys/inotify.h>
#include <unistd.h>

class FileOpenWatch
{
public:
    explicit FileOpenWatch(const QString &path, uint32_t events = IN_OPEN)
        : m_descriptor(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_descriptor >= 0)
            m_watch = ::inotify_add_watch(m_descriptor, QFile::encodeName(path).constData(), events);
    }
    ~FileOpenWatch()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    FileOpenWatch(const FileOpenWatch &) = delete;
    FileOpenWatch &operator=(const FileOpenWatch &) = delete;

    bool isWatching() const { return m_watch >= 0; }
    // Whether the file was opened (or what the watch was asked for happened) since it began; for
    // a folder, the folder or a file in it.
    bool opened()
    {
        readEvents();
        return m_opened;
    }
    // For a folder: whether the folder itself was opened (listed), whatever was done to its files.
    bool itselfOpened()
    {
        readEvents();
        return m_itselfOpened;
    }

private:
    void readEvents()
    {
        alignas(inotify_event) char events[4096];
        for (;;) {
            const ssize_t got = ::read(m_descriptor, events, sizeof events);
            if (got <= 0 && errno != EINTR)
                return;
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(events + at);
                m_opened = true;
                // An event of a file in a folder names the file; one of the folder itself, none.
                if (event->len == 0)
                    m_itselfOpened = true;
                at += ssize_t(sizeof(inotify_event)) + event->len;
            }
        }
    }

    int m_descriptor = -1;
    int m_watch = -1;
    bool m_opened = false;
    bool m_itselfOpened = false;
};

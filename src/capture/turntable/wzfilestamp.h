#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A file of a watched folder as the system describes it, without reading it: a name that still
// shows the same stamp holds the same, unchanged file. A file written anew, written in place,
// renamed over the name or given another time shows another stamp. The device is left out, so
// that a share mounted again with the same files is the same.
struct WzFileStamp
{
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    // The status change time: set by every write, rename and change of the times, never by hand.
    qint64 changedNs = 0;
    // A plain file; a FIFO, a socket or a device is never opened.
    bool regular = false;
    // The names it has; none once it was deleted or another file was renamed over its last.
    quint64 links = 0;

    bool operator==(const WzFileStamp &) const = default;
    // Whether the two stamps show the same bytes: the same file, not written since. A rename or
    // a change of rights changes only the status time.
    bool sameContent(const WzFileStamp &other) const
    {
        return inode == other.inode && size == other.size && modifiedNs == other.modifiedNs && regular == other.regular;
    }
    // Whether later, the stamp of a file held open since this one was taken, shows the same
    // bytes: nothing has changed it, or only its last name has gone (which changes its status
    // time). A write that keeps the size and puts the old time back still shows.
    bool sameVersion(const WzFileStamp &later) const
    {
        return *this == later || (later.links == 0 && sameContent(later));
    }

    // The file at path (the target of a link); none when there is none.
    static std::optional<WzFileStamp> of(const QString &path);
    // The file open as descriptor.
    static std::optional<WzFileStamp> ofOpenFile(int descriptor);
    // The clock the system stamps files with, now: a file changed from now on has a changedNs
    // that is not smaller.
    static qint64 clockNs();
};

#pragma once

#include "base/wzreaderkinds.h"
#include "capture/turntable/wzfilestamp.h"
#include "image/formats/wzimagefilecheck.h"
#include "image/formats/wzpicturedigest.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// What one version of a file held: a digest of all its bytes and the digests of its picture.
struct WzShotContent
{
    QByteArray bytes;
    WzPictureDigest picture;

    // What a shot is known by: its picture, or all its bytes when the structure of its format is
    // not understood.
    QByteArray key() const;
};

// A version of a file of a watched folder, held open from the moment it stood still: its bytes
// stay readable whatever becomes of its name (renamed over, deleted).
class WzHeldVersion
{
public:
    // None when the name no longer shows the file of stamp.
    static std::shared_ptr<WzHeldVersion> open(const QString &path, const WzFileStamp &stamp);
    ~WzHeldVersion();
    WzHeldVersion(const WzHeldVersion &) = delete;
    WzHeldVersion &operator=(const WzHeldVersion &) = delete;

    int descriptor() const { return m_descriptor; }
    const WzFileStamp &stamp() const { return m_stamp; }

private:
    WzHeldVersion(int descriptor, const WzFileStamp &stamp);

    int m_descriptor;
    WzFileStamp m_stamp;
};

// Lets the calling thread (one that reads shots) give way to the window's whenever both want a
// processor; done once per thread.
void giveWayToTheWindow();

// Reads a file from before a run through one descriptor: what it holds, provided it is the
// file of stamp from before the first byte was read until after the last; none otherwise, and
// none once canceled or past the deadline, which it looks at between pieces of the file.
std::optional<WzShotContent>
readShotContent(const QString &path, const WzFileStamp &stamp, const std::atomic<bool> &canceled,
                const QDeadlineTimer &deadline = QDeadlineTimer(ShotContentJob.maxMilliseconds));

// A held version of a file of a watched folder, read once into a hidden copy of our own,
// digested while it is copied, and checked (decoded, its picture digested) from that copy. The
// copy is that version exactly when nothing changed the file from before its first byte was read
// until after its last. The copy is put in place by name, or removed with this object.
class WzShotCopy
{
public:
    enum Outcome {
        Copied,
        // The file changed while it was read: what its name shows now is another version.
        Changed,
        // The system's reason is in reason.
        ReadFailed,
        WriteFailed,
        Canceled,
    };
    // Called with the watched file's path once its bytes are read, before it is known whether
    // they were one version: the tests change the file there.
    using ReadHook = std::function<void(const QString &path)>;

    // Copies the held version of path into a hidden file of folder whose name ends as path's.
    // A version whose taking failed on its worker (memory that could not be had): read failed,
    // for the reason given.
    static std::shared_ptr<WzShotCopy> failed(const QString &path, const WzFileStamp &stamp, const QString &reason);
    static std::shared_ptr<WzShotCopy> take(const QString &path, const std::shared_ptr<WzHeldVersion> &version,
                                            const QString &folder, const ReadHook &afterRead,
                                            const std::atomic<bool> &canceled);
    ~WzShotCopy();
    WzShotCopy(const WzShotCopy &) = delete;
    WzShotCopy &operator=(const WzShotCopy &) = delete;

    Outcome outcome() const { return m_outcome; }
    QString source() const { return m_source; }
    // The version that was read.
    const WzFileStamp &stamp() const { return m_stamp; }
    QString reason() const { return m_reason; }
    const WzShotContent &content() const { return m_content; }
    // How the copy decodes; its problem names the watched file.
    const WzImageFileCheck &check() const { return m_check; }

    // Gives the copy the name target: only a name that is free, unless replace. False with the
    // system's reason, when it gives one, in reason.
    bool place(const QString &target, bool replace, QString &reason);

private:
    WzShotCopy(const QString &source, const WzFileStamp &stamp);
    void copy(int descriptor, const QString &folder, const ReadHook &afterRead, const std::atomic<bool> &canceled);
    void checkCopy(const std::atomic<bool> &canceled);

    Outcome m_outcome = Canceled;
    QString m_source;
    WzFileStamp m_stamp;
    QString m_reason;
    QString m_copyPath;
    WzShotContent m_content;
    WzImageFileCheck m_check;
};

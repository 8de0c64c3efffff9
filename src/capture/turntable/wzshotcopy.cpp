#include "capture/turntable/wzshotcopy.h"

#include "base/wzboundedreader.h"
#include "base/wzdigest.h"
#include "base/wzreaderkinds.h"
#include "base/wzsavefile.h"
#include "capture/turntable/wznewfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Shots are read and copied in pieces of this size.
constexpr qint64 shotChunkBytes = 1 << 20;
// How much nicer than the program a thread that reads shots runs.
constexpr int readerNiceness = 10;

// The copy of a shot. Unbuffered, so that every write is finished or fails with the system's
// reason (a full disk).
class ShotDraft : public WzCompleteWrites<QTemporaryFile>
{
public:
    using WzCompleteWrites::WzCompleteWrites;
    bool open() { return QTemporaryFile::open(QIODevice::ReadWrite | QIODevice::Unbuffered); }
};

// Closes a descriptor however the reading ends.
struct ClosedAtEnd
{
    int descriptor;
    ~ClosedAtEnd() { ::close(descriptor); }
};

// Opens a file for reading without blocking: a FIFO put under the name must not hold the reader.
int openForReading(const QString &path)
{
    // file-gate: the capture folder the user chose in the capture settings, into which the program files the shots it
    // took
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

// Reads at offset through the descriptor, whatever else reads it; -1 with errno on failure.
qint64 readAt(int descriptor, char *data, qint64 size, qint64 offset)
{
    for (;;) {
        const ssize_t count = ::pread(descriptor, data, size_t(size), off_t(offset));
        if (count >= 0 || errno != EINTR)
            return qint64(count);
    }
}

// The digest of all bytes of the open file; empty when it cannot be read, the reading was
// canceled or its time is up.
QByteArray digestOfBytes(int descriptor, const std::atomic<bool> &canceled, const QDeadlineTimer &deadline)
{
    WzDigest::Stream digest;
    return digest.addDescriptor(descriptor, &canceled, &deadline) ? digest.result() : QByteArray();
}

// A picture whose parts take longer than its time to read is known by all its bytes instead.
WzPictureDigest pictureOf(QFile &file, const std::atomic<bool> &canceled, const QDeadlineTimer &deadline)
{
    WzReadBounds bounds;
    bounds.deadline = deadline;
    bounds.canceled = &canceled;
    return WzPictureDigest::of(file, bounds);
}

WzPictureDigest pictureOf(int descriptor, const std::atomic<bool> &canceled, const QDeadlineTimer &deadline)
{
    QFile file;
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return {};
    return pictureOf(file, canceled, deadline);
}

} // namespace

void giveWayToTheWindow()
{
    // A thread's own niceness (Linux): it still runs on a busy machine, only after the window.
    static thread_local const bool lowered = [] {
        errno = 0;
        const int now = ::getpriority(PRIO_PROCESS, 0);
        return errno == 0 && ::setpriority(PRIO_PROCESS, id_t(::gettid()), now + readerNiceness) == 0;
    }();
    Q_UNUSED(lowered);
}

QByteArray WzShotContent::key() const
{
    return picture.picture.isEmpty() ? QByteArray("bytes:") + bytes : QByteArray("picture:") + picture.picture;
}

WzHeldVersion::WzHeldVersion(int descriptor, const WzFileStamp &stamp)
    : m_descriptor(descriptor)
    , m_stamp(stamp)
{
}

WzHeldVersion::~WzHeldVersion()
{
    ::close(m_descriptor);
}

std::shared_ptr<WzHeldVersion> WzHeldVersion::open(const QString &path, const WzFileStamp &stamp)
{
    const int descriptor = openForReading(path);
    if (descriptor < 0)
        return nullptr;
    const std::shared_ptr<WzHeldVersion> version(new WzHeldVersion(descriptor, stamp));
    const std::optional<WzFileStamp> opened = WzFileStamp::ofOpenFile(descriptor);
    return opened && *opened == stamp ? version : nullptr;
}

std::optional<WzShotContent> readShotContent(const QString &path, const WzFileStamp &stamp,
                                             const std::atomic<bool> &canceled, const QDeadlineTimer &deadline)
{
    if (!stamp.regular)
        return std::nullopt;
    const int descriptor = openForReading(path);
    if (descriptor < 0)
        return std::nullopt;
    const ClosedAtEnd closing{descriptor};
    const std::optional<WzFileStamp> before = WzFileStamp::ofOpenFile(descriptor);
    if (!before || !before->sameContent(stamp))
        return std::nullopt;
    WzShotContent content;
    content.picture = pictureOf(descriptor, canceled, deadline);
    // Where the picture does not tell the bytes around it apart, all bytes tell what it holds,
    // within the same time.
    if (content.picture.tags.isEmpty()) {
        content.bytes = digestOfBytes(descriptor, canceled, deadline);
        if (content.bytes.isEmpty())
            return std::nullopt;
    }
    // Written while it was read: what was read is of no one version.
    const std::optional<WzFileStamp> after = WzFileStamp::ofOpenFile(descriptor);
    if (!after || !after->sameContent(stamp))
        return std::nullopt;
    return content;
}

WzShotCopy::WzShotCopy(const QString &source, const WzFileStamp &stamp)
    : m_source(source)
    , m_stamp(stamp)
{
}

WzShotCopy::~WzShotCopy()
{
    if (!m_copyPath.isEmpty())
        // file-gate: the capture folder the user chose in the capture settings, into which the program files the shots
        // it took
        QFile::remove(m_copyPath);
}

std::shared_ptr<WzShotCopy> WzShotCopy::failed(const QString &path, const WzFileStamp &stamp, const QString &reason)
{
    const std::shared_ptr<WzShotCopy> shot(new WzShotCopy(path, stamp));
    shot->m_outcome = ReadFailed;
    shot->m_reason = reason;
    return shot;
}

std::shared_ptr<WzShotCopy> WzShotCopy::take(const QString &path, const std::shared_ptr<WzHeldVersion> &version,
                                             const QString &folder, const ReadHook &afterRead,
                                             const std::atomic<bool> &canceled)
{
    const std::shared_ptr<WzShotCopy> shot(new WzShotCopy(path, version->stamp()));
    shot->copy(version->descriptor(), folder, afterRead, canceled);
    if (shot->m_outcome == Copied)
        shot->checkCopy(canceled);
    return shot;
}

void WzShotCopy::copy(int descriptor, const QString &folder, const ReadHook &afterRead,
                      const std::atomic<bool> &canceled)
{
    const QString suffix = QFileInfo(m_source).suffix();
    // file-gate: the capture folder the user chose in the capture settings, into which the program files the
    // shots it took
    ShotDraft out(
        QDir(folder).filePath(QStringLiteral(".capture-XXXXXX") + (suffix.isEmpty() ? QString() : u'.' + suffix)));
    if (!out.open()) {
        m_outcome = WriteFailed;
        m_reason = out.errorString();
        return;
    }
    WzDigest::Stream bytes;
    QByteArray chunk(shotChunkBytes, Qt::Uninitialized);
    for (qint64 offset = 0;;) {
        if (canceled) {
            m_outcome = Canceled;
            return;
        }
        const qint64 count = readAt(descriptor, chunk.data(), shotChunkBytes, offset);
        if (count < 0) {
            m_outcome = ReadFailed;
            m_reason = qt_error_string(errno);
            return;
        }
        if (count == 0)
            break;
        bytes.add(QByteArrayView(chunk.constData(), count));
        if (out.write(chunk.constData(), count) != count) {
            m_outcome = WriteFailed;
            m_reason = out.writeError().isEmpty() ? out.errorString() : out.writeError();
            return;
        }
        offset += count;
    }
    if (afterRead)
        afterRead(m_source);
    const std::optional<WzFileStamp> after = WzFileStamp::ofOpenFile(descriptor);
    if (!after || !m_stamp.sameVersion(*after)) {
        m_outcome = Changed;
        return;
    }
    // On the disk before it takes a name.
    if (::fsync(out.handle()) != 0) {
        m_outcome = WriteFailed;
        m_reason = qt_error_string(errno);
        return;
    }
    out.setAutoRemove(false);
    m_copyPath = out.fileName();
    m_content.bytes = bytes.result();
    m_outcome = Copied;
}

void WzShotCopy::checkCopy(const std::atomic<bool> &canceled)
{
    m_check = WzImageFileCheck::ofCopy(m_copyPath, m_source);
    if (m_check.result != WzImageFileCheck::Complete)
        return;
    // file-gate: the capture folder the user chose in the capture settings, into which the program files the shots it
    // took
    QFile file(m_copyPath);
    if (file.open(QIODevice::ReadOnly))
        m_content.picture = pictureOf(file, canceled, QDeadlineTimer(ShotContentJob.maxMilliseconds));
}

bool WzShotCopy::place(const QString &target, bool replace, QString &reason)
{
    // file-gate: the capture folder the user chose in the capture settings, into which the program files the shots it
    // took
    QFile copy(m_copyPath);
    if (m_copyPath.isEmpty() || !copy.setPermissions(newFilePermissions())) {
        reason = copy.errorString();
        return false;
    }
    const bool placed =
        // file-gate: the capture folder the user chose in the capture settings, into which the program files the shots
        // it took
        replace ? ::rename(QFile::encodeName(m_copyPath).constData(), QFile::encodeName(target).constData()) == 0
                : renameWithoutReplacing(m_copyPath, target);
    if (!placed) {
        reason = replace ? qt_error_string(errno) : QString();
        return false;
    }
    m_copyPath.clear();
    return true;
}

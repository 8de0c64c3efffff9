#include "base/wzfilegate.h"

#include "base/wzoutputrecords.h"
#include "base/wzsystemutils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <utility>

#include <cerrno>
#include <climits>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

QString gateText(const char *text)
{
    return QCoreApplication::translate("WzFileGate", text);
}

// A lookup that a rename elsewhere disturbed (EAGAIN) is tried again this often.
constexpr int maxLookupAttempts = 16;

// Opens relative beneath the folder of the descriptor as the kernel confines it: "..", absolute
// paths and links that would leave the folder fail with EXDEV.
int openBeneath(int folder, const QString &relative, int flags)
{
    open_how how{};
    // A lookup alone (O_PATH) takes no other flags.
    how.flags = quint64(flags | O_CLOEXEC | ((flags & O_PATH) != 0 ? 0 : O_NOCTTY));
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    const QByteArray name = relative.isEmpty() ? QByteArray(".") : QFile::encodeName(relative);
    for (int attempt = 1;; ++attempt) {
        const long descriptor = ::syscall(SYS_openat2, folder, name.constData(), &how, sizeof how);
        if (descriptor >= 0)
            return int(descriptor);
        if ((errno != EINTR && errno != EAGAIN) || attempt == maxLookupAttempts)
            return -1;
    }
}

// Where an open descriptor leads, as the kernel knows it; empty when it cannot say.
QString descriptorPath(int descriptor)
{
    char buffer[PATH_MAX + 1];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(descriptor);
    const ssize_t length = ::readlink(link.constData(), buffer, sizeof buffer);
    if (length <= 0 || length >= ssize_t(sizeof buffer))
        return {};
    return QFile::decodeName(QByteArray(buffer, length));
}

// The part of path below folder (empty for folder itself), or nothing when path does not lie
// there. Both absolute, without "." parts.
std::optional<QString> relativeBelow(const QString &path, const QString &folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return std::nullopt;
    if (path == folder)
        return QString();
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    if (!path.startsWith(prefix))
        return std::nullopt;
    return path.mid(prefix.size());
}

QStringList namesOf(const QString &relative)
{
    return relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

bool hasHiddenName(const QString &relative)
{
    for (const QString &name : namesOf(relative)) {
        if (name.startsWith(QLatin1Char('.')) && name != QLatin1String(".."))
            return true;
    }
    return false;
}

// Whether the names, read as written, climb above where they start.
bool climbsOut(const QString &relative)
{
    int depth = 0;
    for (const QString &name : namesOf(relative)) {
        depth += name == QLatin1String("..") ? -1 : 1;
        if (depth < 0)
            return true;
    }
    return false;
}

// An absolute path as written: made absolute against base, "." parts and doubled slashes left
// out, ".." kept (what it means depends on the links on the way).
QString absoluteAsWritten(const QString &path, const QString &base)
{
    const QString absolute = QDir::isAbsolutePath(path) ? path : base + QLatin1Char('/') + path;
    QStringList kept;
    for (const QString &name : namesOf(absolute)) {
        if (name != QLatin1String("."))
            kept << name;
    }
    return QLatin1Char('/') + kept.join(QLatin1Char('/'));
}

// The name as a system that folds characters into their plain look-alikes reads it (Unicode's
// compatibility forms, as "／" is "/", and the slashes and colons a best-fit code page maps).
QString foldedLikeSeparators(const QString &name)
{
    QString folded = name.normalized(QString::NormalizationForm_KC);
    for (QChar &c : folded) {
        switch (c.unicode()) {
        case 0x2215: // division slash
        case 0x2044: // fraction slash
        case 0x29F8: // big solidus
            c = QLatin1Char('/');
            break;
        case 0x2216: // set minus
        case 0x29F9: // big reverse solidus
        case 0x00A5: // yen sign, the backslash of Japanese code pages (and the fullwidth one)
        case 0x20A9: // won sign, the backslash of Korean code pages (and the fullwidth one)
            c = QLatin1Char('\\');
            break;
        case 0x2236: // ratio
        case 0xA789: // modifier letter colon
            c = QLatin1Char(':');
            break;
        default:
            break;
        }
    }
    return folded;
}

// Whether Windows would write a name as another file or a device: a trailing dot or space it
// drops, or a device's name (CON, NUL, COM1 ...), with any suffix; name as folded above.
bool isNameWindowsReadsOtherwise(const QString &name)
{
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    if (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        return true;
    static const QRegularExpression device(
        QStringLiteral("^(CON|PRN|AUX|NUL|CONIN\\$|CONOUT\\$|COM[0-9]|LPT[0-9]) *(\\..*)?$"),
        QRegularExpression::CaseInsensitiveOption);
    return device.match(name).hasMatch();
}

// The names of the file and folders an output writes: those of name below folder (all of them
// for a name alone or relative to it).
QStringList writtenNames(const QString &name, const QString &folder)
{
    if (QDir::isRelativePath(name) || folder.isEmpty())
        return namesOf(name);
    return namesOf(relativeBelow(QDir::cleanPath(name), QDir::cleanPath(folder)).value_or(QString()));
}

// Which refusal says most about a path that no way led to: the one of the way that got furthest.
int weight(WzGatedFile::Refusal refusal)
{
    switch (refusal) {
    case WzGatedFile::Refusal::None:
        return 5;
    case WzGatedFile::Refusal::NotRegular:
        return 4;
    case WzGatedFile::Refusal::Hidden:
        return 3;
    case WzGatedFile::Refusal::Missing:
        return 2;
    case WzGatedFile::Refusal::Failed:
        return 1;
    case WzGatedFile::Refusal::Outside:
        break;
    }
    return 0;
}

// A descriptor closed when it goes out of scope.
struct Descriptor
{
    int value = -1;
    explicit Descriptor(int descriptor)
        : value(descriptor)
    {
    }
    ~Descriptor()
    {
        if (value >= 0)
            ::close(value);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
};

// How many names of a records' folder are looked through for a file's other name: far more
// than the files one run replaces.
constexpr long maxKeptNames = 1 << 20;

// Whether the folder of the descriptor holds a name of the file.
bool holdsNameOf(int folder, const struct stat &file)
{
    struct stat own
    {
    };
    if (::fstat(folder, &own) != 0 || own.st_dev != file.st_dev)
        return false;
    const int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    DIR *names = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (!names) {
        if (copy >= 0)
            ::close(copy);
        return false;
    }
    bool found = false;
    long read = 0;
    while (const dirent *entry = ::readdir(names)) {
        if (++read > maxKeptNames)
            break;
        if (entry->d_ino != file.st_ino)
            continue;
        struct stat named
        {
        };
        if (::fstatat(::dirfd(names), entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(named.st_mode)
            && named.st_dev == file.st_dev && named.st_ino == file.st_ino) {
            found = true;
            break;
        }
    }
    ::closedir(names);
    return found;
}

// Whether the one other name of the file (relative beneath root) is the copy that the journal of
// a run into one of its folders keeps while the run replaces it (WzWriteJournal): the old content
// of a file keeps a second name in the output's records' folder until the run is done. Its names
// then both lie beneath root, and none elsewhere.
bool otherNameIsKeptCopy(int root, const QString &relative, int descriptor)
{
    struct stat file
    {
    };
    if (::fstat(descriptor, &file) != 0 || !S_ISREG(file.st_mode) || file.st_nlink != 2)
        return false;
    QStringList folders = namesOf(relative);
    if (folders.isEmpty())
        return false;
    folders.removeLast();
    for (;;) {
        const QString records = (folders + QStringList{QLatin1String(outputRecordFolderName)}).join(QLatin1Char('/'));
        const Descriptor folder(openBeneath(root, records, O_RDONLY | O_DIRECTORY | O_NONBLOCK));
        if (folder.value >= 0 && holdsNameOf(folder.value, file))
            return true;
        if (folders.isEmpty())
            return false;
        folders.removeLast();
    }
}

} // namespace

WzGatedFile::WzGatedFile(WzGatedFile &&other) noexcept
{
    *this = std::move(other);
}

WzGatedFile &WzGatedFile::operator=(WzGatedFile &&other) noexcept
{
    if (this == &other)
        return *this;
    close();
    m_descriptor = std::exchange(other.m_descriptor, -1);
    m_resource = std::exchange(other.m_resource, false);
    m_refusal = other.m_refusal;
    m_error = other.m_error;
    m_folder = other.m_folder;
    m_otherNames = other.m_otherNames;
    m_size = other.m_size;
    m_modifiedMs = other.m_modifiedMs;
    m_path = std::move(other.m_path);
    m_resolved = std::move(other.m_resolved);
    return *this;
}

WzGatedFile::~WzGatedFile()
{
    close();
}

void WzGatedFile::close()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
    m_resource = false;
}

QString WzGatedFile::reason() const
{
    switch (m_refusal) {
    case Refusal::None:
        return {};
    case Refusal::Outside:
        if (m_otherNames)
            return gateText("it has more than one name (a hard link), so it may be a file from outside the folders "
                            "it may be taken from, and you did not choose it");
        return gateText("it lies outside the folders it may be taken from, and you did not choose it");
    case Refusal::Hidden:
        return gateText("it is hidden or lies in a hidden folder");
    case Refusal::NotRegular:
        return gateText("it is not a regular file or folder of the kind asked for (a pipe, a device or a socket "
                        "is never read)");
    case Refusal::Missing:
        return gateText("it does not exist");
    case Refusal::Failed:
        break;
    }
    return QString::fromLocal8Bit(std::strerror(m_error != 0 ? m_error : EIO));
}

std::unique_ptr<QFile> WzGatedFile::takeDevice()
{
    if (!isOpen())
        return nullptr;
    if (m_resource) {
        auto resource = std::make_unique<QFile>(m_path);
        m_resource = false;
        return resource->open(QIODevice::ReadOnly) ? std::move(resource) : nullptr;
    }
    auto device = std::make_unique<QFile>();
    if (!device->open(m_descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return nullptr;
    m_descriptor = -1;
    return device;
}

QByteArray WzGatedFile::read(qint64 maxBytes, bool *complete)
{
    if (complete)
        *complete = false;
    if (!isOpen() || m_folder)
        return {};
    if (m_resource) {
        QFile resource(m_path);
        if (!resource.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = resource.read(maxBytes < 0 ? resource.size() : maxBytes);
        if (complete)
            *complete = resource.atEnd();
        return bytes;
    }
    QByteArray bytes;
    char buffer[1 << 16];
    off_t offset = 0;
    for (;;) {
        const ssize_t got = ::pread(m_descriptor, buffer, sizeof buffer, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            m_error = errno;
            return {};
        }
        if (got == 0)
            break;
        if (maxBytes >= 0 && bytes.size() + got > maxBytes) {
            bytes.append(buffer, qsizetype(maxBytes - bytes.size()));
            return bytes;
        }
        bytes.append(buffer, qsizetype(got));
        offset += got;
    }
    if (complete)
        *complete = true;
    return bytes;
}

QStringList WzGatedFile::entryNames() const
{
    if (!isOpen() || !m_folder)
        return {};
    const int copy = ::fcntl(m_descriptor, F_DUPFD_CLOEXEC, 0);
    DIR *folder = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (!folder) {
        if (copy >= 0)
            ::close(copy);
        return {};
    }
    ::rewinddir(folder);
    QStringList names;
    while (const dirent *entry = ::readdir(folder)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            names << name;
    }
    ::closedir(folder);
    return names;
}

WzFileGate::WzFileGate(const QStringList &folders, WzChosenFiles::Use use)
    : WzFileGate(folders, WzChosenFiles(), use)
{
}

WzFileGate::WzFileGate(const QStringList &folders, const WzChosenFiles &choices, WzChosenFiles::Use use)
    : m_choices(choices)
    , m_use(use)
{
    for (const QString &folder : folders) {
        if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
            continue;
        m_folders << QDir::cleanPath(folder);
        m_canonicalFolders << QFileInfo(folder).canonicalFilePath();
    }
}

void WzFileGate::allowFiles(const QStringList &files)
{
    // By the name given, and as it is reached through links on the way to its folder (a run's
    // thousands of files lie in a few folders, each resolved once). A link in the file's own
    // place leads nowhere but beside it: it is opened beneath its folder.
    const QString current = QDir::currentPath();
    QHash<QString, QString> resolvedFolders;
    for (const QString &file : files) {
        const QString absolute = absoluteAsWritten(file, current);
        m_files.insert(absolute);
        const QFileInfo info(absolute);
        auto folder = resolvedFolders.constFind(info.path());
        if (folder == resolvedFolders.cend())
            folder = resolvedFolders.insert(info.path(), QFileInfo(info.path()).canonicalFilePath());
        if (!folder.value().isEmpty())
            m_files.insert(QDir(folder.value()).filePath(info.fileName()));
    }
}

WzFileGate WzFileGate::unconfined()
{
    WzFileGate gate;
    gate.m_unconfined = true;
    return gate;
}

WzGatedFile WzFileGate::openFile(const QString &path) const
{
    if (path.startsWith(QLatin1String(":/"))) {
        WzGatedFile resource =
            refused(path, QFileInfo(path).isFile() ? WzGatedFile::Refusal::None : WzGatedFile::Refusal::Missing);
        resource.m_resource = resource.refusal() == WzGatedFile::Refusal::None;
        resource.m_size = QFileInfo(path).size();
        return resource;
    }
    return open(path, Kind::File);
}

WzGatedFile WzFileGate::openFolder(const QString &path) const
{
    return open(path, Kind::Folder);
}

WzGatedFile WzFileGate::checkFolderForWriting(const QString &folder) const
{
    return open(folder, Kind::WritableFolder);
}

WzGatedFile WzFileGate::checkFileForWriting(const QString &file) const
{
    const QString absolute =
        absoluteAsWritten(file, m_folders.isEmpty() ? QDir::currentPath() : m_folders.constFirst());
    const QString name = QFileInfo(absolute).fileName();
    // A file the user chose to save (a save dialog's answer) may be written wherever it lies,
    // into a folder that exists; what else its folder holds is no choice, nor what a link in its
    // place leads to.
    if (!m_unconfined && m_choices.contains(absolute, m_use)) {
        if (name.startsWith(QLatin1Char('.')))
            return refused(absolute, WzGatedFile::Refusal::Hidden);
        if (QFileInfo(absolute).isSymLink())
            return refused(absolute, WzGatedFile::Refusal::Outside);
        const WzGatedFile folder = openUnconfined(QFileInfo(absolute).absolutePath(), Kind::Folder);
        return refused(absolute, folder.isOpen() ? WzGatedFile::Refusal::None : folder.refusal(), folder.error());
    }
    WzGatedFile folder = checkFolderForWriting(QFileInfo(absolute).path());
    folder.m_path = absolute;
    if (folder.refusal() != WzGatedFile::Refusal::None || m_unconfined)
        return folder;
    if (name == QLatin1String(".."))
        return refused(absolute, WzGatedFile::Refusal::Outside);
    if (name.startsWith(QLatin1Char('.')))
        return refused(absolute, WzGatedFile::Refusal::Hidden);
    return folder;
}

WzGatedFile WzFileGate::checkOutputName(const QString &name, const QString &folder)
{
    // Read as a system that folds look-alike characters would read it.
    if (const QString folded = foldedLikeSeparators(name); folded != name) {
        const QStringList names = folded.split(QRegularExpression(QStringLiteral("[/\\\\]")), Qt::SkipEmptyParts);
        for (const QString &part : names) {
            if (part == QLatin1String("..") || part.contains(QLatin1Char(':')) || part.contains(QChar(0)))
                return refused(name, WzGatedFile::Refusal::Outside);
            if (part.startsWith(QLatin1Char('.')))
                return refused(name, WzGatedFile::Refusal::Hidden);
        }
    }
    // A name a system would read otherwise (Windows' separator, also as a look-alike, the end of
    // a C string, a name Windows writes as another file or a device).
    if (name.isEmpty() || foldedLikeSeparators(name).contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return refused(name, WzGatedFile::Refusal::Outside);
    const QStringList written = writtenNames(name, folder);
    if (std::any_of(written.cbegin(), written.cend(),
                    [](const QString &part) { return isNameWindowsReadsOtherwise(foldedLikeSeparators(part)); }))
        return refused(name, WzGatedFile::Refusal::Outside);
    // A name as a document writes it: no way up, even one that comes back, and no drive, which
    // is a way out where the output is copied or unpacked.
    if (QDir::isRelativePath(name)
        && (namesOf(name).contains(QLatin1String("..")) || namesOf(name).value(0).contains(QLatin1Char(':'))))
        return refused(name, WzGatedFile::Refusal::Outside);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        // A name alone: nothing on the way can lead elsewhere yet.
        const QString relative = folder.isEmpty() ? name
                                                  : relativeBelow(absoluteAsWritten(name, folder),
                                                                  absoluteAsWritten(folder, QDir::currentPath()))
                                                        .value_or(QStringLiteral(".."));
        // In a package, a drive letter is a way out on the systems that unpack it.
        if (relative.isEmpty() || QDir::isAbsolutePath(relative) || namesOf(relative).contains(QLatin1String(".."))
            || (folder.isEmpty() && relative.contains(QLatin1Char(':'))))
            return refused(name, WzGatedFile::Refusal::Outside);
        return refused(name, hasHiddenName(relative) ? WzGatedFile::Refusal::Hidden : WzGatedFile::Refusal::None);
    }
    const QString root = absoluteAsWritten(folder, QDir::currentPath());
    const QString path = absoluteAsWritten(name, root);
    WzGatedFile checked = WzFileGate({root}, WzChosenFiles::Use::Write).checkFileForWriting(path);
    if (checked.refusal() == WzGatedFile::Refusal::Outside || checked.refusal() == WzGatedFile::Refusal::Hidden)
        return checked;
    // A save follows a link in the file's place: it must lead to no other name.
    if (!writesInsideFolder(path, root))
        return refused(path, WzGatedFile::Refusal::Outside);
    if (isHiddenBelow(resolvedForWriting(path), resolvedForWriting(root)))
        return refused(path, WzGatedFile::Refusal::Hidden);
    // A file in the way, a folder without permission: the writer names the system's reason.
    return refused(path, WzGatedFile::Refusal::None);
}

WzGatedFile WzFileGate::open(const QString &path, Kind kind) const
{
    const QString absolute =
        absoluteAsWritten(path, m_folders.isEmpty() ? QDir::currentPath() : m_folders.constFirst());
    if (m_unconfined)
        return openUnconfined(absolute, kind);
    WzGatedFile best;
    best.m_path = absolute;
    for (const Place &place : places(absolute, kind)) {
        WzGatedFile attempt = openAt(place, absolute, kind);
        if (attempt.refusal() == WzGatedFile::Refusal::None)
            return attempt;
        // Of equal refusals, a second name of the file says more than the folder it lies in.
        if (weight(attempt.refusal()) > weight(best.refusal())
            || (attempt.refusal() == best.refusal() && attempt.hasOtherNames()))
            best = std::move(attempt);
    }
    return best;
}

std::vector<WzFileGate::Place> WzFileGate::places(const QString &absolute, Kind kind) const
{
    std::vector<Place> found;
    const QString canonical = QFileInfo(absolute).canonicalFilePath();
    const auto addBelow = [&](const QString &root, const QString &path) {
        if (const std::optional<QString> relative = relativeBelow(path, root))
            found.push_back({root, *relative, Grant::Folder});
    };
    const auto addItself = [&](const QString &path, Grant grant) {
        const QFileInfo itself(path);
        found.push_back({itself.absolutePath(), itself.fileName(), grant});
    };
    for (qsizetype i = 0; i < m_folders.size(); ++i) {
        addBelow(m_folders.at(i), absolute);
        addBelow(m_canonicalFolders.at(i), canonical);
    }
    // A file let through by name, named as it was or reached through a linked folder.
    for (const QString &name : {absolute, canonical}) {
        if (!name.isEmpty() && m_files.contains(name)) {
            addItself(name, Grant::ProgramFile);
            break;
        }
    }
    for (const QString &chosen : m_choices.holding(absolute, m_use)) {
        if (chosen != absolute && chosen != canonical) {
            addBelow(chosen, absolute);
            addBelow(chosen, canonical);
        } else if (kind == Kind::WritableFolder && !QFileInfo::exists(chosen)) {
            // A chosen output folder not made yet: the writer makes it where the user pointed.
            addItself(chosen, Grant::ProgramFile);
        } else if (kind != Kind::File) {
            // A chosen folder itself: its own name is where the user pointed.
            addBelow(chosen, chosen);
        } else {
            addItself(chosen, Grant::ChosenFile);
        }
    }
    return found;
}

WzGatedFile WzFileGate::openAt(const Place &place, const QString &path, Kind kind)
{
    if (climbsOut(place.relative))
        return refused(path, WzGatedFile::Refusal::Outside);
    if (place.grant != Grant::ProgramFile && hasHiddenName(place.relative))
        return refused(path, WzGatedFile::Refusal::Hidden);
    const Descriptor root(::open(QFile::encodeName(place.root).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (root.value < 0)
        return failed(path, kind, errno);
    Descriptor file(-1);
    if (kind == Kind::WritableFolder) {
        // The deepest folder of it that exists; what is missing below is made by the writer and
        // must not climb back up.
        QStringList names = namesOf(place.relative);
        QStringList missing;
        for (;;) {
            file.value = openBeneath(root.value, names.join(QLatin1Char('/')), O_PATH | O_DIRECTORY);
            if (file.value >= 0 || errno != ENOENT || names.isEmpty())
                break;
            missing.prepend(names.takeLast());
        }
        if (file.value < 0)
            return failed(path, kind, errno);
        if (missing.contains(QLatin1String("..")))
            return refused(path, WzGatedFile::Refusal::Outside);
    } else {
        file.value = openBeneath(root.value, place.relative, openFlags(kind));
        if (file.value < 0)
            return failed(path, kind, errno);
    }
    WzGatedFile result = checked(path, kind, file.value);
    if (result.refusal() != WzGatedFile::Refusal::None || place.grant == Grant::ProgramFile)
        return result;
    // What was opened is what may be: a file of one name, and, past the links on the way, the
    // chosen file itself or a file below the folder with no hidden name.
    if (result.hasOtherNames() && !otherNameIsKeptCopy(root.value, place.relative, result.descriptor()))
        return hardLinked(path);
    const QString resolvedRoot = descriptorPath(root.value);
    const std::optional<QString> below = relativeBelow(result.resolvedPath(), resolvedRoot);
    if (!below || (place.grant == Grant::ChosenFile && *below != place.relative))
        return refused(path, WzGatedFile::Refusal::Outside);
    if (hasHiddenName(*below))
        return refused(path, WzGatedFile::Refusal::Hidden);
    return result;
}

WzGatedFile WzFileGate::openUnconfined(const QString &path, Kind kind)
{
    Descriptor file(::open(QFile::encodeName(path).constData(), openFlags(kind) | O_CLOEXEC));
    if (file.value < 0) {
        // What is missing of an output folder is the writer's to make.
        if (kind == Kind::WritableFolder && errno == ENOENT)
            return refused(path, WzGatedFile::Refusal::None);
        return failed(path, kind, errno);
    }
    return checked(path, kind, file.value);
}

int WzFileGate::openFlags(Kind kind)
{
    switch (kind) {
    case Kind::File:
        // Without waiting: a pipe must not hold the program before it is checked.
        return O_RDONLY | O_NONBLOCK | O_NOCTTY;
    case Kind::Folder:
        return O_RDONLY | O_NONBLOCK | O_DIRECTORY;
    case Kind::WritableFolder:
        break;
    }
    return O_PATH | O_DIRECTORY;
}

WzGatedFile WzFileGate::refused(const QString &path, WzGatedFile::Refusal refusal, int error)
{
    WzGatedFile result;
    result.m_path = path;
    result.m_refusal = refusal;
    result.m_error = error;
    return result;
}

WzGatedFile WzFileGate::hardLinked(const QString &path)
{
    WzGatedFile result = refused(path, WzGatedFile::Refusal::Outside);
    result.m_otherNames = true;
    return result;
}

WzGatedFile WzFileGate::failed(const QString &path, Kind kind, int error)
{
    switch (error) {
    case EXDEV: // a way out of the folder
        return refused(path, WzGatedFile::Refusal::Outside);
    case ENOENT:
        return refused(path, WzGatedFile::Refusal::Missing);
    case ENOTDIR:
        return refused(path, kind == Kind::File ? WzGatedFile::Refusal::Missing : WzGatedFile::Refusal::NotRegular);
    case ENXIO: // a socket
        return refused(path, WzGatedFile::Refusal::NotRegular);
    default:
        break;
    }
    return refused(path, WzGatedFile::Refusal::Failed, error);
}

WzGatedFile WzFileGate::checked(const QString &path, Kind kind, int &descriptor)
{
    struct stat status
    {
    };
    if (::fstat(descriptor, &status) != 0)
        return failed(path, kind, errno);
    if (kind == Kind::File ? !S_ISREG(status.st_mode) : !S_ISDIR(status.st_mode))
        return refused(path, WzGatedFile::Refusal::NotRegular);
    if (kind != Kind::WritableFolder) {
        const int flags = ::fcntl(descriptor, F_GETFL);
        if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0)
            return failed(path, kind, errno);
    }
    WzGatedFile result = refused(path, WzGatedFile::Refusal::None);
    result.m_resolved = descriptorPath(descriptor);
    if (result.m_resolved.isEmpty())
        return failed(path, kind, EIO);
    result.m_folder = S_ISDIR(status.st_mode);
    result.m_otherNames = S_ISREG(status.st_mode) && status.st_nlink > 1;
    result.m_size = status.st_size;
    result.m_modifiedMs = qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
    if (kind != Kind::WritableFolder)
        result.m_descriptor = std::exchange(descriptor, -1);
    return result;
}

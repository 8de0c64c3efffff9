/*
 * Saves the state of output folders before they are written to and brings it back on request. The
 * constructor reduces the given folders to the outermost ones and has each one's entries linked
 * into a hidden subfolder, noting their relative names. restore() compares the tree with those
 * names, removes what is not among them and moves the kept files back. The destructor deletes the
 * hidden folders, so a restore has to come before it. A failure to keep a folder ends the
 * constructor and leaves its text in m_error, while restoring goes on past single failures.
 */
#include "output/wzoutputsnapshot.h"

#include "output/exporttext.h"
#include "output/wzoutputlog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

fs::path fsPath(const QString &path)
{
    return fs::path(QFile::encodeName(path).toStdString());
}

QString qtPath(const fs::path &path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

bool isKeptFolder(const fs::path &path)
{
    return path.filename().string().starts_with(WzOutputSnapshot::keptFolderPrefix);
}

// The folders as absolute paths, without those that lie inside another of them.
QStringList outermostFolders(const QStringList &folders)
{
    QStringList cleaned;
    for (const QString &folder : folders)
        cleaned << QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // Equal paths do not count as lying inside each other, so both would stay and one folder be
    // kept twice.
    cleaned.removeDuplicates();
    QStringList outermost;
    for (const QString &folder : std::as_const(cleaned)) {
        const bool inner = std::ranges::any_of(cleaned, [&folder](const QString &other) {
            // The slash keeps siblings apart: of /out, /out/tiles and /output, only /out/tiles
            // starts with "/out/" and is dropped.
            const QString prefix = other.endsWith(QLatin1Char('/')) ? other : other + QLatin1Char('/');
            return other != folder && folder.startsWith(prefix);
        });
        if (!inner)
            outermost << folder;
    }
    return outermost;
}

// Walks a folder's tree, the snapshot's own folders left out, and calls visit with each entry's
// path, its path relative to the folder and its type (links are not followed).
template <typename Visit>
void walk(const fs::path &root, std::error_code &error, Visit visit)
{
    for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        // The hidden folder lies inside the tree being walked: keep() would otherwise link it into
        // itself, and restore() would take it for the export's work and delete the kept files.
        if (isKeptFolder(it->path())) {
            it.disable_recursion_pending();
            continue;
        }
        std::error_code typeError;
        const fs::file_type type = it->symlink_status(typeError).type();
        if (!typeError && !visit(it->path(), it->path().lexically_relative(root), type))
            return;
    }
}

} // namespace

WzOutputSnapshot::WzOutputSnapshot(const QStringList &folders)
{
    for (const QString &path : outermostFolders(folders)) {
        m_folders.push_back({path, {}, {}, {}, {}});
        if (!keep(m_folders.back()))
            return;
    }
}

WzOutputSnapshot::~WzOutputSnapshot()
{
    for (const Folder &folder : m_folders) {
        std::error_code error;
        if (!folder.kept.isEmpty())
            fs::remove_all(fsPath(folder.kept), error);
    }
}

bool WzOutputSnapshot::keep(Folder &folder)
{
    const fs::path root = fsPath(folder.path);
    std::error_code error;
    // A folder still to be made has nothing to keep, but goes again with the folders above it
    // that the export makes; a file in its place is the export's to report.
    if (!fs::exists(fs::symlink_status(root, error))) {
        // Climbs to the topmost missing folder: for /a/b/c where only /a exists, absent ends as
        // /a/b, and restore() removes that.
        fs::path absent = root;
        while (absent.has_parent_path() && absent.parent_path() != absent
               && !fs::exists(fs::symlink_status(absent.parent_path(), error)))
            absent = absent.parent_path();
        folder.absentFrom = qtPath(absent);
        return true;
    }
    if (!fs::is_directory(fs::symlink_status(root, error)))
        return true;
    QTemporaryDir kept(folder.path + QLatin1Char('/') + QLatin1String(keptFolderPrefix) + QStringLiteral("XXXXXX"));
    if (!kept.isValid()) {
        m_error = exportText("The output folder cannot be written: %1").arg(kept.errorString());
        return false;
    }
    // The local QTemporaryDir would delete the links as keep() returns. The path is stored before
    // the walk, so the snapshot's destructor also removes a folder whose filling stopped midway.
    kept.setAutoRemove(false);
    folder.kept = kept.path();
    const fs::path keptRoot = fsPath(folder.kept);
    walk(root, error, [&](const fs::path &path, const fs::path &relative, fs::file_type type) {
        const fs::path target = keptRoot / relative;
        // The walk reaches a folder before its contents, so the parent of each target exists
        // already.
        if (type == fs::file_type::directory) {
            fs::create_directory(target, error);
            folder.folders << qtPath(relative);
        } else if (type == fs::file_type::regular || type == fs::file_type::symlink) {
            fs::create_hard_link(path, target, error);
            if (error) {
                error.clear();
                // copy_symlinks copies a link as a link, not the file it leads to.
                fs::copy(path, target, fs::copy_options::copy_symlinks, error);
            }
            folder.files << qtPath(relative);
        }
        return !error;
    });
    if (error) {
        m_error = exportText("The output folder '%1' cannot be kept as it is while the output is written: %2")
                      .arg(QDir::toNativeSeparators(folder.path), QString::fromLocal8Bit(error.message()));
        return false;
    }
    return true;
}

void WzOutputSnapshot::restore()
{
    for (const Folder &folder : m_folders)
        restore(folder);
}

void WzOutputSnapshot::restore(const Folder &folder)
{
    const fs::path root = fsPath(folder.path);
    std::error_code error;
    if (!folder.absentFrom.isEmpty()) {
        // Made by the export: everything in it is the export's.
        if (fs::is_directory(fs::symlink_status(fsPath(folder.absentFrom), error)))
            fs::remove_all(fsPath(folder.absentFrom), error);
        return;
    }
    if (folder.kept.isEmpty())
        return;
    const QSet<QString> files(folder.files.cbegin(), folder.files.cend());
    const QSet<QString> folders(folder.folders.cbegin(), folder.folders.cend());
    std::vector<fs::path> made;
    // Paths are only collected here, since removing entries under a running directory iterator
    // could upset the walk.
    walk(root, error, [&](const fs::path &path, const fs::path &relative, fs::file_type type) {
        const QString name = qtPath(relative);
        // A name has to match in kind too: a folder standing where a file was is not in folders,
        // so it goes and frees the place for the rename below.
        if (type == fs::file_type::directory
                ? !folders.contains(name)
                : (type == fs::file_type::regular || type == fs::file_type::symlink) && !files.contains(name))
            made.push_back(path);
        return true;
    });
    // A folder the export made goes with what is in it.
    for (const fs::path &path : made) {
        std::error_code removeError;
        fs::remove_all(path, removeError);
    }
    const fs::path keptRoot = fsPath(folder.kept);
    for (const QString &name : folder.folders) {
        std::error_code folderError;
        fs::create_directories(root / fsPath(name), folderError);
    }
    for (const QString &name : folder.files) {
        std::error_code renameError;
        // Both paths lie under the same folder, so a kept link normally moves without copying
        // data. For a file never replaced, both names are links to one file; a POSIX rename then
        // changes nothing, and the destructor clears the spare link.
        fs::rename(keptRoot / fsPath(name), root / fsPath(name), renameError);
        if (renameError)
            qCWarning(lcOutput, "The earlier output file '%s' could not be put back: %s",
                      qPrintable(QDir(folder.path).filePath(name)), renameError.message().c_str());
    }
}

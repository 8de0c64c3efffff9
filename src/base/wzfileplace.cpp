/*
 * Tells where a file lies by resolving the links of both paths and comparing the results as text.
 * Questions about place go through a ResolvedPaths that the caller passes in, which keeps the
 * answer for each folder under a mutex. Those answers are never dropped, so one object suits a run
 * during which the folders and their links stay put. The checks for links and hard links ask the
 * file system afresh each time.
 */
#include "base/wzfileplace.h"

#include "base/wzsystemutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace WzFilePlace {

namespace {

QString childOf(const QString &folder, const QString &name)
{
    // The root already ends in a slash: "/" and "a" give "/a". An empty name leaves the folder
    // with its closing slash, which liesInside() relies on.
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

bool goesUp(const QString &path)
{
    return path.split(u'/').contains(QLatin1String(".."));
}

} // namespace

QString ResolvedPaths::canonical(const QString &path)
{
    // Past a link, ".." leads up from where the link leads: only a look-up of every name tells.
    if (goesUp(path))
        return QFileInfo(path).canonicalFilePath();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    struct stat status
    {
    };
    if (::lstat(QFile::encodeName(absolute).constData(), &status) != 0)
        return {};
    // The cache holds folders only, so a path that is itself a link needs the full look-up.
    if (S_ISLNK(status.st_mode))
        return QFileInfo(absolute).canonicalFilePath();
    // Cleaning the text is sound only because paths with ".." have left above; it gives each
    // folder a single spelling as cache key.
    const QString clean = QDir::cleanPath(absolute);
    if (S_ISDIR(status.st_mode))
        return canonicalFolder(clean);
    const QFileInfo named(clean);
    const QString folder = canonicalFolder(named.path());
    return folder.isEmpty() ? QString() : childOf(folder, named.fileName());
}

bool ResolvedPaths::isLink(const QString &path)
{
    struct stat status
    {
    };
    return ::lstat(QFile::encodeName(QFileInfo(path).absoluteFilePath()).constData(), &status) == 0
           && S_ISLNK(status.st_mode);
}

QString ResolvedPaths::reached(const QString &path)
{
    const QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    const QString folder = canonical(info.path());
    return folder.isEmpty() ? info.filePath() : childOf(folder, info.fileName());
}

QString ResolvedPaths::canonicalFolder(const QString &cleanFolder)
{
    const QMutexLocker locker(&m_mutex);
    auto found = m_folders.constFind(cleanFolder);
    // An empty answer is kept too: a folder missing at the first look stays missing for this
    // object.
    if (found == m_folders.cend())
        found = m_folders.insert(cleanFolder, QFileInfo(cleanFolder).canonicalFilePath());
    return found.value();
}

bool liesInside(const QString &path, const QString &folder, ResolvedPaths &paths)
{
    QString canonical = paths.canonical(path);
    // A file not there (yet): where its folder's links lead. A link that leads nowhere lies nowhere.
    if (canonical.isEmpty() && !ResolvedPaths::isLink(path)) {
        // Goes up one level only: for "/p/new/a.jpg" with no "/p/new", the parent is empty too and
        // the answer is false.
        const QFileInfo info(path);
        const QString parent = paths.canonical(info.absolutePath());
        if (!parent.isEmpty())
            canonical = childOf(parent, info.fileName());
    }
    const QString canonicalFolder = paths.canonical(folder);
    if (canonical.isEmpty() || canonicalFolder.isEmpty())
        return false;
    // The closing slash keeps "/p/ab/x" from counting as inside "/p/a", and the folder from lying
    // inside itself.
    return canonical.startsWith(childOf(canonicalFolder, QString()));
}

bool isHidden(const QString &path, const QString &folder, ResolvedPaths &paths)
{
    const QString canonical = paths.canonical(path);
    const QString canonicalFolder = paths.canonical(folder);
    // Both forms are needed: resolving loses the dotted name of a link, while the path as written
    // doesn't show a dotted folder the link leads to.
    return isHiddenBelow(QDir::cleanPath(QFileInfo(path).absoluteFilePath()),
                         QDir::cleanPath(QFileInfo(folder).absoluteFilePath()))
           || (!canonical.isEmpty() && !canonicalFolder.isEmpty() && isHiddenBelow(canonical, canonicalFolder));
}

bool hasOtherNames(const QString &path)
{
    struct stat status
    {
    };
    // Folders commonly have a link count above 1 through their subfolders, so only regular files
    // are asked.
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode) && status.st_nlink > 1;
}

} // namespace WzFilePlace

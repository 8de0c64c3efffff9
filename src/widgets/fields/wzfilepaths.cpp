/*
 * Converts paths between the form a field keeps and the form needed on disk, and wraps the dialogs
 * and drags that supply them. pathAgainstBase and folderAgainstBase fit a path to the base folder,
 * and joinToBase goes the other way. For a drag, acceptFileDrag tests the name on entry, and
 * takeDroppedUrl later takes the URL without testing it again.
 */
#include "widgets/fields/wzfilepaths.h"

#include "base/wzsystemutils.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

QString pathAgainstBase(const QString &path, const QString &baseFolder, bool absolutePaths, bool dotForBase)
{
    if (path.isEmpty() || baseFolder.isEmpty() || baseFolder.startsWith(QLatin1Char(':'))
        || QDir::isRelativePath(baseFolder))
        return path;
    const QDir base(baseFolder);
    QString candidate = absolutePaths ? base.absoluteFilePath(path) : base.relativeFilePath(path);
    if (!absolutePaths && candidate.isEmpty() && dotForBase)
        candidate = QStringLiteral(".");
    // With base "/a/b/c", "/a/b/x.jpg" becomes "../x.jpg" and is kept, while "/a/x.jpg" would
    // become "../../x.jpg", so it is returned as given.
    if (candidate.startsWith(QLatin1String("../..")))
        return path;
    return candidate;
}

QString folderAgainstBase(const QString &folder, const QString &baseFolder, bool absolutePaths)
{
    // Through a file inside the folder, so that the base folder itself yields "."
    // and a folder above it keeps its "..".
    const QString probe = folder.endsWith(QLatin1Char('/')) ? folder + QStringLiteral("dummy.xml")
                                                            : folder + QStringLiteral("/dummy.xml");
    // With base "/a/p", the folder "/a/p/img" goes through "img/dummy.xml" to "img", "/a/p"
    // through "dummy.xml" to ".", and "/a" through "../dummy.xml" to "..". The file need not
    // exist, as only the text of the path is used.
    const QFileInfo info(pathAgainstBase(probe, baseFolder, absolutePaths, false));
    return absolutePaths ? info.absolutePath() : info.path();
}

QString joinToBase(const QString &path, const QString &baseFolder)
{
    // The join is purely textual: "." against "/a/p" gives "/a/p/.", so a caller that compares
    // paths has to clean them first.
    if (path.isEmpty() || baseFolder.isEmpty() || !QDir::isRelativePath(path))
        return path;
    if (baseFolder.endsWith(QLatin1Char('/')))
        return baseFolder + path;
    return baseFolder + QLatin1Char('/') + path;
}

QString dialogStartPath(const QString &path)
{
    const QString documents = userFolder(QStandardPaths::DocumentsLocation);
    if (path.isEmpty())
        return documents;
    if (QDir::isRelativePath(path))
        return QDir::cleanPath(QDir(documents).absoluteFilePath(path));
    return path;
}

QStringList filterPatterns(const QString &fileFilter)
{
    // The second group is the list in the last parentheses, which must end the filter. "Images
    // (*.jpg *.png)" gives "*.jpg" and "*.png"; a filter without such a list, like "*.txt *.md",
    // is itself split into patterns.
    static const QRegularExpression withPatterns(
        QStringLiteral("^(.*)\\(([a-zA-Z0-9_.*? +;#\\-\\[\\]@\\{\\}/!<>\\$%&=^~:\\|]*)\\)$"));
    QStringList patterns;
    const QStringList filters = fileFilter.split(QStringLiteral(";;"));
    for (const QString &filter : filters) {
        const QRegularExpressionMatch match = withPatterns.match(filter);
        const QString list = match.hasMatch() ? match.captured(2) : filter;
        const QStringList parts = list.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString &part : parts) {
            if (!patterns.contains(part))
                patterns.append(part);
        }
    }
    return patterns;
}

bool acceptFileDrag(QDragEnterEvent *event, const QString &fileFilter)
{
    const QMimeData *data = event->mimeData();
    if (!data || !data->hasUrls() || data->urls().isEmpty())
        return false;
    // Only the first URL decides, matching what takeDroppedUrl later returns. A URL that is not
    // local gives an empty name, which "*.jpg" refuses but "*" matches.
    const QString name = QFileInfo(data->urls().first().toLocalFile()).fileName();
    const QStringList patterns = filterPatterns(fileFilter);
    for (const QString &pattern : patterns) {
        const QRegularExpression wildcard(QRegularExpression::wildcardToRegularExpression(pattern),
                                          QRegularExpression::CaseInsensitiveOption);
        if (wildcard.match(name).hasMatch()) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
            return true;
        }
    }
    return false;
}

std::optional<QUrl> takeDroppedUrl(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData() ? event->mimeData()->urls() : QList<QUrl>();
    if (urls.isEmpty())
        return std::nullopt;
    // Forced to a copy because a drop reported as a move could make the source remove its file.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return urls.first();
}

QString askForFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &filter,
                       bool openExisting)
{
    if (openExisting)
        return QFileDialog::getOpenFileName(parent, caption, folder, filter, nullptr, fileDialogOptions());
    return QFileDialog::getSaveFileName(parent, caption, folder, filter, nullptr, fileDialogOptions());
}

QFileDialog::Options fileDialogOptions()
{
    // A default QSettings finds its store by the application's organisation and name, so those
    // must be set beforehand. Without a stored value, native dialogs are used.
    QSettings settings;
    if (settings.value(QStringLiteral("General/nativedialogs"), true).toBool())
        return {};
    return QFileDialog::DontUseNativeDialog;
}

#include "skineditor/controller/skindropformats.h"

#include <QFileInfo>
#include <QMimeData>

namespace SkinDropFormats {

bool carriesToolboxItem(const QMimeData &data)
{
    return data.hasFormat(Widget) || data.hasFormat(Icon) || data.hasFormat(Lottie);
}

QString payload(const QMimeData &data, const QString &format)
{
    return QString::fromUtf8(data.data(format));
}

QString suffixOf(const QUrl &url)
{
    return QFileInfo(url.toLocalFile()).suffix().toLower();
}

QString firstSuffix(const QMimeData &data)
{
    const QList<QUrl> urls = data.urls();
    return urls.isEmpty() ? QString() : suffixOf(urls.first());
}

bool isSvgSuffix(const QString &suffix)
{
    return suffix == QLatin1String("svg") || suffix == QLatin1String("svgz");
}

bool isSoundFile(const QString &path)
{
    const QFileInfo file(path);
    // file-gate: a file or folder the user chose in a dialog, dropped or named on the command line, not one a document
    // names
    return file.suffix().toLower() == SoundSuffix && file.isFile();
}

QStringList soundFiles(const QList<QUrl> &urls)
{
    QStringList sounds;
    for (const QUrl &url : urls) {
        if (isSoundFile(url.toLocalFile()))
            sounds << url.toLocalFile();
    }
    return sounds;
}

} // namespace SkinDropFormats

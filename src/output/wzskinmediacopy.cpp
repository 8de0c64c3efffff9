#include "output/wzskinmediacopy.h"

#include "base/wztextutils.h"
#include "output/exporttext.h"
#include "output/wzxmlcommon.h"
#include "skin/elements/skinelementpdf.h"
#include "skin/elements/skinelementvideo.h"
#include "skin/media/skinchosenfiles.h"
#include "skin/skin.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QQueue>
#include <QSet>

QList<WzSkinMediaFile> skinMediaFiles(const Skin &skin)
{
    QList<WzSkinMediaFile> files;
    QSet<QString> seen;
    const auto add = [&](const QString &source) {
        const QString name = fileNameOfAnyPath(source);
        if (source.contains(QLatin1String("://")) || name.isEmpty() || seen.contains(source))
            return;
        seen.insert(source);
        files.append({source, name});
    };
    QQueue<SkinElementSPtr> queue;
    queue.enqueue(skin.root());
    while (!queue.isEmpty()) {
        const SkinElementSPtr element = queue.dequeue();
        if (!element)
            continue;
        if (const auto *video = dynamic_cast<const SkinElementVideo *>(element.data())) {
            // Only a local video (type "file") is addressed in the media folder; the poster of
            // an address video is used as written.
            if (video->videoType == 0) {
                add(video->fileOrUrl());
                add(video->posterFile());
            }
        } else if (const auto *pdf = dynamic_cast<const SkinElementPdf *>(element.data())) {
            add(pdf->pdfFile);
        }
        for (const SkinElementSPtr &child : element->children)
            queue.enqueue(child);
    }
    return files;
}

namespace {

// Whether the file may go into the output: it lies inside the base folder with every link
// resolved, or the user picked it. A missing file passes, for the copy to report.
bool mayCopy(const QString &source, const QString &canonicalBase)
{
    const QString canonical = QFileInfo(source).canonicalFilePath();
    if (canonical.isEmpty())
        return !QFileInfo(source).isSymLink();
    return (!canonicalBase.isEmpty() && canonical.startsWith(canonicalBase + QLatin1Char('/')))
           || SkinChosenFiles::contains(canonical);
}

} // namespace

void copySkinMedia(WzXmlCommon &writer, const QString &skinScriptPath, const Skin &skin, const QString &baseFolder)
{
    const QString folder = QFileInfo(skinScriptPath).absolutePath() + QStringLiteral("/media/");
    const QDir base(baseFolder);
    const QString canonicalBase = baseFolder.isEmpty() ? QString() : QFileInfo(baseFolder).canonicalFilePath();
    for (const WzSkinMediaFile &file : skinMediaFiles(skin)) {
        if (file.name == QLatin1String(".") || file.name == QLatin1String("..")) {
            writer.addError(exportText("The media file '%1' has no file name and was not copied.").arg(file.source));
            continue;
        }
        const QString source = base.absoluteFilePath(QDir::cleanPath(file.source));
        if (!mayCopy(source, canonicalBase)) {
            writer.addError(exportText("The media file '%1' lies outside the folder '%2' and was not copied.")
                                .arg(file.source, base.absolutePath()));
            continue;
        }
        // The script names the file by its name alone: a second file of that name cannot follow.
        const QString target = writer.uniqueTarget(folder, source);
        if (target != folder + file.name) {
            writer.addError(exportText("The media file '%1' was not copied: another file of the skin is named '%2'.")
                                .arg(file.source, file.name));
            continue;
        }
        writer.copyFile(source, target, true);
    }
}

#include "skineditor/preview/updatepreviewworker.h"

#include "base/wzsavefile.h"
#include "base/wzsystemutils.h"
#include "output/template/htmltemplate.h"
#include "skin/elements/skinelementlottie.h"
#include "skin/elements/skinelementpdf.h"
#include "skin/elements/skinelementvideo.h"
#include "skin/script/javascriptskin.h"
#include "skin/skin.h"
#include "skineditor/preview/skinpreviewlog.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QQueue>
#include <QScopeGuard>
#include <QSvgRenderer>

namespace {

const QString ImageFolder = QStringLiteral("images");
const QString MediaFolder = QStringLiteral("media");
// The export writes its script libraries under this name too.
const QString LibrariesFolder = QStringLiteral("3rdparty");
const QString LottieLibrary = QStringLiteral("lottie");
constexpr QSize PlaceholderSize(256, 256);

} // namespace

UpdatePreviewWorker::UpdatePreviewWorker(const QString &folder, const WzProgressSPtr &progress)
    : m_folder(folder)
    , m_progress(progress)
{
}

QDir UpdatePreviewWorker::thirdPartyDir(const QString &name) const
{
    QDir dir(m_folder);
    // file-gate: the skin editor's private preview folder, which the program made and alone writes
    dir.mkpath(LibrariesFolder + QLatin1Char('/') + name);
    // file-gate: the skin editor's private preview folder, which the program made and alone writes
    dir.cd(LibrariesFolder);
    dir.cd(name); // file-gate: the skin editor's private preview folder, which the program made and alone writes
    return dir;
}

void UpdatePreviewWorker::copyBgImage(const QString &svgResource, const QString &pngName) const
{
    QDir dir(m_folder);
    // file-gate: the skin editor's private preview folder, which the program made and alone writes
    if (!dir.exists(MediaFolder))
        // file-gate: the skin editor's private preview folder, which the program made and alone writes
        dir.mkdir(MediaFolder);
    const QString target = dir.absoluteFilePath(MediaFolder + QLatin1Char('/') + pngName);
    // file-gate: the skin editor's private preview folder, which the program made and alone writes
    if (QFileInfo::exists(target))
        return;
    // The canvas's own placeholder drawings, as the page's background pictures.
    QImage image(PlaceholderSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Bounded: a drawing built into the program.
    // file-gate: the skin editor's private preview folder, which the program made and alone writes
    QSvgRenderer renderer(svgResource);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    // file-gate: the skin editor's private preview folder, which the program made and alone writes
    image.save(target, "PNG");
}

void UpdatePreviewWorker::generatePreviewFiles(const QSharedPointer<Skin> &snapshot)
{
    const auto done = qScopeGuard([this] { emit signalSnapshotDone(); });
    if (!snapshot || !snapshot->root())
        return;
    const WzProgressSPtr progress = m_progress.toStrongRef();
    JavaScriptSkin generator(snapshot, ImageFolder, true);
    generator.project = snapshot->project();
    generator.collectTemplates();
    generator.outputDirectory = QDir(m_folder).absolutePath();
    const QStringList lines = generator.generate();
    generator.prepareElements(progress);
    // The page still shows what could be written; the log tells why a picture is missing.
    if (!generator.writeFiles(nullptr))
        qCWarning(lcSkinPreview).noquote()
            << "The preview's pictures could not all be written:" << generator.writeErrors().join(QLatin1Char('\n'));

    // Written whole and then renamed, so that a page loading meanwhile never sees half a script;
    // when the disk does not take it all, the page keeps the script it has.
    // file-gate: the skin editor's private preview folder, which the program made and alone writes
    WzSaveFile script(QDir(m_folder).absoluteFilePath(QStringLiteral("skin.js")));
    if (!script.open(QIODevice::WriteOnly | QIODevice::Text) || script.write(lines.join(QLatin1Char('\n')).toUtf8()) < 0
        || !script.commit()) {
        qCWarning(lcSkinPreview).noquote() << "The preview's script could not be written:" << script.errorString();
        return;
    }

    QQueue<SkinElementSPtr> queue;
    queue.enqueue(snapshot->root());
    while (!queue.isEmpty()) {
        const SkinElementSPtr element = queue.dequeue();
        if (element != snapshot->root()) {
            if (element.dynamicCast<SkinElementVideo>())
                copyBgImage(QStringLiteral(":/images/skineditor/skin_video_bg.svg"),
                            QStringLiteral("skin_video_bg.png"));
            else if (element.dynamicCast<SkinElementPdf>())
                copyBgImage(QStringLiteral(":/images/skineditor/skin_pdf_bg.svg"), QStringLiteral("skin_pdf_bg.png"));
            else if (element.dynamicCast<SkinElementLottie>())
                // file-gate: the skin editor's private preview folder, which the program made and alone writes
                syncDirectory(QDir(htmlTemplateDir().filePath(LibrariesFolder + QLatin1Char('/') + LottieLibrary)),
                              thirdPartyDir(LottieLibrary));
        }
        for (const SkinElementSPtr &child : std::as_const(element->children))
            queue.enqueue(child);
    }
    emit signalFilesUpdated();
}

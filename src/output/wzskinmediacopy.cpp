#include "output/wzskinmediacopy.h"

#include "base/wzchosenfiles.h"
#include "base/wzrefusaltext.h"
#include "base/wzsystemutils.h"
#include "base/wztextutils.h"
#include "output/exporttext.h"
#include "output/wzxmlcommon.h"
#include "project/wzprojecthost.h"
#include "skin/elements/skinelementpdf.h"
#include "skin/elements/skinelementvideo.h"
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
    const auto add = [&](const QString &source, WzMediaKind kind) {
        const QString name = fileNameOfAnyPath(source);
        if (source.contains(QLatin1String("://")) || name.isEmpty() || seen.contains(source))
            return;
        seen.insert(source);
        files.append({source, name, kind});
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
                add(video->fileOrUrl(), WzMediaKind::Video);
                add(video->posterFile(), WzMediaKind::Picture);
            }
        } else if (const auto *pdf = dynamic_cast<const SkinElementPdf *>(element.data())) {
            add(pdf->pdfFile, WzMediaKind::Pdf);
        }
        for (const SkinElementSPtr &child : element->children)
            queue.enqueue(child);
    }
    return files;
}

namespace {

// A media file on its way into the output: the file it names, and whether the user chose it.
struct MediaCopy
{
    WzSkinMediaFile file;
    QString source;
    bool chosen = false;
};

// Why the media file may not go into the output; empty when it may, perhaps after the question.
// A missing file passes, for the copy to report.
QString refusal(const MediaCopy &copy, const WzFileGate &gate, const QString &baseFolder)
{
    WzGatedFile opened = gate.openFile(copy.source);
    switch (opened.refusal()) {
    case WzGatedFile::Refusal::None:
        if (fileHoldsMedia(opened, copy.file.kind))
            return {};
        return exportText("The media file '%1' is not %2 and was not copied.")
            .arg(copy.file.source, mediaKindText(copy.file.kind));
    case WzGatedFile::Refusal::Missing:
        return {};
    case WzGatedFile::Refusal::Outside:
    case WzGatedFile::Refusal::Hidden:
    case WzGatedFile::Refusal::NotRegular:
    case WzGatedFile::Refusal::Failed:
        break;
    }
    return refusalText(exportText("media file"), opened, WzFileUse::Publish, {baseFolder});
}

// Whether the files the user did not pick are published, and whether the user said so.
struct UnchosenAnswer
{
    bool publish = true;
    bool byUser = false;
};

// Asks once whether the files the user did not pick may be published. Where nobody can be asked
// they are, and a warning names them: a warning is no choice of the user's.
UnchosenAnswer mayPublishUnchosen(const QStringList &sources)
{
    QStringList shown;
    for (const QString &source : sources)
        shown << QDir::toNativeSeparators(source);
    const QString title = exportText("Publish Media");
    WzProjectHost *host = WzProjectHost::instance();
    const std::optional<bool> answer =
        host->question(nullptr, title,
                       exportText("The skin names media files that are not part of it and that you did not choose:"
                                  "\n\n%1\n\nPublish them with the output?")
                           .arg(shown.join(QLatin1Char('\n'))));
    if (answer)
        return {*answer, true};
    host->warning(title, exportText("Published media files that are not part of the skin and that nobody chose: %1")
                             .arg(shown.join(QStringLiteral(", "))));
    return {true, false};
}

} // namespace

void copySkinMedia(WzXmlCommon &writer, const QString &skinScriptPath, const Skin &skin, const QString &baseFolder)
{
    const QString folder = QFileInfo(skinScriptPath).absolutePath() + QStringLiteral("/media/");
    const QDir base(baseFolder);
    const WzFileGate gate(baseFolder.isEmpty() ? QStringList() : QStringList{base.absolutePath()}, skin.choices());
    QList<MediaCopy> copies;
    QStringList unchosen;
    for (const WzSkinMediaFile &file : skinMediaFiles(skin)) {
        if (file.name == QLatin1String(".") || file.name == QLatin1String("..")) {
            writer.addError(exportText("The media file '%1' has no file name and was not copied.").arg(file.source));
            continue;
        }
        MediaCopy copy{file, base.absoluteFilePath(file.source)};
        copy.chosen = !skin.choices().holding(copy.source, WzChosenFiles::Use::Read).isEmpty();
        if (const QString refused = refusal(copy, gate, base.absolutePath()); !refused.isEmpty()) {
            writer.addError(refused);
            continue;
        }
        // file-gate: asks only whether a file a document names exists or is a file, to say so; it reads nothing of it
        if (!copy.chosen && QFileInfo::exists(copy.source))
            unchosen << copy.source;
        copies << copy;
    }
    const UnchosenAnswer answer = unchosen.isEmpty() ? UnchosenAnswer() : mayPublishUnchosen(unchosen);
    for (const MediaCopy &copy : std::as_const(copies)) {
        if (unchosen.contains(copy.source)) {
            if (!answer.publish) {
                writer.addError(
                    exportText("The media file '%1' was not published: you declined.").arg(copy.file.source));
                continue;
            }
            // The user agreed: this file counts as chosen for the skin from now on.
            if (answer.byUser)
                skin.choices().remember(copy.source);
        }
        // The script names the file by its name alone: a second file of that name cannot follow.
        const QString target = writer.uniqueTarget(folder, copy.source);
        if (target != folder + copy.file.name) {
            writer.addError(exportText("The media file '%1' was not copied: another file of the skin is named '%2'.")
                                .arg(copy.file.source, copy.file.name));
            continue;
        }
        writer.copyFile(gate, copy.source, target, true);
    }
}

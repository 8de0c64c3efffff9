/*
 * Finds what an export wrote by way of the record in its output folder, not the project's present
 * settings. The output's expanded file name gives the folder, a fresh WzWrittenFiles reads the
 * record there, and its Page part under the project's tag fills the result. writtenOutputs does
 * this for each HTML output and leaves out those without such a part.
 */
#include "output/wzwrittenoutputs.h"

#include "config/rtvconfigobject.h"
#include "output/wzwrittenfiles.h"
#include "project/wzobjectproject.h"

#include <QFileInfo>

std::optional<WzWrittenOutput> writtenOutput(const WzObjectProject &project, const RtvConfigObjectOutputHtmlCss &output)
{
    if (output.filename().isEmpty())
        return std::nullopt;
    const QFileInfo playerFile(project.expandFilename(output.filename(), true));
    const WzWrittenFiles record(playerFile.absolutePath());
    const std::optional<WzWrittenFiles::Output> written =
        record.written(playerFile.fileName(), WzWrittenFiles::Kind::Page, outputProjectTag(project.fileName()));
    if (!written)
        return std::nullopt;
    // A part that names no page keeps an empty page folder too.
    return WzWrittenOutput{written->output, written->page, record.folder(),
                           written->page.isEmpty() ? QString() : QFileInfo(written->page).absolutePath(),
                           written->files};
}

QList<WzWrittenOutput> writtenOutputs(const WzObjectProject &project)
{
    QList<WzWrittenOutput> outputs;
    for (RtvConfigObjectOutputPlayer *each : project.config()->output()->outputs()) {
        const auto *html = qobject_cast<const RtvConfigObjectOutputHtmlCss *>(each);
        if (!html)
            continue;
        if (std::optional<WzWrittenOutput> written = writtenOutput(project, *html))
            outputs << *written;
    }
    return outputs;
}

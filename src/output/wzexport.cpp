/*
 * Runs the template step of an export: fills an HtmlTemplateStep from the project, the
 * configuration and the caller's values, then takes its written files, errors and result back into
 * the export.
 */
#include "output/wzexport.h"

#include "base/wzoutputrecords.h"
#include "base/wzwritejournal.h"
#include "config/rtvconfigobject.h"
#include "config/rtvconfigobjectoutput.h"
#include "output/template/htmltemplatestep.h"
#include "project/wzproject.h"

WzExport::WzExport(const QSharedPointer<QObject> &project)
    : m_projectObject(project)
{
}

WzExport::~WzExport() = default;

int WzExport::exportTemplate(const QString &templateType, QVariantMap values, WzProgressSPtr progress)
{
    // Held strongly so the project outlives the step's run; null when it was deleted or is no
    // WzProject, and both end as ProjectGone.
    const WzProjectSPtr project = qSharedPointerObjectCast<WzProject>(m_projectObject.toStrongRef());
    if (!project)
        return ProjectGone;
    templateValues(values);
    HtmlTemplateStep step;
    step.project = project;
    step.templateType = templateType;
    step.templateName = templateName();
    step.pageFileName = outputFileName();
    step.packageFileName = packageFileName;
    step.config = projectConfig();
    step.output = outputConfig();
    step.values = values;
    step.journal = m_journal;
    // The program's own records of the run are no files of the output.
    if (m_journal)
        step.runFiles = m_journal->writtenFiles();
    else if (RtvConfigObjectOutputItem *output = outputConfig())
        step.runFiles = output->fileList().files();
    step.runFiles.removeIf([](const QString &file) { return isOutputRecordPath(file); });
    const int result = step.run(progress);
    // Done whatever the result: a failed run may already have written files, and writePage lists
    // the page even when its write failed.
    for (const QString &file : std::as_const(step.writtenFiles))
        addOutputFile(file);
    // Told by the caller once the run is taken back, with what became of the folder.
    m_errors.append(step.errors);
    // Failed, as for a missing template or a refused name, becomes WriteFailed.
    return result == HtmlTemplateStep::PageNotWritten ? PageNotWritten
           : result == HtmlTemplateStep::Done         ? Done
                                                      : WriteFailed;
}

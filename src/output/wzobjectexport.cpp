#include "output/wzobjectexport.h"

#include "base/wzsavefile.h"
#include "base/wzsystemutils.h"
#include "base/wzwritejournal.h"
#include "config/rtvconfigobject.h"
#include "image/wzimagememoryreuse.h"
#include "output/exporttext.h"
#include "output/template/wzoutputplace.h"
#include "output/wzassetcopy.h"
#include "output/wzhtmlobject.h"
#include "output/wzwrittenfiles.h"
#include "project/wzprocessedpixels.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <climits>
#include <optional>

WzObjectExport::WzObjectExport(const QSharedPointer<WzObjectProject> &project, RtvConfigObjectOutputItem *output)
    : WzExport(project.staticCast<QObject>())
    , m_project(project)
    , m_output(output)
{
}

WzObjectExport::~WzObjectExport() = default;

RtvConfigObject *WzObjectExport::projectConfig()
{
    const QSharedPointer<WzObjectProject> project = m_project.toStrongRef();
    return project ? project->config() : nullptr;
}

RtvConfigObjectOutputItem *WzObjectExport::outputConfig()
{
    return m_output;
}

QString WzObjectExport::templateName()
{
    return m_output ? m_output->html()->htmlTemplate() : QStringLiteral("normal.wzt");
}

QString WzObjectExport::outputFileName()
{
    return m_output ? m_output->html()->filename() : QStringLiteral("output/index.html");
}

void WzObjectExport::addOutputFile(const QString &path)
{
    if (m_output)
        m_output->fileList().addFile(path, QString());
}

void WzObjectExport::templateValues(QVariantMap &values)
{
    if (!m_output)
        return;
    const QVariantMap saved = m_output->html()->variantMapValue("values");
    for (auto it = saved.cbegin(); it != saved.cend(); ++it)
        values.insert(it.key(), it.value());
}

std::unique_ptr<WzXmlVrObject> WzObjectExport::createWriter(const QSharedPointer<WzObjectProject> &project,
                                                            RtvConfigObjectOutputHtmlCss *output, QVariantMap *values)
{
    return std::make_unique<WzHtmlObject>(project, output, values);
}

int WzObjectExport::exportOutput(RtvConfigObjectOutputItem *output, WzProgressSPtr progress)
{
    auto *html = qobject_cast<RtvConfigObjectOutputHtmlCss *>(output);
    if (!html)
        return NotExported;
    return exportHtml5(html, progress);
}

int WzObjectExport::exportHtml5(RtvConfigObjectOutputHtmlCss *output, WzProgressSPtr progress)
{
    m_errors.clear();
    m_warnings.clear();
    m_notices.clear();
    m_publishedSources.clear();
    const QSharedPointer<WzObjectProject> project = m_project.toStrongRef();
    if (!project) {
        m_errors.append(tr("The project is no longer open."));
        return ProjectGone;
    }
    QVariantMap values;
    if (progress) {
        progress->setLabel(tr("HTML5 export"));
        progress->start();
        progress->setMaximum(project->states() * project->columns() * project->rows() + 10);
    }
    std::optional<WzWriteJournal> journal;
    std::optional<RunRecords> records;
    const QStringList folders = outputFolders(*project, *output);
    if (!output->filename().isEmpty() && !beginRun(*project, *output, folders, progress, journal, records)) {
        m_journal = nullptr;
        reportFailure(progress);
        return WriteFailed;
    }
    // Pixel memory goes round from one image to the next, through the tiles and the page's preview.
    WzImageMemoryReuse memoryReuse;
    // The page's preview is made from the pixels its cell's tiles were cut from.
    const WzProcessedPixels::Scope processedPixels;
    // Each folder the run saves files into is swept once of what killed saves left, not at every save.
    const WzSaveRun saveRun;
    // Texts that had to be cut short on the way (includes beyond their limits) fail the export.
    WzTextExpansionReport textProblems;
    int written = Done;
    QStringList untoldPhotographFolders;
    {
        std::unique_ptr<WzXmlVrObject> writer = createWriter(project, output, &values);
        writer->journal = m_journal;
        writer->written = records ? &records->before : nullptr;
        written = writer->run(progress);
        m_errors = writer->errors();
        m_warnings = writer->warnings();
        m_publishedSources = writer->publishedSources();
        untoldPhotographFolders = writer->untoldPhotographFolders();
        if (records) {
            records->madeFrom = writer->madeFrom();
            records->sourcesRead = writer->sourcesRead();
            records->tilesWritten = writer->tilesWritten();
        }
    }
    // Photographs that are missing or cannot be read would leave holes in the player: the
    // output fails, with each of them named.
    const bool imagesMissing = written == WzXmlVrObject::ImagesMissing;
    int result = imagesMissing ? int(WriteFailed) : written;
    if (written == Done) {
        if (progress)
            progress->setLabel(tr("HTML file"));
        // Saved answers of the template's form take the place of the writer's values.
        templateValues(values);
        result = output->html()->intValue("enabled", 1) != 0 ? exportTemplate(QStringLiteral("html5"), values, progress)
                                                             : int(Done);
    }
    m_errors += textProblems.problems();
    const bool textsCut = !textProblems.problems().isEmpty();
    if (result == Done && textsCut)
        result = WriteFailed;
    // Files in the way it wrote over that held something else: the user's, named all at once.
    if (result == Done && records) {
        if (const QString clashes = records->plan->clashMessage(records->plan->clashes(*journal)); !clashes.isEmpty()) {
            m_errors.append(clashes);
            result = WriteFailed;
        }
    }
    if (result == Done && records && !recordWrittenFiles(folders, *records, *journal))
        result = WriteFailed;
    // A cancel that came while the last step ran still stops the run before it counts.
    if (result == Done && progress && progress->isCanceled())
        result = Canceled;
    // The journal's commit puts the record in place: a full disk there takes the run back.
    if (journal && result == Done && !journal->commit()) {
        m_errors.append(exportText("The output folder cannot be written: %1").arg(journal->errorString()));
        result = WriteFailed;
    }
    if (journal)
        journal->rollBack();
    m_journal = nullptr;
    // Nothing of the run was published; what was, was told.
    if (result != Done)
        m_publishedSources.clear();
    else
        project->choices().rememberTold(untoldPhotographFolders);
    // Told once the run is taken back, so that what is said of the folder is true.
    const bool templateFailed = written == Done && (result == WriteFailed || result == PageNotWritten) && !textsCut;
    if (written == WriteFailed || imagesMissing || textsCut || templateFailed)
        reportFailure(progress);
    m_lastValues = values;
    if (progress)
        progress->finish();
    return result;
}

bool WzObjectExport::beginRun(const WzObjectProject &project, const RtvConfigObjectOutputHtmlCss &output,
                              const QStringList &folders, const WzProgressSPtr &progress,
                              std::optional<WzWriteJournal> &journal, std::optional<RunRecords> &records)
{
    // The project names where its output goes: where it may not, nothing is written, not even a
    // folder or the journal. The package goes where the user saved it: that file, not what else
    // its folder holds.
    const QString package = packageFileName.isEmpty() ? QString() : project.expandFilename(packageFileName, true);
    for (const QString &folder : folders) {
        const QString refused = !package.isEmpty() && folder == QFileInfo(package).absolutePath()
                                    ? refusedOutputFile(project, package)
                                    : refusedOutputFolder(project, folder);
        if (!refused.isEmpty()) {
            m_errors.append(refused);
            return false;
        }
    }
    // A run that does not finish is undone: the files it replaced come back, the files and
    // folders it made go, and nothing else in the folders is touched. Taking a run back, or
    // finishing one that was stopped once complete, is shown as it goes: thousands of tiles
    // take a while.
    const auto showJournal = [progress](WzWriteJournal::Work work, qsizetype done, qsizetype total) {
        if (!progress)
            return;
        if (done == 0) {
            progress->setLabel(work == WzWriteJournal::Work::FinishingEarlierRun
                                   ? tr("Finishing an earlier export that was stopped")
                               : work == WzWriteJournal::Work::TakingBackEarlierRun
                                   ? tr("Taking back an earlier export that was stopped")
                               : work == WzWriteJournal::Work::FinishingThisRun
                                   ? tr("Removing the copies of the files this export replaced")
                                   : tr("Taking back what this export wrote"));
            progress->setMaximum(int(std::min<qsizetype>(total, INT_MAX)));
        }
        progress->setValue(int(std::min<qsizetype>(done, INT_MAX)));
    };
    // file-gate: the run's journal in the output's folders, each refused above unless the output may write there
    journal.emplace(folders.first(), folders.mid(1), showJournal);
    if (progress) {
        progress->setLabel(tr("HTML5 export"));
        progress->setMaximum(project.states() * project.columns() * project.rows() + 10);
        progress->setValue(0);
    }
    if (!journal->isOpen()) {
        m_errors.append(exportText("The output folder cannot be written: %1").arg(journal->errorString()));
        return false;
    }
    if (journal->undidEarlierRun())
        m_notices.append(tr("An earlier export into '%1' had been stopped before it finished; what it had written "
                            "was taken back.")
                             .arg(QDir::toNativeSeparators(journal->folder())));
    m_journal = &*journal;
    // What the exports wrote before is what this run may reuse; on disk, this output's part is
    // open from now until the run commits, so that nothing of a run that is stopped is reused.
    records.emplace(folders.first());
    const bool page = output.html()->enabled() && !output.html()->filename().isEmpty();
    if (page && folders.at(1) != folders.first())
        records->pageFolder.emplace(folders.at(1));
    // Its names clash with nothing before it writes, once a run left behind was taken back; every
    // file it writes for the first time is checked again as it is written, the tiles too. A clash
    // takes back the journal and the folders it made.
    records->plan.emplace(project, output, records->before, records->pageFolder ? &*records->pageFolder : nullptr);
    if (!package.isEmpty())
        records->plan->allow(package);
    for (const QString &file : std::as_const(replaceFiles))
        records->plan->allow(file);
    if (replaceFilesInTheWay)
        records->plan->allowReplacing();
    if (const QString clash = records->plan->clash(); !clash.isEmpty()) {
        m_errors.append(clash);
        return false;
    }
    const WzOutputPlan *plan = &*records->plan;
    m_journal->setGuard([plan](const QString &path, bool exists) { return plan->refusedWrite(path, exists); });
    QString reason;
    const QString name = QFileInfo(project.expandFilename(output.filename(), true)).fileName();
    const auto kind = packageFileName.isEmpty() ? WzWrittenFiles::Kind::Page : WzWrittenFiles::Kind::Package;
    const QString pageFile = page ? project.expandFilename(output.html()->filename(), true) : QString();
    if (!records->record.open(name, kind, records->plan->projectTag(), m_journal, &reason, pageFile)) {
        m_errors.append(exportText("The output folder cannot be written: %1").arg(reason));
        return false;
    }
    return true;
}

void WzObjectExport::reportFailure(const WzProgressSPtr &progress) const
{
    // One message: why the output was not written, and what else was wrong on the way.
    if (progress) {
        progress->reportError(tr("The output was not written; its folder was left as it was:\n%1")
                                  .arg((m_errors + m_warnings).join(QLatin1Char('\n'))));
    }
}

WzObjectExport::RunRecords::RunRecords(const QString &folder)
    : before(folder)
    , record(before)
{
}

bool WzObjectExport::recordWrittenFiles(const QStringList &folders, RunRecords &records, WzWriteJournal &journal)
{
    // The run's files that it wrote, or that an export wrote before and it kept: a file listed
    // that the program did not write is the user's, whoever listed it.
    QHash<QString, QString> resolvedFolders;
    const auto resolved = [&](const QString &path) {
        const QFileInfo info(path);
        auto folder = resolvedFolders.constFind(info.absolutePath());
        if (folder == resolvedFolders.cend()) {
            // file-gate: the resolved folder of a file the export wrote, for its record of what it wrote
            const QString canonical = QFileInfo(info.absolutePath()).canonicalFilePath();
            folder = resolvedFolders.insert(info.absolutePath(), canonical.isEmpty() ? info.absolutePath() : canonical);
        }
        return folder.value() + QLatin1Char('/') + info.fileName();
    };
    QSet<QString> wrote;
    for (const QString &file : journal.writtenFiles())
        wrote.insert(file);
    QHash<QString, QByteArray> files;
    QSet<QString> listed;
    for (const QString &file : m_output->fileList().files()) {
        if (wrote.contains(resolved(file)) || records.before.records(file)) {
            files.insert(file, records.madeFrom.value(file));
            listed.insert(resolved(file));
        }
    }
    // What it wrote and did not list is its own all the same: the next run may write it again.
    for (const QString &file : std::as_const(wrote)) {
        if (!listed.contains(file))
            files.insert(file, QByteArray());
    }
    QList<const WzWrittenFiles *> others;
    if (records.pageFolder)
        others << &*records.pageFolder;
    // What the run may take away lies in the output's own folders, never beside a package.
    const QStringList removable = packageFileName.isEmpty() ? folders : folders.mid(0, folders.size() - 1);
    QString reason;
    const WzOutputPlan &plan = *records.plan;
    if (records.record.commit(
            files, records.sourcesRead, removable, others, &journal, &reason,
            [&plan](const QString &path) { return !plan.isProjectFile(path); }, plan.staleOutputs(folders.first()),
            records.tilesWritten)) {
        QStringList left;
        for (const QString &file : records.record.leftBehind())
            left << QDir::toNativeSeparators(file);
        if (!left.isEmpty())
            m_notices.append(tr("These files an earlier export wrote were changed since, and were left where they are: "
                                "%1")
                                 .arg(left.join(QStringLiteral(", "))));
        return true;
    }
    m_errors.append(exportText("The output folder cannot be written: %1").arg(reason));
    return false;
}

QStringList WzObjectExport::filesInTheWay(const QSharedPointer<WzObjectProject> &project,
                                          RtvConfigObjectOutputHtmlCss &output)
{
    if (!project || output.filename().isEmpty())
        return {};
    WzObjectExport job(project, &output);
    const QStringList folders = job.outputFolders(*project, output);
    const WzWrittenFiles before(folders.first());
    // What a stopped run left is known once it is taken back, and a record that is not this user's
    // refuses the export: the export names either.
    if (before.runLogged() || before.unreadable())
        return {};
    std::optional<WzWrittenFiles> pageFolder;
    if (folders.size() > 1 && folders.at(1) != folders.first())
        pageFolder.emplace(folders.at(1));
    const WzOutputPlan plan(*project, output, before, pageFolder ? &*pageFolder : nullptr);
    return plan.filesInTheWay();
}

QStringList WzObjectExport::outputFolders(const WzObjectProject &project, RtvConfigObjectOutputHtmlCss &output) const
{
    QStringList folders{QFileInfo(project.expandFilename(output.filename(), true)).absolutePath()};
    if (output.html()->enabled() && !output.html()->filename().isEmpty())
        folders << QFileInfo(project.expandFilename(output.html()->filename(), true)).absolutePath();
    if (!packageFileName.isEmpty())
        folders << QFileInfo(project.expandFilename(packageFileName, true)).absolutePath();
    return folders;
}

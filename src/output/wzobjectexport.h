#pragma once

#include "base/wzwritejournal.h"
#include "output/wzexport.h"
#include "output/wzoutputplan.h"
#include "output/wzwrittenfiles.h"
#include "project/wzobjectproject.h"

#include <QHash>

#include <memory>
#include <optional>

class RtvConfigObjectOutputHtmlCss;
class WzXmlVrObject;

// The export of one output of an object movie project. Only HTML5 outputs are exported.
class WzObjectExport : public WzExport
{
    Q_OBJECT

public:
    WzObjectExport(const QSharedPointer<WzObjectProject> &project, RtvConfigObjectOutputItem *output);
    ~WzObjectExport() override;

    RtvConfigObject *projectConfig() override;
    RtvConfigObjectOutputItem *outputConfig() override;
    QString templateName() override;
    QString outputFileName() override;
    void addOutputFile(const QString &path) override;
    void templateValues(QVariantMap &values) override;

    // The entry point: -1 for an output that is not HTML5 (the progress is not touched),
    // otherwise the result of exportHtml5.
    int exportOutput(RtvConfigObjectOutputItem *output, WzProgressSPtr progress);
    int exportHtml5(RtvConfigObjectOutputHtmlCss *output, WzProgressSPtr progress);

    // The values the last run handed to the page step.
    QVariantMap lastTemplateValues() const { return m_lastValues; }

    // The files in the output's folders that an export of it would write over and that no export
    // of it is known to have written as they are (absolute paths), as far as they are known before
    // it runs: what the user is asked about before the export replaces them.
    static QStringList filesInTheWay(const QSharedPointer<WzObjectProject> &project,
                                     RtvConfigObjectOutputHtmlCss &output);
    // Files the user let the export replace (absolute paths), and whether it may replace every file
    // in its way; they are kept until the export is complete. Otherwise a file in the way whose
    // bytes differ from what the export writes fails it, every such file named.
    QStringList replaceFiles;
    bool replaceFilesInTheWay = false;

protected:
    // The writer of the output's files.
    virtual std::unique_ptr<WzXmlVrObject> createWriter(const QSharedPointer<WzObjectProject> &project,
                                                        RtvConfigObjectOutputHtmlCss *output, QVariantMap *values);

private:
    // What the exports into the output's folders wrote before this run, and the record this run
    // keeps of what it writes.
    struct RunRecords
    {
        explicit RunRecords(const QString &folder);
        // As the run found it: what it may reuse.
        const WzWrittenFiles before;
        WzWrittenFiles record;
        // The record of the page's folder, when it is another: the files it names stay.
        std::optional<WzWrittenFiles> pageFolder;
        // What the run may write and remove.
        std::optional<WzOutputPlan> plan;
        // What the writer made its files from, and the sources it read.
        QHash<QString, QByteArray> madeFrom;
        QHash<QByteArray, QByteArray> sourcesRead;
        // What the writer took of its tiles as it wrote them.
        QHash<QString, WzOutputFolder::Written> tilesWritten;
    };

    // Tells the user, through the progress, why the output was not written.
    void reportFailure(const WzProgressSPtr &progress) const;
    // Opens the run's journal in the output's folders (taking back a run that was stopped) and
    // marks the output's part of the record open; false, with the reason in the errors, when the
    // output may not or cannot be written.
    bool beginRun(const WzObjectProject &project, const RtvConfigObjectOutputHtmlCss &output,
                  const QStringList &folders, const WzProgressSPtr &progress, std::optional<WzWriteJournal> &journal,
                  std::optional<RunRecords> &records);
    // Records what this run wrote in the output's part of the record, and takes away what the
    // last export of this output and kind wrote and this one did not (see WzWrittenFiles); false,
    // with the reason in the errors, when that failed.
    bool recordWrittenFiles(const QStringList &folders, RunRecords &records, WzWriteJournal &journal);
    // The folders the output writes into: its configuration file's (where its journal is kept),
    // its page's and its package's.
    QStringList outputFolders(const WzObjectProject &project, RtvConfigObjectOutputHtmlCss &output) const;

    QWeakPointer<WzObjectProject> m_project;
    RtvConfigObjectOutputItem *m_output = nullptr;
    QVariantMap m_lastValues;
};

#pragma once

#include "output/wzexport.h"
#include "project/wzobjectproject.h"

#include <memory>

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

protected:
    // The writer of the output's files.
    virtual std::unique_ptr<WzXmlVrObject> createWriter(const QSharedPointer<WzObjectProject> &project,
                                                        RtvConfigObjectOutputHtmlCss *output, QVariantMap *values);

private:
    // Tells the user, through the progress, why the output was not written.
    void reportFailure(const WzProgressSPtr &progress) const;
    // Takes away what the last export of the output wrote and this one did not (see
    // WzWrittenFiles), and records what this one wrote; false, with the reason in the errors,
    // when that failed.
    bool removeEarlierFiles(const QStringList &folders, WzWriteJournal &journal);
    // The folders the output writes into: its configuration file's (where its journal is kept),
    // its page's and its package's.
    QStringList outputFolders(const WzObjectProject &project, RtvConfigObjectOutputHtmlCss &output) const;

    QWeakPointer<WzObjectProject> m_project;
    RtvConfigObjectOutputItem *m_output = nullptr;
    QVariantMap m_lastValues;
};

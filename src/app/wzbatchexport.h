#pragma once

#include "image/wzprogress.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

class QTextStream;
class WzObjectProject;
using WzObjectProjectSPtr = QSharedPointer<WzObjectProject>;

// The result of exporting one project.
struct WzBatchResult
{
    bool ok = false;
    QString message;
};

// Generates every enabled output of a loaded project. Batch mode runs one per project file.
class WzBatchExporter
{
public:
    virtual ~WzBatchExporter();
    virtual WzBatchResult exportProject(const WzObjectProjectSPtr &project,
                                        const WzProgressSPtr &progress) = 0;
};

// Stand-in for the export job until the output writers are built: it generates nothing and
// says so, so that a batch run never reports success for outputs it did not write.
class WzBatchExporterStandIn : public WzBatchExporter
{
    Q_DECLARE_TR_FUNCTIONS(WzBatchExporterStandIn)
public:
    WzBatchResult exportProject(const WzObjectProjectSPtr &project,
                                const WzProgressSPtr &progress) override;
};

// Batch mode: loads each project file and exports it, writing one line per file to out (done
// or skipped) or err (failed). progress, when given, shows which file is being worked on.
// Returns the process exit code: 0 when nothing failed, 1 otherwise.
int runBatchExport(const QStringList &files, const QString &tPath, WzBatchExporter &exporter, QTextStream &out,
                   QTextStream &err, const WzProgressSPtr &progress = {});

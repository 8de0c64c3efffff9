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

// The program's exporter: runs the export job for every HTML5 output of the project. A project
// succeeds only when each of its outputs was written completely; one without HTML5 outputs
// has nothing to write and fails, so that a batch run never reports an export that did not happen.
class WzBatchObjectExporter : public WzBatchExporter
{
    Q_DECLARE_TR_FUNCTIONS(WzBatchObjectExporter)
public:
    WzBatchResult exportProject(const WzObjectProjectSPtr &project,
                                const WzProgressSPtr &progress) override;
};

// Batch mode: loads each project file and exports it, writing one line per file to out (done
// or skipped) or err (failed). progress, when given, shows which file is being worked on.
// Returns the process exit code: 0 when nothing failed, 1 otherwise.
int runBatchExport(const QStringList &files, const QString &tPath, WzBatchExporter &exporter, QTextStream &out,
                   QTextStream &err, const WzProgressSPtr &progress = {});

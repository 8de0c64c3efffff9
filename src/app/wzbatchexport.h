#pragma once

#include "image/wzprogress.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <memory>

class QIODevice;
class QTextStream;
class WzObjectProject;
using WzObjectProjectSPtr = QSharedPointer<WzObjectProject>;

// The result of exporting one project: a summary or the reasons, one message per line.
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
    virtual WzBatchResult exportProject(const WzObjectProjectSPtr &project, const WzProgressSPtr &progress) = 0;
};

// The program's exporter: runs the export job for every HTML5 output of the project. A project
// succeeds only when each of its outputs was written completely; one without HTML5 outputs
// has nothing to write and fails, so that a batch run never reports an export that did not happen.
class WzBatchObjectExporter : public WzBatchExporter
{
    Q_DECLARE_TR_FUNCTIONS(WzBatchObjectExporter)
public:
    WzBatchResult exportProject(const WzObjectProjectSPtr &project, const WzProgressSPtr &progress) override;
    // The exports may replace the files in their way that no export of theirs wrote as they are
    // ("--replace-files"), keeping them until each is complete.
    bool replaceFilesInTheWay = false;
};

// Batch mode's progress on a terminal, so that minutes of work are not silent: one line,
// rewritten in place, with the output being written (the title), the step (the label) and
// how far it has come (the tile step counts images); cleared when a step finishes, so that
// the result lines of the run stand alone. A line wider than the terminal would wrap, and the
// rows above the cursor would never be cleared: it loses its beginning instead.
class WzTerminalProgress : public WzProgress
{
public:
    // Writes to the terminal device, which must stay open while this lives; columns is the
    // terminal's width, 0 when unknown.
    explicit WzTerminalProgress(QIODevice *terminal, int columns = 0);
    ~WzTerminalProgress() override;
    // A progress on standard error when that is a terminal; null otherwise (a log, a pipe).
    static WzProgressSPtr forStandardError();

    void start() override;
    void setTitle(const QString &title) override;
    void setLabel(const QString &label) override;
    void setMaximum(int maximum) override;
    void setValue(int value) override;
    void finish() override;

private:
    void show();
    // Takes the line shown off the terminal.
    void clear();

    // The text as it fits on one row of the terminal.
    QString fitted(const QString &text) const;

    QIODevice *m_terminal;
    int m_columns;
    std::unique_ptr<QIODevice> m_ownTerminal;
    QString m_shown;
};

// While it lives, SIGINT, SIGTERM and SIGHUP cancel the batch run instead of ending the process:
// the export under way is rolled back and the run ends with 128 + the signal's number. The
// handler only notes the signal; the export sees it where it checks for a cancel, and one that
// comes after the export's last check finds it committed.
class WzBatchInterrupt
{
public:
    WzBatchInterrupt();
    ~WzBatchInterrupt();
    WzBatchInterrupt(const WzBatchInterrupt &) = delete;
    WzBatchInterrupt &operator=(const WzBatchInterrupt &) = delete;
    // The signal that arrived, 0 while none did.
    static int signal();
};

// Batch mode: loads each project file and exports it, writing one line per file to out
// (exported) or err (failed or skipped), each further message of the file on an indented line
// below. progress, when given, shows which file is being worked on and the steps of its export.
// Returns the process exit code: ExitDone when every file was exported, ExitNotExported otherwise,
// 128 + the signal's number when a WzBatchInterrupt stopped the run (the files after the one
// being exported then are not exported). A signal that came as the last file's export committed
// stopped nothing: the run says so and ends as it would have without it. allowedOutputs are the
// folders the user allowed the projects of this run to write their outputs into (--allow-output).
int runBatchExport(const QStringList &files, const QString &tPath, WzBatchExporter &exporter, QTextStream &out,
                   QTextStream &err, const WzProgressSPtr &progress = {}, const QStringList &allowedOutputs = {});

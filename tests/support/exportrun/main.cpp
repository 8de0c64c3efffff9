// Exports one output of a project, as Generate or Package does, and ends with the export's result:
//   rtv_export_run <project.rtvx> [--output <index>] [--package <file>]
//                  [--kill-at-label <text>] [--kill-after <count>] [--as-program yes]
// With --kill-at-label it kills itself (SIGKILL, nothing undone) when the export's progress
// takes that label; with --kill-after, at that call of its progress (labels, values, starts):
// a run stopped where a test wants it, or at a point a random sequence draws. It runs with the
// tests' settings and folders, or with --as-program with the program's own (its key, its
// settings), as "rotavista -x" in the same home does. The export's errors and notices go to
// standard error, one per line.
#include "config/rtvconfigobject.h"
#include "image/wztilecache.h"
#include "output/wzobjectexport.h"
#include "support/projecttestsupport.h"

#include <QGuiApplication>
#include <QStandardPaths>
#include <QTextStream>

#include <csignal>

namespace {

// Ends the process where asked, as a kill from outside would.
class KillingProgress : public WzProgress
{
public:
    QString killLabel;
    qint64 killAfter = -1;

    void setLabel(const QString &label) override
    {
        WzProgress::setLabel(label);
        if (!killLabel.isEmpty() && label == killLabel)
            std::raise(SIGKILL);
        counted();
    }
    void setValue(int value) override
    {
        WzProgress::setValue(value);
        counted();
    }
    void start() override
    {
        WzProgress::start();
        counted();
    }

private:
    void counted()
    {
        if (killAfter >= 0 && m_calls++ >= killAfter)
            std::raise(SIGKILL);
    }
    qint64 m_calls = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QTextStream err(stderr);
    if (args.isEmpty()) {
        err << "usage: rtv_export_run <project.rtvx> [--output <index>] [--package <file>] [--kill-at-label <text>] "
               "[--kill-after <count>]\n";
        return 2;
    }
    const QString projectFile = args.takeFirst();
    int outputIndex = 0;
    QString package;
    auto progress = QSharedPointer<KillingProgress>::create();
    while (args.size() >= 2) {
        const QString option = args.takeFirst();
        const QString value = args.takeFirst();
        if (option == QLatin1String("--output"))
            outputIndex = value.toInt();
        else if (option == QLatin1String("--package"))
            package = value;
        else if (option == QLatin1String("--kill-at-label"))
            progress->killLabel = value;
        else if (option == QLatin1String("--kill-after"))
            progress->killAfter = value.toLongLong();
        else if (option == QLatin1String("--as-program")) {
            QStandardPaths::setTestModeEnabled(false);
            QCoreApplication::setOrganizationName(QStringLiteral("TallowmereSoftware"));
            QCoreApplication::setApplicationName(QStringLiteral("Rotavista"));
        }
    }
    QStringList warnings;
    setUpProjectTables(&warnings);
    // As the program does at its start: images kept in tiles swap to this run's file.
    if (!WzTileCache::open()) {
        err << "the image cache could not be opened\n";
        return 2;
    }
    const auto project = QSharedPointer<WzObjectProject>::create();
    if (project->load(projectFile, WzProgressSPtr()) != 0) {
        err << "the project could not be loaded\n";
        return 2;
    }
    project->writeElementsToConfig();
    RtvConfigObjectOutputPlayer *output = project->config()->output()->outputs().value(outputIndex);
    if (!output) {
        err << "the project has no output " << outputIndex << "\n";
        return 2;
    }
    WzObjectExport job(project, output);
    job.packageFileName = package;
    const int result = job.exportOutput(output, progress);
    for (const QString &line : job.errors() + job.notices())
        err << line << "\n";
    return result;
}

#include "app/wzbatchexport.h"

#include "app/wzapplog.h"
#include "app/wzappprojecthost.h"
#include "config/rtvconfigobject.h"
#include "output/wzobjectexport.h"
#include "project/wzobjectproject.h"
#include "project/wzobjectprojectcontroller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTextStream>

#include <unistd.h>

#include <algorithm>

WzBatchExporter::~WzBatchExporter() = default;

WzBatchResult WzBatchObjectExporter::exportProject(const WzObjectProjectSPtr &project, const WzProgressSPtr &progress)
{
    if (!project || !project->config())
        return {false, tr("The project is not open.")};
    int written = 0;
    QStringList failures;
    QStringList warnings;
    for (RtvConfigObjectOutputPlayer *output : project->config()->output()->outputs()) {
        if (!qobject_cast<RtvConfigObjectOutputHtmlCss *>(output))
            continue;
        const QString page = project->expandFilename(output->html()->filename(), true);
        if (progress)
            progress->setTitle(QDir::toNativeSeparators(page));
        WzObjectExport job(project, output);
        const int result = job.exportOutput(output, progress);
        warnings += job.warnings();
        if (result == WzExport::Done) {
            ++written;
            continue;
        }
        QString reason = job.errors().join(QLatin1Char(' '));
        if (reason.isEmpty())
            reason = tr("result %1").arg(result);
        failures << tr("output '%1': %2").arg(QDir::toNativeSeparators(page), reason);
    }
    if (!failures.isEmpty())
        return {false, (failures + warnings).join(QLatin1Char(' '))};
    if (written == 0)
        return {false, tr("The project has no HTML5 output.")};
    return {true, (QStringList(tr("%n output(s)", nullptr, written)) + warnings).join(QStringLiteral("; "))};
}

namespace {

// Back to the start of the line, and the line cleared.
constexpr char kClearLine[] = "\r\033[K";

} // namespace

WzTerminalProgress::WzTerminalProgress(QIODevice *terminal)
    : m_terminal(terminal)
{
}

WzTerminalProgress::~WzTerminalProgress()
{
    if (!m_shown.isEmpty())
        m_terminal->write(kClearLine);
}

WzProgressSPtr WzTerminalProgress::forStandardError()
{
    if (!::isatty(STDERR_FILENO))
        return {};
    auto file = std::make_unique<QFile>();
    if (!file->open(STDERR_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered))
        return {};
    auto progress = QSharedPointer<WzTerminalProgress>::create(file.get());
    progress->m_ownTerminal = std::move(file);
    return progress;
}

void WzTerminalProgress::start()
{
    WzProgress::start();
    show();
}

void WzTerminalProgress::setTitle(const QString &title)
{
    WzProgress::setTitle(title);
    show();
}

void WzTerminalProgress::setLabel(const QString &label)
{
    WzProgress::setLabel(label);
    show();
}

void WzTerminalProgress::setMaximum(int maximum)
{
    WzProgress::setMaximum(maximum);
    show();
}

void WzTerminalProgress::setValue(int value)
{
    WzProgress::setValue(value);
    show();
}

void WzTerminalProgress::finish()
{
    WzProgress::finish();
    clear();
}

void WzTerminalProgress::clear()
{
    if (!m_shown.isEmpty())
        m_terminal->write(kClearLine);
    m_shown.clear();
}

void WzTerminalProgress::show()
{
    if (!isRunning())
        return;
    if (label().isEmpty()) {
        clear();
        return;
    }
    QString text = title().isEmpty() ? label() : title() + QStringLiteral(": ") + label();
    if (maximum() > 0 && value() > 0)
        text += QStringLiteral(" %1/%2").arg(std::min(value(), maximum())).arg(maximum());
    if (text == m_shown)
        return;
    m_terminal->write(kClearLine + text.toLocal8Bit());
    m_shown = text;
}

namespace {

// Loads the project and exports it; warnings the project raises on the way join the message.
WzBatchResult exportFile(const QString &file, WzBatchExporter &exporter)
{
    auto *host = dynamic_cast<WzAppProjectHost *>(WzProjectHost::instance());
    if (host)
        host->setCollectWarnings(true);
    WzObjectProjectController controller;
    const WzProgressSPtr progress = WzProgressSPtr::create();
    WzBatchResult result;
    if (!QFileInfo(file).isFile()) {
        result.message = QCoreApplication::translate("WzBatchExporter", "The project file does not exist.");
    } else if (controller.project()->load(file, progress) != 0) {
        result.message = progress->lastError();
    } else {
        result = exporter.exportProject(controller.project(), progress);
        if (!result.ok && result.message.isEmpty())
            result.message = progress->lastError();
    }
    if (host) {
        const QStringList warnings = host->takeWarnings();
        if (!warnings.isEmpty())
            result.message = (QStringList(result.message) + warnings).join(QLatin1Char(' ')).trimmed();
        host->setCollectWarnings(false);
    }
    result.message = result.message.simplified();
    return result;
}

// What batch mode does with one file, and the text of its result line after the file's name.
WzBatchResult batchFileResult(const QString &file, const QString &tPath, bool qtvrToSwf, WzBatchExporter &exporter)
{
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QLatin1String("mov") && (tPath.isEmpty() || qtvrToSwf))
        return {true, QCoreApplication::translate("WzBatchExporter", "skipped")};
    if (suffix != QLatin1String("rtvx")) {
        qCDebug(lcApp) << QLatin1String("Export All : Temp ") + tPath;
        return {true, QCoreApplication::translate("WzBatchExporter", "skipped, not a project file")};
    }
    qCDebug(lcApp) << QLatin1String("Export All: ") + file;
    const WzBatchResult result = exportFile(file, exporter);
    if (!result.ok)
        return {false, QCoreApplication::translate("WzBatchExporter", "export failed: ") + result.message};
    QString line = QCoreApplication::translate("WzBatchExporter", "exported");
    if (!result.message.isEmpty())
        line += QStringLiteral(" (%1)").arg(result.message);
    return {true, line};
}

} // namespace

int runBatchExport(const QStringList &files, const QString &tPath, WzBatchExporter &exporter, QTextStream &out,
                   QTextStream &err, const WzProgressSPtr &progress)
{
    const bool qtvrToSwf = QSettings().value(QStringLiteral("dragdrop/qtvr2swf"), false).toBool();
    if (progress) {
        progress->setMaximum(int(files.size()));
        progress->start();
    }
    int failures = 0;
    for (const QString &file : files) {
        if (progress)
            progress->setLabel(file);
        const WzBatchResult result = batchFileResult(file, tPath, qtvrToSwf, exporter);
        // The result line stands alone: the line of the file being worked on goes first.
        if (progress)
            progress->setLabel(QString());
        (result.ok ? out : err) << file << ": " << result.message << Qt::endl;
        if (!result.ok)
            ++failures;
        if (progress)
            progress->increment();
    }
    if (progress)
        progress->finish();
    return failures == 0 ? 0 : 1;
}

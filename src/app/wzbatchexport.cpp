#include "app/wzbatchexport.h"

#include "app/wzapplog.h"
#include "app/wzappprojecthost.h"
#include "app/wzcommandline.h"
#include "config/rtvconfigobject.h"
#include "output/wzobjectexport.h"
#include "output/wzoutputplan.h"
#include "project/wzobjectproject.h"
#include "project/wzobjectprojectcontroller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>
#include <QTextStream>

#include <csignal>

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cwchar>

WzBatchExporter::~WzBatchExporter() = default;

namespace {

// Messages one per line: the line breaks a message has of its own become blanks.
QString messageList(const QStringList &messages)
{
    QStringList lines;
    for (const QString &message : messages)
        lines.append(message.simplified());
    return lines.join(QLatin1Char('\n'));
}

} // namespace

WzBatchResult WzBatchObjectExporter::exportProject(const WzObjectProjectSPtr &project, const WzProgressSPtr &progress)
{
    if (!project || !project->config())
        return {false, tr("The project is not open.")};
    int written = 0;
    QStringList failures;
    QStringList published;
    QStringList warnings;
    QStringList notices;
    for (RtvConfigObjectOutputPlayer *output : project->config()->output()->outputs()) {
        if (!qobject_cast<RtvConfigObjectOutputHtmlCss *>(output))
            continue;
        const QString page = project->expandFilename(output->html()->filename(), true);
        if (progress)
            progress->setTitle(QDir::toNativeSeparators(page));
        WzObjectExport job(project, output);
        job.replaceFilesInTheWay = replaceFilesInTheWay;
        const int result = job.exportOutput(output, progress);
        published += job.publishedSources();
        warnings += job.warnings();
        notices += job.notices();
        if (result == WzExport::Done) {
            ++written;
            continue;
        }
        QString reason = messageList(job.errors());
        if (result == WzExport::Canceled)
            reason = tr("canceled; the previous output was kept.");
        else if (reason.isEmpty())
            reason = tr("result %1").arg(result);
        failures << tr("output '%1': %2").arg(outputLabel(*project, *output), reason);
        if (result == WzExport::Canceled)
            break;
    }
    // The asset folders published, then each warning, on a line of its own.
    const QStringList notes = QStringList(messageList(notices + published + warnings));
    if (!failures.isEmpty())
        return {false, (failures + notes).join(QLatin1Char('\n'))};
    if (written == 0)
        return {false, tr("The project has no HTML5 output.")};
    return {true, (QStringList(tr("%n output(s)", nullptr, written)) + notes).join(QLatin1Char('\n'))};
}

namespace {

volatile std::sig_atomic_t interruptSignal = 0;

extern "C" void noteInterrupt(int signal)
{
    interruptSignal = signal;
}

} // namespace

WzBatchInterrupt::WzBatchInterrupt()
{
    interruptSignal = 0;
    struct sigaction action
    {
    };
    action.sa_handler = noteInterrupt;
    sigemptyset(&action.sa_mask);
    // Reads and writes under way go on: the export notices the cancel at its next check.
    action.sa_flags = SA_RESTART;
    for (const int signal : batchStopSignals)
        ::sigaction(signal, &action, nullptr);
}

WzBatchInterrupt::~WzBatchInterrupt()
{
    for (const int signal : batchStopSignals)
        std::signal(signal, SIG_DFL);
    interruptSignal = 0;
}

int WzBatchInterrupt::signal()
{
    return interruptSignal;
}

namespace {

// Back to the start of the line, and the line cleared.
constexpr char kClearLine[] = "\r\033[K";
// What stands for the cut beginning of a line too wide for the terminal.
constexpr char kCutMark[] = "...";

// The width of the terminal on the file descriptor; 0 when it does not say.
int terminalColumns(int descriptor)
{
    winsize size{};
    return ::ioctl(descriptor, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

} // namespace

WzTerminalProgress::WzTerminalProgress(QIODevice *terminal, int columns)
    : m_terminal(terminal)
    , m_columns(columns)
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
    auto progress = QSharedPointer<WzTerminalProgress>::create(file.get(), terminalColumns(STDERR_FILENO));
    progress->m_ownTerminal = std::move(file);
    return progress;
}

void WzTerminalProgress::start()
{
    // A new step counts from nothing: the last step's count is not shown with its label.
    WzProgress::setValue(0);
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
    text = fitted(text);
    if (text == m_shown)
        return;
    m_terminal->write(kClearLine + text.toLocal8Bit());
    m_shown = text;
}

QString WzTerminalProgress::fitted(const QString &text) const
{
    if (m_columns <= 0)
        return text;
    // One column stays free: a cursor past the last column wraps on some terminals. The end of
    // the line, with the step and its count, is what changes: the beginning goes.
    const int room = m_columns - 1;
    const std::u32string characters = text.toStdU32String();
    const int markWidth = int(sizeof(kCutMark)) - 1;
    int width = 0;
    size_t kept = 0;       // characters of the end that fit
    size_t keptMarked = 0; // those that fit beside the cut mark
    for (auto character = characters.crbegin(); character != characters.crend(); ++character) {
        // Columns of the character on the terminal: East Asian characters take two.
        width += std::max(::wcwidth(wchar_t(*character)), 1);
        if (width > room)
            break;
        ++kept;
        if (width <= room - markWidth)
            ++keptMarked;
    }
    if (kept == characters.size())
        return text;
    // A terminal too narrow for the mark shows only the end.
    const bool marked = room > markWidth;
    const QString tail = QString::fromStdU32String(characters.substr(characters.size() - (marked ? keptMarked : kept)));
    return marked ? QLatin1String(kCutMark) + tail : tail;
}

namespace {

// What one file's load and export report: shown where the run shows its progress, while the
// errors stay with the file, for its result.
class BatchFileProgress : public WzProgress
{
public:
    // display may be null: nothing is shown.
    explicit BatchFileProgress(WzProgressSPtr display)
        : m_display(std::move(display))
    {
    }

    void setMaximum(int maximum) override
    {
        WzProgress::setMaximum(maximum);
        if (m_display)
            m_display->setMaximum(maximum);
    }
    void setLabel(const QString &label) override
    {
        WzProgress::setLabel(label);
        if (m_display)
            m_display->setLabel(label);
    }
    void setTitle(const QString &title) override
    {
        WzProgress::setTitle(title);
        if (m_display)
            m_display->setTitle(title);
    }
    void setValue(int value) override
    {
        WzProgress::setValue(value);
        if (m_display)
            m_display->setValue(value);
    }
    void start() override
    {
        WzProgress::setValue(0);
        WzProgress::start();
        if (!m_display)
            return;
        m_display->start();
        // A new step's count starts afresh: the display's earlier count is not this step's.
        m_display->setMaximum(maximum());
        m_display->setValue(value());
    }
    void finish() override
    {
        WzProgress::finish();
        if (m_display)
            m_display->finish();
    }
    // A signal cancels as the user's Cancel does, also when nothing is shown.
    bool isCanceled() const override
    {
        return WzBatchInterrupt::signal() != 0 || WzProgress::isCanceled() || (m_display && m_display->isCanceled());
    }
    WzProgressSPtr subProgress() override { return m_display ? m_display->subProgress() : WzProgressSPtr(); }

private:
    WzProgressSPtr m_display;
};

// The progress one file reports to: the level below the run's in a window that has one, else
// the run's own (one line on a terminal); a plain one without a display.
WzProgressSPtr fileProgress(const WzProgressSPtr &run)
{
    const WzProgressSPtr level = run ? run->subProgress() : WzProgressSPtr();
    return QSharedPointer<BatchFileProgress>::create(level ? level : run);
}

// The lines of messages, blank ones left out.
QStringList messageLines(const QString &messages)
{
    QStringList lines;
    for (const QString &line : messages.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            lines.append(line.simplified());
    }
    return lines;
}

// Loads the project and exports it, into the folders allowed for this run as well; warnings the
// project raises on the way are further messages.
WzBatchResult exportFile(const QString &file, WzBatchExporter &exporter, const WzProgressSPtr &runProgress,
                         const QStringList &allowedOutputs)
{
    auto *host = dynamic_cast<WzAppProjectHost *>(WzProjectHost::instance());
    if (host)
        host->setCollectWarnings(true);
    WzObjectProjectController controller;
    const WzProgressSPtr progress = fileProgress(runProgress);
    WzBatchResult result;
    // file-gate: a file or folder the user chose in a dialog, dropped or named on the command line, not one a document
    // names
    if (!QFileInfo(file).isFile()) {
        result.message = QCoreApplication::translate("WzBatchExporter", "The project file does not exist.");
    } else if (controller.project()->load(file, progress) != 0) {
        result.message = progress->lastError();
    } else {
        for (const QString &folder : allowedOutputs)
            controller.project()->choices().allowForThisRun(folder, WzChosenFiles::Use::Write);
        result = exporter.exportProject(controller.project(), progress);
        if (!result.ok && result.message.isEmpty())
            result.message = progress->lastError();
    }
    if (host) {
        const QStringList warnings = host->takeWarnings();
        if (!warnings.isEmpty())
            result.message += QLatin1Char('\n') + messageList(warnings);
        host->setCollectWarnings(false);
    }
    return result;
}

// What batch mode did with one file: whether it was exported, what that is called, and the
// messages that say more.
struct BatchOutcome
{
    bool exported = false;
    QString text;
    QStringList messages;
};

BatchOutcome notExported(const char *reason)
{
    return {false, QCoreApplication::translate("WzBatchExporter", reason), {}};
}

BatchOutcome batchFileResult(const QString &file, const QString &tPath, bool qtvrToSwf, WzBatchExporter &exporter,
                             const WzProgressSPtr &progress, const QStringList &allowedOutputs)
{
    const QFileInfo info(file);
    const QString suffix = info.suffix().toLower();
    if (suffix == QLatin1String("mov") && (tPath.isEmpty() || qtvrToSwf))
        return notExported(QT_TRANSLATE_NOOP("WzBatchExporter", "skipped"));
    if (suffix != QLatin1String("rtvx")) {
        qCDebug(lcApp) << QLatin1String("Export All : Temp ") + tPath;
        // file-gate: a file or folder the user chose in a dialog, dropped or named on the command line, not one a
        // document names
        if (info.isDir())
            return notExported(QT_TRANSLATE_NOOP("WzBatchExporter", "skipped, a folder, not a project file"));
        // file-gate: a file or folder the user chose in a dialog, dropped or named on the command line, not one a
        // document names
        if (!info.exists())
            return notExported(QT_TRANSLATE_NOOP("WzBatchExporter", "skipped, no such file"));
        return notExported(QT_TRANSLATE_NOOP("WzBatchExporter", "skipped, not a project file"));
    }
    qCDebug(lcApp) << QLatin1String("Export All: ") + file;
    const WzBatchResult result = exportFile(file, exporter, progress, allowedOutputs);
    const QStringList messages = messageLines(result.message);
    if (!result.ok)
        return {false, QCoreApplication::translate("WzBatchExporter", "export failed"), messages};
    BatchOutcome outcome{true, QCoreApplication::translate("WzBatchExporter", "exported"), messages};
    // The exporter's summary in brackets; what was said on the way on lines of their own.
    if (!outcome.messages.isEmpty())
        outcome.text += QStringLiteral(" (%1)").arg(outcome.messages.takeFirst());
    return outcome;
}

// The file's result line and, indented, one line for each further message.
void writeOutcome(QTextStream &stream, const QString &file, BatchOutcome outcome)
{
    stream << file << ": " << outcome.text;
    if (!outcome.exported && !outcome.messages.isEmpty())
        stream << ": " << outcome.messages.takeFirst();
    stream << Qt::endl;
    for (const QString &message : std::as_const(outcome.messages))
        stream << "  " << message << Qt::endl;
}

} // namespace

int runBatchExport(const QStringList &files, const QString &tPath, WzBatchExporter &exporter, QTextStream &out,
                   QTextStream &err, const WzProgressSPtr &progress, const QStringList &allowedOutputs)
{
    const bool qtvrToSwf = QSettings().value(QStringLiteral("dragdrop/qtvr2swf"), false).toBool();
    // Nobody is there to choose: what the run lets through is for the run alone.
    WzChosenFiles::setRecording(false);
    const QScopeGuard recordAgain([] { WzChosenFiles::setRecording(true); });
    int notDone = 0;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString &file = files.at(i);
        if (progress) {
            // Again for each file: the export before ended it.
            progress->start();
            progress->setTitle(QString());
            progress->setMaximum(int(files.size()));
            progress->setValue(int(i) + 1);
            progress->setLabel(file);
        }
        const BatchOutcome outcome = batchFileResult(file, tPath, qtvrToSwf, exporter, progress, allowedOutputs);
        // The result line stands alone: the line of the file being worked on goes first.
        if (progress)
            progress->setLabel(QString());
        writeOutcome(outcome.exported ? out : err, file, outcome);
        if (!outcome.exported)
            ++notDone;
        if (const int signal = WzBatchInterrupt::signal()) {
            const QString name = QString::fromLocal8Bit(::strsignal(signal));
            const bool last = i + 1 == files.size();
            // A signal that came once the export had committed stopped nothing of it: the run
            // says so, and ends as it would have without the signal when nothing was left to do.
            if (outcome.exported && last) {
                err << QCoreApplication::translate("WzBatchExporter",
                                                   "Signal %1 (%2) came as the export finished: its output was kept.")
                           .arg(signal)
                           .arg(name)
                    << Qt::endl;
                break;
            }
            err << (outcome.exported
                        ? QCoreApplication::translate("WzBatchExporter",
                                                      "Stopped by signal %1 (%2) after the export under way had "
                                                      "finished: its output was kept, the files after it were not "
                                                      "exported.")
                        : QCoreApplication::translate("WzBatchExporter",
                                                      "Stopped by signal %1 (%2): the export under way was rolled "
                                                      "back."))
                       .arg(signal)
                       .arg(name)
                << Qt::endl;
            if (progress)
                progress->finish();
            return 128 + signal;
        }
    }
    if (progress)
        progress->finish();
    return notDone == 0 ? ExitDone : ExitNotExported;
}

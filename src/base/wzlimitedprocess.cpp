#include "base/wzlimitedprocess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <csignal>

namespace {

// Lowers the limit to the value (an inherited lower one stays); async-signal-safe.
bool lowerLimit(int resource, rlim_t soft, rlim_t hard)
{
    rlimit limit{};
    if (::getrlimit(resource, &limit) != 0)
        return false;
    limit.rlim_max = std::min(limit.rlim_max, hard);
    limit.rlim_cur = std::min(soft, limit.rlim_max);
    return ::setrlimit(resource, &limit) == 0;
}

// The exit code of a child that could not be limited: it never runs.
constexpr int NotLimitedExit = 127;

QMutex helperFolderMutex;
QString helperFolderOverride;

// Whether only this user or the system can change what lies at path: it is theirs, and no one
// else may write it (a folder that anyone may write into only when its sticky bit keeps each
// one's files their own).
bool onlyOursToChange(const QString &path)
{
    struct stat status
    {
    };
    // file-gate: finds the helper program beside the installed program and checks that no other account could change it
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    if (status.st_uid != 0 && status.st_uid != ::geteuid())
        return false;
    if ((status.st_mode & S_IWGRP) != 0 && status.st_gid != ::getegid())
        return false;
    return (status.st_mode & S_IWOTH) == 0 || (S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX) != 0);
}

} // namespace

WzLimitedProcess::WzLimitedProcess(QObject *parent)
    : QObject(parent)
{
    // file-gate: runs the helper program beside the installed program, which helperProgram checked
    m_process.setStandardErrorFile(QProcess::nullDevice());
    m_wallClock.setSingleShot(true);
    connect(&m_wallClock, &QTimer::timeout, this, [this] {
        m_process.kill();
        end(Outcome::OutOfTime);
    });
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &WzLimitedProcess::takeOutput);
    // Told later also when start() finds out at once, as for every other end.
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            QMetaObject::invokeMethod(
                this, [this] { end(Outcome::NotStarted); }, Qt::QueuedConnection);
    });
    connect(&m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        takeOutput();
        if (m_outcome != Outcome::Running)
            return;
        m_exitCode = code;
        // A crashed program's code is the signal that ended it; at the soft processor limit
        // that is SIGXCPU, at the hard one SIGKILL.
        if (status == QProcess::NormalExit)
            end(Outcome::Finished);
        else
            end(code == SIGXCPU || code == SIGKILL ? Outcome::OutOfTime : Outcome::Crashed);
    });
}

WzLimitedProcess::~WzLimitedProcess()
{
    m_process.disconnect(this);
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

QString WzLimitedProcess::helperProgram(const QString &name)
{
    QString folder;
    {
        const QMutexLocker locker(&helperFolderMutex);
        folder = helperFolderOverride;
    }
    QStringList folders{folder};
    if (folder.isEmpty()) {
        // Beside the program in the build, in the helpers' own folder where it is installed.
        const QString programs = QCoreApplication::applicationDirPath();
        folders = {programs, QDir::cleanPath(programs + QStringLiteral("/" RTV_INSTALLED_HELPERS))};
    }
    QFileInfo program;
    for (const QString &place : std::as_const(folders)) {
        program = QFileInfo(place + QLatin1Char('/') + name);
        // file-gate: finds the helper program beside the installed program and checks that no other account could
        // change it
        // file-gate: finds the helper program beside the installed program and checks that no other account could
        // change it
        if (program.isFile() && program.isExecutable())
            break;
    }
    // file-gate: finds the helper program beside the installed program and checks that no other account could change it
    // file-gate: finds the helper program beside the installed program and checks that no other account could change it
    if (!program.isFile() || !program.isExecutable())
        return {};
    // file-gate: finds the helper program beside the installed program and checks that no other account could change it
    const QString path = program.canonicalFilePath();
    // Each folder on the way as well: whoever may write one could put another program there.
    for (QString place = path; !place.isEmpty(); place = QFileInfo(place).absolutePath()) {
        if (!onlyOursToChange(place))
            return {};
        if (place == QLatin1String("/"))
            break;
    }
    return path;
}

void WzLimitedProcess::setHelperFolder(const QString &folder)
{
    const QMutexLocker locker(&helperFolderMutex);
    helperFolderOverride = folder;
}

void WzLimitedProcess::start(const QString &program, const QStringList &arguments, const QByteArray &input,
                             const Limits &limits)
{
    m_limits = limits;
    m_outcome = Outcome::Running;
    m_exitCode = 0;
    m_output.clear();
    if (program.isEmpty()) {
        QMetaObject::invokeMethod(
            this, [this] { end(Outcome::NotStarted); }, Qt::QueuedConnection);
        return;
    }
    const auto space = rlim_t(limits.addressSpaceBytes);
    const auto seconds = rlim_t(limits.processorSeconds);
    // Runs in the child between fork and exec: system calls only.
    m_process.setChildProcessModifier([space, seconds] {
        // SIGXCPU at the soft processor limit; SIGKILL a second later should it be ignored.
        if (!lowerLimit(RLIMIT_AS, space, space) || !lowerLimit(RLIMIT_CPU, seconds, seconds + 1)
            || !lowerLimit(RLIMIT_CORE, 0, 0) || ::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
            ::_exit(NotLimitedExit);
    });
    // file-gate: runs the helper program beside the installed program, which helperProgram checked
    m_process.start(program, arguments);
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_wallClock.start(limits.wallMilliseconds);
    m_process.write(input);
    m_process.closeWriteChannel();
}

void WzLimitedProcess::takeOutput()
{
    if (m_outcome != Outcome::Running)
        return;
    m_output += m_process.read(m_limits.outputBytes + 1 - m_output.size());
    if (m_output.size() > m_limits.outputBytes) {
        m_process.kill();
        end(Outcome::TooMuchOutput);
    }
}

void WzLimitedProcess::end(Outcome outcome)
{
    if (m_outcome != Outcome::Running)
        return;
    m_wallClock.stop();
    m_outcome = outcome;
    if (outcome != Outcome::Finished)
        m_output.clear();
    emit finished();
}

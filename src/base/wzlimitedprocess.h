#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTimer>

// Runs one of our own programs on input a stranger sent, apart from the window, so that what
// the input makes it do ends with that program: the system stops it beyond an address space
// and a processor time, it is killed beyond a wall-clock time, and no more of its output is
// taken than asked for. The input reaches it on its standard input, never as a path; what it
// says on its standard error is dropped.
class WzLimitedProcess : public QObject
{
    Q_OBJECT
public:
    struct Limits
    {
        qint64 addressSpaceBytes = 0;
        int processorSeconds = 0;
        int wallMilliseconds = 0;
        qint64 outputBytes = 0;
    };
    enum class Outcome {
        Running,
        Finished,   // it ended by itself: exitCode() and output() say how
        NotStarted, // no such program, or it could not be started
        Crashed,    // a signal ended it: a crash, or the address space ran out
        OutOfTime,  // beyond its processor or wall-clock time
        TooMuchOutput,
    };

    explicit WzLimitedProcess(QObject *parent = nullptr);
    // Kills a program still running.
    ~WzLimitedProcess() override;

    // The path of one of the program's helper programs: beside the running program as the build
    // puts them, or in the helpers' folder of the installation (libexec). Empty when there is
    // none, or when someone other than this user or
    // the system could have put it there or change it (it, or its folder, is theirs or anyone's
    // to write).
    static QString helperProgram(const QString &name);
    // Where helperProgram looks instead of beside the running program: a test names the folder
    // its build put the helpers in. Empty for beside the program.
    static void setHelperFolder(const QString &folder);

    // Starts the program; finished() follows once, also when it cannot start.
    void start(const QString &program, const QStringList &arguments, const QByteArray &input, const Limits &limits);

    Outcome outcome() const { return m_outcome; }
    int exitCode() const { return m_exitCode; }
    QByteArray output() const { return m_output; }

signals:
    void finished();

private:
    void takeOutput();
    void end(Outcome outcome);

    QProcess m_process;
    QTimer m_wallClock;
    Limits m_limits;
    Outcome m_outcome = Outcome::Running;
    int m_exitCode = 0;
    QByteArray m_output;
};

#pragma once

// A turntable controller of our own at the far end of a serial line: the driver opens the
// terminal side of a pseudo-terminal as its serial port, and the controller, on a thread of its
// own, reads the other side. It splits what it receives into the frames of its protocol, records
// them and answers each as its subclass says.
#include "capture/turntable/wzscriptport.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

// A pseudo-terminal: the driver opens its terminal by name, the controller reads and writes its
// master side. The controller's answers must arrive within the drivers' reply windows also on a
// loaded machine, so no process sits in between (and DriverFixture widens the windows) unless a
// test needs a line whose far end closes: then socat joins two pseudo-terminals, one for the
// driver and one for the controller, and the line hangs up when socat ends.
class PseudoTerminal
{
public:
    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    bool open();
    bool openThroughSocat();
    // The far end goes away: socat ends, and the driver's terminal hangs up.
    void hangUp();
    int masterDescriptor() const { return m_master; }
    QString terminalPath() const { return m_terminalPath; }

private:
    int m_master = -1;
    // Held open so that the terminal never hangs up while the driver closes and reopens it.
    int m_terminal = -1;
    QString m_terminalPath;
    QTemporaryDir m_links;
    std::unique_ptr<QProcess> m_socat;
};

// The fake controllers answer from threads of their own, which a loaded machine may run a few
// hundred milliseconds late: while this lives, the drivers' reply windows (100 ms for some) are
// widened so that a late answer still counts as the answer.
class WidenedReplyWindows
{
public:
    static constexpr int scale = 10;

    WidenedReplyWindows() { WzScriptPort::setReplyWindowScale(scale); }
    ~WidenedReplyWindows() { WzScriptPort::setReplyWindowScale(1); }
    WidenedReplyWindows(const WidenedReplyWindows &) = delete;
    WidenedReplyWindows &operator=(const WidenedReplyWindows &) = delete;
};

class FakeSerialController
{
public:
    FakeSerialController();
    virtual ~FakeSerialController();

    enum class Line { Direct, ThroughSocat };
    // Starts the controller on a pseudo-terminal of its own; false when there is none.
    bool start(Line line = Line::Direct);
    // Stops the thread; subclasses call it first in their destructors.
    void stop();
    // The controller goes and the line to the driver hangs up (a line through socat).
    void hangUp();
    // The serial port name for the driver.
    QString portName() const { return m_terminal.terminalPath(); }

    // The frames received since the last call, one entry per frame, rendered by the subclass.
    QStringList takeTranscript();
    // A quiet controller records what it receives but answers nothing.
    void setAnswering(bool answering) { m_answering = answering; }
    // Something the controller sends on its own.
    void send(const QByteArray &bytes);
    // Held while the controller handles a frame; take it to change the controller's state.
    std::mutex &mutex() const { return m_mutex; }

protected:
    // The length of the complete frame at the front of pending, or 0 while it is incomplete.
    // Called on the controller's thread, like the two below, with the controller's lock held.
    virtual qsizetype frameLength(const QByteArray &pending) const = 0;
    virtual QByteArray answer(const QByteArray &frame) = 0;
    // Printable text stays, line ends and other bytes are escaped ("\r", "\n", "\xc1").
    virtual QString render(const QByteArray &frame) const;
    // The length of a frame that ends with end, or 0 while it has not come.
    static qsizetype lineLength(const QByteArray &pending, char end)
    {
        const qsizetype at = pending.indexOf(end);
        return at < 0 ? 0 : at + 1;
    }

private:
    void run();
    void write(const QByteArray &bytes);

    PseudoTerminal m_terminal;
    int m_fd = -1;
    mutable std::mutex m_mutex;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_answering{true};
    QByteArray m_pending;
    QStringList m_transcript;
};

// Escapes line ends and bytes outside printable ASCII.
QString escapedText(const QByteArray &bytes);
// "01 04 00 ff", for binary frames.
QString hexBytes(const QByteArray &bytes);

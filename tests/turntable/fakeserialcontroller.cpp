/*
 * Plays a serial device on a pseudo-terminal, opened directly or as one end of a socat pair. After
 * start(), a thread of its own reads the master side, cuts the bytes into frames, records each one
 * and writes the answer back. The test's thread meanwhile calls send() and takeTranscript();
 * m_mutex guards the pending bytes and the transcript between the two and keeps their writes from
 * mixing.
 */
#include "fakeserialcontroller.h"

#include <QFileInfo>
#include <QTest>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Also bounds how long an idle reader thread takes to notice that stop() was called.
constexpr int pollIntervalMs = 20;

} // namespace

namespace {

constexpr int socatStartMs = 5000;

// Without raw mode the terminal would echo bytes, translate carriage returns and hold input back
// until a line ends, which garbles binary frames.
bool makeRaw(int fd)
{
    termios settings{};
    tcgetattr(fd, &settings);
    cfmakeraw(&settings);
    return tcsetattr(fd, TCSANOW, &settings) == 0;
}

} // namespace

PseudoTerminal::~PseudoTerminal()
{
    hangUp();
    if (m_terminal >= 0)
        ::close(m_terminal);
    if (m_master >= 0)
        ::close(m_master);
}

bool PseudoTerminal::openThroughSocat()
{
    if (!m_links.isValid())
        return false;
    const QString driverEnd = m_links.filePath(QStringLiteral("table"));
    const QString controllerEnd = m_links.filePath(QStringLiteral("controller"));
    m_socat = std::make_unique<QProcess>();
    m_socat->start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + driverEnd,
                                             QStringLiteral("pty,raw,echo=0,link=") + controllerEnd});
    if (!m_socat->waitForStarted())
        return false;
    // socat links both terminals once they are there.
    if (!QTest::qWaitFor([&] { return QFileInfo::exists(driverEnd) && QFileInfo::exists(controllerEnd); },
                         socatStartMs))
        return false;
    // Non-blocking, so that reads and writes return at once and the waiting is left to poll() with
    // its time limit.
    m_master = ::open(QFile::encodeName(controllerEnd).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    m_terminalPath = driverEnd;
    return m_master >= 0 && makeRaw(m_master);
}

void PseudoTerminal::hangUp()
{
    // A direct line has no socat process, so there is nothing to hang up.
    if (!m_socat || m_socat->state() == QProcess::NotRunning)
        return;
    m_socat->kill();
    m_socat->waitForFinished();
}

bool PseudoTerminal::open()
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
        return false;
    const char *name = ::ptsname(m_master);
    if (!name)
        return false;
    m_terminalPath = QString::fromLocal8Bit(name);
    // Held open for the object's lifetime: on Linux, reading the master fails with EIO while
    // nobody has the terminal open, and run() would take that for a hang-up.
    m_terminal = ::open(name, O_RDWR | O_NOCTTY);
    return m_terminal >= 0 && makeRaw(m_terminal);
}

FakeSerialController::FakeSerialController() = default;

FakeSerialController::~FakeSerialController()
{
    stop();
}

bool FakeSerialController::start(Line line)
{
    if (!(line == Line::Direct ? m_terminal.open() : m_terminal.openThroughSocat()))
        return false;
    m_fd = m_terminal.masterDescriptor();
    m_thread = std::thread([this] { run(); });
    return true;
}

void FakeSerialController::stop()
{
    // The thread has to be joined before the terminal closes its descriptors, and before m_thread
    // is destroyed, since destroying a joinable std::thread ends the program.
    m_stopping = true;
    if (m_thread.joinable())
        m_thread.join();
}

void FakeSerialController::hangUp()
{
    stop();
    m_terminal.hangUp();
}

void FakeSerialController::run()
{
    while (!m_stopping) {
        pollfd descriptor{m_fd, POLLIN, 0};
        if (::poll(&descriptor, 1, pollIntervalMs) <= 0)
            continue;
        char buffer[512];
        const ssize_t count = ::read(m_fd, buffer, sizeof buffer);
        if (count < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        // The line hung up: nothing comes any more.
        if (count <= 0)
            return;
        std::lock_guard lock(m_mutex);
        m_pending.append(buffer, count);
        while (!m_pending.isEmpty()) {
            // Zero or less means the frame is still incomplete, and the bytes wait for the next
            // read. A length beyond what has arrived is cut: 8 with 5 bytes pending takes 5.
            const qsizetype length = std::min(frameLength(m_pending), m_pending.size());
            if (length <= 0)
                break;
            const QByteArray frame = m_pending.left(length);
            m_pending.remove(0, length);
            // Recorded even while not answering, and before the answer goes out, so a frame whose
            // answer has arrived is already in the transcript.
            m_transcript.append(render(frame));
            if (m_answering)
                write(answer(frame));
        }
    }
}

void FakeSerialController::write(const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        // The terminal may accept only part: if 4 of 10 bytes go out, the next round offers the
        // remaining 6.
        const ssize_t count = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (count < 0) {
            pollfd descriptor{m_fd, POLLOUT, 0};
            ::poll(&descriptor, 1, pollIntervalMs);
            continue;
        }
        done += count;
    }
}

void FakeSerialController::send(const QByteArray &bytes)
{
    std::lock_guard lock(m_mutex);
    write(bytes);
}

QStringList FakeSerialController::takeTranscript()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_transcript, {});
}

QString FakeSerialController::render(const QByteArray &frame) const
{
    return escapedText(frame);
}

QString escapedText(const QByteArray &bytes)
{
    QString text;
    for (const char c : bytes) {
        // Where char is signed, 0xff would otherwise be negative; as an unsigned byte it comes out
        // as \xff, and 5 as \x05.
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\r')
            text += QStringLiteral("\\r");
        else if (byte == '\n')
            text += QStringLiteral("\\n");
        else if (byte >= 0x20 && byte < 0x7f)
            text += QLatin1Char(char(byte));
        else
            text += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
    }
    return text;
}

QString hexBytes(const QByteArray &bytes)
{
    // The bytes 0x01 0xab become "01 ab".
    return QString::fromLatin1(bytes.toHex(' '));
}

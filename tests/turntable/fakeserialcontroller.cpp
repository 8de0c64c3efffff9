#include "fakeserialcontroller.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// socat needs a moment to make its terminals, longer on a loaded machine.
constexpr int socatStartTimeoutMs = 20000;
constexpr int pollIntervalMs = 20;

} // namespace

PseudoTerminalPair::PseudoTerminalPair()
{
    m_socat.setProcessChannelMode(QProcess::MergedChannels);
}

PseudoTerminalPair::~PseudoTerminalPair()
{
    if (m_socat.state() != QProcess::NotRunning) {
        m_socat.terminate();
        if (!m_socat.waitForFinished(5000))
            m_socat.kill();
        m_socat.waitForFinished(5000);
    }
}

bool PseudoTerminalPair::start()
{
    const QString socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
    if (socat.isEmpty() || !m_dir.isValid())
        return false;
    const QString options = QStringLiteral("pty,raw,echo=0,link=");
    m_socat.start(socat, {QStringLiteral("-d"), QStringLiteral("-d"), options + hostPath(), options + tablePath()});
    if (!m_socat.waitForStarted())
        return false;
    QByteArray log;
    // Both terminals exist once socat starts moving data between them.
    return QTest::qWaitFor(
        [&] {
            log.append(m_socat.readAll());
            return log.contains("starting data transfer loop") || m_socat.state() == QProcess::NotRunning;
        },
        socatStartTimeoutMs)
           && m_socat.state() == QProcess::Running && QFileInfo::exists(hostPath()) && QFileInfo::exists(tablePath());
}

FakeSerialController::FakeSerialController() = default;

FakeSerialController::~FakeSerialController()
{
    stop();
}

bool FakeSerialController::start()
{
    if (!m_pair.start())
        return false;
    m_fd = ::open(m_pair.tablePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_fd < 0)
        return false;
    termios settings{};
    tcgetattr(m_fd, &settings);
    cfmakeraw(&settings);
    tcsetattr(m_fd, TCSANOW, &settings);
    m_thread = std::thread([this] { run(); });
    return true;
}

void FakeSerialController::stop()
{
    m_stopping = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void FakeSerialController::run()
{
    while (!m_stopping) {
        pollfd descriptor{m_fd, POLLIN, 0};
        if (::poll(&descriptor, 1, pollIntervalMs) <= 0)
            continue;
        char buffer[512];
        const ssize_t count = ::read(m_fd, buffer, sizeof buffer);
        if (count <= 0)
            continue;
        std::lock_guard lock(m_mutex);
        m_pending.append(buffer, count);
        while (!m_pending.isEmpty()) {
            const qsizetype length = std::min(frameLength(m_pending), m_pending.size());
            if (length <= 0)
                break;
            const QByteArray frame = m_pending.left(length);
            m_pending.remove(0, length);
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
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\r')
            text += QStringLiteral("\\r");
        else if (byte == '\n')
            text += QStringLiteral("\\n");
        else if (byte >= 0x20 && byte < 0x7f)
            text += QChar(byte);
        else
            text += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
    }
    return text;
}

QString hexBytes(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

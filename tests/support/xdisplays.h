#pragma once

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

// An X11 display name that no server on this machine serves: neither its socket nor the lock
// file that every X server leaves exists.
inline QString unservedX11Display()
{
    for (int number = 97; number < 1000; ++number) {
        const QString n = QString::number(number);
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X") + n)
            && !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            return QLatin1Char(':') + n;
    }
    return {};
}

// A private X server for the life of the object; display() is empty when it did not start.
class PrivateXServer
{
public:
    // What the server does when its last client leaves. A server that resets drops the
    // connections that arrive meanwhile; the tests' server stays as a desktop's does, where a
    // window manager is always connected.
    enum class LastClient { Stays, EndsServer };

    explicit PrivateXServer(LastClient lastClient = LastClient::Stays)
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return;
        const QString lastClientOption =
            lastClient == LastClient::Stays ? QStringLiteral("-noreset") : QStringLiteral("-terminate");
        // The server picks a free display number and writes it once it takes clients.
        m_server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                              QStringLiteral("64x64x24"), lastClientOption});
        for (int second = 0;
             second < StartSeconds && m_server.state() != QProcess::NotRunning && !m_server.canReadLine(); ++second)
            m_server.waitForReadyRead(1000);
        const QByteArray number = m_server.readLine().trimmed();
        if (!number.isEmpty())
            m_display = QLatin1Char(':') + QString::fromLatin1(number);
    }
    ~PrivateXServer()
    {
        m_server.terminate();
        m_server.waitForFinished();
    }
    PrivateXServer(const PrivateXServer &) = delete;
    PrivateXServer &operator=(const PrivateXServer &) = delete;

    QString display() const { return m_display; }

private:
    static constexpr int StartSeconds = 60;

    QProcess m_server;
    QString m_display;
};

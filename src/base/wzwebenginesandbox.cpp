#include "base/wzwebenginesandbox.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::function<WzWebEngineSandbox::Facts()> &factsSource()
{
    static std::function<WzWebEngineSandbox::Facts()> source;
    return source;
}

// The engine takes its switches from QTWEBENGINE_CHROMIUM_FLAGS and from the program's arguments
// after "--webEngineArgs"; QTWEBENGINE_DISABLE_SANDBOX counts whatever its value.
bool sandboxSwitchedOff()
{
    if (qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        return true;
    const QString noSandbox = QStringLiteral("--no-sandbox");
    if (qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS")
            .split(QLatin1Char(' '), Qt::SkipEmptyParts)
            .contains(noSandbox))
        return true;
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype engineArguments = arguments.indexOf(QStringLiteral("--webEngineArgs"));
    return engineArguments >= 0 && arguments.mid(engineArguments + 1).contains(noSandbox);
}

// Tried in a child of its own, as the engine tries: the program itself keeps its namespaces.
bool userNamespacesAllowed()
{
    static const bool allowed = [] {
        const pid_t child = fork();
        if (child == 0)
            _exit(unshare(CLONE_NEWUSER) == 0 ? 0 : 1);
        if (child < 0)
            return false;
        int status = 0;
        while (waitpid(child, &status, 0) < 0) {
            if (errno != EINTR)
                return false;
        }
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }();
    return allowed;
}

std::atomic<quint16> &refusingPortTaken()
{
    static std::atomic<quint16> port{0};
    return port;
}

// A port of this machine's loopback address that the process holds for its whole life and never
// listens on: a connection to it is refused at once, and no other program can listen there.
quint16 refusingPort()
{
    static const quint16 port = [] {
        const int held = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (held < 0 || ::bind(held, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::getsockname(held, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
            if (held >= 0)
                ::close(held);
            // Only the system's administrator may listen on a port this low.
            return quint16(1);
        }
        return quint16(ntohs(address.sin_port));
    }();
    refusingPortTaken().store(port);
    return port;
}

} // namespace

namespace WzWebEngineSandbox {

Facts facts()
{
    if (factsSource())
        return factsSource()();
    Facts facts;
    facts.root = getuid() == 0 || geteuid() == 0;
    facts.switchedOff = sandboxSwitchedOff();
    // Only asked when it decides: as root the engine never gets that far.
    facts.userNamespaces = facts.root || facts.switchedOff || userNamespacesAllowed();
    return facts;
}

QString refusal(const Facts &facts)
{
    if (facts.switchedOff)
        return {};
    if (facts.root)
        return QCoreApplication::translate(
                   "WzWebEngineSandbox",
                   "The web engine keeps the pages it shows in a sandbox, which it cannot have while %1 runs as root "
                   "(the administrator). Start %1 as an ordinary user.")
            .arg(QCoreApplication::applicationName());
    if (!facts.userNamespaces)
        return QCoreApplication::translate("WzWebEngineSandbox",
                                           "The web engine keeps the pages it shows in a sandbox, which this system "
                                           "does not allow: it needs user namespaces.");
    return {};
}

QString refusal()
{
    return refusal(facts());
}

void keepPagesOffTheNetwork()
{
    const quint16 port = refusingPort();
    const QByteArray variable = "QTWEBENGINE_CHROMIUM_FLAGS";
    QList<QByteArray> switches = qgetenv(variable.constData()).split(' ');
    switches.removeAll(QByteArray());
    // What decides where a connection goes is ours alone.
    const QList<QByteArray> ours{"--proxy-server",
                                 "--proxy-pac-url",
                                 "--proxy-auto-detect",
                                 "--no-proxy-server",
                                 "--proxy-bypass-list",
                                 "--force-webrtc-ip-handling-policy",
                                 "--webrtc-ip-handling-policy",
                                 "--disable-quic",
                                 "--enable-quic"};
    switches.erase(std::remove_if(switches.begin(), switches.end(),
                                  [&ours](const QByteArray &given) {
                                      return std::any_of(ours.cbegin(), ours.cend(), [&given](const QByteArray &name) {
                                          return given == name || given.startsWith(name + '=');
                                      });
                                  }),
                   switches.end());
    // "<-loopback>" takes away the engine's own exception for this machine's addresses.
    switches << "--proxy-server=http://127.0.0.1:" + QByteArray::number(port) << "--proxy-bypass-list=<-loopback>"
             << "--force-webrtc-ip-handling-policy=disable_non_proxied_udp"
             << "--webrtc-ip-handling-policy=disable_non_proxied_udp"
             << "--disable-quic";
    qputenv(variable.constData(), switches.join(' '));
}

quint16 refusingProxyPort()
{
    return refusingPortTaken().load();
}

void setFactsSource(std::function<Facts()> source)
{
    factsSource() = std::move(source);
}

} // namespace WzWebEngineSandbox

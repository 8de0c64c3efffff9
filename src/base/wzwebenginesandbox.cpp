#include "base/wzwebenginesandbox.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cerrno>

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

void keepPeerConnectionsOff()
{
    const QByteArray variable = "QTWEBENGINE_CHROMIUM_FLAGS";
    QList<QByteArray> switches = qgetenv(variable.constData()).split(' ');
    switches.removeAll(QByteArray());
    for (const QByteArray &name :
         {QByteArrayLiteral("--force-webrtc-ip-handling-policy"), QByteArrayLiteral("--webrtc-ip-handling-policy")}) {
        const bool set = std::any_of(switches.cbegin(), switches.cend(),
                                     [&name](const QByteArray &given) { return given.startsWith(name + '='); });
        if (!set)
            switches << name + "=disable_non_proxied_udp";
    }
    qputenv(variable.constData(), switches.join(' '));
}

void setFactsSource(std::function<Facts()> source)
{
    factsSource() = std::move(source);
}

} // namespace WzWebEngineSandbox

#include "app/wzdisplayprobe.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibrary>
#include <QLibraryInfo>
#include <QPluginLoader>

#include <xcb/xcb.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

// The interface Qt's platform plugins declare, without its version.
constexpr QLatin1StringView PlatformPluginInterface("org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface");

// The value of the Qt option name (given with one or two dashes) on the command line; empty
// when it is not there.
QString qtOptionValue(const QStringList &arguments, QLatin1StringView name)
{
    const QString option = QLatin1Char('-') + name;
    QString value;
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (arg == option || arg == QLatin1Char('-') + option)
            value = arguments.at(i + 1);
    }
    return value;
}

// The folders Qt takes platform plugins from: the one named by -platformpluginpath or
// QT_QPA_PLATFORM_PLUGIN_PATH, and "platforms" in each plugin folder and beside the program.
QStringList platformPluginFolders(const QStringList &arguments)
{
    QStringList folders;
    QString named = qtOptionValue(arguments, QLatin1StringView("platformpluginpath"));
    if (named.isEmpty())
        named = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    if (!named.isEmpty())
        folders << named;
    QStringList pluginFolders = qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    pluginFolders << QLibraryInfo::path(QLibraryInfo::PluginsPath)
                  // file-gate: the Qt platform plugins installed with the program, no document names them
                  << QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    for (const QString &folder : std::as_const(pluginFolders))
        folders << folder + QStringLiteral("/platforms");
    return folders;
}

// Whether a platform plugin of that name (such as "wayland") is installed: read from what each
// plugin declares, without loading any.
bool platformPluginInstalled(const QStringList &arguments, const QString &name)
{
    for (const QString &folder : platformPluginFolders(arguments)) {
        // file-gate: the Qt platform plugins installed with the program, no document names them
        for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files)) {
            if (!QLibrary::isLibrary(file.fileName()))
                continue;
            // file-gate: the Qt platform plugins installed with the program, no document names them
            const QJsonObject declared = QPluginLoader(file.filePath()).metaData();
            if (!declared.value(QLatin1StringView("IID")).toString().startsWith(PlatformPluginInterface))
                continue;
            const QJsonArray keys =
                declared.value(QLatin1StringView("MetaData")).toObject().value(QLatin1StringView("Keys")).toArray();
            if (std::any_of(keys.begin(), keys.end(), [&name](const QJsonValue &key) {
                    return key.toString().compare(name, Qt::CaseInsensitive) == 0;
                }))
                return true;
        }
    }
    return false;
}

// Whether a compositor listens on the Wayland display: a socket path, or a name in the runtime
// folder.
bool waylandDisplayAnswers(const QString &display)
{
    const QString runtimeFolder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isRelativePath(display) && runtimeFolder.isEmpty())
        return false;
    const QByteArray path = QFile::encodeName(QDir(runtimeFolder).filePath(display));
    sockaddr_un address{};
    if (size_t(path.size()) >= sizeof(address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return false;
    // file-gate: the Wayland display the environment names, asked whether it answers; no document names it
    const bool answers = ::connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
    ::close(socket);
    return answers;
}

// What keeps the Wayland platform of that name from opening windows; empty when nothing does.
QString waylandObstacle(const QStringList &arguments, const QString &platform)
{
    const QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty())
        return QCoreApplication::translate("WzCommandLine", "no Wayland display is named (WAYLAND_DISPLAY)");
    if (!platformPluginInstalled(arguments, platform))
        return QCoreApplication::translate("WzCommandLine",
                                           "the Wayland display %1 (WAYLAND_DISPLAY) needs Qt's Wayland platform "
                                           "plugin, which is not installed")
            .arg(display);
    if (!waylandDisplayAnswers(display))
        return QCoreApplication::translate("WzCommandLine",
                                           "the Wayland display %1 (WAYLAND_DISPLAY) cannot be reached")
            .arg(display);
    return {};
}

} // namespace

WzDisplayProbe::WzDisplayProbe(const QStringList &arguments)
{
    QString platforms = qtOptionValue(arguments, QLatin1StringView("platform"));
    if (platforms.isEmpty())
        platforms = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (platforms.isEmpty()) {
        const bool waylandNamed = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
        if (!waylandNamed && qtOptionValue(arguments, QLatin1StringView("display")).isEmpty()
            && qEnvironmentVariableIsEmpty("DISPLAY")) {
            m_obstacles << QCoreApplication::translate("WzCommandLine", "the window needs an X11 or Wayland "
                                                                        "desktop (DISPLAY or WAYLAND_DISPLAY)");
            return;
        }
        platforms = waylandNamed ? QStringLiteral("wayland;xcb") : QStringLiteral("xcb");
    }
    // Qt tries the platforms of a list such as "wayland;xcb" in turn; each may carry options
    // after a colon.
    for (const QString &platform : platforms.split(u';', Qt::SkipEmptyParts)) {
        const QString name = platform.section(u':', 0, 0);
        QString obstacle;
        if (name.startsWith(QLatin1StringView("xcb")))
            obstacle = x11Obstacle(arguments);
        else if (name.startsWith(QLatin1StringView("wayland")))
            obstacle = waylandObstacle(arguments, name);
        // Offscreen, a frame buffer, VNC and the like need no display server.
        if (obstacle.isEmpty()) {
            m_obstacles.clear();
            return;
        }
        m_obstacles << obstacle;
    }
}

WzDisplayProbe::~WzDisplayProbe()
{
    if (m_x11Connection)
        xcb_disconnect(m_x11Connection);
}

// What keeps X11 from opening windows; empty when nothing does. The connection is made as Qt's
// own is, authorisation included.
QString WzDisplayProbe::x11Obstacle(const QStringList &arguments)
{
    QString display = qtOptionValue(arguments, QLatin1StringView("display"));
    QString namedBy = QStringLiteral("-display");
    if (display.isEmpty()) {
        display = qEnvironmentVariable("DISPLAY");
        namedBy = QStringLiteral("DISPLAY");
    }
    if (display.isEmpty())
        return QCoreApplication::translate("WzCommandLine", "no X11 display is named (DISPLAY)");
    xcb_connection_t *connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return QCoreApplication::translate("WzCommandLine", "the X11 display %1 (%2) cannot be reached")
            .arg(display, namedBy);
    }
    m_x11Connection = connection;
    return {};
}

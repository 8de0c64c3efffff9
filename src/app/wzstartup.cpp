#include "app/wzstartup.h"

#include "app/mainwindow/dlgobjectmainwindow.h"
#include "app/rotavistaapplication.h"
#include "app/wzapplication.h"
#include "app/wzbatchexport.h"
#include "app/wzcommandline.h"
#include "app/wzmessagehandlers.h"
#include "base/rotavistaversion.h"
#include "config/configenumerations.h"
#include "config/vocabulary/skinvocabulary.h"
#include "image/widgets/wzprogressdialog.h"
#include "image/widgets/wzprogresswidget.h"
#include "project/wzobjectprojectcontroller.h"
#include "skineditor/preview/skinpreviewschemehandler.h"

#include <QIcon>
#include <QQuickStyle>
#include <QSettings>
#include <QTextStream>

#include <xcb/xcb.h>

#include <cstdio>
#include <optional>

namespace {

// The value of the Qt option name (given with one or two dashes) on the command line; empty
// when it is not there.
QString qtOptionValue(const QStringList &arguments, QLatin1String name)
{
    const QString option = QStringLiteral("-") + name;
    QString value;
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (arg == option || arg == QLatin1Char('-') + option)
            value = arguments.at(i + 1);
    }
    return value;
}

bool hasEnvironment(const char *variable)
{
    return !qEnvironmentVariableIsEmpty(variable);
}

// Whether the X11 display named by -display, else by DISPLAY, takes a client: a display that
// is named but not served (a stale remote session, cron) would have Qt abort the program.
bool x11DisplayAnswers(const QStringList &arguments)
{
    QString display = qtOptionValue(arguments, QLatin1String("display"));
    if (display.isEmpty())
        display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty())
        return false;
    // The whole handshake, authorisation included, as Qt's own connection makes it.
    xcb_connection_t *connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

} // namespace

bool displayAvailable(const QStringList &arguments)
{
    QString platforms = qtOptionValue(arguments, QLatin1String("platform"));
    if (platforms.isEmpty())
        platforms = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (platforms.isEmpty())
        return x11DisplayAnswers(arguments) || hasEnvironment("WAYLAND_DISPLAY");
    // Qt tries the platforms of a list such as "wayland;xcb" in turn; each may carry options
    // after a colon.
    for (const QString &platform : platforms.split(u';', Qt::SkipEmptyParts)) {
        const QString name = platform.section(u':', 0, 0);
        if (name.startsWith(QLatin1String("xcb"))) {
            if (x11DisplayAnswers(arguments))
                return true;
        } else if (name.startsWith(QLatin1String("wayland"))) {
            if (hasEnvironment("WAYLAND_DISPLAY"))
                return true;
        } else {
            // Offscreen, a frame buffer, VNC and the like need no display server.
            return true;
        }
    }
    return false;
}

void showFirstWindow(RotavistaApplication &app, DlgObjectMainWindow &window, const WzCommandLine &commandLine,
                     bool openFirstFile)
{
    // Decided before the window shows: its first show may take longer than the welcome
    // dialog's delay, and the dialog would then open before the file.
    if (!commandLine.files.isEmpty() || !commandLine.tPath.isEmpty())
        app.skipWelcomeDialog();
    if (openFirstFile) {
        window.show();
        QCoreApplication::processEvents();
        if (!commandLine.files.isEmpty())
            window.openFileBySuffix(commandLine.files.first(), false);
    }
    if (!commandLine.tPath.isEmpty() && window.controller()->isUntouched()) {
        window.show();
        window.openFileBySuffix(commandLine.tPath, false);
    }
    window.show();
}

namespace {

void printText(const QString &text, FILE *stream)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

// Why the window cannot open: no display named, or the one named does not answer.
QString noDisplayText()
{
    const QString display = qEnvironmentVariable("DISPLAY");
    const QString reason =
        display.isEmpty()
            ? QCoreApplication::translate("WzCommandLine", "No display found: the window needs an X11 or Wayland "
                                                           "desktop (DISPLAY or WAYLAND_DISPLAY).")
            : QCoreApplication::translate("WzCommandLine", "No display found: the X11 display %1 (DISPLAY) "
                                                           "cannot be reached.")
                  .arg(display);
    return reason + QLatin1Char('\n')
           + QCoreApplication::translate("WzCommandLine",
                                         "Start Rotavista on a desktop, or export projects without a window:\n"
                                         "  rotavista -x project.rtvx...\n");
}

// Help, the version, a command line that cannot be carried out and the want of a display are
// answered on the terminal, before the application is set up (it would need the display).
// The exit code when the run ends there. Batch mode without a display runs offscreen.
std::optional<int> answerWithoutApplication(const QStringList &arguments)
{
    const WzCommandLine commandLine = readCommandLine(arguments, {}, true);
    if (commandLine.help) {
        printText(commandLineUsage(), stdout);
        return ExitDone;
    }
    if (commandLine.version) {
        printText(productVersionString() + QLatin1Char('\n'), stdout);
        return ExitDone;
    }
    if (!commandLine.unknownOptions.isEmpty()) {
        printText(QCoreApplication::translate("WzCommandLine", "Unknown option: %1")
                          .arg(commandLine.unknownOptions.join(QStringLiteral(", ")))
                      + QStringLiteral("\n\n") + commandLineUsage(),
                  stderr);
        return ExitUsage;
    }
    if (commandLine.batch && commandLine.files.isEmpty()) {
        printText(QCoreApplication::translate("WzCommandLine", "-x needs at least one project file.")
                      + QStringLiteral("\n\n") + commandLineUsage(),
                  stderr);
        return ExitUsage;
    }
    if (!displayAvailable(arguments)) {
        if (commandLine.batch) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            return std::nullopt;
        }
        printText(noDisplayText(), stderr);
        return ExitNoDisplay;
    }
    return std::nullopt;
}

} // namespace

int rotavistaMain(int argc, char **argv, WzBatchExporter *exporter)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (const std::optional<int> exitCode = answerWithoutApplication(arguments))
        return *exitCode;
    qSetMessagePattern(QStringLiteral("%{file}(%{line}): %{message}"));
    // Qt's messages are for the log file ("--debug") only, from the start: what the application
    // object says while it sets itself up (languages, image cache, installed files) would
    // otherwise fill the terminal of every run, batch mode's included.
    qInstallMessageHandler(quietMessageHandler);
    // The viewer's 3D preview shares its OpenGL context with the other web views.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The web engine takes custom schemes only before its first object exists.
    SkinPreviewSchemeHandler::registerScheme();
    RotavistaApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    QSettings settings;
    app.setWindowIcon(QIcon(QStringLiteral(":/images/rotavista_icon_512.png")));
    fillSkinVocabulary();
    registerConfigEnumerations();

    DlgObjectMainWindow *window = app.newObjectWindow(QString(), false, false);
    const WzCommandLine commandLine =
        readCommandLine(QCoreApplication::arguments(), [] { qInstallMessageHandler(logFileMessageHandler); });

    bool skipFirstFile = false;
    if (commandLine.batch) {
        // The export runs nested event loops: the welcome dialog the first window scheduled
        // must not open in the middle of a batch run.
        app.skipWelcomeDialog();
        if (!commandLine.files.isEmpty()) {
            WzBatchObjectExporter objectExporter;
            QTextStream out(stdout);
            QTextStream err(stderr);
            // A progress window only where someone can see it, else a line on a terminal;
            // errors are written as lines.
            std::unique_ptr<WzProgressDialog> dialog;
            if (WzApplication::canShowDialogs()) {
                dialog = std::make_unique<WzProgressDialog>();
                dialog->setCollectErrors(true);
                dialog->setModal(false);
                dialog->show();
            }
            const WzBatchInterrupt interrupt;
            const int code =
                runBatchExport(commandLine.files, commandLine.tPath, exporter ? *exporter : objectExporter, out, err,
                               dialog ? dialog->progress() : WzTerminalProgress::forStandardError());
            if (dialog)
                dialog->close();
            delete window;
            return code;
        }
        skipFirstFile = true;
    }

    showFirstWindow(app, *window, commandLine, !skipFirstFile);
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, &app, &QCoreApplication::quit);
    return app.exec();
}

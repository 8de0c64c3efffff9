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

#include <cstdio>
#include <optional>

void chooseBatchPlatform(int argc, char **argv)
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return;
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (readCommandLine(arguments, {}, true).batch)
        qputenv("QT_QPA_PLATFORM", "offscreen");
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

// Exit code of a command line that cannot be carried out.
constexpr int UsageExitCode = 2;

// Help, the version and a batch run without files are answered on the terminal, without a
// display and before the application is set up. The exit code when the run ends there.
std::optional<int> answerWithoutApplication(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const WzCommandLine commandLine = readCommandLine(arguments, {}, true);
    if (commandLine.help) {
        std::fputs(commandLineUsage().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (commandLine.version) {
        std::fputs((productVersionString() + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (commandLine.batch && commandLine.files.isEmpty()) {
        const QString text = QCoreApplication::translate("WzCommandLine", "-x needs at least one project file.")
                             + QStringLiteral("\n\n") + commandLineUsage();
        std::fputs(text.toLocal8Bit().constData(), stderr);
        return UsageExitCode;
    }
    return std::nullopt;
}

} // namespace

int rotavistaMain(int argc, char **argv, WzBatchExporter *exporter)
{
    if (const std::optional<int> exitCode = answerWithoutApplication(argc, argv))
        return *exitCode;
    qSetMessagePattern(QStringLiteral("%{file}(%{line}): %{message}"));
    // Qt's messages are for the log file ("--debug") only, from the start: what the application
    // object says while it sets itself up (languages, image cache, installed files) would
    // otherwise fill the terminal of every run, batch mode's included.
    qInstallMessageHandler(quietMessageHandler);
    chooseBatchPlatform(argc, argv);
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

#include "app/wzstartup.h"

#include "app/mainwindow/dlgobjectmainwindow.h"
#include "app/rotavistaapplication.h"
#include "app/wzapplication.h"
#include "app/wzbatchexport.h"
#include "app/wzcommandline.h"
#include "app/wzdisplayprobe.h"
#include "app/wzmessagehandlers.h"
#include "base/rotavistaversion.h"
#include "base/wzchosenfiles.h"
#include "base/wzsystemutils.h"
#include "base/wzwebenginesandbox.h"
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
#include <memory>
#include <optional>
#include <vector>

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
        if (!commandLine.files.isEmpty()) {
            window.openFileBySuffix(commandLine.files.first(), false);
            // What the user allowed on the command line counts for the project named there, in
            // this run only; not for any other the window opens later.
            const WzObjectProjectSPtr project = window.controller()->project();
            if (project && !project->fileName().isEmpty()
                && sameFilePath(project->fileName(), commandLine.files.first())) {
                for (const QString &folder : commandLine.allowedOutputs)
                    project->choices().allowForThisRun(folder, WzChosenFiles::Use::Write);
            }
        }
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

// Why the window cannot open, and how to work without it.
QString noDisplayText(const QStringList &obstacles)
{
    return QCoreApplication::translate("WzCommandLine", "No display found: %1.")
               .arg(obstacles.join(QStringLiteral("; ")))
           + QLatin1Char('\n')
           + QCoreApplication::translate("WzCommandLine",
                                         "Start Rotavista on a desktop, or export projects without a window:\n"
                                         "  rotavista -x project.rtvx...\n");
}

// What start-up decides before the application is set up (it would need the display): the exit
// code when the run ends there, and whether it runs offscreen.
struct EarlyAnswer
{
    std::optional<int> exitCode;
    bool offscreen = false;
    // Holds the display's connection until the application has made its own.
    std::unique_ptr<WzDisplayProbe> display = nullptr;
};

// Help, the version, a command line that cannot be carried out and the want of a display are
// answered on the terminal. Batch mode without a display runs offscreen.
EarlyAnswer answerWithoutApplication(const QStringList &arguments)
{
    const WzCommandLine commandLine = readCommandLine(arguments, {}, true);
    if (commandLine.help) {
        printText(commandLineUsage(), stdout);
        return {ExitDone};
    }
    if (commandLine.version) {
        printText(productVersionString() + QLatin1Char('\n'), stdout);
        return {ExitDone};
    }
    // A command line that cannot be carried out: why, then the usage.
    const auto usageError = [](const QString &why) {
        printText(why + QStringLiteral("\n\n") + commandLineUsage(), stderr);
        return EarlyAnswer{ExitUsage};
    };
    if (!commandLine.unknownOptions.isEmpty())
        return usageError(QCoreApplication::translate("WzCommandLine", "Unknown option: %1")
                              .arg(commandLine.unknownOptions.join(QStringLiteral(", "))));
    if (!commandLine.incompleteOptions.isEmpty())
        return usageError(QCoreApplication::translate("WzCommandLine", "This option needs a folder: %1")
                              .arg(commandLine.incompleteOptions.join(QStringLiteral(", "))));
    if (commandLine.batch && commandLine.files.isEmpty())
        return usageError(QCoreApplication::translate("WzCommandLine", "-x needs at least one project file."));
    auto display = std::make_unique<WzDisplayProbe>(arguments);
    if (display->available())
        return {std::nullopt, false, std::move(display)};
    if (commandLine.batch)
        return {std::nullopt, true};
    printText(noDisplayText(display->obstacles()), stderr);
    return {ExitNoDisplay};
}

// The arguments the application is made with, where it runs offscreen whatever platform the
// command line or the environment chose. The list ends with a null, as a program's does.
std::vector<char *> offscreenArguments(int argc, char **argv)
{
    static char offscreen[] = "offscreen";
    qputenv("QT_QPA_PLATFORM", offscreen);
    std::vector<char *> arguments(argv, argv + argc);
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(arguments[i], "-platform") == 0 || qstrcmp(arguments[i], "--platform") == 0)
            arguments[i + 1] = offscreen;
    }
    arguments.push_back(nullptr);
    return arguments;
}

} // namespace

int rotavistaMain(int argc, char **argv, WzBatchExporter *exporter)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    EarlyAnswer early = answerWithoutApplication(arguments);
    if (early.exitCode)
        return *early.exitCode;
    // The application keeps the list for its whole life.
    std::vector<char *> offscreen;
    if (early.offscreen) {
        offscreen = offscreenArguments(argc, argv);
        argv = offscreen.data();
    }
    qSetMessagePattern(QStringLiteral("%{file}(%{line}): %{message}"));
    // Qt's messages are for the log file ("--debug") only, from the start: what the application
    // object says while it sets itself up (languages, image cache, installed files) would
    // otherwise fill the terminal of every run, batch mode's included.
    qInstallMessageHandler(quietMessageHandler);
    // The viewer's 3D preview shares its OpenGL context with the other web views.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The web engine takes custom schemes and its switches only before its first object exists.
    SkinPreviewSchemeHandler::registerScheme();
    WzWebEngineSandbox::keepPagesOffTheNetwork();
    RotavistaApplication app(argc, argv);
    early.display.reset();
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    QSettings settings;
    app.setWindowIcon(QIcon(QStringLiteral(":/images/rotavista_icon_512.png")));
    fillSkinVocabulary();
    registerConfigEnumerations();

    const WzCommandLine commandLine =
        readCommandLine(QCoreApplication::arguments(), [] { qInstallMessageHandler(logFileMessageHandler); });

    bool skipFirstFile = false;
    if (commandLine.batch) {
        // The export runs nested event loops: a welcome dialog must not open in the middle of a
        // batch run.
        app.skipWelcomeDialog();
        // An export of files needs no project window: none is made (its docks, camera and
        // preview take longer to set up than a small export takes to write).
        if (!commandLine.files.isEmpty()) {
            WzBatchObjectExporter objectExporter;
            objectExporter.replaceFilesInTheWay = commandLine.replaceFiles;
            QTextStream out(stdout);
            QTextStream err(stderr);
            // A progress window only where someone can see it, else a line on a terminal;
            // errors are written as lines.
            std::unique_ptr<WzProgressDialog> dialog;
            if (WzApplication::canShowDialogs()) {
                dialog = std::make_unique<WzProgressDialog>();
                dialog->setCollectErrors(true);
                dialog->setModal(false);
                // The run was started where the user types (a terminal, a script): the window
                // shows without taking the keyboard from there, or a key typed for the terminal
                // would press its Cancel.
                dialog->setAttribute(Qt::WA_ShowWithoutActivating);
                dialog->show();
            }
            const WzBatchInterrupt interrupt;
            const int code = runBatchExport(
                commandLine.files, commandLine.tPath, exporter ? *exporter : objectExporter, out, err,
                dialog ? dialog->progress() : WzTerminalProgress::forStandardError(), commandLine.allowedOutputs);
            if (dialog)
                dialog->close();
            return code;
        }
        skipFirstFile = true;
    }

    DlgObjectMainWindow *window = app.newObjectWindow(QString(), false, false);
    showFirstWindow(app, *window, commandLine, !skipFirstFile);
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, &app, &QCoreApplication::quit);
    return app.exec();
}

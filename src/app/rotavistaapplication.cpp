/*
 * Sets up the process-wide parts of the program in the constructor, then opens main windows, keeps
 * their list and answers the system's requests to open a file or end the session. Windows enter
 * the list in newObjectWindow() and leave it through their destroyed signal; the first one is also
 * the main window until it goes. The welcome dialog and the note on kept copies wait on timers
 * until no modal dialog is open. The constructor's order matters: the names come before QSettings
 * is used, the project host before a settings failure can be told.
 */
#include "app/rotavistaapplication.h"

#include "widgets/wzmessagebox.h"

#include "app/dialogobjectsettings.h"
#include "app/dialogwelcome.h"
#include "app/mainwindow/dlgobjectmainwindow.h"
#include "app/mainwindow/wzappservices.h"
#include "app/wzapplog.h"
#include "app/wzappprojecthost.h"
#include "app/wzbuiltincontent.h"
#include "app/wzdisablewheeloncontrols.h"
#include "app/wzglobalshortcuts.h"
#include "base/rotavistaversion.h"
#include "base/wzsettingsformat.h"
#include "base/wzsystemutils.h"
#include "image/wztilecache.h"
#include "project/wzobjectprojectcontroller.h"
#include "project/wzprojecthost.h"
#include "skineditor/window/dialogskin2.h"
#include "translations/widgets/wztranslationsgeneratordialogs.h"
#include "webserver/window/wzwebserverdialog.h"
#include "widgets/controls/wzrichtextguard.h"
#include "widgets/skin/wzoutputskinwidget.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QMessageBox>
#include <QSessionManager>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>
#include <exception>

namespace {

// The welcome dialog follows the first window after this many milliseconds.
constexpr int welcomeDelay = 500;
// Built-in files the user had changed that an update moved aside, not told yet.
const QString keptCopiesKey = QStringLiteral("install/keptcopies");

} // namespace

void showCriticalMessage(QWidget *parent, const QString &title, const QString &text)
{
    // The box blocks until it is answered, so a run that cannot show dialogs gets the text on
    // stderr instead.
    if (WzApplication::canShowDialogs()) {
        QMessageBox::critical(parent, title, text, QMessageBox::Ok);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
}

std::function<QKeySequence(const QString &)> RotavistaApplication::shortcutLookup() const
{
    // The returned function may outlive the registry, which the destructor deletes; the QPointer
    // then reads null and the lookup gives an empty key sequence.
    const QPointer<WzGlobalShortcuts> registry = m_shortcuts;
    return [registry](const QString &id) { return registry ? registry->shortcut(id) : QKeySequence(); };
}

RotavistaApplication::RotavistaApplication(int &argc, char **argv, const QString &builtInRoot)
    : WzApplication(argc, argv)
    , m_shortcuts(new WzGlobalShortcuts)
    , m_builtInRoot(builtInRoot)
{
    // A QSettings built without arguments finds its storage by these names, so they are set before
    // the first one; changing them would leave the user's existing settings behind.
    setOrganizationName(QStringLiteral("TallowmereSoftware"));
    setOrganizationDomain(QStringLiteral("tallowmere.com"));
    setApplicationName(QStringLiteral("Rotavista"));
    setApplicationVersion(QString::fromLatin1(RotavistaVersion));
    setDesktopFileName(QStringLiteral("rotavista"));
    // Every QSettings of the program writes through the checked writer, and its failures are told.
    WzSettingsFormat::makeDefault();
    // Queued, so the message comes from the event loop and not from inside the write that failed.
    connect(WzSettingsWrites::instance(), &WzSettingsWrites::writeFailed, this,
            &RotavistaApplication::tellSettingsNotWritten, Qt::QueuedConnection);
    // tellSettingsFailures() calls the host without testing for null, so one has to be in place
    // before events are handled.
    WzProjectHost::install(std::make_unique<WzAppProjectHost>());
    WzTranslationsGeneratorDialogs::setHelpOpener(&WzAppServices::openHelp);
    DialogSkin2::setHelpOpener(&WzAppServices::openHelp);
    // "Edit Skin" of an output opens a skin editor that can generate that output (unless it edits
    // a VR skin). It has no parent: a closing main window asks about its skin before the editor goes.
    WzOutputSkinWidget::setSkinEditorFactory(
        [this](const WzProjectSPtr &project, bool canGenerateOutput, bool vrSkins) {
            return new DialogSkin2(nullptr, project, canGenerateOutput, vrSkins, shortcutLookup());
        });

    setupTheme();
    setupLanguage();
    // Filters on the application object see the events of all widgets; Qt asks the one installed
    // last first.
    installEventFilter(new WzDisableWheelOnControls(this));
    installEventFilter(new WzMessageBoxTitleFit(this));
    // A box quoting a document's text shows it as it is; a tool tip loads nothing it names.
    WzRichTextGuard::install();

    m_shortcuts->loadSettings();
    m_shortcuts->registerDefaults();

    WzTileCache::removeStaleFiles();
    if (!WzTileCache::open()) {
        // Without a file name the template is shown, so that the message still names a place; the
        // start goes on either way.
        const QString path = WzTileCache::fileName().isEmpty() ? WzTileCache::fileTemplate() : WzTileCache::fileName();
        showCriticalMessage(nullptr, tr("Image Cache"),
                            tr("The image cache file '%1' cannot be created!\nPlease select a different directory "
                               "for the image cache in the settings!")
                                .arg(path));
    }

    installSkinsTemplates();
    // Only prepared here: newObjectWindow() starts it. Being single shot, it has to be started
    // again by openWelcomeDialog() when that must wait longer.
    m_welcomeTimer = new QTimer(this);
    m_welcomeTimer->setObjectName(QStringLiteral("welcomeTimer"));
    m_welcomeTimer->setSingleShot(true);
    m_welcomeTimer->setInterval(welcomeDelay);
    connect(m_welcomeTimer, &QTimer::timeout, this, &RotavistaApplication::openWelcomeDialog);
    // Has to stay a direct connection, the default within one thread: the handler must answer the
    // session manager while the signal is being emitted.
    connect(this, &QGuiApplication::commitDataRequest, this, &RotavistaApplication::commitSessionData);
}

RotavistaApplication::~RotavistaApplication()
{
    // Saves the user's shortcut changes; the windows are not ours to delete.
    delete m_shortcuts;
    WzProjectHost::install(nullptr);
}

RotavistaApplication *RotavistaApplication::instance()
{
    // Null when there is no application object or it is of another class, so callers have to test
    // the result.
    return qobject_cast<RotavistaApplication *>(QCoreApplication::instance());
}

QWidget *RotavistaApplication::mainWindow() const
{
    return m_mainWindow;
}

void RotavistaApplication::installSkinsTemplates()
{
    QStringList kept;
    installBuiltInContent(builtInContentTable(m_builtInRoot), buildNumber(), &kept);
    if (kept.isEmpty())
        return;
    // Told when a window shows, also when this run is a batch run without one.
    QSettings settings;
    // Appended to what earlier runs left untold: one stored path and two new ones make three.
    // Writing only the new list would lose the first.
    settings.setValue(keptCopiesKey, settings.value(keptCopiesKey).toStringList() + kept);
}

void RotavistaApplication::tellKeptCopies()
{
    QSettings settings;
    const QStringList kept = settings.value(keptCopiesKey).toStringList();
    if (kept.isEmpty())
        return;
    // Tries again every 500 ms until the main window is visible and no modal dialog is open; the
    // stored list stays untouched meanwhile.
    if (!m_mainWindow || !m_mainWindow->isVisible() || QApplication::activeModalWidget()) {
        QTimer::singleShot(welcomeDelay, this, &RotavistaApplication::tellKeptCopies);
        return;
    }
    // Removed before the box shows, so the files are told once: other calls still waiting, one for
    // each newObjectWindow(), then find an empty list and end.
    settings.remove(keptCopiesKey);
    QStringList names;
    for (const QString &file : kept)
        names << QDir::toNativeSeparators(file);
    auto *box = new QMessageBox(QMessageBox::Information, tr("Your Changes Were Kept"),
                                tr("This version of Rotavista brings new versions of built-in files that you had "
                                   "changed. Your versions were kept under these names:\n\n%1")
                                    .arg(names.join(QLatin1Char('\n'))),
                                QMessageBox::Ok, m_mainWindow);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->show();
}

DlgObjectMainWindow *RotavistaApplication::newObjectWindow(const QString &filename, bool show, bool asTemplate)
{
    DlgObjectMainWindow *window = nullptr;
    if (!filename.isEmpty()) {
        // Names are compared as plain strings, so two spellings of one path count as two files. A
        // window found this way is only activated; show and asTemplate have no effect on it.
        for (QObject *obj : std::as_const(m_windows)) {
            auto *candidate = qobject_cast<DlgObjectMainWindow *>(obj);
            if (candidate && candidate->projectFileName() == filename)
                window = candidate;
        }
        if (window)
            window->activateWindow();
    }
    if (!window) {
        window = new DlgObjectMainWindow;
        if (!m_windows.isEmpty()) {
            // Cascades from the newest window: with that one at (100, 80), this one goes to (130,
            // 110).
            if (auto *last = qobject_cast<DlgObjectMainWindow *>(m_windows.last()))
                window->move(last->pos() + QPoint(30, 30));
        }
        m_windows.append(window);
        // The signal comes from the QObject destructor, when the window part is already gone, so
        // the slot may only compare the pointer, not use it as a window.
        connect(window, &QObject::destroyed, this, &RotavistaApplication::removeWindow);
        // A window becomes the main one only when created while there is none; windows already
        // open do not move up when the main one goes.
        if (!m_mainWindow) {
            m_mainWindow = window;
            connect(window, &QObject::destroyed, this, &RotavistaApplication::clearMainWindow);
        }
        if (show)
            window->show();
        if (!filename.isEmpty())
            window->openFileBySuffix(filename, asTemplate);
    }
    // Counted from the first window: later ones do not put it off.
    if (QSettings().value(QStringLiteral("General/welcomescreen"), true).toBool() && !m_welcomeOpened
        && !m_welcomeTimer->isActive())
        m_welcomeTimer->start();
    QTimer::singleShot(0, this, &RotavistaApplication::tellKeptCopies);
    return window;
}

void RotavistaApplication::tellSettingsNotWritten()
{
    tellSettingsFailures(WzSettingsWrites::instance()->untold());
}

void RotavistaApplication::checkSettingsWritten()
{
    // Starts a check itself instead of waiting for writeFailed, and reports failures() where
    // tellSettingsNotWritten() takes untold().
    WzSettingsWrites::instance()->check();
    tellSettingsFailures(WzSettingsWrites::instance()->failures());
}

void RotavistaApplication::tellSettingsFailures(const QList<WzSettingsWrites::Failure> &failures)
{
    // One message per entry, so an empty list shows nothing; the reason gets its own line only if
    // there is one.
    for (const WzSettingsWrites::Failure &failure : failures) {
        QString text = tr("The settings could not be saved in '%1'.").arg(QDir::toNativeSeparators(failure.fileName));
        if (!failure.reason.isEmpty())
            text += QLatin1Char('\n') + failure.reason;
        // Qt writes what changed with the next write that gets through, if one does.
        text += QLatin1Char('\n')
                + tr("The file keeps the settings it had. The changes made since apply until Rotavista closes; they "
                     "reach the file only if it can be written before then (with free space on its disk, and "
                     "writing to it allowed).");
        WzProjectHost::instance()->warning(tr("Settings"), text);
    }
}

bool RotavistaApplication::welcomeDialogPending() const
{
    // True only while the wait runs: it is false before the first window, and again once the
    // dialog has opened.
    return m_welcomeTimer->isActive();
}

void RotavistaApplication::openWelcomeDialog()
{
    if (m_welcomeOpened)
        return;
    // A message of the start (a project that could not be opened, missing images) is answered
    // first: the welcome dialog would cover it.
    if (QApplication::activeModalWidget()) {
        m_welcomeTimer->start();
        return;
    }
    // Set before exec(), whose event loop may open another window; newObjectWindow() would
    // otherwise start the timer again.
    m_welcomeOpened = true;
    auto *dialog = new DialogObjectWelcome(mainWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog is deleted on closing, so the pointer is not to be used after this call.
    dialog->exec();
    // With the dialog on, the main window leaves the update check to its closing.
    automaticUpdateCheck();
}

QString RotavistaApplication::appcastPath() const
{
    // Tested first, so alpha wins when both channels are on.
    if (alphaChannelEnabled())
        return QStringLiteral("/appcast/rotavista/alpha_q7wn5kd9rxe");
    if (betaChannelEnabled())
        return QStringLiteral("/appcast/rotavista/%1/beta").arg(4);
    return QStringLiteral("/appcast/rotavista/%1/stable").arg(4);
}

void RotavistaApplication::removeWindow(QObject *obj)
{
    // An object not in the list changes nothing. The web server window is shared by the main
    // windows, so closing one of two leaves it open and closing the second closes it too.
    if (!m_windows.removeOne(obj))
        return;
    qCDebug(lcApp) << "window removed";
    if (m_windows.isEmpty() && WzWebServerDialog::instance)
        WzWebServerDialog::instance->close();
}

void RotavistaApplication::clearMainWindow()
{
    // Other windows may still be open. Until newObjectWindow() creates the next one,
    // tellKeptCopies() keeps waiting and openFileEvent() opens a new window.
    m_mainWindow = nullptr;
    qCDebug(lcApp) << "mainWindow cleared";
}

void RotavistaApplication::openSettings()
{
    // The result is not used: unlike openSettings() of the main window, this one has no labels or
    // action shortcuts of its own to refresh.
    DialogObjectSettings dialog(nullptr);
    dialog.exec();
}

void RotavistaApplication::openFile()
{
    QString folder = QSettings().value(QStringLiteral("General/lastpath")).toString();
    if (folder.isEmpty())
        folder = userFolder(QStandardPaths::DocumentsLocation);
    const QString file = QFileDialog::getOpenFileName(nullptr, tr("Open File"), folder,
                                                      tr("%1 project file (*.rtvx)").arg(applicationName()));
    // A cancelled dialog gives an empty name, for which newObjectWindow() would open an empty
    // window.
    if (!file.isEmpty())
        newObjectWindow(file, true, false);
}

bool RotavistaApplication::confirmCloseAll()
{
    // The questions run event loops, in which a window may go.
    QList<QPointer<DlgObjectMainWindow>> windows;
    for (QObject *obj : std::as_const(m_windows))
        windows.append(qobject_cast<DlgObjectMainWindow *>(obj));
    for (const QPointer<DlgObjectMainWindow> &window : windows) {
        // The first refusal ends the round: with three windows, a no from the second leaves the
        // third unasked. A window deleted meanwhile reads as null and is skipped.
        if (window && !window->confirmClose())
            return false;
    }
    return true;
}

void RotavistaApplication::commitSessionData(QSessionManager &manager)
{
    // Without a chance to ask, nothing is decided for the user; the files stay as they are.
    if (!manager.allowsInteraction())
        return;
    const bool confirmed = confirmCloseAll();
    // Gives back the turn to interact that allowsInteraction() granted, so it is due after either
    // answer; cancel() then asks the system to stop the shutdown.
    manager.release();
    if (!confirmed)
        manager.cancel();
}

void RotavistaApplication::openFileEvent(const QString &file)
{
    // With this setting on, which it is not by default, movie files are dropped silently;
    // lower-casing the suffix makes "CLIP.MOV" match too.
    if (QSettings().value(QStringLiteral("dragdrop/qtvr2swf"), false).toBool()
        && QFileInfo(file).suffix().toLower() == QLatin1String("mov"))
        return;
    // An untouched main window takes the file itself, so no empty window is left beside it; other
    // untouched windows are not considered.
    if (m_mainWindow && m_mainWindow->controller()->isUntouched())
        m_mainWindow->openFileBySuffix(file, false);
    else
        newObjectWindow(file, true, false);
}

bool RotavistaApplication::event(QEvent *event)
{
    if (event->type() != QEvent::FileOpen)
        return WzApplication::event(event);
    // Exceptions must not pass through Qt's event loop, so all are caught here and the event is
    // reported as not handled.
    try {
        openFileEvent(static_cast<QFileOpenEvent *>(event)->file());
        return true;
    } catch (...) {
        qCDebug(lcApp) << "CException";
        return false;
    }
}

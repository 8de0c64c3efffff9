/*
 * Sets up what surrounds the program's windows: theme, language, update checks, the local web
 * server, the cloud client and help. Most choices come from QSettings, read again at each call,
 * with defaults for a first run. setupLanguage picks a folder through translationsPath, loads the
 * program's translation and, only if that succeeds, the shared and Qt ones, then records the
 * language for currentLanguage. The cloud client reaches back into the application through the
 * host registered in the constructor, which has to outlive it.
 */
#include "app/wzapplication.h"

#include "app/wzapplog.h"
#include "app/wzcustomstyle.h"
#include "app/wzthemepalettes.h"
#include "base/wzsystemutils.h"
#include "capture/turntable/wzturntablecontrol.h"
#include "config/vocabulary/skinvocabulary.h"
#include "project/wzprojectfolders.h"
#include "widgets/controls/wzlinks.h"
#include "widgets/fields/wzfilepaths.h"

#include "app/dlghelp.h"
#include "app/wzappcloudhost.h"
#include "app/wzapphelpredirect.h"
#include "app/wzautoupdater.h"
#include "app/wzwebsites.h"
#include "cloud/dialogs/dlgnimbralogin.h"
#include "cloud/nimbraauth.h"
#include "cloud/nimbracloud.h"
#include "webserver/window/wzwebserverdialog.h"

#include <QDateTime>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

namespace {

// A static inside a function exists from its first use, whatever the order in which other static
// objects are set up.
QString &languageText()
{
    static QString language = QStringLiteral("en");
    return language;
}

QVariant generalValue(const QString &key, const QVariant &defaultValue)
{
    return QSettings().value(QStringLiteral("General/%1").arg(key), defaultValue);
}

// A folder that holds at least one of the program's translation files.
bool isTranslationsFolder(const QString &path)
{
    const QDir dir(path);
    // file-gate: the program's installed translations folder, no document names it
    // file-gate: the program's installed translations folder, no document names it
    return dir.exists() && !dir.entryList({QStringLiteral("rotavista_*.qm")}, QDir::Files).isEmpty();
}

// Installs a translator for name from folder, or for nothing when it does not load.
bool loadTranslation(const QString &name, const QString &folder)
{
    // A translator that loads stays with the application object as its parent; one that fails is
    // deleted below.
    auto *translator = new QTranslator(QCoreApplication::instance());
    // file-gate: the program's installed translations folder, no document names it
    if (translator->load(name, folder)) {
        QCoreApplication::installTranslator(translator);
        return true;
    }
    delete translator;
    return false;
}

} // namespace

WzApplication::WzApplication(int &argc, char **argv)
    : QApplication(argc, argv)
    , m_cloudHost(std::make_unique<WzAppCloudHost>(this))
{
    // Qt asks the translators installed last first, so a language loaded later by setupLanguage
    // takes precedence over these plurals.
    installEnglishPlurals();
    NimbraCloud::setHost(m_cloudHost.get());
}

WzApplication::~WzApplication()
{
    // The client is shut down while its host still exists: m_cloudHost is a member and is
    // destroyed only after this body.
    NimbraCloud::shutdown();
    NimbraCloud::setHost(nullptr);
}

// Null when there is no application object or when it is of another class.
WzApplication *WzApplication::instance()
{
    return qobject_cast<WzApplication *>(QCoreApplication::instance());
}

QString WzApplication::userAgent() const
{
    return QStringLiteral("%1 %2/%3").arg(applicationName(), applicationVersion(), buildNumber());
}

bool WzApplication::smallToolbarIcons() const
{
    return QSettings().value(QStringLiteral("toolbar/smallicons"), false).toBool();
}

QString WzApplication::currentLanguage()
{
    return languageText();
}

void WzApplication::installEnglishPlurals()
{
    loadTranslation(QStringLiteral("plurals_en"), QStringLiteral(":/plurals"));
}

QFileDialog::Options WzApplication::fileDialogOptions()
{
    return ::fileDialogOptions();
}

bool WzApplication::canShowDialogs()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

QDir WzApplication::outputTemplateDir()
{
    // The full key is "General/outputtemplatedir4"; a folder stored there wins over the default
    // below the application data folder.
    const QString stored = generalValue(QStringLiteral("outputtemplatedir%1").arg(4), QString()).toString();
    if (!stored.isEmpty())
        return QDir(stored);
    return enterFolders(appDataDir(), {QStringLiteral("TallowmereSoftware"), QStringLiteral("Rotavista4"),
                                       QStringLiteral("OutputTemplates")});
}

void WzApplication::setupTheme()
{
    setStyle(new WzCustomStyle);
    // Read after setStyle, because changing the style can change the application's palette.
    QPalette palette = QApplication::palette();
    // With nothing stored the dark theme applies. The system theme counts only once darktheme is
    // stored as false, and the light one is used when both are false.
    if (generalValue(QStringLiteral("darktheme"), true).toBool())
        palette = darkThemePalette(palette);
    else if (generalValue(QStringLiteral("systemtheme"), false).toBool())
        palette = systemThemePalette(palette);
    else
        palette = lightThemePalette(palette);
    setPalette(palette);
}

void WzApplication::bringToFront()
{
    QWidget *window = mainWindow();
    if (!window)
        return;
    // Only the minimized bit is cleared, so a window that was maximized comes back maximized.
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->activateWindow();
    window->raise();
}

// Tries the folder beside the program, then the one under the application data, and falls back to
// the built-in resources. A stored "languagepath" wins over all three, without the test for
// translation files.
QString WzApplication::translationsPath() const
{
    QString folder = applicationDirPath() + QStringLiteral("/translations");
    if (!isTranslationsFolder(folder)) {
        folder = appDataDir().path() + QStringLiteral("/TallowmereSoftware/translations");
        qCDebug(lcApp) << QLatin1String("Alternative language dir '") + folder + QLatin1String("'");
        if (!isTranslationsFolder(folder))
            folder = QStringLiteral(":/translations");
    }
    return generalValue(QStringLiteral("languagepath"), folder).toString();
}

void WzApplication::setupLanguage()
{
    // Set back first, so that currentLanguage reports "en" when no translation loads.
    languageText() = QStringLiteral("en");
    QString language = generalValue(QStringLiteral("language"), QString()).toString();
    // The system's name has the form "de_DE". QTranslator shortens a name at its underscores until
    // a file fits, so "rotavista_de.qm" serves it too, and the recorded language is still "de_DE".
    if (language.isEmpty())
        language = QLocale::system().name();
    qCDebug(lcApp) << QLatin1String("Language ") + language;
    const QString folder = translationsPath();
    qCDebug(lcApp) << QLatin1String("Language path '") + folder + QLatin1String("'.");

    const QString program = applicationName().toLower();
    if (loadTranslation(program + QLatin1Char('_') + language, folder)
        || loadTranslation(program + QStringLiteral("-app-") + language, folder)) {
        languageText() = language;
        loadTranslation(QStringLiteral("common_") + language, folder);
        const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        for (const QString &prefix : {QStringLiteral("qt_"), QStringLiteral("qtbase_")}) {
            // Qt's own texts are taken from the program's folder if they are there, otherwise from
            // the Qt installation.
            if (!loadTranslation(prefix + language, folder))
                loadTranslation(prefix + language, qtFolder);
        }
        setLayoutDirection(QLocale(language).textDirection());
    } else if (language != QLatin1String("en")) {
        qCDebug(lcApp) << QLatin1String("Language not found in '") + folder + QLatin1String("'!");
    }
    // Reached also when no translation was loaded; the turntable control is then given "en".
    WzTurntableControl::setLanguage(languageText());
    fillSkinVocabulary();
}

// A version with "alpha" in its name is on this channel whatever the setting says;
// betaChannelEnabled follows the same rule for "beta".
bool WzApplication::alphaChannelEnabled()
{
    if (applicationVersion().toLower().contains(QLatin1String("alpha")))
        return true;
    return QSettings().value(QStringLiteral("versioncheck/enabledalpha"), false).toBool();
}

bool WzApplication::betaChannelEnabled()
{
    if (applicationVersion().toLower().contains(QLatin1String("beta")))
        return true;
    return QSettings().value(QStringLiteral("versioncheck/enabledbeta"), false).toBool();
}

// Returns whether a check was started. The intervals are in seconds: 604800 is seven days, 10800
// three hours and 900 fifteen minutes, and a stored feed address takes precedence over the beta
// channel. On the beta channel with a last check at 1000000, the next one can start at 1010801.
bool WzApplication::automaticUpdateCheck()
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QSettings settings;
    qint64 interval = 604800;
    if (settings.contains(QStringLiteral("versioncheck/url_v%1").arg(4)))
        interval = 900;
    else if (betaChannelEnabled())
        interval = 10800;
    const qint64 lastCheck = settings.value(QStringLiteral("versioncheck/lastcheck"), 0).toLongLong();
    // Nothing goes to the network by itself until the user turns the check on.
    if (now <= lastCheck + interval || !settings.value(QStringLiteral("versioncheck/enabled"), false).toBool())
        return false;
    // The time is stored before the check runs, so a check that fails also waits for the full
    // interval.
    settings.setValue(QStringLiteral("versioncheck/lastcheck"), quint64(now));
    checkForUpdates(true);
    return true;
}

void WzApplication::versionCheckManual()
{
    checkForUpdates(false);
}

void WzApplication::checkForUpdates(bool automatic)
{
    QUrl builtIn = WzWebSites::site();
    builtIn.setPath(builtIn.path() + appcastPath());
    // A stored feed address replaces the built-in one, for manual checks as well.
    const QString feed =
        QSettings().value(QStringLiteral("versioncheck/url_v%1").arg(4), builtIn.toString()).toString();
    auto *updater = new WzAutoUpdater(feed, QStringLiteral("20533"));
    updater->setInteractive(!automatic);
    // The updater goes when its check found nothing, or when its offer window closes.
    connect(updater, &WzAutoUpdater::checkFinished, updater, [updater](bool offered) {
        if (!offered || !updater->offerWindow())
            updater->deleteLater();
        else
            connect(updater->offerWindow(), &QObject::destroyed, updater, &QObject::deleteLater);
    });
    updater->checkForUpdates();
}

void WzApplication::startWebServer()
{
    // There is one server dialog at a time; while it is registered, further calls change nothing.
    if (WzWebServerDialog::instance)
        return;
    auto *dialog = new WzWebServerDialog;
    WzWebServerDialog::instance = dialog;
    auto *redirect = new WzAppHelpRedirect(dialog);
    dialog->plainServer()->addHandler(redirect);
}

void WzApplication::initCloudClient()
{
    NimbraCloud::ensure();
}

WzAsyncProgressSPtr WzApplication::requestNimbraToken()
{
    initCloudClient();
    NimbraCloud *cloud = NimbraCloud::instance();
    // Null when there is no client even after the attempt to create one, so callers have to test
    // the result.
    return cloud ? cloud->requestNimbraToken() : WzAsyncProgressSPtr();
}

bool WzApplication::nimbraConnectDialog()
{
    // The dialog creates the cloud client itself when it does not exist yet.
    QPointer<DlgNimbraLogin> dialog = new DlgNimbraLogin(mainWindow());
    // The dialog may delete itself on closing, so it is created on the heap, held by a QPointer
    // and not used after exec.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->exec();
    NimbraCloud *cloud = NimbraCloud::instance();
    // The answer comes from the sign-in state and not from how the dialog was closed: a user who
    // was signed in already and cancels still gives true.
    return cloud && cloud->auth()->isAuthenticated(true);
}

void WzApplication::showHelp(QWidget *parent)
{
    // The bare prefix has no page segments, so this is the manual's start address for the running
    // version.
    DlgHelp dialog(WzAppHelpRedirect::targetFor(QStringLiteral("/doc_redir/")), applicationDirPath(),
                   parent ? parent : mainWindow());
    dialog.exec();
}

void WzApplication::openHelp(const QString &page, const QString &anchor)
{
    // The manual's own address: one through the preview server would be dead in the browser
    // once the program closes.
    QString path = QStringLiteral("/doc_redir/") + page;
    // The anchor becomes one more path segment: page "render" with anchor "quality" gives
    // "/doc_redir/render/quality".
    if (!anchor.isEmpty())
        path += QLatin1Char('/') + anchor;
    openOrShowAddress(WzAppHelpRedirect::targetFor(path), tr("Online Help"), tr("The help page"));
}

#include "app/wzapplication.h"

#include "app/wzcustomstyle.h"
#include "app/wzthemepalettes.h"
#include "image/wzsystemutils.h"
#include "project/wzprojectfolders.h"
#include "skin/vocabulary/skinvocabulary.h"
#include "widgets/fields/wzfilepaths.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

namespace {

QString &languageText()
{
    static QString language = QStringLiteral("en");
    return language;
}

QVariant generalValue(const QString &key, const QVariant &defaultValue)
{
    return QSettings().value(QStringLiteral("general/%1").arg(key), defaultValue);
}

// A folder that holds at least one of the program's translation files.
bool isTranslationsFolder(const QString &path)
{
    const QDir dir(path);
    return dir.exists() && !dir.entryList({QStringLiteral("rotavista_*.qm")}, QDir::Files).isEmpty();
}

// Installs a translator for name from folder, or for nothing when it does not load.
bool loadTranslation(const QString &name, const QString &folder)
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(name, folder)) {
        QCoreApplication::installTranslator(translator);
        return true;
    }
    delete translator;
    return false;
}

} // namespace

WzApplication::WzApplication(int &argc, char **argv) : QApplication(argc, argv) {}

WzApplication::~WzApplication() = default;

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
    const QString stored = generalValue(QStringLiteral("outputtemplatedir%1").arg(4), QString()).toString();
    if (!stored.isEmpty())
        return QDir(stored);
    return enterFolders(appDataDir(), {QStringLiteral("TallowmereSoftware"), QStringLiteral("Rotavista4"),
                                       QStringLiteral("OutputTemplates")});
}

void WzApplication::setupTheme()
{
    setStyle(new WzCustomStyle);
    QPalette palette = QApplication::palette();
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
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->activateWindow();
    window->raise();
}

QString WzApplication::translationsPath() const
{
    QString folder = applicationDirPath() + QStringLiteral("/translations");
    if (!isTranslationsFolder(folder)) {
        folder = appDataDir().path() + QStringLiteral("/TallowmereSoftware/translations");
        qDebug() << "Alternative language dir '" + folder + "'";
        if (!isTranslationsFolder(folder))
            folder = QStringLiteral(":/translations");
    }
    return generalValue(QStringLiteral("languagepath"), folder).toString();
}

void WzApplication::setupLanguage()
{
    languageText() = QStringLiteral("en");
    QString language = generalValue(QStringLiteral("language"), QString()).toString();
    if (language.isEmpty())
        language = QLocale::system().name();
    qDebug() << "Language " + language;
    const QString folder = translationsPath();
    qDebug() << "Language path '" + folder + "'.";

    const QString program = applicationName().toLower();
    if (loadTranslation(program + QLatin1Char('_') + language, folder)
        || loadTranslation(program + QStringLiteral("-app-") + language, folder)) {
        languageText() = language;
        loadTranslation(QStringLiteral("common_") + language, folder);
        const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        for (const QString &prefix : {QStringLiteral("qt_"), QStringLiteral("qtbase_")}) {
            if (!loadTranslation(prefix + language, folder))
                loadTranslation(prefix + language, qtFolder);
        }
        setLayoutDirection(QLocale(language).textDirection());
    } else if (language != QLatin1String("en")) {
        qDebug() << "Language not found in '" + folder + "'!";
    }
    fillSkinVocabulary();
}


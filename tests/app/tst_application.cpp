/*
 * Exercises the application object of the running program: the built-in content it copies into the
 * user's folders, theme, translations, wheel handling, the list of main windows, file-open events,
 * the welcome dialog and the record of a project's input values. main() prepares an empty home and
 * a small built-in tree before it constructs the one RotavistaApplication, so the first tests
 * check what that construction left behind. Qt Test then runs the slots in their declared order in
 * one process, where they share QSettings, the installed folders, the translators and the window
 * list. Later tests lean on that order: a window opened early with the welcome setting on would
 * spoil welcomeOncePerRun, for instance.
 */
#include "app/dialogwelcome.h"
#include "app/dlgobjectabout.h"
#include "app/mainwindow/dlgobjectmainwindow.h"
#include "app/rotavistaapplication.h"
#include "app/wzbuiltincontent.h"
#include "app/wzcustomstyle.h"
#include "app/wzglobalshortcuts.h"
#include "base/rotavistaversion.h"
#include "base/wzinstalledfiles.h"
#include "base/wzsystemutils.h"
#include "capture/turntable/wzturntablescripts.h"
#include "config/configenumerations.h"
#include "config/rtvconfigobject.h"
#include "output/template/htmltemplate.h"
#include "project/wzinputcommands.h"
#include "project/wzobjectproject.h"
#include "project/wzobjectprojectcontroller.h"
#include "project/wzprojecthost.h"
#include "skin/skin.h"
#include "support/modalanswerer.h"

#include <QCryptographicHash>
#include <QFileOpenEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyleOptionMenuItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QXmlStreamReader>

namespace {

// Creates missing parent folders and replaces a file that exists, so tests can call it again on
// the same path to play a changed file. The default content is one byte, enough where only the
// file's presence counts.
bool writeFile(const QString &path, const QByteArray &content = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A file that is missing or can't be read gives the same empty array as an empty file.
// installKeepsTheUsersFiles uses this to check with one comparison that no copy was moved aside.
QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The input goes in as markup, not escaped, so callers pass whole elements such as
// <columns>8</columns>; an empty string gives an input element without children.
QString projectXml(const QString &input)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rotavistaconfig version=\"4.0\"><object>"
                          "<input>%1</input></object></rotavistaconfig>\n")
        .arg(input);
}

// The built-in content layout of the resource tree, one file in each part.
const char *const builtInFiles[] = {"skins/basic.wzsk", "skincomponents/Buttons/component.xml",
                                    "Rotavista/HtmlTemplates/normal.wzt", "turntables/table.qs",
                                    "3rdparty/lottie/lottie.js"};

} // namespace

// The order of the slots is part of the test: firstStartInstallsBuiltInContent looks at files that
// the tests after it delete and change, and language removes translators that
// countedMessagesHaveEnglishForms still needs.
class TestApplication : public QObject
{
    Q_OBJECT
public:
    // The folder must be the one main() gave to the application object, because
    // keptFilesAreToldOnce rewrites a file in it and expects the next install to pick that up.
    explicit TestApplication(const QString &builtInRoot)
        : m_builtInRoot(builtInRoot)
    {
    }

private slots:
    void initTestCase();
    void identity();
    void firstStartInstallsBuiltInContent();
    void laterStartsFillOnlyEmptyFolders();
    void installKeepsTheUsersFiles_data();
    void installKeepsTheUsersFiles();
    void newStockUnderTheSameBuildIsInstalled();
    void keptFilesAreToldOnce();
    void shortcutsAreRegisteredAtStart();
    void theme_data();
    void theme();
    void categoriesMenuHasNoIconGap();
    void translationsPath();
    void countedMessagesHaveEnglishForms();
    void language_data();
    void language();
    void wheelNeedsFocus();
    void windowList();
    void fileOpenEvents();
    void welcomeOncePerRun();
    void objectInputRecord_data();
    void objectInputRecord();

private:
    QString targetOf(int index) const;
    void removeTranslators();

    QString m_builtInRoot;
    // One scratch folder for the whole run. Tests that write projects here use file names of their
    // own, and language also passes it as a translations folder that holds no translations.
    QTemporaryDir m_dir;
};

void TestApplication::initTestCase()
{
    QVERIFY(m_dir.isValid());
    registerConfigEnumerations();
}

// Gives the installed path of the built-in file at this index. The case numbers follow the order
// of builtInFiles, so a change to that array has to be made here too. Dropping the first folder
// turns "skins/basic.wzsk" into "basic.wzsk" and "3rdparty/lottie/lottie.js" into
// "lottie/lottie.js".
QString TestApplication::targetOf(int index) const
{
    const QString relative = QString::fromLatin1(builtInFiles[index]).section(QLatin1Char('/'), 1);
    switch (index) {
    case 0:
        return skinDir(false).filePath(relative);
    case 1:
        // Components land one level deeper than in the source:
        // "skincomponents/Buttons/component.xml" becomes
        // Built-in_Rotavista4/Buttons/component.xml.
        return skinComponentsDir().filePath(QStringLiteral("Built-in_Rotavista4/") + relative);
    case 2:
        // This source lies two folders deep, so two parts are dropped:
        // "Rotavista/HtmlTemplates/normal.wzt" becomes "normal.wzt".
        return htmlTemplateDir().filePath(QString::fromLatin1(builtInFiles[index]).section(QLatin1Char('/'), 2));
    case 3:
        return turntableScriptsDir().filePath(relative);
    default:
        return QDir(htmlTemplateDir().absoluteFilePath(QStringLiteral("3rdparty"))).filePath(relative);
    }
}

// The version and build number are written out rather than read from the program, so a new build
// number has to be changed here and in the tests that compare install/version.
void TestApplication::identity()
{
    QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("TallowmereSoftware"));
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Rotavista"));
    QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("4.0beta"));
    QCOMPARE(productVersionString(), QStringLiteral("Rotavista 4.0beta"));
    QCOMPARE(RotavistaApplication::instance()->userAgent(), QStringLiteral("Rotavista 4.0beta/20533"));
    QCOMPARE(WzProjectHost::instance()->buildNumber(), QStringLiteral("20533"));
    // Settings and user folders live in the user's XDG folders.
    QVERIFY(QSettings().fileName().endsWith(QStringLiteral("TallowmereSoftware/Rotavista.conf")));
    QVERIFY(skinDir(false).absolutePath().startsWith(appDataDir().absolutePath()
                                                     + QStringLiteral("/TallowmereSoftware/Rotavista4")));
    QVERIFY(WzApplication::outputTemplateDir().exists());
    QVERIFY(WzApplication::outputTemplateDir().absolutePath().endsWith(QStringLiteral("Rotavista4/OutputTemplates")));
}

void TestApplication::firstStartInstallsBuiltInContent()
{
    // The application object was made by main() on empty folders.
    for (int i = 0; i < int(std::size(builtInFiles)); ++i)
        QVERIFY2(QFile::exists(targetOf(i)), qPrintable(targetOf(i)));
    // The build recorded here is what later installs are compared with; tests set it to 20000 to
    // make the next install look like one of another build.
    QCOMPARE(QSettings().value("install/version").toString(), QStringLiteral("20533"));
}

// Goes through three states in turn: folders emptied in part under the same build, a file changed
// by the user, and a different recorded build. The basic skin removed at the start stays missing
// until the last state, where its return shows that everything was copied again.
void TestApplication::laterStartsFillOnlyEmptyFolders()
{
    RotavistaApplication *app = RotavistaApplication::instance();
    // A user who deleted a built-in skin keeps it deleted while the skins folder has others.
    QVERIFY(writeFile(skinDir(false).filePath(QStringLiteral("mine.wzsk"))));
    QVERIFY(QFile::remove(targetOf(0)));
    // An emptied folder is filled again; so is a components folder without sub-folders.
    QVERIFY(QFile::remove(targetOf(3)));
    // Removes the Buttons folder but leaves its parent. The stray file then written into the
    // parent shows that files alone don't make a components folder count as filled; only
    // sub-folders do.
    QVERIFY(QDir(QFileInfo(targetOf(1)).path()).removeRecursively());
    QVERIFY(writeFile(skinComponentsDir().filePath(QStringLiteral("Built-in_Rotavista4/stray.txt"))));

    app->installSkinsTemplates();
    QVERIFY(!QFile::exists(targetOf(0)));
    QVERIFY(QFile::exists(targetOf(1)));
    QVERIFY(QFile::exists(targetOf(3)));

    // A file of the user's own stays untouched by a later start.
    QVERIFY(writeFile(targetOf(2), "changed by the user"));
    {
        // The file time can be set only on an open file, and ReadWrite keeps the content where
        // WriteOnly alone would empty it. A day ahead makes the user's file newer than the stock,
        // and the block closes the file before the next install.
        QFile later(targetOf(2));
        QVERIFY(later.open(QIODevice::ReadWrite));
        QVERIFY(later.setFileTime(QDateTime::currentDateTime().addDays(1), QFileDevice::FileModificationTime));
    }
    app->installSkinsTemplates();
    QFile changed(targetOf(2));
    QVERIFY(changed.open(QIODevice::ReadOnly));
    QCOMPARE(changed.readAll(), QByteArray("changed by the user"));

    // Another build copies everything again.
    QSettings().setValue("install/version", QStringLiteral("20000"));
    // The skins folder still holds mine.wzsk, so under the same build it would be passed over. The
    // differing build number alone brings basic.wzsk back, and the install then records 20533
    // again.
    app->installSkinsTemplates();
    QVERIFY(QFile::exists(targetOf(0)));
    QCOMPARE(QSettings().value("install/version").toString(), QStringLiteral("20533"));
}

// An install of another build never replaces what the user made of a built-in file: unchanged
// stock leaves it alone; changed stock takes its place and the user's version moves aside. A file
// the record does not know counts as the user's. So too after a record of an earlier version,
// whose digests are SHA-256.
void TestApplication::installKeepsTheUsersFiles_data()
{
    QTest::addColumn<QByteArray>("installed"); // empty: nothing installed before
    QTest::addColumn<QByteArray>("present");   // what the user's folder holds then
    QTest::addColumn<QByteArray>("stock");     // the new build's file
    QTest::addColumn<QByteArray>("kept");      // the user's version moved aside, empty for none
    QTest::addColumn<bool>("earlierRecord");   // the first install recorded as an earlier version did

    // Each case is listed twice, with the record as it is written now and as an earlier version
    // wrote it. In the two "unknown" cases nothing is installed first, so there is no record to
    // rewrite and both rows run alike.
    for (const bool earlier : {false, true}) {
        // newRow() returns a reference to test data that can't be copied, so the lambda hands back
        // its address and each use dereferences it before streaming the values. The suffix keeps
        // the row names distinct.
        const auto row = [earlier](const char *name) {
            return &QTest::newRow(
                qPrintable(QLatin1String(name) + (earlier ? QLatin1String(", earlier record") : QLatin1String())));
        };
        *row("untouched, new stock") << QByteArray("v1") << QByteArray("v1") << QByteArray("v2") << QByteArray()
                                     << earlier;
        *row("changed, same stock") << QByteArray("v1") << QByteArray("mine") << QByteArray("v1") << QByteArray()
                                    << earlier;
        *row("changed, new stock") << QByteArray("v1") << QByteArray("mine") << QByteArray("v2") << QByteArray("mine")
                                   << earlier;
        *row("unknown, other than stock")
            << QByteArray() << QByteArray("old") << QByteArray("v2") << QByteArray("old") << earlier;
        *row("unknown, as the stock") << QByteArray() << QByteArray("v2") << QByteArray("v2") << QByteArray()
                                      << earlier;
        *row("deleted") << QByteArray("v1") << QByteArray() << QByteArray("v2") << QByteArray() << earlier;
    }
}

namespace {

// The record as an earlier version wrote it: no name of its digest, each file's SHA-256.
bool writeEarlierRecord(const QString &recordFile, const QByteArray &installed)
{
    QFile file(recordFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Only the "files" object is carried over; whatever else the record holds is dropped, since
    // the earlier form had nothing beside it.
    QJsonObject files = QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("files")).toObject();
    file.close();
    // Every entry gets the digest of the same content, which is right only because the calling
    // test installs a single file.
    for (auto it = files.begin(); it != files.end(); ++it)
        *it = QString::fromLatin1(QCryptographicHash::hash(installed, QCryptographicHash::Sha256).toHex());
    // A record without files fails here before the file is opened for truncation, so the test
    // can't go on with an earlier record that lists nothing.
    return !files.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(QJsonDocument(QJsonObject{{QStringLiteral("files"), files}}).toJson()) > 0;
}

} // namespace

// Installs one file, puts the user's version in its place, changes the source to the new stock and
// installs again. In "changed, new stock" v1 is installed, the user's file says "mine" and the
// stock becomes v2: the target must then read v2, "look (your changes).wzsk" must read "mine", and
// the moved list must name that copy.
void TestApplication::installKeepsTheUsersFiles()
{
    QFETCH(QByteArray, installed);
    QFETCH(QByteArray, present);
    QFETCH(QByteArray, stock);
    QFETCH(QByteArray, kept);
    QFETCH(bool, earlierRecord);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source/look.wzsk"));
    const QString target = dir.filePath(QStringLiteral("target/look.wzsk"));
    // The table pairs one source folder with one target folder inside this row's temporary folder,
    // so the application's own installed content isn't touched. The install/version setting is
    // still shared with the other tests.
    const QList<WzBuiltInContent> table{
        {dir.filePath(QStringLiteral("source")), dir.filePath(QStringLiteral("target"))}};
    WzInstalledFiles record(dir.filePath(QStringLiteral("record.json")));
    QStringList moved;
    if (!installed.isEmpty()) {
        QVERIFY(writeFile(source, installed));
        // Set before each install, so that whatever build an earlier row or test left in the
        // shared setting, the call sees one other than 20533.
        QSettings().setValue(QStringLiteral("install/version"), QStringLiteral("20000"));
        installBuiltInContent(table, QStringLiteral("20533"), &moved, &record);
        QCOMPARE(fileContent(target), installed);
        if (earlierRecord) {
            QVERIFY(writeEarlierRecord(dir.filePath(QStringLiteral("record.json")), installed));
            // Read anew from the rewritten file, so that the second install starts from the
            // earlier form and not from the object the first install used.
            record = WzInstalledFiles(dir.filePath(QStringLiteral("record.json")));
        }
    }
    // Written even when the row wants no file there: that creates the target folder and gives the
    // removal below something to remove, so its check holds in the "deleted" row too.
    QVERIFY(writeFile(target, present));
    if (present.isEmpty())
        QVERIFY(QFile::remove(target));
    QVERIFY(writeFile(source, stock));

    QSettings().setValue(QStringLiteral("install/version"), QStringLiteral("20000"));
    QVERIFY(installBuiltInContent(table, QStringLiteral("20533"), &moved, &record));
    // The user's file stays in place only if it exists, differs from the stock and the stock is
    // what was installed before. "changed, same stock" meets all three and keeps "mine"; in
    // "unknown, other than stock" nothing was installed, so v2 takes the place of "old".
    const bool usersKept = present != stock && !present.isEmpty() && stock == installed;
    QCOMPARE(fileContent(target), usersKept ? present : stock);
    const QString copy = dir.filePath(QStringLiteral("target/look (your changes).wzsk"));
    QCOMPARE(fileContent(copy), kept);
    // Both installs append to the same list, so this also checks that the first one moved nothing.
    QCOMPARE(moved, kept.isEmpty() ? QStringList() : QStringList{copy});
    // The record was written: a fresh one knows what is in place now.
    QVERIFY(WzInstalledFiles(dir.filePath(QStringLiteral("record.json"))).holdsInstalled(target, source));
}

// A build that ships another script library under the same build number replaces the copy the
// user did not change: outputs copy their libraries from the user's folder.
void TestApplication::newStockUnderTheSameBuildIsInstalled()
{
    // The three installs give true, false and true: the first meets another recorded build, the
    // second finds the same build and the same file, and the third finds the same build with a
    // changed source.
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source/lottie.min.js"));
    const QString target = dir.filePath(QStringLiteral("target/lottie.min.js"));
    const QList<WzBuiltInContent> table{
        {dir.filePath(QStringLiteral("source")), dir.filePath(QStringLiteral("target"))}};
    WzInstalledFiles record(dir.filePath(QStringLiteral("record.json")));
    QVERIFY(writeFile(source, "full player"));
    QSettings().setValue(QStringLiteral("install/version"), QStringLiteral("20000"));
    QVERIFY(installBuiltInContent(table, QStringLiteral("20533"), nullptr, &record));
    QVERIFY(!installBuiltInContent(table, QStringLiteral("20533"), nullptr, &record));
    QCOMPARE(fileContent(target), QByteArray("full player"));

    // The recorded build is left as it is this time. Only the content of the source differs, and
    // that alone has to make the next install copy it.
    QVERIFY(writeFile(source, "light player"));
    QVERIFY(installBuiltInContent(table, QStringLiteral("20533"), nullptr, &record));
    QCOMPARE(fileContent(target), QByteArray("light player"));
}

// The user hears once, over the first main window, which changed files an update moved aside.
void TestApplication::keptFilesAreToldOnce()
{
    RotavistaApplication *app = RotavistaApplication::instance();
    // Keeps the welcome dialog from falling due with the window opened below; welcomeOncePerRun
    // later expects that it has not been opened in this run.
    QSettings().setValue("General/welcomescreen", false);
    const QString stockFile = m_builtInRoot + QLatin1Char('/') + QLatin1String(builtInFiles[0]);
    const QByteArray stock = fileContent(stockFile);
    const QString skin = targetOf(0);
    // Starts from a known state: after this install the skin equals the stock, so the text written
    // over it next is a change by the user to a file the program installed.
    QSettings().setValue(QStringLiteral("install/version"), QStringLiteral("20000"));
    app->installSkinsTemplates();
    QCOMPARE(fileContent(skin), stock);
    QVERIFY(writeFile(skin, "the user's skin"));
    // Rewriting the source plays the part of the next build. The end of the test puts the old
    // content back, because the tests share this tree.
    QVERIFY(writeFile(stockFile, "the next build's skin"));
    QSettings().setValue(QStringLiteral("install/version"), QStringLiteral("20000"));
    app->installSkinsTemplates();
    QCOMPARE(fileContent(skin), QByteArray("the next build's skin"));
    const QString kept = QFileInfo(skin).absolutePath() + QStringLiteral("/basic (your changes).wzsk");
    QCOMPARE(fileContent(kept), QByteArray("the user's skin"));

    // A message box with a parent is still a window of its own and so is found among the top-level
    // widgets. All matches are collected, not just the first, so that a second notice would be
    // noticed.
    const auto notices = [] {
        QList<QMessageBox *> boxes;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (box && box->isVisible() && box->windowTitle() == QStringLiteral("Your Changes Were Kept"))
                boxes << box;
        }
        return boxes;
    };
    QPointer<DlgObjectMainWindow> window = app->newObjectWindow(QString(), true, false);
    // The notice may appear only once events are processed after the window is created, so the
    // check waits for it instead of looking once.
    QTRY_COMPARE(notices().size(), 1);
    QMessageBox *box = notices().first();
    QVERIFY(box->text().contains(QDir::toNativeSeparators(kept)));
    QCOMPARE(box->parentWidget(), app->mainWindow());
    box->button(QMessageBox::Ok)->click();
    QVERIFY(!QSettings().contains("install/keptcopies"));

    // The next start of the same files tells nothing and moves nothing.
    QSettings().setValue(QStringLiteral("install/version"), QStringLiteral("20000"));
    // The target now equals the stock, so even a differing build number gives nothing to move. A
    // second copy would have been named "basic (your changes 2).wzsk".
    app->installSkinsTemplates();
    QVERIFY(!QSettings().contains("install/keptcopies"));
    QVERIFY(!QFileInfo::exists(QFileInfo(skin).absolutePath() + QStringLiteral("/basic (your changes 2).wzsk")));
    QVERIFY(writeFile(stockFile, stock));
    delete window;
}

// Nothing here registers a shortcut, so both must stem from the start of the application. They
// carry the same keys under different names, which shows that one entry doesn't push the other
// out.
void TestApplication::shortcutsAreRegisteredAtStart()
{
    const WzGlobalShortcuts *shortcuts = RotavistaApplication::instance()->shortcuts();
    QCOMPARE(shortcuts->shortcut(QStringLiteral("Main_OpenProject")), QKeySequence(QStringLiteral("Ctrl+O")));
    QCOMPARE(shortcuts->shortcut(QStringLiteral("SkinEditor_OpenFile")), QKeySequence(QStringLiteral("Ctrl+O")));
}

// An invalid QVariant stands for a setting that was never stored, which differs from a stored
// false: without either setting the theme is dark, with both false it is light.
void TestApplication::theme_data()
{
    QTest::addColumn<QVariant>("dark");
    QTest::addColumn<QVariant>("system");
    QTest::addColumn<QString>("scheme");

    QTest::newRow("first start") << QVariant() << QVariant() << "dark";
    QTest::newRow("dark wins over system") << QVariant(true) << QVariant(true) << "dark";
    QTest::newRow("light") << QVariant(false) << QVariant(false) << "light";
    QTest::newRow("system") << QVariant(false) << QVariant(true) << "system";
}

void TestApplication::theme()
{
    QFETCH(QVariant, dark);
    QFETCH(QVariant, system);
    QFETCH(QString, scheme);

    QSettings settings;
    // Both keys are removed first, since a row with invalid values stores nothing and would
    // otherwise run with the settings of the row before.
    settings.remove("General/darktheme");
    settings.remove("General/systemtheme");
    if (dark.isValid())
        settings.setValue("General/darktheme", dark);
    if (system.isValid())
        settings.setValue("General/systemtheme", system);

    // Taken before the theme is set up, because the system scheme has no fixed colours to compare
    // with: its window and text colours must be whatever was in force before.
    const QPalette before = QApplication::palette();
    RotavistaApplication::instance()->setupTheme();
    const QPalette palette = QApplication::palette();
    QVERIFY(qobject_cast<WzCustomStyle *>(QApplication::style()));
    QCOMPARE(palette.color(QPalette::Active, QPalette::Link), QColor(84, 140, 217));
    if (scheme == QStringLiteral("dark")) {
        QCOMPARE(palette.color(QPalette::Active, QPalette::Window), QColor(53, 53, 53));
        QCOMPARE(palette.color(QPalette::Inactive, QPalette::Base), QColor(100, 100, 100));
        QCOMPARE(palette.color(QPalette::Disabled, QPalette::Base), QColor(60, 60, 60));
        QCOMPARE(palette.color(QPalette::Disabled, QPalette::Text), QColor(90, 90, 90));
    } else if (scheme == QStringLiteral("light")) {
        QCOMPARE(palette.color(QPalette::Active, QPalette::Window), QColor("#f0f0f0"));
        QCOMPARE(palette.color(QPalette::Active, QPalette::Highlight), QColor("#0078d7"));
        QCOMPARE(palette.color(QPalette::Inactive, QPalette::Highlight), QColor("#f0f0f0"));
        QCOMPARE(palette.color(QPalette::Disabled, QPalette::Text), QColor("#787878"));
        QCOMPARE(palette.color(QPalette::Disabled, QPalette::Link), QColor(84, 140, 217));
    } else {
        // Only the link colour changes.
        QCOMPARE(palette.color(QPalette::Active, QPalette::Window), before.color(QPalette::Active, QPalette::Window));
        QCOMPARE(palette.color(QPalette::Disabled, QPalette::Text), before.color(QPalette::Disabled, QPalette::Text));
    }
}

// The leftmost column of dark pixels of a menu item drawn by the program's style for menu.
static int textStart(QMenu &menu)
{
    // Draws one item on a white image and searches it for the text. Going through the drawing is
    // what lets the test see the gap, as the style leaves it free without reporting it anywhere
    // the test could ask.
    QImage image(300, 30, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QStyleOptionMenuItem option;
    option.initFrom(&menu);
    option.rect = image.rect();
    option.text = QStringLiteral("Category");
    option.menuItemType = QStyleOptionMenuItem::Normal;
    // A selected item would be drawn with a highlight, whose dark pixels could be taken for the
    // text.
    option.state &= ~QStyle::State_Selected;
    // White grounds and black text make the result independent of the theme the tests before have
    // set, so that a grey below 128 can only come from something drawn in a dark colour.
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
        option.palette.setColor(role, Qt::white);
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        option.palette.setColor(role, Qt::black);
    {
        // The block ends the painter before the pixels are read; an image should not be read while
        // a painter is still active on it.
        QPainter painter(&image);
        QApplication::style()->drawControl(QStyle::CE_MenuItem, &option, &painter, &menu);
    }
    // Columns form the outer loop, so the first hit is the leftmost one at whatever height it
    // lies. An image without dark pixels gives -1.
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qGray(image.pixel(x, y)) < 128)
                return x;
        }
    }
    return -1;
}

void TestApplication::categoriesMenuHasNoIconGap()
{
    QMenu plain;
    QMenu categories;
    // This accessible name is the only difference between the two menus, so it is what the style
    // has to recognise.
    categories.setAccessibleName(QStringLiteral("categoriesMenu"));
    const int plainStart = textStart(plain);
    const int categoriesStart = textStart(categories);
    QVERIFY(plainStart > 0);
    // Needed beside the comparison below: -1, for no text drawn at all, would also be less than
    // plainStart.
    QVERIFY(categoriesStart >= 0);
    QVERIFY2(categoriesStart < plainStart, qPrintable(QStringLiteral("%1 %2").arg(categoriesStart).arg(plainStart)));
}

// Climbs the order of preference from the bottom: the translations in the resources, then the
// folder beside the program's data, then the folder named in the settings. Each step leaves the
// lower ones in place, so it shows which one wins.
void TestApplication::translationsPath()
{
    const RotavistaApplication *app = RotavistaApplication::instance();
    QSettings().remove("General/languagepath");
    QCOMPARE(app->translationsPath(), QStringLiteral(":/translations"));

    // A folder counts only when it holds the program's own translation files.
    const QString alternative = appDataDir().path() + QStringLiteral("/TallowmereSoftware/translations");
    // A translation file of another name must not make the folder count; only the rotavista file
    // copied next does.
    QVERIFY(writeFile(alternative + QStringLiteral("/helixar_de.qm")));
    QCOMPARE(app->translationsPath(), QStringLiteral(":/translations"));
    QVERIFY(QFile::copy(QStringLiteral(RTV_TEST_TRANSLATIONS "/rotavista_de.qm"),
                        alternative + QStringLiteral("/rotavista_de.qm")));
    QCOMPARE(app->translationsPath(), alternative);

    // The folder named in the settings is taken as it stands, although this test puts no
    // translation files into it and the alternative folder still has one.
    QSettings().setValue("General/languagepath", m_dir.path());
    QCOMPARE(app->translationsPath(), m_dir.path());
    QSettings().remove("General/languagepath");
    QVERIFY(QDir(alternative).removeRecursively());
}

// Removes each translator found below the application object from the lookup before deleting it,
// and sets the direction back, since the Arabic row turns the whole application right to left.
// Tests that need the translators from the start of the program have to run before this is called.
void TestApplication::removeTranslators()
{
    const QList<QTranslator *> translators = qApp->findChildren<QTranslator *>();
    for (QTranslator *translator : translators) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    qApp->setLayoutDirection(Qt::LeftToRight);
}

namespace {

// The messages of a translation source file: context and text.
QList<std::pair<QString, QString>> translationMessages(const QString &tsFile)
{
    // A file that can't be opened gives an empty list, which the caller rejects, so a failed
    // extraction can't pass as sources without counted messages.
    QFile file(tsFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<std::pair<QString, QString>> messages;
    QString context;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // A context's name comes before its messages in the file, so the last name read belongs to
        // each source text that follows.
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("source"))
            messages.append({context, xml.readElementText()});
    }
    return messages;
}

} // namespace

// Every message of the sources that counts with %n reads as English for one and for two.
void TestApplication::countedMessagesHaveEnglishForms()
{
    // lupdate collects the counted messages straight from the source tree, so a new message with
    // %n is checked without being listed here.
    const QTemporaryDir dir;
    const QString found = dir.filePath(QStringLiteral("found.ts"));
    QProcess lupdate;
    lupdate.start(QStringLiteral(RTV_LUPDATE),
                  {QStringLiteral("-silent"), QStringLiteral("-pluralonly"), QStringLiteral("-locations"),
                   QStringLiteral("none"), QStringLiteral("-recursive"), QStringLiteral(RTV_SOURCE_DIR "/src"),
                   QStringLiteral("-ts"), found});
    // No bound of its own: how long lupdate takes is the machine's load; a hang is the watchdog's.
    QVERIFY(lupdate.waitForFinished(-1));
    QCOMPARE(lupdate.exitCode(), 0);
    const QList<std::pair<QString, QString>> messages = translationMessages(found);
    QVERIFY(!messages.isEmpty());
    for (const auto &[context, text] : messages) {
        for (int count : {1, 2}) {
            const QString shown =
                QCoreApplication::translate(context.toUtf8().constData(), text.toUtf8().constData(), nullptr, count);
            // Without a matching translation, translate() still fills in the number but leaves the
            // rest of the source text: "%n output(s)" would come out as "1 output(s)". The second
            // condition catches a form that lost its %n.
            QVERIFY2(!shown.contains(QLatin1String("(s)")) && shown.contains(QString::number(count)),
                     qPrintable(context + QStringLiteral(": ") + shown));
        }
    }
    // The loop checks only the shape of the messages; these two pin the actual words of a singular
    // and a plural.
    QCOMPARE(QCoreApplication::translate("WzBatchObjectExporter", "%n output(s)", nullptr, 1),
             QStringLiteral("1 output"));
    QCOMPARE(QCoreApplication::translate("WzBatchObjectExporter", "%n output(s)", nullptr, 2),
             QStringLiteral("2 outputs"));
}

void TestApplication::language_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("translated");
    QTest::addColumn<bool>("notFoundLine");
    QTest::addColumn<bool>("rightToLeft");

    const QString files = QStringLiteral(RTV_TEST_TRANSLATIONS);
    // The folder holds rotavista_de.qm and none is asked for by that name: the search has to go
    // from de_DE to de, while the current language stays de_DE.
    QTest::newRow("German through the name search") << "de_DE" << files << "de_DE"
                                                    << "Objektfilm-Ersteller" << false << false;
    QTest::newRow("English without files") << "en" << m_dir.path() << "en"
                                           << "Object Movie Creator" << false << false;
    // A language without a file falls back to English and logs one line. The English row has no
    // file either but must log nothing.
    QTest::newRow("missing language") << "fr" << files << "en"
                                      << "Object Movie Creator" << true << false;
    // The direction must follow the language even though this text stays in English.
    QTest::newRow("right to left") << "ar" << files << "ar"
                                   << "Object Movie Creator" << false << true;
}

void TestApplication::language()
{
    QFETCH(QString, language);
    QFETCH(QString, folder);
    QFETCH(QString, current);
    QFETCH(QString, translated);
    QFETCH(bool, notFoundLine);
    QFETCH(bool, rightToLeft);

    QSettings().setValue("General/language", language);
    QSettings().setValue("General/languagepath", folder);
    // A message handler is a plain function pointer, so the lambda can't capture anything and
    // reaches only a static list. Being static, it keeps the messages of the row before until it
    // is cleared.
    static QStringList messages;
    messages.clear();
    QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) { messages << m; });
    RotavistaApplication::instance()->setupLanguage();
    // The previous handler is back before the first comparison, because a failing QCOMPARE returns
    // from the test at once. It also means that only messages from setupLanguage() are counted.
    qInstallMessageHandler(previous);

    QCOMPARE(WzApplication::currentLanguage(), current);
    QCOMPARE(QCoreApplication::translate("DlgObjectAbout", "Object Movie Creator"), translated);
    QCOMPARE(messages.filter(QStringLiteral("Language not found")).size(), notFoundLine ? 1 : 0);
    QCOMPARE(qApp->layoutDirection() == Qt::RightToLeft, rightToLeft);
    // The translator's credit shows only for a translation that filled in a name.
    const QString about = DlgObjectAbout().aboutLabel()->text();
    // The German dialog may word the credit differently, so either the English words or the
    // translator's name counts as one shown.
    QCOMPARE(about.contains(QStringLiteral("Translation by")) || about.contains(QStringLiteral("Erika Muster")),
             current == QStringLiteral("de_DE"));

    // A translator left installed could still answer in a later row: "missing language" expects
    // the English text right after the German one was loaded.
    removeTranslators();
    QSettings().remove("General/language");
    QSettings().remove("General/languagepath");
}

// With the WheelFocus policy a spin box would take the focus from the wheel and change its value,
// so scrolling past it would alter it. The program is expected to leave the value alone and lower
// the policy to StrongFocus.
void TestApplication::wheelNeedsFocus()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *other = new QSpinBox;
    auto *box = new QSpinBox;
    box->setFocusPolicy(Qt::WheelFocus);
    layout->addWidget(other);
    layout->addWidget(box);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Gives the focus to the other box, so that the one under test certainly starts without it.
    other->setFocus();

    auto wheel = [box] {
        const QPointF pos(box->width() / 2.0, box->height() / 2.0);
        // An angle of 120 is one notch of a common mouse wheel, which moves a spin box by one
        // step: the value stays 0 without focus and becomes 1 with it.
        QWheelEvent event(pos, box->mapToGlobal(pos), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &event);
    };
    wheel();
    QCOMPARE(box->value(), 0);
    QCOMPARE(box->focusPolicy(), Qt::StrongFocus);
    QVERIFY(!box->hasFocus());

    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    wheel();
    QCOMPARE(box->value(), 1);
}

void TestApplication::windowList()
{
    RotavistaApplication *app = RotavistaApplication::instance();
    QSettings().setValue("General/welcomescreen", false);
    // The counts below are relative to this one, so windows left open by an earlier test don't
    // upset them.
    const qsizetype start = app->windows().size();
    QPointer<DlgObjectMainWindow> first = app->newObjectWindow(QString(), false, false);
    first->move(100, 120);
    QPointer<DlgObjectMainWindow> second = app->newObjectWindow(QString(), false, false);
    // A new window is expected 30 pixels right of and below the one before: from (100, 120) to
    // (130, 150).
    QCOMPARE(second->pos(), QPoint(130, 150));
    QCOMPARE(app->windows().size(), start + 2);
    if (start == 0)
        QCOMPARE(app->mainWindow(), first.data());

    const QString file = m_dir.filePath(QStringLiteral("open.rtvx"));
    // Eight differs from the 12 columns of an empty project, so the check below can pass only if
    // the file was really read.
    QVERIFY(writeFile(file, projectXml(QStringLiteral("<columns>8</columns>")).toUtf8()));
    DlgObjectMainWindow *opened = app->newObjectWindow(file, false, false);
    QCOMPARE(opened->projectFileName(), file);
    QCOMPARE(opened->controller()->project()->config()->input()->columns(), 8);
    // The same file again: that window, not a new one.
    QCOMPARE(app->newObjectWindow(file, false, false), opened);
    QCOMPARE(app->windows().size(), start + 3);

    delete first;
    QCOMPARE(app->windows().size(), start + 2);
    QCOMPARE(app->mainWindow(), nullptr);
    app->bringToFront(); // without a main window: nothing happens
    // The pointer does not move on to another window; the next window created takes it.
    QPointer<DlgObjectMainWindow> third = app->newObjectWindow(QString(), false, false);
    QCOMPARE(app->mainWindow(), third.data());
    // The offset is now counted from the window of the opened project, the last one created of
    // those still there, and not from the deleted main window.
    QCOMPARE(third->pos(), opened->pos() + QPoint(30, 30));
    delete second;
    delete opened;
    delete third;
    QCOMPARE(app->windows().size(), start);
}

// Sends the events the desktop uses to open a file. It relies on windowList having closed its
// windows, so that the one created here becomes the main window.
void TestApplication::fileOpenEvents()
{
    RotavistaApplication *app = RotavistaApplication::instance();
    QSettings().setValue("General/welcomescreen", false);
    QPointer<DlgObjectMainWindow> main = app->newObjectWindow(QString(), false, false);
    QCOMPARE(app->mainWindow(), main.data());
    const qsizetype windows = app->windows().size();

    const QString first = m_dir.filePath(QStringLiteral("event1.rtvx"));
    const QString second = m_dir.filePath(QStringLiteral("event2.rtvx"));
    QVERIFY(writeFile(first, projectXml(QStringLiteral("<columns>3</columns>")).toUtf8()));
    QVERIFY(writeFile(second, projectXml(QStringLiteral("<columns>4</columns>")).toUtf8()));

    // Ignored while QuickTime movies are meant for conversion.
    QSettings().setValue("dragdrop/qtvr2swf", true);
    // The capitals in the extension show that its case doesn't matter. The file is never created,
    // and the event must still be reported as handled.
    QFileOpenEvent movie(m_dir.filePath(QStringLiteral("clip.MOV")));
    QVERIFY(QCoreApplication::sendEvent(app, &movie));
    QCOMPARE(app->windows().size(), windows);
    QSettings().remove("dragdrop/qtvr2swf");

    // The untouched main window takes the first project, a new window the second.
    QFileOpenEvent event1(first);
    QVERIFY(QCoreApplication::sendEvent(app, &event1));
    QCOMPARE(main->projectFileName(), first);
    QCOMPARE(app->windows().size(), windows);
    // Gives the window an edit, so that it no longer counts as untouched and the second project
    // must go to a new window.
    main->controller()->slotAddUndoDummy(QStringLiteral("edit"));
    QFileOpenEvent event2(second);
    QVERIFY(QCoreApplication::sendEvent(app, &event2));
    QCOMPARE(app->windows().size(), windows + 1);
    QCOMPARE(main->projectFileName(), first);

    // Works on a copy of the list, because the application's own list shrinks as each window is
    // deleted.
    const QList<QObject *> all = app->windows();
    qDeleteAll(all);
    QCOMPARE(app->windows().size(), 0);
}

void TestApplication::welcomeOncePerRun()
{
    RotavistaApplication *app = RotavistaApplication::instance();
    QSettings().setValue("General/welcomescreen", false);
    // With the setting off, creating a window must leave no welcome pending. The window is deleted
    // at once, here and below, since only the effect of creating it matters.
    delete app->newObjectWindow(QString(), false, false);
    QVERIFY(!app->welcomeDialogPending());
    QVERIFY(!app->welcomeOpened());

    QSettings().setValue("General/welcomescreen", true);
    // A message of the start stays in front: the welcome dialog waits until it is answered.
    QMessageBox message(QMessageBox::Warning, QStringLiteral("Open Project"), QStringLiteral("could not be opened"));
    // Shown with show() and not exec(), so the message blocks the other windows as a modal one
    // while the test itself goes on.
    message.setWindowModality(Qt::ApplicationModal);
    message.show();
    // The timer is found by its object name, so renaming it in the application breaks this test.
    auto *welcomeTimer = app->findChild<QTimer *>(QStringLiteral("welcomeTimer"));
    QVERIFY(welcomeTimer);
    QSignalSpy postponed(welcomeTimer, &QTimer::timeout);
    delete app->newObjectWindow(QString(), false, false);
    delete app->newObjectWindow(QString(), false, false);
    QVERIFY(app->welcomeDialogPending());
    // Its time comes twice while the message is open, and it stays away.
    QTRY_VERIFY_WITH_TIMEOUT(postponed.count() >= 2, 10000);
    QVERIFY(!app->welcomeOpened());
    QVERIFY(app->welcomeDialogPending());
    QCOMPARE(QApplication::activeModalWidget(), &message);
    message.close();

    int welcomes = 0;
    // Created only after the message is closed, so that it can't answer that one. It rejects each
    // dialog it meets and counts those that are the welcome dialog, which ends the dialog without
    // a user.
    ModalAnswerer answerer(QMessageBox::Ok, [&welcomes](QDialog *dialog) {
        welcomes += qobject_cast<DialogObjectWelcome *>(dialog) != nullptr;
        dialog->reject();
    });
    QTRY_VERIFY(app->welcomeOpened());
    QTRY_COMPARE(welcomes, 1);
    // Once per run: nothing is due any more, and a new window brings no second one.
    QVERIFY(!app->welcomeDialogPending());
    delete app->newObjectWindow(QString(), false, false);
    QVERIFY(!app->welcomeDialogPending());
    QCOMPARE(welcomes, 1);
}

// A row names only the elements it is about and expects the values of the empty input for the
// others: the 3D model sets three rows but keeps 12 columns.
void TestApplication::objectInputRecord_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("model");

    const QString defaultPattern = QStringLiteral("'image_'+ (row) + '_' + (column) + '.jpg'");
    QTest::newRow("empty input") << "" << 12 << 1 << 0 << defaultPattern << "";
    QTest::newRow("3d model") << "<type>3dmodel</type><modelfilename>m.glb</modelfilename><rows>3</rows>" << 12 << 3
                              << 4 << defaultPattern << "m.glb";
    QTest::newRow("keyword in other case")
        << "<type>Images</type><columns>36</columns>" << 36 << 1 << 0 << defaultPattern << "";
    QTest::newRow("sequence") << "<type>sequence</type><sequencepattern>'a'+column</sequencepattern>" << 12 << 1 << 3
                              << "'a'+column"
                              << "";
}

void TestApplication::objectInputRecord()
{
    QFETCH(QString, input);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(int, type);
    QFETCH(QString, pattern);
    QFETCH(QString, model);

    // Every row writes the same file, whose old content is replaced, and loads it into a
    // controller of its own.
    const QString file = m_dir.filePath(QStringLiteral("input.rtvx"));
    QVERIFY(writeFile(file, projectXml(input).toUtf8()));
    WzObjectProjectController controller;
    QCOMPARE(controller.project()->load(file, nullptr), 0);
    WzObjectInput record(controller.project());
    QCOMPARE(record.columns, columns);
    QCOMPARE(record.rows, rows);
    // States, animations and the base path are set by none of the rows, so their expected values
    // stand here and not in the table.
    QCOMPARE(record.states, 1);
    QCOMPARE(record.animations, 1);
    QCOMPARE(record.inputType, type);
    QCOMPARE(record.sequencePattern, pattern);
    QCOMPARE(record.modelFilename, model);
    QVERIFY(record.basePath.isEmpty());

    // A copy of the values, not a view: neither side follows the other.
    record.columns = 99;
    QCOMPARE(controller.project()->config()->input()->columns(), columns);
    controller.project()->config()->input()->setColumns(5);
    QCOMPARE(record.columns, 99);
}

// Written out instead of using QTEST_MAIN, which would create a plain application object. The
// environment and the built-in files must be ready before RotavistaApplication is constructed,
// because its constructor already installs into the user's folders.
int main(int argc, char **argv)
{
    // A home of its own, so that the application starts on empty folders in every run.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    // The XDG variables are set too, because values inherited from the session would take
    // precedence over HOME and lead the tests to the real user's folders.
    for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, (home.path() + QLatin1Char('/') + QLatin1String(variable)).toUtf8());
    // Both temporary folders are declared before the application, so they are removed after it is
    // destroyed. Each built-in file holds its own path as content, so no two are alike.
    QTemporaryDir builtIn;
    for (const char *file : builtInFiles)
        writeFile(builtIn.filePath(QString::fromLatin1(file)), QByteArray("built-in ") + file);
    RotavistaApplication app(argc, argv, builtIn.path());
    TestApplication test(builtIn.path());
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"

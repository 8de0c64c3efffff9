// The application's cloud hooks: the client is created on the first cloud action with its own
// sign-in listener on 127.0.0.1, Log Out works before any other cloud action, the sign-in dialog runs with the main
// window as parent, and the main window's cloud commands and the output dock's publishing reach the client.
#include "app/mainwindow/dlgobjectmainwindow.h"
#include "app/rotavistaapplication.h"
#include "cloud/dialogs/dlgnimbrabrowser.h"
#include "cloud/dialogs/dlgnimbralogin.h"
#include "cloud/dialogs/nimbrapublish.h"
#include "cloud/dialogs/wzpublishdialog.h"
#include "cloud/nimbraapi.h"
#include "cloud/nimbraauthserverhandler.h"
#include "config/rtvconfigobject.h"
#include "docks/dockwidgetoutput.h"
#include "project/wzobjectprojectcontroller.h"
#include "webserver/window/wzwebserverdialog.h"
#include "webserver/wzhttpserver.h"

#include "cloud/cloudtestsupport.h"
#include "mainwindowfixture.h"
#include "support/forwardingpage.h"
#include "support/modalanswerer.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>

class TestCloudHooks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void logOutInAFreshSession();
    void clientCreatedOnFirstUse();
    void connectDialog_data();
    void connectDialog();
    void mainWindowCommands();
    void logInChoosesTheAccount();
    void publishAgainAfterAFailure();

private:
    FakeCloudService m_service;
    std::shared_ptr<MemorySecretStore> m_store = std::make_shared<MemorySecretStore>();
};

void TestCloudHooks::initTestCase()
{
    m_service.expectedClientId = NimbraAuth::clientId();
    m_service.writeSettings();
    NimbraCloud::setSecretStore(m_store);
    // The first main window would otherwise open the modal welcome dialog a moment later.
    QSettings().setValue(QStringLiteral("General/welcomescreen"), false);
}

// Log Out as the first cloud action of a run revokes the stored maker sign-in and empties the store.
void TestCloudHooks::logOutInAFreshSession()
{
    QVERIFY(!NimbraCloud::instance());
    const QString storedMakerToken = QStringLiteral("stored-maker-refresh");
    m_service.makerRefreshTokens.insert(storedMakerToken);
    m_store->secrets.insert(NimbraCloud::tallowmereTokenKey, storedMakerToken);
    m_store->secrets.insert(NimbraCloud::nimbraTokenKey, QStringLiteral("stored-cloud-refresh"));
    auto *app = static_cast<RotavistaApplication *>(WzApplication::instance());
    DlgObjectMainWindow *window = app->newObjectWindow(QString(), false);
    action(*window, "actionCloudLogout")->trigger();
    QTRY_COMPARE(m_service.requestsTo(QStringLiteral("/oauth/revoke")).size(), 1);
    QCOMPARE(
        m_service.requestsTo(QStringLiteral("/oauth/revoke")).first().json().value(QLatin1String("token")).toString(),
        storedMakerToken);
    QVERIFY(m_store->secrets.isEmpty());
    QTRY_VERIFY(!m_service.makerRefreshTokens.contains(storedMakerToken));
    delete window;
    // The next test starts a run without a client again.
    NimbraCloud::shutdown();
}

void TestCloudHooks::clientCreatedOnFirstUse()
{
    auto *app = WzApplication::instance();
    QVERIFY(!NimbraCloud::instance());
    app->initCloudClient();
    NimbraCloud *cloud = NimbraCloud::instance();
    QVERIFY(cloud);
    QCOMPARE(cloud->auth()->endpoints().apiBase.host(), QStringLiteral("127.0.0.1"));
    WzHttpServer *signIn = cloud->auth()->signInServer();
    QVERIFY(signIn);
    QCOMPARE(signIn->serverAddress(), QHostAddress(QHostAddress::LocalHost));
    int signInHandlers = 0;
    for (WzHttpServerHandler *handler : signIn->handlerList())
        signInHandlers += qobject_cast<NimbraAuthServerHandler *>(handler) ? 1 : 0;
    QCOMPARE(signInHandlers, 1);
    app->initCloudClient();
    QCOMPARE(NimbraCloud::instance(), cloud);
}

void TestCloudHooks::connectDialog_data()
{
    QTest::addColumn<bool>("storedSignIn");
    QTest::newRow("closed by the user") << false;
    QTest::newRow("stored sign-in") << true;
}

void TestCloudHooks::connectDialog()
{
    QFETCH(bool, storedSignIn);
    auto *app = WzApplication::instance();
    app->initCloudClient();
    NimbraAuth *auth = NimbraCloud::instance()->auth();
    auth->setAccessToken(QString(), true);
    auth->setRefreshToken(QString(), true);
    if (storedSignIn) {
        m_service.cloudRefreshTokens.insert(QStringLiteral("stored-cloud-refresh"));
        auth->setRefreshToken(QStringLiteral("stored-cloud-refresh"), true);
        // The dialog signs in by itself once the test has seen it.
        m_service.hold(QStringLiteral("/api/auth/refreshtoken"));
    }
    auto *rotavista = static_cast<RotavistaApplication *>(app);
    if (!rotavista->mainWindow())
        rotavista->newObjectWindow(QString(), false);
    QWidget *parent = app->mainWindow();
    QVERIFY(parent);
    QWidget *dialogParent = nullptr;
    // A stored sign-in closes the dialog by itself; otherwise the user closes it.
    ModalAnswerer answerer(QMessageBox::Ok, [&](QDialog *dialog) {
        dialogParent = dialog->parentWidget();
        if (storedSignIn)
            m_service.release();
        else
            dialog->reject();
    });
    QCOMPARE(app->nimbraConnectDialog(), storedSignIn);
    QCOMPARE(answerer.dialogs, 1);
    QCOMPARE(dialogParent, parent);
}

// Receives what the program hands to the system browser.
class BrowserSpy : public QObject
{
    Q_OBJECT
public:
    // Addresses of the program's own servers reach the browser through a private page.
    BrowserSpy()
    {
        for (const QString &scheme : {QStringLiteral("http"), QStringLiteral("file")})
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~BrowserSpy() override
    {
        for (const QString &scheme : {QStringLiteral("http"), QStringLiteral("file")})
            QDesktopServices::unsetUrlHandler(scheme);
    }
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << forwardedAddress(url); }
};

void TestCloudHooks::mainWindowCommands()
{
    auto *app = static_cast<RotavistaApplication *>(WzApplication::instance());
    app->initCloudClient();
    NimbraCloud *cloud = NimbraCloud::instance();
    QVERIFY(await(cloud->auth()->requestTokenWithPassword(m_service.makerUser, m_service.makerPassword)));
    QVERIFY(await(cloud->requestNimbraToken()));
    DlgObjectMainWindow *window = app->newObjectWindow(QString(), false);
    QVERIFY(action(*window, "Main_CloudBrowser")->isVisible());
    QVERIFY(window->hasCloudClient());

    // One browser per window, shown again on the next call.
    action(*window, "Main_CloudBrowser")->trigger();
    QPointer<DlgNimbraBrowser> browser = window->cloudBrowserWindow();
    QVERIFY(browser && browser->isVisible());
    QCOMPARE(browser->windowTitle(), QStringLiteral("Cloud Browser"));
    browser->close();
    action(*window, "Main_CloudBrowser")->trigger();
    QCOMPARE(window->cloudBrowserWindow(), browser.data());
    QVERIFY(browser->isVisible());

    // The output dock's "Select Nimbra Account" picks the account, also before the list is known.
    cloud->api()->setCurrentAccount(NimbraAccountSPtr());
    m_service.addAccount(QStringLiteral("acc7"), QStringLiteral("Seventh"));
    window->selectCloudAccount(QStringLiteral("acc7"));
    QTRY_VERIFY(cloud->api()->currentAccount() && cloud->api()->currentAccount()->id() == QLatin1String("acc7"));

    // Publishing runs are the cloud client's.
    std::unique_ptr<WzOutputPublishRun> run(window->createPublishRun(window->controller(), window));
    QVERIFY(qobject_cast<NimbraPublish *>(run.get()));

    // The dashboard opens through the sign-in listener's one-time address.
    BrowserSpy browserSpy;
    action(*window, "Main_CloudDashboard")->trigger();
    QCOMPARE(browserSpy.opened.size(), 1);
    QVERIFY(browserSpy.opened.first().path().startsWith(QLatin1String("/nimbra/settoken_")));

    action(*window, "actionCloudLogout")->trigger();
    QTRY_VERIFY(!m_service.requestsTo(QStringLiteral("/api/logout")).isEmpty());
    QTRY_VERIFY(!cloud->auth()->isAuthenticated(true));
    QVERIFY(cloud->api()->accounts().isEmpty());
    delete window;
}

// Cloud > Log In chooses the account as well: publishing afterwards goes on to its dialog
// without asking for a second sign-in.
void TestCloudHooks::logInChoosesTheAccount()
{
    auto *app = static_cast<RotavistaApplication *>(WzApplication::instance());
    app->initCloudClient();
    NimbraCloud *cloud = NimbraCloud::instance();
    cloud->auth()->setAccessToken(QString(), true);
    cloud->api()->setCurrentAccount(NimbraAccountSPtr());
    m_service.addAccount(QStringLiteral("acc1"), QStringLiteral("First"));
    m_service.cloudRefreshTokens.insert(QStringLiteral("login-refresh"));
    cloud->auth()->setRefreshToken(QStringLiteral("login-refresh"), true);
    DlgObjectMainWindow *window = app->newObjectWindow(QString(), false);

    // The dialog signs in with the stored token once the test has seen it; a second one would
    // wait for good.
    m_service.hold(QStringLiteral("/api/auth/refreshtoken"));
    ModalAnswerer answerer(QMessageBox::Ok, [this](QDialog *) { m_service.release(); });
    action(*window, "Main_CloudLogin")->trigger();
    QCOMPARE(answerer.dialogs, 1);
    QVERIFY(cloud->auth()->isAuthenticated(true));
    QTRY_VERIFY(cloud->api()->currentAccount());
    m_service.hold(QStringLiteral("/api/auth/refreshtoken"));

    std::unique_ptr<WzOutputPublishRun> run(window->createPublishRun(window->controller(), window));
    auto *publish = qobject_cast<NimbraPublish *>(run.get());
    QVERIFY(publish);
    publish->startPublish(window->project()->config()->output()->outputs().value(0));
    QTRY_VERIFY(publish->publishDialog() && publish->publishDialog()->isVisible());
    QCOMPARE(answerer.dialogs, 1);
    publish->publishDialog()->close();
    m_service.release();
    run.reset();
    delete window;
}

namespace {

// Two photographs large enough for tile sets of several tiles, with tiles on.
QString writeTiledProject(const QString &folder)
{
    QDir().mkpath(folder);
    QString images;
    for (int column = 0; column < 2; ++column) {
        QImage image(1100, 600, QImage::Format_RGB32);
        image.fill(QColor(60 + 90 * column, 120, 200 - 70 * column));
        image.save(QDir(folder).filePath(QStringLiteral("img_%1.png").arg(column)));
        images +=
            QStringLiteral("<image><orderid>%1,0,0,0</orderid><filename>img_%1.png</filename></image>").arg(column);
    }
    const QString file = QDir(folder).filePath(QStringLiteral("object.rtvx"));
    QFile project(file);
    if (!project.open(QIODevice::WriteOnly))
        return {};
    project.write(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rotavistaconfig version=\"4.0beta\">"
                       "<object><input><images>%1</images><columns>2</columns><rows>1</rows><states>1</states>"
                       "<animations>1</animations></input><output><htmlcss><filename>output/object.xml</filename>"
                       "<skinfile>rotavista_controlbar</skinfile>"
                       "<html><filename>output/index.html</filename></html></htmlcss></output></object>"
                       "</rotavistaconfig>\n")
            .arg(images)
            .toUtf8());
    return file;
}

} // namespace

// The output dock's "Upload to Cloud": a publish in which one tile fails for good, after every
// other file (the tile set's last tile too) has arrived, says so and names the tile; pressing the
// button again with the service healthy says nothing and leaves the service holding the output.
void TestCloudHooks::publishAgainAfterAFailure()
{
    auto *app = static_cast<RotavistaApplication *>(WzApplication::instance());
    app->initCloudClient();
    NimbraCloud *cloud = NimbraCloud::instance();
    QVERIFY(await(cloud->auth()->requestTokenWithPassword(m_service.makerUser, m_service.makerPassword)));
    QVERIFY(await(cloud->requestNimbraToken()));
    QVERIFY(await(cloud->api()->requestAccountListAndChoose()));
    QSettings().setValue(QStringLiteral("output/openaftercreate"), false);
    QTemporaryDir dir;
    const QString projectFile = writeTiledProject(dir.path());
    DlgObjectMainWindow *window = app->newObjectWindow(QString(), false);
    window->show();
    QCOMPARE(window->openProjectFile(projectFile, false), 0);
    const QString cloudId = m_service.addProject(QStringLiteral("acc1"), QStringLiteral("Tiled"));
    window->project()->setNimbraId(cloudId, QStringLiteral("acc1"));
    auto *dock = qobject_cast<DockWidgetOutput *>(window->dock(DlgObjectMainWindow::DockOutput));
    dock->show();
    QTRY_VERIFY(dock->generateButton()->isVisible());
    dock->generateButton()->click();
    RtvConfigObjectOutputItem *output = window->project()->config()->output()->outputs().first();
    const QDir out(dir.filePath(QStringLiteral("output")));
    const auto notOnline = [&] {
        const QMap<QString, FakeCloudService::RemoteFile> online = m_service.files.value(cloudId);
        QStringList missing;
        for (const QString &file : output->fileList().files()) {
            QFile local(file);
            const QString name = out.relativeFilePath(file);
            if (!local.open(QIODevice::ReadOnly) || !online.contains(name)
                || online.value(name).bytes != local.readAll())
                missing.append(name);
        }
        missing.removeDuplicates();
        return missing;
    };
    QStringList tiles;
    for (const QString &category : output->fileList().categories()) {
        if (category.startsWith(QLatin1String("tiles_")) && tiles.isEmpty())
            tiles = output->fileList().categoryFiles(category);
    }
    QVERIFY(tiles.size() > 1);
    const QString failing = out.relativeFilePath(tiles.first());
    const QString failingPath = QStringLiteral("/api/project/[^/]+/upload/") + QRegularExpression::escape(failing);
    QPushButton *upload = nullptr;
    for (QPushButton *button : dock->findChildren<QPushButton *>()) {
        if (button->toolTip() == QLatin1String("Upload to Cloud"))
            upload = button;
    }
    QVERIFY(upload && upload->isVisible());
    // The dock's cloud status, as its tool tip says it.
    const auto status = [dock] {
        for (const QLabel *label : dock->findChildren<QLabel *>()) {
            if (label->isVisible() && label->toolTip().contains(QLatin1String("upload"), Qt::CaseInsensitive))
                return label->toolTip();
        }
        return QString();
    };
    const QString uploaded = QStringLiteral("This project has been uploaded.");

    m_service.failNext(failingPath, 500, 3);
    m_service.hold(failingPath);
    // Return answers the question whether to write the output again (Yes) and the failure (OK).
    {
        ModalAnswerer answerer(ModalAnswerer::pressReturn, [](QDialog *) {});
        upload->click();
        QTRY_VERIFY_WITH_TIMEOUT(notOnline() == QStringList{failing}, 30000);
        m_service.release();
        QTRY_VERIFY_WITH_TIMEOUT(!DockWidgetOutput::publishRun(), 30000);
        QCOMPARE(answerer.texts.size(), 2);
        QVERIFY2(answerer.texts.last().contains(failing), qPrintable(answerer.texts.last()));
    }
    // Linked, but not uploaded: the status says so, and the project has a change to save.
    QVERIFY(!status().isEmpty());
    QVERIFY2(status() != uploaded, qPrintable(status()));
    QVERIFY(!window->controller()->isUndoStackClean());
    ModalAnswerer answerer(ModalAnswerer::pressReturn, [](QDialog *) {});
    upload->click();
    QTRY_VERIFY_WITH_TIMEOUT(!DockWidgetOutput::publishRun(), 30000);
    // Only the question whether to write the output again.
    QCOMPARE(answerer.texts.size(), 1);
    QCOMPARE(notOnline(), QStringList());
    QCOMPARE(status(), uploaded);
    delete window;
}

RTV_MAINWINDOW_TEST_MAIN(TestCloudHooks)
#include "tst_cloudhooks.moc"

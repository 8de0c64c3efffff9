// The application's cloud hooks: the client is created on the first cloud action with the
// preview server's sign-in pages, and the sign-in dialog runs with the main window as parent.
#include "app/mainwindow/dlgobjectmainwindow.h"
#include "app/rotavistaapplication.h"
#include "cloud/dialogs/dlgnimbralogin.h"
#include "cloud/nimbraauthserverhandler.h"
#include "webserver/window/wzwebserverdialog.h"
#include "webserver/wzhttpserver.h"

#include "cloud/cloudtestsupport.h"
#include "mainwindowfixture.h"
#include "modalanswerer.h"

namespace {

// The parents of the sign-in dialogs shown while it lives.
class ShownLoginDialogs : public QObject
{
public:
    ShownLoginDialogs() { qApp->installEventFilter(this); }
    QList<QWidget *> parents;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *dialog = qobject_cast<DlgNimbraLogin *>(watched))
                parents.append(dialog->parentWidget());
        }
        return false;
    }
};

} // namespace

class TestCloudHooks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void clientCreatedOnFirstUse();
    void connectDialog_data();
    void connectDialog();

private:
    FakeCloudService m_service;
    std::shared_ptr<MemorySecretStore> m_store = std::make_shared<MemorySecretStore>();
};

void TestCloudHooks::initTestCase()
{
    m_service.expectedClientId = NimbraAuth::clientId();
    m_service.writeSettings();
    NimbraCloud::setSecretStore(m_store);
}

void TestCloudHooks::clientCreatedOnFirstUse()
{
    auto *app = WzApplication::instance();
    QVERIFY(!NimbraCloud::instance());
    app->initCloudClient();
    NimbraCloud *cloud = NimbraCloud::instance();
    QVERIFY(cloud);
    QCOMPARE(cloud->auth()->endpoints().apiBase.host(), QStringLiteral("127.0.0.1"));
    QVERIFY(WzWebServerDialog::instance);
    int signInHandlers = 0;
    for (WzHttpServerHandler *handler : WzWebServerDialog::instance->plainServer()->handlerList())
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
    }
    auto *rotavista = static_cast<RotavistaApplication *>(app);
    if (!rotavista->mainWindow())
        rotavista->newObjectWindow(QString(), false);
    QWidget *parent = app->mainWindow();
    QVERIFY(parent);
    // A stored sign-in closes the dialog by itself, possibly before the answerer's next look:
    // the dialog is counted when it shows. Otherwise the user closes it.
    ShownLoginDialogs shown;
    ModalAnswerer answerer(QMessageBox::Ok, [&](QDialog *dialog) {
        if (!storedSignIn)
            dialog->reject();
    });
    QCOMPARE(app->nimbraConnectDialog(), storedSignIn);
    QCOMPARE(shown.parents, QList<QWidget *>{parent});
}

RTV_MAINWINDOW_TEST_MAIN(TestCloudHooks)
#include "tst_cloudhooks.moc"

// The cloud sign-in dialog, offscreen, against the fake service: the stored sign-ins it tries
// by itself, and the three ways the user signs in.
#include "cloud/dialogs/dlgnimbrabrowser.h"
#include "cloud/dialogs/dlgnimbralogin.h"
#include "cloud/nimbraapi.h"
#include "widgets/controls/waitingspinnerwidget.h"

#include "cloudtestsupport.h"
#include "support/hostiletext.h"
#include "support/modalanswerer.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// A dialog as the application runs it, shown instead of executed so the test can drive it.
std::unique_ptr<DlgNimbraLogin> openDialog()
{
    auto dialog = std::make_unique<DlgNimbraLogin>();
    // show() returns at once where exec() would block, so the test goes on while its own QTRY
    // waits run the event loop. The caller owns the dialog and declares it after the CloudFixture,
    // so the dialog is destroyed first.
    dialog->show();
    return dialog;
}

bool closedBySignIn(const DlgNimbraLogin &dialog)
{
    // A rejected dialog is hidden too, so the result has to be Accepted as well.
    return !dialog.isVisible() && dialog.result() == QDialog::Accepted;
}

} // namespace

// The answers of waitsForTheSecretStore() travel through the test table as QVariant values. The
// declaration has to stand outside any namespace or class and before addColumn() uses the type.
Q_DECLARE_METATYPE(NimbraSecretStore::Result)

class TestCloudLoginDialog : public QObject
{
    Q_OBJECT

private slots:
    void opensIdleWithoutStoredSignIn();
    void storedSignIns_data();
    void storedSignIns();
    void waitsForTheSecretStore_data();
    void waitsForTheSecretStore();
    void browserSignIn();
    void passwordSignIns_data();
    void passwordSignIns();
    void refusedStoredSignInIsForgotten();
    void failuresToldInTheDialogOnly_data();
    void failuresToldInTheDialogOnly();
    void serviceErrorShownAsWritten();
    void screenshot();
};

// With no sign-in stored, the dialog settles by itself on the browser method and sends nothing,
// neither on opening nor when the user switches the method.
void TestCloudLoginDialog::opensIdleWithoutStoredSignIn()
{
    CloudFixture cloud;
    const auto dialog = openDialog();
    // The stored sign-in is looked for after show() has returned, so the idle state means
    // something only once that attempt is over.
    QTRY_VERIFY(dialog->hasTriedStoredSignIn());
    QCOMPARE(dialog->status(), QString());
    QVERIFY(dialog->loginButton()->isEnabled());
    QVERIFY(!dialog->spinner()->isSpinning());
    // The browser method stands at index 0 and needs no name or password here, so both fields are
    // off. Index 1 is the maker account and index 2, used further down, the cloud account.
    QCOMPARE(dialog->methodBox()->currentData().toString(), QStringLiteral("oauth"));
    QVERIFY(!dialog->userNameField()->isEnabled());
    QVERIFY(!dialog->passwordField()->isEnabled());
    dialog->methodBox()->setCurrentIndex(1);
    QVERIFY(dialog->userNameField()->isEnabled());
    QVERIFY(dialog->passwordField()->isEnabled());
    QVERIFY(cloud.service.requests.isEmpty());
}

void TestCloudLoginDialog::storedSignIns_data()
{
    QTest::addColumn<bool>("cloudTokenValid");
    QTest::addColumn<bool>("makerTokenValid");
    QTest::addColumn<bool>("signedIn");
    // Counts requests to "/oauth/token", whether granted or refused. That is why the last row
    // expects 1 although nobody gets signed in.
    QTest::addColumn<int>("makerRefreshes");

    QTest::newRow("cloud token works, maker token untouched") << true << true << true << 0;
    QTest::newRow("cloud token gone, maker token works") << false << true << true << 1;
    QTest::newRow("both gone: waits for the user") << false << false << false << 1;
}

// Starts from a complete sign-in and takes away the access tokens, so the dialog has to go by the
// refresh tokens. A working cloud token is enough alone; otherwise the maker token is tried next.
void TestCloudLoginDialog::storedSignIns()
{
    QFETCH(bool, cloudTokenValid);
    QFETCH(bool, makerTokenValid);
    QFETCH(bool, signedIn);
    QFETCH(int, makerRefreshes);
    CloudFixture cloud;
    QVERIFY(cloud.signIn());
    NimbraAuth *auth = cloud.auth();
    // The second argument picks the account: true is the cloud, false the maker.
    auth->setAccessToken(QString(), true);
    auth->setAccessToken(QString(), false);
    if (!cloudTokenValid)
        auth->setRefreshToken(QStringLiteral("stale-cloud"), true);
    if (!makerTokenValid)
        auth->setRefreshToken(QStringLiteral("stale-maker"), false);
    // Drops what signIn() sent, so that the counts below cover the dialog's requests alone.
    cloud.service.requests.clear();

    const auto dialog = openDialog();
    if (signedIn) {
        QTRY_VERIFY(closedBySignIn(*dialog));
        QVERIFY(auth->isAuthenticated(true));
    } else {
        // An idle dialog could also be one that has not begun yet. Asking for the one maker
        // request as well makes the wait last until the fallback has been tried and given up.
        QTRY_VERIFY(dialog->loginButton()->isEnabled() && !dialog->spinner()->isSpinning()
                    && cloud.service.requestsTo(QStringLiteral("/oauth/token")).size() == 1);
        QVERIFY(dialog->isVisible());
        QVERIFY(!auth->isAuthenticated(true));
    }
    QCOMPARE(cloud.service.requestsTo(QStringLiteral("/oauth/token")).size(), makerRefreshes);
}

void TestCloudLoginDialog::waitsForTheSecretStore_data()
{
    QTest::addColumn<NimbraSecretStore::Result>("answer");
    QTest::newRow("unlocked") << NimbraSecretStore::Result::Ok;
    QTest::newRow("unavailable") << NimbraSecretStore::Result::Unavailable;
    QTest::newRow("refused") << NimbraSecretStore::Result::Failed;
}

// A secret store that takes its time (a locked keyring) blocks nothing: the client and the dialog
// come up at once, the dialog says what it waits for and uses the stored sign-in once it comes,
// or says why there is none.
void TestCloudLoginDialog::waitsForTheSecretStore()
{
    QFETCH(NimbraSecretStore::Result, answer);
    const QString storedToken = QStringLiteral("stored-cloud-refresh");
    auto store = std::make_shared<HeldSecretStore>();
    store->secrets.insert(NimbraCloud::nimbraTokenKey, storedToken);
    CloudFixture cloud(store);
    // Makes the service accept the stored token. Without this the "unlocked" row would end in a
    // refusal instead of a closed dialog.
    cloud.service.cloudRefreshTokens.insert(storedToken);
    QVERIFY(!NimbraCloud::instance()->isReady());
    const auto dialog = openDialog();
    // Compared without waiting: the text has to be there when show() returns, before the event
    // loop has run again.
    QCOMPARE(dialog->status(), QStringLiteral("Reading the stored sign-in..."));
    QVERIFY(!dialog->loginButton()->isEnabled());
    // Both reads are still open with the dialog already on screen. release() then answers them
    // with the result of the row.
    QCOMPARE(store->waitingReads(), 2);
    store->release(answer);
    if (answer == NimbraSecretStore::Result::Ok) {
        QTRY_VERIFY(closedBySignIn(*dialog));
        QCOMPARE(cloud.service.requestsTo(QStringLiteral("/api/auth/refreshtoken")).size(), 1);
        return;
    }
    QTRY_VERIFY(dialog->loginButton()->isEnabled());
    QVERIFY(dialog->status().contains(QLatin1String("secret store")));
    QVERIFY(dialog->isVisible());
    // Without a token from the store there is nothing to send, so the service must not have been
    // asked at all.
    QVERIFY(cloud.service.requests.isEmpty());
}

// Clicking hands one page to the host, which records it instead of starting a browser. visit()
// then plays the browser, and the dialog closes once that visit has brought the sign-in back.
void TestCloudLoginDialog::browserSignIn()
{
    CloudFixture cloud;
    const auto dialog = openDialog();
    QTRY_VERIFY(dialog->hasTriedStoredSignIn());
    QTest::mouseClick(dialog->loginButton(), Qt::LeftButton);
    QCOMPARE(cloud.host.opened.size(), 1);
    QVERIFY(dialog->isVisible());
    const BrowserVisit page = visit(cloud.host.opened.first());
    QVERIFY(page.body.contains("Success!"));
    QTRY_VERIFY(closedBySignIn(*dialog));
    QVERIFY(cloud.auth()->isAuthenticated(true));
    // The cast is unchecked and relies on a fixture built without a store argument holding a
    // MemorySecretStore. Both tokens must have reached it, since a later start reads them from
    // there.
    auto *store = static_cast<MemorySecretStore *>(cloud.store.get());
    QVERIFY(store->secrets.contains(NimbraCloud::tallowmereTokenKey));
    QVERIFY(store->secrets.contains(NimbraCloud::nimbraTokenKey));
}

void TestCloudLoginDialog::passwordSignIns_data()
{
    // The value is an index into the dialog's method box: 1 for the maker account, 2 for the cloud
    // account.
    QTest::addColumn<int>("method");
    QTest::addColumn<bool>("rightPassword");
    QTest::addColumn<QByteArray>("cloudReply"); // scripted answer to "/api/login", when not empty
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("warns");
    QTest::addColumn<bool>("offline");
    QTest::addColumn<QString>("reason"); // in the warning

    QTest::newRow("maker account") << 1 << true << QByteArray() << true << "Requesting Nimbra token" << false << false
                                   << QString();
    QTest::newRow("maker account, wrong password")
        << 1 << false << QByteArray() << false << "" << true << false << "The user name or the password is wrong.";
    QTest::newRow("maker account, offline")
        << 1 << true << QByteArray() << false << "" << true << true << "Connection closed";
    QTest::newRow("cloud account") << 2 << true << QByteArray() << true << "Logged in" << false << false << QString();
    QTest::newRow("cloud account, wrong password: the service's reason")
        << 2 << false << QByteArray() << false << "not logged in" << true << false << "wrong user or password";
    QTest::newRow("cloud account, offline")
        << 2 << true << QByteArray() << false << "not logged in" << true << true << "Connection closed";
    // The request succeeds and the status says so, but without a token there is no sign-in: the
    // dialog stays open and shows no warning. The status text alone therefore proves nothing about
    // being signed in.
    QTest::newRow("cloud reply without token")
        << 2 << true << QByteArray("{}") << false << "Logged in" << false << false << QString();
}

void TestCloudLoginDialog::passwordSignIns()
{
    QFETCH(int, method);
    QFETCH(bool, rightPassword);
    QFETCH(QByteArray, cloudReply);
    QFETCH(bool, closes);
    QFETCH(QString, status);
    QFETCH(bool, warns);
    QFETCH(bool, offline);
    QFETCH(QString, reason);
    CloudFixture cloud;
    // Set before the dialog opens. The fixture has no stored sign-in, so the dialog still gets
    // through its first attempt without the service.
    cloud.service.unreachable = offline;
    if (!cloudReply.isEmpty())
        cloud.service.failNext(QStringLiteral("/api/login"), 200, 1, cloudReply);
    const auto dialog = openDialog();
    QTRY_VERIFY(dialog->hasTriedStoredSignIn());
    dialog->methodBox()->setCurrentIndex(method);
    const bool cloudAccount = method == 2;
    const QString password = !rightPassword ? QStringLiteral("nope-wrong")
                             : cloudAccount ? cloud.service.cloudPassword
                                            : cloud.service.makerPassword;
    dialog->userNameField()->setText(cloudAccount ? cloud.service.cloudUser : cloud.service.makerUser);
    dialog->passwordField()->setText(password);
    // Has to exist before the click, because a warning box may open while the click is being
    // handled and would then wait for an answer.
    ModalAnswerer answerer;
    QTest::mouseClick(dialog->loginButton(), Qt::LeftButton);
    if (closes) {
        QTRY_VERIFY(closedBySignIn(*dialog));
        QVERIFY(cloud.auth()->isAuthenticated(true));
    } else {
        // In the maker rows the expected status is empty, as it is before the click, so this wait
        // may pass at once. The wait for the warning below is what shows that the attempt has
        // ended.
        QTRY_COMPARE(dialog->status(), status);
        if (warns) {
            QTRY_COMPARE(answerer.texts.size(), 1);
            QVERIFY(!answerer.texts.first().isEmpty());
            QVERIFY(answerer.texts.first().contains(reason));
            // The typed password must not turn up in a message, whether it was the right one or
            // "nope-wrong".
            QVERIFY(!answerer.texts.first().contains(password));
        }
        QVERIFY(dialog->isVisible());
        QVERIFY(!cloud.auth()->isAuthenticated(true));
    }
    QCOMPARE(dialog->status(), status);
    // Checked for the closing rows too, where a sign-in that worked must not have raised a box.
    QCOMPARE(answerer.texts.size(), warns ? 1 : 0);
}

// A stored cloud sign-in that the service refuses is not offered again: neither by the next
// dialog of this run nor at the next start (the secret store no longer holds it).
void TestCloudLoginDialog::refusedStoredSignInIsForgotten()
{
    auto store = std::make_shared<MemorySecretStore>();
    store->secrets.insert(NimbraCloud::nimbraTokenKey, QStringLiteral("refused-cloud-refresh"));
    // The token is in the store but was not added to the service's cloudRefreshTokens, so the
    // service refuses it.
    CloudFixture cloud(store);
    {
        const auto dialog = openDialog();
        QTRY_VERIFY(dialog->loginButton()->isEnabled() && !dialog->spinner()->isSpinning()
                    && cloud.service.requestsTo(QStringLiteral("/api/auth/refreshtoken")).size() == 1);
        QCOMPARE(dialog->status(), NimbraAuth::storedSignInRefused());
    }
    QVERIFY(!store->secrets.contains(NimbraCloud::nimbraTokenKey));
    // The running client must drop its copy as well, or the second dialog would pick the token up
    // from there.
    QVERIFY(cloud.auth()->refreshToken(true).isEmpty());
    const auto again = openDialog();
    // The dialog chooses its stored sign-in from a queued call; one queued after it shows the choice made.
    bool settled = false;
    QTimer::singleShot(0, again.get(), [&settled] { settled = true; });
    QTRY_VERIFY(settled);
    QVERIFY(again->status() != QLatin1String("use cloud refresh token"));
    QVERIFY(again->loginButton()->isEnabled());
    // The request list was not cleared in between, so the 1 is the first dialog's request and the
    // second dialog added none.
    QCOMPARE(cloud.service.requestsTo(QStringLiteral("/api/auth/refreshtoken")).size(), 1);
}

void TestCloudLoginDialog::failuresToldInTheDialogOnly_data()
{
    QTest::addColumn<bool>("typed"); // else the stored sign-ins
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("warnings"); // of the dialog itself

    // The cloud's API is down, the maker's account site answers: the stored cloud sign-in fails,
    // the maker's works, and its exchange for cloud tokens fails.
    QTest::newRow("stored sign-ins") << false << "error: scripted failure" << 0;
    QTest::newRow("cloud password") << true << "not logged in" << 1;
}

// With the service down, what failed is told once, in the sign-in dialog, not also in boxes of
// the cloud browser that listens for errors.
void TestCloudLoginDialog::failuresToldInTheDialogOnly()
{
    QFETCH(bool, typed);
    QFETCH(QString, status);
    QFETCH(int, warnings);
    CloudFixture cloud;
    QVERIFY(cloud.signIn());
    NimbraAuth *auth = cloud.auth();
    auth->setAccessToken(QString(), true);
    auth->setAccessToken(QString(), false);
    if (typed) {
        // Without refresh tokens the dialog has nothing to try by itself, so the typed password is
        // the one source of failures in this row.
        auth->setRefreshToken(QString(), true);
        auth->setRefreshToken(QString(), false);
    }
    // Never shown; it exists so that its error handling is connected while the dialog fails.
    DlgNimbraBrowser browser(nullptr, nullptr);
    // Ten failures for a path outlast the few requests expected, so no repeated try reaches a
    // healthy answer.
    for (const char *path : {"/api/auth/refreshtoken", "/api/auth/tallowmere", "/api/login"})
        cloud.service.failNext(QLatin1String(path), 503, 10);
    ModalAnswerer answerer;
    const auto dialog = openDialog();
    if (typed) {
        dialog->methodBox()->setCurrentIndex(2);
        dialog->userNameField()->setText(cloud.service.cloudUser);
        dialog->passwordField()->setText(cloud.service.cloudPassword);
        QTest::mouseClick(dialog->loginButton(), Qt::LeftButton);
    }
    // The status comes from the last request's own handling, after any general error report.
    QTRY_VERIFY(dialog->status().startsWith(status.section(u':', 0, 0)));
    QTRY_COMPARE(answerer.texts.size(), warnings);
    int boxes = 0;
    // Finds boxes still on screen that the answerer has not closed. Hidden ones are skipped, since
    // a closed box can live on until it is deleted.
    for (QWidget *window : QApplication::topLevelWidgets())
        boxes += qobject_cast<QMessageBox *>(window) && window->isVisible() ? 1 : 0;
    QCOMPARE(boxes, 0);
    QCOMPARE(answerer.texts.size(), warnings);
    // ... and says why.
    QCOMPARE(dialog->status(), status);
}

// The service's error text is shown as written, and nothing it names is opened: in the pipe's place
// a device would end the program.
void TestCloudLoginDialog::serviceErrorShownAsWritten()
{
    QTemporaryDir dir;
    HostileText::FifoCanary canary(dir.filePath(QStringLiteral("canary")));
    QVERIFY(canary.isValid());
    // An image tag naming the pipe: a label that took the text for rich text would try to load
    // that path.
    const QString said = QStringLiteral("<img src=\"%1\">").arg(canary.path());
    CloudFixture cloud;
    QVERIFY(cloud.signIn());
    NimbraAuth *auth = cloud.auth();
    auth->setAccessToken(QString(), true);
    auth->setAccessToken(QString(), false);
    DlgNimbraBrowser browser(nullptr, nullptr);
    // The text contains quotation marks, so it goes through QJsonDocument, which escapes them;
    // joined by hand it would break the JSON.
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("error"), said}}).toJson();
    for (const char *path : {"/api/auth/refreshtoken", "/api/auth/tallowmere", "/api/login"})
        cloud.service.failNext(QLatin1String(path), 503, 10, body);
    ModalAnswerer answerer;
    const auto dialog = openDialog();
    QTRY_VERIFY(dialog->status().contains(said));
    // Painting makes the labels lay out their text, which is when an image would be loaded. It has
    // to come before the pipe is checked.
    dialog->grab();
    QVERIFY(!canary.opened());
    // A QLabel guesses its format by default and would take this tag for rich text, so a label
    // showing the service's words must be set to plain text explicitly.
    for (QLabel *label : dialog->findChildren<QLabel *>()) {
        if (label->text().contains(said))
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }
}

// Fills in the maker account form and renders it to an image beside the test program. A null image
// fails the test; the saved file is not checked.
void TestCloudLoginDialog::screenshot()
{
    CloudFixture cloud;
    const auto dialog = openDialog();
    dialog->methodBox()->setCurrentIndex(1);
    dialog->userNameField()->setText(QStringLiteral("ada@example.test"));
    dialog->passwordField()->setText(QStringLiteral("secret"));
    QTRY_VERIFY(dialog->hasTriedStoredSignIn());
    const QImage shot = dialog->grab().toImage();
    QVERIFY(!shot.isNull());
    shot.save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("cloudlogindialog.png")));
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_MAIN(TestCloudLoginDialog)
#include "tst_cloudlogindialog.moc"

// Signing in to the cloud against a fake service on 127.0.0.1: the browser sign-in with PKCE and
// its pages on the client's loopback listener, the password and refresh grants, the cloud tokens, the 401
// rule, revocation, tokens that survive a restart of the client, and no secret in any log,
// error text or settings file.
#include "cloud/nimbraapi.h"
#include "cloud/nimbraauthserverhandler.h"
#include "webserver/wzhttpserver.h"

#include "cloudtestsupport.h"
#include "support/rawhttp.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QSettings>
#include <QUrlQuery>

namespace {

QStringList capturedLog;

// While installed, this takes the place of the default handler, so messages are collected and not
// printed. Level and source position are dropped, because the secrets are searched for in the text
// alone.
void captureMessages(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedLog.append(message);
}

QString queryValue(const QUrl &url, const char *key)
{
    return QUrlQuery(url).queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
}

// The Host header is a parameter of its own so that a test can name a host other than the one it
// connects to. The target goes into the request line as it is: callers must percent-encode it
// first, or a blank in it would break the line apart.
RawResponse localGet(quint16 port, const QByteArray &target, const QByteArray &host)
{
    return rawExchange(port, "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n");
}

} // namespace

// Lets the enum travel through a test data column and QFETCH, as
// scrambledSettingsMoveToSecretStore needs. The macro has to stand at global scope, hence after
// the unnamed namespace.
Q_DECLARE_METATYPE(NimbraSecretStore::Result)

class TestCloudAuth : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these private slots in the order declared, and a slot ending in _data supplies
    // the rows for its namesake. Each test builds its own CloudFixture, but QSettings outlives the
    // fixture, so a test that writes a setting has to remove it again.
    void browserSignInWithPkce();
    void loopbackPages_data();
    void loopbackPages();
    void signInSurvivesServerRestart();
    void signInListensOnLoopbackOnly();
    void dashboardAddressWorksOnce();
    void passwordSignIn_data();
    void passwordSignIn();
    void refreshTokens_data();
    void refreshTokens();
    void tokenExchange_data();
    void tokenExchange();
    void unauthorizedClearsTokenAndRefreshesOnce();
    void oneRefreshAtATime_data();
    void oneRefreshAtATime();
    void revocationSendsTokenInBodyOnly();
    void tokensSurviveRestartOfClient();
    void scrambledSettingsMoveToSecretStore_data();
    void scrambledSettingsMoveToSecretStore();
    void noSecretInLogsErrorsOrSettings();
};

// Plays the user's browser through the whole sign-in: authorizeInBrowser hands over an address,
// visit follows it to the listener, and the client then trades the code for tokens. In the bool
// arguments of NimbraAuth, false picks the Tallowmere (maker) tokens and true the Nimbra (cloud)
// ones, so the first half ends with only the maker signed in.
void TestCloudAuth::browserSignInWithPkce()
{
    CloudFixture cloud;
    QSignalSpy authenticated(cloud.auth(), &NimbraAuth::tallowmereAuthenticated);
    cloud.auth()->authorizeInBrowser();
    QCOMPARE(cloud.host.opened.size(), 1);
    const QUrl authorize = cloud.host.opened.first();
    QCOMPARE(authorize.path(), QStringLiteral("/oauth/authorize"));
    // The redirect has to carry the port the listener really has, since it is only known at run
    // time and the browser's answer would otherwise reach nobody.
    QCOMPARE(queryValue(authorize, "redirect_uri"), QStringLiteral("http://127.0.0.1:%1/wzoa").arg(cloud.host.port()));
    QCOMPARE(queryValue(authorize, "code_challenge_method"), QStringLiteral("S256"));
    // 128 bits in URL-safe Base64 without padding.
    const QString state = queryValue(authorize, "state");
    QCOMPARE(QByteArray::fromBase64(state.toLatin1(), QByteArray::Base64UrlEncoding).size(), 16);
    QVERIFY(!authorize.toString().contains(QLatin1String("secret")));

    // The listener answers /wzoa with a redirect to /wzoa/done, so the visit ends on an address
    // that no longer carries the code and the state.
    const BrowserVisit page = visit(authorize);
    QCOMPARE(page.status, 200);
    QCOMPARE(page.finalUrl.path(), QStringLiteral("/wzoa/done"));
    QVERIFY(page.body.contains("Success!"));
    // The page can be complete before the code has been exchanged, because the exchange is a
    // request of its own; the signal therefore has to be waited for.
    QTRY_COMPARE(authenticated.size(), 1);
    QVERIFY(cloud.auth()->isAuthenticated(false));
    QTRY_COMPARE(cloud.host.raised, 1);
    // A reload of the done page (or a client repeating the request) shows it without raising again.
    const QByteArray local = "127.0.0.1:" + QByteArray::number(cloud.host.port());
    // The run key is percent-encoded because a "+" or "&" in it would change its meaning inside a
    // query.
    const RawResponse reload =
        localGet(cloud.host.port(), "/wzoa/done?key=" + QUrl::toPercentEncoding(cloud.auth()->runKey()), local);
    QVERIFY(reload.body.contains("Success!"));
    // The exchange proved the verifier and sent no client secret (the fake refuses either).
    const auto exchange = cloud.service.requestsTo(QStringLiteral("/oauth/token"));
    // One request in all: neither the redirect nor the reload of the done page started a second
    // exchange.
    QCOMPARE(exchange.size(), 1);
    QCOMPARE(exchange.first().form().value(QStringLiteral("grant_type")), QStringLiteral("authorization_code"));

    // The cloud tokens are a second step that builds on the maker's sign-in; tokenExchange shows
    // it failing without one.
    QVERIFY(await(NimbraCloud::instance()->requestNimbraToken()));
    QVERIFY(cloud.auth()->isAuthenticated(true));

    // The state was good for one answer.
    const RawResponse again = localGet(cloud.host.port(), "/wzoa?code=another&state=" + state.toLatin1(), local);
    // The second answer has a new code but the state already used by the visit, so it is turned
    // away and the window is not raised again.
    QVERIFY(again.body.contains("Wronge state!"));
    QCOMPARE(cloud.host.raised, 1);
}

// The port, the state and the key exist only once a fixture runs, so the rows carry placeholders
// that loopbackPages fills in.
void TestCloudAuth::loopbackPages_data()
{
    QTest::addColumn<QByteArray>("target"); // {state}: a pending state, {key}: this run's key
    QTest::addColumn<QByteArray>("host");   // {port}: the server's port
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("consumesState"); // the pending sign-in was answered (or dropped)

    const QByteArray local = "127.0.0.1:{port}";
    QTest::newRow("no query") << QByteArray("/wzoa") << local << 200 << QByteArray("No code!") << false;
    // The query decodes to "<b>access_denied" and must come back as "&lt;b&gt;access_denied", so
    // that text from an address is never taken as markup. It names no state, so the pending
    // sign-in stays open.
    QTest::newRow("error escaped") << QByteArray("/wzoa?error=%3Cb%3Eaccess_denied") << local << 200
                                   << QByteArray("Error: &lt;b&gt;access_denied") << false;
    // The same kind of error with the pending state does end the sign-in: a code that follows with
    // this state is refused.
    QTest::newRow("error ends the sign-in") << QByteArray("/wzoa?error=access_denied&state={state}") << local << 200
                                            << QByteArray("Error: access_denied") << true;
    // An answer with an unknown state must leave the pending one alone, or a stray request could
    // cancel the user's sign-in.
    QTest::newRow("state never issued") << QByteArray("/wzoa?code=c1&state=forged") << local << 200
                                        << QByteArray("Wronge state!") << false;
    QTest::newRow("pending state") << QByteArray("/wzoa?code=c1&state={state}") << local << 303
                                   << QByteArray("Redirect") << true;
    // Both spellings of the loopback host are accepted as long as the port is right; openDashboard
    // relies on the "localhost" one.
    QTest::newRow("localhost name") << QByteArray("/wzoa?code=c1&state={state}") << QByteArray("localhost:{port}")
                                    << 303 << QByteArray("Redirect") << true;
    // Refused by the server before any page is asked, as every request that does not name it.
    QTest::newRow("foreign host") << QByteArray("/wzoa?code=c1&state={state}") << QByteArray("rebound.example:{port}")
                                  << 421 << QByteArray("Misdirected Request") << false;
    // The port is part of the comparison, so the right address without it is refused as well, and
    // the state stays pending.
    QTest::newRow("host without port") << QByteArray("/wzoa?code=c1&state={state}") << QByteArray("127.0.0.1") << 421
                                       << QByteArray("Misdirected Request") << false;
    QTest::newRow("done with key") << QByteArray("/wzoa/done?key={key}") << local << 200 << QByteArray("Success!")
                                   << false;
    QTest::newRow("done without key") << QByteArray("/wzoa/done") << local << 403 << QByteArray("Not Allowed") << false;
    // The sign-in path is matched exactly. One more slash makes it an unknown path, which gets the
    // server's general refusal and does not touch the state.
    QTest::newRow("trailing slash is not ours")
        << QByteArray("/wzoa/?code=c1&state={state}") << local << 403 << QByteArray("403 Forbidden") << false;
    QTest::newRow("subscription") << QByteArray("/nimbra/updatesub") << local << 200 << QByteArray("ok") << false;
    // Unlike the sign-in path, this one is matched by its beginning, so a longer name with a query
    // gets the same answer.
    QTest::newRow("subscription longer") << QByteArray("/nimbra/updatesub_x?y=1") << local << 200 << QByteArray("ok")
                                         << false;
    // "abc" was never issued as a dashboard code; dashboardAddressWorksOnce covers one that was.
    QTest::newRow("dashboard without code")
        << QByteArray("/nimbra/settoken_abc") << local << 403 << QByteArray("Not Allowed") << false;
}

// Sends the request of the row while a sign-in is pending, then a genuine answer with the same
// state. How the second one fares tells whether the first used the state up.
void TestCloudAuth::loopbackPages()
{
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, host);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, consumesState);

    CloudFixture cloud;
    cloud.auth()->authorizeInBrowser();
    const QByteArray state = QUrl::toPercentEncoding(queryValue(cloud.host.opened.first(), "state"));
    const QByteArray key = QUrl::toPercentEncoding(cloud.auth()->runKey());
    const QByteArray local = "127.0.0.1:" + QByteArray::number(cloud.host.port());
    // QFETCH made local copies, so replacing in place leaves the test data as it was. The state
    // and the key are already percent-encoded when they go into the target.
    target.replace("{state}", state).replace("{key}", key);
    host.replace("{port}", QByteArray::number(cloud.host.port()));

    const RawResponse response = localGet(cloud.host.port(), target, host);
    QVERIFY(response.complete);
    QCOMPARE(response.status, status);
    QVERIFY2(response.body.contains(body), response.body.constData());
    if (status == 303)
        QCOMPARE(response.headers.value("location"), "/wzoa/done?key=" + key);

    // The browser's real answer afterwards: taken only when this request left the state pending.
    const RawResponse answer = localGet(cloud.host.port(), "/wzoa?code=c2&state=" + state, local);
    // A state that is still pending earns the redirect, 303. One that is used up gets the plain
    // 200 page that refuses it.
    QCOMPARE(answer.status, consumesState ? 200 : 303);
    // Each accepted answer causes one token exchange. "pending state" gives 1 + 0 = 1, as only the
    // row's request counts; "no query" gives 0 + 1 = 1, as only the later answer does; "error ends
    // the sign-in" gives 0 + 0 = 0.
    const int exchanges = (status == 303 ? 1 : 0) + (consumesState ? 0 : 1);
    QTRY_COMPARE(cloud.service.requestsTo(QStringLiteral("/oauth/token")).size(), exchanges);
}

void TestCloudAuth::signInSurvivesServerRestart()
{
    CloudFixture cloud;
    // The restart replaces the server object the sign-in was registered with.
    cloud.host.window->restartWebserver();
    // Without a listening server the rest would fail for a reason that has nothing to do with the
    // sign-in, so this is settled first.
    QVERIFY(cloud.host.previewServer()->isListening());
    cloud.auth()->authorizeInBrowser();
    const QUrl authorize = cloud.host.opened.first();
    // The port is read after the restart, so the redirect must follow the new server and not a
    // port remembered from the old one.
    QCOMPARE(queryValue(authorize, "redirect_uri"), QStringLiteral("http://127.0.0.1:%1/wzoa").arg(cloud.host.port()));
    QSignalSpy authenticated(cloud.auth(), &NimbraAuth::tallowmereAuthenticated);
    const BrowserVisit page = visit(authorize);
    QCOMPARE(page.status, 200);
    QVERIFY(page.body.contains("Success!"));
    QTRY_COMPARE(authenticated.size(), 1);
}

// With the preview server open to the network, the pages that take the browser's answer and
// hand out the dashboard sign-in stay on 127.0.0.1, and the preview server does not serve them.
void TestCloudAuth::signInListensOnLoopbackOnly()
{
    // Has to be in place before the restart for the preview server to open to the network, and is
    // removed right after it so that later tests do not inherit it.
    QSettings().setValue(QStringLiteral("webserver/localonly"), false);
    CloudFixture cloud;
    cloud.host.window->restartWebserver();
    QSettings().remove(QStringLiteral("webserver/localonly"));
    WzHttpServer *preview = cloud.host.previewServer();
    QCOMPARE(preview->serverAddress(), QHostAddress(QHostAddress::AnyIPv4));
    cloud.auth()->authorizeInBrowser();
    const QUrl redirect(queryValue(cloud.host.opened.first(), "redirect_uri"));
    QCOMPARE(redirect.host(), QStringLiteral("127.0.0.1"));
    // In this mode the sign-in has a listener of its own, and the redirect must name that one's
    // port. QUrl::port returns an int, hence the cast.
    WzHttpServer *signIn = cloud.auth()->signInServer();
    QCOMPARE(redirect.port(), int(signIn->serverPort()));
    QCOMPARE(signIn->serverAddress(), QHostAddress(QHostAddress::LocalHost));
    const QByteArray host = "127.0.0.1:" + QByteArray::number(preview->serverPort());
    // "Wronge state!" is what the sign-in page says to a state it does not know. The Host header
    // names the preview server correctly, so the text is not missing merely because of a wrong
    // host.
    QVERIFY(!localGet(preview->serverPort(), "/wzoa?code=c&state=s", host).body.contains("Wronge state!"));
}

// openDashboard opens a local address with a one-time code in its path. The page behind it carries
// a form with the cloud access token, so the code has to be spent by the first request.
void TestCloudAuth::dashboardAddressWorksOnce()
{
    CloudFixture cloud;
    QVERIFY(cloud.signIn());
    cloud.auth()->openDashboard();
    QCOMPARE(cloud.host.opened.size(), 1);
    const QUrl address = cloud.host.opened.first();
    // The name matters for the request below: the Host header has to match how the address was
    // written, port included.
    QCOMPARE(address.host(), QStringLiteral("localhost"));
    QVERIFY(address.path().startsWith(QLatin1String("/nimbra/settoken_")));
    const QByteArray host = "localhost:" + QByteArray::number(cloud.host.port());
    const RawResponse first = localGet(cloud.host.port(), address.path().toLatin1(), host);
    QCOMPARE(first.status, 200);
    QVERIFY(first.body.contains(QUrl(cloud.service.address() + QStringLiteral("/auth/helixarapp")).toEncoded()));
    // The form holds the cloud access token, not the maker's, and points at the service's own
    // sign-in address checked above.
    QVERIFY(first.body.contains("name='wz_token' value='" + cloud.auth()->accessToken(true).toUtf8() + "'"));
    const RawResponse second = localGet(cloud.host.port(), address.path().toLatin1(), host);
    QCOMPARE(second.status, 403);
}

void TestCloudAuth::passwordSignIn_data()
{
    QTest::addColumn<bool>("rightPassword");
    QTest::newRow("right password") << true;
    QTest::newRow("wrong password") << false;
}

void TestCloudAuth::passwordSignIn()
{
    QFETCH(bool, rightPassword);
    CloudFixture cloud;
    QSignalSpy authenticated(cloud.auth(), &NimbraAuth::tallowmereAuthenticated);
    QSignalSpy errors(cloud.auth(), &NimbraAuth::requestError);
    // The wrong password is chosen for its characters. In a form body "+" stands for a blank and
    // "&" separates fields, so an unescaped "wrong+pass&word" would arrive as "wrong pass" plus a
    // field called "word".
    const QString password = rightPassword ? cloud.service.makerPassword : QStringLiteral("wrong+pass&word");
    const WzAsyncProgressSPtr login = cloud.auth()->requestTokenWithPassword(cloud.service.makerUser, password);
    QCOMPARE(await(login), rightPassword);
    QCOMPARE(authenticated.size(), rightPassword ? 1 : 0);
    QCOMPARE(cloud.auth()->isAuthenticated(false), rightPassword);
    QCOMPARE(errors.size(), rightPassword ? 0 : 1);
    // The form arrived intact: "+", "&" and blanks in a password stay what they were.
    const auto sent = cloud.service.requestsTo(QStringLiteral("/oauth/token")).first();
    QCOMPARE(sent.form().value(QStringLiteral("password")), password);
    if (!rightPassword) {
        // The failure is told twice: in the result of the progress object for the caller, and in
        // the requestError signal, whose third argument holds the details. The password must not
        // show up there.
        QVERIFY(!login->result().toString().isEmpty());
        QVERIFY(!errors.first().at(2).toString().contains(password));
    }
}

void TestCloudAuth::refreshTokens_data()
{
    QTest::addColumn<bool>("nimbra");
    QTest::addColumn<bool>("valid");
    QTest::newRow("maker, valid") << false << true;
    QTest::newRow("maker, gone") << false << false;
    QTest::newRow("cloud, valid") << true << true;
    QTest::newRow("cloud, gone") << true << false;
}

// Runs the same checks for either token set. The flag picks the signals, the call and the store
// key, so a refresh that touched the wrong set would be noticed.
void TestCloudAuth::refreshTokens()
{
    QFETCH(bool, nimbra);
    QFETCH(bool, valid);
    CloudFixture cloud;
    QVERIFY(cloud.signIn());
    NimbraAuth *auth = cloud.auth();
    const QString oldRefresh = auth->refreshToken(nimbra);
    // With the access token gone, isAuthenticated can only become true again through the refresh
    // itself.
    auth->setAccessToken(QString(), nimbra);
    // The service does not know this token, which is how the "gone" rows get their refusal.
    if (!valid)
        auth->setRefreshToken(QStringLiteral("forgotten-refresh"), nimbra);
    // The two spies hold opposite signals: for the cloud rows this one watches nimbraRevoked and
    // the next one revoked, for the maker rows the other way round.
    QSignalSpy revoked(auth, nimbra ? &NimbraAuth::nimbraRevoked : &NimbraAuth::revoked);
    QSignalSpy otherRevoked(auth, nimbra ? &NimbraAuth::revoked : &NimbraAuth::nimbraRevoked);
    QSignalSpy refreshed(auth, nimbra ? &NimbraAuth::nimbraRefreshed : &NimbraAuth::refreshed);
    const WzAsyncProgressSPtr refresh = nimbra ? auth->refreshNimbraToken() : auth->refreshTallowmereToken(true);
    QCOMPARE(await(refresh), valid);
    QCOMPARE(auth->isAuthenticated(nimbra), valid);
    QCOMPARE(refreshed.size(), valid ? 1 : 0);
    // "invalid_grant": access is gone, also for a quiet refresh; the other set's sign-in stays.
    QCOMPARE(revoked.size(), valid ? 0 : 1);
    QCOMPARE(otherRevoked.size(), 0);
    // The cast is unchecked, so it holds only for a fixture that runs on a MemorySecretStore. One
    // that was given a NimbraFileSecretStore must not be treated this way.
    auto *store = static_cast<MemorySecretStore *>(cloud.store.get());
    const QString key = nimbra ? NimbraCloud::nimbraTokenKey : NimbraCloud::tallowmereTokenKey;
    if (valid) {
        QVERIFY(auth->refreshToken(nimbra) != oldRefresh); // the service rotates it
        // The cloud store follows every new refresh token.
        QCOMPARE(store->secrets.value(key), auth->refreshToken(nimbra));
    } else {
        // A refused token is offered neither again in this run nor at the next start.
        QVERIFY(auth->refreshToken(nimbra).isEmpty());
        QVERIFY(!store->secrets.contains(key));
        QVERIFY(!refresh->errorText().isEmpty());
    }
    // Whatever happened to the refreshed set, the other set's token is still stored, so a refusal
    // signs out one side only.
    QVERIFY(store->secrets.contains(nimbra ? NimbraCloud::tallowmereTokenKey : NimbraCloud::nimbraTokenKey));
}

void TestCloudAuth::tokenExchange_data()
{
    QTest::addColumn<bool>("withRefreshToken");
    QTest::addColumn<bool>("makerSignedIn");
    QTest::addColumn<bool>("success");
    QTest::newRow("both tokens") << true << true << true;
    QTest::newRow("access token only") << false << true << true;
    QTest::newRow("maker not signed in") << true << false << false;
}

void TestCloudAuth::tokenExchange()
{
    QFETCH(bool, withRefreshToken);
    QFETCH(bool, makerSignedIn);
    QFETCH(bool, success);
    CloudFixture cloud;
    // Set before the exchange, because it shapes the answer the service gives to it.
    cloud.service.cloudTokenWithoutRefresh = !withRefreshToken;
    if (makerSignedIn)
        QVERIFY(await(cloud.auth()->requestTokenWithPassword(cloud.service.makerUser, cloud.service.makerPassword)));
    QSignalSpy authenticated(cloud.auth(), &NimbraAuth::nimbraAuthenticated);
    QCOMPARE(await(NimbraCloud::instance()->requestNimbraToken()), success);
    QCOMPARE(cloud.auth()->isAuthenticated(true), success);
    QCOMPARE(authenticated.size(), success ? 1 : 0);
    auto *store = static_cast<MemorySecretStore *>(cloud.store.get());
    // Only a refresh token is worth keeping across runs. In "access token only" the exchange
    // succeeds and the cloud is signed in, yet true && false leaves nothing stored under the cloud
    // key.
    QCOMPARE(store->secrets.contains(NimbraCloud::nimbraTokenKey), success && withRefreshToken);
    QCOMPARE(store->secrets.contains(NimbraCloud::tallowmereTokenKey), makerSignedIn);
}

// Two requests go out with the same expired token and both come back with 401. The token must be
// dropped at once, and the two failures together may cause only one refresh.
void TestCloudAuth::unauthorizedClearsTokenAndRefreshesOnce()
{
    CloudFixture cloud;
    QVERIFY(cloud.signIn());
    NimbraApi *api = NimbraCloud::instance()->api();
    cloud.service.expireCloudAccessTokens();
    const WzAsyncProgressSPtr first = api->requestAccountList();
    const WzAsyncProgressSPtr second = api->checkLogin();
    // Starts as true so that the check below fails if the handler never runs.
    bool signedInWhenFailed = true;
    // The state is read at the moment the request reports its end, because the refresh may have
    // restored the sign-in shortly afterwards. A caller told of a 401 must find the refused token
    // already gone.
    connect(first.data(), &WzAsyncProgress::finished, this,
            [&] { signedInWhenFailed = cloud.auth()->isAuthenticated(true); });
    QVERIFY(!await(first));
    QVERIFY(!await(second));
    QCOMPARE(first->httpStatus(), 401);
    QCOMPARE(second->httpStatus(), 401);
    QVERIFY(!signedInWhenFailed);
    // Both replies said 401; one refresh brings the sign-in back.
    QTRY_VERIFY(cloud.auth()->isAuthenticated(true));
    QCOMPARE(cloud.service.requestsTo(QStringLiteral("/api/auth/refreshtoken")).size(), 1);
    QVERIFY(await(api->checkLogin()));
}

void TestCloudAuth::oneRefreshAtATime_data()
{
    QTest::addColumn<bool>("nimbra");
    QTest::newRow("cloud tokens") << true;
    QTest::newRow("maker tokens") << false;
}

// A second refresh while one is on its way (a 401 while publishing, the sign-in dialog) waits for
// the first one's result instead of sending the same rotating refresh token again.
void TestCloudAuth::oneRefreshAtATime()
{
    QFETCH(bool, nimbra);
    CloudFixture cloud;
    QVERIFY(cloud.signIn());
    const QString path = nimbra ? QStringLiteral("/api/auth/refreshtoken") : QStringLiteral("/oauth/token");
    // Signing in may itself have used the path: for the maker it is the same /oauth/token. The
    // counts below are therefore relative to this one.
    const qsizetype before = cloud.service.requestsTo(path).size();
    const auto refresh = [&] {
        return nimbra ? cloud.auth()->refreshNimbraToken() : cloud.auth()->refreshTallowmereToken(false);
    };
    // The held answer keeps the first refresh open for as long as the test needs.
    cloud.service.hold(path);
    const WzAsyncProgressSPtr first = refresh();
    // Only when the request has reached the service is it certain that the second refresh starts
    // during the first.
    QTRY_COMPARE(cloud.service.heldAnswers(), 1);
    const WzAsyncProgressSPtr second = refresh();
    cloud.service.release();
    QVERIFY(await(first));
    QVERIFY(await(second));
    QCOMPARE(cloud.service.requestsTo(path).size(), before + 1);
    QVERIFY(cloud.auth()->isAuthenticated(nimbra));
    // Once it has finished, the next refresh goes out with the new token.
    QVERIFY(await(refresh()));
    QCOMPARE(cloud.service.requestsTo(path).size(), before + 2);
}

void TestCloudAuth::revocationSendsTokenInBodyOnly()
{
    CloudFixture cloud;
    QVERIFY(cloud.signIn());
    // Read beforehand, because the client forgets the token when it is revoked and there would be
    // nothing left to compare with.
    const QString refresh = cloud.auth()->refreshToken(false);
    QSignalSpy revoked(cloud.auth(), &NimbraAuth::revoked);
    cloud.auth()->revokeTallowmereToken();
    QVERIFY(revoked.wait(20000));
    const auto sent = cloud.service.requestsTo(QStringLiteral("/oauth/revoke"));
    QCOMPARE(sent.size(), 1);
    // The token belongs in the JSON body. The request line must not have it, as addresses commonly
    // end up in logs.
    QVERIFY(!sent.first().target.contains(refresh.toUtf8()));
    QCOMPARE(sent.first().method, QByteArray("POST"));
    QCOMPARE(sent.first().json().value(QLatin1String("token")).toString(), refresh);
    QVERIFY(!cloud.service.makerRefreshTokens.contains(refresh));
    QVERIFY(!cloud.auth()->isAuthenticated(false));
    QVERIFY(cloud.auth()->refreshToken(false).isEmpty());
    auto *store = static_cast<MemorySecretStore *>(cloud.store.get());
    QVERIFY(!store->secrets.contains(NimbraCloud::tallowmereTokenKey));
    // Revoking the maker's access leaves the cloud's own refresh token stored.
    QVERIFY(store->secrets.contains(NimbraCloud::nimbraTokenKey));
}

void TestCloudAuth::tokensSurviveRestartOfClient()
{
    // Declared before the fixture, so the folder outlives the client that writes into it.
    QTemporaryDir folder;
    auto fileStore = std::make_shared<NimbraFileSecretStore>(folder.filePath(QStringLiteral("secrets")));
    QString makerRefresh;
    {
        // The inner scope ends the client before the settings are examined, so whatever it writes
        // on its way out is covered too.
        CloudFixture cloud(fileStore);
        QVERIFY(cloud.signIn());
        makerRefresh = cloud.auth()->refreshToken(false);
        // A second life of the client in the same run, then the run ends.
        NimbraCloud::shutdown();
        // The new client gets its tokens from the file store. cloud.auth() is asked again in the
        // lines below instead of being kept in a variable, since the object from before the
        // shutdown must not be used.
        NimbraCloud::ensure();
        QCOMPARE(cloud.auth()->refreshToken(false), makerRefresh);
        // Access tokens are not carried over. The cloud is signed in again only after a refresh
        // with the stored token.
        QVERIFY(!cloud.auth()->isAuthenticated(true));
        QVERIFY(await(cloud.auth()->refreshNimbraToken()));
        QVERIFY(cloud.auth()->isAuthenticated(true));
        QVERIFY(await(NimbraCloud::instance()->api()->checkLogin()));
    }
    // Nothing of it went to the settings.
    QSettings settings;
    QVERIFY(!settings.contains(NimbraCloud::tallowmereTokenKey));
    QVERIFY(!settings.contains(NimbraCloud::nimbraTokenKey));
}

void TestCloudAuth::scrambledSettingsMoveToSecretStore_data()
{
    QTest::addColumn<NimbraSecretStore::Result>("writeResult");
    QTest::newRow("moved") << NimbraSecretStore::Result::Ok;
    QTest::newRow("store refuses: kept for the next start") << NimbraSecretStore::Result::Failed;
}

void TestCloudAuth::scrambledSettingsMoveToSecretStore()
{
    QFETCH(NimbraSecretStore::Result, writeResult);
    const QString oldToken = QStringLiteral("legacy-maker-refresh-0123456789");
    // The old form of the token, scrambled and then Base64, sits in the settings under the key the
    // secret store uses now. It has to be there before the fixture starts the client, because the
    // move happens at the start.
    QSettings().setValue(NimbraCloud::tallowmereTokenKey,
                         QString::fromLatin1(NimbraAuth::scrambleToken(oldToken.toLatin1()).toBase64()));
    auto store = std::make_shared<MemorySecretStore>();
    // Also set before the client starts, so that the refusal hits the move itself.
    store->writeResult = writeResult;
    CloudFixture cloud(store);
    const bool moved = writeResult == NimbraSecretStore::Result::Ok;
    QCOMPARE(store->secrets.value(NimbraCloud::tallowmereTokenKey), moved ? oldToken : QString());
    // A store that refuses must not cost the user the sign-in: the token works in this run either
    // way, and the setting goes only when the store has taken it over.
    QCOMPARE(cloud.auth()->refreshToken(false), oldToken);
    QCOMPARE(QSettings().contains(NimbraCloud::tallowmereTokenKey), !moved);
    QVERIFY(!store->secrets.contains(NimbraCloud::nimbraTokenKey));
    // The refused row leaves the setting behind on purpose, so it is removed here for the tests
    // that follow.
    QSettings().remove(NimbraCloud::tallowmereTokenKey);
}

// Drives the client through failures whose answers contain the very secrets that were sent,
// gathers the log, the error texts and the settings file, and then looks for each secret in all
// three.
void TestCloudAuth::noSecretInLogsErrorsOrSettings()
{
    capturedLog.clear();
    // Installed before the fixture exists, so that messages from the start of the client are
    // captured as well. The former handler is kept to be put back at the end.
    const QtMessageHandler previous = qInstallMessageHandler(captureMessages);
    QStringList errorTexts;
    {
        CloudFixture cloud;
        connect(cloud.auth(), &NimbraAuth::requestError, this,
                [&errorTexts](QNetworkReply::NetworkError, const QString &message, const QString &details) {
                    errorTexts << message << details;
                });
        QVERIFY(!await(cloud.auth()->requestTokenWithPassword(cloud.service.makerUser, QStringLiteral("guess-1234"))));
        QVERIFY(cloud.signIn());
        NimbraApi *api = NimbraCloud::instance()->api();
        QVERIFY(await(api->requestAccountList()));
        // A service that echoes what it was sent, on a token request and on an API request.
        const QString refresh = cloud.auth()->refreshToken(false);
        const QString access = cloud.auth()->accessToken(true);
        cloud.service.failNext(QStringLiteral("/oauth/token"), 400, 1,
                               "{\"error\":\"invalid_request\",\"error_description\":\"bad token " + refresh.toUtf8()
                                   + "\"}");
        QVERIFY(!await(cloud.auth()->refreshTallowmereToken(false)));
        // This reply goes through the API and not through the token code, so a different path has
        // to blank the token. Both the error text and the stored reply body are collected below.
        cloud.service.failNext(QStringLiteral("/api/account/list"), 500, 1,
                               "{\"error\":\"saw " + access.toUtf8() + "\"}");
        const WzAsyncProgressSPtr failed = api->requestAccountList();
        QVERIFY(!await(failed));
        errorTexts << failed->errorText() << QString::fromUtf8(failed->replyData());
        QVERIFY(await(cloud.auth()->refreshNimbraToken()));
        // The refused refresh dropped the maker's tokens: signed in again, a revocation the
        // service refuses with the token it was sent.
        QVERIFY(await(cloud.auth()->requestTokenWithPassword(cloud.service.makerUser, cloud.service.makerPassword)));
        // Taken after the new sign-in, since the answer prepared next has to contain the token
        // that is really going to be revoked.
        const QString revokedToken = cloud.auth()->refreshToken(false);
        QVERIFY(!revokedToken.isEmpty());
        cloud.service.failNext(QStringLiteral("/oauth/revoke"), 400, 1,
                               "{\"error\":\"invalid_request\",\"error_description\":\"bad token "
                                   + revokedToken.toUtf8() + "\"}");
        QSignalSpy refused(cloud.auth(), &NimbraAuth::requestError);
        cloud.auth()->revokeTallowmereToken();
        QVERIFY(refused.wait(20000));
        // Guards against an empty search. The refused password adds a message and details, and the
        // failed account list adds its error text and reply body, which makes four at least.
        QVERIFY(errorTexts.size() >= 4);
        QVERIFY(!capturedLog.isEmpty());

        // Copied at the end, so that it includes the tokens issued by the sign-ins and refreshes
        // above.
        QStringList secrets = cloud.service.issuedSecrets;
        secrets << cloud.service.makerPassword << QStringLiteral("guess-1234") << cloud.service.cloudPassword;
        // QSettings writes lazily; without this the file could lack values that are still in
        // memory.
        QSettings().sync();
        QFile settingsFile(QSettings().fileName());
        QByteArray settingsText;
        if (settingsFile.open(QIODevice::ReadOnly))
            settingsText = settingsFile.readAll();
        for (const QString &secret : std::as_const(secrets)) {
            QVERIFY2(!capturedLog.join(QLatin1Char('\n')).contains(secret), qPrintable(secret));
            QVERIFY2(!errorTexts.join(QLatin1Char('\n')).contains(secret), qPrintable(secret));
            QVERIFY2(!settingsText.contains(secret.toUtf8()), qPrintable(secret));
        }
    }
    qInstallMessageHandler(previous);
}

// The include of the .moc file below is needed because the class with Q_OBJECT is declared in this
// .cpp and not in a header.
QTEST_MAIN(TestCloudAuth)
#include "tst_cloudauth.moc"

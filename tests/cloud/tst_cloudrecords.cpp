// The cloud records read from the service's JSON, the request paths made from ids and names,
// the endpoint settings, and the REST client's merge of lists against the fake service.
#include "base/wzreaderkinds.h"
#include "cloud/nimbraaccount.h"
#include "cloud/nimbraapi.h"
#include "cloud/nimbraendpoints.h"
#include "cloud/nimbrapaths.h"
#include "cloud/nimbraproject.h"

#include "cloudtestsupport.h"
#include "support/hostilepictures.h"
#include "support/peakmemory.h"

#include "cloud/nimbraauth.h"
#include "cloud/nimbracloudhost.h"
#include "webserver/wzhttpserver.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QLocale>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Stands in for the program's window: the two void calls do nothing and connectDialog() answers
// false, so a test run opens no browser and waits for no dialog.
class BareHost : public NimbraCloudHost
{
public:
    void openUrl(const QUrl &) override {}
    void bringToFront() override {}
    bool connectDialog() override { return false; }
};

// A REST client signed in to the fake service, without the rest of the program. The endpoint
// settings are written before the client reads them (members are built in this order).
struct ApiFixture
{
    // Declared first, so it is also destroyed last: members go in reverse order, and the client
    // and its auth object are gone before the service they talk to.
    FakeCloudService service;
    // The flag exists for its initializer, which runs configure() once the service is built and
    // before auth calls fromSettings(). The constructor's body would be too late for this, because
    // auth already has its endpoints by then.
    bool configured = configure();
    BareHost host;
    // Takes the address of host, so host has to stay declared above it; api in turn takes the
    // address of auth.
    NimbraAuth auth{&host, NimbraEndpoints::fromSettings()};
    NimbraApi api{&auth};

    bool configure()
    {
        service.expectedClientId = NimbraAuth::clientId();
        service.writeSettings();
        // The same text is handed to auth in the constructor. The two must match, or the service
        // would not know the token the client sends.
        service.cloudAccessTokens.insert(QStringLiteral("cloud-access-fixed"));
        return true;
    }
    ApiFixture()
    {
        // Settings that are refused make fromSettings() fall back to the public service, as the
        // endpointSettings rows show. Ending the whole run here keeps test requests, deletions
        // among them, from going there.
        if (auth.endpoints().apiBase.host() != QLatin1String("127.0.0.1"))
            qFatal("the cloud client is not pointed at the fake service");
        auth.setAccessToken(QStringLiteral("cloud-access-fixed"), true);
    }
};

// Makes one entry as the account list carries it, with an id and a label and nothing else.
QJsonObject account(const QString &id, const QString &label)
{
    return {{QStringLiteral("_id"), id}, {QStringLiteral("accountLabel"), label}};
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills a
// table first, and the slot of the same name then runs once for each row. Tests that need the
// client build their own ApiFixture, so no accounts, projects or tokens pass from one to the next;
// the settings and the default locale are shared by the whole process.
class TestCloudRecords : public QObject
{
    Q_OBJECT

private slots:
    void accountFromJson();
    void projectFromJson_data();
    void projectFromJson();
    void statsToolTipGroupsDigits();
    void pathSegments_data();
    void pathSegments();
    void endpointSettings_data();
    void endpointSettings();
    void accountListKeepsRecords();
    void projectListAndProfile();
    void clientErrorsAndStatus_data();
    void clientErrorsAndStatus();
    void requestPathsAreEncoded();
    void uploadProgress_data();
    void uploadProgress();
    void previewDownloadedOnce();
    void previewOfInflatingTexts();
    void oversizedAnswersAreRefused_data();
    void oversizedAnswersAreRefused();
    void logoutForgetsEverything();
};

void TestCloudRecords::accountFromJson()
{
    NimbraAccount record;
    // The storage limit is above 4294967295, so it comes back intact only if it is kept in 64
    // bits. The fraction .123 has to survive the date parsing as 123 milliseconds.
    record.fromJson({{QStringLiteral("_id"), QStringLiteral("a1")},
                     {QStringLiteral("created"), QStringLiteral("2023-04-05T06:07:08.123Z")},
                     {QStringLiteral("limits"),
                      QJsonObject{{QStringLiteral("storage"), 5000000000.0}, {QStringLiteral("projectLimit"), 7}}}});
    QCOMPARE(record.storageLimit(), qint64(5000000000));
    QCOMPARE(record.projectLimit(), 7);
    QCOMPARE(record.created().time().msec(), 123);
    // A later object without "limits" keeps them.
    record.fromJson(
        {{QStringLiteral("_id"), QStringLiteral("a1")}, {QStringLiteral("accountLabel"), QStringLiteral("L")}});
    QCOMPARE(record.storageLimit(), qint64(5000000000));
    QCOMPARE(record.projectLimit(), 7);
    QCOMPARE(record.accountLabel(), QStringLiteral("L"));
}

void TestCloudRecords::projectFromJson_data()
{
    QTest::addColumn<QJsonObject>("object");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("fileCount");
    QTest::addColumn<qint64>("totalViews");
    QTest::addColumn<bool>("validDate");

    // The size does not fit 32 bits, and the view count sits two objects deep, in stats, then
    // total, then launchCnt.
    QTest::newRow("full") << QJsonObject{{QStringLiteral("size"), 6000000000.0},
                                         {QStringLiteral("fileCount"), 12},
                                         {QStringLiteral("created"), QStringLiteral("2024-01-02T03:04:05Z")},
                                         {QStringLiteral("stats"),
                                          QJsonObject{{QStringLiteral("total"),
                                                       QJsonObject{{QStringLiteral("launchCnt"), 99}}}}}}
                          << qint64(6000000000) << 12 << qint64(99) << true;
    // Text that does not parse gives an invalid date rather than a failed read, and the numbers
    // that are absent read as 0.
    QTest::newRow("no stats, date not a date") << QJsonObject{{QStringLiteral("created"), QStringLiteral("yesterday")}}
                                               << qint64(0) << 0 << qint64(0) << false;
    // 3000000000 is above the largest int, 2147483647, and must become 0 instead of wrapping to a
    // negative count. A size of 1.5 is not a whole number and also becomes 0, not 1.
    QTest::newRow("counts out of range or broken")
        << QJsonObject{{QStringLiteral("fileCount"), 3000000000.0}, {QStringLiteral("size"), 1.5}} << qint64(0) << 0
        << qint64(0) << false;
}

void TestCloudRecords::projectFromJson()
{
    QFETCH(QJsonObject, object);
    QFETCH(qint64, size);
    QFETCH(int, fileCount);
    QFETCH(qint64, totalViews);
    QFETCH(bool, validDate);
    NimbraProject project;
    // Set before the record is read: no row's object holds a preview, so the last comparison shows
    // that fromJson() leaves picture bytes it already has alone.
    project.setPreview("kept");
    project.fromJson(object);
    QCOMPARE(project.size(), size);
    QCOMPARE(project.fileCount(), fileCount);
    QCOMPARE(project.totalViews(), totalViews);
    QCOMPARE(project.created().isValid(), validDate);
    QCOMPARE(project.preview(), QByteArray("kept"));
}

void TestCloudRecords::statsToolTipGroupsDigits()
{
    // The expected text has the commas of US English, so the locale is fixed rather than taken
    // from the machine. The default belongs to the process and stays set for the tests that run
    // after this one.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    NimbraProject project;
    project.fromJson({{QStringLiteral("stats"),
                       QJsonObject{{QStringLiteral("total"), QJsonObject{{QStringLiteral("launchCnt"), 1234567}}}}}});
    QVERIFY2(project.statsToolTip().contains(QLatin1String("1,234,567 Views")), qPrintable(project.statsToolTip()));
    // The object holds totals only. The section for the last month still comes first and shows 0
    // instead of being left out.
    QVERIFY(project.statsToolTip().startsWith(QLatin1String("Last Month:<br>0 Views")));
}

// Each name is encoded in two ways. segment() makes it a single path segment, so a slash becomes
// %2F; relativeName() keeps slashes as separators and encodes the parts between them. An empty
// result means the name is refused.
void TestCloudRecords::pathSegments_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("segment");
    QTest::addColumn<QString>("relative");

    QTest::newRow("plain") << "p1"
                           << "p1"
                           << "p1";
    QTest::newRow("slash in an id") << "a/b"
                                    << "a%2Fb"
                                    << "a/b";
    QTest::newRow("query and fragment") << "x?y#z"
                                        << "x%3Fy%23z"
                                        << "x%3Fy%23z";
    QTest::newRow("blank") << "tiles/0/a b.jpg"
                           << "tiles%2F0%2Fa%20b.jpg"
                           << "tiles/0/a%20b.jpg";
    // Encoding cannot defuse this name, since dots are left as they are in a URL and the segment
    // would still mean the parent directory. Both functions therefore refuse it.
    QTest::newRow("dot dot") << ".." << QString() << QString();
    // As one segment this is harmless to the path, because its slashes are encoded and the whole
    // is no longer a bare dot dot. As a relative name its parts would climb out of the project, so
    // only relativeName() refuses it.
    QTest::newRow("climbing name") << "tiles/../../x"
                                   << "tiles%2F..%2F..%2Fx" << QString();
    QTest::newRow("absolute") << "/etc/passwd"
                              << "%2Fetc%2Fpasswd" << QString();
    // The colon and the backslash are encoded in a segment, but a relative name with a drive and a
    // backslash is refused altogether.
    QTest::newRow("windows path") << "C:\\x.jpg"
                                  << "C%3A%5Cx.jpg" << QString();
    QTest::newRow("empty segment") << "a//b"
                                   << "a%2F%2Fb" << QString();
    QTest::newRow("empty") << QString() << QString() << QString();
}

void TestCloudRecords::pathSegments()
{
    QFETCH(QString, name);
    QFETCH(QString, segment);
    QFETCH(QString, relative);
    QCOMPARE(NimbraPaths::segment(name), segment);
    QCOMPARE(NimbraPaths::relativeName(name), relative);
}

void TestCloudRecords::endpointSettings_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("apiBase");

    // The closing slash is dropped while the path /v2 stays, because request paths begin with a
    // slash of their own and would otherwise follow a double one.
    QTest::newRow("https") << "https://api.example.test/v2/"
                           << "https://api.example.test/v2";
    // Plain http is accepted for the loopback address, which is also where the fixture expects the
    // fake service.
    QTest::newRow("http on this machine") << "http://127.0.0.1:8080"
                                          << "http://127.0.0.1:8080";
    // This row and the two after it hold values that are refused; the built-in address is used in
    // their place.
    QTest::newRow("plain http elsewhere") << "http://api.example.test"
                                          << "https://api.nimbra.cloud";
    QTest::newRow("file") << "file:///tmp"
                          << "https://api.nimbra.cloud";
    // A request path is appended to the base, so after a query it would become part of the query
    // instead of the path.
    QTest::newRow("with a query") << "https://api.example.test/?x=1"
                                  << "https://api.nimbra.cloud";
}

void TestCloudRecords::endpointSettings()
{
    QFETCH(QString, value);
    QFETCH(QString, apiBase);
    QSettings().setValue(QStringLiteral("nimbra/apibase"), value);
    const NimbraEndpoints endpoints = NimbraEndpoints::fromSettings();
    QCOMPARE(endpoints.apiBase.toString(), apiBase);
    // The path comes in already encoded. Its %2F must be neither decoded to a slash, which would
    // split the id in two, nor encoded again to %252F.
    QCOMPARE(endpoints.apiUrl(QStringLiteral("/api/project/a%2Fb/delete")).toEncoded(),
             apiBase.toUtf8() + "/api/project/a%2Fb/delete");
    QSettings().remove(QStringLiteral("nimbra/apibase"));
}

void TestCloudRecords::accountListKeepsRecords()
{
    ApiFixture f;
    // The third entry is a number, not an object. It is skipped without failing the list, so three
    // entries give two accounts.
    f.service.accounts = QJsonArray{account(QStringLiteral("a1"), QStringLiteral("One")),
                                    account(QStringLiteral("a2"), QStringLiteral("Two")), QJsonValue(7)};
    QSignalSpy updated(&f.api, &NimbraApi::accountsUpdated);
    QVERIFY(await(f.api.requestAccountList()));
    QCOMPARE(f.api.accounts().size(), 2);
    // Holding the shared pointer lets the next list be checked for the identity of the record and
    // not just for equal contents.
    const NimbraAccountSPtr second = f.api.accounts().at(1);
    f.api.setCurrentAccount(second);
    // Watching starts after the first setCurrentAccount(), so only the repeated call below could
    // be counted.
    QSignalSpy current(&f.api, &NimbraApi::currentAccountChanged);
    f.api.setCurrentAccount(second);
    QCOMPARE(current.size(), 0); // the same account again is no change

    // Against the list before, a1 is gone, a2 has a new label and a3 is new, so one answer covers
    // removing, updating and adding.
    f.service.accounts = QJsonArray{account(QStringLiteral("a2"), QStringLiteral("Renamed")),
                                    account(QStringLiteral("a3"), QStringLiteral("Three"))};
    QVERIFY(await(f.api.requestAccountList()));
    QCOMPARE(f.api.accounts().size(), 2);
    QCOMPARE(f.api.accounts().first().data(), second.data()); // same object, updated in place
    QCOMPARE(second->accountLabel(), QStringLiteral("Renamed"));
    QCOMPARE(f.api.accountById(QStringLiteral("a3"))->accountLabel(), QStringLiteral("Three"));
    // Ids are compared with their case, and an unknown one gives a null pointer, which callers
    // have to check for.
    QVERIFY(!f.api.accountById(QStringLiteral("A3")));

    f.service.accounts = QJsonArray();
    QVERIFY(await(f.api.requestAccountList()));
    QVERIFY(f.api.accounts().isEmpty());
    // So the current account need not be found in accounts(), and code that looks it up there must
    // allow for that.
    QCOMPARE(f.api.currentAccount(), second); // the current account is kept
    QCOMPARE(updated.size(), 3);

    // The status is 200 and the body is valid JSON, only an object where a list belongs. The
    // request counts as successful, and a9 does not turn up because this body is sent instead of
    // the service's list.
    f.service.failNext(QStringLiteral("/api/account/list"), 200, 1, "{\"not\":\"a list\"}");
    f.service.accounts = QJsonArray{account(QStringLiteral("a9"), QStringLiteral("Nine"))};
    QVERIFY(await(f.api.requestAccountList()));
    QVERIFY(f.api.accounts().isEmpty());
    QCOMPARE(updated.size(), 3); // an unexpected body changes and announces nothing
}

void TestCloudRecords::projectListAndProfile()
{
    ApiFixture f;
    // Without an account there is nothing to ask for, so no request is made and the returned
    // handle is null. Callers must check it before they wait on it.
    QVERIFY(!f.api.requestProjectList()); // no current account
    QVERIFY(await(f.api.requestAccountList()));
    // The profile names the default account, which becomes current while there is none.
    QVERIFY(await(f.api.requestUserProfile()));
    QCOMPARE(f.api.userName(), f.service.cloudUser);
    QVERIFY(f.api.currentAccount());
    QCOMPARE(f.api.currentAccount()->id(), QStringLiteral("acc1"));
    QCOMPARE(f.api.config().value(QLatin1String("theme")).toInt(), 1);

    const QString first = f.service.addProject(QStringLiteral("acc1"), QStringLiteral("Mug"));
    f.service.addProject(QStringLiteral("acc1"), QStringLiteral("Cup"));
    // Belongs to another account, so the list below has two projects although the service holds
    // three.
    f.service.addProject(QStringLiteral("elsewhere"), QStringLiteral("Other"));
    QVERIFY(await(f.api.requestProjectList()));
    QCOMPARE(f.api.projects().size(), 2);
    const NimbraProjectSPtr mug = f.api.projects().value(first);
    // Removes the project that is not Mug. The service picks the ids, so the other one is worked
    // out: if Mug is p1, p2 goes, otherwise p1.
    f.service.projects.remove(first == QLatin1String("p1") ? QStringLiteral("p2") : QStringLiteral("p1"));
    QVERIFY(await(f.api.requestProjectList()));
    QCOMPARE(f.api.projects().size(), 1);
    // The record that stays is the same object as before, so pointers held elsewhere go on showing
    // current data.
    QCOMPARE(f.api.projects().value(first).data(), mug.data());

    f.service.failNext(QStringLiteral("/api/account/acc1/projects"), 500);
    QSignalSpy updated(&f.api, &NimbraApi::projectsUpdated);
    QVERIFY(!await(f.api.requestProjectList()));
    // A failed project list empties the projects the client had, here one, and announces that
    // once. Code listening to projectsUpdated must not take the signal as a sign of success.
    QVERIFY(f.api.projects().isEmpty());
    QCOMPARE(updated.size(), 1);

    QSignalSpy limits(&f.api, &NimbraApi::accountLimitUpdated);
    QVERIFY(await(f.api.requestAccountLimits(f.api.currentAccount())));
    QCOMPARE(limits.size(), 1);
    QCOMPARE(f.api.currentAccount()->storageUsage(), qint64(1000));
    QCOMPARE(f.api.currentAccount()->projectLimit(), 10);
}

// A caller may keep 4xx answers to itself, but a 500 is reported even then. A 401 ends the
// signed-in state, and in the row here it is not reported as an error.
void TestCloudRecords::clientErrorsAndStatus_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("handlesClientErrors");
    QTest::addColumn<bool>("reported");
    QTest::addColumn<bool>("signedInAfter");

    QTest::newRow("404 handled by the caller") << 404 << true << false << true;
    QTest::newRow("404 reported") << 404 << false << true << true;
    QTest::newRow("500 always reported") << 500 << true << true << true;
    QTest::newRow("401 clears the token") << 401 << true << false << false;
}

void TestCloudRecords::clientErrorsAndStatus()
{
    QFETCH(int, status);
    QFETCH(bool, handlesClientErrors);
    QFETCH(bool, reported);
    QFETCH(bool, signedInAfter);
    ApiFixture f;
    f.auth.setRefreshToken(QStringLiteral("refresh-stays"), false);
    QSignalSpy errors(&f.auth, &NimbraAuth::requestError);
    f.service.failNext(QStringLiteral("/api/user/me"), status, 1, "{\"error\":\"Project gone\"}");
    const WzAsyncProgressSPtr handle = f.api.checkLogin();
    // Set after the request was started but before await() runs the event loop. The reply is
    // handled only there, so the setting is in place in time.
    handle->setQuietClientErrors(handlesClientErrors);
    QVERIFY(!await(handle));
    QCOMPARE(handle->httpStatus(), status);
    QCOMPARE(errors.size(), reported ? 1 : 0);
    // The third argument of the signal is the error text taken from the service's JSON. The check
    // on reported keeps first() from being called on an empty spy.
    if (reported)
        QCOMPARE(errors.first().at(2).toString(), QStringLiteral("Project gone"));
    // The body stays on the handle after a failure, so a caller that handles client errors itself
    // can still read the reason.
    QCOMPARE(QJsonDocument::fromJson(handle->replyData()).object().value(QLatin1String("error")).toString(),
             QStringLiteral("Project gone"));
    QCOMPARE(f.auth.isAuthenticated(true), signedInAfter);
    // A 401 takes away the access token alone; the refresh token has to remain so that a new
    // access token can be asked for.
    QCOMPARE(f.auth.refreshToken(false), QStringLiteral("refresh-stays"));
}

void TestCloudRecords::requestPathsAreEncoded()
{
    ApiFixture f;
    f.service.projects.insert(QStringLiteral("a/b"), QJsonObject{{QStringLiteral("_id"), QStringLiteral("a/b")}});
    // The result is left aside, since only the path that was sent matters. With a bare slash it
    // would read /api/project/a/b/delete and name something other than this project.
    await(f.api.deleteProject(QStringLiteral("a/b")));
    QCOMPARE(f.service.requests.last().target, QByteArray("/api/project/a%2Fb/delete"));
    const qsizetype before = f.service.requests.size();
    // Ids that give no usable segment are turned down at once with a null handle, unlike
    // uploadFile() below, which returns a handle that fails and carries an error text.
    QVERIFY(!f.api.deleteProject(QStringLiteral("..")));
    QVERIFY(!f.api.invalidateProject(QString()));
    QTemporaryDir dir;
    // The file really exists and can be read, so the upload below can fail only because of the
    // name it is to have on the service.
    QFile file(dir.filePath(QStringLiteral("x.jpg")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("jpeg");
    file.close();
    const WzAsyncProgressSPtr climbing =
        f.api.uploadFile(file.fileName(), QStringLiteral("../x.jpg"), QStringLiteral("p1"));
    QVERIFY(!await(climbing));
    QVERIFY(!climbing->lastError().isEmpty());
    QCOMPARE(f.service.requests.size(), before); // none of these reached the service
}

void TestCloudRecords::uploadProgress_data()
{
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("maximum");
    // An empty file ends at 0 of 100 although its upload succeeds, so value equal to maximum
    // cannot serve as the test for being finished.
    QTest::newRow("empty file") << 0 << 0 << 100;
    // Progress is not counted in bytes: 1536 ends at 1 of 1, which fits kilobytes rounded down
    // from 1.5.
    QTest::newRow("1536 bytes") << 1536 << 1 << 1;
}

void TestCloudRecords::uploadProgress()
{
    QFETCH(int, bytes);
    QFETCH(int, value);
    QFETCH(int, maximum);
    ApiFixture f;
    const QString id = f.service.addProject(QStringLiteral("acc1"), QStringLiteral("Mug"));
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("a b.bin")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(bytes, 'x'));
    file.close();
    // The name on the service is given apart from the local path. Its slash stays a separator and
    // its blank travels as %20, and the service files it under the decoded name again.
    const WzAsyncProgressSPtr upload = f.api.uploadFile(file.fileName(), QStringLiteral("media/a b.bin"), id);
    QVERIFY(await(upload));
    QCOMPARE(upload->value(), value);
    QCOMPARE(upload->maximum(), maximum);
    QCOMPARE(f.service.requests.last().target, "/api/project/" + id.toUtf8() + "/upload/media/a%20b.bin");
    QCOMPARE(f.service.requests.last().header("content-type"), QByteArray("application/octet-stream"));
    QCOMPARE(f.service.files.value(id).value(QStringLiteral("media/a b.bin")).size, qint64(bytes));

    const WzAsyncProgressSPtr missing =
        f.api.uploadFile(dir.filePath(QStringLiteral("gone.bin")), QStringLiteral("gone.bin"), id);
    QVERIFY(!await(missing));
    // The two blanks before "file" belong to the message and are compared as they stand.
    QVERIFY(missing->lastError().startsWith(QLatin1String("error opening  file ")));
}

void TestCloudRecords::previewDownloadedOnce()
{
    ApiFixture f;
    QVERIFY(await(f.api.requestAccountList()));
    f.api.setCurrentAccount(f.api.accounts().first());
    const QString shown = f.service.addProject(QStringLiteral("acc1"), QStringLiteral("Shown"));
    // Gets no entry in the service's previews, so its download fails.
    const QString broken = f.service.addProject(QStringLiteral("acc1"), QStringLiteral("Broken"));
    // JPEG does not keep exact colours, so the test compares the size of the decoded picture, 8 by
    // 6, and not its pixels.
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    f.service.previews.insert(shown, buffer.data());
    QVERIFY(await(f.api.requestProjectList()));

    // An id outside the loaded project list gives a null handle, and the lookup must not leave an
    // empty record behind, hence the count after it.
    QVERIFY(!f.api.requestPreview(QStringLiteral("unknown")));
    QCOMPARE(f.api.projects().size(), 2);
    QVERIFY(await(f.api.requestPreview(shown)));
    QCOMPARE(f.api.projects().value(shown)->previewImage().size(), QSize(8, 6));
    QVERIFY(!await(f.api.requestPreview(broken)));
    QVERIFY(f.api.projects().value(broken)->previewFailed());
    // The failure is remembered in the record, so a view that asks each time it is drawn does not
    // start a new download every time.
    QVERIFY(!f.api.requestPreview(broken)); // never asked for again
    // Previews are fetched without the access token, which is meant for the API's own requests.
    QVERIFY(f.service.requestsTo(QStringLiteral("/pub/.*")).first().header("authorization").isEmpty());
}

// A preview's texts are not inflated where it is shown: the kernel's peak of the process's memory
// tells what its decode held.
void TestCloudRecords::previewOfInflatingTexts()
{
    ApiFixture f;
    QVERIFY(await(f.api.requestAccountList()));
    f.api.setCurrentAccount(f.api.accounts().first());
    const QString project = f.service.addProject(QStringLiteral("acc1"), QStringLiteral("Texts"));
    f.service.previews.insert(project, pngOfInflatingTexts(QSize(64, 48), 40, 7900000));
    QVERIFY(await(f.api.requestProjectList()));
    QVERIFY(await(f.api.requestPreview(project)));
    // Created after the download and right before the decode, so memory used for receiving the
    // picture does not count towards the growth.
    const PeakMemory peak;
    const QImage preview = f.api.projects().value(project)->previewImage();
    // The bound is 96 * 1048576 = 100663296 bytes. The picture itself needs about 64 * 48 * 4 =
    // 12288, so the bound leaves ample room for ordinary allocations.
    QVERIFY2(peak.grown() < (96 << 20), qPrintable(QString::number(peak.grown() >> 20) + QStringLiteral(" MB")));
    // Refusing the picture would also keep memory low, so it must still decode to its full size.
    QCOMPARE(preview.size(), QSize(64, 48));
}

// An answer beyond the cap is cut off: the request fails and says why, whatever the answer held.
void TestCloudRecords::oversizedAnswersAreRefused_data()
{
    QTest::addColumn<bool>("announceLength");
    // With a length announced, the excess can be known before the body arrives; without one, it
    // shows only in the bytes received. Both ways must end in the same failure.
    QTest::newRow("length announced") << true;
    QTest::newRow("length not announced") << false;
}

void TestCloudRecords::oversizedAnswersAreRefused()
{
    QFETCH(bool, announceLength);
    ApiFixture f;
    QVERIFY(await(f.api.requestAccountList()));
    f.api.setCurrentAccount(f.api.accounts().first());
    const QString project = f.service.addProject(QStringLiteral("acc1"), QStringLiteral("Huge"));
    QVERIFY(await(f.api.requestProjectList()));
    // One byte over the cap, the smallest body that has to be refused.
    const QByteArray huge(CloudReplyBounds.maxBytes + 1, ' ');
    f.service.announceLength = announceLength;
    f.service.previews.insert(project, huge);
    QVERIFY(!await(f.api.requestPreview(project)));
    QVERIFY(f.api.projects().value(project)->previewFailed());

    // Created after the preview has failed, so it counts the errors of the profile request alone.
    QSignalSpy errors(&f.auth, &NimbraAuth::requestError);
    // Status 200 and well-formed JSON, so nothing but its size can make this answer fail.
    f.service.failNext(QStringLiteral("/api/user/me"), 200, 1, "{\"a\":\"" + huge + "\"}");
    const WzAsyncProgressSPtr profile = f.api.checkLogin();
    QVERIFY(!await(profile));
    QVERIFY(profile->errorText().contains(QLatin1String("larger than 16 MB")));
    QCOMPARE(errors.size(), 1);
    // The second argument carries the client's own text for the failure, the same that the handle
    // gives.
    QCOMPARE(errors.first().at(1).toString(), profile->errorText());
}

void TestCloudRecords::logoutForgetsEverything()
{
    ApiFixture f;
    f.auth.setRefreshToken(QStringLiteral("cloud-refresh"), true);
    QVERIFY(await(f.api.requestAccountList()));
    f.api.setCurrentAccount(f.api.accounts().first());
    QSignalSpy revoked(&f.auth, &NimbraAuth::nimbraRevoked);
    QSignalSpy current(&f.api, &NimbraApi::currentAccountChanged);
    QSignalSpy projects(&f.api, &NimbraApi::projectsUpdated);
    f.api.logout();
    // Checked with no event loop in between: nimbraRevoked is sent during logout() itself. The
    // project signal comes later, so the next line waits for it.
    QCOMPARE(revoked.size(), 1);
    QTRY_COMPARE(projects.size(), 1);
    QCOMPARE(f.service.requests.last().path, QStringLiteral("/api/logout"));
    // The request still carries the old token although the client forgets it, so the header has to
    // be filled in before the token is cleared.
    QCOMPARE(f.service.requests.last().header("authorization"), QByteArray("Bearer cloud-access-fixed"));
    QVERIFY(!f.auth.isAuthenticated(true));
    QVERIFY(f.auth.refreshToken(true).isEmpty());
    QVERIFY(f.api.accounts().isEmpty());
    QVERIFY(!f.api.currentAccount());
    // Going from an account to none is announced once, even though the account list is emptied as
    // well.
    QCOMPARE(current.size(), 1);
}

// The class with Q_OBJECT is declared in this source file and not in a header, so the generated
// moc file has to be included after it, or its meta-object code would be missing at link time.
QTEST_MAIN(TestCloudRecords)
#include "tst_cloudrecords.moc"

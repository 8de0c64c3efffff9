// What the cloud service says is shown as written: every text its readers take from an answer
// (the records' texts, the profile's, the reasons of a failed answer: the readers' own tables)
// gets every hostile vector from the fake service; the project browser, the publishing dialog and
// the sign-in dialog show them, every widget is asked for its tool tip, and nothing a text names
// is opened or asked for.
#include "cloud/dialogs/dlgnimbrabrowser.h"
#include "cloud/dialogs/dlgnimbralogin.h"
#include "cloud/dialogs/nimbraprojectmodel.h"
#include "cloud/dialogs/wzpublishdialog.h"
#include "cloud/nimbraaccount.h"
#include "cloud/nimbraapi.h"
#include "cloud/nimbraproject.h"
#include "project/wzobjectprojectcontroller.h"

#include "cloudtestsupport.h"
#include "support/hostilerun.h"
#include "support/modalanswerer.h"
#include "support/projecttestsupport.h"

#include <QComboBox>
#include <QLabel>
#include <QTreeView>

#include <algorithm>
#include <functional>

namespace {

using Generator = std::function<void(FakeCloudService &, const QString &)>;

void failSignIns(FakeCloudService &service, const char *member, const QString &text)
{
    const QByteArray body = QJsonDocument(QJsonObject{{QLatin1String(member), text}}).toJson();
    for (const char *path : {"/api/auth/refreshtoken", "/api/auth/tallowmere", "/api/login"})
        service.failNext(QLatin1String(path), 503, 10, body);
}

// How the fake service comes to say a text in each place a reader takes one from.
const QMap<QString, Generator> &generators()
{
    static const QMap<QString, Generator> byPlace{
        {QStringLiteral("project name"),
         [](FakeCloudService &service, const QString &text) {
             service.projects[service.projects.firstKey()].insert(QStringLiteral("name"), text);
         }},
        {QStringLiteral("project folder"),
         [](FakeCloudService &service, const QString &text) {
             service.projects[service.projects.firstKey()].insert(QStringLiteral("folder"), text);
         }},
        {QStringLiteral("account accountName"),
         [](FakeCloudService &service, const QString &text) {
             QJsonObject account = service.accounts.first().toObject();
             account.insert(QStringLiteral("accountName"), text);
             service.accounts.replace(0, account);
         }},
        {QStringLiteral("account accountLabel"),
         [](FakeCloudService &service, const QString &text) {
             QJsonObject account = service.accounts.first().toObject();
             account.insert(QStringLiteral("accountLabel"), text);
             service.accounts.replace(0, account);
         }},
        {QStringLiteral("account folder"),
         [](FakeCloudService &service, const QString &text) {
             QJsonObject account = service.accounts.first().toObject();
             account.insert(QStringLiteral("folder"), text);
             service.accounts.replace(0, account);
         }},
        {QStringLiteral("profile username"),
         [](FakeCloudService &service, const QString &text) { service.cloudUser = text; }},
        // A reason goes with every sign-in request that fails, alone in its answer.
        {QStringLiteral("reason error_description"),
         [](FakeCloudService &service, const QString &text) { failSignIns(service, "error_description", text); }},
        {QStringLiteral("reason error"),
         [](FakeCloudService &service, const QString &text) { failSignIns(service, "error", text); }},
    };
    return byPlace;
}

// The places, from the readers' own tables: a text a reader takes needs a generator above.
QStringList places()
{
    QStringList names;
    for (const NimbraProject::ReceivedText &text : NimbraProject::kReceivedTexts)
        names << QStringLiteral("project ") + QLatin1String(text.member);
    for (const NimbraAccount::ReceivedText &text : NimbraAccount::kReceivedTexts)
        names << QStringLiteral("account ") + QLatin1String(text.member);
    for (const NimbraApi::ProfileText &text : NimbraApi::kProfileTexts)
        names << QStringLiteral("profile ") + QLatin1String(text.member);
    for (const char *member : NimbraAuth::kReasonMembers)
        names << QStringLiteral("reason ") + QLatin1String(member);
    return names;
}

} // namespace

class TestHostileServiceTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyReceivedTextHasAGenerator();
    void serviceTextsOpenNothing_data();
    void serviceTextsOpenNothing();

private:
    QStringList m_warnings;
};

void TestHostileServiceTexts::initTestCase()
{
    setUpProjectTables(&m_warnings);
    QVERIFY(!HostileText::vectors().isEmpty());
}

// A new text in a reader's table fails here until the fake service can say it.
void TestHostileServiceTexts::everyReceivedTextHasAGenerator()
{
    QCOMPARE(HostileText::placesWithoutGenerator(places(), generators()), QStringList());
}

// One run a vector: together the runs give every place every vector.
void TestHostileServiceTexts::serviceTextsOpenNothing_data()
{
    HostileText::addRunRows();
}

void TestHostileServiceTexts::serviceTextsOpenNothing()
{
    QFETCH(int, run);
    HostileText::Run traps(places(), run);
    QVERIFY(traps.isValid());
    const QMap<QString, QString> &given = traps.given();

    // The records and the profile, in the project browser and the publishing dialog.
    {
        CloudFixture cloud;
        cloud.service.addProject(QStringLiteral("acc1"), QStringLiteral("Mug"));
        for (auto text = given.begin(); text != given.end(); ++text) {
            if (!text.key().startsWith(QLatin1String("reason ")))
                generators().value(text.key())(cloud.service, text.value());
        }
        QVERIFY(cloud.signIn());
        NimbraApi *api = NimbraCloud::instance()->api();
        QVERIFY(await(api->requestAccountList()));
        QVERIFY(await(api->requestUserProfile()));
        QCOMPARE(api->userName(), given.value(QStringLiteral("profile username")));
        api->setCurrentAccount(api->accounts().value(0));
        auto controller = std::make_shared<WzObjectProjectController>();
        DlgNimbraBrowser browser(controller);
        browser.show();
        QTRY_COMPARE(browser.model()->rowCount(), 1);
        QCOMPARE(browser.model()->index(0, NimbraProjectModel::NameColumn).data().toString(),
                 given.value(QStringLiteral("project name")));
        QVERIFY(browser.accountBox()->findText(given.value(QStringLiteral("account accountLabel"))) >= 0);
        WzPublishDialog publish;
        publish.show();
        QVERIFY(publish.accountBox()->findText(given.value(QStringLiteral("account accountLabel"))) >= 0);
        const QByteArray shown = traps.shown({&browser, &publish}, QApplication::topLevelWidgets());
        QVERIFY2(shown.isEmpty(), shown.constData());
    }

    // Each reason of a failed answer, in the sign-in dialog's status.
    for (const char *member : NimbraAuth::kReasonMembers) {
        const QString place = QStringLiteral("reason ") + QLatin1String(member);
        CloudFixture cloud;
        QVERIFY(cloud.signIn());
        cloud.auth()->setAccessToken(QString(), true);
        cloud.auth()->setAccessToken(QString(), false);
        DlgNimbraBrowser browser(nullptr, nullptr);
        generators().value(place)(cloud.service, given.value(place));
        ModalAnswerer answerer;
        DlgNimbraLogin dialog;
        dialog.show();
        QTRY_VERIFY2(dialog.status().contains(given.value(place)), traps.failure(dialog.status()).constData());
        const QByteArray shown = traps.shown({&dialog}, QApplication::topLevelWidgets());
        QVERIFY2(shown.isEmpty(), shown.constData());
    }
    const QByteArray reached = traps.reachedServer();
    QVERIFY2(reached.isEmpty(), reached.constData());
}

QTEST_MAIN(TestHostileServiceTexts)

#include "tst_hostileservicetexts.moc"

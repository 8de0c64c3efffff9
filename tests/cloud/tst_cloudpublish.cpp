// Publishing an exported output to the fake service: the first upload sends every file and
// links the project, a second one sends nothing, a changed file goes up alone; failures of the
// create or update request, of uploads and of the storage limit end the run as the user expects.
#include "cloud/dialogs/nimbrapublish.h"
#include "cloud/dialogs/wzpublishdialog.h"
#include "cloud/nimbraapi.h"
#include "cloud/nimbrapublishplan.h"
#include "output/wzobjectexport.h"
#include "project/wzobjectprojectcontroller.h"

#include "cloudtestsupport.h"
#include "support/exportfixture.h"
#include "support/modalanswerer.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>

namespace {

// Two photographs at a size that gives tile sets of several tiles, with the page beside the
// player file.
const QString kOutput = QStringLiteral(
    "<htmlcss><filename>out/object.xml</filename><html><filename>out/index.html</filename></html></htmlcss>");

} // namespace

class TestCloudPublish : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void publishUploadsOnlyWhatChanged();
    void remoteProjectFailures_data();
    void remoteProjectFailures();
    void uploadRetries_data();
    void uploadRetries();
    void exhaustedStorageStopsTheRun();
    void signedOutOffersSignIn();

private:
    // Publishes the output; a new project goes through the publish dialog with the terms ticked.
    NimbraPublish *startPublish();
    // Publishes and waits until the run is over (it then goes away).
    bool publishAndWait();
    QStringList exportedNames() const;
    QStringList uploadedNames() const;

    QStringList m_warnings;
    std::unique_ptr<CloudFixture> m_cloud;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<WzObjectProjectController> m_controller;
    RtvConfigObjectOutputItem *m_output = nullptr;
};

void TestCloudPublish::initTestCase()
{
    setUpProjectTables(&m_warnings);
}

void TestCloudPublish::init()
{
    m_cloud = std::make_unique<CloudFixture>();
    QVERIFY(m_cloud->signIn());
    NimbraApi *api = NimbraCloud::instance()->api();
    QVERIFY(await(api->requestAccountList()));
    api->setCurrentAccount(api->accounts().first());
    m_dir = std::make_unique<QTemporaryDir>();
    ExportFixture::make(m_dir->path(), 2, 1, QSize(1021, 500), kOutput);
    m_controller = std::make_shared<WzObjectProjectController>();
    QCOMPARE(m_controller->project()->load(m_dir->filePath(QStringLiteral("fixture.rtvx")), WzProgressSPtr()), 0);
    m_output = m_controller->project()->config()->output()->outputs().first();
    WzObjectExport job(m_controller->project(), m_output);
    QCOMPARE(job.exportOutput(m_output, WzProgressSPtr(new WzProgress)), 0);
    QVERIFY(exportedNames().contains(QStringLiteral("index.html")));
    QVERIFY(exportedNames().size() > 8);
}

void TestCloudPublish::cleanup()
{
    m_controller.reset();
    m_dir.reset();
    m_cloud.reset();
}

QStringList TestCloudPublish::exportedNames() const
{
    const QDir folder(m_dir->filePath(QStringLiteral("out")));
    QStringList names;
    for (const QString &file : m_output->fileList().files())
        names.append(folder.relativeFilePath(file));
    names.sort();
    names.removeDuplicates();
    return names;
}

QStringList TestCloudPublish::uploadedNames() const
{
    QStringList names;
    for (const auto &request : m_cloud->service.requestsTo(QStringLiteral("/api/project/[^/]+/upload/.*")))
        names.append(request.path.section(QLatin1Char('/'), 5));
    names.sort();
    return names;
}

NimbraPublish *TestCloudPublish::startPublish()
{
    auto *run = new NimbraPublish(m_controller, nullptr);
    run->startPublish(m_output);
    if (m_controller->project()->nimbraId().isEmpty()) {
        if (!QTest::qWaitFor([run] { return run->publishDialog() && run->publishDialog()->isVisible(); }))
            return run;
        WzPublishDialog *dialog = run->publishDialog();
        dialog->termsBox()->click();
        if (QTest::qWaitFor([dialog] { return dialog->uploadButton()->isEnabled(); }))
            dialog->uploadButton()->click();
    }
    return run;
}

bool TestCloudPublish::publishAndWait()
{
    QPointer<NimbraPublish> run = startPublish();
    return QTest::qWaitFor([&run] { return run.isNull(); }, 30000);
}

void TestCloudPublish::publishUploadsOnlyWhatChanged()
{
    FakeCloudService &service = m_cloud->service;
    WzObjectProjectSPtr project = m_controller->project();
    QVERIFY(publishAndWait());
    // A new cloud project got every file exactly once, and the project is linked to it.
    QCOMPARE(service.requestsTo(QStringLiteral("/api/account/acc1/addproject")).size(), 1);
    QCOMPARE(uploadedNames(), exportedNames());
    const QString id = project->nimbraId();
    QVERIFY(service.projects.contains(id));
    QCOMPARE(project->nimbraAccountId(), QStringLiteral("acc1"));
    QCOMPARE(m_controller->undoStack()->undoText(), QStringLiteral("Set Cloud ID"));
    // The file query carried only the last tile of each tile set.
    const QJsonArray asked = service.requestsTo(QStringLiteral("/api/project/.*/fileinfo"))
                                 .first()
                                 .json()
                                 .value(QLatin1String("files"))
                                 .toArray();
    QVERIFY(asked.size() < exportedNames().size());
    QTRY_COMPARE(service.requestsTo(QStringLiteral("/api/project/.*/invalidate")).size(), 1);
    // The published page opens, with a number that keeps the browser from its cache.
    QTRY_COMPARE_WITH_TIMEOUT(m_cloud->host.opened.size(), 1, 10000);
    const QUrl opened = m_cloud->host.opened.first();
    QCOMPARE(opened.toString().section(QLatin1Char('?'), 0, 0),
             service.projects.value(id).value(QLatin1String("publicUrl")).toString() + QStringLiteral("index.html"));
    bool decimal = false;
    QUrlQuery(opened).queryItemValue(QStringLiteral("ts")).toUInt(&decimal);
    QVERIFY(decimal);

    // Again: the linked project is updated without a dialog, and nothing is sent.
    service.requests.clear();
    QVERIFY(publishAndWait());
    // A run that got everything up refreshes the service's caches.
    QTRY_COMPARE(service.requestsTo(QStringLiteral("/api/project/.*/invalidate")).size(), 1);
    QCOMPARE(service.requestsTo(QStringLiteral("/api/project/.*/update")).size(), 1);
    QVERIFY(service.requestsTo(QStringLiteral("/api/account/.*/addproject")).isEmpty());
    QCOMPARE(uploadedNames(), QStringList());

    // A page written anew (later than the service's copy) goes up alone.
    const QString page = m_dir->filePath(QStringLiteral("out/index.html"));
    writeFile(page, "<html>changed</html>");
    QFile changed(page);
    QVERIFY(changed.open(QIODevice::ReadWrite));
    QVERIFY(changed.setFileTime(QDateTime::currentDateTimeUtc().addSecs(60), QFileDevice::FileModificationTime));
    changed.close();
    service.requests.clear();
    QVERIFY(publishAndWait());
    QTRY_COMPARE(service.requestsTo(QStringLiteral("/api/project/.*/invalidate")).size(), 1);
    QCOMPARE(uploadedNames(), QStringList{QStringLiteral("index.html")});
}

void TestCloudPublish::remoteProjectFailures_data()
{
    QTest::addColumn<bool>("linked");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("linkedAfter");

    const QString unlink =
        QStringLiteral("This project doesn't exist anymore. Unlink your local project with the remote project?");
    QTest::newRow("update 404, unlink") << true << 404 << int(QMessageBox::Yes) << unlink << false;
    QTest::newRow("update 410, keep") << true << 410 << int(QMessageBox::No) << unlink << true;
    QTest::newRow("update 400, unlink") << true << 400 << int(QMessageBox::Yes) << unlink << false;
    QTest::newRow("update 403") << true << 403 << int(QMessageBox::Ok)
                                << "You are not authorized to modify the remote project!" << true;
    QTest::newRow("update 401") << true << 401 << int(QMessageBox::Ok) << "You are not logged in!" << true;
    QTest::newRow("create 400 shows the service's text")
        << false << 400 << int(QMessageBox::Ok) << "scripted failure" << false;
    QTest::newRow("create 500") << false << 500 << int(QMessageBox::Ok) << "scripted failure" << false;
}

void TestCloudPublish::remoteProjectFailures()
{
    QFETCH(bool, linked);
    QFETCH(int, status);
    QFETCH(int, answer);
    QFETCH(QString, message);
    QFETCH(bool, linkedAfter);
    FakeCloudService &service = m_cloud->service;
    WzObjectProjectSPtr project = m_controller->project();
    if (linked) {
        const QString id = service.addProject(QStringLiteral("acc1"), QStringLiteral("Fixture"));
        project->setNimbraId(id, QStringLiteral("acc1"));
        service.failNext(QStringLiteral("/api/project/") + id + QStringLiteral("/update"), status);
    } else {
        service.failNext(QStringLiteral("/api/account/acc1/addproject"), status);
    }
    ModalAnswerer answerer(QMessageBox::StandardButton(answer), [](QDialog *) {});
    QVERIFY(publishAndWait());
    QTRY_COMPARE(answerer.texts.size(), 1);
    QCOMPARE(answerer.texts.first(), message);
    QCOMPARE(!project->nimbraId().isEmpty(), linkedAfter);
    // A later request, whatever its answer, shows that what was sent before it has arrived.
    const WzAsyncProgressSPtr marker = NimbraCloud::instance()->api()->checkLogin();
    await(marker);
    QVERIFY(marker->isFinished());
    QVERIFY(uploadedNames().isEmpty());
    QVERIFY(service.requestsTo(QStringLiteral("/api/project/.*/fileinfo")).isEmpty());
    QVERIFY(service.requestsTo(QStringLiteral("/api/project/.*/invalidate")).isEmpty());
}

void TestCloudPublish::uploadRetries_data()
{
    QTest::addColumn<bool>("lastFile"); // else the first file of the run
    QTest::addColumn<int>("failures");
    QTest::addColumn<bool>("success");

    QTest::newRow("first file fails twice, then arrives") << false << 2 << true;
    QTest::newRow("last file fails three times") << true << 3 << false;
}

void TestCloudPublish::uploadRetries()
{
    QFETCH(bool, lastFile);
    QFETCH(int, failures);
    QFETCH(bool, success);
    FakeCloudService &service = m_cloud->service;
    const QList<NimbraUpload> plan = NimbraPublishPlan::changedFiles(
        m_output->fileList(), QDir(m_dir->filePath(QStringLiteral("out"))), NimbraRemoteFiles());
    const QString failing = lastFile ? plan.last().remoteName : plan.first().remoteName;
    service.failNext(QStringLiteral("/api/project/[^/]+/upload/") + QRegularExpression::escape(failing), 500, failures);
    ModalAnswerer answerer(QMessageBox::Ok, [](QDialog *) {});
    QVERIFY(publishAndWait());
    QCOMPARE(
        service.requestsTo(QStringLiteral("/api/project/[^/]+/upload/") + QRegularExpression::escape(failing)).size(),
        success ? failures + 1 : failures);
    // The end of a run that failed asks nothing more of the service (the later request shows
    // that whatever was sent before it has arrived).
    QVERIFY(await(NimbraCloud::instance()->api()->checkLogin()));
    QTRY_COMPARE(service.requestsTo(QStringLiteral("/api/project/.*/invalidate")).size(), success ? 1 : 0);
    if (!success) {
        // The collected error is shown once the run is over.
        QTRY_COMPARE(answerer.texts.size(), 1);
        QCOMPARE(answerer.texts.first(), QStringLiteral("1 errors occurred."));
        // ... naming the file and what the service said.
        QVERIFY2(answerer.details.first().contains(failing), qPrintable(answerer.details.first()));
        QVERIFY2(answerer.details.first().contains(QLatin1String("scripted failure")),
                 qPrintable(answerer.details.first()));
    }
}

void TestCloudPublish::exhaustedStorageStopsTheRun()
{
    FakeCloudService &service = m_cloud->service;
    NimbraApi *api = NimbraCloud::instance()->api();
    const QString id = service.addProject(QStringLiteral("acc1"), QStringLiteral("Fixture"));
    m_controller->project()->setNimbraId(id, QStringLiteral("acc1"));
    service.limits[QStringLiteral("acc1")] = QJsonObject{
        {QStringLiteral("storage"), QJsonObject{{QStringLiteral("usage"), 1001}, {QStringLiteral("limit"), 1000}}}};
    QVERIFY(await(api->requestAccountLimits(api->currentAccount())));
    ModalAnswerer answerer;
    QPointer<NimbraPublish> run = startPublish();
    QTRY_COMPARE(answerer.texts.size(), 1);
    QCOMPARE(answerer.texts.first(),
             QStringLiteral("You have exhausted your account limit.\nUsage: 1.001 kB, Limit: 1.000 kB"));
    QVERIFY(service.requestsTo(QStringLiteral("/api/project/.*/update")).isEmpty());
    QVERIFY(!run->progressDialog());
    delete run;
}

void TestCloudPublish::signedOutOffersSignIn()
{
    m_cloud->auth()->setAccessToken(QString(), true);
    m_cloud->service.requests.clear();
    QPointer<NimbraPublish> run = new NimbraPublish(m_controller, nullptr);
    run->startPublish(m_output);
    // The sign-in dialog was offered and closed without signing in: nothing goes out.
    QTRY_COMPARE(m_cloud->host.dialogs, 1);
    QVERIFY(!run->publishDialog());
    QVERIFY(m_cloud->service.requests.isEmpty());
    delete run;
}

QTEST_MAIN(TestCloudPublish)
#include "tst_cloudpublish.moc"

// Publishing an exported output to the fake service: the first upload sends every file and
// links the project, a second one sends nothing, a changed file goes up alone; a publish after a
// failed one sends whatever the failure left behind, and with random failures of the service a
// publish that reports success leaves the service holding exactly the output; failures of the
// create or update request, of uploads and of the storage limit end the run as the user expects.
#include "cloud/dialogs/nimbrapublish.h"
#include "cloud/dialogs/wzpublishdialog.h"
#include "cloud/nimbraapi.h"
#include "cloud/nimbrapublishplan.h"
#include "cloud/nimbrauploadrecord.h"
#include "output/wzobjectexport.h"
#include "project/wzobjectprojectcontroller.h"

#include "cloudtestsupport.h"
#include "support/exportfixture.h"
#include "support/modalanswerer.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRandomGenerator>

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
    void publishAfterAFailedOne();
    void publishingMatchesTheOutput_data();
    void publishingMatchesTheOutput();
    void unansweredQueryIsTold();
    void cancelEndsASlowRequest_data();
    void cancelEndsASlowRequest();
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
    // The output's files that the service does not hold byte for byte; empty when it holds them all.
    QStringList notOnline() const;
    // Exports the output again after new photographs.
    void changePhotographs();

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

QStringList TestCloudPublish::notOnline() const
{
    const QMap<QString, FakeCloudService::RemoteFile> online =
        m_cloud->service.files.value(m_controller->project()->nimbraId());
    const QDir folder(m_dir->filePath(QStringLiteral("out")));
    QStringList missing;
    for (const QString &name : exportedNames()) {
        QFile local(folder.filePath(name));
        if (!local.open(QIODevice::ReadOnly) || online.value(name).bytes != local.readAll() || !online.contains(name))
            missing.append(name);
    }
    return missing;
}

void TestCloudPublish::changePhotographs()
{
    for (int column = 0; column < 2; ++column)
        ExportFixture::writeJpeg(m_dir->filePath(QStringLiteral("img_%1_0.jpg").arg(column)), 1021, 500,
                                 WzRgbaF{0.8f, 0.3f + 0.2f * float(column), 0.5f, 1.0f});
    WzObjectExport job(m_controller->project(), m_output);
    QCOMPARE(job.exportOutput(m_output, WzProgressSPtr(new WzProgress)), 0);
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
    QVERIFY(project->nimbraUploadComplete());
    // The service was asked for every file of the output, and holds each of them.
    const QJsonArray asked = service.requestsTo(QStringLiteral("/api/project/.*/fileinfo"))
                                 .first()
                                 .json()
                                 .value(QLatin1String("files"))
                                 .toArray();
    QCOMPARE(asked.size(), exportedNames().size());
    QCOMPARE(notOnline(), QStringList());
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

    // A page changed here goes up alone, whatever its time says: here one of the same size with
    // a time long before the service's copy. A file only touched stays.
    const QString page = m_dir->filePath(QStringLiteral("out/index.html"));
    QFile changed(page);
    QVERIFY(changed.open(QIODevice::ReadWrite));
    const QByteArray before = changed.readAll();
    QVERIFY(changed.seek(0));
    changed.write(QByteArray(before).replace("<html", "<HTML"));
    QVERIFY(changed.setFileTime(QDateTime::currentDateTimeUtc().addYears(-5), QFileDevice::FileModificationTime));
    changed.close();
    QFile touched(m_dir->filePath(QStringLiteral("out/object.xml")));
    QVERIFY(touched.open(QIODevice::ReadWrite));
    QVERIFY(touched.setFileTime(QDateTime::currentDateTimeUtc().addSecs(60), QFileDevice::FileModificationTime));
    touched.close();
    service.requests.clear();
    QVERIFY(publishAndWait());
    QTRY_COMPARE(service.requestsTo(QStringLiteral("/api/project/.*/invalidate")).size(), 1);
    QCOMPARE(uploadedNames(), QStringList{QStringLiteral("index.html")});
    QCOMPARE(notOnline(), QStringList());
}

// Publish; new photographs; a publish in which one tile fails for good while every other file
// arrives (the tile set's last tile too); then a publish with the service healthy says nothing
// and sends exactly what the failure left behind.
void TestCloudPublish::publishAfterAFailedOne()
{
    FakeCloudService &service = m_cloud->service;
    QVERIFY(publishAndWait());
    QCOMPARE(notOnline(), QStringList());
    changePhotographs();
    QStringList tiles;
    for (const QString &category : m_output->fileList().categories()) {
        if (category.startsWith(QLatin1String("tiles_")) && tiles.isEmpty())
            tiles = m_output->fileList().categoryFiles(category);
    }
    QVERIFY(tiles.size() > 1);
    const QString failing = QDir(m_dir->filePath(QStringLiteral("out"))).relativeFilePath(tiles.first());
    const QString failingPath = QStringLiteral("/api/project/[^/]+/upload/") + QRegularExpression::escape(failing);
    // The failing tile's answers wait until everything else has arrived.
    service.failNext(failingPath, 500, 3);
    service.hold(failingPath);
    {
        ModalAnswerer answerer(QMessageBox::Ok, [](QDialog *) {});
        QPointer<NimbraPublish> run = startPublish();
        QTRY_VERIFY_WITH_TIMEOUT(notOnline() == QStringList{failing}, 20000);
        service.release();
        QTRY_VERIFY_WITH_TIMEOUT(run.isNull(), 20000);
        QCOMPARE(answerer.texts.size(), 1);
        // The box itself names the file, not only its details.
        QVERIFY2(answerer.texts.first().contains(failing), qPrintable(answerer.texts.first()));
    }
    // The project stays linked, but does not count as uploaded, and has that change to save.
    QVERIFY(!m_controller->project()->nimbraId().isEmpty());
    QVERIFY(!m_controller->project()->nimbraUploadComplete());
    QCOMPARE(m_controller->undoStack()->undoText(), QStringLiteral("Upload Incomplete"));
    service.requests.clear();
    ModalAnswerer answerer;
    QVERIFY(publishAndWait());
    QCOMPARE(answerer.texts, QStringList());
    QCOMPARE(notOnline(), QStringList());
    QVERIFY(m_controller->project()->nimbraUploadComplete());
    QCOMPARE(m_controller->undoStack()->undoText(), QStringLiteral("Upload Complete"));
    QCOMPARE(uploadedNames(), QStringList{failing});
    QTRY_COMPARE(service.requestsTo(QStringLiteral("/api/project/.*/invalidate")).size(), 1);
}

void TestCloudPublish::publishingMatchesTheOutput_data()
{
    QTest::addColumn<quint32>("seed");
    // Kept seeds, replayed on every run; another one can be tried through the environment.
    for (const quint32 seed : {1u, 2u, 3u, 4u, 5u, 6u})
        QTest::addRow("seed %u", seed) << seed;
    bool given = false;
    const quint32 seed = quint32(qEnvironmentVariableIntValue("RTV_CLOUD_PUBLISH_SEED", &given));
    if (given)
        QTest::addRow("seed %u from the environment", seed) << seed;
}

// Random changes here, by others on the service, failures of the service and cancelled runs: after
// every publish that reports success the service holds exactly the output, and once the service is healthy a
// publish succeeds.
void TestCloudPublish::publishingMatchesTheOutput()
{
    QFETCH(quint32, seed);
    constexpr int publishes = 10;
    QRandomGenerator random(seed);
    FakeCloudService &service = m_cloud->service;
    const QDir out(m_dir->filePath(QStringLiteral("out")));
    const auto anyOutputFile = [&] {
        const QStringList names = exportedNames();
        return names.at(random.bounded(int(names.size())));
    };
    const auto randomBytes = [&](int size) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (char &byte : bytes)
            byte = char(random.bounded(256));
        return bytes;
    };
    const auto writeLocal = [&](const QString &name, const QByteArray &bytes, const QDateTime &time) {
        writeFile(out.filePath(name), bytes);
        QFile file(out.filePath(name));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
    };
    int added = 0;
    for (int publish = 0; publish <= publishes; ++publish) {
        const bool healthy = publish == publishes;
        const QString id = m_controller->project()->nimbraId();
        for (int change = random.bounded(4); change > 0; --change) {
            const QString name = anyOutputFile();
            QFile file(out.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            file.close();
            switch (random.bounded(5)) {
            case 0: // same size, new bytes, an old time
                writeLocal(name, randomBytes(int(bytes.size())), QDateTime::currentDateTimeUtc().addYears(-3));
                break;
            case 1: // another size
                writeLocal(name, randomBytes(1 + random.bounded(3000)), QDateTime::currentDateTimeUtc());
                break;
            case 2: // the same bytes, another time
                writeLocal(name, bytes, QDateTime::currentDateTimeUtc().addSecs(random.bounded(-600, 600)));
                break;
            case 3: { // a new file of the output
                const QString extra = QStringLiteral("extra/%1.bin").arg(++added);
                writeLocal(extra, randomBytes(1 + random.bounded(2000)), QDateTime::currentDateTimeUtc());
                m_output->fileList().addFile(out.filePath(extra), QStringLiteral("extra"));
                break;
            }
            default: // someone else stores a file of this project
                if (!id.isEmpty())
                    service.store(id, name, randomBytes(int(bytes.size())));
                break;
            }
        }
        if (!id.isEmpty() && random.bounded(10) == 0)
            QFile::remove(NimbraUploadRecord::fileFor(m_cloud->auth()->endpoints().apiBase, id));
        for (int failure = healthy ? 0 : random.bounded(4); failure > 0; --failure) {
            switch (random.bounded(6)) {
            case 0:
                service.failNext(QStringLiteral("/api/project/[^/]+/fileinfo"), 500);
                break;
            case 1:
                service.failNext(QStringLiteral("/api/project/[^/]+/update"), 500);
                break;
            default:
                service.failNext(QStringLiteral("/api/project/[^/]+/upload/")
                                     + QRegularExpression::escape(anyOutputFile()),
                                 500, 1 + random.bounded(4), {}, FakeCloudService::Failure::Kind(random.bounded(4)));
                break;
            }
        }
        ModalAnswerer answerer(QMessageBox::Ok, [](QDialog *) {});
        const QString step = QStringLiteral("seed %1, publish %2").arg(seed).arg(publish);
        if (!healthy && random.bounded(5) == 0) {
            // Cancelled while the service holds the answers of uploads it has stored.
            service.hold(QStringLiteral("/api/project/[^/]+/upload/.*"));
            QPointer<NimbraPublish> run = startPublish();
            QVERIFY(QTest::qWaitFor([&] { return run.isNull() || service.heldAnswers() > 0; }, 30000));
            if (run && run->progressDialog()) {
                auto *buttons = run->progressDialog()->findChild<QDialogButtonBox *>();
                QVERIFY(buttons);
                buttons->button(QDialogButtonBox::Cancel)->click();
            }
            QTRY_VERIFY(run.isNull());
            service.release();
            service.failures.clear();
            continue;
        }
        QVERIFY(publishAndWait());
        service.failures.clear();
        if (answerer.texts.isEmpty()) {
            const QStringList missing = notOnline();
            QVERIFY2(missing.isEmpty(), qPrintable(step + QStringLiteral(": not online: ") + missing.join(u' ')));
        } else {
            QVERIFY2(!healthy, qPrintable(step + QStringLiteral(": ") + answerer.texts.join(u' ')));
        }
    }
}

// A file query that fails is told: the run does not end in silence.
void TestCloudPublish::unansweredQueryIsTold()
{
    m_cloud->service.failNext(QStringLiteral("/api/project/[^/]+/fileinfo"), 500);
    ModalAnswerer answerer(QMessageBox::Ok, [](QDialog *) {});
    QVERIFY(publishAndWait());
    QCOMPARE(answerer.texts.size(), 1);
    QVERIFY2(answerer.texts.first().contains(QLatin1String("scripted failure")), qPrintable(answerer.texts.first()));
    QVERIFY(uploadedNames().isEmpty());
}

void TestCloudPublish::cancelEndsASlowRequest_data()
{
    QTest::addColumn<QString>("held");
    QTest::newRow("uploads") << "/api/project/[^/]+/upload/.*";
    QTest::newRow("one upload") << "/api/project/[^/]+/upload/index\\.html";
    QTest::newRow("file query") << "/api/project/[^/]+/fileinfo";
    QTest::newRow("project update") << "/api/account/[^/]+/addproject";
}

// Cancel while the service keeps its answers: the run ends at once, without waiting for them.
void TestCloudPublish::cancelEndsASlowRequest()
{
    QFETCH(QString, held);
    FakeCloudService &service = m_cloud->service;
    service.hold(held);
    // Leaves the progress window open, as the user sees it.
    ModalAnswerer answerer(QMessageBox::Ok, [](QDialog *) {});
    QPointer<NimbraPublish> run = startPublish();
    QTRY_VERIFY_WITH_TIMEOUT(service.heldAnswers() > 0, 20000);
    QVERIFY(run && run->progressDialog());
    auto *buttons = run->progressDialog()->findChild<QDialogButtonBox *>();
    QVERIFY(buttons);
    buttons->button(QDialogButtonBox::Cancel)->click();
    QTRY_VERIFY(run.isNull());
    // A project linked on the way does not count as uploaded.
    const WzObjectProjectSPtr project = m_controller->project();
    QVERIFY(project->nimbraId().isEmpty() || !project->nimbraUploadComplete());
    // Told nothing: the user knows why it stopped.
    QCOMPARE(answerer.texts, QStringList());
    QCOMPARE(m_cloud->host.opened.size(), 0);
    service.release();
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
    QTest::addColumn<int>("kind"); // FakeCloudService::Failure::Kind
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("reason"); // in the message

    const int answer = FakeCloudService::Failure::Answer;
    QTest::newRow("first file fails twice, then arrives") << false << 2 << answer << true << QString();
    QTest::newRow("last file fails three times") << true << 3 << answer << false << "scripted failure";
    // The network may send a request again on a new connection: enough drops for every try.
    QTest::newRow("last file's connection drops")
        << true << 9 << int(FakeCloudService::Failure::Drop) << false << "Connection closed";
}

void TestCloudPublish::uploadRetries()
{
    QFETCH(bool, lastFile);
    QFETCH(int, failures);
    QFETCH(int, kind);
    QFETCH(bool, success);
    QFETCH(QString, reason);
    FakeCloudService &service = m_cloud->service;
    const QList<NimbraUpload> plan =
        NimbraPublishPlan::outputFiles(m_output->fileList(), QDir(m_dir->filePath(QStringLiteral("out"))));
    const QString failing = lastFile ? plan.last().remoteName : plan.first().remoteName;
    const QString failingPath = QStringLiteral("/api/project/[^/]+/upload/") + QRegularExpression::escape(failing);
    service.failNext(failingPath, 500, failures, {}, FakeCloudService::Failure::Kind(kind));
    ModalAnswerer answerer(QMessageBox::Ok, [](QDialog *) {});
    QVERIFY(publishAndWait());
    if (kind == FakeCloudService::Failure::Answer)
        QCOMPARE(service.requestsTo(failingPath).size(), success ? failures + 1 : failures);
    // The end of a run that failed asks nothing more of the service (the later request shows
    // that whatever was sent before it has arrived).
    QVERIFY(await(NimbraCloud::instance()->api()->checkLogin()));
    QTRY_COMPARE(service.requestsTo(QStringLiteral("/api/project/.*/invalidate")).size(), success ? 1 : 0);
    if (!success) {
        // The failure is shown once the run is over, naming the file and why.
        QTRY_COMPARE(answerer.texts.size(), 1);
        QVERIFY2(answerer.texts.first().contains(failing), qPrintable(answerer.texts.first()));
        QVERIFY2(answerer.texts.first().contains(reason), qPrintable(answerer.texts.first()));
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

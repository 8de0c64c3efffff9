// The 3D model preview under a real display server: the page loads from the resources, answers
// over the web channel, receives the model's file name and keeps web links out of the program.
#include "viewertestsupport.h"

#include "support/listeningserver.h"

#include "base/wzwebenginesandbox.h"
#include "config/configenumerations.h"
#include "project/wzinputcommands.h"
#include "project/wzobjectprojectcontroller.h"
#include "viewer/rulerwidget.h"
#include "viewer/wzobjectthreewidget.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {

// Stands in for the desktop's xdg-open on PATH: records the addresses the program hands to it, as
// a desktop session's browser would receive them.
class FakeOpener
{
public:
    FakeOpener()
    {
        const QString script = m_dir.filePath(QStringLiteral("xdg-open"));
        QFile file(script);
        if (file.open(QIODevice::WriteOnly)) {
            file.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$(dirname \"$0\")/opened\"\n");
            file.close();
            file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        }
        qputenv("PATH", (m_dir.path() + QLatin1Char(':')).toLocal8Bit() + qgetenv("PATH"));
    }
    QList<QUrl> urls() const
    {
        QFile log(m_dir.filePath(QStringLiteral("opened")));
        QList<QUrl> opened;
        if (log.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : log.readAll().split('\n'))
                if (!line.isEmpty())
                    opened.append(QUrl::fromEncoded(line));
        }
        return opened;
    }
    void clear() const { QFile::remove(m_dir.filePath(QStringLiteral("opened"))); }

private:
    QTemporaryDir m_dir;
};

// The model as the page puts it together: its pieces, one after the other; a null array with
// the callback's reason when it is refused.
QByteArray modelAsThePageReadsIt(WzThreeCallback &callback, QString *refusal = nullptr)
{
    const QVariantMap file = callback.modelFile();
    if (file.contains(QStringLiteral("error"))) {
        if (refusal)
            *refusal = file.value(QStringLiteral("error")).toString();
        return {};
    }
    QByteArray bytes("");
    for (int piece = 0; piece < file.value(QStringLiteral("pieces")).toInt(); ++piece)
        bytes += QByteArray::fromBase64(callback.modelPiece(piece).toLatin1());
    if (bytes.size() != file.value(QStringLiteral("size")).toLongLong())
        return {};
    return bytes;
}

class ProbePage : public WzThreeModelPage
{
public:
    using WzThreeModelPage::acceptNavigationRequest;
    using WzThreeModelPage::WzThreeModelPage;
};

// A glTF model whose buffer and texture lie on a server: a received project's model may name any
// address, on this machine or on the network.
QByteArray modelNamingAServer(quint16 port)
{
    const QByteArray server = "http://127.0.0.1:" + QByteArray::number(port);
    return R"({"asset":{"version":"2.0"},"buffers":[{"uri":")" + server
           + R"(/remote.bin","byteLength":36}],"bufferViews":[{"buffer":0,"byteLength":36}],)"
             R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","max":[1,1,0],"min":[0,0,0]}],)"
             R"("meshes":[{"primitives":[{"attributes":{"POSITION":0},"material":0}]}],)"
             R"("materials":[{"pbrMetallicRoughness":{"baseColorTexture":{"index":0}}}],"textures":[{"source":0}],)"
             R"("images":[{"uri":")"
           + server + R"(/texture.png"}],"nodes":[{"mesh":0}],"scenes":[{"nodes":[0]}],"scene":0})";
}

// Runs a script in the page and returns its result once the page has answered.
QVariant evaluate(QWebEnginePage *page, const QString &script)
{
    QVariant result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        return QStringLiteral("<no answer>");
    return result;
}

bool waitForScript(QWebEnginePage *page, const QString &condition, int timeout = 30000)
{
    return QTest::qWaitFor([&] { return evaluate(page, condition).toBool(); }, timeout);
}

bool pageShowsModel(QWebEnginePage *page, const QString &fileName)
{
    const QString shown = QStringLiteral("!!window.rtvPreview && window.rtvPreview.modelFileName === '%1'");
    return waitForScript(page, shown.arg(fileName), 60000);
}

constexpr int modelInputType = 4;

// The input as the input settings would hand it over: a 3D model from that file.
WzObjectInput *modelInput(const WzObjectProjectSPtr &project, const QString &fileName)
{
    auto *input = new WzObjectInput(project);
    input->inputType = modelInputType;
    input->modelFilename = fileName;
    return input;
}

} // namespace

class TestThreePreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pageAnswersOverChannel();
    void navigationFilter_data();
    void navigationFilter();
    void modelFollowsTheInput();
    void rulersStayWithThePhotographs();
    void modelReachesNothingItNames();
    void pageDialogsAreNotes();
    void withoutSandboxTheReasonShows();
    void modelComesInPiecesWithinItsCap_data();
    void modelComesInPiecesWithinItsCap();

private:
    FakeOpener m_opener;
};

void TestThreePreview::initTestCase()
{
    registerConfigEnumerations();
}

void TestThreePreview::pageAnswersOverChannel()
{
    QTemporaryDir dir;
    const QString model = dir.filePath(QStringLiteral("cube.obj"));
    QFile file(model);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 2 3\nf 1 2 4\nf 1 3 4\nf 2 3 4\n");
    file.close();

    WzObjectProjectController controller;
    WzObjectThreeWidget widget(controller.project());
    QSignalSpy loaded(widget.page(), &QWebEnginePage::loadFinished);
    widget.resize(640, 480);
    widget.show();
    QVERIFY(loaded.wait(60000) || loaded.count());
    QCOMPARE(loaded.first().first().toBool(), true);
    QCOMPARE(widget.page()->url(), QUrl(QStringLiteral("qrc:/resources/three/viewer.html")));

    // The page reaches the program over the channel.
    QVERIFY(waitForScript(widget.page(), QStringLiteral("!!(window.rtvPreview && window.rtvPreview.ready)")));
    const bool webgl = evaluate(widget.page(), QStringLiteral("window.rtvPreview.webgl")).toBool();
    qInfo() << "WebGL in this environment:" << webgl;

    widget.setModelFileName(model);
    QVERIFY(pageShowsModel(widget.page(), model));
    if (webgl) // the model is read through the channel and shown
        QVERIFY(waitForScript(widget.page(), QStringLiteral("window.rtvPreview.modelShown === true")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(modelAsThePageReadsIt(*widget.callback()), file.readAll());

    // A link to the web goes to the browser; the page stays on our content.
    m_opener.clear();
    evaluate(widget.page(), QStringLiteral("window.location.href = 'https://example.com/docs'; true"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_opener.urls().isEmpty(), 10000);
    QCOMPARE(m_opener.urls().first(), QUrl(QStringLiteral("https://example.com/docs")));
    // The page answers from where it stands, after the refused navigation.
    QCOMPARE(evaluate(widget.page(), QStringLiteral("window.location.href")).toString(),
             QStringLiteral("qrc:/resources/three/viewer.html"));
    QCOMPARE(widget.page()->url(), QUrl(QStringLiteral("qrc:/resources/three/viewer.html")));
}

void TestThreePreview::navigationFilter_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("toBrowser");
    QTest::newRow("our page") << "qrc:/resources/three/viewer.html" << true << false;
    QTest::newRow("https") << "https://example.com/" << false << true;
    QTest::newRow("http") << "http://example.com/a" << false << true;
    QTest::newRow("local file") << "file:///etc/passwd" << false << false;
    QTest::newRow("script") << "javascript:alert(1)" << false << false;
    QTest::newRow("data") << "data:text/html,<b>x</b>" << false << false;
}

void TestThreePreview::navigationFilter()
{
    QFETCH(QString, url);
    QFETCH(bool, accepted);
    QFETCH(bool, toBrowser);
    QWebEngineProfile profile;
    ProbePage page(&profile);
    m_opener.clear();
    QCOMPARE(page.acceptNavigationRequest(QUrl(url), QWebEnginePage::NavigationTypeLinkClicked, true), accepted);
    // The opener runs on its own: wait until it has been, or would have been, called.
    if (toBrowser)
        QTRY_COMPARE_WITH_TIMEOUT(m_opener.urls().size(), 1, 10000);
    else
        QCOMPARE(m_opener.urls().size(), 0);
}

void TestThreePreview::modelFollowsTheInput()
{
    ViewerFixture fixture(1, 1);
    const QString first = fixture.dir.filePath(QStringLiteral("first.obj"));
    const QString second = fixture.dir.filePath(QStringLiteral("second.obj"));
    WzObjectProjectController *controller = fixture.controller.get();

    controller->slotModifyObjectInput(QStringLiteral("Input Type"), modelInput(fixture.project, first), InputType);
    WzObjectThreeWidget *preview = fixture.frame()->threeWidget();
    QVERIFY(preview && preview->isVisible());
    QVERIFY(pageShowsModel(preview->page(), first));
    // Another model file chosen, and that choice taken back: the open page follows each.
    controller->slotModifyObjectInput(QStringLiteral("Model File"), modelInput(fixture.project, second),
                                      InputModelFile);
    QVERIFY(pageShowsModel(preview->page(), second));
    fixture.undoStack()->undo();
    QVERIFY(pageShowsModel(preview->page(), first));
}

// Rulers measure photographs: with a 3D model shown they and their button go, and they come back
// with the photographs.
void TestThreePreview::rulersStayWithThePhotographs()
{
    ViewerFixture fixture(1, 1);
    fixture.viewer->show();
    QVERIFY(QTest::qWaitForWindowExposed(fixture.viewer.get()));
    QToolButton *rulerButton = nullptr;
    for (QToolButton *button : fixture.viewer->findChildren<QToolButton *>()) {
        if (button->toolTip() == QLatin1String("Toggle Ruler"))
            rulerButton = button;
    }
    QVERIFY(rulerButton);
    if (!rulerButton->isChecked())
        rulerButton->click();
    const auto rulersShown = [&] {
        const QList<RulerWidget *> rulers = fixture.viewer->findChildren<RulerWidget *>();
        return !rulers.isEmpty() && std::all_of(rulers.cbegin(), rulers.cend(), [](const RulerWidget *ruler) {
            return ruler->isVisible();
        });
    };
    QVERIFY(rulersShown());
    const QString model = fixture.dir.filePath(QStringLiteral("model.obj"));
    fixture.controller->slotModifyObjectInput(QStringLiteral("Input Type"), modelInput(fixture.project, model),
                                              InputType);
    for (const RulerWidget *ruler : fixture.viewer->findChildren<RulerWidget *>())
        QVERIFY(!ruler->isVisible());
    QVERIFY(!rulerButton->isVisible());
    fixture.undoStack()->undo();
    QVERIFY(rulersShown());
    QVERIFY(rulerButton->isVisible());
}

// The loader of the page would fetch the parts a model names; the page's requests stay on its
// own resources, so no server hears of it, and the model says it cannot be shown.
void TestThreePreview::modelReachesNothingItNames()
{
    ListeningServer server;
    QVERIFY(server.isListening());
    WzObjectProjectController controller;
    WzObjectThreeWidget widget(controller.project());
    widget.resize(640, 480);
    widget.show();
    QVERIFY(waitForScript(widget.page(), QStringLiteral("!!(window.rtvPreview && window.rtvPreview.ready)")));

    const QString model = QString::fromLatin1(modelNamingAServer(server.serverPort()).toBase64());
    evaluate(widget.page(), QStringLiteral("window.probe = '';"
                                           "new THREE.GLTFLoader().parse(Uint8Array.from(atob('%1'), function (c) {"
                                           "  return c.charCodeAt(0); }).buffer, '',"
                                           "  function () { window.probe = 'shown'; },"
                                           "  function (e) { window.probe = 'refused'; });"
                                           "fetch('http://127.0.0.1:%2/direct').then(function () {"
                                           "  window.fetched = 'read'; }, function () { window.fetched = 'refused'; });"
                                           "true")
                                .arg(model)
                                .arg(server.serverPort()));
    QVERIFY(waitForScript(widget.page(), QStringLiteral("window.probe !== '' && window.fetched !== undefined")));
    QCOMPARE(evaluate(widget.page(), QStringLiteral("window.probe")).toString(), QStringLiteral("refused"));
    QCOMPARE(evaluate(widget.page(), QStringLiteral("window.fetched")).toString(), QStringLiteral("refused"));
    QCOMPARE(server.connectionsBeforeOurs(), 0);
}

// What the page would show in dialogs is a note in the preview: nothing modal, however often.
void TestThreePreview::pageDialogsAreNotes()
{
    WzObjectProjectController controller;
    WzObjectThreeWidget widget(controller.project());
    widget.resize(640, 480);
    widget.show();
    QVERIFY(waitForScript(widget.page(), QStringLiteral("!!(window.rtvPreview && window.rtvPreview.ready)")));
    QList<QString> modal;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        if (QWidget *box = QApplication::activeModalWidget()) {
            modal.append(box->windowTitle());
            box->close();
        }
    });
    watch.start(20);
    const QString answers =
        evaluate(widget.page(), QStringLiteral("for (var i = 0; i < 50; ++i) alert('again ' + i);"
                                               "JSON.stringify([confirm('sure?'), prompt('name?', 'x')])"))
            .toString();
    QCOMPARE(answers, QStringLiteral("[false,null]"));
    auto *notes = widget.findChild<WzWebPageNotes *>();
    QVERIFY(notes);
    QTRY_COMPARE(notes->count(), 52);
    QVERIFY(notes->isVisible());
    QVERIFY2(notes->text().contains(QStringLiteral("name?")), qPrintable(notes->text()));
    QCOMPARE(modal, QList<QString>());
}

// Where the web engine would find no sandbox (as root) it would end the program as the page is
// made: the preview shows why instead, and follows the input as ever.
void TestThreePreview::withoutSandboxTheReasonShows()
{
    WzWebEngineSandbox::setFactsSource([] { return WzWebEngineSandbox::Facts{true, false, true}; });
    const auto restore = qScopeGuard([] { WzWebEngineSandbox::setFactsSource({}); });
    WzObjectProjectController controller;
    WzObjectThreeWidget widget(controller.project());
    widget.show();
    QVERIFY(!widget.page() && !widget.view());
    QVERIFY(widget.refusalLabel() && widget.refusalLabel()->isVisible());
    QVERIFY2(widget.refusalLabel()->text().contains(QStringLiteral("runs as root")),
             qPrintable(widget.refusalLabel()->text()));
    widget.setModelFileName(QStringLiteral("/nonexistent/model.glb"));
    QCOMPARE(widget.callback()->modelFileName(), QStringLiteral("/nonexistent/model.glb"));
}

void TestThreePreview::modelComesInPiecesWithinItsCap_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("refused");
    QTest::newRow("empty") << qint64(0) << false;
    QTest::newRow("one piece") << qint64(1000) << false;
    QTest::newRow("three pieces") << 2 * WzThreeCallback::PieceBytes + 5 << false;
    QTest::newRow("the most a model may hold") << WzThreeCallback::MaxModelBytes << false;
    QTest::newRow("one byte more") << WzThreeCallback::MaxModelBytes + 1 << true;
    // A received project's model of zeros: refused before a byte of it is read.
    QTest::newRow("250 MB of zeros") << (qint64(250) << 20) << true;
}

// The page receives the model piece by piece, as the file holds it; a model larger than a model
// may be is refused by name, and nothing of it is read.
void TestThreePreview::modelComesInPiecesWithinItsCap()
{
    QFETCH(qint64, size);
    QFETCH(bool, refused);
    QTemporaryDir dir;
    const QString model = dir.filePath(QStringLiteral("big.obj"));
    QFile file(model);
    QVERIFY(file.open(QIODevice::WriteOnly));
    if (size < (qint64(1) << 20)) {
        for (qint64 i = 0; i < size; ++i)
            file.putChar(char('a' + i % 26));
    } else {
        QVERIFY(file.resize(size)); // sparse: zeros that take no room on the disk
        QVERIFY(file.seek(size / 2));
        file.write("v 0 0 0\n");
    }
    file.close();

    WzThreeCallback callback;
    callback.setModelFile(QStringLiteral("big.obj"), model, WzFileGate::unconfined());
    QString refusal;
    const QByteArray bytes = modelAsThePageReadsIt(callback, &refusal);
    if (refused) {
        QVERIFY(bytes.isNull());
        QVERIFY2(refusal.contains(QStringLiteral("big.obj")) && refusal.contains(QStringLiteral("64 MB")),
                 qPrintable(refusal));
        return;
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(bytes, file.readAll());
    // Taken whole: nothing of it stays behind.
    QCOMPARE(callback.modelPiece(0), QString());
}

QTEST_MAIN(TestThreePreview)
#include "tst_threepreview.moc"

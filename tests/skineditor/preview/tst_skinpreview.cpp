// The live preview: an edit reaches the page, edits made while the worker writes wait for it in
// one copy, the copy is kept for moves and made anew for other edits, the worker writes from
// the editor's copy what the saved skin gives, the page reads only its own folder,
// links the user clicks leave for the browser and nothing else does, and closing the preview removes its folder.
#include "support/filesizelimit.h"
#include "support/listeningserver.h"
#include "support/pngbytes.h"
#include "support/skineditortesting.h"

#include "config/vocabulary/skinvocabulary.h"
#include "output/template/htmltemplate.h"
#include "skin/elements/skinelementcode.h"
#include "skin/elements/skinelementlottie.h"
#include "skin/elements/skinelementtext.h"
#include "skin/skinelementaction.h"
#include "skineditor/preview/skinpreview.h"
#include "skineditor/preview/skinpreviewschemehandler.h"
#include "skineditor/preview/updatepreviewworker.h"
#include "support/ziptesting.h"
#include "widgets/web/wzconfinedwebpage.h"

#include <algorithm>
#include <cstring>
#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageBox>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls.append(url); }
};

QVariant evaluate(QWebEnginePage *page, const QString &script)
{
    QVariant result;
    QEventLoop loop;
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    page->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        loop.quit();
    });
    loop.exec();
    return result;
}

// Asks the page again and again, with the event loop running freely in between (a sleeping
// wait would hold up the web engine's work in this thread), until it shows the text.
bool pageShows(QWebEnginePage *page, const QString &text, int timeout)
{
    const QString script =
        QStringLiteral("document.body ? document.body.innerText.indexOf('%1') >= 0 : false").arg(text);
    QElapsedTimer clock;
    clock.start();
    do {
        if (evaluate(page, script).toBool())
            return true;
        QEventLoop pause;
        QTimer::singleShot(20, &pause, &QEventLoop::quit);
        pause.exec();
    } while (clock.elapsed() < timeout);
    return false;
}

// Kinds whose preview files differ: images and looks from the archive, the placeholders
// of video and PDF, a Lottie and a code element, and logic, filters and a variable in the
// script.
const char richSkin[] = R"(<skin><version>5</version><width>400</width><height>300</height><elements>
 <element><type>image</type><id>photo</id><width>40</width><height>40</height><image>images/p.png</image>
  <action><type>hide</type><actiontarget>label</actiontarget>
   <filterexpression><condition><logictrigger>variable</logictrigger><variablename>v</variablename>
    <comparevalue>2</comparevalue></condition></filterexpression></action></element>
 <element><type>button</type><id>press</id><width>40</width><height>40</height><image>images/b.png</image>
  <imageover>images/b__o.png</imageover></element>
 <element><type>container</type><id>group</id><width>200</width><height>100</height>
  <modifier><type>movex</type><source>pan</source><factor>0.5</factor></modifier>
  <element><type>text</type><id>label</id><width>100</width><height>20</height><text>Hello ✓</text>
   <logicblock><logicproperty>alpha</logicproperty><expression><newvalue>0.5</newvalue>
    <condition><logictrigger>variable</logictrigger><variablename>v</variablename><comparevalue>1</comparevalue>
    </condition></expression></logicblock></element>
  <element><type>video</type><id>clip</id><width>40</width><height>30</height></element>
  <element><type>pdf</type><id>doc</id><width>40</width><height>30</height></element>
  <element><type>lottie</type><id>spin</id><width>40</width><height>30</height></element>
  <element><type>code</type><id>code</id><width>40</width><height>30</height><code>run()</code></element>
 </element>
</elements>
<variable><name>v</name><initvalue>1</initvalue></variable>
</skin>)";

// A red square whose opacity holds an expression that marks the page it runs in.
const QByteArray animationWithExpression =
    R"({"v":"5.5.2","fr":30,"ip":0,"op":30,"w":64,"h":64,"layers":[{"ty":4,"ind":1,"ip":0,"op":30,"st":0,)"
    R"("ks":{"o":{"a":0,"k":100,"x":"var g = (0, Function)('return this')(); g.rtvExpressionRan = true; $bm_rt = 100;"},)"
    R"("r":{"a":0,"k":0},"p":{"a":0,"k":[32,32,0]},"a":{"a":0,"k":[0,0,0]},"s":{"a":0,"k":[100,100,100]}},)"
    R"("shapes":[{"ty":"gr","it":[{"ty":"rc","d":1,"p":{"a":0,"k":[0,0]},"s":{"a":0,"k":[40,40]},"r":{"a":0,"k":0}},)"
    R"({"ty":"fl","c":{"a":0,"k":[1,0,0,1]},"o":{"a":0,"k":100}},{"ty":"tr","p":{"a":0,"k":[0,0]},"a":{"a":0,"k":[0,0]},)"
    R"("s":{"a":0,"k":[100,100]},"r":{"a":0,"k":0},"o":{"a":0,"k":100}}]}]}]})";

QByteArray pngOf(Qt::GlobalColor color)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(color);
    return pngBytes(image);
}

// Every file below the folder by its relative path; the script without its time of making.
QMap<QString, QByteArray> previewFiles(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QByteArray bytes = file.readAll();
        const QString name = QDir(folder).relativeFilePath(path);
        if (name == QLatin1String("skin.js")) {
            QList<QByteArray> lines = bytes.split('\n');
            lines.removeIf([](const QByteArray &line) { return line.startsWith("// Generated "); });
            bytes = lines.join('\n');
        }
        files.insert(name, bytes);
    }
    return files;
}

// Clicks the view's page the way the user does, at the view's centre.
void clickPage(SkinPreview *preview)
{
    auto *view = preview->findChild<QWebEngineView *>();
    QWidget *surface = view ? view->focusProxy() : nullptr;
    QVERIFY(surface);
    QTest::mouseClick(surface, Qt::LeftButton, {}, surface->rect().center());
}

// The preview's notes on navigations it kept inside.
QStringList refusedNavigations;
QtMessageHandler previousHandler = nullptr;

void collectRefusals(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("preview: navigation refused:")))
        refusedNavigations.append(message.section(QLatin1Char(' '), 3));
    previousHandler(type, context, message);
}

} // namespace

class TestSkinPreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void editReachesPage();
    void editsWhileTheWorkerWritesWaitForIt();
    void keptCopyFollowsMovesAndEdits();
    void copyGivesTheFilesOfTheSavedSkin();
    void fullDiskKeepsTheScript();
    void folderIsConfined_data();
    void folderIsConfined();
    void skinCannotReachOut();
    void skinReachesNoServer();
    void skinReachesNoNetworkBelowThePage_data();
    void skinReachesNoNetworkBelowThePage();
    void pageDialogsAreNotes();
    void whatATextWrittenByTheScriptLosesIsNamed();
    void animationExpressionDoesNotRun();
    void scriptNavigationOnAClickAsks();
    void titles();

private:
    UrlCatcher m_catcher;
};

void TestSkinPreview::initTestCase()
{
    fillSkinVocabulary();
    silenceUndoLog();
    for (const QString &scheme : {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file")})
        QDesktopServices::setUrlHandler(scheme, &m_catcher, "open");
    previousHandler = qInstallMessageHandler(collectRefusals);
}

void TestSkinPreview::cleanupTestCase()
{
    for (const QString &scheme : {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file")})
        QDesktopServices::unsetUrlHandler(scheme);
    qInstallMessageHandler(previousHandler);
}

void TestSkinPreview::editReachesPage()
{
    ControllerFixture f;
    auto label = addElement<SkinElementText>(f.model, QStringLiteral("label"));
    label->setText(QStringLiteral("Hello preview"));
    label->setWidth(200, true);
    label->setHeight(40, true);

    QPointer<SkinPreview> preview = new SkinPreview(QString(), f.model, false, {});
    preview->show();
    const QString folder = preview->previewFolder();
    QVERIFY(folder.contains(QStringLiteral("wzsw_skinpreview_")));
    QVERIFY2(pageShows(preview->page(), QStringLiteral("Hello preview"), 60000),
             "the first page never showed the text");
    QVERIFY(QFileInfo(folder + QStringLiteral("/skin.js")).isFile());
    QVERIFY(QFileInfo(folder + QStringLiteral("/index.html")).isFile());

    // An edit through the controller regenerates the script and reloads the page.
    auto edit = carrier<SkinElementText>(f.model);
    edit->setText(QStringLiteral("Edited text"));
    QElapsedTimer clock;
    clock.start();
    f.controller.slotModifyElement(label, edit, SkinPropertyIds::PropText);
    QVERIFY(pageShows(preview->page(), QStringLiteral("Edited text"), 30000));
    qInfo() << "edit shown after" << clock.elapsed() << "ms";
    QVERIFY(!pageShows(preview->page(), QStringLiteral("Hello preview"), 0));

    // A web link the user clicks asks, showing its address, and on Open leaves for the browser;
    // the preview stays.
    m_catcher.urls.clear();
    const QUrl before = preview->page()->url();
    evaluate(preview->page(), QStringLiteral("var a = document.createElement('a'); a.href = 'https://example.com/x';"
                                             "a.style = 'position:fixed; left:0; top:0; width:100%; height:100%;"
                                             "z-index:99999; display:block'; document.body.appendChild(a); true"));
    clickPage(preview);
    QTRY_VERIFY_WITH_TIMEOUT(preview->linkQuestion() && preview->linkQuestion()->isVisible(), 10000);
    QVERIFY(preview->linkQuestion()->text().contains(QStringLiteral("https://example.com/x")));
    QCOMPARE(m_catcher.urls, QList<QUrl>());
    QTest::mouseClick(preview->linkQuestion()->button(QMessageBox::Open), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!m_catcher.urls.isEmpty(), 10000);
    QCOMPARE(m_catcher.urls, QList<QUrl>{QUrl(QStringLiteral("https://example.com/x"))});
    QCOMPARE(preview->page()->url(), before);

    // Closing deletes the preview and its folder.
    preview->close();
    QVERIFY(QTest::qWaitFor([&] { return preview.isNull(); }, 10000));
    QVERIFY(!QFileInfo::exists(folder));
}

void TestSkinPreview::editsWhileTheWorkerWritesWaitForIt()
{
    constexpr int TicksOfEdits = 3;
    ControllerFixture f;
    auto label = addElement<SkinElementText>(f.model, QStringLiteral("label"));
    label->setText(QStringLiteral("Before"));
    label->setWidth(200, true);
    label->setHeight(40, true);

    QPointer<SkinPreview> preview = new SkinPreview(QString(), f.model, false, {});
    QSignalSpy copies(preview.data(), &SkinPreview::signalUpdateFiles);
    preview->show();
    // The worker's answer reaches the preview only through this thread's event loop, which
    // does not run until the edits are made: the first copy stays in hand for all of them,
    // however fast the worker is.
    preview->slotTimer();
    QCOMPARE(copies.count(), 1);
    for (int i = 0; i < TicksOfEdits; ++i) {
        auto edit = carrier<SkinElementText>(f.model);
        edit->setText(QStringLiteral("Edit %1").arg(i));
        f.controller.slotModifyElement(label, edit, SkinPropertyIds::PropText);
        QVERIFY(preview->hasCopyInHand());
        preview->slotTimer();
    }
    QCOMPARE(copies.count(), 1);
    // Once the worker has answered, all the edits reach the page in one copy.
    QVERIFY(pageShows(preview->page(), QStringLiteral("Edit %1").arg(TicksOfEdits - 1), 120000));
    QCOMPARE(copies.count(), 2);
    QVERIFY(!pageShows(preview->page(), QStringLiteral("Before"), 0));
    preview->close();
    QVERIFY(QTest::qWaitFor([&] { return preview.isNull(); }, 10000));
}

// The copy the worker reads is kept between regenerations: a new selection asks for none, a
// move is taken into the kept copy (the element's new place, with the copy's own records),
// and any other edit makes a new copy.
void TestSkinPreview::keptCopyFollowsMovesAndEdits()
{
    ControllerFixture f;
    auto box = addElement<SkinElementRectangle>(f.model, QStringLiteral("box"));
    box->setWidth(40, true);
    box->setHeight(40, true);
    auto action = SkinElementActionSPtr::create(box);
    action->type = 35; // show
    action->actionTarget = QStringLiteral("box");
    box->actions << action;
    f.model->emitChanged();

    QPointer<SkinPreview> preview = new SkinPreview(QString(), f.model, false, {});
    QSignalSpy copies(preview.data(), &SkinPreview::signalUpdateFiles);
    QSignalSpy loads(preview->page(), &QWebEnginePage::loadFinished);
    preview->show();
    // Each copy has been written and shown once the page has loaded as often.
    const auto shown = [&](int count) {
        return QTest::qWaitFor([&] { return copies.count() >= count && loads.count() >= count; }, 60000);
    };
    const auto copy = [&](int index) { return copies.at(index).first().value<QSharedPointer<Skin>>(); };
    QVERIFY(shown(1));

    f.model->selectOnly(box);
    preview->slotTimer();
    QCOMPARE(copies.count(), 1);

    f.controller.slotMoveSelectedElements(1, 0);
    preview->slotTimer();
    QCOMPARE(copies.count(), 2);
    QCOMPARE(copy(1), copy(0));
    const SkinElementSPtr copiedBox = copy(1)->root()->findElementsById(QStringLiteral("box"), false);
    QVERIFY(copiedBox && copiedBox != box);
    QCOMPARE(copiedBox->x(), box->x());
    QCOMPARE(copiedBox->actions.size(), 1);
    QVERIFY(copiedBox->actions.first() != action);
    QVERIFY(shown(2));

    auto renamed = carrier<SkinElementRectangle>(f.model);
    renamed->setId(QStringLiteral("square"));
    f.controller.slotModifyElement(box, renamed, SkinPropertyIds::PropId);
    preview->slotTimer();
    QCOMPARE(copies.count(), 3);
    QVERIFY(copy(2) != copy(0));
    QVERIFY(copy(2)->root()->findElementsById(QStringLiteral("square"), false));
    QVERIFY(shown(3));
    preview->close();
    QVERIFY(QTest::qWaitFor([&] { return preview.isNull(); }, 10000));
}

// The editor hands the worker a copy in memory; what it writes from it is what the skin read
// back from its saved form gives, file for file.
void TestSkinPreview::copyGivesTheFilesOfTheSavedSkin()
{
    ZipWriter written;
    written.addFile(pngOf(Qt::red), QStringLiteral("images/p.png"));
    written.addFile(pngOf(Qt::green), QStringLiteral("images/b.png"));
    written.addFile(pngOf(Qt::blue), QStringLiteral("images/b__o.png"));
    const SkinSPtr skin = Skin::create();
    QCOMPARE(skin->readXml(QByteArray(richSkin), readBack(written).get()), 0);
    const SkinSPtr saved = Skin::create();
    saved->copyFrom(*skin);

    QTemporaryDir fromCopy;
    QTemporaryDir fromSaved;
    UpdatePreviewWorker(fromCopy.path(), {}).generatePreviewFiles(skin->independentCopy());
    UpdatePreviewWorker(fromSaved.path(), {}).generatePreviewFiles(saved);
    const QMap<QString, QByteArray> files = previewFiles(fromCopy.path());
    QVERIFY(files.contains(QStringLiteral("skin.js")));
    QVERIFY(files.value(QStringLiteral("skin.js")).contains("Hello"));
    QVERIFY(files.contains(QStringLiteral("media/skin_video_bg.png")));
    const QMap<QString, QByteArray> expected = previewFiles(fromSaved.path());
    QCOMPARE(files.keys(), expected.keys());
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        QVERIFY2(it.value() == expected.value(it.key()), qPrintable(it.key()));
}

// A disk that takes only part of the new files: the page keeps every file it has whole and is
// not reloaded.
void TestSkinPreview::fullDiskKeepsTheScript()
{
    ZipWriter written;
    written.addFile(pngOf(Qt::red), QStringLiteral("images/p.png"));
    const SkinSPtr skin = Skin::create();
    QCOMPARE(skin->readXml(QByteArray(richSkin), readBack(written).get()), 0);
    QTemporaryDir folder;
    UpdatePreviewWorker worker(folder.path(), {});
    worker.generatePreviewFiles(skin->independentCopy());
    const QMap<QString, QByteArray> files = previewFiles(folder.path());
    QVERIFY(files.value(QStringLiteral("skin.js")).contains("Hello"));

    QSignalSpy updated(&worker, &UpdatePreviewWorker::signalFilesUpdated);
    QTest::ignoreMessage(QtWarningMsg, QStringLiteral("The preview's script could not be written: %1")
                                           .arg(QString::fromLocal8Bit(std::strerror(EFBIG)))
                                           .toUtf8()
                                           .constData());
    {
        const FileSizeLimit limit(64);
        QVERIFY(limit.active());
        worker.generatePreviewFiles(skin->independentCopy());
    }
    QCOMPARE(previewFiles(folder.path()), files);
    QCOMPARE(updated.count(), 0);

    // A first preview on that disk: the log says which pictures are missing, not only the script.
    // Noise, so that the picture is too large to be written into the script.
    QImage noise(96, 96, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y) {
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, random.generate());
    }
    ZipWriter noisyArchive;
    noisyArchive.addFile(pngBytes(noise), QStringLiteral("images/p.png"));
    const SkinSPtr noisySkin = Skin::create();
    QCOMPARE(noisySkin->readXml(QByteArray(richSkin), readBack(noisyArchive).get()), 0);
    QTemporaryDir fresh;
    UpdatePreviewWorker freshWorker(fresh.path(), {});
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                           "^The preview's pictures could not all be written:.*photo\\.png")));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^The preview's script could not be written")));
    const FileSizeLimit limit(64);
    QVERIFY(limit.active());
    freshWorker.generatePreviewFiles(noisySkin->independentCopy());
}

void TestSkinPreview::folderIsConfined_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("served");
    QTest::newRow("inside") << "/skin.js" << true;
    QTest::newRow("nested") << "/images/a.png" << true;
    QTest::newRow("parent") << "/../secret.txt" << false;
    QTest::newRow("deeper parent") << "/images/../../secret.txt" << false;
    QTest::newRow("link out") << "/link.txt" << false;
    QTest::newRow("folder") << "/images" << false;
    QTest::newRow("missing") << "/none.js" << false;
}

void TestSkinPreview::folderIsConfined()
{
    QFETCH(QString, path);
    QFETCH(bool, served);
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("preview"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/images")));
    for (const QString &file :
         {QStringLiteral("preview/skin.js"), QStringLiteral("preview/images/a.png"), QStringLiteral("secret.txt")}) {
        QFile f(root.filePath(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY(QFile::link(root.filePath(QStringLiteral("secret.txt")), folder + QStringLiteral("/link.txt")));
    SkinPreviewSchemeHandler handler(folder);
    QCOMPARE(!handler.resolve(path).isEmpty(), served);
}

void TestSkinPreview::skinCannotReachOut()
{
    QTemporaryDir outside;
    const QString secret = outside.filePath(QStringLiteral("secret.txt"));
    QFile file(secret);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("top secret");
    file.close();
    const QString secretUrl = QUrl::fromLocalFile(secret).toString();

    // A skin's code tries to read a local file, and to reach the web through inner frames and
    // a navigation of its own, none of them clicked.
    ControllerFixture f;
    auto code = addElement<SkinElementCode>(f.model, QStringLiteral("probe"));
    code->code =
        QStringLiteral(
            "window.probeXhr = (function () { try { var x = new XMLHttpRequest(); x.open('GET', '%1', false);"
            "  x.send(); return 'read:' + x.responseText; } catch (e) { return 'refused'; } })();"
            "fetch('%1').then(function (r) { return r.text(); })"
            "  .then(function (t) { window.probeFetch = 'read:' + t; }, function () { window.probeFetch = 'refused'; "
            "});"
            "['https://example.com/frame1', 'http://127.0.0.1:9/frame2'].forEach(function (u) {"
            "  var frame = document.createElement('iframe'); frame.src = u; document.body.appendChild(frame); });"
            "setTimeout(function () { window.location.href = 'https://example.com/script'; }, 50)")
            .arg(secretUrl);
    refusedNavigations.clear();
    m_catcher.urls.clear();
    auto *preview = new SkinPreview(QString(), f.model, false, {});
    preview->show();

    QTRY_VERIFY_WITH_TIMEOUT(
        evaluate(preview->page(), QStringLiteral("window.probeFetch || ''")).toString() != QString(), 60000);
    QCOMPARE(evaluate(preview->page(), QStringLiteral("window.probeFetch")).toString(), QStringLiteral("refused"));
    QCOMPARE(evaluate(preview->page(), QStringLiteral("window.probeXhr")).toString(), QStringLiteral("refused"));

    // Every one of the three navigations was decided, and none opened the browser.
    const QStringList expected = {QStringLiteral("https://example.com/frame1"),
                                  QStringLiteral("http://127.0.0.1:9/frame2"),
                                  QStringLiteral("https://example.com/script")};
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(expected.cbegin(), expected.cend(),
                                         [](const QString &url) { return refusedNavigations.contains(url); }),
                             30000);
    QCOMPARE(m_catcher.urls, QList<QUrl>());
    delete preview;
}

// A skin's script reaches no server of this machine or of the network, whichever way it asks: its
// page loads only the preview's own scheme.
void TestSkinPreview::skinReachesNoServer()
{
    ListeningServer server(QHostAddress::AnyIPv4);
    QVERIFY(server.isListening());
    QStringList hosts{QStringLiteral("127.0.0.1")};
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            hosts << address.toString();
    }
    ControllerFixture f;
    auto code = addElement<SkinElementCode>(f.model, QStringLiteral("probe"));
    code->code =
        QStringLiteral("var settled = [];"
                       "%1.forEach(function (host) {"
                       "  var base = 'http://' + host + ':%2/';"
                       "  settled.push(fetch(base + 'fetch', { mode: 'no-cors' }).catch(function () {}));"
                       "  settled.push(new Promise(function (done) { var i = new Image(); i.onload = i.onerror = done;"
                       "    i.src = base + 'image'; }));"
                       "  settled.push(new Promise(function (done) { var w = new WebSocket('ws://' + host + ':%2/');"
                       "    w.onclose = w.onerror = done; }));"
                       "  try { navigator.sendBeacon(base + 'beacon', 'x'); } catch (e) {}"
                       "});"
                       "Promise.all(settled).then(function () { window.probeDone = true; });")
            .arg(QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(hosts)).toJson(QJsonDocument::Compact)))
            .arg(server.serverPort());
    auto *preview = new SkinPreview(QString(), f.model, false, {});
    preview->show();
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(preview->page(), QStringLiteral("window.probeDone === true")).toBool(), 60000);
    QCOMPARE(server.connectionsBeforeOurs(), 0);
    delete preview;
}

// Below the page, the engine reaches out without a request the preview's interceptor sees: peer
// connections (WebRTC) send STUN and TURN over UDP and TCP, WebTransport sends QUIC over UDP, a
// worker fetches on its own, and a frame in a shadow root is no frame of the window's. None of
// them reaches a listener on this machine or on its network address: the engine has no network.
void TestSkinPreview::skinReachesNoNetworkBelowThePage_data()
{
    // Each probe makes its attempts, then calls done(); HOSTS is the list of addresses, UDP and
    // TCP the listeners' ports, ICE the ICE servers on all of them.
    QTest::addColumn<QString>("probe");
    const QString peer = QStringLiteral(
        "(%1).then(function (w) {"
        "  var Peer = w.RTCPeerConnection || w.webkitRTCPeerConnection;"
        "  if (typeof Peer !== 'function') { done(); return; }"
        "  var pc = new Peer({iceServers: ICE});"
        "  pc.onicegatheringstatechange = function () { if (pc.iceGatheringState === 'complete') done(); };"
        "  setTimeout(done, 5000);"
        "  pc.createDataChannel('probe');"
        "  return pc.createOffer().then(function (offer) { return pc.setLocalDescription(offer); });"
        "}).catch(done);");
    QTest::newRow("peer connection of the page") << peer.arg(QStringLiteral("Promise.resolve(window)"));
    const QString frame = QStringLiteral("new Promise(function (made) { var f = document.createElement('iframe'); %1"
                                         "  document.body.appendChild(f); %2 })");
    QTest::newRow("peer connection of a blank frame, at once")
        << peer.arg(frame.arg(QString(), QStringLiteral("made(f.contentWindow);")));
    QTest::newRow("peer connection of a blank frame, loaded")
        << peer.arg(frame.arg(QStringLiteral("f.onload = function () { made(f.contentWindow); };"), QString()));
    QTest::newRow("peer connection of a frame of its own document") << peer.arg(frame.arg(
        QStringLiteral("f.srcdoc = '<p>x</p>'; f.onload = function () { made(f.contentWindow); };"), QString()));
    QTest::newRow("peer connection of a frame of about:blank, loaded") << peer.arg(frame.arg(
        QStringLiteral("f.src = 'about:blank'; f.onload = function () { made(f.contentWindow); };"), QString()));
    QTest::newRow("peer connection of a frame added as markup, by its index")
        << peer.arg(QStringLiteral("new Promise(function (made) {"
                                   "  document.body.insertAdjacentHTML('beforeend', '<div><iframe></iframe></div>');"
                                   "  made(window[window.length - 1]); })"));
    QTest::newRow("peer connection of a frame whose own script hands out its window") << peer.arg(
        frame.arg(QString(), QStringLiteral("f.contentDocument.write('<script>parent.probeWindow = window<\\/script>');"
                                            "f.contentDocument.close(); made(window.probeWindow);")));
    QTest::newRow("peer connection of a frame in a frame") << peer.arg(
        frame.arg(QString(), QStringLiteral("var g = f.contentDocument.createElement('iframe');"
                                            "f.contentDocument.body.appendChild(g); made(g.contentWindow);")));
    const QString shadowFrame =
        QStringLiteral("new Promise(function (made) { var host = document.createElement('div');"
                       "  document.body.appendChild(host); var root = host.attachShadow({mode: 'closed'});"
                       "  var f = document.createElement('iframe'); root.appendChild(f); made(f.contentWindow); })");
    QTest::newRow("peer connection of a frame in a shadow root") << peer.arg(shadowFrame);
    QTest::newRow("WebTransport") << QStringLiteral(
        "var tries = HOSTS.map(function (host) {"
        "  try { var t = new WebTransport('https://' + host + ':' + UDP + '/');"
        "    t.closed.catch(function () {}); return t.ready.catch(function () {}); }"
        "  catch (e) { return Promise.resolve(); } });"
        "Promise.all(tries).then(done); setTimeout(done, 5000);");
    QTest::newRow("a worker's fetch") << QStringLiteral(
        "var code = 'Promise.all(' + JSON.stringify(HOSTS) + '.map(function (h) { return fetch(\"http://\" + h + \":"
        "' + TCP + '/w\", {mode: \"no-cors\"}).catch(function () {}); })).then(function () { postMessage(1); });';"
        "var worker = new Worker(URL.createObjectURL(new Blob([code], {type: 'text/javascript'})));"
        "worker.onmessage = worker.onerror = done;");
    QTest::newRow("a fetch from a frame in a shadow root")
        << QStringLiteral(
               "(%1).then(function (w) { return Promise.all(HOSTS.map(function (h) {"
               "  return w.fetch('http://' + h + ':' + TCP + '/s', {mode: 'no-cors'}).catch(function () {}); })); })"
               ".then(done, done);")
               .arg(shadowFrame);
}

void TestSkinPreview::skinReachesNoNetworkBelowThePage()
{
    QFETCH(QString, probe);
    ListeningServer tcp(QHostAddress::AnyIPv4);
    QUdpSocket udp;
    QVERIFY(tcp.isListening() && udp.bind(QHostAddress::AnyIPv4, 0));
    QStringList hosts{QStringLiteral("127.0.0.1")};
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            hosts << address.toString();
    }
    QStringList servers;
    for (const QString &host : hosts) {
        servers << QStringLiteral("{urls: 'stun:%1:%2'}").arg(host).arg(udp.localPort())
                << QStringLiteral("{urls: 'turn:%1:%2?transport=udp', username: 'u', credential: 'c'}")
                       .arg(host)
                       .arg(udp.localPort())
                << QStringLiteral("{urls: 'turn:%1:%2?transport=tcp', username: 'u', credential: 'c'}")
                       .arg(host)
                       .arg(tcp.serverPort());
    }
    ControllerFixture f;
    auto code = addElement<SkinElementCode>(f.model, QStringLiteral("probe"));
    code->code =
        QStringLiteral("var HOSTS = %1, UDP = %2, TCP = %3, ICE = [%4];"
                       "function done() { window.probeDone = true; }")
            .arg(QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(hosts)).toJson(QJsonDocument::Compact)))
            .arg(udp.localPort())
            .arg(tcp.serverPort())
            .arg(servers.join(u','))
        + probe;
    auto *preview = new SkinPreview(QString(), f.model, false, {});
    preview->show();
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(preview->page(), QStringLiteral("window.probeDone === true")).toBool(), 60000);
    // Datagrams to one socket arrive in the order they were sent: one the page sent would come
    // before ours.
    QUdpSocket ours;
    QVERIFY(ours.writeDatagram("ours", QHostAddress::LocalHost, udp.localPort()) == 4);
    QTRY_VERIFY_WITH_TIMEOUT(udp.hasPendingDatagrams(), 10000);
    QCOMPARE(udp.receiveDatagram().data(), QByteArray("ours"));
    QCOMPARE(tcp.connectionsBeforeOurs(), 0);
    delete preview;
}

// What the skin's script would show in dialogs, however often, is a note in the preview: no box
// holds the editor, and the page's questions are answered as if cancelled.
void TestSkinPreview::pageDialogsAreNotes()
{
    ControllerFixture f;
    auto code = addElement<SkinElementCode>(f.model, QStringLiteral("probe"));
    code->code = QStringLiteral("window.answers = JSON.stringify([confirm('sure?'), prompt('name?', 'x')]);"
                                "setInterval(function () { alert('again'); }, 20);");
    QStringList modal;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        if (QWidget *box = QApplication::activeModalWidget()) {
            modal << box->windowTitle();
            box->close();
        }
    });
    watch.start(20);
    auto *preview = new SkinPreview(QString(), f.model, false, {});
    preview->show();
    QTRY_VERIFY_WITH_TIMEOUT(preview->pageNotes()->count() >= 20, 60000);
    QCOMPARE(evaluate(preview->page(), QStringLiteral("window.answers")).toString(), QStringLiteral("[false,null]"));
    QVERIFY(preview->pageNotes()->isVisible());
    QVERIFY2(preview->pageNotes()->text().contains(QStringLiteral("again")), qPrintable(preview->pageNotes()->text()));
    QCOMPARE(modal, QStringList());
    delete preview;
}

// A text the skin's script writes while the page runs exists at no export: what the page's
// allow-list leaves out of it is named under the preview, each part once, however often written.
void TestSkinPreview::whatATextWrittenByTheScriptLosesIsNamed()
{
    ControllerFixture f;
    addElement<SkinElementText>(f.model, QStringLiteral("caption"));
    auto code = addElement<SkinElementCode>(f.model, QStringLiteral("writer"));
    code->code = QStringLiteral(
        "setInterval(function () { skin.player.setSanitizedHtml(skin._caption.wzTextDiv, '<b onclick=\"x()\">Hi</b>"
        "<img src=\"https://127.0.0.1:9/a.png\"><script>x()</script>'); window.writes = (window.writes || 0) + 1; }, "
        "20);");
    auto *preview = new SkinPreview(QString(), f.model, false, {});
    preview->show();
    WzWebPageNotes *notes = preview->pageNotes();
    const QStringList named{
        QStringLiteral("The page leaves out of the text of 'caption': the attribute onclick"),
        QStringLiteral("The page leaves out of the text of 'caption': the picture https://127.0.0.1:9/a.png"),
        QStringLiteral("The page leaves out of the text of 'caption': the element <script>")};
    // Written again and again: each part is named once.
    QTRY_VERIFY_WITH_TIMEOUT(notes->text().split(QLatin1Char('\n')).size() >= 3
                                 && evaluate(preview->page(), QStringLiteral("window.writes > 10")).toBool(),
                             60000);
    QStringList shown = notes->text().split(QLatin1Char('\n'));
    std::sort(shown.begin(), shown.end());
    QStringList expected = named;
    std::sort(expected.begin(), expected.end());
    QCOMPARE(shown, expected);
    QVERIFY(notes->isVisible());
    QCOMPARE(notes->textFormat(), Qt::PlainText);
    delete preview;
}

// A received animation's expression is script: the preview plays the animation with the player
// the outputs carry, which runs none.
void TestSkinPreview::animationExpressionDoesNotRun()
{
    const QDir library(htmlTemplateDir().filePath(QStringLiteral("3rdparty/lottie")));
    QVERIFY(library.mkpath(QStringLiteral(".")));
    const QString script = library.filePath(QStringLiteral("lottie.min.js"));
    QFile::remove(script);
    QVERIFY(QFile::copy(QStringLiteral(RTV_LOTTIE_SCRIPT), script));
    ControllerFixture f;
    auto lottie = addElement<SkinElementLottie>(f.model, QStringLiteral("spin"));
    lottie->setWidth(64, true);
    lottie->setHeight(64, true);
    lottie->lottieData = animationWithExpression;
    auto *preview = new SkinPreview(QString(), f.model, false, {});
    preview->show();
    QTRY_VERIFY_WITH_TIMEOUT(
        evaluate(preview->page(), QStringLiteral("!!(window.skin && skin._spin && skin._spin.wzLottie"
                                                 " && skin._spin.wzLottie.isLoaded"
                                                 " && skin._spin.wzLottie.currentFrame > 3)"))
            .toBool(),
        60000);
    QCOMPARE(evaluate(preview->page(), QStringLiteral("String(window.rtvExpressionRan)")).toString(),
             QStringLiteral("undefined"));
    delete preview;
}

// A skin's script that turns the user's next click anywhere into a navigation of its own does not
// reach the browser: the question shows the address it chose, and Cancel keeps it from opening.
void TestSkinPreview::scriptNavigationOnAClickAsks()
{
    ControllerFixture f;
    auto code = addElement<SkinElementCode>(f.model, QStringLiteral("probe"));
    code->code = QStringLiteral(
        "window.addEventListener('pointerdown', function () {"
        "  window.location.href = 'https://example.com/?d=' + encodeURIComponent('agent'); }, true);"
        "requestAnimationFrame(function () { requestAnimationFrame(function () { window.probeReady = true; }); });");
    m_catcher.urls.clear();
    auto *preview = new SkinPreview(QString(), f.model, false, {});
    preview->show();
    // Ready once the page has drawn a frame: before that, the page takes no clicks.
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(preview->page(), QStringLiteral("window.probeReady === true")).toBool(), 60000);
    const QUrl before = preview->page()->url();

    clickPage(preview);
    QTRY_VERIFY_WITH_TIMEOUT(preview->linkQuestion() && preview->linkQuestion()->isVisible(), 10000);
    QVERIFY2(preview->linkQuestion()->text().contains(QStringLiteral("https://example.com/?d=agent")),
             qPrintable(preview->linkQuestion()->text()));
    QPointer<QMessageBox> question = preview->linkQuestion();
    QTest::mouseClick(question->button(QMessageBox::Cancel), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(question.isNull(), 10000);
    QVERIFY(!preview->linkQuestion());
    QCOMPARE(m_catcher.urls, QList<QUrl>());
    QCOMPARE(preview->page()->url(), before);
    delete preview;
}

void TestSkinPreview::titles()
{
    ControllerFixture f;
    f.model->width = 640;
    f.model->height = 480;
    QSettings().remove(QStringLiteral("skineditor/livepreview"));
    auto *preview = new SkinPreview(QStringLiteral("demo.wzsk"), f.model, false, {});
    preview->show();
    QVERIFY(QTest::qWaitForWindowExposed(preview));
    QCOMPARE(preview->windowTitle(), QStringLiteral("(640x480 - Desktop) Live Preview - demo.wzsk"));
    preview->setMobile(true);
    preview->updateWindowTitle();
    QCOMPARE(preview->windowTitle(), QStringLiteral("(640x480 - Mobile) Live Preview - demo.wzsk"));
    preview->setPreviewTitle(QString(), QString());
    QCOMPARE(preview->windowTitle(), QStringLiteral("Live Preview"));
    delete preview;
}

QTEST_MAIN(TestSkinPreview)
#include "tst_skinpreview.moc"

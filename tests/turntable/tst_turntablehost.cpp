// The turntable script host: grid positions, entry functions, loading and unloading, settings,
// ports and timers made by scripts, HTTP requests, XML, and scripts that loop or block.
#include "fakehttpserver.h"
#include "scriptfixture.h"

#include "base/wzreaderkinds.h"
#include "capture/turntable/wzscriptruntime.h"

#include <QDesktopServices>
#include <QNetworkReply>
#include <QSettings>
#include <QTimer>

namespace {

// Records what would have gone to the desktop's browser, for as long as it lives.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    // A handler is registered per scheme for the whole process, and Qt calls it by the name
    // "open", so that method has to stay a slot taking a QUrl.
    explicit UrlRecorder(QList<QUrl> *opened)
        : m_opened(opened)
    {
        for (const char *scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    // Takes out the same three schemes, so that no later test opens an address through an object
    // that is gone.
    ~UrlRecorder() override
    {
        for (const char *scheme : {"http", "https", "file"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }

public slots:
    void open(const QUrl &url) { m_opened->append(url); }

private:
    // Not owned: the list has to outlive the recorder, so a test declares it first.
    QList<QUrl> *m_opened;
};

} // namespace

// Most tests load a short script through a ScriptFixture and then look at it from both sides:
// through the host's methods and signals, and by evaluating expressions in the script's own
// engine. The functions ending in _data supply the rows for the test of the same name.
class TestTurntableHost : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before every test function and every data row, so settings saved by one
    // script are not found by the next test.
    void init() { QSettings().remove(QStringLiteral("turntable")); }
    void position_data();
    void position();
    void entryFunctions_data();
    void entryFunctions();
    void loadingReportsTheLineOfAnException();
    void aFileThatCannotBeOpenedKeepsTheScript();
    void aScriptFileBeyondItsCapIsNotLoaded();
    void aSecondScriptReplacesTheFirst();
    void settingsBelongToTheirScript();
    void serialPorts_data();
    void serialPorts();
    void scriptSleep_data();
    void scriptSleep();
    void xmlToObject_data();
    void xmlToObject();
    void fetching();
    void fetchingRefusesOtherSchemesAndLargeReplies();
    void scriptsReachOnlyTheHost_data();
    void scriptsReachOnlyTheHost();
    void aRequestOfAnUnloadedScriptNeverCallsBack();
    void aScriptThatLoopsOrBlocksIsStopped_data();
    void aScriptThatLoopsOrBlocksIsStopped();
    void aScriptStoppedWhileItLoadsIsNotLoaded();
    void aScriptThatTakesMemoryWithoutEndIsStopped_data();
    void aScriptThatTakesMemoryWithoutEndIsStopped();
    void unloadingWithScriptCodeOnTheStack();
    void deletingTheHostWithScriptCodeOnTheStack();
    void timerHandlers();
    void handlerExceptionsReachTheLog();
};

// Grid, start and advanced are each given as column, row, state. The index counts along the
// columns first: in a grid of 3 columns and 2 rows, column 2 of row 1 is 1 × 3 + 2 = 5.
void TestTurntableHost::position_data()
{
    QTest::addColumn<QList<int>>("grid");
    QTest::addColumn<QList<int>>("start");
    QTest::addColumn<int>("index");
    QTest::addColumn<QList<int>>("advanced");
    QTest::addColumn<bool>("pastEnd");

    QTest::newRow("next column") << QList<int>{3, 2, 1} << QList<int>{0, 0, 0} << 0 << QList<int>{1, 0, 0} << false;
    QTest::newRow("next row") << QList<int>{3, 2, 1} << QList<int>{2, 0, 0} << 2 << QList<int>{0, 1, 0} << false;
    // Leaving the last cell carries over twice, from column to row and from row to state. State 1
    // of a grid with one state is what counts as past the end.
    QTest::newRow("next state, past the end")
        << QList<int>{3, 2, 1} << QList<int>{2, 1, 0} << 5 << QList<int>{0, 0, 1} << true;
    // Column 3 of a grid with columns 0 to 2 has no index, but advancing from it still wraps to
    // the start of the next row.
    QTest::newRow("outside the grid") << QList<int>{3, 2, 1} << QList<int>{3, 0, 0} << -1 << QList<int>{0, 1, 0}
                                      << false;
}

void TestTurntableHost::position()
{
    QFETCH(QList<int>, grid);
    QFETCH(QList<int>, start);
    QFETCH(int, index);
    QFETCH(QList<int>, advanced);
    QFETCH(bool, pastEnd);

    WzTurntablePosition position;
    position.setSize(grid[0], grid[1], grid[2]);
    position.setPosition(start[0], start[1], start[2]);
    // Has to be read before advance, which changes the position in place.
    QCOMPARE(position.index(), index);
    position.advance();
    QCOMPARE((QList<int>{position.column, position.row, position.state}), advanced);
    QCOMPARE(position.isPastEnd(), pastEnd);
}

// Selects the host method that the test calls, and with it the script function that has to answer.
enum class Entry { Step, MoveTo, QuickShoot, Multirow };

// The column is the one the host stands on afterwards: only a step whose script function returned
// a true value moves it on.
void TestTurntableHost::entryFunctions_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("column");

    // A script function that is missing counts as a plain false and is not an error.
    QTest::newRow("not defined") << "" << Entry::MoveTo << false << "" << 0;
    QTest::newRow("a step that moved") << "function exStep() { return true; }" << Entry::Step << true << "" << 1;
    // The result is taken by its truth value, so 0 means that the table did not move.
    QTest::newRow("a step that did not") << "function exStep() { return 0; }" << Entry::Step << false << "" << 0;
    // The line number counts from the start of the script, and the throw is on its second line.
    QTest::newRow("a step that throws") << "function exStep() {\n  throw new Error('jammed');\n}" << Entry::Step
                                        << false << "Uncaught exception at line 2 : Error: jammed" << 0;
    // Only the result tells of a thrown string: the log stays empty, unlike with an Error object.
    QTest::newRow("throwing something else")
        << "function exStep() { throw 'jammed'; }" << Entry::Step << false << "" << 0;
    QTest::newRow("a move that throws is not reported")
        << "function exMoveTo(c, r) { throw new Error('x'); }" << Entry::MoveTo << false << "" << 0;
    // The strict comparisons hold only if both arguments arrive as numbers and in this order.
    QTest::newRow("arguments") << "function exQuickShoot(c, r) { return c === 36 && r === 2; }" << Entry::QuickShoot
                               << true << "" << 0;
    // A variable with the name of an entry function is not called, and its true value does not
    // count.
    QTest::newRow("not a function") << "var exMultirow = true;" << Entry::Multirow << false << "" << 0;
}

void TestTurntableHost::entryFunctions()
{
    QFETCH(QString, script);
    QFETCH(Entry, entry);
    QFETCH(bool, result);
    QFETCH(QString, error);
    QFETCH(int, column);

    ScriptFixture fixture;
    QVERIFY(fixture.load(script));
    // Three columns give a successful step room to move to column 1 without wrapping.
    fixture.host->position()->setSize(3, 2, 1);
    bool actual = false;
    switch (entry) {
    case Entry::Step:
        actual = fixture.host->step();
        break;
    case Entry::MoveTo:
        actual = fixture.host->moveTo(2, 1);
        break;
    case Entry::QuickShoot:
        actual = fixture.host->quickShoot(36, 2);
        break;
    case Entry::Multirow:
        actual = fixture.host->isMultirow();
        break;
    }
    QCOMPARE(actual, result);
    // The whole log is compared, so a row without an expected error also fails on an unexpected
    // one.
    QCOMPARE(fixture.texts(fixture.errors), error.isEmpty() ? QStringList() : QStringList{error});
    QCOMPARE(fixture.host->position()->column, column);
    // Searching the text is enough here because the one row that mentions exMoveTo also defines it
    // as a function.
    QCOMPARE(fixture.host->hasMoveTo(), script.contains(QStringLiteral("exMoveTo")));
}

void TestTurntableHost::loadingReportsTheLineOfAnException()
{
    ScriptFixture fixture;
    QSignalSpy connected(fixture.host.get(), &WzTurntableControl::connected);
    QString script = QStringLiteral("function exConnect() { host.messageLog('connected'); return true; }\n");
    for (int line = 2; line < 12; ++line)
        script += QStringLiteral("// line %1\n").arg(line);
    script += QStringLiteral("throw new Error('broken');\n");
    // Loading still reports success: the file was read, and the exception is told in the log.
    QVERIFY(fixture.load(script));
    QCOMPARE(fixture.texts(fixture.errors),
             QStringList{QStringLiteral("Uncaught exception at line 12 : Error: broken")});
    // exConnect was defined before the throw, yet it must not run: neither the signal nor its
    // message may appear.
    QVERIFY(connected.isEmpty());
    QVERIFY(fixture.messages.isEmpty());

    QVERIFY(fixture.load(QStringLiteral("function exConnect() { host.messageLog('connected'); return true; }")));
    // Without an exception loading goes on to call exConnect, and its result is passed on in the
    // signal.
    QCOMPARE(connected.size(), 1);
    QCOMPARE(connected.first().first().toBool(), true);
}

void TestTurntableHost::aFileThatCannotBeOpenedKeepsTheScript()
{
    ScriptFixture fixture;
    QVERIFY(fixture.load(QStringLiteral("function exStep() { return true; }")));
    // The return value alone tells of the failure. The old script has to be unloaded only after
    // the new file was opened, or hasStep would be false here.
    QVERIFY(!fixture.host->loadScript(fixture.dir.filePath(QStringLiteral("missing.qs"))));
    QVERIFY(fixture.host->hasStep());
    QVERIFY(fixture.errors.isEmpty());
}

// A script file comes from anyone: one larger than any driver is not read, the loaded script
// stays, and the log names the file.
void TestTurntableHost::aScriptFileBeyondItsCapIsNotLoaded()
{
    ScriptFixture fixture;
    QVERIFY(fixture.load(QStringLiteral("function exStep() { return true; }")));
    // The filler alone has the largest permitted size, so the text around it puts the file over
    // the cap.
    const QString large = QStringLiteral("// ") + QString(TurntableScriptBounds.maxBytes, QLatin1Char('x'))
                          + QStringLiteral("\nfunction exAbort() { return true; }");
    QVERIFY(!fixture.load(large, QStringLiteral("large.qs")));
    // The large file defines only exAbort, so exStep can come only from the first script.
    QVERIFY(fixture.host->hasStep());
    QCOMPARE(fixture.errors.size(), 1);
    const QString told = fixture.errors.first().first().toString();
    QVERIFY2(told.contains(QLatin1String("large.qs")), qPrintable(told));
}

void TestTurntableHost::aSecondScriptReplacesTheFirst()
{
    ScriptFixture fixture;
    QVERIFY(fixture.load(QStringLiteral("var port = createSerialPort('none'); var timer = createTimer(100);"
                                        "function exAbort() { host.messageLog('abort 1'); return true; }"
                                        "function exDisconnect() { host.messageLog('disconnect 1'); return true; }")));
    // The guarded pointers turn null when their objects are deleted, which shows that the first
    // script's objects go with it.
    QPointer<QObject> port = fixture.eval(QStringLiteral("port")).toQObject();
    QPointer<QObject> timer = fixture.eval(QStringLiteral("timer")).toQObject();
    QPointer<QJSEngine> firstEngine = fixture.host->engine();
    // Makes sure that the port and timer existed, since a null pointer from the start would pass
    // the last check for nothing.
    QVERIFY(port && timer);
    QVERIFY(fixture.load(QStringLiteral("host.messageLog('load 2');"), QStringLiteral("second.qs")));
    // The old script is aborted and disconnected, in that order, before the first line of the new
    // one runs.
    QCOMPARE(fixture.texts(fixture.messages),
             (QStringList{QStringLiteral("abort 1"), QStringLiteral("disconnect 1"), QStringLiteral("load 2")}));
    // Deletion may take some turns of the event loop, so this waits for it.
    QTRY_VERIFY(!port && !timer && !firstEngine);
}

void TestTurntableHost::settingsBelongToTheirScript()
{
    ScriptFixture fixture;
    QVERIFY(fixture.load(QStringLiteral(""), QStringLiteral("alpha.qs")));
    // Nothing is saved yet, so the given default comes back; without a default the result is
    // undefined.
    QCOMPARE(fixture.eval(QStringLiteral("host.loadSetting('speed', 1.0)")).toNumber(), 1.0);
    QVERIFY(fixture.eval(QStringLiteral("host.loadSetting('speed') === undefined")).toBool());
    fixture.eval(QStringLiteral("host.saveSetting('speed', 2.5); host.saveSetting('port', '/dev/ttyS1')"));
    // The group in the settings is the file name without its extension.
    QCOMPARE(QSettings().value("turntable/settings/alpha/port").toString(), QStringLiteral("/dev/ttyS1"));

    // The settings file gives numbers and booleans back as text; the default says what the
    // script expects.
    QSettings().setValue("turntable/settings/alpha/fast", QStringLiteral("false"));
    QSettings().setValue("turntable/settings/alpha/speed", QStringLiteral("2.5"));
    // The default decides the type. As plain text "false" would be a true value in JavaScript, so
    // a switch saved as off would come back as on.
    QVERIFY(fixture.eval(QStringLiteral("host.loadSetting('fast', true) === false")).toBool());
    QVERIFY(fixture.eval(QStringLiteral("host.loadSetting('speed', 1.0) === 2.5")).toBool());

    // The port saved by alpha.qs must not be found from beta.qs, which gets its own default
    // instead.
    QVERIFY(fixture.load(QStringLiteral(""), QStringLiteral("beta.qs")));
    QCOMPARE(fixture.eval(QStringLiteral("host.loadSetting('port', 'none')")).toString(), QStringLiteral("none"));
}

// Each expression is evaluated as script code and the value of its last statement is compared as
// text. No row opens its port, so no device is needed.
void TestTurntableHost::serialPorts_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("expected");

    // Shows the defaults: 9600 baud, eight data bits, no parity and one stop bit.
    QTest::newRow("name only") << "var p = createSerialPort('ttyS3'); p.portName + ' ' + p.boudRate + ' ' + p.config"
                               << "ttyS3 9600 8N1";
    QTest::newRow("speed") << "createSerialPort('ttyS3', 19200).boudRate"
                           << "19200";
    // The parity letter is accepted in lower case and read back in upper case.
    QTest::newRow("line settings") << "createSerialPort('ttyS3', 57600, '8o1').config"
                                   << "8O1";
    QTest::newRow("seven bits, two stop bits") << "var p = createSerialPort(); p.config = '7E2'; p.config"
                                               << "7E2";
    // Sending on a port that is not open returns -1 and throws nothing.
    QTest::newRow("closed") << "var p = createSerialPort('ttyS3'); p.isOpen + ' ' + p.sendString('x')"
                            << "false -1";
}

void TestTurntableHost::serialPorts()
{
    QFETCH(QString, expression);
    QFETCH(QString, expected);

    ScriptFixture fixture;
    QVERIFY(fixture.load(QStringLiteral("")));
    QCOMPARE(fixture.eval(expression).toString(), expected);
}

// The argument is pasted into the call as source text, so the quotes in the first row make it a
// JavaScript string.
void TestTurntableHost::scriptSleep_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<int>("result");

    // Text is refused even when it looks like a number; a refused sleep returns -1, a finished one
    // its milliseconds.
    QTest::newRow("text") << "'500'" << -1;
    QTest::newRow("zero") << "0" << -1;
    QTest::newRow("milliseconds") << "3" << 3;
}

void TestTurntableHost::scriptSleep()
{
    QFETCH(QString, argument);
    QFETCH(int, result);

    ScriptFixture fixture;
    QVERIFY(fixture.load(QStringLiteral("")));
    QCOMPARE(fixture.eval(QStringLiteral("host.scriptSleep(%1)").arg(argument)).toInt(), result);
}

// The root element's name never shows up in the result: its children become the properties, and
// text stays text, so 1 comes out as "1".
void TestTurntableHost::xmlToObject_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("json");

    QTest::newRow("nested") << "<r><a>1</a><b><c>2</c></b></r>"
                            << R"({"a":"1","b":{"c":"2"}})";
    QTest::newRow("a later tag wins") << "<r><a>1</a><a>2</a></r>"
                                      << R"({"a":"2"})";
    // A root without child elements becomes its text instead of an object.
    QTest::newRow("text only") << "<r>42</r>"
                               << R"("42")";
    // What cannot be read gives an empty string, which JSON shows as a pair of quotes.
    QTest::newRow("malformed") << "<r><a>1</r>"
                               << R"("")";
    // A table's answer of 560 KB: read by the bounded reader, refused, and no stack goes down with it.
    QTest::newRow("80,000 nested elements")
        << QStringLiteral("<a>").repeated(80000) + QStringLiteral("</a>").repeated(80000) << R"("")";
    // The 32 elements give only 31 nested objects, because the outermost one is the root and its
    // name is dropped.
    QTest::newRow("nested as deep as a reply may")
        << QStringLiteral("<a>").repeated(32) + QStringLiteral("x") + QStringLiteral("</a>").repeated(32)
        << QStringLiteral("{\"a\":").repeated(31) + QStringLiteral("\"x\"") + QStringLiteral("}").repeated(31);
}

void TestTurntableHost::xmlToObject()
{
    QFETCH(QString, xml);
    QFETCH(QString, json);

    ScriptFixture fixture;
    QVERIFY(fixture.load(QStringLiteral("")));
    // Handing the XML over as a global property avoids quoting it inside script source, however
    // long it is.
    fixture.host->engine()->globalObject().setProperty(QStringLiteral("xml"), xml);
    QCOMPARE(fixture.eval(QStringLiteral("JSON.stringify(host.xmlToObject(xml))")).toString(), json);
}

void TestTurntableHost::fetching()
{
    // Answers with the requested path, so each check can tell its own reply from another; no value
    // for /held leaves that request open.
    FakeHttpServer server([](const QString &target) -> std::optional<QByteArray> {
        if (target == QLatin1String("/held"))
            return std::nullopt;
        return QByteArray("hello ") + target.toUtf8();
    });
    ScriptFixture fixture;
    QVERIFY(fixture.load(QStringLiteral("var base = 'http://%1';").arg(server.address())));
    // Without options the call waits and returns the text of the reply.
    QCOMPARE(fixture.eval(QStringLiteral("host.fetchUrl(base + '/a')")).toString(), QStringLiteral("hello /a"));

    // With blocking off the call returns false at once, and the text reaches the callback later.
    // Until then got is null, which the waiting comparison reads as another text.
    QVERIFY(fixture
                .eval(QStringLiteral(
                    "var got = null;"
                    "host.fetchUrl(base + '/b', { blocking: false }, function (text) { got = text; }) === false"))
                .toBool());
    QTRY_COMPARE(fixture.eval(QStringLiteral("got")).toString(), QStringLiteral("hello /b"));

    // No time to wait: false at once, the request still goes out.
    QVERIFY(fixture.eval(QStringLiteral("host.fetchUrl(base + '/held', { timeout: 0 }) === false")).toBool());
    // The request leaves only once the event loop runs, after the call has already returned.
    QTRY_VERIFY(server.targets().contains(QStringLiteral("/held")));

    // The callback runs before the waiting call returns, so its exception is in the log by the
    // next line. The line number counts within the evaluated text.
    fixture.eval(QStringLiteral("host.fetchUrl(base + '/c', {}, function () {\n  null.x;\n})"));
    QCOMPARE(fixture.texts(fixture.errors).size(), 1);
    QVERIFY(
        fixture.texts(fixture.errors).first().startsWith(QStringLiteral("Uncaught exception at line 2 : TypeError")));
}

void TestTurntableHost::fetchingRefusesOtherSchemesAndLargeReplies()
{
    // Every reply is 5 MB, 5 << 20 = 5242880 bytes, which is beyond what fetchUrl accepts.
    FakeHttpServer server([](const QString &) -> std::optional<QByteArray> { return QByteArray(5 << 20, 'x'); });
    ScriptFixture fixture;
    QVERIFY(fixture.load(QStringLiteral("")));
    QVERIFY(fixture.eval(QStringLiteral("host.fetchUrl('file:///etc/hostname') === false")).toBool());
    QCOMPARE(fixture.errors.size(), 1);
    // The refused scheme is told in the log and causes no request.
    QVERIFY(server.targets().isEmpty());

    fixture.host->engine()->globalObject().setProperty(QStringLiteral("url"), server.url(QStringLiteral("/big")));
    // Too large a reply gives the same false as a refused scheme; only the log tells the two
    // apart.
    QVERIFY(fixture.eval(QStringLiteral("host.fetchUrl(url) === false")).toBool());
    QVERIFY(fixture.texts(fixture.errors).join(QLatin1Char('\n')).contains(QStringLiteral("larger than")));
}

// Each attempt has to fail with an exception. One that quietly did nothing would run on and count
// as reached.
void TestTurntableHost::scriptsReachOnlyTheHost_data()
{
    QTest::addColumn<QString>("attempt");
    QTest::newRow("request to a host") << "var r = new XMLHttpRequest(); r.open('GET', base + '/xhr'); r.send();";
    QTest::newRow("request of a file")
        << "var r = new XMLHttpRequest(); r.open('GET', 'file:///etc/hostname'); r.send();";
    QTest::newRow("remote component") << "Qt.createComponent(base + '/panel.qml');";
    QTest::newRow("remote object") << "Qt.createQmlObject('import QtQml 2.0; QtObject {}', null);";
    QTest::newRow("desktop browser") << "Qt.openUrlExternally(base + '/open');";
}

// A driver gets the host's ports, timers and fetchUrl, nothing that reaches other hosts, files or
// the desktop.
void TestTurntableHost::scriptsReachOnlyTheHost()
{
    QFETCH(QString, attempt);
    FakeHttpServer server([](const QString &target) -> std::optional<QByteArray> { return target.toUtf8(); });
    // Declared before the recorder, which writes to it and so has to be destroyed first.
    QList<QUrl> opened;
    UrlRecorder recorder(&opened);
    ScriptFixture fixture;
    QVERIFY(fixture.load(QStringLiteral("var base = 'http://%1';").arg(server.address())));
    // The attempt runs inside a function so that it can return early; "refused" can come only from
    // the catch.
    const QJSValue outcome =
        fixture.eval(QStringLiteral("(function () { try { %1 return 'reached'; } catch (e) { return 'refused'; } })()")
                         .arg(attempt));
    QCOMPARE(outcome.toString(), QStringLiteral("refused"));
    // The exception alone is not enough: nothing may have gone out to the server or the browser
    // before it was thrown.
    QVERIFY(server.targets().isEmpty());
    QVERIFY(opened.isEmpty());
}

void TestTurntableHost::aRequestOfAnUnloadedScriptNeverCallsBack()
{
    // Holds every request, so the reply is still pending when the script is unloaded.
    FakeHttpServer server([](const QString &) -> std::optional<QByteArray> { return std::nullopt; });
    ScriptFixture fixture;
    QVERIFY(fixture.load(QStringLiteral("host.fetchUrl('http://%1/held', { blocking: false },"
                                        "              function () { host.messageLog('called back'); });")
                             .arg(server.address())));
    // Waits until the request has arrived; unloading earlier could prevent it from going out at
    // all, and the test would prove nothing.
    QTRY_COMPARE(server.targets(), QStringList{QStringLiteral("/held")});
    fixture.host->unloadScript();
    server.release("late");
    // Once the request's reply is gone, nothing of it can reach the script any more.
    QTRY_VERIFY(fixture.host->findChildren<QNetworkReply *>().isEmpty());
    // The callback would have logged a message, so an empty log means that it did not run.
    QVERIFY(fixture.messages.isEmpty());
}

// Covers a loop in script code and two waits inside host functions. Each wait would take 600000
// ms, ten minutes, against the 300 ms limit set in the test.
void TestTurntableHost::aScriptThatLoopsOrBlocksIsStopped_data()
{
    QTest::addColumn<QString>("body");

    QTest::newRow("endless loop") << "while (true) {}";
    QTest::newRow("long sleep") << "sleep(600000); return true;";
    QTest::newRow("long read") << "createSerialPort().readLine(600000); return true;";
}

void TestTurntableHost::aScriptThatLoopsOrBlocksIsStopped()
{
    QFETCH(QString, body);

    // The runtime is one object for the whole process, so a limit changed here holds for the other
    // tests until it is put back.
    WzScriptRuntime &runtime = WzScriptRuntime::instance();
    const int limit = runtime.timeLimitMs();
    runtime.setTimeLimitMs(300);
    ScriptFixture fixture;
    QVERIFY(
        fixture.load(QStringLiteral("function exStep() { %1 }\nfunction exIsConnected() { return true; }").arg(body)));
    const bool stepped = fixture.host->step();
    // Put back before the first check, because a failing QVERIFY leaves the function at once.
    runtime.setTimeLimitMs(limit);
    QVERIFY(!stepped);
    // Stopping is told exactly once, however the script was waiting.
    QCOMPARE(fixture.errors.size(), 1);
    QVERIFY(fixture.texts(fixture.errors).first().contains(QStringLiteral("did not return within")));
    // The engine goes on working.
    QVERIFY(fixture.host->isConnected());
}

void TestTurntableHost::aScriptStoppedWhileItLoadsIsNotLoaded()
{
    WzScriptRuntime &runtime = WzScriptRuntime::instance();
    const int limit = runtime.timeLimitMs();
    runtime.setTimeLimitMs(300);
    ScriptFixture fixture;
    // The function and the button are in place before the loop begins, so the checks below show
    // that they were really removed again.
    const bool loaded = fixture.load(QStringLiteral("function exStep() { return true; }\ncontrol.addButton('b');\n"
                                                    "while (true) {}"));
    runtime.setTimeLimitMs(limit);
    // Unlike a script that throws while it loads, a stopped one makes loading fail.
    QVERIFY(!loaded);
    QVERIFY(fixture.texts(fixture.errors).first().contains(QStringLiteral("did not return within")));
    // Nothing of it stays: no entry function, no panel.
    QVERIFY(!fixture.host->hasStep());
    QVERIFY(!fixture.button(QStringLiteral("b")));
}

namespace {

// The resident memory of this process now, and at its peak since resetPeakMemory.
qint64 memoryStatus(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The lines look like "VmRSS: 51200 kB": what follows the field name is trimmed and cut at the
    // first space, and 51200 × 1024 gives 52428800 bytes. A field that is not found gives 0.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}

bool resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // Linux takes the peak back to the present resident size when a 5 is written to this file.
    // False means that the peak could not be reset, and a comparison with it would be worthless.
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace

// Names the code of the script that takes the memory, which also decides how the test has to set
// it going.
enum class Taking { WhileLoading, InAnEntryThatLetsEventsRun, ByATimer, ByAConnectedHandler };
Q_DECLARE_METATYPE(Taking)

void TestTurntableHost::aScriptThatTakesMemoryWithoutEndIsStopped_data()
{
    QTest::addColumn<Taking>("taking");
    QTest::addColumn<QString>("script");
    // Each megabyte comes a few milliseconds after the last, so that the watchdog sees the growth
    // before it is far past the limit; and no script takes more than eight times the limit, so
    // that one that is not stopped holds its memory until its time is up however slowly the
    // machine runs it, and is found out by what stopped it, not by the clock.
    const QString slowly = QStringLiteral("function pause() { var end = Date.now() + 4; while (Date.now() < end) {} }\n"
                                          "var kept = [];\n"
                                          "function more() { return kept.length < 256; }\n");
    // more() allows 256 buffers of 1 MB, eight times the 32 MB limit; after that the loop only
    // goes on running.
    QTest::newRow("array buffers while it loads")
        << Taking::WhileLoading
        << slowly + QStringLiteral("for (;;) { if (more()) kept.push(new ArrayBuffer(1 << 20)); pause(); }");
    // The text grows from 1 character to 1 << 27 in 27 doublings, so each jump is as large as all
    // that came before. Only a character code is kept at every turn.
    QTest::newRow("a string that doubles while it loads")
        << Taking::WhileLoading
        << slowly
               + QStringLiteral("var s = 'x';\nfor (;;) { if (s.length < (1 << 27)) s = s + s; "
                                "kept.push(s.charCodeAt(s.length - 1)); pause(); }");
    // Events are let in between the buffers, so other code of the host gets to run while the entry
    // function is still on the stack.
    QTest::newRow("array buffers in an entry function that lets events run")
        << Taking::InAnEntryThatLetsEventsRun
        << slowly
               + QStringLiteral("function exStep() { for (;;) { if (more()) kept.push(new ArrayBuffer(1 << 20)); "
                                "host.processEvents(); pause(); } }");
    // Loading finishes normally here; the memory is taken afterwards, a little with each tick.
    QTest::newRow("array buffers kept by a timer's handler")
        << Taking::ByATimer
        << slowly
               + QStringLiteral("var timer = createTimer(1);\n"
                                "timer.ontimeout = function () { if (more()) kept.push(new ArrayBuffer(1 << 20)); "
                                "pause(); };\n"
                                "timer.start();");
    // Has no pause of its own, because the test sends the signal once for each buffer.
    QTest::newRow("array buffers kept by a handler connected to a signal")
        << Taking::ByAConnectedHandler
        << slowly
               + QStringLiteral("host.currentTableChanged.connect(function () { if (more()) "
                                "kept.push(new ArrayBuffer(1 << 20)); });");
}

// A script that takes memory without end, in whatever code of it runs, is stopped once it holds
// the limit, long before its time is up: unloaded (which frees what it holds), the table no
// longer usable, and the log says why.
void TestTurntableHost::aScriptThatTakesMemoryWithoutEndIsStopped()
{
    QFETCH(Taking, taking);
    QFETCH(QString, script);
    WzScriptRuntime &runtime = WzScriptRuntime::instance();
    // Both limits belong to the shared runtime and are put back below.
    const qint64 memoryLimit = runtime.memoryLimitBytes();
    const int timeLimit = runtime.timeLimitMs();
    constexpr qint64 limit = qint64(32) << 20;
    runtime.setMemoryLimitBytes(limit);
    // Far beyond what taking the limit needs on a machine that runs the script at a crawl: a
    // script that is not stopped for its memory is stopped for its time, and fails the test.
    constexpr int timeLimitMs = 120000;
    runtime.setTimeLimitMs(timeLimitMs);
    ScriptFixture fixture;
    QSignalSpy failed(fixture.host.get(), &WzTurntableControl::failed);
    // The peak has to be reset before the starting size is read, or memory used by earlier tests
    // would count as growth.
    QVERIFY(resetPeakMemory());
    const qint64 before = memoryStatus("VmRSS:");
    const bool loaded = fixture.load(script);
    // Only a script stopped while it loads makes loading fail; the other rows load first and take
    // their memory later.
    QCOMPARE(loaded, taking != Taking::WhileLoading);
    if (taking == Taking::InAnEntryThatLetsEventsRun)
        QVERIFY(!fixture.host->step());
    // Does nothing for the other rows. Its 300 rounds are more than the 256 buffers the handler
    // may keep, and the loop ends as soon as the failure is told.
    for (int column = 0; taking == Taking::ByAConnectedHandler && column < 300 && failed.isEmpty(); ++column) {
        fixture.host->updateTablePosition(column, 0, 0);
        QCoreApplication::processEvents();
    }
    // Also runs the event loop that the timer's row needs, since nothing else in the test would
    // let its ticks through. Exactly one failure may be reported.
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, timeLimitMs);
    const qint64 peak = memoryStatus("VmHWM:");
    runtime.setMemoryLimitBytes(memoryLimit);
    runtime.setTimeLimitMs(timeLimit);
    const QString reason = QStringLiteral("The turntable script test took more than 32 MB of memory and was stopped.");
    // The reason has to agree in three places: the signal, the host's failure() and the log. It
    // names the script and gives the limit, 32 << 20 bytes, as 32 MB.
    QCOMPARE(failed.first().first().toString(), reason);
    QCOMPARE(fixture.host->failure(), reason);
    QVERIFY2(fixture.texts(fixture.errors).contains(reason), qPrintable(fixture.texts(fixture.errors).join(u'\n')));
    // The host still has an engine after the unload, but none of the script's globals are left in
    // it.
    QVERIFY(!fixture.host->engine()->globalObject().hasProperty(QStringLiteral("kept")));
    // Bounded: what the last step took beyond the limit, not gigabytes.
    QVERIFY2(peak - before < 8 * limit, qPrintable(QStringLiteral("%1 MB more").arg((peak - before) >> 20)));
}

void TestTurntableHost::unloadingWithScriptCodeOnTheStack()
{
    ScriptFixture fixture;
    QVERIFY(fixture.load(QStringLiteral("function exStep() { while (true) host.processEvents(); }"
                                        "var button = control.addButton('b'); button.onclick = exStep;")));
    // Turns null once the engine is deleted, which must not happen while its code is still on the
    // stack.
    QPointer<QJSEngine> engine = fixture.host->engine();
    // From an event loop that the script's own code runs, once from an entry function and once
    // from a handler of its own widget.
    QTimer::singleShot(20, fixture.host.get(), &WzTurntableControl::unloadScript);
    // The script's loop has no end of its own, so step can return only because the unloading
    // breaks it off.
    QVERIFY(!fixture.host->step());
    // Waits, because the engine may be deleted only after the script's code has returned.
    QTRY_VERIFY(!engine);

    // The same again, but with a click on the script's own button, which the unloading removes
    // while its handler is running.
    QVERIFY(fixture.load(QStringLiteral("var button = control.addButton('b');"
                                        "button.onclick = function () { while (true) host.processEvents(); };")));
    engine = fixture.host->engine();
    QTimer::singleShot(20, fixture.host.get(), &WzTurntableControl::unloadScript);
    fixture.button(QStringLiteral("b"))->click();
    QTRY_VERIFY(!engine);
    // Ending a script by unloading it is not an exception and leaves no trace in the log.
    QVERIFY(fixture.errors.isEmpty());
}

void TestTurntableHost::deletingTheHostWithScriptCodeOnTheStack()
{
    ScriptFixture fixture;
    QVERIFY(fixture.load(QStringLiteral("function exStep() { while (true) host.processEvents(); }")));
    QPointer<QJSEngine> engine = fixture.host->engine();
    // A plain pointer, because the fixture's own is emptied by the timer while step is still
    // running. After that call the pointer is no longer valid and is not used again.
    WzTurntableControl *host = fixture.host.get();
    QTimer::singleShot(20, host, [&fixture] { fixture.host.reset(); });
    // The host is deleted in the middle of its own step, which still has to return false without
    // touching its members.
    QVERIFY(!host->step());
    QTRY_VERIFY(!engine);
}

void TestTurntableHost::timerHandlers()
{
    ScriptFixture fixture;
    // The first run of slow handles events for 50 ms while its timer with interval 0 keeps
    // ticking, and depth would reach 2 if a tick ran it inside itself. The single-shot timer is
    // given the same handler twice.
    QVERIFY(fixture.load(QStringLiteral(
        "var runs = 0, depth = 0, deepest = 0;"
        "var ticking = createTimer(0);"
        "var slow = function () {"
        "    runs++; depth++; deepest = Math.max(deepest, depth);"
        "    if (runs === 1) { var end = Date.now() + 50; while (Date.now() < end) host.processEvents(); }"
        "    depth--;"
        "};"
        "ticking.ontimeout = slow; ticking.onTimeout = slow; ticking.start();"
        "var once = 0; var single = createTimer(0, true);"
        "var count = function () { once++; }; single.ontimeout = count; single.ontimeout = count;"
        "single.start();")));
    QTRY_VERIFY(fixture.eval(QStringLiteral("runs")).toInt() >= 3);
    // Ticks during the first run's event loop do not run the handler inside itself.
    QCOMPARE(fixture.eval(QStringLiteral("deepest")).toInt(), 1);
    // Two things could make this more than 1: a second tick, or an assignment that adds a handler
    // instead of replacing the old one.
    QCOMPARE(fixture.eval(QStringLiteral("once")).toInt(), 1);
    QCOMPARE(fixture.eval(QStringLiteral("single.singleShot && ticking.interval === 0")).toBool(), true);
}

// A function connected to a signal (as drivers connect their port's newMessage) and a timer's
// handler that throw are told in the log, each exception once; a handler that is disconnected
// again stops running.
void TestTurntableHost::handlerExceptionsReachTheLog()
{
    ScriptFixture fixture;
    // onMove counts before it throws, and it throws for column 2 only, so moves shows every call
    // and the log just the failures.
    QVERIFY(fixture.load(
        QStringLiteral("var moves = 0;\n"
                       "function onMove(column) { moves++; if (column === 2) throw new Error('port jammed'); }\n"
                       "host.currentTableChanged.connect(onMove);\n"
                       "var ticks = 0; var timer = createTimer(0);\n"
                       "timer.ontimeout = function () { ticks++; throw new TypeError('no reply'); };\n"
                       "timer.start();\n")));
    // At least three ticks have thrown by now, which makes the single log entry below a real
    // check.
    QTRY_VERIFY(fixture.eval(QStringLiteral("ticks")).toInt() >= 3);
    fixture.host->updateTablePosition(1, 0, 0);
    fixture.host->updateTablePosition(2, 0, 0);
    fixture.host->updateTablePosition(2, 0, 0);
    // Three moves reached the handler: an exception does not disconnect it.
    QCOMPARE(fixture.eval(QStringLiteral("moves")).toInt(), 3);
    // The two moves to column 2 threw the same exception and share one entry. The timer's comes
    // first because its ticks were awaited before the moves.
    QCOMPARE(fixture.texts(fixture.errors),
             (QStringList{QStringLiteral("Script: uncaught handler exception: TypeError: no reply"),
                          QStringLiteral("Script: uncaught handler exception: Error: port jammed")}));

    fixture.eval(QStringLiteral("host.currentTableChanged.disconnect(onMove)"));
    fixture.host->updateTablePosition(2, 0, 0);
    // The count stays at 3, so the handler was not called for the last move.
    QCOMPARE(fixture.eval(QStringLiteral("moves")).toInt(), 3);
    // A script loaded again is told of its exceptions afresh.
    fixture.eval(QStringLiteral("timer.stop()"));
    QVERIFY(fixture.load(
        QStringLiteral("host.currentTableChanged.connect(function () { throw new Error('port jammed'); });")));
    fixture.host->updateTablePosition(0, 0, 0);
    // Two entries from the first script and one from the second: the same text as before is logged
    // again, because the record of what was told starts anew with each load.
    QCOMPARE(fixture.texts(fixture.errors).size(), 3);
    QCOMPARE(fixture.texts(fixture.errors).last(),
             QStringLiteral("Script: uncaught handler exception: Error: port jammed"));
}

// The classes with Q_OBJECT are defined in this source file, so the moc code has to be included
// after them.
QTEST_MAIN(TestTurntableHost)
#include "tst_turntablehost.moc"

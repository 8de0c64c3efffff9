// "mecha.qs" against a Mecha table of our own: its web interface on 127.0.0.1 (XML and JSON
// replies) and its serial link, both connected from the setup panel.
#include "driverfixture.h"
#include "fakehttpserver.h"

#include <QLabel>
#include <QUrlQuery>

namespace {

// Where the table stands after a request; XML for the beep, JSON otherwise.
class MechaTable
{
public:
    // Applies the query to the angle first and then writes the reply, so the answer to a move
    // already holds the new position. "rd1" turns by an amount, "ad1" goes to an angle, and "sd1"
    // zeroes the angle whatever its value. A query with none of these leaves the table standing.
    QByteArray reply(const QString &query)
    {
        const QUrlQuery items(query);
        if (items.hasQueryItem(QStringLiteral("rd1")))
            m_degrees += items.queryItemValue(QStringLiteral("rd1")).toDouble();
        if (items.hasQueryItem(QStringLiteral("ad1")))
            m_degrees = items.queryItemValue(QStringLiteral("ad1")).toDouble();
        if (items.hasQueryItem(QStringLiteral("sd1")))
            m_degrees = 0;
        // One decimal is always written, so 10 becomes "10.0", the form the position label is
        // checked for.
        const QByteArray position = QByteArray::number(m_degrees, 'f', 1);
        // The beep reports a fixed 87% and the JSON reply the battery member, 86% by default, so
        // the label tells which of the two replies it was filled from.
        if (items.hasQueryItem(QStringLiteral("beep")))
            return "<status><d1>" + position + "</d1><m3>87%</m3></status>";
        // Both values are JSON strings, not numbers: {"d1":"10.0","m3":"86%"}.
        return R"({"d1":")" + position + R"(","m3":")" + battery + R"("})";
    }

    // Public so that a test can put a text of its own into the JSON replies; it is inserted
    // unescaped, so it must hold no quotes or backslashes.
    QByteArray battery = "86%";

private:
    // Not wrapped to a full turn: a move to -10 is reported as -10.0, not 350.0.
    double m_degrees = 0;
};

class MechaSerialController : public FakeSerialController
{
public:
    // m_table is destroyed before the base class destructor runs, so answering has to end here.
    ~MechaSerialController() override { stop(); }

protected:
    qsizetype frameLength(const QByteArray &pending) const override { return lineLength(pending, '\n'); }
    QByteArray answer(const QByteArray &frame) override
    {
        // Strips the serial wrapping so that MechaTable sees the same query as over the web:
        // "##USBRAW##&beep=1&ij=1\n" becomes "beep=1".
        const QByteArray query = frame.trimmed().replace("##USBRAW##&", "").replace("&ij=1", "");
        return m_table.reply(QString::fromLatin1(query)) + "\n";
    }

private:
    MechaTable m_table;
};

const QString script = QStringLiteral("mecha.qs");
// Opening part of each expected move query; the closing "&" lets the tests append "rd1=" or "ad1="
// directly.
const QString move = QStringLiteral("pr1=medium&ms1=32&sp1=6&");

// The setup panel's connect buttons: the first for the address, the second for the serial port.
QAbstractButton *connectButton(const DriverFixture &fixture, int which)
{
    int found = 0;
    for (WzScriptWidget *wrapper : fixture.setupPanel()->widgets()) {
        auto *button = wrapper ? qobject_cast<QAbstractButton *>(wrapper->widget()) : nullptr;
        // found is raised only for buttons that read "connect", because the conditions before it
        // cut the test short. So which counts from 0 among those buttons, not among all widgets.
        if (button && button->text() == QLatin1String("connect") && found++ == which)
            return button;
    }
    return nullptr;
}

} // namespace

class TestMechaDriver : public QObject
{
    Q_OBJECT

private slots:
    void overTheWebInterface();
    void overTheSerialPort();
    void noTableAtTheAddress();
    void longBatteryStateIsShownInPart();
};

void TestMechaDriver::overTheWebInterface()
{
    MechaTable table;
    // Passes on what follows the "?": "/ij?beep=1" gives "beep=1". The handler holds a reference
    // to table, which is declared before the server and therefore outlives it.
    FakeHttpServer server([&table](const QString &target) -> std::optional<QByteArray> {
        return table.reply(target.section(QLatin1Char('?'), 1));
    });
    DriverFixture fixture;
    // With no serial port on offer, the web address is the only way to the table.
    fixture.offerPorts(script, QStringLiteral("mechaSerialPort"), {});
    QVERIFY(fixture.loadDriver(script));
    // The capture dock's connect cannot reach this table.
    QVERIFY(!fixture.lastConnection());
    QVERIFY(fixture.host->isConnected());
    QVERIFY(!fixture.controlEnabled());
    QVERIFY(server.targets().isEmpty());

    // Handing the address over as a script property avoids quoting it inside the evaluated text.
    fixture.host->engine()->globalObject().setProperty(QStringLiteral("address"), server.address());
    fixture.eval(QStringLiteral("ipEdit.text = address"));
    connectButton(fixture, 0)->click();
    QCOMPARE(server.takeTargets(), QStringList{QStringLiteral("/ij?beep=1")});
    QVERIFY(fixture.lastConnection());
    QVERIFY(fixture.controlEnabled());
    // 87% can only come from the XML reply to the beep.
    QCOMPARE(fixture.eval(QStringLiteral("batteryLabel.text")).toString(), QStringLiteral("Battery: 87%"));
    QCOMPARE(QSettings().value("turntable/settings/mecha/mechaIp").toString(), server.address());

    QVERIFY(fixture.host->startSequence(36, 1));
    QVERIFY(fixture.host->step());
    // 36 columns make 360 / 36 = 10 degrees for each step, sent as a relative turn; moveTo() below
    // sends an absolute angle instead.
    QCOMPARE(server.takeTargets(), QStringList{QStringLiteral("/ij?") + move + QStringLiteral("rd1=10&synch=true")});
    QCOMPARE(fixture.eval(QStringLiteral("positionLabel.text")).toString(), QStringLiteral("Pos: 10.0°"));
    // Column 35 lies ten degrees behind column 0: the short way round.
    QVERIFY(fixture.host->moveTo(35, 0));
    QCOMPARE(server.takeTargets(), QStringList{QStringLiteral("/ij?") + move + QStringLiteral("ad1=-10&synch=true")});
    QVERIFY(fixture.host->triggerCamera());
    QCOMPARE(server.takeTargets(), QStringList{QStringLiteral("/ij?focus=100&shutter=500")});

    // The table stands at -10 by now. Reset takes it to 0, so the turn by -5 ends at -5.0 rather
    // than -15.0.
    fixture.button(QStringLiteral("Reset"))->click();
    // Press and release together must cause exactly one move request.
    QTest::mousePress(fixture.button(QStringLiteral("<")), Qt::LeftButton);
    QTest::mouseRelease(fixture.button(QStringLiteral("<")), Qt::LeftButton);
    QCOMPARE(server.takeTargets(), (QStringList{QStringLiteral("/ij?sd1=0.0"),
                                                QStringLiteral("/ij?") + move + QStringLiteral("rd1=-5&synch=true")}));
    QCOMPARE(fixture.eval(QStringLiteral("positionLabel.text")).toString(), QStringLiteral("Pos: -5.0°"));
    QVERIFY(fixture.errors.isEmpty());
}

void TestMechaDriver::overTheSerialPort()
{
    MechaSerialController controller;
    START_CONTROLLER(controller);
    DriverFixture fixture;
    fixture.offerPorts(script, QStringLiteral("mechaSerialPort"), {controller.portName()});
    QVERIFY(fixture.loadDriver(script));
    connectButton(fixture, 1)->click();
    // The same beep query as over the web, wrapped for the serial link and ended by a newline.
    QCOMPARE(controller.takeTranscript(), QStringList{QStringLiteral("##USBRAW##&beep=1&ij=1\\n")});
    QVERIFY(fixture.controlEnabled());
    QVERIFY(fixture.host->startSequence(8, 1));
    QVERIFY(fixture.host->step());
    // Eight columns make 360 / 8 = 45 degrees for each step.
    QCOMPARE(controller.takeTranscript(),
             QStringList{QStringLiteral("##USBRAW##&") + move + QStringLiteral("rd1=45&synch=true&ij=1\\n")});
    QCOMPARE(fixture.eval(QStringLiteral("positionLabel.text")).toString(), QStringLiteral("Pos: 45.0°"));
    QVERIFY(fixture.host->disconnectPort());
    QVERIFY(!fixture.controlEnabled());
}

// A table whose battery state is megabytes long: the label on the control panel shows the start
// of it within bounds, rather than wrapping megabytes on the window's thread at every change.
void TestMechaDriver::longBatteryStateIsShownInPart()
{
    MechaTable table;
    // 6 bytes times 600000 are 3.6 million, above the 3000000 checked below.
    table.battery = QByteArray("empty ").repeated(600000);
    FakeHttpServer server([&table](const QString &target) -> std::optional<QByteArray> {
        return table.reply(target.section(QLatin1Char('?'), 1));
    });
    DriverFixture fixture;
    fixture.offerPorts(script, QStringLiteral("mechaSerialPort"), {});
    QVERIFY(fixture.loadDriver(script));
    fixture.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.window));
    fixture.host->engine()->globalObject().setProperty(QStringLiteral("address"), server.address());
    fixture.eval(QStringLiteral("ipEdit.text = address"));
    connectButton(fixture, 0)->click();
    QVERIFY(fixture.controlEnabled());
    QVERIFY(fixture.host->startSequence(36, 1));
    // The beep reply does not carry the long text; it first arrives with the JSON answer to this
    // step, so the label search has to come afterwards.
    QVERIFY(fixture.host->step());
    // The script's own property keeps the full text; only the QLabel searched for next is held to
    // a limit.
    QVERIFY(fixture.eval(QStringLiteral("batteryLabel.text")).toString().size() > 3000000);
    QLabel *battery = nullptr;
    for (QLabel *label : fixture.controlBox->findChildren<QLabel *>()) {
        if (label->text().startsWith(QStringLiteral("Battery: empty")))
            battery = label;
    }
    QVERIFY(battery);
    // Retries until the condition holds or the time runs out, since the label may be shortened
    // only after control returns to the event loop.
    QTRY_VERIFY2(battery->text().size() < 30000, qPrintable(QString::number(battery->text().size())));
    QVERIFY(battery->text().startsWith(QStringLiteral("Battery: empty empty")));
}

void TestMechaDriver::noTableAtTheAddress()
{
    DriverFixture fixture;
    fixture.offerPorts(script, QStringLiteral("mechaSerialPort"), {});
    QVERIFY(fixture.loadDriver(script));
    // Nothing listens on port 1 of this machine: the request fails at once.
    fixture.eval(QStringLiteral("ipEdit.text = '127.0.0.1:1'"));
    connectButton(fixture, 0)->click();
    // Looks for this text among the errors, so others may stand beside it.
    QVERIFY(fixture.texts(fixture.errors).contains(QStringLiteral("No table found.")));
    QVERIFY(!fixture.controlEnabled());
    // Without a connected table a step has to report failure.
    QVERIFY(!fixture.host->step());
}

QTEST_MAIN(TestMechaDriver)
#include "tst_mechadriver.moc"

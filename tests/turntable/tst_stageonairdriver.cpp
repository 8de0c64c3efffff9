// "stageonair.qs" against a Stage On Air controller of our own: echoed commands, quick shooting
// with one report per shot, and no stepwise moves.
#include "driverfixture.h"

#include <QTimer>

namespace {

// Stands in for the real table. Each frame is one line with its line feed, and the reply is the
// frame itself. The start command also brings one OVR_SHOOT_ line per shot, counted from the last
// OVR_SETSTEPS_, unless holdsShots keeps them back for releaseShots.
class StageOnAirController : public FakeSerialController
{
public:
    // Stops while this class's overrides and members still exist: once this body is done, virtual
    // calls no longer reach them.
    ~StageOnAirController() override { stop(); }

    // The shots of a quick shoot wait for releaseShots.
    bool holdsShots = false;

    // Sends the shots that answer held back, numbered from 1 to the step count the driver last
    // set; with no step count yet it sends no shot lines.
    void releaseShots()
    {
        QByteArray shots;
        for (int shot = 1; shot <= m_columns; ++shot)
            shots += "OVR_SHOOT_" + QByteArray::number(shot) + "\n";
        send(shots);
    }

protected:
    qsizetype frameLength(const QByteArray &pending) const override { return lineLength(pending, '\n'); }

    QByteArray answer(const QByteArray &frame) override
    {
        // The line feed that wakes the controller gets no echo: the driver discards what comes
        // within a fixed 100 ms after it, which a loaded machine may not give the controller.
        if (frame == "\n")
            return QByteArray();
        // The prefix is 13 characters long, so "OVR_SETSTEPS_036\n" leaves "036\n", trimmed and
        // read as decimal 36.
        if (frame.startsWith("OVR_SETSTEPS_"))
            m_columns = frame.mid(13).trimmed().toInt();
        // Other commands are only echoed. A held start is echoed too, so the driver sees it
        // accepted and then waits for shots.
        if (frame != "OVR_START_000\n" || holdsShots)
            return frame;
        // The echo has to come before the shots: with 36 steps the reply is the start line and
        // then 36 shot lines.
        QByteArray reply = frame;
        for (int shot = 1; shot <= m_columns; ++shot)
            reply += "OVR_SHOOT_" + QByteArray::number(shot) + "\n";
        return reply;
    }

private:
    int m_columns = 0;
};

const QString script = QStringLiteral("stageonair.qs");

// What one quick shoot of 36 columns sends, in order; the start comes last, after the settings it
// relies on. The transcript shows a line feed as a backslash and an n, hence the doubled
// backslash.
const QStringList quickShootCommands{QStringLiteral("OVR_PREFPRETI_050\\n"), QStringLiteral("OVR_PREFFOLTI_050\\n"),
                                     QStringLiteral("OVR_SETSTEPS_036\\n"),  QStringLiteral("OVR_STEPSHOOT_000\\n"),
                                     QStringLiteral("OVR_SHOOTTURN_000\\n"), QStringLiteral("OVR_START_000\\n")};

} // namespace

class TestStageOnAirDriver : public QObject
{
    Q_OBJECT

private slots:
    void connectsStartsAndCannotStep();
    void quickShootReportsEveryShot();
    void quickShootRefusesBadGridsAndSecondStarts();
    void controlPanel();
    void noTableFound();
};

void TestStageOnAirDriver::connectsStartsAndCannotStep()
{
    StageOnAirController controller;
    START_CONTROLLER(controller);
    DriverFixture fixture;
    // The port must be on offer before the script loads, because the driver connects during
    // loading.
    fixture.offerPorts(script, QStringLiteral("port"), {controller.portName()});
    QVERIFY(fixture.loadDriver(script));
    QCOMPARE(controller.takeTranscript(), (QStringList{QStringLiteral("\\n"), QStringLiteral("OVR_RESETPOSANG\\n")}));
    QVERIFY(fixture.lastConnection());
    QVERIFY(fixture.controlEnabled());

    // Starting a stepwise sequence sets the step count but sends no OVR_START_000, so the table
    // stands still.
    QVERIFY(fixture.host->startSequence(36, 1));
    QCOMPARE(controller.takeTranscript(),
             (QStringList{QStringLiteral("OVR_SETSTEPS_036\\n"), QStringLiteral("OVR_STEPSHOOT_000\\n")}));
    // A stepwise sequence has only moveTo, which gives no result: the first move fails.
    QVERIFY(!fixture.host->hasStep());
    QVERIFY(fixture.host->hasMoveTo());
    QVERIFY(!fixture.host->moveTo(1, 0));
    QVERIFY(!fixture.host->triggerCamera());
    // takeTranscript also empties the record, so this covers just the calls since startSequence:
    // none of them sent a command.
    QVERIFY(controller.takeTranscript().isEmpty());
    QVERIFY(fixture.errors.isEmpty());
}

void TestStageOnAirDriver::quickShootReportsEveryShot()
{
    StageOnAirController controller;
    START_CONTROLLER(controller);
    DriverFixture fixture;
    QVERIFY(fixture.connectTo(controller, script, QStringLiteral("port")));
    QVERIFY(fixture.host->hasQuickShoot());
    QVERIFY(fixture.host->quickShoot(36, 1));
    QCOMPARE(controller.takeTranscript(), quickShootCommands);
    // Shot 1 is reported as column 0 and shot 36 as column 35, so the positions run from 0 to the
    // column count less one.
    QCOMPARE(fixture.positions.size(), 36);
    QCOMPARE(fixture.positions.first(), (QList<QVariant>{0, 0, 0}));
    QCOMPARE(fixture.positions.last(), (QList<QVariant>{35, 0, 0}));
    QVERIFY(fixture.errors.isEmpty());

    // Aborted while the table turns: the controller is stopped and the quick shoot failed.
    {
        std::lock_guard lock(controller.mutex());
        controller.holdsShots = true;
    }
    // quickShoot returns only when the shoot is over, so the abort is queued beforehand and fires
    // from the event loop that runs inside the call.
    QTimer::singleShot(50, fixture.host.get(), &WzTurntableControl::abort);
    QVERIFY(!fixture.host->quickShoot(36, 1));
    // The start went out in full before the abort, so the stop follows the complete command list.
    QCOMPARE(controller.takeTranscript(), quickShootCommands + QStringList{QStringLiteral("OVR_STOP\\n")});
}

void TestStageOnAirDriver::quickShootRefusesBadGridsAndSecondStarts()
{
    StageOnAirController controller;
    START_CONTROLLER(controller);
    DriverFixture fixture;
    QVERIFY(fixture.connectTo(controller, script, QStringLiteral("port")));
    // An empty grid is refused before anything is sent; the transcript at the end of this test
    // would show any command it had caused.
    QVERIFY(!fixture.host->quickShoot(0, 1));
    QCOMPARE(fixture.texts(fixture.errors), QStringList{QStringLiteral("no rows or columns!")});

    {
        std::lock_guard lock(controller.mutex());
        controller.holdsShots = true;
    }
    // Begins as true so that a timer that never fires fails the test as well.
    bool second = true;
    // Runs inside the first quick shoot, which is still waiting for its held shots. The shots are
    // released only after the second attempt has returned; otherwise the first shoot might be over
    // and the driver no longer busy.
    QTimer::singleShot(50, fixture.host.get(), [&] {
        second = fixture.host->quickShoot(36, 1);
        controller.releaseShots();
    });
    QVERIFY(fixture.host->quickShoot(36, 1));
    QVERIFY(!second);
    QCOMPARE(fixture.texts(fixture.errors).last(), QStringLiteral("busy"));
    // One list of commands for three calls: neither the empty grid nor the second start reached
    // the controller.
    QCOMPARE(controller.takeTranscript(), quickShootCommands);
}

void TestStageOnAirDriver::controlPanel()
{
    StageOnAirController controller;
    START_CONTROLLER(controller);
    DriverFixture fixture;
    QVERIFY(fixture.connectTo(controller, script, QStringLiteral("port")));
    // Six buttons, six commands in the same order: each click sends exactly one line.
    for (const char *button : {"Reset", "Move to 90", "<<", "Stop", ">>", "Trigger"})
        fixture.button(QLatin1String(button))->click();
    QCOMPARE(controller.takeTranscript(),
             (QStringList{QStringLiteral("OVR_RESETPOSANG\\n"), QStringLiteral("OVR_GOTOANG_090\\n"),
                          QStringLiteral("OVR_TURNCW\\n"), QStringLiteral("OVR_STOP\\n"),
                          QStringLiteral("OVR_TURNCCW\\n"), QStringLiteral("OVR_SHOOT\\n")}));
    // The box value is sent divided by ten in three digits, 1230 as 123. The second preference
    // goes along with it, unchanged at 050.
    fixture.eval(QStringLiteral("preTriggerBox.setValue(1230)"));
    QCOMPARE(controller.takeTranscript(),
             (QStringList{QStringLiteral("OVR_PREFPRETI_123\\n"), QStringLiteral("OVR_PREFFOLTI_050\\n")}));
    // The setting keeps the value of the box, not the divided number that was sent.
    QCOMPARE(QSettings().value("turntable/settings/stageonair/pretriggertime").toInt(), 1230);
}

void TestStageOnAirDriver::noTableFound()
{
    StageOnAirController controller;
    START_CONTROLLER(controller);
    DriverFixture fixture;
    // The first list is what the driver sends before it gives up, the second what it logs; the
    // first error ends after "Reply: " because there is no reply text to show.
    fixture.expectNoTable(controller, script, QStringLiteral("port"),
                          {QStringLiteral("\\n"), QStringLiteral("OVR_RESETPOSANG\\n")},
                          {QStringLiteral("Error! Cmd: OVR_RESETPOSANG Reply: "), QStringLiteral("No table found.")});
}

QTEST_MAIN(TestStageOnAirDriver)
#include "tst_stageonairdriver.moc"

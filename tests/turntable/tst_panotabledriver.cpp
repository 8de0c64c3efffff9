// "panotable.qs" against a Panotable controller of our own: commands answered by "OK", moves
// watched with "?", quick shooting, the position display and a lost connection.
#include "driverfixture.h"

namespace {

// Plays a Panotable controller on a serial line and checks, command by command, what the
// panotable.qs driver sends to it. answer() keeps the steps left of the running move: a move
// command sets them, a poll with "?" reports and lowers them, and "OK" comes once none are left.
// That makes the number of polls per move predictable, so the tests can compare whole transcripts.
// A transcript covers what was sent since the one before, so the order of calls within a test
// matters. The destructor stops the controller while its overrides and counters still exist.
class PanotableController : public FakeSerialController
{
public:
    ~PanotableController() override { stop(); }

protected:
    qsizetype frameLength(const QByteArray &pending) const override { return lineLength(pending, '\n'); }

    // A move reports its steps once before it ends; a quick shoot counts down a quarter turn
    // per poll.
    QByteArray answer(const QByteArray &frame) override
    {
        const QByteArray command = frame.trimmed();
        if (command == "?") {
            // The old value is reported before it is lowered: Move:0;533 yields ?533 and then OK,
            // two polls in all.
            if (m_left == 0)
                return "OK\n";
            const QByteArray reply = "?" + QByteArray::number(m_left) + "\n";
            m_left = std::max(0, m_left - m_decrement);
            return reply;
        }
        if (command.startsWith("Move:")) {
            // Skips the seven characters of "Move:0;", direction digit included. The decrement is
            // the whole distance, so a single report uses it up.
            m_left = command.mid(7).toInt();
            m_decrement = m_left;
        } else if (command.startsWith("KMove:0;")) {
            // KMove:0;19200;36 gives 19200 steps and a decrement of 4800, so the polls report
            // 19200, 14400, 9600 and 4800 before OK. The shot count after the second semicolon is
            // ignored.
            m_left = command.mid(8).split(';').first().toInt();
            m_decrement = m_left / 4;
        }
        return "OK\n";
    }

private:
    int m_left = 0;
    int m_decrement = 0;
};

const QString script = QStringLiteral("panotable.qs");

QStringList moveCommands(const QString &move)
{
    // One move on the wire: four settings, the move itself, then two polls, answered with the
    // steps and with OK. If the countdown in answer() changes, this list has to follow.
    return {QStringLiteral("SetParam:500;0;0;20;0;0\\n"),
            QStringLiteral("Clock:4000\\n"),
            QStringLiteral("Accel:1000\\n"),
            QStringLiteral("StepDiv:16\\n"),
            move + QStringLiteral("\\n"),
            QStringLiteral("?\\n"),
            QStringLiteral("?\\n")};
}

} // namespace

class TestPanotableDriver : public QObject
{
    Q_OBJECT

private slots:
    void connectsStepsAndMoves();
    void quickShoot();
    void controlPanel();
    void noTableFound();
    void lostConnection();
};

void TestPanotableDriver::connectsStepsAndMoves()
{
    PanotableController controller;
    START_CONTROLLER(controller);
    DriverFixture fixture;
    fixture.offerPorts(script, QStringLiteral("port"), {controller.portName()});
    QVERIFY(fixture.loadDriver(script));
    // The first three commands are the probe that noTableFound expects too; the laser and
    // translation lines come only after the controller has answered.
    QCOMPARE(
        controller.takeTranscript(),
        (QStringList{QStringLiteral("cStepDiv:16\\n"), QStringLiteral("StepDiv:16\\n"), QStringLiteral("StepDiv:16\\n"),
                     QStringLiteral("Laser:0\\n"), QStringLiteral("Translation:1.0\\n")}));
    QVERIFY(fixture.lastConnection());
    QVERIFY(fixture.controlEnabled());

    QVERIFY(fixture.host->startSequence(36, 1));
    QCOMPARE(controller.takeTranscript(), QStringList{QStringLiteral("Laser:0\\n")});
    // The XL: 19200 steps a turn, 533.3 a column.
    QVERIFY(fixture.host->step());
    QCOMPARE(controller.takeTranscript(), moveCommands(QStringLiteral("Move:0;533")));
    // Column 35 is the one before column 0: back two columns.
    QVERIFY(fixture.host->moveTo(35, 0));
    // Twice the 533 sent before, not 1066.7 rounded up; the leading 1 reverses the direction.
    QCOMPARE(controller.takeTranscript(), moveCommands(QStringLiteral("Move:1;1066")));
    QVERIFY(fixture.host->triggerCamera());
    QVERIFY(fixture.host->abort());
    QCOMPARE(controller.takeTranscript(), (QStringList{QStringLiteral("Knips\\n"), QStringLiteral("#\\n")}));
    QVERIFY(fixture.errors.isEmpty());

    // The GR turns 165888 steps a revolution.
    fixture.eval(QStringLiteral("modelBox.setCurrentValue(2)"));
    QCOMPARE(QSettings().value("turntable/settings/panotable/tabletype").toInt(), 2);
    QVERIFY(fixture.host->startSequence(36, 1));
    QVERIFY(fixture.host->step());
    // 165888 / 36 is exactly 4608. The change of model sent nothing by itself, or it would stand
    // ahead of Laser:0.
    QCOMPARE(controller.takeTranscript(),
             QStringList{QStringLiteral("Laser:0\\n")} + moveCommands(QStringLiteral("Move:0;4608")));
}

void TestPanotableDriver::quickShoot()
{
    PanotableController controller;
    START_CONTROLLER(controller);
    DriverFixture fixture;
    QVERIFY(fixture.connectTo(controller, script, QStringLiteral("port")));
    // Zero rows are refused with a single error. Any command sent for this call would show up in
    // the transcript compared below.
    QVERIFY(!fixture.host->quickShoot(36, 0));
    QCOMPARE(fixture.texts(fixture.errors), QStringList{QStringLiteral("no rows or columns!")});

    QVERIFY(fixture.host->quickShoot(36, 1));
    // Half a column first, then one turn with 36 shots, polled until the table stands.
    const QStringList turn{QStringLiteral("KMove:0;19200;36\\n"),
                           QStringLiteral("?\\n"),
                           QStringLiteral("?\\n"),
                           QStringLiteral("?\\n"),
                           QStringLiteral("?\\n"),
                           QStringLiteral("?\\n")};
    // Half of 533.3 steps is rounded to 267.
    QCOMPARE(controller.takeTranscript(), moveCommands(QStringLiteral("Move:0;267")) + turn);
    QList<int> columns;
    for (const QList<QVariant> &position : std::as_const(fixture.positions))
        columns.append(position.first().toInt());
    // The columns follow from the steps reported as left: with 14400 of 19200 to go, a quarter
    // turn is done, hence column 9 of 36.
    QCOMPARE(columns, (QList<int>{0, 9, 18, 27}));
}

void TestPanotableDriver::controlPanel()
{
    PanotableController controller;
    START_CONTROLLER(controller);
    DriverFixture fixture;
    QVERIFY(fixture.connectTo(controller, script, QStringLiteral("port")));
    QAbstractButton *laser = fixture.button(QStringLiteral("Laser"));
    QVERIFY(laser->isCheckable());
    laser->click();
    laser->click();
    fixture.button(QStringLiteral("Stop"))->click();
    QCOMPARE(controller.takeTranscript(),
             (QStringList{QStringLiteral("Laser:1\\n"), QStringLiteral("Laser:0\\n"), QStringLiteral("^\\n")}));
    fixture.button(QStringLiteral(">>>"))->click();
    // A quarter turn is 4800 of 19200 steps, which the label shows as 90 degrees.
    QCOMPARE(controller.takeTranscript(), moveCommands(QStringLiteral("Move:0;4800")));
    QCOMPARE(fixture.eval(QStringLiteral("positionLabel.text")).toString(), QStringLiteral("90.0°"));

    // Only the XL has a laser.
    fixture.eval(QStringLiteral("modelBox.setCurrentValue(3)"));
    // isHidden() tells whether the button itself was hidden and does not need the panel to be on
    // screen, as isVisible() would.
    QVERIFY(laser->isHidden());
}

void TestPanotableDriver::noTableFound()
{
    PanotableController controller;
    START_CONTROLLER(controller);
    DriverFixture fixture;
    fixture.expectNoTable(
        controller, script, QStringLiteral("port"),
        {QStringLiteral("cStepDiv:16\\n"), QStringLiteral("StepDiv:16\\n"), QStringLiteral("StepDiv:16\\n")},
        {QStringLiteral("No table found.")});
}

void TestPanotableDriver::lostConnection()
{
    PanotableController controller;
    START_CONTROLLER(controller);
    DriverFixture fixture;
    QVERIFY(fixture.connectTo(controller, script, QStringLiteral("port")));
    // More than ten reads in a row go unanswered.
    fixture.expectLostConnection(controller, QStringLiteral("positionLabel"), QStringLiteral("0.0°"),
                                 QStringLiteral("?\\n"), 11);
}

QTEST_MAIN(TestPanotableDriver)
#include "tst_panotabledriver.moc"

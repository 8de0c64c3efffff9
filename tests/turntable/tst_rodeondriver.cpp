// "rodeon_direct.qs" against two Rodeon devices of our own on one line: addressed commands,
// repeated commands and data lines, busy reports, moves, triggering and quick shooting.
#include "driverfixture.h"

#include <QSet>

namespace {

// Plays two Rodeon devices on one serial line, address 0 for input and output and address 1 for
// the motor, and checks what rodeon_direct.qs sends to them. A command opens with an address byte
// and ends in a carriage return; answer() repeats it and adds a data line where query() has one. S
// stores a count that a later G0 or G1 applies to motorPosition, so S has to come before G. The
// tests compare the commands sent since their previous check, rendered as address and text.
class RodeonController : public FakeSerialController
{
public:
    // Stopped here because virtual calls during the base destructor would no longer reach answer()
    // and frameLength() of this class.
    ~RodeonController() override { stop(); }

    QSet<int> present{0, 1};
    int motorPosition = 0;

protected:
    qsizetype frameLength(const QByteArray &pending) const override
    {
        // A command has 110 in the top three bits of its first byte and the address in the lower
        // five, so 0xC1 is for device 1. Any other byte is taken alone, and the next real command
        // is found again.
        if ((static_cast<unsigned char>(pending.at(0)) & 0xE0) != 0xC0)
            return 1;
        return lineLength(pending, '\r');
    }

    // "1:G1": the device address and the command.
    QString render(const QByteArray &frame) const override
    {
        return QStringLiteral("%1:%2").arg(frame.at(0) & 0x1F).arg(QString::fromLatin1(frame.mid(1).chopped(1)));
    }

    QByteArray answer(const QByteArray &frame) override
    {
        const int address = frame.at(0) & 0x1F;
        // Stray bytes and addresses outside present get no reply, like a device that is not
        // connected.
        if ((static_cast<unsigned char>(frame.at(0)) & 0xE0) != 0xC0 || !present.contains(address))
            return QByteArray();
        const QByteArray command = frame.mid(1).chopped(1);
        // Replies have 101 in the top bits instead, so 0xA1 answers 0xC1.
        const QByteArray prefix(1, char(0xA0 | address));
        QByteArray reply;
        if (command == "G0" || command == "G1") {
            // G0 takes the stored count as the target, G1 adds it. From -667, a count of 667 leads
            // to 667 with G0 but to 0 with G1.
            motorPosition = command == "G0" ? m_count : motorPosition + m_count;
            // One busy poll per move: the first b is answered 1 and the next 0, which is why
            // move() ends in two of them.
            m_busyPolls = 1;
            // The motor reports itself busy on its own, before it repeats the command.
            reply += prefix + "b1\r";
        } else if (command.startsWith('S')) {
            m_count = command.mid(1).toInt();
        } else if (command == "N") {
            motorPosition = 0;
        }
        reply += prefix + command + "\r";
        const QByteArray data = query(address, command);
        // A null array means that the command has no data line, and the repeated command ends the
        // reply. For m, the line "Rodeon" follows the repeated "m".
        if (!data.isNull())
            reply += prefix + data + "\r";
        return reply;
    }

private:
    QByteArray query(int address, const QByteArray &command)
    {
        if (command == "m")
            return "Rodeon";
        if (command == "w")
            return address == 0 ? "IO" : "Motor";
        if (command == "v")
            return "2.1";
        if (command == "u")
            return "24000";
        if (command == "a")
            return "5";
        if (command == "f")
            return "3220";
        if (command == "p")
            return QByteArray::number(motorPosition);
        // Further polls take the counter below zero and still get 0, until the next G command sets
        // it to 1 again.
        if (command == "b")
            return m_busyPolls-- > 0 ? "1" : "0";
        return QByteArray();
    }

    int m_count = 0;
    int m_busyPolls = 0;
};

const QString script = QStringLiteral("rodeon_direct.qs");

QStringList move(const QString &count, const QString &go)
{
    // The speed 3220 is what query() returns for f, padded to five digits. The two b polls at the
    // end wait for the motor to stand.
    return {QStringLiteral("1:S") + count, QStringLiteral("1:F03220"), QStringLiteral("1:I2"), QStringLiteral("1:J9"),
            QStringLiteral("1:A00025"),    QStringLiteral("1:") + go,  QStringLiteral("1:b"),  QStringLiteral("1:b")};
}

} // namespace

class TestRodeonDriver : public QObject
{
    Q_OBJECT

private slots:
    void connectsToBothDevices();
    void stepsMovesAndTriggers();
    void quickShoot();
    void noTableFound();
    void lostConnection();
};

void TestRodeonDriver::connectsToBothDevices()
{
    RodeonController controller;
    START_CONTROLLER(controller);
    DriverFixture fixture;
    fixture.offerPorts(script, QStringLiteral("port"), {controller.portName()});
    QVERIFY(fixture.loadDriver(script));
    // Both addresses get the same four commands; u, a and f go to the motor alone. The answers to
    // u and f, 24000 and 3220, return in the moves of the other tests.
    QCOMPARE(controller.takeTranscript(),
             (QStringList{QStringLiteral("0:R"), QStringLiteral("0:m"), QStringLiteral("0:w"), QStringLiteral("0:v"),
                          QStringLiteral("1:R"), QStringLiteral("1:m"), QStringLiteral("1:w"), QStringLiteral("1:v"),
                          QStringLiteral("1:u"), QStringLiteral("1:a"), QStringLiteral("1:f")}));
    QCOMPARE(fixture.texts(fixture.messages),
             (QStringList{QStringLiteral("Device 0: Rodeon IO 2.1"), QStringLiteral("Device 1: Rodeon Motor 2.1")}));
    QVERIFY(fixture.lastConnection());
    QVERIFY(fixture.controlEnabled());
    QVERIFY(fixture.errors.isEmpty());
}

void TestRodeonDriver::stepsMovesAndTriggers()
{
    RodeonController controller;
    START_CONTROLLER(controller);
    DriverFixture fixture;
    QVERIFY(fixture.connectTo(controller, script, QStringLiteral("port")));
    QVERIFY(fixture.host->startSequence(36, 1));
    QCOMPARE(controller.takeTranscript(), QStringList{QStringLiteral("1:N")});
    // 24000 steps a turn; the motor counts the other way round.
    QVERIFY(fixture.host->step());
    // 24000 / 36 is 666.7, sent as 667.
    QCOMPARE(controller.takeTranscript(), move(QStringLiteral("-0000667"), QStringLiteral("G1")));
    QVERIFY(fixture.host->moveTo(35, 0));
    // Column 35 lies one column before column 0. The driver reads the position first and then goes
    // to the absolute target +667 with G0.
    QCOMPARE(controller.takeTranscript(),
             QStringList{QStringLiteral("1:p")} + move(QStringLiteral("+0000667"), QStringLiteral("G0")));
    {
        // The controller changes motorPosition while it answers, so reading it takes the mutex.
        // The block gives the mutex back before the next driver call, which needs the controller
        // again.
        std::lock_guard lock(controller.mutex());
        QCOMPARE(controller.motorPosition, 667);
    }

    QVERIFY(fixture.host->triggerCamera());
    QCOMPARE(controller.takeTranscript(), (QStringList{QStringLiteral("0:L01"), QStringLiteral("0:L11"),
                                                       QStringLiteral("0:L10"), QStringLiteral("0:L00")}));
    QVERIFY(fixture.host->abort());
    fixture.button(QStringLiteral("Stop Here"))->click();
    QCOMPARE(controller.takeTranscript(), (QStringList{QStringLiteral("1:O2"), QStringLiteral("1:O3")}));
    // A slow turn far away, at a fifth of the speed; Stop ends it.
    fixture.button(QStringLiteral("<"))->click();
    // 644 is 3220 / 5. No b polls follow, so the click does not wait for the turn to end.
    QCOMPARE(controller.takeTranscript(),
             (QStringList{QStringLiteral("1:S+1000000"), QStringLiteral("1:F00644"), QStringLiteral("1:I2"),
                          QStringLiteral("1:J9"), QStringLiteral("1:A00025"), QStringLiteral("1:G1")}));
    QVERIFY(fixture.errors.isEmpty());
}

void TestRodeonDriver::quickShoot()
{
    RodeonController controller;
    START_CONTROLLER(controller);
    DriverFixture fixture;
    QVERIFY(fixture.connectTo(controller, script, QStringLiteral("port")));
    QVERIFY(fixture.host->quickShoot(36, 1));
    const QStringList outputs{QStringLiteral("1:P01"),           QStringLiteral("1:P11"),
                              QStringLiteral("1:Q010"),          QStringLiteral("1:Q110"),
                              QStringLiteral("0:P00"),           QStringLiteral("0:P10"),
                              QStringLiteral("0:Q090,01/00667"), QStringLiteral("0:Q095,00/00000"),
                              QStringLiteral("0:Q191,01/00667"), QStringLiteral("0:Q195,00/00334")};
    // The first b reports busy, so the driver reads p for its progress and asks again; the second
    // b ends the turn.
    const QStringList turn{QStringLiteral("1:S-0024000"), QStringLiteral("1:F03220"), QStringLiteral("1:I2"),
                           QStringLiteral("1:J9"),        QStringLiteral("1:A00025"), QStringLiteral("1:G1"),
                           QStringLiteral("1:b"),         QStringLiteral("1:p"),      QStringLiteral("1:b")};
    const QStringList off{QStringLiteral("0:P00"),  QStringLiteral("0:P10"), QStringLiteral("0:Q000"),
                          QStringLiteral("0:Q100"), QStringLiteral("1:P00"), QStringLiteral("1:P10"),
                          QStringLiteral("1:Q000"), QStringLiteral("1:Q100")};
    // The order matters: half a column first, 334 steps from 667 / 2 rounded up, then the outputs
    // before the turn starts, and their reset only once the motor stands.
    QCOMPARE(controller.takeTranscript(), QStringList{QStringLiteral("1:N")}
                                              + move(QStringLiteral("-0000334"), QStringLiteral("G1")) + outputs
                                              + QStringList{QStringLiteral("1:p")} + turn + off);
    QCOMPARE(fixture.positions.last(), (QList<QVariant>{35, 0, 0}));
    QVERIFY(fixture.errors.isEmpty());
}

void TestRodeonDriver::noTableFound()
{
    RodeonController controller;
    START_CONTROLLER(controller);
    DriverFixture fixture;
    // Each address is tried three times before the driver gives up.
    fixture.expectNoTable(controller, script, QStringLiteral("port"),
                          {QStringLiteral("0:R"), QStringLiteral("0:R"), QStringLiteral("0:R"), QStringLiteral("1:R"),
                           QStringLiteral("1:R"), QStringLiteral("1:R")},
                          {QStringLiteral("No table found.")});
}

void TestRodeonDriver::lostConnection()
{
    RodeonController controller;
    START_CONTROLLER(controller);
    DriverFixture fixture;
    QVERIFY(fixture.connectTo(controller, script, QStringLiteral("port")));
    fixture.expectLostConnection(controller, QStringLiteral("positionLabel"), QStringLiteral("0.0°"),
                                 QStringLiteral("1:p"), 11);
}

QTEST_MAIN(TestRodeonDriver)
#include "tst_rodeondriver.moc"

// "TopShow3D.qs" against a motor controller of our own that speaks the 9-byte binary frames
// with their checksum: connecting, moves polled until the position is reached, the camera arc
// between rows, the shutter output and the rotation buttons.
#include "driverfixture.h"

#include <QMap>
#include <QtEndian>

namespace {

// Keeps a small parameter store behind the 9-byte protocol. A request has its command in byte 1,
// type in byte 2, motor or bank in byte 3, a signed big-endian value in bytes 4 to 7 and the
// checksum in byte 8. The store is keyed by type alone, so the motor number makes no difference
// here.
class TopShowController : public FakeSerialController
{
public:
    // Stops while render, answer and the two maps still exist, since virtual calls no longer reach
    // this class after its destructor.
    ~TopShowController() override { stop(); }

    // Values by parameter type, as read by GAP and written by SAP. Types 0 and 1 both hold the
    // position, and a move sets them together. The starting values of 4, 5, 6 and 140 differ from
    // what the driver writes on connecting.
    QMap<int, int> parameters{{4, 2047}, {5, 2047}, {6, 128}, {138, 0}, {140, 4}, {0, 0}, {1, 0}};
    // The last value each output was set to by SIO; an output never set has no entry.
    QMap<int, int> outputs;

protected:
    // The length does not depend on the content, so a frame with a wrong checksum is still taken
    // out whole and the next one starts at the right byte.
    qsizetype frameLength(const QByteArray &) const override { return 9; }

    // "MVP 1 0 3496": command, type, motor or bank, value; a frame with a wrong checksum shows
    // as such and gets no answer.
    QString render(const QByteArray &frame) const override
    {
        // Checked before any field is read: checksumMatches also rejects a frame that is not 9
        // bytes long, which the reads below rely on.
        if (!checksumMatches(frame))
            return QStringLiteral("bad checksum ") + hexBytes(frame);
        // A command without a name here is shown by its number, as in "1 0 0 50" for a rotation
        // button.
        static const QMap<int, QString> names{{3, QStringLiteral("MST")},  {4, QStringLiteral("MVP")},
                                              {5, QStringLiteral("SAP")},  {6, QStringLiteral("GAP")},
                                              {14, QStringLiteral("SIO")}, {136, QStringLiteral("VER")}};
        // char may be signed; without the cast command 136 would be read as -120 and match no
        // name.
        const int command = static_cast<unsigned char>(frame.at(1));
        return QStringLiteral("%1 %2 %3 %4")
            .arg(names.value(command, QString::number(command)))
            .arg(static_cast<unsigned char>(frame.at(2)))
            .arg(static_cast<unsigned char>(frame.at(3)))
            .arg(qFromBigEndian<qint32>(frame.constData() + 4));
    }

    QByteArray answer(const QByteArray &frame) override
    {
        if (!checksumMatches(frame))
            return QByteArray();
        const int command = static_cast<unsigned char>(frame.at(1));
        const int type = static_cast<unsigned char>(frame.at(2));
        const int value = qFromBigEndian<qint32>(frame.constData() + 4);
        // Commands that set something or just act get their own value back; only moves, GAP and
        // VER replace it.
        int result = value;
        switch (command) {
        // Type 0 is an absolute target and any other type is relative to the present position.
        // From 3496, "MVP 0 0 -3496" ends at -3496, while "MVP 1 0 3496" would end at 6992.
        case 4: // the motor arrives at once
            parameters[0] = parameters[1] = type == 0 ? value : parameters[1] + value;
            result = parameters[1];
            break;
        case 5:
            parameters[type] = value;
            break;
        case 6:
            // value() gives 0 for a type that was never set and does not add it to the map.
            result = parameters.value(type);
            break;
        case 14:
            outputs[type] = value;
            break;
        case 136:
            result = 0x01020304;
            break;
        default:
            break;
        }
        // A reply is laid out differently from a request: the command sits in byte 3, not byte 1,
        // behind three fixed bytes. The result again takes bytes 4 to 7.
        QByteArray reply(9, '\0');
        reply[0] = 2;
        reply[1] = 1;
        reply[2] = char(100);
        reply[3] = char(command);
        qToBigEndian<qint32>(result, reply.data() + 4);
        // Has to be the last byte filled in, since it sums the other eight.
        reply[8] = char(checksum(reply));
        return reply;
    }

private:
    // The sum of the first eight bytes, modulo 256; the frame must have at least that many. A
    // reply to GAP 6 with the value 250 sums to 2 + 1 + 100 + 6 + 250 = 359, which gives 103.
    static int checksum(const QByteArray &frame)
    {
        int sum = 0;
        for (int i = 0; i < 8; ++i)
            sum += static_cast<unsigned char>(frame.at(i));
        return sum & 0xFF;
    }
    static bool checksumMatches(const QByteArray &frame)
    {
        // The size test comes first, so checksum never reads past the end of a short frame.
        return frame.size() == 9 && static_cast<unsigned char>(frame.at(8)) == checksum(frame);
    }
};

const QString script = QStringLiteral("TopShow3D.qs");

} // namespace

class TestTopShow3DDriver : public QObject
{
    Q_OBJECT

private slots:
    void connects();
    void stepsAndMoves();
    void theArcLiftsTheCameraBetweenRows();
    void controlPanel();
    void noTableFound();
};

void TestTopShow3DDriver::connects()
{
    TopShowController controller;
    START_CONTROLLER(controller);
    DriverFixture fixture;
    fixture.offerPorts(script, QStringLiteral("port"), {controller.portName()});
    QVERIFY(fixture.loadDriver(script));
    // The driver asks for the version three times, reads four parameters and only then writes its
    // own values. The 130 and 30 for types 4 and 5 replace the 2047 that the controller started
    // with.
    QCOMPARE(controller.takeTranscript(),
             (QStringList{QStringLiteral("VER 1 0 0"), QStringLiteral("VER 1 0 0"), QStringLiteral("VER 1 0 0"),
                          QStringLiteral("GAP 4 0 0"), QStringLiteral("GAP 5 0 0"), QStringLiteral("GAP 138 0 0"),
                          QStringLiteral("GAP 140 0 0"), QStringLiteral("SAP 4 0 130"), QStringLiteral("SAP 5 0 30"),
                          QStringLiteral("SAP 6 0 250"), QStringLiteral("GAP 6 0 0"), QStringLiteral("SAP 140 0 6"),
                          QStringLiteral("SAP 4 0 130")}));
    QVERIFY(fixture.lastConnection());
    QVERIFY(fixture.controlEnabled());
    QVERIFY(fixture.host->isMultirow());
    QVERIFY(fixture.errors.isEmpty());

    // A faster setting goes to the controller at once.
    fixture.eval(QStringLiteral("speedBox.setCurrentValue(500)"));
    // Both types are written again although only the first has changed.
    QCOMPARE(controller.takeTranscript(), (QStringList{QStringLiteral("SAP 4 0 500"), QStringLiteral("SAP 5 0 30")}));
    QCOMPARE(QSettings().value("turntable/settings/TopShow3D/Speed2").toInt(), 500);
}

void TestTopShow3DDriver::stepsAndMoves()
{
    TopShowController controller;
    START_CONTROLLER(controller);
    DriverFixture fixture;
    QVERIFY(fixture.connectTo(controller, script, QStringLiteral("port")));
    // Types 4 and 5 go to 0 before the position in types 0 and 1 is zeroed, and get their values
    // back afterwards; the transcript fixes this order.
    QVERIFY(fixture.host->startSequence(36, 1));
    QCOMPARE(controller.takeTranscript(),
             (QStringList{QStringLiteral("SAP 4 0 0"), QStringLiteral("SAP 5 0 0"), QStringLiteral("SAP 0 0 0"),
                          QStringLiteral("SAP 1 0 0"), QStringLiteral("SAP 4 0 130"), QStringLiteral("SAP 5 0 30")}));
    // 125856 steps a turn, 3496 a column.
    QVERIFY(fixture.host->step());
    // A step is a relative move followed by a reading of the position. The motor here arrives at
    // once, so a single reading ends the wait.
    QCOMPARE(controller.takeTranscript(), (QStringList{QStringLiteral("MVP 1 0 3496"), QStringLiteral("GAP 1 0 0")}));
    QVERIFY(fixture.host->moveTo(35, 0));
    // Column 35 lies at 35 × 3496 = 122360, which is the same angle as 122360 - 125856 = -3496.
    // The driver reads its position, 3496, and takes the short way of 6992 steps back instead of
    // 118864 forward.
    QCOMPARE(controller.takeTranscript(),
             (QStringList{QStringLiteral("GAP 1 0 0"), QStringLiteral("MVP 0 0 -3496"), QStringLiteral("GAP 1 0 0")}));
    QVERIFY(fixture.host->triggerCamera());
    // The shutter is output 1 of bank 2, switched on and off again; leaving it on would hold the
    // shutter down.
    QCOMPARE(controller.takeTranscript(), (QStringList{QStringLiteral("SIO 1 2 1"), QStringLiteral("SIO 1 2 0")}));
    QVERIFY(fixture.errors.isEmpty());
}

void TestTopShow3DDriver::theArcLiftsTheCameraBetweenRows()
{
    TopShowController controller;
    START_CONTROLLER(controller);
    DriverFixture fixture;
    QVERIFY(fixture.connectTo(controller, script, QStringLiteral("port")));
    // The smallest arc range keeps the lift short: 59000 ms × 5 % / (3 rows - 1).
    fixture.eval(QStringLiteral("arcBox.setCurrentValue(0.05)"));
    // Two columns make each step 125856 / 2 = 62928, and three rows leave two lifts of 59000 ×
    // 0.05 / 2 = 1475 ms each.
    QVERIFY(fixture.host->startSequence(2, 3));
    // Discards the commands of the sequence start, so that the next comparison sees the step
    // alone.
    controller.takeTranscript();
    QVERIFY(fixture.host->step());
    QCOMPARE(controller.takeTranscript(), (QStringList{QStringLiteral("MVP 1 0 62928"), QStringLiteral("GAP 1 0 0")}));
    // The second step leaves the last column: the table completes its turn and then output 0 is on
    // for the length of the lift, which moves the camera up to the next row.
    QVERIFY(fixture.host->step());
    QCOMPARE(controller.takeTranscript(), (QStringList{QStringLiteral("MVP 1 0 62928"), QStringLiteral("GAP 1 0 0"),
                                                       QStringLiteral("SIO 0 2 1"), QStringLiteral("SIO 0 2 0")}));
    {
        std::lock_guard lock(controller.mutex());
        // The lift must end switched off. The transcript above shows that the output was set, so
        // this 0 is not just the default of a missing entry.
        QCOMPARE(controller.outputs.value(0), 0);
    }
}

void TestTopShow3DDriver::controlPanel()
{
    TopShowController controller;
    START_CONTROLLER(controller);
    DriverFixture fixture;
    QVERIFY(fixture.connectTo(controller, script, QStringLiteral("port")));
    fixture.button(QStringLiteral("<<"))->click();
    fixture.button(QStringLiteral("<<"))->click();
    fixture.button(QStringLiteral("Stop"))->click();
    fixture.button(QStringLiteral(">"))->click();
    // A second click in the same direction raises the value from 50 to 100. The single arrow
    // starts a turn and ends it within one click, so the last MST comes without a click on Stop.
    QCOMPARE(controller.takeTranscript(),
             (QStringList{QStringLiteral("1 0 0 50"), QStringLiteral("1 0 0 100"), QStringLiteral("MST 0 0 0"),
                          QStringLiteral("2 0 0 120"), QStringLiteral("MST 0 0 0")}));
    // A quarter of a turn, 125856 / 4 = 31464 steps, sent as a relative move.
    fixture.button(QStringLiteral("+90 deg"))->click();
    QCOMPARE(controller.takeTranscript(), (QStringList{QStringLiteral("MVP 1 0 31464"), QStringLiteral("GAP 1 0 0")}));
}

void TestTopShow3DDriver::noTableFound()
{
    TopShowController controller;
    START_CONTROLLER(controller);
    DriverFixture fixture;
    // The same questions as on a good connection but no SAP after them: the driver writes no
    // parameters when it finds no table.
    fixture.expectNoTable(controller, script, QStringLiteral("port"),
                          {QStringLiteral("VER 1 0 0"), QStringLiteral("VER 1 0 0"), QStringLiteral("VER 1 0 0"),
                           QStringLiteral("GAP 4 0 0"), QStringLiteral("GAP 5 0 0"), QStringLiteral("GAP 138 0 0"),
                           QStringLiteral("GAP 140 0 0")},
                          {QStringLiteral("No table found.")});
}

QTEST_MAIN(TestTopShow3DDriver)
#include "tst_topshow3ddriver.moc"

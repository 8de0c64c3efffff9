// "kaidan.qs" against a Kaidan controller of our own: "X" commands, echoed replies, position
// polling until the table stands.
#include "driverfixture.h"

#include <QRegularExpression>

namespace {

// Stands in for the table's controller: frameLength() cuts the incoming bytes into commands and
// answer() replies to them, keeping the step counter. The two flags make moves fail in different
// ways while connecting and polling still work.
class KaidanController : public FakeSerialController
{
public:
    // stop() has to run here: once the base class destructor is reached, the overrides below no
    // longer belong to the object.
    ~KaidanController() override { stop(); }

    // Moves are answered but the table does not turn.
    bool stuck = false;
    // Moves get no answer.
    bool rejectsMoves = false;
    // Signed step count: moves change it, "O" zeroes it, "Z" reports it.
    int position = 0;

protected:
    // Returns the size of the first complete frame in pending, or 0 while its end has yet to
    // arrive. "XZ\r\n" has its line end at index 2 and so gives 4.
    qsizetype frameLength(const QByteArray &pending) const override
    {
        if (pending.startsWith('\x03') || pending.startsWith(' '))
            return 1;
        // Must come before the search for "\r\n": this query ends in a bare "\r" and would
        // otherwise be held back as an unfinished command.
        if (pending.startsWith("X\r"))
            return 2;
        // A byte that cannot begin a command is taken alone, so it does not block what follows.
        if (!pending.startsWith('X'))
            return 1;
        const qsizetype end = pending.indexOf("\r\n");
        return end < 0 ? 0 : end + 2;
    }

    // An empty result means no reply, which is what "\x03" and stray bytes get.
    QByteArray answer(const QByteArray &frame) override
    {
        if (frame == " ")
            return "MC-1 Kaidan\r";
        if (frame == "X\r")
            return "I50 V300 K40/40\r";
        if (!frame.startsWith('X') || !frame.endsWith("\r\n"))
            return QByteArray();
        // Drops the leading "X" and the closing "\r\n": "X+711\r\n" has 7 bytes, and the 4 from
        // index 1 are "+711".
        const QByteArray letters = frame.mid(1, frame.size() - 3);
        // Both patterns are anchored and demand a sign, so "M+100" from the jog buttons is no move
        // here: it is echoed and the position stays.
        static const QRegularExpression relative(QStringLiteral("^[+-]\\d+$"));
        static const QRegularExpression absolute(QStringLiteral("^R[+-]\\d+$"));
        const QString command = QString::fromLatin1(letters);
        const bool isMove = relative.match(command).hasMatch() || absolute.match(command).hasMatch();
        // Returns before the position is touched, so a rejected move leaves the table where it
        // was.
        if (isMove && rejectsMoves)
            return QByteArray();
        // "R-711" sets the position to -711, while "+712" at 711 makes it 1423. The move is
        // complete before the reply goes out, so the next "Z" already reports the target.
        if (isMove && !stuck)
            position = command.startsWith(QLatin1Char('R')) ? command.mid(1).toInt() : position + command.toInt();
        if (command == QLatin1String("O"))
            position = 0;
        QByteArray reply = ">" + letters + "\r";
        // The position follows the echo as a second line with its sign written out: ">Z\r+1423\r",
        // and "+0" at zero.
        if (command == QLatin1String("Z"))
            reply += (position < 0 ? "-" : "+") + QByteArray::number(std::abs(position)) + "\r";
        return reply;
    }
};

const QString script = QStringLiteral("kaidan.qs");
const QString portKey = QStringLiteral("port_obji");

} // namespace

class TestKaidanDriver : public QObject
{
    Q_OBJECT

private slots:
    void connectsAndSendsItsSettings();
    void stepsMovesAndStops();
    void noTableFound();
    void failedMoves_data();
    void failedMoves();
    void autoDetect();
};

void TestKaidanDriver::connectsAndSendsItsSettings()
{
    KaidanController controller;
    START_CONTROLLER(controller);
    DriverFixture fixture;
    fixture.offerPorts(script, portKey, {controller.portName()});
    QVERIFY(fixture.loadDriver(script));
    // The transcript spells control bytes as escapes, hence the doubled backslashes. The first
    // three frames are probes; the three settings sent afterwards equal the values in the
    // controller's "X\r" reply.
    QCOMPARE(
        controller.takeTranscript(),
        (QStringList{QStringLiteral("\\x03"), QStringLiteral(" "), QStringLiteral("X\\r"), QStringLiteral("XI50\\r\\n"),
                     QStringLiteral("XV300\\r\\n"), QStringLiteral("XK40/40\\r\\n")}));
    QVERIFY(fixture.lastConnection());
    QVERIFY(fixture.controlEnabled());
    QVERIFY(fixture.host->isConnected());
    QVERIFY(fixture.texts(fixture.messages).contains(QStringLiteral("Controller Name: MC-1 Kaidan")));
    QVERIFY(fixture.texts(fixture.messages).filter(QRegularExpression(QStringLiteral("^Configuration: "))).size() == 1);
    QVERIFY(fixture.errors.isEmpty());
    QVERIFY(!fixture.host->isMultirow());
    QVERIFY(!fixture.host->hasQuickShoot());

    // A changed velocity goes to the controller at once.
    fixture.eval(QStringLiteral("svelocityBox.setValue(400)"));
    // Changing one value sends all three settings again, and only V differs. The earlier frames
    // were taken by the call above, so they do not show up here.
    QCOMPARE(controller.takeTranscript(), (QStringList{QStringLiteral("XI50\\r\\n"), QStringLiteral("XV400\\r\\n"),
                                                       QStringLiteral("XK40/40\\r\\n")}));
    QCOMPARE(QSettings().value("turntable/settings/kaidan/svelocity").toInt(), 400);

    QVERIFY(fixture.host->disconnectPort());
    QVERIFY(!fixture.host->isConnected());
    QVERIFY(!fixture.controlEnabled());
}

void TestKaidanDriver::stepsMovesAndStops()
{
    KaidanController controller;
    START_CONTROLLER(controller);
    DriverFixture fixture;
    QVERIFY(fixture.connectTo(controller, script, portKey));

    fixture.host->position()->setSize(36, 1, 1);
    // Starting a sequence sends "XO", which makes the current position zero; the absolute moves
    // further down count from there.
    QVERIFY(fixture.host->startSequence(36, 1));
    QCOMPARE(controller.takeTranscript(), QStringList{QStringLiteral("XO\\r\\n")});
    // 25610 steps in 36 columns: 711.4 each, rounded so that a revolution adds up.
    QVERIFY(fixture.host->step());
    // One poll before the move and one after it are enough, because this controller arrives at
    // once.
    QCOMPARE(controller.takeTranscript(),
             (QStringList{QStringLiteral("XZ\\r\\n"), QStringLiteral("X+711\\r\\n"), QStringLiteral("XZ\\r\\n")}));
    // Column 2 lies at 1422.8 steps, rounded to 1423; less the 711 already travelled, that leaves
    // 712.
    QVERIFY(fixture.host->step());
    QCOMPARE(controller.takeTranscript(),
             (QStringList{QStringLiteral("XZ\\r\\n"), QStringLiteral("X+712\\r\\n"), QStringLiteral("XZ\\r\\n")}));
    QCOMPARE(fixture.host->position()->column, 2);

    // The shorter way round: column 35 lies one column behind column 0.
    QVERIFY(fixture.host->moveTo(0, 0));
    QCOMPARE(controller.takeTranscript(),
             (QStringList{QStringLiteral("XZ\\r\\n"), QStringLiteral("XR+0\\r\\n"), QStringLiteral("XZ\\r\\n")}));
    // Going forward, column 35 would lie at 24899 steps; going backward it is only 711 away, on
    // the negative side of zero.
    QVERIFY(fixture.host->moveTo(35, 0));
    QCOMPARE(controller.takeTranscript(),
             (QStringList{QStringLiteral("XZ\\r\\n"), QStringLiteral("XR-711\\r\\n"), QStringLiteral("XZ\\r\\n")}));

    fixture.button(QStringLiteral("Stop"))->click();
    QCOMPARE(controller.takeTranscript(), QStringList{QStringLiteral("X@\\r\\n")});
    // The second click on "<<" asks for 200 where the first asked for 100; ">" has the opposite
    // sign and 50.
    fixture.button(QStringLiteral("<<"))->click();
    fixture.button(QStringLiteral("<<"))->click();
    fixture.button(QStringLiteral(">"))->click();
    QCOMPARE(controller.takeTranscript(), (QStringList{QStringLiteral("XM+100\\r\\n"), QStringLiteral("XM+200\\r\\n"),
                                                       QStringLiteral("XM-50\\r\\n")}));
    QVERIFY(fixture.host->abort());
    QCOMPARE(controller.takeTranscript(), QStringList{QStringLiteral("X@\\r\\n")});
    QVERIFY(!fixture.host->triggerCamera());
    QVERIFY(fixture.errors.isEmpty());
}

void TestKaidanDriver::noTableFound()
{
    KaidanController controller;
    START_CONTROLLER(controller);
    DriverFixture fixture;
    // The expected frames end with the space: with no name in reply, neither the configuration
    // query nor any settings follow.
    fixture.expectNoTable(controller, script, portKey, {QStringLiteral("\\x03"), QStringLiteral(" ")},
                          {QStringLiteral("No table found.")});
}

void TestKaidanDriver::failedMoves_data()
{
    QTest::addColumn<bool>("rejects");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("polls");

    // The single poll is the one before the move; after an unanswered move there is no polling.
    QTest::newRow("rejected") << true << "Error on move table" << 1;
    // The first poll sees the old position, ten more see no change.
    QTest::newRow("never arrives") << false << "Error reaching position." << 12;
}

void TestKaidanDriver::failedMoves()
{
    QFETCH(bool, rejects);
    QFETCH(QString, error);
    QFETCH(int, polls);

    KaidanController controller;
    START_CONTROLLER(controller);
    DriverFixture fixture;
    fixture.offerPorts(script, portKey, {controller.portName()});
    QVERIFY(fixture.loadDriver(script));
    QVERIFY(fixture.host->startSequence(36, 1));
    // Discards the frames from connecting and from startSequence(), so the count below covers
    // step() alone.
    controller.takeTranscript();
    {
        // answer() reads these flags, so they are changed under the controller's mutex. The inner
        // block releases it before step() needs replies.
        std::lock_guard lock(controller.mutex());
        controller.rejectsMoves = rejects;
        // Each row switches on exactly one kind of failure.
        controller.stuck = !rejects;
    }
    QVERIFY(!fixture.host->step());
    QCOMPARE(fixture.texts(fixture.errors), QStringList{error});
    // For the table that never arrives, 12 is one poll before the move plus eleven after it.
    QCOMPARE(controller.takeTranscript().count(QStringLiteral("XZ\\r\\n")), polls);
    // A failed step must not advance the column, or later moves would start from a wrong place.
    QCOMPARE(fixture.host->position()->column, 0);
}

void TestKaidanDriver::autoDetect()
{
    KaidanController quiet;
    START_CONTROLLER(quiet);
    quiet.setAnswering(false);
    KaidanController controller;
    START_CONTROLLER(controller);
    DriverFixture fixture;
    // The silent port is listed first, so loading the driver does not connect and Auto Detect has
    // to go on to the second port.
    fixture.offerPorts(script, portKey, {quiet.portName(), controller.portName()});
    QVERIFY(fixture.loadDriver(script));
    QVERIFY(!fixture.host->isConnected());
    fixture.button(QStringLiteral("Auto Detect"))->click();
    QVERIFY(fixture.host->isConnected());
    // The port that answered is also stored in the settings.
    QCOMPARE(QSettings().value("turntable/settings/kaidan/port_obji").toString(), controller.portName());

    // Nobody answers: the last port stays selected, unconnected.
    fixture.host->disconnectPort();
    controller.setAnswering(false);
    fixture.expectSilence();
    fixture.button(QStringLiteral("Auto Detect"))->click();
    QVERIFY(!fixture.host->isConnected());
    // Counted from 0, this is the second of the two offered ports.
    QCOMPARE(fixture.eval(QStringLiteral("portBox.currentIndex()")).toInt(), 1);
}

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included after
// it.
QTEST_MAIN(TestKaidanDriver)
#include "tst_kaidandriver.moc"

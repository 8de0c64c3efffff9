// "xyimager.qs" against a programmable controller of our own that speaks MEWTOCOL-COM: block
// checks, registers with swapped bytes, relays, table and boom moves, quick shooting, error
// reports and a lost connection.
#include "driverfixture.h"
#include "xyimagercontroller.h"

#include <QMap>
#include <QRegularExpression>

namespace {

const QString script = QStringLiteral("xyimager.qs");
// R52 and then R114 are each set and cleared again. These four commands are expected ahead of a
// sequence, a quick shoot and an abort alike.
const QStringList resetCommands{QStringLiteral("WC R52=1"), QStringLiteral("WC R52=0"), QStringLiteral("WC R114=1"),
                                QStringLiteral("WC R114=0")};
// R107, R109 and R29 get their values first and the pulse on R101 follows them. controlAndSetup
// expects the same run with R107=1 once the fast table is chosen.
const QStringList speedCommands{QStringLiteral("WC R107=0"), QStringLiteral("WC R109=0"), QStringLiteral("WC R29=0"),
                                QStringLiteral("WC R101=1"), QStringLiteral("WC R101=0")};

// What one table move puts on the wire: the position is read from D102, the target goes to D92,
// and R125 starts the move. The controller answers 1 to the first look at R125 and 0 to the
// second, so two polls are expected before the error relay R110 is read.
QStringList tableMove(int target)
{
    return {QStringLiteral("RD D102"),   QStringLiteral("WD D92=%1").arg(target),
            QStringLiteral("WC R125=1"), QStringLiteral("RC R125"),
            QStringLiteral("RC R125"),   QStringLiteral("RC R110")};
}

} // namespace

// Each test makes its own controller, so registers and transcript start empty. takeTranscript()
// hands over the commands since the last call, which lets a test compare one action at a time.
class TestXyImagerDriver : public QObject
{
    Q_OBJECT

private slots:
    void connectsStartsAndMoves();
    void theBoomFollowsTheRows();
    void quickShoot();
    void controlAndSetup();
    void errorsOfTheController();
    void noTableFound();
    void lostConnection();
};

void TestXyImagerDriver::connectsStartsAndMoves()
{
    XyImagerController controller;
    START_CONTROLLER(controller);
    DriverFixture fixture;
    fixture.offerPorts(script, QStringLiteral("port"), {controller.portName()});
    QVERIFY(fixture.loadDriver(script));
    QCOMPARE(controller.takeTranscript(), QStringList{QStringLiteral("RT")});
    QVERIFY(fixture.lastConnection());
    QVERIFY(fixture.host->isMultirow());

    QVERIFY(fixture.host->startSequence(36, 1));
    // The boom goes to its start at 100. Both move relays are polled in turn although the table
    // stands still: the first round reads R125=0 and R126=1, the second reads 0 twice, and then
    // R110 is checked.
    const QStringList boomToStart{QStringLiteral("WD D93=100"), QStringLiteral("WC R126=1"), QStringLiteral("RC R125"),
                                  QStringLiteral("RC R126"),    QStringLiteral("RC R125"),   QStringLiteral("RC R126"),
                                  QStringLiteral("RC R110")};
    // The laser goes off, then a pulse on R104 sets the table position D102 to 0, so the sequence
    // counts its columns from there.
    const QStringList laserAndCounter{QStringLiteral("WC R39=0"), QStringLiteral("WC R104=1"),
                                      QStringLiteral("WC R104=0")};
    QCOMPARE(controller.takeTranscript(), resetCommands + laserAndCounter + speedCommands + boomToStart);
    // 9000 steps a turn; the table only goes forward, the counter starts again at column 0.
    QVERIFY(fixture.host->step());
    // With 36 columns, one step is 9000 / 36 = 250.
    QCOMPARE(controller.takeTranscript(), tableMove(250));
    // From column 1 at 250, column 0 is reached by going on to 9000, a full turn, and not by going
    // back to 0. The pulse on R104 then puts the counter at 0 again, so later targets start from
    // there.
    QVERIFY(fixture.host->moveTo(0, 0));
    const QStringList counterReset{QStringLiteral("WC R104=1"), QStringLiteral("WC R104=0")};
    QCOMPARE(controller.takeTranscript(), tableMove(9000) + counterReset);
    QVERIFY(fixture.host->triggerCamera());
    // Both relays are on together before the first of them is cleared.
    QCOMPARE(controller.takeTranscript(), (QStringList{QStringLiteral("WC R127=1"), QStringLiteral("WC R128=1"),
                                                       QStringLiteral("WC R127=0"), QStringLiteral("WC R128=0")}));
    QVERIFY(fixture.host->abort());
    // After the reset pulses an abort clears the move relays R125 and R126 as well as R40 to R43.
    const QStringList motionOff{QStringLiteral("WC R40=0"), QStringLiteral("WC R41=0"),  QStringLiteral("WC R42=0"),
                                QStringLiteral("WC R43=0"), QStringLiteral("WC R125=0"), QStringLiteral("WC R126=0")};
    QCOMPARE(controller.takeTranscript(), resetCommands + motionOff);
    QVERIFY(fixture.errors.isEmpty());
}

void TestXyImagerDriver::theBoomFollowsTheRows()
{
    XyImagerController controller;
    START_CONTROLLER(controller);
    DriverFixture fixture;
    QVERIFY(fixture.connectTo(controller, script, QStringLiteral("port")));
    QVERIFY(fixture.host->startSequence(2, 3));
    // Drops the commands of the start, so that the next comparison begins with the step.
    controller.takeTranscript();
    QVERIFY(fixture.host->step());
    QCOMPARE(controller.takeTranscript(), tableMove(4500));
    // The second row: the boom halfway between its start (100) and stop (400).
    QVERIFY(fixture.host->step());
    // The second of three rows lies at 100 + (400 - 100) / 2 = 250. Both moves are started before
    // the first poll, so boom and table run together and one read of R110 covers the two. The
    // table finishes its turn at 9000 and has its counter reset.
    QCOMPARE(controller.takeTranscript(),
             (QStringList{QStringLiteral("WD D93=250"), QStringLiteral("WC R126=1"), QStringLiteral("RD D102"),
                          QStringLiteral("WD D92=9000"), QStringLiteral("WC R125=1"), QStringLiteral("RC R125"),
                          QStringLiteral("RC R126"), QStringLiteral("RC R125"), QStringLiteral("RC R126"),
                          QStringLiteral("RC R110"), QStringLiteral("WC R104=1"), QStringLiteral("WC R104=0")}));
    // The test looks into the controller's registers directly, so it holds the mutex meanwhile.
    std::lock_guard lock(controller.mutex());
    // The controller copies D93 to register 1652 when R126 is set, so this shows that the boom has
    // arrived and not just that the command was sent.
    QCOMPARE(controller.registers.value(1652), 250);
}

void TestXyImagerDriver::quickShoot()
{
    XyImagerController controller;
    START_CONTROLLER(controller);
    DriverFixture fixture;
    QVERIFY(fixture.connectTo(controller, script, QStringLiteral("port")));
    QVERIFY(fixture.host->quickShoot(36, 1));
    const QStringList transcript = controller.takeTranscript();
    // Columns go to D100, rows to D101, the boom's start and stop to D106 and D107. R16 comes last
    // because it starts the shooting, and the controller then multiplies D100 by D101 to know when
    // to stop.
    const QStringList setupCommands =
        resetCommands + QStringList{QStringLiteral("WC R39=0"),    QStringLiteral("WC R10=1"),
                                    QStringLiteral("WC R71=1"),    QStringLiteral("WD D100=36"),
                                    QStringLiteral("WD D101=1"),   QStringLiteral("WD D106=100"),
                                    QStringLiteral("WD D107=400"), QStringLiteral("WC R16=1")};
    QCOMPARE(transcript.mid(0, setupCommands.size()), setupCommands);
    // One look per shot while the controller shoots, one after, then its error state.
    QCOMPARE(transcript.count(QStringLiteral("RD D103")), 37);
    QCOMPARE(transcript.last(), QStringLiteral("RC R110"));
    // The look that finds shot 1 answers column 0, the second look column 1, the 36th column 35.
    // The 37th comes after the shooting has ended and answers 35 again.
    QCOMPARE(fixture.positions.size(), 37);
    QCOMPARE(fixture.positions.at(1), (QList<QVariant>{1, 0, 0}));
    QCOMPARE(fixture.positions.last(), (QList<QVariant>{35, 0, 0}));
}

void TestXyImagerDriver::controlAndSetup()
{
    XyImagerController controller;
    START_CONTROLLER(controller);
    DriverFixture fixture;
    QVERIFY(fixture.connectTo(controller, script, QStringLiteral("port")));
    fixture.button(QStringLiteral("<<"))->click();
    // Stopping clears R40 and R41 both, although just R40 was set before.
    fixture.button(QStringLiteral("stop"))->click();
    fixture.button(QStringLiteral("Laser"))->click();
    QCOMPARE(controller.takeTranscript(), (QStringList{QStringLiteral("WC R40=1"), QStringLiteral("WC R40=0"),
                                                       QStringLiteral("WC R41=0"), QStringLiteral("WC R39=1")}));
    {
        std::lock_guard lock(controller.mutex());
        // A position unlike the 0 put into the box below, so that a 321 found there must have come
        // from the controller.
        controller.registers[1652] = 321;
    }
    fixture.eval(QStringLiteral("boomStopBox.setValue(0)"));
    // "set" takes the boom's position into the field before it.
    QList<QAbstractButton *> setButtons;
    // Both buttons read "set", so they are told apart by their order in the panel: the second one
    // belongs to the boom's stop. Null wrappers and widgets that are not buttons are passed over.
    for (WzScriptWidget *wrapper : fixture.controlPanel()->widgets()) {
        if (auto *b = wrapper ? qobject_cast<QAbstractButton *>(wrapper->widget()) : nullptr;
            b && b->text() == QStringLiteral("set"))
            setButtons.append(b);
    }
    QCOMPARE(setButtons.size(), 2);
    setButtons.at(1)->click();
    QCOMPARE(fixture.eval(QStringLiteral("boomStopBox.value()")).toInt(), 321);
    // The position taken over is stored in the settings too, not just shown in the box.
    QCOMPARE(QSettings().value("turntable/settings/xyimager/boomstop").toInt(), 321);
    controller.takeTranscript();
    // Ticking the box sends the speed relays straight away, without waiting for the next sequence.
    fixture.eval(QStringLiteral("fastTableBox.checked = true"));
    QCOMPARE(controller.takeTranscript(),
             (QStringList{QStringLiteral("WC R107=1"), QStringLiteral("WC R109=0"), QStringLiteral("WC R29=0"),
                          QStringLiteral("WC R101=1"), QStringLiteral("WC R101=0")}));
}

void TestXyImagerDriver::errorsOfTheController()
{
    XyImagerController controller;
    START_CONTROLLER(controller);
    DriverFixture fixture;
    QVERIFY(fixture.connectTo(controller, script, QStringLiteral("port")));
    // The sequence starts while the table still works, so the failure hits the step alone.
    QVERIFY(fixture.host->startSequence(36, 1));
    {
        std::lock_guard lock(controller.mutex());
        controller.tableFails = true;
    }
    // With tableFails set, the controller drops R125 at once and raises R110 and R112 instead. The
    // step must then return false and report a single error.
    QVERIFY(!fixture.host->step());
    QCOMPARE(fixture.texts(fixture.errors), QStringList{QStringLiteral("Error: No table movement.")});
}

void TestXyImagerDriver::noTableFound()
{
    XyImagerController controller;
    START_CONTROLLER(controller);
    DriverFixture fixture;
    // RT is expected three times, unanswered, before the one message.
    fixture.expectNoTable(controller, script, QStringLiteral("port"),
                          {QStringLiteral("RT"), QStringLiteral("RT"), QStringLiteral("RT")},
                          {QStringLiteral("No table found.")});
}

void TestXyImagerDriver::lostConnection()
{
    XyImagerController controller;
    START_CONTROLLER(controller);
    DriverFixture fixture;
    QVERIFY(fixture.connectTo(controller, script, QStringLiteral("port")));
    // More than twenty reads of the table position in a row go unanswered.
    fixture.expectLostConnection(controller, QStringLiteral("tableLabel"), QStringLiteral("Table: 0.0°"),
                                 QStringLiteral("RD D102"), 21);
}

// The class with Q_OBJECT is defined in this source file, so moc's output for it has to be
// included here; without it the meta-object would be missing at link time.
QTEST_MAIN(TestXyImagerDriver)
#include "tst_xyimagerdriver.moc"

// "manual.qs": a table turned by hand needs no hardware; every call succeeds at once.
#include "driverfixture.h"

class TestManualDriver : public QObject
{
    Q_OBJECT

private slots:
    void everyCallSucceeds();
};

// No port is offered and no controller started: loading the script alone reports a connection and
// enables the control panel. After that only the host's position changes, with step() leaving
// column 1 and moveTo() accepting column 2, the last of three.
void TestManualDriver::everyCallSucceeds()
{
    DriverFixture fixture;
    QVERIFY(fixture.loadDriver(QStringLiteral("manual.qs")));
    QVERIFY(fixture.lastConnection());
    QCOMPARE(fixture.texts(fixture.messages), QStringList{QStringLiteral("ready!")});
    QVERIFY(fixture.controlEnabled());
    // Both panels hold the same single label, so there is nothing to set up and no button to
    // press.
    for (WzScriptUI *panel : {fixture.setupPanel(), fixture.controlPanel()}) {
        QCOMPARE(panel->widgets().size(), 1);
        QCOMPARE(qobject_cast<QLabel *>(panel->widgets().first()->widget())->text(), QStringLiteral("Manual table"));
    }
    fixture.host->position()->setSize(3, 1, 1);
    QVERIFY(fixture.host->isConnected());
    QVERIFY(fixture.host->startSequence(3, 1));
    QVERIFY(fixture.host->step());
    QCOMPARE(fixture.host->position()->column, 1);
    QVERIFY(fixture.host->moveTo(2, 0));
    QVERIFY(!fixture.host->isMultirow());
    QVERIFY(!fixture.host->hasQuickShoot());
    QVERIFY(!fixture.host->hasTriggerCamera());
    QVERIFY(fixture.host->disconnectPort());
    QVERIFY(fixture.errors.isEmpty());
}

QTEST_MAIN(TestManualDriver)
#include "tst_manualdriver.moc"

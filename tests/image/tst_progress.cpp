/*
 * Tests the progress object that work reports to, its asynchronous counterpart that signals
 * changes and ends once, and the group that waits for several such handles. The synchronous tests
 * read state back directly or log the setter calls in a subclass. The asynchronous ones watch
 * signals with QSignalSpy or a lambda, and each handle is either finished or deliberately dropped,
 * because dropping an unfinished one is itself reported as a failure.
 */
#include "base/wzsystemutils.h"
#include "image/wzasyncprogress.h"
#include "image/wzprogress.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Records which virtual setters were called, to check that the base goes through them.
class RecordingProgress : public WzProgress
{
public:
    QStringList calls;
    // Reports 10 more than is stored, so base code that reads its own field gives a different
    // result from base code that calls value().
    int value() const override { return WzProgress::value() + 10; }
    void setValue(int v) override
    {
        calls << QStringLiteral("setValue %1").arg(v);
        WzProgress::setValue(v);
    }
    void setMaximum(int v) override
    {
        calls << QStringLiteral("setMaximum");
        WzProgress::setMaximum(v);
    }
    void setLabel(const QString &v) override
    {
        calls << QStringLiteral("setLabel");
        WzProgress::setLabel(v);
    }
    void setStepCount(int v) override
    {
        calls << QStringLiteral("setStepCount");
        WzProgress::setStepCount(v);
    }
    void setStep(int v) override
    {
        calls << QStringLiteral("setStep");
        WzProgress::setStep(v);
    }
};

} // namespace

// Qt Test runs initTestCase() first and then the other slots in declaration order. A slot ending
// in _data supplies rows, and the test of the same name runs once per row.
class TestProgress : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void newProgress();
    void stepCount_data();
    void stepCount();
    void fraction_data();
    void fraction();
    void incrementGoesThroughVirtuals();
    void assignCallsOnlyChangedSetters();
    void asyncSignalsOnlyOnChange();
    void asyncFinishesOnce();
    void asyncDestroyedUnfinishedReportsFailure();
    void asyncJson();
    void sync_data();
    void sync();
    void syncIgnoresNullHandle();
};

void TestProgress::newProgress()
{
    WzProgress p;
    QCOMPARE(p.maximum(), 100);
    QCOMPARE(p.value(), 0);
    QCOMPARE(p.step(), 0);
    QCOMPARE(p.stepCount(), 1);
    QVERIFY(!p.isCanceled());
    QVERIFY(!p.isRunning());
    QVERIFY(p.processEvents());
    QCOMPARE(p.fraction(), 0.0);
    QVERIFY(p.subProgress().isNull());
    p.start();
    QVERIFY(p.isRunning());
    p.finish();
    QVERIFY(!p.isRunning());
    p.reportError(QStringLiteral("disk full"));
    QCOMPARE(p.lastError(), QStringLiteral("disk full"));
}

void TestProgress::stepCount_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("expected");
    // Counts below 1 become 1, which keeps the divisor in fraction() positive.
    QTest::newRow("zero") << 0 << 1;
    QTest::newRow("negative") << -3 << 1;
    QTest::newRow("positive") << 4 << 4;
}

void TestProgress::stepCount()
{
    QFETCH(int, count);
    WzProgress p;
    p.setStepCount(count);
    QTEST(p.stepCount(), "expected");
}

void TestProgress::fraction_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("stepCount");
    QTest::addColumn<double>("expected");
    // fraction() is (step + value / maximum) / stepCount, here (1 + 3 / 1) / 2 = 2.0.
    QTest::newRow("maximum 0 counts as 1") << 0 << 3 << 1 << 2 << 2.0;
    // (1 + 50 / 200) / 4 = 0.3125: one step of four is done, plus a quarter of the next.
    QTest::newRow("steps") << 200 << 50 << 1 << 4 << 0.3125;
    QTest::newRow("not clamped") << 10 << 20 << 0 << 1 << 2.0;
}

void TestProgress::fraction()
{
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(int, step);
    QFETCH(int, stepCount);
    WzProgress p;
    p.setMaximum(maximum);
    p.setValue(value);
    p.setStepCount(stepCount);
    p.setStep(step);
    QTEST(p.fraction(), "expected");
}

void TestProgress::incrementGoesThroughVirtuals()
{
    RecordingProgress p;
    // increment() gets 0 + 10 from value(), adds 1 and hands 11 to setValue(). Working from the
    // stored 0 would log "setValue 1", and writing the field directly would log nothing.
    p.increment();
    QCOMPARE(p.calls, QStringList{QStringLiteral("setValue 11")});
}

void TestProgress::assignCallsOnlyChangedSetters()
{
    RecordingProgress p;
    auto other = WzProgressSPtr::create();
    other->setValue(10); // equal to what p reports through its value()
    p.assign(other);
    // p stores 0 but reports 10, so this holds only if assign() compares through the getter.
    QVERIFY(p.calls.isEmpty());

    other->setLabel(QStringLiteral("Saving"));
    other->setStepCount(3);
    p.assign(other);
    // The log also fixes the order inside assign(): label before step count. The extra parentheses
    // keep the macro from splitting the list at its comma.
    QCOMPARE(p.calls, (QStringList{QStringLiteral("setLabel"), QStringLiteral("setStepCount")}));
    QCOMPARE(p.title(), QString()); // title is not copied
}

void TestProgress::asyncSignalsOnlyOnChange()
{
    auto handle = WzAsyncProgress::create();
    QSignalSpy progress(handle.data(), &WzAsyncProgress::progress);
    handle->setMaximum(50);
    handle->setValue(0);
    handle->setValue(5);
    handle->setValue(5);
    handle->setLabel(QStringLiteral("Uploading"));
    handle->setLabel(QStringLiteral("Uploading"));
    // The one signal comes from the first setValue(5). Setting the maximum, the value 0 it already
    // had, the repeated 5 and the labels emit no progress.
    QCOMPARE(progress.count(), 1);
    QCOMPARE(progress.first(), (QVariantList{5, 50}));
    QCOMPARE(handle->label(), QStringLiteral("Uploading"));
    handle->finish(true);
}

void TestProgress::asyncFinishesOnce()
{
    auto handle = WzAsyncProgress::create();
    QSignalSpy finished(handle.data(), &WzAsyncProgress::finished);
    // Waiters see the handle finished, with its outcome in place.
    bool finishedInHandler = false;
    bool successInHandler = false;
    // Runs inside the emit, as sender and receiver share a thread. If the outcome were stored
    // after the signal, both flags would stay false.
    connect(handle.data(), &WzAsyncProgress::finished, this, [&] {
        finishedInHandler = handle->isFinished();
        successInHandler = handle->isSuccess();
    });
    handle->finish(true);
    // The first outcome wins: this neither emits again nor turns the success into a failure.
    handle->finish(false);
    QCOMPARE(finished.count(), 1);
    QVERIFY(finishedInHandler);
    QVERIFY(successInHandler);
    QVERIFY(handle->isFinished());
    QVERIFY(handle->isSuccess());
}

void TestProgress::asyncDestroyedUnfinishedReportsFailure()
{
    QList<bool> finished;
    {
        auto handle = WzAsyncProgress::create();
        connect(handle.data(), &WzAsyncProgress::finished, this, [&](bool ok) { finished << ok; });
        // Must precede the destruction at the end of the block. Qt Test also fails the test if the
        // message never comes, so its text is checked as well.
        QTest::ignoreMessage(QtDebugMsg, "NO FINISHED SUBMITTED!!!!");
    }
    QCOMPARE(finished, QList<bool>{false});
}

void TestProgress::asyncJson()
{
    auto handle = WzAsyncProgress::create();
    handle->setReplyData(R"({"error":"quota"})");
    // Reply data and result are separate: jsonResult() parses the reply set above,
    // jsonVariantResult() this one, where bytes that are not JSON give a null variant.
    handle->setResult(QByteArray("not json"));
    QCOMPARE(handle->jsonResult()[QStringLiteral("error")].toString(), QStringLiteral("quota"));
    QVERIFY(handle->jsonVariantResult().isNull());
    handle->finish(false);
}

void TestProgress::sync_data()
{
    QTest::addColumn<QList<bool>>("results");
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<bool>("expected");
    QTest::newRow("all succeed") << QList<bool>{true, true, true} << QList<int>{0, 1, 2} << true;
    // Handle 0 fails first, yet the group has to wait for 2 and 1 before it reports false.
    QTest::newRow("failure first") << QList<bool>{false, true, true} << QList<int>{0, 2, 1} << false;
    QTest::newRow("failure last") << QList<bool>{true, true, false} << QList<int>{0, 1, 2} << false;
}

void TestProgress::sync()
{
    QFETCH(QList<bool>, results);
    QFETCH(QList<int>, order);
    WzAsyncProgressSync group;
    QSignalSpy done(&group, &WzAsyncProgressSync::finished);
    QList<WzAsyncProgressSPtr> handles;
    for (int i = 0; i < results.size(); ++i) {
        handles << WzAsyncProgress::create();
        group.add(handles.last());
    }
    for (int i : order) {
        // Checked before each finish, so a group that reports at the first failure is caught.
        QCOMPARE(done.count(), 0);
        handles[i]->finish(results[i]);
    }
    QCOMPARE(done.count(), 1);
    QTEST(done.first().first().toBool(), "expected");
    QVERIFY(group.isDone());
}

void TestProgress::syncIgnoresNullHandle()
{
    WzAsyncProgressSync group;
    QSignalSpy done(&group, &WzAsyncProgressSync::finished);
    // A null handle can never finish, so counting it as pending would keep the group from ever
    // being done.
    group.add({});
    auto handle = WzAsyncProgress::create();
    group.add(handle);
    handle->finish(true);
    QCOMPARE(done.count(), 1);
}

void TestProgress::initTestCase()
{
    setKeepAwakeCall([] {}); // progress values must not reach the system bus from a test
}

// The moc file is included below because a Q_OBJECT class declared in a .cpp needs its generated
// code in the same translation unit.
QTEST_GUILESS_MAIN(TestProgress)
#include "tst_progress.moc"

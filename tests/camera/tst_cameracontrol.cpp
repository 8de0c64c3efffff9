/*
 * Exercises the camera base class, the setting base class and the camera list with no device
 * present. Small subclasses supply image bytes, setting values, sort answers and back-end names,
 * while signal spies record what the base classes announce. A new handle is either fetched at once
 * or held in a queue that the caller empties one image at a time. A setting announces a change
 * only when checkChanges() is called, so the tests assign a value first and call it afterwards.
 */
#include "capture/camera/base/wzcameracontrol.h"
#include "capture/camera/base/wzcameralist.h"
#include "capture/camera/base/wzcameraproperty.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// A camera whose images are held in a map; unknown handles have no bytes.
class MapCamera : public WzCameraControl
{
public:
    // QMap::value() gives an empty byte array for a missing key without inserting it. The "no
    // bytes" row relies on this with handle 6.
    QMap<quint64, QByteArray> images;
    QByteArray imageData(quint64 handle) override { return images.value(handle); }
};

// A setting with a value of its own and an optional numeric sort.
class PlainProperty : public WzCameraProperty
{
public:
    using WzCameraProperty::WzCameraProperty;
    // Assigning here emits nothing; a test has to call checkChanges() for the new value to be
    // noticed.
    QVariant current;
    bool sorted = false;
    bool descending = false;
    QVariant value() override { return current; }
    bool sortsValues(const QList<QVariant> &) override { return sorted; }
    bool sortsDescending() override { return descending; }
    // Replaces the base class's list directly: nothing is announced or sorted on the way in.
    void setValues(const QList<QVariant> &values) { m_values = values; }
};

// Records the order in which refresh runs the back-ends.
class RecordingBackend : public WzCameraBackend
{
public:
    RecordingBackend(QStringList &log, QString name)
        : m_log(log)
        , m_name(std::move(name))
    {
    }
    // Leaves the list alone, so a refresh has no effect here beyond the order of names in the log.
    void enumerate(WzCameraList &) override { m_log.append(m_name); }

private:
    // Held by reference. In refreshOrder() the log is declared after the list and so is destroyed
    // before it, which means that a destructor of this class must not write to the log.
    QStringList &m_log;
    QString m_name;
};

} // namespace

// Qt Test finds the private slots by name and runs each test once per row of the slot with the
// same name plus _data.
class TestCameraControl : public QObject
{
    Q_OBJECT

private slots:
    void baseDefaults();
    void newObject_data();
    void newObject();
    void downloadQueue();
    void checkChanges();
    void currentIndex();
    void sortValues_data();
    void sortValues();
    void listSignals();
    void refreshOrder();
};

void TestCameraControl::baseDefaults()
{
    // A plain camera with nothing overridden, so each result is the fallback that a subclass
    // inherits.
    WzCameraControl camera;
    QCOMPARE(camera.trigger(), 1);
    QCOMPARE(camera.imageFileName(7), QStringLiteral("unknown.jpg"));
    QCOMPARE(camera.typeName(), QStringLiteral("Generic"));
    QVERIFY(!camera.hasLiveView());
    QVERIFY(!camera.requestLiveViewImage());
    QVERIFY(!camera.aperture());
    QVERIFY(camera.clearQueue());
    QVERIFY(camera.setSaveToRam(true));
    QVERIFY(camera.saveToRam());
    // A spy records only what is emitted after it is made, so it has to come before reportError().
    QSignalSpy errors(&camera, &WzCameraControl::errorLog);
    camera.reportError(QStringLiteral("lost"));
    QCOMPARE(errors.first().first().toString(), QStringLiteral("lost"));
}

// A new image is downloaded at once or queued; the handle 0 names nothing; empty bytes give
// the notification but no image.
void TestCameraControl::newObject_data()
{
    QTest::addColumn<bool>("downloadMode");
    QTest::addColumn<quint64>("handle");
    // The last three columns count newImageNotify signals, newImage signals and handles left in
    // the queue.
    QTest::addColumn<int>("notified");
    QTest::addColumn<int>("images");
    QTest::addColumn<int>("queued");
    QTest::newRow("download at once") << false << quint64(5) << 1 << 1 << 0;
    QTest::newRow("queued") << true << quint64(5) << 0 << 0 << 1;
    QTest::newRow("handle 0") << false << quint64(0) << 0 << 0 << 0;
    QTest::newRow("handle 0, queue") << true << quint64(0) << 0 << 0 << 0;
    // Handle 6 is not in the map, so the fetch yields no bytes: one notification and no image.
    QTest::newRow("no bytes") << false << quint64(6) << 1 << 0 << 0;
}

void TestCameraControl::newObject()
{
    QFETCH(bool, downloadMode);
    QFETCH(quint64, handle);
    QFETCH(int, notified);
    QFETCH(int, images);
    QFETCH(int, queued);
    MapCamera camera;
    camera.images.insert(5, "five");
    camera.setDownloadMode(downloadMode);
    QSignalSpy notifiedSpy(&camera, &WzCameraControl::newImageNotify);
    QSignalSpy imageSpy(&camera, &WzCameraControl::newImage);
    camera.newObject(handle);
    QCOMPARE(notifiedSpy.size(), notified);
    QCOMPARE(imageSpy.size(), images);
    QCOMPARE(camera.queuedImages().size(), queued);
    // Guarded because the spy's list is empty in the other rows and first() needs an element. The
    // parentheses keep the commas inside the braces from splitting the macro's arguments.
    if (images)
        QCOMPARE(imageSpy.first(), (QList<QVariant>{QByteArray("five"), QStringLiteral("unknown.jpg")}));
}

// The queue is emptied oldest first, one image per call, and an empty queue returns false without
// emitting an image.
void TestCameraControl::downloadQueue()
{
    MapCamera camera;
    camera.images = {{1, "one"}, {2, "two"}};
    camera.setDownloadMode(true);
    QSignalSpy imageSpy(&camera, &WzCameraControl::newImage);
    QVERIFY(!camera.downloadQueuedImage());
    camera.newObject(1);
    camera.newObject(2);
    QVERIFY(camera.downloadQueuedImage());
    QCOMPARE(imageSpy.last().first().toByteArray(), "one");
    QVERIFY(camera.downloadQueuedImage());
    QCOMPARE(imageSpy.last().first().toByteArray(), "two");
    QVERIFY(!camera.downloadQueuedImage());
    QCOMPARE(imageSpy.size(), 2);
}

// With the list 1, 2, 3 and the value 2, the announced position is 1. The second call finds the
// same value and stays quiet, so the counts of 1 cover both calls.
void TestCameraControl::checkChanges()
{
    WzCameraControl camera;
    PlainProperty property(&camera);
    property.setValues({1, 2, 3});
    QSignalSpy index(&property, &WzCameraProperty::changedIndex);
    QSignalSpy text(&property, &WzCameraProperty::changedText);
    QSignalSpy value(&property, &WzCameraProperty::changedValue);
    property.current = 2;
    QVERIFY(property.checkChanges());
    QVERIFY(!property.checkChanges());
    QCOMPARE(index.size(), 1);
    QCOMPARE(index.first().first().toInt(), 1);
    QCOMPARE(text.size(), 1);
    QCOMPARE(value.size(), 1);
    // A value outside the list is announced without a position.
    property.current = 9;
    QVERIFY(!property.checkChanges());
    QCOMPARE(value.size(), 2);
    QCOMPARE(text.last().first().toString(), QStringLiteral("9"));
    QCOMPARE(index.size(), 1);
}

// A setting without values has position -1. The base class refuses to commit even a listed value
// and reports itself as read-only.
void TestCameraControl::currentIndex()
{
    WzCameraControl camera;
    PlainProperty property(&camera);
    QCOMPARE(property.currentIndex(), -1);
    property.setValues({QStringLiteral("a"), QStringLiteral("b")});
    property.current = QStringLiteral("b");
    QCOMPARE(property.currentIndex(), 1);
    QCOMPARE(property.text(), QStringLiteral("b"));
    QVERIFY(!property.commitValue(QStringLiteral("a")));
    QVERIFY(property.isReadOnly());
}

void TestCameraControl::sortValues_data()
{
    QTest::addColumn<bool>("sorted");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QVariantList>("expected");
    // As text these values would sort to 100, 30, 4, the reverse of the numeric order, so a
    // comparison of strings fails both sorted rows.
    QTest::newRow("left alone") << false << false << QVariantList{30, 4, 100};
    QTest::newRow("ascending by number") << true << false << QVariantList{4, 30, 100};
    QTest::newRow("descending") << true << true << QVariantList{100, 30, 4};
}

void TestCameraControl::sortValues()
{
    QFETCH(bool, sorted);
    QFETCH(bool, descending);
    QFETCH(QVariantList, expected);
    WzCameraControl camera;
    PlainProperty property(&camera);
    property.sorted = sorted;
    property.descending = descending;
    QList<QVariant> values{30, 4, 100};
    // Sorts the list it is given in place; the setting's own values are not involved.
    property.sortValues(values);
    QCOMPARE(QVariantList(values.begin(), values.end()), expected);
}

// Hiding drops a camera from the shown list only, while removing drops it from both. Each of the
// four calls emits listUpdated once, which makes 4.
void TestCameraControl::listSignals()
{
    WzCameraList list;
    WzCameraControl a;
    WzCameraControl b;
    QSignalSpy updated(&list, &WzCameraList::listUpdated);
    list.addCamera(&a);
    list.addCamera(&b);
    QCOMPARE(updated.size(), 2);
    list.hideCamera(&a);
    QCOMPARE(list.shownCameras(), QList<WzCameraControl *>{&b});
    QCOMPARE(list.allCameras(), (QList<WzCameraControl *>{&a, &b}));
    list.removeCamera(&b);
    QVERIFY(list.shownCameras().isEmpty());
    QCOMPARE(list.allCameras(), QList<WzCameraControl *>{&a});
    QCOMPARE(updated.size(), 4);
}

void TestCameraControl::refreshOrder()
{
    WzCameraList list;
    QStringList log;
    // Registered in a different order from the one expected, which shows that refresh() follows a
    // fixed order and not the order of registration.
    list.setBackend(WzCameraList::NetworkBackend, std::make_unique<RecordingBackend>(log, QStringLiteral("network")));
    list.setBackend(WzCameraList::PtpBackend, std::make_unique<RecordingBackend>(log, QStringLiteral("ptp")));
    list.setBackend(WzCameraList::SystemBackend, std::make_unique<RecordingBackend>(log, QStringLiteral("system")));
    list.setBackend(WzCameraList::CanonSdkBackend, std::make_unique<RecordingBackend>(log, QStringLiteral("sdk")));
    list.refresh();
    QCOMPARE(log, (QStringList{QStringLiteral("ptp"), QStringLiteral("sdk"), QStringLiteral("system"),
                               QStringLiteral("network")}));
    // A null back-end empties its slot and refresh() skips it. The first refresh left four names
    // in the log, so mid(4) is the second run alone.
    list.setBackend(WzCameraList::SystemBackend, nullptr);
    list.refresh();
    QCOMPARE(log.mid(4), (QStringList{QStringLiteral("ptp"), QStringLiteral("sdk"), QStringLiteral("network")}));
}

// Runs under QCoreApplication, so widgets cannot be created in this test.
QTEST_GUILESS_MAIN(TestCameraControl)
#include "tst_cameracontrol.moc"

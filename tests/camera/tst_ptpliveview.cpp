/*
 * Runs the camera control against a fake PTP device and checks both sides: the requests that
 * reached the device and the log, state and image signals that came back. Tests build a rig for
 * one vendor, connect the camera, then prepare replies and signal spies before calling the method
 * under test. The device keeps its requests in one growing list, so tests clear it when only the
 * later ones matter. Canon, Nikon and generic devices take different paths, and expected
 * transcripts spell these out as text.
 */
#include "cameratestrig.h"

#include <QSignalSpy>

namespace {

using Codes = QList<quint16>;

// Reads the first argument of each recorded signal, so it suits only signals that have one, such
// as errorLog and messageLog.
QStringList texts(const QSignalSpy &spy)
{
    QStringList result;
    for (const QList<QVariant> &arguments : spy)
        result.append(arguments.first().toString());
    return result;
}

// The operations the host sent, with the property code for property operations.
QStringList transcript(const FakePtpDevice &device)
{
    // Codes and parameters are lower-case hex without a prefix, and data follow in angle brackets:
    // writing one byte of 1 to property 0xD10B gives "1016 d10b <01>", and 9204 with the
    // parameters 2 and 10 gives "9204 2 a".
    QStringList lines;
    for (const FakePtpRequest &request : device.requests) {
        QString line = QString::number(request.code, 16);
        for (quint32 parameter : request.parameters)
            line += QLatin1Char(' ') + QString::number(parameter, 16);
        if (!request.data.isEmpty())
            line += QStringLiteral(" <") + QString::fromLatin1(request.data.toHex()) + QLatin1Char('>');
        lines.append(line);
    }
    return lines;
}

} // namespace

class TestPtpLiveView : public QObject
{
    Q_OBJECT

private slots:
    void hasLiveView_data();
    void hasLiveView();
    void canonLiveView();
    void nikonStart_data();
    void nikonStart();
    void nikonStop();
    void nikonStatus_data();
    void nikonStatus();
    void nikonFrames_data();
    void nikonFrames();
    void focus_data();
    void focus();
    void busy();
};

void TestPtpLiveView::hasLiveView_data()
{
    QTest::addColumn<int>("vendor");
    QTest::addColumn<bool>("prohibitionProperty");
    QTest::addColumn<bool>("liveView");
    QTest::newRow("canon") << int(FakePtpDevice::Canon) << false << true;
    QTest::newRow("nikon") << int(FakePtpDevice::Nikon) << true << true;
    // For Nikon the presence of the prohibition property decides whether live view is offered. The
    // generic row has the property and still expects none, so the vendor counts as well.
    QTest::newRow("nikon without the property") << int(FakePtpDevice::Nikon) << false << false;
    QTest::newRow("generic") << int(FakePtpDevice::Generic) << true << false;
}

void TestPtpLiveView::hasLiveView()
{
    QFETCH(int, vendor);
    QFETCH(bool, prohibitionProperty);
    QFETCH(bool, liveView);
    // The callback changes the device's properties before connectCamera, so the camera control
    // meets the altered device from the start.
    PtpCameraRig rig(FakePtpDevice::Vendor(vendor), [&](FakePtpDevice &device) {
        if (prohibitionProperty)
            device.properties[WzPtp::PropNikonLiveViewProhibition] = {WzPtp::TypeUInt32, false, 0u};
        else
            device.properties.remove(WzPtp::PropNikonLiveViewProhibition);
    });
    rig.connectCamera();
    QCOMPARE(rig.camera->hasLiveView(), liveView);
    if (!liveView) {
        QSignalSpy errors(rig.camera, &WzCameraControl::errorLog);
        rig.camera->startLiveView();
        QVERIFY(!rig.camera->isLiveViewActive());
        // Only Nikon reports the missing support. On a generic device the call does nothing and
        // logs nothing.
        QCOMPARE(texts(errors), vendor == FakePtpDevice::Nikon
                                    ? QStringList{QStringLiteral("Nikon Live view not supported")}
                                    : QStringList{});
    }
}

void TestPtpLiveView::canonLiveView()
{
    PtpCameraRig rig{FakePtpDevice::Canon};
    rig.connectCamera();
    rig.camera->startLiveView();
    // The data of 9110 are three 32-bit numbers: the length 12, the property 0xD1B0 and the value
    // 2, which turns live view on. Stopping sends the same block with 0.
    QCOMPARE(transcript(*rig.device), (QStringList{QStringLiteral("911c"), QStringLiteral("9127 d1b0"),
                                                   QStringLiteral("9110 <0c000000b0d1000002000000>")}));
    QVERIFY(rig.camera->isLiveViewActive());
    QVERIFY(rig.device->isLiveViewRunning());
    QSignalSpy frames(rig.camera, &WzCameraControl::newLiveViewImageRaw);
    // Canon frames are not fetched this way: the call returns false and no image signal follows,
    // although live view is running.
    QVERIFY(!rig.camera->requestLiveViewImage());
    QCOMPARE(frames.size(), 0);

    // A refused switch leaves the state as it was.
    rig.device->setResponse(WzPtp::CanonSetDevicePropValueEx, WzPtp::ResponseDeviceBusy);
    rig.camera->stopLiveView();
    QVERIFY(rig.camera->isLiveViewActive());
    // The busy reply stays in force until it is removed, so without this the second stop would be
    // refused as well.
    rig.device->clearHandler(WzPtp::CanonSetDevicePropValueEx);
    // Drops the requests of the start and of the refused stop, leaving only the second stop to
    // compare.
    rig.device->requests.clear();
    rig.camera->stopLiveView();
    QCOMPARE(transcript(*rig.device), QStringList{QStringLiteral("9110 <0c000000b0d1000000000000>")});
    QVERIFY(!rig.camera->isLiveViewActive());
}

void TestPtpLiveView::nikonStart_data()
{
    QTest::addColumn<bool>("optionalProperties");
    QTest::addColumn<quint32>("prohibition");
    QTest::addColumn<quint16>("startResponse");
    QTest::addColumn<int>("busyPolls");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QStringList>("errors");
    // Requests sent before the start command when the two optional properties are not set up. 1015
    // reads a property and 1016 writes one. 0xD1A4 holds the prohibition reasons and is read three
    // times, yet a reason found in it is logged only once before the start.
    const QStringList prepared = {QStringLiteral("1015 d1a4"), QStringLiteral("1015 d1a4"),
                                  QStringLiteral("1015 d1a0"), QStringLiteral("1016 d10b <01>"),
                                  QStringLiteral("1015 d092"), QStringLiteral("1015 d1a4")};
    QTest::newRow("plain") << false << 0u << quint16(WzPtp::ResponseOk) << 0
                           << prepared + QStringList{QStringLiteral("9201"), QStringLiteral("90c8")} << QStringList{};
    // Three busy answers and the final ready one make four polls with 90c8.
    QTest::newRow("busy for a while") << false << 0u << quint16(WzPtp::ResponseOk) << 3
                                      << prepared
                                             + QStringList{QStringLiteral("9201"), QStringLiteral("90c8"),
                                                           QStringLiteral("90c8"), QStringLiteral("90c8"),
                                                           QStringLiteral("90c8")}
                                      << QStringList{};
    // With both properties present, each read is followed by a write: the mode at 0xD1A0 goes from
    // 0 to 1 and the orientation sensor mode at 0xD092 from 1 to 0. The other rows show the same
    // reads without these writes.
    QTest::newRow("optional properties set")
        << true << 0u << quint16(WzPtp::ResponseOk) << 0
        << QStringList{QStringLiteral("1015 d1a4"),      QStringLiteral("1015 d1a4"),
                       QStringLiteral("1015 d1a0"),      QStringLiteral("1016 d1a0 <01>"),
                       QStringLiteral("1016 d10b <01>"), QStringLiteral("1015 d092"),
                       QStringLiteral("1016 d092 <00>"), QStringLiteral("1015 d1a4"),
                       QStringLiteral("9201"),           QStringLiteral("90c8")}
        << QStringList{};
    // Reasons are only logged and do not hold back the start command. 0x4001 appears in binary
    // without leading zeros, followed by the texts with the highest bit first.
    QTest::newRow("reasons given, started anyway")
        << false << 0x4001u << quint16(WzPtp::ResponseOk) << 0
        << prepared + QStringList{QStringLiteral("9201"), QStringLiteral("90c8")}
        << QStringList{QStringLiteral(
               "Liveview prohibited - 0b100000000000001, Card is not inserted, The recording destination is the CF")};
    // After a refusal the reasons are read again and logged a second time, and the 90c8 polls are
    // left out. The errors must come in this order: reasons, refusal, reasons.
    QTest::newRow("refused") << false << 0x4u << quint16(WzPtp::ResponseDeviceBusy) << 0
                             << prepared + QStringList{QStringLiteral("9201"), QStringLiteral("1015 d1a4")}
                             << QStringList{QStringLiteral("Liveview prohibited - 0b100, Sequence error"),
                                            QStringLiteral("Start Live view error: 0x2019, Device Busy"),
                                            QStringLiteral("Liveview prohibited - 0b100, Sequence error")};
}

void TestPtpLiveView::nikonStart()
{
    QFETCH(bool, optionalProperties);
    QFETCH(quint32, prohibition);
    QFETCH(quint16, startResponse);
    QFETCH(int, busyPolls);
    QFETCH(QStringList, sent);
    QFETCH(QStringList, errors);
    PtpCameraRig rig(FakePtpDevice::Nikon, [&](FakePtpDevice &device) {
        device.properties[WzPtp::PropNikonLiveViewProhibition].value = prohibition;
        if (optionalProperties) {
            device.properties[WzPtp::PropNikonLiveViewMode] = {WzPtp::TypeUInt8, true, 0};
            device.properties[WzPtp::PropNikonOrientationSensorMode] = {WzPtp::TypeUInt8, true, 1};
        }
    });
    rig.connectCamera();
    // Set after connecting, as is the busy count below, so that these replies are there for
    // startLiveView and not for the connection.
    if (startResponse != WzPtp::ResponseOk)
        rig.device->setResponse(WzPtp::NikonStartLiveView, startResponse);
    rig.device->deviceReadyBusyCount = busyPolls;
    QSignalSpy errorLog(rig.camera, &WzCameraControl::errorLog);
    QSignalSpy messages(rig.camera, &WzCameraControl::messageLog);
    rig.camera->startLiveView();
    // Compare the transcript before calling isLiveViewActive(): on Nikon that call reads a
    // property from the device and so adds a request of its own.
    QCOMPARE(transcript(*rig.device), sent);
    QCOMPARE(texts(errorLog), errors);
    const bool started = startResponse == WzPtp::ResponseOk;
    QCOMPARE(texts(messages), started ? QStringList{QStringLiteral("Live view started.")} : QStringList{});
    QCOMPARE(rig.camera->isLiveViewActive(), started);
}

void TestPtpLiveView::nikonStop()
{
    PtpCameraRig rig{FakePtpDevice::Nikon};
    rig.connectCamera();
    // Saving to RAM is on for this test, and stopping is then expected to write 1 to 0xD10B after
    // the stop command 9202.
    rig.camera->setSaveToRam(true);
    rig.camera->startLiveView();
    // Leaves out the requests from setSaveToRam() and startLiveView(), so the transcript shows the
    // stop alone.
    rig.device->requests.clear();
    QSignalSpy messages(rig.camera, &WzCameraControl::messageLog);
    rig.camera->stopLiveView();
    QCOMPARE(transcript(*rig.device), (QStringList{QStringLiteral("9202"), QStringLiteral("1016 d10b <01>")}));
    QCOMPARE(texts(messages), QStringList{QStringLiteral("Live view stopped.")});
    QVERIFY(!rig.camera->isLiveViewActive());
}

// Nikon cameras are asked whether live view runs: exactly one byte of 1.
void TestPtpLiveView::nikonStatus_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<bool>("active");
    QTest::newRow("one byte, 1") << QByteArray(1, '\1') << true;
    QTest::newRow("one byte, 0") << QByteArray(1, '\0') << false;
    // As a 16-bit number these bytes would also be 1, but the length of two makes the answer count
    // as not running.
    QTest::newRow("two bytes") << QByteArray::fromHex("0100") << false;
    QTest::newRow("nothing") << QByteArray() << false;
}

void TestPtpLiveView::nikonStatus()
{
    QFETCH(QByteArray, status);
    QFETCH(bool, active);
    PtpCameraRig rig{FakePtpDevice::Nikon};
    rig.connectCamera();
    // Answers every property read with the row's bytes, whatever the property. It is installed
    // after connecting, so the connection still gets the device's ordinary values.
    rig.device->setHandler(WzPtp::GetDevicePropValue, [status](const FakePtpRequest &) {
        return FakePtpReply{WzPtp::ResponseOk, status};
    });
    QCOMPARE(rig.camera->isLiveViewActive(), active);
}

void TestPtpLiveView::nikonFrames_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("jpegAt");
    QTest::addColumn<bool>("running");
    QTest::addColumn<int>("expectedFrom");
    QTest::newRow("jpeg at 384") << 5000 << 384 << true << 384;
    QTest::newRow("no marker") << 5000 << -1 << true << 64;
    QTest::newRow("600 bytes") << 600 << 128 << true << -1;
    // The frame itself would be usable, with its marker at 384. Not starting live view is what
    // keeps the signal away.
    QTest::newRow("live view off") << 5000 << 384 << false << -1;
}

void TestPtpLiveView::nikonFrames()
{
    QFETCH(int, size);
    QFETCH(int, jpegAt);
    QFETCH(bool, running);
    QFETCH(int, expectedFrom);
    PtpCameraRig rig{FakePtpDevice::Nikon};
    rig.connectCamera();
    QByteArray frame(size, '\x22');
    // Overwrites two bytes with two, so the frame keeps its size.
    if (jpegAt >= 0)
        frame.replace(jpegAt, 2, "\xFF\xD8");
    rig.device->liveViewFrame = frame;
    if (running)
        rig.camera->startLiveView();
    QSignalSpy frames(rig.camera, &WzCameraControl::newLiveViewImageRaw);
    // True in every row, even when no image comes out of it, so the return value does not tell
    // whether newLiveViewImageRaw was emitted.
    QVERIFY(rig.camera->requestLiveViewImage());
    QCOMPARE(frames.size(), expectedFrom < 0 ? 0 : 1);
    if (expectedFrom >= 0)
        QCOMPARE(frames.first().first().toByteArray(), frame.mid(expectedFrom));
}

void TestPtpLiveView::focus_data()
{
    QTest::addColumn<int>("vendor");
    QTest::addColumn<bool>("autoFocus");
    QTest::addColumn<bool>("far");
    QTest::addColumn<int>("amount");
    QTest::addColumn<quint16>("response");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QStringList>("errors");
    // Qt Test checks the type of each value against its column, so the response needs to be a
    // quint16 and not the plain enumerator or an int literal.
    const quint16 ok = WzPtp::ResponseOk;
    QTest::newRow("canon autofocus") << int(FakePtpDevice::Canon) << true << false << 0 << ok
                                     << QStringList{QStringLiteral("9154")} << QStringList{};
    // Nikon first gets a write of 0 to property 0xD08D and then the focus command 90c1, while
    // Canon needs a single command.
    QTest::newRow("nikon autofocus") << int(FakePtpDevice::Nikon) << true << false << 0 << ok
                                     << QStringList{QStringLiteral("1016 d08d <00>"), QStringLiteral("90c1")}
                                     << QStringList{};
    QTest::newRow("generic autofocus") << int(FakePtpDevice::Generic) << true << false << 0 << ok << QStringList{}
                                       << QStringList{};
    // The first parameter is the direction, 2 for far and 1 for near, and the second is the
    // amount, where 10 shows as hex a.
    QTest::newRow("nikon far") << int(FakePtpDevice::Nikon) << false << true << 10 << ok
                               << QStringList{QStringLiteral("9204 2 a")} << QStringList{};
    QTest::newRow("nikon near") << int(FakePtpDevice::Nikon) << false << false << 3 << ok
                                << QStringList{QStringLiteral("9204 1 3")} << QStringList{};
    // The error shows only the name of the response, without the hex code that the live view start
    // error includes.
    QTest::newRow("nikon at the end") << int(FakePtpDevice::Nikon) << false << true << 10 << quint16(0xA00C)
                                      << QStringList{QStringLiteral("9204 2 a")}
                                      << QStringList{QStringLiteral("Focus error: MfDrive_Step_End")};
    // Moving the lens on a Canon sends nothing and logs no error, so a caller gets no sign that
    // nothing moved.
    QTest::newRow("canon lens drive") << int(FakePtpDevice::Canon) << false << true << 10 << ok << QStringList{}
                                      << QStringList{};
}

void TestPtpLiveView::focus()
{
    QFETCH(int, vendor);
    QFETCH(bool, autoFocus);
    QFETCH(bool, far);
    QFETCH(int, amount);
    QFETCH(quint16, response);
    QFETCH(QStringList, sent);
    QFETCH(QStringList, errors);
    PtpCameraRig rig{FakePtpDevice::Vendor(vendor)};
    rig.connectCamera();
    // The response applies to the Nikon lens drive alone, so it has no bearing on the autofocus
    // rows.
    if (response != WzPtp::ResponseOk)
        rig.device->setResponse(WzPtp::NikonMfDrive, response);
    QSignalSpy errorLog(rig.camera, &WzCameraControl::errorLog);
    if (autoFocus)
        rig.camera->autoFocus();
    else
        rig.camera->moveFocus(far, amount);
    QCOMPARE(transcript(*rig.device), sent);
    QCOMPARE(texts(errorLog), errors);
}

void TestPtpLiveView::busy()
{
    PtpCameraRig nikon{FakePtpDevice::Nikon};
    nikon.connectCamera();
    // One busy answer is available and the first isBusy() uses it up, so the second call gets a
    // ready device. Each call asks the device afresh and keeps no earlier result.
    nikon.device->deviceReadyBusyCount = 1;
    QVERIFY(nikon.camera->isBusy());
    QVERIFY(!nikon.camera->isBusy());
    PtpCameraRig canon{FakePtpDevice::Canon};
    canon.connectCamera();
    QVERIFY(!canon.camera->isBusy());
    // Canon is reported as not busy without asking the device. The empty list also shows that
    // connecting leaves no requests behind for transcripts to trip over.
    QVERIFY(canon.device->requests.isEmpty());
}

QTEST_MAIN(TestPtpLiveView)
#include "tst_ptpliveview.moc"

// Live view, focusing and the busy check of PTP cameras: each maker has its own operations.
#include "capture/camera/ptp/wzptpcameracontrol.h"

#include "capture/camera/base/wzcameralog.h"

#include <QDebug>
#include <QThread>

namespace {

constexpr qint64 kLiveViewFrameSize = 910000;
constexpr qint64 kCanonPropertyValueSize = 8;
// Canon's viewfinder output: 2 sends the picture to the computer, 0 switches it off.
constexpr quint32 kCanonEvfToComputer = 2;
constexpr quint32 kCanonEvfOff = 0;
// Nikon's live view is ready once DeviceReady stops answering busy.
constexpr int kDeviceReadyPolls = 1001;
// With 1001 polls and 10 ms after each busy answer, the wait lasts about 10 seconds at most, plus
// the time of the transactions themselves.
constexpr int kDeviceReadyPauseMs = 10;
constexpr quint32 kNikonFocusTowardsInfinity = 2;
constexpr quint32 kNikonFocusTowardsClosest = 1;

// Fetches one live view frame and emits it from done, so the caller only has to execute the
// command.
class WzPtpLiveViewCommand : public WzPtpCommand
{
public:
    explicit WzPtpLiveViewCommand(WzPtpCameraControl *camera)
        : WzPtpCommand(camera, WzPtp::NikonGetLiveViewImage, {}, kLiveViewFrameSize)
    {
    }
    void done() override
    {
        if (responseCode != WzPtp::ResponseOk) {
            qCDebug(lcCamera) << "Live View error: " << WzPtpCameraControl::responseName(responseCode);
            return;
        }
        // An empty result means that no picture was found in the answer. The frame is skipped
        // without a message.
        const QByteArray jpeg = nikonLiveViewJpeg(dataIn);
        if (!jpeg.isEmpty())
            emit camera->newLiveViewImageRaw(jpeg);
    }
};

struct ProhibitionReason
{
    quint32 bit;
    const char *text;
};

// Sorted from the highest bit down, and liveViewProhibitionText relies on this order for its
// output. Keep it when adding entries.
const ProhibitionReason kProhibitionReasons[] = {
    {0x100000, "Card unformatted"},
    {0x80000, "Card error"},
    {0x40000, "Card protected"},
    {0x20000, "The Live view cannot be started when the temperature rises"},
    {0x10000, "The shooting mode is EFFECTS"},
    {0x8000, "Capture time passed"},
    {0x4000, "Card is not inserted"},
    {0x2000, "(Reserved)"},
    {0x1000, "There is an image whose recording destination is SDRAM."},
    {0x800, "A non-CPU lens is mounted and the exposure mode is not M."},
    {0x400, "(Reserved)"},
    {0x200, "TTL error"},
    {0x100, "During insufficiency of battery"},
    {0x80, "During cleaning mirror-up operation"},
    {0x40, "Bulb error"},
    {0x20, "The aperture value is being set by the lens aperture ring."},
    {0x10, "Fully pressed button error\t"},
    {0x8, "(Reserved)"},
    {0x4, "Sequence error"},
    {0x2, "(Reserved)"},
    {0x1, "The recording destination is the CF"},
};

} // namespace

// Walks the table and joins the texts of the bits that are set: 0x4100 gives "Card is not
// inserted, During insufficiency of battery". Bits without an entry add nothing, so a value made
// up only of those gives an empty text.
QString WzPtpCameraControl::liveViewProhibitionText(quint32 reasons)
{
    QStringList texts;
    for (const ProhibitionReason &reason : kProhibitionReasons) {
        if (reasons & reason.bit)
            texts.append(QString::fromLatin1(reason.text));
    }
    return texts.join(QStringLiteral(", "));
}

// A Canon is taken to have live view without being asked. A Nikon is probed at each call through
// its prohibition property, which costs a transaction.
bool WzPtpCameraControl::hasLiveView()
{
    if (m_vendor == WzPtp::VendorCanon)
        return true;
    if (m_vendor == WzPtp::VendorNikon)
        return hasProperty(WzPtp::PropNikonLiveViewProhibition);
    return false;
}

// For a Nikon the camera's own status decides, so live view that ended without stopLiveView is
// noticed. A failed read or an answer of the wrong size counts as inactive. Other makers report
// the flag kept by start and stop.
bool WzPtpCameraControl::isLiveViewActive()
{
    if (m_vendor != WzPtp::VendorNikon)
        return m_liveViewActive;
    QByteArray status;
    const quint16 response = simpleTransaction(WzPtp::GetDevicePropValue, {WzPtp::PropNikonLiveViewStatus}, &status, 1);
    return response == WzPtp::ResponseOk && status.size() == 1 && status.at(0) == 1;
}

// The property code and the value travel as data out, not as operation parameters. The dataset has
// three 32-bit fields and the length counts itself, so 3 x 4 bytes give the 12 written first.
quint16 WzPtpCameraControl::canonSetEvfOutput(quint32 value)
{
    WzPtpDataWriter data;
    data.u32(12); // the length of this dataset
    data.u32(WzPtp::PropCanonEvfOutputDevice);
    data.u32(value);
    QList<quint32> responseParameters;
    QByteArray dataIn;
    return transaction(WzPtp::CanonSetDevicePropValueEx, {}, data.data(), responseParameters, dataIn, 0);
}

// On a Canon the current output is read for the log only. m_liveViewActive follows the answer to
// the final switch, so a refused switch leaves it as it was.
void WzPtpCameraControl::startLiveView()
{
    if (m_vendor == WzPtp::VendorNikon) {
        startNikonLiveView();
        return;
    }
    if (m_vendor != WzPtp::VendorCanon)
        return;
    qCDebug(lcCamera) << responseName(simpleTransaction(WzPtp::CanonResetUILock));
    QByteArray value;
    const quint16 response = simpleTransaction(WzPtp::CanonRequestDevPropValue, {WzPtp::PropCanonEvfOutputDevice},
                                               &value, kCanonPropertyValueSize);
    if (response == WzPtp::ResponseOk) {
        qCDebug(lcCamera) << WzPtpDataReader(value).u32();
    } else {
        qCDebug(lcCamera) << responseName(response);
        qCDebug(lcCamera) << -1;
    }
    const quint16 switched = canonSetEvfOutput(kCanonEvfToComputer);
    qCDebug(lcCamera) << responseName(switched);
    if (switched == WzPtp::ResponseOk)
        m_liveViewActive = true;
}

// 0 means that nothing forbids live view, but it also stands for a failed read or one of the wrong
// size. reportLiveViewProhibition stays silent in all these cases.
quint32 WzPtpCameraControl::nikonLiveViewProhibition()
{
    QByteArray value;
    if (simpleTransaction(WzPtp::GetDevicePropValue, {WzPtp::PropNikonLiveViewProhibition}, &value, 4)
            != WzPtp::ResponseOk
        || value.size() != 4)
        return 0;
    return WzPtpDataReader(value).u32();
}

// The number is written in binary so that each bit can be matched to a reason: 5 appears as 0b101
// with "Sequence error, The recording destination is the CF".
void WzPtpCameraControl::reportLiveViewProhibition(quint32 reasons)
{
    if (reasons != 0)
        emit errorLog(
            tr("Liveview prohibited - 0b%1, %2").arg(QString::number(reasons, 2), liveViewProhibitionText(reasons)));
}

// Makes the settings first, then starts live view and waits for the camera. Reasons found before
// the start are reported but do not stop the attempt, since the camera's answer decides. After a
// refusal they are read again, because they may have changed.
void WzPtpCameraControl::startNikonLiveView()
{
    if (!hasProperty(WzPtp::PropNikonLiveViewProhibition)) {
        emit errorLog(tr("Nikon Live view not supported"));
        return;
    }
    simpleTransaction(WzPtp::GetDevicePropValue, {WzPtp::PropNikonLiveViewProhibition}, nullptr, 4);
    if (hasProperty(WzPtp::PropNikonLiveViewMode))
        setPropertyByte(WzPtp::PropNikonLiveViewMode, 1);
    // Written whatever save target was chosen, because a card as recording destination is among
    // the reasons that prohibit live view. stopLiveView puts the choice back.
    setPropertyByte(WzPtp::PropNikonRecordingMedia, 1);
    if (hasProperty(WzPtp::PropNikonOrientationSensorMode))
        setPropertyByte(WzPtp::PropNikonOrientationSensorMode, 0);
    reportLiveViewProhibition(nikonLiveViewProhibition());

    const quint16 response = simpleTransaction(WzPtp::NikonStartLiveView);
    if (response != WzPtp::ResponseOk) {
        emit errorLog(tr("Start Live view error: 0x%1, %2").arg(responseHex(response), responseName(response)));
        reportLiveViewProhibition(nikonLiveViewProhibition());
        return;
    }
    // Any answer other than busy ends the wait. The limit on the polls keeps a camera that stays
    // busy from holding the calling thread here for good.
    for (int poll = 0; poll < kDeviceReadyPolls; ++poll) {
        if (simpleTransaction(WzPtp::NikonDeviceReady) != WzPtp::ResponseDeviceBusy)
            break;
        QThread::msleep(kDeviceReadyPauseMs);
    }
    emit messageLog(tr("Live view started."));
    m_liveViewActive = true;
}

// A Canon keeps m_liveViewActive set when it refuses the switch. For a Nikon the flag is cleared
// whatever the answers were, and live view is ended before the recording target is written.
void WzPtpCameraControl::stopLiveView()
{
    if (m_vendor == WzPtp::VendorCanon) {
        const quint16 response = canonSetEvfOutput(kCanonEvfOff);
        qCDebug(lcCamera) << responseName(response);
        if (response == WzPtp::ResponseOk)
            m_liveViewActive = false;
    } else if (m_vendor == WzPtp::VendorNikon) {
        simpleTransaction(WzPtp::NikonEndLiveView);
        // Live view records to the camera's memory; put back the capture target chosen.
        setPropertyByte(WzPtp::PropNikonRecordingMedia, m_saveToRam ? 1 : 0);
        emit messageLog(tr("Live view stopped."));
        m_liveViewActive = false;
    }
}

// The frame has been emitted or dropped by the time this returns, since the command runs to its
// end inside the call. True means only that a request was made.
bool WzPtpCameraControl::requestLiveViewImage()
{
    if (m_vendor != WzPtp::VendorNikon)
        return false;
    WzPtpLiveViewCommand command(this);
    executeCommand(&command);
    return true;
}

void WzPtpCameraControl::autoFocus()
{
    if (m_vendor == WzPtp::VendorCanon) {
        simpleTransaction(WzPtp::CanonDoAf);
    } else if (m_vendor == WzPtp::VendorNikon) {
        // Written before the drive operation so that the setting is in place when focusing begins.
        setPropertyByte(WzPtp::PropNikonAutofocusDrive, 0);
        simpleTransaction(WzPtp::NikonAfDrive);
    }
}

// The direction goes first and the amount second. The amount is converted to unsigned, so it must
// not be negative: -1 would be sent as 4294967295.
void WzPtpCameraControl::moveFocus(bool far, int amount)
{
    if (m_vendor != WzPtp::VendorNikon)
        return;
    const quint32 direction = far ? kNikonFocusTowardsInfinity : kNikonFocusTowardsClosest;
    const quint16 response = simpleTransaction(WzPtp::NikonMfDrive, {direction, quint32(amount)});
    if (response != WzPtp::ResponseOk)
        emit errorLog(tr("Focus error: %1").arg(responseName(response)));
}

// The vendor is tested first, so other cameras are not sent a Nikon operation and count as not
// busy. So does a Nikon whose answer is anything but busy, a failed transaction included.
bool WzPtpCameraControl::isBusy()
{
    return m_vendor == WzPtp::VendorNikon && simpleTransaction(WzPtp::NikonDeviceReady) == WzPtp::ResponseDeviceBusy;
}

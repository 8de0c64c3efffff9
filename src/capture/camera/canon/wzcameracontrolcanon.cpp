/*
 * Drives Canon cameras through the function table of the maker's SDK. The back-end's enumerate
 * creates one camera object per device handle; open then starts a session, installs the static
 * event handlers and builds the settings. Events come back through those handlers, which look up
 * the camera from their context and pass new images to newObject and setting changes to the
 * matching property. A set of living cameras, shared by constructor, destructor and handlers,
 * guards that lookup. Calls that pass through check report their failures on errorLog, the others
 * fall back quietly.
 */
#include "capture/camera/canon/wzcameracontrolcanon.h"

#include "base/wzreaderkinds.h"
#include "capture/camera/base/wzcameralog.h"
#include "capture/camera/canon/wzcanoncameraproperty.h"
#include "capture/camera/canon/wzcanoncodetexts.h"

#include <QDebug>
#include <QSet>

#include <cstring>

namespace {

// Event masks and events of the SDK.
constexpr quint32 kAllObjectEvents = 0x0200;
constexpr quint32 kAllPropertyEvents = 0x0100;
constexpr quint32 kAllStateEvents = 0x0300;
constexpr quint32 kObjectEventsToFetch[] = {0x0204, 0x0208, 0x0209};
constexpr quint32 kPropertyValueChanged = 0x0101;
constexpr quint32 kPropertyListChanged = 0x0102;
// The open result "internal error" comes with sessions that still work.
constexpr WzCanonError kInternalError = 0x0002;
constexpr WzCanonError kDeviceNotFound = 0x0080;
// The viewfinder's output to the computer, a bit of the live-view output device.
constexpr quint32 kEvfToComputer = 2;
constexpr quint32 kSaveToCard = 1;
constexpr quint32 kSaveToComputer = 2;
// Counted in polls of 100 ms, so two keepAlive calls lie about 10 seconds apart.
constexpr int kKeepAlivePolls = 100;
// Lens drive: levels by step count, towards infinity with the far flag.
constexpr quint32 kLensFar = 0x8000;
constexpr int kLensLevel2From = 10;
constexpr int kLensLevel3From = 100;

// The cameras alive now, so that a handler's context can be checked before it is used.
QSet<void *> &liveCameras()
{
    // Being local to the function, the set is built at its first use, before any camera registers
    // in it.
    static QSet<void *> cameras;
    return cameras;
}

QString handleText(const void *handle)
{
    return QStringLiteral("0x%1").arg(quintptr(handle), 0, 16);
}

// The base class passes image handles as 64-bit numbers; here such a number is the SDK's item
// reference, and objectEvent makes the opposite conversion.
WzCanonRef itemRef(quint64 handle)
{
    return reinterpret_cast<WzCanonRef>(quintptr(handle));
}

} // namespace

WzCameraControlCanon::WzCameraControlCanon(std::shared_ptr<WzCanonSdk> sdk, WzCanonRef handle)
    : m_sdk(std::move(sdk))
    , m_handle(handle)
{
    // This is the same pointer that open gives the SDK as context. It must be registered as this
    // class and not as a base, since fromContext casts the bare pointer straight back.
    liveCameras().insert(this);
}

WzCameraControlCanon::~WzCameraControlCanon()
{
    // From here on a handler called with this context finds no camera and returns.
    liveCameras().remove(this);
    deleteProperties();
}

bool WzCameraControlCanon::check(WzCanonError result)
{
    // Only 0 counts as success. Calls joined with && therefore stop at the first failure, and just
    // that one is reported.
    if (result == 0)
        return true;
    emit errorLog(tr("Error: %1").arg(canonErrorText(result)));
    return false;
}

QString WzCameraControlCanon::typeName() const
{
    return tr("Canon");
}

void WzCameraControlCanon::readDeviceInfo()
{
    m_manufacturer = QStringLiteral("Canon");
    WzCanonDeviceInfo info{};
    // strnlen ends at the size of the field, so a text that fills it without a closing zero is not
    // read past its end.
    if (sdk().getDeviceInfo(m_handle, &info) == 0)
        m_name =
            QString::fromLocal8Bit(info.description, qsizetype(strnlen(info.description, sizeof info.description)));
    else
        m_name = QStringLiteral("???");
    char serial[kWzCanonTextSize] = {};
    // enumerate also calls this for cameras that open has not connected, and on each pass, so a
    // failed read is only logged and leaves a placeholder instead of going to errorLog.
    const WzCanonError result = sdk().getPropertyData(m_handle, PropBodySerialNumber, 0, sizeof serial, serial);
    if (result == 0) {
        m_serialNumber = QString::fromUtf8(serial, qsizetype(strnlen(serial, sizeof serial)));
    } else {
        m_serialNumber = QStringLiteral("???");
        qCDebug(lcCamera) << "Error reading serial:" << canonErrorText(result);
    }
}

void WzCameraControlCanon::deleteProperties()
{
    qDeleteAll(m_properties);
    m_properties.clear();
}

bool WzCameraControlCanon::open()
{
    // Settings of an earlier open go first, since the inserts below would replace their pointers
    // and leave the old objects behind.
    deleteProperties();
    const WzCanonError opened = sdk().openSession(m_handle);
    // Any result besides success and the tolerated internal error ends the open here, before
    // handlers or settings exist.
    if (opened != 0 && opened != kInternalError) {
        check(opened);
        return false;
    }
    // A handler that cannot be installed is reported but does not make the open fail.
    check(sdk().setObjectEventHandler(m_handle, kAllObjectEvents, &WzCameraControlCanon::objectEvent, this));
    check(sdk().setPropertyEventHandler(m_handle, kAllPropertyEvents, &WzCameraControlCanon::propertyEvent, this));
    check(sdk().setStateEventHandler(m_handle, kAllStateEvents, &WzCameraControlCanon::stateEvent, this));
    for (quint32 id : {PropBatteryLevel, PropAperture, PropShutterSpeed, PropIsoSpeed, PropAeMode, PropWhiteBalance,
                       PropImageQuality})
        m_properties.insert(id, createCanonCameraProperty(this, id));
    // The updates begin once all seven settings are stored; as_const keeps the loop from detaching
    // the container.
    for (WzCanonCameraProperty *property : std::as_const(m_properties))
        property->update();
    return true;
}

bool WzCameraControlCanon::close()
{
    // The settings go before the session through which they reach the device. The answer is false
    // whatever closeSession returns.
    deleteProperties();
    sdk().closeSession(m_handle);
    return false;
}

int WzCameraControlCanon::trigger()
{
    // Acceptance says nothing about the picture itself, which arrives later through objectEvent. A
    // refusal gives 2, after check has reported it.
    return check(sdk().sendCommand(m_handle, CommandTakePicture, 0)) ? 0 : 2;
}

QByteArray WzCameraControlCanon::imageData(quint64 handle)
{
    // The image travels from the camera into a memory stream of the SDK and from there into a byte
    // array. Every failure yields an empty array, which downloadImage takes as no image.
    const WzCanonRef item = itemRef(handle);
    WzCanonItemInfo info{};
    if (!check(sdk().getItemInfo(item, &info)))
        return {};
    // The announced size decides how much memory is requested below, so it is bounded before the
    // stream is created.
    if (info.size > quint64(CameraDownloadBounds.maxBytes)) {
        emit errorLog(tr("The camera announced an image of %1 bytes, more than can be received.").arg(info.size));
        return {};
    }
    WzCanonRef stream = nullptr;
    if (!check(sdk().createMemoryStream(info.size, &stream)))
        return {};
    QByteArray bytes;
    void *pointer = nullptr;
    quint64 length = 0;
    // The order matters: downloadComplete is sent only after a successful download, and pointer
    // and length are read only once the data is there.
    if (check(sdk().download(item, info.size, stream)) && check(sdk().downloadComplete(item))
        && check(sdk().getStreamPointer(stream, &pointer)) && check(sdk().getStreamLength(stream, &length))) {
        // The stream must hold the whole image; a shorter one is a failed download.
        if (pointer && length >= info.size)
            bytes = QByteArray(static_cast<const char *>(pointer), qsizetype(info.size));
        else
            emit errorLog(tr("The camera sent less of the image than it announced."));
    }
    // Reached on success and failure alike once the stream exists. QByteArray has copied the data
    // by now, so the result does not depend on the stream.
    sdk().release(stream);
    return bytes;
}

QString WzCameraControlCanon::imageFileName(quint64 handle)
{
    WzCanonItemInfo info{};
    // A failure here is not reported, and the image is still delivered under this substitute name.
    if (sdk().getItemInfo(itemRef(handle), &info) != 0)
        return QStringLiteral("unknown");
    return QString::fromLatin1(info.fileName, qsizetype(strnlen(info.fileName, sizeof info.fileName)));
}

void WzCameraControlCanon::autoFocus()
{
    // The parameter 1 starts the autofocus; moveFocus and stopLiveView send 0 to end it.
    check(sdk().sendCommand(m_handle, CommandEvfAutoFocus, 1));
}

void WzCameraControlCanon::keepAlive()
{
    check(sdk().sendCommand(m_handle, CommandExtendShutDownTimer, 0));
}

void WzCameraControlCanon::moveFocus(bool far, int amount)
{
    // Autofocus is ended before the lens is driven by hand; when the camera refuses that, the lens
    // is not moved.
    if (!check(sdk().sendCommand(m_handle, CommandEvfAutoFocus, 0)))
        return;
    const quint32 steps = quint32(amount);
    // Amounts from 1 to 9 give level 1, 10 to 99 level 2, and 100 or more level 3. An amount of 25
    // with far set gives 2 | 0x8000 = 0x8002.
    quint32 level = steps >= quint32(kLensLevel3From) ? 3 : steps >= quint32(kLensLevel2From) ? 2 : 1;
    if (far)
        level |= kLensFar;
    check(sdk().sendCommand(m_handle, CommandDriveLensEvf, qint32(level)));
}

std::optional<quint32> WzCameraControlCanon::readEvfOutput()
{
    quint32 device = 0;
    // An empty optional keeps a failed read apart from a device value of 0, so callers do not
    // write back a value that they never read.
    if (!check(sdk().getPropertyData(m_handle, PropEvfOutputDevice, 0, sizeof device, &device)))
        return std::nullopt;
    return device;
}

bool WzCameraControlCanon::hasLiveView()
{
    quint32 device = 0;
    // Read without check, because a failure is the answer here: a camera that lacks this property
    // has no live view, which is no error to show.
    return sdk().getPropertyData(m_handle, PropEvfOutputDevice, 0, sizeof device, &device) == 0;
}

bool WzCameraControlCanon::isLiveViewActive()
{
    const std::optional<quint32> device = readEvfOutput();
    return device && (*device & kEvfToComputer);
}

void WzCameraControlCanon::startLiveView()
{
    if (const std::optional<quint32> device = readEvfOutput()) {
        // Only the computer's bit changes, so other outputs stay as they are: 1 becomes 1 | 2 = 3
        // here, and stopLiveView turns 3 back into 1.
        const quint32 on = *device | kEvfToComputer;
        check(sdk().setPropertyData(m_handle, PropEvfOutputDevice, 0, sizeof on, &on));
    }
}

void WzCameraControlCanon::stopLiveView()
{
    // Stops a running live-view autofocus; the output is switched off either way.
    check(sdk().sendCommand(m_handle, CommandEvfAutoFocus, 0));
    if (const std::optional<quint32> device = readEvfOutput()) {
        const quint32 off = *device & ~kEvfToComputer;
        check(sdk().setPropertyData(m_handle, PropEvfOutputDevice, 0, sizeof off, &off));
    }
}

bool WzCameraControlCanon::requestLiveViewImage()
{
    WzCanonRef stream = nullptr;
    // Failures of a frame are not reported and still answer true; that a frame came shows only in
    // newLiveViewImageRaw.
    if (sdk().createMemoryStream(0, &stream) != 0)
        return true;
    WzCanonRef image = nullptr;
    void *pointer = nullptr;
    quint64 length = 0;
    if (sdk().createLiveViewImage(stream, &image) == 0) {
        // Empty frames and those above the bound are dropped. The byte array is a copy made before
        // the releases below, so receivers may keep it.
        if (sdk().downloadLiveViewImage(m_handle, image) == 0 && sdk().getStreamLength(stream, &length) == 0
            && sdk().getStreamPointer(stream, &pointer) == 0 && pointer && length > 0
            && length <= quint64(LiveViewFrameBounds.maxBytes))
            emit newLiveViewImageRaw(QByteArray(static_cast<const char *>(pointer), qsizetype(length)));
        sdk().release(image);
    }
    sdk().release(stream);
    return true;
}

bool WzCameraControlCanon::setSaveToRam(bool on)
{
    const quint32 target = on ? kSaveToComputer : kSaveToCard;
    return check(sdk().setPropertyData(m_handle, PropSaveTo, 0, sizeof target, &target));
}

WzCameraProperty *WzCameraControlCanon::battery()
{
    return property(PropBatteryLevel);
}

WzCameraProperty *WzCameraControlCanon::aperture()
{
    return property(PropAperture);
}

WzCameraProperty *WzCameraControlCanon::shutter()
{
    return property(PropShutterSpeed);
}

WzCameraProperty *WzCameraControlCanon::iso()
{
    return property(PropIsoSpeed);
}

WzCameraProperty *WzCameraControlCanon::programMode()
{
    return property(PropAeMode);
}

WzCameraProperty *WzCameraControlCanon::whiteBalance()
{
    return property(PropWhiteBalance);
}

WzCameraProperty *WzCameraControlCanon::imageFormat()
{
    return property(PropImageQuality);
}

void WzCameraControlCanon::pollEvents()
{
    // From 100, the next 99 polls return here; the hundredth brings the count to 0, restarts it
    // and sends the keep-alive.
    if (--m_pollCountdown > 0)
        return;
    m_pollCountdown = kKeepAlivePolls;
    keepAlive();
}

WzCameraControlCanon *WzCameraControlCanon::fromContext(void *context)
{
    // The context is compared as a bare address and not dereferenced until the set confirms it,
    // since an event may name a camera that has been destroyed.
    if (!liveCameras().contains(context)) {
        qCDebug(lcCamera) << "Unknown source";
        return nullptr;
    }
    return static_cast<WzCameraControlCanon *>(context);
}

WzCanonError WzCameraControlCanon::objectEvent(quint32 event, WzCanonRef item, void *context)
{
    WzCameraControlCanon *camera = fromContext(context);
    if (!camera)
        return 0;
    emit camera->debugLog(QStringLiteral("EDS Event: 0x%1,0x%2").arg(event, 0, 16).arg(quintptr(item), 0, 16));
    // Only the listed events lead to a fetch. The item reference becomes the image handle, and
    // newObject drops a null one. Outside download mode the whole download runs within this
    // handler.
    if (std::find(std::begin(kObjectEventsToFetch), std::end(kObjectEventsToFetch), event)
        != std::end(kObjectEventsToFetch))
        camera->newObject(quintptr(item));
    return 0;
}

WzCanonError WzCameraControlCanon::propertyEvent(quint32 event, quint32 property, quint32 parameter, void *context)
{
    WzCameraControlCanon *camera = fromContext(context);
    if (!camera)
        return 0;
    emit camera->debugLog(QStringLiteral("EDS Property Event: 0x%1, 0x%2, 0x%3")
                              .arg(event, 0, 16)
                              .arg(property, 0, 16)
                              .arg(parameter, 0, 16));
    // Events for properties that have no setting object here end after the log line.
    WzCanonCameraProperty *setting = camera->property(property);
    if (!setting)
        return 0;
    if (event == kPropertyValueChanged)
        setting->checkChanges();
    else if (event == kPropertyListChanged)
        setting->update();
    return 0;
}

WzCanonError WzCameraControlCanon::stateEvent(quint32 event, quint32 parameter, void *context)
{
    WzCameraControlCanon *camera = fromContext(context);
    if (!camera)
        return 0;
    emit camera->debugLog(QStringLiteral("EDS State Event: 0x%1, 0x%2").arg(event, 0, 16).arg(parameter, 0, 16));
    qCDebug(lcCamera) << "EDS State Event: " << QStringLiteral("%1,%2").arg(event).arg(parameter);
    return 0;
}

WzCanonSdkBackend::WzCanonSdkBackend(std::shared_ptr<WzCanonSdk> sdk)
    : m_sdk(std::move(sdk))
{
}

void WzCanonSdkBackend::enumerate(WzCameraList &list)
{
    // Works by marking and sweeping: known cameras are first marked absent, each device found
    // marks its camera present or gets a new one, and shown cameras still absent at the end are
    // hidden.
    const WzCanonSdkFunctions &sdk = m_sdk->functions();
    WzCanonRef cameras = nullptr;
    qint32 count = 0;
    WzCanonError error = sdk.getCameraList(&cameras);
    if (error == 0)
        error = sdk.getChildCount(cameras, &count);
    qCDebug(lcCamera) << "Number of Canon Cameras: " << count;
    // An error, including this one for an empty list, skips the device loop but not the sweep, so
    // all shown Canon cameras are then hidden.
    if (error == 0 && count <= 0)
        error = kDeviceNotFound;

    QList<WzCameraControlCanon *> known;
    for (WzCameraControl *camera : list.allCameras()) {
        if (auto *canon = qobject_cast<WzCameraControlCanon *>(camera)) {
            canon->present = false;
            known.append(canon);
        }
    }
    for (qint32 index = 0; error == 0 && index < count; ++index) {
        WzCanonRef handle = nullptr;
        // An error ends the loop through its condition, while a null handle skips just that index.
        // If index 1 of 3 fails, the cameras at 1 and 2 stay marked absent and are hidden until a
        // later pass finds them.
        error = sdk.getChildAtIndex(cameras, index, &handle);
        if (error != 0 || !handle)
            continue;
        qCDebug(lcCamera) << "Camera: " << handleText(handle);
        bool found = false;
        for (WzCameraControlCanon *camera : std::as_const(known)) {
            // A device is recognised by its handle alone, and the existing object is kept, with
            // any settings that it has built.
            if (camera->handle() != handle)
                continue;
            found = true;
            camera->present = true;
            camera->readDeviceInfo();
            // A camera that vanished and came back is offered again.
            if (!list.shownCameras().contains(camera))
                list.showCamera(camera);
        }
        if (!found) {
            auto *camera = new WzCameraControlCanon(m_sdk, handle);
            camera->present = true;
            // Read before the camera joins the list, because addCamera emits listUpdated and
            // whoever follows that signal may ask for the name.
            camera->readDeviceInfo();
            list.addCamera(camera);
        }
    }
    // hideCamera changes the list's own shown cameras, so the loop walks a copy. Hidden cameras
    // stay in allCameras, where the next pass finds them as known.
    const QList<WzCameraControl *> shownCameras = list.shownCameras();
    for (WzCameraControl *shown : shownCameras) {
        auto *camera = qobject_cast<WzCameraControlCanon *>(shown);
        if (camera && !camera->present) {
            qCDebug(lcCamera) << "Remove Camera: " << handleText(camera->handle());
            list.hideCamera(camera);
        }
    }
    // The pointer is null unless the SDK filled it in, so only a list actually received is
    // released.
    if (cameras)
        sdk.release(cameras);
}

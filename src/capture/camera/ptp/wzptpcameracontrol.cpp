/*
 * Drives a PTP camera through blocking transactions: it opens the session, reads the device
 * information, builds the property objects, triggers captures and fetches images. Requests go to
 * transaction through simpleTransaction, through a command whose done acts on the answer, or
 * directly when a property byte is written. The device information decides m_vendor, and capture,
 * event polling and the save target branch on it, so readDeviceInfo or setupProperties has to run
 * after open and before those. Events found by pollEvents lead on to newObject or to the update of
 * a property.
 */
#include "capture/camera/ptp/wzptpcameracontrol.h"

#include "capture/camera/base/wzcameralog.h"
#include "capture/camera/ptp/wzptpcameraproperty.h"

#include <QDebug>

namespace {

// Sizes the device info and object info answers may take.
constexpr qint64 kDeviceInfoSize = 100000;
constexpr qint64 kObjectInfoSize = 200;
constexpr qint64 kNikonEventsSize = 10000;
// The session this program opens on a device.
constexpr quint32 kSessionId = 1;
// Any storage and any format, for InitiateCapture.
const QList<quint32> kAnyStorageAnyFormat = {0, 0};
constexpr quint32 kNikonSdramTarget = 0xFFFFFFFF;

// Pads to four places with blanks, so 0x5 becomes "   5" and the codes line up in the trace.
// responseHex does not pad.
QString hexCode(quint16 code)
{
    return QStringLiteral("%1").arg(code, 4, 16, QLatin1Char(' '));
}

// The image handed over by GetObject, together with the name the camera gives it.
class WzPtpDownloadImageCommand : public WzPtpCommand
{
public:
    // The protocol takes a 32-bit handle, so the parameter is narrowed, while m_handle keeps the
    // caller's value for the name lookup in done. The size becomes the expected length of the data
    // phase.
    WzPtpDownloadImageCommand(WzPtpCameraControl *camera, quint64 handle, qint64 size)
        : WzPtpCommand(camera, WzPtp::GetObject, {quint32(handle)}, size)
        , m_handle(handle)
    {
    }
    // Runs inside executeCommand, once the response code and the data are stored. A refused or
    // empty transfer emits nothing, so receivers of newImage do not have to handle an image
    // without bytes.
    void done() override
    {
        if (responseCode != WzPtp::ResponseOk || dataIn.isEmpty())
            return;
        // Reads the object information again, this time for the name. The transfer of the image
        // has finished by now, so the two transactions do not overlap. If this lookup fails, the
        // name is empty and the image is still handed over.
        const QString fileName = camera->imageFileName(m_handle);
        qCDebug(lcCamera) << "Image FN " << fileName;
        emit camera->newImage(dataIn, fileName);
    }

private:
    quint64 m_handle;
};

} // namespace

// The camera is held as a plain pointer and not owned. The commands in this program are locals of
// the calling method and end with it.
WzPtpCommand::WzPtpCommand(WzPtpCameraControl *camera, quint16 operationCode, const QList<quint32> &parameters,
                           qint64 dataInSize)
    : camera(camera)
    , operationCode(operationCode)
    , dataInSize(dataInSize)
    , parameters(parameters)
{
}

WzPtpCommand::~WzPtpCommand() = default;

// Does nothing by default, so a plain command can be executed for its response and data alone.
void WzPtpCommand::done() {}

WzPtpCameraControl::WzPtpCameraControl() = default;

// The subclass part is already destroyed here, so a call of transaction would reach this class's
// version and not the transport's. A session therefore has to be ended through close before
// destruction.
WzPtpCameraControl::~WzPtpCameraControl()
{
    deleteProperties();
}

// The command must stay alive until done returns. done may start further transactions, as the
// image and property commands do, and these nest inside this call.
void WzPtpCameraControl::executeCommand(WzPtpCommand *command)
{
    command->responseCode = transaction(command->operationCode, command->parameters, command->dataOut,
                                        command->responseParameters, command->dataIn, command->dataInSize);
    command->done();
}

// Stands in for a transport that never answers. The returned 0 differs from ResponseOk, so callers
// take it as a failure.
quint16 WzPtpCameraControl::transaction(quint16, const QList<quint32> &, const QByteArray &, QList<quint32> &,
                                        QByteArray &, qint64)
{
    return 0;
}

// Reads into a local buffer, so a caller may leave out dataIn and still have the data phase
// carried out, as hasProperty does. dataIn is overwritten whatever the response was, so check the
// code before using the bytes. The response parameters are dropped.
quint16 WzPtpCameraControl::simpleTransaction(quint16 operationCode, const QList<quint32> &parameters,
                                              QByteArray *dataIn, qint64 expectedSize)
{
    QList<quint32> responseParameters;
    QByteArray data;
    const quint16 response = transaction(operationCode, parameters, {}, responseParameters, data, expectedSize);
    if (dataIn)
        *dataIn = data;
    return response;
}

// Without an override there are no interrupt events, and pollEvents then has nothing to handle for
// cameras other than Nikon's.
QList<WzPtpEvent> WzPtpCameraControl::takeDeviceEvents()
{
    return {};
}

QString WzPtpCameraControl::responseHex(quint16 code)
{
    return QString::number(code, 16);
}

// A device that still holds an open session also counts as opened, because the transactions that
// follow can use that session.
bool WzPtpCameraControl::open()
{
    // A USB device refuses OpenSession without a session id.
    const quint16 response = simpleTransaction(WzPtp::OpenSession, {kSessionId});
    return response == WzPtp::ResponseOk || response == WzPtp::ResponseSessionAlreadyOpen;
}

// The answer to CloseSession is ignored, so the cleanup also happens when the device is already
// gone. Property pointers handed out earlier are invalid afterwards. The vendor and the chosen
// save target are kept.
bool WzPtpCameraControl::close()
{
    simpleTransaction(WzPtp::CloseSession);
    deleteProperties();
    m_operations.clear();
    m_imageFormats.clear();
    m_captureFormats.clear();
    m_events.clear();
    return false;
}

// qDeleteAll frees the objects but leaves their addresses in the map, so clear has to follow at
// once or property would hand out dangling pointers.
void WzPtpCameraControl::deleteProperties()
{
    qDeleteAll(m_properties);
    m_properties.clear();
}

QString WzPtpCameraControl::typeName() const
{
    return tr("PTP");
}

// Refreshes the identity and the code lists but only logs the property codes; property objects
// that exist already stay as they are.
void WzPtpCameraControl::readDeviceInfo()
{
    readDeviceInformation(false);
}

// On success this replaces the property objects, so pointers obtained before must be fetched
// again.
void WzPtpCameraControl::setupProperties()
{
    readDeviceInformation(true);
}

// Takes everything from a single GetDeviceInfo answer. A refused or damaged answer returns before
// a member is touched, so the earlier state stays whole. With buildSettings, each listed property
// also reads its description and then its value, which makes this much slower than the plain read.
void WzPtpCameraControl::readDeviceInformation(bool buildSettings)
{
    QByteArray data;
    if (simpleTransaction(WzPtp::GetDeviceInfo, {}, &data, kDeviceInfoSize) != WzPtp::ResponseOk)
        return;
    const std::optional<WzPtpDeviceInfo> info = decodePtpDeviceInfo(data);
    if (!info) {
        emit errorLog(tr("The camera sent damaged device information."));
        return;
    }
    // Reset first, so that a maker found by an earlier read does not linger. The operation codes
    // below give a first answer, and the manufacturer text further down can overrule it.
    m_vendor = WzPtp::VendorGeneric;
    emit debugLog(QStringLiteral(" ***** getDeviceInfo *****"));
    emit debugLog(QStringLiteral("Version: %1 - %2 - %3")
                      .arg(info->standardVersion)
                      .arg(info->vendorExtensionId)
                      .arg(info->vendorExtensionVersion));
    emit debugLog(QStringLiteral("VendorExtensionVersions: %1 ").arg(info->vendorExtensionDesc));
    emit debugLog(QStringLiteral("Functional Mode: %1").arg(info->functionalMode));

    m_operations.clear();
    for (quint16 code : info->operations) {
        m_operations.append(code);
        emit debugLog(QStringLiteral("Command: 0x%1 - %2").arg(hexCode(code), operationName(code)));
        if (code == WzPtp::CanonRemoteRelease)
            m_vendor = WzPtp::VendorCanon;
        else if (code == WzPtp::NikonInitiateCaptureRecInSdram)
            m_vendor = WzPtp::VendorNikon;
    }
    m_events.clear();
    for (quint16 code : info->events) {
        m_events.append(code);
        emit debugLog(QStringLiteral("Event: 0x%1 - %2").arg(hexCode(code), eventName(code)));
    }

    // The old objects go before the loop, because inserting under an existing code would replace
    // the pointer without deleting what it pointed to.
    if (buildSettings)
        deleteProperties();
    for (quint16 code : info->properties) {
        if (!buildSettings) {
            emit debugLog(QStringLiteral("Property: 0x%1 - %2").arg(hexCode(code), propertyName(code)));
            continue;
        }
        WzPtpCameraProperty *property = createPtpCameraProperty(this, code);
        m_properties.insert(code, property);
        // Blocks until the description and the value have been read, so the access and form flag
        // logged next reflect the camera's answer.
        property->update();
        emit debugLog(QStringLiteral("Property: 0x%1 - %2, %3 %4")
                          .arg(hexCode(code), propertyName(code),
                               property->isReadOnly() ? QStringLiteral("r") : QStringLiteral("rw"))
                          .arg(property->formFlag()));
    }
    if (buildSettings) {
        // Some cameras answer for their light meter without listing it.
        for (quint16 code : {WzPtp::PropNikonExposureIndicateStatus, WzPtp::PropNikonExposureStatus}) {
            // The map is asked first, which saves a transaction and keeps an object built from the
            // list from being replaced. Only then is the device probed.
            if (!m_properties.contains(code) && hasProperty(code)) {
                WzPtpCameraProperty *property = createPtpCameraProperty(this, code);
                m_properties.insert(code, property);
                property->update();
            }
        }
    }

    m_captureFormats.clear();
    for (quint16 code : info->captureFormats) {
        m_captureFormats.append(code);
        emit debugLog(QStringLiteral("CaptureFormat: 0x%1 - %2").arg(hexCode(code), formatName(code)));
    }
    m_imageFormats.clear();
    for (quint16 code : info->imageFormats) {
        m_imageFormats.append(code);
        emit debugLog(QStringLiteral("ImageFormat: 0x%1 - %2").arg(hexCode(code), formatName(code)));
    }

    m_manufacturer = info->manufacturer;
    // Compares the start of the text and ignores case, so a name in capitals matches too. A match
    // overrides the vendor derived from the operation codes; any other text leaves that vendor in
    // place.
    if (m_manufacturer.startsWith(QLatin1String("nikon"), Qt::CaseInsensitive))
        m_vendor = WzPtp::VendorNikon;
    else if (m_manufacturer.startsWith(QLatin1String("canon"), Qt::CaseInsensitive))
        m_vendor = WzPtp::VendorCanon;
    m_name = info->model;
    // The D200 lists its settings but cannot change them from the computer.
    if (m_vendor == WzPtp::VendorNikon && m_name == QLatin1String("D200")) {
        // Kept in addition to the marks on the objects, because descriptionRead consults
        // isReadOnlyModel at each later update. Without the flag, the next description could make
        // a property writable again.
        m_readOnlyModel = true;
        for (WzPtpCameraProperty *property : std::as_const(m_properties))
            property->setReadOnly(true);
    }
    m_deviceVersion = info->deviceVersion;
    m_serialNumber = info->serialNumber;
    emit messageLog(tr("Model: %1, %2 #%3").arg(m_name, m_deviceVersion, m_serialNumber));
    emit messageLog(tr("Manufacturer: %1").arg(m_manufacturer));
}

// Probes by reading the value and looking only at the response code. The size of 1 is there to
// request a data phase, not to match the property. Nothing is cached, so each call costs a round
// trip.
bool WzPtpCameraControl::hasProperty(quint16 code)
{
    return simpleTransaction(WzPtp::GetDevicePropValue, {code}, nullptr, 1) == WzPtp::ResponseOk;
}

// The single byte of data out makes this a sending transaction, hence the expected size of 0. It
// bypasses the property object, whose stored value changes only at its next read.
quint16 WzPtpCameraControl::setPropertyByte(quint16 code, quint8 value)
{
    QList<quint32> responseParameters;
    QByteArray dataIn;
    return transaction(WzPtp::SetDevicePropValue, {code}, QByteArray(1, char(value)), responseParameters, dataIn, 0);
}

// Tries the maker's own operation first and falls back to the standard InitiateCapture if that is
// refused. Returns 0 once an operation is accepted and 2 when the last one fails too. Acceptance
// only means that the capture was started; a new image is announced later through pollEvents.
int WzPtpCameraControl::trigger()
{
    quint16 response = 0;
    if (m_vendor == WzPtp::VendorCanon) {
        if (simpleTransaction(WzPtp::CanonRemoteRelease, {0, 0}) == WzPtp::ResponseOk)
            return 0;
    } else if (m_vendor == WzPtp::VendorNikon && m_saveToRam) {
        // Two captures to SDRAM are tried in turn, the second with autofocus. Each refusal is only
        // traced, because the standard capture below is still to come.
        response = simpleTransaction(WzPtp::NikonInitiateCaptureRecInSdram, {kNikonSdramTarget});
        if (response == WzPtp::ResponseOk)
            return 0;
        emit debugLog(
            QStringLiteral("Take image to SDRam: 0x%1, %2").arg(responseHex(response), responseName(response)));
        response = simpleTransaction(WzPtp::NikonAfAndCaptureRecInSdram);
        if (response == WzPtp::ResponseOk)
            return 0;
        emit debugLog(
            QStringLiteral("Take image to SDRam and AF: 0x%1, %2").arg(responseHex(response), responseName(response)));
    }
    response = simpleTransaction(WzPtp::InitiateCapture, kAnyStorageAnyFormat);
    if (response == WzPtp::ResponseOk)
        return 0;
    emit errorLog(tr("Take image error: 0x%1, %2").arg(responseHex(response), responseName(response)));
    return 2;
}

void WzPtpCameraControl::pollEvents()
{
    // Cameras other than Nikon's announce new images and changed settings on the interrupt pipe;
    // Nikon's are asked for their event list instead.
    // A handled event may run events beneath it (filing a new image), in which the device can
    // go: the events after it are left.
    const QList<WzPtpEvent> deviceEvents = takeDeviceEvents();
    // The interrupt events were taken before this test, so for a Nikon they are fetched and
    // dropped, and only its own event list counts.
    if (m_vendor != WzPtp::VendorNikon) {
        for (const WzPtpEvent &event : deviceEvents) {
            if (isRetired())
                return;
            handleEvent(event);
        }
        return;
    }
    QByteArray data;
    // An answer of fewer than two bytes passes silently as no events, while a longer one that
    // cannot be decoded is logged below.
    if (simpleTransaction(WzPtp::NikonGetEvent, {}, &data, kNikonEventsSize) != WzPtp::ResponseOk || data.size() < 2)
        return;
    const std::optional<QList<WzPtpEvent>> events = decodeNikonEvents(data);
    if (!events) {
        emit debugLog(QStringLiteral("Damaged event list ignored"));
        return;
    }
    for (const WzPtpEvent &event : *events) {
        if (isRetired())
            return;
        handleEvent(event);
    }
}

// The events handled here carry their subject in the first parameter, either an object handle or a
// property code, so one without parameters is useless. Other codes are ignored.
void WzPtpCameraControl::handleEvent(const WzPtpEvent &event)
{
    if (event.parameters.isEmpty())
        return;
    switch (event.code) {
    case WzPtp::EventObjectAdded:
    case WzPtp::EventNikonObjectAddedInSdram:
        newObject(event.parameters.first());
        break;
    case WzPtp::EventDevicePropChanged:
        // Parameters are 32 bits wide and property codes 16, hence the cast. A code without an
        // object yields null, and the change is passed over.
        if (WzPtpCameraProperty *changed = property(quint16(event.parameters.first())))
            changed->update();
        break;
    default:
        break;
    }
}

// Object size and file name come only from a complete ObjectInfo of a successful answer.
std::optional<WzPtpObjectInfo> WzPtpCameraControl::objectInfo(quint64 handle)
{
    QByteArray data;
    if (simpleTransaction(WzPtp::GetObjectInfo, {quint32(handle)}, &data, kObjectInfoSize) != WzPtp::ResponseOk)
        return std::nullopt;
    return decodePtpObjectInfo(data);
}

// Announces the image first, then looks up its size, which GetObject needs as the expected length.
// Each failure after that ends without a further signal, so a newImageNotify is not always
// followed by a newImage.
void WzPtpCameraControl::downloadImage(quint64 handle)
{
    emit newImageNotify();
    if (handle == 0) {
        qCDebug(lcCamera) << "error: object id == 0";
        return;
    }
    const std::optional<WzPtpObjectInfo> info = objectInfo(handle);
    if (!info || info->compressedSize == 0) {
        qCDebug(lcCamera) << "object empty or not found";
        return;
    }
    WzPtpDownloadImageCommand command(this, handle, info->compressedSize);
    executeCommand(&command);
}

// Makes the same checks as downloadImage but returns the bytes and emits no image signals. An
// empty result covers a zero handle, an unknown or empty object and a refused transfer.
QByteArray WzPtpCameraControl::imageData(quint64 handle)
{
    if (handle == 0) {
        qCDebug(lcCamera) << "error: object id == 0";
        return {};
    }
    const std::optional<WzPtpObjectInfo> info = objectInfo(handle);
    if (!info || info->compressedSize == 0) {
        qCDebug(lcCamera) << "object empty or not found";
        return {};
    }
    QByteArray data;
    if (simpleTransaction(WzPtp::GetObject, {quint32(handle)}, &data, info->compressedSize) != WzPtp::ResponseOk)
        return {};
    return data;
}

// Costs one transaction per call and gives an empty name when the object information cannot be
// read.
QString WzPtpCameraControl::imageFileName(quint64 handle)
{
    const std::optional<WzPtpObjectInfo> info = objectInfo(handle);
    return info ? info->fileName : QString();
}

// Tests the same two conditions as trigger does before it uses the SDRAM operations.
bool WzPtpCameraControl::saveToRam() const
{
    return m_vendor == WzPtp::VendorNikon && m_saveToRam;
}

// The choice is remembered even when the camera has no writable media property, because trigger
// and stopLiveView go by m_saveToRam. Cameras of other makers are refused and nothing changes.
bool WzPtpCameraControl::setSaveToRam(bool on)
{
    if (m_vendor != WzPtp::VendorNikon)
        return false;
    WzPtpCameraProperty *media = property(WzPtp::PropNikonRecordingMedia);
    if (media && !media->isReadOnly())
        media->commitValue(on ? 1 : 0);
    m_saveToRam = on;
    return true;
}

// Like the getters below, this gives null when no object exists for the code, for instance before
// setupProperties. The pointer holds only until the next close or rebuild of the properties.
WzCameraProperty *WzPtpCameraControl::battery()
{
    return property(WzPtp::PropBatteryLevel);
}

WzCameraProperty *WzPtpCameraControl::aperture()
{
    return property(WzPtp::PropFNumber);
}

WzCameraProperty *WzPtpCameraControl::shutter()
{
    return property(WzPtp::PropExposureTime);
}

WzCameraProperty *WzPtpCameraControl::iso()
{
    return property(WzPtp::PropExposureIndex);
}

WzCameraProperty *WzPtpCameraControl::programMode()
{
    return property(WzPtp::PropExposureProgramMode);
}

WzCameraProperty *WzPtpCameraControl::whiteBalance()
{
    return property(WzPtp::PropWhiteBalance);
}

WzCameraProperty *WzPtpCameraControl::focalLength()
{
    return property(WzPtp::PropFocalLength);
}

// If the camera has both light meter codes, the indicate status wins. setupProperties probes for
// both, even when the device does not list them.
WzCameraProperty *WzPtpCameraControl::exposureIndicator()
{
    if (WzPtpCameraProperty *indicator = property(WzPtp::PropNikonExposureIndicateStatus))
        return indicator;
    return property(WzPtp::PropNikonExposureStatus);
}

WzCameraProperty *WzPtpCameraControl::imageFormat()
{
    return property(WzPtp::PropImageSize);
}

WzCameraProperty *WzPtpCameraControl::compression()
{
    return property(WzPtp::PropCompressionSetting);
}

/*
 * Controls a camera over HTTP. The constructor fetches the camera's XML description, which gives
 * the name and the service addresses; callApi needs the camera service's address from there, so
 * open comes later. open starts a chain of JSON calls that ends in an endless getEvent loop, and
 * parseEvents spreads each answer over the properties and state fields. Pictures and live view
 * come from addresses the camera names in its answers, and checkAddress must accept these before
 * get fetches them. Replies are handled asynchronously, and failures travel in a Failure whose
 * unreachable flag decides whether the camera may count as lost.
 */
#include "capture/camera/sony/wzsonycameracontrol.h"

#include "base/wzreplycap.h"
#include "base/wzxmllimits.h"
#include "capture/camera/base/wzcameralist.h"

#include <QDebug>
#include <QDomDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>

namespace {

const QByteArray kUserAgent = QByteArrayLiteral("Rotavista");
// Both sent as the wanted postview size and compared with the size the camera reports, so the text
// must match the camera's own word exactly.
const QString kOriginal = QStringLiteral("Original");

// A missing value, or one that is no array, gives an empty array, so the loop over the candidates
// just does not run.
QJsonArray texts(const QJsonValue &value)
{
    return value.toArray();
}

// Returns a pointer into the table, which must outlive its use, or null for a type the table does
// not hold. The tables of setting events and state events share this lookup.
template <typename Entry, std::size_t Count>
const Entry *eventOfType(const std::array<Entry, Count> &table, const QString &type)
{
    const auto found = std::find_if(table.begin(), table.end(),
                                    [&type](const Entry &entry) { return type == QLatin1String(entry.type); });
    return found == table.end() ? nullptr : &*found;
}

} // namespace

// The child elements of the description's device element and the members that take their text.
// descriptionRead goes through the whole table, so a further text needs only a new row here.
const std::array<WzSonyCameraControl::DescriptionText, 2> WzSonyCameraControl::kDescriptionTexts{{
    {"friendlyName", &WzSonyCameraControl::m_friendlyName},
    {"UDN", &WzSonyCameraControl::m_uniqueDeviceName},
}};

// Each row holds the event type, the key of the candidates, the key of the current value, the
// property to update and whether the candidates are turned round. Only the shutter speeds are
// reversed. For stillQuality the current value sits under the same word as the type.
const std::array<WzSonyCameraControl::SettingEvent, 5> WzSonyCameraControl::kSettingEvents{{
    {"shutterSpeed", "shutterSpeedCandidates", "currentShutterSpeed", &WzSonyCameraControl::m_shutterSpeed, true},
    {"fNumber", "fNumberCandidates", "currentFNumber", &WzSonyCameraControl::m_aperture, false},
    {"isoSpeedRate", "isoSpeedRateCandidates", "currentIsoSpeedRate", &WzSonyCameraControl::m_iso, false},
    {"exposureMode", "exposureModeCandidates", "currentExposureMode", &WzSonyCameraControl::m_exposureMode, false},
    {"stillQuality", "candidate", "stillQuality", &WzSonyCameraControl::m_imageQuality, false},
}};

// Events that carry one text for a plain member instead of a property with choices: the type, the
// key of the text and the member that takes it.
const std::array<WzSonyCameraControl::StateEvent, 2> WzSonyCameraControl::kStateEvents{{
    {"cameraStatus", "cameraStatus", &WzSonyCameraControl::m_cameraStatus},
    {"postviewImageSize", "currentPostviewImageSize", &WzSonyCameraControl::m_postviewImageSize},
}};

WzSonyCameraProperty::WzSonyCameraProperty(WzSonyCameraControl *camera, const QString &apiName)
    : WzCameraProperty(camera)
    , m_sonyCamera(camera)
    , m_apiName(apiName)
{
}

QVariant WzSonyCameraProperty::value()
{
    return m_currentValue;
}

// Silent when nothing changed, so events that repeat a value cause no signal. The value is stored
// before the signal goes out, so a slot that calls value() already sees the new one.
void WzSonyCameraProperty::setCurrentValue(const QVariant &value)
{
    if (value == m_currentValue)
        return;
    m_currentValue = value;
    emit changedValue(value);
}

// An empty key leaves that part of the property alone. A key that is given but missing in the
// event empties it: no candidates, or an empty current text. changedEnum is emitted at the end
// even when nothing differs, once values, current value and read-only state are all in place.
void WzSonyCameraProperty::updateFromEvent(const QJsonObject &event, const QString &candidatesKey,
                                           const QString &currentKey, bool reverse)
{
    if (!candidatesKey.isEmpty()) {
        m_values.clear();
        for (const QJsonValue &candidate : texts(event.value(candidatesKey))) {
            // With reverse, the candidates a, b, c are stored as c, b, a.
            if (reverse)
                m_values.prepend(candidate.toString());
            else
                m_values.append(candidate.toString());
        }
    }
    if (!currentKey.isEmpty())
        setCurrentValue(event.value(currentKey).toString());
    // Writable only while the camera offers the setter, such as setFNumber for the API name
    // FNumber. This uses the list of calls as it stands now, which parseEvents may have replaced
    // just before.
    m_readOnly = !m_sonyCamera->availableApis().contains(QStringLiteral("set") + m_apiName);
    emit changedEnum();
}

// True means that a request went out, not that the camera accepted it; false means the value was
// already current and nothing was sent. The value is stored at once, so a later event that
// confirms it emits no changedValue.
bool WzSonyCameraProperty::commitValue(const QVariant &value)
{
    if (value == m_currentValue)
        return false;
    m_updatingFromCamera = true;
    m_currentValue = value;
    QNetworkReply *reply = m_sonyCamera->callApi(QStringLiteral("set") + m_apiName,
                                                 QJsonArray{QJsonValue::fromVariant(value)}, QStringLiteral("1.0"));
    // The answer itself is not used, but it must be read, since that logs an error and disposes of
    // the reply.
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        m_sonyCamera->readJsonReply(reply);
        m_updatingFromCamera = false;
    });
    return true;
}

void WzSonyCameraProperty::changeIndex(int ind)
{
    commitChosenIndex(ind);
}

// The three properties at the end have no API name, as no set call is named for them. The
// description is only requested here; everything it provides is filled in by descriptionRead,
// after the constructor has returned.
WzSonyCameraControl::WzSonyCameraControl(const QUrl &location, const QHostAddress &host, WzCameraList *list)
    : m_list(list)
    , m_host(host)
    , m_network(new QNetworkAccessManager(this))
    , m_descriptionAddress(location)
    , m_shutterSpeed(this, QStringLiteral("ShutterSpeed"))
    , m_aperture(this, QStringLiteral("FNumber"))
    , m_iso(this, QStringLiteral("IsoSpeedRate"))
    , m_exposureMode(this, QStringLiteral("ExposureMode"))
    , m_imageQuality(this, QString())
    , m_whiteBalance(this, QString())
    , m_battery(this, QString())
{
    // A redirect leads to an address the camera did not give: readReply refuses it.
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    // With a refused address no request is made, and the camera never gets as far as being shown
    // in the list.
    if (!checkAddress(location))
        return;
    QNetworkReply *reply = get(location, CameraDescriptionReplyBounds, m_requestTimeoutMs);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { descriptionRead(reply); });
}

WzSonyCameraControl::~WzSonyCameraControl() = default;

// The host must be a literal IP address: a host name makes QHostAddress null and is refused, so no
// name lookup can lead elsewhere. An IPv4 address written in its IPv6-mapped form equals the plain
// one. Port and path are free, as the services may use different ones.
bool WzSonyCameraControl::isCameraAddress(const QUrl &url, const QHostAddress &host)
{
    if (!url.isValid() || url.scheme() != QLatin1String("http") || !url.userInfo().isEmpty())
        return false;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isEqual(host, QHostAddress::ConvertV4MappedToIPv4);
}

// Stands before each use of an address that the camera supplied: the description, the services,
// the picture and the live view stream. A refusal is logged here, so callers need only handle the
// false.
bool WzSonyCameraControl::checkAddress(const QUrl &url)
{
    if (isCameraAddress(url, m_host))
        return true;
    emit errorLog(tr("The camera at %1 gave an address outside itself, which is not used: %2")
                      .arg(m_host.toString(), url.toString()));
    return false;
}

QString WzSonyCameraControl::typeName() const
{
    return tr("Sony");
}

QString WzSonyCameraControl::name() const
{
    // A description without a name: the camera goes by its address.
    return m_friendlyName.isEmpty() ? m_host.toString() : m_friendlyName;
}

// Empty until the description has been read, and also when it has no UDN element.
QString WzSonyCameraControl::serialNumber() const
{
    return m_uniqueDeviceName;
}

// The cap is set before control returns to the event loop. With stream, it is a stream limit
// instead of one for a complete answer, and a timeout of 0 switches the transfer time-out off. The
// caller must see to it that the reply is deleted, which readReply does for complete answers.
QNetworkReply *WzSonyCameraControl::get(const QUrl &url, const WzReadCap &cap, int timeoutMs, bool stream)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, kUserAgent);
    request.setTransferTimeout(timeoutMs);
    // file-gate: the camera's own address on the local network, found by its announcement
    QNetworkReply *reply = m_network->get(request);
    if (stream)
        WzReplyCap::limitStream(reply, cap);
    else
        WzReplyCap::limit(reply, cap);
    return reply;
}

// The method name travels in the JSON body, so all calls go to one address: the service address
// with /camera added to its path. The id can always be 1, because each call has its own reply
// object and answers are not matched by id. A timeoutMs of 0 or less means the default time-out.
// The caller must connect to finished and pass the reply to readReply or readJsonReply, which
// dispose of it.
QNetworkReply *WzSonyCameraControl::callApi(const QString &method, const QJsonArray &params, const QString &version,
                                            int timeoutMs)
{
    const QJsonObject call{{QStringLiteral("method"), method},
                           {QStringLiteral("params"), params},
                           {QStringLiteral("id"), 1},
                           {QStringLiteral("version"), version}};
    QUrl address = m_cameraService;
    address.setPath(address.path() + QStringLiteral("/camera"));
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setHeader(QNetworkRequest::UserAgentHeader, kUserAgent);
    request.setTransferTimeout(timeoutMs > 0 ? timeoutMs : m_requestTimeoutMs);
    // file-gate: the camera's own address on the local network, found by its announcement
    QNetworkReply *reply = m_network->post(request, QJsonDocument(call).toJson(QJsonDocument::Indented));
    WzReplyCap::limit(reply, CameraAnswerReplyBounds);
    ++m_apiCalls;
    return reply;
}

QString WzSonyCameraControl::named(const QString &error) const
{
    return tr("%1: %2").arg(m_friendlyName.isEmpty() ? m_host.toString() : m_friendlyName, error);
}

// Returns true for a usable answer and leaves failure untouched then, so an empty reason means
// success. A refused connection (Qt error 1) or a time-out counts as unreachable, while an HTTP
// error such as not found (203) comes from a camera that is there. The size is checked first, so
// that an oversized answer is named as such whatever error the reply carries. deleteLater may come
// at the top, because the reply lives until control is back in the event loop.
bool WzSonyCameraControl::readReply(QNetworkReply *reply, QByteArray *bytes, Failure *failure)
{
    reply->deleteLater();
    *bytes = WzReplyCap::read(reply);
    QString error;
    // Why the camera counts as lost, when it does.
    QString reason;
    bool unreachable = false;
    if (WzReplyCap::exceeded(reply)) {
        error = tr("Error: the camera's answer from %1 is too large").arg(reply->url().toString());
    } else if (reply->error() == QNetworkReply::OperationCanceledError && reply->request().transferTimeout() > 0) {
        // Qt tells a time-out as a cancel; nothing here cancels a request that waits for its answer.
        reason = tr("it did not answer within %1 seconds").arg(reply->request().transferTimeout() / 1000.0);
        error = tr("Error: %1").arg(reason);
        unreachable = true;
    } else if (reply->error() != QNetworkReply::NoError) {
        error = tr("Error: %1\n%2")
                    .arg(reply->errorString(), QString::fromUtf8(bytes->left(CameraAnswerReplyBounds.maxBytes)));
        // Below the proxy errors: the connection itself failed (refused, broken, timed out).
        unreachable = reply->error() < QNetworkReply::ProxyConnectionRefusedError;
    } else if (const QVariant redirect = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
               redirect.isValid()) {
        // Under the manual policy a redirect finishes without an error, so only this attribute
        // tells it from a real answer.
        error = tr("Error: the camera at %1 redirected to %2, which is not followed")
                    .arg(m_host.toString(), reply->url().resolved(redirect.toUrl()).toString());
    }
    if (error.isEmpty())
        return true;
    emit errorLog(named(error));
    // The reason for an unreachable camera is the short text, either the time-out wording or Qt's
    // own; other failures hand on the full message.
    if (failure)
        *failure = {!unreachable ? error : reason.isEmpty() ? reply->errorString() : reason, unreachable};
    return false;
}

// Callers test the result with isNull: a null document means failure, with the reason in failure.
// A JSON object that reports an error of the API passes as a success here, and the caller then
// finds no result in it.
QJsonDocument WzSonyCameraControl::readJsonReply(QNetworkReply *reply, Failure *failure)
{
    QByteArray bytes;
    if (!readReply(reply, &bytes, failure))
        return QJsonDocument();
    // Bounded: an answer within the camera's reply cap (CameraAnswerReplyBounds).
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (document.isObject())
        return document;
    // Counts as a failure, so that a camera answering with anything else is asked less often.
    const QString error = tr("Error: the camera's answer from %1 is not a JSON object").arg(reply->url().toString());
    emit errorLog(named(error));
    if (failure)
        *failure = {error, false};
    return QJsonDocument();
}

// Runs once per camera. Without a device element the texts and service addresses stay empty, and
// the camera is still shown, under its host address.
void WzSonyCameraControl::descriptionRead(QNetworkReply *reply)
{
    QByteArray bytes;
    Failure failure;
    // Unlike later calls, any failure counts as a loss here, even from a camera that can be
    // reached.
    if (!readReply(reply, &bytes, &failure)) {
        // Not offered without a name: it goes, and its next answer to a search is a new camera.
        setLost(failure.reason);
        return;
    }
    // The camera's description comes from the network: read by the bounded reader.
    QDomDocument document;
    parseBoundedXml(bytes, OutsideReplyXmlLimits, &document, nullptr, nullptr, nullptr);
    const QDomElement device = document.documentElement().firstChildElement(QStringLiteral("device"));
    if (!device.isNull()) {
        for (const DescriptionText &text : kDescriptionTexts)
            this->*text.field = device.firstChildElement(QLatin1String(text.element)).text();
    }
    // A missing level gives a null element, whose children are null as well, so the loop below
    // simply finds no service.
    const QDomElement services = device.firstChildElement(QStringLiteral("av:X_ScalarWebAPI_DeviceInfo"))
                                     .firstChildElement(QStringLiteral("av:X_ScalarWebAPI_ServiceList"));
    for (QDomElement service = services.firstChildElement(QStringLiteral("av:X_ScalarWebAPI_Service"));
         !service.isNull(); service = service.nextSiblingElement(QStringLiteral("av:X_ScalarWebAPI_Service"))) {
        const QString type = service.firstChildElement(QStringLiteral("av:X_ScalarWebAPI_ServiceType")).text();
        const QUrl address(
            service.firstChildElement(QStringLiteral("av:X_ScalarWebAPI_ActionList_URL")).text().trimmed());
        // Services of other types are passed over. A refused address leaves its member unchanged;
        // if a type comes twice, the last accepted address stays.
        QUrl *target = type == QLatin1String("guide")       ? &m_guideService
                       : type == QLatin1String("camera")    ? &m_cameraService
                       : type == QLatin1String("avContent") ? &m_contentService
                                                            : nullptr;
        if (target && checkAddress(address))
            *target = address;
    }
    // Queued, so the list shows the camera only after this handler has returned. The camera may be
    // deleted before that, hence the guarded pointer; with the list as context, the call is
    // dropped if the list goes first.
    if (m_list) {
        QMetaObject::invokeMethod(
            m_list,
            [list = m_list, self = QPointer<WzSonyCameraControl>(this)] {
                if (self)
                    list->showCamera(self);
            },
            Qt::QueuedConnection);
    }
}

// Returns true as soon as the first request is out; whether the camera answers shows later.
// m_started keeps a second call from starting a second event loop beside the first.
bool WzSonyCameraControl::open()
{
    if (m_started)
        return true;
    m_started = true;
    QNetworkReply *reply = callApi(QStringLiteral("getApplicationInfo"), {}, QStringLiteral("1.0"));
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        Failure failure;
        if (readJsonReply(reply, &failure).isNull()) {
            if (failure.unreachable)
                setLost(failure.reason);
            return;
        }
        // The false asks for the present state at once, whereas requestEvents passes true and
        // waits for a change.
        QNetworkReply *events = callApi(QStringLiteral("getEvent"), {false}, QStringLiteral("1.0"));
        connect(events, &QNetworkReply::finished, this, [this, events] { firstEventsRead(events); });
    });
    return true;
}

// The loop is scheduled before anything can return, so it starts even if this first answer is bad.
// The timer fires only after this method is done, so the first state is parsed before the next
// request goes out.
void WzSonyCameraControl::firstEventsRead(QNetworkReply *reply)
{
    QTimer::singleShot(0, this, &WzSonyCameraControl::requestEvents);
    const QJsonDocument document = readJsonReply(reply);
    if (document.isNull())
        return;
    parseEvents(document);
    // A camera that does not offer startRecMode goes straight on to the parameters. Otherwise they
    // are requested only after the call was answered, and in both cases after a delay.
    if (!m_availableApis.contains(QStringLiteral("startRecMode"))) {
        QTimer::singleShot(kParametersDelayMs, this, &WzSonyCameraControl::getCameraParameters);
        return;
    }
    QNetworkReply *recMode = callApi(QStringLiteral("startRecMode"), {}, QStringLiteral("1.0"));
    connect(recMode, &QNetworkReply::finished, this, [this, recMode] {
        if (!readJsonReply(recMode).isNull())
            QTimer::singleShot(kParametersDelayMs, this, &WzSonyCameraControl::getCameraParameters);
    });
}

// The event loop: the camera answers a polling getEvent when something changed. After a failed
// request the next one waits, twice as long after every further failure; a camera that cannot be
// reached for several requests in a row is lost, and the loop ends.
void WzSonyCameraControl::requestEvents()
{
    // Ends the loop when the camera was lost by another way, such as a failed picture, while the
    // timer was running.
    if (isLost())
        return;
    QNetworkReply *reply = callApi(QStringLiteral("getEvent"), {true}, QStringLiteral("1.3"), kEventTimeoutMs);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        Failure failure;
        const QJsonDocument document = readJsonReply(reply, &failure);
        // A failed request gives a null document, which holds no result and changes nothing.
        parseEvents(document);
        const bool failed = !failure.reason.isEmpty();
        // Counts unreachable answers in a row. Any other outcome sets it back to 0, even a failure
        // such as an answer that is not JSON, since the camera did respond.
        m_unreachable = failure.unreachable ? m_unreachable + 1 : 0;
        if (m_unreachable >= kLostAfterFailures) {
            setLost(failure.reason);
            return;
        }
        // After a success the delay is 0, so the first failure gives 0 * 2, raised to
        // kFirstRetryMs. The next ones wait 2, 4 and 8 times that, up to kLastRetryMs, and a
        // success goes back to asking at once.
        m_retryDelayMs = failed ? qBound(kFirstRetryMs, m_retryDelayMs * 2, kLastRetryMs) : 0;
        QTimer::singleShot(m_retryDelayMs, this, &WzSonyCameraControl::requestEvents);
    });
}

// Neither answer is evaluated beyond logging errors. The size actually in force is learned from
// the postviewImageSize event, which trigger relies on.
void WzSonyCameraControl::getCameraParameters()
{
    readJsonReplyLater(callApi(QStringLiteral("getAvailableShutterSpeed"), {}, QStringLiteral("1.0")));
    readJsonReplyLater(callApi(QStringLiteral("setPostviewImageSize"), {kOriginal}, QStringLiteral("1.0")));
}

// For calls whose answer holds nothing of use: it is still read, to log a failure and to have the
// reply deleted.
void WzSonyCameraControl::readJsonReplyLater(QNetworkReply *reply)
{
    connect(reply, &QNetworkReply::finished, this, [this, reply] { readJsonReply(reply); });
}

// Applies the elements in the order of the answer. Elements that are no object or have no type are
// skipped, and types not named here are ignored, so an answer may hold just the part that changed.
void WzSonyCameraControl::parseEvents(const QJsonDocument &document)
{
    const QJsonArray result = document.object().value(QStringLiteral("result")).toArray();
    for (const QJsonValue &element : result) {
        const QJsonObject event = element.toObject();
        if (!event.contains(QStringLiteral("type")))
            continue;
        const QString type = event.value(QStringLiteral("type")).toString();
        if (type == QLatin1String("availableApiList")) {
            // The list is replaced, not merged: a call the camera no longer names is gone.
            // Settings later in the same answer already see the new list.
            m_availableApis.clear();
            for (const QJsonValue &name : event.value(QStringLiteral("names")).toArray())
                m_availableApis.append(name.toString());
        } else if (const SettingEvent *setting = eventOfType(kSettingEvents, type)) {
            (this->*setting->setting)
                .updateFromEvent(event, QLatin1String(setting->candidates), QLatin1String(setting->current),
                                 setting->reversed);
        } else if (const StateEvent *state = eventOfType(kStateEvents, type)) {
            emit debugLog(QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact)));
            // An event without the member keeps the last known text instead of emptying it.
            if (event.contains(QLatin1String(state->member)))
                this->*state->field = event.value(QLatin1String(state->member)).toString();
        } else if (type == QLatin1String("liveviewStatus")) {
            m_liveViewRunning = event.value(QStringLiteral("liveviewStatus")).toBool();
        } else if (type == QLatin1String("batteryInfo")) {
            emit debugLog(QStringLiteral("battery ")
                          + QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact)));
            const QJsonArray levels = event.value(QStringLiteral("batteryInfo")).toArray();
            // The level is false, not a number, when there is no usable reading. Only the first
            // battery counts: 3 of 4 gives 75.0, while a negative numerator or a denominator that
            // is missing or 0 keeps the false.
            QVariant level = false;
            if (!levels.isEmpty()) {
                const QJsonObject first = levels.first().toObject();
                const int numerator = first.value(QStringLiteral("levelNumer")).toInt();
                const int denominator = first.value(QStringLiteral("levelDenom")).toInt();
                if (numerator >= 0 && denominator >= 1)
                    level = numerator * 100.0 / denominator;
            }
            m_battery.setCurrentValue(level);
        } else if (type == QLatin1String("takePicture") || type == QLatin1String("storageInformation")) {
            emit debugLog(
                (type == QLatin1String("takePicture") ? QStringLiteral("takePic ") : QStringLiteral("storage "))
                + QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact)));
        }
    }
}

// Returns 1 for a lost camera and 0 once a request is under way. The outcome comes later, as
// newImage or through pictureFailed.
int WzSonyCameraControl::trigger()
{
    if (isLost())
        return 1;
    if (m_postviewImageSize == kOriginal) {
        takePicture();
        return 0;
    }
    // The size must be in force before the picture is taken, so takePicture waits for this answer.
    QNetworkReply *reply = callApi(QStringLiteral("setPostviewImageSize"), {kOriginal}, QStringLiteral("1.0"));
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        Failure failure;
        readJsonReply(reply, &failure);
        // A camera that answers with an error may still take the picture in the size it has.
        if (failure.unreachable)
            pictureFailed(failure);
        else
            takePicture();
    });
    return 0;
}

// A shot that cannot be completed ends here. An unreachable camera is reported as lost and not
// through captureFailed.
void WzSonyCameraControl::pictureFailed(const Failure &failure)
{
    if (failure.unreachable)
        setLost(failure.reason);
    else
        emit captureFailed(failure.reason);
}

// Two steps: the camera takes the picture and answers with its address, then the image is fetched
// from there. A failure in either step goes to pictureFailed.
void WzSonyCameraControl::takePicture()
{
    QNetworkReply *reply = callApi(QStringLiteral("actTakePicture"), {}, QStringLiteral("1.0"));
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        Failure failure;
        const QJsonDocument document = readJsonReply(reply, &failure);
        if (document.isNull()) {
            pictureFailed(failure);
            return;
        }
        const QJsonArray result = document.object().value(QStringLiteral("result")).toArray();
        emit debugLog(QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Compact)));
        // This is also where an API error ends up, as such an answer is a JSON object without a
        // result.
        if (result.isEmpty()) {
            pictureFailed({tr("the camera gave no address of the picture"), false});
            return;
        }
        // The result is a list within a list, and the first address of the inner one is used;
        // startLiveview, by contrast, gives its address directly.
        const QUrl address(result.first().toArray().first().toString());
        if (!checkAddress(address)) {
            pictureFailed({tr("the camera gave the address %1 for the picture").arg(address.toString()), false});
            return;
        }
        // The picture has its own cap and time-out, apart from those of the short JSON answers.
        QNetworkReply *image = get(address, CameraPictureReplyBounds, kImageTimeoutMs);
        connect(image, &QNetworkReply::finished, this, [this, image] {
            QByteArray bytes;
            Failure imageFailure;
            if (readReply(image, &bytes, &imageFailure))
                emit newImage(bytes, QString());
            else
                pictureFailed(imageFailure);
        });
    });
}

bool WzSonyCameraControl::hasLiveView()
{
    return true;
}

// Follows the camera's liveviewStatus events and not the local stream, so it changes a little
// after a start or stop.
bool WzSonyCameraControl::isLiveViewActive()
{
    return m_liveViewRunning;
}

void WzSonyCameraControl::startLiveView()
{
    QNetworkReply *reply = callApi(QStringLiteral("startLiveview"), {}, QStringLiteral("1.0"));
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        const QJsonArray result = readJsonReply(reply).object().value(QStringLiteral("result")).toArray();
        if (result.isEmpty())
            return;
        const QUrl address(result.first().toString());
        if (!checkAddress(address))
            return;
        // Old and new stream fill the same m_liveView, so the old one is ended and its half-read
        // frame dropped before the new one is requested.
        if (m_liveViewReply)
            m_liveViewReply->abort();
        m_liveView.clear();
        // A stream has no end to wait for: no transfer time-out, and a cap on what waits unread.
        m_liveViewReply = get(address, CameraLiveViewStreamBounds, 0, true);
        connect(m_liveViewReply, &QNetworkReply::readyRead, this, &WzSonyCameraControl::liveViewDataArrived);
        // The handler keeps its own pointer, because m_liveViewReply may already name a newer
        // stream when this one finishes.
        QNetworkReply *stream = m_liveViewReply;
        connect(stream, &QNetworkReply::finished, this, [this, stream] {
            stream->deleteLater();
            // Takes the bytes that came in with the end of the stream, so that a last complete
            // frame is still shown.
            m_liveView.append(WzReplyCap::read(stream));
            // A cancel is what the abort in startLiveView or stopLiveView causes, so it is not
            // logged as an error.
            if (stream->error() != QNetworkReply::NoError && stream->error() != QNetworkReply::OperationCanceledError)
                emit errorLog(named(tr("Error: %1").arg(stream->errorString())));
            emitLiveViewFrames();
            // What is left is no complete frame.
            m_liveView.clear();
        });
    });
}

// A chunk may end in the middle of a frame; m_liveView keeps the start until the rest arrives. On
// an error the bytes are stored but no frames are taken, which is left to the finished handler.
void WzSonyCameraControl::liveViewDataArrived()
{
    QNetworkReply *stream = m_liveViewReply;
    if (!stream)
        return;
    m_liveView.append(WzReplyCap::read(stream));
    if (stream->error() != QNetworkReply::NoError) {
        emit errorLog(named(tr("Error: %1").arg(stream->errorString())));
        return;
    }
    emitLiveViewFrames();
}

// droppedBytes is a running total, so only its growth during this call is reported: 100 before and
// 130 after means 30 bytes skipped.
void WzSonyCameraControl::emitLiveViewFrames()
{
    const qint64 droppedBefore = m_liveView.droppedBytes();
    for (const QByteArray &frame : m_liveView.takeFrames())
        emit newLiveViewImageRaw(frame);
    if (m_liveView.droppedBytes() != droppedBefore)
        emit debugLog(
            QStringLiteral("Live view: %1 damaged bytes skipped").arg(m_liveView.droppedBytes() - droppedBefore));
}

// Does not wait for the camera's answer: the stream is cut at once, so no more frames arrive even
// if the call fails.
void WzSonyCameraControl::stopLiveView()
{
    readJsonReplyLater(callApi(QStringLiteral("stopLiveview"), {}, QStringLiteral("1.0")));
    if (m_liveViewReply)
        m_liveViewReply->abort();
}

// This and the getters below hand out members of the camera: they are valid as long as it lives
// and must not be deleted by the caller.
WzCameraProperty *WzSonyCameraControl::battery()
{
    return &m_battery;
}

WzCameraProperty *WzSonyCameraControl::aperture()
{
    return &m_aperture;
}

WzCameraProperty *WzSonyCameraControl::shutter()
{
    return &m_shutterSpeed;
}

WzCameraProperty *WzSonyCameraControl::iso()
{
    return &m_iso;
}

WzCameraProperty *WzSonyCameraControl::programMode()
{
    return &m_exposureMode;
}

WzCameraProperty *WzSonyCameraControl::whiteBalance()
{
    return &m_whiteBalance;
}

// Filled from the stillQuality event.
WzCameraProperty *WzSonyCameraControl::imageFormat()
{
    return &m_imageQuality;
}

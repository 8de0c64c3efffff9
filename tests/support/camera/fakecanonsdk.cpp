/*
 * Gives the program an SDK function table whose functions act on one process-wide FakeCanonSdk,
 * which the test side sets up and inspects. Table functions log the call, return the failure set
 * for their role if there is one, and otherwise read or change the fake cameras, items and
 * handles. Lists, streams and live-view images are heap objects tracked from creation until
 * release() or reset(). Cameras and items belong to the singleton instead and stay valid until
 * reset() or its destruction. Events run the other way: a fire method calls the handler the
 * program stored on the camera.
 */
#include "fakecanonsdk.h"

#include <QHash>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

// A snapshot of the cameras plugged in when the list was made, so a later plug() or unplug() does
// not change it. The pointers are borrowed; releasing the list leaves the cameras alone.
struct FakeList
{
    QList<FakeCanonCamera *> cameras;
};

struct FakeStream
{
    QByteArray data;
};

struct FakeEvfImage
{
    // Borrowed, not owned: the stream has to outlive the image, because downloadLiveViewImage()
    // writes the frame through this pointer.
    FakeStream *stream;
};

FakeCanonSdk &sdk()
{
    return FakeCanonSdk::instance();
}

// How each open handle is freed.
QHash<void *, std::function<void()>> &deleters()
{
    // Built after the singleton, which track() touches first, so at exit it is destroyed before
    // the singleton.
    static QHash<void *, std::function<void()>> functions;
    return functions;
}

// Handles travel as untyped pointers, so the deleter captures the typed one and deletes the right
// type. The set and the map must gain and lose a handle together: release() and reset() call the
// deleter they take, and calling an empty one throws.
template <typename T>
T *track(T *handle)
{
    sdk().openHandles.insert(handle);
    deleters().insert(handle, [handle] { delete handle; });
    return handle;
}

// Lower case without padding, so 21 becomes "0x15"; expected entries in calls must be spelled this
// way.
QString hex(quint32 value)
{
    return QStringLiteral("0x%1").arg(value, 0, 16);
}

// Records the call and answers with the failure set for its role, if any.
WzCanonError enter(const char *role, const QString &arguments = QString())
{
    // Logged before the failure is looked up, so calls that fail appear in the list too.
    sdk().calls.append(arguments.isEmpty() ? QString::fromLatin1(role)
                                           : QString::fromLatin1(role) + QLatin1Char(' ') + arguments);
    // A role without a failure set yields 0, which the callers take as success.
    return sdk().failure(QString::fromLatin1(role));
}

// Returns from the function that uses it when the code is not 0. It stands ahead of the real work,
// so a failing call leaves its output arguments and the fake's cameras and handles as they were.
#define FAIL_IF_ASKED(role, arguments)                                                                                 \
    if (const WzCanonError failed = enter(role, arguments))                                                            \
    return failed

WzCanonError initialize()
{
    // Counted ahead of the failure check, so failed attempts count as well.
    ++sdk().initializeCalls;
    FAIL_IF_ASKED("initialize", QString());
    return 0;
}

WzCanonError getCameraList(WzCanonRef *list)
{
    FAIL_IF_ASKED("getCameraList", QString());
    *list = track(new FakeList{sdk().m_cameras});
    return 0;
}

WzCanonError getChildCount(WzCanonRef list, qint32 *count)
{
    FAIL_IF_ASKED("getChildCount", QString());
    *count = qint32(static_cast<FakeList *>(list)->cameras.size());
    return 0;
}

WzCanonError getChildAtIndex(WzCanonRef list, qint32 index, WzCanonRef *camera)
{
    // An index out of range gives a null camera and still succeeds. The camera handed out is not
    // tracked as an open handle, so passing it to release() aborts the test.
    FAIL_IF_ASKED("getChildAtIndex", QString::number(index));
    *camera = static_cast<FakeList *>(list)->cameras.value(index);
    return 0;
}

WzCanonError release(WzCanonRef ref)
{
    // The result is not used: the handle is freed even when a failure is set for this role.
    enter("release");
    // Catches a second release of the same handle as well as a handle that track() never saw.
    if (!sdk().openHandles.remove(ref))
        qFatal("fake SDK: release of a handle that is not open");
    deleters().take(ref)();
    return 0;
}

WzCanonError getDeviceInfo(WzCanonRef camera, WzCanonDeviceInfo *info)
{
    FAIL_IF_ASKED("getDeviceInfo", QString());
    const QByteArray &description = sdk().camera(camera)->description;
    // Zeroed first so that nothing stale follows a description shorter than the field; a longer
    // one is cut to fit.
    std::memset(info->description, 0, sizeof info->description);
    std::memcpy(info->description, description.constData(),
                std::min<size_t>(size_t(description.size()), sizeof info->description));
    return 0;
}

WzCanonError openSession(WzCanonRef camera)
{
    FAIL_IF_ASKED("openSession", QString());
    // Just a flag for the test to look at: no function of the table refuses to work while it is
    // false.
    sdk().camera(camera)->sessionOpen = true;
    return 0;
}

WzCanonError closeSession(WzCanonRef camera)
{
    FAIL_IF_ASKED("closeSession", QString());
    sdk().camera(camera)->sessionOpen = false;
    return 0;
}

// The mask is logged but does not filter what fireObjectEvent() delivers. Registering again
// replaces the earlier handler and its context; the other two registrations work alike.
WzCanonError setObjectEventHandler(WzCanonRef camera, quint32 mask, WzCanonObjectHandler handler, void *context)
{
    FAIL_IF_ASKED("setObjectEventHandler", hex(mask));
    sdk().camera(camera)->objectHandler = handler;
    sdk().camera(camera)->objectContext = context;
    return 0;
}

WzCanonError setPropertyEventHandler(WzCanonRef camera, quint32 mask, WzCanonPropertyHandler handler, void *context)
{
    FAIL_IF_ASKED("setPropertyEventHandler", hex(mask));
    sdk().camera(camera)->propertyHandler = handler;
    sdk().camera(camera)->propertyContext = context;
    return 0;
}

WzCanonError setStateEventHandler(WzCanonRef camera, quint32 mask, WzCanonStateHandler handler, void *context)
{
    FAIL_IF_ASKED("setStateEventHandler", hex(mask));
    sdk().camera(camera)->stateHandler = handler;
    sdk().camera(camera)->stateContext = context;
    return 0;
}

WzCanonError sendCommand(WzCanonRef, quint32 command, qint32 parameter)
{
    // The parameter is logged as unsigned, so -1 reads "0xffffffff". A command has no effect
    // beyond its log entry.
    FAIL_IF_ASKED("sendCommand", hex(command) + QLatin1Char(' ') + hex(quint32(parameter)));
    return 0;
}

WzCanonError getPropertyData(WzCanonRef ref, quint32 property, qint32, quint32 size, void *data)
{
    FAIL_IF_ASKED("getPropertyData", hex(property));
    FakeCanonCamera *camera = sdk().camera(ref);
    constexpr quint32 kBodySerialNumber = 0x0015;
    // The serial number is text with its own field, so it is answered before the lookup in values.
    // The default of 9 characters read into 32 bytes leaves 23 zero bytes behind it.
    if (property == kBodySerialNumber) {
        std::memset(data, 0, size);
        std::memcpy(data, camera->serial.constData(), std::min<size_t>(size_t(camera->serial.size()), size));
        return 0;
    }
    // Other properties are four-byte numbers; the size check keeps the copy below from writing
    // past a smaller buffer.
    if (!camera->values.contains(property) || size != sizeof(quint32))
        return 0x0050; // property unavailable
    const quint32 value = camera->values.value(property);
    std::memcpy(data, &value, sizeof value);
    return 0;
}

WzCanonError setPropertyData(WzCanonRef ref, quint32 property, qint32, quint32 size, const void *data)
{
    // Read ahead of the failure check so that the log can show it: setting property 0x402 to 5
    // logs "setPropertyData 0x402 0x5". Data of another size is logged and stored as 0.
    quint32 value = 0;
    if (size == sizeof value)
        std::memcpy(&value, data, sizeof value);
    FAIL_IF_ASKED("setPropertyData", hex(property) + QLatin1Char(' ') + hex(value));
    sdk().camera(ref)->values.insert(property, value);
    return 0;
}

WzCanonError getPropertyDescription(WzCanonRef ref, quint32 property, WzCanonPropertyDescription *description)
{
    FAIL_IF_ASKED("getPropertyDescription", hex(property));
    // A property without an allowed list is described with a count of 0, not with an error.
    const QList<qint32> allowed = sdk().camera(ref)->allowed.value(property);
    description->count = qint32(allowed.size());
    for (int i = 0; i < allowed.size() && i < kWzCanonMaxDescribedValues; ++i)
        description->values[i] = allowed.at(i);
    return 0;
}

WzCanonError getItemInfo(WzCanonRef ref, WzCanonItemInfo *info)
{
    FAIL_IF_ASKED("getItemInfo", QString());
    const FakeCanonItem *item = sdk().item(ref);
    // Compares addresses without reading the item, so a handle that reset() has freed gets an
    // error code.
    if (!sdk().m_items.contains(const_cast<FakeCanonItem *>(item)))
        return 0x0061; // handle error
    // An announced size of 0 or more wins over the real one, so a test can make 10 bytes claim to
    // be 1000.
    info->size = quint64(item->announcedSize >= 0 ? item->announcedSize : item->bytes.size());
    std::memset(info->fileName, 0, sizeof info->fileName);
    std::memcpy(info->fileName, item->fileName.constData(),
                std::min<size_t>(size_t(item->fileName.size()), sizeof info->fileName));
    return 0;
}

WzCanonError createMemoryStream(quint64 size, WzCanonRef *stream)
{
    FAIL_IF_ASKED("createMemoryStream", QString::number(size));
    *stream = track(new FakeStream);
    return 0;
}

WzCanonError download(WzCanonRef item, quint64 size, WzCanonRef stream)
{
    FAIL_IF_ASKED("download", QString::number(size));
    // Replaces what the stream held. A 10-byte item asked for 4 bytes gives its first 4, and asked
    // for 20 gives its 10.
    static_cast<FakeStream *>(stream)->data = sdk().item(item)->bytes.left(qsizetype(size));
    return 0;
}

WzCanonError downloadComplete(WzCanonRef)
{
    FAIL_IF_ASKED("downloadComplete", QString());
    return 0;
}

WzCanonError getStreamPointer(WzCanonRef stream, void **pointer)
{
    // The pointer leads into the stream's own bytes and is good until the stream is filled again
    // or released.
    FAIL_IF_ASKED("getStreamPointer", QString());
    *pointer = static_cast<FakeStream *>(stream)->data.data();
    return 0;
}

WzCanonError getStreamLength(WzCanonRef stream, quint64 *length)
{
    FAIL_IF_ASKED("getStreamLength", QString());
    *length = quint64(static_cast<FakeStream *>(stream)->data.size());
    return 0;
}

WzCanonError createLiveViewImage(WzCanonRef stream, WzCanonRef *image)
{
    FAIL_IF_ASKED("createLiveViewImage", QString());
    *image = track(new FakeEvfImage{static_cast<FakeStream *>(stream)});
    return 0;
}

WzCanonError downloadLiveViewImage(WzCanonRef camera, WzCanonRef image)
{
    FAIL_IF_ASKED("downloadLiveViewImage", QString());
    static_cast<FakeEvfImage *>(image)->stream->data = sdk().camera(camera)->liveViewFrame;
    return 0;
}

// Filled by position, so the order must follow the struct's members. Swapping two functions of the
// same signature, such as openSession and closeSession, would still compile.
const WzCanonSdkFunctions kFunctions = {
    sizeof(WzCanonSdkFunctions),
    kWzCanonSdkVersion,
    initialize,
    getCameraList,
    getChildCount,
    getChildAtIndex,
    release,
    getDeviceInfo,
    openSession,
    closeSession,
    setObjectEventHandler,
    setPropertyEventHandler,
    setStateEventHandler,
    sendCommand,
    getPropertyData,
    setPropertyData,
    getPropertyDescription,
    getItemInfo,
    createMemoryStream,
    download,
    downloadComplete,
    getStreamPointer,
    getStreamLength,
    createLiveViewImage,
    downloadLiveViewImage,
};

} // namespace

FakeCanonSdk &FakeCanonSdk::instance()
{
    static FakeCanonSdk fake;
    return fake;
}

FakeCanonSdk::~FakeCanonSdk()
{
    // Only what the fake owns itself: the handle deleters may already be gone at exit.
    qDeleteAll(m_allCameras);
    qDeleteAll(m_items);
}

void FakeCanonSdk::reset()
{
    // Goes through m_allCameras because unplug() takes a camera out of m_cameras while it still
    // has to be freed.
    qDeleteAll(m_allCameras);
    qDeleteAll(m_items);
    m_allCameras.clear();
    m_cameras.clear();
    m_items.clear();
    m_failures.clear();
    calls.clear();
    for (void *handle : std::as_const(openHandles))
        deleters().take(handle)();
    openHandles.clear();
    initializeCalls = 0;
}

const WzCanonSdkFunctions *FakeCanonSdk::functions() const
{
    return &kFunctions;
}

WzCanonRef FakeCanonSdk::addCamera(const QByteArray &description)
{
    auto *camera = new FakeCanonCamera;
    camera->description = description;
    camera->serial = "083012345";
    // m_allCameras owns the camera; m_cameras is what getCameraList() shows and what plug() and
    // unplug() change.
    m_allCameras.append(camera);
    m_cameras.append(camera);
    return camera;
}

WzCanonRef FakeCanonSdk::addItem(const QByteArray &bytes, const QByteArray &fileName)
{
    auto *item = new FakeCanonItem{bytes, fileName};
    m_items.append(item);
    return item;
}

WzCanonError FakeCanonSdk::fireObjectEvent(WzCanonRef handle, quint32 event, WzCanonRef item)
{
    FakeCanonCamera *fake = camera(handle);
    // Runs the handler directly, before returning to the test, and passes on its result; without a
    // handler the answer is 0.
    return fake->objectHandler ? fake->objectHandler(event, item, fake->objectContext) : 0;
}

WzCanonError FakeCanonSdk::firePropertyEvent(WzCanonRef handle, quint32 event, quint32 property, quint32 parameter)
{
    FakeCanonCamera *fake = camera(handle);
    return fake->propertyHandler ? fake->propertyHandler(event, property, parameter, fake->propertyContext) : 0;
}

WzCanonError FakeCanonSdk::fireStateEvent(WzCanonRef handle, quint32 event, quint32 parameter)
{
    FakeCanonCamera *fake = camera(handle);
    return fake->stateHandler ? fake->stateHandler(event, parameter, fake->stateContext) : 0;
}

#pragma once

// The camera maker's SDK, reached through a table of functions of our own. Rotavista does not
// ship the SDK: a library that provides this table (a thin adapter over the maker's library,
// built by whoever has it) is loaded at run time when the setting "capture/canonsdklibrary"
// names it; without it there are no SDK cameras. Every function returns an error code, 0 for
// success; handles are opaque.

#include <QtGlobal>

extern "C" {

using WzCanonError = quint32;
using WzCanonRef = void *;

// Called by the SDK on the GUI thread with the camera object given at registration as context.
using WzCanonObjectHandler = WzCanonError (*)(quint32 event, WzCanonRef item, void *context);
using WzCanonPropertyHandler = WzCanonError (*)(quint32 event, quint32 property, quint32 parameter, void *context);
using WzCanonStateHandler = WzCanonError (*)(quint32 event, quint32 parameter, void *context);

constexpr int kWzCanonTextSize = 256;
constexpr int kWzCanonMaxDescribedValues = 128;

struct WzCanonDeviceInfo
{
    // The camera's description, zero-terminated (8-bit).
    char description[kWzCanonTextSize];
};

struct WzCanonPropertyDescription
{
    qint32 count;
    qint32 values[kWzCanonMaxDescribedValues];
};

struct WzCanonItemInfo
{
    quint64 size;
    // Zero-terminated (Latin-1).
    char fileName[kWzCanonTextSize];
};

struct WzCanonSdkFunctions
{
    // sizeof(WzCanonSdkFunctions) and kWzCanonSdkVersion of the library's build.
    quint32 structSize;
    quint32 version;
    WzCanonError (*initialize)();
    WzCanonError (*getCameraList)(WzCanonRef *list);
    WzCanonError (*getChildCount)(WzCanonRef list, qint32 *count);
    WzCanonError (*getChildAtIndex)(WzCanonRef list, qint32 index, WzCanonRef *camera);
    WzCanonError (*release)(WzCanonRef ref);
    WzCanonError (*getDeviceInfo)(WzCanonRef camera, WzCanonDeviceInfo *info);
    WzCanonError (*openSession)(WzCanonRef camera);
    WzCanonError (*closeSession)(WzCanonRef camera);
    WzCanonError (*setObjectEventHandler)(WzCanonRef camera, quint32 mask, WzCanonObjectHandler handler, void *context);
    WzCanonError (*setPropertyEventHandler)(WzCanonRef camera, quint32 mask, WzCanonPropertyHandler handler,
                                            void *context);
    WzCanonError (*setStateEventHandler)(WzCanonRef camera, quint32 mask, WzCanonStateHandler handler, void *context);
    WzCanonError (*sendCommand)(WzCanonRef camera, quint32 command, qint32 parameter);
    WzCanonError (*getPropertyData)(WzCanonRef ref, quint32 property, qint32 parameter, quint32 size, void *data);
    WzCanonError (*setPropertyData)(WzCanonRef camera, quint32 property, qint32 parameter, quint32 size,
                                    const void *data);
    WzCanonError (*getPropertyDescription)(WzCanonRef camera, quint32 property,
                                           WzCanonPropertyDescription *description);
    WzCanonError (*getItemInfo)(WzCanonRef item, WzCanonItemInfo *info);
    WzCanonError (*createMemoryStream)(quint64 size, WzCanonRef *stream);
    WzCanonError (*download)(WzCanonRef item, quint64 size, WzCanonRef stream);
    WzCanonError (*downloadComplete)(WzCanonRef item);
    WzCanonError (*getStreamPointer)(WzCanonRef stream, void **pointer);
    WzCanonError (*getStreamLength)(WzCanonRef stream, quint64 *length);
    WzCanonError (*createLiveViewImage)(WzCanonRef stream, WzCanonRef *image);
    WzCanonError (*downloadLiveViewImage)(WzCanonRef camera, WzCanonRef image);
};

constexpr quint32 kWzCanonSdkVersion = 1;

// What a library providing the table exports.
using WzCanonSdkEntryPoint = const WzCanonSdkFunctions *(*)();
constexpr const char *kWzCanonSdkEntryPointName = "rtvCanonSdkFunctions";
}

#pragma once

// The camera maker's SDK played by the tests: a function table (functions()) over cameras, image
// items, memory streams and live-view images of its own. A test adds cameras and items, fires the
// SDK's events into the handlers the camera registered, makes calls fail with chosen error codes,
// and reads back the calls made (calls) and the handles not yet released (openHandles).

#include "capture/camera/canon/wzcanonsdk.h"

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

struct FakeCanonCamera
{
    QByteArray description;
    QByteArray serial;
    bool sessionOpen = false;
    // Values by property id, and the allowed values of those with a description.
    QMap<quint32, quint32> values;
    QMap<quint32, QList<qint32>> allowed;
    WzCanonObjectHandler objectHandler = nullptr;
    void *objectContext = nullptr;
    WzCanonPropertyHandler propertyHandler = nullptr;
    void *propertyContext = nullptr;
    WzCanonStateHandler stateHandler = nullptr;
    void *stateContext = nullptr;
    QByteArray liveViewFrame;
};

struct FakeCanonItem
{
    QByteArray bytes;
    QByteArray fileName;
    // The size the item information gives; the bytes' size unless set.
    qint64 announcedSize = -1;
};

class FakeCanonSdk
{
public:
    static FakeCanonSdk &instance();
    ~FakeCanonSdk();
    // Forgets every camera, item, error and call.
    void reset();
    const WzCanonSdkFunctions *functions() const;

    WzCanonRef addCamera(const QByteArray &description);
    void unplug(WzCanonRef camera) { m_cameras.removeAll(static_cast<FakeCanonCamera *>(camera)); }
    void plug(WzCanonRef camera) { m_cameras.append(static_cast<FakeCanonCamera *>(camera)); }
    FakeCanonCamera *camera(WzCanonRef handle) const { return static_cast<FakeCanonCamera *>(handle); }
    WzCanonRef addItem(const QByteArray &bytes, const QByteArray &fileName);
    FakeCanonItem *item(WzCanonRef handle) const { return static_cast<FakeCanonItem *>(handle); }

    // Calls the handlers the camera registered, as the SDK does.
    WzCanonError fireObjectEvent(WzCanonRef camera, quint32 event, WzCanonRef item);
    WzCanonError firePropertyEvent(WzCanonRef camera, quint32 event, quint32 property, quint32 parameter = 0);
    WzCanonError fireStateEvent(WzCanonRef camera, quint32 event, quint32 parameter);

    // Makes every call of the named role fail with the code (roles as the table's member names).
    void failCall(const QString &role, WzCanonError error) { m_failures.insert(role, error); }
    void clearFailures() { m_failures.clear(); }
    WzCanonError failure(const QString &role) const { return m_failures.value(role); }

    // "role" or "role argument…" per call, in order.
    QStringList calls;
    // Lists, streams and live-view images handed out and not released.
    QSet<void *> openHandles;
    int initializeCalls = 0;

    QList<FakeCanonCamera *> m_cameras;
    QList<FakeCanonCamera *> m_allCameras;
    QList<FakeCanonItem *> m_items;

private:
    QMap<QString, WzCanonError> m_failures;
};

#pragma once

#include "capture/camera/base/wzcameracontrol.h"
#include "capture/camera/base/wzcameralist.h"
#include "capture/camera/canon/wzcanonsdkloader.h"

#include <QMap>

#include <memory>

class WzCanonCameraProperty;

// A camera driven through the maker's SDK: a session with seven settings, captures announced by
// the SDK's object events, downloads, live-view frames, autofocus and lens drive in live view,
// and a keep-alive command every 10 s so that the camera does not switch itself off.
class WzCameraControlCanon : public WzCameraControl
{
    Q_OBJECT
public:
    // SDK identifiers this camera uses.
    enum PropertyId : quint32 {
        PropBatteryLevel = 0x0008,
        PropSaveTo = 0x000B,
        PropBodySerialNumber = 0x0015,
        PropImageQuality = 0x0100,
        PropWhiteBalance = 0x0106,
        PropAeMode = 0x0400,
        PropIsoSpeed = 0x0402,
        PropAperture = 0x0405,
        PropShutterSpeed = 0x0406,
        PropEvfOutputDevice = 0x0500,
    };
    enum Command : quint32 {
        CommandTakePicture = 0x0000,
        CommandExtendShutDownTimer = 0x0001,
        CommandEvfAutoFocus = 0x0102,
        CommandDriveLensEvf = 0x0103,
    };

    WzCameraControlCanon(std::shared_ptr<WzCanonSdk> sdk, WzCanonRef handle);
    ~WzCameraControlCanon() override;

    WzCanonRef handle() const { return m_handle; }
    const WzCanonSdkFunctions &sdk() const { return m_sdk->functions(); }
    // Reports an SDK error as "Error: " and its text; false for an error, true for success.
    bool check(WzCanonError result);

    QString typeName() const override;
    void readDeviceInfo() override;
    // True when the session is open.
    bool open() override;
    bool close() override;
    int trigger() override;
    QByteArray imageData(quint64 handle) override;
    QString imageFileName(quint64 handle) override;
    void autoFocus() override;
    void keepAlive() override;
    void moveFocus(bool far, int amount) override;
    bool hasLiveView() override;
    bool isLiveViewActive() override;
    void startLiveView() override;
    void stopLiveView() override;
    bool requestLiveViewImage() override;
    bool setSaveToRam(bool on) override;

    WzCameraProperty *battery() override;
    WzCameraProperty *aperture() override;
    WzCameraProperty *shutter() override;
    WzCameraProperty *iso() override;
    WzCameraProperty *programMode() override;
    WzCameraProperty *whiteBalance() override;
    WzCameraProperty *imageFormat() override;

    WzCanonCameraProperty *property(quint32 id) const { return m_properties.value(id); }

    // The SDK's handlers; context is the camera they were registered for.
    static WzCanonError objectEvent(quint32 event, WzCanonRef item, void *context);
    static WzCanonError propertyEvent(quint32 event, quint32 property, quint32 parameter, void *context);
    static WzCanonError stateEvent(quint32 event, quint32 parameter, void *context);

public slots:
    void pollEvents() override;

private:
    static WzCameraControlCanon *fromContext(void *context);
    void deleteProperties();
    std::optional<quint32> readEvfOutput();

    std::shared_ptr<WzCanonSdk> m_sdk;
    WzCanonRef m_handle;
    QMap<quint32, WzCanonCameraProperty *> m_properties;
    int m_pollCountdown = 1;
};

// Keeps one WzCameraControlCanon per camera the SDK lists; cameras that vanish are hidden, never
// deleted, and shown again only when found anew.
class WzCanonSdkBackend : public WzCameraBackend
{
public:
    explicit WzCanonSdkBackend(std::shared_ptr<WzCanonSdk> sdk);
    void enumerate(WzCameraList &list) override;

private:
    std::shared_ptr<WzCanonSdk> m_sdk;
};

#pragma once

#include "capture/camera/base/wzcameracontrol.h"
#include "capture/camera/base/wzcameraproperty.h"
#include "capture/camera/sony/wzsonyliveviewparser.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QPointer>
#include <QUrl>

#include <array>

class QNetworkAccessManager;
class QNetworkReply;
class WzReadCap;
class WzCameraList;
class WzSonyCameraControl;

// A setting of a Sony network camera: text values as the camera writes them (the battery a
// number), filled from the camera's events; committing calls "set" and the setting's API name.
class WzSonyCameraProperty : public WzCameraProperty
{
    Q_OBJECT
public:
    WzSonyCameraProperty(WzSonyCameraControl *camera, const QString &apiName);

    QVariant value() override;
    // Sends the value unless it is the current one; the setting counts as updating from the
    // camera until the camera answered.
    bool commitValue(const QVariant &value) override;
    // Takes candidates and current value from an event (candidates in reverse order when asked).
    void updateFromEvent(const QJsonObject &event, const QString &candidatesKey, const QString &currentKey,
                         bool reverse = false);
    void setCurrentValue(const QVariant &value);

public slots:
    void changeIndex(int ind) override;

private:
    WzSonyCameraControl *m_sonyCamera;
    QString m_apiName;
    QVariant m_currentValue;
};

// A Sony camera on the local network, driven through its remote-control web interface: the
// device description, JSON-RPC calls to its camera service, one event loop of long-polling
// getEvent calls, captures fetched from the address the camera gives, and the live-view stream.
//
// Every address the camera gives must be plain http on the camera's own address (the one its
// discovery answer came from), and redirects are not followed; answers are capped in size, and a
// failed event request (also one whose answer is no JSON object) is repeated after a growing
// pause instead of at once. Every error names the camera. A camera that cannot be reached (nothing
// answers at its address, the connection breaks or times out) while it takes a picture, or for
// several event requests in a row, is lost: it stops asking and says so. One that answers a
// picture's request with an error tells that the picture failed.
class WzSonyCameraControl : public WzCameraControl
{
    Q_OBJECT
public:
    static constexpr int kRequestTimeoutMs = 10000;
    static constexpr int kEventTimeoutMs = 90000;
    static constexpr int kImageTimeoutMs = 120000;
    static constexpr int kFirstRetryMs = 1000;
    static constexpr int kLastRetryMs = 32000;
    static constexpr int kParametersDelayMs = 2000;
    // Event requests in a row that find no camera before it counts as lost.
    static constexpr int kLostAfterFailures = 3;

    // The camera described at location, whose discovery answer came from host; list is told when
    // its name is known.
    WzSonyCameraControl(const QUrl &location, const QHostAddress &host, WzCameraList *list);
    ~WzSonyCameraControl() override;

    // The time the camera has to answer a request (not an event poll or a picture's download).
    void setRequestTimeoutMs(int milliseconds) { m_requestTimeoutMs = milliseconds; }

    // Whether an address is plain http on the camera's own address.
    static bool isCameraAddress(const QUrl &url, const QHostAddress &host);

    QString typeName() const override;
    QString name() const override;
    QString serialNumber() const override;
    // Starts the start-up sequence and the event loop, once for the life of the camera.
    bool open() override;
    int trigger() override;
    bool hasLiveView() override;
    bool isLiveViewActive() override;
    void startLiveView() override;
    void stopLiveView() override;

    WzCameraProperty *battery() override;
    WzCameraProperty *aperture() override;
    WzCameraProperty *shutter() override;
    WzCameraProperty *iso() override;
    WzCameraProperty *programMode() override;
    WzCameraProperty *whiteBalance() override;
    WzCameraProperty *imageFormat() override;

    QUrl cameraServiceAddress() const { return m_cameraService; }
    QString cameraStatus() const { return m_cameraStatus; }
    QStringList availableApis() const { return m_availableApis; }
    QString postviewImageSize() const { return m_postviewImageSize; }
    // The current pause before the next event request after failures; 0 while requests succeed.
    int retryDelayMs() const { return m_retryDelayMs; }
    // How many calls the camera has sent to its camera service.
    int apiCalls() const { return m_apiCalls; }

    // A JSON-RPC call to the camera service, answered within timeoutMs (0: the request time-out);
    // the caller handles the reply's finished signal.
    QNetworkReply *callApi(const QString &method, const QJsonArray &params, const QString &version, int timeoutMs = 0);
    // Why a request failed; whether the camera could not be reached at all, rather than
    // answered with an error.
    struct Failure
    {
        QString reason;
        bool unreachable = false;
    };
    // The answer as a JSON object; errors (network, redirect, too large, not a JSON object)
    // reported and an empty document, with what failed in failure.
    QJsonDocument readJsonReply(QNetworkReply *reply, Failure *failure = nullptr);
    // Takes what a getEvent answer reports: the available methods, the settings with their
    // candidates, the status, the battery.
    void parseEvents(const QJsonDocument &document);

    // The texts the camera hands over, as the readers below take them: what the camera writes is
    // kept as written and shown as text wherever it goes.
    // The device description's elements.
    struct DescriptionText
    {
        const char *element;
        QString WzSonyCameraControl::*field;
    };
    static const std::array<DescriptionText, 2> kDescriptionTexts;
    // Events that name a setting's choices and its current value.
    struct SettingEvent
    {
        const char *type;
        const char *candidates;
        const char *current;
        WzSonyCameraProperty WzSonyCameraControl::*setting;
        bool reversed; // choices listed from the longest to the shortest time
    };
    static const std::array<SettingEvent, 5> kSettingEvents;
    // Events that report one text of the camera's state.
    struct StateEvent
    {
        const char *type;
        const char *member;
        QString WzSonyCameraControl::*field;
    };
    static const std::array<StateEvent, 2> kStateEvents;

public slots:
    void getCameraParameters();

private:
    // A reply within the cap of its kind; as a stream, one of which Qt holds no more than the cap
    // unread.
    QNetworkReply *get(const QUrl &url, const WzReadCap &cap, int timeoutMs, bool stream = false);
    // Reads the answer when it comes, for calls whose answer only matters for its errors.
    void readJsonReplyLater(QNetworkReply *reply);
    bool checkAddress(const QUrl &url);
    // Reads a finished reply; false with the error reported (and described in failure) when it
    // failed.
    bool readReply(QNetworkReply *reply, QByteArray *bytes, Failure *failure = nullptr);
    // An error of this camera for the log: its name first.
    QString named(const QString &error) const;
    // The picture of a trigger will not come: lost when the camera is out of reach.
    void pictureFailed(const Failure &failure);
    void descriptionRead(QNetworkReply *reply);
    void firstEventsRead(QNetworkReply *reply);
    void requestEvents();
    void takePicture();
    void liveViewDataArrived();
    void emitLiveViewFrames();

    QPointer<WzCameraList> m_list;
    QHostAddress m_host;
    QNetworkAccessManager *m_network;
    QUrl m_descriptionAddress;
    QString m_friendlyName;
    QString m_uniqueDeviceName;
    QUrl m_guideService;
    QUrl m_cameraService;
    QUrl m_contentService;
    QString m_cameraStatus;
    WzSonyCameraProperty m_shutterSpeed;
    WzSonyCameraProperty m_aperture;
    WzSonyCameraProperty m_iso;
    WzSonyCameraProperty m_exposureMode;
    WzSonyCameraProperty m_imageQuality;
    WzSonyCameraProperty m_whiteBalance;
    WzSonyCameraProperty m_battery;
    QStringList m_availableApis;
    QString m_postviewImageSize;
    WzSonyLiveViewParser m_liveView;
    QPointer<QNetworkReply> m_liveViewReply;
    bool m_liveViewRunning = false;
    bool m_started = false;
    int m_retryDelayMs = 0;
    int m_apiCalls = 0;
    // Event requests in a row that could not reach the camera.
    int m_unreachable = 0;
    int m_requestTimeoutMs = kRequestTimeoutMs;
};

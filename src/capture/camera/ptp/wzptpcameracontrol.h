#pragma once

#include "capture/camera/base/wzcameracontrol.h"
#include "capture/camera/ptp/wzptpcodes.h"
#include "capture/camera/ptp/wzptpdata.h"

#include <QList>
#include <QMap>

class WzPtpCameraControl;
class WzPtpCameraProperty;

// One PTP operation on its way to the device and back. executeCommand fills in the response and
// the data received, then calls done, where subclasses act on the answer.
class WzPtpCommand
{
public:
    WzPtpCommand(WzPtpCameraControl *camera, quint16 operationCode, const QList<quint32> &parameters = {},
                 qint64 dataInSize = 0);
    virtual ~WzPtpCommand();
    virtual void done();

    WzPtpCameraControl *camera;
    quint16 operationCode;
    quint16 responseCode = 0;
    // Expected size of the data the device sends; 0 when no data is read.
    qint64 dataInSize;
    QByteArray dataOut;
    QByteArray dataIn;
    QList<quint32> parameters;
    QList<quint32> responseParameters;
};

// A camera that speaks the Picture Transfer Protocol, with the Canon and Nikon extensions. All
// device traffic goes through transaction, which a transport subclass implements; every
// operation blocks until its transaction has finished.
class WzPtpCameraControl : public WzCameraControl
{
    Q_OBJECT
public:
    WzPtpCameraControl();
    ~WzPtpCameraControl() override;

    // Runs the command's transaction, stores the response and calls its done.
    virtual void executeCommand(WzPtpCommand *command);
    // One PTP transaction: a data phase to the device when dataOut is not empty, else from the
    // device when expectedSize is above 0. Returns the response code, 0 when there was none.
    virtual quint16 transaction(quint16 operationCode, const QList<quint32> &parameters, const QByteArray &dataOut,
                                QList<quint32> &responseParameters, QByteArray &dataIn, qint64 expectedSize);

    bool open() override;
    bool close() override;
    void readDeviceInfo() override;
    void setupProperties() override;
    QString typeName() const override;
    int trigger() override;
    void downloadImage(quint64 handle) override;
    QByteArray imageData(quint64 handle) override;
    QString imageFileName(quint64 handle) override;
    bool hasLiveView() override;
    bool isLiveViewActive() override;
    void startLiveView() override;
    void stopLiveView() override;
    bool requestLiveViewImage() override;
    void autoFocus() override;
    void moveFocus(bool far, int amount) override;
    bool isBusy() override;
    bool saveToRam() const override;
    bool setSaveToRam(bool on) override;

    WzCameraProperty *battery() override;
    WzCameraProperty *aperture() override;
    WzCameraProperty *shutter() override;
    WzCameraProperty *iso() override;
    WzCameraProperty *programMode() override;
    WzCameraProperty *whiteBalance() override;
    WzCameraProperty *focalLength() override;
    WzCameraProperty *exposureIndicator() override;
    WzCameraProperty *imageFormat() override;
    WzCameraProperty *compression() override;

    int vendor() const { return m_vendor; }
    bool isReadOnlyModel() const { return m_readOnlyModel; }
    const QList<quint16> &operations() const { return m_operations; }
    const QList<quint16> &events() const { return m_events; }
    const QList<quint16> &imageFormats() const { return m_imageFormats; }
    const QList<quint16> &captureFormats() const { return m_captureFormats; }
    WzPtpCameraProperty *property(quint16 code) const { return m_properties.value(code); }
    QList<quint16> propertyCodes() const { return m_properties.keys(); }

    // Names of codes for the protocol trace and messages; unknown codes in hexadecimal.
    static QString operationName(quint16 code);
    static QString eventName(quint16 code);
    static QString formatName(quint16 code);
    static QString propertyName(quint16 code);
    static QString responseName(quint16 code);
    // The response code as messages write it: lowercase hexadecimal without padding.
    static QString responseHex(quint16 code);
    // The texts of the set bits of a Nikon live-view prohibition value, highest bit first.
    static QString liveViewProhibitionText(quint32 reasons);

public slots:
    void pollEvents() override;

protected:
    // Events the transport received from the device since the last call (the interrupt pipe).
    virtual QList<WzPtpEvent> takeDeviceEvents();
    // A transaction without data out; the data received in dataIn.
    quint16 simpleTransaction(quint16 operationCode, const QList<quint32> &parameters = {},
                              QByteArray *dataIn = nullptr, qint64 expectedSize = 0);

private:
    friend class WzPtpCameraProperty;

    void readDeviceInformation(bool buildSettings);
    void deleteProperties();
    void handleEvent(const WzPtpEvent &event);
    bool hasProperty(quint16 code);
    quint16 setPropertyByte(quint16 code, quint8 value);
    std::optional<WzPtpObjectInfo> objectInfo(quint64 handle);
    void startNikonLiveView();
    quint32 nikonLiveViewProhibition();
    void reportLiveViewProhibition(quint32 reasons);
    quint16 canonSetEvfOutput(quint32 value);

    int m_vendor = WzPtp::VendorGeneric;
    bool m_liveViewActive = false;
    bool m_readOnlyModel = false;
    QList<quint16> m_operations;
    QList<quint16> m_imageFormats;
    QList<quint16> m_captureFormats;
    QMap<quint16, WzPtpCameraProperty *> m_properties;
    QList<quint16> m_events;
};

#pragma once

#include "capture/camera/base/wzcameracontrol.h"
#include "capture/camera/base/wzcameralist.h"
#include "capture/camera/base/wzcameraproperty.h"

#include <QCamera>
#include <QCameraDevice>
#include <QCameraFormat>
#include <QFuture>
#include <QImageCapture>
#include <QPointer>
#include <QVideoFrame>

#include <atomic>

class QMediaCaptureSession;
class QVideoSink;
class WzQtCameraControl;

// The video formats of a system camera as a setting: values are indices into its format list.
class WzQtCameraPropertyFormat : public WzCameraProperty
{
    Q_OBJECT
public:
    explicit WzQtCameraPropertyFormat(WzQtCameraControl *camera);

    QString valueText(const QVariant &value) override;
    bool commitValue(const QVariant &value) override;
    // "width × height, pixel format", the numbers in the user's locale.
    static QString formatText(const QSize &resolution, QVideoFrameFormat::PixelFormat pixelFormat);

public slots:
    void changeIndex(int ind) override;

private:
    WzQtCameraControl *m_qtCamera;
};

// The exposure modes the camera supports, as a setting of QCamera::ExposureMode values.
class WzQtCameraPropertyExposureMode : public WzCameraProperty
{
    Q_OBJECT
public:
    explicit WzQtCameraPropertyExposureMode(WzQtCameraControl *camera);

    QVariant value() override;
    QString valueText(const QVariant &value) override;
    bool commitValue(const QVariant &value) override;

public slots:
    void changeIndex(int ind) override;

private:
    WzQtCameraControl *m_qtCamera;
};

// A video input that Qt Multimedia offers (web cams, capture cards: V4L2 devices through the
// GStreamer or FFmpeg back-end): still images through Qt's image capture, live-view frames
// converted by their own pixel format on the global thread pool, one frame at a time.
class WzQtCameraControl : public WzCameraControl
{
    Q_OBJECT
public:
    explicit WzQtCameraControl(const QCameraDevice &device);
    ~WzQtCameraControl() override;

    QString name() const override;
    QString serialNumber() const override;
    QString typeName() const override;
    // Creates the camera and its capture session; a device that is not there is reported.
    bool open() override;
    bool close() override;
    int trigger() override;
    bool hasLiveView() override;
    bool isLiveViewActive() override;
    void startLiveView() override;
    void stopLiveView() override;
    WzCameraProperty *programMode() override;
    WzCameraProperty *imageFormat() override;

    QCamera *camera() const { return m_camera; }
    const QList<QCameraFormat> &formats() const { return m_formats; }
    bool isConverting() const { return m_converting; }

    // The frame as a picture, by its pixel format; a null image when it cannot be read.
    static QImage frameToImage(const QVideoFrame &frame);

public slots:
    void imageCaptured(int id, const QImage &preview);
    void errorOccurred(int id, QImageCapture::Error error, const QString &errorString);
    void imageAvailable(int id, const QVideoFrame &frame);
    void cameraErrorOccurred(QCamera::Error error, const QString &errorString);
    void videoFrameChanged(const QVideoFrame &frame);

private:
    int m_captureId = 0;
    QList<QCameraFormat> m_formats;
    WzQtCameraPropertyFormat *m_formatProperty = nullptr;
    WzQtCameraPropertyExposureMode *m_exposureModeProperty = nullptr;
    std::atomic<bool> m_converting{false};
    bool m_liveViewOn = false;
    QCameraDevice m_device;
    QPointer<QCamera> m_camera;
    QPointer<QMediaCaptureSession> m_session;
    QPointer<QImageCapture> m_imageCapture;
    QPointer<QVideoSink> m_sink;
    QFuture<void> m_conversion;
};

// One camera per video input Qt Multimedia lists; inputs that disappear stay listed.
class WzQtCameraBackend : public WzCameraBackend
{
public:
    void enumerate(WzCameraList &list) override;

private:
    QList<QCameraDevice> m_devices;
};

/*
 * Drives a Qt Multimedia video input as a camera, giving still pictures as JPEG and live-view
 * frames as WzImage objects. open() builds the camera, session, image capture and sink, connects
 * their signals to the slots here, and then rebuilds the two settings from the new camera and
 * format list. A still is started by trigger() and arrives later in imageAvailable(). Live frames
 * reach videoFrameChanged(), which converts them on the thread pool, one at a time, guarded by
 * m_converting. The destructor waits for that worker because it uses the control.
 */
#include "capture/camera/multimedia/wzqtcameracontrol.h"

#include "base/wzworkeroutcome.h"
#include "capture/camera/base/wzcameralog.h"
#include "image/formats/wzimageutilsencoding.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLocale>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QtConcurrent>
#include <QVideoSink>

namespace {

constexpr int kJpegQuality = 90;
constexpr int kExposureModeCount = 16;

// The position in this table is the QCamera::ExposureMode value, so the order must follow Qt's
// enum: mode 5 gives "Snow". The macro only marks the texts for translation; valueText()
// translates them, and its context has to match the one given here.
const char *const kExposureModeTexts[] = {
    QT_TRANSLATE_NOOP("WzQtCameraPropertyExposureMode", "Automatic"),
    QT_TRANSLATE_NOOP("WzQtCameraPropertyExposureMode", "Manual"),
    QT_TRANSLATE_NOOP("WzQtCameraPropertyExposureMode", "Portrait"),
    QT_TRANSLATE_NOOP("WzQtCameraPropertyExposureMode", "Night"),
    QT_TRANSLATE_NOOP("WzQtCameraPropertyExposureMode", "Spots"),
    QT_TRANSLATE_NOOP("WzQtCameraPropertyExposureMode", "Snow"),
    QT_TRANSLATE_NOOP("WzQtCameraPropertyExposureMode", "Beach"),
    QT_TRANSLATE_NOOP("WzQtCameraPropertyExposureMode", "Action"),
    QT_TRANSLATE_NOOP("WzQtCameraPropertyExposureMode", "Landscape"),
    QT_TRANSLATE_NOOP("WzQtCameraPropertyExposureMode", "Night"),
    QT_TRANSLATE_NOOP("WzQtCameraPropertyExposureMode", "Theatre"),
    QT_TRANSLATE_NOOP("WzQtCameraPropertyExposureMode", "Sunset"),
    QT_TRANSLATE_NOOP("WzQtCameraPropertyExposureMode", "Steady"),
    QT_TRANSLATE_NOOP("WzQtCameraPropertyExposureMode", "Fireworks"),
    QT_TRANSLATE_NOOP("WzQtCameraPropertyExposureMode", "Party"),
    QT_TRANSLATE_NOOP("WzQtCameraPropertyExposureMode", "Candlelight"),
    QT_TRANSLATE_NOOP("WzQtCameraPropertyExposureMode", "Barcode"),
};

void logFormat(WzCameraControl *camera, const QCameraFormat &format)
{
    emit camera->debugLog(QStringLiteral("%1 %2x%3 %4-%5 fps")
                              .arg(QVideoFrameFormat::pixelFormatToString(format.pixelFormat()))
                              .arg(format.resolution().width())
                              .arg(format.resolution().height())
                              .arg(format.minFrameRate())
                              .arg(format.maxFrameRate()));
}

} // namespace

// Reads the format list once, so the control must have filled formats() before making this object.
// Each value equals its position in that list.
WzQtCameraPropertyFormat::WzQtCameraPropertyFormat(WzQtCameraControl *camera)
    : WzCameraProperty(camera)
    , m_qtCamera(camera)
{
    m_readOnly = false;
    for (int i = 0; i < camera->formats().size(); ++i) {
        logFormat(camera, camera->formats().at(i));
        m_values.append(i);
    }
}

QString WzQtCameraPropertyFormat::formatText(const QSize &resolution, QVideoFrameFormat::PixelFormat pixelFormat)
{
    // The L in %L1 formats the number by the default locale: 1920 by 1080 in NV12 reads "1,920 ×
    // 1,080, NV12" in US English.
    return QStringLiteral("%L1 × %L2, %3")
        .arg(resolution.width())
        .arg(resolution.height())
        .arg(QVideoFrameFormat::pixelFormatToString(pixelFormat));
}

QString WzQtCameraPropertyFormat::valueText(const QVariant &value)
{
    bool ok = false;
    const int index = value.toInt(&ok);
    // The index is checked against the control's current list, not m_values: open() refills that
    // list while settings made earlier may still be held by widgets.
    if (!ok || index < 0 || index >= m_qtCamera->formats().size())
        return QStringLiteral("-");
    const QCameraFormat &format = m_qtCamera->formats().at(index);
    return formatText(format.resolution(), format.pixelFormat());
}

bool WzQtCameraPropertyFormat::commitValue(const QVariant &value)
{
    const int index = value.toInt();
    if (!m_qtCamera->camera() || index < 0 || index >= m_qtCamera->formats().size())
        return false;
    m_qtCamera->camera()->setCameraFormat(m_qtCamera->formats().at(index));
    return true;
}

void WzQtCameraPropertyFormat::changeIndex(int ind)
{
    if (ind >= 0 && ind < m_values.size() && m_qtCamera->camera())
        m_qtCamera->camera()->setCameraFormat(m_qtCamera->formats().at(ind));
}

WzQtCameraPropertyExposureMode::WzQtCameraPropertyExposureMode(WzQtCameraControl *camera)
    : WzCameraProperty(camera)
    , m_qtCamera(camera)
{
    m_readOnly = false;
    // Without a camera there is nothing to ask, and the setting stays without values.
    if (!camera->camera())
        return;
    for (int mode = 0; mode < kExposureModeCount; ++mode) {
        if (camera->camera()->isExposureModeSupported(QCamera::ExposureMode(mode)))
            m_values.append(mode);
    }
}

QVariant WzQtCameraPropertyExposureMode::value()
{
    // With no camera the answer is 0, the "Automatic" entry.
    return m_qtCamera->camera() ? int(m_qtCamera->camera()->exposureMode()) : 0;
}

QString WzQtCameraPropertyExposureMode::valueText(const QVariant &value)
{
    const int mode = value.toInt();
    // A mode beyond the table is shown as its number: with 17 texts, mode 17 gives "17".
    if (mode < 0 || mode >= int(std::size(kExposureModeTexts)))
        return QString::number(mode);
    return QCoreApplication::translate("WzQtCameraPropertyExposureMode", kExposureModeTexts[mode]);
}

bool WzQtCameraPropertyExposureMode::commitValue(const QVariant &)
{
    return true;
}

void WzQtCameraPropertyExposureMode::changeIndex(int ind)
{
    // The position is not the mode, as unsupported modes are left out of m_values. If the camera
    // supports modes 0, 1 and 5, position 2 selects mode 5.
    if (ind >= 0 && ind < m_values.size() && m_qtCamera->camera())
        m_qtCamera->camera()->setExposureMode(QCamera::ExposureMode(m_values.at(ind).toInt()));
}

WzQtCameraControl::WzQtCameraControl(const QCameraDevice &device)
    : m_device(device)
{
}

WzQtCameraControl::~WzQtCameraControl()
{
    // A conversion still running refers to this camera.
    m_conversion.waitForFinished();
    // The camera was made without a parent, so it is deleted here. The session, image capture and
    // sink are children of this object and go with it.
    delete m_camera;
}

QString WzQtCameraControl::name() const
{
    return m_device.description();
}

QString WzQtCameraControl::serialNumber() const
{
    return QString::fromUtf8(m_device.id());
}

QString WzQtCameraControl::typeName() const
{
    return tr("System");
}

bool WzQtCameraControl::open()
{
    // Cleared before the device is checked, so the settings made after a failed check find an
    // empty format list.
    m_formats.clear();
    if (m_device.isNull() || !QMediaDevices::videoInputs().contains(m_device)) {
        emit errorLog(tr("Camera: the video input \"%1\" is not available.").arg(m_device.description()));
    } else {
        // Retires the objects of an earlier open(); the members are then pointed at new ones,
        // while the old ones wait for their deferred deletion.
        close();
        m_camera = new QCamera(m_device);
        m_camera->setFlashMode(QCamera::FlashOff);
        m_formats = m_device.videoFormats();
        const QCameraFormat *preferred = nullptr;
        // The last match wins: for YUYV, JPEG, NV12, YUYV the third is taken. The pointer refers
        // into m_formats, which must not change until the format is set. With no match the camera
        // keeps Qt's own choice.
        for (const QCameraFormat &format : std::as_const(m_formats)) {
            logFormat(this, format);
            // Compressed or half-chroma frames keep the bus free for larger pictures.
            if (format.pixelFormat() == QVideoFrameFormat::Format_Jpeg
                || format.pixelFormat() == QVideoFrameFormat::Format_NV12)
                preferred = &format;
        }
        if (preferred)
            m_camera->setCameraFormat(*preferred);
        m_session = new QMediaCaptureSession(this);
        m_imageCapture = new QImageCapture(this);
        m_sink = new QVideoSink(this);
        m_session->setCamera(m_camera);
        m_session->setImageCapture(m_imageCapture);
        m_session->setVideoSink(m_sink);
        // All connections are made before start(), so that an error or frame from starting up is
        // not missed.
        connect(m_imageCapture, &QImageCapture::imageCaptured, this, &WzQtCameraControl::imageCaptured);
        connect(m_imageCapture, &QImageCapture::errorOccurred, this, &WzQtCameraControl::errorOccurred);
        connect(m_imageCapture, &QImageCapture::imageAvailable, this, &WzQtCameraControl::imageAvailable);
        connect(m_sink, &QVideoSink::videoFrameChanged, this, &WzQtCameraControl::videoFrameChanged);
        connect(m_camera, &QCamera::errorOccurred, this, &WzQtCameraControl::cameraErrorOccurred);
        m_camera->start();
    }
    // Earlier settings stay alive with the camera: widgets may still hold them.
    m_formatProperty = new WzQtCameraPropertyFormat(this);
    m_formatProperty->setParent(this);
    m_exposureModeProperty = new WzQtCameraPropertyExposureMode(this);
    m_exposureModeProperty->setParent(this);
    return m_camera != nullptr;
}

// Deletion is deferred to the event loop, so this can be called while one of these objects is
// still emitting a signal. Until then the QPointers, and with them camera(), stay non-null;
// afterwards they become null by themselves.
bool WzQtCameraControl::close()
{
    if (!m_camera)
        return false;
    m_camera->stop();
    m_camera->deleteLater();
    for (QObject *part :
         {static_cast<QObject *>(m_session), static_cast<QObject *>(m_imageCapture), static_cast<QObject *>(m_sink)}) {
        if (part)
            part->deleteLater();
    }
    return false;
}

int WzQtCameraControl::trigger()
{
    // Qt takes one capture at a time, and a request made before it is ready yields no picture.
    // Zero means only that the capture was started; the picture follows in imageAvailable().
    if (!m_imageCapture || !m_imageCapture->isReadyForCapture())
        return 2;
    m_captureId = m_imageCapture->capture();
    return 0;
}

bool WzQtCameraControl::hasLiveView()
{
    return true;
}

bool WzQtCameraControl::isLiveViewActive()
{
    return m_liveViewOn;
}

// Only lets frames through: the camera already streams from open() on, and videoFrameChanged()
// drops its frames while this flag is off.
void WzQtCameraControl::startLiveView()
{
    m_liveViewOn = true;
}

void WzQtCameraControl::stopLiveView()
{
    m_liveViewOn = false;
}

WzCameraProperty *WzQtCameraControl::programMode()
{
    return m_exposureModeProperty;
}

WzCameraProperty *WzQtCameraControl::imageFormat()
{
    return m_formatProperty;
}

QImage WzQtCameraControl::frameToImage(const QVideoFrame &frame)
{
    // Qt converts every pixel format it defines (RGB orders, the YUV layouts, JPEG) by the
    // format the frame says it has.
    return frame.toImage();
}

// The preview is ignored, since the full frame of the same capture comes through imageAvailable().
void WzQtCameraControl::imageCaptured(int, const QImage &) {}

void WzQtCameraControl::errorOccurred(int id, QImageCapture::Error error, const QString &errorString)
{
    emit debugLog(QStringLiteral("Capture Error: %1 %2 %3").arg(id).arg(int(error)).arg(errorString));
    emit errorLog(tr("Capture: %1").arg(errorString));
}

void WzQtCameraControl::imageAvailable(int, const QVideoFrame &frame)
{
    // Conversion and encoding run in the calling thread, unlike the live view, so a large picture
    // holds it up for that time.
    emit newImage(qImageToJpeg(frameToImage(frame), kJpegQuality), QString());
}

void WzQtCameraControl::cameraErrorOccurred(QCamera::Error error, const QString &errorString)
{
    emit debugLog(QStringLiteral("Camera Error: %1 %2").arg(int(error)).arg(errorString));
    emit errorLog(tr("Camera: %1").arg(errorString));
}

void WzQtCameraControl::videoFrameChanged(const QVideoFrame &frame)
{
    // Frames that arrive during a conversion are dropped, not queued, so a slow conversion lowers
    // the frame rate instead of letting frames pile up in memory.
    if (!m_liveViewOn || m_converting)
        return;
    m_converting = true;
    // The frame is captured by value: QVideoFrame shares its data, so the copy is cheap and keeps
    // the picture data alive for the worker. The future is kept for the destructor to wait on.
    m_conversion = QtConcurrent::run([this, frame] {
        // A frame that cannot be converted (no memory for it) is dropped; the next one comes.
        WzWorker::runCaught([&] {
            const QImage picture = frameToImage(frame);
            if (!picture.isNull()) {
                WzImageSPtr image(new WzImage);
                image->setQImage(picture, 1);
                // The image lives on in the GUI thread, where its receivers are.
                image->moveToThread(QCoreApplication::instance()->thread());
                emit newLiveViewWzImage(image);
            }
        });
        // Stands after the conversion block, not inside its null check, so an unreadable frame
        // also clears the flag and the next frame is accepted.
        m_converting = false;
    });
}

void WzQtCameraBackend::enumerate(WzCameraList &list)
{
    const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
    for (const QCameraDevice &device : inputs) {
        // Lets enumerate() be called again: with inputs A and B known and C plugged in, only C
        // gets a new control.
        if (m_devices.contains(device))
            continue;
        m_devices.append(device);
        auto *camera = new WzQtCameraControl(device);
        list.addCamera(camera);
        QStringList resolutions;
        for (const QSize &size : device.photoResolutions())
            resolutions.append(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
        qCDebug(lcCamera) << device.description() << device.id() << device.isDefault() << resolutions;
    }
}

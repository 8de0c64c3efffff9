/*
 * A timer drives poll, which runs the back-end's pollEvents, and image handles given to newObject
 * are either downloaded at once or queued until downloadQueuedImage takes them. A download fetches
 * the bytes with imageData, names them with imageFileName and ends in newImage. poll, retire and
 * setLost share the poll depth and the retired and lost flags, which decide when the loss is
 * announced and when the object deletes itself. Many of the remaining methods are defaults for a
 * device without that ability: null settings, false answers, empty actions.
 */
#include "capture/camera/base/wzcameracontrol.h"

#include "capture/camera/base/wzcameralog.h"

#include <QDebug>
#include <QTimer>

#include <utility>

namespace {
constexpr int kPollIntervalMs = 100;
}

WzCameraControl::WzCameraControl()
{
    // The timer is a child of this object and ends with it. Its first timeout comes from the event
    // loop and not from within this constructor.
    auto *timer = new QTimer(this);
    timer->setInterval(kPollIntervalMs);
    connect(timer, &QTimer::timeout, this, &WzCameraControl::poll);
    timer->start();
}

void WzCameraControl::poll()
{
    if (m_retired)
        return;
    // Polls can nest when pollEvents runs an event loop in which the timer fires again, hence a
    // counter and not a flag. At depth 2 the inner poll returns to 1 and leaves the deletion to
    // the outer one, which reaches 0.
    ++m_pollDepth;
    pollEvents();
    --m_pollDepth;
    if (m_retired && m_pollDepth == 0)
        deleteLater();
}

void WzCameraControl::retire()
{
    // The flag is set before setLost emits, so a slot that calls retire again returns here.
    if (std::exchange(m_retired, true))
        return;
    setLost(tr("the device has gone"));
    if (m_pollDepth == 0)
        deleteLater();
}

void WzCameraControl::setLost(const QString &reason)
{
    if (std::exchange(m_lost, true))
        return;
    emit lost(reason);
}

WzCameraControl::~WzCameraControl() = default;

void WzCameraControl::newObject(quint64 handle)
{
    if (handle == 0)
        return;
    if (m_downloadMode)
        m_downloadQueue.append(handle);
    else
        downloadImage(handle);
}

void WzCameraControl::downloadImage(quint64 handle)
{
    emit newImageNotify();
    const QByteArray bytes = imageData(handle);
    if (bytes.isEmpty())
        return;
    const QString fileName = imageFileName(handle);
    qCDebug(lcCamera) << "Image FN " << fileName;
    emit newImage(bytes, fileName);
}

int WzCameraControl::trigger()
{
    return 1;
}

QByteArray WzCameraControl::imageData(quint64)
{
    return {};
}

QString WzCameraControl::imageFileName(quint64)
{
    return QStringLiteral("unknown.jpg");
}

QString WzCameraControl::name() const
{
    return m_name;
}

QString WzCameraControl::manufacturer() const
{
    return m_manufacturer;
}

QString WzCameraControl::serialNumber() const
{
    return m_serialNumber;
}

QString WzCameraControl::deviceVersion() const
{
    return m_deviceVersion;
}

QString WzCameraControl::typeName() const
{
    return tr("Generic");
}

bool WzCameraControl::open()
{
    return false;
}

bool WzCameraControl::close()
{
    return false;
}

bool WzCameraControl::isLiveViewActive()
{
    return false;
}

bool WzCameraControl::hasLiveView()
{
    return false;
}

void WzCameraControl::startLiveView() {}

void WzCameraControl::stopLiveView() {}

bool WzCameraControl::requestLiveViewImage()
{
    return false;
}

void WzCameraControl::readDeviceInfo() {}

void WzCameraControl::setupProperties() {}

void WzCameraControl::autoFocus() {}

void WzCameraControl::keepAlive() {}

bool WzCameraControl::downloadMode() const
{
    return m_downloadMode;
}

void WzCameraControl::setDownloadMode(bool on)
{
    // Switching the mode off leaves handles already queued in place; they still need
    // downloadQueuedImage or clearQueue.
    m_downloadMode = on;
}

void WzCameraControl::moveFocus(bool, int) {}

bool WzCameraControl::isBusy()
{
    return false;
}

bool WzCameraControl::saveToRam() const
{
    return m_saveToRam;
}

bool WzCameraControl::setSaveToRam(bool on)
{
    m_saveToRam = on;
    return true;
}

WzCameraProperty *WzCameraControl::battery()
{
    return nullptr;
}

WzCameraProperty *WzCameraControl::aperture()
{
    return nullptr;
}

WzCameraProperty *WzCameraControl::shutter()
{
    return nullptr;
}

WzCameraProperty *WzCameraControl::iso()
{
    return nullptr;
}

WzCameraProperty *WzCameraControl::programMode()
{
    return nullptr;
}

WzCameraProperty *WzCameraControl::whiteBalance()
{
    return nullptr;
}

WzCameraProperty *WzCameraControl::focalLength()
{
    return nullptr;
}

WzCameraProperty *WzCameraControl::exposureIndicator()
{
    return nullptr;
}

WzCameraProperty *WzCameraControl::imageFormat()
{
    return nullptr;
}

WzCameraProperty *WzCameraControl::compression()
{
    return nullptr;
}

void WzCameraControl::pollEvents() {}

bool WzCameraControl::downloadQueuedImage()
{
    if (m_downloadQueue.isEmpty())
        return false;
    // Handles leave in the order they came, each before its download starts, so one whose download
    // fails is not tried again from here.
    downloadImage(m_downloadQueue.takeFirst());
    return true;
}

bool WzCameraControl::clearQueue()
{
    m_downloadQueue.clear();
    return true;
}

void WzCameraControl::reportError(const QString &msg)
{
    emit errorLog(msg);
}

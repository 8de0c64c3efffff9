#pragma once

#include "image/wzimage.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class WzCameraProperty;

// One camera device found by a back-end's enumeration, connected or not. Everything the rest of
// the program does with a camera goes through this interface: the capture dock connects it with
// open and disconnects it with close, the shooting sequence triggers it and receives its images,
// and the control dock shows its settings through the getters.
//
// The base class polls every 100 ms from construction on (pollEvents); back-ends whose polling
// needs an open device check their own state. Image handles are whatever the back-end uses to
// name an image on the camera; 0 never names one.
class WzCameraControl : public QObject
{
    Q_OBJECT
public:
    WzCameraControl();
    ~WzCameraControl() override;

    // Shared by all settings of this camera: set while a value list is loaded into a widget or a
    // change is sent to the camera, so that index changes of widgets are not sent back.
    bool updating = false;
    // Set by an enumeration for every device seen in its current pass.
    bool present = false;

    // A new image on the camera: queued in download mode, otherwise downloaded at once.
    void newObject(quint64 handle);
    virtual void downloadImage(quint64 handle);
    // 0 when the camera accepted the command; the base has no trigger and answers 1.
    virtual int trigger();
    virtual QByteArray imageData(quint64 handle);
    virtual QString imageFileName(quint64 handle);

    virtual QString name() const;
    virtual QString manufacturer() const;
    virtual QString serialNumber() const;
    virtual QString deviceVersion() const;
    // The kind of back-end, shown to the user.
    virtual QString typeName() const;

    // Connects the device; true when it is connected.
    virtual bool open();
    virtual bool close();
    virtual bool isLiveViewActive();
    virtual bool hasLiveView();
    virtual void startLiveView();
    virtual void stopLiveView();
    // Asks for one frame, delivered later by newLiveViewImageRaw or newLiveViewWzImage.
    virtual bool requestLiveViewImage();
    virtual void readDeviceInfo();
    virtual void setupProperties();
    virtual void autoFocus();
    virtual void keepAlive();
    virtual bool downloadMode() const;
    virtual void setDownloadMode(bool on);
    // Moves the lens during live view: towards infinity when far, else towards the closest distance.
    virtual void moveFocus(bool far, int amount);
    virtual bool isBusy();
    virtual bool saveToRam() const;
    virtual bool setSaveToRam(bool on);

    // Settings of the camera, owned by it; null when the device has none. They stay valid until
    // the camera closes or rebuilds its settings.
    virtual WzCameraProperty *battery();
    virtual WzCameraProperty *aperture();
    virtual WzCameraProperty *shutter();
    virtual WzCameraProperty *iso();
    virtual WzCameraProperty *programMode();
    virtual WzCameraProperty *whiteBalance();
    virtual WzCameraProperty *focalLength();
    virtual WzCameraProperty *exposureIndicator();
    virtual WzCameraProperty *imageFormat();
    virtual WzCameraProperty *compression();

    QList<quint64> queuedImages() const { return m_downloadQueue; }

    // For a device that has gone: the camera says it is lost (unless it said so already) and
    // deletes itself from the event loop once no poll of it runs, as the poll may be waiting
    // beneath a nested event loop (a new image being filed).
    void retire();
    bool isRetired() const { return m_retired; }
    // The device went away or stopped answering; it takes no more commands.
    bool isLost() const { return m_lost; }
    // Says that the device went away or stopped answering, for reason, unless it was said before.
    void setLost(const QString &reason);

signals:
    void debugLog(const QString &str);
    void errorLog(const QString &str);
    void messageLog(const QString &str);
    // A download has begun; the bytes follow with newImage unless they come back empty.
    void newImageNotify();
    void newImage(const QByteArray &ba, const QString &filename);
    void newLiveViewImageRaw(const QByteArray &ba);
    void newLiveViewWzImage(WzImageSPtr img);
    // The device went away or stopped answering, for reason; said once. Whoever holds the camera
    // lets go of it, and a run that uses it ends.
    void lost(const QString &reason);
    // A trigger that the camera took brings no picture, for reason: a run waiting for it ends.
    void captureFailed(const QString &reason);

public slots:
    virtual void pollEvents();
    virtual bool downloadQueuedImage();
    virtual bool clearQueue();
    virtual void reportError(const QString &msg);

private:
    void poll();

    int m_pollDepth = 0;
    bool m_retired = false;
    bool m_lost = false;

protected:
    bool m_downloadMode = false;
    bool m_saveToRam = false;
    QList<quint64> m_downloadQueue;
    QString m_name;
    QString m_manufacturer;
    QString m_serialNumber;
    QString m_deviceVersion;
};

// Sets a flag for the life of the guard and puts back the value it had before, so that nested
// guards and early returns never leave a feedback flag cleared under someone who set it.
class WzFlagGuard
{
public:
    explicit WzFlagGuard(bool &flag)
        : m_flag(flag)
        , m_previous(flag)
    {
        m_flag = true;
    }
    ~WzFlagGuard() { m_flag = m_previous; }
    WzFlagGuard(const WzFlagGuard &) = delete;
    WzFlagGuard &operator=(const WzFlagGuard &) = delete;

private:
    bool &m_flag;
    bool m_previous;
};

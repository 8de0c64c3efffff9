#pragma once

#include <QList>
#include <QObject>

#include <array>
#include <memory>

class WzCameraControl;
class WzCameraList;

// One kind of camera that the list enumerates: finds its devices and brings the list in line
// with them through addCamera, removeCamera and hideCamera.
class WzCameraBackend
{
public:
    virtual ~WzCameraBackend();
    virtual void enumerate(WzCameraList &list) = 0;
};

// The program-wide list of cameras. refresh runs every back-end's enumeration in a fixed order
// (PTP devices, the camera maker's SDK, system cameras, network cameras) and hides the SDK's
// cameras' twins that the PTP back-end also found. The capture dock offers shownCameras, indexed
// by position; allCameras also holds hidden ones, so that a known device is not offered again.
// The list deletes no camera: back-ends that drop a vanished device delete it themselves.
class WzCameraList : public QObject
{
    Q_OBJECT
public:
    // The back-ends in the order refresh runs them.
    enum Backend { PtpBackend, CanonSdkBackend, SystemBackend, NetworkBackend, BackendCount };

    WzCameraList();
    ~WzCameraList() override;

    // Installs (or with null removes) the back-end of one slot.
    void setBackend(Backend slot, std::unique_ptr<WzCameraBackend> backend);
    WzCameraBackend *backend(Backend slot) const;

    // Appends to all cameras, and to the shown ones unless it is not to be offered yet (a camera
    // whose name is not known yet); emits listUpdated.
    void addCamera(WzCameraControl *camera, bool shown = true);
    // Removes every occurrence from both lists; emits listUpdated.
    void removeCamera(WzCameraControl *camera);
    // Removes every occurrence from the shown cameras only; emits listUpdated.
    void hideCamera(WzCameraControl *camera);
    // Offers a hidden camera again (one that came back); emits listUpdated.
    void showCamera(WzCameraControl *camera);

    const QList<WzCameraControl *> &allCameras() const { return m_allCameras; }
    const QList<WzCameraControl *> &shownCameras() const { return m_shownCameras; }

signals:
    // Emitted once for every single addition, removal or hiding.
    void listUpdated();

public slots:
    void refresh();
    void emitListUpdated();

private:
    void hideSdkTwins();

    QList<WzCameraControl *> m_allCameras;
    QList<WzCameraControl *> m_shownCameras;
    std::array<std::unique_ptr<WzCameraBackend>, BackendCount> m_backends;
};

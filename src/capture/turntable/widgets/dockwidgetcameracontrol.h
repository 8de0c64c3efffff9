#pragma once

#include "capture/camera/base/wzcameracontrol.h"
#include "docks/wzobjectdockwidget.h"

#include <QPointer>

class WzCameraPropertyWidget;
class WzCameraPropertyWidgetBattery;
class WzCameraPropertyWidgetExposureIndicator;
class WzCameraPropertyWidgetFocalLength;
class WzCameraPropertyWidgetProgramMode;
class WzCameraPropertyWidgetQuickCombobox;
class WzCameraPropertyWidgetWB;

// The "Camera Control" dock of one connected camera: its exposure settings to choose, and its
// battery, focal length and light meter to read. The camera is not owned; the setting widgets
// hold it and its settings weakly, so a camera that goes leaves them without a value.
class DockWidgetCameraControl : public WzObjectDockWidget
{
    Q_OBJECT

public:
    DockWidgetCameraControl(const WzObjectProjectControllerSPtr &controller, WzCameraControl *camera,
                            QWidget *parent = nullptr);
    ~DockWidgetCameraControl() override;

    WzCameraControl *camera() const { return m_camera; }
    WzCameraPropertyWidgetBattery *batteryWidget() const { return m_battery; }
    WzCameraPropertyWidgetFocalLength *focalLengthWidget() const { return m_focalLength; }
    WzCameraPropertyWidgetExposureIndicator *exposureIndicatorWidget() const { return m_exposureIndicator; }
    WzCameraPropertyWidgetQuickCombobox *apertureWidget() const { return m_aperture; }
    WzCameraPropertyWidgetQuickCombobox *shutterWidget() const { return m_shutter; }
    WzCameraPropertyWidgetQuickCombobox *isoWidget() const { return m_iso; }
    WzCameraPropertyWidgetProgramMode *programWidget() const { return m_program; }
    WzCameraPropertyWidgetWB *whiteBalanceWidget() const { return m_whiteBalance; }
    WzCameraPropertyWidget *imageFormatWidget() const { return m_imageFormat; }
    WzCameraPropertyWidget *compressionWidget() const { return m_compression; }

private:
    QWidget *createSettingsBox();
    QWidget *createInformationBox();
    void attachCamera();

    QPointer<WzCameraControl> m_camera;
    WzCameraPropertyWidgetBattery *m_battery;
    WzCameraPropertyWidgetFocalLength *m_focalLength;
    WzCameraPropertyWidgetExposureIndicator *m_exposureIndicator;
    WzCameraPropertyWidgetQuickCombobox *m_aperture;
    WzCameraPropertyWidgetQuickCombobox *m_shutter;
    WzCameraPropertyWidgetQuickCombobox *m_iso;
    WzCameraPropertyWidgetProgramMode *m_program;
    WzCameraPropertyWidgetWB *m_whiteBalance;
    WzCameraPropertyWidget *m_imageFormat;
    WzCameraPropertyWidget *m_compression;
};

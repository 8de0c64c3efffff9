#pragma once

#include "capture/turntable/wzturntablecontrol.h"
#include "docks/wzobjectdockwidget.h"

#include <QPointer>

class QGroupBox;
class WzScriptPanelSite;

// The "Turntable Control" dock: the two panels that the loaded turntable script builds, "Table
// Setup" and "Table Control". It must exist before the host loads its script, so that the
// script's widgets have a place.
class DockWidgetTurntableControl : public WzObjectDockWidget
{
    Q_OBJECT

public:
    DockWidgetTurntableControl(const WzObjectProjectControllerSPtr &controller, WzTurntableControl *control,
                               QWidget *parent = nullptr);
    ~DockWidgetTurntableControl() override;

    WzTurntableControl *control() const { return m_control; }
    QGroupBox *setupBox() const { return m_setupBox; }
    QGroupBox *controlBox() const { return m_controlBox; }

private:
    QPointer<WzTurntableControl> m_control;
    WzScriptPanelSite *m_site = nullptr;
    QGroupBox *m_setupBox = nullptr;
    QGroupBox *m_controlBox = nullptr;
};

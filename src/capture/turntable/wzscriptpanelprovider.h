#pragma once

#include <QObject>

class WzTurntableControl;

// The user interface in which a turntable script's two panels appear ("Table Setup" and
// "Table Control"): it makes the panel objects behind the script's globals "setup" and
// "control", shows their widgets once the script has run, and takes them down when the script
// is unloaded. The host owns the panels it is given.
class WzScriptPanelProvider : public QObject
{
    Q_OBJECT

public:
    enum Panel { SetupPanel, ControlPanel };

    using QObject::QObject;

    virtual QObject *createPanel(WzTurntableControl *host, Panel which) = 0;
    virtual void showPanel(QObject *panel, Panel which) = 0;
    // Removes the shown widgets of both panels; the panels themselves stay with the host.
    virtual void clearPanels() = 0;
};

#pragma once

#include "capture/turntable/wzscriptpanelprovider.h"

#include <QPointer>

class QGridLayout;
class QWidget;

// Script panels shown in two grids, one for the setup panel and one for the control panel,
// each inside its parent widget (the turntable control dock's group boxes). Without grids the
// panels still collect widgets; nothing is shown.
class WzScriptPanelSite : public WzScriptPanelProvider
{
    Q_OBJECT

public:
    explicit WzScriptPanelSite(QObject *parent = nullptr);

    void setSetupArea(QWidget *widget, QGridLayout *layout);
    void setControlArea(QWidget *widget, QGridLayout *layout);

    QObject *createPanel(WzTurntableControl *host, Panel which) override;
    void showPanel(QObject *panel, Panel which) override;
    void clearPanels() override;

signals:
    // A panel's widgets were laid out into their grid.
    void panelShown();

private:
    QPointer<QWidget> m_setupWidget;
    QPointer<QGridLayout> m_setupLayout;
    QPointer<QWidget> m_controlWidget;
    QPointer<QGridLayout> m_controlLayout;
};

/*
 * Remembers a parent widget and a grid for each of the two panels, and makes and lays out script
 * panels there. Set the areas before createPanel is called, because a panel takes its parent
 * widget at construction; the grid is read only in showPanel.
 */
#include "capture/turntable/widgets/wzscriptpanelsite.h"

#include "capture/turntable/widgets/wzscriptui.h"
#include "image/widgets/wzlayoututils.h"

#include <QGridLayout>
#include <QWidget>

WzScriptPanelSite::WzScriptPanelSite(QObject *parent)
    : WzScriptPanelProvider(parent)
{
}

void WzScriptPanelSite::setSetupArea(QWidget *widget, QGridLayout *layout)
{
    m_setupWidget = widget;
    m_setupLayout = layout;
}

void WzScriptPanelSite::setControlArea(QWidget *widget, QGridLayout *layout)
{
    m_controlWidget = widget;
    m_controlLayout = layout;
}

QObject *WzScriptPanelSite::createPanel(WzTurntableControl *host, Panel which)
{
    return new WzScriptUI(host, which == SetupPanel ? m_setupWidget.data() : m_controlWidget.data());
}

void WzScriptPanelSite::showPanel(QObject *panel, Panel which)
{
    // An object that is not a WzScriptUI, or null, is ignored and no signal is sent.
    if (auto *ui = qobject_cast<WzScriptUI *>(panel)) {
        ui->addToLayout(which == SetupPanel ? m_setupLayout.data() : m_controlLayout.data());
        emit panelShown();
    }
}

void WzScriptPanelSite::clearPanels()
{
    clearLayout(m_setupLayout, true);
    clearLayout(m_controlLayout, true);
}

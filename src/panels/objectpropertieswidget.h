#pragma once

#include "panels/propertiespanel.h"
#include "panels/wzobjectwidget.h"

#include <QIcon>
#include <QMap>

class QTabWidget;
class QVBoxLayout;

// The general panels (project, user data, viewing parameters) as pages of a tab widget
// whose tabs show only an icon; reports which panel the user has chosen.
class ObjectPropertiesWidget : public WzObjectWidget
{
    Q_OBJECT
public:
    ObjectPropertiesWidget(const WzObjectProjectControllerSPtr &controller, QWidget *parent = nullptr);

    void addPanelTab(QWidget *panel, const QIcon &icon, const QString &toolTip, PropertiesPanel pp);
    void setCurrentPanel(PropertiesPanel pp);
    PropertiesPanel currentPanel() const { return m_currentPanel; }
    QTabWidget *tabWidget() const { return tabs; }

signals:
    void signalActivePanelChanged(PropertiesPanel p, bool updateValues);

public slots:
    void activePanelChanged(int index);

private:
    QVBoxLayout *layout;
    QTabWidget *tabs;
    QMap<PropertiesPanel, int> panelTabs;
    PropertiesPanel m_currentPanel = PanelNone;
};

/*
 * Holds panels as pages of a tab widget and translates between tab index and panel id. addPanelTab
 * records the index, activePanelChanged looks it up in reverse when the tab changes, and
 * setCurrentPanel goes the other way.
 */
#include "panels/objectpropertieswidget.h"

#include <QTabWidget>
#include <QVBoxLayout>

ObjectPropertiesWidget::ObjectPropertiesWidget(const WzObjectProjectControllerSPtr &controller, QWidget *parent)
    : WzObjectWidget(controller, parent)
    , layout(new QVBoxLayout(this))
    , tabs(new QTabWidget(this))
{
    layout->setContentsMargins(0, 0, 0, 0);
    tabs->setIconSize(QSize(30, 30));
    layout->addWidget(tabs);
    connect(tabs, &QTabWidget::currentChanged, this, &ObjectPropertiesWidget::activePanelChanged);
}

void ObjectPropertiesWidget::addPanelTab(QWidget *panel, const QIcon &icon, const QString &toolTip, PropertiesPanel pp)
{
    const int index = tabs->addTab(panel, icon, QString());
    tabs->setTabToolTip(index, toolTip);
    // The index stays right only while no tab is removed, moved or inserted before it.
    panelTabs.insert(pp, index);
}

void ObjectPropertiesWidget::activePanelChanged(int index)
{
    m_currentPanel = PanelNone;
    for (auto it = panelTabs.cbegin(); it != panelTabs.cend(); ++it) {
        if (it.value() == index) {
            m_currentPanel = it.key();
            break;
        }
    }
    emit signalActivePanelChanged(m_currentPanel, false);
}

void ObjectPropertiesWidget::setCurrentPanel(PropertiesPanel pp)
{
    const auto it = panelTabs.constFind(pp);
    if (it == panelTabs.cend())
        return;
    tabs->setCurrentIndex(it.value());
    // Needed when the tab is already the current one: no currentChanged comes then.
    m_currentPanel = pp;
}

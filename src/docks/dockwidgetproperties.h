#pragma once

#include "docks/wzobjectdockwidget.h"
#include "panels/propertiespanel.h"
#include "viewer/wzviewertypes.h"

#include <QColor>
#include <QMap>
#include <QPointer>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class ObjectPropertiesWidget;
class RtvConfigObjectOutputItem;

// The "Properties" dock: owns every property panel, shows the one that fits what happens
// elsewhere (tab choice, viewer tool, active element or output, capture) and names it in
// its title bar.
class DockWidgetProperties : public WzObjectDockWidget
{
    Q_OBJECT
public:
    DockWidgetProperties(const WzObjectProjectControllerSPtr &controller, QWidget *parent = nullptr);
    ~DockWidgetProperties() override;

    PropertiesPanel currentPanel() const { return m_currentPanel; }
    // The panel's widget, null until it was first needed.
    QWidget *panel(PropertiesPanel pp) const { return m_panels.value(pp); }
    ObjectPropertiesWidget *panelTabs() const { return m_panelTabs; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QScrollArea *scrollArea() const { return m_scrollArea; }
    bool isSoloMode() const { return m_soloMode; }

signals:
    void signalToggleIndividualTransformMode(bool on);
    void signalToggleDewobbleMajorMode(bool on);
    void signalToggleDewobbleMinorMode(bool on);
    void signalToggleRowOffsetMode(bool on);
    void signalEyedropperMode(bool eyedropperOn);
    void signalActivePanelChanged(PropertiesPanel pp);

public slots:
    void setActivePanel(PropertiesPanel pp, bool updateValues);
    void setActivePanel(PropertiesPanel pp) { setActivePanel(pp, true); }
    void slotToggleSoloMode(bool v);
    void updateValues();
    void projectChanged();
    void basePathChanged();
    void activeObjectElementChanged(WzObjectElementSPtr activeElement);
    void activeOutputChanged(QPointer<RtvConfigObjectOutputItem> activeOutput, bool activatePanel);
    void captureActive(bool active);
    void currentViewerToolChanged(ObjectViewerTool currentViewerTool);
    void objectClicked();
    void setSampledColor(QColor originalColor, QColor processedColor);
    void turnOffTransformModes();
    void focusDewobbleAnchorImage();
    void slotVisibilityChanged(bool visible);
    void slotEmitToggleIndividualTransformMode(bool on) { emit signalToggleIndividualTransformMode(on); }
    void slotEmitToggleDewobbleMajorMode(bool on) { emit signalToggleDewobbleMajorMode(on); }
    void slotEmitToggleDewobbleMinorMode(bool on) { emit signalToggleDewobbleMinorMode(on); }
    void slotEmitToggleRowOffsetMode(bool on) { emit signalToggleRowOffsetMode(on); }
    void slotEmitEyedropperMode(bool on) { emit signalEyedropperMode(on); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The dock as wide as the panel on show needs at least: nothing of it is cut or scrolls
    // sideways (a table of names keeps its cells whole).
    void fitContentWidth();
    QWidget *createPanel(PropertiesPanel pp);
    void showPanel(PropertiesPanel pp, bool refill);
    void refill(PropertiesPanel pp);
    void updatePanelTitle();
    void scrollToTop();

    QLabel *m_titleLabel;
    QScrollArea *m_scrollArea;
    QWidget *m_content;
    QVBoxLayout *m_contentLayout;
    ObjectPropertiesWidget *m_panelTabs;
    QMap<PropertiesPanel, QPointer<QWidget>> m_panels;
    PropertiesPanel m_currentPanel = PanelNone;
    QPointer<QWidget> m_currentWidget;
    bool m_soloMode = true;
};

#pragma once

#include "config/vocabulary/skinvocabulary.h"
#include "panels/wzobjectwidget.h"
#include "project/wzelementcommands.h"

#include <memory>

class QCheckBox;
class QGridLayout;
class QLabel;
class WzAddCustomPropButton;
class WzCommonHsPropsWidget;
class WzCustomPropsWidgets;

// The panel of the project's active hotspot: its common fields, whether it is reused in all
// columns, rows or states, and its values of the project's custom properties. An edit writes
// the new values into the project's element and hands the controller a copy of the element
// as it was, so that the command can undo it. The properties dock refills it.
class HotspotPropertiesWidget : public WzObjectWidget
{
    Q_OBJECT

public:
    HotspotPropertiesWidget(const WzObjectProjectControllerSPtr &controller, QWidget *parent = nullptr);
    ~HotspotPropertiesWidget() override;

    WzObjectElementHotspotSPtr element() const { return m_element; }
    WzCommonHsPropsWidget *commonFields() const { return m_common; }
    WzCustomPropsWidgets *customProps() const { return m_customProps.get(); }

    QLabel *reuseLabel = nullptr;
    QCheckBox *reuseColumns = nullptr;
    QCheckBox *reuseRows = nullptr;
    QCheckBox *reuseStates = nullptr;
    WzAddCustomPropButton *addPropertyButton = nullptr;

public slots:
    void setActiveElement(WzObjectElementHotspotSPtr element);
    void updateValues();
    void slotPropertyEdited();
    void receiveTitleFromVideo(const QString &id, const QString &value);
    void slotAddCustomProperty();
    void slotCustomPropertyCreated(const QString &varName, SkinVariableType varType, const QString &description,
                                   SkinVariablePropertyType propType, const QString &defaultValue);
    void slotCustomPropertyDescriptionEdited(const QString &varName, const QString &newDescription,
                                             const QString &defaultValue);
    void slotCustomPropertyDefaultValueEdited(const QString &varName, const QString &description,
                                              const QString &newDefaultValue);
    void slotCustomPropertyDeleted(const QString &varName);
    void slotCustomPropertyValueEdited(const QString &varName, const QString &value);

private:
    // Writes the editors into the element; returns the kind of the last field that differs
    // from before, or ElementNone when none does.
    ObjectElementProperty writeFields(WzObjectElementHotspot &before);

    WzObjectElementHotspotSPtr m_element;
    QGridLayout *m_grid = nullptr;
    WzCommonHsPropsWidget *m_common = nullptr;
    std::unique_ptr<WzCustomPropsWidgets> m_customProps;
    bool m_updating = false;
};

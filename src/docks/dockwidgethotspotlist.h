#pragma once

#include "docks/wzobjectdockwidget.h"

class QLabel;
class QPushButton;
class HotspotsTable;

// The "Hotspots List" dock: the project's hotspots in a table, buttons that create a point or a
// polygon hotspot, and deletion by a row's icon or the table's context menu.
class DockWidgetHotspotList : public WzObjectDockWidget
{
    Q_OBJECT

public:
    DockWidgetHotspotList(const WzObjectProjectControllerSPtr &controller, QWidget *parent = nullptr);

    HotspotsTable *table() const { return m_table; }
    QLabel *createLabel() const { return m_createLabel; }
    QPushButton *pointButton() const { return m_pointButton; }
    QPushButton *polygonButton() const { return m_polygonButton; }

public slots:
    void updateHotspotsTable();
    void activeHotspotChanged();
    void projectInputModified();
    void slotVisibilityChanged(bool visible);
    void slotEmitCreateHotspot();
    void slotEmitDeleteHotspot(const QString &text, WzObjectElementHotspotSPtr hotspotEl);

private:
    HotspotsTable *m_table;
    QLabel *m_createLabel;
    QPushButton *m_pointButton;
    QPushButton *m_polygonButton;
};

#pragma once

#include "panels/wzobjectaccess.h"
#include "widgets/table/wzedittable.h"

#include <QPointer>

// The rows of the hotspot list: one per point or polygon hotspot of the project, in the
// project's order. The selected row follows the project's active element and makes its
// hotspot the active one; a row's delete icon or the context menu deletes hotspots. A double
// click on a title (or F2 on the selected row) edits it in place, one undo step.
class HotspotsTable : public WzEditTable
{
    Q_OBJECT

public:
    HotspotsTable(const WzObjectProjectControllerSPtr &controller, QWidget *parent = nullptr);
    ~HotspotsTable() override;

    const QList<WzObjectElementHotspotSPtr> &hotspots() const { return m_rows; }
    int rowHeightValue() const { return rowHeight; }
    // The summary window shown for the hovered row, or null.
    QWidget *summaryWindow() const { return m_summary; }
    QString cellText(int row, int column) override;
    QLineEdit *titleEditor() const;
    // Opens the title editor on the row's title.
    void editTitle(int row);

signals:
    void signalDeleteHotspot(const QString &text, WzObjectElementHotspotSPtr hotspotEl);

public slots:
    void updateHotspotsTable();
    void activeHotspotChanged();
    void hideTooltip();
    void showContextMenu(QPoint pos) override;
    void setActiveHotspot();
    // Deletes the hotspots of the selected rows as one undo step.
    void deleteSelectedHotspots();

protected:
    void insertRow(int) override {}
    void deleteRow(int row) override;
    bool event(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // The type column's text for a point (1) or polygon (2) hotspot.
    static QString typeText(int elementType);
    // The controller's project; empty once the controller is gone.
    WzObjectProjectSPtr project() const;
    void placeTitleEditor();
    // Hands the title typed to the controller, as one undo step.
    void titleEdited();

    std::weak_ptr<WzObjectProjectController> m_controller;
    QList<WzObjectElementHotspotSPtr> m_rows;
    QPointer<QWidget> m_summary;
    bool m_summaryJustShown = false;
    bool m_settingActive = false;
    EditTableLineEdit *m_titleEditor;
    // The hotspot whose title is being edited: its row may change while the editor is open.
    WzObjectElementHotspotSPtr m_editedHotspot;
};

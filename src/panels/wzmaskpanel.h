#pragma once

#include "panels/wzobjectwidget.h"
#include "project/wzprocessingcommands.h"

#include <QColor>
#include <QSharedPointer>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QSpinBox;
class WzColorButton;
class WzObjectElementMaskPoly;

// The masks of the project: the mask by colour (feather, colour, eyedropper), the masks from
// the image border, and the active mask polygon's reuse flags with copies of the polygon into
// every other column, row or state.
class MaskPropertiesWidget : public WzObjectWidget
{
    Q_OBJECT

public:
    MaskPropertiesWidget(const WzObjectProjectControllerSPtr &controller, QWidget *parent = nullptr);

    void setActiveMaskPoly(const QSharedPointer<WzObjectElementMaskPoly> &polygon);
    QSharedPointer<WzObjectElementMaskPoly> activeMaskPoly() const { return m_activePolygon; }
    void updateControlStates();
    bool eyedropperMode() const { return m_eyedropperMode; }

signals:
    void signalEyedropperMode(bool on);

public slots:
    void updateValues();
    void setSampledColor(const QColor &originalColor, const QColor &processedColor);
    void slotPropertyEdited();
    void slotCopyMask();
    void slotReuseMask();
    void slotEyedropperToggled(bool on);

protected:
    void hideEvent(QHideEvent *event) override;

private:
    enum Dimension { Columns, Rows, States };
    void copyMask(Dimension dimension);

    QSharedPointer<WzObjectElementMaskPoly> m_activePolygon;
    QCheckBox *m_enable;
    QGroupBox *m_polygonGroup;
    QCheckBox *m_reuseRows;
    QPushButton *m_copyRows;
    QCheckBox *m_reuseColumns;
    QPushButton *m_copyColumns;
    QCheckBox *m_reuseStates;
    QPushButton *m_copyStates;
    QSpinBox *m_feather;
    WzColorButton *m_color;
    QPushButton *m_eyedropper;
    QGroupBox *m_borderGroup;
    QCheckBox *m_top;
    QCheckBox *m_bottom;
    QCheckBox *m_left;
    QCheckBox *m_right;
    bool m_eyedropperMode = false;
    bool m_updating = false;
    // The feather as shown after the last refill.
    int m_shownFeather = 0;
};

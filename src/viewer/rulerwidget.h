#pragma once

#include "project/wzobjectproject.h"
#include "project/wzprocessingcommands.h"

#include <QDialog>
#include <QRect>
#include <QWeakPointer>
#include <QWidget>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QPushButton;
class QRadioButton;

// One entry of a global-guides setting: id/horizontal/position/unit/mirrored/locked.
QString guideToGlobalString(const WzGuide &guide);
WzGuide guideFromGlobalString(const QString &entry);

// A ruler along the top (horizontal) or left (vertical) edge of the image frame. It shows image
// coordinates counted from the centre of the crop rectangle at the frame's zoom and carries the
// guides that cross it: project guides (undone like any project edit) and global guides (kept
// in the settings). It changes nothing itself; every edit leaves as a signal.
class RulerWidget : public QWidget
{
    Q_OBJECT

public:
    RulerWidget(const WzObjectProjectSPtr &project, Qt::Orientation orientation, QWidget *parent = nullptr);
    ~RulerWidget() override;

    void loadGuides();
    void addGuide(WzGuide *guide);

    const QList<WzGuide *> &guides() const { return m_guides; }
    int extent() const { return m_extent; }
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    int low() const { return m_low; }
    int high() const { return m_high; }
    int offset() const { return m_offset; }
    float zoom() const { return m_zoom; }
    // Ruler coordinate of a guide: pixels from the centre.
    int guideCoordinate(const WzGuide *guide) const;
    int toWidget(double coordinate) const;
    int toCoordinate(int widgetPixel) const;

public slots:
    void slotSetLimits(int low, int high, int offset);
    void slotSetLimits(int low, int high);
    void slotSetCrop(QRect cropRect);
    void slotSetCropMode(bool crop);
    void slotSetZoom(float zoom);
    void slotGuideEdited(WzGuide *editedGuide);
    void slotGuideDeleted(WzGuide *deletedGuide);

signals:
    void signalNewGuide(WzGuide *guide);
    // The record is about to be deleted; receivers that keep it drop it now.
    void signalGuideRemoved(WzGuide *guide);
    void signalDragGuide(QString id, double position);
    void signalAddGuide(QString text, WzGuide *guide);
    void signalModifyGuide(QString text, WzGuide *guide);
    void signalDeleteGuide(QString text, WzGuide *guide);
    void signalModifyGlobalGuides(QString text, Qt::Orientation orientation, QString guidesString);
    void signalBeginUndoMacro(QString text);
    void signalEndUndoMacro();

protected:
    QSize sizeHint() const override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void updateExtent();
    void clearGuides();
    int along(const QPointF &pos) const;
    bool lineUnder(const WzGuide *guide, int x) const;
    bool mirrorUnder(const WzGuide *guide, int x) const;
    void emitGlobalGuides(const QString &text, const QList<WzGuide> &globals);
    QList<WzGuide> globalGuides() const;
    Qt::CursorShape splitCursor() const;

    QWeakPointer<WzObjectProject> m_project;
    Qt::Orientation m_orientation;
    int m_low = 0;
    int m_high = 0;
    int m_offset = 0;
    int m_extent = 0;
    int m_min = 0;
    int m_max = 0;
    QRect m_cropRect;
    bool m_cropMode = false;
    float m_zoom = 1.0f;
    QList<WzGuide *> m_guides;
    int m_pressCoordinate = 0;
    bool m_dragging = false;
    bool m_mirrorGrabbed = false;
    WzGuide *m_draggedGuide = nullptr;
    int m_draggedStart = 0;
};

// The dialog that edits one guide or makes a new one.
class EditGuideDialog : public QDialog
{
    Q_OBJECT

public:
    EditGuideDialog(WzGuide *guide, QWidget *parent = nullptr);

    QDoubleSpinBox *positionBox() const { return m_position; }
    QComboBox *unitBox() const { return m_unit; }
    QCheckBox *mirroredBox() const { return m_mirrored; }
    QPushButton *deleteButton() const { return m_deleteButton; }

signals:
    void guideEdited(WzGuide *guide);
    void guideDeleted(WzGuide *guide);

public slots:
    void unitChanged();
    void accept() override;
    void reject() override;
    void buttonClicked(QAbstractButton *button);

private:
    WzGuide *m_guide;
    QRadioButton *m_horizontal;
    QRadioButton *m_vertical;
    QDoubleSpinBox *m_position;
    QComboBox *m_unit;
    QCheckBox *m_mirrored;
    QRadioButton *m_projectButton;
    QRadioButton *m_globalButton;
    QCheckBox *m_locked;
    QDialogButtonBox *m_buttons;
    QPushButton *m_deleteButton;
};

// The small button in the corner between the rulers that adds a guide.
class AddGuideWidget : public QWidget
{
    Q_OBJECT
public:
    explicit AddGuideWidget(QWidget *parent = nullptr);

signals:
    void pressed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

#pragma once

#include <QComboBox>

// A combo box whose value can also be dragged: pressing outside the arrow and moving sideways
// steps one item per 5 pixels; the arrow area opens the list as usual.
class WzQuickAccessCombobox : public QComboBox
{
    Q_OBJECT
public:
    static constexpr int kPixelsPerItem = 5;

    explicit WzQuickAccessCombobox(QWidget *parent = nullptr);

    int step() const { return m_step; }
    bool isDragging() const { return m_dragging; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool inArrowArea(int x) const { return x >= width() - m_arrowWidth; }

    int m_arrowWidth = 0;
    int m_dragStartX = 0;
    int m_dragStartIndex = 0;
    int m_step = 1;
    bool m_dragging = false;
};

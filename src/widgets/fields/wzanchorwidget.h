#pragma once

#include <QWidget>

// A 3 × 3 grid for picking the anchor of a skin element: id = column + 3 × row,
// -1 for none.
class WzAnchorWidget : public QWidget
{
    Q_OBJECT
public:
    explicit WzAnchorWidget(QWidget *parent = nullptr);

    void setId(int id);
    int id() const { return m_id; }

signals:
    void idChanged(int v);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void pickAt(const QPoint &pos);

    int m_id = -1;
};

#pragma once

#include <QWidget>

// A 3 × 3 grid for picking the anchor of a skin element: id = column + 3 × row,
// -1 for none. The centre column or row can be withheld (a position given as CSS text
// has no centre); a click there then picks the first column or row.
class WzAnchorWidget : public QWidget
{
    Q_OBJECT
public:
    explicit WzAnchorWidget(QWidget *parent = nullptr);

    void setId(int id);
    int id() const { return m_id; }
    void setCentreOffered(bool column, bool row);
    bool centreColumnOffered() const { return m_centreColumn; }
    bool centreRowOffered() const { return m_centreRow; }

signals:
    void idChanged(int v);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void pickAt(const QPoint &pos);

    bool offered(int cell) const;

    int m_id = -1;
    bool m_centreColumn = true;
    bool m_centreRow = true;
};

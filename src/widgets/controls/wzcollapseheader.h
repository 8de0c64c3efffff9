#pragma once

#include <QFrame>
#include <QPixmap>
#include <QPointer>
#include <QString>

// The bar above a section of a property panel: a triangle and a title that open and close
// the section's content, and a button for solo mode (one open section at a time). The
// owning panel implements solo mode and opening all sections from the signals.
class WzCollapseHeader : public QFrame
{
    Q_OBJECT
public:
    WzCollapseHeader(const QString &title, QWidget *content = nullptr, QWidget *parent = nullptr);

    // Opening without force leaves the content as it is; closing always hides it.
    void setOpen(bool open, bool force = false);
    bool isOpen() const { return open; }
    bool isSoloMode() const { return soloMode; }
    QString title() const { return m_title; }
    void setVisible(bool visible) override;

    // The solo button's area, where a press toggles solo mode.
    bool overSoloButton(const QPoint &pos) const;

signals:
    void toggled(bool open);
    void toggleSoloMode(bool v);
    void toggleAllOpen(bool open);

public slots:
    void setSoloMode(bool v);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void updateFrameStyle();
    void showContent();

    QPointer<QWidget> content;
    QString m_title;
    bool open = true;
    bool soloMode = false;
    bool hover = false;
    bool rightToLeft;
    QPixmap closedTriangle;
    QPixmap openTriangle;
    QPixmap soloImage;
};

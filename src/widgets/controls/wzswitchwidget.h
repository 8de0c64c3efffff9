#pragma once

#include <QLabel>
#include <QPixmap>

// An on/off switch picture; a click flips it.
class WzSwitchWidget : public QLabel
{
    Q_OBJECT
public:
    explicit WzSwitchWidget(QWidget *parent = nullptr);

    // Shows the state; emits nothing.
    void setOn(bool on);
    bool isOn() const { return on; }

signals:
    void toggled(bool on);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPixmap onPicture;
    QPixmap offPicture;
    bool on = false;
};

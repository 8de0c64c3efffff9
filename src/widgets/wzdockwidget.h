#pragma once

#include <QDockWidget>
#include <QIcon>
#include <QRect>

class QHBoxLayout;
class QLabel;
class QPushButton;

// Base of the program's docks: a title bar of our own with the dock's icon and title, room
// for a subclass's controls, and maximise, detach and close buttons. Maximising a docked dock
// floats it; restoring docks it again where it was.
class WzDockWidget : public QDockWidget
{
    Q_OBJECT

public:
    WzDockWidget(const QString &title, const QString &iconPath, QWidget *parent = nullptr);

    bool isMaximizedFloating() const { return maximized; }
    QRect floatingGeometry() const { return savedGeometry; }

public slots:
    void sparklePixieDust(Qt::DockWidgetArea dwa);
    void floatingChanged(bool floating);
    void slotDetach();
    void slotFullscreen();
    void slotAfterDetached(bool detached);

protected:
    void changeEvent(QEvent *event) override;

    QString title;
    QHBoxLayout *titleBarLayout = nullptr;
    QPushButton *detachButton = nullptr;
    QPushButton *maximizeButton = nullptr;
    QPushButton *closeButton = nullptr;
    QLabel *iconLabel = nullptr;
    bool maximized = false;
    QRect savedGeometry = QRect(0, 0, 400, 600);

private:
    // Each tab of the window's stacked docks shows its dock's icon.
    void updateTabIcons();
    QIcon maximizeIcon() const;
    QIcon restoreIcon() const;

    QIcon m_maxIcon;
    QIcon m_maxIconBright;
    QIcon m_minIcon;
    QIcon m_minIconBright;
    bool m_dockedBeforeMaximize = false;
};

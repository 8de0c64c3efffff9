#pragma once

#include "capture/camera/base/wzcameracontrol.h"
#include "capture/camera/base/wzcameraproperty.h"

#include <QPixmap>
#include <QPointer>
#include <QVariant>
#include <QWidget>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class WzExposureIndicatorWidget;
class WzQuickAccessCombobox;

// One row of the camera control dock: a label and, for settings the user may change, a combo box,
// bound both ways to one camera setting. The widget keeps nothing of its own: a choice goes to
// the setting, and the setting's signals bring its changes back (its feedback flags keep the
// camera's own values from being sent back).
class WzCameraPropertyWidget : public QWidget
{
    Q_OBJECT
public:
    explicit WzCameraPropertyWidget(bool withComboBox, QWidget *parent = nullptr);

    // Binds the setting (null when the camera has none) of the camera (null without a camera).
    void attachProperty(WzCameraProperty *property, WzCameraControl *camera);

    QLabel *label() const { return m_label; }
    QComboBox *comboBox() const { return m_comboBox; }
    WzCameraProperty *property() const { return m_property; }

public slots:
    virtual void setupWidget();
    virtual void updateWidget(const QVariant &value);

protected:
    // Connects the widget's own selector to the setting; the base connects its plain combo box.
    virtual void connectSelector();
    // The label's text when the setting cannot be chosen: its text, emptyText without the
    // setting, "-" without a camera.
    QString passiveText() const;
    bool isChoosable() const;
    QLabel *addIcon(const QString &path);

    bool m_withComboBox;
    QHBoxLayout *m_layout;
    QLabel *m_label;
    QComboBox *m_comboBox = nullptr;
    QPointer<WzCameraProperty> m_property;
    QPointer<WzCameraControl> m_camera;
    QString m_emptyText;
};

class WzCameraPropertyWidgetBattery : public WzCameraPropertyWidget
{
    Q_OBJECT
public:
    explicit WzCameraPropertyWidgetBattery(QWidget *parent = nullptr);
    // Which of the five battery pictures a charge level shows.
    static int imageIndex(int level);
    int shownImage() const { return m_shownImage; }
    QLabel *icon() const { return m_icon; }

public slots:
    void setupWidget() override;
    void updateWidget(const QVariant &value) override;

private:
    QLabel *m_icon;
    QList<QPixmap> m_images;
    int m_shownImage = -1;
};

class WzCameraPropertyWidgetFocalLength : public WzCameraPropertyWidget
{
    Q_OBJECT
public:
    explicit WzCameraPropertyWidgetFocalLength(QWidget *parent = nullptr);
    QLabel *icon() const { return m_icon; }

public slots:
    void setupWidget() override;

private:
    QLabel *m_icon;
};

class WzCameraPropertyWidgetExposureIndicator : public WzCameraPropertyWidget
{
    Q_OBJECT
public:
    explicit WzCameraPropertyWidgetExposureIndicator(QWidget *parent = nullptr);
    WzExposureIndicatorWidget *indicator() const { return m_indicator; }
    QLabel *icon() const { return m_icon; }

public slots:
    void setupWidget() override;
    void updateWidget(const QVariant &value) override;

private:
    QLabel *m_icon;
    WzExposureIndicatorWidget *m_indicator;
};

class WzCameraPropertyWidgetProgramMode : public WzCameraPropertyWidget
{
    Q_OBJECT
public:
    explicit WzCameraPropertyWidgetProgramMode(QWidget *parent = nullptr);

public slots:
    void setupWidget() override;

private:
    QLabel *m_modeIcon;
};

class WzCameraPropertyWidgetWB : public WzCameraPropertyWidget
{
    Q_OBJECT
public:
    explicit WzCameraPropertyWidgetWB(bool withComboBox, QWidget *parent = nullptr);
};

// A setting chosen with a quick-access combo box between a left and a right arrow.
class WzCameraPropertyWidgetQuickCombobox : public WzCameraPropertyWidget
{
    Q_OBJECT
public:
    explicit WzCameraPropertyWidgetQuickCombobox(QWidget *parent = nullptr);

    WzQuickAccessCombobox *quickComboBox() const { return m_quickComboBox; }
    QPushButton *leftButton() const { return m_left; }
    QPushButton *rightButton() const { return m_right; }
    // Whether each arrow shows its enabled picture.
    bool isLeftShownEnabled() const { return m_leftEnabled; }
    bool isRightShownEnabled() const { return m_rightEnabled; }

public slots:
    void setupWidget() override;
    void leftPressed();
    void rightPressed();
    void updateButtons();

protected:
    void connectSelector() override;

private:
    void stepBy(int steps);

    QPushButton *m_left;
    QPushButton *m_right;
    WzQuickAccessCombobox *m_quickComboBox;
    QPixmap m_rightImage;
    QPixmap m_leftImage;
    QPixmap m_rightDisabledImage;
    QPixmap m_leftDisabledImage;
    bool m_leftEnabled = true;
    bool m_rightEnabled = true;
    int m_step = 1;
};

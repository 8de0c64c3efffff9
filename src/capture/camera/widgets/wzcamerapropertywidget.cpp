/*
 * Shows camera settings as rows of a label, in some cases a selector, an icon or a meter, with
 * each row bound to one WzCameraProperty. attachProperty is the entry point: it cuts the links to
 * the previous setting, connects the new one and ends in setupWidget, which picks between selector
 * and plain text. From then on changedEnum rebuilds the row, changedValue reaches updateWidget,
 * and a user's choice goes out through changeIndex. The constructors leave the first setup to
 * attachProperty, which runs on a finished object and so reaches the subclasses' overrides.
 */
#include "capture/camera/widgets/wzcamerapropertywidget.h"

#include "capture/camera/base/wzcameracontrol.h"
#include "capture/camera/base/wzcameraproperty.h"
#include "capture/camera/widgets/wzcamerapropertyfill.h"
#include "capture/camera/widgets/wzexposureindicatorwidget.h"
#include "capture/camera/widgets/wzquickaccesscombobox.h"
#include "image/widgets/wzhidpipixmap.h"
#include "image/wzimageutils.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>

namespace {

constexpr int kIconSize = 28;
constexpr int kArrowSize = 16;
constexpr int kIndicatorSpacing = 10;
constexpr int kExposureLabelWidth = 35;
constexpr float kDisabledArrowAlphaOnDark = 0.3f;
// Charge levels from which the battery pictures 4, 3, 2 and 1 are shown.
constexpr int kBatteryFull = 76;
constexpr int kBatteryAboveHalf = 50;
constexpr int kBatteryQuarter = 26;
constexpr int kBatteryLow = 5;

} // namespace

WzCameraPropertyWidget::WzCameraPropertyWidget(bool withComboBox, QWidget *parent)
    : QWidget(parent)
    , m_withComboBox(withComboBox)
    , m_layout(new QHBoxLayout(this))
    , m_label(new QLabel(this))
    , m_emptyText(tr("n/a"))
{
    m_layout->setContentsMargins(2, 0, 0, 0);
    m_layout->addWidget(m_label);
    if (withComboBox) {
        m_comboBox = new QComboBox(this);
        m_layout->addWidget(m_comboBox);
    }
    m_layout->addStretch();
    // Rows with and without a combo box line up.
    setMinimumHeight(QComboBox().sizeHint().height());
}

// Puts the icon in front of what the layout already holds. An empty path leaves a blank label of
// the same fixed size, which the battery row fills later.
QLabel *WzCameraPropertyWidget::addIcon(const QString &path)
{
    auto *icon = new QLabel(this);
    icon->setFixedSize(kIconSize, kIconSize);
    if (!path.isEmpty())
        icon->setPixmap(hiDpiPixmap(this, path, QSize(kIconSize, kIconSize), Qt::IgnoreAspectRatio));
    m_layout->insertWidget(0, icon);
    return icon;
}

void WzCameraPropertyWidget::attachProperty(WzCameraProperty *property, WzCameraControl *camera)
{
    // Rebuilds and values are received by this widget, but text and index by the label and the
    // combo box themselves. Disconnecting this alone would leave the old setting writing into
    // those children.
    if (m_property) {
        m_property->disconnect(this);
        for (QObject *part : findChildren<QObject *>())
            m_property->disconnect(part);
    }
    m_property = property;
    m_camera = camera;
    if (property) {
        connectSelector();
        connect(property, &WzCameraProperty::changedText, m_label, &QLabel::setText);
        connect(property, &WzCameraProperty::changedEnum, this, &WzCameraPropertyWidget::setupWidget);
        connect(property, &WzCameraProperty::changedValue, this, &WzCameraPropertyWidget::updateWidget);
    }
    // Also runs for a null setting, so the row drops its old contents and shows the passive text.
    // It reads m_property and m_camera, which must be set by now.
    setupWidget();
}

void WzCameraPropertyWidget::connectSelector()
{
    if (!m_comboBox)
        return;
    // The combo box stays the same across attaches, so the earlier lambda is removed first;
    // otherwise one choice would call changeIndex once per attach. The lambda looks up m_property
    // when it runs, and the QPointer is null once that setting is deleted.
    m_comboBox->disconnect(this);
    connect(m_comboBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_property)
            m_property->changeIndex(index);
    });
    connect(m_property, &WzCameraProperty::changedIndex, m_comboBox, &QComboBox::setCurrentIndex);
}

bool WzCameraPropertyWidget::isChoosable() const
{
    return m_property && !m_property->isReadOnly();
}

QString WzCameraPropertyWidget::passiveText() const
{
    if (m_property)
        return m_property->text();
    return m_camera ? m_emptyText : QStringLiteral("-");
}

// Shows either the filled combo box or the label, never both. A missing setting, a read-only one
// and a row made without a combo box all end at the label.
void WzCameraPropertyWidget::setupWidget()
{
    if (isChoosable() && m_comboBox) {
        fillComboBox(m_property, m_comboBox);
        m_label->hide();
        m_comboBox->show();
        return;
    }
    if (m_comboBox) {
        m_comboBox->clear();
        m_comboBox->hide();
    }
    m_label->show();
    m_label->setText(passiveText());
}

void WzCameraPropertyWidget::updateWidget(const QVariant &) {}

WzCameraPropertyWidgetBattery::WzCameraPropertyWidgetBattery(QWidget *parent)
    : WzCameraPropertyWidget(false, parent)
    , m_icon(addIcon(QString()))
{
    for (int i = 0; i < 5; ++i)
        m_images.append(hiDpiPixmap(this, QStringLiteral(":/images/battery_%1.png").arg(i), QSize(kIconSize, kIconSize),
                                    Qt::IgnoreAspectRatio));
}

// The bounds alternate between inclusive and exclusive: 76 and above gives 4, 51 to 75 gives 3, 26
// to 50 gives 2, 6 to 25 gives 1, and 5 or less, negative levels included, gives 0.
int WzCameraPropertyWidgetBattery::imageIndex(int level)
{
    if (level >= kBatteryFull)
        return 4;
    if (level > kBatteryAboveHalf)
        return 3;
    if (level >= kBatteryQuarter)
        return 2;
    if (level > kBatteryLow)
        return 1;
    return 0;
}

void WzCameraPropertyWidgetBattery::setupWidget()
{
    WzCameraPropertyWidget::setupWidget();
    // Without a setting the empty QVariant is not looked at: updateWidget hides the icon and
    // returns first.
    updateWidget(m_property ? m_property->value() : QVariant());
}

void WzCameraPropertyWidgetBattery::updateWidget(const QVariant &value)
{
    if (!m_property) {
        m_icon->hide();
        m_shownImage = -1;
        return;
    }
    m_shownImage = imageIndex(value.toInt());
    m_icon->setPixmap(m_images.at(m_shownImage));
    m_icon->show();
}

WzCameraPropertyWidgetFocalLength::WzCameraPropertyWidgetFocalLength(QWidget *parent)
    : WzCameraPropertyWidget(false, parent)
    , m_icon(addIcon(QStringLiteral(":/images/focal_length.png")))
{
    // With a camera that lacks this setting the row stays blank, icon included; without a camera
    // passiveText still gives "-".
    m_emptyText.clear();
}

void WzCameraPropertyWidgetFocalLength::setupWidget()
{
    WzCameraPropertyWidget::setupWidget();
    m_icon->setVisible(m_property != nullptr);
}

WzCameraPropertyWidgetExposureIndicator::WzCameraPropertyWidgetExposureIndicator(QWidget *parent)
    : WzCameraPropertyWidget(false, parent)
    , m_icon(addIcon(QStringLiteral(":/images/exposure_compensation.png")))
    , m_indicator(new WzExposureIndicatorWidget(this))
{
    m_emptyText.clear();
    // The layout holds icon, label and stretch here, so index 2 puts the meter between label and
    // stretch; the spacing lands after the stretch, at the right edge.
    m_layout->insertWidget(m_layout->count() - 1, m_indicator);
    m_layout->addSpacing(kIndicatorSpacing);
    // Wide enough for the longest reading in the font in use.
    m_label->setFixedWidth(
        qMax(kExposureLabelWidth, m_label->fontMetrics().horizontalAdvance(QStringLiteral("-00.0 EV"))));
}

void WzCameraPropertyWidgetExposureIndicator::setupWidget()
{
    WzCameraPropertyWidget::setupWidget();
    m_indicator->setVisible(m_property != nullptr);
    m_icon->setVisible(m_property != nullptr);
    // The scale starts at the value the label shows, not at 0 until the next change.
    if (m_property)
        updateWidget(m_property->value());
}

void WzCameraPropertyWidgetExposureIndicator::updateWidget(const QVariant &value)
{
    if (m_property)
        m_indicator->setValue(float(m_property->valueNumber(value)));
}

WzCameraPropertyWidgetProgramMode::WzCameraPropertyWidgetProgramMode(QWidget *parent)
    : WzCameraPropertyWidget(true, parent)
    , m_modeIcon(new QLabel(this))
{
    m_modeIcon->setFixedSize(0, 0);
    m_layout->insertWidget(0, m_modeIcon);
}

void WzCameraPropertyWidgetProgramMode::setupWidget()
{
    WzCameraPropertyWidget::setupWidget();
    m_modeIcon->hide();
}

WzCameraPropertyWidgetWB::WzCameraPropertyWidgetWB(bool withComboBox, QWidget *parent)
    : WzCameraPropertyWidget(withComboBox, parent)
{
}

WzCameraPropertyWidgetQuickCombobox::WzCameraPropertyWidgetQuickCombobox(QWidget *parent)
    : WzCameraPropertyWidget(false, parent)
    , m_left(new QPushButton(this))
    , m_right(new QPushButton(this))
    , m_quickComboBox(new WzQuickAccessCombobox(this))
{
    const bool dark = QSettings().value(QStringLiteral("General/darktheme"), true).toBool();
    const QSize arrowSize(kArrowSize, kArrowSize);
    m_rightImage = hiDpiPixmap(
        this, dark ? QStringLiteral(":/images/arrow_right_white.png") : QStringLiteral(":/images/arrow_right.png"),
        arrowSize);
    QImage disabled = hiDpiPixmap(this, QStringLiteral(":/images/arrow_right_disabled.png"), arrowSize)
                          .toImage()
                          .convertToFormat(QImage::Format_ARGB32);
    if (dark)
        multiplyAlpha(disabled, kDisabledArrowAlphaOnDark);
    m_rightDisabledImage = QPixmap::fromImage(disabled);
    m_rightDisabledImage.setDevicePixelRatio(m_rightImage.devicePixelRatio());
    const auto mirrored = [](const QPixmap &pixmap) {
        QPixmap flipped = QPixmap::fromImage(pixmap.toImage().mirrored(true, false));
        flipped.setDevicePixelRatio(pixmap.devicePixelRatio());
        return flipped;
    };
    // The left arrows are mirror images of the right ones, taken after the fading so that both
    // disabled arrows look alike.
    m_leftImage = mirrored(m_rightImage);
    m_leftDisabledImage = mirrored(m_rightDisabledImage);

    auto *selector = new QHBoxLayout;
    for (QPushButton *button : {m_left, m_right}) {
        button->setFlat(true);
        button->setDefault(false);
        button->setAutoDefault(false);
        button->setStyleSheet(QStringLiteral("QPushButton{border: none; margin: 0px -5px;}"));
        button->setIconSize(arrowSize);
    }
    m_left->setIcon(m_leftImage);
    m_right->setIcon(m_rightImage);
    selector->addWidget(m_left);
    selector->addWidget(m_quickComboBox);
    selector->addWidget(m_right);
    m_layout->insertLayout(m_layout->indexOf(m_label) + 1, selector);
    connect(m_left, &QPushButton::clicked, this, &WzCameraPropertyWidgetQuickCombobox::leftPressed);
    connect(m_right, &QPushButton::clicked, this, &WzCameraPropertyWidgetQuickCombobox::rightPressed);
}

// Replaces the base version, which would do nothing here because m_comboBox is null. The lambda
// also refreshes the arrows, so they follow a drag, a choice from the list or a change of the
// setting as well as a click.
void WzCameraPropertyWidgetQuickCombobox::connectSelector()
{
    m_quickComboBox->disconnect(this);
    connect(m_quickComboBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_property)
            m_property->changeIndex(index);
        updateButtons();
    });
    connect(m_property, &WzCameraProperty::changedIndex, m_quickComboBox, &QComboBox::setCurrentIndex);
}

// Does not call the base, which would find no m_comboBox and show the label even for a choosable
// setting.
void WzCameraPropertyWidgetQuickCombobox::setupWidget()
{
    if (!isChoosable()) {
        m_quickComboBox->clear();
        for (QWidget *widget :
             {static_cast<QWidget *>(m_quickComboBox), static_cast<QWidget *>(m_left), static_cast<QWidget *>(m_right)})
            widget->hide();
        m_label->show();
        m_label->setText(passiveText());
        return;
    }
    fillComboBox(m_property, m_quickComboBox);
    for (QWidget *widget :
         {static_cast<QWidget *>(m_quickComboBox), static_cast<QWidget *>(m_left), static_cast<QWidget *>(m_right)})
        widget->show();
    m_label->hide();
    updateWidget(m_property->value());
    updateButtons();
}

void WzCameraPropertyWidgetQuickCombobox::stepBy(int steps)
{
    // A step past either end is dropped, not clamped: with 5 items and index 4, a step of 1 gives
    // 5 and nothing changes. A valid step goes through currentIndexChanged and so reaches the
    // setting like a choice from the list.
    const int index = m_quickComboBox->currentIndex() + steps;
    if (index >= 0 && index < m_quickComboBox->count())
        m_quickComboBox->setCurrentIndex(index);
    updateButtons();
}

void WzCameraPropertyWidgetQuickCombobox::leftPressed()
{
    stepBy(-m_step);
}

void WzCameraPropertyWidgetQuickCombobox::rightPressed()
{
    stepBy(m_step);
}

// Each arrow looks enabled exactly when a step its way is possible.
void WzCameraPropertyWidgetQuickCombobox::updateButtons()
{
    // An empty combo box has index -1, which turns both arrows off. With 3 items, index 0 enables
    // right alone, 1 enables both and 2 left alone. Only the pictures change; the buttons stay
    // clickable, and stepBy ignores a step that leads nowhere.
    const int index = m_quickComboBox->currentIndex();
    m_leftEnabled = index > 0;
    m_rightEnabled = index >= 0 && index < m_quickComboBox->count() - 1;
    m_left->setIcon(m_leftEnabled ? m_leftImage : m_leftDisabledImage);
    m_right->setIcon(m_rightEnabled ? m_rightImage : m_rightDisabledImage);
}

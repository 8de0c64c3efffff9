/*
 * Shows the project's sharpen settings as an enable box and three pairs of number box and slider,
 * and turns changes into edits handed to the controller. Within a pair the box moves the slider,
 * and the slider's change corrects the box and starts the edit, so typed numbers are stored by way
 * of the slider. The project's sharpenChanged signal refills the widgets through updateValues,
 * with m_updating set so that the refill starts no edit of its own.
 */
#include "panels/wzsharpenpanel.h"

#include "config/rtvconfigobject.h"
#include "panels/wzprocpanelhelpers.h"
#include "project/wzobjectprojectcontroller.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Null without a project or its config; updateValues and slotPropertyEdited then do nothing.
RtvConfigObjectSharpen *sharpenNode(const WzObjectProjectSPtr &project)
{
    return project && project->config() ? project->config()->imageProcessing()->sharpen() : nullptr;
}

// A slider gives up width first when the dock is narrow: the numbers and units stay whole.
constexpr int sliderMinimumWidth = 60;
constexpr int sliderMaximumWidth = 150;

QSlider *valueSlider(int maximum)
{
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setRange(0, maximum);
    slider->setMinimumWidth(sliderMinimumWidth);
    slider->setMaximumWidth(sliderMaximumWidth);
    // valueChanged then comes when the handle is released, so one drag makes one edit instead of a
    // stream of them.
    slider->setTracking(false);
    return slider;
}

QDoubleSpinBox *valueSpinBox(double maximum)
{
    auto *box = new QDoubleSpinBox;
    box->setFixedWidth(50);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setDecimals(1);
    box->setRange(0, maximum);
    // A typed number counts once it is complete (Enter or leaving the box): an edit for each
    // keystroke would rewrite the box in the middle of the typing.
    box->setKeyboardTracking(false);
    return box;
}

} // namespace

SharpenPropertiesWidget::SharpenPropertiesWidget(const WzObjectProjectControllerSPtr &controller, QWidget *parent)
    : WzObjectWidget(controller, parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    m_enable = new QCheckBox(tr("Enable"));
    m_reset = iconButton(QStringLiteral(":/images/reset.png"), tr("Reset Sharpen Parameters."), false);
    top->addWidget(m_enable);
    top->addStretch();
    top->addWidget(m_reset);
    layout->addLayout(top);
    layout->addSpacerItem(new QSpacerItem(10, 10, QSizePolicy::Fixed, QSizePolicy::Fixed));

    // The sliders count tenths, as QSlider holds whole numbers: each maximum is ten times that of
    // its box, so 200 % is position 2000.
    m_amount = valueSpinBox(200);
    m_amountSlider = valueSlider(2000);
    m_radius = valueSpinBox(5);
    m_radiusSlider = valueSlider(50);
    m_threshold = valueSpinBox(255);
    m_thresholdSlider = valueSlider(2550);
    auto *grid = new QGridLayout;
    const auto addRow = [grid](int row, const QString &label, QSlider *slider, QDoubleSpinBox *box,
                               const QString &unit) {
        grid->addWidget(new QLabel(label), row, 0);
        grid->addWidget(slider, row, 1);
        grid->addWidget(box, row, 2);
        grid->addWidget(new QLabel(unit), row, 3);
    };
    addRow(0, tr("Amount:"), m_amountSlider, m_amount, QStringLiteral("%"));
    addRow(1, tr("Radius:"), m_radiusSlider, m_radius, tr("pixels"));
    addRow(2, tr("Threshold:"), m_thresholdSlider, m_threshold, tr("levels"));
    grid->setColumnStretch(4, 10);
    // The grid's widgets were made without a parent; adding the grid to the installed layout makes
    // them children of this panel.
    layout->addLayout(grid);
    layout->addStretch();

    // Nothing is connected yet, so the sliders are set here too and no edit can start. An amount
    // of 62.5 puts its slider at 625.
    if (const RtvConfigObjectSharpen *sharpen = sharpenNode(project())) {
        m_amount->setValue(sharpen->amount());
        m_amountSlider->setValue(qRound(sharpen->amount() * 10));
        m_radius->setValue(sharpen->radius());
        m_radiusSlider->setValue(qRound(sharpen->radius() * 10));
        m_threshold->setValue(sharpen->threshold());
        m_thresholdSlider->setValue(qRound(sharpen->threshold() * 10));
    }

    // Names for style sheets and tests.
    m_enable->setObjectName(QStringLiteral("enable"));
    m_amount->setObjectName(QStringLiteral("amount"));
    m_amountSlider->setObjectName(QStringLiteral("amountSlider"));
    m_radius->setObjectName(QStringLiteral("radius"));
    m_radiusSlider->setObjectName(QStringLiteral("radiusSlider"));
    m_threshold->setObjectName(QStringLiteral("threshold"));
    m_thresholdSlider->setObjectName(QStringLiteral("thresholdSlider"));
    m_reset->setObjectName(QStringLiteral("reset"));
    // The lambda drops the signal's int: passed on to the bool parameter, Qt::Checked would
    // convert to true and be taken for a reset.
    connect(m_enable, &QCheckBox::stateChanged, this, [this] { slotPropertyEdited(false); });
    connect(m_reset, &QPushButton::pressed, this, &SharpenPropertiesWidget::slotResetSharpen);
    connect(m_amount, &QDoubleSpinBox::valueChanged, this, &SharpenPropertiesWidget::slotAmountChangeSlider);
    connect(m_radius, &QDoubleSpinBox::valueChanged, this, &SharpenPropertiesWidget::slotRadiusChangeSlider);
    connect(m_threshold, &QDoubleSpinBox::valueChanged, this, &SharpenPropertiesWidget::slotThresholdChangeSlider);
    connect(m_amountSlider, &QSlider::valueChanged, this, &SharpenPropertiesWidget::slotAmountChangeSpinBox);
    connect(m_radiusSlider, &QSlider::valueChanged, this, &SharpenPropertiesWidget::slotRadiusChangeSpinBox);
    connect(m_thresholdSlider, &QSlider::valueChanged, this, &SharpenPropertiesWidget::slotThresholdChangeSpinBox);

    updateValues();
    if (const WzObjectProjectSPtr p = project())
        connect(p.data(), &WzObjectProject::sharpenChanged, this, &SharpenPropertiesWidget::updateValues);
}

// A typed 75.5 moves the slider to 755, whose valueChanged leads to followSlider and the edit. A
// slider already at that position emits nothing, which ends the round trip between the two
// widgets.
void SharpenPropertiesWidget::followSpinBox(QSlider *slider, double value)
{
    if (slider->value() != int(value * 10))
        slider->setValue(qRound(value * 10));
}

// Runs for a released handle and for a typed number alike. Position 755 means 75.5; a box already
// showing it is left alone. The edit comes last, so that slotPropertyEdited reads the new number
// from the box.
void SharpenPropertiesWidget::followSlider(QDoubleSpinBox *spinBox, int value)
{
    if (spinBox->value() != value / 10.0)
        spinBox->setValue(value / 10.0);
    slotPropertyEdited(false);
}

void SharpenPropertiesWidget::slotAmountChangeSlider(double value)
{
    followSpinBox(m_amountSlider, value);
}

void SharpenPropertiesWidget::slotAmountChangeSpinBox(int value)
{
    followSlider(m_amount, value);
}

void SharpenPropertiesWidget::slotThresholdChangeSlider(double value)
{
    followSpinBox(m_thresholdSlider, value);
}

void SharpenPropertiesWidget::slotThresholdChangeSpinBox(int value)
{
    followSlider(m_threshold, value);
}

void SharpenPropertiesWidget::slotRadiusChangeSlider(double value)
{
    followSpinBox(m_radiusSlider, value);
}

void SharpenPropertiesWidget::slotRadiusChangeSpinBox(int value)
{
    followSlider(m_radius, value);
}

void SharpenPropertiesWidget::updateValues()
{
    const RtvConfigObjectSharpen *sharpen = sharpenNode(project());
    if (!sharpen)
        return;
    // The setters below still emit, and the sliders follow the boxes through those signals; the
    // flag only makes slotPropertyEdited return, so that half-filled widgets are not stored as an
    // edit.
    m_updating = true;
    m_enable->setChecked(sharpen->enable());
    m_amount->setValue(sharpen->amount());
    m_radius->setValue(sharpen->radius());
    m_threshold->setValue(sharpen->threshold());
    const bool on = m_enable->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{m_amount, m_amountSlider, m_radius, m_radiusSlider, m_threshold,
                                                       m_thresholdSlider})
        w->setEnabled(on);
    // Read back from the boxes because they round to one decimal and clamp: a stored 62.34 is
    // remembered as 62.3.
    m_shownAmount = m_amount->value();
    m_shownRadius = m_radius->value();
    m_shownThreshold = m_threshold->value();
    m_updating = false;
}

// Compares the widgets with the stored settings and sends the controller one record of all four
// values, whichever changed. A reset takes what the boxes show and skips the comparison, so it
// goes out even when nothing differs.
void SharpenPropertiesWidget::slotPropertyEdited(bool resetSharpen)
{
    if (m_updating)
        return;
    const RtvConfigObjectSharpen *sharpen = sharpenNode(project());
    const WzObjectProjectControllerSPtr c = controller();
    if (!sharpen || !c)
        return;
    auto *record =
        new WzObjectSharpen{m_enable->isChecked(), m_amount->value(), m_radius->value(), m_threshold->value()};
    QString text;
    SharpenProperty kind = SharpenNone;
    if (resetSharpen) {
        text = tr("Reset Sharpen");
        kind = SharpenReset;
    } else {
        // Untouched values keep the stored value, not the one decimal shown.
        record->amount = untouchedOrEdited(record->amount, m_shownAmount, sharpen->amount());
        // With a stored radius of 1.23, shown as 1.2, ticking the enable box gives back 1.23 here
        // and no radius change is seen below; a box at 1.5 gives 1.5.
        record->radius = untouchedOrEdited(record->radius, m_shownRadius, sharpen->radius());
        record->threshold = untouchedOrEdited(record->threshold, m_shownThreshold, sharpen->threshold());
        if (record->enable != sharpen->enable()) {
            text = record->enable ? tr("Enable Sharpen") : tr("Disable Sharpen");
            kind = SharpenEnable;
        }
        // A later test overwrites text and kind: if several values differ, the edit is named after
        // the last one, while the record carries them all.
        if (!qFuzzyCompare(record->amount, sharpen->amount())) {
            text = tr("Modify Sharpen Amount");
            kind = SharpenAmount;
        }
        if (!qFuzzyCompare(record->radius, sharpen->radius())) {
            text = tr("Modify Sharpen Radius");
            kind = SharpenRadius;
        }
        if (!qFuzzyCompare(record->threshold, sharpen->threshold())) {
            text = tr("Modify Sharpen Threshold");
            kind = SharpenThreshold;
        }
        if (kind == SharpenNone) {
            // The record has not been handed over yet, so it is freed here.
            delete record;
            return;
        }
    }
    c->slotModifySharpen(text, record, kind);
}

void SharpenPropertiesWidget::slotResetSharpen()
{
    // Muted so that three new numbers do not become three edits; the call below sends them as one.
    // The enable box keeps its state.
    m_updating = true;
    m_amount->setValue(60.0);
    m_radius->setValue(1.2);
    m_threshold->setValue(0.0);
    m_updating = false;
    slotPropertyEdited(true);
}

/*
 * Connects the levels fields, sliders and histogram to the stored levels. updateValues fills the
 * widgets from the config, at the end of the constructor and on levelsChanged; slotPropertyEdited
 * goes the other way, compares the widgets with the stored values and hands one record to the
 * controller. Text fields and the check box call it directly, while the histogram and the
 * white-balance spin boxes set m_pendingEdit for slotTimer to pick up. The m_updating flag keeps
 * slotPropertyEdited from answering to widgets that the code itself fills. Temperature and tint
 * are whole steps of 1/200 in the widgets, -100 to 100.
 */
#include "panels/wzlevelspanel.h"

#include "config/rtvconfigobject.h"
#include "image/wzcolormanagement.h"
#include "panels/wzlevelshistogram.h"
#include "panels/wzprocpanelhelpers.h"
#include "panels/wzresetslider.h"
#include "project/wzobjectprojectcontroller.h"

#include <QCheckBox>
#include <QDoubleValidator>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

RtvConfigObjectLevels *levelsNode(const WzObjectProjectSPtr &project)
{
    return project && project->config() ? project->config()->imageProcessing()->levels() : nullptr;
}

// Temperature and tint of the stored neutral colour.
void storedTemperatureTint(const RtvConfigObjectLevels *levels, float &temperature, float &tint)
{
    temperature = 0.0f;
    tint = 0.0f;
    temperatureTintFromNeutralColor(
        WzNeutralColor{levels->neutralColorRed(), levels->neutralColorGreen(), levels->neutralColorBlue()}, temperature,
        tint);
}

// Both updateValues and the histogram slot write gamma in this one form, which matters because
// slotPropertyEdited compares the text with m_shownGamma to tell whether the user changed it.
QString gammaText(double gamma)
{
    return QString::number(gamma, 'f', 2);
}

QLineEdit *levelEdit(QValidator *validator)
{
    auto *edit = new QLineEdit;
    edit->setFixedWidth(40);
    edit->setAlignment(Qt::AlignCenter);
    edit->setValidator(validator);
    return edit;
}

ResetSlider *balanceSlider(const QString &gradient)
{
    auto *slider = new ResetSlider(Qt::Horizontal);
    slider->setFixedHeight(30);
    slider->setTracking(true);
    slider->setRange(-100, 100);
    slider->setStyleSheet(
        QStringLiteral("QSlider::groove:horizontal {height:3px; padding: 0px -8px; margin: 0px 8px; background: "
                       "qlineargradient(x1:0, y1:0, x2:1, y2:0, %1);}QSlider::handle:horizontal {image: "
                       "url(:/images/whitepoint.png); margin: 0px 0 -17px 0;}")
            .arg(gradient));
    return slider;
}

QSpinBox *balanceSpinBox()
{
    auto *box = new QSpinBox;
    box->setFixedWidth(40);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setRange(-100, 100);
    return box;
}

} // namespace

LevelsPropertiesWidget::LevelsPropertiesWidget(const WzObjectProjectControllerSPtr &controller, QWidget *parent)
    : WzEyedropperPanel(controller, parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    m_enable = new QCheckBox(tr("Enable"));
    m_reset = iconButton(QStringLiteral(":/images/reset.png"), tr("Reset Levels."), false);
    top->addWidget(m_enable);
    top->addStretch();
    top->addWidget(m_reset);
    layout->addLayout(top);

    m_histogram = new HistogramWidget(controller);
    m_histogram->setFixedHeight(140);
    m_histogram->setMinimumWidth(100);
    m_histogram->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(m_histogram);

    auto *pointValidator = new QIntValidator(0, 255, this);
    auto *gammaValidator = new QDoubleValidator(0, 10, 2, this);
    m_black = levelEdit(pointValidator);
    m_gamma = levelEdit(gammaValidator);
    m_white = levelEdit(pointValidator);
    auto *edits = new QHBoxLayout;
    edits->addWidget(m_black);
    edits->addStretch();
    edits->addWidget(m_gamma);
    edits->addStretch();
    edits->addWidget(m_white);
    layout->addLayout(edits);
    layout->addSpacing(10);

    auto *balanceGroup = new QGroupBox(tr("White Balance"));
    auto *balanceRow = new QHBoxLayout(balanceGroup);
    auto *balanceColumn = new QVBoxLayout;
    m_temperatureSlider = balanceSlider(QStringLiteral("stop:0 #5351b0, stop:1 #c8c600"));
    m_temperatureSlider->setMinimumWidth(100);
    m_tintSlider = balanceSlider(QStringLiteral("stop:0 #a5589e, stop:1 #5aa058"));
    m_temperature = balanceSpinBox();
    m_tint = balanceSpinBox();
    auto *temperatureLabel = new QLabel(tr("Temp:"));
    auto *tintLabel = new QLabel(tr("Tint:"));
    // Both sliders start at the same x: the narrower label takes the wider one's width.
    const int labelWidth = std::max(temperatureLabel->sizeHint().width(), tintLabel->sizeHint().width());
    (temperatureLabel->sizeHint().width() < labelWidth ? temperatureLabel : tintLabel)->setFixedWidth(labelWidth);
    auto *temperatureRow = new QHBoxLayout;
    temperatureRow->addWidget(temperatureLabel);
    temperatureRow->addWidget(m_temperatureSlider);
    temperatureRow->addWidget(m_temperature);
    auto *tintRow = new QHBoxLayout;
    tintRow->addWidget(tintLabel);
    tintRow->addWidget(m_tintSlider);
    tintRow->addWidget(m_tint);
    balanceColumn->addLayout(temperatureRow);
    balanceColumn->addLayout(tintRow);
    createEyedropperButton(tr("Pick a neutral color from the image."));
    balanceRow->addLayout(balanceColumn);
    balanceRow->addSpacing(2);
    balanceRow->addWidget(eyedropperButton());
    layout->addWidget(balanceGroup);
    layout->addStretch();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    if (const RtvConfigObjectLevels *levels = levelsNode(project())) {
        m_black->setText(QString::number(levels->blackPoint()));
        m_gamma->setText(gammaText(levels->gamma()));
        m_white->setText(QString::number(levels->whitePoint()));
    }

    // Names for style sheets and tests.
    m_enable->setObjectName(QStringLiteral("enable"));
    m_black->setObjectName(QStringLiteral("blackpoint"));
    m_gamma->setObjectName(QStringLiteral("gamma"));
    m_white->setObjectName(QStringLiteral("whitepoint"));
    m_temperatureSlider->setObjectName(QStringLiteral("temperatureSlider"));
    m_tintSlider->setObjectName(QStringLiteral("tintSlider"));
    m_temperature->setObjectName(QStringLiteral("temperature"));
    m_tint->setObjectName(QStringLiteral("tint"));
    m_reset->setObjectName(QStringLiteral("reset"));
    // What a message about a value the field does not take calls it.
    m_black->setAccessibleName(tr("Black point"));
    m_gamma->setAccessibleName(tr("Gamma"));
    m_white->setAccessibleName(tr("White point"));
    m_temperature->setAccessibleName(tr("Temperature"));
    m_tint->setAccessibleName(tr("Tint"));
    m_histogram->setObjectName(QStringLiteral("histogram"));
    // The overload without arguments is needed here: the other would take the check state as its
    // resetLevels flag and turn a tick of the box into a reset.
    connect(m_enable, &QCheckBox::stateChanged, this, qOverload<>(&LevelsPropertiesWidget::slotPropertyEdited));
    for (QLineEdit *edit : {m_black, m_gamma, m_white})
        connect(edit, &QLineEdit::editingFinished, this, qOverload<>(&LevelsPropertiesWidget::slotPropertyEdited));
    connect(m_reset, &QPushButton::pressed, this, &LevelsPropertiesWidget::slotResetLevels);
    // The link runs one way. A number typed in a spin box reaches its slider only through the
    // stored value, when updateValues runs.
    connect(m_temperatureSlider, &QSlider::valueChanged, m_temperature, &QSpinBox::setValue);
    connect(m_tintSlider, &QSlider::valueChanged, m_tint, &QSpinBox::setValue);
    for (QSpinBox *balance : {m_temperature, m_tint}) {
        connect(balance, &QSpinBox::valueChanged, this, &LevelsPropertiesWidget::slotTempTintChanged);
        // A typed value handed over (a save takes it) goes in at once, not with the next tick.
        connect(balance, &QSpinBox::editingFinished, this, &LevelsPropertiesWidget::slotTimer);
    }
    connect(m_histogram, &HistogramWidget::signalLevelsChanged, this, &LevelsPropertiesWidget::slotHistogramChanged);
    connect(&m_timer, &QTimer::timeout, this, &LevelsPropertiesWidget::slotTimer);
    // The timer runs all the time; a tick without a pending edit does nothing.
    m_timer.start(200);

    updateValues();
    if (const WzObjectProjectSPtr p = project()) {
        connect(p.data(), &WzObjectProject::levelsChanged, this, &LevelsPropertiesWidget::updateValues);
        connect(p.data(), &WzObjectProject::currentImageChanged, m_histogram, &HistogramWidget::setImage);
    }
}

void LevelsPropertiesWidget::updateValues()
{
    const RtvConfigObjectLevels *levels = levelsNode(project());
    if (!levels)
        return;
    // Setting the check box emits stateChanged. Without the flag slotPropertyEdited would run with
    // the other fields still showing old values and send those back as an edit.
    m_updating = true;
    m_enable->setChecked(levels->enable());
    m_black->setText(QString::number(levels->blackPoint()));
    m_white->setText(QString::number(levels->whitePoint()));
    m_gamma->setText(gammaText(levels->gamma()));
    float temperature, tint;
    storedTemperatureTint(levels, temperature, tint);
    // Only the sliders are set; their signals fill the spin boxes. A stored 0.25 shows as 50, and
    // 0.6 gives 120, which the slider holds at 100.
    m_temperatureSlider->setValue(qRound(200.0 * temperature));
    m_tintSlider->setValue(qRound(200.0 * tint));
    const bool on = m_enable->isChecked();
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_reset, m_histogram, m_black, m_gamma, m_white, m_temperatureSlider,
                                          m_tintSlider, m_temperature, m_tint, eyedropperButton()})
        w->setEnabled(on);
    m_histogram->update();
    // Taken from the widgets after rounding and clamping, so that a stored 0.6 shown as 100 counts
    // as untouched and is not cut to 0.5 by the next edit.
    m_shownGamma = m_gamma->text();
    m_shownTemperature = m_temperature->value();
    m_shownTint = m_tint->value();
    m_updating = false;
}

// Builds a record of every levels value from the widgets, names the change by comparing it with
// the stored levels, and passes it to the controller. The record is created here, so a return that
// does not pass it on has to delete it.
void LevelsPropertiesWidget::slotPropertyEdited(bool resetLevels)
{
    if (m_updating)
        return;
    const WzObjectProjectSPtr p = project();
    RtvConfigObjectLevels *levels = levelsNode(p);
    const WzObjectProjectControllerSPtr c = controller();
    if (!levels || !c)
        return;
    float storedTemperature, storedTint;
    storedTemperatureTint(levels, storedTemperature, storedTint);

    auto *record = new WzObjectLevels;
    record->enable = m_enable->isChecked();
    record->blackPoint = m_black->text().toInt(nullptr, 10);
    record->whitePoint = m_white->text().toInt(nullptr, 10);
    record->gamma = m_gamma->text().toDouble();
    record->temperature = m_temperature->value() / 200.0;
    record->tint = m_tint->value() / 200.0;
    // A field holding a value it does not take keeps the stored one: that value waits for the user.
    if (!m_black->hasAcceptableInput())
        record->blackPoint = levels->blackPoint();
    if (!m_white->hasAcceptableInput())
        record->whitePoint = levels->whitePoint();
    if (!m_gamma->hasAcceptableInput())
        record->gamma = levels->gamma();
    // A reset must not keep stored values: with 1.004 stored the field shows 1.00, the same text
    // the reset writes, and gamma would stay at 1.004.
    if (!resetLevels) {
        // Untouched fields keep the stored value, not the two decimals or slider step shown.
        if (m_gamma->text() == m_shownGamma)
            record->gamma = levels->gamma();
        if (m_temperature->value() == m_shownTemperature)
            record->temperature = storedTemperature;
        if (m_tint->value() == m_shownTint)
            record->tint = storedTint;
    }

    QString text;
    LevelsProperty kind = LevelsNone;
    if (resetLevels) {
        text = tr("Reset Levels");
        kind = LevelsReset;
    } else {
        // Each difference found replaces the text and kind of the one before, so the last one
        // names the command, while the record carries them all: new black and white points
        // together go in as a white point change.
        if (record->enable != levels->enable()) {
            text = record->enable ? tr("Enable Levels") : tr("Disable Levels");
            kind = LevelsEnable;
        }
        if (record->blackPoint != levels->blackPoint()) {
            // Black has to stay 10 below white. With white at 255, 245 passes, while 246 puts the
            // stored number back in the field and drops the whole record.
            if (record->blackPoint > record->whitePoint - 10) {
                m_black->setText(QString::number(levels->blackPoint()));
                delete record;
                return;
            }
            text = tr("Modify Levels Black Point");
            kind = LevelsBlackPoint;
        }
        // Compared in hundredths, as the field shows it: 1.994 and 1.99 both give 199 and count as
        // equal.
        if (qRound(100.0 * levels->gamma()) != qRound(100.0 * record->gamma)) {
            text = tr("Modify Levels Gamma");
            kind = LevelsGamma;
        }
        if (record->whitePoint != levels->whitePoint()) {
            // The same gap from the other side: with black at 0, a white point of 10 passes and 9
            // does not.
            if (record->whitePoint < record->blackPoint + 10) {
                m_white->setText(QString::number(levels->whitePoint()));
                delete record;
                return;
            }
            text = tr("Modify Levels White Point");
            kind = LevelsWhitePoint;
        }
        if (qRound(200.0 * storedTemperature) != qRound(200.0 * record->temperature)) {
            text = tr("Modify Temperature");
            kind = LevelsTemperature;
        }
        if (qRound(200.0 * storedTint) != qRound(200.0 * record->tint)) {
            // Both values can differ when the eyedropper has set them, or when both were changed
            // within one timer tick; the two then go in as one neutral colour.
            if (kind == LevelsTemperature) {
                text = tr("Pick Neutral Color");
                kind = LevelsNeutralColor;
            } else {
                text = tr("Modify Tint");
                kind = LevelsTint;
            }
        }
        // Reached for instance when a field loses focus unchanged, or when a refill of the spin
        // boxes has marked an edit as pending.
        if (kind == LevelsNone) {
            delete record;
            return;
        }
    }
    c->slotModifyLevels(text, record, kind);
}

// Sets the widgets first and then makes one edit for all of them; the enable box is left as it is.
// As a reset skips the comparisons, it goes to the controller even when the stored values are the
// defaults already.
void LevelsPropertiesWidget::slotResetLevels()
{
    m_updating = true;
    m_black->setText(QStringLiteral("0"));
    m_gamma->setText(QStringLiteral("1.00"));
    m_white->setText(QStringLiteral("255"));
    m_temperature->setValue(0);
    m_tint->setValue(0);
    m_updating = false;
    slotPropertyEdited(true);
}

void LevelsPropertiesWidget::slotHistogramChanged(int black, double gamma, int white)
{
    if (!project())
        return;
    m_updating = true;
    m_black->setText(QString::number(black));
    // The field rounds gamma to two decimals, so a dragged 1.9943 goes into the record as 1.99.
    // When black or white is dragged the text equals m_shownGamma, and the stored gamma keeps its
    // full precision.
    m_gamma->setText(gammaText(gamma));
    m_white->setText(QString::number(white));
    m_updating = false;
    m_pendingEdit = true;
}

void LevelsPropertiesWidget::slotTempTintChanged()
{
    // A refill by updateValues lands here too, since m_updating is not checked; the next tick then
    // compares, finds no difference and makes no command.
    m_pendingEdit = true;
}

void LevelsPropertiesWidget::slotTimer()
{
    if (!m_pendingEdit)
        return;
    slotPropertyEdited(false);
    // Cleared after the edit, so that a mark set by a refill during the edit goes too.
    m_pendingEdit = false;
}

void LevelsPropertiesWidget::setSampledColor(const QColor &originalColor, const QColor &)
{
    if (!eyedropperMode())
        return;
    float temperature = 0.0f, tint = 0.0f;
    temperatureTintFromNeutralColor(
        WzNeutralColor{float(originalColor.redF()), float(originalColor.greenF()), float(originalColor.blueF())},
        temperature, tint);
    // Compared in the sliders' whole steps, so that picking a colour that gives the balance
    // already shown makes no edit.
    const int temperatureStep = qRound(200.0 * temperature);
    const int tintStep = qRound(200.0 * tint);
    if (temperatureStep == m_temperatureSlider->value() && tintStep == m_tintSlider->value())
        return;
    m_updating = true;
    m_temperature->setValue(temperatureStep);
    m_tint->setValue(tintStep);
    m_updating = false;
    // A pick is applied at once and does not wait for the timer.
    slotPropertyEdited(false);
}

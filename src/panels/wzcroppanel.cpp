/*
 * Shows the project's crop settings as editable fields and turns each user change into a request
 * to the project controller. Values come in through updateValues, which runs at construction and
 * on cropChanged, fills the fields and records what they display. Edits go out through applyEdits,
 * which compares the fields with the stored crop and passes a full record, a text and a kind to
 * the controller; the panel does not write to the stored crop itself. The m_updating flag
 * separates the two directions: while it is set, signals from the fields are ignored.
 */
#include "panels/wzcroppanel.h"

#include "config/rtvconfigobject.h"
#include "panels/wzprocpanelhelpers.h"
#include "project/wzobjectprojectcontroller.h"
#include "widgets/fields/wzcolorbutton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Gives null when there is no project or the project has no config, so callers must test the
// result before reading it.
RtvConfigObjectCrop *cropNode(const WzObjectProjectSPtr &project)
{
    return project && project->config() ? project->config()->imageProcessing()->crop() : nullptr;
}

// The box has no parent here; Qt gives it one when the layout holding it is attached to a widget.
// The range also clamps what setValue can display, which applyEdits has to allow for.
QSpinBox *spinBox(int minimum, int maximum)
{
    auto *box = new QSpinBox;
    box->setRange(minimum, maximum);
    return box;
}

QLabel *rightLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

CropPropertiesWidget::CropPropertiesWidget(const WzObjectProjectControllerSPtr &controller, QWidget *parent)
    : WzEyedropperPanel(controller, parent)
{
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    m_enable = new QCheckBox(tr("Enable"));
    m_reset = iconButton(QStringLiteral(":/images/reset.png"), tr("Reset Crop."), false);
    top->addWidget(m_enable);
    top->addStretch();
    top->addWidget(m_reset);
    layout->addLayout(top);
    layout->addSpacing(10);

    auto *cropGroup = new QGroupBox(tr("Crop"));
    auto *cropLayout = new QVBoxLayout(cropGroup);
    auto *grid = new QGridLayout;
    // Positions may be negative, so the crop can start left of or above the origin, while sizes
    // start at 0.
    m_x = spinBox(-10000, 10000);
    m_y = spinBox(-10000, 10000);
    m_width = spinBox(0, 100000);
    m_height = spinBox(0, 100000);
    grid->addWidget(rightLabel(QStringLiteral("X:")), 0, 0);
    grid->addWidget(m_x, 0, 1);
    grid->addItem(new QSpacerItem(10, 10), 0, 2);
    grid->addWidget(rightLabel(QStringLiteral("Y:")), 0, 3);
    grid->addWidget(m_y, 0, 4);
    grid->addWidget(rightLabel(tr("Width:")), 1, 0);
    grid->addWidget(m_width, 1, 1);
    grid->addWidget(rightLabel(tr("Height:")), 1, 3);
    grid->addWidget(m_height, 1, 4);
    cropLayout->addLayout(grid);
    cropLayout->addStretch();
    layout->addWidget(cropGroup);

    auto *orientationGroup = new QGroupBox(tr("Orientation"));
    auto *orientationLayout = new QHBoxLayout(orientationGroup);
    m_orientation = new QComboBox;
    // The degrees are stored as item data as well as text, because updateValues finds the entry by
    // findData and widgetValues reads it back with currentData.
    for (int degrees : {0, 90, 180, 270})
        m_orientation->addItem(QString::number(degrees), degrees);
    orientationLayout->addWidget(new QLabel(tr("Rotate Images:")));
    orientationLayout->addWidget(m_orientation);
    orientationLayout->addWidget(new QLabel(QStringLiteral("\u00b0")));
    orientationLayout->addStretch();
    layout->addWidget(orientationGroup);
    layout->addSpacing(10);

    auto *backgroundGroup = new QGroupBox(tr("Background"));
    auto *backgroundLayout = new QHBoxLayout(backgroundGroup);
    m_bgColor = new WzColorButton;
    m_bgColor->setShowAlpha(false);
    // Has to come before eyedropperButton() is placed in the row below, since this call creates
    // the button.
    createEyedropperButton(tr("Pick a background color from the image."));
    m_transparent = new QCheckBox(tr("transparent"));
    backgroundLayout->addWidget(new QLabel(tr("Color:")));
    backgroundLayout->addWidget(m_bgColor);
    backgroundLayout->addWidget(eyedropperButton());
    backgroundLayout->addSpacing(10);
    backgroundLayout->addWidget(m_transparent);
    backgroundLayout->addStretch();
    layout->addWidget(backgroundGroup);
    layout->addStretch();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    // Names for style sheets and tests.
    m_enable->setObjectName(QStringLiteral("enable"));
    m_x->setObjectName(QStringLiteral("x"));
    m_y->setObjectName(QStringLiteral("y"));
    m_width->setObjectName(QStringLiteral("width"));
    m_height->setObjectName(QStringLiteral("height"));
    m_orientation->setObjectName(QStringLiteral("orientation"));
    m_bgColor->setObjectName(QStringLiteral("bgcolor"));
    m_transparent->setObjectName(QStringLiteral("transparent"));
    m_reset->setObjectName(QStringLiteral("reset"));
    // Connected only after the fields are built: adding the first orientation entry moves the
    // combo box's index from -1 to 0, which would otherwise count as an edit.
    connect(m_enable, &QCheckBox::stateChanged, this, &CropPropertiesWidget::slotPropertyEdited);
    connect(m_transparent, &QCheckBox::stateChanged, this, &CropPropertiesWidget::slotPropertyEdited);
    for (QSpinBox *box : {m_x, m_y, m_width, m_height})
        connect(box, &QSpinBox::valueChanged, this, &CropPropertiesWidget::slotPropertyEdited);
    connect(m_orientation, &QComboBox::currentIndexChanged, this, &CropPropertiesWidget::slotPropertyEdited);
    connect(m_bgColor, &WzColorButton::signalColorChanged, this, &CropPropertiesWidget::slotPropertyEdited);
    connect(m_reset, &QPushButton::pressed, this, &CropPropertiesWidget::slotResetCrop);

    updateValues();
    if (const WzObjectProjectSPtr p = project())
        connect(p.data(), &WzObjectProject::cropChanged, this, &CropPropertiesWidget::updateValues);
}

// Takes a snapshot of the fields as displayed, which can differ from the stored crop where a field
// cannot show the stored value. With no orientation selected, currentData is invalid and the
// result is 0.
WzObjectCrop CropPropertiesWidget::widgetValues() const
{
    const QVariant orientation = m_orientation->currentData();
    // The values are matched to the members of WzObjectCrop by position, so this order must follow
    // the struct's declaration.
    return {m_enable->isChecked(), m_x->value(),
            m_y->value(),          m_width->value(),
            m_height->value(),     orientation.isValid() ? orientation.toInt() : 0,
            m_bgColor->color(),    m_transparent->isChecked()};
}

// Without a crop node it returns early and the fields keep what they showed before.
void CropPropertiesWidget::updateValues()
{
    const RtvConfigObjectCrop *crop = cropNode(project());
    if (!crop)
        return;
    // The setters below emit change signals; without the flag, loading a crop would send
    // half-loaded values back as edits.
    m_updating = true;
    m_enable->setChecked(crop->enable());
    m_x->setValue(crop->xpos());
    m_y->setValue(crop->ypos());
    m_width->setValue(crop->width());
    m_height->setValue(crop->height());
    // An angle outside the list makes findData return -1, which leaves the box with no selection.
    m_orientation->setCurrentIndex(m_orientation->findData(crop->orientation()));
    m_bgColor->setColor(crop->bgColor(), false);
    m_transparent->setChecked(crop->bgTransparent());
    // The enable box is left out of the list below, so that a disabled crop can be switched on
    // again.
    const bool on = m_enable->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{m_reset, m_x, m_y, m_width, m_height, m_orientation, m_bgColor,
                                                       m_transparent, eyedropperButton()})
        w->setEnabled(on);
    // Read back from the fields after they are filled, not copied from the crop, so that it holds
    // the clamped values applyEdits needs to recognise an untouched field.
    m_shown = widgetValues();
    m_updating = false;
}

void CropPropertiesWidget::slotPropertyEdited()
{
    applyEdits(false);
}

// With reset false, a request is sent only if some value differs from the stored crop. With reset
// true, the comparison is skipped and the field values are sent as they are.
void CropPropertiesWidget::applyEdits(bool reset)
{
    if (m_updating)
        return;
    const WzObjectProjectSPtr p = project();
    const RtvConfigObjectCrop *crop = cropNode(p);
    const WzObjectProjectControllerSPtr c = controller();
    if (!crop || !c)
        return;
    // Allocated after the early returns, so those paths have nothing to free.
    auto *record = new WzObjectCrop(widgetValues());
    QString text;
    CropProperty kind = CropNone;
    if (reset) {
        text = tr("Reset Crop");
        kind = CropReset;
    } else {
        // Fields the user did not touch keep the stored value, even where the widget clamps it.
        record->xpos = untouchedOrEdited(record->xpos, m_shown.xpos, crop->xpos());
        // For example, a stored width of 150000 is displayed as 100000, the box's maximum. Editing
        // only X finds the width equal to m_shown and keeps 150000; a plain copy of the fields
        // would shrink it to 100000.
        record->ypos = untouchedOrEdited(record->ypos, m_shown.ypos, crop->ypos());
        record->width = untouchedOrEdited(record->width, m_shown.width, crop->width());
        record->height = untouchedOrEdited(record->height, m_shown.height, crop->height());
        record->orientation = untouchedOrEdited(record->orientation, m_shown.orientation, crop->orientation());
        // The tests run in sequence and a later match replaces an earlier one. If both X and width
        // differ, the text and kind are those of the width, while the record still carries both
        // changes.
        if (record->enable != crop->enable()) {
            text = record->enable ? tr("Enable Crop") : tr("Disable Crop");
            kind = CropEnable;
        }
        if (record->xpos != crop->xpos()) {
            text = tr("Modify Crop X Position");
            kind = CropX;
        }
        if (record->ypos != crop->ypos()) {
            text = tr("Modify Crop Y Position");
            kind = CropY;
        }
        if (record->width != crop->width()) {
            text = tr("Modify Crop Width");
            kind = CropWidth;
        }
        if (record->height != crop->height()) {
            text = tr("Modify Crop Height");
            kind = CropHeight;
        }
        if (record->orientation != crop->orientation()) {
            text = tr("Modify Image Orientation");
            kind = CropOrientation;
        }
        if (record->bgColor != crop->bgColor()) {
            text = tr("Modify Crop Background Color");
            kind = CropBgColor;
        }
        if (record->bgTransparent != crop->bgTransparent()) {
            text = tr("Modify Crop Background Transparency");
            kind = CropBgTransparent;
        }
        // Nothing differs from the stored crop, so the record is freed here instead of being
        // handed to the controller.
        if (kind == CropNone) {
            delete record;
            return;
        }
    }
    c->slotModifyCropObject(text, record, kind);
}

// Sets the crop to the whole current image: a 6000 x 3000 image gives 0, 0, 6000, 3000. The other
// settings keep the values their fields show.
void CropPropertiesWidget::slotResetCrop()
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return;
    // The reset takes the size of the image on show; before the viewer has loaded one there
    // is no size to reset to.
    const WzImageSPtr image = p->currentImage();
    if (!image)
        return;
    // Holds back the signals of the four setValue calls, so that the reset goes out as one request
    // and not as up to four separate edits.
    m_updating = true;
    m_x->setValue(0);
    m_y->setValue(0);
    m_width->setValue(image->width());
    m_height->setValue(image->height());
    // Must be cleared before applyEdits, which returns at once while the flag is set.
    m_updating = false;
    applyEdits(true);
}

// Uses only the processed colour. Samples are ignored outside eyedropper mode, and a colour the
// button already shows causes no new request.
void CropPropertiesWidget::setSampledColor(const QColor &, const QColor &processedColor)
{
    if (!eyedropperMode() || processedColor == m_bgColor->color())
        return;
    m_bgColor->setColor(processedColor, false);
    applyEdits(false);
}

/*
 * Fills the panel's fields from the transform node of the project's config and turns user edits
 * into calls on the controller; the config is not written here directly. updateValues copies the
 * stored values into the fields and remembers what they then show, and slotPropertyEdited compares
 * field, remembered and stored values to find what changed. Values travel as arrays whose index
 * order has to agree in the helpers that read, show and send them. While the shared flag
 * m_updating is set, the slots for edits and mode buttons return at once, so changes made by code
 * are not taken for the user's.
 */
#include "panels/wztransformationpanel.h"

#include "config/rtvconfigobject.h"
#include "panels/wzprocpanelhelpers.h"
#include "project/wzobjectprojectcontroller.h"
#include "widgets/editors/focusspinbox.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Returns null without a project or a config, and callers test for that. The nodes below the
// config are followed unchecked, so a config is expected to have its imageProcessing node.
RtvConfigObjectTransform *transformNode(const WzObjectProjectSPtr &project)
{
    return project && project->config() ? project->config()->imageProcessing()->transform() : nullptr;
}

FocusSpinBox *offsetField()
{
    auto *box = new FocusSpinBox;
    box->setRange(-10000, 10000);
    return box;
}

QPushButton *modeButton(const QString &toolTip)
{
    return iconButton(QStringLiteral(":/images/actions/tool.png"), toolTip, true);
}

// "X:" x, "Y:" y, then a stretch and the optional mode button.
QHBoxLayout *pairRow(QWidget *x, QWidget *y, QPushButton *mode)
{
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("X:")));
    row->addWidget(x);
    row->addSpacing(10);
    row->addWidget(new QLabel(QStringLiteral("Y:")));
    row->addWidget(y);
    row->addStretch();
    if (mode)
        row->addWidget(mode);
    return row;
}

// The order is anchor, major X and Y, minor X and Y, row X and Y. dewobbleFields, the field list
// in updateValues and the arguments in slotPropertyEdited follow it, so a change here has to be
// made there too. No column is involved: the images of a row share these values within a state. A
// row and state without an entry read as seven zeros, so untouched fields showing 0 match it and
// no command is sent.
std::array<int, 7> storedDewobble(const RtvConfigObjectTransform *transform, int row, int state)
{
    const RtvConfigObjectTransformDewobble *d = transform->dewobble(row, state);
    if (!d)
        return {};
    return {d->anchorImage(), d->majorOffX(), d->majorOffY(), d->minorOffX(),
            d->minorOffY(),   d->rowOffX(),   d->rowOffY()};
}

// A missing entry reads as offset 0, 0, the same as one that stores zeros. The parameters go row,
// then column, while the controller's slotModifyIndividualTransform is called with column first.
std::array<int, 2> storedIndividual(const RtvConfigObjectTransform *transform, int row, int column, int state)
{
    const RtvConfigObjectTransformIndividual *i = transform->individualTransform(row, column, state);
    return i ? std::array<int, 2>{i->offX(), i->offY()} : std::array<int, 2>{};
}

// Indices 0 to 2 are the translation, 3 to 5 the rotation and 6 the scale. slotPropertyEdited
// relies on these limits when it picks the undo text, and on the order when it names the property.
std::array<double, 7> stored3d(const RtvConfigObjectTransform *transform)
{
    const RtvConfigObjectTransform3D *t = transform->transform3D();
    const RtvConfigObject3DVector *translation = t->translation();
    const RtvConfigObject3DVector *rotation = t->rotation();
    return {translation->x(), translation->y(), translation->z(), rotation->x(),
            rotation->y(),    rotation->z(),    t->scale()};
}

// Fields the user left alone contribute the stored value, not the clamped or rounded one shown.
template <typename T, std::size_t N>
std::array<T, N> untouchedOrEdited(const std::array<T, N> &fields, const std::array<T, N> &shown,
                                   const std::array<T, N> &stored)
{
    std::array<T, N> result;
    // The leading :: picks the helper for single values in the global namespace; without it the
    // name would be looked up here first and find this array template. Example: a stored X of
    // 12000 shows as 10000 because of the field's range. If the user then edits only Y, X still
    // equals what was shown, so 12000 is passed on and not 10000.
    for (std::size_t i = 0; i < N; ++i)
        result[i] = ::untouchedOrEdited(fields[i], shown[i], stored[i]);
    return result;
}

} // namespace

// Builds the controls for images and for models alike; updateControlStates later shows the set
// that fits the project's input. A null project is allowed: the fields then keep their starting
// values and no project signals are connected.
TransformationPropertiesWidget::TransformationPropertiesWidget(const WzObjectProjectControllerSPtr &controller,
                                                               QWidget *parent)
    : WzObjectWidget(controller, parent)
{
    const WzObjectProjectSPtr p = project();
    m_layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    m_enable = new QCheckBox(tr("Enable"));
    top->addWidget(m_enable);
    top->addStretch();
    m_layout->addLayout(top);
    m_layout->addSpacing(10);

    m_individualMode = modeButton(tr("Toggle individual offset mode in viewer."));
    m_individualGroup = new QGroupBox(tr("Individual Offset"));
    m_individualX = offsetField();
    m_individualY = offsetField();
    m_individualGroup->setLayout(pairRow(m_individualX, m_individualY, m_individualMode));
    m_layout->addWidget(m_individualGroup);

    m_majorMode = modeButton(tr("Toggle dewobble major axis mode in viewer."));
    m_minorMode = modeButton(tr("Toggle dewobble minor axis mode in viewer."));
    m_rowOffsetMode = modeButton(tr("Toggle row offset mode in viewer."));
    m_dewobbleGroup = new QGroupBox(tr("Dewobble"));
    auto *dewobbleLayout = new QVBoxLayout(m_dewobbleGroup);
    m_anchor = new FocusSpinBox;
    // With 36 columns the anchor runs from 0 to 35, and wrapping makes a step up from 35 land on
    // 0. The std::max keeps the upper limit at 0 when the project has no columns, where columns()
    // - 1 would be negative.
    m_anchor->setRange(0, p ? std::max(0, p->columns() - 1) : 0);
    m_anchor->setWrapping(true);
    auto *anchorRow = new QHBoxLayout;
    auto *anchorForm = new QFormLayout;
    anchorForm->addRow(tr("Anchor Image:"), m_anchor);
    anchorRow->addLayout(anchorForm);
    anchorRow->addStretch();
    dewobbleLayout->addLayout(anchorRow);
    dewobbleLayout->addSpacing(10);
    m_majorX = offsetField();
    m_majorY = offsetField();
    m_minorX = offsetField();
    m_minorY = offsetField();
    dewobbleLayout->addWidget(new QLabel(tr("Offset Major:")));
    dewobbleLayout->addLayout(pairRow(m_majorX, m_majorY, m_majorMode));
    dewobbleLayout->addWidget(new QLabel(tr("Offset Minor:")));
    dewobbleLayout->addLayout(pairRow(m_minorX, m_minorY, m_minorMode));
    m_layout->addWidget(m_dewobbleGroup);

    m_rowOffsetGroup = new QGroupBox(tr("Row Offset"));
    m_rowX = offsetField();
    m_rowY = offsetField();
    m_rowOffsetGroup->setLayout(pairRow(m_rowX, m_rowY, m_rowOffsetMode));
    m_layout->addWidget(m_rowOffsetGroup);

    // The two calls append their groups to m_layout, so their place in this sequence is their
    // place on the panel.
    m_translationGroup =
        addVectorGroup(tr("Translation"), m_translationX, m_translationY, m_translationZ, -10000, 10000);
    m_rotationGroup = addVectorGroup(tr("Rotation"), m_rotationX, m_rotationY, m_rotationZ, -180, 180);
    m_layout->addSpacing(10);
    auto *scaleRow = new QHBoxLayout;
    m_scaleLabel = new QLabel(tr("Scale:"));
    m_scale = new QDoubleSpinBox;
    // At the field's two decimals the smallest positive scale is 0.01; a scale of 0 would
    // collapse the model to a point.
    m_scale->setRange(0.01, 10000);
    scaleRow->addWidget(m_scaleLabel);
    scaleRow->addWidget(m_scale);
    scaleRow->addStretch();
    m_layout->addLayout(scaleRow);
    m_layout->addStretch();

    if (const RtvConfigObjectTransform *transform = transformNode(p))
        m_enable->setChecked(transform->enable());

    // Names for style sheets and tests.
    m_enable->setObjectName(QStringLiteral("enable"));
    m_individualX->setObjectName(QStringLiteral("individualX"));
    m_individualY->setObjectName(QStringLiteral("individualY"));
    m_anchor->setObjectName(QStringLiteral("anchor"));
    m_majorX->setObjectName(QStringLiteral("majorX"));
    m_majorY->setObjectName(QStringLiteral("majorY"));
    m_minorX->setObjectName(QStringLiteral("minorX"));
    m_minorY->setObjectName(QStringLiteral("minorY"));
    m_rowX->setObjectName(QStringLiteral("rowX"));
    m_rowY->setObjectName(QStringLiteral("rowY"));
    m_translationX->setObjectName(QStringLiteral("translationX"));
    m_translationY->setObjectName(QStringLiteral("translationY"));
    m_translationZ->setObjectName(QStringLiteral("translationZ"));
    m_rotationX->setObjectName(QStringLiteral("rotationX"));
    m_rotationY->setObjectName(QStringLiteral("rotationY"));
    m_rotationZ->setObjectName(QStringLiteral("rotationZ"));
    m_scale->setObjectName(QStringLiteral("scale"));
    m_individualMode->setObjectName(QStringLiteral("individualMode"));
    m_majorMode->setObjectName(QStringLiteral("majorMode"));
    m_minorMode->setObjectName(QStringLiteral("minorMode"));
    m_rowOffsetMode->setObjectName(QStringLiteral("rowOffsetMode"));
    m_individualGroup->setObjectName(QStringLiteral("individualGroup"));
    m_dewobbleGroup->setObjectName(QStringLiteral("dewobbleGroup"));
    m_rowOffsetGroup->setObjectName(QStringLiteral("rowOffsetGroup"));
    // The edit slot takes no arguments, so it can serve the check box, the integer fields and the
    // decimal fields. It works out what changed by comparing values, not from the sender.
    connect(m_enable, &QCheckBox::stateChanged, this, &TransformationPropertiesWidget::slotPropertyEdited);
    for (FocusSpinBox *box :
         {m_individualX, m_individualY, m_anchor, m_majorX, m_majorY, m_minorX, m_minorY, m_rowX, m_rowY})
        connect(box, &QSpinBox::valueChanged, this, &TransformationPropertiesWidget::slotPropertyEdited);
    connect(m_scale, &QDoubleSpinBox::valueChanged, this, &TransformationPropertiesWidget::slotPropertyEdited);
    for (FocusSpinBox *box : {m_individualX, m_individualY})
        connect(box, &FocusSpinBox::focusIn, this, &TransformationPropertiesWidget::slotToggleIndTransform);
    // The anchor shares the major axis mode, so entering any of these three fields checks the same
    // button.
    for (FocusSpinBox *box : {m_anchor, m_majorX, m_majorY})
        connect(box, &FocusSpinBox::focusIn, this, &TransformationPropertiesWidget::slotToggleDewobbleMajor);
    for (FocusSpinBox *box : {m_minorX, m_minorY})
        connect(box, &FocusSpinBox::focusIn, this, &TransformationPropertiesWidget::slotToggleDewobbleMinor);
    for (FocusSpinBox *box : {m_rowX, m_rowY})
        connect(box, &FocusSpinBox::focusIn, this, &TransformationPropertiesWidget::slotToggleRowOffset);
    connect(m_individualMode, &QPushButton::toggled, this, &TransformationPropertiesWidget::slotIndTransformMode);
    connect(m_majorMode, &QPushButton::toggled, this, &TransformationPropertiesWidget::slotDewobbleMajorMode);
    connect(m_minorMode, &QPushButton::toggled, this, &TransformationPropertiesWidget::slotDewobbleMinorMode);
    connect(m_rowOffsetMode, &QPushButton::toggled, this, &TransformationPropertiesWidget::slotRowOffsetMode);

    // The edit signals are already connected, but m_updating keeps this first fill from coming
    // back as edits. It also records the shown values that the first real edit is compared with.
    updateValues();
    if (p) {
        connect(p.data(), &WzObjectProject::transformationsChanged, this,
                &TransformationPropertiesWidget::updateValues);
        // The image fields belong to the current row, column and state, so moving to another view
        // has to refill them. Otherwise an edit would be compared with, and written to, a
        // different image from the one displayed.
        connect(p.data(), &WzObjectProject::currentViewChanged, this, &TransformationPropertiesWidget::updateValues);
    }
}

// Creates three labelled spin boxes and hands them back through the pointer references, so the
// caller's members are set on return. m_layout has to exist already, since the finished group is
// appended to it.
QGroupBox *TransformationPropertiesWidget::addVectorGroup(const QString &title, QDoubleSpinBox *&x, QDoubleSpinBox *&y,
                                                          QDoubleSpinBox *&z, double minimum, double maximum)
{
    auto *group = new QGroupBox(title);
    auto *row = new QHBoxLayout(group);
    // Addresses of the caller's pointers, so that the loop can assign x, y and z by index.
    QDoubleSpinBox **fields[] = {&x, &y, &z};
    const QString labels[] = {QStringLiteral("X:"), QStringLiteral("Y:"), QStringLiteral("Z:")};
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            row->addSpacing(10);
        auto *box = new QDoubleSpinBox;
        // The range is set before the signal is connected, so a value moved by the new limits
        // could not reach the edit slot.
        box->setRange(minimum, maximum);
        connect(box, &QDoubleSpinBox::valueChanged, this, &TransformationPropertiesWidget::slotPropertyEdited);
        row->addWidget(new QLabel(labels[i]));
        row->addWidget(box);
        *fields[i] = box;
    }
    row->addStretch();
    m_layout->addWidget(group);
    return group;
}

// Reads the fields in the index order of storedDewobble, so the two arrays can be compared element
// by element.
std::array<int, 7> TransformationPropertiesWidget::dewobbleFields() const
{
    return {m_anchor->value(), m_majorX->value(), m_majorY->value(), m_minorX->value(),
            m_minorY->value(), m_rowX->value(),   m_rowY->value()};
}

// Uses the index order of stored3d. The values come back at the precision of the boxes: with two
// decimals a stored 1.2345 reads as 1.23, so these numbers cannot be compared with the stored ones
// directly.
std::array<double, 7> TransformationPropertiesWidget::fields3d() const
{
    return {m_translationX->value(), m_translationY->value(), m_translationZ->value(), m_rotationX->value(),
            m_rotationY->value(),    m_rotationZ->value(),    m_scale->value()};
}

// Refills only the fields of the current kind of input, image or model, and leaves the others as
// they were. Without a transform node it returns before touching the flag or any field.
void TransformationPropertiesWidget::updateValues()
{
    const WzObjectProjectSPtr p = project();
    const RtvConfigObjectTransform *transform = transformNode(p);
    if (!transform)
        return;
    // Each setValue below that changes a field emits valueChanged. Without the flag, the first one
    // would run slotPropertyEdited while the remaining fields still hold the values of the
    // previous view.
    m_updating = true;
    m_enable->setChecked(transform->enable());
    if (p->is3dModelInput()) {
        const std::array<double, 7> values = stored3d(transform);
        QDoubleSpinBox *fields[] = {m_translationX, m_translationY, m_translationZ, m_rotationX,
                                    m_rotationY,    m_rotationZ,    m_scale};
        for (int i = 0; i < 7; ++i)
            fields[i]->setValue(values[i]);
        // Read back from the boxes, not copied from the stored values, so that clamping and
        // rounding are included. A field that still equals this number later counts as untouched.
        m_shown3d = fields3d();
    } else {
        const int column = p->currentColumn(), row = p->currentRow(), state = p->currentState();
        const std::array<int, 2> individual = storedIndividual(transform, row, column, state);
        m_individualX->setValue(individual[0]);
        m_individualY->setValue(individual[1]);
        const std::array<int, 7> dewobble = storedDewobble(transform, row, state);
        FocusSpinBox *fields[] = {m_anchor, m_majorX, m_majorY, m_minorX, m_minorY, m_rowX, m_rowY};
        for (int i = 0; i < 7; ++i)
            fields[i]->setValue(dewobble[i]);
        m_shownIndividual = {m_individualX->value(), m_individualY->value()};
        m_shownDewobble = dewobbleFields();
    }
    // Has to follow setChecked above, because it takes the enabled state from the check box and
    // not from the config.
    updateControlStates();
    m_updating = false;
}

// Visibility depends on the kind of input and the number of rows, while the check box only greys
// the controls out. Switching the transformations off therefore leaves their values readable.
void TransformationPropertiesWidget::updateControlStates()
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return;
    const bool model = p->is3dModelInput();
    const bool on = m_enable->isChecked();
    m_individualGroup->setVisible(!model);
    m_dewobbleGroup->setVisible(!model);
    // A row offset moves one row against the others: with a single row there is nothing to
    // line up.
    m_rowOffsetGroup->setVisible(!model && p->rows() > 1);
    for (QWidget *w : std::initializer_list<QWidget *>{m_translationGroup, m_rotationGroup, m_scaleLabel, m_scale})
        w->setVisible(model);
    for (QWidget *w : std::initializer_list<QWidget *>{m_individualGroup, m_dewobbleGroup, m_rowOffsetGroup,
                                                       m_translationGroup, m_rotationGroup, m_scaleLabel, m_scale})
        w->setEnabled(on);
}

// Sends at most one command per call. The enable state is checked first, then for a model its
// seven values, or for images the individual offset and after it the dewobble values with the row
// offset. The new values go to the controller, and the stored ones serve only for comparison.
void TransformationPropertiesWidget::slotPropertyEdited()
{
    if (m_updating)
        return;
    const WzObjectProjectSPtr p = project();
    const RtvConfigObjectTransform *transform = transformNode(p);
    const WzObjectProjectControllerSPtr c = controller();
    if (!transform || !c)
        return;
    // A toggle of the check box is a command of its own, so the fields are not looked at in that
    // pass.
    if (m_enable->isChecked() != transform->enable()) {
        c->slotEnableTransformations(m_enable->isChecked() ? tr("Enable Transformations")
                                                           : tr("Disable Transformations"),
                                     m_enable->isChecked());
        return;
    }
    if (p->is3dModelInput()) {
        const std::array<double, 7> stored = stored3d(transform);
        // Takes the stored number for a field the user left alone. A scale stored as 1.2345 and
        // shown as 1.23 thus stays 1.2345 when only a rotation is edited.
        const std::array<double, 7> values = untouchedOrEdited(fields3d(), m_shown3d, stored);
        for (int i = 0; i < 7; ++i) {
            // An untouched value is the stored one itself and passes as equal, two zeros included.
            // Against a stored 0 any other value counts as a change, since the tolerance is
            // relative to the smaller number.
            if (qFuzzyCompare(values[i], stored[i]))
                continue;
            const QString text = i < 3   ? tr("Modify 3D Translation")
                                 : i < 6 ? tr("Modify 3D Rotation")
                                         : tr("Modify 3D Scale");
            // All seven values are sent, along with the property that differs first. Example: an
            // edit of rotation Y is found at i = 4, which gives the text for rotation and
            // Transform3DProperty(5). The cast relies on the enum numbering the properties from 1
            // in the array's order.
            c->slotModify3dTransform(text, values[0], values[1], values[2], values[3], values[4], values[5], values[6],
                                     Transform3DProperty(i + 1));
            return;
        }
        return;
    }
    // The edit is stored for the view that is current now, which has to be the one the last refill
    // was made for.
    const int column = p->currentColumn(), row = p->currentRow(), state = p->currentState();
    const std::array<int, 2> individual =
        untouchedOrEdited(std::array<int, 2>{m_individualX->value(), m_individualY->value()}, m_shownIndividual,
                          storedIndividual(transform, row, column, state));
    if (individual != storedIndividual(transform, row, column, state)) {
        // Column comes before row here, the reverse of storedIndividual. Both are plain integers,
        // so the compiler would not notice a swap.
        c->slotModifyIndividualTransform(tr("Modify Individual Offset"), individual[0], individual[1], column, row,
                                         state, true);
        return;
    }
    const std::array<int, 7> stored = storedDewobble(transform, row, state);
    const std::array<int, 7> dewobble = untouchedOrEdited(dewobbleFields(), m_shownDewobble, stored);
    // One changed element is enough to send the command, which carries all seven values. With
    // anchor 3 and major X changed from 0 to 5 it passes 3, 5 and the five other values as they
    // were.
    if (dewobble != stored)
        c->slotModifyDewobbleTransform(tr("Modify Dewobble"), dewobble[0], dewobble[1], dewobble[2], dewobble[3],
                                       dewobble[4], dewobble[5], dewobble[6], row, state, true);
}

// Unchecks the mode buttons without emitting any of the panel's mode signals, because the flag
// makes modeChanged return early. The caller has to end the viewer's mode itself if one is active.
void TransformationPropertiesWidget::turnOffTransformModes()
{
    m_updating = true;
    for (QPushButton *button : {m_individualMode, m_majorMode, m_minorMode, m_rowOffsetMode})
        button->setChecked(false);
    m_updating = false;
}

// Moves the keyboard focus to the anchor field without switching the mode. A focusIn emitted
// during setFocus would otherwise reach slotToggleDewobbleMajor and check the major axis button.
void TransformationPropertiesWidget::focusDewobbleAnchorImage()
{
    m_anchor->blockSignals(true);
    m_anchor->setFocus(Qt::OtherFocusReason);
    m_anchor->blockSignals(false);
}

// Entering an offset field checks its button, and the button's toggled signal then leads through
// slotIndTransformMode to modeChanged. Moving from X to Y changes nothing, as setChecked emits no
// signal when the button is already checked. The three slots below work the same way for their
// buttons.
void TransformationPropertiesWidget::slotToggleIndTransform()
{
    m_individualMode->setChecked(true);
}

void TransformationPropertiesWidget::slotToggleDewobbleMajor()
{
    m_majorMode->setChecked(true);
}

void TransformationPropertiesWidget::slotToggleDewobbleMinor()
{
    m_minorMode->setChecked(true);
}

void TransformationPropertiesWidget::slotToggleRowOffset()
{
    m_rowOffsetMode->setChecked(true);
}

// Keeps at most one mode button checked and reports the result through the given signal. All four
// buttons may be unchecked, when the user releases the active one; the signal then carries false.
void TransformationPropertiesWidget::modeChanged(QPushButton *button,
                                                 void (TransformationPropertiesWidget::*signal)(bool))
{
    if (m_updating)
        return;
    // Unchecking another button emits its toggled signal, which comes back into this method and
    // stops at the flag. If the major mode is active and the individual one is pressed, only
    // toggleIndividualTransformMode(true) goes out, with no false for the major mode, so a
    // receiver has to take it as a change of mode.
    m_updating = true;
    for (QPushButton *other : {m_individualMode, m_majorMode, m_minorMode, m_rowOffsetMode}) {
        if (other != button)
            other->setChecked(false);
    }
    emit(this->*signal)(button->isChecked());
    m_updating = false;
}

void TransformationPropertiesWidget::slotIndTransformMode()
{
    modeChanged(m_individualMode, &TransformationPropertiesWidget::toggleIndividualTransformMode);
}

void TransformationPropertiesWidget::slotDewobbleMajorMode()
{
    modeChanged(m_majorMode, &TransformationPropertiesWidget::toggleDewobbleMajorMode);
}

void TransformationPropertiesWidget::slotDewobbleMinorMode()
{
    modeChanged(m_minorMode, &TransformationPropertiesWidget::toggleDewobbleMinorMode);
}

void TransformationPropertiesWidget::slotRowOffsetMode()
{
    modeChanged(m_rowOffsetMode, &TransformationPropertiesWidget::toggleRowOffsetMode);
}

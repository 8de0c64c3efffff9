/*
 * Builds three collapsible sections for the start view with zoom, the pan and tilt limits and the
 * control settings, and turns user edits into records for the controller. updateValues fills the
 * fields from the stored settings; slotViewingParametersEdited reads them all back, compares them
 * with the stored ones and sends a complete record with the kind of change and an undo text. The
 * updating flag mutes that slot while code sets fields. A field may show a rounded, truncated or
 * clamped form of its value, so the helpers at the top decide whether it was really changed.
 */
#include "panels/viewingparameterspropertieswidget.h"

#include "config/configenumerations.h"
#include "config/rtvconfigobject.h"
#include "panels/panellayout.h"
#include "panels/wzprocpanelhelpers.h"
#include "project/wzobjectprojectcontroller.h"
#include "widgets/controls/wzcollapseheader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

const QString degree = QStringLiteral("\u00b0");

// Equal under the panel's rule for doubles: relative 1e-12, and 0 equals only 0.
bool sameDouble(double a, double b)
{
    // A relative tolerance means nothing against zero, so zero is compared exactly: 0 and 1e-15
    // differ, while 5 and 5 + 1e-13 count as equal.
    if (a == 0.0 || b == 0.0)
        return a == b;
    return qFuzzyCompare(a, b);
}

// Leaves the field untouched when it already holds the value, so a refill does not rewrite text
// the user is working on.
void setDouble(QDoubleSpinBox *spin, double value)
{
    if (!sameDouble(spin->value(), value))
        spin->setValue(value);
}

// A stored value the field cannot show exactly (out of range, more decimals) travels with
// another field's edit as stored, not as the field shows it; only a field the user changed
// carries its own value.
double keepStoredDouble(const QDoubleSpinBox *spin, double stored)
{
    // Repeats what the field does to a stored value. With two decimals, 12.3456 becomes 1235 / 100
    // = 12.35; if the field still reads 12.35, the stored 12.3456 is returned, and if it reads
    // 12.4, then 12.4 is. The limits are the field's current ones, so they must still be those of
    // the last refill.
    const double factor = std::pow(10.0, spin->decimals());
    const double shown = std::clamp(std::round(stored * factor) / factor, spin->minimum(), spin->maximum());
    return sameDouble(spin->value(), shown) ? stored : spin->value();
}

// The counterpart for whole-number fields that show a stored double, cut towards zero. A stored
// 12.7 is shown as 12 and stays 12.7 while the field reads 12; once the user picks 13, the result
// is 13.
double keepStoredTruncated(const QSpinBox *spin, double stored)
{
    const double truncated = std::trunc(stored);
    // The range is checked on the double before the conversion, because converting a double that
    // does not fit into an int is undefined. A stored 20000 in a field that ends at 9999 gives
    // 9999.
    const int shown = truncated >= spin->maximum()   ? spin->maximum()
                      : truncated <= spin->minimum() ? spin->minimum()
                                                     : int(truncated);
    return spin->value() == shown ? stored : spin->value();
}

} // namespace

// Works in a fixed order: create the widgets, fill them, then connect them. The first fill
// therefore runs before any field can report a change.
ViewingParametersPropertiesWidget::ViewingParametersPropertiesWidget(const WzObjectProjectControllerSPtr &controller,
                                                                     QWidget *parent)
    : PropsPanel(controller, parent)
{
    // The header and its content go into the panel's layout one below the other, so the order of
    // the addSection calls is the order of the sections on screen.
    auto addSection = [this](const QString &title, QWidget *content) {
        auto *header = new WzCollapseHeader(title, content, this);
        layout->addWidget(header);
        layout->addWidget(content);
        header->setVisible(true);
        addHeader(header, false);
    };
    auto label = [](const QString &text, QWidget *owner) { return new QLabel(text, owner); };

    // Default View
    auto *viewContent = new QWidget(this);
    auto *view = new QGridLayout(viewContent);
    view->setColumnStretch(3, 2);
    auto *defaultLabel = label(tr("Default"), viewContent);
    auto *currentLabel = label(tr("Current"), viewContent);
    defaultLabel->setAlignment(Qt::AlignCenter);
    currentLabel->setAlignment(Qt::AlignCenter);
    view->addWidget(defaultLabel, 0, 1);
    view->addWidget(currentLabel, 0, 2);
    // Addresses of the member pointers, so that one loop can create and assign all three rows. The
    // arrays must keep the same order, and the tests for i == 1 and i == 2 below rely on row and
    // state being second and third.
    QSpinBox **fields[] = {&defaultColumn, &defaultRow, &defaultState};
    QLabel **currents[] = {&currentColumn, &currentRow, &currentState};
    const QString names[] = {tr("Column:"), tr("Row:"), tr("State:")};
    for (int i = 0; i < 3; ++i) {
        auto *name = label(names[i], viewContent);
        *fields[i] = new QSpinBox(viewContent);
        // As wide as the project panel lets the grid grow.
        (*fields[i])->setRange(0, 9999);
        *currents[i] = new QLabel(viewContent);
        (*currents[i])->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Shifted by one because grid row 0 holds the captions Default and Current.
        view->addWidget(name, i + 1, 0);
        view->addWidget(*fields[i], i + 1, 1);
        view->addWidget(*currents[i], i + 1, 2);
        // Remembered so that updateValues can hide the whole line for a project with fewer than
        // two rows; the state line is treated alike. The column line stays visible.
        if (i == 1)
            rowWidgets = {name, *fields[i], *currents[i]};
        if (i == 2)
            stateWidgets = {name, *fields[i], *currents[i]};
    }
    auto toolButton = [viewContent](const QString &text, const QString &tip) {
        auto *button = new QToolButton(viewContent);
        button->setText(text);
        button->setToolTip(tip);
        return button;
    };
    resetButton = toolButton(tr("Reset"), tr("Reset default view"));
    gotoButton = toolButton(tr("Go To"), tr("Go to default view"));
    setButton = toolButton(tr("Set"), tr("Apply current view as default view"));
    view->addWidget(resetButton, 4, 0, Qt::AlignRight);
    view->addWidget(gotoButton, 4, 1, Qt::AlignRight);
    view->addWidget(setButton, 4, 2, Qt::AlignRight);
    view->addItem(new QSpacerItem(10, 10), 5, 0);

    zoomBox = new QGroupBox(tr("Zoom"), viewContent);
    // The check mark of the group box is itself the allow-zoom setting. Unticking it also makes Qt
    // disable the fields inside.
    zoomBox->setCheckable(true);
    auto *zoom = new QGridLayout(zoomBox);
    zoomDefault = new QDoubleSpinBox(zoomBox);
    zoomDefault->setRange(1, 99);
    unitFactor = new QRadioButton(tr("Factor"), zoomBox);
    unitPixels = new QRadioButton(tr("Pixels"), zoomBox);
    unitGroup.setExclusive(true);
    unitGroup.addButton(unitFactor);
    unitGroup.addButton(unitPixels);
    // Range and suffix depend on the unit, so slotMaxZoomUnitChanged sets them when the fields are
    // filled.
    zoomMax = new QDoubleSpinBox(zoomBox);
    zoomMax->setDecimals(1);
    centerX = new QSpinBox(zoomBox);
    centerY = new QSpinBox(zoomBox);
    for (QSpinBox *spin : {centerX, centerY}) {
        // These limits are repeated as the clamp in updateValues, and the two must agree.
        spin->setRange(-9999, 9999);
        spin->setSingleStep(10);
    }
    autoMove = new QCheckBox(tr("Auto move mode"), zoomBox);
    zoom->addWidget(label(tr("Default:"), zoomBox), 0, 0);
    zoom->addLayout(rowWithStretch({zoomDefault}), 0, 1);
    zoom->addWidget(label(tr("Max Zoom in:"), zoomBox), 1, 0);
    zoom->addLayout(rowWithStretch({unitFactor, unitPixels}), 1, 1);
    zoom->addWidget(label(tr("Maximum:"), zoomBox), 2, 0);
    zoom->addLayout(rowWithStretch({zoomMax}), 2, 1);
    zoom->addWidget(label(tr("Center:"), zoomBox), 3, 0);
    zoom->addLayout(rowWithStretch({centerX, centerY}), 3, 1);
    zoom->addWidget(label(tr("Move:"), zoomBox), 4, 0);
    zoom->addLayout(rowWithStretch({autoMove}), 4, 1);
    view->addWidget(zoomBox, 6, 0, 1, 4);
    addSection(tr("Default View"), viewContent);

    // Viewing Limits
    auto *limitsContent = new QWidget(this);
    auto *limits = new QGridLayout(limitsContent);
    panMin = new QDoubleSpinBox(limitsContent);
    panMax = new QDoubleSpinBox(limitsContent);
    tiltMin = new QDoubleSpinBox(limitsContent);
    tiltMax = new QDoubleSpinBox(limitsContent);
    // These are the outer limits. updateValues narrows the upper end of panMin and the lower end
    // of panMax to the stored partner value, and does the same for tilt.
    for (QDoubleSpinBox *spin : {panMin, panMax}) {
        spin->setRange(0, 360);
        spin->setSuffix(degree);
    }
    for (QDoubleSpinBox *spin : {tiltMin, tiltMax}) {
        spin->setRange(-90, 90);
        spin->setSuffix(degree);
    }
    limits->addWidget(label(tr("Pan Range:"), limitsContent), 0, 0);
    limits->addLayout(rowWithStretch({panMin, label(QStringLiteral(" - "), limitsContent), panMax}), 0, 1);
    limits->addWidget(label(tr("Tilt Range:"), limitsContent), 1, 0);
    limits->addLayout(rowWithStretch({tiltMin, label(QStringLiteral(" - "), limitsContent), tiltMax}), 1, 1);
    addSection(tr("Viewing Limits"), limitsContent);

    // Control
    auto *controlContent = new QWidget(this);
    auto *control = new QGridLayout(controlContent);
    controlType = new QComboBox(controlContent);
    controlType->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The type number is stored as item data, and the code looks entries up by that and not by
    // their position.
    for (int type = 0; type <= 2; ++type)
        controlType->addItem(enumLabel(WzConfigEnum::ObjectControlType, type), type);
    wrapHorizontal = new QCheckBox(tr("wrap"), controlContent);
    reverseHorizontal = new QCheckBox(tr("reverse"), controlContent);
    wrapVertical = new QCheckBox(tr("wrap"), controlContent);
    reverseVertical = new QCheckBox(tr("reverse"), controlContent);
    swapAxes = new QCheckBox(tr("horizontal/vertical"), controlContent);
    control->addWidget(label(tr("Type:"), controlContent), 0, 0);
    control->addLayout(rowWithStretch({controlType}), 0, 1, 1, 2);
    control->addWidget(label(tr("Horizontal:"), controlContent), 1, 0);
    control->addWidget(wrapHorizontal, 1, 1, 1, 2);
    control->addWidget(reverseHorizontal, 2, 1, 1, 2);
    control->addWidget(label(tr("Vertical:"), controlContent), 3, 0);
    control->addWidget(wrapVertical, 3, 1, 1, 2);
    control->addWidget(reverseVertical, 4, 1, 1, 2);
    control->addWidget(label(tr("Swap:"), controlContent), 5, 0);
    control->addWidget(swapAxes, 5, 1, 1, 2);
    control->setRowStretch(6, 2);
    control->setColumnStretch(5, 2);
    addSection(tr("Control"), controlContent);
    layout->addStretch();

    const WzObjectProjectSPtr p = project();
    updateValues();
    if (p) {
        connect(p.data(), &WzObjectProject::currentViewChanged, this,
                &ViewingParametersPropertiesWidget::viewerChanged);
        connect(p.data(), &WzObjectProject::objectProjectChanged, this,
                &ViewingParametersPropertiesWidget::updateValues);
        // A refill after a stored change also renews the mutual bounds of the limit fields and the
        // range of the maximum zoom.
        connect(p.data(), &WzObjectProject::viewingParametersUpdated, this,
                &ViewingParametersPropertiesWidget::updateValues);
        connect(p.data(), &WzObjectProject::inputModified, this, &ViewingParametersPropertiesWidget::updateValues);
    }

    // All editors lead to the same slot, which does not look at the sender but compares the whole
    // set of fields with the stored settings.
    connect(controlType, &QComboBox::currentIndexChanged, this,
            &ViewingParametersPropertiesWidget::slotViewingParametersEdited);
    for (QCheckBox *box : {wrapHorizontal, reverseHorizontal, wrapVertical, reverseVertical, swapAxes, autoMove})
        connect(box, &QCheckBox::stateChanged, this, &ViewingParametersPropertiesWidget::slotViewingParametersEdited);
    for (QSpinBox *spin : {defaultColumn, defaultRow, defaultState, centerX, centerY})
        connect(spin, &QSpinBox::valueChanged, this, &ViewingParametersPropertiesWidget::slotViewingParametersEdited);
    connect(zoomBox, &QGroupBox::toggled, this, &ViewingParametersPropertiesWidget::slotViewingParametersEdited);
    // buttonClicked is emitted for a user's click and not for setChecked, so a refill that selects
    // the unit sends nothing this way. By the time it arrives, the radio buttons already show the
    // new choice.
    connect(&unitGroup, &QButtonGroup::buttonClicked, this,
            &ViewingParametersPropertiesWidget::slotViewingParametersEdited);
    for (QDoubleSpinBox *spin : {zoomDefault, zoomMax, panMin, panMax, tiltMin, tiltMax})
        connect(spin, &QDoubleSpinBox::valueChanged, this,
                &ViewingParametersPropertiesWidget::slotViewingParametersEdited);
    connect(resetButton, &QToolButton::clicked, this, &ViewingParametersPropertiesWidget::slotResetViewingParams);
    connect(gotoButton, &QToolButton::clicked, this, &ViewingParametersPropertiesWidget::slotGotoViewingParams);
    connect(setButton, &QToolButton::clicked, this, &ViewingParametersPropertiesWidget::slotSetViewingParams);
}

// Only writes labels, which report no edits, so it needs no updating flag.
void ViewingParametersPropertiesWidget::viewerChanged()
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return;
    currentColumn->setText(QString::number(p->currentColumn()));
    currentRow->setText(QString::number(p->currentRow()));
    currentState->setText(QString::number(p->currentState()));
}

// Without a project nothing changes. With a project but no configuration, the panel is disabled
// and the fields keep their last contents.
void ViewingParametersPropertiesWidget::updateValues()
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return;
    // The setters below emit change signals. Without the flag, the first of them would build a
    // record from fields that are only partly filled.
    updating = true;
    setEnabled(p->config() != nullptr);
    if (const RtvConfigObject *config = p->config()) {
        const RtvConfigObjectControl *c = config->control();
        // Hidden fields are filled too, so that the value they carry with every edit is the
        // stored one and not one left from an earlier project.
        defaultColumn->setValue(c->startColumn());
        defaultRow->setValue(c->startRow());
        defaultState->setValue(c->startState());
        for (QWidget *w : std::as_const(rowWidgets))
            w->setVisible(p->rows() >= 2);
        for (QWidget *w : std::as_const(stateWidgets))
            w->setVisible(p->states() >= 2);
        zoomBox->setChecked(c->allowZoom());
        setDouble(zoomDefault, c->zoomDefault());
        (c->zoomMaxUnit() == 0 ? unitFactor : unitPixels)->setChecked(true);
        // Must follow the choice of the unit button, because the method reads the unit from
        // unitFactor to pick the range, the suffix and the stored value.
        slotMaxZoomUnitChanged();
        // Clamped as a double before the conversion to int: 12.7 is shown as 12 and -20000 as
        // -9999. keepStoredTruncated recognises both and returns the stored number on the next
        // edit.
        centerX->setValue(int(std::clamp(std::trunc(c->centerX()), -9999.0, 9999.0)));
        centerY->setValue(int(std::clamp(std::trunc(c->centerY()), -9999.0, 9999.0)));
        autoMove->setChecked(c->autoMoveMode());
        // Each limit field is bound by the other stored limit; the bounds go first so that a
        // stored value is not clamped by the bound of the previous refill.
        panMin->setMaximum(c->panMax());
        panMax->setMinimum(c->panMin());
        tiltMin->setMaximum(c->tiltMax());
        tiltMax->setMinimum(c->tiltMin());
        // If the last project had a pan range of 0 to 90 and this one has 100 to 200, panMin
        // accepts 100 only because its maximum was raised to 200 above; with the old bound it
        // would stop at 90.
        setDouble(panMin, c->panMin());
        setDouble(panMax, c->panMax());
        setDouble(tiltMin, c->tiltMin());
        setDouble(tiltMax, c->tiltMax());
        // For a type that is not in the list, findData gives -1 and the box shows no selection.
        // The edit slot then carries the stored type on.
        controlType->setCurrentIndex(controlType->findData(c->controlType()));
        wrapHorizontal->setChecked(c->wrapHorizontal());
        reverseHorizontal->setChecked(c->reverseHorizontal());
        wrapVertical->setChecked(c->wrapVertical());
        reverseVertical->setChecked(c->reverseVertical());
        swapAxes->setChecked(c->swapVerticalHorizontal());
    }
    updating = false;
}

// One field serves two stored values, the maximum as a factor and the maximum in pixels, and shows
// the one for the checked unit. The method does not set the updating flag itself; updateValues
// calls it with the flag already set, and without that its setters would count as edits.
void ViewingParametersPropertiesWidget::slotMaxZoomUnitChanged()
{
    const WzObjectProjectSPtr p = project();
    if (!p || !p->config())
        return;
    const RtvConfigObjectControl *c = p->config()->control();
    zoomMax->setDecimals(1);
    if (unitFactor->isChecked()) {
        zoomMax->setRange(1, 99);
        zoomMax->setSuffix(QString());
        setDouble(zoomMax, c->zoomMax());
    } else {
        // The range is set before the value, since a pixel value may go down to 0.1 while a factor
        // starts at 1: a stored 0.5 would be raised to 1 under the factor's range.
        zoomMax->setRange(0.1, 99);
        zoomMax->setSuffix(QStringLiteral("px"));
        setDouble(zoomMax, c->zoomMaxPixels());
    }
}

// Builds a full record whichever field was touched. Fields that still show their stored value
// contribute the stored value itself, so changing the tilt does not round the pan limits.
void ViewingParametersPropertiesWidget::slotViewingParametersEdited()
{
    const WzObjectProjectSPtr p = project();
    const WzObjectProjectControllerSPtr ctl = controller();
    if (updating || !p || !ctl || !p->config())
        return;
    const RtvConfigObjectControl *c = p->config()->control();
    auto r = std::make_unique<WzViewingParameters>();
    r->startColumn = keepStored(defaultColumn, c->startColumn());
    r->startRow = keepStored(defaultRow, c->startRow());
    r->startState = keepStored(defaultState, c->startState());
    // Without a selection the item data would turn into 0, so the stored type is kept instead.
    r->controlType = controlType->currentIndex() < 0 ? c->controlType() : controlType->currentData().toInt();
    r->wrapHorizontal = wrapHorizontal->isChecked();
    r->reverseHorizontal = reverseHorizontal->isChecked();
    r->wrapVertical = wrapVertical->isChecked();
    r->reverseVertical = reverseVertical->isChecked();
    r->swapVerticalHorizontal = swapAxes->isChecked();
    r->allowZoom = zoomBox->isChecked();
    r->autoMoveMode = autoMove->isChecked();
    r->zoomMaxUnit = unitFactor->isChecked() ? 0 : 1;
    r->zoomDefault = keepStoredDouble(zoomDefault, c->zoomDefault());
    // Looked up for the unit now checked, because factor and pixels are stored separately.
    const double storedMax = r->zoomMaxUnit == 1 ? c->zoomMaxPixels() : c->zoomMax();
    r->zoomMax = keepStoredDouble(zoomMax, storedMax);
    r->centerX = keepStoredTruncated(centerX, c->centerX());
    r->centerY = keepStoredTruncated(centerY, c->centerY());
    r->panMin = keepStoredDouble(panMin, c->panMin());
    r->panMax = keepStoredDouble(panMax, c->panMax());
    r->tiltMin = keepStoredDouble(tiltMin, c->tiltMin());
    r->tiltMax = keepStoredDouble(tiltMax, c->tiltMax());

    QString text;
    ViewingParametersProperty kind = ViewNone;
    // Each later difference overwrites the earlier one, so the last match names the undo step. The
    // record holds all changed values in any case.
    auto differs = [&](bool changed, const QString &undoText, ViewingParametersProperty property) {
        if (changed) {
            text = undoText;
            kind = property;
        }
    };
    // Each comparison counts as 0 or 1, so the sum runs from 0 to 3.
    const int viewChanges =
        (r->startRow != c->startRow()) + (r->startColumn != c->startColumn()) + (r->startState != c->startState());
    differs(r->startRow != c->startRow(), tr("Modify Default Row"), ViewStartRow);
    differs(r->startColumn != c->startColumn(), tr("Modify Default Column"), ViewStartColumn);
    differs(r->startState != c->startState(), tr("Modify Default State"), ViewStartState);
    // Must come after the three single checks to replace their result. Going from column 0, row 0
    // to column 5, row 1 counts two changes and is filed as a change of the default view; a change
    // of column alone keeps its own name.
    differs(viewChanges >= 2, tr("Modify Default View"), ViewDefaultView);
    differs(r->allowZoom != c->allowZoom(), tr("Modify Allow Zoom"), ViewAllowZoom);
    differs(!sameDouble(r->zoomDefault, c->zoomDefault()), tr("Modify Default Zoom"), ViewZoomDefault);
    // The maximum is compared only while the unit stays the same. A switch of unit is filed as a
    // unit change alone.
    if (r->zoomMaxUnit != c->zoomMaxUnit())
        differs(true, tr("Modify Maximum Zoom Unit"), ViewZoomMaxUnit);
    else
        differs(!sameDouble(r->zoomMax, storedMax), tr("Modify Maximum Zoom"), ViewZoomMax);
    differs(!sameDouble(r->centerX, c->centerX()), tr("Modify Center X"), ViewCenterX);
    differs(!sameDouble(r->centerY, c->centerY()), tr("Modify Center Y"), ViewCenterY);
    differs(r->autoMoveMode != c->autoMoveMode(), tr("Modify Auto Move Mode"), ViewAutoMoveMode);
    differs(!sameDouble(r->panMin, c->panMin()), tr("Modify Pan Minimum"), ViewPanMin);
    differs(!sameDouble(r->panMax, c->panMax()), tr("Modify Pan Maximum"), ViewPanMax);
    differs(!sameDouble(r->tiltMin, c->tiltMin()), tr("Modify Tilt Minimum"), ViewTiltMin);
    differs(!sameDouble(r->tiltMax, c->tiltMax()), tr("Modify Tilt Maximum"), ViewTiltMax);
    differs(r->controlType != c->controlType(), tr("Modify Control Type"), ViewControlType);
    differs(r->wrapHorizontal != c->wrapHorizontal(), tr("Modify Horizontal Wrap"), ViewWrapHorizontal);
    differs(r->reverseHorizontal != c->reverseHorizontal(), tr("Modify Horizontal Reverse"), ViewReverseHorizontal);
    differs(r->wrapVertical != c->wrapVertical(), tr("Modify Vertical Wrap"), ViewWrapVertical);
    differs(r->reverseVertical != c->reverseVertical(), tr("Modify Vertical Reverse"), ViewReverseVertical);
    differs(r->swapVerticalHorizontal != c->swapVerticalHorizontal(), tr("Modify Swap Horizontal/Vertical"),
            ViewSwapVerticalHorizontal);
    // No difference means no undo step, and the unique_ptr frees the record.
    if (kind == ViewNone)
        return;
    // Ownership of the record leaves this method here.
    ctl->slotModifyViewingParameters(r.release(), kind, text);
}

// Sets default column and row to 0, keeps the default state and moves the view there. The flag
// mutes the two setters, so the explicit call at the end files both changes as one step instead of
// two.
void ViewingParametersPropertiesWidget::slotResetViewingParams()
{
    updating = true;
    defaultRow->setValue(0);
    defaultColumn->setValue(0);
    if (const WzObjectProjectSPtr p = project())
        p->setCurrentView(0, 0, defaultState->value());
    updating = false;
    slotViewingParametersEdited();
}

// Moves the view only and changes no setting, so the edit slot is not involved. Note the order of
// the arguments: column, then row, then state.
void ViewingParametersPropertiesWidget::slotGotoViewingParams()
{
    if (const WzObjectProjectSPtr p = project())
        p->setCurrentView(defaultColumn->value(), defaultRow->value(), defaultState->value());
}

// Copies the view now shown into the three default fields. As in the reset, the setters are muted
// and one call at the end compares all three, so the user gets a single undo step.
void ViewingParametersPropertiesWidget::slotSetViewingParams()
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return;
    updating = true;
    defaultColumn->setValue(p->currentColumn());
    defaultRow->setValue(p->currentRow());
    defaultState->setValue(p->currentState());
    updating = false;
    slotViewingParametersEdited();
}

// The sections every element kind shares: Appearance, Accessibility, Advanced and Notes.

#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementcontainer.h"
#include "skin/elements/skinelementresizable.h"
#include "skineditor/controller/wzskincontroller.h"
#include "skineditor/logic/actionstable.h"
#include "skineditor/logic/modifierstable.h"
#include "skineditor/panel/skinproperties.h"
#include "skineditor/panel/skinpropertieshost.h"
#include "skineditor/panel/skinpropertywidgets.h"
#include "widgets/controls/wzwidgethelpers.h"
#include "widgets/editors/skinpropstextedit.h"
#include "widgets/editors/wzenablespinbox.h"
#include "widgets/editors/wztextedit.h"
#include "widgets/fields/wzanchorwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using namespace SkinPropertyAccessors;
using namespace SkinPropertyLayout;
namespace W = SkinPropertyWidgets;
using Ids = SkinPropertyIds;

constexpr int MaxScalePercent = 10000;
constexpr int MaxAngle = 360;
constexpr int AngleStep = 5;
// A step just above 0.1, so that stepping from 0 at three decimals gives 0.1, 0.2, ...
constexpr double AlphaStep = 0.10001;
constexpr int AlphaDecimals = 3;
constexpr int MaxTabIndex = 99;
constexpr int AriaDetailsMaxHeight = 50;
// Stands for "no z-index of its own". It is also the lower end of the spin box range, and the two
// must stay equal: the box shows its "default" text only at its minimum.
constexpr int DefaultZIndex = -10000;
constexpr int MaxZIndex = 9999;
constexpr int KeyEditWidth = 60;
// The numbers stored in the element's cursor field, also used as item data in the cursor combo
// box.
constexpr int CursorDefault = 1;
constexpr int CursorHand = 2;
constexpr int CursorInherit = 3;
// Element type ids, compared with typeId() to decide which elements take the masking setting.
constexpr int TypeRectangle = 7;
constexpr int TypeContainer = 9;
constexpr int TypeCloner = 17;
// Ids handed to logicLabelBox, one for each property whose label is built there.
constexpr int LogicScaling = 2;
constexpr int LogicAngle = 3;
constexpr int LogicVisible = 4;
constexpr int LogicAlpha = 5;
constexpr int LogicTabIndex = 16;
constexpr int LogicCssClasses = 17;

// The empty first entry stands for no role. The list only offers suggestions, since the combo box
// is editable.
const char *const ariaRoles[] = {"",       "banner",  "button",   "combobox", "contentinfo", "dialog",
                                 "list",   "listbox", "listitem", "main",     "navigation",  "option",
                                 "region", "status",  "toolbar",  "tooltip"};

// For fields declared in SkinElement itself. Fields of a subclass, such as mask and useSafeArea,
// go through member directly.
template <typename Type>
SkinPropertyAccess base(Type SkinElement::*field)
{
    return member<SkinElement, Type>(field);
}

// Default and auto-default are turned off because in a dialog the Return key would otherwise press
// the button while the user is typing in a field.
QPushButton *editButton()
{
    auto *button = new QPushButton(QIcon(QStringLiteral(":/images/actions/edit.png")), QString());
    button->setDefault(false);
    button->setAutoDefault(false);
    return button;
}

} // namespace

// Each row follows one pattern: create the widget, place it in the grid, and bind its change
// signal to a field made of a property id, an accessor for the element and an adapter for the
// widget. A new row needs all three parts to be both shown and stored.
void SkinProperties::createAppearanceSection()
{
    QGridLayout *g = grid(AppearanceSection);
    auto *scalingLabel = new ResetLabel(tr("Scaling:"));
    g->addWidget(logicLabelBox(scalingLabel, LogicScaling, 0), 0, 0);
    g->addWidget(new QLabel(tr("X:")), 0, 1);
    // Both scale boxes work in whole percent, and percentOf stands between them and the element's
    // scale fields.
    const auto scaleBox = [] {
        auto *box = new WzDoubleSpinBox;
        box->setDecimals(0);
        box->setSuffix(QStringLiteral("%"));
        box->setRange(0, MaxScalePercent);
        box->setSingleStep(1);
        return box;
    };
    scaleXSpin = scaleBox();
    g->addWidget(scaleXSpin, 0, 2);
    bindField(scaleXSpin, &QDoubleSpinBox::valueChanged,
              makeField(PropScaleX, percentOf(&SkinElement::scaleX), W::doubleSpinBox(scaleXSpin)));
    auto *centerBox = new QHBoxLayout;
    centerBox->addWidget(new QLabel(tr("Center:")));
    auto *center = new WzAnchorWidget;
    centerBox->addWidget(center);
    centerBox->addStretch(1);
    g->addLayout(centerBox, 0, 3, 1, SpanToEnd);
    bindField(center, &WzAnchorWidget::idChanged, makeField(PropCenter, base(&SkinElement::center), W::anchor(center)));

    g->addWidget(new QLabel(tr("Y:")), 1, 1);
    scaleYSpin = scaleBox();
    g->addWidget(scaleYSpin, 1, 2);
    bindField(scaleYSpin, &QDoubleSpinBox::valueChanged,
              makeField(PropScaleY, percentOf(&SkinElement::scaleY), W::doubleSpinBox(scaleYSpin)));
    // A double click on the label resets both scales. The two changes are wrapped in one macro so
    // that a single undo takes both back.
    connect(scalingLabel, &ResetLabel::doubleClicked, this, [this] {
        const QSharedPointer<WzSkinController> controller = m_controller.toStrongRef();
        // Nothing to reset, no step: the boxes report only real changes.
        const auto atFull = [](const QDoubleSpinBox *box) {
            // A box can be blank while value() still returns 100, so a blank box does not count as
            // being at full scale and the reset goes ahead.
            return !box->cleanText().isEmpty() && box->value() == 100;
        };
        if (!controller || (atFull(scaleXSpin) && atFull(scaleYSpin)))
            return;
        // Opened only after the early return, so that no empty step is recorded. From here on
        // nothing may return before slotEndUndoMacro.
        controller->slotBeginUndoMacro(tr("Modify Element"));
        setSpinBoxValue(scaleXSpin, 100);
        setSpinBoxValue(scaleYSpin, 100);
        controller->slotEndUndoMacro();
    });

    auto *angleLabel = new ResetLabel(tr("Angle:"));
    g->addWidget(logicLabelBox(angleLabel, LogicAngle, 0), 2, 0);
    angleSpin = new WzDoubleSpinBox;
    angleSpin->setDecimals(1);
    // Both directions of a full turn are allowed, so -90 and 270 remain distinct entries.
    angleSpin->setRange(-MaxAngle, MaxAngle);
    angleSpin->setSingleStep(AngleStep);
    g->addWidget(angleSpin, 2, 2);
    bindField(angleSpin, &QDoubleSpinBox::valueChanged,
              makeField(PropAngle, base(&SkinElement::angle), W::doubleSpinBox(angleSpin)));
    connect(angleLabel, &ResetLabel::doubleClicked, this, [this] { setSpinBoxValue(angleSpin, 0); });

    g->addWidget(logicLabelBox(new QLabel(tr("Visible:")), LogicVisible, 0), 3, 0);
    auto *visible = new QCheckBox;
    g->addWidget(visible, 3, 2);
    bindField(visible, &QCheckBox::stateChanged,
              makeField(PropVisible, base(&SkinElement::visible), W::checkBox(visible)));

    auto *alphaLabel = new ResetLabel(tr("Alpha:"));
    g->addWidget(logicLabelBox(alphaLabel, LogicAlpha, 0), 4, 0);
    alphaSpin = new WzDoubleSpinBox;
    alphaSpin->setDecimals(AlphaDecimals);
    alphaSpin->setRange(0, 1);
    alphaSpin->setSingleStep(AlphaStep);
    g->addWidget(alphaSpin, 4, 2);
    bindField(alphaSpin, &QDoubleSpinBox::valueChanged,
              makeField(PropAlpha, base(&SkinElement::alpha), W::doubleSpinBox(alphaSpin)));
    // 1 is the upper end of the range.
    connect(alphaLabel, &ResetLabel::doubleClicked, this, [this] { setSpinBoxValue(alphaSpin, 1); });

    auto *cursorLabel = new QLabel(tr("Cursor:"));
    g->addWidget(cursorLabel, 5, 0);
    cursorCombo = new QComboBox;
    // The items run 3, 2, 1, so an item's index is not its cursor number. The number travels as
    // item data, and reordering the items leaves stored cursors intact.
    for (int cursor : {CursorInherit, CursorHand, CursorDefault})
        cursorCombo->addItem(skinCursorLabels.value(cursor), cursor);
    g->addWidget(cursorCombo, 5, 2);
    // The hand cursor flag goes with the cursor in the same edit.
    bindField(cursorCombo, &QComboBox::currentIndexChanged,
              makeField(PropCursor,
                        ofKind<SkinElement>([](const SkinElement &e) { return QVariant(e.cursor); },
                                            [](SkinElement &e, const QVariant &v) {
                                                e.cursor = v.toInt();
                                                // Derived from the cursor on each write so that the
                                                // two cannot disagree: 2 sets the flag, 1 and 3
                                                // clear it.
                                                e.handCursor = e.cursor == CursorHand;
                                            }),
                        W::comboData(cursorCombo)));
    // Label and editor are registered together, so the same test on the feature mask applies to
    // both.
    addMaskRow({cursorLabel, cursorCombo}, [](quint64 mask) { return mask & featureBit(FeatureCursor); });

    auto *maskingLabel = new QLabel(tr("Masking:"));
    g->addWidget(maskingLabel, 6, 0);
    maskingCheck = new QCheckBox(tr("Enabled"));
    g->addWidget(maskingCheck, 6, 2, 1, SpanToEnd);
    SkinPropertyField masking = makeField(PropMask, member(&SkinElementResizable::mask), W::checkBox(maskingCheck));
    // The mask field belongs to SkinElementResizable, but the setting is meant for rectangles,
    // containers and cloners only. The restriction is set before the field is handed to bindField.
    masking.commitsFor = [](const SkinElement &e) {
        return e.typeId() == TypeRectangle || e.typeId() == TypeContainer || e.typeId() == TypeCloner;
    };
    bindField(maskingCheck, &QCheckBox::stateChanged, masking);
    addMaskRow({maskingLabel, maskingCheck}, [](quint64 mask) { return mask & featureBit(FeatureMasking); });
}

// Text fields here commit on editingFinished, so a whole entry makes one change; the fields of the
// Advanced section bound to textEdited commit with each key instead.
void SkinProperties::createAccessibilitySection()
{
    QGridLayout *g = grid(AccessibilitySection);
    g->addWidget(logicLabelBox(new QLabel(tr("Tab Index:")), LogicTabIndex), 0, 0, Qt::AlignTop);
    auto *tabBox = new QHBoxLayout;
    tabIndexSpin = new QSpinBox;
    tabIndexSpin->setRange(-1, MaxTabIndex);
    tabBox->addWidget(tabIndexSpin);
    tabBox->addStretch();
    g->addLayout(tabBox, 0, 1);
    bindField(tabIndexSpin, &QSpinBox::valueChanged,
              makeField(PropTabIndex, base(&SkinElement::tabIndex), W::spinBox(tabIndexSpin)));

    // Captures by reference, which is fine only because the lambda is used within this method and
    // not stored.
    const auto textRow = [&](int row, const QString &label, Ids::PropertiesElements id, QString SkinElement::*field) {
        g->addWidget(new QLabel(label), row, 0);
        auto *edit = new QLineEdit;
        g->addWidget(edit, row, 1, 1, SpanToEnd);
        bindField(edit, &QLineEdit::editingFinished, makeField(id, base(field), W::lineEdit(edit)));
    };
    textRow(1, tr("ARIA Label:"), PropAriaLabel, &SkinElement::ariaLabel);
    textRow(2, tr("ARIA Description:"), PropAriaDescription, &SkinElement::ariaDescription);

    g->addWidget(new QLabel(tr("ARIA Details:")), 3, 0, Qt::AlignTop);
    auto *details = new SkinPropsTextEdit;
    // Keeps the multi-line field low, so that it does not push the rows below it out of view.
    details->setMaximumHeight(AriaDetailsMaxHeight);
    g->addWidget(details, 3, 1, 1, SpanToEnd);
    bindField(details, &SkinPropsTextEdit::editingFinished,
              makeField(PropAriaDetails, base(&SkinElement::ariaDetails), W::plainText(details)));

    g->addWidget(new QLabel(tr("ARIA Role:")), 4, 0);
    auto *roleBox = new QHBoxLayout;
    ariaRoleCombo = new QComboBox;
    // Allows roles that are not in the list. currentTextChanged covers both ways of entering one,
    // picking an item and typing.
    ariaRoleCombo->setEditable(true);
    ariaRoleCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const char *role : ariaRoles)
        ariaRoleCombo->addItem(QLatin1String(role));
    roleBox->addWidget(ariaRoleCombo);
    roleBox->addStretch();
    g->addLayout(roleBox, 4, 1, 1, SpanToEnd);
    bindField(ariaRoleCombo, &QComboBox::currentTextChanged,
              makeField(PropAriaRole, base(&SkinElement::ariaRole), W::comboText(ariaRoleCombo)));

    g->addWidget(new QLabel(tr("ARIA Hidden:")), 5, 0);
    auto *hidden = new QCheckBox;
    g->addWidget(hidden, 5, 1);
    bindField(hidden, &QCheckBox::stateChanged,
              makeField(PropAriaHidden, base(&SkinElement::ariaHidden), W::checkBox(hidden)));
}

// The z-index row has two widgets for one value: the spin box is bound to the element, while the
// check box only switches it between the default number and a number of the user's own. The other
// rows follow the usual binding pattern.
void SkinProperties::createAdvancedSection()
{
    QGridLayout *g = grid(AdvancedSection);
    g->addWidget(new QLabel(tr("Z-Index:")), 0, 0);
    auto *zBox = new QHBoxLayout;
    zIndexSpin = new WzEnableSpinBox;
    zIndexSpin->setRange(DefaultZIndex, MaxZIndex);
    // Shown in place of -10000, the minimum set just above. A lower minimum would make the raw
    // number appear instead.
    zIndexSpin->setSpecialValueText(tr("default"));
    zIndexDefaultCheck = new QCheckBox(tr("default"));
    zBox->addWidget(zIndexSpin);
    zBox->addWidget(zIndexDefaultCheck);
    zBox->addStretch();
    g->addLayout(zBox, 0, 1);
    bindField(zIndexSpin, &QSpinBox::valueChanged,
              makeField(PropZIndex, base(&SkinElement::zIndex), W::spinBox(zIndexSpin)));
    // The signal clears the check box, which in turn runs slotDisableZIndex: the spin box becomes
    // enabled and starts at 0.
    connect(zIndexSpin, &WzEnableSpinBox::signalEnable, this, &SkinProperties::slotEnableZIndex);
    connect(zIndexDefaultCheck, &QCheckBox::stateChanged, this, &SkinProperties::slotDisableZIndex);
    // Derives the check box from the spin box and not from the elements, so it relies on the spin
    // box already holding the elements' value. setChecked can trigger slotDisableZIndex, whose
    // test of updating keeps a refresh from overwriting the z-index.
    addRefresher([this](const QList<SkinElementSPtr> &) {
        const bool isDefault = zIndexSpin->value() == DefaultZIndex;
        zIndexDefaultCheck->setChecked(isDefault);
        zIndexSpin->setEnabled(!isDefault);
    });

    g->addWidget(new QLabel(tr("Permeable:")), 1, 0);
    auto *permeable = new QCheckBox;
    g->addWidget(permeable, 1, 1);
    bindField(permeable, &QCheckBox::stateChanged,
              makeField(PropPermeable, base(&SkinElement::permeable), W::checkBox(permeable)));

    g->addWidget(new QLabel(tr("Hotspot Proxy ID:")), 2, 0);
    hotspotProxyEdit = new QLineEdit;
    g->addWidget(hotspotProxyEdit, 2, 1, 1, SpanToEnd);
    // textEdited is emitted for typing but not for setText, so filling the field from an element
    // does not count as an edit.
    bindField(hotspotProxyEdit, &QLineEdit::textEdited,
              makeField(PropHotspotProxy, base(&SkinElement::hotspotProxy), W::lineEdit(hotspotProxyEdit)));

    // Builds the line edit and its editor button for one row and returns the row's widgets for
    // addMaskRow. The label is placed by the caller, because the one for the classes sits inside a
    // logicLabelBox.
    const auto cssRow = [&](int row, QLabel *label, Ids::PropertiesElements id, QString SkinElement::*field) {
        auto *box = new QHBoxLayout;
        auto *edit = new QLineEdit;
        QPushButton *button = editButton();
        box->addWidget(edit);
        box->addWidget(button);
        g->addLayout(box, row, 1, 1, SpanToEnd);
        bindField(edit, &QLineEdit::textEdited, makeField(id, base(field), W::lineEdit(edit)));
        // Lets the shared slotValueEditor find the line edit that belongs to the clicked button.
        valueEditorButtons.insert(button, edit);
        // slotValueEditor reads this property under the same name for the dialog's label.
        button->setProperty("valueLabel", label->text());
        connect(button, &QPushButton::clicked, this, &SkinProperties::slotValueEditor);
        return QList<QWidget *>{label, edit, button};
    };
    auto *classesLabel = new QLabel(tr("CSS Classes:"));
    QWidget *classesBox = logicLabelBox(classesLabel, LogicCssClasses);
    g->addWidget(classesBox, 3, 0, Qt::AlignTop);
    cssRow(3, classesLabel, PropCssClasses, &SkinElement::cssClasses);
    auto *stylesLabel = new QLabel(tr("CSS Styles:"));
    g->addWidget(stylesLabel, 4, 0);
    cssRow(4, stylesLabel, PropCssStyles, &SkinElement::cssStyles);
    auto *innerLabel = new QLabel(tr("CSS Styles Inner Element:"));
    g->addWidget(innerLabel, 5, 0);
    addMaskRow(cssRow(5, innerLabel, PropCssStylesInner, &SkinElement::cssStylesInner),
               [](quint64 mask) { return mask & featureBit(FeatureCssInner); });

    g->addWidget(new QLabel(tr("Keyboard Shortcut:")), 6, 0);
    auto *keyBox = new QHBoxLayout;
    keyCodeEdit = new KeycodeLineEdit;
    keyCodeEdit->setFixedWidth(KeyEditWidth);
    auto *clear = new QPushButton(tr("Clear"));
    // As in editButton, Return must not press this button, least of all while a key is being
    // entered beside it.
    clear->setDefault(false);
    clear->setAutoDefault(false);
    keyBox->addWidget(keyCodeEdit);
    keyBox->addWidget(clear);
    keyBox->addStretch(SpanToEnd);
    g->addLayout(keyBox, 6, 1);
    // Key code and key text form one property, passed as a list of two, so that one edit and one
    // undo always cover both.
    bindField(keyCodeEdit, &KeycodeLineEdit::keyEdited,
              makeField(PropKey,
                        ofKind<SkinElement>(
                            [](const SkinElement &e) {
                                return QVariant(QVariantList{e.keyCode, e.keyText});
                            },
                            [](SkinElement &e, const QVariant &v) {
                                const QVariantList key = v.toList();
                                // A list without a code gives -1, the same number slotClearKeyCode
                                // uses for no key; a missing text becomes empty.
                                e.keyCode = key.value(0, -1).toInt();
                                e.keyText = key.value(1).toString();
                            }),
                        W::keyCode(keyCodeEdit)));
    connect(clear, &QPushButton::clicked, this, &SkinProperties::slotClearKeyCode);

    g->addWidget(new QLabel(tr("Exclude from Translation:")), 7, 0);
    auto *noTranslation = new QCheckBox;
    g->addWidget(noTranslation, 7, 1);
    bindField(noTranslation, &QCheckBox::stateChanged,
              makeField(PropNoTranslation, base(&SkinElement::noTranslation), W::checkBox(noTranslation)));

    auto *safeAreaLabel = new QLabel(tr("Safe Area:"));
    g->addWidget(safeAreaLabel, 8, 0);
    safeAreaCheck = new QCheckBox(tr("Use Safe Area for Position and Size"));
    g->addWidget(safeAreaCheck, 8, 1);
    // useSafeArea is a member of SkinElementContainer, hence member and not base, and the row has
    // its own test on the feature mask.
    bindField(safeAreaCheck, &QCheckBox::stateChanged,
              makeField(PropUseSafeArea, member(&SkinElementContainer::useSafeArea), W::checkBox(safeAreaCheck)));
    addMaskRow({safeAreaLabel, safeAreaCheck}, [](quint64 mask) { return mask & featureBit(FeatureSafeArea); });
}

// A single text editor fills this section, so it goes into the section's box without a label or
// grid.
void SkinProperties::createNotesSection()
{
    notesEdit = new WzTextEdit;
    box(NotesSection)->addWidget(notesEdit);
    bindField(notesEdit, &WzTextEdit::editingFinished,
              makeField(PropNotes, base(&SkinElement::notes), W::plainText(notesEdit)));
}

// The edits of a logic table go straight to the controller, each as one undo step.
void SkinProperties::connectEditTable(EditTable *table, WzSkinController *controller)
{
    connect(table, &EditTable::signalCutCopy, controller, &WzSkinController::slotCutCopy);
    // The controller is named as context object, so the connection ends with it and the captured
    // pointer is not used after its destruction.
    connect(table, &EditTable::signalPaste, controller, [controller] { controller->slotPaste(false); });
    connect(table, &EditTable::signalDeleteActionsModifiers, controller, &WzSkinController::slotDeleteActionsModifiers);
    connect(table, &EditTable::signalBeginUndoMacro, controller, &WzSkinController::slotBeginUndoMacro);
    connect(table, &EditTable::signalEndUndoMacro, controller, &WzSkinController::slotEndUndoMacro);
}

// Creates the table even without a controller; its signals then lead nowhere. The signals that
// both logic tables have in common are connected by connectEditTable.
void SkinProperties::createActionsSection()
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    actionsTable = new ActionsTable(model, m_window);
    box(ActionsSection)->addWidget(actionsTable);
    // The strong reference ends with this statement. The plain pointer relies on the controller's
    // owner keeping it alive during the connects below; afterwards Qt drops the connections when
    // the controller is destroyed.
    WzSkinController *controller = m_controller.toStrongRef().data();
    if (!controller)
        return;
    connect(actionsTable, &ActionsTable::signalCreateAction, controller, &WzSkinController::slotCreateAction);
    connect(actionsTable, &ActionsTable::signalModifyAction, controller, &WzSkinController::slotModifyAction);
    connect(actionsTable, &ActionsTable::signalRearrangeAction, controller, &WzSkinController::slotRearrangeAction);
    connect(actionsTable, &ActionsTable::signalDeleteAction, controller, &WzSkinController::slotDeleteAction);
    connectEditTable(actionsTable, controller);
}

// The counterpart of createActionsSection for modifiers; a signal added to one table usually needs
// its connection in the other as well.
void SkinProperties::createModifiersSection()
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    modifiersTable = new ModifiersTable(model, m_window);
    box(ModifiersSection)->addWidget(modifiersTable);
    WzSkinController *controller = m_controller.toStrongRef().data();
    if (!controller)
        return;
    connect(modifiersTable, &ModifiersTable::signalCreateModifier, controller, &WzSkinController::slotCreateModifier);
    connect(modifiersTable, &ModifiersTable::signalModifyModifier, controller, &WzSkinController::slotModifyModifier);
    connect(modifiersTable, &ModifiersTable::signalRearrangeModifier, controller,
            &WzSkinController::slotRearrangeModifier);
    connect(modifiersTable, &ModifiersTable::signalDeleteModifier, controller, &WzSkinController::slotDeleteModifier);
    connectEditTable(modifiersTable, controller);
}

// May be called only after createActionsSection, since the table pointer is used without a check.
QList<SkinElementActionSPtr> SkinProperties::selectedActions() const
{
    return actionsTable->selectedActions();
}

// Likewise needs createModifiersSection to have run.
QList<SkinElementModifierSPtr> SkinProperties::selectedModifiers() const
{
    return modifiersTable->selectedModifiers();
}

// Does nothing further if the box is already unchecked, because stateChanged is then not emitted.
void SkinProperties::slotEnableZIndex()
{
    zIndexDefaultCheck->setChecked(false);
}

// Runs on both changes of the check box, despite its name. Checking it disables the spin box and
// sets -10000, unchecking it enables the box and sets 0. The new value is stored through the spin
// box's own binding.
void SkinProperties::slotDisableZIndex()
{
    const bool isDefault = zIndexDefaultCheck->isChecked();
    zIndexSpin->setEnabled(!isDefault);
    // During a panel update only the enabled state may follow. Going from an element with the
    // default to one with z-index 5 unchecks the box, and without this test the 5 would be
    // replaced by 0.
    if (!updating)
        zIndexSpin->setValue(isDefault ? DefaultZIndex : 0);
}

// Goes through the edit field, so that field and element are cleared by the same route as a typed
// key.
void SkinProperties::slotClearKeyCode()
{
    keyCodeEdit->setKey(-1, QString(), true);
}

// Serves the code editor button and the buttons made by cssRow, telling them apart by sender(), so
// it has to be called through a signal. In both cases a text accepted in the dialog is put into
// the field and then announced as if typed.
void SkinProperties::slotValueEditor()
{
    auto *button = qobject_cast<QPushButton *>(sender());
    if (button == codeEditorButton) {
        const bool fromFile = codeFromFileCheck->isChecked();
        QString text = codeEdit->toPlainText();
        // The dialog is opened first and fromFile tested afterwards, so code that comes from a
        // file can still be viewed, but its text is not written back.
        if (m_host->editText(fromFile ? tr("Value") : tr("Enter Value"), codeLabel->text(), text, fromFile, {})
            && !fromFile) {
            codeEdit->setPlainText(text);
            // Emitted by hand so that the replaced text is handled like a finished edit.
            emit codeEdit->editingFinished();
        }
        return;
    }
    QLineEdit *edit = valueEditorButtons.value(button);
    // A sender that is not in the map gives null and is ignored.
    if (!edit)
        return;
    QString text = edit->text();
    if (m_host->editText(tr("Enter Value"), button->property("valueLabel").toString(), text, false, {})) {
        edit->setText(text);
        // setText does not emit textEdited, to which the field is bound. Without this line the new
        // text would be visible but not stored in the element.
        emit edit->textEdited(text);
    }
}

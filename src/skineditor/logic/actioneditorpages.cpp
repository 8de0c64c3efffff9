// The parameter pages of the action editor: which rows each category and type shows,
// and how the page's widgets map to the value fields the texts are written from.
#include "config/rtvconfigobject.h"
#include "config/vocabulary/skinvocabulary.h"
#include "project/wzobjectproject.h"
#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementresizable.h"
#include "skin/skinvariable.h"
#include "skineditor/logic/actioneditor.h"
#include "skineditor/logic/edittable.h"
#include "skineditor/logic/skinactioncatalogue.h"
#include "skineditor/model/skinmodel2.h"
#include "translations/widgets/wzlanguageselector.h"
#include "widgets/controls/wzwarningicon.h"
#include "widgets/editors/expertmodelineedit.h"
#include "widgets/fields/wzcolorbutton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

using T = SkinActionType;
using Choices = QList<std::pair<QString, QVariant>>;

// Categories and types travel as plain ints, in the box data and in the page builders' parameters.
// This converts the enum for comparisons; the switches below cast the other way.
constexpr int pageTypeId(T type)
{
    return static_cast<int>(type);
}

// The value of widthUnit and heightUnit for which updateSizeSuffixes() shows "%"; other values are
// shown as px.
constexpr int PercentUnit = 1;
// The clonerSource value that makes offerLanguages() add the cloner's own entry to the language
// selector.
constexpr int ClonerSourceTranslations = 2;
// Used in both directions: offsets and their limits run from -999999 to 999999, while sizes and
// margins start at 0.
constexpr int PositionLimit = 999999;
constexpr int SizeLimit = 9999;
constexpr int ZIndexLimit = 9999;
constexpr int LoopLimit = 9999999;
constexpr double VariableNumberLimit = 99999999.99;
// Offered as a target only for the three mute types, see buildMediaPage().
const QString AllSounds = QStringLiteral("_all");
// Stays in the media target list only for Pause and Stop; buildMediaPage() removes it for the
// other types.
const QString MainSound = QStringLiteral("_main");
const QChar DegreeSign(0x00B0);

// Prepares a box that several pages share. Leaving out the suffix removes the one of the page
// before. A value left over from another page is clamped by the new range: 250 from a percentage
// becomes 1 when the alpha page sets 0 to 1.
void setNumberBox(QDoubleSpinBox *box, int decimals, double minimum, double maximum, const QString &suffix = {})
{
    // Decimals come first, because the box rounds its limits to the decimals it has at that
    // moment. With 0 decimals still set, limits of -9.9 and 9.9 would turn into -10 and 10.
    box->setDecimals(decimals);
    box->setRange(minimum, maximum);
    box->setSuffix(suffix);
}

void setNumberBox(QSpinBox *box, int minimum, int maximum, const QString &suffix = {})
{
    box->setRange(minimum, maximum);
    box->setSuffix(suffix);
}

// Refills a list, keeping the chosen item when the new list has it.
void fillChoices(QComboBox *box, const Choices &choices)
{
    // Items are matched by their data, not by text or position, so a choice survives a reordered
    // or relabelled list. An item without data cannot be matched, and the refilled list then
    // starts at its first entry.
    const QVariant kept = box->currentData();
    // The refill emits no index change. A caller that depends on the reaction to a new selection
    // has to trigger it itself, as slotVariableNameChanged() does.
    const QSignalBlocker blocker(box);
    box->clear();
    for (const auto &[text, data] : choices)
        box->addItem(text, data);
    const int index = kept.isValid() ? box->findData(kept) : -1;
    box->setCurrentIndex(index >= 0 ? index : 0);
}

// Data that the list does not hold gives index -1, which leaves the box without a selection.
// Signals are not blocked here, so slots connected to the box do run.
void selectData(QComboBox *box, const QVariant &data)
{
    box->setCurrentIndex(box->findData(data));
}

// Pairs each operation's label with its number as item data, in the order given. An operation
// without a label still gets an item, with an empty text.
Choices operationChoices(const QList<int> &operations)
{
    Choices choices;
    for (int operation : operations)
        choices.append({skinVariableOperationLabels.value(operation), operation});
    return choices;
}

bool isAnyOf(int type, std::initializer_list<T> types)
{
    for (T t : types) {
        if (type == pageTypeId(t))
            return true;
    }
    return false;
}

} // namespace

// Puts the shared widgets back into a neutral state before a page is built, so that a page only
// has to state what it needs. Values are left alone; what a page does not reset itself is carried
// over from the page before. A widget added to any page has to be added to this list too, or it
// stays visible on the others.
void ActionEditor::hidePage()
{
    lblType->setText(tr("Type:"));
    for (QWidget *w : std::initializer_list<QWidget *>{lblType,           cbType,
                                                       lblVariableName,   cbVariableName,
                                                       lblValue1,         lblValue2,
                                                       lblValue3,         lblValue4,
                                                       lblValue1a,        lblValue1b,
                                                       lblValue2a,        lblValue2b,
                                                       lblExpertValue1,   lblExpertValue2,
                                                       leValue1,          btnEditValue1,
                                                       sbValue1,          dsbValue1,
                                                       sbValue1b,         dsbValue1b,
                                                       cbValue1,          languageValue1,
                                                       leValue2,          dsbValue2,
                                                       sbValue2,          colorValue2,
                                                       sbValue2b,         colorValue2b,
                                                       cbValue2,          dsbValue3,
                                                       dsbValue4,         chbValue4,
                                                       leExpertValue1,    btnEditExpertValue1,
                                                       leExpertValue2,    btnEditExpertValue2,
                                                       lblTarget,         cbTarget,
                                                       targetWarningIcon, lblParameter,
                                                       cbParameter})
        w->hide();
    // Empty labels carry meaning: updateParameterPage() takes an empty expert label as "the page
    // gave none" and fills in a general one.
    lblExpertValue1->clear();
    lblExpertValue2->clear();
    lblTarget->clear();
    setTransitionVisible(false);
    for (QDoubleSpinBox *box : {dsbValue1, dsbValue1b, dsbValue2, dsbValue3, dsbValue4})
        box->setSingleStep(1);
    for (QDoubleSpinBox *box : {dsbValue1, dsbValue2, dsbValue3})
        box->setSuffix({});
    for (QSpinBox *box : {sbValue1, sbValue1b, sbValue2, sbValue2b})
        box->setSuffix({});
    // The special text replaces the number at a box's minimum. If it stayed, "default" from the
    // auto-rotate page would appear in place of 0 on pages whose range starts there.
    dsbValue2->setSpecialValueText({});
    dsbValue3->setSpecialValueText({});
    // The relative position page disables these two boxes until its limits are switched on.
    sbValue2->setEnabled(true);
    sbValue2b->setEnabled(true);
    cbValue1->setEditable(false);
    cbValue2->setEditable(false);
    // Offering expert mode is the default; a page withdraws it through noExpertMode().
    chbExpertMode->show();
    m_pageOffersExpertMode = true;
}

// Rebuilds the page in a fixed order: reset, refill the type list if the category is new, build
// the page, then correct the expert rows. The builders set ranges and in places default values, so
// stored values have to be written to the widgets after this call, not before.
void ActionEditor::updateParameterPage()
{
    hidePage();
    cbSourceChanged();
    const int category = currentCategory();
    const bool newCategory = category != m_lastCategory;
    const ActionBoxEntry *entry = SkinActionCatalogue::actionBoxEntry(category);
    if (entry && entry->isCategory()) {
        lblType->show();
        cbType->show();
        // The type list is refilled only for another category; a rebuild within the same one keeps
        // the selected type.
        if (newCategory) {
            // Keeps clear() and the new selection from announcing index changes while the list is
            // only half filled.
            const QSignalBlocker blocker(cbType);
            cbType->clear();
            for (int type : entry->types) {
                if (type == ActionTypeSeparator)
                    cbType->insertSeparator(cbType->count());
                else
                    cbType->addItem(skinActionTypeLabels.value(type), type);
            }
            cbType->setCurrentIndex(0);
        }
    }
    m_lastCategory = category;
    // Read after the refill above, which may have replaced the selected type without a signal. The
    // comparison with the previous type has to happen before m_lastType is overwritten.
    const int type = currentType();
    const bool typeChanged = type != m_lastType;
    m_lastType = type;

    // A category is identified by the number of one of its own types. SetElementPosition, for
    // example, also covers SetZIndex and SetElementSize, so the same constant can appear as a
    // category here and as a type in the builders.
    switch (static_cast<T>(category)) {
    case T::PanLeft:
    case T::SetViewstate:
    case T::EnterFullScreen:
    case T::StartAutoRotate:
    case T::DefaultView:
    case T::SetViewerMode:
    case T::GoToUrl:
        buildPlayerPage(category, type, newCategory, typeChanged);
        break;
    case T::SetElementPosition:
    case T::SetElementAngle:
    case T::SetElementAlpha:
    case T::SetElementScale:
    case T::ShowElement:
    case T::TriggerClick:
    case T::SetValue:
        buildElementPage(category, type, newCategory);
        break;
    case T::PlayMedia:
    case T::SetVolume:
        buildMediaPage(category, type, newCategory, typeChanged);
        break;
    case T::SetVariableValue:
        buildVariablePage(newCategory);
        break;
    default:
        // No page: "None", or a stored type the box has no place for.
        m_pageOffersExpertMode = false;
        break;
    }

    // Runs after the page builder, because it only completes what the builder left open.
    if (m_expertMode) {
        // A forced expert mode shows the texts even on pages that offer no expert mode.
        if (lblExpertValue1->text().isEmpty())
            lblExpertValue1->setText(tr("Value:"));
        // A page without a second label still gets a second row if there is text in it, so that a
        // stored second value is not hidden from the user. With neither label nor text the row
        // stays hidden.
        if (lblExpertValue2->text().isEmpty() && !leExpertValue2->text().isEmpty())
            lblExpertValue2->setText(tr("Value 2:"));
        for (QWidget *w : std::initializer_list<QWidget *>{lblExpertValue1, leExpertValue1, btnEditExpertValue1})
            w->show();
        const bool second = !lblExpertValue2->text().isEmpty();
        for (QWidget *w : std::initializer_list<QWidget *>{lblExpertValue2, leExpertValue2, btnEditExpertValue2})
            w->setVisible(second);
    }
    // The box stays visible as long as expert mode is on, even on a page that does not offer it.
    chbExpertMode->setVisible(m_pageOffersExpertMode || m_expertMode);
}

// Shows a row of ordinary widgets, or hides it in expert mode, where showExpertRows() supplies the
// rows instead. The label may be null for a widget without one, such as the check box, and the
// widget list may be empty for a label that only heads the rows below it.
void ActionEditor::showValue(QLabel *label, const QString &text, std::initializer_list<QWidget *> widgets)
{
    if (label) {
        label->setText(text);
        label->setVisible(!m_expertMode);
    }
    for (QWidget *w : widgets)
        w->setVisible(!m_expertMode);
}

// The counterpart of showValue(): these rows appear only in expert mode. The labels are set in
// either mode, and an empty second label means that the page has a single text.
void ActionEditor::showExpertRows(const QString &label1, const QString &label2)
{
    lblExpertValue1->setText(label1);
    lblExpertValue2->setText(label2);
    for (QWidget *w : std::initializer_list<QWidget *>{lblExpertValue1, leExpertValue1, btnEditExpertValue1})
        w->setVisible(m_expertMode);
    for (QWidget *w : std::initializer_list<QWidget *>{lblExpertValue2, leExpertValue2, btnEditExpertValue2})
        w->setVisible(m_expertMode && !label2.isEmpty());
}

void ActionEditor::noExpertMode(const QString &label1, const QString &label2)
{
    // updateParameterPage() evaluates this flag after the builder returns. Outside expert mode the
    // labels passed in are ignored and stay empty, as hidePage() left them.
    m_pageOffersExpertMode = false;
    if (m_expertMode)
        showExpertRows(label1, label2);
}

// Refilling is tied to a new category, so switching between types of one category keeps the chosen
// target.
void ActionEditor::showTarget(const QStringList &list, bool refill)
{
    lblTarget->setText(tr("Target:"));
    lblTarget->show();
    cbTarget->show();
    if (refill) {
        const QSignalBlocker blocker(cbTarget);
        cbTarget->clear();
        cbTarget->addItems(list);
        // Adding items to an empty box selects the first one. Index and text are both cleared so
        // that no element is preselected by accident.
        cbTarget->setCurrentIndex(-1);
        cbTarget->setEditText({});
    }
    // Called directly because the refill was silent, and also without a refill, since the target
    // row has just been shown again.
    slotTargetChanged();
}

bool ActionEditor::pageOffersExpertMode() const
{
    return m_pageOffersExpertMode;
}

void ActionEditor::buildPlayerPage(int category, int type, bool newCategory, bool typeChanged)
{
    switch (static_cast<T>(category)) {
    case T::PanLeft:
        setNumberBox(dsbValue1, 2, 0, 100);
        showValue(lblValue1, tr("Speed:"), {dsbValue1});
        showExpertRows(tr("Speed:"));
        break;
    case T::SetViewstate:
        setNumberBox(sbValue1, 0, 99);
        setNumberBox(dsbValue2, 2, 0, 100);
        showValue(lblValue1, tr("State:"), {sbValue1});
        showValue(lblValue2, tr("Speed:"), {dsbValue2});
        showExpertRows(tr("State:"), tr("Speed:"));
        break;
    case T::EnterFullScreen:
        noExpertMode();
        break;
    case T::StartAutoRotate:
        // Only the type that starts the rotation has values; the others in this category need no
        // parameter rows.
        if (type != pageTypeId(T::StartAutoRotate)) {
            noExpertMode();
            break;
        }
        setNumberBox(dsbValue1, 2, -100, 100, tr("%1/Frame").arg(DegreeSign));
        for (QDoubleSpinBox *box : {dsbValue2, dsbValue3}) {
            // AutoRotateDefault has to be the minimum, because the box shows its special text only
            // at its lowest value. Stepping down to the end of the range therefore selects
            // "default".
            setNumberBox(box, 2, AutoRotateDefault, 100, tr("s"));
            box->setSpecialValueText(tr("default"));
        }
        showValue(lblValue1, tr("Speed:"), {dsbValue1});
        showValue(lblValue2, tr("Delay:"), {dsbValue2});
        showValue(lblValue3, tr("Return to Horizon:"), {dsbValue3});
        showExpertRows(tr("Speed:"));
        break;
    case T::DefaultView:
        buildViewPage(type);
        break;
    case T::SetViewerMode:
        buildPlayerSettingsPage(type, typeChanged);
        break;
    case T::GoToUrl:
        showValue(lblValue1, tr("URL:"), {leValue1, btnEditValue1});
        // hidePage() has made the box read-only, so this is needed on each build. It has to come
        // before setEditText(), which has no effect on a box that is not editable. Editing allows
        // frame names beyond the four listed.
        cbValue2->setEditable(true);
        if (newCategory) {
            cbValue2->clear();
            cbValue2->addItems(
                {QStringLiteral("_blank"), QStringLiteral("_parent"), QStringLiteral("_self"), QStringLiteral("_top")});
            cbValue2->setCurrentIndex(-1);
            cbValue2->setEditText({});
        }
        showValue(lblValue2, tr("Target:"), {cbValue2});
        noExpertMode(tr("URL:"), tr("Target:"));
        break;
    default:
        break;
    }
}

// Sets the view values anew on each build, so numbers entered for one view type do not carry over
// to the next. Loaded values have to follow the build.
void ActionEditor::buildViewPage(int type)
{
    dsbValue1->setValue(0);
    dsbValue2->setValue(0);
    dsbValue3->setValue(100);
    switch (static_cast<T>(type)) {
    case T::DefaultView:
        // This type has no values, so leftover texts are dropped. In expert mode they are kept,
        // because there the texts are the user's own input.
        if (!m_expertMode) {
            leExpertValue1->clear();
            leExpertValue2->clear();
        }
        noExpertMode();
        break;
    case T::MoveToDefaultView:
        setNumberBox(dsbValue1, 2, 0, 100);
        // Set after the range, so that the limits of the previous page cannot clamp it.
        dsbValue1->setValue(1);
        showValue(lblValue1, tr("Speed:"), {dsbValue1});
        showExpertRows(tr("Speed:"));
        break;
    case T::SetView:
    case T::MoveToView:
        setNumberBox(dsbValue1, 0, 0, 99);
        setNumberBox(dsbValue2, 0, 0, 99);
        setNumberBox(dsbValue3, 0, 0, 9999, QStringLiteral("%"));
        showValue(lblValue1, tr("Column:"), {dsbValue1});
        showValue(lblValue2, tr("Row:"), {dsbValue2});
        showValue(lblValue3, tr("Zoom:"), {dsbValue3});
        // Column, row and zoom share the first expert text; the speed, which only the moving
        // variant has, takes the second.
        if (type == pageTypeId(T::MoveToView)) {
            setNumberBox(dsbValue4, 2, 0, 100);
            dsbValue4->setValue(1);
            showValue(lblValue4, tr("Speed:"), {dsbValue4});
            showExpertRows(tr("Column/Row/Zoom:"), tr("Speed:"));
        } else {
            showExpertRows(tr("Column/Row/Zoom:"));
        }
        break;
    case T::SetZoom:
        // Two decimals, as the zoom is stored: a stored 2.5 is shown as it is.
        setNumberBox(dsbValue1, 2, 1, 99);
        showValue(lblValue1, tr("Zoom:"), {dsbValue1});
        noExpertMode(tr("Zoom:"));
        break;
    default:
        break;
    }
}

void ActionEditor::buildPlayerSettingsPage(int type, bool typeChanged)
{
    // Of the types on this page, only the margin change has duration, easing and delay.
    setTransitionVisible(type == pageTypeId(T::ChangeMargin));
    switch (static_cast<T>(type)) {
    case T::SetViewerMode:
        fillChoices(cbValue1, {{tr("Rotate Mode"), 0}, {tr("Move Mode"), 1}, {tr("Toggle Modes"), 2}});
        showValue(lblValue1, tr("Mode:"), {cbValue1});
        showExpertRows(tr("Mode:"));
        break;
    case T::SetPolygonMode: {
        // These labels are translated in the context "PolygonViewMode" instead of the dialog's
        // own, so their translations are looked up there and not among the ActionEditor texts.
        auto mode = [](const char *label) { return QCoreApplication::translate("PolygonViewMode", label); };
        // The data differs from the position: "Disabled" is the fifth entry but has the value -1.
        // Code that selects a mode has to search by data.
        fillChoices(cbValue1, {{mode("Always Hidden"), 0},
                               {mode("Always Visible"), 1},
                               {mode("Show Current"), 2},
                               {mode("Show All"), 3},
                               {mode("Disabled"), -1}});
        showValue(lblValue1, tr("Mode:"), {cbValue1});
        showExpertRows(tr("Mode:"));
        break;
    }
    case T::SetPolygonColor:
        showValue(lblValue1, tr("ID:"), {leValue1});
        // No widget of its own: the label heads the background and border rows below.
        showValue(lblValue2, tr("Colors:"), {});
        showValue(lblValue2a, tr("Background:"), {colorValue2});
        showValue(lblValue2b, tr("Border:"), {colorValue2b});
        showExpertRows(tr("ID:"), tr("Colors:"));
        break;
    case T::SetLanguage:
        // Offering the languages again would move the selection back to the first one, so a
        // rebuild for the same type leaves the selector alone.
        if (typeChanged)
            offerLanguages();
        showValue(lblValue1, tr("Language:"), {languageValue1});
        showExpertRows(tr("Language:"));
        break;
    case T::ChangeMargin:
        // The data holds fixed words, so the chosen edge does not depend on the translated labels.
        fillChoices(cbValue1, {{tr("Left"), QStringLiteral("left")},
                               {tr("Top"), QStringLiteral("top")},
                               {tr("Right"), QStringLiteral("right")},
                               {tr("Bottom"), QStringLiteral("bottom")}});
        setNumberBox(sbValue2, 0, SizeLimit);
        // The entries carry no data because the unit is read and set by its text, see the Margin
        // form in fieldsFromWidgets() and fieldsToWidgets().
        fillChoices(cbValue2, {{QStringLiteral("px"), {}}, {QStringLiteral("%"), {}}});
        showValue(lblValue1, tr("From Edge:"), {cbValue1});
        showValue(lblValue2, tr("Margin:"), {sbValue2, cbValue2});
        noExpertMode(tr("From Edge:"), tr("Margin:"));
        break;
    default:
        break;
    }
}

// The project's translations, and the cloner's language for an element that a cloner of
// translations repeats.
void ActionEditor::offerLanguages()
{
    // Without a model, a project of this kind or a configuration, the selector keeps the languages
    // it already has.
    if (const SkinModel2SPtr skin = model()) {
        if (const auto project = skin->project().objectCast<WzObjectProject>(); project && project->config()) {
            QStringList codes;
            const QVariantMap available = project->config()->projectSettings()->translationsAvailable();
            // Iterating the map yields its values in key order, so the language preselected below
            // is the one stored under the lowest key.
            for (const QVariant &code : available)
                codes << code.toString();
            if (!codes.isEmpty()) {
                languageValue1->setAvailableLanguages(codes);
                languageValue1->setLanguageCode(codes.first());
            }
        }
    }
    const SkinElementSPtr owner = element();
    const SkinElementSPtr cloner = owner ? owner->parentCloner() : SkinElementSPtr();
    // Both a missing cloner and one of another kind end as null here, so the check below needs no
    // separate cases.
    const auto *clonerElement = dynamic_cast<const SkinElementCloner *>(cloner.data());
    if (clonerElement && clonerElement->clonerSource == ClonerSourceTranslations)
        languageValue1->addClonerEntry();
}

void ActionEditor::buildElementPage(int category, int type, bool newCategory)
{
    // Setting a value works on its own list of elements, so this case is finished before the
    // general element list is filled in.
    if (category == pageTypeId(T::SetValue)) {
        showTarget(m_table->valueElementIds, newCategory);
        showValue(lblValue1, tr("Value:"), {leValue1, btnEditValue1});
        showValue(lblParameter, tr("Parameter:"), {cbParameter});
        showExpertRows(tr("Value:"), tr("Parameter:"));
        return;
    }
    showTarget(m_table->elementIds, newCategory);
    switch (static_cast<T>(category)) {
    case T::SetElementPosition:
        buildPositionPage(type);
        break;
    case T::SetElementAngle:
        setNumberBox(dsbValue1, 1, -10000, 10000, DegreeSign);
        showValue(lblValue1, tr("Angle:"), {dsbValue1});
        showExpertRows(tr("Angle:"));
        // The type that shares its number with the category sets the value at once and has no
        // transition rows; the other types of the category do. Alpha and scale below follow the
        // same rule.
        setTransitionVisible(type != pageTypeId(T::SetElementAngle));
        break;
    case T::SetElementAlpha:
        setNumberBox(dsbValue1, 3, 0, 1);
        // The usual step of 1 would jump across the whole range from 0 to 1. hidePage() restores
        // it for the next page.
        dsbValue1->setSingleStep(0.1);
        showValue(lblValue1, tr("Alpha:"), {dsbValue1});
        showExpertRows(tr("Alpha:"));
        setTransitionVisible(type != pageTypeId(T::SetElementAlpha));
        break;
    case T::SetElementScale:
        for (QDoubleSpinBox *box : {dsbValue1, dsbValue1b})
            setNumberBox(box, 0, 0, 10000, QStringLiteral("%"));
        showValue(lblValue1, tr("Scale:"), {});
        showValue(lblValue1a, tr("X:"), {dsbValue1});
        showValue(lblValue1b, tr("Y:"), {dsbValue1b});
        chbValue4->setText(tr("Link X and Y Scale"));
        {
            // The check box also serves as "Use Limits" on the relative position page, so its
            // state cannot be relied on here. The link is restored from m_uniformScale, and
            // silently, because this is not a change by the user.
            const QSignalBlocker blocker(chbValue4);
            chbValue4->setChecked(m_uniformScale);
        }
        showValue(nullptr, {}, {chbValue4});
        showExpertRows(tr("Scale X/Y:"));
        setTransitionVisible(type != pageTypeId(T::SetElementScale));
        break;
    default: // Visibility, Trigger Click: the target only
        noExpertMode();
        break;
    }
}

void ActionEditor::buildPositionPage(int type)
{
    // Only these types run over time; the remaining ones on this page get no transition rows.
    setTransitionVisible(isAnyOf(
        type, {T::ChangeElementPosition, T::ToggleElementPosition, T::ChangeRelativePosition, T::ChangeElementSize}));
    // Scrolling an element into view needs nothing but the target.
    if (type == pageTypeId(T::ScrollIntoView)) {
        noExpertMode();
        return;
    }
    const QString px = QStringLiteral("px");
    if (type == pageTypeId(T::SetZIndex)) {
        // No suffix, since a stacking order has no unit; the second box stays hidden.
        setNumberBox(sbValue1, -ZIndexLimit, ZIndexLimit);
        showValue(lblValue1, tr("Z-Index:"), {sbValue1});
        showExpertRows(tr("Z-Index:"));
        return;
    }
    if (isAnyOf(type, {T::SetElementSize, T::ChangeElementSize})) {
        setNumberBox(sbValue1, 0, SizeLimit);
        setNumberBox(sbValue1b, 0, SizeLimit);
        showValue(lblValue1, tr("Size:"), {});
        showValue(lblValue1a, tr("Width:"), {sbValue1});
        showValue(lblValue1b, tr("Height:"), {sbValue1b});
        showExpertRows(tr("Size X/Y:"));
        // Has to follow the two setNumberBox() calls, which clear the suffixes. The units depend
        // on the target element.
        updateSizeSuffixes();
        return;
    }
    // From here on the types take an X and a Y offset in pixels; negative values are allowed.
    setNumberBox(sbValue1, -PositionLimit, PositionLimit, px);
    setNumberBox(sbValue1b, -PositionLimit, PositionLimit, px);
    showValue(lblValue1, tr("Offset:"), {});
    showValue(lblValue1a, tr("X:"), {sbValue1});
    showValue(lblValue1b, tr("Y:"), {sbValue1b});
    if (isAnyOf(type, {T::SetRelativePosition, T::ChangeRelativePosition})) {
        setNumberBox(sbValue2, -PositionLimit, PositionLimit, px);
        setNumberBox(sbValue2b, -PositionLimit, PositionLimit, px);
        showValue(lblValue2, tr("Limit:"), {});
        showValue(lblValue2a, tr("X:"), {sbValue2});
        showValue(lblValue2b, tr("Y:"), {sbValue2b});
        chbValue4->setText(tr("Use Limits"));
        {
            // The tick is cleared silently, so no slot adjusts the limit boxes; they are disabled
            // by hand below. When a stored action has limits, fieldsToWidgets() sets the tick
            // afterwards with signals on.
            const QSignalBlocker blocker(chbValue4);
            chbValue4->setChecked(false);
        }
        sbValue2->setEnabled(false);
        sbValue2b->setEnabled(false);
        showValue(nullptr, {}, {chbValue4});
        showExpertRows(tr("Offset X/Y (/Limit X/Y):"));
    } else {
        showExpertRows(tr("Offset X/Y:"));
    }
}

// Sets the unit shown behind the two whole-number boxes; the numbers themselves do not change.
// Types outside the two groups keep their suffixes.
void ActionEditor::updateSizeSuffixes()
{
    const int type = currentType();
    const QString px = QStringLiteral("px");
    if (isAnyOf(type, {T::SetElementPosition, T::ChangeElementPosition, T::ToggleElementPosition, T::ScrollBy})) {
        sbValue1->setSuffix(px);
        sbValue1b->setSuffix(px);
    } else if (isAnyOf(type, {T::SetElementSize, T::ChangeElementSize})) {
        const QSharedPointer<SkinModel2> skin = model();
        // The target is looked up by the text in the box, which may name no element. Without a
        // model or a resizable target both units fall back to px.
        const SkinElementSPtr target =
            skin ? skin->root()->findElementsById(cbTarget->currentText(), false) : SkinElementSPtr();
        const auto *sized = dynamic_cast<const SkinElementResizable *>(target.data());
        const QString percent = QStringLiteral("%");
        // Width and height are judged separately: a target with a relative width and a fixed
        // height shows "%" and "px".
        sbValue1->setSuffix(sized && sized->widthUnit == PercentUnit ? percent : px);
        sbValue1b->setSuffix(sized && sized->heightUnit == PercentUnit ? percent : px);
    }
}

// Serves sounds and media. Unlike on the element pages, the target list here depends on the type
// as well, so it is also refilled when only the type changes.
void ActionEditor::buildMediaPage(int category, int type, bool newCategory, bool typeChanged)
{
    lblTarget->setText(tr("Target:"));
    lblTarget->show();
    cbTarget->show();
    if (category == pageTypeId(T::SetVolume)) {
        if (newCategory || typeChanged) {
            const QSignalBlocker blocker(cbTarget);
            cbTarget->clear();
            cbTarget->addItems(m_table->soundIds);
            // The entry goes to the fourth place; with fewer than three sounds in the list it is
            // appended at the end.
            if (isAnyOf(type, {T::Mute, T::Unmute, T::ToggleMuted}))
                cbTarget->insertItem(3, AllSounds);
            cbTarget->setCurrentIndex(0);
        }
        if (isAnyOf(type, {T::SetVolume, T::ChangeVolume})) {
            // Setting a volume takes a level from 0 to 100, while changing it takes a difference,
            // which may be negative.
            setNumberBox(dsbValue1, 2, type == pageTypeId(T::SetVolume) ? 0 : -100, 100, QStringLiteral("%"));
            showValue(lblValue1, tr("Level:"), {dsbValue1});
            showExpertRows(tr("Level:"));
        } else {
            noExpertMode();
        }
        slotTargetChanged();
        return;
    }

    if (newCategory || typeChanged) {
        // Has to be read before clear(). The target is then selected again if the new list still
        // contains it.
        const QString remembered = cbTarget->currentText();
        const QSignalBlocker blocker(cbTarget);
        cbTarget->clear();
        // For this type the list stays empty, so a target remembered from another type is not
        // found below and the text is cleared.
        if (type != pageTypeId(T::VisibilityMedia)) {
            QStringList targets = m_table->mediaIds;
            if (type != pageTypeId(T::ActivateMedia))
                targets += m_table->onlineVideoIds;
            // Example: "_main" chosen for Pause is not in the list for Play. After switching, the
            // search finds nothing and the target is empty.
            if (!isAnyOf(type, {T::PauseMedia, T::StopMedia}))
                targets.removeAll(MainSound);
            cbTarget->addItems(targets);
        }
        // The comparison is case-sensitive, so ids that differ only in case remain distinct
        // targets.
        const int index = cbTarget->findText(remembered, Qt::MatchExactly | Qt::MatchCaseSensitive);
        cbTarget->setCurrentIndex(index);
        if (index < 0)
            cbTarget->setEditText({});
    }
    // This type has no target, so the row shown at the top is hidden again.
    lblTarget->setVisible(type != pageTypeId(T::StartAutoplayMedia));
    cbTarget->setVisible(type != pageTypeId(T::StartAutoplayMedia));
    setTransitionVisible(type == pageTypeId(T::VisibilityMedia));

    switch (static_cast<T>(type)) {
    case T::PlayMedia:
    case T::PlayPauseMedia:
    case T::PlayStopMedia:
        setNumberBox(sbValue1, -1, LoopLimit);
        showValue(lblValue1, tr("Loop:"), {sbValue1});
        showExpertRows(tr("Loop:"));
        break;
    case T::SeekMedia:
        setNumberBox(dsbValue1, 2, -999.9, 999.9, tr("sec"));
        // Set on each build, so a stored time has to be written to the box afterwards.
        dsbValue1->setValue(15);
        showValue(lblValue1, tr("Time Difference:"), {dsbValue1});
        showExpertRows(tr("Time Difference:"));
        break;
    case T::ActivateMedia:
        // The next type uses the same three numbers, and fillChoices() keeps the choice by number:
        // "Toggle" (2) stays "Toggle" when switching between activation and visibility.
        fillChoices(cbValue1, {{tr("Activate"), 1}, {tr("Deactivate"), 0}, {tr("Toggle"), 2}});
        showValue(lblValue1, tr("Mode:"), {cbValue1});
        showExpertRows(tr("Mode:"));
        break;
    case T::VisibilityMedia:
        fillChoices(cbValue1, {{tr("Show"), 1}, {tr("Hide"), 0}, {tr("Toggle"), 2}});
        showValue(lblValue1, tr("Mode:"), {cbValue1});
        showExpertRows(tr("Mode:"));
        break;
    case T::SetMediaSpeed:
        setNumberBox(dsbValue1, 2, -9.9, 9.9);
        dsbValue1->setSingleStep(0.1);
        dsbValue1->setValue(1);
        showValue(lblValue1, tr("Speed:"), {dsbValue1});
        showExpertRows(tr("Speed:"));
        break;
    default: // Pause, Stop, Start Autoplay: the target only
        noExpertMode();
        break;
    }
    // The refill above was silent, so the reaction to the target is triggered here, once the rows
    // of the page are in place.
    slotTargetChanged();
}

// Shows the name and operation rows and leaves the value row to slotVariableNameChanged(), because
// its widget depends on the type of the variable.
void ActionEditor::buildVariablePage(bool newCategory)
{
    lblVariableName->show();
    cbVariableName->show();
    showValue(lblValue1, tr("Operation:"), {cbValue1});
    showExpertRows(tr("Operation:"), tr("Value:"));
    // The names are filled in for a new category only. On later builds the last valid selection is
    // restored, silently in both cases.
    if (newCategory) {
        const QSignalBlocker blocker(cbVariableName);
        cbVariableName->clear();
        cbVariableName->addItems(m_table->variableNames);
    } else if (m_lastVariableIndex >= 0) {
        const QSignalBlocker blocker(cbVariableName);
        cbVariableName->setCurrentIndex(m_lastVariableIndex);
    }
    // Needed on each build: hidePage() has hidden the value widgets, and both branches above
    // suppress the signal.
    slotVariableNameChanged(cbVariableName->currentIndex());
}

void ActionEditor::slotVariableNameChanged(int index)
{
    // Variable rows must not appear on the page of another category, whichever way this slot is
    // reached.
    if (currentCategory() != pageTypeId(T::SetVariableValue))
        return;
    const QSharedPointer<SkinModel2> skin = model();
    const QString name = cbVariableName->itemText(index);
    const SkinVariable *variable = skin && !name.isEmpty() ? skin->variable(name) : nullptr;
    // Stays empty for an unknown variable as well as for a type without a list of operations. The
    // rows are then left as they are.
    const std::optional<QList<int>> operations =
        variable ? SkinActionCatalogue::variableOperationsFor(variable->type) : std::nullopt;
    if (operations) {
        // Only one of the three fits a given type, so they are hidden before the matching one is
        // shown. Otherwise a number box would remain next to the text field after switching
        // variables.
        for (QWidget *w : std::initializer_list<QWidget *>{leValue2, dsbValue2, cbValue2})
            w->hide();
        // An operation that the new variable type also offers stays selected; otherwise the first
        // one is taken.
        fillChoices(cbValue1, operationChoices(*operations));
        showValue(lblValue1, tr("Operation:"), {cbValue1});
        switch (variable->type) {
        case SkinVariableNumber:
            setNumberBox(dsbValue2, 2, -VariableNumberLimit, VariableNumberLimit);
            dsbValue2->setValue(0);
            showValue(lblValue2, tr("Value:"), {dsbValue2});
            break;
        case SkinVariableBoolean:
            // The data is the untranslated word, so the value does not depend on the language of
            // the interface.
            fillChoices(cbValue2, {{tr("true"), QStringLiteral("true")}, {tr("false"), QStringLiteral("false")}});
            showValue(lblValue2, tr("Value:"), {cbValue2});
            break;
        default:
            leValue2->clear();
            showValue(lblValue2, tr("Value:"), {leValue2});
            break;
        }
        // fillChoices() changed the operation without a signal, so the reaction to it is called
        // here, after the value row has been set up.
        cbValue1ItemSelected(cbValue1->currentIndex());
    }
    // Only a real selection is remembered. An index of -1 does not overwrite the last one, which
    // buildVariablePage() restores.
    if (cbVariableName->currentIndex() >= 0)
        m_lastVariableIndex = cbVariableName->currentIndex();
}

// Collects the values of the widgets whether they are visible or not. The form decides only where
// two widgets could supply the same field; fields without meaning for the form may hold leftovers,
// so the reader has to go by the form.
ActionValueFields ActionEditor::fieldsFromWidgets() const
{
    using F = ActionValueForm;
    const F form = currentForm();
    ActionValueFields f;
    // These forms use the whole-number box for the first value. fieldsToWidgets() repeats the
    // list, and the two must agree, or a value would be written to one box and read from the
    // other.
    const bool integerFirst =
        form == F::Pair || form == F::RelativePosition || form == F::Integer || form == F::Viewstate;
    f.number1 = integerFirst ? sbValue1->value() : dsbValue1->value();
    f.number1b = form == F::Scale ? dsbValue1b->value() : sbValue1b->value();
    f.number2 = form == F::RelativePosition || form == F::Margin ? sbValue2->value() : dsbValue2->value();
    f.number2b = sbValue2b->value();
    f.number3 = dsbValue3->value();
    f.number4 = dsbValue4->value();
    // The form is checked too, because on the scale page the same check box means the link between
    // X and Y.
    f.useLimits = form == F::RelativePosition && chbValue4->isChecked();
    f.text1 = form == F::Language ? languageValue1->languageCode() : leValue1->text();
    // Both forms take the visible text: a typed frame name has no item data, and the margin units
    // carry none.
    f.text2 = form == F::UrlAndFrame || form == F::Margin ? cbValue2->currentText() : leValue2->text();
    f.choice1 = cbValue1->currentData();
    f.choice2 = form == F::SetValue ? cbParameter->currentData() : cbValue2->currentData();
    f.color2 = colorValue2->color();
    f.color2b = colorValue2b->color();
    return f;
}

// The reverse of fieldsFromWidgets(), with the same choice of widget per form. The page must
// already be built, since the boxes clamp to their current ranges and the lists must contain the
// items to select.
void ActionEditor::fieldsToWidgets(const ActionValueFields &f)
{
    using F = ActionValueForm;
    const F form = currentForm();
    if (form == F::Scale) {
        // The link first, so that setting X does not move Y.
        chbValue4->setChecked(f.number1 == f.number1b);
        // Remembered so that the next build of the scale page restores the link. X and Y of 150
        // count as linked, 150 and 100 do not.
        m_uniformScale = chbValue4->isChecked();
    }
    if (form == F::RelativePosition)
        chbValue4->setChecked(f.useLimits);
    const bool integerFirst =
        form == F::Pair || form == F::RelativePosition || form == F::Integer || form == F::Viewstate;
    // The fields hold floating-point numbers, so a fraction is lost here: 2.6 becomes 3.
    if (integerFirst)
        sbValue1->setValue(qRound(f.number1));
    else
        dsbValue1->setValue(f.number1);
    if (form == F::Scale)
        dsbValue1b->setValue(f.number1b);
    else
        sbValue1b->setValue(qRound(f.number1b));
    if (form == F::RelativePosition || form == F::Margin)
        sbValue2->setValue(qRound(f.number2));
    else
        dsbValue2->setValue(f.number2);
    sbValue2b->setValue(qRound(f.number2b));
    dsbValue3->setValue(f.number3);
    dsbValue4->setValue(f.number4);
    if (form == F::Language)
        languageValue1->setLanguageCode(f.text1);
    else
        leValue1->setText(f.text1);
    // The frame box is editable and takes any text. The unit box is not, so a text other than its
    // two entries leaves the selection unchanged.
    if (form == F::UrlAndFrame || form == F::Margin)
        cbValue2->setCurrentText(f.text2);
    else
        leValue2->setText(f.text2);
    // An invalid choice means that there is nothing to select, and the box keeps its item. A valid
    // choice missing from the list clears the selection.
    if (f.choice1.isValid())
        selectData(cbValue1, f.choice1);
    if (f.choice2.isValid())
        selectData(form == F::SetValue ? cbParameter : cbValue2, f.choice2);
    colorValue2->setColor(f.color2);
    colorValue2b->setColor(f.color2b);
}

// Overwrites whatever the expert fields contain with texts made from the widgets. Call it only
// while the widgets hold the current values, or text typed in expert mode is lost.
void ActionEditor::writeValuesToExpertFields()
{
    leExpertValue1->clear();
    leExpertValue2->clear();
    const ActionValueTexts texts = ActionValueTextCodec::write(currentForm(), fieldsFromWidgets(), variableType());
    leExpertValue1->setText(texts.value);
    leExpertValue2->setText(texts.value2);
}

void ActionEditor::readValuesFromExpertFields()
{
    // Starts from the current widget values, so a field that the texts do not set keeps its value
    // when the whole set is written back below.
    ActionValueFields fields = fieldsFromWidgets();
    ActionValueTextCodec::readExpert(currentForm(), {leExpertValue1->text(), leExpertValue2->text()}, fields,
                                     variableType());
    fieldsToWidgets(fields);
}

/*
 * Runs the dialog that creates or edits one action of an element. The constructor builds the
 * widgets, fills the boxes, sets the defaults of the chosen action and then lays the stored action
 * over them; from there signals keep the parameter page in step with action, type, variable and
 * target. The two expert text fields are the common form of the values: in normal mode the widgets
 * are written into them before an action is built. What was loaded is remembered, so that
 * untouched values return in their stored form. OK emits a newly built action and leaves the
 * stored one unchanged.
 */
#include "skineditor/logic/actioneditor.h"

#include "config/vocabulary/skinvocabulary.h"
#include "image/wzbuiltinpicture.h"
#include "skin/skinvariable.h"
#include "skineditor/logic/actiontargetcheck.h"
#include "skineditor/logic/edittable.h"
#include "skineditor/logic/expressions/actionfiltereditor.h"
#include "skineditor/logic/placeholdersmenu.h"
#include "skineditor/logic/skinactioncatalogue.h"
#include "skineditor/model/skinmodel2.h"
#include "translations/widgets/wzlanguageselector.h"
#include "widgets/controls/wzcategoriescombobox.h"
#include "widgets/controls/wzwarningicon.h"
#include "widgets/editors/expertmodelineedit.h"
#include "widgets/fields/wzcolorbutton.h"
#include "widgets/text/wzmultilineinputdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>

namespace {

// Actions hold their transition times in milliseconds, the boxes show seconds.
constexpr int MillisecondsPerSecond = 1000;
// A longer stored time is cut to this by the box. buildAction() still keeps the stored time as
// long as the user leaves the transition alone.
constexpr double TransitionMaxSeconds = 10;
// Three decimals of a second let the box show single milliseconds, such as 0.125 for 125.
constexpr int TransitionDecimals = 3;
// The row below the last one in use (18). It takes up spare height, so that the rows above stay
// together at the top.
constexpr int EmptyRowStretch = 19;
const QString LogicIcon = QStringLiteral(":/images/logic.png");
const QString LogicActiveIcon = QStringLiteral(":/images/logic_active.png");
const QString EditIcon = QStringLiteral(":/images/actions/edit.png");

// Deep copies of filter expressions; with an owner, the copies are that action's filter.
QList<SkinElementLogicExpressionSPtr> copyFilter(const QList<SkinElementLogicExpressionSPtr> &filter,
                                                 SkinElementAction *owner = nullptr)
{
    QList<SkinElementLogicExpressionSPtr> copies;
    for (const SkinElementLogicExpressionSPtr &expression : filter) {
        // Without an owner the copy constructor does the work. With an owner the expression is
        // built for that action and its element, and the conditions are then carried over from the
        // copy.
        const SkinElementLogicExpression copy(*expression);
        if (!owner) {
            copies << SkinElementLogicExpressionSPtr::create(copy);
            continue;
        }
        auto owned = SkinElementLogicExpressionSPtr::create(owner, owner->element());
        owned->conditions = copy.conditions;
        copies << owned;
    }
    return copies;
}

// Push buttons in a QDialog are auto-default unless told otherwise, so Enter in a line edit could
// open a value editor instead of confirming the dialog.
QPushButton *actionEditorEditButton()
{
    auto *button = new QPushButton(WzBuiltIn::icon(EditIcon), QString());
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

// Hands the widget back with its own type, so that it can be named, stored in its member and put
// into the layout in one expression.
template <typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

// The order matters. The boxes are filled before the signals are connected, so filling them
// triggers no slots. cbActionChanged() then sets page and defaults by hand, and loadAction() comes
// after it because the defaults would overwrite the stored values.
ActionEditor::ActionEditor(int row, EditTable *table, QWidget *context)
    : QDialog(table)
    , m_row(row)
    , m_table(table)
    , m_context(context)
{
    setWindowTitle(tr("Action Settings"));
    table->updateCompletionLists();
    buildLayout();
    fillBoxes();
    const SkinElementActionSPtr stored = storedAction();
    // Uses the stored filter because m_localFilter is not loaded until the end of the constructor.
    btnFilter->setIcon(WzBuiltIn::icon(stored && !stored->filterExpressions.isEmpty() ? LogicActiveIcon : LogicIcon));
    connectWidgets();
    cbActionChanged();
    if (stored)
        loadAction(stored);
    // Called directly because the signal stays out when the source index did not change, as for a
    // new action; the variable row would then keep its initial visibility.
    cbSourceChanged();
    loadLocalFilter();
}

// Takes back the highlight that slotTargetChanged() put on the target in the model, however the
// dialog was closed.
ActionEditor::~ActionEditor()
{
    if (const QSharedPointer<SkinModel2> skin = model())
        skin->setHighlightedElement({});
}

QSharedPointer<SkinModel2> ActionEditor::model() const
{
    return m_table->model();
}

SkinElementSPtr ActionEditor::element() const
{
    return m_table->element();
}

// Empty when the table has no element or the row lies outside its actions. The constructor then
// keeps the defaults, which is how a new action starts. The lookup is made at each call and not
// cached.
SkinElementActionSPtr ActionEditor::storedAction() const
{
    const SkinElementSPtr owner = element();
    return owner && m_row >= 0 && m_row < owner->actions.size() ? owner->actions.at(m_row) : SkinElementActionSPtr();
}

void ActionEditor::buildLayout()
{
    auto *group = new QGroupBox(tr("Action"));
    m_grid = new QGridLayout(group);
    m_grid->setColumnStretch(1, 2);
    m_grid->setRowStretch(EmptyRowStretch, 1);

    auto label = [](const char *name, const QString &text = {}) { return named(new QLabel(text), name); };
    // Puts several widgets into one grid cell, since a row serves different kinds of values and
    // shows those that suit the action. The trailing stretch keeps them to the left at their own
    // width; with 0, as in the expert rows, the line edit fills the cell.
    auto hbox = [this](int row, std::initializer_list<QWidget *> widgets, int stretch = 1) {
        auto *box = new QHBoxLayout;
        box->setContentsMargins(0, 0, 0, 0);
        for (QWidget *w : widgets)
            box->addWidget(w);
        if (stretch > 0)
            box->addStretch(stretch);
        m_grid->addLayout(box, row, 1);
    };
    auto fitting = [](const char *name) {
        auto *box = named(new QComboBox, name);
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        return box;
    };

    m_grid->addWidget(label("lblSource", tr("Source:")), 0, 0);
    m_grid->addWidget(cbSource = named(new WzCategoriesComboBox, "cbSource"), 0, 1);
    m_grid->addWidget(lblSourceVariable = label("lblSourceVariable", tr("Variable:")), 1, 0);
    m_grid->addWidget(cbSourceVariable = named(new QComboBox, "cbSourceVariable"), 1, 1);
    m_grid->addWidget(label("lblAction", tr("Action:")), 2, 0);
    m_grid->addWidget(cbAction = named(new QComboBox, "cbAction"), 2, 1);
    m_grid->addWidget(lblType = label("lblType", tr("Type:")), 3, 0);
    hbox(3, {cbType = fitting("cbType")});
    m_grid->addWidget(lblVariableName = label("lblVariableName", tr("Variable Name:")), 4, 0);
    hbox(4, {cbVariableName = fitting("cbVariableName")});

    m_grid->addWidget(lblValue1 = label("lblValue1"), 5, 0);
    leValue1 = named(new QLineEdit, "leValue1");
    btnEditValue1 = named(actionEditorEditButton(), "btnEditValue1");
    lblValue1a = label("lblValue1a");
    sbValue1 = named(new QSpinBox, "sbValue1");
    dsbValue1 = named(new QDoubleSpinBox, "dsbValue1");
    lblValue1b = label("lblValue1b");
    sbValue1b = named(new QSpinBox, "sbValue1b");
    dsbValue1b = named(new QDoubleSpinBox, "dsbValue1b");
    cbValue1 = fitting("cbValue1");
    languageValue1 = named(new WzLanguageSelector(nullptr, false), "languageValue1");
    hbox(5, {leValue1, btnEditValue1, lblValue1a, sbValue1, dsbValue1, lblValue1b, sbValue1b, dsbValue1b, cbValue1,
             languageValue1});

    m_grid->addWidget(lblValue2 = label("lblValue2"), 6, 0);
    leValue2 = named(new QLineEdit, "leValue2");
    lblValue2a = label("lblValue2a");
    dsbValue2 = named(new QDoubleSpinBox, "dsbValue2");
    sbValue2 = named(new QSpinBox, "sbValue2");
    colorValue2 = named(new WzColorButton, "colorValue2");
    lblValue2b = label("lblValue2b");
    sbValue2b = named(new QSpinBox, "sbValue2b");
    colorValue2b = named(new WzColorButton, "colorValue2b");
    cbValue2 = fitting("cbValue2");
    colorValue2->setShowAlpha(true);
    colorValue2b->setShowAlpha(true);
    hbox(6, {leValue2, lblValue2a, dsbValue2, sbValue2, colorValue2, lblValue2b, sbValue2b, colorValue2b, cbValue2});

    m_grid->addWidget(lblValue3 = label("lblValue3"), 7, 0);
    hbox(7, {dsbValue3 = named(new QDoubleSpinBox, "dsbValue3")});
    m_grid->addWidget(lblValue4 = label("lblValue4"), 8, 0);
    hbox(8, {dsbValue4 = named(new QDoubleSpinBox, "dsbValue4"), chbValue4 = named(new QCheckBox, "chbValue4")});

    m_grid->addWidget(lblExpertValue1 = label("lblExpertValue1"), 11, 0);
    leExpertValue1 = named(new ExpertModeLineEdit, "leExpertValue1");
    btnEditExpertValue1 = named(actionEditorEditButton(), "btnEditExpertValue1");
    hbox(11, {leExpertValue1, btnEditExpertValue1}, 0);
    m_grid->addWidget(lblExpertValue2 = label("lblExpertValue2"), 12, 0);
    leExpertValue2 = named(new ExpertModeLineEdit, "leExpertValue2");
    btnEditExpertValue2 = named(actionEditorEditButton(), "btnEditExpertValue2");
    hbox(12, {leExpertValue2, btnEditExpertValue2}, 0);

    auto seconds = [](const char *name) {
        auto *box = named(new QDoubleSpinBox, name);
        box->setRange(0, TransitionMaxSeconds);
        box->setSuffix(tr("sec"));
        box->setSingleStep(1);
        box->setDecimals(TransitionDecimals);
        return box;
    };
    m_grid->addWidget(lblTransitionDuration = label("lblTransitionDuration", tr("Transition Duration:")), 13, 0);
    hbox(13, {dsbTransitionDuration = seconds("dsbTransitionDuration")});
    m_grid->addWidget(lblEasing = label("lblEasing", tr("Easing Function:")), 14, 0);
    hbox(14, {cbEasing = named(new QComboBox, "cbEasing")});
    m_grid->addWidget(lblTransitionDelay = label("lblTransitionDelay", tr("Delay:")), 15, 0);
    hbox(15, {dsbTransitionDelay = seconds("dsbTransitionDelay")});

    m_grid->addWidget(lblTarget = label("lblTarget"), 16, 0);
    cbTarget = fitting("cbTarget");
    // Editable, because a target may be a text that is not in the list. slotTargetChanged() checks
    // what is typed.
    cbTarget->setEditable(true);
    targetWarningIcon = named(new WzWarningIcon, "targetWarningIcon");
    auto *targetBox = new QHBoxLayout;
    targetBox->setContentsMargins(0, 0, 0, 0);
    targetBox->addWidget(cbTarget, 2);
    targetBox->addWidget(targetWarningIcon);
    m_grid->addLayout(targetBox, 16, 1);
    m_grid->addWidget(lblParameter = label("lblParameter", tr("Parameter:")), 17, 0);
    hbox(17, {cbParameter = fitting("cbParameter")});
    m_grid->addWidget(chbExpertMode = named(new QCheckBox(tr("Expert mode")), "chbExpertMode"), 18, 1);

    btnFilter = named(new QPushButton, "btnFilter");
    btnFilter->setAutoDefault(false);
    btnFilter->setDefault(false);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &ActionEditor::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(btnFilter);
    bottom->addWidget(buttons);

    auto *outer = new QVBoxLayout(this);
    outer->addWidget(group);
    outer->addLayout(bottom);
    // Ties the dialog to its size hint, so it grows and shrinks as rows are shown and hidden. The
    // user cannot resize it.
    outer->setSizeConstraint(QLayout::SetFixedSize);
}

// The item data carry the numbers that the rest of the class works with; the labels are for
// display. loadAction() finds its items by these data.
void ActionEditor::fillBoxes()
{
    for (const ActionSourceBoxEntry &entry : SkinActionCatalogue::sourceBoxEntries()) {
        const int source = static_cast<int>(entry.source);
        cbSource->addItem(skinActionSourceLabels.value(source), source, entry.submenu ? tr(entry.submenu) : QString());
    }
    // A copy of the names as they are when the dialog opens. selectOrAddText() adds a stored name
    // that is not among them.
    cbSourceVariable->addItems(m_table->variableNames);
    for (const ActionBoxEntry &entry : SkinActionCatalogue::actionBoxEntries())
        cbAction->addItem(entry.text(), entry.itemData);
    // Counts through the numeric values from Ease to Step, so an easing function outside this span
    // would not be offered.
    for (int easing = static_cast<int>(SkinTimingFunction::Ease); easing <= static_cast<int>(SkinTimingFunction::Step);
         ++easing)
        cbEasing->addItem(skinTimingFunctionLabels.value(easing), easing);
}

void ActionEditor::connectWidgets()
{
    connect(cbSource, &QComboBox::currentIndexChanged, this, &ActionEditor::cbSourceChanged);
    connect(cbAction, &QComboBox::currentIndexChanged, this, &ActionEditor::cbActionChanged);
    connect(cbType, &QComboBox::currentIndexChanged, this, &ActionEditor::slotTypeChanged);
    connect(cbVariableName, &QComboBox::currentIndexChanged, this, &ActionEditor::slotVariableNameChanged);
    connect(btnEditValue1, &QPushButton::clicked, this, &ActionEditor::openValue1Editor);
    connect(dsbValue1, &QDoubleSpinBox::valueChanged, this, &ActionEditor::dsbValue1ValueChanged);
    connect(dsbValue1b, &QDoubleSpinBox::valueChanged, this, &ActionEditor::dsbValue1bValueChanged);
    connect(cbValue1, &QComboBox::currentIndexChanged, this, &ActionEditor::cbValue1ItemSelected);
    connect(chbValue4, &QCheckBox::stateChanged, this, &ActionEditor::chbValue4StateChanged);
    // Each expert edit button is there exactly when its field is.
    for (auto [field, button] :
         {std::pair{leExpertValue1, btnEditExpertValue1}, std::pair{leExpertValue2, btnEditExpertValue2}}) {
        connect(field, &ExpertModeLineEdit::wasSetVisible, button, &QWidget::show);
        connect(field, &ExpertModeLineEdit::wasSetInvisible, button, &QWidget::hide);
    }
    connect(btnEditExpertValue1, &QPushButton::clicked, this, &ActionEditor::openExpertModeValue1Editor);
    connect(btnEditExpertValue2, &QPushButton::clicked, this, &ActionEditor::openExpertModeValue2Editor);
    connect(cbTarget, &QComboBox::currentIndexChanged, this, &ActionEditor::slotTargetChanged);
    // Typing changes the text without changing the index, so both signals are needed. Choosing an
    // item can run the slot twice, which does no harm because it works from the current text and
    // keeps the chosen parameter.
    connect(cbTarget, &QComboBox::editTextChanged, this, &ActionEditor::slotTargetChanged);
    connect(targetWarningIcon, &WzWarningIcon::fixMe, this, &ActionEditor::slotFixTarget);
    connect(chbExpertMode, &QCheckBox::stateChanged, this, &ActionEditor::expertModeToggled);
    connect(btnFilter, &QPushButton::clicked, this, &ActionEditor::openFilterEditor);
}

// The data of the chosen item in the action box, which is either an action type or a category
// whose type is chosen in cbType. -1 stands for no choice.
int ActionEditor::currentCategory() const
{
    return cbAction->currentIndex() < 0 ? -1 : cbAction->currentData().toInt();
}

int ActionEditor::currentType() const
{
    // Turns the box item into the type to store. A plain item is its own type, a category leaves
    // the answer to cbType, and 0 is returned when there is no entry or no type is chosen.
    const ActionBoxEntry *entry = SkinActionCatalogue::actionBoxEntry(currentCategory());
    if (!entry)
        return 0;
    if (!entry->isCategory())
        return entry->itemData;
    return cbType->currentIndex() < 0 ? 0 : cbType->currentData().toInt();
}

// With no item chosen the data are invalid and toInt() gives 0, the value accept() refuses as "no
// source".
int ActionEditor::currentSource() const
{
    return cbSource->currentData().toInt();
}

// Goes by the name in the box, so it gives nothing for a stored name that the skin has no variable
// for. The name therefore has to be selected before the values are loaded or written.
ActionValueTextCodec::VariableType ActionEditor::variableType() const
{
    const QSharedPointer<SkinModel2> skin = model();
    const QString name = cbVariableName->currentText();
    if (!skin || name.isEmpty())
        return std::nullopt;
    if (const SkinVariable *variable = skin->variable(name))
        return variable->type;
    return std::nullopt;
}

bool ActionEditor::isTargetRowShown() const
{
    // isHidden() and not isVisible(): while the constructor loads the action the dialog is not on
    // screen yet, and isVisible() would be false for each of its widgets.
    return !cbTarget->isHidden();
}

// Selects the item with the text, adding it first when the box lacks it, so that a
// stored name the skin no longer has survives an unchanged OK; an empty name selects none.
static void selectOrAddText(QComboBox *box, const QString &text)
{
    if (text.isEmpty()) {
        box->setCurrentIndex(-1);
        return;
    }
    // Case counts: "Zoom" and "zoom" are two names, and the second is added if the box holds only
    // the first.
    int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        box->addItem(text);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}

// Goes from the general to the particular: action, type, target, values. The change signals are
// connected by now, and choosing the action runs cbActionChanged(), which resets the fields filled
// further down.
void ActionEditor::loadAction(const SkinElementActionSPtr &action)
{
    // Kept so that buildAction() can compare the result with it and give untouched values back as
    // they were.
    m_loaded.action = action;
    int sourceIndex = cbSource->findData(action->source);
    if (sourceIndex < 0 && action->source != 0) {
        // A source the box does not offer keeps its own item, so OK does not lose it.
        cbSource->addItem(skinActionSourceLabels.value(action->source), action->source);
        sourceIndex = cbSource->count() - 1;
    }
    if (sourceIndex >= 0)
        cbSource->setCurrentIndex(sourceIndex);
    if (action->source == static_cast<int>(SkinActionSource::VariableChanged))
        selectOrAddText(cbSourceVariable, action->actionVariableName);

    const std::optional<int> item = SkinActionCatalogue::actionBoxItemForType(action->type);
    // An unknown type leaves the box without a choice. Otherwise the category is chosen first, so
    // that its slot has run before the type is looked up in cbType.
    cbAction->setCurrentIndex(item ? cbAction->findData(*item) : -1);
    const ActionBoxEntry *entry = item ? SkinActionCatalogue::actionBoxEntry(*item) : nullptr;
    if (entry && entry->isCategory())
        cbType->setCurrentIndex(cbType->findData(action->type));
    // Has to follow the choice of action and type, because both slots clear unofferedType. It
    // remembers a type the boxes cannot express, so that OK does not turn it into 0.
    if (currentType() != action->type)
        m_loaded.unofferedType = action->type;

    cbEasing->setCurrentIndex(cbEasing->findData(action->actionTransitionTimingFunction));
    dsbTransitionDelay->setValue(double(action->actionTransitionDelay) / MillisecondsPerSecond);
    loadValues(action);
    // Read from the widgets and not from the action, because a box may have changed the value. A
    // stored 12000 ms shows as 10 seconds; comparing with 10 later tells that the user did not
    // touch it, and 12000 is kept.
    m_loaded.duration = dsbTransitionDuration->value();
    m_loaded.easing = cbEasing->currentIndex();
    m_loaded.delay = dsbTransitionDelay->value();
}

void ActionEditor::loadValues(const SkinElementActionSPtr &action)
{
    // A negative time means "not set" and leaves the default that cbActionChanged() gave, such as
    // 1 second for SetElementPosition.
    if (action->actionTransitionTime >= 0)
        dsbTransitionDuration->setValue(double(action->actionTransitionTime) / MillisecondsPerSecond);
    if (action->type == static_cast<int>(SkinActionType::SetVariableValue)) {
        // Chosen before the values are decoded, because variableType() reads this box and the
        // codec depends on the type.
        selectOrAddText(cbVariableName, action->actionTarget);
    } else if (isTargetRowShown()) {
        // The target first: it decides the Set Value parameters and the size units.
        const int index = cbTarget->findText(action->actionTarget, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0)
            cbTarget->setCurrentIndex(index);
        // Set in either case: findText() may have found nothing, and the stored text has to show
        // all the same.
        cbTarget->setEditText(action->actionTarget);
    }

    const ActionValueTexts stored{action->actionValue, action->actionValue2};
    const ActionValueForm form = actionValueForm(action->type);
    // A type that the boxes do not offer has no fitting page of widgets, so its values go straight
    // to the expert fields.
    bool shown = !m_loaded.unofferedType;
    if (shown) {
        // The present widget contents go in as the starting point; the result is empty when the
        // stored texts cannot be turned into fields for this form.
        const std::optional<ActionValueFields> fields =
            ActionValueTextCodec::load(form, stored, fieldsFromWidgets(), variableType());
        // A language the selector does not offer is kept as text.
        const bool offered =
            fields && (form != ActionValueForm::Language || languageValue1->isLanguageAvailable(fields->text1));
        if (offered) {
            fieldsToWidgets(*fields);
            // A value outside a box's range or missing from a list is changed by the
            // widget: such an action is kept as text too.
            shown = ActionValueTextCodec::sameValues(
                ActionValueTextCodec::write(form, fieldsFromWidgets(), variableType()), stored);
        } else {
            shown = false;
        }
    }
    if (!shown) {
        // The texts are set directly and setExpertMode() is used, because expertModeToggled()
        // would overwrite them with what the widgets hold.
        leExpertValue1->setText(stored.value);
        leExpertValue2->setText(stored.value2);
        setExpertMode();
    }
}

void ActionEditor::loadLocalFilter()
{
    // For a new action both filters stay empty. The second copy is a deep one, so that editing
    // m_localFilter in place cannot reach the accepted state.
    if (const SkinElementActionSPtr stored = storedAction())
        m_localFilter = copyFilter(stored->filterExpressions);
    m_acceptedFilter = copyFilter(m_localFilter);
}

// Starts the page afresh for another action: leaves expert mode, clears the fields and sets the
// defaults. Values entered for the action before are not carried over.
void ActionEditor::cbActionChanged()
{
    {
        // Without the blocker, unchecking would run expertModeToggled() and read the old expert
        // texts into the widgets that are about to be reset.
        const QSignalBlocker blocker(chbExpertMode);
        chbExpertMode->setChecked(false);
    }
    m_expertMode = false;
    // Choosing another action means the type of the stored one no longer applies. loadAction()
    // sets it again afterwards where needed.
    m_loaded.unofferedType.reset();
    // Comes before the values are set, so the defaults below are the last word on what the widgets
    // show.
    updateParameterPage();

    for (QDoubleSpinBox *box : {dsbValue1, dsbValue1b, dsbValue2, dsbValue3, dsbValue4})
        box->setValue(0);
    for (QSpinBox *box : {sbValue1, sbValue1b, sbValue2, sbValue2b})
        box->setValue(0);
    // fromRgba() keeps the alpha part; the QColor constructor taking a QRgb would ignore it and
    // give an opaque color.
    colorValue2->setColor(QColor::fromRgba(0x400000ff));
    colorValue2b->setColor(QColor(Qt::blue));
    // The casts give the list one element type; the braces could not be deduced from two different
    // pointer types.
    for (QLineEdit *edit :
         {leValue1, leValue2, static_cast<QLineEdit *>(leExpertValue1), static_cast<QLineEdit *>(leExpertValue2)})
        edit->clear();
    dsbTransitionDelay->setValue(0);
    cbEasing->setCurrentIndex(cbEasing->findData(static_cast<int>(SkinTimingFunction::EaseOut)));

    using T = SkinActionType;
    // Goes by the item of the action box, not by the type in cbType, so the types within a
    // category share these defaults. Without a choice, -1 falls to the default branch and the
    // zeros stay.
    switch (static_cast<T>(currentCategory())) {
    case T::PanLeft:
        dsbValue1->setValue(1);
        break;
    case T::SetElementPosition:
    case T::SetElementAngle:
        dsbTransitionDuration->setValue(1);
        break;
    case T::StartAutoRotate:
        dsbValue2->setValue(AutoRotateDefault);
        dsbValue3->setValue(AutoRotateDefault);
        break;
    case T::SetElementScale:
        dsbValue1->setValue(100);
        dsbValue1b->setValue(100);
        chbValue4->setChecked(true);
        // Set by hand as well, because setChecked(true) emits nothing when the box is already
        // checked. The flag may stay true under another action; the slots that read it also check
        // for SetElementScale.
        m_uniformScale = true;
        dsbTransitionDuration->setValue(0.5);
        break;
    case T::SetElementAlpha:
        dsbTransitionDuration->setValue(0.5);
        dsbValue1->setValue(1);
        break;
    case T::PlayMedia:
        sbValue1->setValue(1);
        dsbValue1->setValue(15);
        dsbTransitionDuration->setValue(0);
        break;
    case T::SetVolume:
        dsbValue1->setValue(100);
        break;
    default:
        break;
    }
}

void ActionEditor::cbSourceChanged()
{
    const bool variable = currentSource() == static_cast<int>(SkinActionSource::VariableChanged);
    lblSourceVariable->setVisible(variable);
    cbSourceVariable->setVisible(variable);
}

void ActionEditor::slotTypeChanged(int)
{
    // From here on the user's choice counts and no longer the type that was loaded.
    m_loaded.unofferedType.reset();
    // A page without expert mode shows its widgets: leave expert mode, so that OK stores
    // what the user sees.
    updateParameterPage();
    // Asked after the page was updated for the new type. The blocker keeps expertModeToggled()
    // from reading the expert texts into the widgets, and the page is updated a second time
    // because m_expertMode has changed.
    if (m_expertMode && !pageOffersExpertMode()) {
        const QSignalBlocker blocker(chbExpertMode);
        chbExpertMode->setChecked(false);
        m_expertMode = false;
        updateParameterPage();
    }
}

void ActionEditor::cbValue1ItemSelected(int index)
{
    const int type = currentType();
    if (type == static_cast<int>(SkinActionType::SetPolygonMode)) {
        lblValue2->hide();
        leValue2->hide();
    } else if (type == static_cast<int>(SkinActionType::SetVariableValue)) {
        const ActionValueTextCodec::VariableType varType = variableType();
        // Expert mode shows texts in place of these widgets, and without a known type it is not
        // clear which operand field belongs to the variable.
        if (!varType || m_expertMode)
            return;
        const bool boolean = *varType == SkinVariableBoolean;
        // "Not" on a boolean needs no operand, so label and box both go. With another operation a
        // boolean gets the box. For other types cbValue2 stays hidden while the label remains, as
        // their operand is entered in another field.
        const bool isNot = cbValue1->itemData(index).toInt() == static_cast<int>(SkinVariableOperation::Not);
        lblValue2->setVisible(!(boolean && isNot));
        cbValue2->setVisible(boolean && !isNot);
    }
}

// One check box with two meanings. For a position it enables the second pair of numbers, for a
// scale it couples the two factors.
void ActionEditor::chbValue4StateChanged(int state)
{
    const int category = currentCategory();
    if (category == static_cast<int>(SkinActionType::SetElementPosition)) {
        sbValue2->setEnabled(state == Qt::Checked);
        sbValue2b->setEnabled(state == Qt::Checked);
    } else if (category == static_cast<int>(SkinActionType::SetElementScale)) {
        m_uniformScale = state == Qt::Checked;
        // Coupling starts from the first factor: with 150 and 80, checking the box makes both 150.
        if (m_uniformScale)
            dsbValue1b->setValue(dsbValue1->value());
    }
}

void ActionEditor::dsbValue1ValueChanged(double value)
{
    if (!m_uniformScale || currentCategory() != static_cast<int>(SkinActionType::SetElementScale))
        return;
    // Stops the echo: the change of the second box would otherwise run dsbValue1bValueChanged(),
    // which writes back to the first.
    const QSignalBlocker blocker(dsbValue1b);
    dsbValue1b->setValue(value);
}

void ActionEditor::dsbValue1bValueChanged(double value)
{
    if (!m_uniformScale || currentCategory() != static_cast<int>(SkinActionType::SetElementScale))
        return;
    const QSignalBlocker blocker(dsbValue1);
    dsbValue1->setValue(value);
}

// Checks the target as it is typed, highlights the element found, offers the parameters that fit
// its kind and updates warning and size units. It also runs while a stored action is being loaded.
void ActionEditor::slotTargetChanged()
{
    const QSharedPointer<SkinModel2> skin = model();
    if (!skin)
        return;
    const QString text = cbTarget->currentText();
    const SkinElementSPtr active = skin->activeElement();
    const bool setValue = currentCategory() == static_cast<int>(SkinActionType::SetValue);
    // For SetValue the text is resolved against the active element before the check. Other actions
    // are checked with the text as it stands.
    const QString checked = setValue ? ActionTargetCheck::resolve(text, active) : text;
    const ActionTargetCheckResult result = ActionTargetCheck::check(checked, skin->root(), active, element());
    // Set on each change, so a text that names no element also clears the highlight of the one
    // before.
    skin->setHighlightedElement(result.target);

    if (setValue) {
        // The list is rebuilt at each keystroke, so the chosen parameter is remembered by its
        // number. After a change from a PDF with "Start Page" (1) to a text element, 1 is not
        // found and the first item stays chosen.
        const QVariant kept = cbParameter->currentData();
        cbParameter->clear();
        const SkinElementSPtr target = result.target;
        // No target gives 0, which falls to the default branch, so the box has at least one entry.
        const int kind = target ? target->typeId() : 0;
        constexpr int TextKind = 8, ExternalKind = 15, TimerKind = 11, VideoKind = 18, SeekbarKind = 19, PdfKind = 20;
        switch (kind) {
        case TextKind:
            cbParameter->addItem(tr("Text"), 0);
            break;
        case ExternalKind:
            cbParameter->addItem(tr("External URL"), 0);
            cbParameter->addItem(tr("Alternative Text"), 1);
            break;
        case TimerKind:
            cbParameter->addItem(tr("Timeout (seconds)"), 0);
            break;
        case VideoKind:
            cbParameter->addItem(tr("Video Source"), 0);
            break;
        case SeekbarKind:
            cbParameter->addItem(tr("Media Element"), 0);
            break;
        case PdfKind:
            cbParameter->addItem(tr("PDF File"), 0);
            cbParameter->addItem(tr("Start Page"), 1);
            break;
        default:
            cbParameter->addItem(tr("Default"), 0);
        }
        const int keptIndex = cbParameter->findData(kept);
        if (keptIndex >= 0)
            cbParameter->setCurrentIndex(keptIndex);
    }

    const int category = currentCategory();
    // These two actions do not take part in the warning, whatever the check returned, and go
    // straight on to the size units.
    const bool unchecked = category == static_cast<int>(SkinActionType::PlayMedia)
                           || category == static_cast<int>(SkinActionType::SetVolume);
    if (!unchecked) {
        if (result.warning == ActionTargetWarning::None) {
            targetWarningIcon->hide();
        } else {
            targetWarningIcon->setWarning(ActionTargetCheck::message(result.warning),
                                          ActionTargetCheck::details(result.warning));
            targetWarningIcon->setVisible(isTargetRowShown());
            // A target that was not found still lets the units be updated. With another warning
            // the slot ends here and leaves them as they were.
            if (result.warning != ActionTargetWarning::NotFound)
                return;
        }
    }
    updateSizeSuffixes();
}

void ActionEditor::slotFixTarget()
{
    // Changing the text emits editTextChanged, so slotTargetChanged() checks the corrected target
    // and updates the icon by itself.
    cbTarget->setEditText(ActionTargetCheck::fixedTarget(cbTarget->currentText()));
}

// Carries the values over when the user switches modes. Switching on, the widgets are written to
// the expert fields before the page changes. Switching off, the page is set up first and the texts
// are then read into its widgets.
void ActionEditor::expertModeToggled()
{
    m_expertMode = chbExpertMode->isChecked();
    if (m_expertMode) {
        writeValuesToExpertFields();
        updateParameterPage();
    } else {
        updateParameterPage();
        readValuesFromExpertFields();
    }
}

// Switches to expert mode without converting anything: the caller has already put the stored texts
// into the expert fields. The blocker keeps expertModeToggled() from replacing them.
void ActionEditor::setExpertMode()
{
    {
        const QSignalBlocker blocker(chbExpertMode);
        chbExpertMode->setChecked(true);
    }
    m_expertMode = true;
    updateParameterPage();
}

void ActionEditor::setTransitionVisible(bool on)
{
    // The list type is spelled out because labels, spin boxes and combo box are different classes
    // and share only their base.
    for (QWidget *w : std::initializer_list<QWidget *>{lblTransitionDuration, dsbTransitionDuration, lblEasing,
                                                       cbEasing, lblTransitionDelay, dsbTransitionDelay})
        w->setVisible(on);
}

// Edits value in a modal dialog with a button for placeholders. value is both the starting text
// and the result; it changes only when the user accepts, and false means it is as it was.
bool ActionEditor::valueFromValueEditor(const QString &label, QString &value, bool htmlEditor)
{
    const QSharedPointer<SkinModel2> skin = model();
    if (!skin)
        return false;
    m_valueDialog = new WzMultiLineInputDialog(this, tr("Enter Value"), label, value, false, !htmlEditor);
    addSkinPlaceholderButton(m_valueDialog, skin);
    if (m_valueDialog->exec() != QDialog::Accepted)
        return false;
    value = m_valueDialog->resultText();
    return true;
}

void ActionEditor::openValue1Editor()
{
    QString text = leValue1->text();
    // A URL is plain text, so GoToUrl asks for the dialog without the HTML editor. Both expert
    // fields ask for it with the HTML editor.
    const bool html = currentCategory() != static_cast<int>(SkinActionType::GoToUrl);
    if (valueFromValueEditor(lblValue1->text(), text, html))
        leValue1->setText(text);
}

void ActionEditor::openExpertModeValue1Editor()
{
    QString text = leExpertValue1->text();
    if (valueFromValueEditor(lblExpertValue1->text(), text, true))
        leExpertValue1->setText(text);
}

void ActionEditor::openExpertModeValue2Editor()
{
    QString text = leExpertValue2->text();
    if (valueFromValueEditor(lblExpertValue2->text(), text, true))
        leExpertValue2->setText(text);
}

void ActionEditor::openFilterEditor()
{
    // The filter editor works on localFilter(); its answer decides whether the edit stays.
    QWidget *parent = m_table->window() ? m_table->window() : this;
    // Gets a pointer to m_localFilter and changes it in place, before the user has confirmed. That
    // is why both outcomes are connected: rejecting restores the list, accepting makes it the new
    // state to return to.
    ActionFilterEditor filterEditor(m_table->model(), &m_localFilter, m_table->element(), parent);
    connect(&filterEditor, &QDialog::rejected, this, &ActionEditor::resetLocalActionFilter);
    connect(&filterEditor, &QDialog::accepted, this, &ActionEditor::actionFilterAccepted);
    if (m_context)
        connect(&filterEditor, &QDialog::finished, m_context, &QWidget::raise);
    // Modal, so the editor can live on the stack: exec() returns after the connected slots have
    // run.
    filterEditor.exec();
}

void ActionEditor::actionFilterAccepted()
{
    // A fresh deep copy, so the next round of editing in place leaves this one alone. The stored
    // action does not get the filter before OK, when buildAction() copies it.
    m_acceptedFilter = copyFilter(m_localFilter);
    btnFilter->setIcon(WzBuiltIn::icon(m_localFilter.isEmpty() ? LogicIcon : LogicActiveIcon));
}

// The icon needs no update, since it changes on accepting and still matches the filter restored
// here.
void ActionEditor::resetLocalActionFilter()
{
    // Back to what the user accepted in this dialog (at first: the stored filter), so a
    // cancelled second edit does not undo the first one.
    m_localFilter = copyFilter(m_acceptedFilter);
}

// Without a source the dialog stays open and nothing is sent. Otherwise the new action goes out by
// signal before the dialog closes; putting it into the element is up to the receiver.
void ActionEditor::accept()
{
    if (currentSource() == 0) {
        QMessageBox::warning(this, tr("Warning"), tr("You have to set a source for the action!"), QMessageBox::Ok);
        return;
    }
    emit signalCommitAction(buildAction());
    QDialog::accept();
}

// Builds a new action from the widgets and does not change the loaded one, which undo may still
// need. Where the type is the same as before, untouched parts are taken from the loaded action
// word for word.
SkinElementActionSPtr ActionEditor::buildAction()
{
    auto action = SkinElementActionSPtr::create(element());
    action->source = currentSource();
    action->type = m_loaded.unofferedType.value_or(currentType());
    // In normal mode the widgets are first turned into the two texts, so that the lines below can
    // read the expert fields in both modes. In expert mode this must not happen, or the user's
    // texts would be overwritten.
    if (!m_expertMode)
        writeValuesToExpertFields();
    action->actionValue = leExpertValue1->text();
    action->actionValue2 = leExpertValue2->text();

    const SkinElementActionSPtr &loaded = m_loaded.action;
    // Old values mean something only for the same type. For a new action loaded is empty, so this
    // is false and the branches that read loaded are not entered.
    const bool sameType = loaded && loaded->type == action->type;
    // Values the user left as they were keep the form they were stored in ("45" stays "45").
    if (sameType
        && ActionValueTextCodec::sameValues({action->actionValue, action->actionValue2},
                                            {loaded->actionValue, loaded->actionValue2})) {
        action->actionValue = loaded->actionValue;
        action->actionValue2 = loaded->actionValue2;
    }
    // isHidden() tells whether the page offers transitions at all, also before the dialog is on
    // screen. A page without them keeps the loaded values if the type is the same, and otherwise
    // those of a new action.
    if (!lblTransitionDuration->isHidden()) {
        // Compared with what the boxes showed after loading, not with the stored numbers, because
        // a box may show a clamped or default value. One changed box is enough to store all three
        // anew.
        const bool transitionUntouched = sameType && dsbTransitionDuration->value() == m_loaded.duration
                                         && cbEasing->currentIndex() == m_loaded.easing
                                         && dsbTransitionDelay->value() == m_loaded.delay;
        if (transitionUntouched) {
            // Keeps a stored "not set" (-1) that the box shows as the type's default.
            action->actionTransitionTime = loaded->actionTransitionTime;
            action->actionTransitionTimingFunction = loaded->actionTransitionTimingFunction;
            action->actionTransitionDelay = loaded->actionTransitionDelay;
        } else {
            action->actionTransitionTime = int(dsbTransitionDuration->value() * MillisecondsPerSecond);
            action->actionTransitionTimingFunction = cbEasing->currentData().toInt();
            action->actionTransitionDelay = int(dsbTransitionDelay->value() * MillisecondsPerSecond);
        }
    } else if (sameType) {
        // Values the page does not show are not the user's to lose.
        action->actionTransitionTime = loaded->actionTransitionTime;
        action->actionTransitionTimingFunction = loaded->actionTransitionTimingFunction;
        action->actionTransitionDelay = loaded->actionTransitionDelay;
    }

    // A variable name or a shown target row decides first. Without either the target follows the
    // second value, except that an action of the same type whose second value did not change keeps
    // its stored target, which may differ from that value.
    if (action->type == static_cast<int>(SkinActionType::SetVariableValue))
        action->actionTarget = cbVariableName->currentText();
    else if (isTargetRowShown())
        action->actionTarget = cbTarget->currentText();
    else if (sameType && loaded->actionValue2 == action->actionValue2)
        action->actionTarget = loaded->actionTarget;
    else
        action->actionTarget = action->actionValue2;

    // For other sources the name stays unset, even if the hidden box still holds one.
    if (action->source == static_cast<int>(SkinActionSource::VariableChanged))
        action->actionVariableName = cbSourceVariable->currentText();
    // Copied with the new action as owner, so the expressions belong to it and share nothing with
    // the dialog's own list.
    action->filterExpressions = copyFilter(m_localFilter, action.data());
    return action;
}

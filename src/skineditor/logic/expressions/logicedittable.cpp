/*
 * Implements a table that edits the conditions of a shared logic expression directly. A click
 * stores the edited row and opens a menu or an editor over the cell; when the user chooses or
 * finishes, the matching slot looks the condition up again through that row and writes the change
 * into it. The rule computed from the condition decides which value editor opens and, later, which
 * widget is read back. The row count is a copy of the number of conditions, so code that adds or
 * removes conditions has to refresh it.
 */
#include "skineditor/logic/expressions/logicedittable.h"

#include "config/configenumerations.h"
#include "config/vocabulary/skinvocabulary.h"
#include "image/widgets/wzhidpipixmap.h"
#include "image/wzbuiltinpicture.h"
#include "skin/skinvariable.h"
#include "skineditor/logic/expressions/logicclipboard.h"
#include "skineditor/logic/expressions/logicconditionrules.h"
#include "skineditor/logic/placeholdersmenu.h"
#include "skineditor/model/skinmodel2.h"
#include "translations/wzlanguagecodes.h"

#include <QLineEdit>
#include <QMenu>

#include <memory>

namespace {
constexpr int ConditionTriggerWidth = 100;
constexpr int ConditionColumnWidth = 50;
constexpr int ConditionWarningSize = 14;
// Column numbers must follow the order of the addColumn calls in the constructor, since painting,
// clicks and the registered editors all go by them.
constexpr int ConditionTriggerColumn = 0;
constexpr int ConditionComparisonColumn = 1;
constexpr int ConditionValueColumn = 2;
constexpr int ConditionOperationColumn = 3;
constexpr int condTablePixmapAtCellPosition = 2;

// Returns an empty path for the other property types, which buildTriggerMenu takes as "no icon".
QString condTableVariableSourceIcon(int propertyType)
{
    switch (propertyType) {
    case SkinVariablePropertyUserData:
        return QStringLiteral(":/images/Toolbar_UserData.png");
    case SkinVariablePropertyHotspot:
        return QStringLiteral(":/images/Tool_PointHS.png");
    case SkinVariablePropertyAnimation:
        return QStringLiteral(":/images/Toolbar_Animation.png");
    default:
        return {};
    }
}
} // namespace

LogicEditTable::LogicEditTable(const QSharedPointer<SkinModel2> &model, QWidget *parent)
    : CellEditorTable(parent)
    , m_model(model)
{
    rowName = tr("Condition");
    setSelectionMode(true, handleWidth);
    m_warningPixmap =
        hiDpiPixmap(this, QStringLiteral(":/images/warning.png"), QSize(ConditionWarningSize, ConditionWarningSize));
    buildTriggerMenu(model);

    m_comparisonEditor = new EditTableComboBox(this);
    m_valueComboEditor = new EditTableComboBox(this);
    m_valueSpinEditor = new EditTableDoubleSpinBox(this);
    m_valueLineEditor = new EditTableLineEdit(this);
    m_operationEditor = new EditTableComboBox(this);
    // With this policy the editors send customContextMenuRequested instead of opening their own
    // menu, which lets showValueEditorMenu add the placeholders.
    m_valueSpinEditor->setContextMenuPolicy(Qt::CustomContextMenu);
    m_valueLineEditor->setContextMenuPolicy(Qt::CustomContextMenu);
    registerEditor(m_comparisonEditor, ConditionComparisonColumn);
    // Three editors share the value column; openValueEditor picks one of them for each click.
    registerEditor(m_valueComboEditor, ConditionValueColumn);
    registerEditor(m_valueSpinEditor, ConditionValueColumn);
    registerEditor(m_valueLineEditor, ConditionValueColumn);
    registerEditor(m_operationEditor, ConditionOperationColumn);
    // Filled before the connects below, because the first item moves the index from -1 to 0 and
    // that emits currentIndexChanged. The operator is stored as item data, so lookups go by code
    // and not by position.
    for (int op : {0, 1})
        m_operationEditor->addItem(skinLogicOperatorLabels.value(op), op);

    connect(m_comparisonEditor, &QComboBox::currentIndexChanged, this, &LogicEditTable::slotComparisonEdited);
    // A choice from the list arrives as an index change, while text typed into the editable list
    // arrives with editingFinished.
    connect(m_valueComboEditor, &QComboBox::currentIndexChanged, this, &LogicEditTable::slotValueEdited);
    connect(m_valueComboEditor, &EditTableComboBox::editingFinished, this, &LogicEditTable::slotValueEdited);
    // Remembered for slotInsertPlaceholder, which must replace the spin box when a placeholder is
    // inserted from its menu.
    connect(m_valueSpinEditor, &EditTableDoubleSpinBox::signalShowing, this, [this] { m_spinEditorShown = true; });
    connect(m_valueSpinEditor, &EditTableDoubleSpinBox::editingFinished, this, &LogicEditTable::slotValueEdited);
    connect(m_valueLineEditor, &QLineEdit::editingFinished, this, &LogicEditTable::slotValueEdited);
    connect(m_operationEditor, &QComboBox::currentIndexChanged, this, &LogicEditTable::slotOperationEdited);

    m_placeholders = new PlaceholdersMenu(model, this);
    m_placeholders->setTitle(tr("Insert Placeholder"));
    m_placeholders->setIcon(QIcon(QStringLiteral(":/images/placeholder.png")));
    connect(m_placeholders, &PlaceholdersMenu::insertPlaceholder, this, &LogicEditTable::slotInsertPlaceholder);
    connect(m_valueLineEditor, &QWidget::customContextMenuRequested, this, [this](QPoint pos) {
        showValueEditorMenu(m_valueLineEditor->createStandardContextMenu(), m_valueLineEditor->mapToGlobal(pos));
    });
    connect(m_valueSpinEditor, &QWidget::customContextMenuRequested, this, [this](QPoint pos) {
        showValueEditorMenu(m_valueSpinEditor->createStandardContextMenu(), m_valueSpinEditor->mapToGlobal(pos));
    });

    addColumn(tr("Trigger"), ConditionTriggerWidth);
    addColumn(tr("Comparison"), ConditionColumnWidth);
    addColumn(tr("Value"), ConditionColumnWidth);
    addColumn(tr("Operation"), ConditionColumnWidth);
}

LogicEditTable::~LogicEditTable()
{
    // The menu was created without a parent, so no Qt parent frees it. Its submenus and entries go
    // with it.
    delete m_triggerMenu;
}

// Fills the menu once, from the variables the model has at construction. Each entry carries its
// trigger number as data, while the name of a variable or placeholder travels in the entry's text,
// where slotTriggerEdited cuts it out again.
void LogicEditTable::buildTriggerMenu(const QSharedPointer<SkinModel2> &model)
{
    m_triggerMenu = new QMenu;
    QMap<LogicTriggerMenu, QMenu *> submenus;
    const QList<QPair<LogicTriggerMenu, QString>> titles = {
        {LogicTriggerMenu::Player, tr("Player")},       {LogicTriggerMenu::Mouse, tr("Mouse")},
        {LogicTriggerMenu::View, tr("View")},           {LogicTriggerMenu::Project, tr("Project")},
        {LogicTriggerMenu::State, tr("State")},         {LogicTriggerMenu::Advanced, tr("Advanced")},
        {LogicTriggerMenu::Variables, tr("Variables")}, {LogicTriggerMenu::Placeholders, tr("Placeholders")}};
    for (const auto &title : titles)
        submenus.insert(title.first, m_triggerMenu->addMenu(title.second));
    m_mouseTriggerMenu = submenus.value(LogicTriggerMenu::Mouse);

    const auto addEntry = [this](QMenu *menu, const QString &text, int trigger) {
        QAction *entry = menu->addAction(text);
        entry->setData(trigger);
        connect(entry, &QAction::triggered, this, &LogicEditTable::slotTriggerEdited);
        return entry;
    };
    for (const LogicTriggerMenuEntry &entry : logicTriggerMenuEntries()) {
        QAction *action =
            addEntry(submenus.value(entry.menu), skinLogicTriggerLabels.value(entry.trigger), entry.trigger);
        // setExpression switches this single entry off for blocks of a variable and uses the
        // pointer without a test, so the list of entries has to contain trigger 10.
        if (entry.trigger == 10)
            m_activeTriggerAction = action;
    }

    QMenu *variables = submenus.value(LogicTriggerMenu::Variables);
    const QList<SkinVariable *> skinVariables = model ? model->variables : QList<SkinVariable *>();
    for (const SkinVariable *variable : skinVariables) {
        // slotTriggerEdited drops exactly one leading character, so "*speed" gives back "speed".
        // Change the prefix only together with that slot.
        QAction *entry = addEntry(variables, QLatin1Char('*') + variable->name, LogicTriggerVariable);
        const QString icon = condTableVariableSourceIcon(variable->propertyType);
        if (!icon.isEmpty()) {
            entry->setIcon(WzBuiltIn::icon(icon));
            entry->setIconVisibleInMenu(true);
        }
    }
    if (skinVariables.isEmpty())
        variables->addAction(QStringLiteral("<%1>").arg(tr("none defined")))->setEnabled(false);

    QMenu *placeholders = submenus.value(LogicTriggerMenu::Placeholders);
    const QList<QPair<QString, PlaceholderGroup>> groups = {{tr("Hotspots"), PlaceholderGroup::Hotspot},
                                                            {tr("User Data"), PlaceholderGroup::UserData}};
    for (const auto &group : groups) {
        QMenu *menu = placeholders->addMenu(group.first);
        // The key must stay at the end in this form: slotTriggerEdited takes the text from the
        // last dollar sign on, so "Width: $(w)" gives "$(w)".
        for (const QString &key : placeholderGroup(group.second))
            addEntry(menu, QStringLiteral("%1: $(%2)").arg(placeholderLabel(key), key), LogicTriggerPlaceholder);
    }
}

// Shares the expression instead of copying it, so edits show at once to everyone who holds it. A
// null expression empties the table. Once the model is gone the call does nothing and the previous
// expression stays.
void LogicEditTable::setExpression(const SkinElementLogicExpressionSPtr &expression)
{
    if (!m_model.toStrongRef())
        return;
    m_expression = expression;
    rowCount = expression ? int(expression->conditions.size()) : 0;
    updateHeight();
    // A variable has no pointer and no active state to test.
    const bool ofVariable = expression && expression->block() && expression->block()->variable();
    m_mouseTriggerMenu->setEnabled(!ofVariable);
    m_activeTriggerAction->setEnabled(!ofVariable);
    update();
}

// Yields null for a row outside the list, -1 included, and without an expression. Callers
// therefore test the pointer instead of the row.
SkinElementLogicConditionSPtr LogicEditTable::conditionAt(int row) const
{
    return m_expression ? m_expression->conditions.value(row) : SkinElementLogicConditionSPtr();
}

// Only a variable trigger can be missing its variable; without a model the answer is false.
bool LogicEditTable::variableIsMissing(const SkinElementLogicCondition &condition) const
{
    const QSharedPointer<SkinModel2> model = m_model.toStrongRef();
    return condition.logicTrigger == LogicTriggerVariable && model && !model->variable(condition.variableName);
}

QString LogicEditTable::cellText(int row, int column)
{
    const SkinElementLogicConditionSPtr condition = conditionAt(row);
    if (!condition)
        return {};
    switch (column) {
    case ConditionTriggerColumn:
        return logicConditionTriggerText(*condition);
    case ConditionComparisonColumn:
        return skinLogicComparisonLabels.value(condition->logicComparison);
    case ConditionValueColumn:
        return logicConditionValueText(*condition);
    case ConditionOperationColumn:
        // The operation joins a condition to the next one, so the last row shows none. With three
        // conditions, rows 0 and 1 show a label and row 2 stays empty; cellClicked refuses the
        // same row.
        return row + 1 < rowCount ? skinLogicOperatorLabels.value(condition->logicOperator) : QString();
    default:
        return {};
    }
}

// The returned pointer refers to a member, so the caller must not delete it.
QPixmap *LogicEditTable::cellPixmap(int row, int column, int &placement, QString &toolTip)
{
    if (!m_model.toStrongRef())
        return nullptr;
    placement = condTablePixmapAtCellPosition;
    const SkinElementLogicConditionSPtr condition = conditionAt(row);
    if (column != ConditionTriggerColumn || !condition || !variableIsMissing(*condition))
        return nullptr;
    toolTip = tr("This variable is invalid.");
    return &m_warningPixmap;
}

void LogicEditTable::cellClicked(int row, int column)
{
    const QSharedPointer<SkinModel2> model = m_model.toStrongRef();
    const SkinElementLogicConditionSPtr condition = conditionAt(row);
    if (!model || !condition)
        return;
    // Stored before anything opens, because the edit slots find their condition through
    // editedRow() after this call has returned.
    setEditedRow(row);
    const LogicConditionRule rule = logicConditionRule(*condition, model.data());
    // A missing variable blocks the comparison and value editors, but the trigger menu still
    // opens, so that another trigger can be chosen.
    const bool unusable = variableIsMissing(*condition);
    switch (column) {
    case ConditionTriggerColumn: {
        const QRect cell = cellRect(row, column);
        m_triggerMenu->setFixedWidth(cell.width());
        // popup() returns at once; the choice arrives later in slotTriggerEdited.
        m_triggerMenu->popup(mapToGlobal(cell.topLeft()));
        m_triggerMenu->setFocus();
        break;
    }
    case ConditionComparisonColumn: {
        const QList<int> items = logicComparisonItems(rule.comparisons);
        if (items.isEmpty() || unusable)
            break;
        // Clearing and refilling the list changes its index. Unblocked, slotComparisonEdited would
        // take the first item for a choice and write it over the stored comparison.
        const QSignalBlocker blocker(m_comparisonEditor);
        m_comparisonEditor->clear();
        for (int comparison : items)
            m_comparisonEditor->addItem(skinLogicComparisonLabels.value(comparison), comparison);
        // A stored comparison that isn't among the items gives -1, and the list opens with nothing
        // selected.
        m_comparisonEditor->setCurrentIndex(m_comparisonEditor->findData(condition->logicComparison));
        openEditor(m_comparisonEditor);
        break;
    }
    case ConditionValueColumn:
        if (!unusable)
            openValueEditor(*condition, rule);
        break;
    case ConditionOperationColumn:
        if (row + 1 >= rowCount)
            break;
        {
            const QSignalBlocker blocker(m_operationEditor);
            m_operationEditor->setCurrentIndex(m_operationEditor->findData(condition->logicOperator));
        }
        openEditor(m_operationEditor);
        break;
    default:
        break;
    }
}

// Loads the stored text into the widget the rule asks for and opens it. slotValueEdited is the
// counterpart that reads the widget back, so a new kind of editor needs a case in both.
void LogicEditTable::openValueEditor(const SkinElementLogicCondition &condition, const LogicConditionRule &rule)
{
    // Keeps the filling from being taken for an edit. For a stored "false", adding the item "true"
    // would move the index to 0, and slotValueEdited would write "true" before the right item is
    // selected.
    const QSignalBlocker blocker(m_valueComboEditor);
    m_valueComboEditor->clear();
    m_valueComboEditor->setEditable(false);
    const QString &value = condition.compareValue;
    switch (rule.editor) {
    case LogicValueEditor::Number: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        // Tells slotValueEdited which widget to read. "12.5" opens in the spin box, while "$(w)"
        // is no number and opens as plain text, so a placeholder survives in a numeric condition.
        m_valueIsNumber = ok;
        if (!ok) {
            m_valueLineEditor->setText(value);
            openEditor(m_valueLineEditor);
            break;
        }
        {
            const QSignalBlocker spinBlocker(m_valueSpinEditor);
            // Decimals and range come before the value, because the spin box rounds and clamps a
            // value as it is set; otherwise the limits of an earlier opening would apply.
            m_valueSpinEditor->setDecimals(rule.decimals);
            if (rule.hasRange)
                m_valueSpinEditor->setRange(rule.minimum, rule.maximum);
            m_valueSpinEditor->setSuffix(rule.suffix);
            m_valueSpinEditor->setValue(number);
        }
        // Unblocked, so that the table hears the editor open.
        openEditor(m_valueSpinEditor);
        break;
    }
    case LogicValueEditor::Text:
        m_valueLineEditor->setText(value);
        openEditor(m_valueLineEditor);
        break;
    case LogicValueEditor::TrueFalse:
        m_valueComboEditor->addItem(tr("true"));
        m_valueComboEditor->addItem(tr("false"));
        // Any text other than exactly "true" is shown as false.
        m_valueComboEditor->setCurrentIndex(value == QLatin1String("true") ? 0 : 1);
        openEditor(m_valueComboEditor);
        break;
    case LogicValueEditor::List: {
        for (const auto &item : logicValueListItems(rule.list))
            m_valueComboEditor->addItem(item.second, item.first);
        bool ok = false;
        const int number = value.toInt(&ok);
        // Text that is no integer, or a number that isn't in the list, selects nothing.
        // slotValueEdited then finds no item data and keeps the stored value.
        m_valueComboEditor->setCurrentIndex(ok ? m_valueComboEditor->findData(number) : -1);
        openEditor(m_valueComboEditor);
        break;
    }
    case LogicValueEditor::Languages: {
        QStringList codes;
        QStringList names;
        languageCodesAndNames(codes, names);
        // Must come before setCurrentText, which in a list that isn't editable can only select an
        // existing item. A code outside the list can thus be shown and typed.
        m_valueComboEditor->setEditable(true);
        m_valueComboEditor->addItems(codes);
        m_valueComboEditor->setCurrentText(value);
        openEditor(m_valueComboEditor);
        break;
    }
    case LogicValueEditor::CurrentText:
        // Typed into the list's own field, so an unchanged value comes back unchanged.
        m_valueComboEditor->setEditable(true);
        m_valueComboEditor->setCurrentText(value);
        openEditor(m_valueComboEditor);
        break;
    case LogicValueEditor::None:
        break;
    }
}

// Reads the chosen entry through sender(), so it works only as the slot of a menu entry; a direct
// call finds no action and returns.
void LogicEditTable::slotTriggerEdited()
{
    const auto *entry = qobject_cast<QAction *>(sender());
    const QSharedPointer<SkinModel2> model = m_model.toStrongRef();
    const SkinElementLogicConditionSPtr condition = editedCondition();
    if (!entry || !model || !condition)
        return;
    const int trigger = entry->data().toInt();
    const QString text = entry->text();
    QString name;
    if (trigger == LogicTriggerVariable)
        name = text.mid(1);
    else if (trigger == LogicTriggerPlaceholder)
        name = text.mid(text.lastIndexOf(QLatin1Char('$')));
    // A false result ends the edit here, without a signal or a repaint.
    if (!chooseLogicTrigger(*condition, trigger, name, model.data()))
        return;
    emit signalEdited();
    update();
}

void LogicEditTable::slotComparisonEdited()
{
    const SkinElementLogicConditionSPtr condition = editedCondition();
    const QVariant data = m_comparisonEditor->currentData();
    // An empty selection has no valid data, and an unchanged choice must not be reported as an
    // edit.
    if (!condition || !data.isValid() || data.toInt() == condition->logicComparison)
        return;
    condition->logicComparison = data.toInt();
    emit signalEdited();
    update();
}

void LogicEditTable::slotOperationEdited()
{
    const SkinElementLogicConditionSPtr condition = editedCondition();
    const QVariant data = m_operationEditor->currentData();
    if (!condition || !data.isValid() || data.toInt() == condition->logicOperator)
        return;
    condition->logicOperator = data.toInt();
    emit signalEdited();
    update();
}

// Works out the rule again from the condition instead of remembering the one used for opening. The
// condition's trigger therefore must not change while its value editor is open.
void LogicEditTable::slotValueEdited()
{
    const QSharedPointer<SkinModel2> model = m_model.toStrongRef();
    const SkinElementLogicConditionSPtr condition = editedCondition();
    if (!model || !condition)
        return;
    const LogicConditionRule rule = logicConditionRule(*condition, model.data());
    // Starts from the stored value, so a case that reads nothing, such as a list without a
    // selection, leaves the condition as it is.
    QString text = condition->compareValue;
    switch (rule.editor) {
    case LogicValueEditor::TrueFalse:
        text = m_valueComboEditor->currentIndex() == 0 ? QStringLiteral("true") : QStringLiteral("false");
        break;
    case LogicValueEditor::Number:
        text = m_valueIsNumber ? logicNumberText(m_valueSpinEditor->value(), m_valueSpinEditor->decimals())
                               : m_valueLineEditor->text();
        break;
    case LogicValueEditor::List:
        if (m_valueComboEditor->currentData().isValid())
            text = QString::number(m_valueComboEditor->currentData().toInt());
        break;
    case LogicValueEditor::Text:
        text = m_valueLineEditor->text();
        break;
    case LogicValueEditor::CurrentText:
    case LogicValueEditor::Languages:
        text = m_valueComboEditor->currentText();
        break;
    case LogicValueEditor::None:
        break;
    }
    // One edit can reach this slot more than once, since the list reports both index changes and
    // the end of editing. The comparison keeps repeats with the same text from signalling again.
    if (text != condition->compareValue) {
        condition->compareValue = text;
        emit signalEdited();
        update();
    }
    m_spinEditorShown = false;
    m_valueIsNumber = false;
}

// Puts the text into both the line editor and the list, whichever is open, and normally leaves the
// writing to the end of editing. A spin box can't hold such text: with 5 shown and "$(w)"
// inserted, it is hidden and "$(w)" is stored at once from the line editor.
void LogicEditTable::slotInsertPlaceholder(const QString &placeholder)
{
    m_valueLineEditor->setText(placeholder);
    {
        const QSignalBlocker blocker(m_valueComboEditor);
        m_valueComboEditor->setCurrentText(placeholder);
    }
    if (!m_spinEditorShown)
        return;
    // Makes slotValueEdited read the line editor instead of the spin box's number.
    m_valueIsNumber = false;
    // Hiding a focused spin box ends its editing, which would call slotValueEdited from inside
    // hide(). Blocked, the value is written just once, by the call below.
    m_valueSpinEditor->blockSignals(true);
    m_valueSpinEditor->hide();
    m_valueSpinEditor->blockSignals(false);
    slotValueEdited();
}

// Takes ownership of the standard menu and deletes it on return. The placeholder menu belongs to
// the table, and addMenu doesn't take it over, so it can be used again next time.
void LogicEditTable::showValueEditorMenu(QMenu *standardMenu, QPoint globalPos)
{
    const std::unique_ptr<QMenu> menu(standardMenu);
    m_placeholders->initVariablesPlaceholders();
    m_placeholders->updateClonerPlaceholders(m_model.toStrongRef());
    menu->addSeparator();
    menu->addMenu(m_placeholders);
    menu->exec(globalPos);
}

// Has to follow each change in the number of conditions. Selected rows past the new end are
// dropped: going from five conditions to three removes rows 3 and 4 from the selection.
void LogicEditTable::rowsChanged()
{
    rowCount = m_expression ? int(m_expression->conditions.size()) : 0;
    selectedRows.removeIf([this](int row) { return row >= rowCount; });
    updateHeight();
    update();
}

void LogicEditTable::insertRow(int row)
{
    // Only the add row adds; a double-click on a condition is no request for a new one.
    if (!m_expression || row < rowCount)
        return;
    // Appends at the end; the row number only decides whether a condition is added.
    m_expression->addCondition(SkinElementLogicConditionSPtr::create());
    rowsChanged();
    emit signalEdited();
}

void LogicEditTable::deleteRow(int row)
{
    if (!m_expression || row < 0 || row >= m_expression->conditions.size())
        return;
    m_expression->conditions.removeAt(row);
    rowsChanged();
    emit signalEdited();
}

void LogicEditTable::moveRow(int from, int to)
{
    if (!m_expression || from < 0 || from >= m_expression->conditions.size())
        return;
    // The target counts positions before the row is taken out, so a move down lands one lower: in
    // four rows, from 1 to 3 gives 2. A move up needs no correction, and a drop behind the add
    // row, from 1 to 5, gives 4 and is cut to 3.
    int target = from < to ? to - 1 : to;
    if (target >= rowCount)
        target = rowCount - 1;
    m_expression->conditions.move(from, target);
    update();
    emit signalEdited();
}

void LogicEditTable::showContextMenu(QPoint pos)
{
    // The header takes up the first row height. With rows 20 high, y = 45 gives 2 - 1 = row 1, and
    // y = 10 gives -1, the header. A row equal to rowCount is the add row, which can offer only
    // Paste.
    const int row = pos.y() / rowHeight - 1;
    if (row < 0 || row > rowCount)
        return;
    const bool recordRow = row < rowCount;
    // A click inside the selection keeps it, so several conditions can be copied at once; a click
    // outside selects just that row.
    if (recordRow && !selectedRows.contains(row))
        selectedRows = {row};
    QMenu menu;
    QAction *copy = nullptr;
    QAction *cut = nullptr;
    QAction *paste = nullptr;
    if (recordRow) {
        copy = menu.addAction(QIcon(QStringLiteral(":/images/copy.png")), tr("Copy"));
        cut = menu.addAction(QIcon(QStringLiteral(":/images/cut.png")), tr("Cut"));
    }
    if (logicClipboardHolds(LogicConditionsRoot)) {
        if (recordRow)
            menu.addSeparator();
        paste = menu.addAction(QIcon(QStringLiteral(":/images/paste.png")), tr("Paste"));
    }
    if (menu.isEmpty())
        return;
    QAction *chosen = runContextMenu(menu);
    // A dismissed menu returns null, and actions that weren't added are null too. Without the
    // first test, dismissing the menu on the add row would match copy and overwrite the clipboard.
    if (chosen && chosen == copy)
        copyConditions(false);
    else if (chosen && chosen == cut)
        copyConditions(true);
    else if (chosen && chosen == paste)
        pasteConditions();
}

void LogicEditTable::copyConditions(bool cut)
{
    if (!m_expression)
        return;
    // Collects the conditions before any is removed, since each removal shifts the rows behind it.
    QList<SkinElementLogicConditionSPtr> copied;
    for (int row : std::as_const(selectedRows)) {
        if (const SkinElementLogicConditionSPtr condition = conditionAt(row))
            copied.append(condition);
    }
    setLogicClipboardText(logicConditionsText(copied));
    if (cut && !copied.isEmpty()) {
        for (const SkinElementLogicConditionSPtr &condition : copied)
            m_expression->conditions.removeOne(condition);
        emit signalEdited();
    }
    selectedRows.clear();
    rowsChanged();
}

void LogicEditTable::pasteConditions()
{
    // Looks at the clipboard again, as its content can change while the menu is open and this
    // method can also be called without the menu.
    const QDomDocument document = logicClipboardDocumentOf(LogicConditionsRoot);
    if (document.isNull() || !m_expression)
        return;
    // Pasted conditions go to the end, whichever row was clicked.
    for (const SkinElementLogicConditionSPtr &condition : logicConditionsFromDocument(document))
        m_expression->addCondition(condition);
    rowsChanged();
    emit signalEdited();
}

void LogicEditTable::resizeEvent(QResizeEvent *event)
{
    CellEditorTable::resizeEvent(event);
    // The open menu is a window of its own and doesn't follow the table, so it is fitted to the
    // trigger cell again.
    if (m_triggerMenu->isVisible() && editedRow() >= 0) {
        const QRect cell = cellRect(editedRow(), ConditionTriggerColumn);
        m_triggerMenu->setFixedWidth(cell.width());
        m_triggerMenu->move(mapToGlobal(cell.topLeft()));
    }
}

/*
 * Maps the rows of a table onto the variables of a skin model and turns user actions into signals,
 * leaving the model itself untouched. The cell methods read the model on demand, so what is drawn
 * follows it without a cached copy. A click notes the edited row and opens an editor; the editor's
 * slot then looks the variable up again and sends a changed copy through sendModified. The model
 * is held weakly, so methods take a strong reference and give up once it is gone. Rows are plain
 * indices with the add row at rowCount, so slotUpdateEditTable must run after the list changes.
 */
#include "skineditor/logic/tables/variablestable.h"

#include "config/vocabulary/skinvocabulary.h"
#include "image/widgets/wzhidpipixmap.h"
#include "skin/skinvariable.h"
#include "skineditor/logic/expressions/logicclipboard.h"
#include "skineditor/logic/expressions/logiceditor.h"
#include "skineditor/model/skinmodel2.h"

#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>

#include <cmath>
#include <limits>

namespace {
// The column numbers must follow the order of the addColumn calls in the constructor: painting,
// clicks and editor registration all go by them.
constexpr int VariableNameColumn = 0;
constexpr int VariableTypeColumn = 1;
constexpr int VariableValueColumn = 2;
constexpr int VariableExposeColumn = 3;
constexpr int VariableDescriptionColumn = 4;
constexpr int VariableSourceColumn = 5;
constexpr int VariableIconSize = 19;
constexpr int VariableWarningSize = 14;
constexpr int VariableNumberDecimals = 2;
// The largest value that still fits eight digits before the point and the two decimals after it.
constexpr double VariableNumberLimit = 99999999.99;
constexpr double VariableWholeTolerance = 1e-12;
constexpr int varTablePixmapRight = 0;
constexpr int varTablePixmapCentred = 4;
constexpr int VariableNameWidth = 100;
constexpr int VariableShortWidth = 70;
constexpr int VariableNarrowWidth = 40;
constexpr int VariableDescriptionWidth = 150;
const QString varTableVariablesClipboardRoot = QStringLiteral("variables");

// The initial value a change to this type starts with.
QString varTableInitialValueOfType(int type)
{
    // The old value is not converted on a change of type, since it may mean nothing in the new
    // one: a number "12.50" turned into a boolean starts again at "false". Text falls to the
    // default and starts empty.
    switch (type) {
    case SkinVariableNumber:
        return QStringLiteral("0");
    case SkinVariableBoolean:
        return QStringLiteral("false");
    default:
        return {};
    }
}

// A number variable's value as the table shows it: whole numbers without decimals.
QString varTableShownNumber(const QString &stored)
{
    // Text that is no number reads as 0 and is shown as "0". Otherwise "7.00" becomes "7", while
    // "2.5" has a fraction of 0.5, far above the tolerance, and becomes "2.50". The epsilon term
    // grows with the value, because the rounding error of a double does too.
    const double value = stored.toDouble();
    const double whole = std::trunc(value);
    // The tolerance allows for the rounding of the stored decimal text itself.
    if (std::abs(value - whole) <= VariableWholeTolerance + std::numeric_limits<double>::epsilon() * std::abs(value))
        return QString::number(whole, 'f', 0);
    return QString::number(value, 'f', VariableNumberDecimals);
}

} // namespace

VariablesTable::VariablesTable(const QSharedPointer<SkinModel2> &model, QWidget *window, QWidget *parent)
    : CellEditorTable(parent)
    , m_model(model)
    , m_window(window)
{
    rowName = tr("Variable");
    m_nameEditor = new EditTableLineEdit(this);
    m_typeEditor = new EditTableComboBox(this);
    // Each item carries its type as data, so the slot and cellClicked find types by value and the
    // order of the items is free to change.
    for (int type : {SkinVariableNumber, SkinVariableText, SkinVariableBoolean})
        m_typeEditor->addItem(skinVariableTypeLabels.value(type), type);
    m_numberEditor = new EditTableDoubleSpinBox(this);
    // The decimals come before the range because setRange rounds its limits to the decimals in
    // force: with none, 99999999.99 would become 100000000.
    m_numberEditor->setDecimals(VariableNumberDecimals);
    m_numberEditor->setRange(-VariableNumberLimit, VariableNumberLimit);
    m_booleanEditor = new EditTableComboBox(this);
    // The label is translated but the data is the stored text, so a skin's values do not depend on
    // the language of the editor.
    m_booleanEditor->addItem(tr("true"), QStringLiteral("true"));
    m_booleanEditor->addItem(tr("false"), QStringLiteral("false"));
    m_textEditor = new EditTableLineEdit(this);
    m_descriptionEditor = new EditTableLineEdit(this);
    registerEditor(m_nameEditor, VariableNameColumn);
    registerEditor(m_typeEditor, VariableTypeColumn);
    // Three editors share the value column; cellClicked opens the one that fits the variable's
    // type.
    registerEditor(m_numberEditor, VariableValueColumn);
    registerEditor(m_booleanEditor, VariableValueColumn);
    registerEditor(m_textEditor, VariableValueColumn);
    registerEditor(m_descriptionEditor, VariableDescriptionColumn);
    // Line edits report once the edit is finished, so half-typed text is not sent. The combo boxes
    // and the spin box report each change of value, and each becomes a modification of its own.
    connect(m_nameEditor, &QLineEdit::editingFinished, this, &VariablesTable::slotNameEdited);
    connect(m_typeEditor, &QComboBox::currentIndexChanged, this, &VariablesTable::slotTypeEdited);
    connect(m_textEditor, &QLineEdit::editingFinished, this, &VariablesTable::slotInitValueEdited);
    connect(m_numberEditor, &QDoubleSpinBox::valueChanged, this, &VariablesTable::slotInitValueEdited);
    connect(m_booleanEditor, &QComboBox::currentIndexChanged, this, &VariablesTable::slotInitValueEdited);
    connect(m_descriptionEditor, &QLineEdit::editingFinished, this, &VariablesTable::slotDescriptionEdited);

    const QSize icon(VariableIconSize, VariableIconSize);
    // The pixmaps are members because cellPixmap hands out their addresses, which must stay valid
    // after it returns.
    m_userDataPixmap = hiDpiPixmap(this, QStringLiteral(":/images/Toolbar_UserData.png"), icon);
    m_hotspotPixmap = hiDpiPixmap(this, QStringLiteral(":/images/element_hotspot.png"), icon);
    m_animationPixmap = hiDpiPixmap(this, QStringLiteral(":/images/Toolbar_Animation.png"), icon);
    m_logicPixmap = hiDpiPixmap(this, QStringLiteral(":/images/logic.png"), icon);
    m_logicActivePixmap = hiDpiPixmap(this, QStringLiteral(":/images/logic_active.png"), icon);
    m_logicAdditivePixmap = hiDpiPixmap(this, QStringLiteral(":/images/logic_active_additive.png"), icon);
    m_warningPixmap =
        hiDpiPixmap(this, QStringLiteral(":/images/warning.png"), QSize(VariableWarningSize, VariableWarningSize));

    addColumn(tr("Name"), VariableNameWidth);
    addColumn(tr("Type"), VariableShortWidth);
    addColumn(tr("Init Value"), VariableShortWidth);
    addColumn(tr("Expose"), VariableNarrowWidth);
    addColumn(tr("Description"), VariableDescriptionWidth);
    addColumn(tr("Source"), VariableNarrowWidth);
    setSelectionMode(true, handleWidth);
    // Takes the row count from the model, so the table is filled before the first signal arrives.
    slotUpdateEditTable();
}

// Gives null for the add row, the header's -1 and any row past the end, as QList::value returns a
// default pointer there. Callers rely on this instead of checking the range. The variable belongs
// to the model; the caller must not delete it.
SkinVariable *VariablesTable::variableAt(int row) const
{
    const QSharedPointer<SkinModel2> model = m_model.toStrongRef();
    return model && row >= 0 ? model->variables.value(row) : nullptr;
}

void VariablesTable::slotUpdateEditTable()
{
    const QSharedPointer<SkinModel2> model = m_model.toStrongRef();
    if (!model)
        return;
    rowCount = int(model->variables.size());
    // The selection is kept as row numbers, so rows past the new end must go: with rows 1 and 4
    // selected and four variables left, only 1 stays. A reordering does not move the selection
    // along with its variable.
    selectedRows.removeIf([this](int row) { return row >= rowCount; });
    updateHeight();
    update();
}

// A null variable, or one the model does not hold, clears the selection. The signal is sent in
// either case, even when the selection ends up the same.
void VariablesTable::selectVariable(SkinVariable *variable)
{
    const QSharedPointer<SkinModel2> model = m_model.toStrongRef();
    selectedRows.clear();
    if (model && model->variables.contains(variable))
        selectedRows.append(int(model->variables.indexOf(variable)));
    update();
    emit selectionChanged();
}

// Follows the order in which the rows were selected into selectedRows, which need not be the order
// of the table. Rows without a variable are left out.
QList<SkinVariable *> VariablesTable::selectedVariables() const
{
    QList<SkinVariable *> variables;
    for (int row : selectedRows) {
        if (SkinVariable *variable = variableAt(row))
            variables.append(variable);
    }
    return variables;
}

QString VariablesTable::newVariableName() const
{
    const QSharedPointer<SkinModel2> model = m_model.toStrongRef();
    // The loop needs no upper limit, as a finite list must leave some number free: with var1 and
    // var3 taken it returns var2. Without a model it returns var1 at once.
    for (int number = 1;; ++number) {
        const QString name = QStringLiteral("var%1").arg(number);
        if (!model || !model->variable(name))
            return name;
    }
}

QString VariablesTable::cellText(int row, int column)
{
    const SkinVariable *variable = variableAt(row);
    if (!variable)
        return {};
    switch (column) {
    case VariableNameColumn:
        return variable->name;
    case VariableTypeColumn:
        return skinVariableTypeLabels.value(variable->type);
    case VariableValueColumn:
        // Anything but the exact text "true" is shown as false, an empty value included.
        if (variable->type == SkinVariableBoolean)
            return variable->initValue == QLatin1String("true") ? tr("true") : tr("false");
        if (variable->type == SkinVariableNumber)
            return varTableShownNumber(variable->initValue);
        return variable->initValue;
    case VariableDescriptionColumn:
        return variable->description();
    // The expose and source columns have no text: cellCheckState and cellPixmap supply what they
    // show.
    default:
        return {};
    }
}

// The returned pixmap stays owned by the table. The placement and the tool tip are set through the
// references, and null means that the cell has no picture.
QPixmap *VariablesTable::cellPixmap(int row, int column, int &placement, QString &toolTip)
{
    const QSharedPointer<SkinModel2> model = m_model.toStrongRef();
    SkinVariable *variable = variableAt(row);
    if (!model || !variable)
        return nullptr;
    placement = varTablePixmapRight;
    switch (column) {
    case VariableNameColumn: {
        // value() gives an empty list for a variable without warnings and adds no entry to the
        // model's map.
        const QList<int> codes = model->variableWarnings.value(variable);
        if (codes.isEmpty())
            return nullptr;
        QStringList texts;
        for (int code : codes)
            texts << skinVariableWarningTexts.value(code);
        toolTip = texts.join(QLatin1Char('\n'));
        return &m_warningPixmap;
    }
    case VariableValueColumn:
        toolTip = tr("Edit Logic Block");
        // The picture tells three states apart: no logic block, a block in additive mode, and a
        // block that is not additive.
        if (!variable->logicBlock)
            return &m_logicPixmap;
        return variable->logicBlock->additiveMode ? &m_logicAdditivePixmap : &m_logicActivePixmap;
    case VariableSourceColumn:
        placement = varTablePixmapCentred;
        switch (variable->propertyType) {
        case SkinVariablePropertyUserData:
            toolTip = tr("User Data");
            return &m_userDataPixmap;
        case SkinVariablePropertyHotspot:
            toolTip = tr("Hotspot");
            return &m_hotspotPixmap;
        case SkinVariablePropertyAnimation:
            toolTip = tr("Animation");
            return &m_animationPixmap;
        default:
            return nullptr;
        }
    default:
        return nullptr;
    }
}

int VariablesTable::cellCheckState(int row, int column)
{
    const SkinVariable *variable = variableAt(row);
    // Only a variable whose source is the skin itself can be exposed, so the others get -1 instead
    // of a state. cellClicked tests the same property before it toggles; the two conditions must
    // stay alike.
    if (column != VariableExposeColumn || !variable || variable->propertyType != SkinVariablePropertyNone)
        return -1;
    return variable->expose ? 1 : 0;
}

// The original stays unchanged, so the receiver has the old and the new state side by side. The
// change runs before this method returns, which is why callers may capture their locals by
// reference.
void VariablesTable::sendModified(SkinVariable *variable, const std::function<void(SkinVariable &)> &change)
{
    // After release() nothing in this table frees the copy: ownership goes out with the signal.
    SkinVariable *copy = variable->copy().release();
    change(*copy);
    emit signalModifyVariable(variable, copy);
}

void VariablesTable::openNameEditor(int row)
{
    setEditedRow(row);
    // Remembered apart from the edited row, because a click on another row moves that row before
    // the name editor reports its text.
    m_nameVariable = variableAt(row);
    m_nameEditor->setText(m_nameVariable ? m_nameVariable->name : QString());
    openEditor(m_nameEditor);
}

void VariablesTable::cellClicked(int row, int column)
{
    SkinVariable *variable = variableAt(row);
    if (!variable)
        return;
    // Must come before an editor opens: the type, value and description slots find their variable
    // through this row.
    setEditedRow(row);
    // Editors are filled with their signals blocked: showing a value is no edit.
    switch (column) {
    case VariableNameColumn:
        openNameEditor(row);
        break;
    case VariableTypeColumn: {
        const QSignalBlocker blocker(m_typeEditor);
        m_typeEditor->setCurrentIndex(m_typeEditor->findData(variable->type));
        openEditor(m_typeEditor);
        break;
    }
    case VariableValueColumn:
        if (variable->type == SkinVariableText) {
            // No blocker is needed for the line edits: setText does not emit editingFinished, the
            // one signal of theirs that is connected.
            m_textEditor->setText(variable->initValue);
            openEditor(m_textEditor);
        } else if (variable->type == SkinVariableNumber) {
            const QSignalBlocker blocker(m_numberEditor);
            m_numberEditor->setValue(variable->initValue.toDouble());
            openEditor(m_numberEditor);
        } else if (variable->type == SkinVariableBoolean) {
            const QSignalBlocker blocker(m_booleanEditor);
            // findData compares with the stored text. A value that is neither "true" nor "false"
            // gives -1 and leaves the box without a choice.
            m_booleanEditor->setCurrentIndex(m_booleanEditor->findData(variable->initValue));
            openEditor(m_booleanEditor);
        }
        break;
    case VariableExposeColumn:
        if (variable->propertyType == SkinVariablePropertyNone)
            sendModified(variable, [](SkinVariable &copy) { copy.expose = !copy.expose; });
        break;
    case VariableDescriptionColumn:
        m_descriptionEditor->setText(variable->description());
        openEditor(m_descriptionEditor);
        break;
    case VariableSourceColumn:
        chooseSource(variable);
        break;
    default:
        break;
    }
}

void VariablesTable::cellPixmapClicked(int row, int column)
{
    SkinVariable *variable = variableAt(row);
    if (!variable)
        return;
    if (column == VariableValueColumn)
        openLogicEditor(variable);
    else
        chooseSource(variable);
}

void VariablesTable::chooseSource(SkinVariable *variable)
{
    // The two lists run in parallel: the position of the chosen label picks the source, so an
    // entry added to one needs its partner at the same place in the other.
    const QStringList items = {tr("Skin"), tr("User Data"), tr("Hotspots"), tr("Animation")};
    const QList<int> sources = {SkinVariablePropertyNone, SkinVariablePropertyUserData, SkinVariablePropertyHotspot,
                                SkinVariablePropertyAnimation};
    // A source missing from the list gives -1, which is raised to 0, so the dialog starts at
    // "Skin".
    const int current = qMax(0, int(sources.indexOf(variable->propertyType)));
    bool ok = false;
    const QString chosen = QInputDialog::getItem(this, tr("Variable Source"), tr("Source"), items, current, false, &ok);
    const int index = int(items.indexOf(chosen));
    // Choosing the current source again sends nothing, which keeps an empty change from being
    // handed over.
    if (!ok || index == current || index < 0)
        return;
    sendModified(variable, [source = sources.at(index)](SkinVariable &copy) { copy.propertyType = source; });
}

void VariablesTable::openLogicEditor(SkinVariable *variable)
{
    const QSharedPointer<SkinModel2> model = m_model.toStrongRef();
    if (!model)
        return;
    // The empty element pointer marks a block that hangs on a variable rather than an element, and
    // the flag after the kind is true when the variable has no block yet. The strong reference
    // above keeps the model alive while the dialog runs its own event loop in exec().
    LogicEditor editor(model, SkinElementSPtr(), variable, SkinLogicVariable, !variable->logicBlock, m_window);
    if (m_window)
        connect(&editor, &QDialog::finished, m_window, &QWidget::raise);
    connect(&editor, &LogicEditor::signalCreateLogicBlock, this, &VariablesTable::emitCreateLogicBlock);
    connect(&editor, &LogicEditor::signalModifyLogicBlock, this, &VariablesTable::emitModifyLogicBlock);
    connect(&editor, &LogicEditor::signalRemoveLogicBlock, this, &VariablesTable::emitRemoveLogicBlock);
    editor.exec();
}

void VariablesTable::emitCreateLogicBlock(const SkinElementLogicBlockSPtr &block)
{
    // The variable comes from the block and not from the edited row, so the relay holds whatever
    // row is current by then.
    emit signalCreateVariableLogicBlock(block->variable(), block);
}

void VariablesTable::emitModifyLogicBlock(const SkinElementLogicBlockSPtr &block)
{
    emit signalModifyVariableLogicBlock(block->variable(), block);
}

void VariablesTable::emitRemoveLogicBlock(const SkinElementLogicBlockSPtr &block)
{
    emit signalRemoveVariableLogicBlock(block->variable());
}

void VariablesTable::slotNameEdited()
{
    const QSharedPointer<SkinModel2> model = m_model.toStrongRef();
    // The row the editor was opened on, even when another row was clicked meanwhile.
    SkinVariable *variable = m_nameVariable;
    // Cleared before anything else, so that a second editingFinished for the same edit, such as
    // one from a loss of focus, finds no variable and ends here. The check below compares
    // addresses only, before the variable is read, as it may have left the model while the editor
    // was open.
    m_nameVariable = nullptr;
    if (!model || !variable || !model->variables.contains(variable))
        return;
    // Spaces are dropped rather than refused: "my var" becomes "myvar".
    const QString name = m_nameEditor->text().remove(QLatin1Char(' '));
    // An unchanged name must leave here, or the uniqueness check below would find the variable
    // itself and refuse it.
    if (name.isEmpty() || name == variable->name)
        return;
    if (!isValidSkinVariableName(name)) {
        refuseEdit(m_nameEditor, variable->name, tr("Variable names may only contain letters, digits and _."));
        return;
    }
    if (model->variable(name)) {
        refuseEdit(m_nameEditor, variable->name, tr("Variable names must be unique!"));
        return;
    }
    sendModified(variable, [&name](SkinVariable &copy) { copy.name = name; });
}

void VariablesTable::slotTypeEdited()
{
    SkinVariable *variable = editedVariable();
    const int type = m_typeEditor->currentData().toInt();
    if (!m_model.toStrongRef() || !variable || type == variable->type)
        return;
    // Type and value change in one copy, so no state is sent in which the value belongs to the old
    // type.
    sendModified(variable, [type](SkinVariable &copy) {
        copy.type = type;
        copy.initValue = varTableInitialValueOfType(type);
    });
}

void VariablesTable::slotInitValueEdited()
{
    SkinVariable *variable = editedVariable();
    if (!m_model.toStrongRef() || !variable)
        return;
    QString value;
    if (variable->type == SkinVariableText)
        value = m_textEditor->text();
    else if (variable->type == SkinVariableNumber)
        value = QString::number(m_numberEditor->value(), 'f', m_numberEditor->decimals());
    else if (variable->type == SkinVariableBoolean)
        value = m_booleanEditor->currentData().toString();
    // Compares texts, not numbers: "5" and "5.00" count as different.
    if (value == variable->initValue)
        return;
    sendModified(variable, [&value](SkinVariable &copy) { copy.initValue = value; });
}

void VariablesTable::slotDescriptionEdited()
{
    SkinVariable *variable = editedVariable();
    const QString text = m_descriptionEditor->text();
    if (!m_model.toStrongRef() || !variable || text == variable->description())
        return;
    sendModified(variable, [&text](SkinVariable &copy) { copy.setDescription(text); });
}

// Returns the variable as the model holds it, or null if it was not taken in. This needs the
// signal to be handled before emit returns, as a direct connection does.
SkinVariable *VariablesTable::createNewVariable()
{
    const QSharedPointer<SkinModel2> model = m_model.toStrongRef();
    if (!model)
        return nullptr;
    auto *variable = new SkinVariable;
    variable->name = newVariableName();
    variable->type = SkinVariableNumber;
    variable->initValue = QStringLiteral("0");
    // Copied before the signal, because the new variable belongs to the receiver from then on and
    // may not be read here.
    const QString name = variable->name;
    emit signalCreateVariable(variable);
    slotUpdateEditTable();
    return model->variable(name);
}

void VariablesTable::insertRow(int row)
{
    // Only the add row adds: a double-click on a variable's cell is no request for a new one.
    if (row < rowCount)
        return;
    SkinVariable *created = createNewVariable();
    if (!created)
        return;
    // The position is looked up again rather than taken from the row argument, and the whole name
    // is selected so that typing replaces it.
    selectVariable(created);
    openNameEditor(int(m_model.toStrongRef()->variables.indexOf(created)));
    m_nameEditor->selectAll();
}

// Creates the variable at the end and then moves it, with both steps inside one undo macro.
// createNewVariable has already refreshed rowCount, so the last row is the new one: above row 1 of
// four variables, rowCount is 5 and the move goes from 4 to 1.
void VariablesTable::insertRowAbove(int row)
{
    emit signalBeginUndoMacro(tr("Create Variable"));
    SkinVariable *created = createNewVariable();
    if (created)
        emit signalRearrangeVariable(rowCount - 1, row);
    // Sent even when no variable was created, so that each begin has its end.
    emit signalEndUndoMacro();
    slotUpdateEditTable();
    if (!created)
        return;
    selectVariable(created);
    openNameEditor(int(m_model.toStrongRef()->variables.indexOf(created)));
    m_nameEditor->selectAll();
}

void VariablesTable::deleteRow(int row)
{
    if (SkinVariable *variable = variableAt(row))
        emit signalDeleteVariable(variable);
}

void VariablesTable::moveRow(int from, int to)
{
    // The target counts gaps before the row is taken out, so a move downwards loses one: with four
    // rows, 1 to 3 ends at index 2. A drop at 5, past the add row, gives 4 and is pulled back to
    // 3, the last index.
    int target = from < to ? to - 1 : to;
    if (target >= rowCount)
        target -= 1;
    emit signalRearrangeVariable(from, target);
}

void VariablesTable::showContextMenu(QPoint pos)
{
    const QSharedPointer<SkinModel2> model = m_model.toStrongRef();
    // The header takes the first row height, hence the -1. With three variables, rows 0 to 2 are
    // theirs, 3 is the add row, and 4 or more lies below the table and gets no menu.
    const int row = pos.y() / rowHeight - 1;
    if (!model || row > rowCount)
        return;
    const bool addRow = row == rowCount;
    SkinVariable *variable = variableAt(row);
    QMenu menu;
    QAction *copy = nullptr;
    QAction *cut = nullptr;
    QAction *paste = nullptr;
    QAction *insertAbove = nullptr;
    QAction *deleteAll = nullptr;
    QAction *find = nullptr;
    QAction *rename = nullptr;
    if (!addRow) {
        copy = menu.addAction(QIcon(QStringLiteral(":/images/copy.png")), tr("Copy"));
        cut = menu.addAction(QIcon(QStringLiteral(":/images/cut.png")), tr("Cut"));
    }
    // Offered on the add row as well, so that variables can be pasted into an empty table.
    if (logicClipboardHolds(varTableVariablesClipboardRoot))
        paste = menu.addAction(QIcon(QStringLiteral(":/images/paste.png")), tr("Paste"));
    if (!addRow) {
        menu.addSeparator();
        if (variable)
            insertAbove = menu.addAction(tr("Insert Variable Above"));
        deleteAll = menu.addAction(QIcon(QStringLiteral(":/images/actions/remove.png")), tr("Delete All Variables"));
        menu.addSeparator();
        if (variable) {
            find = menu.addAction(QIcon(QStringLiteral(":/images/actions/search.png")), tr("Find Usage"));
            rename = menu.addAction(QIcon(QStringLiteral(":/images/actions/edit.png")), tr("Rename"));
        }
    }
    // Happens on the add row when the clipboard holds no variables.
    if (menu.isEmpty())
        return;
    QAction *chosen = runContextMenu(menu);
    if (!chosen)
        return;
    // Actions that were not added are still null, and chosen is not null here, so they cannot
    // match.
    if (chosen == copy)
        emit signalCutCopy(false);
    else if (chosen == cut)
        emit signalCutCopy(true);
    else if (chosen == paste)
        emit signalPaste();
    else if (chosen == insertAbove)
        insertRowAbove(row);
    else if (chosen == deleteAll)
        emit signalDeleteAllVariables();
    else if (chosen == find)
        emit signalFindVariable(variable, false);
    else if (chosen == rename)
        emit signalFindVariable(variable, true);
}

/*
 * Shows the actions of one skin element as a table, one row per action, and turns the user's edits
 * into signals. The cell methods look the action up by row through actionAt each time they are
 * called, so the element's own list decides what is shown. Dialog commits, row commands and drops
 * do not change that list here: they emit create, modify, delete or rearrange signals that carry
 * the owning element. slotUpdateEditTable brings the row count, selection and column widths back
 * in line with the list. m_editedRow links an open editor dialog to the row its commits apply to.
 */
#include "skineditor/logic/actionstable.h"

#include "config/vocabulary/skinvocabulary.h"
#include "image/widgets/wzhidpipixmap.h"
#include "skin/skinelementaction.h"
#include "skin/skinlogictrigger.h"
#include "skin/skinvariable.h"
#include "skineditor/logic/actioneditor.h"
#include "skineditor/logic/skinactioncatalogue.h"
#include "skineditor/model/skinmodel2.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

namespace {

using T = SkinActionType;

constexpr int ActionsColumnWidth = 100;
constexpr int FreeTextWidth = 120;
constexpr int WarningSize = 14;
constexpr int PlacementRightEnd = 2;
constexpr int LastTimingFunctionLabel = 3;
const QString ElementMime = QStringLiteral("helixar/skinelement");
const QString SoundMime = QStringLiteral("helixar/skinsound");

// The values double as column indexes in cellText, cellWarning and cellNeed, so their order must
// match the order of the addColumn calls in the constructor.
enum Column { SourceColumn, ActionColumn, ParametersColumn, TargetColumn };

// Both ends of a range are inclusive, so a single type is written as a pair such as {77, 77}. Type
// 25 fails the element list because it falls between 16–24 and 28–35.
bool typeInRanges(int type, std::initializer_list<std::pair<int, int>> ranges)
{
    for (const auto &[first, last] : ranges) {
        if (type >= first && type <= last)
            return true;
    }
    return false;
}

// The element actions that take a dropped element as target.
bool takesElementDrop(int type)
{
    return typeInRanges(type, {{16, 24}, {28, 35}, {43, 45}, {77, 77}, {81, 84}, {87, 87}});
}

// The media actions that take a dropped sound as target.
bool takesSoundDrop(int type)
{
    return typeInRanges(type, {{46, 51}, {54, 58}, {63, 63}});
}

bool isSelfForm(const QString &text)
{
    return text == QLatin1String("$self") || text == QLatin1String("$(self)") || text == QLatin1String("_self");
}

bool isParentForm(const QString &text)
{
    return text == QLatin1String("$parent") || text == QLatin1String("$(parent)") || text == QLatin1String("_parent");
}

} // namespace

ActionsTable::ActionsTable(const QSharedPointer<SkinModel2> &model, QWidget *window)
    : EditTable(model, window)
{
    rowName = QStringLiteral("Action");
    addColumn(tr("Source"), ActionsColumnWidth);
    addColumn(tr("Action"), ActionsColumnWidth);
    addColumn(tr("Parameters"), ActionsColumnWidth);
    addColumn(tr("Target"), ActionsColumnWidth);
    // Without this the widget would get no drag or drop events, and the three handlers at the end
    // would not run.
    setAcceptDrops(true);
    m_warning = hiDpiPixmap(this, QStringLiteral(":/images/warning.png"), QSize(WarningSize, WarningSize));
}

void ActionsTable::setElement(const SkinElementSPtr &element)
{
    changeElement(element);
}

void ActionsTable::slotUpdateEditTable()
{
    EditTable::slotUpdateEditTable();
    rowCount = element() ? int(element()->actions.size()) : 0;
    // Rows are zero-based, so after a shrink to 3 actions rows 0 to 2 can stay selected and row 3
    // or higher is dropped.
    selectedRows.removeIf([this](int row) { return row >= rowCount; });
    updateHeight();
    fitColumnsToCells();
    update();
}

int ActionsTable::cellNeed(int row, int column)
{
    int text = fontMetrics().horizontalAdvance(cellText(row, column));
    // Parameters and targets are the user's words, of any length: beyond a point they are cut,
    // with the whole text in the cell's tool tip.
    if (column == ParametersColumn || column == TargetColumn)
        text = qMin(text, FreeTextWidth);
    // The icon's room is added after the text is capped, so a long target with a warning needs 120
    // + 14 pixels plus three margins.
    const int warning = cellWarning(row, column).isEmpty() ? 0 : WarningSize + cellMargin;
    return text + warning + 2 * cellMargin;
}

// Gives null for a row outside the list, including -1, and when there is no element or model.
// Callers rely on this instead of checking ranges themselves, and a non-null result also means
// that element() is set.
SkinElementActionSPtr ActionsTable::actionAt(int row) const
{
    return element() && model() ? element()->actions.value(row) : SkinElementActionSPtr();
}

QList<SkinElementActionSPtr> ActionsTable::selectedActions() const
{
    QList<SkinElementActionSPtr> actions;
    for (int row : selectedRows) {
        if (const SkinElementActionSPtr action = actionAt(row))
            actions << action;
    }
    return actions;
}

// Joins the two values as "first / second", or gives the first alone when the second is empty.
// Stored codes are replaced by labels where the action type or the target variable calls for it.
QString ActionsTable::parametersText(const SkinElementActionSPtr &action) const
{
    QString text = action->actionValue;
    // For this type the value is the number of an operation. Text that is not a number converts to
    // 0 and so gets the label of operation 0.
    if (action->type == static_cast<int>(T::SetVariableValue))
        text = skinVariableOperationLabels.value(action->actionValue.toInt(nullptr, 10));
    if (action->actionValue2.isEmpty())
        return text;

    QString second = action->actionValue2;
    const QSharedPointer<SkinModel2> skin = model();
    // The target is looked up as a variable name whatever the action type. Only an exact
    // lower-case "true" or "false" for a Boolean variable is translated; other text stays as
    // typed.
    const SkinVariable *variable = skin ? skin->variable(action->actionTarget) : nullptr;
    if (variable && variable->type == SkinVariableBoolean
        && (second == QLatin1String("true") || second == QLatin1String("false"))) {
        second = second == QLatin1String("true") ? tr("true") : tr("false");
    } else if (action->type == static_cast<int>(T::MoveToDefaultView)) {
        const int timing = second.toInt(nullptr, 10);
        // Values above 3 keep their raw number, so "2" becomes a label while "7" is shown as "7".
        if (timing <= LastTimingFunctionLabel)
            second = skinAnimationTimingLabels.value(timing);
    }
    return text + QStringLiteral(" / ") + second;
}

QString ActionsTable::cellText(int row, int column)
{
    const SkinElementActionSPtr action = actionAt(row);
    if (!action)
        return {};
    switch (column) {
    case SourceColumn: {
        QString text = skinActionSourceLabels.value(action->source);
        // The asterisk marks an action that has filters. It comes before the variable name, giving
        // the source label, then "*", then " / name".
        if (!action->filterExpressions.isEmpty())
            text += QLatin1Char('*');
        if (action->source == static_cast<int>(SkinActionSource::VariableChanged))
            text += QStringLiteral(" / ") + action->actionVariableName;
        return text;
    }
    case ActionColumn:
        return skinActionTypeLabels.value(action->type);
    case ParametersColumn:
        return parametersText(action);
    case TargetColumn:
        return SkinModel2::actionTargetText(action);
    default:
        return {};
    }
}

// Returns the first problem found, or an empty string when the cell is fine. cellNeed and
// cellPixmap both depend on that empty result, so the reserved width and the drawn icon agree.
QString ActionsTable::cellWarning(int row, int column) const
{
    const SkinElementActionSPtr action = actionAt(row);
    const QSharedPointer<SkinModel2> skin = model();
    if (!action || !skin)
        return {};
    const auto missing = [&skin](const QString &name) { return !skin->variable(name); };
    if (column == SourceColumn) {
        if (action->source == static_cast<int>(SkinActionSource::VariableChanged)
            && missing(action->actionVariableName))
            return tr("This action uses an invalid variable.");
        for (const SkinElementLogicExpressionSPtr &expression : action->filterExpressions) {
            for (const SkinElementLogicConditionSPtr &condition : expression->conditions) {
                // A condition whose variable name is still empty is passed over, so only a name
                // that the skin does not know raises the warning.
                if (condition->logicTrigger == LogicTriggerVariable && !condition->variableName.isEmpty()
                    && missing(condition->variableName))
                    return tr("This action has an action filter with an invalid variable.");
            }
        }
    } else if (column == TargetColumn && !skin->isActionTargetValid(action)) {
        // A set-variable action names a variable as its target, not an element, hence the separate
        // wording.
        return action->type == static_cast<int>(T::SetVariableValue)
                   ? tr("This action uses an invalid variable.")
                   : tr("The target element of this action is invalid.");
    }
    return {};
}

// The returned pointer refers to a member of the table, so the caller must not delete it.
// placement and toolTip are written only when there is a warning.
QPixmap *ActionsTable::cellPixmap(int row, int column, int &placement, QString &toolTip)
{
    const QString warning = cellWarning(row, column);
    if (warning.isEmpty())
        return nullptr;
    placement = PlacementRightEnd;
    toolTip = warning;
    return &m_warning;
}

void ActionsTable::cellHovered(int row, int column)
{
    const QSharedPointer<SkinModel2> skin = model();
    const SkinElementActionSPtr action = actionAt(row);
    if (!skin)
        return;
    SkinElementSPtr target;
    if (column == TargetColumn && action) {
        QString id = SkinModel2::actionTargetText(action);
        bool resolved = true;
        if (isSelfForm(id)) {
            id = element()->id();
        } else if (isParentForm(id)) {
            const SkinElementSPtr parent = element()->parent();
            // An element without a parent leaves the target null, so nothing is highlighted for a
            // parent form there.
            resolved = !parent.isNull();
            id = resolved ? parent->id() : QString();
        }
        if (resolved && !id.isEmpty())
            target = skin->root()->findElementsById(id, false);
    }
    // Runs for every column, with null when no target was found, so moving to another cell clears
    // the previous highlight.
    skin->setHighlightedElement(target);
}

void ActionsTable::insertRow(int row)
{
    if (!element())
        return;
    // insertRowAbove sets the row before calling, and that value must survive; a direct call
    // arrives with a negative value and takes its own row.
    if (m_editedRow < 0)
        m_editedRow = row;
    ActionEditor editor(row, this, window());
    if (window())
        connect(&editor, &QDialog::finished, window(), &QWidget::raise);
    connect(&editor, &ActionEditor::signalCommitAction, this, &ActionsTable::slotSendCommitAction);
    // exec blocks until the dialog closes, so commits arrive while m_editedRow is still set. The
    // reset afterwards keeps the next call from using a stale row.
    editor.exec();
    m_editedRow = -1;
    activateWindow();
}

void ActionsTable::slotSendCommitAction(const SkinElementActionSPtr &action)
{
    const SkinElementSPtr owner = element();
    if (!owner)
        return;
    const SkinElementActionSPtr existing = actionAt(m_editedRow);
    // A zero type or source counts as no action: committing it deletes the existing row, or does
    // nothing if the row is new.
    if (action->type != 0 && action->source != 0) {
        if (existing)
            emit signalModifyAction(owner, action, m_editedRow);
        else {
            openInsertAboveMacro();
            emit signalCreateAction(owner, action);
        }
    } else if (existing) {
        emit signalDeleteAction(owner, existing);
    }
}

// Creates the action at the end of the list and then moves it to the wanted row. With 4 actions
// and row 1, the editor works on index 4, and the action found there afterwards is rearranged to
// 1.
void ActionsTable::insertRowAbove(int row)
{
    const SkinElementSPtr owner = element();
    if (!owner)
        return;
    const qsizetype before = owner->actions.size();
    m_editedRow = int(before);
    startInsertAbove(tr("Create Action"));
    insertRow(int(before));
    // The list grows only if a commit led to a new action. A cancelled dialog leaves the size as
    // it was, and then no move must be sent, since last() would be an older action.
    if (owner->actions.size() > before)
        emit signalRearrangeAction(owner, owner->actions.last(), row);
    // Reached with or without a new action, so each startInsertAbove gets its matching finish.
    finishInsertAbove();
    m_editedRow = -1;
}

void ActionsTable::deleteRow(int row)
{
    if (const SkinElementActionSPtr action = actionAt(row))
        emit signalDeleteAction(element(), action);
}

void ActionsTable::moveRow(int from, int to)
{
    if (const SkinElementActionSPtr action = actionAt(from))
        emit signalRearrangeAction(element(), action, to);
}

int ActionsTable::rowAt(int y) const
{
    // The header takes the first row height, hence the minus one. If rowHeight were 20, y = 45
    // would give row 1 and y = 10 would give -1, for which actionAt returns null.
    return y / rowHeight - 1;
}

bool ActionsTable::acceptsDrop(int row, const QMimeData *data) const
{
    const SkinElementActionSPtr action = actionAt(row);
    if (!action || !data)
        return false;
    return (data->hasFormat(ElementMime) && takesElementDrop(action->type))
           || (data->hasFormat(SoundMime) && takesSoundDrop(action->type));
}

void ActionsTable::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    // Only the format is checked on entry, as the row under the pointer can still change;
    // dragMoveEvent tests each row against its action type.
    if (data->hasFormat(ElementMime) || data->hasFormat(SoundMime)) {
        event->setDropAction(Qt::LinkAction);
        event->accept();
    }
}

void ActionsTable::dragMoveEvent(QDragMoveEvent *event)
{
    if (acceptsDrop(rowAt(int(event->position().y())), event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ActionsTable::dropEvent(QDropEvent *event)
{
    const int row = rowAt(int(event->position().y()));
    const QMimeData *data = event->mimeData();
    const SkinElementActionSPtr action = actionAt(row);
    // This check also covers a null action, so it must come before the action is dereferenced
    // below.
    if (!acceptsDrop(row, data))
        return;
    // Data may carry both formats. The element id is used only if this action type takes elements;
    // otherwise acceptsDrop has already shown that the sound fits.
    const QString mime = data->hasFormat(ElementMime) && takesElementDrop(action->type) ? ElementMime : SoundMime;
    // The new target goes into a copy, so the element's own action stays unchanged when the modify
    // signal is sent.
    auto copy = SkinElementActionSPtr::create(*action);
    copy->actionTarget = QString::fromUtf8(data->data(mime));
    emit signalModifyAction(element(), copy, row);
    event->acceptProposedAction();
}

/*
 * Shows an element's modifiers as rows and turns edits into signals, without changing the modifier
 * list itself. insertRow keeps the row in m_editedRow while the dialog runs, and
 * slotSendCommitModifier uses it to choose between create, modify and delete. insertRowAbove needs
 * the create signal to have extended the list by the time insertRow returns, because it then
 * compares the sizes.
 */
#include "skineditor/logic/modifierstable.h"

#include "skin/skinelementmodifier.h"
#include "skineditor/logic/modifiereditor.h"

#include <QLocale>

namespace {
constexpr int ColumnWidth = 100;
constexpr int NumberDecimals = 2;
} // namespace

ModifiersTable::ModifiersTable(const QSharedPointer<SkinModel2> &model, QWidget *window)
    : EditTable(model, window)
{
    rowName = QStringLiteral("Modifier");
    addColumn(tr("Target"), ColumnWidth);
    addColumn(tr("Source"), ColumnWidth);
    addColumn(tr("Factor"), ColumnWidth);
    addColumn(tr("Offset"), ColumnWidth);
}

void ModifiersTable::setElement(const SkinElementSPtr &element)
{
    changeElement(element);
}

void ModifiersTable::slotUpdateEditTable()
{
    EditTable::slotUpdateEditTable();
    // Without an element the table shows no rows, so no cell asks for a missing one.
    rowCount = element() ? int(element()->modifiers.size()) : 0;
    // Drops selections past the end after the list has shrunk: with 3 rows left, a selection of 1
    // and 3 keeps only 1.
    selectedRows.removeIf([this](int row) { return row >= rowCount; });
    updateHeight();
    update();
}

SkinElementModifierSPtr ModifiersTable::modifierAt(int row) const
{
    // A row out of range gives a null pointer, which the callers take as "no modifier here".
    return element() ? element()->modifiers.value(row) : SkinElementModifierSPtr();
}

QList<SkinElementModifierSPtr> ModifiersTable::selectedModifiers() const
{
    QList<SkinElementModifierSPtr> modifiers;
    for (int row : selectedRows) {
        if (const SkinElementModifierSPtr modifier = modifierAt(row))
            modifiers << modifier;
    }
    return modifiers;
}

QString ModifiersTable::cellText(int row, int column)
{
    const SkinElementModifierSPtr modifier = modifierAt(row);
    if (!modifier)
        return {};
    switch (column) {
    case 0:
        return modifierTypeName(modifier->type);
    case 1:
        return modifierSourceName(modifier->source);
    case 2:
        // The C locale keeps the point as decimal sign in every language. Two decimals are fewer
        // than the editor offers, so 0.004 shows as 0.00.
        return QLocale::c().toString(modifier->factor, 'f', NumberDecimals);
    case 3:
        return QLocale::c().toString(modifier->offset, 'f', NumberDecimals);
    default:
        return {};
    }
}

void ModifiersTable::insertRow(int row)
{
    if (!element())
        return;
    m_editedRow = row;
    // A row past the end yields null, which opens the editor for a new modifier.
    ModifierEditor editor(element(), modifierAt(row), this);
    if (window())
        connect(&editor, &QDialog::finished, window(), &QWidget::raise);
    connect(&editor, &ModifierEditor::signalCommitModifier, this, &ModifiersTable::slotSendCommitModifier);
    // Blocks until the dialog closes, so the commit signal arrives while m_editedRow is still set.
    editor.exec();
    m_editedRow = -1;
}

void ModifiersTable::slotSendCommitModifier(const SkinElementModifierSPtr &modifier)
{
    const SkinElementSPtr owner = element();
    if (!owner)
        return;
    const SkinElementModifierSPtr existing = modifierAt(m_editedRow);
    // None is 0, and a modifier needs both a target and a source. Setting either to None deletes
    // an existing modifier and creates nothing for a new one.
    if (modifier->type != 0 && modifier->source != 0) {
        if (existing)
            emit signalModifyModifier(owner, modifier, existing);
        else {
            // Called just before a create, so a cancelled dialog or one left at None does not get
            // here.
            openInsertAboveMacro();
            emit signalCreateModifier(owner, modifier);
        }
    } else if (existing) {
        emit signalDeleteModifier(owner, existing);
    }
}

void ModifiersTable::insertRowAbove(int row)
{
    const SkinElementSPtr owner = element();
    if (!owner)
        return;
    const qsizetype before = owner->modifiers.size();
    startInsertAbove(tr("Create Modifier"));
    // The size is one past the last row, so this creates. With 3 modifiers it opens row 3, and a
    // list grown to 4 means the last one has to move to the wanted row; cancelling leaves the size
    // at 3.
    insertRow(int(before));
    if (owner->modifiers.size() > before)
        emit signalRearrangeModifier(owner, owner->modifiers.last(), row);
    // Reached after a cancel as well, so each startInsertAbove is matched.
    finishInsertAbove();
}

void ModifiersTable::deleteRow(int row)
{
    if (const SkinElementModifierSPtr modifier = modifierAt(row))
        emit signalDeleteModifier(element(), modifier);
}

void ModifiersTable::moveRow(int from, int to)
{
    if (const SkinElementModifierSPtr modifier = modifierAt(from))
        emit signalRearrangeModifier(element(), modifier, to);
}

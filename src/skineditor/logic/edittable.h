#pragma once

#include "skin/skinelement.h"
#include "widgets/table/wzedittable.h"

#include <QSharedPointer>
#include <QWeakPointer>

class SkinModel2;

// What the context menu of a logic table offers for a row.
struct EditTableMenuEntries
{
    bool copyCut = false;
    bool paste = false;
    bool pasteFilter = false; // paste reads "Paste Action Filter"
    bool insertAboveAndDeleteAll = false;

    bool isEmpty() const { return !copyCut && !paste && !insertAboveAndDeleteAll; }
};

// Base of the actions and modifiers tables: the element whose items are listed, the
// completion lists the action editor offers, and a context menu whose entries only
// emit signals; the property panel forwards them to the skin controller.
class EditTable : public WzEditTable
{
    Q_OBJECT

public:
    EditTable(const QSharedPointer<SkinModel2> &model, QWidget *window);

    SkinElementSPtr element() const { return m_element; }
    QSharedPointer<SkinModel2> model() const { return m_model.toStrongRef(); }
    QWidget *window() const { return m_window; }

    // The entries for a row (rowCount for the add row), given the clipboard text.
    EditTableMenuEntries menuEntries(int row, const QString &clipboardText) const;
    // Rebuilds the completion lists from the skin; the editors call it as they open, since
    // a skin of thousands of elements makes them too dear for every change.
    void updateCompletionLists();

    QStringList elementIds;
    QStringList valueElementIds;
    QStringList soundIds;
    QStringList mediaIds;
    QStringList onlineVideoIds;
    QStringList variableNames;

signals:
    void signalCutCopy(bool cut);
    void signalPaste();
    void signalDeleteActionsModifiers(bool modifiers);
    void signalBeginUndoMacro(const QString &text);
    void signalEndUndoMacro();

public slots:
    // Follows a change of the skin (the subclasses recount their rows).
    virtual void slotUpdateEditTable();
    void showContextMenu(QPoint pos) override;

protected:
    // Stores the element (a new one clears the selection), then refreshes.
    void changeElement(const SkinElementSPtr &element);
    virtual void cellHovered(int row, int column);

    // Insert above is a create and a move in one undo step. The macro opens only when the
    // editor commits, so a cancelled editor leaves no empty step behind.
    void startInsertAbove(const QString &macroText);
    void openInsertAboveMacro();
    void finishInsertAbove();

    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QWeakPointer<SkinModel2> m_model;
    QWidget *m_window;
    SkinElementSPtr m_element;
    QString m_insertAboveMacro; // set while an insert above waits for its commit
    bool m_insertAboveMacroOpen = false;
};

#pragma once

#include "skineditor/controller/skinundolog.h"
#include "skineditor/model/skinmodel2.h"

#include <QUndoCommand>
#include <QWeakPointer>

// What every skin undo command shares. It holds the model weakly, so that no command
// keeps a closed skin alive, and its redo and undo do nothing once the model is gone.
// The constructor only records; the first change happens when the stack runs redo.
// After each change the model recomputes its bounding box and emits changed(), and a
// trace line with the command's fields is written (as is one by each constructor).
// The commands of an undo macro announce their changes together: the first and the last
// of them open and close one change batch of the model around the macro's redo and undo.
class SkinUndoCommand : public QUndoCommand
{
public:
    explicit SkinUndoCommand(const SkinModel2SPtr &model, QUndoCommand *parent = nullptr);

    void redo() final;
    void undo() final;

    // Marks the skin commands among the leaves of a finished macro, so that its redo and
    // undo emit one changed().
    static void batchMacro(const QUndoCommand &macro);

protected:
    // The change itself, and putting the state before it back; each command collects the
    // warnings that its change can alter.
    virtual void applyChange(const SkinModel2SPtr &model) = 0;
    virtual void revertChange(const SkinModel2SPtr &model) = 0;

    SkinModel2SPtr model() const { return m_model.toStrongRef(); }
    // The elements (with their subtrees) that only the command holds now, taken out of the tree
    // or kept as copies for undo, let go of their pictures' pixels: the history keeps their bytes
    // alone. Those put back into the tree have them decoded again through the skin's store.
    static void keepOutOfTree(SkinModel2 &model, const QList<SkinElementSPtr> &elements);
    static void putBackInTree(SkinModel2 &model, const QList<SkinElementSPtr> &elements);
    // Writes the trace line of the function (Q_FUNC_INFO) with logFields().
    void log(const char *function) const;
    virtual void logFields(SkinUndoLog &line) const;

private:
    // The trace line of redo or undo: "void Class::redo()" and the fields.
    void logStep(const char *step) const;

    QWeakPointer<SkinModel2> m_model;
    // Where the command stands in a macro whose changes it batches.
    bool m_firstInMacro = false;
    bool m_lastInMacro = false;
};

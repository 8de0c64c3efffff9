#pragma once

#include "skineditor/controller/skinundolog.h"
#include "skineditor/model/skinmodel2.h"

#include <QUndoCommand>
#include <QWeakPointer>

// What every skin undo command shares. It holds the model weakly, so that no command
// keeps a closed skin alive, and its redo and undo do nothing once the model is gone.
// The constructor only records; the first change happens when the stack runs redo.
// Constructor, redo and undo each write one trace line with the command's fields.
class SkinUndoCommand : public QUndoCommand
{
public:
    explicit SkinUndoCommand(const SkinModel2SPtr &model, QUndoCommand *parent = nullptr);

protected:
    SkinModel2SPtr model() const { return m_model.toStrongRef(); }
    // Writes the trace line of the function (Q_FUNC_INFO) with logFields().
    void log(const char *function) const;
    virtual void logFields(SkinUndoLog &line) const;

private:
    QWeakPointer<SkinModel2> m_model;
};

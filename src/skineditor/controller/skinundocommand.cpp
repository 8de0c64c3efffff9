#include "skineditor/controller/skinundocommand.h"

SkinUndoCommand::SkinUndoCommand(const SkinModel2SPtr &model, QUndoCommand *parent)
    : QUndoCommand(parent), m_model(model)
{
}

void SkinUndoCommand::log(const char *function) const
{
    SkinUndoLog line(function);
    logFields(line);
}

void SkinUndoCommand::logFields(SkinUndoLog &) const
{
}

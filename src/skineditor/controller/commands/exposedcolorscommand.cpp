/*
 * Replaces the skin's whole list of exposed colours and puts the earlier one back, copying at each
 * handover.
 */
#include "skineditor/controller/commands/exposedcolorscommand.h"

SetExposedColorsUndoCommand::SetExposedColorsUndoCommand(const SkinModel2SPtr &model,
                                                         const QList<QSharedPointer<SkinExternalizedColor>> &colors,
                                                         QUndoCommand *parent)
    : SkinUndoCommand(model, parent)
    , m_colors(copyOfExposedColors(colors))
{
    log(Q_FUNC_INFO);
}

void SetExposedColorsUndoCommand::applyChange(const SkinModel2SPtr &m)
{
    // Must come before the assignment, which drops the list that undo needs. Taken on each run, so
    // undo returns what stood just before the latest redo.
    m_previousColors = copyOfExposedColors(m->externalizedColors);
    m->externalizedColors = copyOfExposedColors(m_colors);
}

void SetExposedColorsUndoCommand::revertChange(const SkinModel2SPtr &m)
{
    m->externalizedColors = copyOfExposedColors(m_previousColors);
}

void SetExposedColorsUndoCommand::logFields(SkinUndoLog &line) const
{
    line.field("Exposed Colors", m_colors.size());
}

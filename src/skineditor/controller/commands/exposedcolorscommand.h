#pragma once

#include "skin/media/skinexternalizedcolor.h"
#include "skineditor/controller/skinundocommand.h"

// Gives the skin a new list of exposed colours; undo puts the list it had back. The
// command keeps deep copies, so that later edits of either list touch neither state.
class SetExposedColorsUndoCommand : public SkinUndoCommand
{
public:
    SetExposedColorsUndoCommand(const SkinModel2SPtr &model, const QList<QSharedPointer<SkinExternalizedColor>> &colors,
                                QUndoCommand *parent = nullptr);

protected:
    void applyChange(const SkinModel2SPtr &m) override;
    void revertChange(const SkinModel2SPtr &m) override;
    void logFields(SkinUndoLog &line) const override;

private:
    QList<QSharedPointer<SkinExternalizedColor>> m_colors;
    QList<QSharedPointer<SkinExternalizedColor>> m_previousColors;
};

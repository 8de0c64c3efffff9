#pragma once

#include "skin/skinpropertyids.h"
#include "skineditor/controller/skinundocommand.h"

// Changes one setting of the whole skin: a number (canvas size, grid, margins) or a text
// (embedded style sheet, notes, language). Consecutive changes of one number setting
// merge into one step; text settings never merge.
class ModifySkinSettingsCommand : public SkinUndoCommand
{
public:
    ModifySkinSettingsCommand(const SkinModel2SPtr &model, int value, SkinPropertyIds::CanvasProperties prop,
                              QUndoCommand *parent = nullptr);
    ModifySkinSettingsCommand(const SkinModel2SPtr &model, const QString &value, SkinPropertyIds::CanvasProperties prop,
                              QUndoCommand *parent = nullptr);

    int id() const override { return m_prop; }
    bool mergeWith(const QUndoCommand *other) override;

protected:
    void applyChange(const SkinModel2SPtr &m) override;
    void revertChange(const SkinModel2SPtr &m) override;
    void logFields(SkinUndoLog &line) const override;

private:
    bool isText() const;
    void apply(SkinModel2 &model, int value, const QString &text) const;

    SkinPropertyIds::CanvasProperties m_prop;
    int m_value = 0;
    int m_oldValue = 0;
    QString m_textValue;
    QString m_oldTextValue;
};

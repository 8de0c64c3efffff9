#pragma once

#include "skin/skinpropertyids.h"
#include "skineditor/controller/skinundocommand.h"

// Adds a sound made from a file's bytes at the end of the skin's sounds. The first redo
// makes the sound; later redos and undos move that same sound in and out of the list.
class CreateSoundUndoCommand : public SkinUndoCommand
{
public:
    CreateSoundUndoCommand(const SkinModel2SPtr &model, const QString &filename, QUndoCommand *parent = nullptr);

    void setData(const QByteArray &data) { m_data = data; }

protected:
    void applyChange(const SkinModel2SPtr &m) override;
    void revertChange(const SkinModel2SPtr &m) override;
    void logFields(SkinUndoLog &line) const override;

private:
    SkinSoundSPtr m_sound;
    QString m_filename;
    QByteArray m_data;
};

// Takes a sound out of the skin's sounds; undo puts it back at its place.
class DeleteSoundUndoCommand : public SkinUndoCommand
{
public:
    DeleteSoundUndoCommand(const SkinModel2SPtr &model, const SkinSoundSPtr &sound, QUndoCommand *parent = nullptr);

protected:
    void applyChange(const SkinModel2SPtr &m) override;
    void revertChange(const SkinModel2SPtr &m) override;
    void logFields(SkinUndoLog &line) const override;

private:
    SkinSoundSPtr m_sound;
    int m_index;
};

// Gives a sound the values of a changed copy. Consecutive changes of one sound's ID,
// level or loop count merge into one step.
class ModifySoundUndoCommand : public SkinUndoCommand
{
public:
    ModifySoundUndoCommand(const SkinModel2SPtr &model, const SkinSoundSPtr &sound, const SkinSoundSPtr &modifiedSound,
                           SkinPropertyIds::PropertiesElements property, QUndoCommand *parent = nullptr);

    int id() const override { return m_property; }
    bool mergeWith(const QUndoCommand *other) override;

protected:
    void applyChange(const SkinModel2SPtr &m) override;
    void revertChange(const SkinModel2SPtr &m) override;
    void logFields(SkinUndoLog &line) const override;

private:
    SkinSoundSPtr m_sound;
    SkinSoundSPtr m_modifiedSound;
    SkinSound m_backup;
    SkinPropertyIds::PropertiesElements m_property;
};

/*
 * Adds, removes and edits the sounds in the skin's list. Adding and removing move one shared sound
 * object in and out of the list, and both clear the editor's selection when the selected sound
 * leaves it. Editing overwrites the values inside the existing object instead of swapping it, so
 * the list, the selection and other commands go on pointing at the same sound.
 */
#include "skineditor/controller/commands/soundcommands.h"

namespace {

constexpr float FullLevel = 1.0f;
constexpr int FirstFrame = 0;
constexpr int NoAutomaticStart = -1;

} // namespace

CreateSoundUndoCommand::CreateSoundUndoCommand(const SkinModel2SPtr &model, const QString &filename,
                                               QUndoCommand *parent)
    : SkinUndoCommand(model, parent)
    , m_filename(filename)
{
    log(Q_FUNC_INFO);
}

void CreateSoundUndoCommand::applyChange(const SkinModel2SPtr &m)
{
    // The bytes are read only on the first redo, so setData must have been called before it. Later
    // redos append the same object, which keeps commands that refer to this sound valid.
    if (!m_sound) {
        m_sound = SkinSoundSPtr::create(m);
        m_sound->setId(m_filename);
        m_sound->data = m_data;
        m_sound->level = FullLevel;
        m_sound->frame = FirstFrame;
        m_sound->loop = NoAutomaticStart;
    }
    m->sounds.append(m_sound);
}

void CreateSoundUndoCommand::revertChange(const SkinModel2SPtr &m)
{
    m->sounds.removeOne(m_sound);
    if (m->selectedSound() == m_sound)
        m->setSelectedSound({});
}

void CreateSoundUndoCommand::logFields(SkinUndoLog &line) const
{
    line.field("Filename", m_filename);
}

DeleteSoundUndoCommand::DeleteSoundUndoCommand(const SkinModel2SPtr &model, const SkinSoundSPtr &sound,
                                               QUndoCommand *parent)
    : SkinUndoCommand(model, parent)
    , m_sound(sound)
    , m_index(int(model->sounds.indexOf(sound)))
{
    log(Q_FUNC_INFO);
}

// The index dates from construction. If the sound was not in the list then, or another one stands
// at that index now, nothing is removed.
void DeleteSoundUndoCommand::applyChange(const SkinModel2SPtr &m)
{
    if (m_index >= 0 && m_index < m->sounds.size() && m->sounds.at(m_index) == m_sound) {
        m->sounds.removeAt(m_index);
        // The editor must not go on showing a sound that is gone.
        if (m->selectedSound() == m_sound)
            m->setSelectedSound({});
    }
}

void DeleteSoundUndoCommand::revertChange(const SkinModel2SPtr &m)
{
    // The contains check prevents a second entry when redo removed nothing. The index is limited
    // to the list's size: index 3 with two sounds left inserts at 2, the end.
    if (m_index >= 0 && !m->sounds.contains(m_sound))
        m->sounds.insert(std::min<qsizetype>(m_index, m->sounds.size()), m_sound);
}

void DeleteSoundUndoCommand::logFields(SkinUndoLog &line) const
{
    line.field("Id", m_sound->id());
}

ModifySoundUndoCommand::ModifySoundUndoCommand(const SkinModel2SPtr &model, const SkinSoundSPtr &sound,
                                               const SkinSoundSPtr &modifiedSound,
                                               SkinPropertyIds::PropertiesElements property, QUndoCommand *parent)
    : SkinUndoCommand(model, parent)
    , m_sound(sound)
    , m_modifiedSound(modifiedSound)
    , m_backup(model)
    , m_property(property)
{
    log(Q_FUNC_INFO);
}

void ModifySoundUndoCommand::applyChange(const SkinModel2SPtr &)
{
    // The backup is taken at redo, just before the overwrite, so undo restores the values the
    // sound had at that point.
    m_backup = *m_sound;
    *m_sound = *m_modifiedSound;
}

void ModifySoundUndoCommand::revertChange(const SkinModel2SPtr &)
{
    *m_sound = m_backup;
}

// Only the edited value is taken over, and the backup stays that of the first edit: levels going
// 1.0, 0.8, 0.5 undo to 1.0 and redo to 0.5. Properties outside the switch stay separate steps.
bool ModifySoundUndoCommand::mergeWith(const QUndoCommand *other)
{
    const auto *newer = dynamic_cast<const ModifySoundUndoCommand *>(other);
    if (!newer || newer->m_sound != m_sound || newer->m_property != m_property)
        return false;
    switch (m_property) {
    case SkinPropertyIds::PropSoundId:
        m_modifiedSound->setId(newer->m_modifiedSound->id());
        return true;
    case SkinPropertyIds::PropSoundLevel:
        m_modifiedSound->level = newer->m_modifiedSound->level;
        return true;
    case SkinPropertyIds::PropSoundLoop:
        m_modifiedSound->loop = newer->m_modifiedSound->loop;
        return true;
    default:
        return false;
    }
}

void ModifySoundUndoCommand::logFields(SkinUndoLog &line) const
{
    line.field("Id", m_sound->id());
    line.field("Modified Property", m_property);
}

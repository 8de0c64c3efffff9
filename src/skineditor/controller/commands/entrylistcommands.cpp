/*
 * Applies and takes back edits of entry lists: an element's actions and modifiers, and lists of
 * external and local files. The constructors record and log the edit but leave the list alone;
 * applyChange makes it and revertChange reverses it. Some commands find their entry again by
 * pointer, others work by index, so edits of one list have to be undone in the reverse of the
 * order they were made. Commands that work through entries() end by calling the place's changed,
 * which collects warnings again for actions and does nothing for files.
 */
#include "skineditor/controller/commands/entrylistcommands.h"

#include <algorithm>

namespace {

// Refuses the -1 that indexOf gives for a missing entry as well as an index past the end; QList's
// at, removeAt and move need one in range.
template <typename List>
bool validIndex(const List &list, int index)
{
    return index >= 0 && index < list.size();
}

} // namespace

template <typename Entry, typename Place>
AddEntryUndoCommand<Entry, Place>::AddEntryUndoCommand(const SkinModel2SPtr &model, const Place &place,
                                                       const EntrySPtr &entry, QUndoCommand *parent)
    : EntryListCommand<Entry, Place>(model, place, parent)
    , m_entry(entry)
{
    this->log(Q_FUNC_INFO);
}

template <typename Entry, typename Place>
void AddEntryUndoCommand<Entry, Place>::applyChange(const SkinModel2SPtr &m)
{
    this->entries().append(m_entry);
    this->m_place.changed(*m);
}

template <typename Entry, typename Place>
void AddEntryUndoCommand<Entry, Place>::revertChange(const SkinModel2SPtr &m)
{
    this->entries().removeOne(m_entry);
    this->m_place.changed(*m);
}

template <typename Entry, typename Place>
void AddEntryUndoCommand<Entry, Place>::logFields(SkinUndoLog &line) const
{
    this->m_place.logPlace(line);
    // Dereferences the entry, so the command must not be made with a null one.
    EntryTraits<Entry>::logEntry(line, *m_entry);
}

template <typename Entry, typename Place>
RemoveEntryUndoCommand<Entry, Place>::RemoveEntryUndoCommand(const SkinModel2SPtr &model, const Place &place,
                                                             const EntrySPtr &entry, QUndoCommand *parent)
    : EntryListCommand<Entry, Place>(model, place, parent)
    , m_entry(entry)
{
    this->log(Q_FUNC_INFO);
}

template <typename Entry, typename Place>
void RemoveEntryUndoCommand<Entry, Place>::applyChange(const SkinModel2SPtr &m)
{
    // Looked up on each run and kept for undo. An entry that is not in the list leaves -1, and
    // then neither direction touches the list.
    m_removedIndex = int(this->entries().indexOf(m_entry));
    if (m_removedIndex >= 0)
        this->entries().removeAt(m_removedIndex);
    this->m_place.changed(*m);
}

template <typename Entry, typename Place>
void RemoveEntryUndoCommand<Entry, Place>::revertChange(const SkinModel2SPtr &m)
{
    // An index beyond a list that has become shorter is cut to its size, which puts the entry
    // last.
    if (m_removedIndex >= 0)
        this->entries().insert(std::min<qsizetype>(m_removedIndex, this->entries().size()), m_entry);
    this->m_place.changed(*m);
}

template <typename Entry, typename Place>
void RemoveEntryUndoCommand<Entry, Place>::logFields(SkinUndoLog &line) const
{
    this->m_place.logPlace(line);
    EntryTraits<Entry>::logEntry(line, *m_entry);
}

template <typename Entry>
ModifyEntryUndoCommand<Entry>::ModifyEntryUndoCommand(const SkinModel2SPtr &model, const SkinElementSPtr &element,
                                                      const EntrySPtr &modified, const EntrySPtr &original,
                                                      QUndoCommand *parent)
    : ElementEntryCommand<Entry>(model, element, parent)
    , m_modified(modified)
    , m_original(original)
{
    this->log(Q_FUNC_INFO);
}

// Finds the original by pointer, so no index has to be stored. If it is not there the list stays
// as it is, but changed still runs.
template <typename Entry>
void ModifyEntryUndoCommand<Entry>::applyChange(const SkinModel2SPtr &m)
{
    const qsizetype index = this->entries().indexOf(m_original);
    if (index >= 0)
        this->entries()[index] = m_modified;
    this->m_place.changed(*m);
}

template <typename Entry>
void ModifyEntryUndoCommand<Entry>::revertChange(const SkinModel2SPtr &m)
{
    const qsizetype index = this->entries().indexOf(m_modified);
    if (index >= 0)
        this->entries()[index] = m_original;
    this->m_place.changed(*m);
}

template <typename Entry>
void ModifyEntryUndoCommand<Entry>::logFields(SkinUndoLog &line) const
{
    this->m_place.logPlace(line);
}

// The old index is read here, not in applyChange, so the list must still have this order when the
// command first runs.
template <typename Entry>
RearrangeEntryUndoCommand<Entry>::RearrangeEntryUndoCommand(const SkinModel2SPtr &model, const SkinElementSPtr &element,
                                                            const EntrySPtr &entry, int newIndex, QUndoCommand *parent)
    : ElementEntryCommand<Entry>(model, element, parent)
    , m_entry(entry)
    , m_oldIndex(int(this->entries().indexOf(entry)))
    , m_newIndex(newIndex)
{
    this->log(Q_FUNC_INFO);
}

// Taking the entry out shifts those behind it down by one, so a move towards the end aims one
// lower. In A B C D, moving A (0) to 2 gives wanted 1 and B A C D: A stands in front of C, which
// was at 2. Moving D (3) to 1 needs no correction and gives A D B C. The clamp turns a negative
// index into the front and one too large into the end.
template <typename Entry>
void RearrangeEntryUndoCommand<Entry>::applyChange(const SkinModel2SPtr &m)
{
    QList<EntrySPtr> &list = this->entries();
    if (validIndex(list, m_oldIndex) && list.at(m_oldIndex) == m_entry) {
        // The index counts in the list before the move.
        const int wanted = m_oldIndex < m_newIndex ? m_newIndex - 1 : m_newIndex;
        list.removeAt(m_oldIndex);
        m_insertedAt = int(std::clamp<qsizetype>(wanted, 0, list.size()));
        list.insert(m_insertedAt, m_entry);
    }
    this->m_place.changed(*m);
}

template <typename Entry>
void RearrangeEntryUndoCommand<Entry>::revertChange(const SkinModel2SPtr &m)
{
    QList<EntrySPtr> &list = this->entries();
    // Uses the place the entry really got, which can differ from m_newIndex: in the first example
    // above that is 1, not 2.
    if (validIndex(list, m_insertedAt) && list.at(m_insertedAt) == m_entry) {
        list.removeAt(m_insertedAt);
        list.insert(std::min<qsizetype>(m_oldIndex, list.size()), m_entry);
    }
    this->m_place.changed(*m);
}

template <typename Entry>
void RearrangeEntryUndoCommand<Entry>::logFields(SkinUndoLog &line) const
{
    this->m_place.logPlace(line);
    line.field("Old Index", m_oldIndex);
    line.field("New Index", m_newIndex);
}

// The template members are defined in this file, so other files can link only the combinations
// listed here; a new kind of entry needs its own lines.
template class AddEntryUndoCommand<SkinElementAction, ElementEntries<SkinElementAction>>;
template class RemoveEntryUndoCommand<SkinElementAction, ElementEntries<SkinElementAction>>;
template class ModifyEntryUndoCommand<SkinElementAction>;
template class RearrangeEntryUndoCommand<SkinElementAction>;
template class AddEntryUndoCommand<SkinElementModifier, ElementEntries<SkinElementModifier>>;
template class RemoveEntryUndoCommand<SkinElementModifier, ElementEntries<SkinElementModifier>>;
template class ModifyEntryUndoCommand<SkinElementModifier>;
template class RearrangeEntryUndoCommand<SkinElementModifier>;
template class AddEntryUndoCommand<SkinExternalFile, FileEntries<SkinExternalFile>>;
template class RemoveEntryUndoCommand<SkinExternalFile, FileEntries<SkinExternalFile>>;
template class AddEntryUndoCommand<SkinLocalFile, FileEntries<SkinLocalFile>>;
template class RemoveEntryUndoCommand<SkinLocalFile, FileEntries<SkinLocalFile>>;

template <typename Entry>
ModifyFileUndoCommand<Entry>::ModifyFileUndoCommand(const SkinModel2SPtr &model, List *list, int index,
                                                    const EntrySPtr &modifiedEntry, QUndoCommand *parent)
    : FileListCommand<Entry>(model, list, parent)
    , m_index(index)
    , m_modifiedEntry(modifiedEntry)
{
    // Saves the values as they are at construction, not at each redo. With an index out of range
    // nothing is saved, and applyChange and revertChange check the index again themselves.
    if (validIndex(*list, index))
        m_savedEntry = *list->at(index);
    this->log(Q_FUNC_INFO);
}

template <typename Entry>
void ModifyFileUndoCommand<Entry>::applyChange(const SkinModel2SPtr &)
{
    // Writes into the existing object, so whoever shares it sees the new values. The modified
    // entry is shared too, not copied: a later change to it would show up in a redo.
    if (validIndex(*this->m_place.files, m_index))
        EntryTraits<Entry>::copyValues(*this->m_place.files->at(m_index), *m_modifiedEntry);
}

template <typename Entry>
void ModifyFileUndoCommand<Entry>::revertChange(const SkinModel2SPtr &)
{
    if (validIndex(*this->m_place.files, m_index))
        EntryTraits<Entry>::copyValues(*this->m_place.files->at(m_index), m_savedEntry);
}

template <typename Entry>
void ModifyFileUndoCommand<Entry>::logFields(SkinUndoLog &line) const
{
    EntryTraits<Entry>::logEntry(line, *m_modifiedEntry);
}

template class ModifyFileUndoCommand<SkinExternalFile>;
template class ModifyFileUndoCommand<SkinLocalFile>;

RearrangeExternalFileUndoCommand::RearrangeExternalFileUndoCommand(const SkinModel2SPtr &model, List *list,
                                                                   int oldIndex, int newIndex, QUndoCommand *parent)
    : FileListCommand<SkinExternalFile>(model, list, parent)
    , m_oldIndex(oldIndex)
    , m_newIndex(newIndex)
{
    log(Q_FUNC_INFO);
}

// Here the new index is the final one, unlike in RearrangeEntryUndoCommand: in A B C D, moving 0
// to 2 gives B C A D, and undo moves 2 back to 0. Both indexes must exist, so the size itself does
// not mean last.
void RearrangeExternalFileUndoCommand::applyChange(const SkinModel2SPtr &)
{
    if (validIndex(*m_place.files, m_oldIndex) && validIndex(*m_place.files, m_newIndex))
        m_place.files->move(m_oldIndex, m_newIndex);
}

void RearrangeExternalFileUndoCommand::revertChange(const SkinModel2SPtr &)
{
    if (validIndex(*m_place.files, m_oldIndex) && validIndex(*m_place.files, m_newIndex))
        m_place.files->move(m_newIndex, m_oldIndex);
}

void RearrangeExternalFileUndoCommand::logFields(SkinUndoLog &line) const
{
    line.field("Old Index", m_oldIndex);
    line.field("New Index", m_newIndex);
}

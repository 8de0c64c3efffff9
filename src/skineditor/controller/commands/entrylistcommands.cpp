#include "skineditor/controller/commands/entrylistcommands.h"

#include <algorithm>

namespace {

template <typename List>
bool validIndex(const List &list, int index)
{
    return index >= 0 && index < list.size();
}

} // namespace

template <typename Entry>
void ElementEntryCommand<Entry>::collectWarnings(SkinModel2 &model) const
{
    if (EntryTraits<Entry>::collectsWarnings)
        model.collectElementWarnings();
}

template <typename Entry>
CreateEntryUndoCommand<Entry>::CreateEntryUndoCommand(const SkinModel2SPtr &model, const SkinElementSPtr &element,
                                                      const EntrySPtr &entry, QUndoCommand *parent)
    : ElementEntryCommand<Entry>(model, element, parent)
    , m_entry(entry)
{
    this->log(Q_FUNC_INFO);
}

template <typename Entry>
void CreateEntryUndoCommand<Entry>::applyChange(const SkinModel2SPtr &m)
{
    this->entries().append(m_entry);
    this->collectWarnings(*m);
}

template <typename Entry>
void CreateEntryUndoCommand<Entry>::revertChange(const SkinModel2SPtr &m)
{
    this->entries().removeOne(m_entry);
    this->collectWarnings(*m);
}

template <typename Entry>
void CreateEntryUndoCommand<Entry>::logFields(SkinUndoLog &line) const
{
    line.field("Element Id", this->m_element->id());
    EntryTraits<Entry>::logEntry(line, *m_entry);
}

template <typename Entry>
DeleteEntryUndoCommand<Entry>::DeleteEntryUndoCommand(const SkinModel2SPtr &model, const SkinElementSPtr &element,
                                                      const EntrySPtr &entry, QUndoCommand *parent)
    : ElementEntryCommand<Entry>(model, element, parent)
    , m_entry(entry)
{
    this->log(Q_FUNC_INFO);
}

template <typename Entry>
void DeleteEntryUndoCommand<Entry>::applyChange(const SkinModel2SPtr &m)
{
    m_removedIndex = int(this->entries().indexOf(m_entry));
    if (m_removedIndex >= 0)
        this->entries().removeAt(m_removedIndex);
    this->collectWarnings(*m);
}

template <typename Entry>
void DeleteEntryUndoCommand<Entry>::revertChange(const SkinModel2SPtr &m)
{
    if (m_removedIndex >= 0)
        this->entries().insert(std::min<qsizetype>(m_removedIndex, this->entries().size()), m_entry);
    this->collectWarnings(*m);
}

template <typename Entry>
void DeleteEntryUndoCommand<Entry>::logFields(SkinUndoLog &line) const
{
    line.field("Element Id", this->m_element->id());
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

template <typename Entry>
void ModifyEntryUndoCommand<Entry>::applyChange(const SkinModel2SPtr &m)
{
    const qsizetype index = this->entries().indexOf(m_original);
    if (index >= 0)
        this->entries()[index] = m_modified;
    this->collectWarnings(*m);
}

template <typename Entry>
void ModifyEntryUndoCommand<Entry>::revertChange(const SkinModel2SPtr &m)
{
    const qsizetype index = this->entries().indexOf(m_modified);
    if (index >= 0)
        this->entries()[index] = m_original;
    this->collectWarnings(*m);
}

template <typename Entry>
void ModifyEntryUndoCommand<Entry>::logFields(SkinUndoLog &line) const
{
    line.field("Element Id", this->m_element->id());
}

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
    this->collectWarnings(*m);
}

template <typename Entry>
void RearrangeEntryUndoCommand<Entry>::revertChange(const SkinModel2SPtr &m)
{
    QList<EntrySPtr> &list = this->entries();
    if (validIndex(list, m_insertedAt) && list.at(m_insertedAt) == m_entry) {
        list.removeAt(m_insertedAt);
        list.insert(std::min<qsizetype>(m_oldIndex, list.size()), m_entry);
    }
    this->collectWarnings(*m);
}

template <typename Entry>
void RearrangeEntryUndoCommand<Entry>::logFields(SkinUndoLog &line) const
{
    line.field("Element Id", this->m_element->id());
    line.field("Old Index", m_oldIndex);
    line.field("New Index", m_newIndex);
}

template class CreateEntryUndoCommand<SkinElementAction>;
template class DeleteEntryUndoCommand<SkinElementAction>;
template class ModifyEntryUndoCommand<SkinElementAction>;
template class RearrangeEntryUndoCommand<SkinElementAction>;
template class CreateEntryUndoCommand<SkinElementModifier>;
template class DeleteEntryUndoCommand<SkinElementModifier>;
template class ModifyEntryUndoCommand<SkinElementModifier>;
template class RearrangeEntryUndoCommand<SkinElementModifier>;

template <typename Entry>
AddFileUndoCommand<Entry>::AddFileUndoCommand(const SkinModel2SPtr &model, List *list, const EntrySPtr &entry,
                                              QUndoCommand *parent)
    : FileListCommand<Entry>(model, list, parent)
    , m_entry(entry)
{
    this->log(Q_FUNC_INFO);
}

template <typename Entry>
void AddFileUndoCommand<Entry>::applyChange(const SkinModel2SPtr &)
{
    this->m_list->append(m_entry);
}

template <typename Entry>
void AddFileUndoCommand<Entry>::revertChange(const SkinModel2SPtr &)
{
    this->m_list->removeOne(m_entry);
}

template <typename Entry>
void AddFileUndoCommand<Entry>::logFields(SkinUndoLog &line) const
{
    EntryTraits<Entry>::logEntry(line, *m_entry);
}

template <typename Entry>
RemoveFileUndoCommand<Entry>::RemoveFileUndoCommand(const SkinModel2SPtr &model, List *list, const EntrySPtr &entry,
                                                    QUndoCommand *parent)
    : FileListCommand<Entry>(model, list, parent)
    , m_entry(entry)
{
    this->log(Q_FUNC_INFO);
}

template <typename Entry>
void RemoveFileUndoCommand<Entry>::applyChange(const SkinModel2SPtr &)
{
    m_removedIndex = int(this->m_list->indexOf(m_entry));
    if (m_removedIndex >= 0)
        this->m_list->removeAt(m_removedIndex);
}

template <typename Entry>
void RemoveFileUndoCommand<Entry>::revertChange(const SkinModel2SPtr &)
{
    // Back in its place: the files load in list order.
    if (m_removedIndex >= 0)
        this->m_list->insert(std::min<qsizetype>(m_removedIndex, this->m_list->size()), m_entry);
}

template <typename Entry>
void RemoveFileUndoCommand<Entry>::logFields(SkinUndoLog &line) const
{
    EntryTraits<Entry>::logEntry(line, *m_entry);
}

template <typename Entry>
ModifyFileUndoCommand<Entry>::ModifyFileUndoCommand(const SkinModel2SPtr &model, List *list, int index,
                                                    const EntrySPtr &modifiedEntry, QUndoCommand *parent)
    : FileListCommand<Entry>(model, list, parent)
    , m_index(index)
    , m_modifiedEntry(modifiedEntry)
{
    if (validIndex(*list, index))
        m_savedEntry = *list->at(index);
    this->log(Q_FUNC_INFO);
}

template <typename Entry>
void ModifyFileUndoCommand<Entry>::applyChange(const SkinModel2SPtr &)
{
    if (validIndex(*this->m_list, m_index))
        EntryTraits<Entry>::copyValues(*this->m_list->at(m_index), *m_modifiedEntry);
}

template <typename Entry>
void ModifyFileUndoCommand<Entry>::revertChange(const SkinModel2SPtr &)
{
    if (validIndex(*this->m_list, m_index))
        EntryTraits<Entry>::copyValues(*this->m_list->at(m_index), m_savedEntry);
}

template <typename Entry>
void ModifyFileUndoCommand<Entry>::logFields(SkinUndoLog &line) const
{
    EntryTraits<Entry>::logEntry(line, *m_modifiedEntry);
}

template class AddFileUndoCommand<SkinExternalFile>;
template class RemoveFileUndoCommand<SkinExternalFile>;
template class ModifyFileUndoCommand<SkinExternalFile>;
template class AddFileUndoCommand<SkinLocalFile>;
template class RemoveFileUndoCommand<SkinLocalFile>;
template class ModifyFileUndoCommand<SkinLocalFile>;

RearrangeExternalFileUndoCommand::RearrangeExternalFileUndoCommand(const SkinModel2SPtr &model, List *list,
                                                                   int oldIndex, int newIndex, QUndoCommand *parent)
    : FileListCommand<SkinExternalFile>(model, list, parent)
    , m_oldIndex(oldIndex)
    , m_newIndex(newIndex)
{
    log(Q_FUNC_INFO);
}

void RearrangeExternalFileUndoCommand::applyChange(const SkinModel2SPtr &)
{
    if (validIndex(*m_list, m_oldIndex) && validIndex(*m_list, m_newIndex))
        m_list->move(m_oldIndex, m_newIndex);
}

void RearrangeExternalFileUndoCommand::revertChange(const SkinModel2SPtr &)
{
    if (validIndex(*m_list, m_oldIndex) && validIndex(*m_list, m_newIndex))
        m_list->move(m_newIndex, m_oldIndex);
}

void RearrangeExternalFileUndoCommand::logFields(SkinUndoLog &line) const
{
    line.field("Old Index", m_oldIndex);
    line.field("New Index", m_newIndex);
}

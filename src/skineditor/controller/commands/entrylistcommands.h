#pragma once

#include "skin/media/skinexternalfile.h"
#include "skin/media/skinlocalfile.h"
#include "skin/skinelementaction.h"
#include "skin/skinelementmodifier.h"
#include "skineditor/controller/skinundocommand.h"

// The edits of an element's actions or modifiers and of the skin's or a code element's
// file lists. An entry is found by identity, never by equal content, and never copied:
// the caller hands over the new or changed entry, and a removed entry lives on in its
// command to come back as the very same object.

// What differs between the kinds of entries.
template <typename Entry>
struct EntryTraits;

template <>
struct EntryTraits<SkinElementAction>
{
    static QList<QSharedPointer<SkinElementAction>> &list(SkinElement &element) { return element.actions; }
    // Actions name elements and variables, which the warnings check.
    static constexpr bool collectsWarnings = true;
    static void logEntry(SkinUndoLog &line, const SkinElementAction &action) { line.field("Action Type", action.type); }
};

template <>
struct EntryTraits<SkinElementModifier>
{
    static QList<QSharedPointer<SkinElementModifier>> &list(SkinElement &element) { return element.modifiers; }
    static constexpr bool collectsWarnings = false;
    static void logEntry(SkinUndoLog &line, const SkinElementModifier &modifier) { line.field("Type", modifier.type); }
};

template <>
struct EntryTraits<SkinExternalFile>
{
    static void copyValues(SkinExternalFile &to, const SkinExternalFile &from)
    {
        to.fileType = from.fileType;
        to.url = from.url;
    }
    static void logEntry(SkinUndoLog &line, const SkinExternalFile &file) { line.field("External File", file.url); }
};

template <>
struct EntryTraits<SkinLocalFile>
{
    // The local-file table renames files; their bytes stay.
    static void copyValues(SkinLocalFile &to, const SkinLocalFile &from) { to.fileName = from.fileName; }
    static void logEntry(SkinUndoLog &line, const SkinLocalFile &file) { line.field("Local File", file.fileName); }
};

// An action or modifier of an element.
template <typename Entry>
class ElementEntryCommand : public SkinUndoCommand
{
public:
    using EntrySPtr = QSharedPointer<Entry>;

protected:
    ElementEntryCommand(const SkinModel2SPtr &model, const SkinElementSPtr &element, QUndoCommand *parent)
        : SkinUndoCommand(model, parent)
        , m_element(element)
    {
    }
    QList<EntrySPtr> &entries() const { return EntryTraits<Entry>::list(*m_element); }
    // Actions name elements and variables, which the warnings check.
    void collectWarnings(SkinModel2 &model) const;

    SkinElementSPtr m_element;
};

template <typename Entry>
class CreateEntryUndoCommand : public ElementEntryCommand<Entry>
{
public:
    using EntrySPtr = QSharedPointer<Entry>;
    CreateEntryUndoCommand(const SkinModel2SPtr &model, const SkinElementSPtr &element, const EntrySPtr &entry,
                           QUndoCommand *parent = nullptr);

protected:
    void applyChange(const SkinModel2SPtr &m) override;
    void revertChange(const SkinModel2SPtr &m) override;
    void logFields(SkinUndoLog &line) const override;

private:
    EntrySPtr m_entry;
};

// Takes an entry out of the list; undo puts it back at its place.
template <typename Entry>
class DeleteEntryUndoCommand : public ElementEntryCommand<Entry>
{
public:
    using EntrySPtr = QSharedPointer<Entry>;
    DeleteEntryUndoCommand(const SkinModel2SPtr &model, const SkinElementSPtr &element, const EntrySPtr &entry,
                           QUndoCommand *parent = nullptr);

protected:
    void applyChange(const SkinModel2SPtr &m) override;
    void revertChange(const SkinModel2SPtr &m) override;
    void logFields(SkinUndoLog &line) const override;

private:
    EntrySPtr m_entry;
    int m_removedIndex = -1;
};

// Puts the changed entry in the place of the original; the list keeps its order.
template <typename Entry>
class ModifyEntryUndoCommand : public ElementEntryCommand<Entry>
{
public:
    using EntrySPtr = QSharedPointer<Entry>;
    ModifyEntryUndoCommand(const SkinModel2SPtr &model, const SkinElementSPtr &element, const EntrySPtr &modified,
                           const EntrySPtr &original, QUndoCommand *parent = nullptr);

protected:
    void applyChange(const SkinModel2SPtr &m) override;
    void revertChange(const SkinModel2SPtr &m) override;
    void logFields(SkinUndoLog &line) const override;

private:
    EntrySPtr m_modified;
    EntrySPtr m_original;
};

// Moves an entry in front of the one that stood at newIndex before the move, or last.
template <typename Entry>
class RearrangeEntryUndoCommand : public ElementEntryCommand<Entry>
{
public:
    using EntrySPtr = QSharedPointer<Entry>;
    RearrangeEntryUndoCommand(const SkinModel2SPtr &model, const SkinElementSPtr &element, const EntrySPtr &entry,
                              int newIndex, QUndoCommand *parent = nullptr);

protected:
    void applyChange(const SkinModel2SPtr &m) override;
    void revertChange(const SkinModel2SPtr &m) override;
    void logFields(SkinUndoLog &line) const override;

private:
    EntrySPtr m_entry;
    int m_oldIndex;
    int m_newIndex;
    int m_insertedAt = -1;
};

using CreateActionUndoCommand = CreateEntryUndoCommand<SkinElementAction>;
using DeleteActionUndoCommand = DeleteEntryUndoCommand<SkinElementAction>;
using ModifyActionUndoCommand = ModifyEntryUndoCommand<SkinElementAction>;
using RearrangeActionUndoCommand = RearrangeEntryUndoCommand<SkinElementAction>;
using CreateModifierUndoCommand = CreateEntryUndoCommand<SkinElementModifier>;
using DeleteModifierUndoCommand = DeleteEntryUndoCommand<SkinElementModifier>;
using ModifyModifierUndoCommand = ModifyEntryUndoCommand<SkinElementModifier>;
using RearrangeModifierUndoCommand = RearrangeEntryUndoCommand<SkinElementModifier>;

// A file list of the skin or of a code element; the caller keeps the list alive as long
// as commands that point to it can run.
template <typename Entry>
class FileListCommand : public SkinUndoCommand
{
public:
    using EntrySPtr = QSharedPointer<Entry>;
    using List = QList<EntrySPtr>;

protected:
    FileListCommand(const SkinModel2SPtr &model, List *list, QUndoCommand *parent)
        : SkinUndoCommand(model, parent)
        , m_list(list)
    {
    }

    List *m_list;
};

template <typename Entry>
class AddFileUndoCommand : public FileListCommand<Entry>
{
public:
    using typename FileListCommand<Entry>::EntrySPtr;
    using typename FileListCommand<Entry>::List;
    AddFileUndoCommand(const SkinModel2SPtr &model, List *list, const EntrySPtr &entry, QUndoCommand *parent = nullptr);

protected:
    void applyChange(const SkinModel2SPtr &m) override;
    void revertChange(const SkinModel2SPtr &m) override;
    void logFields(SkinUndoLog &line) const override;

private:
    EntrySPtr m_entry;
};

// Takes an entry out of its list; undo puts it back at its place.
template <typename Entry>
class RemoveFileUndoCommand : public FileListCommand<Entry>
{
public:
    using typename FileListCommand<Entry>::EntrySPtr;
    using typename FileListCommand<Entry>::List;
    RemoveFileUndoCommand(const SkinModel2SPtr &model, List *list, const EntrySPtr &entry,
                          QUndoCommand *parent = nullptr);

protected:
    void applyChange(const SkinModel2SPtr &m) override;
    void revertChange(const SkinModel2SPtr &m) override;
    void logFields(SkinUndoLog &line) const override;

private:
    EntrySPtr m_entry;
    int m_removedIndex = -1;
};

// Changes the values of the entry at an index in place: the entry object stays.
template <typename Entry>
class ModifyFileUndoCommand : public FileListCommand<Entry>
{
public:
    using typename FileListCommand<Entry>::EntrySPtr;
    using typename FileListCommand<Entry>::List;
    ModifyFileUndoCommand(const SkinModel2SPtr &model, List *list, int index, const EntrySPtr &modifiedEntry,
                          QUndoCommand *parent = nullptr);

protected:
    void applyChange(const SkinModel2SPtr &m) override;
    void revertChange(const SkinModel2SPtr &m) override;
    void logFields(SkinUndoLog &line) const override;

private:
    int m_index;
    EntrySPtr m_modifiedEntry;
    Entry m_savedEntry;
};

class RearrangeExternalFileUndoCommand : public FileListCommand<SkinExternalFile>
{
public:
    RearrangeExternalFileUndoCommand(const SkinModel2SPtr &model, List *list, int oldIndex, int newIndex,
                                     QUndoCommand *parent = nullptr);

protected:
    void applyChange(const SkinModel2SPtr &m) override;
    void revertChange(const SkinModel2SPtr &m) override;
    void logFields(SkinUndoLog &line) const override;

private:
    int m_oldIndex;
    int m_newIndex;
};

using AddExternalFileUndoCommand = AddFileUndoCommand<SkinExternalFile>;
using RemoveExternalFileUndoCommand = RemoveFileUndoCommand<SkinExternalFile>;
using ModifyExternalFileUndoCommand = ModifyFileUndoCommand<SkinExternalFile>;
using AddLocalFileUndoCommand = AddFileUndoCommand<SkinLocalFile>;
using RemoveLocalFileUndoCommand = RemoveFileUndoCommand<SkinLocalFile>;
using ModifyLocalFileUndoCommand = ModifyFileUndoCommand<SkinLocalFile>;

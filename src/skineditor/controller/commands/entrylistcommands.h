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

// Where a list of entries stands, and what a change of it tells: an element's actions or
// modifiers, which the trace names. Not explicit: a command is made from the element itself.
template <typename Entry>
struct ElementEntries
{
    ElementEntries(const SkinElementSPtr &element)
        : element(element)
    {
    }
    QList<QSharedPointer<Entry>> &list() const { return EntryTraits<Entry>::list(*element); }
    // Actions name elements and variables, which the warnings check.
    void changed(SkinModel2 &model) const
    {
        if (EntryTraits<Entry>::collectsWarnings)
            model.collectElementWarnings();
    }
    void logPlace(SkinUndoLog &line) const { line.field("Element Id", element->id()); }

    SkinElementSPtr element;
};

// A file list of the skin or of a code element; the caller keeps the list alive as long as
// commands that point to it can run. Not explicit: a command is made from the list itself.
template <typename Entry>
struct FileEntries
{
    FileEntries(QList<QSharedPointer<Entry>> *files)
        : files(files)
    {
    }
    QList<QSharedPointer<Entry>> &list() const { return *files; }
    void changed(SkinModel2 &) const {}
    void logPlace(SkinUndoLog &) const {}

    QList<QSharedPointer<Entry>> *files;
};

template <typename Entry, typename Place>
class EntryListCommand : public SkinUndoCommand
{
public:
    using EntrySPtr = QSharedPointer<Entry>;

protected:
    EntryListCommand(const SkinModel2SPtr &model, const Place &place, QUndoCommand *parent)
        : SkinUndoCommand(model, parent)
        , m_place(place)
    {
    }
    QList<EntrySPtr> &entries() const { return m_place.list(); }

    Place m_place;
};

// Adds an entry at the end of the list.
template <typename Entry, typename Place>
class AddEntryUndoCommand : public EntryListCommand<Entry, Place>
{
public:
    using EntrySPtr = QSharedPointer<Entry>;
    AddEntryUndoCommand(const SkinModel2SPtr &model, const Place &place, const EntrySPtr &entry,
                        QUndoCommand *parent = nullptr);

protected:
    void applyChange(const SkinModel2SPtr &m) override;
    void revertChange(const SkinModel2SPtr &m) override;
    void logFields(SkinUndoLog &line) const override;

private:
    EntrySPtr m_entry;
};

// Takes an entry out of the list; undo puts it back at its place (files load in list order).
template <typename Entry, typename Place>
class RemoveEntryUndoCommand : public EntryListCommand<Entry, Place>
{
public:
    using EntrySPtr = QSharedPointer<Entry>;
    RemoveEntryUndoCommand(const SkinModel2SPtr &model, const Place &place, const EntrySPtr &entry,
                           QUndoCommand *parent = nullptr);

protected:
    void applyChange(const SkinModel2SPtr &m) override;
    void revertChange(const SkinModel2SPtr &m) override;
    void logFields(SkinUndoLog &line) const override;

private:
    EntrySPtr m_entry;
    int m_removedIndex = -1;
};

template <typename Entry>
using ElementEntryCommand = EntryListCommand<Entry, ElementEntries<Entry>>;
template <typename Entry>
using CreateEntryUndoCommand = AddEntryUndoCommand<Entry, ElementEntries<Entry>>;
template <typename Entry>
using DeleteEntryUndoCommand = RemoveEntryUndoCommand<Entry, ElementEntries<Entry>>;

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

template <typename Entry>
using FileListCommand = EntryListCommand<Entry, FileEntries<Entry>>;
template <typename Entry>
using AddFileUndoCommand = AddEntryUndoCommand<Entry, FileEntries<Entry>>;
template <typename Entry>
using RemoveFileUndoCommand = RemoveEntryUndoCommand<Entry, FileEntries<Entry>>;

// Changes the values of the entry at an index in place: the entry object stays.
template <typename Entry>
class ModifyFileUndoCommand : public FileListCommand<Entry>
{
public:
    using EntrySPtr = QSharedPointer<Entry>;
    using List = QList<EntrySPtr>;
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
    using List = QList<QSharedPointer<SkinExternalFile>>;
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

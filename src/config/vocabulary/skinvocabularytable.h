#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

class SkinVocabularyWriter;

// One process-wide lookup table of the skin vocabulary. Only fillSkinVocabulary()
// writes the entries; everyone else reads, from any thread, without locking.
template <typename Key, typename Value>
class SkinLookupTable
{
public:
    // Missing entries read as an empty value and are never added by a lookup.
    Value value(const Key &key) const { return m_entries.value(key); }
    bool contains(const Key &key) const { return m_entries.contains(key); }
    qsizetype size() const { return m_entries.size(); }
    const QMap<Key, Value> &entries() const { return m_entries; }

protected:
    friend class SkinVocabularyWriter;
    QMap<Key, Value> m_entries;
};

// id -> translated label or text written into the player script; by id only.
using SkinTextTable = SkinLookupTable<int, QString>;
// Qt key code -> browser key code; contains() tells whether a key has a code.
using SkinKeyCodeTable = SkinLookupTable<int, int>;
// key text -> text (the tag colours, keyed by their key).
using SkinNamedTextTable = SkinLookupTable<QString, QString>;

// id -> the key the skin file stores in place of the id.
class SkinKeyTable : public SkinLookupTable<int, QString>
{
public:
    QString key(int id) const { return value(id); }
    // The lowest id whose key equals the text exactly (case-sensitive); fallback when
    // none does. Skin files read unknown keys as 0; other readers choose their default.
    int id(const QString &key, int fallback = 0) const
    {
        for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
            if (it.value() == key)
                return it.key();
        }
        return fallback;
    }
};

// id -> keys, where an id may be read from several keys but is written with its first.
class SkinMultiKeyTable : public SkinLookupTable<int, QStringList>
{
public:
    QString key(int id) const
    {
        const auto it = m_entries.constFind(id);
        return it == m_entries.cend() || it->isEmpty() ? QString() : it->first();
    }
    // The lowest id that has the text anywhere in its list; 0 when none.
    int id(const QString &key) const
    {
        for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
            if (it.value().contains(key))
                return it.key();
        }
        return 0;
    }
};

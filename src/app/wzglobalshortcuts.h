#pragma once

#include <QKeySequence>
#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// One registered shortcut. Owned by the registry.
struct WzShortcutEntry
{
    QKeySequence currentSequence;
    QKeySequence defaultSequence;
    QString id;
    QString description;
    QString category; // translated: "Main Menu" or "Skin Editor"
    QString area;     // untranslated scope of conflict tests: "Main/Viewer" or "SkinEditor"
};

// The registry of every user-assignable shortcut, one per run. Windows take their actions'
// key sequences from it by id; the user's deviations from the defaults are kept as one map in
// the settings under "General/shortcuts" and written back when the registry goes away.
class WzGlobalShortcuts : public QObject
{
    Q_OBJECT
public:
    explicit WzGlobalShortcuts(QObject *parent = nullptr);
    ~WzGlobalShortcuts() override;

    void registerShortcut(const QString &id, const QKeySequence &defaultSequence, const QString &description,
                          const QString &category, const QString &area);
    // The main window's table, then the skin editor's.
    void registerDefaults();
    void registerSkinEditorDefaults();

    // Empty for an id that is not registered.
    QKeySequence shortcut(const QString &id) const;
    // Null for an id that is not registered.
    WzShortcutEntry *entry(const QString &id) const;
    QList<WzShortcutEntry *> entriesOfCategory(const QString &category) const;
    QList<WzShortcutEntry *> entries() const { return m_entries; }
    QStringList categories() const { return m_categories; }
    QVariantMap storedShortcuts() const { return m_storedShortcuts; }

    void setShortcut(const QString &id, const QKeySequence &sequence);
    void resetShortcut(const QString &id);
    void resetAllShortcuts();

    // Replaces the stored map from the settings; entries stay as they are.
    void loadSettings();
    // loadSettings, then applies every stored value to its registered entry.
    void reloadSettings();
    void saveSettings() const;

    // The first entry (by ascending id) of the edited entry's area, other than that entry, whose
    // current sequence equals sequence; null when there is none or sequence is empty.
    WzShortcutEntry *sequenceConflict(const QKeySequence &sequence, const WzShortcutEntry *edited) const;

    static QKeySequence toSequence(const QVariant &value);

private:
    void registerTable(const char *context, const QString &category, const QString &area, const void *rows, int count);

    QStringList m_categories;
    QMap<QString, WzShortcutEntry *> m_entriesById;
    QList<WzShortcutEntry *> m_entries;
    QVariantMap m_storedShortcuts;
};

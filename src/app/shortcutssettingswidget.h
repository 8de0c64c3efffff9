#pragma once

#include <QPointer>
#include <QWidget>

class QGroupBox;
#include <QKeySequenceEdit>
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class WzGlobalShortcuts;

// The "Keyboard Shortcuts" page of the preferences: the registered shortcuts by category, with
// assigning, removing and restoring keys (refused when another action of the same area has the
// key), and export and import of the user's changes as an INI file. Every change goes to the
// registry at once.
class ShortcutsSettingsWidget : public QWidget
{
    Q_OBJECT
public:
    // Where an item of the shortcut table keeps the id of its shortcut: a role of its own, never a
    // text Qt shows (an id kept as "What's This?" would be drawn as rich text).
    static constexpr int IdRole = Qt::UserRole + 1;

    // registry: the application's when null.
    explicit ShortcutsSettingsWidget(QWidget *parent = nullptr, WzGlobalShortcuts *registry = nullptr);

    QTableWidget *categoryTable() const { return m_categories; }
    QTableWidget *shortcutTable() const { return m_shortcuts; }
    QKeySequenceEdit *editor() const { return m_editor; }

public slots:
    void updateShortcutsTable();
    void resetShortcuts();
    void saveShortcuts();
    void loadShortcuts();
    void resetShortcut(const QString &id);
    void showShortcutsContextMenu(const QPoint &pos);
    void removeKeySequence(QTableWidgetItem *tableItem, const QString &id);
    void editShortcut(int row, int column);
    void shortcutEdited();
    void currentShortcutCellChanged(int, int, int prevRow, int prevCol);

    // The export and import without their file dialogs.
    void exportShortcuts(const QString &fileName);
    void importShortcuts(const QString &fileName);

private:
    void warn(const QString &text);

    WzGlobalShortcuts *m_registry;
    QGroupBox *m_group;
    QTableWidget *m_categories;
    QTableWidget *m_shortcuts;
    QPushButton *m_save;
    QPushButton *m_load;
    QPushButton *m_restore;
    QPointer<QKeySequenceEdit> m_editor;
};

/*
 * Shows the registry's shortcuts one category at a time and turns the user's edits into calls on
 * the registry, which holds the keys. Choosing a category refills the shortcut table, and both
 * cells of a row carry the shortcut's id under IdRole, from which the handlers look up the entry.
 * An edit starts with a double click, which puts a key editor into the cell, and ends in
 * shortcutEdited, which takes the editor out and stores or refuses the keys. Export and import go
 * through the stored settings, so the registry saves before an export and reloads after an import.
 */
#include "app/shortcutssettingswidget.h"

#include "app/rotavistaapplication.h"
#include "app/wzglobalshortcuts.h"
#include "base/wzcappedread.h"
#include "base/wzfilegate.h"
#include "base/wzsettingsformat.h"
#include "base/wzsystemutils.h"

#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Export reads this key after the registry has saved, and import writes it before the registry
// reloads, so it has to stay the key under which the registry keeps its changes.
const QString settingsKey = QStringLiteral("General/shortcuts");

QString documentsFolder()
{
    return userFolder(QStandardPaths::DocumentsLocation);
}

// The key editor of a shortcut cell: Return or Enter confirms the keys typed so far rather than
// becoming one of them.
class ShortcutKeysEdit : public QKeySequenceEdit
{
public:
    using QKeySequenceEdit::QKeySequenceEdit;

protected:
    // Return confirms only when it comes without modifiers and the editor already holds keys. An
    // editor opened on Ctrl+S thus ends unchanged on Return, while in an empty editor Return goes
    // to the base class and is recorded like another key.
    void keyPressEvent(QKeyEvent *event) override
    {
        // The Enter of the numeric pad carries KeypadModifier, so that bit is masked out before
        // testing for no modifiers.
        const bool confirm = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
                             && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier
                             && !keySequence().isEmpty();
        if (!confirm) {
            QKeySequenceEdit::keyPressEvent(event);
            return;
        }
        event->accept();
        emit editingFinished();
    }
};

} // namespace

ShortcutsSettingsWidget::ShortcutsSettingsWidget(QWidget *parent, WzGlobalShortcuts *registry)
    : QWidget(parent)
    , m_registry(registry)
{
    // Without a registry passed in and without an application object m_registry stays null: the
    // page then has no categories, and the methods that need the registry test for it.
    if (!m_registry && RotavistaApplication::instance())
        m_registry = RotavistaApplication::instance()->shortcuts();

    m_group = new QGroupBox(tr("Keyboard Shortcuts"));
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(m_group);
    auto *inner = new QVBoxLayout(m_group);

    m_categories = new QTableWidget(0, 1);
    m_categories->setHorizontalHeaderLabels({QStringLiteral("Category")});
    m_categories->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_categories->setSelectionMode(QAbstractItemView::SingleSelection);
    m_categories->setFixedWidth(180);
    m_categories->verticalHeader()->hide();
    // Its one column as wide as the table within its frame.
    m_categories->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    const QStringList categories = m_registry ? m_registry->categories() : QStringList();
    m_categories->setRowCount(int(categories.size()));
    for (int i = 0; i < categories.size(); ++i) {
        auto *item = new QTableWidgetItem(categories.at(i));
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        m_categories->setItem(i, 0, item);
    }

    m_shortcuts = new QTableWidget(0, 2);
    m_shortcuts->setHorizontalHeaderLabels({tr("Description"), tr("Shortcut")});
    // The two columns share the table's width, the keys as wide as they need: nothing to
    // scroll sideways; a description cut short shows whole as its tooltip.
    m_shortcuts->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_shortcuts->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_shortcuts->verticalHeader()->hide();
    m_shortcuts->setSelectionMode(QAbstractItemView::SingleSelection);
    // The table sends customContextMenuRequested only under this policy.
    m_shortcuts->setContextMenuPolicy(Qt::CustomContextMenu);

    auto *tables = new QHBoxLayout;
    tables->addWidget(m_categories);
    tables->addSpacing(10);
    tables->addWidget(m_shortcuts);
    inner->addLayout(tables);
    inner->addSpacing(10);

    m_save = new QPushButton(tr("Save Shortcuts"));
    m_load = new QPushButton(tr("Load Shortcuts"));
    m_restore = new QPushButton(tr("Restore Defaults"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_save);
    buttons->addWidget(m_load);
    buttons->addStretch(1);
    buttons->addWidget(m_restore);
    inner->addLayout(buttons);

    connect(m_categories, &QTableWidget::currentCellChanged, this, &ShortcutsSettingsWidget::updateShortcutsTable);
    connect(m_restore, &QPushButton::clicked, this, &ShortcutsSettingsWidget::resetShortcuts);
    connect(m_save, &QPushButton::clicked, this, &ShortcutsSettingsWidget::saveShortcuts);
    connect(m_load, &QPushButton::clicked, this, &ShortcutsSettingsWidget::loadShortcuts);
    connect(m_shortcuts, &QTableWidget::customContextMenuRequested, this,
            &ShortcutsSettingsWidget::showShortcutsContextMenu);
    connect(m_shortcuts, &QTableWidget::cellDoubleClicked, this, &ShortcutsSettingsWidget::editShortcut);
    connect(m_shortcuts, &QTableWidget::currentCellChanged, this, &ShortcutsSettingsWidget::currentShortcutCellChanged);

    // The signals are connected by now, so making the first category current already fills the
    // shortcut table. Without categories no cell becomes current and updateShortcutsTable returns
    // early.
    if (!categories.isEmpty())
        m_categories->setCurrentCell(0, 0);
    updateShortcutsTable();
}

// Rebuilds the rows from the registry for the current category; with no category current the table
// stays as it is.
void ShortcutsSettingsWidget::updateShortcutsTable()
{
    const QTableWidgetItem *current = m_categories->currentItem();
    if (!current || !m_registry)
        return;
    const QList<WzShortcutEntry *> entries = m_registry->entriesOfCategory(current->text());
    // This deletes the old items, so no QTableWidgetItem pointer of this table may be used across
    // a call of this method.
    m_shortcuts->clearContents();
    m_shortcuts->setRowCount(int(entries.size()));
    for (int row = 0; row < entries.size(); ++row) {
        const WzShortcutEntry *entry = entries.at(row);
        auto *description = new QTableWidgetItem(entry->description);
        description->setToolTip(entry->description);
        description->setFlags(description->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEditable));
        // The id is kept on both cells, so that the context menu finds the entry whichever column
        // was clicked.
        description->setData(IdRole, entry->id);
        auto *sequence = new QTableWidgetItem(entry->currentSequence.toString(QKeySequence::NativeText));
        // Without this flag removed, Qt's own text editor could open on the double click that
        // editShortcut answers.
        sequence->setFlags(sequence->flags() & ~Qt::ItemIsEditable);
        sequence->setData(IdRole, entry->id);
        m_shortcuts->setItem(row, 0, description);
        m_shortcuts->setItem(row, 1, sequence);
    }
}

void ShortcutsSettingsWidget::resetShortcuts()
{
    if (!m_registry)
        return;
    m_registry->resetAllShortcuts();
    updateShortcutsTable();
}

void ShortcutsSettingsWidget::warn(const QString &text)
{
    QMessageBox::warning(this, tr("Warning"), text, QMessageBox::Ok);
}

// The default keys may have gone to another action in the meantime. If A was moved from its
// default Ctrl+K to Ctrl+L and B then took Ctrl+K, restoring A is refused with a message naming B,
// and A keeps Ctrl+L.
void ShortcutsSettingsWidget::resetShortcut(const QString &id)
{
    WzShortcutEntry *entry = m_registry ? m_registry->entry(id) : nullptr;
    if (!entry)
        return;
    if (const WzShortcutEntry *other = m_registry->sequenceConflict(entry->defaultSequence, entry)) {
        warn(tr("The default shortcut is already taken by another action (%1/%2).")
                 .arg(other->category, other->description));
        return;
    }
    m_registry->resetShortcut(id);
    updateShortcutsTable();
}

void ShortcutsSettingsWidget::showShortcutsContextMenu(const QPoint &pos)
{
    QTableWidgetItem *item = m_shortcuts->itemAt(pos);
    if (!item || !m_registry)
        return;
    const QString id = item->data(IdRole).toString();
    const WzShortcutEntry *entry = m_registry->entry(id);
    if (!entry)
        return;
    QMenu menu;
    QAction *remove = nullptr;
    // An entry without keys gets no remove action, and the pointer stays null.
    if (!entry->currentSequence.isEmpty())
        remove = menu.addAction(tr("Remove Shortcut"));
    QAction *restore = menu.addAction(tr("Restore Default"));
    // The position counts from the viewport, which begins below the header, but mapToGlobal is
    // called on the table itself. Adding the header's height brings the menu to the pointer.
    const QAction *chosen =
        menu.exec(m_shortcuts->mapToGlobal(pos + QPoint(0, m_shortcuts->horizontalHeader()->height())));
    // A dismissed menu returns null, which would equal remove for an entry without keys, so this
    // test has to come before the comparisons.
    if (!chosen)
        return;
    // Removal works on the cell in column 1, also when the description was clicked.
    if (chosen == restore)
        resetShortcut(id);
    else if (chosen == remove)
        removeKeySequence(m_shortcuts->item(item->row(), 1), id);
}

// Stores an empty key sequence, which leaves the action without keys, whereas resetShortcut brings
// its default back. Only the one cell is changed; the table is not rebuilt.
void ShortcutsSettingsWidget::removeKeySequence(QTableWidgetItem *tableItem, const QString &id)
{
    if (tableItem)
        tableItem->setText(QString());
    if (m_registry)
        m_registry->setShortcut(id, QKeySequence());
}

// Only the key column opens an editor; a double click on a description does nothing.
void ShortcutsSettingsWidget::editShortcut(int row, int column)
{
    if (column != 1 || !m_registry)
        return;
    const QTableWidgetItem *item = m_shortcuts->item(row, column);
    const WzShortcutEntry *entry = item ? m_registry->entry(item->data(IdRole).toString()) : nullptr;
    if (!entry)
        return;
    m_editor = new ShortcutKeysEdit(entry->currentSequence);
    connect(m_editor, &QKeySequenceEdit::editingFinished, this, &ShortcutsSettingsWidget::shortcutEdited);
    // From here the table owns the editor and deletes it when the cell widget is removed; m_editor
    // is a QPointer and turns null then.
    m_shortcuts->setCellWidget(row, 1, m_editor);
    m_editor->setFocus();
}

// Looks for the editor in the current cell and does nothing when there is none, which relies on
// currentShortcutCellChanged clearing a cell that stops being current.
void ShortcutsSettingsWidget::shortcutEdited()
{
    QTableWidgetItem *item = m_shortcuts->currentItem();
    if (!item || !m_registry)
        return;
    const int row = item->row();
    const int column = item->column();
    const QString id = item->data(IdRole).toString();
    const WzShortcutEntry *entry = m_registry->entry(id);
    auto *editor = qobject_cast<QKeySequenceEdit *>(m_shortcuts->cellWidget(row, column));
    if (!editor)
        return;
    // The edit ends before anything is said: a message box takes the editor's focus, and losing
    // it would end the same edit again.
    const QKeySequence sequence = editor->keySequence();
    editor->disconnect(this);
    m_shortcuts->removeCellWidget(row, column);
    if (!entry)
        return;
    // Backspace or Delete typed alone removes the keys, so neither can be assigned here by itself.
    // Ctrl+Delete is a different sequence and goes on to the conflict test.
    if (sequence == QKeySequence(Qt::Key_Backspace) || sequence == QKeySequence(Qt::Key_Delete)) {
        removeKeySequence(item, id);
    } else if (const WzShortcutEntry *other = m_registry->sequenceConflict(sequence, entry)) {
        // The item still has its text from before the edit, so the old keys show again under the
        // message.
        warn(tr("This shortcut is already taken by another action (%1/%2).").arg(other->category, other->description));
    } else {
        item->setText(sequence.toString(QKeySequence::NativeText));
        m_registry->setShortcut(id, sequence);
    }
}

// Keeps at most one editor open by clearing the cell that was left. When no cell was current
// before, the position is -1, -1 and cellWidget gives null.
void ShortcutsSettingsWidget::currentShortcutCellChanged(int, int, int prevRow, int prevCol)
{
    if (m_shortcuts->cellWidget(prevRow, prevCol))
        m_shortcuts->removeCellWidget(prevRow, prevCol);
}

void ShortcutsSettingsWidget::saveShortcuts()
{
    const QString fileName =
        QFileDialog::getSaveFileName(this, tr("Save INI File"), documentsFolder() + QStringLiteral("/shortcuts.ini"),
                                     tr("INI File (*.ini)"), nullptr, WzApplication::fileDialogOptions());
    if (!fileName.isEmpty())
        exportShortcuts(fileName);
}

void ShortcutsSettingsWidget::exportShortcuts(const QString &fileName)
{
    // The export takes its data from the stored settings, so changes held by the registry have to
    // be written there first. With nothing stored the map is empty, and a file is still written.
    if (m_registry)
        m_registry->saveSettings();
    const QVariantMap stored = QSettings().value(settingsKey).toMap();
    // Written whole or not at all, through the settings' own writer: the file stays an INI file
    // that QSettings reads.
    const QByteArray text = WzSettingsFormat::iniText({{QStringLiteral("shortcuts"), stored}});
    QString reason;
    if (writeFileInside(fileName, text, QString(), &reason) != WzConfinedWrite::Written)
        warn(tr("The shortcuts could not be saved as '%1'.\n%2").arg(QDir::toNativeSeparators(fileName), reason));
}

void ShortcutsSettingsWidget::loadShortcuts()
{
    const QString fileName =
        QFileDialog::getOpenFileName(this, tr("Load INI File"), documentsFolder(), tr("INI File (*.ini)"), nullptr,
                                     WzApplication::fileDialogOptions());
    if (!fileName.isEmpty())
        importShortcuts(fileName);
}

void ShortcutsSettingsWidget::importShortcuts(const QString &fileName)
{
    // Read as the settings are, within what a file of shortcuts holds; a file that is not there
    // holds no shortcuts.
    WzGatedFile file = WzFileGate::unconfined().openFile(fileName);
    const WzCappedRead read =
        file.refusal() == WzGatedFile::Refusal::Missing ? WzCappedRead() : readCapped(file, ShortcutsFileBounds);
    // A refused file ends the import here, before the settings or the registry are touched.
    if (!read.isRead()) {
        warn(tr("The shortcuts could not be loaded.\n%1").arg(read.refusal));
        return;
    }
    const QVariantMap stored = WzSettingsFormat::settingsOf(read.bytes).value(QStringLiteral("shortcuts")).toMap();
    // The file replaces the stored map as a whole and is not merged into it: with changes stored
    // for A and B and a file naming only A, the change for B is gone. A file without a "shortcuts"
    // entry gives an empty map and so clears them all.
    QSettings().setValue(settingsKey, stored);
    // The table is filled from the registry's entries, so the registry has to reload before the
    // table is rebuilt.
    if (m_registry)
        m_registry->reloadSettings();
    updateShortcutsTable();
}

/*
 * Two tables for the files attached to a skin, one for external URLs and one for embedded local
 * files. Neither changes its list itself: adding, changing, moving and deleting go out as signals
 * that carry the list, and slotUpdateEditTable takes over the new row count. A click opens an
 * editor over the cell, and the editor's slot checks the input, alters a copy of the entry and
 * emits that with the row. The list is held as a raw pointer, so it must outlive the table; a null
 * list shows no rows.
 */
#include "skineditor/logic/tables/filestables.h"

#include "base/wzfilegate.h"
#include "config/vocabulary/skinvocabulary.h"
#include "skin/media/skinexternalfile.h"
#include "skin/media/skinlocalfile.h"
#include "skineditor/controller/wzskincontroller.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>

namespace {
constexpr int fileTableExternalTypeColumn = 0;
constexpr int fileTableExternalUrlColumn = 1;
constexpr int fileTableExternalTypeWidth = 20;
constexpr int fileTableFileColumnWidth = 100;
constexpr int fileTableExternalTypeCss = 1;
constexpr int fileTableExternalTypeJs = 0;
constexpr int fileTableLocalFilesMargin = 1;
const QString fileTableLastPathKey = QStringLiteral("General/lastpath");
} // namespace

ExternalFilesTable::ExternalFilesTable(SkinExternalFileList *list, QWidget *parent)
    : CellEditorTable(parent)
    , m_list(list)
{
    rowName = tr("External File");
    m_typeEditor = new EditTableComboBox(this);
    for (int type : {fileTableExternalTypeCss, fileTableExternalTypeJs})
        m_typeEditor->addItem(skinExternalFileTypeLabels.value(type), type);
    m_urlEditor = new EditTableLineEdit(this);
    registerEditor(m_typeEditor, fileTableExternalTypeColumn);
    registerEditor(m_urlEditor, fileTableExternalUrlColumn);
    // Connected after the box is filled, because the first addItem moves the current index from -1
    // to 0 and would emit this signal.
    connect(m_typeEditor, &QComboBox::currentIndexChanged, this, &ExternalFilesTable::slotFileTypeEdited);
    connect(m_urlEditor, &QLineEdit::editingFinished, this, &ExternalFilesTable::slotUrlEdited);
    addColumn(tr("Type"), fileTableExternalTypeWidth);
    addColumn(tr("URL"), fileTableFileColumnWidth);
    slotUpdateEditTable();
}

QSharedPointer<SkinExternalFile> ExternalFilesTable::entryAt(int row) const
{
    return m_list && row >= 0 ? m_list->value(row) : QSharedPointer<SkinExternalFile>();
}

void ExternalFilesTable::slotUpdateEditTable()
{
    rowCount = m_list ? int(m_list->size()) : 0;
    // A list that shrinks from 5 to 3 entries drops the selected rows 3 and 4, which no longer
    // exist.
    selectedRows.removeIf([this](int row) { return row >= rowCount; });
    updateHeight();
    update();
}

QString ExternalFilesTable::cellText(int row, int column)
{
    const QSharedPointer<SkinExternalFile> entry = entryAt(row);
    if (!entry)
        return {};
    return column == fileTableExternalTypeColumn ? skinExternalFileTypeLabels.value(entry->fileType) : entry->url;
}

void ExternalFilesTable::insertRow(int row)
{
    // Only the add row adds; a double-click on an entry is no request for a new one.
    if (!m_list || row < rowCount)
        return;
    auto entry = QSharedPointer<SkinExternalFile>::create();
    entry->fileType = fileTableExternalTypeCss;
    emit signalAddExternalFile(entry, m_list);
    slotUpdateEditTable();
}

// Only sends the request; the row count stays as it is until slotUpdateEditTable runs.
void ExternalFilesTable::deleteRow(int row)
{
    if (const QSharedPointer<SkinExternalFile> entry = entryAt(row))
        emit signalRemoveExternalFile(entry, m_list);
}

void ExternalFilesTable::moveRow(int from, int to)
{
    if (!m_list)
        return;
    // The position to counts with the moved row still in place, so moving down loses one: from 1
    // to 3 gives target 2. A drop behind the add row is brought back to the last entry: with 4
    // rows, from 0 to 5 gives 4 and then 3.
    int target = from < to ? to - 1 : to;
    if (target >= rowCount)
        target -= 1;
    emit signalRearrangeExternalFile(from, target, m_list);
}

void ExternalFilesTable::cellClicked(int row, int column)
{
    const QSharedPointer<SkinExternalFile> entry = entryAt(row);
    if (!entry)
        return;
    setEditedRow(row);
    if (column == fileTableExternalTypeColumn) {
        // Opening the editor must not count as an edit. For a stored type the box does not list,
        // findData gives -1 and the empty item data reads as 0, the number for JS; without the
        // blocker slotFileTypeEdited would take that for the user's choice and change the entry.
        const QSignalBlocker blocker(m_typeEditor);
        m_typeEditor->setCurrentIndex(m_typeEditor->findData(entry->fileType));
        openEditor(m_typeEditor);
    } else {
        m_urlEditor->setText(entry->url);
        openEditor(m_urlEditor);
    }
}

void ExternalFilesTable::slotFileTypeEdited()
{
    const QSharedPointer<SkinExternalFile> entry = entryAt(editedRow());
    const int type = m_typeEditor->currentData().toInt();
    if (!entry || type == entry->fileType)
        return;
    // The stored entry is shared, so it is left untouched and the receiver gets a changed copy for
    // the row.
    auto copy = QSharedPointer<SkinExternalFile>::create(*entry);
    copy->fileType = type;
    emit signalModifyExternalFile(editedRow(), copy, m_list);
}

void ExternalFilesTable::slotUrlEdited()
{
    const QSharedPointer<SkinExternalFile> entry = entryAt(editedRow());
    const QString url = m_urlEditor->text();
    // The line edit can report the same text on Return and again when it loses the focus; once the
    // list holds the new URL, this test stops the second report.
    if (!entry || url == entry->url)
        return;
    for (int row = 0; row < rowCount; ++row) {
        // The edited row is skipped because it still holds the old URL. The comparison is exact,
        // so URLs that differ only in case count as different.
        if (row != editedRow() && entryAt(row)->url == url) {
            refuseEdit(m_urlEditor, entry->url, tr("Each external file can only appear once in this table."));
            return;
        }
    }
    auto copy = QSharedPointer<SkinExternalFile>::create(*entry);
    copy->url = url;
    emit signalModifyExternalFile(editedRow(), copy, m_list);
}

LocalFilesTable::LocalFilesTable(const QSharedPointer<WzSkinController> &controller, SkinLocalFileList *list,
                                 QWidget *parent)
    : CellEditorTable(parent)
    , m_controller(controller)
    , m_list(list)
{
    rowName = tr("Local File");
    setSelectionMode(false, fileTableLocalFilesMargin);
    m_nameEditor = new EditTableLineEdit(this);
    registerEditor(m_nameEditor, 0);
    connect(m_nameEditor, &QLineEdit::editingFinished, this, &LocalFilesTable::slotFileEdited);
    addColumn(tr("File"), fileTableFileColumnWidth);
    slotUpdateEditTable();
}

QSharedPointer<SkinLocalFile> LocalFilesTable::entryAt(int row) const
{
    return m_list && row >= 0 ? m_list->value(row) : QSharedPointer<SkinLocalFile>();
}

void LocalFilesTable::slotUpdateEditTable()
{
    rowCount = m_list ? int(m_list->size()) : 0;
    updateHeight();
    update();
}

QString LocalFilesTable::cellText(int row, int)
{
    const QSharedPointer<SkinLocalFile> entry = entryAt(row);
    return entry ? entry->fileName : QString();
}

QStringList LocalFilesTable::chooseFiles()
{
    return QFileDialog::getOpenFileNames(this, tr("Choose Files"), QSettings().value(fileTableLastPathKey).toString());
}

void LocalFilesTable::insertRow(int row)
{
    const QSharedPointer<WzSkinController> controller = m_controller.toStrongRef();
    if (!controller || !m_list || row < rowCount)
        return;
    const QStringList paths = chooseFiles();
    // A cancelled dialog gives an empty list. Leaving before the macro begins keeps an empty step
    // out of the undo history.
    if (paths.isEmpty())
        return;
    // Groups the files picked together into one undo step. From here to slotEndUndoMacro there
    // must be no return, or the macro stays open; files that fail are skipped with continue and
    // reported at the end.
    controller->slotBeginUndoMacro(paths.size() == 1 ? tr("Add Local File") : tr("Add Local Files"));
    QStringList unreadable;
    QStringList refused;
    for (const QString &path : paths) {
        const QString name = QFileInfo(path).fileName();
        // The new file has no row yet, hence -1, where slotFileEdited passes the row being
        // renamed.
        if (!acceptsLocalFileName(*m_list, name, -1)) {
            refused << name;
            continue;
        }
        // The user's pick, wherever it lies; never a pipe, which would hold the editor.
        WzGatedFile file = WzFileGate::unconfined().openFile(path);
        // An empty file and a failed read can both give empty data, so the flag decides and not
        // the size.
        bool complete = false;
        const QByteArray data = file.read(-1, &complete);
        if (!complete) {
            unreadable << QDir::toNativeSeparators(path);
            continue;
        }
        auto entry = QSharedPointer<SkinLocalFile>::create();
        entry->fileName = name;
        entry->data = data;
        emit signalAddLocalFile(entry, m_list);
    }
    // Closed before the warnings, since a message box runs its own event loop and other changes
    // made meanwhile could land in the open macro.
    controller->slotEndUndoMacro();
    slotUpdateEditTable();
    if (!unreadable.isEmpty())
        QMessageBox::warning(
            this, tr("Warning"),
            tr("These files could not be read and were not added:\n%1").arg(unreadable.join(QLatin1Char('\n'))));
    if (!refused.isEmpty())
        QMessageBox::warning(this, tr("Warning"),
                             tr("A file of this name is already attached:\n%1").arg(refused.join(QLatin1Char('\n'))));
}

void LocalFilesTable::deleteRow(int row)
{
    if (const QSharedPointer<SkinLocalFile> entry = entryAt(row))
        emit signalRemoveLocalFile(entry, m_list);
}

void LocalFilesTable::cellClicked(int row, int)
{
    const QSharedPointer<SkinLocalFile> entry = entryAt(row);
    if (!entry)
        return;
    setEditedRow(row);
    m_nameEditor->setText(entry->fileName);
    openEditor(m_nameEditor);
}

// Checks for a plain name first, then for a duplicate. Each refusal puts the stored name back into
// the field, so a further report on focus loss ends at the comparison with entry->fileName and
// shows no second warning.
void LocalFilesTable::slotFileEdited()
{
    const QSharedPointer<SkinLocalFile> entry = entryAt(editedRow());
    const QString name = m_nameEditor->text();
    if (!entry || name == entry->fileName)
        return;
    if (!isBareSkinFileName(name)) {
        refuseEdit(m_nameEditor, entry->fileName, tr("A local file needs a plain file name, without folders."));
        return;
    }
    if (!acceptsLocalFileName(*m_list, name, editedRow())) {
        refuseEdit(m_nameEditor, entry->fileName, tr("Each local file can only appear once in this table."));
        return;
    }
    // The copy takes the file's data along; only the name differs.
    auto copy = QSharedPointer<SkinLocalFile>::create(*entry);
    copy->fileName = name;
    emit signalModifyLocalFile(editedRow(), copy, m_list);
}

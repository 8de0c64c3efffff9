/*
 * Shows the menu links of a player output as a two-column table and turns the user's changes into
 * undoable edits. A click puts line editors over the row; when one finishes, linkEdited compares
 * both with the stored link. Editing, inserting, deleting and moving share one path: copyOutput
 * makes a deep copy, the copy is changed, and signalAddOrModifyMenuLink hands it over together
 * with the output it replaces. The table shows the new state once setOutputItem is called with the
 * new output.
 */
#include "panels/menulinksedittable.h"

#include "config/rtvconfigobjectoutput.h"
#include "panels/outputcopy.h"

MenuLinksEditTable::MenuLinksEditTable(QWidget *parent)
    : WzEditTable(parent)
    , m_textEditor(new EditTableLineEdit(this))
    , m_urlEditor(new EditTableLineEdit(this))
{
    rowName = tr("Menu Link");
    addColumn(tr("Text"), 200);
    addColumn(tr("URL"), 200);
    // Two empty rows until the first setOutputItem; cellText returns no text for them, as there is
    // no player yet.
    rowCount = 2;
    updateHeight();
    for (EditTableLineEdit *editor : {m_textEditor, m_urlEditor}) {
        connect(editor, &QLineEdit::editingFinished, this, &MenuLinksEditTable::linkEdited);
        editor->hide();
    }
}

RtvConfigObjectOutputPlayer *MenuLinksEditTable::player() const
{
    // Null both without an output and for an output of another class, so one check covers the two
    // cases.
    return qobject_cast<RtvConfigObjectOutputPlayer *>(m_outputItem);
}

void MenuLinksEditTable::setOutputItem(RtvConfigObjectOutputItem *outputItem)
{
    m_outputItem = outputItem;
    const RtvConfigObjectOutputPlayer *links = player();
    rowCount = links ? int(links->menuLinks().size()) : 0;
    // With row 2 being edited and only two links left, 2 >= 2 hides the editors, which would
    // otherwise stay over a row that is gone.
    if (m_editingRow >= rowCount) {
        m_textEditor->hide();
        m_urlEditor->hide();
    }
    updateHeight();
}

QString MenuLinksEditTable::cellText(int row, int column)
{
    const RtvConfigObjectOutputPlayer *links = player();
    if (!links || row < 0 || row >= links->menuLinks().size())
        return QString();
    const RtvConfigObjectOutputMenuLink *link = links->menuLinks().at(row);
    return column == 1 ? link->url() : link->text();
}

void MenuLinksEditTable::cellClicked(int row, int column)
{
    const RtvConfigObjectOutputPlayer *links = player();
    if (!links || row < 0 || row >= rowCount || row >= links->menuLinks().size())
        return;
    const RtvConfigObjectOutputMenuLink *link = links->menuLinks().at(row);
    m_editingRow = row;
    m_editingColumn = column == 1 ? 1 : 0;
    // Both editors are filled though only the clicked one is shown: linkEdited reads both, and old
    // text in the other would overwrite that column.
    m_textEditor->setText(link->text());
    m_urlEditor->setText(link->url());
    placeEditors();
    EditTableLineEdit *editor = m_editingColumn == 1 ? m_urlEditor : m_textEditor;
    editor->setFocus();
    editor->show();
}

void MenuLinksEditTable::placeEditors()
{
    if (columns.size() < 2)
        return;
    // One row height stays free above row 0: at a height of 20, row 2 starts at 60.
    const int top = (m_editingRow + 1) * rowHeight;
    m_textEditor->setGeometry(columnStart(0), top, columns.at(0).width, rowHeight);
    m_urlEditor->setGeometry(columnStart(1), top, columns.at(1).width, rowHeight);
}

void MenuLinksEditTable::linkEdited()
{
    const RtvConfigObjectOutputPlayer *links = player();
    if (!links || m_editingRow < 0 || m_editingRow >= links->menuLinks().size())
        return;
    const QString text = m_textEditor->text();
    const QString url = m_urlEditor->text();
    const RtvConfigObjectOutputMenuLink *link = links->menuLinks().at(m_editingRow);
    // editingFinished also comes when the focus leaves without a change; that must not make a
    // command.
    if (link->text() == text && link->url() == url)
        return;
    auto *copy = qobject_cast<RtvConfigObjectOutputPlayer *>(copyOutput(m_outputItem));
    if (!copy)
        return;
    RtvConfigObjectOutputMenuLink *changed = copy->menuLinks().at(m_editingRow);
    changed->setText(text);
    changed->setUrl(url);
    emit signalAddOrModifyMenuLink(m_outputItem, copy, tr("Modify Menu Link"));
}

void MenuLinksEditTable::insertRow(int row)
{
    // The base table also asks from a double-click on any row; only the row below the last
    // link adds one.
    if (row != rowCount)
        return;
    auto *copy = qobject_cast<RtvConfigObjectOutputPlayer *>(copyOutput(m_outputItem));
    if (!copy)
        return;
    copy->addMenuLink();
    emit signalAddOrModifyMenuLink(m_outputItem, copy, tr("Add Menu Link"));
}

void MenuLinksEditTable::deleteRow(int row)
{
    const RtvConfigObjectOutputPlayer *links = player();
    if (!links || row < 0 || row >= links->menuLinks().size())
        return;
    auto *copy = qobject_cast<RtvConfigObjectOutputPlayer *>(copyOutput(m_outputItem));
    if (!copy)
        return;
    // Looked up in the copy, not in the output, whose own link must stay for undo. The link is
    // deleted here after it is taken out.
    RtvConfigObjectOutputMenuLink *removed = copy->menuLinks().at(row);
    copy->removeMenuLink(removed);
    delete removed;
    emit signalAddOrModifyMenuLink(m_outputItem, copy, tr("Delete Menu Link"));
}

void MenuLinksEditTable::moveRow(int from, int to)
{
    const RtvConfigObjectOutputPlayer *links = player();
    if (!links || from < 0 || from >= links->menuLinks().size())
        return;
    // The base table counts the target as a gap between rows; after taking the row out, a
    // gap below it is one less.
    const int n = rowCount;
    // With three links, dragging row 0 to gap 3 gives index 2, the last place once the row is out.
    if (from < to)
        --to;
    if (to >= n)
        --to;
    auto *copy = qobject_cast<RtvConfigObjectOutputPlayer *>(copyOutput(m_outputItem));
    if (!copy)
        return;
    RtvConfigObjectOutputMenuLink *moved = copy->menuLinks().at(from);
    // Read before the delete, as the new link is built from them.
    const QString text = moved->text();
    const QString url = moved->url();
    copy->removeMenuLink(moved);
    delete moved;
    copy->insertMenuLink(to, text, url);
    emit signalAddOrModifyMenuLink(m_outputItem, copy, tr("Rearrange Menu Link"));
}

void MenuLinksEditTable::resizeEvent(QResizeEvent *event)
{
    WzEditTable::resizeEvent(event);
    if (m_editingRow >= 0)
        placeEditors();
}

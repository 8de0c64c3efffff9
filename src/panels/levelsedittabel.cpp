/*
 * Shows the widths of an output's multi-resolution levels as a table, one row per level, and lets
 * them be changed, added and deleted. A click lays a single shared spin box over the cell, and
 * finishing the edit ends in levelEdited(). Changes are made on a copy of the output item and sent
 * with the original in signalAddOrModifyLevel, so the item on show is not altered here.
 * setOutputItem() sets which item is shown and how many rows there are.
 */
#include "panels/levelsedittabel.h"

#include "config/rtvconfigobjectoutput.h"
#include "panels/outputcopy.h"
#include "project/wzprojecthost.h"

#include <QMouseEvent>

LevelsEditTabel::LevelsEditTabel(const QSharedPointer<WzObjectProject> &project, QWidget *parent)
    : WzEditTable(parent)
    , m_project(project)
    , m_widthEditor(new EditTableSpinBox(this))
{
    rowName = tr("Level");
    addColumn(tr("Width"), 150);
    // A starting height until setOutputItem() puts in the real number of levels.
    rowCount = 2;
    updateHeight();
    connect(m_widthEditor, &EditTableSpinBox::editingFinished, this, &LevelsEditTabel::levelEdited);
    m_widthEditor->hide();
}

void LevelsEditTabel::setOutputItem(RtvConfigObjectOutputItem *outputItem)
{
    m_outputItem = outputItem;
    rowCount = outputItem ? int(outputItem->levelTiles().size()) : 0;
    // The spin box is hidden when its row no longer exists. m_editingRow keeps its old value,
    // which is why levelEdited() checks it against the list again.
    if (m_editingRow >= rowCount)
        m_widthEditor->hide();
    updateHeight();
}

QString LevelsEditTabel::cellText(int row, int)
{
    if (!m_outputItem || row < 0 || row >= m_outputItem->levelTiles().size())
        return QString();
    return QString::number(m_outputItem->levelTiles().at(row)->width());
}

void LevelsEditTabel::cellClicked(int row, int)
{
    if (!m_outputItem || row < 0 || row >= rowCount || row >= m_outputItem->levelTiles().size())
        return;
    const QList<RtvConfigObjectOutputLevelTile *> tiles = m_outputItem->levelTiles();
    m_editingRow = row;
    // The levels stay strictly ordered, widest first.
    const int minimum = row + 1 < tiles.size() ? tiles.at(row + 1)->width() + 1 : 0;
    // With widths 4000, 2000 and 1000, the middle row accepts 1001 to 3999. The first row has no
    // wider neighbour and may go up to 100000, the last one down to 0.
    const int maximum = row > 0 ? tiles.at(row - 1)->width() - 1 : 100000;
    // The range has to be set before the value, because a spin box clamps a value to its current
    // range, which may still be that of another row.
    m_widthEditor->setRange(minimum, maximum);
    m_widthEditor->setValue(tiles.at(row)->width());
    placeEditor();
    m_widthEditor->setFocus();
    m_widthEditor->show();
}

void LevelsEditTabel::placeEditor()
{
    if (columns.isEmpty())
        return;
    // The header takes up the first row height, so level 0 starts one row down.
    m_widthEditor->setGeometry(columnStart(0), (m_editingRow + 1) * rowHeight, columns.at(0).width, rowHeight);
}

void LevelsEditTabel::levelEdited()
{
    if (!m_outputItem || m_editingRow < 0 || m_editingRow >= m_outputItem->levelTiles().size())
        return;
    const int value = m_widthEditor->value();
    // Qt also reports the end of editing when the box merely loses focus, so an unchanged width
    // must not produce a change.
    if (value == m_outputItem->levelTiles().at(m_editingRow)->width())
        return;
    RtvConfigObjectOutputItem *copy = copyOutput(m_outputItem);
    if (!copy)
        return;
    copy->levelTiles().at(m_editingRow)->setWidth(value);
    emit signalAddOrModifyLevel(m_outputItem, copy, tr("Modify Multi Res Level"));
}

void LevelsEditTabel::insertRow(int)
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (!project || !m_outputItem)
        return;
    const QList<RtvConfigObjectOutputLevelTile *> tiles = m_outputItem->levelTiles();
    // The first level is as wide as the pictures, read now when not known yet; each further one
    // half the last. A level of no width would cut no tiles.
    const int width = tiles.isEmpty() ? project->readImageSize(true).width() : tiles.last()->width() / 2;
    // Integer halving turns 1000 into 500 but 1 into 0, so the chain of levels ends at a width of
    // one pixel.
    if (width < 1) {
        WzProjectHost::instance()->warning(
            tr("Add Multi Res Level"),
            tiles.isEmpty() ? tr("The first level takes the width of the photographs, which is not known yet: add "
                                 "photographs to the project first.")
                            : tr("The last level is one pixel wide: no narrower level can follow it."));
        return;
    }
    RtvConfigObjectOutputItem *copy = copyOutput(m_outputItem);
    if (!copy)
        return;
    copy->addLevelTile()->setWidth(width);
    emit signalAddOrModifyLevel(m_outputItem, copy, tr("Add Multi Res Level"));
}

void LevelsEditTabel::deleteRow(int row)
{
    if (!m_outputItem || row < 0 || row >= m_outputItem->levelTiles().size())
        return;
    RtvConfigObjectOutputItem *copy = copyOutput(m_outputItem);
    if (!copy)
        return;
    // The copy has tile objects of its own, so the tile is found by its position and not by the
    // original's pointer.
    RtvConfigObjectOutputLevelTile *removed = copy->levelTiles().at(row);
    // Taken out of the list before it is deleted, so that the copy sent below holds no dangling
    // pointer.
    copy->removeLevelTile(removed);
    delete removed;
    emit signalAddOrModifyLevel(m_outputItem, copy, tr("Delete Multi Res Level"));
}

void LevelsEditTabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double-click on a level row is the press that opened its editor; only the row below
    // the last level adds one.
    const int row = event->position().toPoint().y() / rowHeight - 1;
    // With rows 20 high and two levels, a double-click at height 65 gives 65 / 20 - 1 = 2, the row
    // just below the last level. The header gives -1 and never matches.
    if (row == rowCount)
        insertRow(row);
}

void LevelsEditTabel::mouseMoveEvent(QMouseEvent *event)
{
    WzEditTable::mouseMoveEvent(event);
    // Set after the base class has handled the move, so the arrow prevails while the editor is
    // open.
    if (m_widthEditor->isVisible())
        setCursor(Qt::ArrowCursor);
}

void LevelsEditTabel::resizeEvent(QResizeEvent *event)
{
    WzEditTable::resizeEvent(event);
    // A new size can shift the column, so the editor is laid over its cell again, even while it is
    // hidden.
    if (m_editingRow >= 0)
        placeEditor();
}

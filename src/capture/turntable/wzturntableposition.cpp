/*
 * Holds a cell and a grid size that are stored unchecked; whether they fit together is judged only
 * when the index or the end is asked for.
 */
#include "capture/turntable/wzturntableposition.h"

WzTurntablePosition::WzTurntablePosition(QObject *parent)
    : QObject(parent)
{
}

int WzTurntablePosition::index() const
{
    if (column < 0 || column >= columns || row < 0 || row >= rows || state < 0 || state >= states)
        return -1;
    // With 36 columns and 2 rows, column 5 of row 1 in state 0 gives 5 + 36 × 1 = 41.
    return column + columns * (row + rows * state);
}

bool WzTurntablePosition::isPastEnd() const
{
    return !(column < columns && row < rows && state < states);
}

void WzTurntablePosition::advance()
{
    if (++column < columns)
        return;
    column = 0;
    if (++row < rows)
        return;
    row = 0;
    ++state;
}

void WzTurntablePosition::setPosition(int column, int row, int state)
{
    this->column = column;
    this->row = row;
    this->state = state;
}

void WzTurntablePosition::setSize(int columns, int rows, int states)
{
    this->columns = columns;
    this->rows = rows;
    this->states = states;
}

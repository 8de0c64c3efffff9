#pragma once

#include <QObject>

// A cell of a turntable's shooting grid together with the grid's size. Advancing goes column
// first, then row, then state; the state is never wrapped, so a position that has run through
// the whole grid is past its end.
class WzTurntablePosition : public QObject
{
    Q_OBJECT

public:
    explicit WzTurntablePosition(QObject *parent = nullptr);

    int row = 0;
    int column = 0;
    int state = 0;
    int rows = 1;
    int columns = 1;
    int states = 1;

    // column + columns × (row + rows × state); -1 when a coordinate lies outside the grid.
    int index() const;
    bool isPastEnd() const;
    void advance();
    void setPosition(int column, int row, int state);
    void setSize(int columns, int rows, int states);
    void setColumn(int column) { this->column = column; }
    void setState(int state) { this->state = state; }
};

#pragma once

#include <QString>

class RtvConfigObject;

// An HTML table of the file names a pattern gives for the grid's first and last cells:
// column 0, row 0; the last column; the last row; the last state, each only where the grid
// has more than one. Captions and names are escaped: a name is shown, never read as markup.
QString patternPreviewTable(const QString &pattern, int columns, int rows, int states, const RtvConfigObject *config);

#pragma once

#include <QString>

// How much of a text the windows show. Whatever a document, a file name, a device or a service
// says may be megabytes long, and Qt lays a label's, a tool tip's or a message box's text out
// whole, on the window's thread, before it draws any of it: a 4 MB error held the window for
// minutes. What is shown keeps the start and the end of each line and the first and last lines,
// with "…" where the rest was; the program's own texts stay far within the bounds.
namespace WzShownText {

struct Bounds
{
    // Characters of one line (a line break ends one), and lines.
    int lineCharacters;
    int lines;
};

// Every label, tool tip, item of a view and window title.
inline constexpr Bounds Shown{500, 50};

// The text within the bounds: itself when it fits.
QString cut(const QString &text, Bounds bounds = Shown);

// Whether cut() would change the text; cheap for a short text.
bool exceeds(const QString &text, Bounds bounds = Shown);

// The text within so many lines of so many characters each, counting the lines a long line
// wraps into: a message box's text, which must fit on the screen.
QString fitted(const QString &text, int lines, int lineCharacters);

} // namespace WzShownText

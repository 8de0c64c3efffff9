#include "widgets/controls/wzshowntext.h"

#include <QStringList>

#include <algorithm>

namespace {

constexpr QChar Ellipsis(0x2026);

// What Qt's layout breaks a line at: a line break, and the line and paragraph separators that a
// plain label's text becomes.
bool breaksLine(QChar c)
{
    return c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

qsizetype nextBreak(QStringView text, qsizetype from)
{
    for (qsizetype at = from; at < text.size(); ++at) {
        if (breaksLine(text.at(at)))
            return at;
    }
    return -1;
}

qsizetype lastBreak(QStringView text)
{
    for (qsizetype at = text.size() - 1; at >= 0; --at) {
        if (breaksLine(text.at(at)))
            return at;
    }
    return -1;
}

// A place to cut at that splits no character of two code units: moved back to its start, or
// (forward) past it.
qsizetype wholeBefore(QStringView text, qsizetype at)
{
    return at > 0 && at < text.size() && text.at(at).isLowSurrogate() && text.at(at - 1).isHighSurrogate() ? at - 1
                                                                                                           : at;
}

qsizetype wholeFrom(QStringView text, qsizetype at)
{
    return at > 0 && at < text.size() && text.at(at).isLowSurrogate() && text.at(at - 1).isHighSurrogate() ? at + 1
                                                                                                           : at;
}

// The line in at most that many characters: its start and end, "…" for its middle.
QString lineWithin(QStringView line, qsizetype characters)
{
    if (line.size() <= characters)
        return line.toString();
    if (characters <= 1)
        return QString(Ellipsis);
    const qsizetype head = wholeBefore(line, (characters - 1) * 2 / 3);
    const qsizetype tail = wholeFrom(line, line.size() - (characters - 1 - head));
    return line.left(head).toString() + Ellipsis + line.mid(tail).toString();
}

} // namespace

bool WzShownText::exceeds(const QString &text, Bounds bounds)
{
    qsizetype lines = 1;
    qsizetype lineStart = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (!breaksLine(text.at(at)))
            continue;
        if (at - lineStart > bounds.lineCharacters || ++lines > bounds.lines)
            return true;
        lineStart = at + 1;
    }
    return text.size() - lineStart > bounds.lineCharacters;
}

QString WzShownText::cut(const QString &text, Bounds bounds)
{
    if (!exceeds(text, bounds))
        return text;
    const QStringView all(text);
    QStringList kept;
    // The first lines, and the last one after "…" when there are more than the bounds hold.
    qsizetype start = 0;
    const int headLines = std::max(1, bounds.lines - 2);
    while (kept.size() < headLines) {
        const qsizetype end = nextBreak(all, start);
        kept << lineWithin(all.sliced(start, (end < 0 ? all.size() : end) - start), bounds.lineCharacters);
        if (end < 0)
            return kept.join(u'\n');
        start = end + 1;
    }
    const qsizetype last = lastBreak(all);
    if (last < start) {
        // Only one line more: within the bounds' lines.
        kept << lineWithin(all.sliced(start), bounds.lineCharacters);
        return kept.join(u'\n');
    }
    if (bounds.lines > 2 && nextBreak(all, start) == last)
        kept << lineWithin(all.sliced(start, last - start), bounds.lineCharacters);
    else
        kept << QString(Ellipsis);
    kept << lineWithin(all.sliced(last + 1), bounds.lineCharacters);
    return kept.join(u'\n');
}

QString WzShownText::fitted(const QString &text, int lines, int lineCharacters)
{
    lines = std::max(1, lines);
    lineCharacters = std::max(2, lineCharacters);
    const QStringView all(text);
    QStringList kept;
    qsizetype used = 0;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = nextBreak(all, start);
        const QStringView line = all.sliced(start, (end < 0 ? all.size() : end) - start);
        const qsizetype wrapped = std::max<qsizetype>(1, (line.size() + lineCharacters - 1) / lineCharacters);
        if (used + wrapped <= lines) {
            kept << line.toString();
            used += wrapped;
        } else {
            // The line takes the rest of the room; "…" at its end says that lines went after it.
            const qsizetype room = (lines - used) * lineCharacters;
            if (room > 0)
                kept << (end < 0 ? lineWithin(line, room) : lineWithin(line, room - 1) + Ellipsis);
            else if (!kept.isEmpty())
                kept.last() = lineWithin(kept.last(), kept.last().size() - 1) + Ellipsis;
            return kept.join(u'\n');
        }
        if (end < 0)
            return kept.join(u'\n');
        start = end + 1;
    }
}

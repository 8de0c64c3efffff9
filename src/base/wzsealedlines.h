#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// The one form of what the program keeps in folders that others may write into (an output's
// record of what its exports wrote, the log of a run writing there): lines of fields parted by
// blanks, the last field of each the seal of the others with the user's key (WzUserSeal). A line
// whose seal is not this user's is no line of the program's: what came with a received folder,
// another account's or another machine's, is never obeyed.
namespace WzSealedLines {

// The sealed line of fields, its line break included. A field must hold no blank or line break:
// an empty one is written as "-", a path as pathField gives it.
QByteArray line(const QList<QByteArray> &fields);
// A path as a field, percent-encoded: a name may hold blanks and line breaks.
QByteArray pathField(const QString &path);
QString pathOf(const QByteArray &field);
// An empty field, or one that may be empty, as a line holds it, and back.
QByteArray field(const QByteArray &value);
QByteArray unfield(const QByteArray &field);

} // namespace WzSealedLines

// Reads sealed lines as their bytes come, however they are cut into blocks, and hands each line's
// fields (without its seal) on. Reading stops at the first line that is not sealed with this
// user's key, or is longer than any line of ours, or that the taker refuses; a last line without
// its line break is a line cut short (a full disk, a run killed while it wrote) and is not taken.
class WzSealedLineReader
{
public:
    enum class Status {
        Reading,  // every line so far was taken
        Unsealed, // a line is not sealed with this user's key
        TooLong,  // a line is longer than any of ours
        Refused,  // the taker refused a line
    };
    // Takes the fields of a line; false stops the reading.
    using Take = std::function<bool(const QList<QByteArray> &fields)>;

    explicit WzSealedLineReader(Take take);

    // Reads on in data; false once the reading stopped.
    bool add(const char *data, qsizetype size);
    Status status() const { return m_status; }
    // The lines taken, and the bytes they make up from the start (where a line cut short begins).
    qsizetype linesTaken() const { return m_lines; }
    qint64 bytesTaken() const { return m_bytes; }

private:
    bool takeLine(const QByteArray &line);

    Take m_take;
    Status m_status = Status::Reading;
    QByteArray m_pending;
    qsizetype m_lines = 0;
    qint64 m_bytes = 0;
};

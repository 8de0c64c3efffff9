#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDeadlineTimer>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <optional>

class QIODevice;

// What reading one file that anybody may have made is allowed to cost: the bytes read at most (so
// many times the file's size and an allowance beyond), a time, and a flag that ends the reading
// from another thread. A file whose parts name the same bytes over and over stops at the budget.
struct WzReadBounds
{
    quint64 timesSize = 2;
    quint64 extraBytes = 1 << 16;
    QDeadlineTimer deadline{QDeadlineTimer::Forever};
    const std::atomic<bool> *canceled = nullptr;
};

// Random access to a file whose numbers claim anything: every position and length is checked
// against the file's size, as it was when the reader was made, before a byte is read or held, and
// no sum wraps; the bytes read count against the budget, and each piece read looks at the time
// and the flag. Once a bound is reached every later read fails, so a parser fails with it.
class WzBoundedReader
{
public:
    enum class Stop { None, OverBudget, Late, Canceled, ReadFailed };

    explicit WzBoundedReader(QIODevice &device, const WzReadBounds &bounds = {});

    quint64 size() const { return m_size; }
    // Whether count bytes from position lie inside the file.
    bool holds(quint64 position, quint64 count) const { return position <= m_size && count <= m_size - position; }
    // Exactly count bytes from position; none when they are not all in the file or a bound is
    // reached.
    std::optional<QByteArray> read(quint64 position, quint64 count);
    // Up to count bytes from position, at most one piece (a megabyte) and fewer at the file's
    // end; empty there or when a bound is reached.
    QByteArray readUpTo(quint64 position, quint64 count);
    // Hands count bytes from position to sink a piece at a time; false when they are not all in
    // the file or a bound is reached.
    bool feed(quint64 position, quint64 count, const std::function<void(QByteArrayView)> &sink);
    // Whether the reading may go on: looks at the time and the flag, as every piece read does, for a
    // parser's loops that read nothing (empty parts, many values of one piece).
    bool goesOn();
    // Why the reading stopped early; None while it goes on.
    Stop stop() const { return m_stop; }

private:
    // Reads up to count bytes at position into data (at most one piece); false once stopped.
    bool readPiece(quint64 position, qint64 count, QByteArray &data);

    QIODevice &m_device;
    WzReadBounds m_bounds;
    quint64 m_size = 0;
    quint64 m_budget = 0;
    Stop m_stop = Stop::None;
};

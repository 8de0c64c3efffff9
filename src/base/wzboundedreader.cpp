/*
 * Reads pieces of a device whose size is taken once, at construction, and sets the budget. read
 * and feed check the whole range first, then go through readPiece, which asks goesOn, charges the
 * budget, seeks and reads. The first reason to stop stays in m_stop and makes each later piece
 * fail.
 */
#include "base/wzboundedreader.h"

#include <QIODevice>

#include <algorithm>
#include <limits>

namespace {

// The time and the flag are looked at before each piece of this size.
constexpr quint64 boundedPieceBytes = 1 << 20;

quint64 saturatingBudget(quint64 size, const WzReadBounds &bounds)
{
    constexpr quint64 most = std::numeric_limits<quint64>::max();
    // The division tests for overflow before the product is made, and the next line does the same
    // for the sum. With the default bounds a file of 100 bytes gets 2 * 100 + 65536 = 65736.
    const quint64 times = bounds.timesSize != 0 && size > most / bounds.timesSize ? most : size * bounds.timesSize;
    return times > most - bounds.extraBytes ? most : times + bounds.extraBytes;
}

} // namespace

WzBoundedReader::WzBoundedReader(QIODevice &device, const WzReadBounds &bounds)
    : m_device(device)
    , m_bounds(bounds)
    , m_size(quint64(std::max<qint64>(device.size(), 0)))
    , m_budget(saturatingBudget(m_size, bounds))
{
}

bool WzBoundedReader::goesOn()
{
    if (m_stop != Stop::None)
        return false;
    if (m_bounds.canceled && *m_bounds.canceled)
        m_stop = Stop::Canceled;
    else if (m_bounds.deadline.hasExpired())
        m_stop = Stop::Late;
    return m_stop == Stop::None;
}

bool WzBoundedReader::readPiece(quint64 position, qint64 count, QByteArray &data)
{
    if (!goesOn())
        return false;
    if (quint64(count) > m_budget)
        m_stop = Stop::OverBudget;
    if (m_stop != Stop::None)
        return false;
    // Charged before the read and by the count asked for, so a short read costs as much as a full
    // one.
    m_budget -= quint64(count);
    data.resize(count);
    if (!m_device.seek(qint64(position))) {
        m_stop = Stop::ReadFailed;
        return false;
    }
    const qint64 got = m_device.read(data.data(), count);
    if (got < 0) {
        m_stop = Stop::ReadFailed;
        return false;
    }
    data.resize(got);
    return true;
}

std::optional<QByteArray> WzBoundedReader::read(quint64 position, quint64 count)
{
    if (!holds(position, count))
        return std::nullopt;
    QByteArray bytes;
    const bool whole = feed(position, count, [&bytes](QByteArrayView piece) { bytes.append(piece); });
    return whole ? std::optional<QByteArray>(bytes) : std::nullopt;
}

QByteArray WzBoundedReader::readUpTo(quint64 position, quint64 count)
{
    if (position >= m_size)
        return {};
    QByteArray bytes;
    readPiece(position, qint64(std::min({count, m_size - position, boundedPieceBytes})), bytes);
    return bytes;
}

bool WzBoundedReader::feed(quint64 position, quint64 count, const std::function<void(QByteArrayView)> &sink)
{
    if (!holds(position, count))
        return false;
    QByteArray piece;
    while (count > 0) {
        // An empty piece means the device ended before the size taken at construction; without
        // this test count would never shrink and the loop would not end. sink may have had earlier
        // pieces by then.
        if (!readPiece(position, qint64(std::min(count, boundedPieceBytes)), piece) || piece.isEmpty())
            return false;
        sink(piece);
        position += quint64(piece.size());
        count -= quint64(piece.size());
    }
    return true;
}

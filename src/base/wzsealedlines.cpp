/*
 * Writes lines of blank-separated fields that end in a seal over the text before it, and reads
 * them back from blocks of any size. The reader gathers bytes until a line break, checks the
 * line's length and seal, then hands its fields to the taker. The first failure sets a status that
 * ends reading for good.
 */
#include "base/wzsealedlines.h"

#include "base/wzreaderkinds.h"
#include "base/wzuserseal.h"

#include <QFile>

namespace {

constexpr int sealHexDigits = 32;

} // namespace

namespace WzSealedLines {

QByteArray line(const QList<QByteArray> &fields)
{
    const QByteArray text = fields.join(' ');
    return text + ' ' + WzUserSeal::of(text, sealHexDigits) + '\n';
}

QByteArray pathField(const QString &path)
{
    // A blank is written as "-": the name "-" is percent-encoded, so that it is never taken for one.
    return field(QFile::encodeName(path).toPercentEncoding("/", "-"));
}

QString pathOf(const QByteArray &field)
{
    // The bare "-" is resolved before decoding, so "%2D" still comes back as the name "-" and not
    // as an empty path.
    return QFile::decodeName(QByteArray::fromPercentEncoding(unfield(field)));
}

QByteArray field(const QByteArray &value)
{
    return value.isEmpty() ? QByteArrayLiteral("-") : value;
}

QByteArray unfield(const QByteArray &field)
{
    return field == "-" ? QByteArray() : field;
}

} // namespace WzSealedLines

WzSealedLineReader::WzSealedLineReader(Take take)
    : m_take(std::move(take))
{
}

bool WzSealedLineReader::add(const char *data, qsizetype size)
{
    if (m_status != Status::Reading)
        return false;
    m_pending.append(data, size);
    qsizetype start = 0;
    for (qsizetype end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n', start)) {
        if (end - start > SealedLineBounds.maxBytes) {
            m_status = Status::TooLong;
            return false;
        }
        if (!takeLine(m_pending.mid(start, end - start)))
            return false;
        // Counts the line break too: a first line of 40 bytes moves both counters to 41.
        m_bytes += end + 1 - start;
        start = end + 1;
    }
    m_pending.remove(0, start);
    // An unfinished line is measured as well, so input without line breaks cannot grow the buffer
    // from call to call.
    if (m_pending.size() > SealedLineBounds.maxBytes) {
        m_status = Status::TooLong;
        return false;
    }
    return true;
}

bool WzSealedLineReader::takeLine(const QByteArray &line)
{
    const qsizetype sealAt = line.lastIndexOf(' ');
    const QByteArray text = line.left(sealAt);
    // Refuses a line with no blank (-1) or with nothing before its only blank (0).
    if (sealAt <= 0 || line.mid(sealAt + 1) != WzUserSeal::of(text, sealHexDigits)) {
        m_status = Status::Unsealed;
        return false;
    }
    if (!m_take(text.split(' '))) {
        m_status = Status::Refused;
        return false;
    }
    ++m_lines;
    return true;
}

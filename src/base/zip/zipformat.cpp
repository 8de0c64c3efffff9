/*
 * Turns numbers, names and times into the byte forms of ZIP records and back, and screens entry
 * names. Wider getters build on get16 and put64 on put32, low half first. Nothing keeps state
 * between calls; encodeName settles the UTF-8 flag that madeBy reads, so it has to run first.
 */
#include "base/zip/zipformat.h"

#include <QStringDecoder>
#include <QStringList>

#include <zlib.h>

#include <algorithm>

namespace ZipFormat {

void put16(QByteArray &out, quint16 value)
{
    out.append(char(value & 0xFF));
    out.append(char(value >> 8));
}

void put32(QByteArray &out, quint32 value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((value >> shift) & 0xFF));
}

void put64(QByteArray &out, quint64 value)
{
    put32(out, quint32(value & 0xFFFFFFFFu));
    put32(out, quint32(value >> 32));
}

quint16 get16(const char *bytes)
{
    // Plain char may be signed: a byte such as 0x80 would sign-extend and overwrite the high byte.
    const auto *p = reinterpret_cast<const uchar *>(bytes);
    return quint16(p[0] | (p[1] << 8));
}

quint32 get32(const char *bytes)
{
    return quint32(get16(bytes)) | (quint32(get16(bytes + 2)) << 16);
}

quint64 get64(const char *bytes)
{
    return quint64(get32(bytes)) | (quint64(get32(bytes + 4)) << 32);
}

QString decodeName(const QByteArray &bytes, bool utf8Flag)
{
    if (utf8Flag)
        return QString::fromUtf8(bytes);
    // A lone byte E9 is invalid UTF-8, so it falls back to Latin-1 "é".
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    return decoder.hasError() ? QString::fromLatin1(bytes) : text;
}

QByteArray encodeName(const QString &name, quint16 *flags)
{
    const bool ascii = std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) {
        *flags &= quint16(~FlagUtf8Names);
        return name.toLatin1();
    }
    *flags |= FlagUtf8Names;
    return name.toUtf8();
}

quint16 madeBy(quint16 flags)
{
    constexpr quint16 madeByMsDos = 20;
    constexpr quint16 madeByNtfs = (11 << 8) | 20;
    return flags & FlagUtf8Names ? madeByNtfs : madeByMsDos;
}

quint32 crc32(const QByteArray &bytes)
{
    return quint32(
        ::crc32(::crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size())));
}

bool isSafeEntryName(const QString &name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('\\')) || name.startsWith(QLatin1Char('/')))
        return false;
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter())
        return false; // a drive letter
    // Only a whole ".." part is refused: "a/../b" fails, "a..b" passes.
    return !name.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

void dosDateTime(const QDateTime &when, quint16 *date, quint16 *time)
{
    const QDateTime local = when.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    // The year gets seven bits, 0 to 127 from 1980. Only the year is clamped: 3 May 1979 becomes 3
    // May 1980. Seconds are halved to fit five bits, so 59 is stored as 29.
    const int year = std::clamp(d.year(), 1980, 2107);
    *date = quint16(((year - 1980) << 9) | (d.month() << 5) | d.day());
    *time = quint16((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2));
}

} // namespace ZipFormat

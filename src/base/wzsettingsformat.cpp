#include "base/wzsettingsformat.h"

#include "base/wzreaderkinds.h"
#include "base/wzsystemutils.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>
#include <QLockFile>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtEndian>
#include <QVariant>

#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <optional>

// The text follows QSettings' IniFormat: "[section]" lines, "key=value" lines, keys with "/"
// written as "\" and other characters beyond letters, digits, "_", "-" and "." as "%XX" or
// "%UXXXX", values escaped and quoted where they must be, lists separated by ", ", and values of
// other types as "@Type(...)".

namespace {

const char hexDigits[] = "0123456789ABCDEF";

// How long a change of a value waits for another program's change of one.
constexpr int changeLockWaitMs = 5000;

bool isHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int octValue(char c)
{
    return c >= '0' && c <= '7' ? c - '0' : -1;
}

bool isAsciiLetterOrNumber(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

void appendEscapedKey(const QString &key, QByteArray &out)
{
    for (const QChar qch : key) {
        char16_t ch = qch.unicode();
        if (ch == u'/') {
            out += '\\';
        } else if (isAsciiLetterOrNumber(ch) || ch == u'_' || ch == u'-' || ch == u'.') {
            out += char(ch);
        } else if (ch <= 0xFF) {
            out += '%';
            out += hexDigits[ch / 16];
            out += hexDigits[ch % 16];
        } else {
            out += "%U";
            char code[4];
            for (int i = 3; i >= 0; --i) {
                code[i] = hexDigits[ch % 16];
                ch >>= 4;
            }
            out.append(code, 4);
        }
    }
}

QString unescapedKey(QByteArrayView key)
{
    const QString decoded = QString::fromUtf8(key);
    QString result;
    result.reserve(decoded.size());
    qsizetype i = 0;
    while (i < decoded.size()) {
        const QChar ch = decoded.at(i);
        if (ch == u'\\') {
            result += u'/';
            ++i;
            continue;
        }
        if (ch != u'%' || i == decoded.size() - 1) {
            result += ch;
            ++i;
            continue;
        }
        qsizetype first = i + 1;
        int digits = 2;
        if (decoded.at(first) == u'U') {
            ++first;
            digits = 4;
        }
        bool ok = false;
        const ushort code = first + digits <= decoded.size() ? decoded.mid(first, digits).toUShort(&ok, 16) : 0;
        if (!ok) {
            result += u'%';
            ++i;
            continue;
        }
        result += QChar(code);
        i = first + digits;
    }
    return result;
}

void appendEscapedString(const QString &text, QByteArray &out)
{
    bool needsQuotes = false;
    bool escapeNextIfDigit = false;
    // Bytes of byte arrays and streamed values stay bytes; other texts are written as UTF-8.
    const bool asUtf8 = !(text.startsWith(QLatin1String("@ByteArray(")) || text.startsWith(QLatin1String("@Variant("))
                          || text.startsWith(QLatin1String("@DateTime(")));
    const qsizetype start = out.size();
    QStringEncoder toUtf8(QStringEncoder::Utf8);
    for (const QChar qch : text) {
        const char16_t ch = qch.unicode();
        if (ch == u';' || ch == u',' || ch == u'=')
            needsQuotes = true;
        if (escapeNextIfDigit && isHexDigit(ch)) {
            out += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        escapeNextIfDigit = false;
        switch (ch) {
        case u'\0':
            out += "\\0";
            escapeNextIfDigit = true;
            break;
        case u'\a':
            out += "\\a";
            break;
        case u'\b':
            out += "\\b";
            break;
        case u'\f':
            out += "\\f";
            break;
        case u'\n':
            out += "\\n";
            break;
        case u'\r':
            out += "\\r";
            break;
        case u'\t':
            out += "\\t";
            break;
        case u'\v':
            out += "\\v";
            break;
        case u'"':
        case u'\\':
            out += '\\';
            out += char(ch);
            break;
        default:
            if (ch <= 0x1F || (ch >= 0x7F && !asUtf8)) {
                out += "\\x" + QByteArray::number(ch, 16);
                escapeNextIfDigit = true;
            } else if (asUtf8) {
                out += QByteArray(toUtf8(QStringView(&qch, 1)));
            } else {
                out += char(ch);
            }
        }
    }
    if (needsQuotes || (start < out.size() && (out.at(start) == ' ' || out.at(out.size() - 1) == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

void appendEscapedStringList(const QStringList &texts, QByteArray &out)
{
    // An empty list reads back as an invalid value, whose list is empty.
    if (texts.isEmpty()) {
        out += "@Invalid()";
        return;
    }
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i != 0)
            out += ", ";
        appendEscapedString(texts.at(i), out);
    }
}

void chopTrailingSpaces(QString &text, qsizetype limit)
{
    qsizetype n = text.size() - 1;
    while (n >= limit && (text.at(n) == u' ' || text.at(n) == u'\t'))
        text.truncate(n--);
}

// The value of a line: a text, or a list when it holds an unquoted ",".
bool unescapedStringList(QByteArrayView str, QString &text, QStringList &list)
{
    static const char escapeCodes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},  {'r', '\r'}, {'t', '\t'},
                                          {'v', '\v'}, {'"', '"'},  {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    bool isList = false;
    bool inQuotes = false;
    bool currentQuoted = false;
    QStringDecoder fromUtf8(QStringDecoder::Utf8);
    qsizetype i = 0;
    qsizetype chopLimit = 0;

    const auto skipSpaces = [&] {
        while (i < str.size() && (str.at(i) == ' ' || str.at(i) == '\t'))
            ++i;
    };
    // A numeric escape: its digits as far as they go.
    const auto numericEscape = [&](char16_t value, int base) {
        while (i < str.size()) {
            const int digit = base == 16 ? hexValue(str.at(i)) : octValue(str.at(i));
            if (digit < 0)
                break;
            value = char16_t(value * base + digit);
            ++i;
        }
        text += QChar(value);
    };

    // A value that ends inside an escape keeps its trailing spaces, as Qt's reader leaves them.
    const auto cutShort = [&] {
        if (isList)
            list.append(text);
        return isList;
    };

    skipSpaces();
    chopLimit = text.size();
    while (i < str.size()) {
        const char ch = str.at(i);
        if (ch == '\\') {
            ++i;
            if (i >= str.size())
                return cutShort();
            const char escaped = str.at(i++);
            const auto *code = std::find_if(std::begin(escapeCodes), std::end(escapeCodes),
                                            [escaped](const char(&entry)[2]) { return entry[0] == escaped; });
            if (code != std::end(escapeCodes)) {
                text += QLatin1Char((*code)[1]);
            } else if (escaped == 'x') {
                if (i >= str.size())
                    return cutShort();
                if (hexValue(str.at(i)) >= 0)
                    numericEscape(0, 16);
            } else if (const int digit = octValue(escaped); digit >= 0) {
                numericEscape(char16_t(digit), 8);
            } else if (escaped == '\n' || escaped == '\r') {
                // A line continued on the next one.
                if (i < str.size() && (str.at(i) == '\n' || str.at(i) == '\r') && str.at(i) != escaped)
                    ++i;
            }
            chopLimit = text.size();
        } else if (ch == '"') {
            ++i;
            currentQuoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipSpaces();
                chopLimit = text.size();
            }
        } else if (ch == ',' && !inQuotes) {
            if (!currentQuoted)
                chopTrailingSpaces(text, chopLimit);
            if (!isList) {
                isList = true;
                list.clear();
            }
            list.append(text);
            text.clear();
            currentQuoted = false;
            ++i;
            skipSpaces();
            chopLimit = text.size();
        } else {
            qsizetype j = i + 1;
            while (j < str.size() && str.at(j) != '\\' && str.at(j) != '"' && str.at(j) != ',')
                ++j;
            text += fromUtf8(str.sliced(i, j - i));
            i = j;
        }
    }
    if (!currentQuoted)
        chopTrailingSpaces(text, chopLimit);
    if (isList)
        list.append(text);
    return isList;
}

// The arguments of "@Rect(1 2 3 4)" and its kind, from the "(" at open.
QStringList splitArguments(const QString &text, qsizetype open)
{
    QStringList arguments;
    QString item;
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u')') {
            arguments.append(item);
            break;
        }
        if (c == u' ') {
            arguments.append(item);
            item.clear();
        } else {
            item.append(c);
        }
    }
    return arguments;
}

QString variantToString(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::UnknownType:
        return QStringLiteral("@Invalid()");
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return QLatin1String("@ByteArray(") + QLatin1String(bytes.constData(), bytes.size()) + QLatin1Char(')');
    }
    case QMetaType::QKeySequence:
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Float:
    case QMetaType::Double: {
        QString text = value.toString();
        if (text.contains(QChar::Null))
            return QLatin1String("@String(") + text + QLatin1Char(')');
        if (text.startsWith(u'@'))
            text.prepend(u'@');
        return text;
    }
    case QMetaType::QRect: {
        const QRect r = value.toRect();
        return QString::asprintf("@Rect(%d %d %d %d)", r.x(), r.y(), r.width(), r.height());
    }
    case QMetaType::QSize: {
        const QSize s = value.toSize();
        return QString::asprintf("@Size(%d %d)", s.width(), s.height());
    }
    case QMetaType::QPoint: {
        const QPoint p = value.toPoint();
        return QString::asprintf("@Point(%d %d)", p.x(), p.y());
    }
    default:
        break;
    }
    const bool dateTime = value.metaType().id() == QMetaType::QDateTime;
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
        stream << value;
    }
    return QLatin1String(dateTime ? "@DateTime(" : "@Variant(") + QLatin1String(bytes.constData(), bytes.size())
           + QLatin1Char(')');
}

// A value streamed by QDataStream ("@Variant(...)", "@DateTime(...)"), read within its bytes: Qt's
// own reader makes room for as many items as a list claims before it reads one (a few bytes that
// claim a billion points take gigabytes) and reads nested values by calling itself. Here every
// count must fit the bytes that are left, nesting stops after a few levels, and only the kinds of
// value settings hold are taken; anything else makes the whole value invalid. Single values of a
// known size are handed to Qt's reader, with exactly their bytes.
class StreamedValue
{
public:
    StreamedValue(QByteArrayView bytes, QDataStream::Version version)
        : m_bytes(bytes)
        , m_version(version)
    {
    }

    QVariant read()
    {
        std::optional<QVariant> value = readValue(0);
        return value ? *value : QVariant();
    }

private:
    // Deeper than any setting nests its lists and maps.
    static constexpr int MaxDepth = 32;

    bool fits(qsizetype bytes) const { return bytes >= 0 && m_bytes.size() - m_at >= bytes; }

    bool readU32(quint32 &value)
    {
        if (!fits(4))
            return false;
        value = qFromBigEndian<quint32>(m_bytes.data() + m_at);
        m_at += 4;
        return true;
    }

    // A count of items that each take at least itemBytes: no more than the bytes left hold.
    bool readCount(quint32 &count, qsizetype itemBytes)
    {
        return readU32(count) && qsizetype(count) <= (m_bytes.size() - m_at) / itemBytes;
    }

    // A string or byte array: its length (all ones for a null one) and its bytes.
    bool skipSized(bool utf16)
    {
        quint32 length = 0;
        if (!readU32(length))
            return false;
        if (length == 0xffffffffu)
            return true;
        if (utf16 && length % 2 != 0)
            return false;
        return fits(length) && (m_at += length, true);
    }

    // What Qt's reader makes of the bytes from start to here, in the stream's version.
    template <typename Kind>
    std::optional<Kind> byQt(qsizetype start) const
    {
        QByteArray slice = m_bytes.sliced(start, m_at - start).toByteArray();
        QDataStream stream(&slice, QIODevice::ReadOnly);
        stream.setVersion(m_version);
        Kind value;
        // Bounded: a slice this reader walked and sized itself first, of a kind settings hold
        stream >> value;
        if (stream.status() != QDataStream::Ok)
            return std::nullopt;
        return value;
    }

    std::optional<QString> readString()
    {
        const qsizetype start = m_at;
        return skipSized(true) ? byQt<QString>(start) : std::nullopt;
    }

    // The type in Qt 6's numbering of the kinds taken, from the stream's; UnknownType for others.
    int typeOf(quint32 streamed) const
    {
        const bool qt4 = m_version < QDataStream::Qt_5_0;
        if (streamed < 64 && streamed != 27) // all but the regular expression of Qt 4 and 5
            return int(streamed);
        if (streamed == (qt4 ? 135u : 38u))
            return QMetaType::Float;
        if (streamed == 67) // the same in Qt 4 and 5
            return QMetaType::QColor;
        if (streamed == (qt4 ? 76u : 75u))
            return QMetaType::QKeySequence;
        return QMetaType::UnknownType;
    }

    // The bytes a single value of the type takes; -1 for a kind not taken.
    qsizetype leafBytes(int type)
    {
        const bool qt4 = m_version < QDataStream::Qt_5_0;
        switch (type) {
        case QMetaType::Bool:
            return 1;
        case QMetaType::QChar:
            return 2;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::QTime:
            return 4;
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::QSize:
        case QMetaType::QPoint:
            return 8;
        case QMetaType::Float:
            return m_version >= QDataStream::Qt_4_6 ? 8 : 4;
        case QMetaType::QDate:
            return qt4 ? 4 : 8;
        case QMetaType::QRect:
        case QMetaType::QLine:
        case QMetaType::QSizeF:
        case QMetaType::QPointF:
            return 16;
        case QMetaType::QRectF:
        case QMetaType::QLineF:
            return 32;
        case QMetaType::QColor:
            return 11; // spec, then alpha, red, green, blue and padding of 16 bits
        case QMetaType::QDateTime:
            return dateTimeBytes();
        case QMetaType::QKeySequence: {
            quint32 keys = 0;
            const qsizetype start = m_at;
            const bool counted = readU32(keys);
            m_at = start;
            // Qt's reader takes no more than four keys, whatever the count claims.
            return counted ? 4 + 4 * qsizetype(std::min<quint32>(keys, 4)) : -1;
        }
        default:
            return -1;
        }
    }

    // A date, a time and the kind of time; an offset from UTC follows it in the streams of Qt 5.2
    // and later, a time zone (not taken) as well.
    qsizetype dateTimeBytes() const
    {
        const qsizetype dateAndTime = (m_version < QDataStream::Qt_5_0 ? 4 : 8) + 4;
        if (!fits(dateAndTime + 1))
            return -1;
        const qint8 spec = qint8(m_bytes.at(m_at + dateAndTime));
        if (m_version < QDataStream::Qt_5_2)
            return dateAndTime + 1;
        if (spec == Qt::OffsetFromUTC)
            return dateAndTime + 5;
        return spec == Qt::TimeZone ? -1 : dateAndTime + 1;
    }

    std::optional<QVariant> readValue(int depth)
    {
        const qsizetype start = m_at;
        quint32 streamed = 0;
        if (depth > MaxDepth || !readU32(streamed))
            return std::nullopt;
        if (m_version >= QDataStream::Qt_4_2 && !fits(1))
            return std::nullopt;
        if (m_version >= QDataStream::Qt_4_2)
            ++m_at; // whether it is null
        const int type = typeOf(streamed);
        switch (type) {
        case QMetaType::UnknownType:
            // An invalid value is followed by an empty text in the streams of Qt 4.
            if (streamed != 0 || (m_version < QDataStream::Qt_5_0 && !skipSized(true)))
                return std::nullopt;
            return QVariant();
        case QMetaType::QString:
        case QMetaType::QByteArray:
        case QMetaType::QUrl:
            if (!skipSized(type == QMetaType::QString))
                return std::nullopt;
            return byQt<QVariant>(start);
        case QMetaType::QStringList:
            return readList<QStringList>([this](int) { return readString(); }, depth);
        case QMetaType::QVariantList:
            return readList<QVariantList>([this](int d) { return readValue(d); }, depth);
        case QMetaType::QVariantMap:
            return readMap<QVariantMap>(depth);
        case QMetaType::QVariantHash:
            return readMap<QVariantHash>(depth);
        default:
            break;
        }
        const qsizetype bytes = leafBytes(type);
        if (bytes < 0 || !fits(bytes))
            return std::nullopt;
        m_at += bytes;
        return byQt<QVariant>(start);
    }

    template <typename List, typename ReadItem>
    std::optional<QVariant> readList(ReadItem readItem, int depth)
    {
        quint32 count = 0;
        if (!readCount(count, 4))
            return std::nullopt;
        List list;
        list.reserve(qsizetype(count));
        for (quint32 i = 0; i < count; ++i) {
            auto item = readItem(depth + 1);
            if (!item)
                return std::nullopt;
            list.append(*item);
        }
        return QVariant(list);
    }

    template <typename Map>
    std::optional<QVariant> readMap(int depth)
    {
        quint32 count = 0;
        if (!readCount(count, 8))
            return std::nullopt;
        Map map;
        for (quint32 i = 0; i < count; ++i) {
            const std::optional<QString> key = readString();
            const std::optional<QVariant> value = key ? readValue(depth + 1) : std::nullopt;
            if (!value)
                return std::nullopt;
            map.insert(*key, *value);
        }
        return QVariant(map);
    }

    QByteArrayView m_bytes;
    qsizetype m_at = 0;
    QDataStream::Version m_version;
};

QVariant stringToVariant(const QString &text)
{
    if (!text.startsWith(u'@'))
        return text;
    if (text.endsWith(u')')) {
        if (text.startsWith(QLatin1String("@ByteArray(")))
            return QStringView(text).sliced(11).chopped(1).toLatin1();
        if (text.startsWith(QLatin1String("@String(")))
            return QStringView(text).sliced(8).chopped(1).toString();
        if (text.startsWith(QLatin1String("@Variant(")) || text.startsWith(QLatin1String("@DateTime("))) {
            const bool dateTime = text.at(1) == u'D';
            const QByteArray bytes = QStringView(text).sliced(dateTime ? 10 : 9).chopped(1).toLatin1();
            return StreamedValue(bytes, dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0).read();
        }
        if (text.startsWith(QLatin1String("@Rect("))) {
            const QStringList a = splitArguments(text, 5);
            if (a.size() == 4)
                return QRect(a.at(0).toInt(), a.at(1).toInt(), a.at(2).toInt(), a.at(3).toInt());
        } else if (text.startsWith(QLatin1String("@Size("))) {
            const QStringList a = splitArguments(text, 5);
            if (a.size() == 2)
                return QSize(a.at(0).toInt(), a.at(1).toInt());
        } else if (text.startsWith(QLatin1String("@Point("))) {
            const QStringList a = splitArguments(text, 6);
            if (a.size() == 2)
                return QPoint(a.at(0).toInt(), a.at(1).toInt());
        } else if (text == QLatin1String("@Invalid()")) {
            return QVariant();
        }
    }
    if (text.startsWith(QLatin1String("@@")))
        return text.sliced(1);
    return text;
}

QVariant stringListToVariant(const QStringList &texts)
{
    QStringList plain = texts;
    for (QString &text : plain) {
        if (!text.startsWith(u'@'))
            continue;
        // One value of another type makes the whole list a list of values.
        if (text.size() < 2 || text.at(1) != u'@') {
            QVariantList values;
            values.reserve(texts.size());
            for (const QString &each : texts)
                values.append(stringToVariant(each));
            return values;
        }
        text.remove(0, 1);
    }
    return plain;
}

// Finds the next line of data from pos: its start and length, and where its first "=" outside
// quotes is (-1 when none). Comment lines and empty lines are passed over.
bool nextIniLine(QByteArrayView data, qsizetype &pos, qsizetype &lineStart, qsizetype &lineLength, qsizetype &equalsPos)
{
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    const auto isSpecial = [](char c) {
        return c == '\n' || c == '\r' || c == '"' || c == ';' || c == '=' || c == '\\';
    };
    const qsizetype size = data.size();
    bool inQuotes = false;
    equalsPos = -1;
    lineStart = pos;
    while (lineStart < size && isSpace(data.at(lineStart)))
        ++lineStart;
    qsizetype i = lineStart;
    while (i < size) {
        while (i < size && !isSpecial(data.at(i)))
            ++i;
        if (i == size)
            break;
        const char ch = data.at(i++);
        if (ch == '=') {
            if (!inQuotes && equalsPos == -1)
                equalsPos = i - 1;
        } else if (ch == '\n' || ch == '\r') {
            if (i == lineStart + 1) {
                ++lineStart;
            } else if (!inQuotes) {
                --i;
                break;
            }
        } else if (ch == '\\') {
            if (i < size) {
                const char escaped = data.at(i++);
                if (i < size) {
                    const char next = data.at(i);
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n'))
                        ++i;
                }
            }
        } else if (ch == '"') {
            inQuotes = !inQuotes;
        } else if (i == lineStart + 1) {
            // A comment line, to its end.
            while (i < size && data.at(i) != '\n' && data.at(i) != '\r')
                ++i;
            while (i < size && isSpace(data.at(i)))
                ++i;
            lineStart = i;
        } else if (!inQuotes) {
            --i;
            break;
        }
    }
    pos = i;
    lineLength = i - lineStart;
    return lineLength > 0;
}

QSettings::SettingsMap parsedIni(const QByteArray &bytes)
{
    QByteArrayView data(bytes);
    if (data.startsWith("\xef\xbb\xbf"))
        data = data.sliced(3);
    QSettings::SettingsMap map;
    QString section;
    qsizetype pos = 0;
    qsizetype lineStart = 0;
    qsizetype lineLength = 0;
    qsizetype equalsPos = -1;
    while (nextIniLine(data, pos, lineStart, lineLength, equalsPos)) {
        const QByteArrayView line = data.sliced(lineStart, lineLength);
        if (line.startsWith('[')) {
            const qsizetype close = line.indexOf(']');
            const QByteArrayView name = line.sliced(1, (close < 0 ? line.size() : close) - 1).trimmed();
            if (name.compare("general", Qt::CaseInsensitive) == 0)
                section.clear();
            else if (name.compare("%general", Qt::CaseInsensitive) == 0)
                section = QString::fromLatin1(name.sliced(1)) + u'/';
            else
                section = unescapedKey(name) + u'/';
            continue;
        }
        if (equalsPos < 0)
            continue;
        const QByteArrayView key = line.first(equalsPos - lineStart).trimmed();
        QString text;
        QStringList list;
        const bool isList = unescapedStringList(line.sliced(equalsPos - lineStart + 1), text, list);
        map.insert(section + unescapedKey(key), isList ? stringListToVariant(list) : stringToVariant(text));
    }
    return map;
}

QString fileNameOf(const QIODevice &device)
{
    const auto *file = qobject_cast<const QFileDevice *>(&device);
    return file ? file->fileName() : QString();
}

// Why the file is neither read nor written.
QString tooLargeToRead()
{
    return QCoreApplication::translate("WzSettingsFormat",
                                       "The file is larger than %1 MB and was not read; it is left as it is.")
        .arg(SettingsFileBounds.maxBytes >> 20);
}

bool readSettingsFile(QIODevice &device, QSettings::SettingsMap &map)
{
    if (device.size() > SettingsFileBounds.maxBytes) {
        map.clear();
        WzSettingsWrites::instance()->setReadRefused(fileNameOf(device), true);
        return false;
    }
    WzSettingsWrites::instance()->setReadRefused(fileNameOf(device), false);
    map = parsedIni(device.read(SettingsFileBounds.maxBytes));
    // Lines that are no setting are passed over, as Qt's reader does: failing the read would
    // make the next write drop every setting.
    return true;
}

bool writeSettingsFile(QIODevice &device, const QSettings::SettingsMap &map)
{
    auto *file = qobject_cast<QFileDevice *>(&device);
    const QString fileName = fileNameOf(device);
    // Written over, the file would lose all it holds for the little this run has set.
    if (WzSettingsWrites::instance()->isRefused(fileName)) {
        WzSettingsWrites::instance()->failed(fileName, tooLargeToRead());
        return false;
    }
    const QByteArray text = WzSettingsFormat::iniText(map);
    errno = 0;
    bool written = device.write(text) == text.size();
    // The writer buffers: what it holds goes to the file now, where a short write still shows.
    while (written && file && file->bytesToWrite() > 0)
        written = file->flush();
    if (written && (!file || file->error() == QFileDevice::NoError)) {
        WzSettingsWrites::instance()->wrote(fileName);
        return true;
    }
    WzSettingsWrites::instance()->failed(fileName, file ? saveFileError(*file) : device.errorString());
    return false;
}

} // namespace

QSettings::Format WzSettingsFormat::format()
{
    static const QSettings::Format registered =
        QSettings::registerFormat(QStringLiteral("conf"), readSettingsFile, writeSettingsFile);
    return registered;
}

void WzSettingsFormat::makeDefault()
{
    QSettings::setDefaultFormat(format());
}

void WzSettingsFormat::changeValue(const QString &key, const std::function<QVariant(const QVariant &)> &change)
{
    QSettings settings;
    // Beside the file, apart from the lock QSettings takes while it writes, which this one holds
    // across a write of its own.
    // file-gate: changes one value in the program's own settings file under its lock
    QLockFile lock(settings.fileName() + QStringLiteral(".change.lock"));
    // Without the lock (a folder that takes no file) the change is still made, from the file.
    const bool locked = lock.tryLock(changeLockWaitMs);
    QVariant stored = settings.value(key);
    QFile file(settings.fileName()); // file-gate: changes one value in the program's own settings file under its lock
    if (file.open(QIODevice::ReadOnly) && file.size() <= SettingsFileBounds.maxBytes) {
        const QSettings::SettingsMap onDisk = parsedIni(file.read(SettingsFileBounds.maxBytes));
        // What this program set and could not write yet counts where the file holds nothing.
        if (onDisk.contains(key))
            stored = onDisk.value(key);
    }
    settings.setValue(key, change(stored));
    settings.sync();
    if (locked)
        lock.unlock();
}

QSettings::SettingsMap WzSettingsFormat::settingsOf(const QByteArray &text)
{
    return parsedIni(text);
}

QByteArray WzSettingsFormat::iniText(const QSettings::SettingsMap &map)
{
    // By section, as QSettings groups them: the part of the key before its first "/".
    QMap<QString, QSettings::SettingsMap> sections;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const qsizetype slash = it.key().indexOf(u'/');
        sections[slash < 0 ? QString() : it.key().left(slash)].insert(slash < 0 ? it.key() : it.key().sliced(slash + 1),
                                                                      it.value());
    }
    QByteArray text;
    bool first = true;
    for (auto section = sections.cbegin(); section != sections.cend(); ++section) {
        QByteArray name;
        appendEscapedKey(section.key(), name);
        if (name.isEmpty())
            name = "[General]";
        else if (name.compare("general", Qt::CaseInsensitive) == 0)
            name = "[%General]";
        else
            name = '[' + name + ']';
        if (!first)
            text += '\n';
        first = false;
        text += name + '\n';
        for (auto entry = section->cbegin(); entry != section->cend(); ++entry) {
            appendEscapedKey(entry.key(), text);
            text += '=';
            const QVariant &value = entry.value();
            // A list of one value is written as that value: as a list it would read back as text.
            const int type = value.metaType().id();
            if (type == QMetaType::QStringList || (type == QMetaType::QVariantList && value.toList().size() != 1)) {
                QStringList texts;
                for (const QVariant &item : value.toList())
                    texts.append(variantToString(item));
                appendEscapedStringList(texts, text);
            } else {
                appendEscapedString(variantToString(value), text);
            }
            text += '\n';
        }
    }
    return text;
}

WzSettingsWrites *WzSettingsWrites::instance()
{
    static WzSettingsWrites writes;
    return &writes;
}

void WzSettingsWrites::wrote(const QString &fileName)
{
    const QMutexLocker locker(&m_mutex);
    m_failing.remove(fileName);
}

void WzSettingsWrites::failed(const QString &fileName, const QString &reason)
{
    {
        const QMutexLocker locker(&m_mutex);
        if (m_failing.contains(fileName))
            return;
        m_failing.insert(fileName, {reason, false});
    }
    emit writeFailed();
}

void WzSettingsWrites::setReadRefused(const QString &fileName, bool refused)
{
    const QMutexLocker locker(&m_mutex);
    if (refused)
        m_refused.insert(fileName);
    else
        m_refused.remove(fileName);
}

bool WzSettingsWrites::isRefused(const QString &fileName)
{
    const QMutexLocker locker(&m_mutex);
    return m_refused.contains(fileName);
}

void WzSettingsWrites::check()
{
    QSettings settings;
    settings.sync();
    if (settings.status() != QSettings::AccessError)
        return;
    // QSettings gives no reason when it could not start writing. A file that may not be written
    // says so when opened for writing (which changes nothing in it); otherwise a file of a few
    // bytes beside the settings fails the same way, and its failure says why.
    QString reason;
    QFile existing(settings.fileName()); // file-gate: probes whether the program's own settings folder can be written
    errno = 0;
    if (existing.exists() && !existing.open(QIODevice::ReadWrite)) {
        reason = saveFileError(existing);
    } else {
        existing.close();
        // file-gate: probes whether the program's own settings folder can be written
        QTemporaryFile probe(QFileInfo(settings.fileName()).absolutePath() + QStringLiteral("/.settings-XXXXXX"));
        errno = 0;
        if (!probe.open() || probe.write(QByteArray(256, '\n')) != 256 || !probe.flush())
            reason = saveFileError(probe);
    }
    failed(settings.fileName(), reason);
}

QList<WzSettingsWrites::Failure> WzSettingsWrites::failures()
{
    const QMutexLocker locker(&m_mutex);
    QList<Failure> failures;
    for (auto it = m_failing.begin(); it != m_failing.end(); ++it) {
        failures.append({it.key(), it->reason});
        it->told = true;
    }
    return failures;
}

QList<WzSettingsWrites::Failure> WzSettingsWrites::untold()
{
    const QMutexLocker locker(&m_mutex);
    QList<Failure> failures;
    for (auto it = m_failing.begin(); it != m_failing.end(); ++it) {
        if (!it->told)
            failures.append({it.key(), it->reason});
        it->told = true;
    }
    return failures;
}

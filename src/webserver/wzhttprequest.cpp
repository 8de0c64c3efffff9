/*
 * Turns the bytes of a request into values the server can decide on. parseHead() splits a head
 * into method, URL, query fields and headers, and hands a Range header to WzByteRange::parse();
 * resolve() later fits that range to the size of what is sent. The host functions build on each
 * other too: namesServer() parses the value, fills in the scheme's default port and asks
 * isThisMachine(). Nothing here keeps state between calls, and bad input shows only in the result:
 * an empty method, an absent range or false.
 */
#include "webserver/wzhttprequest.h"

#include <QList>
#include <QNetworkInterface>
#include <QUrlQuery>

namespace {

// A decimal number of up to 18 digits (fits qint64 without overflow); -1 when malformed.
qint64 parseOffset(const QByteArray &digits)
{
    if (digits.isEmpty() || digits.size() > 18)
        return -1;
    qint64 value = 0;
    for (char c : digits) {
        // Signs are refused like other non-digits, so a result of -1 can only mean malformed
        // input.
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

WzByteRange WzByteRange::parse(const QByteArray &value)
{
    WzByteRange range;
    const QByteArray v = value.trimmed();
    if (!v.startsWith("bytes="))
        return range;
    const QByteArray ranges = v.mid(6).trimmed();
    if (ranges.contains(','))
        return range; // several ranges: answered with the whole representation
    const qsizetype dash = ranges.indexOf('-');
    if (dash < 0)
        return range;
    const QByteArray a = ranges.left(dash).trimmed();
    const QByteArray b = ranges.mid(dash + 1).trimmed();
    // "bytes=-500" arrives here with b = "500". For "bytes=-" both sides are empty, parseOffset()
    // gives -1 and the range is ignored.
    if (a.isEmpty()) {
        const qint64 n = parseOffset(b);
        if (n < 0)
            return range;
        range.suffix = n;
    } else {
        const qint64 first = parseOffset(a);
        const qint64 last = b.isEmpty() ? -1 : parseOffset(b);
        // A reversed range such as "bytes=5-2" counts as malformed, not as unsatisfiable.
        if (first < 0 || (!b.isEmpty() && (last < 0 || last < first)))
            return range;
        range.first = first;
        range.last = last;
    }
    range.present = true;
    return range;
}

// Writes start and end only with Partial. Of 1000 bytes, "bytes=-300" gives 700 to 999,
// "bytes=900-5000" gives 900 to 999, and "bytes=1000-" is unsatisfiable because offsets count from
// 0.
WzByteRange::Result WzByteRange::resolve(qint64 size, qint64 *start, qint64 *end) const
{
    if (!present)
        return Result::None;
    if (suffix >= 0) {
        // An empty representation has no last byte: end would come out as -1.
        if (suffix == 0 || size == 0)
            return Result::Unsatisfiable;
        *start = qMax<qint64>(0, size - suffix);
        *end = size - 1;
        return Result::Partial;
    }
    if (first >= size)
        return Result::Unsatisfiable;
    *start = first;
    *end = (last < 0 || last >= size) ? size - 1 : last;
    return Result::Partial;
}

WzHttpRequest WzHttpRequest::parseHead(const QByteArray &head)
{
    WzHttpRequest request;
    QList<QByteArray> lines = head.split('\n');
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    if (lines.isEmpty())
        return request;

    const QList<QByteArray> words = lines.first().simplified().split(' ');
    if (words.size() < 2 || words.at(0).isEmpty())
        return request;
    // The method is stored only after this check, so a lower-case or garbled one leaves isValid()
    // false.
    for (char c : words.at(0)) {
        if (c < 'A' || c > 'Z')
            return request;
    }
    request.method = words.at(0);
    request.url = QUrl(QString::fromLatin1(words.at(1)), QUrl::TolerantMode);
    // Callers must not decode path again: "%2541" has become "%41" here and would turn into "A".
    request.path = request.url.path(QUrl::FullyDecoded);
    const QUrlQuery query(request.url);
    // A plus sign stays one here, unlike in parseForm(), since QUrlQuery does not read it as a
    // space.
    for (const auto &item : query.queryItems(QUrl::FullyDecoded))
        request.fields.insert(item.first, item.second);

    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        // Only the first colon splits the line, so "Host: localhost:8080" keeps its port.
        request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    if (request.headers.contains("range"))
        request.range = WzByteRange::parse(request.headers.value("range"));
    // A malformed length, or one of more than 18 digits, counts as 0, like a missing header.
    if (request.headers.contains("content-length"))
        request.contentLength = qMax<qint64>(0, parseOffset(request.headers.value("content-length")));
    return request;
}

QMap<QString, QString> WzHttpRequest::parseForm(const QByteArray &body)
{
    QMap<QString, QString> fields;
    QByteArray text = body;
    // Done before percent-decoding, so that an encoded plus survives: "a+b%2Bc" becomes "a b+c".
    text.replace('+', "%20");
    for (const QByteArray &part : text.split('&')) {
        if (part.isEmpty())
            continue;
        const qsizetype eq = part.indexOf('=');
        // A part without "=" is stored as a value under the empty key.
        const QByteArray key = eq < 0 ? QByteArray() : part.left(eq);
        const QByteArray value = eq < 0 ? part : part.mid(eq + 1);
        fields.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(key)),
                      QString::fromUtf8(QByteArray::fromPercentEncoding(value)));
    }
    return fields;
}

namespace WzHttpText {

QByteArray html(const QString &text)
{
    // The apostrophe is replaced last; earlier, the "&" of its entity would be escaped again.
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;")).toUtf8();
}

QByteArray urlPath(const QString &path)
{
    // "?", "#" and "%" are encoded, so a file name holding them stays part of the path.
    return QUrl::toPercentEncoding(path, "/-._~!$()*+,;=:@");
}

bool isSafeHeaderValue(const QByteArray &value)
{
    return !value.contains('\r') && !value.contains('\n') && !value.contains('\0');
}

} // namespace WzHttpText

namespace WzHttpHost {

bool parse(const QByteArray &value, QString *name, int *port)
{
    const QByteArray host = value.trimmed().toLower();
    QByteArray portText;
    if (host.startsWith('[')) {
        const qsizetype close = host.indexOf(']');
        if (close < 0)
            return false;
        *name = QString::fromLatin1(host.mid(1, close - 1));
        const QByteArray rest = host.mid(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(':'))
            return false;
        portText = rest.mid(1);
        if (rest.startsWith(':') && portText.isEmpty())
            return false;
    } else {
        const qsizetype colon = host.indexOf(':');
        // A second colon means an IPv6 address without brackets, where the port could not be told
        // from the address.
        if (colon >= 0 && (host.indexOf(':', colon + 1) >= 0 || colon + 1 == host.size()))
            return false;
        *name = QString::fromLatin1(colon < 0 ? host : host.left(colon));
        portText = colon < 0 ? QByteArray() : host.mid(colon + 1);
    }
    if (name->isEmpty())
        return false;
    *port = -1;
    if (!portText.isEmpty()) {
        const qint64 number = portText.size() <= 5 ? parseOffset(portText) : -1;
        if (number < 0 || number > 65535)
            return false;
        *port = int(number);
    }
    return true;
}

bool isThisMachine(const QString &name, bool servesNetwork, const QHostAddress &arrivedAt)
{
    if (name == QLatin1String("localhost") || name == QLatin1String("127.0.0.1") || name == QLatin1String("::1"))
        return true;
    if (!servesNetwork)
        return false;
    // QHostAddress reads address literals and looks up no names, so a foreign host name ends here
    // whatever it resolves to.
    const QHostAddress address(name);
    if (address.isNull())
        return false;
    return address.isEqual(arrivedAt, QHostAddress::TolerantConversion)
           || QNetworkInterface::allAddresses().contains(address);
}

bool namesServer(const QByteArray &value, quint16 port, bool tls, bool servesNetwork, const QHostAddress &arrivedAt)
{
    QString name;
    int named = -1;
    if (!parse(value, &name, &named))
        return false;
    // "localhost" alone means port 80 without TLS, so it does not name a server on 8080.
    const int expected = named < 0 ? (tls ? 443 : 80) : named;
    return expected == port && isThisMachine(name, servesNetwork, arrivedAt);
}

} // namespace WzHttpHost

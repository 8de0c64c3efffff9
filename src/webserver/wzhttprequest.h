#pragma once
// The request head of the preview server: parsing, byte ranges and the escaping of what a
// request echoes back. Pure functions, so that they can be tested without sockets.
#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QString>
#include <QUrl>

// A Range header of one byte range. Lists of ranges and malformed values are ignored, as
// a server may do, and the whole representation is sent.
struct WzByteRange
{
    enum class Result { None, Partial, Unsatisfiable };

    bool present = false;
    qint64 first = -1;  // -1 for a suffix range
    qint64 last = -1;   // -1 when open to the end
    qint64 suffix = -1; // length of a suffix range ("bytes=-500")

    // Parses the value of a Range header ("bytes=100-", "bytes=-500", "bytes=0-0").
    static WzByteRange parse(const QByteArray &value);
    // The bytes [start, end] of a representation of the given size.
    Result resolve(qint64 size, qint64 *start, qint64 *end) const;
};

struct WzHttpRequest
{
    QByteArray method; // "GET", "HEAD", "POST" or whatever the client sent
    QUrl url;
    QString path;                         // fully percent-decoded
    QMap<QString, QString> fields;        // query items (GET, HEAD) or form fields (POST)
    QMap<QByteArray, QByteArray> headers; // names in lower case; a repeated name keeps the last
    WzByteRange range;
    qint64 contentLength = 0;

    bool isValid() const { return !method.isEmpty(); }
    QByteArray header(const QByteArray &lowerName) const { return headers.value(lowerName); }

    // Parses a complete head (request line and header lines, without the blank line).
    // An empty method means the request line was unusable.
    static WzHttpRequest parseHead(const QByteArray &head);
    // Form fields of an application/x-www-form-urlencoded body.
    static QMap<QString, QString> parseForm(const QByteArray &body);
};

namespace WzHttpText {
// Text for an HTML page: < > & " ' escaped.
QByteArray html(const QString &text);
// A path for an href or a Location header: percent-encoded, "/" kept.
QByteArray urlPath(const QString &path);
// A header value may not carry CR, LF or NUL: such a header would split the response.
bool isSafeHeaderValue(const QByteArray &value);
} // namespace WzHttpText

// Which names a request may give for a server of this program (its Host header, the Origin of a
// page). A page of another site can make its own name resolve to this machine (DNS rebinding);
// its requests then carry that name, and are not ours to answer.
namespace WzHttpHost {
// The name and port of a Host value ("localhost:8080", "[::1]:80", "127.0.0.1"); the name in
// lower case, an IPv6 address without its brackets, the port -1 when the value gives none. False
// for anything else.
bool parse(const QByteArray &value, QString *name, int *port);
// Whether the name stands for this machine: localhost, 127.0.0.1 or ::1, and, for a server that
// the network may reach, one of the machine's own addresses (arrivedAt, the address the request
// came to, is one).
bool isThisMachine(const QString &name, bool servesNetwork, const QHostAddress &arrivedAt = {});
// Whether a Host header names the server on that port (a value without a port names the scheme's
// default one, 80 or with TLS 443).
bool namesServer(const QByteArray &value, quint16 port, bool tls, bool servesNetwork, const QHostAddress &arrivedAt);
} // namespace WzHttpHost

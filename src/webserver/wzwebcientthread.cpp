#include "webserver/wzwebcientthread.h"

#include "base/wzworkeroutcome.h"

#include "base/wzfilegate.h"
#include "base/wzoutputrecords.h"
#include "base/wzreaderkinds.h"
#include "base/zip/zipformat.h"
#include "base/zip/zipreader.h"
#include "webserver/wzhttpserverhandler.h"
#include "webserver/wzservedpackage.h"
#include "webserver/wzwebserverlog.h"

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QHash>
#include <QMetaMethod>
#include <QMimeType>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSslSocket>
#include <QtConcurrent/QtConcurrentRun>
#include <QTcpSocket>
#include <QTimer>

#include <cstring>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 chunkSize = 128 * 1024;
constexpr qint64 writeWatermark = 256 * 1024;
constexpr qint64 maxHeadSize = WebRequestHeadBounds.maxBytes;
constexpr qint64 maxPostBody = WebRequestBodyBounds.maxBytes;
constexpr int lingerMs = 5000;

const QByteArray htmlType = "Content-Type: text/html; charset=\"utf-8\"\r\n";

bool isCacheable(const QString &mimeName, const QString &rest)
{
    return mimeName.startsWith(QLatin1String("image")) || mimeName.startsWith(QLatin1String("video"))
           || (mimeName == QLatin1String("application/json") && rest.contains(QLatin1String("images")));
}

// Encoded dots, slashes and NULs left after decoding: a double-encoded path.
bool hasEncodedTraversal(const QString &rest)
{
    static const QRegularExpression encoded(QStringLiteral("%(2e|2f|5c|00)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return rest.contains(QChar(0)) || rest.contains(encoded);
}

// Compared in a time that tells nothing of where they differ.
bool sameSecret(const QString &given, const QString &secret)
{
    if (given.size() != secret.size())
        return false;
    char16_t difference = 0;
    for (qsizetype i = 0; i < given.size(); ++i)
        difference |= given.at(i).unicode() ^ secret.at(i).unicode();
    return difference == 0;
}

// Whole path components: "/a/bc" is not inside "/a/b".
bool isInside(const QString &path, const QString &base)
{
    if (base == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == base || path.startsWith(base + QLatin1Char('/'));
}

QByteArray lengthLine(qint64 length)
{
    return "Content-Length: " + QByteArray::number(length) + "\r\n";
}

QByteArray rangeLine(qint64 start, qint64 end, qint64 size)
{
    return "Content-Range: bytes " + QByteArray::number(start) + '-' + QByteArray::number(end) + '/'
           + QByteArray::number(size) + "\r\n";
}

struct FileType
{
    QString name;
    bool html = false;
};

// MIME type from name and content. A suffix that names one type alone is remembered per
// thread; others are looked up with the file's first bytes each time.
FileType fileType(const QMimeDatabase &db, const QString &path, QIODevice *file)
{
    thread_local QHash<QString, FileType> bySuffix;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot > path.lastIndexOf(QLatin1Char('/')) ? path.mid(dot).toLower() : QString();
    if (!suffix.isEmpty()) {
        auto it = bySuffix.constFind(suffix);
        if (it != bySuffix.cend())
            return it.value();
    }
    const QMimeType mime = db.mimeTypeForFileNameAndData(path, file);
    file->seek(0);
    const FileType type{mime.name(), mime.inherits(QStringLiteral("text/html"))};
    if (!suffix.isEmpty() && db.mimeTypesForFileName(path).size() == 1 && db.mimeTypesForFileName(path).first() == mime
        && bySuffix.size() < 256)
        bySuffix.insert(suffix, type);
    return type;
}

} // namespace

WzWebCientThread::WzWebCientThread(WzHttpServer *server, qintptr socketDescriptor, const QString &item, QObject *parent)
    : QObject(parent)
    , server(server)
    , socketDescriptor(socketDescriptor)
    , m_item(item)
{
}

WzWebCientThread::~WzWebCientThread()
{
    server->removeHeadWaiter(this);
    if (socket)
        socket->abort();
    leavePlace();
}

void WzWebCientThread::leavePlace()
{
    if (m_holdsPlace.exchange(false))
        server->placeFreed();
}

void WzWebCientThread::start()
{
    QTcpSocket *s = nullptr;
    if (server->useSsl()) {
        auto *ssl = new QSslSocket(this);
        ssl->setLocalCertificate(server->certificate());
        ssl->setPrivateKey(server->privateKey());
        ssl->setPeerVerifyMode(QSslSocket::VerifyNone);
        connect(ssl, &QSslSocket::sslErrors, this,
                [](const QList<QSslError> &errors) { qCDebug(lcWebServer) << errors; });
        s = ssl;
    } else {
        s = new QTcpSocket(this);
    }
    socket = s;
    // Plain connections write straight to the kernel, without a copy in the socket's buffer;
    // only what the kernel does not take yet is buffered.
    const QIODevice::OpenMode mode =
        server->useSsl() ? QIODevice::ReadWrite : QIODevice::ReadWrite | QIODevice::Unbuffered;
    if (!s->setSocketDescriptor(socketDescriptor, QAbstractSocket::ConnectedState, mode)) {
        deleteLater();
        return;
    }
    m_peer = s->peerAddress();
    // What a client sends beyond a request waits in the system, not in memory.
    s->setReadBufferSize(maxHeadSize + maxPostBody + 1);
    m_headTimer = new QTimer(this);
    m_headTimer->setSingleShot(true);
    connect(m_headTimer, &QTimer::timeout, this, [this] { closeConnection(); });
    m_headTimer->start(server->headTimeout());
    m_idleTimer = new QTimer(this);
    m_idleTimer->setSingleShot(true);
    connect(m_idleTimer, &QTimer::timeout, this, [this] {
        if (socket)
            socket->abort();
        deleteLater();
    });
    connect(s, &QTcpSocket::readyRead, this, &WzWebCientThread::readSocket);
    connect(s, &QTcpSocket::bytesWritten, this, [this] {
        if (m_state == State::Sending)
            m_idleTimer->start(server->idleTimeout());
        pump();
    });
    connect(s, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    // A failed handshake or a reset connection ends the request; nothing more can be sent.
    connect(s, &QAbstractSocket::errorOccurred, this, [this] {
        if (socket)
            socket->abort();
        deleteLater();
    });
    server->addHeadWaiter(this);
    if (auto *ssl = qobject_cast<QSslSocket *>(s))
        ssl->startServerEncryption();
    else
        readSocket();
}

void WzWebCientThread::readSocket()
{
    if (!socket)
        return;
    if (m_state == State::Sending || m_state == State::Closing) {
        socket->readAll(); // the one request is answered; anything more is dropped
        return;
    }
    m_in += socket->read(maxHeadSize + maxPostBody + 1 - m_in.size());
    if (m_state == State::ReadingHead) {
        qsizetype end = m_in.indexOf("\r\n\r\n");
        qsizetype skip = 4;
        const qsizetype lf = m_in.indexOf("\n\n");
        if (lf >= 0 && (end < 0 || lf < end)) {
            end = lf;
            skip = 2;
        }
        if (end < 0) {
            if (m_in.size() > maxHeadSize)
                sendStatus(431, "Request Header Fields Too Large");
            return;
        }
        if (end > maxHeadSize) {
            sendStatus(431, "Request Header Fields Too Large");
            return;
        }
        m_request = WzHttpRequest::parseHead(m_in.left(end));
        m_in.remove(0, end + skip);
        if (m_request.method == "POST") {
            if (m_request.contentLength > maxPostBody) {
                sendStatus(413, "Content Too Large");
                return;
            }
            m_state = State::ReadingBody;
        } else {
            dispatch();
            return;
        }
    }
    if (m_state == State::ReadingBody && m_in.size() >= m_request.contentLength) {
        m_in.truncate(m_request.contentLength);
        dispatch();
    }
}

void WzWebCientThread::dispatch()
{
    m_headTimer->stop();
    server->removeHeadWaiter(this);
    m_state = State::Sending;
    if (!m_request.isValid()) {
        sendStatus(400, "Bad Request");
        return;
    }
    // Only requests that name this server are answered, handlers included: a page of another site
    // whose name leads here must not read what is served.
    if (!WzHttpHost::namesServer(m_request.header("host"), socket->localPort(), server->useSsl(), !server->localOnly(),
                                 socket->localAddress())) {
        if (logging())
            log(m_peer.toString() + QStringLiteral(" - refused, Host: ")
                + QString::fromLatin1(m_request.header("host").left(256)));
        sendStatus(421, "Misdirected Request");
        return;
    }
    const QByteArray &method = m_request.method;
    if (method != "GET" && method != "HEAD" && method != "POST") {
        sendStatus(405, "Method Not Allowed", "Allow: GET, HEAD, POST\r\n");
        return;
    }
    m_tables = server->tables();
    // Handlers answer this machine's own browser (sign-in callbacks, help) on the server's own
    // port; never the network, nor a page of a served item.
    const bool askHandlers = m_peer.isLoopback() && m_item.isEmpty();
    if (method == "POST") {
        const QMap<QString, QString> fields = WzHttpRequest::parseForm(m_in);
        for (const auto &handler : std::as_const(m_tables.handlers)) {
            if (askHandlers && handler && handler->handlePost(socket, m_request.path, fields)) {
                pump();
                return;
            }
        }
        if (logging())
            log(m_peer.toString() + QStringLiteral(" - POST ") + m_request.path + QStringLiteral(" not found"));
        sendDevice("HTTP/1.0 404 Not Found\r\nConnection: close\r\nContent-Type: text/plain; charset=\"utf-8\"\r\n\r\n"
                   "File not found: "
                       + m_request.path.toUtf8() + "\n",
                   {}, 0, true);
        return;
    }
    for (const auto &handler : std::as_const(m_tables.handlers)) {
        if (askHandlers && handler && handler->handleGet(socket, m_request)) {
            pump();
            return;
        }
    }
    serveFile(m_request.path, method == "GET", m_request.range);
}

void WzWebCientThread::serveFile(const QString &path, bool isGet, const WzByteRange &range)
{
    const qsizetype slash = path.indexOf(QLatin1Char('/'), 1);
    if (slash <= 0) {
        serveRoot(path, isGet);
        return;
    }
    const QString folder = path.mid(1, slash - 1);
    const QString rest = path.mid(slash + 1);
    const qsizetype tilde = folder.indexOf(QLatin1Char('~'));
    const QString prefix = tilde >= 0 ? folder.left(tilde) : folder;
    // An item is served on its own port only, to addresses that carry its token; the answer
    // otherwise is the same whether or not the prefix names an item.
    const auto item = m_tables.items.constFind(prefix);
    if (item == m_tables.items.cend() || prefix != m_item || tilde < 0
        || !sameSecret(folder.mid(tilde + 1), item->token)) {
        sendForbidden(prefix, rest, !prefix.isEmpty());
        return;
    }
    if (item->package)
        servePackageEntry(path, prefix, rest, *item->package, isGet, range);
    else
        serveFolderEntry(path, prefix, rest, item->location, isGet, range);
}

void WzWebCientThread::serveFolderEntry(const QString &path, const QString &prefix, const QString &rest,
                                        const QString &base, bool isGet, const WzByteRange &range)
{
    if (hasEncodedTraversal(rest)) {
        sendForbidden(prefix, rest, false);
        return;
    }
    const QString cleanBase = QDir::cleanPath(base);
    const QString local = QDir::cleanPath(cleanBase + QLatin1Char('/') + rest);
    if (!isInside(local, cleanBase)) {
        sendForbidden(prefix, rest, false);
        return;
    }
    const auto notFound = [&] {
        if (logging())
            log(m_peer.toString() + QStringLiteral(" - GET ") + path + QStringLiteral(" not found"));
        sendNotFound("<html><body><pre>File not found: " + WzHttpText::html(rest)
                     + "<br>\n"
                       "<a href='/'>index</a></pre></body></html>\n");
    };
    // An export's journal and records tell how the folder came about, not what it shows.
    if (isOutputRecordPath(rest)) {
        notFound();
        return;
    }
    const QString relative =
        local == cleanBase ? QString() : local.mid(cleanBase.size() + (cleanBase.endsWith(QLatin1Char('/')) ? 0 : 1));
    // An item of what an export wrote serves that, and nothing else its folder holds.
    const std::shared_ptr<const WzServedFiles> served = m_tables.items.value(prefix).files;
    if (served && !served->servesFile(relative) && !served->holdsFolder(relative)) {
        notFound();
        return;
    }
    // What is served is read as an export reads what it publishes: the same gate decides.
    const WzFileGate gate({cleanBase});
    WzGatedFile file = gate.openFile(local);
    if (file.refusal() == WzGatedFile::Refusal::NotRegular) {
        WzGatedFile folder = gate.openFolder(local);
        if (folder.isOpen()) {
            serveListing(path, relative, std::move(folder), served, isGet);
            return;
        }
    }
    if (served && !served->servesFile(relative)) {
        notFound();
        return;
    }
    switch (file.refusal()) {
    case WzGatedFile::Refusal::None:
        break;
    case WzGatedFile::Refusal::Outside:
    case WzGatedFile::Refusal::Hidden:
        sendForbidden(prefix, rest, false);
        return;
    case WzGatedFile::Refusal::NotRegular:
    case WzGatedFile::Refusal::Missing:
    case WzGatedFile::Refusal::Failed:
        notFound();
        return;
    }
    std::unique_ptr<QFile> device = file.takeDevice();
    if (!device) {
        notFound();
        return;
    }
    const FileType type = fileType(server->mimeDatabase(), local, device.get());
    if (logging())
        log(m_peer.toString() + QStringLiteral(" - GET ") + path + QStringLiteral(" --> ") + local);
    // Without a live-reload channel (port 0) the script could only fail to connect: pages go out
    // as they are. With it, a page goes out as it is read, the script put in on the way: its
    // length is known at its end, which the connection's end marks.
    if (local.endsWith(QLatin1String(".html")) && server->liveReloadPort() > 0) {
        const QByteArray head = "HTTP/1.1 200 Ok\r\n" + commonHeaders(false) + htmlType + "\r\n";
        if (isGet)
            sendDevice(head, injectLiveReload(prefix, std::move(device)), -1, false);
        else
            sendDevice(head, {}, 0, false);
        return;
    }
    QByteArray head;
    qint64 start = 0;
    qint64 length = 0;
    if (!contentHead(range, file.size(), type.html ? htmlType : "Content-Type: " + type.name.toLatin1() + "\r\n",
                     isCacheable(type.name, rest), &head, &start, &length))
        return;
    if (!isGet) {
        sendDevice(head, {}, 0, false);
        return;
    }
    if (start > 0 && !device->seek(start)) {
        closeConnection();
        return;
    }
    sendDevice(head, std::move(device), length, false);
}

void WzWebCientThread::serveListing(const QString &path, const QString &relative, WzGatedFile folder,
                                    std::shared_ptr<const WzServedFiles> served, bool isGet)
{
    if (!server->takeListingPlace()) {
        sendStatus(503, "Service Unavailable", "Retry-After: 1\r\n");
        return;
    }
    auto opened = std::make_shared<WzGatedFile>(std::move(folder));
    WzHttpServer *owner = server;
    // The page too is made there: it names thousands of entries.
    using Page = WzWorkerOutcome<QByteArray>;
    const QFuture<Page> future =
        QtConcurrent::run(owner->listingPool(), [owner, opened, path, relative, served, address = qrAddress()] {
            const auto leave = qScopeGuard([owner] { owner->leaveListingPlace(); });
            return WzWorker::runCaught([&] {
                // The folder as the item shows it: never where it lies on this machine.
                return indexPage(path, QLatin1Char('/') + relative, listing(*opened, relative, served.get()), address);
            });
        });
    auto *watcher = new QFutureWatcher<Page>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, isGet] {
        watcher->deleteLater();
        const Page outcome = watcher->result();
        if (outcome.failed()) {
            sendStatus(503, "Service Unavailable", "Retry-After: 1\r\n");
            return;
        }
        const QByteArray page = *outcome.value;
        sendDevice("HTTP/1.1 200 Ok\r\n" + commonHeaders(false) + htmlType + lengthLine(page.size()) + "\r\n"
                       + (isGet ? page : QByteArray()),
                   {}, 0, false);
    });
    watcher->setFuture(future);
}

WzWebCientThread::Listing WzWebCientThread::listing(const WzGatedFile &folder, const QString &relative,
                                                    const WzServedFiles *served)
{
    // Only what a request for it would get: a file of one name, a folder, neither hidden nor a
    // link, and, of an item that serves some files alone, those. Each entry is looked at once,
    // in its folder as it was opened, without following anything.
    Listing entries;
    const int copy = folder.isOpen() ? ::fcntl(folder.descriptor(), F_DUPFD_CLOEXEC, 0) : -1;
    DIR *names = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (!names) {
        if (copy >= 0)
            ::close(copy);
        return entries;
    }
    ::rewinddir(names);
    int read = 0;
    qsizetype listedBytes = 0;
    while (const dirent *entry = ::readdir(names)) {
        // Cap: the names a listing sends, not what it reads
        if (++read > maxListingReads || listedBytes > maxListedBytes) {
            entries.cut = true;
            break;
        }
        if (entry->d_name[0] == '.')
            continue;
        const QString name = QFile::decodeName(entry->d_name);
        const QString below = relative.isEmpty() ? name : relative + QLatin1Char('/') + name;
        if (served && !served->servesFile(below) && !served->holdsFolder(below))
            continue;
        struct stat status
        {
        };
        // file-gate: an entry of the folder the gate opened, looked at in it, following nothing
        if (::fstatat(::dirfd(names), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISREG(status.st_mode) && status.st_nlink == 1)
            entries.files << name;
        else if (S_ISDIR(status.st_mode))
            entries.folders << name;
        else
            continue;
        listedBytes += qsizetype(std::strlen(entry->d_name));
    }
    ::closedir(names);
    return entries;
}

void WzWebCientThread::servePackageEntry(const QString &fullPath, const QString &prefix, const QString &rest,
                                         WzServedPackage &package, bool isGet, const WzByteRange &range)
{
    const std::shared_ptr<const ZipReader> zip = package.reader();
    if (rest.isEmpty()) {
        // Its own start page, as it is inflated; else one the server makes for its player.
        std::unique_ptr<QIODevice> index = zip && zip->indexOf(QStringLiteral("index.html")) >= 0
                                               ? zip->openEntry(QStringLiteral("index.html"))
                                               : nullptr;
        if (index) {
            const qint64 size = index->size();
            sendDevice("HTTP/1.1 200 Ok\r\n" + commonHeaders(false) + htmlType + lengthLine(size) + "\r\n",
                       isGet ? std::move(index) : nullptr, isGet ? size : 0, false);
            return;
        }
        const QByteArray page = packageStartPage(zip.get());
        sendDevice("HTTP/1.1 200 Ok\r\n" + commonHeaders(false) + htmlType + lengthLine(page.size()) + "\r\n"
                       + (isGet ? page : QByteArray()),
                   {}, 0, false);
        return;
    }
    // The entry is streamed as it is inflated; its declared size bounds what is sent.
    std::unique_ptr<QIODevice> entry = zip ? zip->openEntry(rest) : nullptr;
    if (!entry) {
        if (logging())
            log(m_peer.toString() + QStringLiteral(" - GET ") + fullPath + QStringLiteral(" not found"));
        // The package's place on this computer is none of the client's business: not named.
        sendNotFound("<html><body><pre>File not found in package: " + WzHttpText::html(rest)
                     + "<br>\n<a href='/'>index</a></pre></body></html>\n");
        return;
    }
    if (logging())
        log(m_peer.toString() + QStringLiteral(" - GET (zip) ") + prefix + QStringLiteral(" --> ") + rest);
    const qint64 size = entry->size();
    // file-gate: names the type of a served file by its name alone (MatchExtension reads nothing)
    const QString mimeName = server->mimeDatabase().mimeTypeForFile(rest, QMimeDatabase::MatchExtension).name();
    QByteArray head;
    qint64 start = 0;
    qint64 length = 0;
    if (!contentHead(range, size, "Content-Type: " + mimeName.toLatin1() + "\r\n", isCacheable(mimeName, rest), &head,
                     &start, &length))
        return;
    // A range from the middle of a compressed entry comes from its whole, inflated once by the
    // package apart from every connection; one too large for that is refused rather than inflated
    // up to the range for each request. A stored entry is read where the range lies.
    const qsizetype index = zip->indexOf(rest);
    const bool stored = zip->entries().at(index).method == ZipFormat::MethodStored;
    if (start > 0 && !stored && size > WzServedPackage::maxKeptEntry) {
        sendStatus(416, "Range Not Satisfiable", "Content-Range: bytes */" + QByteArray::number(size) + "\r\n");
        return;
    }
    if (!isGet) {
        sendDevice(head, {}, 0, false);
        return;
    }
    if (start == 0) {
        sendDevice(head, std::move(entry), length, false);
        return;
    }
    entry.reset();
    std::unique_ptr<QIODevice> from = stored ? zip->openStoredEntryFrom(index, start) : nullptr;
    if (from) {
        sendDevice(head, std::move(from), length, false);
        return;
    }
    const std::optional<QFuture<QByteArray>> inflated = stored ? std::nullopt : package.inflatedEntry(zip, index);
    if (!inflated) {
        closeConnection(); // a damaged entry: the promised range cannot be kept
        return;
    }
    auto *watcher = new QFutureWatcher<QByteArray>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, head, start, length] {
        watcher->deleteLater();
        const QByteArray whole = watcher->result();
        auto part = std::make_unique<QBuffer>();
        part->setData(whole); // shared, not copied
        if (whole.size() < start + length || !part->open(QIODevice::ReadOnly) || !part->seek(start)) {
            closeConnection(); // a damaged entry: the promised range cannot be kept
            return;
        }
        sendDevice(head, std::move(part), length, false);
    });
    watcher->setFuture(*inflated);
}

bool WzWebCientThread::contentHead(const WzByteRange &range, qint64 size, const QByteArray &typeLine, bool cacheable,
                                   QByteArray *head, qint64 *start, qint64 *length)
{
    qint64 first = 0;
    qint64 last = size - 1;
    const WzByteRange::Result ranged = range.resolve(size, &first, &last);
    if (ranged == WzByteRange::Result::Unsatisfiable) {
        sendStatus(416, "Range Not Satisfiable", "Content-Range: bytes */" + QByteArray::number(size) + "\r\n");
        return false;
    }
    const bool partial = ranged == WzByteRange::Result::Partial;
    *head = partial ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 Ok\r\n";
    *head += commonHeaders(cacheable) + typeLine;
    if (partial)
        *head += rangeLine(first, last, size);
    *start = first;
    *length = last - first + 1;
    *head += lengthLine(*length) + "\r\n";
    return true;
}

void WzWebCientThread::serveRoot(const QString &path, bool isGet)
{
    if (path == QLatin1String("/favicon.ico")) {
        QFile icon(QStringLiteral(":/resources/favicon.ico"));
        if (icon.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = icon.readAll();
            const QString mime = server->mimeDatabase().mimeTypeForFileNameAndData(icon.fileName(), bytes).name();
            sendDevice("HTTP/1.1 200 Ok\r\n" + commonHeaders(false) + "Content-Type: " + mime.toLatin1() + "\r\n"
                           + lengthLine(bytes.size()) + "\r\n" + (isGet ? bytes : QByteArray()),
                       {}, 0, false);
            return;
        }
    }
    const QByteArray page = indexPage(QString(), QString(), {}, qrAddress());
    sendDevice("HTTP/1.1 200 Ok\r\n" + commonHeaders(false) + htmlType + lengthLine(page.size()) + "\r\n"
                   + (isGet ? page : QByteArray()),
               {}, 0, false);
}

void WzWebCientThread::sendForbidden(const QString &prefix, const QString &rest, bool unknownPrefix)
{
    if (logging())
        log(m_peer.toString() + QStringLiteral(" - GET ") + rest + QStringLiteral(" not found"));
    QByteArray body = "<html><body><pre>\n403 Forbidden\n";
    if (unknownPrefix)
        body += "unknown prefix '" + WzHttpText::html(prefix) + "'\n</ br>\n";
    body += "<a href='/'>go to index</a>\n</pre></body></html>\n";
    sendDevice("HTTP/1.0 403 Forbidden\r\nConnection: close\r\n" + htmlType + lengthLine(body.size()) + "\r\n" + body,
               {}, 0, false);
}

void WzWebCientThread::sendNotFound(const QByteArray &body)
{
    sendDevice("HTTP/1.0 404 Not Found\r\nConnection: close\r\n" + htmlType + lengthLine(body.size()) + "\r\n" + body,
               {}, 0, false);
}

void WzWebCientThread::sendStatus(int status, const QByteArray &reason, const QByteArray &extraHeaders)
{
    m_state = State::Sending;
    if (m_headTimer)
        m_headTimer->stop();
    server->removeHeadWaiter(this);
    const QByteArray body = QByteArray::number(status) + ' ' + reason + '\n';
    sendDevice("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nConnection: close\r\n" + extraHeaders
                   + "Content-Type: text/plain; charset=\"utf-8\"\r\n" + lengthLine(body.size()) + "\r\n" + body,
               {}, 0, true);
}

void WzWebCientThread::sendDevice(const QByteArray &head, std::unique_ptr<QIODevice> body, qint64 length, bool noLimit)
{
    m_state = State::Sending;
    m_idleTimer->start(server->idleTimeout());
    m_out = head;
    m_outPos = 0;
    m_body = std::move(body);
    m_bodyToItsEnd = m_body && length < 0;
    m_bodyLeft = m_body && length > 0 ? length : 0;
    m_noLimit = noLimit;
    if (!noLimit && server->speedLimit() > 0) {
        // Paced responses start after a short random delay, as if the line were slow.
        m_paceScheduled = true;
        QTimer::singleShot(QRandomGenerator::global()->bounded(30, 61), this, [this] {
            m_paceScheduled = false;
            pump();
        });
        return;
    }
    pump();
}

void WzWebCientThread::pump()
{
    if (!socket || m_state != State::Sending || m_paceScheduled)
        return;
    const bool limited = !m_noLimit && server->speedLimit() > 0;
    qint64 allowance = -1;
    if (limited) {
        const qint64 remaining = (m_out.size() - m_outPos) + (m_bodyToItsEnd ? chunkSize : m_bodyLeft);
        if (remaining > 0) {
            allowance = server->rateAllowance(remaining);
            if (allowance == 0) {
                m_paceScheduled = true;
                QTimer::singleShot(QRandomGenerator::global()->bounded(5, 56), this, [this] {
                    m_paceScheduled = false;
                    pump();
                });
                return;
            }
        }
    }
    while (limited ? allowance > 0 : socket->bytesToWrite() < writeWatermark) {
        if (m_outPos >= m_out.size()) {
            m_out.clear();
            m_outPos = 0;
            if (!m_body || (!m_bodyToItsEnd && m_bodyLeft <= 0))
                break;
            m_out.resize(m_bodyToItsEnd ? chunkSize : qMin(chunkSize, m_bodyLeft));
            const qint64 n = m_body->read(m_out.data(), m_out.size());
            if (n <= 0 && m_bodyToItsEnd) {
                m_out.clear();
                m_body.reset(); // all of it is sent
                break;
            }
            if (n <= 0) {
                // The file shrank or the entry is corrupt: the promised length cannot be kept.
                socket->abort();
                deleteLater();
                return;
            }
            m_out.truncate(n);
            if (!m_bodyToItsEnd)
                m_bodyLeft -= n;
        }
        qint64 n = m_out.size() - m_outPos;
        if (limited)
            n = qMin(n, allowance);
        socket->write(m_out.constData() + m_outPos, n);
        m_outPos += n;
        // Each write is progress for the idle clock, paced ones included.
        m_idleTimer->start(server->idleTimeout());
        if (limited)
            allowance -= n;
    }
    const bool queued = m_outPos >= m_out.size() && (m_bodyToItsEnd ? !m_body : m_bodyLeft <= 0);
    if (!queued) {
        if (limited) {
            m_paceScheduled = true;
            QTimer::singleShot(QRandomGenerator::global()->bounded(5, 56), this, [this] {
                m_paceScheduled = false;
                pump();
            });
        }
        return; // more once the socket has written what it holds
    }
    m_body.reset();
    socket->flush();
    if (socket->bytesToWrite() == 0)
        closeConnection();
}

void WzWebCientThread::closeConnection()
{
    if (m_state == State::Closing)
        return;
    m_state = State::Closing;
    if (m_headTimer)
        m_headTimer->stop();
    // The answer is with the system: what is left is waiting for the client to take it.
    server->removeHeadWaiter(this);
    leavePlace();
    if (!socket || socket->state() == QAbstractSocket::UnconnectedState) {
        deleteLater();
        return;
    }
    m_idleTimer->start(lingerMs);
    socket->disconnectFromHost();
}

bool WzWebCientThread::logging() const
{
    static const QMetaMethod signal = QMetaMethod::fromSignal(&WzHttpServer::logMsg);
    return server->isSignalConnected(signal);
}

void WzWebCientThread::log(const QString &line)
{
    emit server->logMsg(line);
}

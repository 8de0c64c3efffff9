#pragma once
// One connection of the preview server: reads the request head, asks the URL handlers,
// serves files, folders and package entries, and streams the response. It lives in one of
// the server's worker threads and answers one request; the connection then closes.
#include "webserver/wzhttprequest.h"
#include "webserver/wzhttpserver.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <list>
#include <memory>

class QIODevice;
class QTcpSocket;
class QTimer;
class WzFileGate;
class WzGatedFile;
class WzServedPackage;
class ZipReader;

class WzWebCientThread : public QObject
{
    Q_OBJECT
public:
    // item: the served item whose port the connection came to; empty for the server's own port.
    WzWebCientThread(WzHttpServer *server, qintptr socketDescriptor, const QString &item, QObject *parent);
    ~WzWebCientThread() override;

    void start();

    // Header lines of every file response after its status line.
    static QByteArray commonHeaders(bool cacheable);
    // The page with the live-reload script inserted before its first "</head>", as it is read.
    std::unique_ptr<QIODevice> injectLiveReload(const QString &prefix, std::unique_ptr<QIODevice> page) const;
    // The page a package generates when it has no "index.html" (package null when it cannot be
    // read): a player page for the player it holds.
    static QByteArray packageStartPage(const ZipReader *package);
    // What a served folder lists: the names of its folders and files that would be served, of
    // the first entries of the folder only (cut when it holds more).
    struct Listing
    {
        QStringList folders;
        QStringList files;
        bool cut = false;
    };
    // What a listing reads of a folder at most, and what it names at most (the names' bytes).
    static constexpr int maxListingReads = 5000;
    static constexpr qsizetype maxListedBytes = 256 * 1024;
    // The entries of a folder that the gate would open, relative being its path below the item
    // (and, when the item serves some files alone, among them). Costs one look at each entry
    // read, whatever the folder holds.
    static Listing listing(const WzGatedFile &folder, const QString &relative, const WzServedFiles *served);
    // The root page (empty path) or the listing of a served folder: the folder's path below the
    // item, and what it holds; with the QR code of pageAddress when that is not empty.
    static QByteArray indexPage(const QString &path, const QString &shownFolder, const Listing &listing,
                                const QByteArray &pageAddress);

private:
    friend class WzHttpServer;
    enum class State { ReadingHead, ReadingBody, Sending, Closing };

    // Gives the connection's place back to the server, once; any thread.
    void leavePlace();

    void readSocket();
    void dispatch();
    void serveFile(const QString &path, bool isGet, const WzByteRange &range);
    void serveFolderEntry(const QString &path, const QString &prefix, const QString &rest, const QString &base,
                          bool isGet, const WzByteRange &range);
    void servePackageEntry(const QString &fullPath, const QString &prefix, const QString &rest,
                           WzServedPackage &package, bool isGet, const WzByteRange &range);
    void serveRoot(const QString &path, bool isGet);
    // The address the request named, for the QR code of a server on the network; empty else.
    QByteArray qrAddress() const;
    // Reads the listing off the workers, and answers with it.
    void serveListing(const QString &path, const QString &relative, WzGatedFile folder,
                      std::shared_ptr<const WzServedFiles> served, bool isGet);
    // Status line and headers for content of the given size and range; answers 416 itself
    // and returns false when the range cannot be served.
    bool contentHead(const WzByteRange &range, qint64 size, const QByteArray &typeLine, bool cacheable,
                     QByteArray *head, qint64 *start, qint64 *length);
    void sendForbidden(const QString &prefix, const QString &rest, bool unknownPrefix);
    void sendNotFound(const QByteArray &body);
    void sendStatus(int status, const QByteArray &reason, const QByteArray &extraHeaders = {});
    // Queues a response: head (and any small body) from memory, then length bytes of body (all
    // it gives, when length is negative: the connection's end ends the body).
    void sendDevice(const QByteArray &head, std::unique_ptr<QIODevice> body, qint64 length, bool noLimit);
    void pump();
    void closeConnection();
    bool logging() const;
    void log(const QString &line);

    WzHttpServer *server;
    QPointer<QTcpSocket> socket;
    qintptr socketDescriptor;
    QString m_item;
    QHostAddress m_peer;
    WzHttpServer::Tables m_tables;
    State m_state = State::ReadingHead;
    QByteArray m_in;
    WzHttpRequest m_request;
    QByteArray m_out;
    qsizetype m_outPos = 0;
    std::unique_ptr<QIODevice> m_body;
    qint64 m_bodyLeft = 0;
    bool m_bodyToItsEnd = false;
    bool m_noLimit = false;
    bool m_paceScheduled = false;
    QTimer *m_headTimer = nullptr;
    QTimer *m_idleTimer = nullptr;
    std::atomic<bool> m_holdsPlace{true};
    // Kept by the server under its lock while the request has not arrived whole.
    bool m_waitingForHead = false;
    QDeadlineTimer m_headGraceOver;
    std::list<WzWebCientThread *>::iterator m_headWaiterPosition;
};

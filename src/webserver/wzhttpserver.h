#pragma once
// The preview server: a small HTTP server for the local user's browser. Connections are
// served by a fixed set of worker threads, each running many connections through its own
// event loop, so slow clients cost a socket, not a thread.
//
// Each folder or package it serves (an item) has a listening port of its own, so that its pages
// have an origin of their own and read nothing of another item, and a token that every address
// of the item carries ("/<prefix>~<token>/..."), so that another user of this machine, who can
// reach the port too, reads nothing. The server's own port answers the root page and the URL
// handlers, and serves no item.
//
// A connection takes one of maxConnections places from its acceptance until its answer is
// handed to the system. Slow clients cannot lock others out: when every place is taken, a
// newcomer waits in a queue (as long as a head may take, then 503), and a connection that has
// sent no complete request head for headGraceMs gives up its place to the one waiting longest;
// connections being answered are never dropped for others. Only a full queue answers 503 at once.
#include <QDateTime>
#include <QDeadlineTimer>
#include <QList>
#include <QMap>
#include <QMimeDatabase>
#include <QMutex>
#include <QPointer>
#include <QReadWriteLock>
#include <QSet>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QThreadPool>
#include <QTime>

#include <atomic>
#include <list>
#include <memory>
#include <vector>

class QThread;
class QTimer;
class WzHttpItemListener;
class WzHttpServerHandler;
class WzServedPackage;
class WzWebCientThread;

// What an item serves of its folder when that is not all of it (what an export wrote there): the
// files by their paths below the folder, and the folders on their way, which list them.
class WzServedFiles
{
public:
    explicit WzServedFiles(const QStringList &relativePaths);
    bool servesFile(const QString &relativePath) const { return m_files.contains(relativePath); }
    // Whether a served file lies in the folder or below it ("" is the item's own folder).
    bool holdsFolder(const QString &relativePath) const { return m_folders.contains(relativePath); }

private:
    QSet<QString> m_files;
    QSet<QString> m_folders;
};

class WzHttpServer : public QTcpServer
{
    Q_OBJECT
public:
    // A served folder (or resource folder) or package.
    struct Item
    {
        QString location;
        QString token;
        std::shared_ptr<WzServedPackage> package; // null for a folder
        quint16 port = 0;
        std::shared_ptr<const WzServedFiles> files; // null: every file of the folder
    };
    // What a connection needs of the registration tables, copied under the lock.
    struct Tables
    {
        QList<QPointer<WzHttpServerHandler>> handlers;
        QMap<QString, Item> items;
    };

    explicit WzHttpServer(QObject *parent = nullptr);
    ~WzHttpServer() override;

    // Handlers are asked in the order they were added; the server does not own them.
    void addHandler(WzHttpServerHandler *handler);
    QList<WzHttpServerHandler *> handlerList() const;
    // Serves a folder or package under the prefix on a port of its own, on the server's address
    // (the server listens already): the given port when it can be had, else one of the system's
    // choice. The item's port, or 0 when it has none and is not served (the root or a folder that
    // holds a home folder is never served). Serving a prefix again replaces its item and keeps its
    // port. files: of a folder, the files served alone (null for all: then neither the root nor a
    // folder that holds a home folder is served).
    quint16 serveItem(const QString &prefix, const QString &location, bool package, const QString &token,
                      quint16 port = 0, std::shared_ptr<const WzServedFiles> files = {});
    QMap<QString, Item> items() const;
    Tables tables() const;
    // The path of the item's folder in its addresses, "/<prefix>~<token>/"; empty for no item.
    QString itemPath(const QString &prefix) const;

    // Short name under which a folder or package is served: the first 8 characters of the
    // URL-safe Base64 MD5 digest of the path's UTF-8 bytes.
    static QString prefixForPath(const QString &path);
    // A new secret for an item's addresses: 128 random bits, URL-safe.
    static QString newToken();

    const QMimeDatabase &mimeDatabase() const { return m_mimeDatabase; }

    // Port of the live-reload WebSocket written into served pages; 0 (no channel) serves pages
    // without the script.
    void setLiveReloadPort(int port) { m_liveReloadPort.store(port); }
    int liveReloadPort() const { return m_liveReloadPort.load(); }
    // False when the server listens on the network: the index page then shows a QR code.
    void setLocalOnly(bool localOnly) { m_localOnly.store(localOnly); }
    bool localOnly() const { return m_localOnly.load(); }

    // Limits against clients that hold connections or send endless heads. The queue holds as
    // many connections as there are places.
    void setMaxConnections(int count) { m_maxConnections.store(count); }
    // Connections that hold a place, and those that wait for one.
    int activeConnections() const { return m_activeConnections.load(); }
    int waitingConnections() const { return m_waitingCount.load(); }
    void setTimeouts(int headMs, int idleMs);
    int headTimeout() const { return m_headTimeout.load(); }
    int idleTimeout() const { return m_idleTimeout.load(); }
    // A well-behaved client sends its head within milliseconds of connecting.
    static constexpr int headGraceMs = 1000;

    const QSslCertificate &certificate() const { return m_certificate; }
    const QSslKey &privateKey() const { return m_privateKey; }

    // How many of the available bytes a paced response may send now (0: wait and ask
    // again). All connections of one server share the allowance.
    qint64 rateAllowance(qint64 available);

    // Folder listings are read apart from the workers that answer requests, one at a time, each
    // bounded: however large a folder, and however many listings are asked for, the pages of the
    // items are answered meanwhile. A listing asked for beyond those waiting is answered 503.
    static constexpr int maxListingsWaiting = 16;
    // Takes a place among the listings waiting (false when they are all taken); the listing gives it back.
    bool takeListingPlace();
    void leaveListingPlace() { m_listingsWaiting.fetch_sub(1); }
    QThreadPool *listingPool() { return &m_listingPool; }

signals:
    void logMsg(QString msg);

public slots:
    void setUseSsl(bool v);
    bool useSsl();
    int speedLimit();
    void setSpeedLimit(int v);
    void slotNewConnection();

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    friend class WzWebCientThread;
    friend class WzHttpItemListener;
    void loadTlsMaterial();
    void startWorkers();
    // A connection to the server's port (no item) or to an item's port (GUI thread).
    void accept(qintptr socketDescriptor, const QString &item);
    // Gives a place and a worker to the connection (GUI thread).
    void admit(qintptr socketDescriptor, const QString &item);
    // Lets waiting connections in while places are free or can be freed; answers those that
    // waited too long (GUI thread).
    void serveWaiting();
    // Takes the place of the connection that has waited longest for its head, when it has
    // waited longer than headGraceMs (GUI thread).
    bool evictSlowestHead();
    // A connection left its place (any thread).
    void placeFreed();
    // The connections still waiting for their request head, longest waiting first (any thread).
    void addHeadWaiter(WzWebCientThread *connection);
    void removeHeadWaiter(WzWebCientThread *connection);
    // How often waiting connections are looked at while there are any.
    static constexpr int waitingCheckMs = 100;
    static void refuseBusy(qintptr socketDescriptor);

    QList<QPointer<WzHttpServerHandler>> m_handlers;
    QMimeDatabase m_mimeDatabase;
    QMap<QString, Item> m_items;
    mutable QReadWriteLock m_tablesLock;
    QMap<QString, WzHttpItemListener *> m_itemListeners; // GUI thread
    QMutex m_rateMutex;
    QTime m_lastSendTime;
    std::atomic<int> m_speedLimit{0};
    std::atomic<bool> m_useSsl{false};
    QSslCertificate m_certificate;
    QSslKey m_privateKey;

    std::atomic<int> m_liveReloadPort{0};
    std::atomic<bool> m_localOnly{true};
    std::atomic<int> m_maxConnections{512};
    std::atomic<int> m_activeConnections{0};
    std::atomic<int> m_headTimeout{10000};
    std::atomic<int> m_idleTimeout{60000};

    struct Waiting
    {
        qintptr socketDescriptor;
        QString item;
        QDeadlineTimer deadline;
    };
    QList<Waiting> m_waiting; // GUI thread
    std::atomic<int> m_waitingCount{0};
    QTimer *m_waitingTimer = nullptr;
    QMutex m_headWaitersLock;
    std::list<WzWebCientThread *> m_headWaiters; // in the order the connections started

    struct Worker
    {
        QThread *thread = nullptr;
        QObject *home = nullptr; // lives in the thread; connections are its children
    };
    std::vector<Worker> m_workers;
    size_t m_nextWorker = 0;

    std::atomic<int> m_listingsWaiting{0};
    // Last: destroyed first, after the listing under way ends.
    QThreadPool m_listingPool;
};

/*
 * Accepts connections on the server's own port and on one port per item, and lets accept() give
 * each a place, a spot in the queue or a 503. admit() hands a connection with a place to the next
 * worker thread, where a WzWebCientThread takes over the socket; placeFreed() brings control back
 * to serveWaiting() for those still queued. Queue, listeners and workers belong to the GUI thread
 * and have no lock. Handlers and items are guarded by m_tablesLock, connections without a head by
 * m_headWaitersLock and pacing by m_rateMutex, while counters and limits are atomics.
 */
#include "webserver/wzhttpserver.h"

#include "base/wzdigest.h"
#include "base/wzsystemutils.h"
#include "webserver/wzhttpserverhandler.h"
#include "webserver/wzservedpackage.h"
#include "webserver/wzwebcientthread.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

// Q_INIT_RESOURCE may not be used inside a namespace, hence a function at file level.
static void initWebServerResources()
{
    Q_INIT_RESOURCE(webserver);
}

// The port of one served item: its connections are the item's, and see nothing else.
class WzHttpItemListener : public QTcpServer
{
public:
    WzHttpItemListener(WzHttpServer *server, const QString &item)
        : QTcpServer(server)
        , m_server(server)
        , m_item(item)
    {
        setListenBacklogSize(1024);
    }

protected:
    // Taking the descriptor here keeps QTcpServer from making a socket object in the GUI thread;
    // the server gets it together with the item it belongs to.
    void incomingConnection(qintptr socketDescriptor) override { m_server->accept(socketDescriptor, m_item); }

private:
    WzHttpServer *m_server;
    QString m_item;
};

// For "a/b/c.txt" the file goes into m_files, and "a" and "a/b" into m_folders, next to the item's
// own folder, which is held even when the list is empty.
WzServedFiles::WzServedFiles(const QStringList &relativePaths)
{
    m_folders.insert(QString());
    for (const QString &path : relativePaths) {
        // Cleaning folds "a/../b" into "b", so a path that leaves the folder shows it at its
        // start, where the check below looks.
        const QString clean = QDir::cleanPath(path);
        if (clean.isEmpty() || clean.startsWith(QLatin1String("../")) || clean == QLatin1String("..")
            || QDir::isAbsolutePath(clean))
            continue;
        m_files.insert(clean);
        for (qsizetype slash = clean.indexOf(QLatin1Char('/')); slash > 0;
             slash = clean.indexOf(QLatin1Char('/'), slash + 1))
            m_folders.insert(clean.left(slash));
    }
}

WzHttpServer::WzHttpServer(QObject *parent)
    : QTcpServer(parent)
{
    m_listingPool.setMaxThreadCount(1);
    initWebServerResources();
    // A page opens many connections at once (one per tile, none kept alive): a short
    // accept queue would make clients wait for their connection attempts to be retried.
    setListenBacklogSize(1024);
    loadTlsMaterial();
    connect(this, &QTcpServer::newConnection, this, &WzHttpServer::slotNewConnection);
    m_waitingTimer = new QTimer(this);
    m_waitingTimer->setInterval(waitingCheckMs);
    connect(m_waitingTimer, &QTimer::timeout, this, &WzHttpServer::serveWaiting);
}

// The order matters: no new connections first, then the queue, then the workers, whose connections
// use this server until they are gone.
WzHttpServer::~WzHttpServer()
{
    close();
    // The listeners are children, deleted only by the base class after this class's members are
    // gone, so they stop listening here.
    for (WzHttpItemListener *listener : std::as_const(m_itemListeners))
        listener->close();
    // Waiting connections are bare descriptors that no socket object would close.
    for (const Waiting &waiting : std::as_const(m_waiting))
        ::close(int(waiting.socketDescriptor));
    m_waiting.clear();
    for (Worker &worker : m_workers) {
        // Runs after connections still queued for this worker, so each of them is closed too.
        QObject *home = worker.home;
        // Deleting home deletes its children, the connections, in the thread they live in. The
        // call blocks until that is done, so the server must not be destroyed from a worker
        // thread, which would wait for itself.
        QMetaObject::invokeMethod(
            home, [home] { delete home; }, Qt::BlockingQueuedConnection);
        worker.thread->quit();
        worker.thread->wait();
        delete worker.thread;
    }
}

void WzHttpServer::loadTlsMaterial()
{
    QString folder = QStringLiteral(":/resources/sslserver/");
    // file-gate: the preview server's own certificate in the program's data folder
    const QString user = QStandardPaths::locate(QStandardPaths::AppDataLocation, QStringLiteral("sslserver"),
                                                QStandardPaths::LocateDirectory);
    // The user's folder replaces the built-in one as a whole, so certificate and key come from the
    // same place; a file missing there is not taken from the resources.
    if (!user.isEmpty())
        folder = user + QLatin1Char('/');
    // file-gate: the preview server's own certificate in the program's data folder
    QFile cert(folder + QStringLiteral("cert.pem"));
    if (cert.open(QIODevice::ReadOnly))
        m_certificate = QSslCertificate(cert.readAll(), QSsl::Pem);
    // file-gate: the preview server's own certificate in the program's data folder
    QFile key(folder + QStringLiteral("key.pem"));
    if (key.open(QIODevice::ReadOnly))
        m_privateKey = QSslKey(key.readAll(), QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey);
}

void WzHttpServer::addHandler(WzHttpServerHandler *handler)
{
    QWriteLocker lock(&m_tablesLock);
    m_handlers.append(handler);
}

QList<WzHttpServerHandler *> WzHttpServer::handlerList() const
{
    QReadLocker lock(&m_tablesLock);
    QList<WzHttpServerHandler *> list;
    // A deleted handler leaves a null QPointer in the table. It is skipped here, but tables()
    // copies it along, so its users have to check.
    for (const auto &handler : m_handlers) {
        if (handler)
            list.append(handler.data());
    }
    return list;
}

quint16 WzHttpServer::serveItem(const QString &prefix, const QString &location, bool package, const QString &token,
                                quint16 port, std::shared_ptr<const WzServedFiles> files)
{
    if (prefix.isEmpty() || token.isEmpty() || !isListening())
        return 0;
    // The root or a home folder is never an item: every file of the user would be one request away.
    // An item of the files an export wrote serves those alone, wherever they lie.
    if (!package && !files && holdsHomeOrIsRoot(location))
        return 0;
    // A known prefix keeps its listener, and the port argument is then ignored.
    WzHttpItemListener *listener = m_itemListeners.value(prefix);
    if (!listener) {
        listener = new WzHttpItemListener(this, prefix);
        // The wanted port is tried first, if one is given; port 0 then lets the system choose.
        if (!(port != 0 && listener->listen(serverAddress(), port)) && !listener->listen(serverAddress(), 0)) {
            delete listener;
            return 0;
        }
        m_itemListeners.insert(prefix, listener);
    }
    Item item{location, token, nullptr, listener->serverPort(), package ? nullptr : std::move(files)};
    {
        // The block ends the read lock before the write lock below is taken: QReadWriteLock cannot
        // be upgraded, and the thread would wait for itself.
        QReadLocker lock(&m_tablesLock);
        const Item known = m_items.value(prefix);
        // The directory read for a package goes on serving while it is the same package.
        if (package && known.package && known.location == location)
            item.package = known.package;
    }
    // Made while no lock is held, so that requests can read the tables meanwhile.
    if (package && !item.package)
        item.package = std::make_shared<WzServedPackage>(location);
    QWriteLocker lock(&m_tablesLock);
    // A connection that copied the tables earlier keeps the replaced package alive through its
    // shared pointer.
    m_items.insert(prefix, item);
    return item.port;
}

QMap<QString, WzHttpServer::Item> WzHttpServer::items() const
{
    QReadLocker lock(&m_tablesLock);
    return m_items;
}

WzHttpServer::Tables WzHttpServer::tables() const
{
    QReadLocker lock(&m_tablesLock);
    return {m_handlers, m_items};
}

QString WzHttpServer::itemPath(const QString &prefix) const
{
    QReadLocker lock(&m_tablesLock);
    const auto it = m_items.constFind(prefix);
    // "~" is not in the URL-safe Base64 alphabet, so it separates a prefix from prefixForPath()
    // and a token from newToken() without doubt.
    return it == m_items.cend() ? QString() : QStringLiteral("/%1~%2/").arg(prefix, it->token);
}

// The same text gives the same prefix, which is how serving a path again replaces its item. The
// path is taken as it stands: with a trailing slash it gets another prefix.
QString WzHttpServer::prefixForPath(const QString &path)
{
    const QByteArray digest = WzDigest::of(path.toUtf8());
    return QString::fromLatin1(digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).left(8));
}

QString WzHttpServer::newToken()
{
    quint32 bits[4];
    // The system generator is needed because the token is a secret; the 16 bytes become 22
    // characters without padding.
    QRandomGenerator::system()->fillRange(bits);
    const QByteArray bytes(reinterpret_cast<const char *>(bits), sizeof bits);
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool WzHttpServer::takeListingPlace()
{
    // Counting first and checking the old value keeps two threads from both taking the last place.
    // With 16 taken, the next caller sees 16, undoes its count and must not call
    // leaveListingPlace().
    if (m_listingsWaiting.fetch_add(1) < maxListingsWaiting)
        return true;
    m_listingsWaiting.fetch_sub(1);
    return false;
}

void WzHttpServer::setTimeouts(int headMs, int idleMs)
{
    m_headTimeout.store(headMs);
    m_idleTimeout.store(idleMs);
}

// Turns the time since m_lastSendTime into bytes. At a limit of 100 the rate is 100000 bytes a
// second, so 50 ms allow 5000 bytes. If 8000 are available, 5000 may go and the time is used up;
// if 2000 are, all go and the time moves on by 20 ms, leaving 30 ms for the next caller.
qint64 WzHttpServer::rateAllowance(qint64 available)
{
    const qint64 rate = qint64(m_speedLimit.load()) * 1000;
    if (rate <= 0)
        return available;
    QMutexLocker lock(&m_rateMutex);
    const QTime now = QTime::currentTime();
    qint64 elapsed = m_lastSendTime.isValid() ? m_lastSendTime.msecsTo(now) : 0;
    // One call gets at most one second's worth, however long the server was idle.
    elapsed = qMin<qint64>(elapsed, 1000);
    // Covers the first call, a second call within the same millisecond, and midnight, when QTime
    // starts over and the difference turns negative.
    if (elapsed <= 0) {
        m_lastSendTime = now;
        return 0;
    }
    const qint64 allowance = elapsed * rate / 1000;
    if (allowance < available) {
        m_lastSendTime = now;
        return allowance;
    }
    m_lastSendTime = m_lastSendTime.addMSecs(int(available * 1000 / rate));
    return available;
}

void WzHttpServer::setUseSsl(bool v)
{
    m_useSsl.store(v);
}

bool WzHttpServer::useSsl()
{
    return m_useSsl.load();
}

int WzHttpServer::speedLimit()
{
    return m_speedLimit.load();
}

void WzHttpServer::setSpeedLimit(int v)
{
    m_speedLimit.store(v);
}

void WzHttpServer::slotNewConnection() {}

void WzHttpServer::startWorkers()
{
    // Even a machine with one core gets two workers, and one with many gets no more than eight.
    const int count = qBound(2, QThread::idealThreadCount(), 8);
    for (int i = 0; i < count; ++i) {
        Worker worker;
        worker.thread = new QThread;
        worker.thread->setObjectName(QStringLiteral("WzHttpWorker%1").arg(i));
        // Has no parent, since an object with one cannot be moved to another thread.
        worker.home = new QObject;
        worker.home->moveToThread(worker.thread);
        worker.thread->start();
        m_workers.push_back(worker);
    }
}

// MSG_DONTWAIT keeps a slow client from blocking the GUI thread, and MSG_NOSIGNAL keeps one that
// has left from ending the program with SIGPIPE. The descriptor is closed here and must not be
// used afterwards.
void WzHttpServer::refuseBusy(qintptr socketDescriptor)
{
    // Refused before any thread or socket object is spent on it.
    static const char busy[] = "HTTP/1.1 503 Service Unavailable\r\nConnection: close\r\n"
                               "Content-Length: 0\r\nRetry-After: 1\r\n\r\n";
    ::send(int(socketDescriptor), busy, sizeof busy - 1, MSG_DONTWAIT | MSG_NOSIGNAL);
    ::close(int(socketDescriptor));
}

void WzHttpServer::incomingConnection(qintptr socketDescriptor)
{
    accept(socketDescriptor, QString());
}

void WzHttpServer::accept(qintptr socketDescriptor, const QString &item)
{
    // While others wait, a newcomer joins the queue even if a place is free, so it cannot overtake
    // them. Eviction is tried only when all places are taken.
    if (m_waiting.isEmpty() && (m_activeConnections.load() < m_maxConnections.load() || evictSlowestHead())) {
        admit(socketDescriptor, item);
        return;
    }
    if (m_waiting.size() >= m_maxConnections.load()) {
        refuseBusy(socketDescriptor);
        return;
    }
    // Nothing is read from it yet: its head timeout starts once it has a place.
    m_waiting.append({socketDescriptor, item, QDeadlineTimer(m_headTimeout.load())});
    // Stored before serveWaiting() looks for a free place. A connection ending at this moment
    // either sees the count and calls back, or has already freed the place that serveWaiting()
    // then finds.
    m_waitingCount.store(int(m_waiting.size()));
    m_waitingTimer->start();
    serveWaiting();
}

void WzHttpServer::admit(qintptr socketDescriptor, const QString &item)
{
    if (m_workers.empty())
        startWorkers();
    Worker &worker = m_workers[m_nextWorker++ % m_workers.size()];
    // Counted here and not in the worker, so that the next accept() sees the place taken before
    // the worker gets to run.
    m_activeConnections.fetch_add(1);
    QObject *home = worker.home;
    // The connection has to be created in the worker's thread to be a child of home.
    QMetaObject::invokeMethod(
        home,
        [this, home, socketDescriptor, item] {
            auto *connection = new WzWebCientThread(this, socketDescriptor, item, home);
            connection->start();
        },
        Qt::QueuedConnection);
}

void WzHttpServer::serveWaiting()
{
    // New entries go to the end, so with an unchanged head timeout the first one expires first and
    // looking at the front is enough.
    while (!m_waiting.isEmpty() && m_waiting.first().deadline.hasExpired()) {
        refuseBusy(m_waiting.first().socketDescriptor);
        m_waiting.removeFirst();
    }
    while (!m_waiting.isEmpty() && (m_activeConnections.load() < m_maxConnections.load() || evictSlowestHead())) {
        const Waiting next = m_waiting.takeFirst();
        admit(next.socketDescriptor, next.item);
    }
    m_waitingCount.store(int(m_waiting.size()));
    if (m_waiting.isEmpty())
        m_waitingTimer->stop();
}

// Entries are appended with the same grace period, so if the first is still within it, the rest
// are too.
bool WzHttpServer::evictSlowestHead()
{
    QMutexLocker lock(&m_headWaitersLock);
    if (m_headWaiters.empty())
        return false;
    WzWebCientThread *slowest = m_headWaiters.front();
    if (!slowest->m_headGraceOver.hasExpired())
        return false;
    m_headWaiters.pop_front();
    // Tells removeHeadWaiter() that the entry is gone; erasing it a second time would use an
    // invalid iterator.
    slowest->m_waitingForHead = false;
    // Its place is free now; the connection itself closes in its own thread. It cannot be
    // destroyed meanwhile: its destructor takes this lock first.
    slowest->leavePlace();
    QMetaObject::invokeMethod(
        slowest, [slowest] { slowest->closeConnection(); }, Qt::QueuedConnection);
    return true;
}

void WzHttpServer::placeFreed()
{
    // Lowered before the waiting count is read; accept() does the reverse, so no waiting
    // connection is missed.
    m_activeConnections.fetch_sub(1);
    // Many connections end each second: the GUI thread is called only when someone waits.
    if (m_waitingCount.load() > 0)
        QMetaObject::invokeMethod(this, &WzHttpServer::serveWaiting, Qt::QueuedConnection);
}

void WzHttpServer::addHeadWaiter(WzWebCientThread *connection)
{
    QMutexLocker lock(&m_headWaitersLock);
    connection->m_headGraceOver = QDeadlineTimer(headGraceMs);
    // A std::list iterator stays valid while other entries come and go, so removal needs no
    // search.
    connection->m_headWaiterPosition = m_headWaiters.insert(m_headWaiters.end(), connection);
    connection->m_waitingForHead = true;
}

void WzHttpServer::removeHeadWaiter(WzWebCientThread *connection)
{
    QMutexLocker lock(&m_headWaitersLock);
    // The connection may have been evicted already, so calling this again does nothing.
    if (!connection->m_waitingForHead)
        return;
    m_headWaiters.erase(connection->m_headWaiterPosition);
    connection->m_waitingForHead = false;
}

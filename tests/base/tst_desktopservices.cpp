// keepAwake and showInExplorer against stand-ins for logind and the file manager, served
// on a private message bus that takes the place of both the session and the system bus.
#include "base/wzsystemutils.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QDesktopServices>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <csignal>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {
// Names the connection initTestCase opens, so that showInExplorer can fetch the same one again and
// cleanupTestCase can close it.
const QString busName = QStringLiteral("rotavista-test-bus");
}

// ShowItems runs in the service thread while the test thread reads the list, so both take the
// mutex and shownItems hands out a copy.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shownItems() const
    {
        QMutexLocker locker(&m_mutex);
        return m_shown;
    }

public slots:
    void ShowItems(const QStringList &uris, const QString &)
    {
        QMutexLocker locker(&m_mutex);
        m_shown += uris;
    }

private:
    mutable QMutex m_mutex;
    QStringList m_shown;
};

// Inhibit keeps the read end of a pipe and gives the caller the write end, so the caller's hold on
// the lock can be seen from here.
class FakeLogin : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    ~FakeLogin() override
    {
        if (m_lockEnd >= 0)
            ::close(m_lockEnd);
    }
    QStringList request() const
    {
        QMutexLocker locker(&m_mutex);
        return m_request;
    }
    // The lock counts as held while the caller keeps its end of the pipe open.
    bool lockHeld() const
    {
        QMutexLocker locker(&m_mutex);
        // With a zero timeout, poll returns 0 while a write end is open and nothing was written.
        // Once the last one closes it reports POLLHUP, though only POLLIN was asked for, and
        // returns 1. A negative descriptor is ignored and would also give 0, hence the separate
        // check of m_lockEnd.
        pollfd watch{m_lockEnd, POLLIN, 0};
        return m_lockEnd >= 0 && ::poll(&watch, 1, 0) == 0;
    }

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &who, const QString &why, const QString &mode)
    {
        int ends[2];
        if (::pipe(ends) != 0)
            return {};
        QMutexLocker locker(&m_mutex);
        m_request = {what, who, why, mode};
        m_lockEnd = ends[0];
        // The original write end has to be closed after this: left open here, it would make
        // lockHeld return true even after the caller let go.
        QDBusUnixFileDescriptor handedOut(ends[1]); // duplicates the descriptor
        ::close(ends[1]);
        return handedOut;
    }

private:
    mutable QMutex m_mutex;
    QStringList m_request;
    int m_lockEnd = -1;
};

class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};

class TestDesktopServices : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void keepAwakeHoldsSleepInhibitor();
    void showInExplorer_data();
    void showInExplorer();

private:
    QProcess m_bus;
    QThread m_serviceThread;
    // Without a parent, since an object with one cannot move to another thread; cleanupTestCase
    // deletes both.
    FakeFileManager *m_fileManager = nullptr;
    FakeLogin *m_login = nullptr;
    UrlRecorder m_urls;
    QTemporaryDir m_dir;
};

void TestDesktopServices::initTestCase()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        QSKIP("dbus-daemon is not installed");
    // Runs in the child before the daemon starts: the daemon gets SIGTERM if the test dies without
    // reaching cleanupTestCase.
    m_bus.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // Without forking, the daemon stays the process that m_bus can terminate; its address comes on
    // standard output.
    m_bus.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    QVERIFY(m_bus.waitForStarted());
    // Output may arrive in pieces, so this waits for a whole line; a partial one would give a cut
    // address.
    while (!m_bus.canReadLine())
        QVERIFY2(m_bus.waitForReadyRead(), "the message bus did not start");
    const QByteArray address = m_bus.readLine().trimmed();
    // Read when each bus is first used, which is after this point.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);

    // The services answer from their own thread: keepAwake blocks the test thread on its call.
    QDBusConnection services = QDBusConnection::connectToBus(QString::fromLatin1(address), busName);
    QVERIFY(services.isConnected());
    m_fileManager = new FakeFileManager;
    m_login = new FakeLogin;
    m_fileManager->moveToThread(&m_serviceThread);
    m_login->moveToThread(&m_serviceThread);
    m_serviceThread.start();
    QVERIFY(services.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), m_fileManager,
                                    QDBusConnection::ExportAllSlots));
    QVERIFY(
        services.registerObject(QStringLiteral("/org/freedesktop/login1"), m_login, QDBusConnection::ExportAllSlots));
    // The names are claimed last: whoever finds a service on the bus finds its object already
    // registered.
    QVERIFY(services.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    QVERIFY(services.registerService(QStringLiteral("org.freedesktop.login1")));

    // Catches file URLs that would otherwise open a window on the user's desktop.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_urls, "open");
}

void TestDesktopServices::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QDBusConnection::disconnectFromBus(busName);
    // The thread has to end before its objects are deleted from this one, or a slot might still be
    // running in them.
    m_serviceThread.quit();
    m_serviceThread.wait();
    delete m_fileManager;
    delete m_login;
    // Not running if initTestCase skipped for want of the daemon.
    if (m_bus.state() != QProcess::NotRunning) {
        m_bus.terminate();
        m_bus.waitForFinished();
    }
}

void TestDesktopServices::keepAwakeHoldsSleepInhibitor()
{
    keepAwake(); // the first call of the run always reaches the system
    // value() gives an empty string if no request came, so the comparison fails instead of reading
    // past the list.
    QCOMPARE(m_login->request().value(0), QStringLiteral("sleep:idle"));
    QCOMPARE(m_login->request().value(3), QStringLiteral("block"));
    QVERIFY(m_login->lockHeld());
}

void TestDesktopServices::showInExplorer_data()
{
    QTest::addColumn<QString>("name"); // empty: the folder itself
    QTest::addColumn<bool>("fileManagerRunning");
    QTest::addColumn<bool>("revealed");

    // The space and the # need encoding in a URI: a bare # would turn "1.jpg" into a fragment and
    // name another file.
    QTest::newRow("file is revealed") << QStringLiteral("my photo #1.jpg") << true << true;
    QTest::newRow("folder is opened") << QString() << true << false;
    QTest::newRow("without file manager the folder opens") << QStringLiteral("a.jpg") << false << false;
}

void TestDesktopServices::showInExplorer()
{
    QFETCH(QString, name);
    QFETCH(bool, fileManagerRunning);
    QFETCH(bool, revealed);

    QDBusConnection services(busName);
    if (!fileManagerRunning)
        QVERIFY(services.unregisterService(QStringLiteral("org.freedesktop.FileManager1")));
    const QString path = name.isEmpty() ? m_dir.path() : m_dir.filePath(name);
    if (!name.isEmpty())
        QVERIFY(QFile(path).open(QIODevice::WriteOnly));
    m_urls.opened.clear();
    // The list of shown items grows over all rows, so only the difference counts.
    const int shownBefore = m_fileManager->shownItems().size();

    ::showInExplorer(path);

    if (revealed) {
        // The call is recorded in the service thread, perhaps after showInExplorer has returned,
        // so the check is retried.
        QTRY_COMPARE(m_fileManager->shownItems().size(), shownBefore + 1);
        QCOMPARE(QUrl(m_fileManager->shownItems().constLast()), QUrl::fromLocalFile(path));
        QVERIFY(m_urls.opened.isEmpty());
    } else {
        // For "a.jpg" too, the URL expected is that of the folder holding it, not of the file.
        QTRY_COMPARE(m_urls.opened, QList<QUrl>{QUrl::fromLocalFile(m_dir.path())});
        QCOMPARE(m_fileManager->shownItems().size(), shownBefore);
    }
    // The rows share one bus, so the name is given back for those that follow.
    if (!fileManagerRunning)
        QVERIFY(services.registerService(QStringLiteral("org.freedesktop.FileManager1")));
}

QTEST_MAIN(TestDesktopServices)
#include "tst_desktopservices.moc"

// Opening a served page hands the browser no secret that another account could read: every
// process's arguments are readable by all (/proc/<pid>/cmdline), and a browser keeps its arguments
// for its whole life. On a desktop (an X server), a stand-in for the desktop's opener stays
// running, as a browser would, while the arguments of every process are read.
#include "support/forwardingpage.h"
#include "support/labellinks.h"
#include "support/rawhttp.h"

#include "webserver/window/wzwebserverdialog.h"
#include "widgets/controls/wzlinks.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

namespace {

// Every process's arguments, as any account reads them.
QList<QByteArray> everyCommandLine()
{
    QList<QByteArray> lines;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        if (pid.toLongLong() <= 0)
            continue;
        QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (file.open(QIODevice::ReadOnly))
            lines << file.readAll().replace('\0', ' ');
    }
    return lines;
}

} // namespace

class TestBrowserHandOff : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void servedPageOpensWithoutItsTokenInAnyArguments();
    void servesLinkOpensWithoutItsTokenInAnyArguments();

private:
    QString opened() const;
    // Checks that no process has the token among its arguments, and that the opener got a private
    // page forwarding to address.
    void checkHandedOffPrivately(const QUrl &address);

    QTemporaryDir m_bin;
    QTemporaryDir m_runtime;
    QTemporaryDir m_site;
};

void TestBrowserHandOff::initTestCase()
{
    // The opener runs as a browser does: it takes the address, and stays until it is told to go.
    const QString opener = m_bin.filePath(QStringLiteral("xdg-open"));
    QFile script(opener);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n"
                 "dir=$(dirname \"$0\")\n"
                 "printf '%s' \"$1\" > \"$dir/opened.part\" && mv \"$dir/opened.part\" \"$dir/opened\"\n"
                 "while [ ! -e \"$dir/stop\" ]; do sleep 0.05; done\n"
                 "rm -f \"$dir/stop\"\n");
    script.close();
    QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
    qputenv("PATH", QFile::encodeName(m_bin.path()) + ':' + qgetenv("PATH"));
    QVERIFY(::chmod(QFile::encodeName(m_runtime.path()).constData(), 0700) == 0);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    QFile page(m_site.filePath(QStringLiteral("index.html")));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<html><head></head><body>the page</body></html>");
}

void TestBrowserHandOff::cleanup()
{
    // The opener goes, and is gone before the next case.
    if (!QFile::exists(m_bin.filePath(QStringLiteral("opened"))))
        return;
    QFile stop(m_bin.filePath(QStringLiteral("stop")));
    QVERIFY(stop.open(QIODevice::WriteOnly));
    stop.close();
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(m_bin.filePath(QStringLiteral("stop"))), 10000);
    QFile::remove(m_bin.filePath(QStringLiteral("opened")));
}

QString TestBrowserHandOff::opened() const
{
    QFile file(m_bin.filePath(QStringLiteral("opened")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void TestBrowserHandOff::servedPageOpensWithoutItsTokenInAnyArguments()
{
    WzWebServerDialog dialog;
    const QString prefix = dialog.addBasePath(m_site.path());
    QVERIFY(!prefix.isEmpty());
    const QUrl address = dialog.itemUrl(prefix, QStringLiteral("index.html"));

    // A box that says the page could not be opened would wait for an answer: it gets one.
    QTimer answerer;
    connect(&answerer, &QTimer::timeout, this, [] {
        if (QWidget *box = QApplication::activeModalWidget())
            box->close();
    });
    answerer.start(100);
    QVERIFY(openOrShowAddress(address, QStringLiteral("Open Output"), QStringLiteral("The output")));
    checkHandedOffPrivately(address);
    const RawResponse r = rawExchange(quint16(address.port()), getRequest(address.path(QUrl::FullyEncoded).toLatin1()));
    QCOMPARE(r.status, 200);
    QVERIFY(r.body.contains("the page"));
}

// The server window's own "Serves:" link, followed as a user follows it, goes the same way.
void TestBrowserHandOff::servesLinkOpensWithoutItsTokenInAnyArguments()
{
    WzWebServerDialog dialog;
    const QString prefix = dialog.addBasePath(m_site.path());
    QVERIFY(!prefix.isEmpty());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QLabel *addresses = nullptr;
    for (QLabel *label : dialog.findChildren<QLabel *>()) {
        if (label->text().contains(QStringLiteral("Serves:")))
            addresses = label;
    }
    QVERIFY(addresses);
    const QString shown = QDir::toNativeSeparators(QFileInfo(m_site.path()).canonicalFilePath());
    QVERIFY(activateLabelLink(addresses, shown));
    checkHandedOffPrivately(dialog.itemUrl(prefix));
}

void TestBrowserHandOff::checkHandedOffPrivately(const QUrl &address)
{
    const QString token = address.path().section(u'~', 1).section(u'/', 0, 0);
    QVERIFY(token.size() >= 16);
    QTRY_VERIFY_WITH_TIMEOUT(!opened().isEmpty(), 20000);
    // The opener still runs with what it was given.
    for (const QByteArray &line : everyCommandLine())
        QVERIFY2(!line.contains(token.toLatin1()), line.constData());

    // What it was given is a page of the user's runtime folder that only the user reads, and that
    // forwards the browser to the served page.
    const QString page = QUrl(opened()).toLocalFile();
    QCOMPARE(QFileInfo(page).absolutePath(), QFileInfo(m_runtime.path()).absoluteFilePath());
    struct stat status
    {
    };
    QCOMPARE(::stat(QFile::encodeName(page).constData(), &status), 0);
    QCOMPARE(status.st_mode & 0777, mode_t(0600));
    QCOMPARE(forwardedAddress(QUrl::fromLocalFile(page)), address);
}

QTEST_MAIN(TestBrowserHandOff)
#include "tst_browserhandoff.moc"

// The server window: starting from the settings, registering folders and packages, the
// restart, the configured port for the first item and the fallback from a taken one, the speed
// limit, the log and drops.
#include "support/modalanswerer.h"
#include "support/rawhttp.h"

#include "webserver/window/wzwebserverdialog.h"
#include "webserver/wzhttpserverhandler.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QSpinBox>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>

namespace {

// Answers "/help" and declines every other path; restartKeepsWhatIsServedAndWhere() registers it
// before the restart and asks for that path afterwards, which shows that the new run of the server
// still has its handlers.
class HelpHandler : public WzHttpServerHandler
{
public:
    // The result tells whether the request was answered here: true after the response has been
    // written, false with the socket left untouched.
    bool handleRequest(QAbstractSocket *socket, QString path, QMap<QString, QString>) override
    {
        if (path != QLatin1String("/help"))
            return false;
        socket->write(responseHeader(200, "text/plain") + "help");
        // Pushes the buffered answer out now, without waiting for the thread's event loop to do
        // it.
        socket->flush();
        return true;
    }
};

int countOf(const QString &text, const QString &part)
{
    // The cast gives QCOMPARE an int to set against a plain literal, whatever integer type count()
    // returns.
    return int(text.count(part));
}

// Takes just the port and the path from the URL; host and query play no part. The path goes
// straight into the request line, so it has to be in encoded form: "a b.html" is sent as
// "a%20b.html".
RawResponse fetch(const QUrl &url)
{
    return rawExchange(quint16(url.port()), getRequest(url.path(QUrl::FullyEncoded).toUtf8()));
}

// The items the plain server serves: prefix to place, and whether each is a package.
QMap<QString, QString> servedPlaces(const WzWebServerDialog &dialog, bool packages)
{
    QMap<QString, QString> places;
    // Held in a local, so that both iterators of the loop come from one and the same map.
    const QMap<QString, WzHttpServer::Item> items = dialog.plainServer()->items();
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        // An item with a package object is a package, one without it is a folder. With packages
        // false the test keeps the items whose pointer is null.
        if ((it->package != nullptr) == packages)
            places.insert(it.key(), it->location);
    }
    return places;
}

} // namespace

// Each test builds its own window and so its own servers. What the tests share is the stored
// settings and the application's top-level windows, which init() and cleanup() reset around every
// test and data row. A test that needs a setting has to store it before it creates the window,
// since the server is already running when the constructor returns.
class TestWebServerDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startsOnLoopbackWithDefaults();
    void foldersAndPackages();
    void restartKeepsWhatIsServedAndWhere();
    void configuredPortServesTheFirstItem();
    void takenPortFallsBackToAutomatic();
    void speedLimitBoxIsStoredAndApplied();
    void closeStopsAtAnEmptiedSpeedLimit();
    void escapeStopsAtAnEmptiedSpeedLimit_data();
    void escapeStopsAtAnEmptiedSpeedLimit();
    void showingClearsTheLog();
    void drops();
};

void TestWebServerDialog::init()
{
    // Without this a port or speed limit stored by one test would be the starting state of the
    // next.
    QSettings().clear();
}

// Removes message boxes that a test left open, such as the one about the taken port. That test
// counts the boxes among all top-level windows, so a leftover would spoil the count. QtTest calls
// this after a failed test too.
void TestWebServerDialog::cleanup()
{
    // The list is a copy made by the call, so deleting a window does not disturb the loop.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMessageBox *>(widget))
            delete widget;
    }
}

void TestWebServerDialog::startsOnLoopbackWithDefaults()
{
    WzWebServerDialog dialog;
    const int port = dialog.serverPort();
    QVERIFY(port > 0);
    // arg() replaces all occurrences of %1, so the one port fills both the link's target and its
    // text.
    QCOMPARE(dialog.addressText(),
             QStringLiteral("Address: <a href=\"http://127.0.0.1:%1/\">http://127.0.0.1:%1/</a><br>\n").arg(port));
    QVERIFY(dialog.logText().contains(QStringLiteral("Listening on 127.0.0.1 port %1").arg(port)));
    QVERIFY(dialog.tlsServer() == nullptr);
    QVERIFY(dialog.wsPort() > 0);
    QCOMPARE(dialog.plainServer()->liveReloadPort(), dialog.wsPort());
    const RawResponse root = rawExchange(quint16(port), getRequest("/"));
    QCOMPARE(root.status, 200);
    // The root page sends the reader to the program's window and carries no QR code element.
    QVERIFY(root.body.contains("open from its window"));
    QVERIFY(!root.body.contains("<div id=\"qrcode\""));
}

void TestWebServerDialog::foldersAndPackages()
{
    WzWebServerDialog dialog;
    QTemporaryDir dir;
    // The temporary folder may be reached through a symbolic link. The expected prefix and log
    // lines are built from the resolved path, so the link has to be followed here first.
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    const QString prefix = dialog.addBasePath(folder);
    QCOMPARE(prefix, WzHttpServer::prefixForPath(folder));
    QCOMPARE(prefix.size(), 8);
    // "/." names the same folder by another spelling. It must give the same prefix, and the count
    // of 1 below shows that it was not registered a second time.
    QCOMPARE(dialog.addBasePath(folder + QStringLiteral("/.")), prefix);
    QCOMPARE(countOf(dialog.logText(), QStringLiteral("New base path: ") + folder + QStringLiteral(" -> ") + prefix),
             1);
    // A folder must be given by an absolute path and must exist; otherwise the answer is an empty
    // prefix.
    QCOMPARE(dialog.addBasePath(QStringLiteral("relative/folder")), QString());
    QCOMPARE(dialog.addBasePath(folder + QStringLiteral("/missing")), QString());

    // No such file is created in this test: unlike a folder, a package gets its prefix without
    // being there yet.
    const QString package = folder + QStringLiteral("/show.wzpkg");
    const QString packagePrefix = dialog.addPackage(package);
    QVERIFY(!packagePrefix.isEmpty());
    // Adding a package again keeps its prefix, and the log then has an "Updated" line beside the
    // "New" one.
    QCOMPARE(dialog.addPackage(package), packagePrefix);
    QVERIFY(dialog.logText().contains(QStringLiteral("New package path: ") + package + QStringLiteral(" -> ")
                                      + packagePrefix));
    QVERIFY(dialog.logText().contains(QStringLiteral("Updated package path: ") + package + QStringLiteral(" -> ")
                                      + packagePrefix));
    QCOMPARE(servedPlaces(dialog, true).value(packagePrefix), package);
    // Refused for the suffix, and in the next line for the relative path.
    QCOMPARE(dialog.addPackage(folder + QStringLiteral("/show.txt")), QString());
    QCOMPARE(dialog.addPackage(QStringLiteral("show.wzpkg")), QString());

    // Each on a port of its own, at an address with its own token; the root page names neither.
    const QUrl folderUrl = dialog.itemUrl(prefix);
    const QUrl packageUrl = dialog.itemUrl(packagePrefix);
    QCOMPARE(folderUrl.host(), QStringLiteral("localhost"));
    QVERIFY(folderUrl.port() != dialog.serverPort() && packageUrl.port() != dialog.serverPort());
    QVERIFY(folderUrl.port() != packageUrl.port());
    // The path starts with the prefix, a "~" and the token. Only the part before the token can be
    // foretold, so only that is compared.
    QVERIFY(folderUrl.path().startsWith(QLatin1Char('/') + prefix + QLatin1Char('~')));
    // A file's name is simply appended to the item's path. path() returns the decoded form, so the
    // space compares as a space.
    QCOMPARE(dialog.itemUrl(prefix, QStringLiteral("a b.html")).path(), folderUrl.path() + QStringLiteral("a b.html"));
    // The folder is empty, and its address still answers 200.
    QCOMPARE(fetch(folderUrl).status, 200);
    QCOMPARE(dialog.itemUrl(QStringLiteral("unknown")), QUrl());
    const RawResponse root = rawExchange(quint16(dialog.serverPort()), getRequest("/"));
    QVERIFY(!root.body.contains(prefix.toUtf8()) && !root.body.contains(folder.toUtf8()));
    QVERIFY(!root.body.contains(packagePrefix.toUtf8()) && !root.body.contains(package.toUtf8()));
    // The window, the user's own, shows where each is served.
    QVERIFY2(dialog.addressText().contains(QString::fromLatin1(folderUrl.toEncoded()).toHtmlEscaped()),
             qPrintable(dialog.addressText()));
    // The address text is HTML, so the place has to be looked for in its escaped form.
    QVERIFY(dialog.addressText().contains(package.toHtmlEscaped()));
}

// Open previews go on after "Restart Server": the same port, the folders and packages, the
// handlers, and the live-reload channel with the pages connected to it.
void TestWebServerDialog::restartKeepsWhatIsServedAndWhere()
{
    WzWebServerDialog dialog;
    HelpHandler help;
    dialog.plainServer()->addHandler(&help);
    QTemporaryDir dir;
    QFile page(dir.filePath(QStringLiteral("hello.txt")));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("hello");
    // Closing writes the buffered text to disk, where the server will read it.
    page.close();
    const QString prefix = dialog.addBasePath(dir.path());
    const QString package = dialog.addPackage(dir.filePath(QStringLiteral("show.wzpkg")));
    const int port = dialog.serverPort();
    const int wsPort = dialog.wsPort();
    // The addresses hold the port, the prefix and the token, so comparing them whole after the
    // restart covers all three.
    const QUrl folderUrl = dialog.itemUrl(prefix);
    const QUrl packageUrl = dialog.itemUrl(package);
    // The constructor's argument is the origin the socket reports. It names the folder's own port,
    // as for a page opened from that folder.
    QWebSocket live(QStringLiteral("http://127.0.0.1:%1").arg(folderUrl.port()));
    live.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(wsPort)));
    // The handshake is completed by the event loop, and the registration below can be sent only
    // once the socket is connected.
    QTRY_COMPARE(live.state(), QAbstractSocket::ConnectedState);
    live.sendTextMessage(QStringLiteral("{\"action\":\"register\",\"folder\":\"%1\"}").arg(prefix));
    // The registration is handled by the event loop too; before it is, the window does not count
    // the prefix as open.
    QTRY_VERIFY(dialog.wsIsPrefixOpen(prefix));

    QPushButton *restart = nullptr;
    // The button is found by its label, so a changed label ends the test at the check below.
    for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
        if (button->text() == QLatin1String("Restart Server"))
            restart = button;
    }
    QVERIFY(restart);
    // click() runs the connected slots before it returns. The checks that follow do not wait, so
    // the restart has to be complete by then.
    restart->click();
    QVERIFY(dialog.logText().contains(QStringLiteral("Restarting Server")));
    QCOMPARE(dialog.serverPort(), port);
    QCOMPARE(dialog.wsPort(), wsPort);
    QCOMPARE(dialog.plainServer()->liveReloadPort(), wsPort);
    const RawResponse answer = rawExchange(quint16(port), getRequest("/help"));
    QCOMPARE(answer.body, QByteArray("help"));
    QCOMPARE(dialog.itemUrl(prefix), folderUrl);
    QCOMPARE(dialog.itemUrl(package), packageUrl);
    const RawResponse file = fetch(dialog.itemUrl(prefix, QStringLiteral("hello.txt")));
    QCOMPARE(file.status, 200);
    QCOMPARE(file.body, QByteArray("hello"));
    QCOMPARE(servedPlaces(dialog, true).value(package), dir.filePath(QStringLiteral("show.wzpkg")));
    QCOMPARE(live.state(), QAbstractSocket::ConnectedState);
    QVERIFY(dialog.wsIsPrefixOpen(prefix));
    // One page has registered for the prefix, and the result of 1 shows that the action went out
    // to it over the connection made before the restart.
    QCOMPARE(dialog.wsSendAction(prefix, QStringLiteral("reload")), 1);
}

// The configured port is the pages': the first folder or package served takes it, so that a
// preview on the network passes a firewall's opening for it.
void TestWebServerDialog::configuredPortServesTheFirstItem()
{
    QTcpServer probe;
    // Port 0 lets the system choose a free port. The probe then has to be closed, or the window
    // could not listen there.
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 configured = probe.serverPort();
    probe.close();
    // Stored before the window exists, because building the window starts the server.
    QSettings().setValue(QStringLiteral("webserver/port"), configured);
    WzWebServerDialog dialog;
    QTemporaryDir first;
    QTemporaryDir second;
    // The order of these two lines matters: the item added first gets the configured port, the
    // second an automatic one.
    const QUrl firstUrl = dialog.itemUrl(dialog.addBasePath(first.path()));
    const QUrl secondUrl = dialog.itemUrl(dialog.addBasePath(second.path()));
    QCOMPARE(firstUrl.port(), int(configured));
    QVERIFY(secondUrl.port() > 0 && secondUrl.port() != int(configured));
    // The server's root page stays off the configured port, which would otherwise be taken before
    // an item could have it.
    QVERIFY(dialog.serverPort() != int(configured));
    QCOMPARE(fetch(firstUrl).status, 200);
    QVERIFY(!dialog.logText().contains(QStringLiteral("Error: ")));
}

void TestWebServerDialog::takenPortFallsBackToAutomatic()
{
    // Goes on listening until the test ends, so the configured port stays taken throughout.
    QTcpServer other;
    QVERIFY(other.listen(QHostAddress::LocalHost, 0));
    QSettings().setValue(QStringLiteral("webserver/port"), other.serverPort());
    WzWebServerDialog dialog;
    QVERIFY(dialog.serverPort() > 0);
    QTemporaryDir dir;
    const QUrl url = dialog.itemUrl(dialog.addBasePath(dir.path()));
    // The item is served all the same, on a port the system chose.
    QVERIFY(url.port() > 0 && url.port() != other.serverPort());
    QCOMPARE(fetch(url).status, 200);
    QVERIFY(dialog.logText().contains(QStringLiteral("Error: ")));
    QVERIFY(dialog.logText().contains(QStringLiteral("Serving on 127.0.0.1 auto-port %1").arg(url.port())));
    // The box names the port that was taken and the one that serves now.
    QStringList texts;
    // The box does not block the program, so the test reaches this point with it still open and
    // finds it among the top-level windows. cleanup() deletes it.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget))
            texts << box->text();
    }
    QCOMPARE(texts.size(), 1);
    // Only the start and the end of the text are compared; what stands between them is left open.
    QVERIFY2(texts.first().startsWith(QLatin1String("Web Server Error: ")), qPrintable(texts.first()));
    QVERIFY2(texts.first().endsWith(QStringLiteral("Port %1 cannot be used; the server listens on port %2 instead.")
                                        .arg(other.serverPort())
                                        .arg(url.port())),
             qPrintable(texts.first()));
}

// The stored limit of 20 reaches both the box and the running server. Changing the box to 50
// stores and applies it at once, without a restart.
void TestWebServerDialog::speedLimitBoxIsStoredAndApplied()
{
    QSettings().setValue(QStringLiteral("webserver/speedlimit"), 20);
    WzWebServerDialog dialog;
    // Takes the window's first spin box for the speed limit; another one placed before it would
    // break the tests that look it up this way.
    auto *box = dialog.findChild<QSpinBox *>();
    QCOMPARE(box->value(), 20);
    QCOMPARE(dialog.plainServer()->speedLimit(), 20);
    // Qt shows this text in place of the number when the box is at its minimum.
    QCOMPARE(box->specialValueText(), QStringLiteral("None"));
    box->setValue(50);
    QCOMPARE(QSettings().value(QStringLiteral("webserver/speedlimit")).toInt(), 50);
    QCOMPARE(dialog.plainServer()->speedLimit(), 50);
}

// The speed limit emptied, then Close: the window stays and asks about the field, the limit as it
// was; Discard closes it with the limit kept and shown again.
void TestWebServerDialog::closeStopsAtAnEmptiedSpeedLimit()
{
    QSettings().setValue(QStringLiteral("webserver/speedlimit"), 20);
    WzWebServerDialog dialog;
    dialog.show();
    dialog.activateWindow();
    // Without an active window the click below would not give the field the focus.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto *box = dialog.findChild<QSpinBox *>();
    // The editable part of a spin box is a line edit inside it, and that is where the clicks and
    // keys must go.
    QLineEdit *line = box->findChild<QLineEdit *>();
    QTest::mouseClick(line, Qt::LeftButton);
    QTRY_VERIFY(box->hasFocus());
    // Select all and delete, as a user would: setValue() could not leave the field empty.
    QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(line, Qt::Key_Backspace);
    QCOMPARE(box->text(), QString());
    const QList<QAbstractButton *> buttons = dialog.findChild<QDialogButtonBox *>()->buttons();
    QCOMPARE(buttons.size(), 1);
    QAbstractButton *close = buttons.first();
    QCOMPARE(close->text(), QStringLiteral("Close"));
    {
        // Set up before the click, because the question is modal and the click does not return
        // until it is answered. The scope ends this answerer before the next one is made.
        ModalAnswerer answerer(QMessageBox::Ok);
        QTest::mouseClick(close, Qt::LeftButton);
        QCOMPARE(answerer.texts.size(), 1);
        QVERIFY2(answerer.texts.first().startsWith(QStringLiteral("The field \"Speed Limit\" is empty.")),
                 qPrintable(answerer.texts.first()));
    }
    QVERIFY(dialog.isVisible());
    // After OK the field is still empty for the user to fill in, while the server goes on with the
    // limit of 20.
    QCOMPARE(box->text(), QString());
    QCOMPARE(dialog.plainServer()->speedLimit(), 20);
    {
        ModalAnswerer answerer(QMessageBox::Discard);
        QTest::mouseClick(close, Qt::LeftButton);
        QCOMPARE(answerer.texts.size(), 1);
    }
    QVERIFY(!dialog.isVisible());
    QCOMPARE(box->value(), 20);
    QCOMPARE(QSettings().value(QStringLiteral("webserver/speedlimit")).toInt(), 20);
}

// The same test runs once for each way of leaving the window, and both must behave alike.
void TestWebServerDialog::escapeStopsAtAnEmptiedSpeedLimit_data()
{
    QTest::addColumn<bool>("escape"); // Escape in the field, else the window's title bar closes it
    QTest::newRow("Escape") << true;
    QTest::newRow("window closed") << false;
}

// The window applies its fields as they change, with no Cancel: the speed limit emptied, then
// Escape or the title bar's close stops at the field as Close does; Discard closes it with the
// limit kept and shown again.
void TestWebServerDialog::escapeStopsAtAnEmptiedSpeedLimit()
{
    QFETCH(bool, escape);
    // Needed in every run, as init() clears the settings before each data row.
    QSettings().setValue(QStringLiteral("webserver/speedlimit"), 20);
    WzWebServerDialog dialog;
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto *box = dialog.findChild<QSpinBox *>();
    QLineEdit *line = box->findChild<QLineEdit *>();
    QTest::mouseClick(line, Qt::LeftButton);
    QTRY_VERIFY(box->hasFocus());
    QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(line, Qt::Key_Backspace);
    QCOMPARE(box->text(), QString());
    // Escape is sent to the field, which has the focus, and the window has to get it from there.
    // close() takes the path of the title bar's button.
    const auto leave = [&] {
        if (escape)
            QTest::keyClick(line, Qt::Key_Escape);
        else
            dialog.close();
    };
    {
        ModalAnswerer answerer(QMessageBox::Ok);
        leave();
        QCOMPARE(answerer.texts.size(), 1);
        QVERIFY2(answerer.texts.first().startsWith(QStringLiteral("The field \"Speed Limit\" is empty.")),
                 qPrintable(answerer.texts.first()));
    }
    QVERIFY(dialog.isVisible());
    QCOMPARE(box->text(), QString());
    // The focus may come back to the field only after the question has closed and the event loop
    // has run, hence the wait.
    QTRY_VERIFY(box->hasFocus());
    QCOMPARE(dialog.plainServer()->speedLimit(), 20);
    {
        ModalAnswerer answerer(QMessageBox::Discard);
        leave();
        QCOMPARE(answerer.texts.size(), 1);
    }
    QVERIFY(!dialog.isVisible());
    QCOMPARE(box->value(), 20);
    QCOMPARE(dialog.plainServer()->speedLimit(), 20);
    QCOMPARE(QSettings().value(QStringLiteral("webserver/speedlimit")).toInt(), 20);
}

void TestWebServerDialog::showingClearsTheLog()
{
    WzWebServerDialog dialog;
    QVERIFY(dialog.logText().contains(QStringLiteral("Listening on")));
    dialog.show();
    // Showing the window leaves just the heading, so the line about listening is gone.
    QCOMPARE(dialog.logText(), QStringLiteral("Web server log"));
    QTemporaryDir dir;
    QFile page(dir.filePath(QStringLiteral("hello.png")));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("png");
    page.close();
    const QString prefix = dialog.addBasePath(dir.path());
    const QUrl picture = dialog.itemUrl(prefix, QStringLiteral("hello.png"));
    // The answer itself is of no interest here, only the line that the request leaves in the log.
    fetch(picture);
    // Request lines come from the connection threads, queued.
    QTRY_VERIFY(dialog.logText().contains(QStringLiteral(" - GET %1 --> ").arg(picture.path())));
    // Closing hides the window and no more: the server keeps its port.
    dialog.close();
    QVERIFY(dialog.isHidden());
    QVERIFY(dialog.serverPort() > 0);
}

// What the user drops is served as it is: a package as that package (".zip" too), a folder as
// that folder; a file of another kind is no folder, and its folder was not picked: nothing of it
// is served, and the log says why.
void TestWebServerDialog::drops()
{
    WzWebServerDialog dialog;
    QTemporaryDir dir;
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    QList<QUrl> urls;
    QDir().mkpath(root + QStringLiteral("/zipfolder"));
    QDir().mkpath(root + QStringLiteral("/holder"));
    // Opening for writing creates the file, and the temporary object closes it at the end of the
    // statement. Empty files are enough here.
    QFile(root + QStringLiteral("/show.wzpkg")).open(QIODevice::WriteOnly);
    QFile(root + QStringLiteral("/zipfolder/pack.zip")).open(QIODevice::WriteOnly);
    QFile(root + QStringLiteral("/holder/page.html")).open(QIODevice::WriteOnly);
    urls << QUrl::fromLocalFile(root + QStringLiteral("/show.wzpkg"))
         << QUrl::fromLocalFile(root + QStringLiteral("/zipfolder/pack.zip"))
         << QUrl::fromLocalFile(root + QStringLiteral("/holder/page.html"));
    // The folders are f00 to f36, the number padded to two digits. With the three files above, 40
    // addresses are dropped at once.
    for (int i = 0; i < 37; ++i) {
        const QString folder = root + QStringLiteral("/f%1").arg(i, 2, 10, QLatin1Char('0'));
        QDir().mkpath(folder);
        urls << QUrl::fromLocalFile(folder);
    }
    dialog.show();
    // The two events below keep just a pointer to this object, so it has to outlive them.
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&dialog, &enter);
    // On a real desktop the drop follows only if the window accepted the drag when it entered.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&dialog, &drop);

    const QMap<QString, QString> bases = servedPlaces(dialog, false);
    const QMap<QString, QString> packages = servedPlaces(dialog, true);
    QCOMPARE(QSet<QString>(packages.cbegin(), packages.cend()),
             (QSet<QString>{root + QStringLiteral("/show.wzpkg"), root + QStringLiteral("/zipfolder/pack.zip")}));
    // Serving one of these would open up a dropped file's neighbours along with it.
    for (const QString &parent : {root, root + QStringLiteral("/zipfolder"), root + QStringLiteral("/holder")})
        QVERIFY2(!bases.values().contains(parent), qPrintable(parent));
    QVERIFY(
        dialog.logText().contains(QStringLiteral("Not served: %1").arg(root + QStringLiteral("/holder/page.html"))));
    // f28 is the 32nd address dropped and is still served; f29, the 33rd, is not.
    QVERIFY(bases.values().contains(root + QStringLiteral("/f28")));
    QVERIFY(!bases.values().contains(root + QStringLiteral("/f29")));
    // Two packages and the 29 folders f00 to f28 make 31; page.html was refused.
    QCOMPARE(bases.size() + packages.size(), 31);
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included after it
// because the test class is declared in this source file.
QTEST_MAIN(TestWebServerDialog)
#include "tst_webserverdialog.moc"

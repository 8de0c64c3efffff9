#include "webserver/window/wzwebserverdialog.h"

#include "base/wzsystemutils.h"
#include "webserver/wzhttpserver.h"
#include "webserver/wzhttpserverhandler.h"
#include "webserver/wzlivereloadchannel.h"
#include "webserver/wzwebserverlog.h"
#include "widgets/controls/wzlinks.h"
#include "widgets/controls/wzrichtextguard.h"
#include "widgets/editors/wzpendingedit.h"

#include <algorithm>

#include <QCloseEvent>
#include <QDebug>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QNetworkInterface>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QSslSocket>
#include <QVBoxLayout>

QPointer<WzWebServerDialog> WzWebServerDialog::instance;

namespace {
constexpr int maxDroppedItems = 32;
// The log keeps the most recent lines only: a long preview session logs every request.
constexpr int maxLogLines = 5000;
} // namespace

WzWebServerDialog::WzWebServerDialog(QWidget *parent)
    : WzDialog(parent)
{
    setAcceptDrops(true);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    addressLabel = new QLabel;
    WzRichTextGuard::markOwnRichText(addressLabel);
    addressLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                          | Qt::LinksAccessibleByKeyboard);
    // A served address carries its item's token: it reaches the browser through the private
    // hand-off, never as an argument of the desktop's opener that every account reads.
    connect(addressLabel, &QLabel::linkActivated, this, [this](const QString &link) {
        openOrShowAddress(QUrl(link), tr("Integrated Web Server"), tr("The served address"), this);
    });
    top->addWidget(addressLabel, 1);
    auto *controls = new QFrame;
    auto *controlsLayout = new QHBoxLayout(controls);
    controlsLayout->setContentsMargins(0, 0, 0, 0);
    controlsLayout->addWidget(new QLabel(tr("Speed Limit:")));
    speedLimitBox = new QSpinBox;
    speedLimitBox->setRange(0, 100000);
    speedLimitBox->setSingleStep(10);
    speedLimitBox->setSpecialValueText(tr("None"));
    speedLimitBox->setValue(QSettings().value(QStringLiteral("webserver/speedlimit"), 0).toInt());
    controlsLayout->addWidget(speedLimitBox);
    controlsLayout->addWidget(new QLabel(tr("kByte/s")));
    restartButton = new QPushButton(tr("Restart Server"));
    controlsLayout->addWidget(restartButton);
    top->addWidget(controls, 0, Qt::AlignRight | Qt::AlignTop);
    layout->addLayout(top);
    logView = new QPlainTextEdit;
    logView->setReadOnly(true);
    logView->setFont(QFont(QStringLiteral("Courier")));
    logView->setLineWrapMode(QPlainTextEdit::NoWrap);
    logView->setMaximumBlockCount(maxLogLines);
    layout->addWidget(logView, 1);
    // The fields apply as they change: Close takes what they show, and stops at a speed limit
    // the field does not take (an emptied one) to ask about it.
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(tr("Close"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    setMinimumWidth(600);
    setWindowTitle(tr("Integrated Web Server"));

    const QString tlsVersion = QSslSocket::sslLibraryBuildVersionString();
    qCDebug(lcWebServer) << tlsVersion;
    addLogMsg(tlsVersion);
    restartWebserver();
    loadSettings(QStringLiteral("webserver"));
    connect(restartButton, &QPushButton::clicked, this, &WzWebServerDialog::restartWebserver);
    connect(speedLimitBox, &QSpinBox::valueChanged, this, &WzWebServerDialog::changeSpeedLimit);
}

WzWebServerDialog::~WzWebServerDialog() = default;

int WzWebServerDialog::serverPort() const
{
    return httpServer ? httpServer->serverPort() : 0;
}

QString WzWebServerDialog::addressText() const
{
    return addressLabel->text();
}

QString WzWebServerDialog::logText() const
{
    return logView->toPlainText();
}

void WzWebServerDialog::addLogMsg(QString msg)
{
    logView->appendPlainText(msg);
}

void WzWebServerDialog::listenWithFallback(WzHttpServer *server, const QHostAddress &address, int port, int runningPort,
                                           bool tls)
{
    const bool listening = port >= 0 && port <= 65535 && server->listen(address, quint16(port));
    if (listening) {
        addLogMsg((tls ? tr("Ssl Listening on %1 port %2") : tr("Listening on %1 port %2"))
                      .arg(server->serverAddress().toString())
                      .arg(server->serverPort()));
        return;
    }
    const QString error = server->errorString();
    addLogMsg((tls ? tr("Ssl Error: %1") : tr("Error: %1")).arg(error));
    // The port the server had before a restart keeps open previews going; else one of the system's.
    const bool automatic = (runningPort > 0 && runningPort != port && server->listen(address, quint16(runningPort)))
                           || server->listen(address, 0);
    if (automatic)
        addLogMsg(tr("Listening on %1 auto-port %2").arg(server->serverAddress().toString()).arg(server->serverPort()));
    else
        addLogMsg(tr("Error: %1").arg(server->errorString()));
    showPortError(error, port, automatic ? int(server->serverPort()) : 0);
}

void WzWebServerDialog::showPortError(const QString &error, int port, int instead)
{
    // Addresses with the old port stop working: the box says which port, and which one serves now.
    const QString where =
        instead > 0 ? tr("Port %1 cannot be used; the server listens on port %2 instead.").arg(port).arg(instead)
                    : tr("Port %1 cannot be used, and no other port was free.").arg(port);
    // Not modal: the servers keep running and a window hidden at start-up is not blocked.
    auto *box =
        new QMessageBox(QMessageBox::Critical, tr("Integrated Web Server"),
                        tr("Web Server Error: %1").arg(error) + QStringLiteral("\n\n") + where, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

void WzWebServerDialog::restartWebserver()
{
    // A restart keeps what is served and where, so that open previews go on: the ports of the
    // running servers (unless the settings name others), the folders and packages with their
    // ports and tokens, and the handlers, which their owners register only once.
    QList<WzHttpServerHandler *> handlers;
    QMap<QString, WzHttpServer::Item> items;
    QMap<QString, WzHttpServer::Item> tlsItems;
    int plainPort = 0;
    int tlsPort = 0;
    if (httpServer) {
        handlers = httpServer->handlerList();
        items = httpServer->items();
        plainPort = httpServer->serverPort();
        httpServer->close();
        delete httpServer;
        addLogMsg(tr("Restarting Server"));
    }
    if (sslServer) {
        tlsPort = sslServer->serverPort();
        tlsItems = sslServer->items();
        sslServer->close();
        delete sslServer;
        addLogMsg(tr("Restarting Ssl Server"));
    }

    QSettings settings;
    const bool localOnly = settings.value(QStringLiteral("webserver/localonly"), true).toBool();
    const QHostAddress address =
        localOnly ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(QHostAddress::AnyIPv4);
    // The configured port, or the one the server had.
    const auto portFor = [&settings](const char *key, int running) {
        const int configured = settings.value(QLatin1String(key), 0).toInt();
        return configured != 0 ? configured : running;
    };
    httpServer = new WzHttpServer(this);
    for (WzHttpServerHandler *handler : std::as_const(handlers))
        httpServer->addHandler(handler);
    if (settings.value(QStringLiteral("webserver/enablessl"), false).toBool()) {
        sslServer = new WzHttpServer(this);
        sslServer->setUseSsl(true);
    }

    // The configured port is the pages' (the first folder or package served takes it); the
    // server's own pages keep the port they had.
    listenWithFallback(httpServer, address, plainPort, plainPort, false);
    connect(httpServer, &WzHttpServer::logMsg, this, &WzWebServerDialog::addLogMsg, Qt::QueuedConnection);
    httpServer->setSpeedLimit(speedLimitBox->value());
    httpServer->setLocalOnly(localOnly);
    if (sslServer) {
        listenWithFallback(sslServer, address, portFor("webserver/portssl", tlsPort), tlsPort, true);
        connect(sslServer, &WzHttpServer::logMsg, this, &WzWebServerDialog::addLogMsg, Qt::QueuedConnection);
        sslServer->setSpeedLimit(speedLimitBox->value());
        sslServer->setLocalOnly(localOnly);
    }
    for (auto it = items.cbegin(); it != items.cend(); ++it)
        serveItem(it.key(), it->location, it->package != nullptr, it->token, it->port, tlsItems.value(it.key()).port,
                  it->files);

    // The channel stays while its address and port are still the ones asked for: the open pages
    // stay connected.
    const int wsPortSetting = settings.value(QStringLiteral("webserver/wsport"), 0).toInt();
    const bool keepChannel = liveReload && liveReload->wsPort() > 0 && liveReload->address() == address
                             && (wsPortSetting == 0 || wsPortSetting == liveReload->wsPort());
    if (!keepChannel) {
        const int runningWsPort = liveReload ? liveReload->wsPort() : 0;
        delete liveReload;
        liveReload = new WzLiveReloadChannel(this);
        const int wsPort = wsPortSetting != 0 ? wsPortSetting : runningWsPort;
        if (wsPort >= 0 && wsPort <= 65535 && !liveReload->listen(address, quint16(wsPort)) && wsPortSetting == 0)
            liveReload->listen(address, 0);
    }
    updatePageOrigins();
    httpServer->setLiveReloadPort(liveReload->wsPort());
    if (sslServer)
        sslServer->setLiveReloadPort(liveReload->wsPort());
    updateStatus();
}

bool WzWebServerDialog::serveItem(const QString &prefix, const QString &location, bool package, const QString &token,
                                  quint16 port, quint16 tlsPort, std::shared_ptr<const WzServedFiles> files)
{
    // The first item takes the configured port: a preview on the network through a firewall's
    // opening for that port.
    const int configured = QSettings().value(QStringLiteral("webserver/port"), 0).toInt();
    const bool first = port == 0 && configured > 0 && configured <= 65535 && httpServer->items().isEmpty();
    const quint16 served =
        httpServer->serveItem(prefix, location, package, token, first ? quint16(configured) : port, files);
    if (served == 0)
        return false;
    if (first && served != configured) {
        const QString error = tr("The port is in use or not allowed.");
        addLogMsg(tr("Error: %1").arg(error));
        addLogMsg(tr("Serving on %1 auto-port %2").arg(httpServer->serverAddress().toString()).arg(served));
        showPortError(error, configured, served);
    }
    // The TLS server serves folders only.
    if (sslServer && !package)
        sslServer->serveItem(prefix, location, false, token, tlsPort, files);
    updatePageOrigins();
    return true;
}

void WzWebServerDialog::updatePageOrigins()
{
    if (!liveReload)
        return;
    QHash<int, QString> prefixByPort;
    for (WzHttpServer *server : {httpServer.data(), sslServer.data()}) {
        if (!server)
            continue;
        const QMap<QString, WzHttpServer::Item> items = server->items();
        for (auto it = items.cbegin(); it != items.cend(); ++it)
            prefixByPort.insert(it->port, it.key());
    }
    liveReload->setPageOrigins(prefixByPort);
}

QUrl WzWebServerDialog::itemUrl(const QString &prefix, const QString &relativePath) const
{
    const QString path = httpServer ? httpServer->itemPath(prefix) : QString();
    if (path.isEmpty())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("localhost"));
    url.setPort(httpServer->items().value(prefix).port);
    url.setPath(path + relativePath);
    return url;
}

void WzWebServerDialog::updateStatus()
{
    QString text;
    auto addLines = [&](const QString &host, int port, int tlsPort) {
        text += tr("Address: <a href=\"http://%1:%2/\">http://%1:%2/</a><br>\n").arg(host).arg(port);
        if (tlsPort >= 0)
            text += tr("Address (ssl): <a href=\"https://%1:%2/\">https://%1:%2/</a><br>\n").arg(host).arg(tlsPort);
    };
    const int tlsPort = sslServer ? int(sslServer->serverPort()) : -1;
    if (httpServer->serverAddress().toString() == QLatin1String("0.0.0.0")) {
        const QList<QHostAddress> all = QNetworkInterface::allAddresses();
        if (all.size() > 1) {
            for (const QHostAddress &address : all) {
                if (address.protocol() == QAbstractSocket::IPv4Protocol
                    && address.toString() != QLatin1String("127.0.0.1"))
                    addLines(address.toString(), httpServer->serverPort(), tlsPort);
            }
        }
    } else {
        text += tr("Address: <a href=\"http://%1:%2/\">http://%1:%2/</a><br>\n")
                    .arg(httpServer->serverAddress().toString())
                    .arg(httpServer->serverPort());
        if (sslServer) {
            text += tr("Address (ssl): <a href=\"https://%1:%2/\">https://%1:%2/</a><br>\n")
                        .arg(sslServer->serverAddress().toString())
                        .arg(sslServer->serverPort());
        }
    }
    // Only here, in the user's own window, do the served folders and packages show their
    // addresses: the pages of the server list none of them.
    const QMap<QString, WzHttpServer::Item> items = httpServer->items();
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        text += tr("Serves: <a href=\"%1\">%2</a><br>\n")
                    .arg(QString::fromLatin1(itemUrl(it.key()).toEncoded()).toHtmlEscaped(),
                         QDir::toNativeSeparators(it->location).toHtmlEscaped());
    }
    addressLabel->setText(text);
}

QString WzWebServerDialog::addBasePath(const QString &path)
{
    if (path.isEmpty() || QDir::isRelativePath(path))
        return QString();
    const QFileInfo info(path);
    // file-gate: a file or folder the user chose in a dialog, dropped or named on the command line, not one a document
    // names
    // file-gate: a file or folder the user chose in a dialog, dropped or named on the command line, not one a document
    // names
    const QString canonical = info.isDir() ? info.canonicalFilePath() : QString();
    if (canonical.isEmpty())
        return QString();
    const QMap<QString, WzHttpServer::Item> items = httpServer->items();
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        if (!it->package && it->location == canonical)
            return it.key();
    }
    if (holdsHomeOrIsRoot(canonical)) {
        addLogMsg(tr("Not served, as it holds every file of the user: %1").arg(canonical));
        return QString();
    }
    const QString prefix = WzHttpServer::prefixForPath(canonical);
    if (!serveItem(prefix, canonical, false, WzHttpServer::newToken()))
        return QString();
    addLogMsg(QStringLiteral("New base path: ") + canonical + QStringLiteral(" -> ") + prefix);
    updateStatus();
    return prefix;
}

QString WzWebServerDialog::addPackage(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (path.isEmpty() || QDir::isRelativePath(path)
        || (suffix != QLatin1String("wzpkg") && suffix != QLatin1String("zip")))
        return QString();
    const QMap<QString, WzHttpServer::Item> items = httpServer->items();
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        if (it->package && it->location == path) {
            addLogMsg(QStringLiteral("Updated package path: ") + path + QStringLiteral(" -> ") + it.key());
            return it.key();
        }
    }
    const QString prefix = WzHttpServer::prefixForPath(path);
    if (!serveItem(prefix, path, true, WzHttpServer::newToken()))
        return QString();
    addLogMsg(QStringLiteral("New package path: ") + path + QStringLiteral(" -> ") + prefix);
    updateStatus();
    return prefix;
}

QString WzWebServerDialog::addWrittenFiles(const QString &folder, const QStringList &files)
{
    if (folder.isEmpty() || QDir::isRelativePath(folder))
        return QString();
    // file-gate: a folder an export of the user's wrote, as its record names it
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty())
        return QString();
    // Apart from the same folder picked in this window, which is served whole.
    const QString prefix = WzHttpServer::prefixForPath(QStringLiteral("written:") + canonical);
    const WzHttpServer::Item known = httpServer->items().value(prefix);
    const bool again = !known.token.isEmpty();
    const QString token = again ? known.token : WzHttpServer::newToken();
    const quint16 tlsPort = sslServer ? sslServer->items().value(prefix).port : 0;
    if (!serveItem(prefix, canonical, false, token, known.port, tlsPort, std::make_shared<WzServedFiles>(files)))
        return QString();
    if (!again) {
        addLogMsg(QStringLiteral("New output: ") + canonical + QStringLiteral(" -> ") + prefix);
        updateStatus();
    }
    return prefix;
}

QStringList WzWebServerDialog::prefixesHolding(const QString &folder) const
{
    // file-gate: a file or folder the user chose in a dialog, dropped or named on the command line, not one a document
    // names
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || !httpServer)
        return {};
    QStringList prefixes;
    const QMap<QString, WzHttpServer::Item> items = httpServer->items();
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        const QString &location = it->location;
        const QString inside = location.endsWith(QLatin1Char('/')) ? location : location + QLatin1Char('/');
        if (!it->package && (canonical == location || canonical.startsWith(inside)))
            prefixes << it.key();
    }
    return prefixes;
}

int WzWebServerDialog::reloadPagesOf(const QString &folder)
{
    int told = 0;
    for (const QString &prefix : prefixesHolding(folder))
        told += wsSendAction(prefix, QStringLiteral("reload"));
    return told;
}

bool WzWebServerDialog::showsPagesOf(const QString &folder)
{
    const QStringList prefixes = prefixesHolding(folder);
    return std::any_of(prefixes.cbegin(), prefixes.cend(),
                       [this](const QString &prefix) { return wsIsPrefixOpen(prefix); });
}

void WzWebServerDialog::changeSpeedLimit(int value)
{
    QSettings().setValue(QStringLiteral("webserver/speedlimit"), value);
    if (httpServer)
        httpServer->setSpeedLimit(value);
}

int WzWebServerDialog::wsSendJsonMessage(QString prefix, QJsonDocument json)
{
    return liveReload ? liveReload->wsSendJsonMessage(prefix, json) : 0;
}

bool WzWebServerDialog::wsIsPrefixOpen(QString prefix)
{
    return liveReload && liveReload->wsIsPrefixOpen(prefix);
}

int WzWebServerDialog::wsSendAction(QString prefix, QString action, QString url)
{
    return liveReload ? liveReload->wsSendAction(prefix, action, url) : 0;
}

int WzWebServerDialog::wsSendAction(QString prefix, QString action)
{
    return wsSendAction(prefix, action, QString());
}

int WzWebServerDialog::wsPort()
{
    return liveReload ? liveReload->wsPort() : 0;
}

void WzWebServerDialog::reject()
{
    if (commitPendingEdits(this))
        WzDialog::reject();
}

void WzWebServerDialog::closeEvent(QCloseEvent *event)
{
    WzDialog::closeEvent(event);
    qCDebug(lcWebServer) << "close server window";
}

void WzWebServerDialog::showEvent(QShowEvent *event)
{
    WzDialog::showEvent(event);
    logView->clear();
    addLogMsg(QStringLiteral("Web server log"));
}

void WzWebServerDialog::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void WzWebServerDialog::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void WzWebServerDialog::dropEvent(QDropEvent *event)
{
    addDroppedUrls(event->mimeData()->urls());
    event->acceptProposedAction();
}

void WzWebServerDialog::addDroppedUrls(const QList<QUrl> &urls)
{
    // What was dropped is served as it is: a folder as that folder, a package as that package.
    // A file of another kind is no folder to serve, and its folder was not what the user picked.
    for (qsizetype i = 0; i < qMin<qsizetype>(urls.size(), maxDroppedItems); ++i) {
        const QString local = urls.at(i).toLocalFile();
        if (local.isEmpty())
            continue;
        const QFileInfo info(local);
        const QString suffix = info.suffix().toLower();
        if (suffix == QLatin1String("wzpkg") || suffix == QLatin1String("zip"))
            addPackage(info.absoluteFilePath());
        // file-gate: a file or folder the user chose in a dialog, dropped or named on the command line, not one a
        // document names
        else if (info.isDir())
            addBasePath(info.absoluteFilePath());
        else
            addLogMsg(tr("Not served: %1 is neither a folder nor a package. Drop the folder you want to serve.")
                          .arg(QDir::toNativeSeparators(info.absoluteFilePath())));
    }
}

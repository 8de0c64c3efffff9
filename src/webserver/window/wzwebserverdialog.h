#pragma once
// The one window of the preview server and the owner of its servers: the plain HTTP
// server, the optional TLS server and the live-reload channel. It shows the addresses and
// a request log, sets the speed limit, and turns folders and packages into served prefixes.
#include "webserver/wzhttpserver.h"
#include "webserver/wzlivereloadchannel.h"
#include "widgets/wzdialog.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

class WzWebServerDialog : public WzDialog
{
    Q_OBJECT
public:
    explicit WzWebServerDialog(QWidget *parent = nullptr);
    ~WzWebServerDialog() override;

    // The application-wide window; empty until a caller creates one and stores it here.
    static QPointer<WzWebServerDialog> instance;

    // The port of the server's own pages (the root page, the URL handlers); items have ports of
    // their own.
    int serverPort() const;
    // Serves a folder (absolute path); returns its prefix, or an empty text.
    QString addBasePath(const QString &path);
    // Serves a ".wzpkg" or ".zip" package (absolute path); returns its prefix, or an empty text.
    QString addPackage(const QString &path);
    // Serves what an export wrote in a folder (absolute path): those files (relative to it) alone,
    // nothing else it holds. Serving the folder's files again replaces them, under the same
    // address. Returns the prefix, or an empty text.
    QString addWrittenFiles(const QString &folder, const QStringList &files);
    // The address of a file (a path relative to the folder or package, "" for its own address)
    // of a served item, on this machine; empty for no item.
    QUrl itemUrl(const QString &prefix, const QString &relativePath = {}) const;

    // Tells the open pages of every served folder that holds this folder (absolute path) to
    // reload, after its files were written anew; returns how many pages were told.
    int reloadPagesOf(const QString &folder);
    // Whether a page of such a served folder is open in a browser.
    bool showsPagesOf(const QString &folder);

    // Dropped packages are served as packages, folders as folders, other files by their folder.
    void addDroppedUrls(const QList<QUrl> &urls);

    WzHttpServer *plainServer() const { return httpServer; }
    WzHttpServer *tlsServer() const { return sslServer; }
    QString addressText() const;
    QString logText() const;

public slots:
    void addLogMsg(QString msg);
    void updateStatus();
    void restartWebserver();
    void changeSpeedLimit(int value);
    int wsSendJsonMessage(QString prefix, QJsonDocument json);
    bool wsIsPrefixOpen(QString prefix);
    int wsSendAction(QString prefix, QString action, QString url);
    int wsSendAction(QString prefix, QString action);
    int wsPort();

    // Escape and the title bar's close: the fields applied as they changed, so leaving stops at a
    // value a field does not take, as Close does.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The prefixes of the served folders that hold this folder (absolute path).
    QStringList prefixesHolding(const QString &folder) const;
    // Listens on the address and port; on failure reports it, naming the port, and tries the port
    // the server ran on before a restart (runningPort, 0 for none), then one of the system's choice.
    void listenWithFallback(WzHttpServer *server, const QHostAddress &address, int port, int runningPort, bool tls);
    // Tells, in a box that blocks nothing, that port could not be used, and which one serves
    // instead (0: none).
    void showPortError(const QString &error, int port, int instead);
    // Serves the item on both servers (packages on the plain one only), under its ports so far
    // when they can be had; false when the plain server finds no port for it.
    bool serveItem(const QString &prefix, const QString &location, bool package, const QString &token, quint16 port = 0,
                   quint16 tlsPort = 0, std::shared_ptr<const WzServedFiles> files = {});
    // The pages the live-reload channel takes: those of the items' ports.
    void updatePageOrigins();

    QPointer<WzHttpServer> httpServer;
    QPointer<WzHttpServer> sslServer;
    QPointer<WzLiveReloadChannel> liveReload;
    QPlainTextEdit *logView = nullptr;
    QSpinBox *speedLimitBox = nullptr;
    QLabel *addressLabel = nullptr;
    QPushButton *restartButton = nullptr;
};

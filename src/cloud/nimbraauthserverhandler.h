#pragma once
// The sign-in listener's addresses of the cloud sign-in, answered on its connection threads and
// only to this machine's browser (the server asks handlers for loopback peers only):
//   "/wzoa"               the browser's OAuth redirect; needs a pending, unexpired state
//   "/wzoa/done"          the page after it; needs this run's key, which only "/wzoa" hands out
//   "/nimbra/settoken_…"  signs the browser in to the dashboard; needs the one-time code
//   "/nimbra/updatesub…"  the cloud pages' notice of a changed subscription
// Every one needs the Host header of this server (127.0.0.1 or localhost and its port), so that
// a page of another site cannot reach them through a name that resolves to this machine.
#include "webserver/wzhttpserverhandler.h"

class NimbraAuth;

class NimbraAuthServerHandler : public WzHttpServerHandler
{
    Q_OBJECT
public:
    explicit NimbraAuthServerHandler(NimbraAuth *auth);

    bool handleGet(QAbstractSocket *socket, const WzHttpRequest &request) override;

    // Whether a Host header names the server on this local port.
    static bool isLocalHost(const QByteArray &host, quint16 localPort);

private:
    QByteArray signInAnswer(const QMap<QString, QString> &query);
    QByteArray donePage(const QMap<QString, QString> &query);
    QByteArray dashboardAnswer(const QString &path);
    QByteArray notAllowed();

    NimbraAuth *m_auth;
};

#pragma once
// A server that only counts who comes: a page that must reach nothing is shown to reach nothing
// when no connection arrives.
#include <QTcpServer>
#include <QTcpSocket>

class ListeningServer : public QTcpServer
{
public:
    explicit ListeningServer(const QHostAddress &address = QHostAddress::LocalHost)
    {
        listen(address, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                ++connections;
                socket->abort();
            }
        });
    }

    int connections = 0;
};

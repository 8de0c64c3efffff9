#pragma once
// A server that only counts who comes: a page that must reach nothing is shown to reach nothing
// when no connection came before one the test makes itself.
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

class ListeningServer : public QTcpServer
{
public:
    explicit ListeningServer(const QHostAddress &address = QHostAddress::LocalHost)
    {
        listen(address, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                m_peerPorts.append(socket->peerPort());
                socket->abort();
            }
        });
    }

    // How many connections came before one this test makes now; -1 when its own does not come.
    // The system hands connections over in the order they were made, so one that a page made
    // before arrives first however slowly it is taken: no wait could show more.
    int connectionsBeforeOurs()
    {
        QTcpSocket ours;
        ours.connectToHost(QHostAddress(QHostAddress::LocalHost), serverPort());
        if (!ours.waitForConnected(10000))
            return -1;
        const quint16 port = ours.localPort();
        if (!QTest::qWaitFor([&] { return m_peerPorts.contains(port); }, 10000))
            return -1;
        return int(m_peerPorts.lastIndexOf(port));
    }

private:
    QList<quint16> m_peerPorts;
};

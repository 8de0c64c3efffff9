#pragma once

#include "capture/camera/base/wzcameralist.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QUdpSocket;

// Finds Sony network cameras: every refresh sends an SSDP search for their remote-control
// service, and every answer or announcement of that service with a new USN makes one camera,
// provided its LOCATION is plain http on the address the datagram came from. A camera that is
// lost is removed from the list and retired; the next answer of its service makes a new one. The group and ports are
// the SSDP ones unless a caller (a test) gives others; a group that is not a multicast address is searched by plain
// datagrams. Beyond kMaxCameras found at a time, announcements are passed over.
class WzSonyDiscovery : public QObject, public WzCameraBackend
{
    Q_OBJECT
public:
    static const QString kServiceType;
    // Multicast datagrams cross at most this many routers: SSDP's customary reach.
    static constexpr int kMulticastTtl = 4;
    // Cameras found at a time: each has connections and a worker of its own, and anything on the
    // network may announce the service. Far more than sit on one photographer's table.
    static constexpr int kMaxCameras = 16;

    explicit WzSonyDiscovery(const QHostAddress &group = QHostAddress(QStringLiteral("239.255.255.250")),
                             quint16 port = 1900, quint16 bindPort = 1900);
    ~WzSonyDiscovery() override;

    void enumerate(WzCameraList &list) override;

    // The search request for the group and port.
    static QByteArray searchRequest(const QHostAddress &group, quint16 port);
    // The header fields of a datagram (its first line dropped); a later field replaces an earlier one.
    static QMap<QString, QString> headerFields(const QByteArray &datagram);
    // Acts on one datagram from sender: a new camera when it announces the service.
    void handleDatagram(const QByteArray &datagram, const QHostAddress &sender);
    // How many datagrams the discovery has read from its socket and acted on.
    int datagramsRead() const { return m_datagramsRead; }

private:
    void ensureSocket();
    void readDatagrams();

    QHostAddress m_group;
    quint16 m_port;
    quint16 m_bindPort;
    QPointer<QUdpSocket> m_socket;
    QPointer<WzCameraList> m_list;
    QStringList m_knownServices;
    int m_datagramsRead = 0;
};

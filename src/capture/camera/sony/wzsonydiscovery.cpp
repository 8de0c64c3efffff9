/*
 * Keeps one UDP socket that sends the search and takes in both its answers and unasked
 * announcements. A call to enumerate stores the list and sends one search; cameras are added
 * later, when the event loop delivers datagrams and readDatagrams passes them to handleDatagram.
 * The service names in m_knownServices decide what is new: one enters when its camera is made and
 * leaves when that camera is lost, which also frees its place under the cap.
 */
#include "capture/camera/sony/wzsonydiscovery.h"

#include "base/wzreaderkinds.h"
#include "capture/camera/base/wzcameralog.h"
#include "capture/camera/sony/wzsonycameracontrol.h"

#include <QDebug>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QUdpSocket>

const QString WzSonyDiscovery::kServiceType = QStringLiteral("urn:schemas-sony-com:service:ScalarWebAPI:1");

WzSonyDiscovery::WzSonyDiscovery(const QHostAddress &group, quint16 port, quint16 bindPort)
    : m_group(group)
    , m_port(port)
    , m_bindPort(bindPort)
{
}

WzSonyDiscovery::~WzSonyDiscovery() = default;

QByteArray WzSonyDiscovery::searchRequest(const QHostAddress &group, quint16 port)
{
    const QStringList lines = {
        QStringLiteral("M-SEARCH * HTTP/1.1"),    QStringLiteral("HOST: %1:%2").arg(group.toString()).arg(port),
        QStringLiteral("MAN: \"ssdp:discover\""), QStringLiteral("MX: 1"),
        QStringLiteral("ST: ") + kServiceType,    QString()};
    // The empty last item ends the ST line, and the line break appended here then gives the blank
    // line that closes an SSDP header.
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

QMap<QString, QString> WzSonyDiscovery::headerFields(const QByteArray &datagram)
{
    QMap<QString, QString> fields;
    const qsizetype firstLineEnd = datagram.indexOf('\n');
    if (firstLineEnd < 0)
        return fields;
    const QString rest = QString::fromUtf8(datagram.mid(firstLineEnd + 1)).trimmed();
    for (const QString &line : rest.split(QLatin1Char('\n'))) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        // Only the first colon splits, so a value keeps its own: "HOST: a:1900" gives HOST and
        // a:1900. Trimming also takes off the carriage return that the split at line feeds leaves.
        fields.insert(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    return fields;
}

void WzSonyDiscovery::ensureSocket()
{
    if (m_socket)
        return;
    m_socket = new QUdpSocket(this);
    // Sharing lets other SSDP programs on the machine hold the same port. The bind comes before
    // the joins below, as Qt joins groups only on a bound socket, and names AnyIPv4 because a
    // dual-stack socket cannot join an IPv4 group.
    m_socket->bind(QHostAddress::AnyIPv4, m_bindPort, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
    m_socket->setSocketOption(QAbstractSocket::MulticastTtlOption, kMulticastTtl);
    connect(m_socket, &QUdpSocket::readyRead, this, &WzSonyDiscovery::readDatagrams);
    if (!m_group.isMulticast())
        return;
    m_socket->joinMulticastGroup(m_group);
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    // The join above leaves the choice of interface to the system, which may pick a wired one;
    // joining on the running Wi-Fi interfaces as well lets announcements arrive there too.
    for (const QNetworkInterface &interface : interfaces) {
        qCDebug(lcCamera) << "IF " << interface.name() << interface.isValid() << interface.type() << interface.flags();
        const auto needed = QNetworkInterface::IsUp | QNetworkInterface::IsRunning | QNetworkInterface::CanMulticast;
        if (interface.isValid() && (interface.flags() & needed) == needed
            && interface.type() == QNetworkInterface::Wifi) {
            qCDebug(lcCamera) << "Added Multicast Interface: " << interface.name();
            m_socket->joinMulticastGroup(m_group, interface);
        }
    }
}

void WzSonyDiscovery::enumerate(WzCameraList &list)
{
    m_list = &list;
    ensureSocket();
    m_socket->writeDatagram(searchRequest(m_group, m_port), m_group, m_port);
}

void WzSonyDiscovery::readDatagrams()
{
    // Drained in a loop because Qt does not signal readyRead again while a datagram waits unread.
    while (m_socket && m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram(CameraAnnouncementBounds.maxBytes);
        handleDatagram(datagram.data(), datagram.senderAddress());
        ++m_datagramsRead;
    }
}

void WzSonyDiscovery::handleDatagram(const QByteArray &datagram, const QHostAddress &sender)
{
    const QMap<QString, QString> fields = headerFields(datagram);
    // Announcements name the service in NT, answers to a search in ST.
    if (fields.value(QStringLiteral("NT")) != kServiceType && fields.value(QStringLiteral("ST")) != kServiceType)
        return;
    const QString service = fields.value(QStringLiteral("USN"));
    if (m_knownServices.contains(service) || !m_list)
        return;
    if (m_knownServices.size() >= kMaxCameras) {
        qCDebug(lcCamera) << "Sony camera ignored: already" << kMaxCameras << "cameras are found";
        return;
    }
    const QUrl location(fields.value(QStringLiteral("LOCATION")));
    if (!WzSonyCameraControl::isCameraAddress(location, sender)) {
        qCDebug(lcCamera) << "Sony camera ignored: its description" << location << "is not on" << sender;
        return;
    }
    // Noted only after the address check, so a refused datagram takes no place and the same
    // service can still be accepted later.
    m_knownServices.append(service);
    auto *camera = new WzSonyCameraControl(location, sender, m_list);
    // A camera that is lost leaves the list; when it answers a search again it is a new one.
    // Queued: whoever holds the camera hears of the loss first, and lets it go.
    connect(
        camera, &WzCameraControl::lost, this,
        [this, camera = QPointer<WzSonyCameraControl>(camera), service] {
            // Forgotten first, even when the camera is already gone by the time this queued call
            // runs; otherwise the service would stay known and its next answer would be passed
            // over.
            m_knownServices.removeAll(service);
            if (!camera)
                return;
            if (m_list)
                m_list->removeCamera(camera);
            camera->retire();
        },
        Qt::QueuedConnection);
    // Offered once its description has given its name: one found again while it does not answer
    // is never listed without one.
    m_list->addCamera(camera, false);
    qCDebug(lcCamera) << "Sony found: " << location;
}

/*
 * Plays a network camera on the loopback address for tests. A search datagram is answered with an
 * address that leads to the XML description, which in turn names the address for JSON calls. HTTP
 * requests collect per socket in serve, which passes complete ones to reply, redirect, answerCall
 * or streamLiveView. Event polls link both sides: a poll with nothing to report parks its socket
 * until pushEvents, while events pushed with no poll waiting are queued for the next one.
 * Everything runs from Qt signals, so a test needs a running event loop to get answers.
 */
#include "fakesonycamera.h"

#include <QJsonDocument>
#include <QNetworkDatagram>
#include <QTcpSocket>
#include <QtEndian>
#include <QTimer>

FakeSonyCamera::FakeSonyCamera()
{
    // Port 0 lets the system pick a free port for each socket, so several fakes can run at once
    // without clashing.
    if (!m_server.listen(QHostAddress::LocalHost, 0) || !m_udp.bind(QHostAddress::LocalHost, 0))
        qFatal("fake Sony camera: cannot listen on 127.0.0.1");
    // Must follow listen, because base() contains the port that was just assigned.
    location = base() + QStringLiteral("/desc.xml");
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            // The server is the parent of these sockets, which is how stop finds them later. One
            // request may raise readyRead several times, so serve must cope with partial input.
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    connect(&m_udp, &QUdpSocket::readyRead, this, [this] {
        // Reads until the queue is empty, since QUdpSocket does not signal again for datagrams
        // left unread.
        while (m_udp.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = m_udp.receiveDatagram();
            searches.append(datagram.data());
            // Answers go back to where the search came from, which is this machine.
            if (datagram.senderAddress().isLoopback())
                m_udp.writeDatagram(answerToSearch(), datagram.senderAddress(), quint16(datagram.senderPort()));
        }
    });
}

FakeSonyCamera::~FakeSonyCamera() = default;

QString FakeSonyCamera::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(httpPort());
}

QByteArray FakeSonyCamera::answerToSearch() const
{
    // Both values go into one arg call, so a percent sign in the location is not taken for a
    // placeholder.
    return QStringLiteral("HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=1800\r\nEXT:\r\nLOCATION: %1\r\n"
                          "SERVER: Fake/1.0 UPnP/1.0 SonyImagingDevice/1.0\r\nST: "
                          "urn:schemas-sony-com:service:ScalarWebAPI:1\r\nUSN: %2\r\n\r\n")
        .arg(location, usn)
        .toUtf8();
}

QJsonArray FakeSonyCamera::firstEvents() const
{
    // A null entry stands among the objects, so a client has to cope with events that are not
    // objects.
    return QJsonArray{
        QJsonObject{{QStringLiteral("type"), QStringLiteral("availableApiList")},
                    {QStringLiteral("names"), QJsonArray::fromStringList(availableApis)}},
        QJsonObject{{QStringLiteral("type"), QStringLiteral("cameraStatus")},
                    {QStringLiteral("cameraStatus"), QStringLiteral("IDLE")}},
        QJsonValue(),
        QJsonObject{{QStringLiteral("type"), QStringLiteral("shutterSpeed")},
                    {QStringLiteral("currentShutterSpeed"), QStringLiteral("1/60")},
                    {QStringLiteral("shutterSpeedCandidates"),
                     QJsonArray{QStringLiteral("1/30"), QStringLiteral("1/60"), QStringLiteral("1/125")}}},
        QJsonObject{{QStringLiteral("type"), QStringLiteral("fNumber")},
                    {QStringLiteral("currentFNumber"), QStringLiteral("5.6")},
                    {QStringLiteral("fNumberCandidates"),
                     QJsonArray{QStringLiteral("4.0"), QStringLiteral("5.6"), QStringLiteral("8.0")}}},
        QJsonObject{
            {QStringLiteral("type"), QStringLiteral("isoSpeedRate")},
            {QStringLiteral("currentIsoSpeedRate"), QStringLiteral("200")},
            {QStringLiteral("isoSpeedRateCandidates"), QJsonArray{QStringLiteral("100"), QStringLiteral("200")}}},
        QJsonObject{{QStringLiteral("type"), QStringLiteral("postviewImageSize")},
                    {QStringLiteral("currentPostviewImageSize"), QStringLiteral("2M")}},
        QJsonObject{{QStringLiteral("type"), QStringLiteral("batteryInfo")},
                    {QStringLiteral("batteryInfo"),
                     QJsonArray{QJsonObject{{QStringLiteral("levelNumer"), 2}, {QStringLiteral("levelDenom"), 3}}}}},
    };
}

QStringList FakeSonyCamera::methods() const
{
    QStringList names;
    for (const QJsonObject &call : calls)
        names.append(call.value(QStringLiteral("method")).toString());
    return names;
}

void FakeSonyCamera::pushEvents(const QJsonArray &events)
{
    // One batch answers one poll. Sockets deleted while waiting read as null here and are dropped,
    // so the batch goes to the first poll still alive, or into the queue if there is none.
    while (!m_waitingPolls.isEmpty()) {
        QPointer<QTcpSocket> socket = m_waitingPolls.takeFirst();
        if (socket) {
            answerPoll(socket, events);
            return;
        }
    }
    m_pendingEvents.append(events);
}

void FakeSonyCamera::stop()
{
    // Closing the server only ends listening; accepted connections have to be aborted one by one.
    // Their deletion is deferred through deleteLater, so the pointers in the loop stay valid.
    m_server.close();
    m_udp.close();
    for (QTcpSocket *socket : m_server.findChildren<QTcpSocket *>())
        socket->abort();
    m_waitingPolls.clear();
}

QByteArray FakeSonyCamera::liveViewFrame(const QByteArray &data, int payloadType, int padding)
{
    QByteArray frame(136, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(payloadType);
    const char startCode[] = {0x24, 0x35, 0x68, 0x79};
    frame.replace(8, 4, QByteArray(startCode, 4));
    // Packs the size into three big-endian bytes and the padding into the fourth: 1000 bytes with
    // padding 2 gives 0x0003E802, stored as 00 03 E8 02. Data must therefore stay below 16 MiB and
    // padding within 0 to 255.
    qToBigEndian<quint32>(quint32(data.size()) << 8 | quint32(padding), frame.data() + 12);
    return frame + data + QByteArray(padding, '\0');
}

QByteArray FakeSonyCamera::description() const
{
    // Two services share one address, so a client must select by service type. The extra padding
    // follows the closing root tag.
    return QStringLiteral(
               "<?xml version=\"1.0\"?>\n<root xmlns=\"urn:schemas-upnp-org:device-1-0\" "
               "xmlns:av=\"urn:schemas-sony-com:av\"><device><friendlyName>%1</friendlyName>"
               "<UDN>%2</UDN><av:X_ScalarWebAPI_DeviceInfo><av:X_ScalarWebAPI_ServiceList>"
               "<av:X_ScalarWebAPI_Service><av:X_ScalarWebAPI_ServiceType>guide</av:X_ScalarWebAPI_ServiceType>"
               "<av:X_ScalarWebAPI_ActionList_URL>%3/sony</av:X_ScalarWebAPI_ActionList_URL></"
               "av:X_ScalarWebAPI_Service>"
               "<av:X_ScalarWebAPI_Service><av:X_ScalarWebAPI_ServiceType>camera</av:X_ScalarWebAPI_ServiceType>"
               "<av:X_ScalarWebAPI_ActionList_URL>%3/sony</av:X_ScalarWebAPI_ActionList_URL></"
               "av:X_ScalarWebAPI_Service>"
               "</av:X_ScalarWebAPI_ServiceList></av:X_ScalarWebAPI_DeviceInfo></device></root>")
               .arg(friendlyName.toHtmlEscaped(), udn.toHtmlEscaped(), base())
               .toUtf8()
           + descriptionPadding;
}

void FakeSonyCamera::reply(QTcpSocket *socket, const QByteArray &status, const QByteArray &type, const QByteArray &body)
{
    // Head and body in one write, so that a fast client may have the whole answer at once.
    const QByteArray length = announceLength ? "\r\nContent-Length: " + QByteArray::number(body.size()) : QByteArray();
    // Without a length, the closing connection is what marks the end of the body.
    socket->write("HTTP/1.1 " + status + "\r\nContent-Type: " + type + length + "\r\nConnection: close\r\n\r\n" + body);
    // Closes only after the pending bytes have been written.
    socket->disconnectFromHost();
}

void FakeSonyCamera::redirect(QTcpSocket *socket, const QByteArray &target)
{
    socket->write("HTTP/1.1 302 Found\r\nLocation: " + target + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    socket->disconnectFromHost();
}

void FakeSonyCamera::serve(QTcpSocket *socket)
{
    QByteArray &request = m_requests[socket];
    request.append(socket->readAll());
    const qsizetype headerEnd = request.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    const QByteArray head = request.left(headerEnd);
    qsizetype length = 0;
    for (const QByteArray &line : head.split('\n')) {
        // The name with its colon is 15 characters long; trimmed also removes the carriage return
        // that splitting at the newline leaves behind.
        if (line.toLower().startsWith("content-length:"))
            length = line.mid(15).trimmed().toLongLong();
    }
    // With the blank line found at 100 and a length of 40, the request is complete at 144 bytes.
    // Until then the buffer is kept for the next readyRead.
    if (request.size() < headerEnd + 4 + length)
        return;
    const QByteArray body = request.mid(headerEnd + 4, length);
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    // Ends the life of the buffer that request refers to; head, body and requestLine are copies
    // and stay usable.
    m_requests.remove(socket);
    // value gives an empty array for a missing part, so a malformed request line ends in the 404
    // answer.
    const QByteArray method = requestLine.value(0);
    const QByteArray path = requestLine.value(1);
    if (method == "GET" && path == "/desc.xml" && holdDescription)
        m_heldDescriptions.append(socket);
    else if (method == "GET" && path == "/desc.xml")
        reply(socket, "200 OK", "text/xml", description());
    else if (method == "POST" && path == "/sony/camera")
        answerCall(socket, QJsonDocument::fromJson(body).object());
    else if (method == "GET" && path == "/postview/pict.jpg")
        reply(socket, "200 OK", "image/jpeg", picture);
    else if (method == "GET" && path == "/liveview/main")
        streamLiveView(socket);
    else if (method == "GET" && path == "/moved")
        redirect(socket, redirectTarget.toUtf8());
    else
        reply(socket, "404 Not Found", "text/plain", "not here");
}

void FakeSonyCamera::releaseDescriptions()
{
    holdDescription = false;
    // Empties the member list before answering. The flag is already off, so later requests are
    // answered at once.
    for (const QPointer<QTcpSocket> &socket : std::exchange(m_heldDescriptions, {})) {
        if (socket)
            reply(socket, "200 OK", "text/xml", description());
    }
}

void FakeSonyCamera::answerPoll(QTcpSocket *socket, const QJsonArray &events)
{
    // Ordinary calls use this envelope too, such as {"result":[0],"id":1}; the id is fixed and not
    // taken from the call.
    const QJsonObject answer{{QStringLiteral("result"), events}, {QStringLiteral("id"), 1}};
    reply(socket, "200 OK", "application/json", QJsonDocument(answer).toJson(QJsonDocument::Compact));
}

void FakeSonyCamera::answerCall(QTcpSocket *socket, const QJsonObject &call)
{
    calls.append(call);
    const QString method = call.value(QStringLiteral("method")).toString();
    // Emitted after recording but before the lookups below, so a directly connected slot can still
    // change how this very call is answered. An HTTP failure wins over silence, and silence over a
    // raw answer.
    emit called(method);
    if (failingMethods.contains(method)) {
        reply(socket, "500 Internal Server Error", "text/plain", failureBodies.value(method, "failed"));
        return;
    }
    if (silentMethods.contains(method))
        return;
    if (rawAnswers.contains(method)) {
        reply(socket, "200 OK", "text/html", rawAnswers.value(method));
        return;
    }
    const QJsonArray params = call.value(QStringLiteral("params")).toArray();
    QJsonArray result{0};
    if (method == QLatin1String("getEvent")) {
        // False asks for the current state and is answered at once; true takes the oldest queued
        // batch or waits.
        if (!params.first().toBool()) {
            answerPoll(socket, firstEvents());
        } else if (!m_pendingEvents.isEmpty()) {
            answerPoll(socket, m_pendingEvents.takeFirst());
        } else {
            m_waitingPolls.append(socket);
        }
        return;
    }
    if (method == QLatin1String("actTakePicture"))
        result = QJsonArray{
            QJsonArray{pictureAddress.isEmpty() ? base() + QStringLiteral("/postview/pict.jpg") : pictureAddress}};
    else if (method == QLatin1String("startLiveview"))
        result = QJsonArray{base() + QStringLiteral("/liveview/main")};
    answerPoll(socket, result);
}

void FakeSonyCamera::streamLiveView(QTcpSocket *socket)
{
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nConnection: close\r\n\r\n");
    // As a child of the socket, the timer dies with it when the client disconnects.
    auto *timer = new QTimer(socket);
    // Shared because the lambda outlives this function; each stream has its own counter and starts
    // at the first image.
    auto next = std::make_shared<int>(0);
    connect(timer, &QTimer::timeout, socket, [this, socket, timer, next] {
        // The size is read on every tick, so images added during streaming are still sent. With
        // three images the fourth tick closes the connection; with none, the first does.
        if (*next >= liveViewImages.size()) {
            timer->stop();
            socket->disconnectFromHost();
            return;
        }
        // The damage bytes follow each frame, the last included.
        socket->write(liveViewFrame(liveViewImages.at((*next)++)) + damageBetweenFrames);
        ++m_sentFrames;
    });
    timer->start(frameIntervalMs);
}

#pragma once

// A Sony network camera played on 127.0.0.1 by the tests: a UDP socket that answers SSDP
// searches, and an HTTP server with the device description, the JSON-RPC camera service (getEvent
// long-polls until the test pushes events), the captured picture and the live-view stream.
// Nothing here sends to any other address.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTcpServer>
#include <QUdpSocket>

class QTcpSocket;
class QTimer;

class FakeSonyCamera : public QObject
{
    Q_OBJECT
public:
    FakeSonyCamera();
    ~FakeSonyCamera() override;

    quint16 httpPort() const { return m_server.serverPort(); }
    quint16 udpPort() const { return m_udp.localPort(); }
    QString base() const;
    QString usn =
        QStringLiteral("uuid:00000000-0000-0010-8000-fakefake0001::urn:schemas-sony-com:service:ScalarWebAPI:1");
    QString friendlyName = QStringLiteral("ILCE-FAKE");
    QString udn = QStringLiteral("uuid:00000000-0000-0010-8000-fakefake0001");
    // The LOCATION this camera gives (its description on itself, unless a test says otherwise).
    QString location;
    // Search requests received.
    QList<QByteArray> searches;
    QByteArray answerToSearch() const;

    // Methods the camera lists as available, and the events of the first getEvent.
    QStringList availableApis = {QStringLiteral("getEvent"),
                                 QStringLiteral("startRecMode"),
                                 QStringLiteral("actTakePicture"),
                                 QStringLiteral("startLiveview"),
                                 QStringLiteral("stopLiveview"),
                                 QStringLiteral("setFNumber"),
                                 QStringLiteral("setShutterSpeed"),
                                 QStringLiteral("setPostviewImageSize"),
                                 QStringLiteral("getAvailableShutterSpeed")};
    QJsonArray firstEvents() const;
    // Answers a waiting getEvent, or the next one, with these events.
    void pushEvents(const QJsonArray &events);
    // Goes away as a camera that is switched off: its connections break, new ones are refused,
    // and searches go unanswered.
    void stop();
    // Every JSON-RPC call, in order.
    QList<QJsonObject> calls;
    QStringList methods() const;
    int waitingEventPolls() const { return int(m_waitingPolls.size()); }
    // Methods answered with an HTTP error.
    QSet<QString> failingMethods;
    // The body of that error, by method; "failed" for the others.
    QMap<QString, QByteArray> failureBodies;
    // Methods taken and never answered, as by a camera that hangs.
    QSet<QString> silentMethods;
    // Methods answered "200 OK" with this body, which need not be JSON.
    QMap<QString, QByteArray> rawAnswers;
    // GET "/moved" answers with a redirect to this address.
    QString redirectTarget;
    // Bytes added to the description, to make it large.
    QByteArray descriptionPadding;
    // Off: answers end with the connection instead of announcing their length.
    bool announceLength = true;
    // On: requests for the description wait, as at a camera that hangs, until released.
    bool holdDescription = false;
    int heldDescriptions() const { return int(m_heldDescriptions.size()); }
    void releaseDescriptions();

    QByteArray picture;
    // The address actTakePicture gives, when not the picture on this camera.
    QString pictureAddress;
    // Live view: the JPEG images sent as frames, one every interval, and damage between them.
    QList<QByteArray> liveViewImages;
    QByteArray damageBetweenFrames;
    int frameIntervalMs = 5;
    int sentFrames() const { return m_sentFrames; }
    // One live-view frame as the camera sends it (payload type 1 image, 2 frame information).
    static QByteArray liveViewFrame(const QByteArray &data, int payloadType = 1, int padding = 0);

signals:
    void called(const QString &method);

private:
    void serve(QTcpSocket *socket);
    void reply(QTcpSocket *socket, const QByteArray &status, const QByteArray &type, const QByteArray &body);
    void redirect(QTcpSocket *socket, const QByteArray &target);
    void answerCall(QTcpSocket *socket, const QJsonObject &call);
    void answerPoll(QTcpSocket *socket, const QJsonArray &events);
    void streamLiveView(QTcpSocket *socket);
    QByteArray description() const;

    QTcpServer m_server;
    QUdpSocket m_udp;
    QMap<QTcpSocket *, QByteArray> m_requests;
    QList<QPointer<QTcpSocket>> m_waitingPolls;
    QList<QPointer<QTcpSocket>> m_heldDescriptions;
    QList<QJsonArray> m_pendingEvents;
    int m_sentFrames = 0;
};

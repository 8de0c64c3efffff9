#pragma once

#include "capture/camera/ptp/wzptpdata.h"
#include "capture/camera/ptp/wzptpusblink.h"

#include <QByteArray>
#include <QList>

#include <memory>

// PTP transactions over USB bulk containers (a 12-byte header of length, type, code and
// transaction id, then parameters or data): the command, an optional data phase in either
// direction and the response. Incoming data is capped; an answer larger than the cap, a
// container of the wrong kind or transaction, or a timeout fails the transaction (response 0).
class WzPtpUsbTransport
{
public:
    // Container types.
    enum ContainerType : quint16 { Command = 1, Data = 2, Response = 3, Event = 4 };
    static constexpr int kHeaderSize = 12;
    static constexpr int kMaxParameters = 5;
    // Incoming data is capped at the expected size, but never below kMinDataCap (devices answer
    // larger than asked for, and a property read asks for one byte) nor above kMaxDataCap.
    static constexpr qint64 kMinDataCap = 16 * 1024 * 1024;
    static constexpr qint64 kMaxDataCap = 1024 * 1024 * 1024;
    static constexpr int kWriteTimeoutMs = 5000;
    static constexpr int kReadTimeoutMs = 10000;

    explicit WzPtpUsbTransport(std::unique_ptr<WzPtpUsbLink> link);
    ~WzPtpUsbTransport();

    // One transaction. Sends dataOut as a data phase when it is not empty; takes whatever data
    // the device sends. Returns the response code, 0 when the device gave none.
    quint16 transaction(quint16 operationCode, const QList<quint32> &parameters, const QByteArray &dataOut,
                        QList<quint32> &responseParameters, QByteArray &dataIn, qint64 expectedSize);
    // Events that arrived on the interrupt pipe; damaged containers are dropped.
    QList<WzPtpEvent> takeEvents();
    // The reason of the last failed transaction, for the protocol trace.
    QString lastError() const { return m_lastError; }

    static QByteArray container(ContainerType type, quint16 code, quint32 transactionId,
                                const QList<quint32> &parameters);
    static QByteArray dataContainer(quint16 code, quint32 transactionId, const QByteArray &data);
    static std::optional<WzPtpEvent> decodeEventContainer(const QByteArray &bytes);

private:
    bool send(const QByteArray &bytes);
    bool fill(qint64 bytes);
    bool readHeader(quint32 &length, quint16 &type, quint16 &code, quint32 &transactionId);
    bool readPayload(qint64 length, QByteArray *into);
    quint16 fail(const QString &reason);

    std::unique_ptr<WzPtpUsbLink> m_link;
    quint32 m_nextTransactionId = 1;
    // Bytes received beyond the container being read.
    QByteArray m_pending;
    QString m_lastError;
};

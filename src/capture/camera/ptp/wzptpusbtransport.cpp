/*
 * Runs PTP transactions over a USB link: transaction sends a command container and, if there is
 * data to send, a data container, then reads an optional data container and the response. Reading
 * is layered: readHeader and readPayload take bytes out of m_pending, and fill tops that buffer up
 * with bulk reads, so container borders need not match transfer borders. A failed step stores its
 * reason through fail, which empties m_pending, and the transaction ends with response 0. Events
 * take a separate way, from the interrupt data through decodeEventContainer, and touch none of
 * this state.
 */
#include "capture/camera/ptp/wzptpusbtransport.h"

#include "capture/camera/ptp/wzptpcodes.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// Bytes asked of the device per bulk read while a large data phase comes in.
constexpr qint64 kReadChunk = 1024 * 1024;
// Zero-length packets end a transfer whose size is a multiple of the packet size; a device
// that sends nothing but those is not answering.
constexpr int kMaxEmptyReads = 4;
constexpr int kMaxEventParameters = 3;
// Containers of earlier transactions passed over before a transaction gives up.
constexpr int kMaxStaleContainers = 4;

// Callers pass a status other than Ok. fill also uses the Timeout text for a device that sends
// nothing but empty packets.
QString linkError(WzPtpUsbLink::Status status)
{
    switch (status) {
    case WzPtpUsbLink::Timeout:
        return QCoreApplication::translate("WzPtpUsbTransport", "The camera did not answer in time.");
    case WzPtpUsbLink::NoDevice:
        return QCoreApplication::translate("WzPtpUsbTransport", "The camera was disconnected.");
    default:
        return QCoreApplication::translate("WzPtpUsbTransport", "The transfer to the camera failed.");
    }
}

} // namespace

WzPtpUsbLink::~WzPtpUsbLink() = default;

WzPtpUsbBus::~WzPtpUsbBus() = default;

WzPtpUsbTransport::WzPtpUsbTransport(std::unique_ptr<WzPtpUsbLink> link)
    : m_link(std::move(link))
{
}

WzPtpUsbTransport::~WzPtpUsbTransport() = default;

// The length field counts the header too: two parameters give 12 + 4 * 2 = 20. The number of
// parameters is not checked here; transaction refuses more than kMaxParameters before it calls
// this.
QByteArray WzPtpUsbTransport::container(ContainerType type, quint16 code, quint32 transactionId,
                                        const QList<quint32> &parameters)
{
    WzPtpDataWriter writer;
    writer.u32(quint32(kHeaderSize + 4 * parameters.size()));
    writer.u16(type);
    writer.u16(code);
    writer.u32(transactionId);
    for (quint32 parameter : parameters)
        writer.u32(parameter);
    return writer.data();
}

// Carries the same code and transaction id as the command it follows, which ties the two phases
// together.
QByteArray WzPtpUsbTransport::dataContainer(quint16 code, quint32 transactionId, const QByteArray &data)
{
    WzPtpDataWriter writer;
    writer.u32(quint32(kHeaderSize + data.size()));
    writer.u16(Data);
    writer.u16(code);
    writer.u32(transactionId);
    writer.raw(data);
    return writer.data();
}

// The fields are read first and judged together afterwards, so a buffer too short for the header
// is refused as well. A length of 16 means one parameter and 24 means three; 28 would be a fourth
// and is refused, as is a length beyond the bytes received. Bytes after the stated length are
// ignored.
std::optional<WzPtpEvent> WzPtpUsbTransport::decodeEventContainer(const QByteArray &bytes)
{
    WzPtpDataReader reader(bytes);
    const quint32 length = reader.u32();
    const quint16 type = reader.u16();
    WzPtpEvent event;
    event.code = reader.u16();
    reader.u32(); // transaction id
    if (reader.isDamaged() || type != Event || length < quint32(kHeaderSize) || length > quint32(bytes.size())
        || (length - kHeaderSize) % 4 != 0 || (length - kHeaderSize) / 4 > kMaxEventParameters)
        return std::nullopt;
    for (quint32 i = 0; i < (length - kHeaderSize) / 4; ++i)
        event.parameters.append(reader.u32());
    return event;
}

// Returns 0, the value transaction gives for "no response", so that a caller can report and leave
// in one statement.
quint16 WzPtpUsbTransport::fail(const QString &reason)
{
    m_lastError = reason;
    // What is left of a failed exchange belongs to no later container.
    m_pending.clear();
    return 0;
}

// With packets of 512 bytes, a container of 512 or 1024 bytes needs the extra empty packet, while
// one of 500 ends by itself. On failure the reason is already stored, so callers just return.
bool WzPtpUsbTransport::send(const QByteArray &bytes)
{
    WzPtpUsbLink::Status status = m_link->bulkWrite(bytes, kWriteTimeoutMs);
    // A transfer that fills its last packet is ended by a packet of length zero.
    if (status == WzPtpUsbLink::Ok && bytes.size() % m_link->maxPacketSize() == 0)
        status = m_link->bulkWrite(QByteArray(), kWriteTimeoutMs);
    if (status != WzPtpUsbLink::Ok) {
        fail(linkError(status));
        return false;
    }
    return true;
}

// Makes m_pending hold at least the given number of bytes; it may hold more afterwards. Each read
// is rounded up to whole packets, as the link demands: 12 wanted bytes with packets of 512 ask for
// 512, and what comes beyond the 12 stays for the next header or payload.
bool WzPtpUsbTransport::fill(qint64 bytes)
{
    const qint64 packet = m_link->maxPacketSize();
    int emptyReads = 0;
    while (m_pending.size() < bytes) {
        const qint64 wanted = std::min(bytes - m_pending.size(), kReadChunk);
        const qint64 capacity = (wanted + packet - 1) / packet * packet;
        QByteArray chunk;
        const WzPtpUsbLink::Status status = m_link->bulkRead(chunk, int(capacity), kReadTimeoutMs);
        if (status != WzPtpUsbLink::Ok) {
            fail(linkError(status));
            return false;
        }
        if (chunk.size() > capacity) {
            fail(QCoreApplication::translate("WzPtpUsbTransport", "The camera sent more than was asked for."));
            return false;
        }
        // The fifth empty read within one call gives up. Without this count, a device that sends
        // only empty packets would keep the loop running for good.
        if (chunk.isEmpty() && ++emptyReads > kMaxEmptyReads) {
            fail(linkError(WzPtpUsbLink::Timeout));
            return false;
        }
        m_pending.append(chunk);
    }
    return true;
}

// Takes exactly one header off the stream and leaves the payload in place, so the caller must read
// or drop length - kHeaderSize bytes before the next header. A length below 12 is refused, because
// the payload size computed from it would be negative. The outputs count only when true is
// returned.
bool WzPtpUsbTransport::readHeader(quint32 &length, quint16 &type, quint16 &code, quint32 &transactionId)
{
    if (!fill(kHeaderSize))
        return false;
    const QByteArray header = m_pending.left(kHeaderSize);
    m_pending.remove(0, kHeaderSize);
    WzPtpDataReader reader(header);
    length = reader.u32();
    type = reader.u16();
    code = reader.u16();
    transactionId = reader.u32();
    if (length < quint32(kHeaderSize)) {
        fail(QCoreApplication::translate("WzPtpUsbTransport", "The camera sent a damaged container."));
        return false;
    }
    return true;
}

// Reads the next length bytes of the stream into `into`, or drops them when it is null.
bool WzPtpUsbTransport::readPayload(qint64 length, QByteArray *into)
{
    // Works in pieces of at most 1 MiB, so that dropping a huge payload never gathers it in
    // memory: 2.5 MiB pass as 1, 1 and 0.5.
    while (length > 0) {
        const qint64 part = std::min(length, kReadChunk);
        if (!fill(part))
            return false;
        if (into)
            into->append(m_pending.constData(), part);
        m_pending.remove(0, part);
        length -= part;
    }
    return true;
}

// The outputs are cleared first, but a transaction that fails midway can leave part of the data in
// dataIn; use it only when the result is not 0.
quint16 WzPtpUsbTransport::transaction(quint16 operationCode, const QList<quint32> &parameters,
                                       const QByteArray &dataOut, QList<quint32> &responseParameters,
                                       QByteArray &dataIn, qint64 expectedSize)
{
    m_lastError.clear();
    responseParameters.clear();
    dataIn.clear();
    if (parameters.size() > kMaxParameters)
        return fail(QCoreApplication::translate("WzPtpUsbTransport", "Too many parameters."));

    // A session's first transaction has the id 0; the ids of the session count up from 1.
    quint32 transactionId = 0;
    if (operationCode == WzPtp::OpenSession)
        m_nextTransactionId = 1;
    else
        transactionId = m_nextTransactionId++;

    if (!send(container(Command, operationCode, transactionId, parameters)))
        return 0;
    if (!dataOut.isEmpty()) {
        if (!send(dataContainer(operationCode, transactionId, dataOut)))
            return 0;
    }

    quint32 length = 0;
    quint16 type = 0;
    quint16 code = 0;
    quint32 id = 0;
    if (!readHeader(length, type, code, id))
        return 0;
    // What an earlier, failed transaction left in the pipe is passed over.
    for (int skipped = 0; id < transactionId && skipped < kMaxStaleContainers; ++skipped) {
        if (!readPayload(qint64(length) - kHeaderSize, nullptr) || !readHeader(length, type, code, id))
            return 0;
    }
    bool tooLarge = false;
    if (type == Data) {
        if (id != transactionId)
            return fail(QCoreApplication::translate("WzPtpUsbTransport", "The camera answered another transaction."));
        // An expected size of 1 gives a cap of 16 MiB, yet only up to 1 MiB is reserved in
        // advance. A payload over the cap is still read to its end and dropped, so that the
        // response behind it can be found.
        const qint64 cap = std::clamp(expectedSize, kMinDataCap, kMaxDataCap);
        const qint64 payload = qint64(length) - kHeaderSize;
        tooLarge = payload > cap;
        // Memory for what was asked for; a larger claim of the device grows as its data arrives.
        if (!tooLarge)
            dataIn.reserve(std::min(payload, std::max(expectedSize, kReadChunk)));
        if (!readPayload(payload, tooLarge ? nullptr : &dataIn))
            return 0;
        if (!readHeader(length, type, code, id))
            return 0;
    }
    // At most five parameters of four bytes each, so the payload is at most 20 bytes and a
    // multiple of 4.
    const qint64 responsePayload = qint64(length) - kHeaderSize;
    if (type != Response || id != transactionId || responsePayload > 4 * kMaxParameters || responsePayload % 4 != 0)
        return fail(QCoreApplication::translate("WzPtpUsbTransport", "The camera sent no valid response."));
    QByteArray parameterBytes;
    if (!readPayload(responsePayload, &parameterBytes))
        return 0;
    WzPtpDataReader reader(parameterBytes);
    while (!reader.atEnd())
        responseParameters.append(reader.u32());
    // Reported only now, with data and response both taken off the pipe, so the next transaction
    // starts at a container border.
    if (tooLarge) {
        dataIn.clear();
        return fail(QCoreApplication::translate("WzPtpUsbTransport", "The camera sent more data than allowed."));
    }
    return code;
}

QList<WzPtpEvent> WzPtpUsbTransport::takeEvents()
{
    QList<WzPtpEvent> events;
    for (const QByteArray &bytes : m_link->takeInterruptData()) {
        if (const std::optional<WzPtpEvent> event = decodeEventContainer(bytes))
            events.append(*event);
    }
    return events;
}

// libFuzzer target: the answers of a PTP camera. The first byte picks what reads the rest: a
// dataset decoder (device information, property description, object information, Nikon's event
// list, a value of every data type, an event container, a live-view frame), the settings of a
// camera fed the bytes as description and value, or the USB transport reading the bytes as the
// device's side of a transaction, cut into transfers of changing sizes. Nothing may read past the
// data, and nothing decoded may be larger than the data it came from.

#include "capture/camera/ptp/wzptpcameraproperty.h"
#include "capture/camera/ptp/wzptpdata.h"
#include "capture/camera/ptp/wzptpusbtransport.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include "fuzzcheck.h"

#include <cstdint>

namespace {

// The device's side of a transaction: the fuzz bytes, cut into transfers whose sizes come from a
// small generator seeded by the data.
class FuzzLink : public WzPtpUsbLink
{
public:
    FuzzLink(QByteArray stream, quint32 seed)
        : m_stream(std::move(stream))
        , m_seed(seed | 1)
    {
    }
    Status bulkWrite(const QByteArray &, int) override { return Ok; }
    Status bulkRead(QByteArray &bytes, int capacity, int) override
    {
        if (m_stream.isEmpty())
            return Timeout;
        m_seed = m_seed * 1103515245u + 12345u;
        const int size =
            std::min<qsizetype>({qsizetype(capacity), m_stream.size(), qsizetype(1 + (m_seed >> 16) % 700)});
        bytes = m_stream.left(size);
        m_stream.remove(0, size);
        return Ok;
    }
    int maxPacketSize() const override { return 64; }
    QList<QByteArray> takeInterruptData() override { return {m_stream.left(24)}; }

private:
    QByteArray m_stream;
    quint32 m_seed;
};

const quint16 kDataTypes[] = {0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007,
                              0x0008, 0x0009, 0x000A, 0x4002, 0x4006, 0x400A, 0xFFFF, 0x1234};
const quint16 kPropertyCodes[] = {0x5001, 0x5003, 0x5004, 0x5005, 0x5007, 0x5008, 0x500D, 0x500E, 0xD1B1};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QCoreApplication *application = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
        static int argc = 1;
        static char name[] = "fuzz_ptpdataset";
        static char *argv[] = {name, nullptr};
        return new QCoreApplication(argc, argv);
    }();
    Q_UNUSED(application);
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    switch (data[0] % 8) {
    case 0:
        if (const auto info = decodePtpDeviceInfo(bytes)) {
            check(info->operations.size() + info->events.size() + info->properties.size() + info->captureFormats.size()
                      + info->imageFormats.size()
                  <= bytes.size() / 2);
            check(info->manufacturer.size() <= 255 && info->serialNumber.size() <= 255);
        }
        break;
    case 1:
        if (const auto description = decodePtpPropertyDescription(bytes))
            check(description->values.size() <= bytes.size());
        break;
    case 2:
        if (const auto info = decodePtpObjectInfo(bytes))
            check(info->fileName.size() <= 255);
        break;
    case 3:
        if (const auto events = decodeNikonEvents(bytes))
            check(events->size() * 6 <= bytes.size());
        break;
    case 4:
        for (quint16 type : kDataTypes)
            decodePtpValue(type, bytes);
        break;
    case 5:
        WzPtpUsbTransport::decodeEventContainer(bytes);
        check(nikonLiveViewJpeg(bytes).size() <= bytes.size());
        break;
    case 6: {
        WzPtpCameraControl camera;
        for (quint16 code : kPropertyCodes) {
            std::unique_ptr<WzPtpCameraProperty> property(createPtpCameraProperty(&camera, code));
            property->descriptionRead(bytes);
            property->valueRead(bytes.mid(property->dataType() % 7));
            property->text();
            for (const QVariant &value : property->values())
                property->valueText(value);
        }
        break;
    }
    case 7: {
        const quint32 seed = bytes.isEmpty() ? 1 : quint8(bytes[0]);
        WzPtpUsbTransport transport(std::make_unique<FuzzLink>(bytes, seed));
        QList<quint32> responseParameters;
        QByteArray dataIn;
        transport.transaction(0x1001, {}, {}, responseParameters, dataIn, 1000);
        check(dataIn.size() <= bytes.size() && responseParameters.size() <= 5);
        transport.transaction(0x1015, {0x5007}, QByteArray(3, 'x'), responseParameters, dataIn, 2);
        check(dataIn.size() <= bytes.size());
        transport.takeEvents();
        break;
    }
    }
    return 0;
}

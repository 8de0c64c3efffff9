// libFuzzer target: the picture digest of arbitrary bytes, the way the capture reads every file a
// watched folder holds. The format is told by the bytes, so one harness reaches every parser.
// Whatever the file claims, the digest reads no more than its bounds allow.

#include "base/wzboundedreader.h"
#include "image/formats/wzpicturedigest.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

namespace {

// A file in memory that counts the bytes read from it.
class CountedBytes : public QBuffer
{
public:
    explicit CountedBytes(const QByteArray &bytes)
    {
        setData(bytes);
        open(QIODevice::ReadOnly);
    }
    quint64 bytesRead = 0;

protected:
    qint64 readData(char *data, qint64 size) override
    {
        const qint64 got = QBuffer::readData(data, size);
        bytesRead += quint64(std::max<qint64>(got, 0));
        return got;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    CountedBytes file(bytes);
    const WzReadBounds bounds;
    const WzPictureDigest digest = WzPictureDigest::of(file, bounds);
    if (file.bytesRead > bounds.timesSize * size + bounds.extraBytes)
        abort();
    // The same bytes have the same digest.
    CountedBytes again(bytes);
    const WzPictureDigest second = WzPictureDigest::of(again, bounds);
    if (second.picture != digest.picture || second.tags != digest.tags || second.trailing != digest.trailing)
        abort();
    return 0;
}

// libFuzzer target: what a GIF, WebP, BMP or JPEG file claims before Qt's handler is given it. A
// picture taken is within the pixels given and is handed no more bytes than it holds (and the end
// of a GIF file it lacks); what is handed is taken again as it is, of the same size; a picture
// refused says why.

#include "base/wzpictureclaims.h"

#include "fuzzcheck.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    constexpr qint64 MaxPixels = qint64(4096) * 4096;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const WzPictureClaims claims = pictureClaims(bytes, MaxPixels);
    if (claims.isRefused()) {
        check(!claims.refusal.isEmpty());
        return 0;
    }
    check(claims.refusal.isEmpty());
    check(claims.handed.size() <= bytes.size() + 1);
    check(claims.size.width() > 0 && claims.size.height() > 0);
    check(qint64(claims.size.width()) * claims.size.height() <= MaxPixels);
    const WzPictureClaims again = pictureClaims(claims.handed, MaxPixels);
    check(again.handed == claims.handed && again.size == claims.size);
    return 0;
}

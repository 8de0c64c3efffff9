// libFuzzer target: what a stranger's picture is looked through as before Qt's handler is given it:
// a PNG file's chunks that tell its pixels, its announced size, and whether a TIFF file's tables
// claim more than its size needs. Nothing kept lies outside the bytes, and what is kept of a PNG
// file is itself such a file, kept whole when it is looked through again.

#include "base/wzpicturehandoff.h"

#include "fuzzcheck.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray kept = pngPictureChunks(bytes);
    check(kept.size() <= bytes.size());
    check(pngPictureChunks(kept) == kept);
    if (pngAnnouncedSize(bytes).isValid())
        check(pngAnnouncedSize(kept) == pngAnnouncedSize(bytes));
    const QSize announced = pngAnnouncedSize(bytes);
    check(!announced.isValid() || (announced.width() > 0 && announced.height() > 0));
    (void)tiffTablesExceedItsSize(bytes);
    return 0;
}

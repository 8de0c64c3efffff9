// libFuzzer target: feeds arbitrary bytes to the image reader of one file suffix, named by the
// environment variable RTV_FUZZ_SUFFIX (tif, psd, psb, kro, bin, fakeimg, jpg, png, ...).

#include "image/formats/wzimagereaderwriter.h"
#include "image/wzimage.h"
#include "image/wztiledimage.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// Inputs may claim any size; only those that fit the fuzzer's memory limit are decoded.
constexpr qint64 MaxPixels = 4096 * 4096;

QString suffix()
{
    static const QString value = QString::fromLatin1(qgetenv("RTV_FUZZ_SUFFIX"));
    return value;
}

void setUp()
{
    static int argc = 1;
    static char name[] = "fuzz_imagereaders";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
    if (suffix().isEmpty()) {
        qFatal("Set RTV_FUZZ_SUFFIX to the file suffix to fuzz");
    }
}

bool readOnce(WzImage& image, const QByteArray& bytes, bool headerOnly)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    std::unique_ptr<WzImageReaderWriter> reader(createImageReaderWriter(&image, suffix()));
    if (!reader)
        qFatal("No reader for the suffix");
    return headerOnly ? reader->readInfo(&buffer) : reader->read(&buffer, nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (setUp(), true);
    Q_UNUSED(ready);
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const bool raw = suffix() == QLatin1String("bin");
    if (!raw) {
        // The header read shares its parser with the full read, which would fail the same way.
        WzImageMeta header;
        if (!readOnce(header, bytes, true) || qint64(header.width()) * header.height() > MaxPixels)
            return 0;
    }
    // Synthetic images exist only as tiles; every other reader fills a plain image.
    std::unique_ptr<WzImage> image(suffix() == QLatin1String("fakeimg") ? new WzTiledImage : new WzImage);
    if (raw && size >= 2) {
        image->setOption("width", 1 + data[0] % 64);
        image->setOption("height", 1 + data[1] % 64);
    }
    readOnce(*image, bytes, false);
    return 0;
}

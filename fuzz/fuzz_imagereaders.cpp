// libFuzzer target: feeds arbitrary bytes to the image reader of one file suffix, named by the
// environment variable RTV_FUZZ_SUFFIX (tif, psd, psb, kro, bin, fakeimg, jpg, png, ...).
// With RTV_FUZZ_MODE=tiled the bytes are read into a tiled image with lazy loading allowed,
// and every tile of every level is then asked for, as a viewer would: that reaches the
// on-demand tile reads (TIFF) and the pyramid built alongside a read.

#include "image/formats/wzimagereaderwriter.h"
#include "image/wzimage.h"
#include "image/wztiledimage.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdint>
#include <cstdio>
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

bool tiledMode()
{
    static const bool value = qgetenv("RTV_FUZZ_MODE") == "tiled";
    return value;
}

// Every message of Qt and of the libraries (which the readers pass on as Qt messages) is
// dropped: the log is for the fuzzer's own findings.
void quietHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg) {
        std::fputs(qPrintable(message), stderr);
        std::abort();
    }
}

void setUp()
{
    static int argc = 1;
    static char name[] = "fuzz_imagereaders";
    static char *argv[] = {name, nullptr};
    qInstallMessageHandler(quietHandler);
    static QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
    if (suffix().isEmpty()) {
        qFatal("Set RTV_FUZZ_SUFFIX to the file suffix to fuzz");
    }
}

// Locks and unlocks every tile of every level, so that lazily read tiles are read.
void touchEveryTile(WzTiledImage &image)
{
    for (int index = 0; index < image.totalTileCount(); ++index) {
        WzImageTile *tile = image.tile(index);
        image.loadTile(tile, true);
        tile->unlock();
        if (index % 16 == 15)
            image.trimMemory();
    }
}

bool readOnce(WzImage &image, const QByteArray &bytes, bool headerOnly)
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = (setUp(), true);
    Q_UNUSED(ready);
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const bool raw = suffix() == QLatin1String("bin");
    if (!raw) {
        // The header read shares its parser with the full read, which would fail the same way.
        WzImageMeta header;
        if (!readOnce(header, bytes, true) || qint64(header.width()) * header.height() > MaxPixels)
            return 0;
    }
    // Synthetic images exist only as tiles; every other reader fills a plain image unless
    // the tiled mode asks for tiles.
    const bool tiled = tiledMode() || suffix() == QLatin1String("fakeimg");
    auto image = tiled ? std::unique_ptr<WzImage>(new WzTiledImage) : std::make_unique<WzImage>();
    if (raw && size >= 2) {
        image->setOption("width", 1 + data[0] % 64 * (tiled ? 16 : 1));
        image->setOption("height", 1 + data[1] % 64 * (tiled ? 16 : 1));
    }
    if (!tiledMode()) {
        readOnce(*image, bytes, false);
        return 0;
    }
    // The buffer outlives the image: a lazy reader goes on reading from it.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    image->setOption("lazyload", true);
    std::unique_ptr<WzImageReaderWriter> reader(createImageReaderWriter(image.get(), suffix()));
    if (!reader)
        qFatal("No reader for the suffix");
    const bool read = reader->read(&buffer, nullptr);
    if (reader->isLazy())
        reader.release(); // the image owns it now
    if (read && image->isComplete())
        touchEveryTile(static_cast<WzTiledImage &>(*image));
    image.reset();
    return 0;
}

// Sets our JPEG reader and writer against the TurboJPEG API of libjpeg-turbo (what its own
// tjbench measures) in process: a generated 6000 x 4000 picture encoded at quality 90, 4:4:4
// (as our writer does from quality 90 on), decoded from memory into RGBA pixels and encoded
// from them into memory, one thread each, each side in a fresh process on the same core.
// Usage: [taskset -c 2] bench_jpeg [repeats]
#include "../common/benchsides.h"

#include "image/formats/wzimageutilsencoding.h"
#include "image/wzimage.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <turbojpeg.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int Width = 6000;
constexpr int Height = 4000;
constexpr int Quality = 90;

// A photograph-like picture: smooth gradients with some fine detail.
WzImageSPtr generatedImage()
{
    auto image = WzImageSPtr::create(Width, Height, 1, WzRgbaF{0, 0, 0, 0});
    for (int y = 0; y < Height; ++y) {
        uchar *p = image->pixel(0, y, true);
        for (int x = 0; x < Width; ++x, p += 4) {
            p[0] = uchar((x * 255 / Width + ((x ^ y) & 15)) & 255);
            p[1] = uchar((y * 255 / Height + ((x * y) & 7)) & 255);
            p[2] = uchar(((x + y) / 40) & 255);
            p[3] = 255;
        }
    }
    return image;
}

int runSide(const QString &caseName, const QString &side, int repeats)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    const WzImageSPtr original = generatedImage();
    const QByteArray file = encodeJpegBytes(original, Quality);
    const bool decode = caseName == QLatin1String("decode");
    BenchSides::Times times;
    if (side == QLatin1String("ours")) {
        // Decoding reuses one image, as the peer reuses its buffer; the cold run allocates it.
        WzImage decoded;
        times = decode ? BenchSides::measure(repeats, [&] { return decoded.loadFromData(file, {}); })
                       : BenchSides::measure(repeats, [&] { return !encodeJpegBytes(original, Quality).isEmpty(); });
    } else if (decode) {
        tjhandle handle = tjInitDecompress();
        std::vector<unsigned char> pixels;
        times = BenchSides::measure(repeats, [&] {
            pixels.resize(size_t(Width) * Height * 4);
            return tjDecompress2(handle, reinterpret_cast<const unsigned char *>(file.constData()),
                                 static_cast<unsigned long>(file.size()), pixels.data(), Width, 0, Height, TJPF_RGBA, 0)
                   == 0;
        });
        tjDestroy(handle);
    } else {
        // As tjbench does: one output buffer of the worst-case size, allocated once.
        tjhandle handle = tjInitCompress();
        const unsigned char *pixels = original->pixel(0, 0, false);
        const unsigned long capacity = tjBufSize(Width, Height, TJSAMP_444);
        unsigned char *jpeg = tjAlloc(int(capacity));
        times = BenchSides::measure(repeats, [&] {
            unsigned long size = capacity;
            return tjCompress2(handle, pixels, Width, 0, Height, TJPF_RGBA, &jpeg, &size, TJSAMP_444, Quality,
                               TJFLAG_NOREALLOC)
                       == 0
                   && size > 0;
        });
        tjFree(jpeg);
        tjDestroy(handle);
    }
    BenchSides::printSideTimes(times);
    return times.valid() ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && QByteArray(argv[1]) == "--side")
        return runSide(QString::fromLatin1(argv[2]), QString::fromLatin1(argv[3]), std::max(1, atoi(argv[4])));
    const int repeats = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    BenchSides::printConditions("JPEG 6000 x 4000 RGBA8 in memory, quality 90, 4:4:4, one thread per side; warm = best "
                                "of the runs after the first",
                                1);
    for (const char *caseName : {"decode", "encode"}) {
        const BenchSides::Times ours =
            BenchSides::runSide(QString::fromLatin1(caseName), QStringLiteral("ours"), repeats);
        const BenchSides::Times peer =
            BenchSides::runSide(QString::fromLatin1(caseName), QStringLiteral("turbojpeg"), repeats);
        BenchSides::printRatio(caseName, ours, peer, "TurboJPEG");
    }
    std::printf("load average after %s\n", BenchSides::loadAverage().constData());
    return 0;
}

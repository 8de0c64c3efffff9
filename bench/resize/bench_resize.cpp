// Sets WzImage::scaled and WzImage::scaleImage (Lanczos3) against libvips' vips_resize in
// process: the same generated RGBA pixels in memory, the result written to memory, the same
// thread count, each side in a fresh process on the same cores.
// Usage: [taskset -c 0-3] bench_resize [repeats]
// glib names a member "signals", which Qt defines as a keyword: vips comes first.
#include <vips/vips.h>

#include "../common/benchsides.h"

#include "image/wzimage.h"
#include "image/wzimagethread.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSettings>
#include <QStandardPaths>

#include <cstdio>

namespace {

constexpr int kLanczos3 = 14;

struct Case
{
    const char *name;
    int sourceWidth, sourceHeight, targetWidth, targetHeight;
    bool separable; // scaleImage rather than scaled
};

const Case kCases[] = {
    {"scaled 6000x4000 -> third", 6000, 4000, 2000, 1333, false},
    {"scaleImage 6000x4000 -> third", 6000, 4000, 2000, 1333, true},
    {"scaled 6000x4000 -> half", 6000, 4000, 3000, 2000, false},
};

// Smooth gradients with some detail, fully opaque (an RGB photograph in RGBA form).
WzImageSPtr generatedImage(int width, int height)
{
    WzImageSPtr image(new WzImage(width, height, 1, WzRgbaF{}));
    for (int y = 0; y < height; ++y) {
        uchar *p = image->scanLine(y);
        for (int x = 0; x < width; ++x, p += 4) {
            p[0] = uchar((x * 255) / width);
            p[1] = uchar((y * 255) / height);
            p[2] = uchar(((x / 7) ^ (y / 5)) & 255);
            p[3] = 255;
        }
    }
    return image;
}

int runSide(const Case &c, const QString &side, int repeats, const char *argv0)
{
    const int threads = BenchSides::cpuCount();
    const WzImageSPtr source = generatedImage(c.sourceWidth, c.sourceHeight);
    BenchSides::Times times;
    if (side == QLatin1String("ours")) {
        QStandardPaths::setTestModeEnabled(true); // the filter setting must not reach the user's settings
        QCoreApplication::setOrganizationName(QStringLiteral("RotavistaBench"));
        QSettings().setValue(QStringLiteral("image/filter"), kLanczos3);
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false")); // the operations log every call
        setImageJobCount(threads);
        imageThreadPool()->setMaxThreadCount(threads);
        times = BenchSides::measure(repeats, [&] {
            WzImageSPtr target(new WzImage(1, 1, 1, WzRgbaF{}));
            const bool ok = c.separable ? target->scaleImage(source, {}, c.targetWidth, c.targetHeight)
                                        : target->scaled(source, {}, c.targetWidth, c.targetHeight);
            return ok && target->width() == c.targetWidth && target->height() == c.targetHeight;
        });
    } else {
        if (VIPS_INIT(argv0))
            return 1;
        vips_concurrency_set(threads);
        vips_cache_set_max(0); // every run computes, none is answered from the operation cache
        VipsImage *in =
            vips_image_new_from_memory(source->pixel(0, 0, false), size_t(c.sourceWidth) * c.sourceHeight * 4,
                                       c.sourceWidth, c.sourceHeight, 4, VIPS_FORMAT_UCHAR);
        const double hscale = double(c.targetWidth) / c.sourceWidth;
        const double vscale = double(c.targetHeight) / c.sourceHeight;
        times = BenchSides::measure(repeats, [&] {
            VipsImage *out = nullptr;
            if (vips_resize(in, &out, hscale, "vscale", vscale, "kernel", VIPS_KERNEL_LANCZOS3, nullptr))
                return false;
            VipsImage *memory = vips_image_new_memory();
            const bool ok =
                vips_image_write(out, memory) == 0 && memory->Xsize == c.targetWidth && memory->Ysize == c.targetHeight;
            g_object_unref(out);
            g_object_unref(memory);
            return ok;
        });
        g_object_unref(in);
    }
    BenchSides::printSideTimes(times);
    return times.valid() ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && QByteArray(argv[1]) == "--side") {
        for (const Case &c : kCases)
            if (QByteArray(argv[2]) == c.name)
                return runSide(c, QString::fromLatin1(argv[3]), std::max(1, atoi(argv[4])), argv[0]);
        return 1;
    }
    const int repeats = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    BenchSides::printConditions("resize RGBA8 in memory, Lanczos3; warm = best of the runs after the first",
                                BenchSides::cpuCount());
    for (const Case &c : kCases) {
        const BenchSides::Times ours =
            BenchSides::runSide(QString::fromLatin1(c.name), QStringLiteral("ours"), repeats);
        const BenchSides::Times vips =
            BenchSides::runSide(QString::fromLatin1(c.name), QStringLiteral("vips"), repeats);
        BenchSides::printRatio(c.name, ours, vips, "vips_resize");
    }
    std::printf("load average after %s\n", BenchSides::loadAverage().constData());
    return 0;
}

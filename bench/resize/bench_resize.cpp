// Times WzImage::scaled and WzImage::scaleImage (Lanczos3) on a generated 6000 x 4000 RGB image
// reduced to a third, and `vips resize` doing the same on the same cores, and prints the ratios.
// Usage: bench_resize [repeats]
#include "image/wzimage.h"
#include "image/wzimagethread.h"
#include "image/wzsystemutils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kLanczos3 = 14;

// Smooth gradients with some detail, fully opaque (an RGB photograph in RGBA form).
WzImageSPtr generatedImage()
{
    WzImageSPtr image(new WzImage(kWidth, kHeight, 1, WzRgbaF{}));
    for (int y = 0; y < kHeight; ++y) {
        uchar *p = image->scanLine(y);
        for (int x = 0; x < kWidth; ++x, p += 4) {
            p[0] = uchar((x * 255) / kWidth);
            p[1] = uchar((y * 255) / kHeight);
            p[2] = uchar(((x / 7) ^ (y / 5)) & 255);
            p[3] = 255;
        }
    }
    return image;
}

// Wall time of one command in milliseconds, or -1 when it failed.
qint64 timeCommand(const QString &program, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VIPS_CONCURRENCY"), QString::number(idealThreadCount()));
    process.setProcessEnvironment(environment);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
        return -1;
    }
    return timer.elapsed();
}

template <typename Fn>
qint64 bestOf(int repeats, Fn fn)
{
    qint64 best = -1;
    for (int i = 0; i < repeats; ++i) {
        const qint64 ms = fn();
        if (ms >= 0 && (best < 0 || ms < best))
            best = ms;
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true); // the filter setting below must not reach the user's settings
    QCoreApplication::setOrganizationName(QStringLiteral("RotavistaBench"));
    QSettings().setValue(QStringLiteral("image/filter"), kLanczos3);
    const int repeats = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false")); // the operations log every call

    const WzImageSPtr source = generatedImage();
    const int targetWidth = kWidth / 3, targetHeight = kHeight / 3;
    std::printf("resize %dx%d RGB8 -> %dx%d, Lanczos3, %d threads, best of %d\n", kWidth, kHeight, targetWidth,
                targetHeight, idealThreadCount(), repeats);

    const auto timeScale = [&](bool separable) {
        return bestOf(repeats, [&] {
            WzImageSPtr target(new WzImage(1, 1, 1, WzRgbaF{}));
            QElapsedTimer timer;
            timer.start();
            const bool ok = separable ? target->scaleImage(source, {}, targetWidth, targetHeight)
                                      : target->scaled(source, {}, targetWidth, targetHeight);
            return ok ? timer.elapsed() : qint64(-1);
        });
    };
    const qint64 scaledMs = timeScale(false);
    const qint64 scaleImageMs = timeScale(true);

    // vips reads its own uncompressed format by mapping it; its load and save are subtracted
    // by timing a plain copy of the same file.
    QTemporaryDir folder;
    const QString input = folder.filePath(QStringLiteral("input.v"));
    const QString ppm = folder.filePath(QStringLiteral("input.ppm"));
    source->toQImage().convertToFormat(QImage::Format_RGB888).save(ppm);
    qint64 vipsMs = -1, vipsCopyMs = -1;
    if (timeCommand(QStringLiteral("vips"), {QStringLiteral("copy"), ppm, input}) >= 0) {
        const QString output = folder.filePath(QStringLiteral("output.v"));
        vipsMs = bestOf(repeats, [&] {
            return timeCommand(QStringLiteral("vips"), {QStringLiteral("resize"), input, output, QStringLiteral("0.3333333333"),
                                                       QStringLiteral("--kernel"), QStringLiteral("lanczos3")});
        });
        vipsCopyMs = bestOf(repeats, [&] {
            return timeCommand(QStringLiteral("vips"), {QStringLiteral("copy"), input, output});
        });
    }

    std::printf("WzImage::scaled      %6lld ms\n", scaledMs);
    std::printf("WzImage::scaleImage  %6lld ms\n", scaleImageMs);
    if (vipsMs < 0) {
        std::printf("vips resize          not available\n");
        return 0;
    }
    const qint64 vipsNetMs = std::max<qint64>(1, vipsMs - vipsCopyMs);
    std::printf("vips resize          %6lld ms (%lld ms without its load and save)\n", vipsMs, vipsNetMs);
    std::printf("ratio scaled / vips      %.1f (%.1f against the whole vips run)\n", double(scaledMs) / vipsNetMs,
                double(scaledMs) / vipsMs);
    std::printf("ratio scaleImage / vips  %.1f (%.1f against the whole vips run)\n", double(scaleImageMs) / vipsNetMs,
                double(scaleImageMs) / vipsMs);
    return 0;
}

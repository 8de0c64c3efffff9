// Decodes and re-encodes a generated 24-megapixel JPEG through the image framework and sets
// the times beside those of libjpeg's own djpeg and cjpeg on the same file.

#include "image/wzimage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int Width = 6000;
constexpr int Height = 4000;
constexpr int Runs = 3;

// Best of a few runs, in milliseconds; -1 when a run failed.
qint64 bestTime(const std::function<bool()>& run)
{
    qint64 best = -1;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!run())
            return -1;
        const qint64 elapsed = timer.elapsed();
        best = best < 0 ? elapsed : std::min(best, elapsed);
    }
    return best;
}

bool runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A photograph-like picture: smooth gradients with some fine detail.
WzImageSPtr generatedImage()
{
    auto image = WzImageSPtr::create(Width, Height, 1, WzRgbaF{0, 0, 0, 0});
    for (int y = 0; y < Height; ++y) {
        uchar* p = image->pixel(0, y, true);
        for (int x = 0; x < Width; ++x, p += 4) {
            p[0] = uchar((x * 255 / Width + ((x ^ y) & 15)) & 255);
            p[1] = uchar((y * 255 / Height + ((x * y) & 7)) & 255);
            p[2] = uchar(((x + y) / 40) & 255);
            p[3] = 255;
        }
    }
    return image;
}

void printRow(const char* what, qint64 ours, qint64 theirs, const char* tool)
{
    if (theirs <= 0) {
        std::printf("%-8s framework %6lld ms   %s not available\n", what, static_cast<long long>(ours), tool);
        return;
    }
    std::printf("%-8s framework %6lld ms   %s %6lld ms   ratio %.2f\n", what, static_cast<long long>(ours), tool,
                static_cast<long long>(theirs), double(ours) / double(theirs));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.jpg"));
    const QString encoded = dir.filePath(QStringLiteral("encoded.jpg"));
    const QString pixels = dir.filePath(QStringLiteral("pixels.ppm"));
    const QString reencoded = dir.filePath(QStringLiteral("cjpeg.jpg"));

    std::printf("JPEG %d x %d (%.1f megapixels), quality 90, 4:4:4, best of %d runs\n", Width, Height,
                Width * Height / 1e6, Runs);
    WzImageSPtr original = generatedImage();
    if (!original->save(source, nullptr)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(source));
        return 1;
    }

    WzImage decoded;
    const qint64 decode = bestTime([&] { return decoded.load(source, nullptr); });
    decoded.setOption("quality", 90);
    const qint64 encode = bestTime([&] { return decoded.save(encoded, nullptr); });

    const bool tools = !QStandardPaths::findExecutable(QStringLiteral("djpeg")).isEmpty()
                       && !QStandardPaths::findExecutable(QStringLiteral("cjpeg")).isEmpty();
    qint64 djpeg = -1;
    qint64 cjpeg = -1;
    if (tools) {
        djpeg = bestTime([&] { return runTool(QStringLiteral("djpeg"), {QStringLiteral("-outfile"), pixels, source}); });
        cjpeg = bestTime([&] {
            return runTool(QStringLiteral("cjpeg"), {QStringLiteral("-quality"), QStringLiteral("90"), QStringLiteral("-sample"),
                                                     QStringLiteral("1x1"), QStringLiteral("-outfile"), reencoded, pixels});
        });
    }
    printRow("decode", decode, djpeg, "djpeg");
    printRow("encode", encode, cjpeg, "cjpeg");
    return decode < 0 || encode < 0 ? 1 : 0;
}

// Reads a generated 20000 x 20000 deflate-striped RGB TIFF into a tiled image with one worker
// and with all of them, and times `vips copy` of the same file to its raw format on as many
// threads. Prints the times and their ratios; asserts nothing.
//
// Usage: bench_tiff [work folder]   (the input, about 1.2 GB of pixels, is kept there for reruns)

#include "image/formats/wzimagereaderwriter.h"
#include "image/wzimage.h"
#include "image/wzsystemutils.h"
#include "image/wztilecache.h"
#include "image/wztiledimage.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QThreadPool>

#include <tiffio.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int Size = 20000;
constexpr int RowsPerStrip = 64;

bool generate(const QString& path)
{
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w8");
    if (!tiff)
        return false;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, Size);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, Size);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tiff, TIFFTAG_ZIPQUALITY, 1);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, RowsPerStrip);
    std::vector<uchar> row(size_t(Size) * 3);
    bool ok = true;
    for (int y = 0; ok && y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            row[size_t(x) * 3] = uchar(x ^ y);
            row[size_t(x) * 3 + 1] = uchar((x * y) >> 8);
            row[size_t(x) * 3 + 2] = uchar(x + 3 * y);
        }
        ok = TIFFWriteScanline(tiff, row.data(), quint32(y), 0) >= 0;
    }
    TIFFClose(tiff);
    return ok;
}

double readSeconds(const QString& path, int threads)
{
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    WzTiledImage image;
    QElapsedTimer timer;
    timer.start();
    const bool ok = image.load(path, nullptr);
    const double seconds = timer.elapsed() / 1000.0;
    if (!ok)
        std::fprintf(stderr, "reading %s failed\n", qPrintable(path));
    return seconds;
}

double vipsSeconds(const QString& path, const QString& out, int threads)
{
    QFile::remove(out);
    QProcess vips;
    QElapsedTimer timer;
    timer.start();
    vips.start(QStringLiteral("vips"), {QStringLiteral("--vips-concurrency=%1").arg(threads), QStringLiteral("copy"), path, out});
    vips.waitForFinished(-1);
    const double seconds = timer.elapsed() / 1000.0;
    QFile::remove(out);
    return vips.exitCode() == 0 ? seconds : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath());
    const QString input = folder.filePath(QStringLiteral("bench_tiff_20000.tif"));
    if (!QFile::exists(input)) {
        std::printf("generating %s ...\n", qPrintable(input));
        if (!generate(input))
            return 1;
    }
    WzTileCache::open();
    const int all = idealThreadCount();
    const bool haveVips = !QStandardPaths::findExecutable(QStringLiteral("vips")).isEmpty();
    const QString raw = folder.filePath(QStringLiteral("bench_tiff_copy.v"));
    std::printf("%-8s %12s %12s %8s\n", "workers", "rotavista s", "vips copy s", "ratio");
    for (int threads : {1, all}) {
        const double ours = readSeconds(input, threads);
        const double theirs = haveVips ? vipsSeconds(input, raw, threads) : -1;
        std::printf("%-8d %12.2f %12.2f %8.2f\n", threads, ours, theirs, theirs > 0 ? ours / theirs : 0.0);
    }
    return 0;
}

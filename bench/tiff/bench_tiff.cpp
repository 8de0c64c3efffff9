// Sets our TIFF reader against libvips in process: both read the same generated deflate-striped
// RGB TIFF into one image in memory (ours a plain RGBA8 WzImage, vips a memory image) on one
// thread and on all the CPUs of the run, each side in a fresh process on the same cores.
//
// Usage: [taskset -c 0-3] bench_tiff [work folder] [repeats]
// (the input, 10000 x 10000 pixels, about 300 MB, is generated once into the folder and reused)

// glib names a member "signals", which Qt defines as a keyword: vips comes first.
#include <vips/vips.h>

#include "../common/benchsides.h"

#include "image/wzimage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QThreadPool>

#include <tiffio.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int Size = 10000;
constexpr int RowsPerStrip = 64;

bool generate(const QString &path)
{
    const QString partial = path + QStringLiteral(".part");
    TIFF *tiff = TIFFOpen(QFile::encodeName(partial).constData(), "w8");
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
    return ok && QFile::rename(partial, path);
}

int runSide(const QString &path, const QString &side, int threads, int repeats, const char *argv0)
{
    BenchSides::Times times;
    if (side == QLatin1String("ours")) {
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
        QThreadPool::globalInstance()->setMaxThreadCount(threads);
        times = BenchSides::measure(repeats, [&] {
            WzImage image;
            return image.load(path, nullptr) && image.width() == Size;
        });
    } else {
        if (VIPS_INIT(argv0))
            return 1;
        vips_concurrency_set(threads);
        vips_cache_set_max(0);
        times = BenchSides::measure(repeats, [&] {
            // Read top to bottom once, as a program that only copies the file into memory asks for.
            VipsImage *in = vips_image_new_from_file(QFile::encodeName(path).constData(), "access",
                                                     VIPS_ACCESS_SEQUENTIAL, nullptr);
            if (!in)
                return false;
            VipsImage *memory = vips_image_new_memory();
            const bool ok = vips_image_write(in, memory) == 0 && memory->Xsize == Size;
            g_object_unref(in);
            g_object_unref(memory);
            return ok;
        });
    }
    BenchSides::printSideTimes(times);
    return times.valid() ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // --side <threads> <side> <repeats> <file>
    if (argc == 6 && QByteArray(argv[1]) == "--side")
        return runSide(QString::fromLocal8Bit(argv[5]), QString::fromLatin1(argv[3]), std::max(1, atoi(argv[2])),
                       std::max(1, atoi(argv[4])), argv[0]);
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath());
    const int repeats = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    const QString input = folder.filePath(QStringLiteral("bench_tiff_%1.tif").arg(Size));
    if (!QFile::exists(input)) {
        std::printf("generating %s ...\n", qPrintable(input));
        if (!generate(input))
            return 1;
    }
    const int all = BenchSides::cpuCount();
    BenchSides::printConditions(
        "TIFF 10000 x 10000 RGB8, deflate strips of 64 rows, read into memory (file in the page "
        "cache); warm = best of the runs after the first",
        all);
    for (int threads : {1, all}) {
        const QString name = QStringLiteral("read, %1 thread(s)").arg(threads);
        const QStringList file{input};
        const BenchSides::Times ours =
            BenchSides::runSide(QString::number(threads), QStringLiteral("ours"), repeats, file);
        const BenchSides::Times vips =
            BenchSides::runSide(QString::number(threads), QStringLiteral("vips"), repeats, file);
        BenchSides::printRatio(qPrintable(name), ours, vips, "vips");
    }
    std::printf("load average after %s\n", BenchSides::loadAverage().constData());
    return 0;
}

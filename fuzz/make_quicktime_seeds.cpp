// Writes small movie files into the folder given as the only argument: the starting corpus of
// the QuickTime fuzzer, made by the same builder as the tests' movies.

#include "skinvideo/moviebuilder.h"

#include <QDir>
#include <QFile>

#include <cstdio>

using namespace moviebuilder;

int main(int argc, char **argv)
{
    // A wrong call returns 2, while a file that cannot be written returns 1, so a calling script
    // can tell them apart.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QByteArray hd = movie({track(1, 1920, 1080)});
    // In two seeds the first track measures 0 x 0 and the picture size stands in the second, so a
    // reader has to look past track 1. The open-ended atom comes last because it runs to the end
    // of the file. In the large-size seed the 32-bit size 1 announces a 64-bit size after the
    // type: 4 + 4 + 8 header bytes and 8 data bytes make 24.
    const QList<QPair<const char *, QByteArray>> seeds{
        {"plain.mov", fileType() + hd + mediaData(32)},
        {"sound-first.mp4", fileType("isom") + movie({track(1, 0, 0), track(2, 1280, 720)}) + mediaData(16)},
        {"compressed.mov", fileType() + compressedMovie(movie({track(1, 0, 0), track(2, 640, 480)}))},
        {"open-ended.mov", fileType() + mediaData(64) + openEndedAtom("moov", movieHeader() + track(1, 720, 576))},
        {"version1.mp4", fileType("isom") + movie({track(1, 3840, 2160, 1)})},
        {"large-size.mov", fileType() + be32(1) + QByteArray("mdat", 4) + be64(24) + QByteArray(8, 'x') + hd},
        {"user-data.mov", fileType()
                              + atom("moov", movieHeader() + track(1, 320, 240)
                                                 + atom("udta", atom("\xa9nam", be16(5) + be16(0) + "Clip!"))
                                                 + atom("tref", atom("hott", be32(1))))},
    };
    for (const auto &[name, bytes] : seeds) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        // A short write counts as a failure too. The first failure ends the run, and the files
        // written before it stay in the folder.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", name);
            return 1;
        }
    }
    return 0;
}

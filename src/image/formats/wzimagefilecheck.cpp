#include "image/formats/wzimagefilecheck.h"

#include "base/wzfilegate.h"
#include "image/formats/wzimagereaderwriter.h"
#include "image/wzimage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

bool WzImageFileCheck::hasImageName(const QString &path)
{
    return supportedImageExtensions().contains(QFileInfo(path).suffix().toLower());
}

WzImageFileCheck::Start WzImageFileCheck::startOf(const QString &path)
{
    // A pipe or a device in its place is not waited for.
    WzGatedFile file = WzFileGate::unconfined().openFile(path);
    if (!file.isOpen())
        return Start::TooShort;
    // By what the bytes show: a picture under another format's name is read as what it is.
    const QByteArray head = file.read(longestImageSignature());
    const QString suffix = QFileInfo(path).suffix().toLower();
    switch (matchImageSignature(suffixOfContent(suffix, head), head)) {
    case ImageSignature::Matches:
        return Start::AsImage;
    case ImageSignature::TooShort:
        return Start::TooShort;
    case ImageSignature::Differs:
        break;
    }
    return Start::NotAsImage;
}

WzImageFileCheck WzImageFileCheck::of(const QString &path)
{
    const QString name = QDir::toNativeSeparators(path);
    if (!hasImageName(path)) {
        return {NotAnImage,
                QCoreApplication::translate("WzImageReader", "Not an image file the program reads (%1)").arg(name)};
    }
    WzImage image;
    const auto progress = WzProgressSPtr::create();
    // Every pixel still goes through the decoder; only the smallest of its sizes is kept.
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    const bool loaded = image.loadReduced(path, progress, [](const QSize &) { return QSize(1, 1); });
    if (!loaded || image.width() <= 0 || image.height() <= 0) {
        // Its header alone tells when no wait will make it readable.
        WzImageMeta header;
        // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls
        // it
        const bool tooLarge = header.loadMetadata(path) && header.width() > 0
                              && !WzImageReaderWriter::plainImageFits(header.width(), header.height(), header.depth());
        return {tooLarge ? TooLarge : Unreadable, unreadableReason(path, progress->lastError())};
    }
    if (!image.loadWarning().isEmpty())
        return {Damaged, image.loadWarning()};
    return {Complete, QString()};
}

WzImageFileCheck WzImageFileCheck::ofCopy(const QString &copy, const QString &path)
{
    WzImageFileCheck check = of(copy); // file-gate: checks a shot by the private copy the program read it into
    check.problem.replace(QDir::toNativeSeparators(copy), QDir::toNativeSeparators(path));
    return check;
}

QString WzImageFileCheck::unreadableReason(const QString &path, const QString &readerError)
{
    if (!readerError.isEmpty())
        return readerError;
    return QCoreApplication::translate("WzImageReader", "The image cannot be read (%1)")
        .arg(QDir::toNativeSeparators(path));
}

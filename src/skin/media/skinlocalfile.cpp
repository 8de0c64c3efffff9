/*
 * Stores a file inside a skin and checks the name it may have. Content goes into an archive entry
 * named by the node, or as Base64 into the node itself; reading has to be given an archive exactly
 * when writing was.
 */
#include "skin/media/skinlocalfile.h"

#include "base/zip/zipreader.h"
#include "base/zip/zipwriter.h"
#include "config/hlxconfigskinlocalfile.h"
#include "skin/media/wzskinimage.h"

void SkinLocalFile::writeConfig(HlxConfigSkinLocalFile *node, ZipWriter *archive) const
{
    node->setFileName(fileName);
    if (!archive) {
        node->setBinFileName(QString::fromLatin1(data.toBase64()));
        return;
    }
    // The running number keeps names apart; the suffix only helps a reader of the archive.
    QString name = QStringLiteral("__cb_%1").arg(archive->entries().size());
    // With three entries already in the archive and a suffix of "png", the entry becomes
    // "__cb_3.png".
    const QString suffix = skinAssetSuffix(fileName);
    if (!suffix.isEmpty())
        name += QLatin1Char('.') + suffix;
    archive->addFile(data, name);
    node->setBinFileName(name);
}

void SkinLocalFile::readConfig(HlxConfigSkinLocalFile *node, ZipReader *archive)
{
    fileName = node->fileName();
    const QString bin = node->binFileName();
    data = archive ? archive->fileData(bin) : QByteArray::fromBase64(bin.toLatin1());
}

bool isBareSkinFileName(const QString &name)
{
    // Two dots are refused anywhere, so "a..b" is no valid name either.
    if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String("..")))
        return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return false;
    return !name.contains(QLatin1Char(':')); // a drive prefix or an alternate data stream
}

bool acceptsLocalFileName(const QList<QSharedPointer<SkinLocalFile>> &files, const QString &name, int exceptIndex)
{
    if (!isBareSkinFileName(name))
        return false;
    for (qsizetype index = 0; index < files.size(); ++index) {
        // Null entries are skipped, names differ by case, and an exceptIndex of -1 excepts none.
        if (index != exceptIndex && files.at(index) && files.at(index)->fileName == name)
            return false;
    }
    return true;
}

#include "output/wztilerecord.h"

#include "base/wzfilegate.h"
#include "output/imagetiling.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>

namespace {

constexpr QChar separator = QLatin1Char('\t');

} // namespace

WzTileRecord::WzTileRecord(const QString &folder)
    : m_path(QDir(folder).filePath(QLatin1String(fileName)))
{
    // The output folder may hold anything (a received project's): a pipe would hold the export
    // until something writes to it, a link would lead elsewhere, and a huge file would be read
    // whole.
    WzFileGate record;
    record.allowFiles({m_path});
    WzGatedFile file = record.openFile(m_path);
    bool complete = false;
    const QByteArray bytes = file.read(maxBytes, &complete);
    if (!complete)
        return;
    // One line per image: its index, then its description.
    for (const QByteArray &line : bytes.split('\n')) {
        const QString text = QString::fromUtf8(line);
        const qsizetype tab = text.indexOf(separator);
        bool isNumber = false;
        const int index = text.left(tab).toInt(&isNumber);
        if (tab > 0 && isNumber)
            m_images.insert(index, text.mid(tab + 1));
    }
}

QString WzTileRecord::describe(const QString &source, const QDateTime &processingStamp, const ImageTiling &tiling)
{
    // The file by its identity and its times to the nanosecond: the time of the last change
    // comes with a copy that kept its date and with a file written again at once, and nobody
    // can set it.
    struct stat status
    {
    };
    if (::stat(QFile::encodeName(source).constData(), &status) != 0)
        return {};
    QStringList levels;
    for (const QSize &level : tiling.levels)
        levels << QStringLiteral("%1x%2").arg(level.width()).arg(level.height());
    const auto nanoseconds = [](const timespec &time) { return qint64(time.tv_sec) * 1000000000 + time.tv_nsec; };
    const QString description =
        QStringList{QFileInfo(source).absoluteFilePath(),
                    QString::number(status.st_dev),
                    QString::number(status.st_ino),
                    QString::number(status.st_size),
                    QString::number(nanoseconds(status.st_mtim)),
                    QString::number(nanoseconds(status.st_ctim)),
                    QString::number(processingStamp.isValid() ? processingStamp.toMSecsSinceEpoch() : 0),
                    levels.join(QLatin1Char(',')),
                    QStringLiteral("tile %1 quality %2 border %3 srgb %4")
                        .arg(tiling.tileSize)
                        .arg(tiling.quality)
                        .arg(tiling.overlap)
                        .arg(tiling.convertToSrgb ? 1 : 0)}
            .join(separator);
    // Only a digest goes into the output, which may be published: not the user's folders.
    return QString::fromLatin1(QCryptographicHash::hash(description.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool WzTileRecord::holds(int imageIndex, const QString &description) const
{
    return !description.isEmpty() && m_images.value(imageIndex) == description;
}

QByteArray WzTileRecord::text() const
{
    QByteArray text;
    for (auto it = m_images.cbegin(); it != m_images.cend(); ++it)
        text += QByteArray::number(it.key()) + '\t' + it.value().toUtf8() + '\n';
    return text;
}

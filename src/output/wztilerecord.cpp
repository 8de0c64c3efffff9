#include "output/wztilerecord.h"

#include "output/imagetiling.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace {

constexpr QChar separator = QLatin1Char('\t');

} // namespace

WzTileRecord::WzTileRecord(const QString &folder)
    : m_path(QDir(folder).filePath(QLatin1String(fileName)))
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // One line per image: its index, then its description.
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QString text = QString::fromUtf8(line);
        const qsizetype tab = text.indexOf(separator);
        bool isNumber = false;
        const int index = text.left(tab).toInt(&isNumber);
        if (tab > 0 && isNumber)
            m_images.insert(index, text.mid(tab + 1));
    }
}

QString WzTileRecord::describe(const QFileInfo &source, const QDateTime &processingStamp, const ImageTiling &tiling)
{
    QStringList levels;
    for (const QSize &level : tiling.levels)
        levels << QStringLiteral("%1x%2").arg(level.width()).arg(level.height());
    // A name holding a tab or a line break is written escaped, so that it cannot split the line.
    QString path = source.absoluteFilePath();
    path.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(separator, QLatin1String("\\t"))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QStringList{path,
                       QString::number(source.size()),
                       QString::number(source.lastModified().toMSecsSinceEpoch()),
                       QString::number(processingStamp.isValid() ? processingStamp.toMSecsSinceEpoch() : 0),
                       levels.join(QLatin1Char(',')),
                       QStringLiteral("tile %1 quality %2 border %3 srgb %4")
                           .arg(tiling.tileSize)
                           .arg(tiling.quality)
                           .arg(tiling.overlap)
                           .arg(tiling.convertToSrgb ? 1 : 0)}
        .join(separator);
}

bool WzTileRecord::holds(int imageIndex, const QString &description) const
{
    return m_images.value(imageIndex) == description;
}

QByteArray WzTileRecord::text() const
{
    QByteArray text;
    for (auto it = m_images.cbegin(); it != m_images.cend(); ++it)
        text += QByteArray::number(it.key()) + '\t' + it.value().toUtf8() + '\n';
    return text;
}

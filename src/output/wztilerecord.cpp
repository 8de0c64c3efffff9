#include "output/wztilerecord.h"

#include "base/wzfilegate.h"
#include "output/imagetiling.h"
#include "project/wzprocessingsettings.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>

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

QString WzTileRecord::describe(const WzProcessingSettings &settings, const ImageTiling &tiling)
{
    const QByteArray pixels = settings.pixelKey();
    if (pixels.isEmpty())
        return {};
    QByteArray description;
    QDataStream stream(&description, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_6_4);
    stream << ImageTiling::version << pixels << tiling.tilePattern << tiling.levels << tiling.tileSize << tiling.quality
           << tiling.overlap << tiling.convertToSrgb;
    // Only a digest goes into the output, which may be published: not the user's folders.
    return QString::fromLatin1(QCryptographicHash::hash(description, QCryptographicHash::Sha256).toHex());
}

bool WzTileRecord::holds(int imageIndex, const QString &description) const
{
    return !description.isEmpty() && m_images.value(imageIndex) == description;
}

void WzTileRecord::keepOnly(const QSet<int> &imageIndices)
{
    m_images.removeIf([&](const auto &image) { return !imageIndices.contains(image.key()); });
}

QByteArray WzTileRecord::text() const
{
    QByteArray text;
    for (auto it = m_images.cbegin(); it != m_images.cend(); ++it)
        text += QByteArray::number(it.key()) + '\t' + it.value().toUtf8() + '\n';
    return text;
}

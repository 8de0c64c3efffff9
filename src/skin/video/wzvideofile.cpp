/*
 * Finds a local video's frame size from its suffix and, for QuickTime-style files, its track
 * headers. videoSize() passes only mov, mp4 and m4v names on to trackHeaderSize(), which loads the
 * file through the gate on each call, so no result is kept between calls. The free functions at
 * the end build the file dialog's filter from a single suffix list.
 */
#include "skin/video/wzvideofile.h"

#include "base/wzreaderkinds.h"
#include "skin/video/quicktimefile.h"

#include <QFileInfo>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcQuickTime)

WzVideoFile::WzVideoFile(const QString &fileName, const WzFileGate &gate)
    : m_fileName(fileName)
    , m_gate(gate)
{
}

QSize WzVideoFile::videoSize() const
{
    const QString suffix = QFileInfo(m_fileName).suffix().toLower();
    if (suffix == QLatin1String("mov") || suffix == QLatin1String("mp4") || suffix == QLatin1String("m4v"))
        return trackHeaderSize();
    return QSize();
}

QSize WzVideoFile::trackHeaderSize() const
{
    QuickTimeFile file;
    if (file.load(m_fileName, VideoHeaderBounds.maxBytes, m_gate) != QuickTimeFile::Ok)
        return QSize();
    // The first track with a picture: sound tracks come with a width of 0.
    for (QTAtomTrackContainer *track : file.tracks()) {
        const QTTrackHeaderAtom *header = findTrackHeader(track);
        if (!header || !header->isComplete())
            continue;
        const float width = header->width();
        const float height = header->height();
        qCDebug(lcQuickTime) << "Track header:" << header->trackId() << width << "," << height;
        if (width > 0)
            return QSize(int(width), int(height));
    }
    return QSize();
}

QStringList videoFileSuffixes()
{
    return {QStringLiteral("m4v"), QStringLiteral("mp4"),  QStringLiteral("mov"), QStringLiteral("webm"),
            QStringLiteral("mpg"), QStringLiteral("mpeg"), QStringLiteral("avi")};
}

QString videoFilePatterns()
{
    // join() puts its separator only between entries, so the first suffix needs its own prefix:
    // m4v and mp4 become "*.m4v *.mp4".
    return QStringLiteral("*.") + videoFileSuffixes().join(QStringLiteral(" *."));
}

QString videoFileFilter()
{
    return WzVideoFile::tr("Videos (%1)").arg(videoFilePatterns()) + QStringLiteral(";; All Files(*.*)");
}

#pragma once

#include "base/wzfilegate.h"

#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

// The frame size of a local video file, read from the track headers of a QuickTime or MP4 file.
class WzVideoFile : public QObject
{
    Q_OBJECT

public:
    // The file is read through the gate.
    WzVideoFile(const QString &fileName, const WzFileGate &gate);

    // The frame size in pixels, or an invalid size when it cannot be told (another kind of video,
    // a missing or damaged file, a movie header beyond the first bytes of the file).
    QSize videoSize() const;

private:
    QSize trackHeaderSize() const;

    QString m_fileName;
    WzFileGate m_gate;
};

// The suffixes of the video files that are accepted, lower case.
QStringList videoFileSuffixes();
// "*.m4v *.mp4 …" for a file dialog.
QString videoFilePatterns();
// The file dialog filter for videos, followed by one for all files.
QString videoFileFilter();

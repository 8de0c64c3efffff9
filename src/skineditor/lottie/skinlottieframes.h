#pragma once

#include "base/wzdigestedbytes.h"

#include <QCache>
#include <QImage>
#include <QList>
#include <QObject>

class SkinLottiePreview;

// The first frames of the Lottie animations an editor shows, known by the digest of each
// animation's bytes: each is drawn once by SkinLottiePreview apart from the editor, one at a time,
// however many elements show it and however often they are painted. An animation asked for and
// not drawn yet has no frame at once; settled() follows when its frame came or will not come.
class SkinLottieFrames : public QObject
{
    Q_OBJECT
public:
    // Frames are kept no larger than MaxSide and within MaxFrameBytes, the least recently shown
    // let go first; of the animations waiting their turn, the MaxWaiting last asked for wait.
    static constexpr int MaxSide = 512;
    static constexpr qint64 MaxFrameBytes = qint64(128) << 20;
    static constexpr int MaxWaiting = 8;

    explicit SkinLottieFrames(QObject *parent = nullptr);

    // The animation's first frame; null while it is drawn and for an animation without one,
    // which is not drawn again.
    QImage frame(const WzDigestedBytes &animation);

signals:
    // A frame asked for came, or will not: what showed none may draw again.
    void settled();

private:
    bool isWaiting(const QByteArray &digest) const;
    void startNext();
    void keep(const QImage &frame);

    SkinLottiePreview *m_renderer;
    // What the renderer draws; empty while it rests.
    WzDigestedBytes m_drawing;
    QList<WzDigestedBytes> m_waiting;
    // By digest; a null frame for an animation without one.
    QCache<QByteArray, QImage> m_frames;
};

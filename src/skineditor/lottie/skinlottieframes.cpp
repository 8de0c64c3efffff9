/*
 * Serves thumbnails to painting code without blocking it: a request is answered from the cache or
 * queued, and one animation at a time goes to the renderer. A filled m_drawing means busy; it is
 * set before load() and emptied only in keep(), so each load must end in rendered() or failed()
 * for the queue to move on.
 */
#include "skineditor/lottie/skinlottieframes.h"

#include "skineditor/lottie/skinlottiepreview.h"

#include <QTimer>

#include <algorithm>

SkinLottieFrames::SkinLottieFrames(QObject *parent)
    : QObject(parent)
    , m_renderer(new SkinLottiePreview(this))
    , m_frames(MaxFrameBytes)
{
    connect(m_renderer, &SkinLottiePreview::rendered, this, [this](const QImage &frame) { keep(frame); });
    connect(m_renderer, &SkinLottiePreview::failed, this, [this] { keep(QImage()); });
}

QImage SkinLottieFrames::frame(const WzDigestedBytes &animation)
{
    if (animation.isEmpty())
        return {};
    if (const QImage *known = m_frames.object(animation.digest()))
        return *known;
    if (m_drawing.digest() == animation.digest() || isWaiting(animation.digest()))
        return {};
    m_waiting.append(animation);
    if (m_waiting.size() > MaxWaiting)
        m_waiting.removeFirst();
    // Not while the caller paints: the renderer may give its answer at once.
    if (m_drawing.isEmpty())
        QTimer::singleShot(0, this, &SkinLottieFrames::startNext);
    return {};
}

bool SkinLottieFrames::isWaiting(const QByteArray &digest) const
{
    return std::ranges::any_of(m_waiting, [&](const WzDigestedBytes &waiting) { return waiting.digest() == digest; });
}

void SkinLottieFrames::startNext()
{
    if (!m_drawing.isEmpty() || m_waiting.isEmpty())
        return;
    // Set before load(), which can fail before it returns: keep() then already needs this digest
    // as its cache key.
    m_drawing = m_waiting.takeFirst();
    m_renderer->load(m_drawing.bytes());
}

void SkinLottieFrames::keep(const QImage &frame)
{
    const QImage kept = frame.width() > MaxSide || frame.height() > MaxSide
                            ? frame.scaled(MaxSide, MaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                            : frame;
    // A null image has zero bytes, so it is given a cost of 1; the entry stops frame() from
    // queueing that animation again.
    m_frames.insert(m_drawing.digest(), new QImage(kept), std::max<qsizetype>(1, kept.sizeInBytes()));
    m_drawing = {};
    QTimer::singleShot(0, this, &SkinLottieFrames::startNext);
    emit settled();
}

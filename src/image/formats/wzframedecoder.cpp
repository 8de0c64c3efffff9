/*
 * Runs one decode at a time on a pool of a single thread and reports the outcome by signal. decode
 * puts the frame into the one waiting slot, startNext moves it to the worker, and the finished
 * handler calls startNext again for whatever has come since. The slot and m_decoding have no lock,
 * so decode must be called on this object's thread; only the atomic cancel flag is shared with the
 * worker.
 */
#include "image/formats/wzframedecoder.h"

#include "base/wzreaderkinds.h"
#include "base/wzworkeroutcome.h"
#include "image/formats/wzboundedpicture.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace {

QString frameText(const char *text)
{
    return QCoreApplication::translate("WzFrameDecoder", text);
}

} // namespace

WzFrameDecoder::WzFrameDecoder(QObject *parent)
    : QObject(parent)
    , m_canceled(std::make_shared<std::atomic<bool>>(false))
{
    m_pool.setMaxThreadCount(1);
}

// The flag is raised before the wait, which would otherwise last as long as a full decode.
WzFrameDecoder::~WzFrameDecoder()
{
    *m_canceled = true;
    m_pool.waitForDone();
}

void WzFrameDecoder::decode(const QByteArray &frame)
{
    // An empty slot means no frame waits, so an empty frame passed in is never decoded or
    // reported.
    if (!m_waiting.isEmpty())
        emit frameDropped(frameText("A newer frame came before it was shown."));
    m_waiting = frame;
    startNext();
}

void WzFrameDecoder::startNext()
{
    if (m_decoding || m_waiting.isEmpty())
        return;
    m_decoding = true;
    auto *watcher = new QFutureWatcher<WzWorkerOutcome<Decoded>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        // Cleared before the signals, so a receiver that calls decode can start the next frame at
        // once; the startNext below then finds one running and returns.
        m_decoding = false;
        const WzWorkerOutcome<Decoded> outcome = watcher->result();
        if (outcome.failed())
            emit frameDropped(outcome.failure);
        else if (outcome.value->image)
            emit frameDecoded(outcome.value->image);
        else
            emit frameDropped(outcome.value->reason);
        startNext();
    });
    // The exchange empties the slot, and the worker keeps its own frame and a share of the flag.
    watcher->setFuture(QtConcurrent::run(&m_pool, [frame = std::exchange(m_waiting, {}), canceled = m_canceled] {
        return WzWorker::runCaught([&] { return decodeFrame(frame, *canceled); });
    }));
}

WzFrameDecoder::Decoded WzFrameDecoder::decodeFrame(const QByteArray &frame, const std::atomic<bool> &canceled)
{
    const WzBoundedPicture decoded = WzBoundedPicture::decode(frame, LiveViewFrameBounds, &canceled);
    switch (decoded.refusal) {
    case WzBoundedPicture::Refusal::None:
        break;
    case WzBoundedPicture::Refusal::TooManyBytes:
        return {nullptr, frameText("The frame is larger than %L1 MB.").arg(LiveViewFrameBounds.maxBytes >> 20)};
    case WzBoundedPicture::Refusal::NoPicture:
        return {nullptr, frameText("The frame is no picture the readers take.")};
    case WzBoundedPicture::Refusal::TooManyPixels:
        return {nullptr, frameText("The frame of %L1 x %L2 pixels is larger than a live view's.")
                             .arg(decoded.announced.width())
                             .arg(decoded.announced.height())};
    case WzBoundedPicture::Refusal::Failed:
        return {nullptr, frameText("The frame is not shown: %1").arg(decoded.reason)};
    }
    // Moved by the worker that made it, as a QObject can only be pushed away from its current
    // thread.
    const WzImageSPtr image = decoded.image;
    // The image lives on in the window's thread, where its receivers are.
    image->moveToThread(QCoreApplication::instance()->thread());
    return {image, {}};
}

#include "image/formats/wzframedecoder.h"

#include "base/wzjobbudget.h"
#include "base/wzreaderkinds.h"
#include "base/wzworkeroutcome.h"
#include "image/formats/wzimagereaderwriter.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace {

QString frameText(const char *text)
{
    return QCoreApplication::translate("WzFrameDecoder", text);
}

// The reader of the format the frame's bytes show; none for bytes of no format the readers take.
std::unique_ptr<WzImageReaderWriter> readerOf(WzImage *target, const QByteArray &frame)
{
    const QByteArray head = frame.left(longestImageSignature());
    for (const QString &suffix : {QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("tif")}) {
        if (matchImageSignature(suffix, head) == ImageSignature::Matches)
            return std::unique_ptr<WzImageReaderWriter>(createImageReaderWriter(target, suffix));
    }
    return nullptr;
}

} // namespace

WzFrameDecoder::WzFrameDecoder(QObject *parent)
    : QObject(parent)
    , m_canceled(std::make_shared<std::atomic<bool>>(false))
{
    m_pool.setMaxThreadCount(1);
}

WzFrameDecoder::~WzFrameDecoder()
{
    *m_canceled = true;
    m_pool.waitForDone();
}

void WzFrameDecoder::decode(const QByteArray &frame)
{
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
    watcher->setFuture(QtConcurrent::run(&m_pool, [frame = std::exchange(m_waiting, {}), canceled = m_canceled] {
        return WzWorker::runCaught([&] { return decodeFrame(frame, *canceled); });
    }));
}

WzFrameDecoder::Decoded WzFrameDecoder::decodeFrame(const QByteArray &frame, const std::atomic<bool> &canceled)
{
    if (frame.size() > LiveViewFrameBounds.maxBytes)
        return {nullptr, frameText("The frame is larger than %L1 MB.").arg(LiveViewFrameBounds.maxBytes >> 20)};
    WzJobBudget budget(pictureJobBounds(LiveViewFrameBounds), &canceled);
    const WzJobBudgetScope job(budget);
    QBuffer buffer;
    buffer.setData(frame);
    buffer.open(QIODevice::ReadOnly);
    // Its pixels, as its header announces them, before any is decoded.
    WzImageMeta header;
    const std::unique_ptr<WzImageReaderWriter> headerReader = readerOf(&header, frame);
    if (!headerReader || !headerReader->readInfo(&buffer) || header.width() <= 0 || header.height() <= 0)
        return {nullptr, frameText("The frame is no picture the readers take.")};
    if (qint64(header.width()) * header.height() > LiveViewFrameBounds.maxPixels)
        return {nullptr, frameText("The frame of %L1 x %L2 pixels is larger than a live view's.")
                             .arg(header.width())
                             .arg(header.height())};
    const auto image = WzImageSPtr::create();
    const std::unique_ptr<WzImageReaderWriter> reader = readerOf(image.data(), frame);
    buffer.seek(0);
    if (!reader || !reader->read(&buffer, nullptr)) {
        const QString why = budget.reason().isEmpty() && reader ? reader->errorString() : budget.reason();
        return {nullptr, frameText("The frame is not shown: %1").arg(why)};
    }
    // The image lives on in the window's thread, where its receivers are.
    image->moveToThread(QCoreApplication::instance()->thread());
    return {image, {}};
}

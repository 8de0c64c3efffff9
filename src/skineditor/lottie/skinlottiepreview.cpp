#include "skineditor/lottie/skinlottiepreview.h"

#include "base/wzlimitedprocess.h"
#include "base/wzsystemutils.h"
#include "skin/media/lottiebounds.h"
#include "skin/media/wzskinimage.h"
#include "skineditor/lottie/lottieframe/lottieframeprotocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>

// Cap: the bound of the helper, which stands apart from the program's libraries, held equal to the table's
static_assert(MaxLottieBytes == LottieFrame::MaxAnimationBytes, "the renderer takes every animation in bounds");

namespace {

constexpr int FallbackSide = 64;

// Whether Qt Lottie's picture of an image asset would be a raster picture of the animation
// itself: it decodes what follows the first "," of a "data:image" address with every image
// reader there is, the SVG reader included, and loads any other name from disk.
bool isEmbeddedRasterAsset(const QString &picture)
{
    return picture.startsWith(QLatin1String("data:image"))
           && !rasterImageFormat(QByteArray::fromBase64(picture.section(QLatin1Char(','), 1, 1).toLatin1())).isEmpty();
}

// The animation (its bytes and their document) with the pictures of its image assets left empty
// unless they are raster pictures inside it: a received skin's animation shows nothing from this
// computer's files. The bytes as they came when there is nothing to leave out.
QByteArray withoutOutsidePictures(const QByteArray &json, QJsonObject root)
{
    QJsonArray assets = root.value(QLatin1String("assets")).toArray();
    bool changed = false;
    for (qsizetype i = 0; i < assets.size(); ++i) {
        QJsonObject asset = assets.at(i).toObject();
        const QJsonValue picture = asset.value(QLatin1String("p"));
        if (picture.isUndefined() || isEmbeddedRasterAsset(picture.toString()))
            continue;
        asset.insert(QLatin1String("p"), QString());
        asset.remove(QLatin1String("u"));
        assets.replace(i, asset);
        changed = true;
    }
    if (!changed)
        return json;
    root.insert(QLatin1String("assets"), assets);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// The animation's own size, which Qt Lottie leaves to its user; a small square when it states
// none a thumbnail can use.
QSize frameSize(const QJsonObject &root)
{
    const QSize size(root.value(QLatin1String("w")).toInt(), root.value(QLatin1String("h")).toInt());
    if (size.isEmpty() || size.width() > LottieFrame::MaxSide || size.height() > LottieFrame::MaxSide)
        return {FallbackSide, FallbackSide};
    return size;
}

// The frame the renderer wrote; null unless it is whole and no larger than it may be.
QImage frameOf(const QByteArray &output)
{
    if (output.size() < LottieFrame::HeaderBytes)
        return {};
    quint32 sides[2];
    std::memcpy(sides, output.constData(), sizeof sides);
    const auto fits = [](quint32 side) { return side > 0 && side <= quint32(LottieFrame::MaxSide); };
    if (!fits(sides[0]) || !fits(sides[1]))
        return {};
    const QSize size{int(sides[0]), int(sides[1])};
    if (output.size() != LottieFrame::HeaderBytes + qsizetype(size.width()) * size.height() * 4)
        return {};
    QImage frame(size, QImage::Format_ARGB32_Premultiplied);
    const qsizetype row = qsizetype(size.width()) * 4;
    for (int y = 0; y < size.height(); ++y)
        std::memcpy(frame.scanLine(y), output.constData() + LottieFrame::HeaderBytes + y * row, size_t(row));
    return frame;
}

} // namespace

void SkinLottiePreview::load(const QByteArray &json)
{
    stop();
    m_image = QImage();
    QJsonObject root;
    m_refusal = lottieBeyondBounds(json, &root);
    if (!m_refusal.isEmpty()) {
        emit failed();
        return;
    }
    const QSize size = frameSize(root);
    m_renderer = new WzLimitedProcess(this);
    connect(m_renderer, &WzLimitedProcess::finished, this, &SkinLottiePreview::onRendererFinished);
    WzLimitedProcess::Limits limits;
    limits.addressSpaceBytes = AddressSpaceBytes;
    limits.processorSeconds = ProcessorSeconds;
    limits.wallMilliseconds = WallSeconds * 1000;
    limits.outputBytes = LottieFrame::HeaderBytes + qint64(LottieFrame::MaxSide) * LottieFrame::MaxSide * 4;
    m_renderer->start(WzLimitedProcess::helperProgram(QString::fromLatin1(LottieFrame::Program)),
                      {QString::number(size.width()), QString::number(size.height())},
                      withoutOutsidePictures(json, root), limits);
}

void SkinLottiePreview::stop()
{
    if (!m_renderer)
        return;
    // Later: this may run in what its own finished() set off. Its end kills the renderer.
    m_renderer->disconnect(this);
    m_renderer->deleteLater();
    m_renderer = nullptr;
}

void SkinLottiePreview::onRendererFinished()
{
    switch (m_renderer->outcome()) {
    case WzLimitedProcess::Outcome::Running:
        return;
    case WzLimitedProcess::Outcome::NotStarted:
        fail(tr("Its renderer %1 cannot be started.").arg(QString::fromLatin1(LottieFrame::Program)));
        return;
    case WzLimitedProcess::Outcome::Crashed:
        fail(tr("Its renderer stopped on it: it crashed or needed more than %L1 MB of memory.")
                 .arg(AddressSpaceBytes >> 20));
        return;
    case WzLimitedProcess::Outcome::OutOfTime:
        fail(tr("Drawing its first frame takes longer than %L1 seconds.").arg(ProcessorSeconds));
        return;
    case WzLimitedProcess::Outcome::TooMuchOutput:
        break;
    case WzLimitedProcess::Outcome::Finished:
        switch (m_renderer->exitCode()) {
        case LottieFrame::Drawn:
            m_image = frameOf(m_renderer->output());
            if (m_image.isNull())
                break;
            emit rendered(m_image);
            return;
        case LottieFrame::Unreadable:
            fail(tr("Qt Lottie cannot read it."));
            return;
        case LottieFrame::Blank:
            fail(tr("Its first frame shows nothing."));
            return;
        case LottieFrame::NoQtLottie:
            fail(tr("Qt Lottie (the QML module Qt.labs.lottieqt) is not installed."));
            return;
        default:
            break;
        }
        break;
    }
    fail(tr("Its renderer gave back no picture."));
}

void SkinLottiePreview::fail(const QString &refusal)
{
    m_refusal = refusal;
    emit failed();
}

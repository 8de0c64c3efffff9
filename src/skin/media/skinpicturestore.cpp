#include "skin/media/skinpicturestore.h"

#include "base/zip/ziparchive.h"
#include "skin/media/skinsvg.h"

#include <algorithm>

namespace {

// Whether nothing but the store holds the picture.
bool unused(const SkinPictureStore::Picture &picture)
{
    return (picture.image.isNull() || picture.image.isDetached())
           && (picture.bytes.isEmpty() || picture.bytes.isDetached());
}

// Lists the picture among the archive's rejections, as too large.
void leaveOut(ZipArchive *archive, const QString &reference)
{
    if (archive)
        archive->refuse(reference, ZipArchive::RejectReason::TooLarge);
}

qint64 pixelsOf(const QImage &image)
{
    return qint64(image.width()) * image.height();
}

} // namespace

void SkinPictureStore::clear()
{
    m_held.clear();
    m_pixels = 0;
    m_rendered.clear();
    m_renderedPixels = 0;
}

SkinPictureStore::Picture SkinPictureStore::raster(ZipArchive *archive, const QString &reference)
{
    const Key key{archive != nullptr, reference};
    if (const auto held = m_held.constFind(key); held != m_held.cend())
        return held->picture;
    Picture picture{readSkinPicture(archive, reference), {}};
    const qint64 pixels = announcedRasterPixels(picture.bytes);
    if (!admit(pixels)) {
        leaveOut(archive, reference);
        return {};
    }
    picture.image = decodeRasterImage(picture.bytes);
    m_held.insert(key, {picture, pixels});
    return picture;
}

QByteArray SkinPictureStore::svg(ZipArchive *archive, const QString &reference)
{
    const Key key{archive != nullptr, reference};
    if (const auto held = m_held.constFind(key); held != m_held.cend())
        return held->picture.bytes;
    const QByteArray bytes = readSkinPicture(archive, reference);
    const qint64 pixels = svgEmbeddedRasterPixels(bytes);
    if (pixels > MaxSkinPicturePixels || !admit(pixels)) {
        leaveOut(archive, reference);
        return {};
    }
    m_held.insert(key, {{bytes, {}}, pixels});
    return bytes;
}

QImage SkinPictureStore::renderedSvg(const QByteArray &svg, QSize size, int maxSide)
{
    if (svg.isEmpty())
        return {};
    // The longest side tells renderings apart only where it limits them.
    const bool limited = size.isEmpty() || size.width() > maxSide || size.height() > maxSide;
    const RenderKey key{svg.constData(), svg.size(), size, limited ? maxSide : 0};
    // A document that draws nothing is kept too: it is not parsed again on every paint.
    if (const auto kept = m_rendered.find(key); kept != m_rendered.end()) {
        kept->lastUse = ++m_renderings;
        return kept->image;
    }
    const QImage image = renderSvgToImage(svg, size, maxSide);
    m_rendered.insert(key, {svg, image, ++m_renderings});
    m_renderedPixels += pixelsOf(image);
    trimRenderings();
    return image;
}

bool SkinPictureStore::admit(qint64 pixels)
{
    if (m_pixels + pixels > MaxSkinDocumentPixels) {
        for (auto it = m_held.begin(); it != m_held.end();) {
            if (unused(it->picture)) {
                m_pixels -= it->pixels;
                it = m_held.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (m_pixels + pixels > MaxSkinDocumentPixels)
        return false;
    m_pixels += pixels;
    return true;
}

void SkinPictureStore::trimRenderings()
{
    const auto drop = [this](QHash<RenderKey, Rendered>::iterator it) {
        m_renderedPixels -= pixelsOf(it->image);
        return m_rendered.erase(it);
    };
    for (auto it = m_rendered.begin(); it != m_rendered.end();)
        it = it->svg.isDetached() ? drop(it) : std::next(it);
    // The rendering just made stays, however large.
    while (m_renderedPixels > MaxRenderedPixels && m_rendered.size() > 1) {
        const auto oldest =
            std::min_element(m_rendered.begin(), m_rendered.end(),
                             [](const Rendered &a, const Rendered &b) { return a.lastUse < b.lastUse; });
        drop(oldest);
    }
}

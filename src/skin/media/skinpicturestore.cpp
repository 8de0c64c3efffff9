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

qint64 pixelsOf(const QImage &image)
{
    return qint64(image.width()) * image.height();
}

} // namespace

QImage SkinSvgRenderings::rendered(const QByteArray &svg, QSize size, int maxSide)
{
    if (svg.isEmpty())
        return {};
    // The longest side tells renderings apart only where it limits them.
    const bool limited = size.isEmpty() || size.width() > maxSide || size.height() > maxSide;
    const Key key{svg.constData(), svg.size(), size, limited ? maxSide : 0};
    // A document that draws nothing is kept too: it is not parsed again on every paint.
    if (const auto kept = m_renderings.find(key); kept != m_renderings.end()) {
        kept->lastUse = ++m_uses;
        return kept->image;
    }
    const QImage image = renderSvgToImage(svg, size, maxSide);
    m_renderings.insert(key, {svg, image, ++m_uses});
    m_pixels += pixelsOf(image);
    trim();
    return image;
}

void SkinSvgRenderings::clear()
{
    m_renderings.clear();
    m_pixels = 0;
}

void SkinSvgRenderings::trim()
{
    const auto drop = [this](QHash<Key, Rendering>::iterator it) {
        m_pixels -= pixelsOf(it->image);
        return m_renderings.erase(it);
    };
    for (auto it = m_renderings.begin(); it != m_renderings.end();)
        it = it->svg.isDetached() ? drop(it) : std::next(it);
    // The rendering just made stays, however large.
    while (m_pixels > MaxPixels && m_renderings.size() > 1) {
        drop(std::min_element(m_renderings.begin(), m_renderings.end(),
                              [](const Rendering &a, const Rendering &b) { return a.lastUse < b.lastUse; }));
    }
}

void SkinPictureStore::clear()
{
    m_held.clear();
    m_references.clear();
    m_contents.clear();
    m_pixels = 0;
    m_renderings.clear();
}

SkinPictureStore::Picture SkinPictureStore::raster(ZipArchive *archive, const QString &reference)
{
    return take(Kind::Raster, archive, reference);
}

QByteArray SkinPictureStore::svg(ZipArchive *archive, const QString &reference)
{
    return take(Kind::Svg, archive, reference).bytes;
}

SkinPictureStore::Picture SkinPictureStore::take(Kind kind, ZipArchive *archive, const QString &name)
{
    const Reference reference{kind, archive != nullptr, name};
    if (const auto number = m_references.constFind(reference); number != m_references.cend())
        return m_held.value(*number).picture;
    const QByteArray bytes = readSkinPicture(archive, name);
    if (bytes.isEmpty())
        return {};
    // The same bytes under another name, or pasted from the document itself.
    const size_t content = qHash(bytes);
    for (const int number : m_contents.values(content)) {
        const Held held = m_held.value(number);
        if (held.kind == kind && held.picture.bytes == bytes) {
            m_references.insert(reference, number);
            return held.picture;
        }
    }
    const qint64 pixels = kind == Kind::Raster ? announcedRasterPixels(bytes) : svgEmbeddedRasterPixels(bytes);
    const bool svgBeyondBounds =
        kind == Kind::Svg && (pixels > MaxSkinPicturePixels || svgInflatesBeyondPictureBytes(bytes));
    if (svgBeyondBounds || !admit(pixels)) {
        if (archive)
            archive->refuse(name, ZipArchive::RejectReason::TooLarge);
        return {};
    }
    const Held held{kind, {bytes, kind == Kind::Raster ? decodeRasterImage(bytes) : QImage()}, pixels};
    const int number = m_nextNumber++;
    m_held.insert(number, held);
    m_references.insert(reference, number);
    m_contents.insert(content, number);
    return held.picture;
}

bool SkinPictureStore::admit(qint64 pixels)
{
    if (m_pixels + pixels > MaxSkinDocumentPixels) {
        m_held.removeIf([this](QHash<int, Held>::iterator it) {
            if (!unused(it->picture))
                return false;
            m_pixels -= it->pixels;
            return true;
        });
        const auto gone = [this](auto it) { return !m_held.contains(it.value()); };
        m_references.removeIf(gone);
        m_contents.removeIf(gone);
    }
    if (m_pixels + pixels > MaxSkinDocumentPixels)
        return false;
    m_pixels += pixels;
    return true;
}

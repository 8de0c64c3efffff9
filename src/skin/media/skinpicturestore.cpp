/*
 * Holds the pictures of a skin document, shares those with equal bytes, counts their pixels
 * against one budget and keeps SVG drawings for repainting. Pictures come in by reference through
 * take() or as data through the admit methods; both look for a held match before checking the
 * budget, and hold() files a new one under a number. That number links the maps of references,
 * hashes, addresses, parses and renderings, which forgetUnused() has to keep in step. While a
 * Reading is open, pictures are counted as they are taken and refusals over the budget are
 * remembered.
 */
#include "skin/media/skinpicturestore.h"

#include "base/zip/zipreader.h"
#include "skin/media/skinsvg.h"

#include <QCoreApplication>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace {

// The bytes of the SVG documents kept parsed together: a parse takes some fifteen times the
// bytes of its document.
constexpr qint64 MaxParsedBytes = MaxSkinPictureBytes;
// The bytes of one document drawn from its parse, all its drawings together, before the others
// are scaled from its drawing of the largest size: drawing costs in step with the document, not
// with the size drawn, so a large document is drawn once.
constexpr qint64 MaxDrawnBytes = MaxSkinPictureBytes / 4;
// The pixels of the drawings kept for their sizes.
constexpr qint64 MaxRenderedPixels = qint64(4096) * 4096;

// The side of the drawing a side of that many pixels is painted from: the next of the sizes a
// step of √2 apart from 16 pixels on, within maxSide.
int paintedSide(int side, int maxSide)
{
    // Few sizes let many nearby ones share a drawing: given a larger maxSide, sides of 17 to 22
    // pixels are all painted from 23, since 16 times √2 is 22.6.
    double step = 16;
    while (step < side && step < maxSide)
        step *= M_SQRT2;
    return std::min(int(std::ceil(step)), maxSide);
}

// Whether nothing but the store holds the picture.
bool unused(const SkinPictureStore::Picture &picture)
{
    // A reference count of one means that the store alone has the data. A copy anywhere, even in a
    // local variable, keeps the picture; a null image or empty bytes say nothing about use.
    return (picture.image.isNull() || picture.image.isDetached())
           && (picture.bytes.isEmpty() || picture.bytes.isDetached());
}

qint64 pixelsOf(const QImage &image)
{
    // Widened before the multiplication, which could overflow an int. A null image counts as 0.
    return qint64(image.width()) * image.height();
}

} // namespace

SkinPictureStore::SkinPictureStore() = default;

SkinPictureStore::~SkinPictureStore() = default;

// Empties the pictures with everything derived from them, and the sums with the maps they add up.
// The number of open readings, the document walk and the running numbers stay.
void SkinPictureStore::clear()
{
    m_held.clear();
    m_references.clear();
    m_contents.clear();
    m_byData.clear();
    m_refused.clear();
    m_pixels = 0;
    m_heldAfterForgetting = 0;
    m_readingWalked = false;
    m_readingNumbers.clear();
    m_readingPixels = 0;
    m_refusals.clear();
    m_drawings.clear();
    m_parsedBytes = 0;
    m_renderings.clear();
    m_renderedPixels = 0;
}

// Bytes and images are shared, not duplicated, so the addresses in m_byData are right for this
// store too. While both stores hold a picture it is not detached, and neither forgets it. Refusals
// and the state of a reading are not taken over.
void SkinPictureStore::adoptPicturesOf(const SkinPictureStore &other)
{
    clear();
    m_held = other.m_held;
    m_references = other.m_references;
    m_contents = other.m_contents;
    m_byData = other.m_byData;
    // Continues the other store's numbering, so that a new picture cannot get the number of an
    // adopted one.
    m_nextNumber = other.m_nextNumber;
    m_pixels = other.m_pixels;
    m_heldAfterForgetting = other.m_heldAfterForgetting;
    for (auto it = other.m_drawings.cbegin(); it != other.m_drawings.cend(); ++it) {
        // A parse is drawn from by one thread alone.
        Drawing drawing = it.value();
        // Without parses the copy agrees with m_parsedBytes, which clear() set to 0. The sizes and
        // largest drawings stay usable.
        drawing.parsed.reset();
        m_drawings.insert(it.key(), drawing);
    }
    m_renderings = other.m_renderings;
    m_renderedPixels = other.m_renderedPixels;
    // The use counter comes along, or new uses would look older than the adopted renderings and be
    // trimmed first.
    m_uses = other.m_uses;
}

SkinPictureStore::Picture SkinPictureStore::raster(ZipReader *archive, const QString &reference)
{
    return take(Kind::Raster, archive, reference);
}

QByteArray SkinPictureStore::svg(ZipReader *archive, const QString &reference)
{
    return take(Kind::Svg, archive, reference).bytes;
}

// Tries the cheapest answer first: a remembered refusal, a known reference, equal bytes, and only
// then measuring and decoding. An empty result with no new entry in m_refusals means that there
// were no bytes.
SkinPictureStore::Picture SkinPictureStore::take(Kind kind, ZipReader *archive, const QString &name)
{
    // The key records that there is an archive, not which one. An entry name and a Base64 text
    // spelled alike stay apart.
    const Reference reference{kind, archive != nullptr, name};
    if (const auto refused = m_refused.constFind(reference); refused != m_refused.cend()) {
        m_refusals.append(*refused);
        return {};
    }
    const auto refuseReference = [&](Refusal refusal) {
        // Within a reading the budget only fills: a picture beyond it stays beyond.
        if (refusal != Refusal::BeyondBudget || m_readings > 0)
            m_refused.insert(reference, refusal);
        // The archive is told TooLarge for both kinds of refusal; m_refusals keeps the exact one.
        if (archive)
            archive->refuse(name, ZipReader::RejectReason::TooLarge);
        m_refusals.append(refusal);
        return Picture();
    };
    if (const auto number = m_references.constFind(reference); number != m_references.cend()) {
        // Being held is not enough: the picture may have left the document since, and others may
        // have filled its room.
        if (!fitsAgain(*number))
            return refuseReference(Refusal::BeyondBudget);
        noteTaken(*number);
        return shown(*number);
    }
    QByteArray bytes;
    if (archive) {
        // The archive names what it leaves out.
        bytes = readSkinPicture(archive, name);
    } else {
        bytes = QByteArray::fromBase64(name.toLatin1());
        if (!isWithinPictureBounds(bytes))
            return refuseReference(Refusal::TooLarge);
    }
    if (bytes.isEmpty())
        return {};
    // The same bytes under another name, or pasted from the document itself.
    if (const int same = heldWithBytes(kind, bytes); same >= 0) {
        if (!fitsAgain(same))
            return refuseReference(Refusal::BeyondBudget);
        // The next request by this name then skips the reading and comparing of bytes.
        m_references.insert(reference, same);
        noteTaken(same);
        return shown(same);
    }
    const SvgContents contents = kind == Kind::Svg ? svgContents(bytes) : SvgContents();
    // An SVG weighs in the budget by the raster pixels counted in its contents, not by the size it
    // is drawn at.
    const qint64 pixels = kind == Kind::Raster ? heldRasterPixels(bytes) : contents.rasterPixels;
    if (kind == Kind::Svg && (pixels > MaxSkinPicturePixels || svgInflatesBeyondPictureBytes(bytes)))
        return refuseReference(Refusal::TooLarge);
    if (!fits(pixels))
        return refuseReference(Refusal::BeyondBudget);
    // Decoded only after the budget check, so a raster that does not fit takes no memory for its
    // pixels. An SVG is held with a null image and drawn on request.
    const QImage decoded = kind == Kind::Raster ? decodeRasterImage(bytes) : QImage();
    const int number = hold({kind, {bytes, decoded}, pixels, contents.drawableAsWritten});
    m_references.insert(reference, number);
    return m_held.value(number).picture;
}

LottieWithoutFonts SkinPictureStore::animation(ZipReader *archive, const QString &reference)
{
    if (reference.isEmpty())
        return {};
    const std::pair<bool, QString> key{archive != nullptr, reference};
    if (const auto read = m_readAnimations.constFind(key); read != m_readAnimations.cend())
        return *read;
    // The archive names what it leaves out.
    const LottieWithoutFonts taken = admitAnimation(readSkinPicture(archive, reference));
    // Kept for the length of a reading only; outside one, each call reads the entry again. Empty
    // results are kept as well.
    if (m_readings > 0)
        m_readAnimations.insert(key, taken);
    return taken;
}

LottieWithoutFonts SkinPictureStore::admitAnimation(const QByteArray &json)
{
    // Outside a reading nothing would end the life of a cache, so the animation is processed and
    // digested directly. Within one, a single LottieReads serves all animations until the last
    // Reading closes.
    if (m_readings == 0) {
        LottieWithoutFonts taken;
        taken.animation = WzDigestedBytes(lottieWithoutOutsideFonts(json, &taken.fontsRemoved));
        return taken;
    }
    if (!m_readingAnimations)
        m_readingAnimations = std::make_unique<LottieReads>();
    return m_readingAnimations->withoutOutsideFonts(json);
}

// Bytes are decoded when no image comes with them; an image without bytes is taken as it is. An
// empty optional means refused, with the reason added to m_refusals, while an optional with an
// empty picture answers empty input.
std::optional<SkinPictureStore::Picture> SkinPictureStore::admitRaster(const Picture &given)
{
    Picture picture = given;
    const auto refused = [this](Refusal refusal) {
        m_refusals.append(refusal);
        return std::optional<Picture>();
    };
    int same = -1;
    if (!picture.bytes.isEmpty()) {
        if (!isWithinPictureBounds(picture.bytes))
            return refused(Refusal::TooLarge);
        same = heldWithBytes(Kind::Raster, picture.bytes);
    } else if (!picture.image.isNull()) {
        if (pixelsOf(picture.image) > MaxSkinPicturePixels)
            return refused(Refusal::TooLarge);
        // Without bytes only the same pixel buffer is recognised; an equal image with a buffer of
        // its own is held as another picture.
        same = m_byData.value(picture.image.constBits(), -1);
        if (same >= 0 && m_held.value(same).kind != Kind::Raster)
            same = -1;
    } else {
        return Picture();
    }
    if (same >= 0) {
        if (!fitsAgain(same))
            return refused(Refusal::BeyondBudget);
        noteTaken(same);
        return shown(same);
    }
    if (picture.image.isNull())
        picture.image = decodeRasterImage(picture.bytes);
    if (picture.image.isNull())
        return refused(Refusal::NotPicture);
    // The larger count is charged: the image handed in may be smaller than the one its bytes
    // announce, and shown() may later decode those bytes.
    const qint64 pixels = std::max(pixelsOf(picture.image), announcedRasterPixels(picture.bytes));
    if (!fits(pixels))
        return refused(Refusal::BeyondBudget);
    return m_held.value(hold({Kind::Raster, picture, pixels})).picture;
}

// As in admitRaster(), empty input gives an optional holding nothing to show, and a refusal gives
// no value. The size is checked before the document is searched for or examined.
std::optional<QByteArray> SkinPictureStore::admitSvg(const QByteArray &svg)
{
    const auto refused = [this](Refusal refusal) {
        m_refusals.append(refusal);
        return std::optional<QByteArray>();
    };
    if (svg.isEmpty())
        return QByteArray();
    if (svg.size() > MaxSkinPictureBytes || svgInflatesBeyondPictureBytes(svg))
        return refused(Refusal::TooLarge);
    if (const int same = heldWithBytes(Kind::Svg, svg); same >= 0) {
        if (!fitsAgain(same))
            return refused(Refusal::BeyondBudget);
        noteTaken(same);
        return m_held.value(same).picture.bytes;
    }
    if (!isSvgDocument(svg))
        return refused(Refusal::NotSvg);
    const SvgContents contents = svgContents(svg);
    if (contents.rasterPixels > MaxSkinPicturePixels)
        return refused(Refusal::TooLarge);
    if (!fits(contents.rasterPixels))
        return refused(Refusal::BeyondBudget);
    // The bytes returned share the held data, so heldWithBytes() later finds them by address
    // without hashing the document.
    return m_held.value(hold({Kind::Svg, {svg, QImage()}, contents.rasterPixels, contents.drawableAsWritten}))
        .picture.bytes;
}

// Decodes again an image that releaseUnshown() let go and registers its new address. The number
// has to be a held one, since operator[] would otherwise add an empty entry.
SkinPictureStore::Picture SkinPictureStore::shown(int number)
{
    Held &held = m_held[number];
    if (held.kind == Kind::Raster && held.picture.image.isNull() && !held.picture.bytes.isEmpty()) {
        held.picture.image = decodeRasterImage(held.picture.bytes);
        if (!held.picture.image.isNull())
            m_byData.insert(held.picture.image.constBits(), number);
    }
    return held.picture;
}

// Counts the pixels decoded at this moment, unlike m_pixels, which keeps the charge of a raster
// after its image is released and includes SVG documents.
qint64 SkinPictureStore::decodedPixels() const
{
    qint64 pixels = 0;
    for (const Held &held : m_held) {
        if (held.kind == Kind::Raster)
            pixels += pixelsOf(held.picture.image);
    }
    return pixels;
}

void SkinPictureStore::releaseUnshown()
{
    for (auto it = m_held.begin(); it != m_held.end(); ++it) {
        QImage &image = it->picture.image;
        // An image without bytes could not be decoded again, and one that is not detached is still
        // in use elsewhere; both stay. The charge in m_pixels is left alone, as the picture is
        // still held.
        if (it->kind != Kind::Raster || image.isNull() || it->picture.bytes.isEmpty() || !image.isDetached())
            continue;
        // The address has to go while the image still exists: other data may later be placed there
        // and would be taken for this picture.
        m_byData.remove(image.constBits());
        image = QImage();
    }
}

QString SkinPictureStore::refusalText(Refusal refusal)
{
    // Without a default case a compiler can warn when a new Refusal has no text. The shift turns
    // bytes into MB, so 3145728 would show as 3.
    switch (refusal) {
    case Refusal::TooLarge:
        return QCoreApplication::translate("SkinPictureStore", "A picture may hold up to %1 MB and %2 megapixels.")
            .arg(MaxSkinPictureBytes >> 20)
            .arg(double(MaxSkinPicturePixels) / 1e6, 0, 'f', 1);
    case Refusal::BeyondBudget:
        return QCoreApplication::translate("SkinPictureStore",
                                           "The pictures of a skin may hold %1 megapixels together. Remove pictures "
                                           "or make them smaller.")
            .arg(double(MaxSkinDocumentPixels) / 1e6, 0, 'f', 1);
    case Refusal::NotSvg:
        return QCoreApplication::translate("SkinPictureStore", "The file is not an SVG document.");
    case Refusal::NotPicture:
        return QCoreApplication::translate("SkinPictureStore", "The file is not a picture that can be read.");
    }
    return {};
}

int SkinPictureStore::heldWithBytes(Kind kind, const QByteArray &bytes) const
{
    // The store's own copy, handed back: no need to weigh the bytes.
    if (const int number = m_byData.value(bytes.constData(), -1); number >= 0) {
        // The numbers in m_byData and m_contents are held ones, which is why the result of
        // constFind() is used unchecked. An array can begin at the same address and be shorter, so
        // the size has to match too.
        const Held &held = *m_held.constFind(number);
        if (held.kind == kind && held.picture.bytes.size() == bytes.size())
            return number;
    }
    // Different contents can share a hash, so every candidate is compared byte by byte.
    for (const int number : m_contents.values(qHash(bytes))) {
        const Held &held = *m_held.constFind(number);
        if (held.kind == kind && held.picture.bytes == bytes)
            return number;
    }
    return -1;
}

// Expects a picture that was checked for duplicates and budget. The threshold doubles with what
// remains: after a pass that leaves 10 pictures, the next comes when 20 are held, so adding many
// does not scan them all each time.
int SkinPictureStore::hold(const Held &held)
{
    const Picture &picture = held.picture;
    // Now and then, as pictures come: what nothing holds any more need not wait for a full budget.
    if (m_held.size() >= 2 * m_heldAfterForgetting)
        forgetUnused();
    const int number = m_nextNumber++;
    m_held.insert(number, held);
    if (!picture.bytes.isEmpty()) {
        m_contents.insert(qHash(picture.bytes), number);
        m_byData.insert(picture.bytes.constData(), number);
    }
    // An image not decoded yet has no address to register; shown() does that later.
    if (!picture.image.isNull())
        m_byData.insert(picture.image.constBits(), number);
    m_pixels += held.pixels;
    noteTaken(number);
    return number;
}

// Goes from cheap to dear: the running sum, then the sum without unused pictures, and last a count
// of what the document itself shows.
bool SkinPictureStore::fits(qint64 pixels)
{
    if (m_pixels + pixels <= MaxSkinDocumentPixels)
        return true;
    forgetUnused();
    return m_pixels + pixels <= MaxSkinDocumentPixels || fitsTheDocument(-1, pixels);
}

bool SkinPictureStore::fitsAgain(int number)
{
    // Every picture held fits: whatever the document shows does.
    return m_pixels <= MaxSkinDocumentPixels || fitsTheDocument(number, 0);
}

bool SkinPictureStore::fitsTheDocument(int number, qint64 pixels)
{
    // Beyond the pictures held, some may be held by removed elements alone (for Undo): they count
    // no more. Without a document to ask, every picture held counts.
    if (!m_documentWalk)
        return false;
    const QSet<int> numbers = documentNumbers();
    // A picture the document already shows adds nothing, however full the budget is.
    if (number >= 0 && numbers.contains(number))
        return true;
    // A held picture the document does not show is charged like a new one: with 90 units shown and
    // a picture of 5, the total is 95.
    qint64 total = pixels + (number >= 0 ? m_held.value(number).pixels : 0);
    // The call of documentNumbers() above has to come first, as the first walk of a reading is
    // what brings m_readingPixels up to date.
    if (m_readings > 0) {
        total += m_readingPixels;
    } else {
        for (const int held : numbers)
            total += m_held.value(held).pixels;
    }
    return total <= MaxSkinDocumentPixels;
}

QSet<int> SkinPictureStore::documentNumbers()
{
    if (m_readings > 0 && m_readingWalked)
        return m_readingNumbers;
    // Starts from what this reading has taken so far, which the tree may not show yet. Outside a
    // reading that set is empty and the walk alone decides.
    QSet<int> numbers = m_readingNumbers;
    m_documentWalk([this, &numbers](const void *data) {
        if (const auto number = m_byData.constFind(data); number != m_byData.cend())
            numbers.insert(*number);
    });
    if (m_readings > 0) {
        // The tree only grows while it is read: one walk serves the whole reading.
        m_readingWalked = true;
        // Set and sum start again together, since noteTaken() skips numbers already in the set and
        // would leave their pixels as they were.
        m_readingNumbers.clear();
        m_readingPixels = 0;
        for (const int number : std::as_const(numbers))
            noteTaken(number);
    }
    return numbers;
}

// Counts a picture once per reading, however many elements show it, and does nothing outside a
// reading.
void SkinPictureStore::noteTaken(int number)
{
    if (m_readings == 0 || m_readingNumbers.contains(number))
        return;
    m_readingNumbers.insert(number);
    m_readingPixels += m_held.value(number).pixels;
}

// Drops each picture that only the store still holds, with its parse, drawings and renderings, and
// takes its share off each sum. Numbers a caller keeps may be gone afterwards.
void SkinPictureStore::forgetUnused()
{
    m_held.removeIf([this](QHash<int, Held>::iterator it) {
        if (!unused(it->picture))
            return false;
        m_pixels -= it->pixels;
        // Both addresses are removed before the data is freed, so that they cannot name a picture
        // whose memory has been reused.
        m_byData.remove(it->picture.bytes.constData());
        m_byData.remove(it->picture.image.constBits());
        if (const auto drawing = m_drawings.constFind(it.key()); drawing != m_drawings.cend()) {
            if (drawing->parsed)
                m_parsedBytes -= it->picture.bytes.size();
            m_drawings.erase(drawing);
        }
        const int number = it.key();
        m_renderings.removeIf([this, number](QHash<RenderingKey, Rendering>::iterator rendering) {
            if (rendering.key().number != number)
                return false;
            m_renderedPixels -= pixelsOf(rendering->image);
            return true;
        });
        return true;
    });
    // These two maps are not keyed by number, so they are swept by value once the pictures are
    // gone.
    const auto gone = [this](auto it) { return !m_held.contains(it.value()); };
    m_references.removeIf(gone);
    m_contents.removeIf(gone);
    m_heldAfterForgetting = m_held.size();
}

// Returns a kept drawing for the same document, size and limit, or makes one and keeps it. A
// document the store does not hold is rendered each time, as it has no number to file the result
// under.
QImage SkinPictureStore::renderedSvg(const QByteArray &svg, QSize size, int maxSide)
{
    if (svg.isEmpty())
        return {};
    const int number = heldWithBytes(Kind::Svg, svg);
    if (number < 0)
        return renderSvgToImage(svg, size, maxSide);
    // The longest side tells drawings apart only where it limits them.
    const bool limited = size.isEmpty() || size.width() > maxSide || size.height() > maxSide;
    // A size of 200 by 100 gives the same drawing under a limit of 1024 or 2048, so both use the
    // key with 0. An empty size leaves the choice to the limit, which then belongs in the key.
    const RenderingKey key{number, size, limited ? maxSide : 0};
    // A document that draws nothing is kept too: it is not parsed again on every paint.
    if (const auto kept = m_renderings.find(key); kept != m_renderings.end()) {
        kept->lastUse = ++m_uses;
        return kept->image;
    }
    const QImage image = draw(number, size, maxSide);
    m_renderings.insert(key, {image, ++m_uses});
    // A null drawing adds 0 pixels.
    m_renderedPixels += pixelsOf(image);
    trimRenderings();
    return image;
}

QRect SkinPictureStore::svgViewBox(const QByteArray &svg)
{
    if (svg.isEmpty())
        return {};
    const int number = heldWithBytes(Kind::Svg, svg);
    if (number < 0)
        // Bounded: a document within MaxSkinPictureBytes, as every picture the store is handed.
        return QSvgRenderer(svgWithoutExternalReferences(svg)).viewBox();
    // A valid documentSize shows that the document was parsed before; its view box is remembered
    // even after the parse was dropped.
    if (const auto drawing = m_drawings.constFind(number);
        drawing != m_drawings.cend() && drawing->documentSize.isValid())
        return drawing->viewBox;
    return parsed(number).viewBox();
}

// Draws the shapes straight onto the painter without keeping pixels, and does not count towards
// the MaxDrawnBytes of the document.
void SkinPictureStore::drawSvg(const QByteArray &svg, QPainter &painter, const QRectF &target)
{
    if (svg.isEmpty())
        return;
    if (const int number = heldWithBytes(Kind::Svg, svg); number >= 0)
        parsed(number).render(&painter, target);
    else
        // Bounded: a document within MaxSkinPictureBytes, as every picture the store is handed.
        QSvgRenderer(svgWithoutExternalReferences(svg)).render(&painter, target);
}

// Paints a held document from a drawing of a stepped size, so that zooming does not need a new one
// for each size. The size in pixels decides where the document lies, and that place is then scaled
// to the target.
void SkinPictureStore::paintSvg(const QByteArray &svg, QPainter &painter, const QRectF &target, QSize pixels,
                                int maxSide)
{
    const int number = svg.isEmpty() ? -1 : heldWithBytes(Kind::Svg, svg);
    if (number < 0) {
        const QImage image = renderedSvg(svg, pixels, maxSide);
        if (!image.isNull())
            painter.drawImage(target, image);
        return;
    }
    // The placement needs the size and view box of the document, which a first parse leaves in
    // m_drawings.
    if (!m_drawings.value(number).documentSize.isValid())
        parsed(number);
    const Drawing &known = *m_drawings.constFind(number);
    const SvgPlacement placement = placeSvg(known.documentSize, known.viewBox, pixels, maxSide);
    if (placement.image.isEmpty() || placement.target.isEmpty())
        return;
    const int side = paintedSide(std::max(placement.target.width(), placement.target.height()), maxSide);
    const QSize square(side, side);
    const QImage drawing = renderedSvg(svg, square, maxSide);
    if (drawing.isNull())
        return;
    // A document that is not square fills only part of the square drawing; only that part is
    // copied.
    const QRect source = placeSvg(known.documentSize, known.viewBox, square, maxSide).target;
    // Converts pixels to target units: for 200 pixels across a target 100 wide, sx is 0.5 and a
    // margin of 50 pixels becomes 25.
    const double sx = target.width() / placement.image.width();
    const double sy = target.height() / placement.image.height();
    const QRectF shown(target.x() + placement.target.x() * sx, target.y() + placement.target.y() * sy,
                       placement.target.width() * sx, placement.target.height() * sy);
    // Smoothed where the drawing is made smaller, the cheap case; a drawing stretched beyond the
    // largest one kept is shown as the canvas always showed it.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, shown.width() <= source.width());
    painter.drawImage(shown, drawing, source);
    painter.restore();
}

// Renders from the parse while the document has allowance left, and afterwards scales its largest
// drawing, which avoids going through all its shapes again.
QImage SkinPictureStore::draw(int number, QSize size, int maxSide)
{
    ++m_drawingsMade;
    const qint64 bytes = m_held.value(number).picture.bytes.size();
    // A document of a tenth of MaxDrawnBytes is rendered ten times before scaling begins; one
    // larger than the whole allowance is scaled from the start.
    if (m_drawings.value(number).drawnBytes + bytes <= MaxDrawnBytes) {
        QSvgRenderer &renderer = parsed(number);
        m_drawings[number].drawnBytes += bytes;
        return renderSvgDocument(renderer, size, maxSide);
    }
    if (!m_drawings.value(number).documentSize.isValid())
        parsed(number);
    const Drawing &known = *m_drawings.constFind(number);
    const SvgPlacement placement = placeSvg(known.documentSize, known.viewBox, size, maxSide);
    if (placement.image.isEmpty())
        return {};
    // Kept separately for each maxSide, and null until the first one is made.
    QImage largest = known.largest.value(maxSide);
    const QSize needed = placement.target.size();
    const int drawnSide = std::max(largest.width(), largest.height());
    // Drawn again only at twice the side at least: a few drawings serve every size, and a large
    // drawing of many shapes costs more than a small one.
    const int side = std::min(maxSide, std::max({2 * drawnSide, needed.width(), needed.height()}));
    // With a largest side of 300 and 400 needed, the new side is 600, or maxSide if that is less.
    // Once the side has reached maxSide nothing larger is made, and the drawing is stretched.
    if ((largest.width() < needed.width() || largest.height() < needed.height()) && side > drawnSide) {
        QSvgRenderer &renderer = parsed(number);
        const QRect viewBox = renderer.viewBox();
        // The view box gives the proportions when it has an area, otherwise the default size does.
        const QSize own = viewBox.width() > 0 && viewBox.height() > 0 ? viewBox.size() : renderer.defaultSize();
        largest = renderSvgDocument(renderer, own.scaled(side, side, Qt::KeepAspectRatio), maxSide);
        m_drawings[number].largest.insert(maxSide, largest);
    }
    if (largest.isNull())
        return {};
    QImage image(placement.image, QImage::Format_ARGB32);
    // A new QImage has undefined pixels; clearing them leaves the margins around the document
    // transparent.
    image.fill(0);
    QPainter painter(&image);
    painter.drawImage(placement.target.topLeft(),
                      largest.scaled(placement.target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    // Ends the painting before the image is handed out and shared.
    painter.end();
    return image;
}

// Returns the kept parse or makes one within MaxParsedBytes. The reference lasts only while
// m_drawings keeps the parse, so it has to be used before another document is parsed, which may
// push this one out.
QSvgRenderer &SkinPictureStore::parsed(int number)
{
    if (Drawing &drawing = m_drawings[number]; drawing.parsed) {
        drawing.lastParseUse = ++m_uses;
        return *drawing.parsed;
    }
    const Held held = m_held.value(number);
    const QByteArray bytes = held.picture.bytes;
    // Other documents' parses give way, the least recently drawn from first.
    while (m_parsedBytes + bytes.size() > MaxParsedBytes) {
        auto oldest = m_drawings.end();
        for (auto it = m_drawings.begin(); it != m_drawings.end(); ++it) {
            if (it->parsed && it.key() != number
                && (oldest == m_drawings.end() || it->lastParseUse < oldest->lastParseUse))
                oldest = it;
        }
        if (oldest == m_drawings.end())
            break;
        oldest->parsed.reset();
        // Parses are counted by the size of the held bytes, here, when added and in
        // forgetUnused(); the three have to agree or the sum drifts.
        m_parsedBytes -= m_held.value(oldest.key()).picture.bytes.size();
    }
    // Bounded: a document the store admitted, within MaxSkinPictureBytes and its pixels.
    auto renderer = std::make_shared<QSvgRenderer>(held.drawableAsWritten ? gunzipBytes(bytes)
                                                                          : svgWithoutExternalReferences(bytes));
    m_parsedBytes += bytes.size();
    Drawing &drawing = m_drawings[number];
    drawing.parsed = renderer;
    drawing.lastParseUse = ++m_uses;
    // Size and view box stay in the entry when the parse is dropped, so placing the document needs
    // no new parse.
    drawing.documentSize = renderer->defaultSize();
    drawing.viewBox = renderer->viewBox();
    return *renderer;
}

void SkinPictureStore::trimRenderings()
{
    // The drawing just made stays, however large.
    while (m_renderedPixels > MaxRenderedPixels && m_renderings.size() > 1) {
        // Searches all renderings for the smallest use number. As the newest has the highest, it
        // is the last one left.
        const auto oldest =
            std::min_element(m_renderings.begin(), m_renderings.end(),
                             [](const Rendering &a, const Rendering &b) { return a.lastUse < b.lastUse; });
        m_renderedPixels -= pixelsOf(oldest->image);
        m_renderings.erase(oldest);
    }
}

SkinPictureStore::Reading::Reading(SkinPictureStore &store)
    : m_store(store)
{
    // Readings may be nested; the counter lets the inner ones share the state of the outermost.
    ++m_store.m_readings;
}

SkinPictureStore::Reading::~Reading()
{
    // Only the last reading to close clears the shared state, so an inner one does not make the
    // outer one lose its counts.
    if (--m_store.m_readings > 0)
        return;
    // The next reading has to walk the document anew, since elements may be removed between the
    // two.
    m_store.m_readingWalked = false;
    m_store.m_readingNumbers.clear();
    m_store.m_readingPixels = 0;
    m_store.m_readingAnimations.reset();
    m_store.m_readAnimations.clear();
    // Room may be made once the reading is over.
    m_store.m_refused.removeIf([](auto it) { return it.value() == Refusal::BeyondBudget; });
}

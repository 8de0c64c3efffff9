#pragma once

#include "skin/media/lottiefonts.h"
#include "skin/media/wzskinimage.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMultiHash>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QPainter;
class QRectF;
class QSvgRenderer;
class ZipReader;

// Most pixels the pictures of one skin document decode into together, each counted once however
// many elements show it: raster pictures and the raster pictures inside SVG pictures. Four
// pictures of the largest size.
inline constexpr qint64 MaxSkinDocumentPixels = 4 * MaxSkinPicturePixels;

// The pictures of one skin document, and the one way a picture enters it. Every element that
// names the same picture (an entry of the skin's archive, or without an archive the same Base64
// text), or a picture of the same bytes, shares one decoded copy, and the pictures the document
// holds stay within MaxSkinDocumentPixels: a picture that would take them beyond is left out,
// with the reason among the refusals (and the archive lists it as too large). The budget counts
// what the document's tree holds: a removed element's picture frees its room, even while Undo
// could bring it back; the store forgets a picture once nothing holds it any more.
//
// An SVG document is parsed once and drawn at each size from that parse; a document drawn at
// many sizes, or a large one, is drawn at the largest size asked (growing twofold at least) and
// scaled for the others. The drawings are kept for every element that shows the document at that
// size.
class SkinPictureStore
{
public:
    // A picture as an element takes it: the bytes the skin stores, and a raster picture decoded.
    // A raster picture may come without bytes (from the clipboard, say).
    struct Picture
    {
        QByteArray bytes;
        QImage image;
    };
    enum class Refusal {
        TooLarge,     // beyond a picture's bytes or pixels (MaxSkinPictureBytes, MaxSkinPicturePixels)
        BeyondBudget, // the document's pictures would hold more than MaxSkinDocumentPixels
        NotSvg,       // data taken for an SVG document that is none
        NotPicture,   // data taken for a raster picture that no reader decodes
    };
    // Calls visit with the data of every picture an element of the document's tree holds: the
    // bytes' data, or the pixels' of a picture without bytes.
    using DocumentWalk = std::function<void(const std::function<void(const void *data)> &visit)>;

    SkinPictureStore();
    SkinPictureStore(const SkinPictureStore &) = delete;
    SkinPictureStore &operator=(const SkinPictureStore &) = delete;
    ~SkinPictureStore();

    void setDocumentWalk(DocumentWalk walk) { m_documentWalk = std::move(walk); }
    // Forgets every picture: the document is read anew.
    void clear();
    // The pictures of the store of a copy of the document, for that copy (perhaps in another
    // thread): what was drawn comes along, nothing parsed does.
    void adoptPicturesOf(const SkinPictureStore &other);

    // The raster picture the reference names; empty as readSkinPicture() leaves it, or refused.
    Picture raster(ZipReader *archive, const QString &reference);
    // The SVG document the reference names, weighed by the raster pictures inside it; empty as
    // readSkinPicture() leaves it, when those pictures hold more than MaxSkinPicturePixels, or
    // refused.
    QByteArray svg(ZipReader *archive, const QString &reference);
    // A picture brought in from outside the document (a file, a drop, the clipboard, a drawing):
    // the store's copy, to be given to the elements that show it, or nothing when refused. A
    // raster picture without its decoded image is decoded here.
    std::optional<Picture> admitRaster(const Picture &picture);
    std::optional<QByteArray> admitSvg(const QByteArray &svg);
    // A Lottie animation an element names (as raster() names a picture), read as readSkinPicture()
    // reads it, without the fonts it would load from elsewhere. Within a reading each reference
    // is read once and each distinct animation filtered once, however many elements name it:
    // they share one copy.
    LottieWithoutFonts animation(ZipReader *archive, const QString &reference);
    // An animation handed in (a file, a drop, a component's): the same, within a reading.
    LottieWithoutFonts admitAnimation(const QByteArray &json);
    // Lets go of the pixels of raster pictures that nothing but the store shows any more (their
    // elements taken out of the document, kept by the undo history with their bytes alone): they
    // are decoded again when such an element comes back through admitRaster().
    void releaseUnshown();
    // Why pictures were left out since the last call, one reason a picture.
    QList<Refusal> takeRefusals() { return std::exchange(m_refusals, {}); }
    // What a refusal says to the user.
    static QString refusalText(Refusal refusal);

    // The SVG document drawn as renderSvgToImage() draws it. A document the store does not hold
    // is drawn as it is, every time.
    QImage renderedSvg(const QByteArray &svg, QSize size, int maxSide = SvgRenderMaxSide);
    // The view box of the SVG document, from the same parse.
    QRect svgViewBox(const QByteArray &svg);
    // Draws the SVG document stretched over the painter's rectangle, from the same parse.
    void drawSvg(const QByteArray &svg, QPainter &painter, const QRectF &target);
    // Paints the SVG document over target as renderedSvg() would draw it at that many pixels,
    // from a drawing of the whole document at the next of a few sizes (steps of √2) at least as
    // large, scaled: however many sizes its elements have, a document is drawn a few times, and
    // then again only when it changes.
    void paintSvg(const QByteArray &svg, QPainter &painter, const QRectF &target, QSize pixels, int maxSide);
    // How many drawings of SVG documents the store has made.
    quint64 drawingsMade() const { return m_drawingsMade; }
    // The pixels of the raster pictures the store holds decoded.
    qint64 decodedPixels() const;

    // Marks the reading of one or more elements (a document, a paste, a component): the
    // pictures read count against the budget together, before their elements are placed.
    class Reading
    {
    public:
        explicit Reading(SkinPictureStore &store);
        Reading(const Reading &) = delete;
        Reading &operator=(const Reading &) = delete;
        ~Reading();

    private:
        SkinPictureStore &m_store;
    };

private:
    enum class Kind { Raster, Svg };
    // What names a picture: its kind, whether an archive's entry, and the entry's name or the text.
    struct Reference
    {
        Kind kind;
        bool archived;
        QString name;
        friend bool operator==(const Reference &, const Reference &) = default;
        friend size_t qHash(const Reference &reference, size_t seed = 0)
        {
            return qHashMulti(seed, int(reference.kind), reference.archived, reference.name);
        }
    };
    struct Held
    {
        Kind kind;
        Picture picture;
        qint64 pixels = 0;
        // An SVG document the renderer may take as written, without a cleaned copy.
        bool drawableAsWritten = false;
    };
    // The parse of an SVG document while kept, and what the document's drawings need of it.
    struct Drawing
    {
        std::shared_ptr<QSvgRenderer> parsed;
        quint64 lastParseUse = 0;
        QSize documentSize;
        QRect viewBox;
        // Bytes of the document drawn from the parse so far: beyond MaxDrawnBytes, drawings are
        // scaled from the largest one made for them, by the longest side allowed.
        qint64 drawnBytes = 0;
        QHash<int, QImage> largest;
    };
    struct RenderingKey
    {
        int number;
        QSize size;
        int maxSide;
        friend bool operator==(const RenderingKey &, const RenderingKey &) = default;
        friend size_t qHash(const RenderingKey &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.number, key.size.width(), key.size.height(), key.maxSide);
        }
    };
    struct Rendering
    {
        QImage image;
        quint64 lastUse = 0;
    };

    Picture take(Kind kind, ZipReader *archive, const QString &name);
    // The held picture, decoded again when its pixels were let go.
    Picture shown(int number);
    // The number of a held picture of that kind and bytes; -1 when there is none.
    int heldWithBytes(Kind kind, const QByteArray &bytes) const;
    int hold(const Held &held);
    // Whether a new picture of that many pixels fits the budget, or (pixels < 0) the held one
    // of that number may be shown by one more element.
    bool fits(qint64 pixels);
    bool fitsAgain(int number);
    bool fitsTheDocument(int number, qint64 pixels);
    // The held pictures the document holds, and those this reading took.
    QSet<int> documentNumbers();
    void noteTaken(int number);
    // Gives up the pictures nothing but the store holds any more.
    void forgetUnused();

    QImage draw(int number, QSize size, int maxSide);
    QSvgRenderer &parsed(int number);
    void trimRenderings();

    QHash<int, Held> m_held;
    QHash<Reference, int> m_references;
    // References left out for good, and within a reading those beyond the budget.
    QHash<Reference, Refusal> m_refused;
    QMultiHash<size_t, int> m_contents;
    // Where the bytes and pixels of each held picture lie.
    QHash<const void *, int> m_byData;
    int m_nextNumber = 0;
    // The pixels of every held picture: at least what the document holds.
    qint64 m_pixels = 0;
    qsizetype m_heldAfterForgetting = 0;
    DocumentWalk m_documentWalk;
    int m_readings = 0;
    bool m_readingWalked = false;
    QSet<int> m_readingNumbers;
    qint64 m_readingPixels = 0;
    QList<Refusal> m_refusals;
    // What a reading read of animations, by whether from an archive and the reference; gone
    // with the reading.
    std::unique_ptr<LottieReads> m_readingAnimations;
    QHash<std::pair<bool, QString>, LottieWithoutFonts> m_readAnimations;

    QHash<int, Drawing> m_drawings;
    qint64 m_parsedBytes = 0;
    QHash<RenderingKey, Rendering> m_renderings;
    qint64 m_renderedPixels = 0;
    quint64 m_uses = 0;
    quint64 m_drawingsMade = 0;
};

#include "base/wzjobbudget.h"
#include "image/formats/wzpicturebuffer.h"
#include "image/formats/wzstrangerpictures.h"

#include <QCoreApplication>
#include <QRect>
#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <memory>

namespace {

QString gifText(const char *text)
{
    return QCoreApplication::translate("WzGifReader", text);
}

constexpr int MaxCodeBits = 12;
constexpr int MaxCodes = 1 << MaxCodeBits;
// Qt's handler shows a pixel outside a colour table as this (transparent white, as the colour of a
// transparent index keeps its own red, green and blue).
constexpr QRgb Transparent = 0x00ffffff;

// Reads the file's bytes in order; every read past the end says so.
class GifBytes
{
public:
    explicit GifBytes(QByteArrayView bytes)
        : m_bytes(bytes)
    {
    }
    bool has(qsizetype count) const { return count <= m_bytes.size() - m_at; }
    uchar byte() { return has(1) ? uchar(m_bytes.at(m_at++)) : 0; }
    int word()
    {
        const int low = byte();
        return low | byte() << 8;
    }
    QByteArrayView take(qsizetype count)
    {
        const qsizetype taken = std::min(count, m_bytes.size() - m_at);
        const QByteArrayView part = m_bytes.sliced(m_at, taken);
        m_at += taken;
        return part;
    }
    void skipSubBlocks()
    {
        while (has(1)) {
            const int size = byte();
            if (size == 0)
                return;
            take(size);
        }
    }

private:
    QByteArrayView m_bytes;
    qsizetype m_at = 0;
};

struct ColourTable
{
    std::array<QRgb, 256> colours{};
    int count = 0;
};

ColourTable readColourTable(GifBytes &bytes, int flags)
{
    ColourTable table;
    if (!(flags & 0x80))
        return table;
    table.count = 2 << (flags & 7);
    for (int i = 0; i < table.count; ++i) {
        const int red = bytes.byte();
        const int green = bytes.byte();
        table.colours[i] = qRgb(red, green, bytes.byte());
    }
    return table;
}

// Where the pixels of a frame go, in the order its codes give them: row after row, or in the four
// passes of an interlaced frame.
class FrameRows
{
public:
    FrameRows(int height, bool interlaced)
        : m_height(height)
        , m_interlaced(interlaced)
    {
    }
    int row() const { return m_row; }
    bool done() const { return m_pass >= (m_interlaced ? 4 : 1); }
    void next()
    {
        static constexpr int Starts[] = {0, 4, 2, 1};
        static constexpr int Steps[] = {8, 8, 4, 2};
        m_row += m_interlaced ? Steps[m_pass] : 1;
        while (!done() && m_row >= m_height) {
            ++m_pass;
            m_row = done() ? m_height : Starts[m_pass];
        }
    }

private:
    int m_height;
    bool m_interlaced;
    int m_row = 0;
    int m_pass = 0;
};

// The frame's pixels from their codes, each code's string of colour indexes written as it is
// decoded; looks at the budget once a block of codes.
class LzwFrame
{
public:
    LzwFrame(WzPictureBuffer &screen, QRect frame, const ColourTable &table, int transparent, bool interlaced)
        : m_screen(screen)
        , m_frame(frame)
        , m_table(table)
        , m_transparent(transparent)
        , m_rows(frame.height(), interlaced)
    {
    }

    bool start(int minimumCodeBits)
    {
        if (minimumCodeBits < 1 || minimumCodeBits > 11)
            return false;
        m_clear = 1 << minimumCodeBits;
        m_minimumBits = minimumCodeBits + 1;
        reset();
        return true;
    }

    // Decodes a block's codes; false once the frame is complete or its codes end.
    bool decode(QByteArrayView block)
    {
        for (const char c : block) {
            m_accumulator |= quint32(uchar(c)) << m_bitsHeld;
            m_bitsHeld += 8;
            while (m_bitsHeld >= m_codeBits) {
                const int code = int(m_accumulator & ((1u << m_codeBits) - 1));
                m_accumulator >>= m_codeBits;
                m_bitsHeld -= m_codeBits;
                if (!take(code))
                    return false;
            }
        }
        return true;
    }

    bool complete() const { return m_rows.done(); }

    // The colour of an index as shown: outside the table transparent, the transparent index
    // without its opacity.
    QRgb colour(uchar index) const
    {
        const QRgb shown = index < m_table.count ? m_table.colours[index] : Transparent;
        return index == m_transparent ? shown & Transparent : shown;
    }

private:
    void reset()
    {
        m_codeBits = m_minimumBits;
        m_next = m_clear + 2;
        m_previous = -1;
    }

    bool take(int code)
    {
        if (code == m_clear) {
            reset();
            return true;
        }
        if (code == m_clear + 1 || m_rows.done())
            return false;
        if (m_previous < 0) {
            if (code >= m_clear)
                return false;
            m_first = code;
            m_previous = code;
            put(uchar(code));
            return !m_rows.done();
        }
        int string = code;
        int length = 0;
        if (code >= m_next) {
            if (code > m_next)
                return false;
            // The code being defined: the previous string and its own first index.
            m_stack[length++] = uchar(m_first);
            string = m_previous;
        }
        while (string >= m_clear) {
            m_stack[length++] = m_suffix[string];
            string = m_prefix[string];
        }
        m_first = string;
        m_stack[length++] = uchar(string);
        if (m_next < MaxCodes) {
            m_prefix[m_next] = quint16(m_previous);
            m_suffix[m_next] = uchar(m_first);
            ++m_next;
            if (m_next == 1 << m_codeBits && m_codeBits < MaxCodeBits)
                ++m_codeBits;
        }
        m_previous = code;
        while (length > 0 && !m_rows.done())
            put(m_stack[--length]);
        return !m_rows.done();
    }

    void put(uchar index)
    {
        const int y = m_frame.top() + m_rows.row();
        const int x = m_frame.left() + m_column;
        m_screen.row(y)[x] = colour(index);
        if (++m_column >= m_frame.width()) {
            m_column = 0;
            m_rows.next();
        }
    }

    WzPictureBuffer &m_screen;
    QRect m_frame;
    const ColourTable &m_table;
    int m_transparent;
    FrameRows m_rows;
    int m_column = 0;
    int m_clear = 0;
    int m_minimumBits = 0;
    int m_codeBits = 0;
    int m_next = 0;
    int m_previous = -1;
    int m_first = 0;
    quint32 m_accumulator = 0;
    int m_bitsHeld = 0;
    std::array<quint16, MaxCodes> m_prefix{};
    std::array<uchar, MaxCodes> m_suffix{};
    std::array<uchar, MaxCodes + 1> m_stack{};
};

} // namespace

QImage readGifPicture(QByteArrayView gif, WzJobBudget &budget, QString *error)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = budget.reason().isEmpty() ? why : budget.reason();
        return QImage();
    };
    if (!gif.startsWith("GIF87a") && !gif.startsWith("GIF89a"))
        return fail(gifText("it is no GIF picture"));
    GifBytes bytes(gif);
    bytes.take(6);
    int screenWidth = bytes.word();
    int screenHeight = bytes.word();
    const int screenFlags = bytes.byte();
    const int backgroundIndex = bytes.byte();
    bytes.take(1);
    const ColourTable global = readColourTable(bytes, screenFlags);
    int transparent = -1;
    while (bytes.has(1)) {
        const int introducer = bytes.byte();
        if (introducer == 0x21) {
            const int label = bytes.byte();
            if (label == 0xf9 && bytes.has(6)) {
                const QByteArrayView control = bytes.take(6);
                transparent = (control.at(1) & 1) ? uchar(control.at(4)) : -1;
                if (uchar(control.at(5)) != 0)
                    bytes.skipSubBlocks();
            } else {
                bytes.skipSubBlocks();
            }
            continue;
        }
        if (introducer != 0x2c || !bytes.has(9))
            break;
        const int left = bytes.word();
        const int top = bytes.word();
        const int width = bytes.word();
        const int height = bytes.word();
        const int flags = bytes.byte();
        if (width <= 0 || height <= 0)
            return fail(gifText("it holds a frame of no pixels"));
        if (screenWidth <= 0 || screenHeight <= 0) {
            screenWidth = width;
            screenHeight = height;
        }
        // As the handler places it: within the screen.
        const QRect frame = QRect(left, top, width, height).intersected(QRect(0, 0, screenWidth, screenHeight));
        if (frame.size() != QSize(width, height))
            return fail(gifText("it holds a frame beyond its screen"));
        const ColourTable local = readColourTable(bytes, flags);
        WzPictureBuffer screen(budget, screenWidth, screenHeight,
                               transparent >= 0 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        const ColourTable &table = local.count ? local : global;
        const auto decoder = std::make_unique<LzwFrame>(screen, frame, table, transparent, (flags & 0x40) != 0);
        if (screen.image().isNull() || !budget.take(qint64(sizeof(LzwFrame))))
            return fail(gifText("it needs more memory than there is"));
        const auto giveBack = qScopeGuard([&] { budget.give(qint64(sizeof(LzwFrame))); });
        // What the frame does not cover shows the background colour, as the handler fills it.
        if (frame.size() != screen.image().size()) {
            const QRgb background = decoder->colour(uchar(backgroundIndex));
            for (int y = 0; y < screenHeight; ++y)
                std::fill_n(screen.row(y), screenWidth, background);
        }
        if (!decoder->start(bytes.byte()))
            return fail(gifText("it claims codes of a size that is not read"));
        // Block after block, as long as the codes and the budget last; what is not decoded of a
        // damaged frame stays as the handler leaves it.
        while (bytes.has(1)) {
            if (budget.isSpent())
                return fail(QString());
            const int size = bytes.byte();
            if (size == 0 || !decoder->decode(bytes.take(size)))
                break;
        }
        return screen.image();
    }
    return fail(gifText("it holds no frame"));
}

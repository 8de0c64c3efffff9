#include "image/formats/wzpngtexts.h"

#include "base/wzjobbudget.h"

#include <algorithm>
#include <climits>

#include <zlib.h>

namespace {

constexpr QByteArrayView XmpKeyword("XML:com.adobe.xmp");
// Inflated output grows by this much at a time, each step counted before it is taken.
constexpr qsizetype InflateStep = 64 << 10;

voidpf budgetAllocate(voidpf opaque, uInt items, uInt size)
{
    std::size_t bytes = 0;
    if (__builtin_mul_overflow(std::size_t(items), std::size_t(size), &bytes))
        return Z_NULL;
    return static_cast<WzJobBudget *>(opaque)->allocate(bytes);
}

void budgetRelease(voidpf, voidpf data)
{
    WzJobBudget::release(data);
}

// The part of data up to the first zero byte, and what follows that byte; none without one.
std::optional<std::pair<QByteArrayView, QByteArrayView>> splitAtZero(QByteArrayView data)
{
    const qsizetype zero = data.indexOf('\0');
    if (zero < 0)
        return std::nullopt;
    return std::pair{data.first(zero), data.sliced(zero + 1)};
}

// A text chunk taken apart: its keyword, whether its text is compressed, and the text as it stands.
struct TextChunk
{
    QByteArrayView keyword;
    bool compressed = false;
    bool utf8 = false;
    QByteArrayView text;
};

std::optional<TextChunk> textChunk(QByteArrayView type, QByteArrayView data)
{
    const auto split = splitAtZero(data);
    if (!split || split->first.isEmpty())
        return std::nullopt;
    TextChunk chunk;
    chunk.keyword = split->first;
    QByteArrayView rest = split->second;
    if (type == "tEXt") {
        chunk.text = rest;
        return chunk;
    }
    if (type == "zTXt") {
        // The compression method, deflate (0) alone.
        if (rest.isEmpty() || rest.at(0) != 0)
            return std::nullopt;
        chunk.compressed = true;
        chunk.text = rest.sliced(1);
        return chunk;
    }
    if (type != "iTXt" || rest.size() < 2 || (rest.at(0) != 0 && rest.at(0) != 1) || rest.at(1) != 0)
        return std::nullopt;
    chunk.compressed = rest.at(0) == 1;
    chunk.utf8 = true;
    // The language and the translated keyword, passed over.
    const auto language = splitAtZero(rest.sliced(2));
    const auto translated = language ? splitAtZero(language->second) : std::nullopt;
    if (!translated)
        return std::nullopt;
    chunk.text = translated->second;
    return chunk;
}

// The bytes of a chunk's text, up to maxBytes.
std::optional<QByteArray> textBytes(const TextChunk &chunk, qsizetype maxBytes, WzJobBudget &budget)
{
    if (chunk.compressed)
        return inflateWithin(chunk.text, maxBytes, budget);
    return chunk.text.first(std::min(chunk.text.size(), maxBytes)).toByteArray();
}

} // namespace

std::optional<QByteArray> inflateWithin(QByteArrayView compressed, qsizetype maxBytes, WzJobBudget &budget)
{
    z_stream stream{};
    stream.zalloc = budgetAllocate;
    stream.zfree = budgetRelease;
    stream.opaque = &budget;
    if (inflateInit(&stream) != Z_OK)
        return std::nullopt;
    // The output is counted as it grows, and given back once it is the caller's.
    struct Ending
    {
        z_stream &stream;
        WzJobBudget &budget;
        qint64 counted = 0;
        ~Ending()
        {
            inflateEnd(&stream);
            budget.give(counted);
        }
    } ending{stream, budget};
    QByteArrayView input = compressed;
    QByteArray out;
    while (out.size() < maxBytes) {
        if (budget.isSpent())
            return std::nullopt;
        const qsizetype grow = std::min(InflateStep, maxBytes - out.size());
        if (!budget.take(grow))
            return std::nullopt;
        ending.counted += grow;
        const qsizetype at = out.size();
        out.resize(at + grow);
        const uInt given = uInt(std::min<qsizetype>(input.size(), UINT_MAX));
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.data()));
        stream.avail_in = given;
        stream.next_out = reinterpret_cast<Bytef *>(out.data() + at);
        stream.avail_out = uInt(grow);
        const int result = inflate(&stream, Z_NO_FLUSH);
        input = input.sliced(given - stream.avail_in);
        out.resize(at + grow - qsizetype(stream.avail_out));
        if (result == Z_STREAM_END)
            break;
        // A stream cut short, or damaged.
        if (result != Z_OK)
            return std::nullopt;
    }
    return out;
}

WzPngTexts::WzPngTexts(qsizetype maxTextBytes, qsizetype maxPacketBytes)
    : m_maxTextBytes(maxTextBytes)
    , m_maxPacketBytes(maxPacketBytes)
{
}

const char *WzPngTexts::keyword(Field field)
{
    static const char *const keywords[FieldCount] = {"Title",     "Description",   "Author",
                                                     "Copyright", "Creation Time", "Source"};
    return keywords[field];
}

bool WzPngTexts::take(QByteArrayView type, QByteArrayView data, WzJobBudget &budget)
{
    if (type != "tEXt" && type != "zTXt" && type != "iTXt")
        return false;
    const std::optional<TextChunk> chunk = textChunk(type, data);
    if (!chunk)
        return true;
    // The packet of a photograph is one; a second is passed over, as are texts of a keyword
    // already taken.
    if (chunk->keyword == XmpKeyword) {
        if (!m_packet)
            m_packet = textBytes(*chunk, m_maxPacketBytes + 1, budget);
        return true;
    }
    for (int field = 0; field < FieldCount; ++field) {
        if (chunk->keyword != QByteArrayView(keyword(Field(field))) || m_texts[field])
            continue;
        const std::optional<QByteArray> bytes = textBytes(*chunk, m_maxTextBytes, budget);
        if (bytes) {
            QString text = chunk->utf8 ? QString::fromUtf8(*bytes) : QString::fromLatin1(*bytes);
            m_texts[field] = text.remove(QChar(0));
        }
        break;
    }
    return true;
}

// libFuzzer target: the text chunks of a PNG file as the PNG reader hands them over, the first
// bytes choosing the chunk's type and the rest its data. Whatever a chunk holds, a text kept is no
// longer than its cap, a packet no more than one byte beyond its own, and the memory taken from
// the budget is all given back.

#include "base/wzjobbudget.h"
#include "image/formats/wzpngtexts.h"

#include "fuzzcheck.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const char *const types[] = {"tEXt", "zTXt", "iTXt", "IDAT"};
    const QByteArrayView type(types[data[0] % 4], 4);
    const QByteArrayView chunk(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    constexpr qsizetype maxText = 64;
    constexpr qsizetype maxPacket = 256;
    WzJobBudget budget({.maxBytes = 1 << 20});
    WzPngTexts texts(maxText, maxPacket);
    // Twice: a keyword taken once is passed over the second time.
    for (int round = 0; round < 2; ++round)
        check(texts.take(type, chunk, budget) == (type != "IDAT"));
    for (int field = 0; field < WzPngTexts::FieldCount; ++field) {
        if (const std::optional<QString> text = texts.text(WzPngTexts::Field(field)))
            check(text->toUtf8().size() <= 3 * maxText);
    }
    if (const std::optional<QByteArray> packet = texts.xmpPacket())
        check(packet->size() <= maxPacket + 1);
    check(budget.held() == 0);
    return 0;
}

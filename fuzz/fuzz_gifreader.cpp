// libFuzzer target: our reader of a GIF file's first frame within a job's budget. Whatever the bytes, the
// reader gives back all it took from the budget, never holds more than the budget's bound, and
// either gives a picture within the pixels the file's header may claim or says why not.

#include "base/wzjobbudget.h"
#include "image/formats/wzstrangerpictures.h"

#include "fuzzcheck.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    constexpr qint64 MaxBytes = qint64(64) << 20;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    WzJobBudget budget({MaxBytes, 10000});
    QString why;
    const QImage image = readGifPicture(bytes, budget, &why);
    check(image.isNull() != why.isEmpty());
    check(budget.held() == 0 && budget.peak() <= MaxBytes);
    check(image.isNull() || qint64(image.width()) * image.height() * 4 <= MaxBytes);
    return 0;
}

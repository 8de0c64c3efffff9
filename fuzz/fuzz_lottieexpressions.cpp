// libFuzzer target: takes arbitrary bytes as a Lottie animation and asks whether it holds an
// expression, as the skin editor does when an animation comes in. The scan streams over the
// bytes; wherever Qt's own JSON parser reads the document, the scan answers as a walk of that
// document's tree does: some text within the value of an "x" member.

#include "skin/elements/skinelementlottie.h"
#include "skin/media/lottiebounds.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "fuzzcheck.h"
#include <algorithm>

#include <cstdint>

namespace {

bool holdsText(const QJsonValue &value)
{
    if (value.isString())
        return !value.toString().isEmpty();
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        return std::any_of(array.begin(), array.end(), [](const QJsonValue &item) { return holdsText(item); });
    }
    const QJsonObject object = value.toObject();
    return std::any_of(object.begin(), object.end(), [](const QJsonValue &item) { return holdsText(item); });
}

bool holdsExpression(const QJsonValue &value)
{
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        return std::any_of(array.begin(), array.end(), [](const QJsonValue &item) { return holdsExpression(item); });
    }
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if ((it.key() == QLatin1String("x") && holdsText(it.value())) || holdsExpression(it.value()))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const bool scanned = lottieHasExpressions(bytes);
    check(scanned == lottieHasExpressions(WzDigestedBytes(bytes)));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error == QJsonParseError::NoError && bytes.size() <= MaxLottieBytes)
        check(scanned
              == holdsExpression(document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object())));
    return 0;
}

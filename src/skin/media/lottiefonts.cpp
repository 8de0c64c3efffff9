#include "skin/media/lottiefonts.h"

#include "base/wzboundedjson.h"
#include "skin/media/lottiebounds.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A font of the visitor's system: lottie-web only names its family on the text it draws.
bool isSystemFont(const QJsonObject &font)
{
    const QJsonValue origin = font.value(QLatin1String("origin"));
    const QJsonValue fontOrigin = font.value(QLatin1String("fOrigin"));
    return (origin.isUndefined() || (origin.isDouble() && origin.toInt(-1) == 0))
           && (fontOrigin.isUndefined() || fontOrigin.toString() == QLatin1String("n"))
           && font.value(QLatin1String("fPath")).toString().isEmpty();
}

} // namespace

QByteArray lottieWithoutOutsideFonts(const QByteArray &json, bool *removed)
{
    if (removed)
        *removed = false;
    // One beyond what an animation may hold is refused wherever it would be drawn or published.
    if (json.size() > MaxLottieBytes)
        return json;
    QJsonDocument document = parseBoundedJson(json, LottieJsonBounds);
    QJsonObject root = document.object();
    if (!root.contains(QLatin1String("fonts")))
        return json;
    QJsonObject fonts = root.value(QLatin1String("fonts")).toObject();
    const QJsonArray list = fonts.value(QLatin1String("list")).toArray();
    QJsonArray kept;
    for (const QJsonValue &font : list) {
        if (font.isObject() && isSystemFont(font.toObject()))
            kept.append(font);
    }
    if (removed)
        *removed = kept.size() != list.size();
    // Written anew even when every font stays: the page then reads the fonts this read, whatever
    // the text repeats or escapes.
    fonts.insert(QLatin1String("list"), kept);
    root.insert(QLatin1String("fonts"), fonts);
    document.setObject(root);
    return document.toJson(QJsonDocument::Compact);
}

const WzDigestedBytes &LottieReads::digested(const QByteArray &json)
{
    const auto known = m_digests.constFind(json.constData());
    if (known != m_digests.cend() && known->bytes().size() == json.size())
        return *known;
    // Kept with the bytes, so that their place names them as long as this lives.
    return *m_digests.insert(json.constData(), WzDigestedBytes(json));
}

LottieWithoutFonts LottieReads::withoutOutsideFonts(const QByteArray &json)
{
    if (json.isEmpty())
        return {};
    const WzDigestedBytes &given = digested(json);
    if (const auto known = m_withoutFonts.constFind(given.digest()); known != m_withoutFonts.cend())
        return *known;
    LottieWithoutFonts taken;
    const QByteArray kept = lottieWithoutOutsideFonts(given.bytes(), &taken.fontsRemoved);
    taken.animation = kept.isSharedWith(given.bytes()) ? given : digested(kept);
    m_withoutFonts.insert(given.digest(), taken);
    return taken;
}

QString LottieReads::beyondBounds(const QByteArray &json)
{
    const QByteArray &digest = digested(json).digest();
    if (const auto known = m_refusals.constFind(digest); known != m_refusals.cend())
        return *known;
    const QString refusal = lottieBeyondBounds(json);
    m_refusals.insert(digest, refusal);
    return refusal;
}

QString LottieReads::compactText(const QByteArray &json)
{
    const QByteArray &digest = digested(json).digest();
    if (const auto known = m_compactTexts.constFind(digest); known != m_compactTexts.cend())
        return *known;
    // An animation beyond the Lottie bounds is not parsed here, whoever hands it in.
    QString text;
    if (beyondBounds(json).isEmpty()) {
        const QJsonDocument data = parseBoundedJson(json, LottieJsonBounds);
        text = data.isObject() ? QString::fromUtf8(data.toJson(QJsonDocument::Compact)) : QString();
    }
    m_compactTexts.insert(digest, text);
    return text;
}

#include "skin/elements/skinelementlottie.h"

#include "config/hlxconfigskinelement.h"
#include "config/vocabulary/skinvocabulary.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

SkinElementLottie::SkinElementLottie(const SkinSPtr &skin)
    : SkinElementResizable(skin)
{
}

SkinElementLottie::SkinElementLottie(const SkinElementLottie &other)
    : SkinElementResizable(other)
    , lottieSourceFile(other.lottieSourceFile)
    , lottieHoverAction(other.lottieHoverAction)
    , lottieAutoPlay(other.lottieAutoPlay)
    , lottieLoop(other.lottieLoop)
    , lottieBackground(other.lottieBackground)
    , lottieBackwards(other.lottieBackwards)
    , lottieSpeed(other.lottieSpeed)
    , lottieScaling(other.lottieScaling)
    , lottieAlignment(other.lottieAlignment)
    , lottieData(other.lottieData)
    , outsideFontsRemoved(other.outsideFontsRemoved)
{
}

SkinElementLottie::~SkinElementLottie() = default;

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

// An "x" that holds text anywhere in it: the player would take any such value for the code of
// the expression. Bezier handles name their "x" too, with numbers only.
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

bool lottieHasExpressions(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    return holdsExpression(document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object()));
}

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
    QJsonDocument document = QJsonDocument::fromJson(json);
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

void SkinElementLottie::takeAnimation(const QByteArray &json)
{
    lottieData = lottieWithoutOutsideFonts(json, &outsideFontsRemoved);
}

bool SkinElementLottie::carriesExpressions() const
{
    if (!m_expressionsRead || !m_expressionsReadFrom.isSharedWith(lottieData)) {
        m_expressionsReadFrom = lottieData;
        m_carriesExpressions = lottieHasExpressions(lottieData);
        m_expressionsRead = true;
    }
    return m_carriesExpressions;
}

const WzDigestedBytes &SkinElementLottie::digestedAnimation() const
{
    if (!m_digestedAnimation.bytes().isSharedWith(lottieData))
        m_digestedAnimation = WzDigestedBytes(lottieData);
    return m_digestedAnimation;
}

void SkinElementLottie::readConfig(HlxConfigSkinElement *node, ZipArchive *archive)
{
    SkinElementResizable::readConfig(node, archive);
    takeAnimation(readSkinGraphic(node, archive, "lottiefile"));
    lottieSourceFile = node->lottieSourceFile();
    lottieHoverAction = skinLottieHoverActionKeys.id(node->stringValue("lottiehoveraction", QStringLiteral("none")));
    lottieAutoPlay = node->lottieAutoPlay();
    lottieLoop = node->lottieLoop();
    lottieBackground = node->lottieBackground();
    lottieBackwards = node->lottieBackwards();
    lottieSpeed = node->lottieSpeed();
    lottieScaling = skinScalingKeys.id(node->stringValue("lottiescaling", QStringLiteral("min")), 1);
    lottieAlignment = node->lottieAlignment();
}

void SkinElementLottie::writeConfig(HlxConfigSkinElement *node, ZipArchive *archive, int &counter)
{
    const bool own = counter >= 0;
    SkinElementResizable::writeConfig(node, archive, counter);
    if (own)
        writeSkinGraphic(node, archive, "lottiefile", jsId() + QStringLiteral(".json"), lottieData);
    node->setElementType(21);
    node->setLottieSourceFile(lottieSourceFile);
    node->setStringValue("lottiehoveraction", skinLottieHoverActionKeys.key(lottieHoverAction));
    node->setLottieAutoPlay(lottieAutoPlay);
    node->setLottieLoop(lottieLoop);
    node->setLottieBackground(lottieBackground);
    node->setLottieBackwards(lottieBackwards);
    node->setLottieSpeed(lottieSpeed);
    node->setStringValue("lottiescaling", skinScalingKeys.key(lottieScaling));
    node->setLottieAlignment(lottieAlignment);
}

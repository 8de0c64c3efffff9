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
    lottieData = readSkinGraphic(node, archive, "lottiefile");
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

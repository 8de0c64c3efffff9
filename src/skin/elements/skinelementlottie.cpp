#include "skin/elements/skinelementlottie.h"

#include "config/hlxconfigskinelement.h"
#include "config/vocabulary/skinvocabulary.h"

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

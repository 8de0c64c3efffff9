/*
 * Carries a timer's delay, trigger and repeat mode to and from the configuration node, with the
 * base class handling size and common settings first.
 */
#include "skin/elements/skinelementtimer.h"

#include "config/hlxconfigskinelement.h"
#include "config/vocabulary/skinvocabulary.h"

SkinElementTimer::SkinElementTimer(const SkinSPtr &skin)
    : SkinElementResizable(skin)
{
    // An inherited field, so it is set once the base constructor has run.
    permeable = true;
}

SkinElementTimer::~SkinElementTimer() = default;

void SkinElementTimer::readConfig(HlxConfigSkinElement *node, ZipReader *archive)
{
    SkinElementResizable::readConfig(node, archive);
    timeout = node->timeout();
    // A node without these entries reads as "loaded" and "oneshot", the same choices a new timer
    // starts with.
    timerType = skinTimerTypeKeys.id(node->stringValue("timertype", QStringLiteral("loaded")));
    timerRepeat = skinTimerRepeatKeys.id(node->stringValue("timerrepeat", QStringLiteral("oneshot")));
}

void SkinElementTimer::writeConfig(HlxConfigSkinElement *node, ZipWriter *archive, int &counter)
{
    SkinElementResizable::writeConfig(node, archive, counter);
    node->setElementType(11);
    node->setTimeout(timeout);
    node->setStringValue("timertype", skinTimerTypeKeys.key(timerType));
    node->setStringValue("timerrepeat", skinTimerRepeatKeys.key(timerRepeat));
}

#pragma once

#include "config/vocabulary/skinvocabularytable.h"

// The value type of a skin variable or custom property.
enum SkinVariableType : int {
    SkinVariableText = 0,
    SkinVariableNumber = 1,
    SkinVariableBoolean = 2,
    SkinVariableHotspot = 3,
};

// What a skin variable or custom property belongs to.
enum SkinVariablePropertyType : int {
    SkinVariablePropertyUserData = 0,
    SkinVariablePropertyHotspot = 1,
    SkinVariablePropertyAnimation = 2,
    SkinVariablePropertyNone = 3,
};

// Fills (or refills, after a change of language) every table below. Labels are
// translated with the translators installed at the moment of the call.
void fillSkinVocabulary();

// Actions
extern SkinMultiKeyTable skinActionTypeKeys;
extern SkinTextTable skinActionTypeLabels;
extern SkinKeyTable skinActionSourceKeys;
extern SkinTextTable skinActionSourceLabels;
extern SkinTextTable skinVariableOperationLabels;
extern SkinTextTable skinAnimationTimingLabels;
extern SkinKeyTable skinTimingFunctionKeys;
extern SkinTextTable skinTimingFunctionCssNames;
extern SkinTextTable skinTimingFunctionLabels;

// Modifiers
extern SkinKeyTable skinModifierTypeKeys;
extern SkinKeyTable skinModifierSourceKeys;

// Logic
extern SkinKeyTable skinLogicPropertyKeys;
extern SkinTextTable skinLogicPropertyLabels;
extern SkinKeyTable skinLogicTriggerKeys;
extern SkinTextTable skinLogicTriggerLabels;
extern SkinKeyTable skinLogicComparisonKeys;
extern SkinTextTable skinLogicComparisonLabels;
extern SkinTextTable skinLogicComparisonOperators;
extern SkinKeyTable skinLogicOperatorKeys;
extern SkinTextTable skinLogicOperatorLabels;
extern SkinTextTable skinPlayerEventNames;

// Variables
extern SkinKeyTable skinVariableTypeKeys;
extern SkinTextTable skinVariableTypeLabels;
extern SkinKeyTable skinVariablePropertyTypeKeys;

// Elements
extern SkinKeyTable skinElementTypeKeys;
extern SkinKeyTable skinUnitKeys;
extern SkinKeyTable skinScrollbarVisibilityKeys;
extern SkinKeyTable skinScalingKeys;
extern SkinKeyTable skinClonerDirectionKeys;
extern SkinKeyTable skinClonerSourceKeys;
extern SkinTextTable skinClonerSourceLabels;
extern SkinKeyTable skinTimerTypeKeys;
extern SkinKeyTable skinTimerRepeatKeys;
extern SkinKeyTable skinFontWeightKeys;
extern SkinKeyTable skinCursorKeys;
extern SkinTextTable skinCursorLabels;
extern SkinKeyTable skinVideoTypeKeys;
extern SkinTextTable skinVideoTypeLabels;
extern SkinKeyTable skinVideoHotspotTypeKeys;
extern SkinKeyTable skinLottieHoverActionKeys;
extern SkinTextTable skinLottieHoverActionLabels;

// Skin level
extern SkinKeyTable skinExternalFileTypeKeys;
extern SkinTextTable skinExternalFileTypeLabels;
extern SkinKeyTable skinColorCategoryKeys;

// Compare values of the os, browser and browsertheme conditions
extern SkinTextTable skinOperatingSystemLabels;
extern SkinTextTable skinBrowserLabels;
extern SkinTextTable skinBrowserThemeLabels;

// Keyboard, keyed by Qt key code
extern SkinKeyCodeTable skinBrowserKeyCodes;
extern SkinTextTable skinBrowserKeyNames;

// Editor texts
extern SkinTextTable skinElementWarningTexts;
extern SkinTextTable skinVariableWarningTexts;
extern SkinTextTable skinTagColorKeys;        // menu index -> tag colour key
extern SkinNamedTextTable skinTagColorValues; // tag colour key -> colour text
extern SkinNamedTextTable skinTagColorLabels; // tag colour key -> label

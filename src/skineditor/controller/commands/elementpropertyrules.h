#pragma once

#include "skin/skinelement.h"

#include <functional>

class SkinModel2;

// How an element property edit changes one target element: which value of the element
// that carries the edit is copied, and the rules some properties follow while copying.
struct ElementPropertyRule
{
    enum class Merge {
        Never,
        Always,
        // Only when both carriers hold the same video file or address.
        SameVideoSource,
    };

    Merge merge = Merge::Never;
    // Whether the element warnings are collected again after redo and undo: the value
    // names another element or a file.
    bool collectsWarnings = false;
    // Copies the value when target and carrier are both of the property's kind; other
    // targets stay as they are.
    std::function<void(SkinElement &target, const SkinElement &carrier, SkinModel2 &model)> apply;
};

// The rule of a property identifier; null for one that no element edit handles.
const ElementPropertyRule *elementPropertyRule(int property);

// Replaces every element ID oldId in the lists of the skin's exposed colours by newId.
void renameExposedColorElement(SkinModel2 &model, const QString &oldId, const QString &newId);

#pragma once

// A skin model with its controller, both shared as the colour collection and its dialog
// take them, and helpers to build colour fixtures.

#include "skin/elements/skinelementtext.h"
#include "skin/skinelementlogicblock.h"
#include "skineditor/colors/wzskineditorcolors.h"
#include "support/skineditortesting.h"

#include <QUndoStack>

struct ColorsFixture
{
    ColorsFixture() { silenceUndoLog(); }
    SkinModel2SPtr model = SkinModel2::create();
    QSharedPointer<WzSkinController> controller = QSharedPointer<WzSkinController>::create(model);
    QUndoStack &stack = *controller->undoStack();

    // A logic block of the element for the property, one expression per new value.
    static void addLogicBlock(const SkinElementSPtr &element, int property, const QStringList &values)
    {
        auto block = SkinElementLogicBlockSPtr::create(element, property);
        for (const QString &value : values) {
            auto expression = SkinElementLogicExpressionSPtr::create();
            expression->newValue = value;
            block->addExpression(expression);
        }
        element->logicBlocks.append(block);
    }
};

// "kind:#aarrggbb" per colour of the collection, in its order.
inline QStringList describeColors(const WzSkinColors &colors)
{
    QStringList described;
    for (const WzSkinColor *color : colors.colors())
        described << QStringLiteral("%1:%2").arg(color->kind).arg(skinColorKey(color->originalColor));
    return described;
}

// The first colour of the kind and original colour, or null.
inline WzSkinColor *findColor(const WzSkinColors &colors, int kind, const QColor &original)
{
    for (WzSkinColor *color : colors.colors()) {
        if (color->kind == kind && sameSkinColor(color->originalColor, original))
            return color;
    }
    return nullptr;
}

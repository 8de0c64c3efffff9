#pragma once

#include "skin/colors/wzskincolors.h"

class WzSkinController;

// The colours of a skin open in the editor: a rewrite becomes one undo step of the
// editor's controller.
class WzSkinEditorColors : public WzSkinColors
{
    Q_OBJECT

public:
    WzSkinEditorColors(const QSharedPointer<WzSkinController> &controller, const QSharedPointer<Skin> &skin);
    WzSkinEditorColors(const QSharedPointer<WzSkinController> &controller, const QSharedPointer<Skin> &skin,
                       const QList<SkinElementSPtr> &elements);
};

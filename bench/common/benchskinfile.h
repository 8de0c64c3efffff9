#pragma once

// The skins the skin benchmarks write: `count` elements of mixed kinds. One element in ten is a
// container, containers nest three levels deep, texts and rectangles in between, every other
// element has a click action naming another element, every fifth a logic block, and the skin
// one variable.

#include "benchskinlogic.h"
#include "skin/elements/skinelementcontainer.h"
#include "skin/elements/skinelementtext.h"
#include "skin/skin.h"
#include "skin/skinelementaction.h"
#include "skin/skinelementfactory.h"
#include "skin/skinvariable.h"

#include <QString>

#include <vector>

namespace BenchSkinFile {

inline constexpr int ContainerType = 9;
inline constexpr int RectangleType = 7;
inline constexpr int TextType = 8;
inline constexpr int ContainerEvery = 10;
inline constexpr int NestingLevels = 3;
inline constexpr int ClickSource = 3;
inline constexpr int ShowElementType = 16; // an action that names its target element
inline constexpr int CanvasWidth = 1280;
inline constexpr int CanvasHeight = 720;

inline SkinElementSPtr add(const SkinElementSPtr &parent, int typeId, const QString &id, int index)
{
    const SkinElementSPtr element = createSkinElement(typeId, parent->skin());
    element->setSharedThis(element);
    element->setId(id);
    element->setCanvasX(float((index * 37) % (CanvasWidth - 100)));
    element->setCanvasY(float((index * 53) % (CanvasHeight - 40)));
    parent->appendChild(element);
    return element;
}

// Writes a skin of `count` elements to the file.
inline void writeSkin(int count, const QString &path)
{
    const SkinSPtr skin = Skin::create();
    skin->setSize(CanvasWidth, CanvasHeight);
    auto *score = new SkinVariable;
    score->name = QStringLiteral("score");
    skin->variables.append(score);
    std::vector<SkinElementSPtr> containers; // the open container of each nesting level
    QString previousId;
    for (int i = 0; i < count; ++i) {
        if (i % ContainerEvery == 0) {
            // Containers nest: a new top-level one, then one inside it, then one inside that.
            const int level = (i / ContainerEvery) % NestingLevels;
            containers.resize(size_t(level));
            const SkinElementSPtr parent = containers.empty() ? skin->root() : containers.back();
            const SkinElementSPtr box = add(parent, ContainerType, QStringLiteral("Group %1").arg(i), i);
            auto *sized = static_cast<SkinElementContainer *>(box.data());
            sized->setWidth(300);
            sized->setHeight(200);
            containers.push_back(box);
            continue;
        }
        const SkinElementSPtr element =
            add(containers.back(), i % 3 ? RectangleType : TextType, QStringLiteral("Element %1").arg(i), i);
        if (auto *text = dynamic_cast<SkinElementText *>(element.data()))
            text->setText(QStringLiteral("Score $(*score)"));
        if (i % 2 && !previousId.isEmpty()) {
            auto action = SkinElementActionSPtr::create(element);
            action->source = ClickSource;
            action->type = ShowElementType;
            action->actionTarget = previousId;
            element->actions.append(action);
        }
        if (i % 5 == 1)
            addHoverAlphaLogic(element);
        previousId = element->id();
    }
    if (skin->save(path, false) != 0)
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace BenchSkinFile

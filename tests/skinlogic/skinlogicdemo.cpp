// Writes a small skin with logic blocks, hotspot templates and a cloner into the folder
// given as the first argument, for the browser test of the logic and class code.
#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementhotspot.h"
#include "skin/elements/skinelementrectangle.h"
#include "skin/elements/skinelementtimer.h"
#include "skin/skinelementlogicblock.h"
#include "skin/skinvariable.h"
#include "support/skindemo.h"

#include <QGuiApplication>

namespace {

// A block with one expression: the value while the condition holds.
SkinElementLogicBlockSPtr logic(const SkinElementSPtr &element, int property, const QString &value, int trigger,
                                const QString &compare, const QString &variable = QString())
{
    auto condition = SkinElementLogicConditionSPtr::create();
    condition->logicTrigger = trigger;
    condition->compareValue = compare;
    condition->variableName = variable;
    auto expression = SkinElementLogicExpressionSPtr::create();
    expression->newValue = value;
    expression->conditions << condition;
    auto block = SkinElementLogicBlockSPtr::create(element, property);
    block->expressions << expression;
    element->logicBlocks << block;
    return block;
}

constexpr int mouseOver = 3;
constexpr int active = 10;
constexpr int variable = 18;

} // namespace

int main(int argc, char **argv)
{
    return runSkinDemo(argc, argv, [](const SkinSPtr &skin, const QString &) {
        auto *level = new SkinVariable;
        level->name = QStringLiteral("level");
        level->type = 1; // integer
        skin->variables.append(level);

        // Fades while the mouse is on it, in 300 ms.
        auto box = add<SkinElementRectangle>(skin, QStringLiteral("box"), {20, 20, 100, 50});
        auto fade = logic(box, SkinLogicAlpha, QStringLiteral("0.3"), mouseOver, QStringLiteral("1"));
        fade->transitionEnabled = true;
        fade->transitionTime = 300;
        fade->transitionTimingFunction = 1; // linear

        // Moves to 200/100 while the variable is 1.
        auto mover = add<SkinElementRectangle>(skin, QStringLiteral("mover"), {10, 200, 40, 40});
        auto move =
            logic(mover, SkinLogicPosition, QStringLiteral("200/100"), variable, QStringLiteral("1"), level->name);
        move->transitionEnabled = true;
        move->transitionTime = 200;

        // Two hotspot templates whose copies follow the variable.
        auto a = add<SkinElementHotspot>(skin, QStringLiteral("a"), {0, 0, 0, 0});
        auto adot = add<SkinElementRectangle>(skin, QStringLiteral("adot"), {0, 0, 20, 20}, a);
        logic(adot, SkinLogicCssClasses, QStringLiteral("lit"), variable, QStringLiteral("1"), level->name);
        auto b = add<SkinElementHotspot>(skin, QStringLiteral("b"), {0, 0, 0, 0});
        auto bdot = add<SkinElementRectangle>(skin, QStringLiteral("bdot"), {0, 0, 20, 20}, b);
        logic(bdot, SkinLogicAlpha, QStringLiteral("0.2"), variable, QStringLiteral("1"), level->name);

        // A cloner of the nodes; each copy holds a timer that runs for a second from its
        // creation and shows that in its classes.
        auto cloner = add<SkinElementCloner>(skin, QStringLiteral("cl"), {300, 20, 60, 30});
        cloner->clonerSource = 0; // nodes
        cloner->clonerRepeat = 3;
        cloner->clonerScrollToView = false;
        auto tick = add<SkinElementTimer>(skin, QStringLiteral("tick"), {0, 0, 10, 10}, cloner);
        tick->timerType = 1;   // from its creation
        tick->timerRepeat = 0; // once
        tick->timeout = 1000;
        logic(tick, SkinLogicCssClasses, QStringLiteral("running"), active, QStringLiteral("true"));
    });
}

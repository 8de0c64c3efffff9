// Writes a small skin whose buttons act on other elements and on a skin variable into
// the folder given as the first argument, for the browser test of the action code.
#include "skin/elements/skinelementrectangle.h"
#include "skin/elements/skinelementtext.h"
#include "skin/skinelementaction.h"
#include "skin/skinvariable.h"
#include "support/skindemo.h"

#include <QGuiApplication>

namespace {

// An action of the element, raised by the source event.
SkinElementActionSPtr act(const SkinElementSPtr &element, int source, int type, const QString &target,
                          const QString &value, const QString &value2 = QString())
{
    auto action = SkinElementActionSPtr::create(element);
    action->source = source;
    action->type = type;
    action->actionTarget = target;
    action->actionValue = value;
    action->actionValue2 = value2;
    element->actions << action;
    return action;
}

} // namespace

int main(int argc, char **argv)
{
    return runSkinDemo(argc, argv, [](const SkinSPtr &skin, const QString &) {
        const int click = 3;
        const int over = 8;
        const int out = 9;
        const int variableChanged = 19;

        auto *count = new SkinVariable;
        count->name = QStringLiteral("count");
        count->type = SkinVariableNumber;
        count->initValue = QStringLiteral("1");
        skin->variables << count;

        auto target = add<SkinElementRectangle>(skin, QStringLiteral("target"), {0, 0, 40, 40});
        auto hider = add<SkinElementRectangle>(skin, QStringLiteral("hider"), {0, 100, 40, 40});
        act(hider, click, 34, QStringLiteral("target"), QStringLiteral(""));

        // Three elements of one id, faded together.
        for (int i = 0; i < 3; ++i)
            add<SkinElementRectangle>(skin, QStringLiteral("item"), {100 + 50 * i, 0, 40, 40});
        auto fader = add<SkinElementRectangle>(skin, QStringLiteral("fader"), {100, 100, 40, 40});
        act(fader, click, 32, QStringLiteral("%item"), QStringLiteral("0"))->actionTransitionTime = 100;

        // A list resized with a transition: each element's size is updated once its
        // transition has run.
        auto sizer = add<SkinElementRectangle>(skin, QStringLiteral("sizer"), {150, 100, 40, 40});
        act(sizer, click, 84, QStringLiteral("%item"), QStringLiteral("30/30"))->actionTransitionTime = 100;

        auto box = add<SkinElementRectangle>(skin, QStringLiteral("box"), {300, 0, 40, 40});
        auto mover = add<SkinElementRectangle>(skin, QStringLiteral("mover"), {200, 100, 40, 40});
        act(mover, click, 16, QStringLiteral("box"), QStringLiteral("50/60"));
        // Two margin actions of one name in one handler.
        act(mover, click, 94, QStringLiteral(""), QStringLiteral("top"), QStringLiteral("0px"));
        act(mover, click, 94, QStringLiteral(""), QStringLiteral("top"), QStringLiteral("0px"));

        auto setter = add<SkinElementRectangle>(skin, QStringLiteral("setter"), {300, 100, 40, 40});
        act(setter, click, 62, QStringLiteral("count"), QStringLiteral("1"), QStringLiteral("5")); // add 5
        auto label = add<SkinElementText>(skin, QStringLiteral("label"), {400, 100, 200, 40});
        label->setText(QStringLiteral("start"));
        act(label, variableChanged, 45, QStringLiteral("$self"), QStringLiteral("Count: $(*count)"))
            ->actionVariableName = QStringLiteral("count");

        auto hover = add<SkinElementRectangle>(skin, QStringLiteral("hover"), {0, 200, 40, 40});
        act(hover, over, 32, QStringLiteral("$self"), QStringLiteral("0.5"))->actionTransitionTime = 200;
        act(hover, out, 31, QStringLiteral("$self"), QStringLiteral("1"));
    });
}

// Writes a small skin with scroll areas, cloners, a timer and node markers into the
// folder given as the first argument, for the browser test of their writers.
#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementmarker.h"
#include "skin/elements/skinelementrectangle.h"
#include "skin/elements/skinelementscrollarea.h"
#include "skin/elements/skinelementtimer.h"
#include "skin/script/javascriptskin.h"
#include "skin/skin.h"
#include "support/skindemo.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <type_traits>

namespace {

QSharedPointer<SkinElementCloner> cloner(const SkinSPtr &skin, const QString &id, QRect cell, int direction, int unit,
                                         float repeat)
{
    auto c = add<SkinElementCloner>(skin, id, cell);
    c->clonerDirection = direction;
    c->clonerRepeatUnit = unit;
    c->clonerRepeat = repeat;
    c->clonerSource = 0; // nodes
    c->clonerScrollToView = false;
    return c;
}

} // namespace

int main(int argc, char **argv)
{
    return runSkinDemo(argc, argv, [](const SkinSPtr &skin, const QString &) {
        // A scroll area whose content is twice its size, with a button inside.
        auto area = add<SkinElementScrollarea>(skin, QStringLiteral("area"), {20, 20, 200, 150});
        area->setBorderWidth(0);
        area->backgroundColor = QColor(230, 230, 230);
        auto big = add<SkinElementRectangle>(skin, QStringLiteral("big"), {0, 0, 400, 300}, area);
        big->setBorderWidth(0);
        big->backgroundColor = QColor(200, 220, 255);
        // A marker inside the content: a click on its copy opens its node.
        auto inside = add<SkinElementMarker>(skin, QStringLiteral("mk"), {40, 30, 0, 0}, big);
        inside->setNodeId(QStringLiteral("{n3}"));
        inside->setNormalCloneId(QStringLiteral("mnormal"));

        // A scroll area whose content fits.
        auto fits = add<SkinElementScrollarea>(skin, QStringLiteral("fits"), {250, 20, 200, 150});
        fits->setBorderWidth(0);
        add<SkinElementRectangle>(skin, QStringLiteral("small"), {0, 0, 50, 50}, fits)->setBorderWidth(0);

        // Cloners of the nodes in every grid form; each cell is 100 x 50.
        cloner(skin, QStringLiteral("cv3"), {0, 200, 100, 50}, 1, 3, 3);   // vertical, 3 columns
        cloner(skin, QStringLiteral("ch2"), {0, 200, 100, 50}, 0, 2, 2);   // horizontal, 2 rows
        cloner(skin, QStringLiteral("cva"), {0, 200, 100, 50}, 1, 5, 3);   // vertical, unit auto
        cloner(skin, QStringLiteral("cpx"), {0, 200, 100, 50}, 1, 0, 250); // vertical, 250 pixels
        cloner(skin, QStringLiteral("crow"), {0, 200, 150, 50}, 2, 2, 1);  // single row of 800 / 150 cells
        cloner(skin, QStringLiteral("ccol"), {0, 0, 100, 100}, 3, 2, 1);   // single column of 600 / 100 cells

        // A timer that toggles every second, and one that runs once for half a second
        // from the moment the configuration has loaded.
        auto toggle = add<SkinElementTimer>(skin, QStringLiteral("tim"), {0, 0, 10, 10});
        toggle->timerType = 1;   // init
        toggle->timerRepeat = 1; // toggle
        toggle->timeout = 1000;
        auto once = add<SkinElementTimer>(skin, QStringLiteral("tload"), {0, 0, 10, 10});
        once->timeout = 500;

        // Markers of node n2, twice, and of the tag "outdoor", showing copies of two templates.
        auto normal = add<SkinElementRectangle>(skin, QStringLiteral("mnormal"), {0, 0, 21, 21});
        normal->setAnchor(4);
        normal->setBorderWidth(0);
        add<SkinElementRectangle>(skin, QStringLiteral("mactive"), {0, 0, 30, 30});
        for (const auto &[id, node] : {std::pair{"m1", "{n2}"}, std::pair{"m2", "{n2}"}, std::pair{"m3", "outdoor"}}) {
            auto marker = add<SkinElementMarker>(skin, QLatin1String(id), {500, 300, 0, 0});
            marker->setNodeId(QLatin1String(node));
            marker->setNormalCloneId(QStringLiteral("mnormal"));
            marker->setActiveCloneId(QStringLiteral("mactive"));
        }
    });
}

// Times the generation of skin.js for generated skins whose size grows tenfold: 500 and
// 5,000 elements in groups of ten (a container holding a text with placeholders, buttons
// and rectangles with click, mouse and variable actions, some bound to keys, some with
// logic blocks and modifiers). The time should grow in proportion to the element count.
// Each size is taken as the best of several runs: copying the skin, building the writers
// (collectTemplates) and generate; the copy alone is shown too.
#include "../common/benchskinlogic.h"
#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementtext.h"
#include "skin/script/javascriptskin.h"
#include "skin/skin.h"
#include "skin/skinelementaction.h"
#include "skin/skinelementfactory.h"
#include "skin/skinelementmodifier.h"
#include "skin/skinvariable.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>

namespace {

SkinElementSPtr add(const SkinElementSPtr &parent, int typeId, const QString &id)
{
    const SkinElementSPtr element = createSkinElement(typeId, parent->skin());
    element->setSharedThis(element);
    element->setId(id);
    parent->appendChild(element);
    return element;
}

void addAction(const SkinElementSPtr &element, int source, int type, const QString &value)
{
    auto action = SkinElementActionSPtr::create(element);
    action->source = source;
    action->type = type;
    action->actionValue = value;
    if (source == 19)
        action->actionVariableName = QStringLiteral("score");
    element->actions.append(action);
}

SkinSPtr makeSkin(int elements)
{
    fillSkinVocabulary();
    const SkinSPtr skin = Skin::create();
    auto *score = new SkinVariable;
    score->name = QStringLiteral("score");
    skin->variables.append(score);
    for (int group = 0; group * 10 < elements; ++group) {
        const SkinElementSPtr box = add(skin->root(), 9, QStringLiteral("Group %1").arg(group));
        auto *label = static_cast<SkinElementText *>(add(box, 8, QStringLiteral("Label %1").arg(group)).data());
        label->setText(QStringLiteral("Pan $(ap) of $(*score) in %1").arg(group));
        for (int i = 0; i < 8; ++i) {
            const SkinElementSPtr element = add(box, i % 2 ? 7 : 9, QStringLiteral("Item %1 %2").arg(group).arg(i));
            addAction(element, 3, 9, QString());
            addAction(element, 8 + i % 3, 14, QString());
            if (i == 0) {
                element->keyCode = 'A' + group % 26;
                element->keyText = QString(QChar('a' + group % 26));
                addAction(element, 19, 9, QString());
            }
            if (i == 1) {
                auto modifier = SkinElementModifierSPtr::create(element);
                modifier->type = 1;
                modifier->source = 1;
                element->modifiers.append(modifier);
            }
            if (i == 2)
                addHoverAlphaLogic(element);
        }
    }
    return skin;
}

double generateOnce(const SkinSPtr &skin, qsizetype *lineCount)
{
    QElapsedTimer timer;
    timer.start();
    JavaScriptSkin driver(skin, QStringLiteral("images"), false);
    driver.collectTemplates();
    const QStringList lines = driver.generate();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    *lineCount = lines.size();
    return ms;
}

// The part of a run that copies the skin through its file form.
double copyOnce(const SkinSPtr &skin)
{
    QElapsedTimer timer;
    timer.start();
    const SkinSPtr copy = Skin::create(skin->project());
    copy->copyFrom(*skin);
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    // Headless: images and fonts need a GUI application, not a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    double times[2] = {0, 0};
    const int sizes[2] = {500, 5000};
    for (int s = 0; s < 2; ++s) {
        const SkinSPtr skin = makeSkin(sizes[s]);
        double best = 1e30;
        double copy = 1e30;
        qsizetype lines = 0;
        for (int run = 0; run < (s == 0 ? 7 : 3); ++run) {
            best = std::min(best, generateOnce(skin, &lines));
            copy = std::min(copy, copyOnce(skin));
        }
        times[s] = best;
        std::printf("%5d elements: %9.1f ms (copying the skin %.1f ms), %lld lines of skin.js\n", sizes[s], best, copy,
                    static_cast<long long>(lines));
    }
    std::printf("ratio 5000/500: %.2f (10 is linear)\n", times[1] / times[0]);
    return 0;
}

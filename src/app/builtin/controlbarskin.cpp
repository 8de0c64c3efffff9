// Writes the built-in skin "rotavista_controlbar.wzsk" into the file named on the command line:
// a control bar at the bottom of the player with buttons that turn the object left and right,
// zoom in and out, start and stop the automatic rotation and switch to full screen.
// The build runs it; the application installs the file with its other built-in skins.
#include "controlbar.h"

#include "config/vocabulary/skinvocabulary.h"
#include "skin/skin.h"

#include <QGuiApplication>
#include <QString>

#include <cstdio>

namespace {

constexpr int BottomCentre = 7;
constexpr int BarDistanceFromEdge = 12;

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <skin file>\n", argv[0]);
        return 2;
    }
    fillSkinVocabulary();

    const SkinSPtr skin = Skin::create();
    skin->skinNotes = QStringLiteral("Rotavista control bar: turn, zoom, automatic rotation and full screen.");
    BuiltInControls::addBar(skin, skin->root(), QStringLiteral("controlbar"), BuiltInControls::allButtons(),
                            BottomCentre, 0, BarDistanceFromEdge);

    const QString file = QString::fromLocal8Bit(argv[1]);
    if (skin->save(file, false) != 0) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}

// Writes the built-in skin "rotavista_controlbar.wzsk" into the file named on the command line:
// a control bar at the bottom of the player with buttons that turn the object left and right,
// zoom in and out, start and stop the automatic rotation and switch to full screen.
// The build runs it; the application installs the file with its other built-in skins.
#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementcontainer.h"
#include "skin/elements/skinelementrectangle.h"
#include "skin/elements/skinelementsvg.h"
#include "skin/skin.h"
#include "skin/skinelementaction.h"

#include <QGuiApplication>
#include <QString>

#include <cstdio>

namespace {

// Action types and sources the buttons use (the skin vocabulary's ids).
enum ActionType { PanLeft = 1, PanRight = 2, ZoomIn = 5, ZoomOut = 6, ToggleFullscreen = 13, ToggleAutorotate = 27 };
enum ActionSource { Click = 3, Pressed = 5, MouseDown = 6 };

constexpr int ButtonSize = 40;
constexpr int Gap = 6;

// A round button face: a dark disc with a white glyph drawn by the given path data.
QByteArray face(const QString &glyph, const QString &disc)
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"40\" viewBox=\"0 0 40 40\">"
                          "<circle cx=\"20\" cy=\"20\" r=\"19\" fill=\"%2\" stroke=\"#ffffff\" stroke-opacity=\"0.6\" stroke-width=\"1.5\"/>"
                          "<g fill=\"none\" stroke=\"#ffffff\" stroke-width=\"3\" stroke-linecap=\"round\" stroke-linejoin=\"round\">%1</g>"
                          "</svg>")
        .arg(glyph, disc)
        .toUtf8();
}

struct Button
{
    const char *id;
    const char *label;
    QString glyph;
    int actionType;
    int source;
};

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <skin file>\n", argv[0]);
        return 2;
    }
    fillSkinVocabulary();

    const QList<Button> buttons = {
        {"turn_left", "Turn left", QStringLiteral("<path d=\"M23 12 L15 20 L23 28\"/>"), PanLeft, Pressed},
        {"turn_right", "Turn right", QStringLiteral("<path d=\"M17 12 L25 20 L17 28\"/>"), PanRight, Pressed},
        {"zoom_in", "Zoom in", QStringLiteral("<path d=\"M12 20 H28 M20 12 V28\"/>"), ZoomIn, Pressed},
        {"zoom_out", "Zoom out", QStringLiteral("<path d=\"M12 20 H28\"/>"), ZoomOut, Pressed},
        {"autorotate", "Automatic rotation",
         QStringLiteral("<path d=\"M27.5 15 A9 9 0 1 0 29 21\"/><path d=\"M28 9 V15 H22\"/>"), ToggleAutorotate, Click},
        {"fullscreen", "Full screen",
         QStringLiteral("<path d=\"M11 16 V11 H16 M24 11 H29 V16 M29 24 V29 H24 M16 29 H11 V24\"/>"), ToggleFullscreen,
         Click},
    };

    const SkinSPtr skin = Skin::create();
    skin->skinNotes = QStringLiteral("Rotavista control bar: turn, zoom, automatic rotation and full screen.");

    const int barWidth = int(buttons.size()) * (ButtonSize + Gap) + Gap;
    const int barHeight = ButtonSize + 2 * Gap;
    auto bar = QSharedPointer<SkinElementContainer>::create(skin);
    bar->setSharedThis(bar);
    skin->root()->appendChild(bar);
    bar->setId(QStringLiteral("controlbar"));
    bar->setWidth(barWidth, true);
    bar->setHeight(barHeight, true);
    // Centred at the bottom, 12 pixels above the edge.
    bar->setAnchor(7);
    bar->setX(0);
    bar->setY(12);

    auto back = QSharedPointer<SkinElementRectangle>::create(skin);
    back->setSharedThis(back);
    bar->appendChild(back);
    back->setId(QStringLiteral("controlbar_background"));
    back->setWidth(barWidth, true);
    back->setHeight(barHeight, true);
    back->backgroundColor = QColor(0, 0, 0, 96);
    back->setBorderWidth(0);
    back->borderRadius = barHeight / 2;

    int x = Gap;
    for (const Button &b : buttons) {
        auto button = QSharedPointer<SkinElementSvg>::create(skin);
        button->setSharedThis(button);
        bar->appendChild(button);
        button->setId(QString::fromLatin1(b.id));
        button->setX(x);
        button->setY(Gap);
        button->setWidth(ButtonSize, true);
        button->setHeight(ButtonSize, true);
        button->normalData = face(b.glyph, QStringLiteral("#202020"));
        button->overData = face(b.glyph, QStringLiteral("#3d6fd6"));
        button->altText = QString::fromLatin1(b.label);
        button->ariaLabel = QString::fromLatin1(b.label);
        button->ariaRole = QStringLiteral("button");
        button->handCursor = true;
        button->cursor = 2;
        auto action = QSharedPointer<SkinElementAction>::create(button);
        action->type = b.actionType;
        action->source = b.source;
        button->actions.append(action);
        // The turn buttons step one column at once when pressed, so that a short click counts
        // too; held down, they glide on.
        if (b.actionType == PanLeft || b.actionType == PanRight) {
            auto step = QSharedPointer<SkinElementAction>::create(button);
            step->type = b.actionType;
            step->source = MouseDown;
            button->actions.append(step);
        }
        x += ButtonSize + Gap;
    }

    const QString file = QString::fromLocal8Bit(argv[1]);
    if (skin->save(file, false) != 0) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}

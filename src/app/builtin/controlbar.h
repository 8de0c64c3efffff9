#pragma once

#include "skin/skin.h"

#include <QByteArray>
#include <QList>
#include <QSharedPointer>
#include <QString>

class SkinElementContainer;
class SkinElementSvg;

// The round player buttons of the built-in control bar. The built-in skin and the built-in
// components draw them from the same faces, so both look alike.
namespace BuiltInControls {

// Action types and sources the buttons use (the skin vocabulary's ids).
enum ActionType { PanLeft = 1, PanRight = 2, ZoomIn = 5, ZoomOut = 6, ToggleFullscreen = 13, ToggleAutorotate = 27 };
enum ActionSource { Click = 3, Pressed = 5, MouseDown = 6 };

constexpr int ButtonSize = 40;
constexpr int Gap = 6;

struct Button
{
    QString id;
    QString label;
    QString glyph; // SVG drawing of the white glyph on the 40 x 40 face
    int actionType;
    int source;
};

// The face colours of a button: at rest and under the pointer.
QString normalDisc();
QString overDisc();

// A round button face: a dark disc with a white glyph.
QByteArray face(const QString &glyph, const QString &disc);

Button turnLeft();
Button turnRight();
Button zoomIn();
Button zoomOut();
Button autorotate();
Button fullscreen();
// Every button of the control bar, left to right.
QList<Button> allButtons();

// A button element at (x, y) of its parent, with its over face, its accessible name and its
// actions; the turn buttons also step once on a short press.
QSharedPointer<SkinElementSvg> addButton(const SkinSPtr &skin, const SkinElementSPtr &parent, const Button &button,
                                         int x, int y);

// A container holding a row of the buttons on a rounded dark background, anchored as given
// (the skin's anchor numbers) at (x, y).
QSharedPointer<SkinElementContainer> addBar(const SkinSPtr &skin, const SkinElementSPtr &parent, const QString &id,
                                            const QList<Button> &buttons, int anchor, int x, int y);

} // namespace BuiltInControls

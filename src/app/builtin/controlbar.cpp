/*
 * Builds the round player buttons and the bar that holds them as elements of a skin. The small
 * functions at the top describe a button as plain data: id, label, glyph, action and the event
 * that triggers it. One function turns such a description into an SVG element with its two faces
 * and its actions, and another lays a row of them out on a rounded background. The bar and its
 * background are sized from the number of buttons before the buttons are added.
 */
#include "controlbar.h"

#include "skin/elements/skinelementcontainer.h"
#include "skin/elements/skinelementrectangle.h"
#include "skin/elements/skinelementsvg.h"
#include "skin/skinelementaction.h"

namespace BuiltInControls {

namespace {

constexpr int HandCursor = 2;
// Black with an alpha of 96 out of 255, about 38 percent opaque, so the panorama shows through the
// bar.
const QColor BarBackground(0, 0, 0, 96);

} // namespace

QString normalDisc()
{
    return QStringLiteral("#202020");
}

QString overDisc()
{
    return QStringLiteral("#3d6fd6");
}

// Puts the glyph at %1 and the disc colour at %2; both are replaced in one pass, so text inside
// the glyph is never taken for a placeholder. The glyph inherits a white stroke and no fill from
// its group, so it should be made of lines. The disc reaches 19 + 0.75 = 19.75 units from the
// centre and stays within the 40-unit view box.
QByteArray face(const QString &glyph, const QString &disc)
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"40\" viewBox=\"0 0 40 40\">"
                          "<circle cx=\"20\" cy=\"20\" r=\"19\" fill=\"%2\" stroke=\"#ffffff\" stroke-opacity=\"0.6\" "
                          "stroke-width=\"1.5\"/>"
                          "<g fill=\"none\" stroke=\"#ffffff\" stroke-width=\"3\" stroke-linecap=\"round\" "
                          "stroke-linejoin=\"round\">%1</g>"
                          "</svg>")
        .arg(glyph, disc)
        .toUtf8();
}

// The chevron runs from (23,12) to its tip at (15,20) and back to (23,28); turning right mirrors
// it about x = 20. Turning and zooming are bound to Pressed.
Button turnLeft()
{
    return {QStringLiteral("turn_left"), QStringLiteral("Turn left"),
            QStringLiteral("<path d=\"M23 12 L15 20 L23 28\"/>"), PanLeft, Pressed};
}

Button turnRight()
{
    return {QStringLiteral("turn_right"), QStringLiteral("Turn right"),
            QStringLiteral("<path d=\"M17 12 L25 20 L17 28\"/>"), PanRight, Pressed};
}

Button zoomIn()
{
    return {QStringLiteral("zoom_in"), QStringLiteral("Zoom in"), QStringLiteral("<path d=\"M12 20 H28 M20 12 V28\"/>"),
            ZoomIn, Pressed};
}

Button zoomOut()
{
    return {QStringLiteral("zoom_out"), QStringLiteral("Zoom out"), QStringLiteral("<path d=\"M12 20 H28\"/>"), ZoomOut,
            Pressed};
}

// The two toggles are bound to Click instead of Pressed, as is full screen below.
Button autorotate()
{
    return {QStringLiteral("autorotate"), QStringLiteral("Automatic rotation"),
            QStringLiteral("<path d=\"M27.5 15 A9 9 0 1 0 29 21\"/><path d=\"M28 9 V15 H22\"/>"), ToggleAutorotate,
            Click};
}

Button fullscreen()
{
    return {QStringLiteral("fullscreen"), QStringLiteral("Full screen"),
            QStringLiteral("<path d=\"M11 16 V11 H16 M24 11 H29 V16 M29 24 V29 H24 M16 29 H11 V24\"/>"),
            ToggleFullscreen, Click};
}

// The order of this list is the order of the buttons on the bar, from left to right.
QList<Button> allButtons()
{
    return {turnLeft(), turnRight(), zoomIn(), zoomOut(), autorotate(), fullscreen()};
}

// The parent takes the button as its last child, and the position is relative to that parent. The
// caller gets the same element back and may adjust it further.
QSharedPointer<SkinElementSvg> addButton(const SkinSPtr &skin, const SkinElementSPtr &parent, const Button &b, int x,
                                         int y)
{
    auto button = QSharedPointer<SkinElementSvg>::create(skin);
    button->setSharedThis(button);
    parent->appendChild(button);
    button->setId(b.id);
    button->setX(x);
    button->setY(y);
    button->setWidth(ButtonSize, true);
    button->setHeight(ButtonSize, true);
    // Both faces share the glyph and differ only in the disc colour, so the symbol does not move
    // when the pointer enters.
    button->normalData = face(b.glyph, normalDisc());
    button->overData = face(b.glyph, overDisc());
    button->altText = b.label;
    button->ariaLabel = b.label;
    button->ariaRole = QStringLiteral("button");
    button->handCursor = true;
    button->cursor = HandCursor;
    auto action = QSharedPointer<SkinElementAction>::create(button);
    action->type = b.actionType;
    action->source = b.source;
    button->actions.append(action);
    // The turn buttons step one column at once when pressed, so that a short click counts
    // too; held down, they glide on.
    if (b.actionType == PanLeft || b.actionType == PanRight) {
        // A turn button therefore ends up with two actions of the same type, one for Pressed and
        // one for MouseDown; the other buttons have one.
        auto step = QSharedPointer<SkinElementAction>::create(button);
        step->type = b.actionType;
        step->source = MouseDown;
        button->actions.append(step);
    }
    return button;
}

QSharedPointer<SkinElementContainer> addBar(const SkinSPtr &skin, const SkinElementSPtr &parent, const QString &id,
                                            const QList<Button> &buttons, int anchor, int x, int y)
{
    // A gap stands before the first button, between neighbours and after the last: two buttons
    // take 2 * ButtonSize + 3 * Gap. An empty list leaves a bar one gap wide.
    const int barWidth = int(buttons.size()) * (ButtonSize + Gap) + Gap;
    const int barHeight = ButtonSize + 2 * Gap;
    auto bar = QSharedPointer<SkinElementContainer>::create(skin);
    bar->setSharedThis(bar);
    parent->appendChild(bar);
    bar->setId(id);
    bar->setWidth(barWidth, true);
    bar->setHeight(barHeight, true);
    bar->setAnchor(anchor);
    bar->setX(x);
    bar->setY(y);

    // The background is added before the buttons, because children are drawn in order and a later
    // one covers an earlier one.
    auto back = QSharedPointer<SkinElementRectangle>::create(skin);
    back->setSharedThis(back);
    bar->appendChild(back);
    back->setId(id + QStringLiteral("_background"));
    back->setWidth(barWidth, true);
    back->setHeight(barHeight, true);
    back->backgroundColor = BarBackground;
    back->setBorderWidth(0);
    // Half the height as corner radius turns the short ends into half circles.
    back->borderRadius = barHeight / 2;

    // Starts one gap in from the left edge. After the last button the value equals barWidth, so
    // this step and the width formula have to change together.
    int buttonX = Gap;
    for (const Button &b : buttons) {
        addButton(skin, bar, b, buttonX, Gap);
        buttonX += ButtonSize + Gap;
    }
    return bar;
}

} // namespace BuiltInControls

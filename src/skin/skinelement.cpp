/*
 * Keeps one node of the skin tree: its place, its links, its stored values and the searches that
 * start from it. The place is a distance from an anchor point, in pixels or percent of the parent;
 * canvas coordinates are worked out from it on demand by climbing the parents, and setting a
 * canvas coordinate runs the same formulas backwards. Parents hold their children through shared
 * pointers, and setParent keeps the list and the upward link in step. Much of the code needs a
 * skin and does nothing or returns an empty result without one, so the skin comes before geometry,
 * children or searches.
 */
#include "skin/skinelement.h"

#include "config/hlxconfigskinelement.h"
#include "config/hlxconfigskinelementaction.h"
#include "config/hlxconfigskinelementlogic.h"
#include "config/hlxconfigskinelementmodifier.h"
#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementhotspot.h"
#include "skin/elements/skinelementscrollarea.h"
#include "skin/media/skinpicturestore.h"
#include "skin/skin.h"
#include "skin/skinelementaction.h"
#include "skin/skinelementlogicblock.h"
#include "skin/skinelementmodifier.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace {

constexpr int TypeScrollarea = 10;
constexpr int TypeRectangle = 7;
constexpr int TypeText = 8;
constexpr int ActionToggleposition = 18;
constexpr int CursorDefault = 1;
constexpr int CursorPointer = 2;

// Action types of older skins that are modifiers now: type and source of the modifier.
struct LegacyModifier
{
    int type;
    int source;
};
// An action type minus 1000 is the index into the table below: 1003 becomes modifier type 3 with
// source 3. The order of the entries is therefore part of the file format; inserting or sorting
// entries would change the meaning of stored skins.
constexpr int FirstLegacyModifierAction = 1000;
constexpr LegacyModifier legacyModifiers[] = {
    {1, 1}, {1, 4}, {1, 6}, // rotate by pan, tilt, fov
    {3, 3}, {4, 3},         // scale x, y by cos pan
    {3, 5}, {4, 5},         // by cos tilt
    {3, 7}, {4, 7},         // by tan fov
    {5, 1}, {6, 1},         // move x, y by pan
    {5, 4}, {6, 4},         // by tilt
    {5, 6}, {6, 6},         // by fov
};

// Text that is not entirely a number, the empty text included, gives the fallback, so a missing
// factor can count as 1 and a missing offset as 0.
float textToFloat(const QString &text, float fallback)
{
    bool ok = false;
    const float value = text.toFloat(&ok);
    return ok ? value : fallback;
}

// The position along one axis for a given anchor part (0 near, 1 centre, 2 far).
double placeOnAxis(int part, double origin, double stored, double size, double nearBorder, double bothBorders)
{
    switch (part) {
    case 0:
        return origin + stored;
    case 1:
        // Only the near border is taken off, which centres the content and not the outer box:
        // origin 500, stored 0, size 100 and near border 2 give 448, so the content runs from 450
        // to 550.
        return origin + stored - size * 0.5 - nearBorder;
    default:
        // The stored distance counts inwards from the far edge: origin 1000, stored 10, size 100
        // and borders of 4 together give 886, and the outer box ends at 990.
        return origin - stored - size - bothBorders;
    }
}

// The inverse: the stored distance (in pixels) that puts the outer box at canvas.
double distanceOnAxis(int part, double origin, double canvas, double size, double nearBorder, double bothBorders)
{
    // Each case must stay the exact counterpart of the one in placeOnAxis, or an element would
    // drift whenever its position is read and set again. For the far side, 1000 - 886 - 100 - 4
    // leads back to 10.
    switch (part) {
    case 0:
        return canvas - origin;
    case 1:
        return (canvas - origin) + size * 0.5 + nearBorder;
    default:
        return origin - canvas - size - bothBorders;
    }
}

} // namespace

double skinPercentOf(double value, double whole)
{
    if (whole == 0)
        return 0;
    const double result = value / whole * 100;
    // A tiny whole can overflow the quotient, and a NaN operand carries through it; both read as
    // 0, so neither reaches a stored position.
    return std::isfinite(result) ? result : 0;
}

double skinRoundWhole(double value)
{
    // Halves go away from zero on both sides, 2.5 to 3 and -2.5 to -3, so mirrored positions round
    // to mirrored values.
    return value >= 0 ? std::trunc(value + 0.5) : std::trunc(value - 0.5);
}

double skinRoundHundredths(double value)
{
    // Same rule at two decimals: 0.125 becomes 0.13 and -0.125 becomes -0.13.
    return value > 0 ? std::trunc(value * 100 + 0.5) / 100 : std::trunc(value * 100 - 0.5) / 100;
}

SkinElement::SkinElement(const SkinSPtr &skin)
    : m_skin(skin)
{
}

// The memberwise copy takes over the lists of shared pointers as they are: the copy refers to the
// same children and actions as the original. subtreeCopyFor replaces them with copies of their
// own.
SkinElement::SkinElement(const SkinElement &other) = default;

SkinElement::~SkinElement()
{
    children.clear();
    actions.clear();
    logicBlocks.clear();
}

SkinElementSPtr SkinElement::clone() const
{
    return cloneOf(*this);
}

bool SkinElement::assignFrom(const SkinElement &other)
{
    // The dynamic types must be equal, a derived class is not enough; on a mismatch this element
    // stays untouched.
    if (typeid(*this) != typeid(other))
        return false;
    // These three links say where this object sits in its own tree. They are put back after
    // assignValues, so that taking over another element's values never moves this one into the
    // other's tree or skin.
    const QWeakPointer<SkinElement> handle = m_sharedThis;
    const QWeakPointer<SkinElement> parentLink = m_parent;
    const QWeakPointer<Skin> skinLink = m_skin;
    assignValues(other);
    m_sharedThis = handle;
    m_parent = parentLink;
    m_skin = skinLink;
    return true;
}

SkinElementSPtr SkinElement::subtreeCopyFor(const SkinSPtr &skin, const SkinElementSPtr &parent) const
{
    // Skin and parent are set before the descent because each child's copy gets this copy as its
    // parent. Only the upward link is made here: the caller has to put the returned copy into the
    // parent's list, as the loop below does for the children.
    const SkinElementSPtr copy = clone();
    copy->m_skin = skin;
    copy->m_parent = parent;
    // The list is emptied before it is filled, otherwise original children could remain in the
    // copy and be shared by two trees.
    copy->children.clear();
    for (const SkinElementSPtr &child : children)
        copy->children.append(child->subtreeCopyFor(skin, copy));
    copy->actions.clear();
    for (const SkinElementActionSPtr &action : actions)
        copy->actions.append(action->copyFor(copy));
    copy->modifiers.clear();
    for (const SkinElementModifierSPtr &modifier : modifiers)
        copy->modifiers.append(modifier->copyFor(copy));
    copy->logicBlocks.clear();
    for (const SkinElementLogicBlockSPtr &block : logicBlocks)
        copy->logicBlocks.append(block->copyFor(copy, nullptr));
    return copy;
}

// ---- Geometry ----

double SkinElement::parentWidth() const
{
    // Percentages refer to the parent's content width without its borders; an element at the top
    // refers to the skin's width instead.
    if (const SkinElementSPtr p = parent())
        return p->width();
    const SkinSPtr s = skin();
    return s ? s->width : 0;
}

double SkinElement::parentHeight() const
{
    if (const SkinElementSPtr p = parent())
        return p->height();
    const SkinSPtr s = skin();
    return s ? s->height : 0;
}

float SkinElement::anchorOriginX() const
{
    const SkinSPtr s = skin();
    if (!s)
        return 0;
    double base = 0;
    double span = s->width;
    // The parent's canvas position is that of its outer box, so its left border is added to reach
    // the content. This call climbs on to the top of the tree, which makes a moved parent carry
    // its whole subtree along without any stored value changing.
    if (const SkinElementSPtr p = parent()) {
        base = double(p->canvasX()) + p->borderLeftWidth();
        span = p->width();
    }
    // The anchor part 0, 1 or 2 selects the near edge, the middle or the far edge: a parent at 100
    // with a left border of 5 and a width of 400 gives 105, 305 or 505.
    return float(base + span * 0.5 * horizontalAnchor());
}

float SkinElement::anchorOriginY() const
{
    const SkinSPtr s = skin();
    if (!s)
        return 0;
    double base = 0;
    double span = s->height;
    if (const SkinElementSPtr p = parent()) {
        base = double(p->canvasY()) + p->borderTopWidth();
        span = p->height();
    }
    return float(base + span * 0.5 * verticalAnchor());
}

double SkinElement::xPixels() const
{
    // 25 percent in a parent 400 wide is 100 pixels.
    return xUnit() == 0 ? x() : parentWidth() * x() / 100;
}

double SkinElement::yPixels() const
{
    return yUnit() == 0 ? y() : parentHeight() * y() / 100;
}

float SkinElement::canvasX() const
{
    // The result is the left edge of the outer box, border included, whichever anchor is set.
    return float(placeOnAxis(horizontalAnchor(), anchorOriginX(), xPixels(), width(), borderLeftWidth(),
                             horizontalBorderWidth()));
}

float SkinElement::canvasY() const
{
    return float(
        placeOnAxis(verticalAnchor(), anchorOriginY(), yPixels(), height(), borderTopWidth(), verticalBorderWidth()));
}

void SkinElement::setCanvasX(float value)
{
    // Works back from the wanted canvas position to the distance from the current anchor, so
    // anchor, unit, size and parent must be final before this is called.
    const double v =
        distanceOnAxis(horizontalAnchor(), anchorOriginX(), value, width(), borderLeftWidth(), horizontalBorderWidth());
    if (xUnit() == 0) {
        m_x = skinRoundWhole(v);
    } else if (const double whole = parentWidth(); whole != 0) {
        // Percentages keep two decimals, so reading back can differ slightly: 100 pixels in a
        // parent 300 wide are stored as 33.33 and read as 99.99.
        m_x = skinRoundHundredths(skinPercentOf(v, whole));
    }
    // In a parent without width every percentage is the same place: x stays.
}

void SkinElement::setCanvasY(float value)
{
    const double v =
        distanceOnAxis(verticalAnchor(), anchorOriginY(), value, height(), borderTopWidth(), verticalBorderWidth());
    if (yUnit() == 0) {
        m_y = skinRoundWhole(v);
    } else if (const double whole = parentHeight(); whole != 0) {
        m_y = skinRoundHundredths(skinPercentOf(v, whole));
    }
}

float SkinElement::canvasXInUnit() const
{
    if (!skin())
        return 0;
    // The percentage is of the parent's width but still counts from the canvas edge, not from the
    // parent: canvas position 100 with a parent 400 wide reads as 25. setCanvasXInUnit uses the
    // same measure, so the two belong together.
    if (xUnit() == 1)
        return float(skinRoundHundredths(skinPercentOf(canvasX(), parentWidth())));
    return canvasX();
}

float SkinElement::canvasYInUnit() const
{
    if (!skin())
        return 0;
    if (yUnit() == 1)
        return float(skinRoundHundredths(skinPercentOf(canvasY(), parentHeight())));
    return canvasY();
}

void SkinElement::setCanvasXInUnit(float value)
{
    if (!skin())
        return;
    setCanvasX(xUnit() == 1 ? float(parentWidth() * value / 100) : value);
}

void SkinElement::setCanvasYInUnit(float value)
{
    if (!skin())
        return;
    setCanvasY(yUnit() == 1 ? float(parentHeight() * value / 100) : value);
}

QString SkinElement::xUnitCss() const
{
    return xUnit() == 0 ? QStringLiteral("px") : QStringLiteral("%");
}

QString SkinElement::yUnitCss() const
{
    return yUnit() == 0 ? QStringLiteral("px") : QStringLiteral("%");
}

// Changes the unit and keeps the place: 100 pixels in a parent 400 wide become 25 percent,
// unrounded. The old unit is not compared, so call this only for a real change; a second call with
// 1 would take the 25 for pixels and store 6.25.
void SkinElement::convertXUnit(int unit)
{
    const double old = x();
    m_xUnit = unit;
    m_x = unit == 1 ? skinPercentOf(old, parentWidth()) : old * parentWidth() / 100;
}

void SkinElement::convertYUnit(int unit)
{
    const double old = y();
    m_yUnit = unit;
    m_y = unit == 1 ? skinPercentOf(old, parentHeight()) : old * parentHeight() / 100;
}

// At this level an element without a parent is as large as the skin, and one below a parent has no
// extent.
float SkinElement::width() const
{
    const SkinSPtr s = skin();
    return s && !parent() ? float(s->width) : 0;
}

float SkinElement::height() const
{
    const SkinSPtr s = skin();
    return s && !parent() ? float(s->height) : 0;
}

// Going through canvas coordinates makes a positive step lead to the right in pixels for every
// anchor and unit, although the stored distance shrinks at a far anchor. In pixel units the result
// is rounded, so from a whole position a step of 0.4 has no effect.
void SkinElement::moveByX(float dx)
{
    setCanvasX(canvasX() + dx);
}

void SkinElement::moveByY(float dy)
{
    setCanvasY(canvasY() + dy);
}

void SkinElement::setAnchor(int anchor)
{
    if (anchor < 0 || anchor > 8)
        return;
    // The canvas position is read under the old anchor and written back under the new one, so the
    // element stays where it is while its stored distance changes: at 50 with width 100 in a
    // borderless parent at 0 and 400 wide, the distance becomes 250 at the far edge. Values
    // outside 0 to 8 change nothing.
    const float cx = canvasX();
    const float cy = canvasY();
    m_anchor = anchor;
    setCanvasX(cx);
    setCanvasY(cy);
}

bool SkinElement::hitTest(int x, int y, bool, const SkinElementSPtr &exemptAncestor) const
{
    if (!skin())
        return false;
    const SkinElementSPtr first = parent();
    // An element lying directly in the exempt ancestor skips the clipping tests altogether; one
    // deeper down skips only the test of that ancestor and is still clipped by the others.
    if (first != exemptAncestor) {
        // Scroll areas clip what they hold: a point outside one of them misses, even where the
        // element itself reaches beyond its edge.
        for (SkinElementSPtr a = first; a; a = a->parent()) {
            if (a->typeId() == TypeScrollarea && a != exemptAncestor && !a->selectionRect(false).contains(x, y))
                return false;
        }
    }
    // A locked element is never hit itself, but elementAt still asks its children, each of which
    // has its own lock.
    return selectionRect(false).contains(x, y) && !guiLock;
}

bool SkinElement::intersects(const QRect &r) const
{
    return r.intersects(rect());
}

QRect SkinElement::rect() const
{
    // Position and size are truncated separately, so 10.6 with a width of 20.6 gives 10 and 20;
    // the right side can lie one pixel short of the exact sum.
    return QRect(int(canvasX()), int(canvasY()), int(width() + float(horizontalBorderWidth())),
                 int(height() + float(verticalBorderWidth())));
}

QPointF SkinElement::pos() const
{
    return QPointF(canvasX(), canvasY());
}

QRect SkinElement::selectionRect(bool) const
{
    // The margin of two pixels on each side leaves an element without size an area of 4 by 4 that
    // can still be hit.
    return QRect(int(canvasX() - 2), int(canvasY() - 2), int(width() + 4), int(height() + 4));
}

QRect SkinElement::rectWithChildren(bool withoutClones) const
{
    // united passes over a rectangle that has neither width nor height, so an empty group does not
    // stretch the result to its own position.
    QRect result = rect();
    for (const SkinElementSPtr &child : children)
        result = result.united(child->rectWithChildren(withoutClones));
    return result;
}

// ---- Positions of older skins ----

void SkinElement::setLegacyX(float value)
{
    // Turns the position of an older skin into today's distance from the anchor. It reads the
    // parent, anchor, unit, size and borders, so all of them must be set first; without a parent
    // the stored position stays.
    const SkinElementSPtr p = parent();
    if (!p)
        return;
    const bool percent = xUnit() == 1;
    // Old percentages refer to the parent's width plus its left border, so border widths are
    // converted with that sum before they are combined with the value.
    const double extent = double(float(p->width() + float(p->borderLeftWidth())));
    const double w = percent ? widthPercent() : width();
    double own = percent ? skinPercentOf(borderLeftWidth(), extent) : borderLeftWidth();
    own *= 0.5;
    double par = percent ? skinPercentOf(p->borderLeftWidth(), extent) : p->borderLeftWidth();
    par *= 0.5;
    // In pixels the parent's half border is rounded up and the element's own half is cut off for
    // the edge anchors. With both borders 5 these are 3 and 2, so a near value of 50 becomes 45
    // and no half pixel remains.
    if (!percent)
        par = std::ceil(par);
    switch (horizontalAnchor()) {
    case 0:
        if (!percent)
            own = std::trunc(own);
        m_x = value - own - par;
        // The percentage moves from the old whole to the content width. With width 400, left
        // border 100 and no own border, 20 loses 10 for half the parent's border, and 10 * 500 /
        // 400 gives 12.5. A parent without width gives 0.
        if (percent)
            m_x = p->width() == 0 ? 0 : m_x * extent / p->width();
        break;
    case 1:
        // The old value places the left edge relative to the centre: -50 with width 100 becomes 0,
        // which is centred.
        m_x = w * 0.5 + value;
        break;
    default:
        if (!percent)
            own = std::trunc(own);
        // The old value places the left edge relative to the far edge and is negative inside the
        // parent; the sign turns because the distance now counts inwards. Without borders, -150
        // with width 100 becomes 50.
        m_x = -(value + w + own + par);
        break;
    }
}

void SkinElement::setLegacyY(float value)
{
    // Same conversion as setLegacyX, with heights and top borders; the two must be changed
    // together.
    const SkinElementSPtr p = parent();
    if (!p)
        return;
    const bool percent = yUnit() == 1;
    const double extent = double(float(p->height() + float(p->borderTopWidth())));
    const double h = percent ? heightPercent() : height();
    double own = percent ? skinPercentOf(borderTopWidth(), extent) : borderTopWidth();
    own *= 0.5;
    double par = percent ? skinPercentOf(p->borderTopWidth(), extent) : p->borderTopWidth();
    par *= 0.5;
    if (!percent)
        par = std::ceil(par);
    switch (verticalAnchor()) {
    case 0:
        if (!percent)
            own = std::trunc(own);
        m_y = value - own - par;
        if (percent)
            m_y = p->height() == 0 ? 0 : m_y * extent / p->height();
        break;
    case 1:
        m_y = h * 0.5 + value;
        break;
    default:
        if (!percent)
            own = std::trunc(own);
        m_y = -(value + h + own + par);
        break;
    }
}

// ---- Tree ----

void SkinElement::setSharedThis(const SkinElementSPtr &handle)
{
    // This handle is what setParent enters into the parent's list and what new actions, modifiers
    // and logic blocks receive as their owner, so it has to be set before the element is placed in
    // a tree or read from a file.
    m_sharedThis = handle;
}

std::shared_ptr<SkinPictureStore> SkinElement::pictures() const
{
    if (const SkinSPtr owner = skin())
        return owner->pictures();
    // Without a skin the caller gets a new store on each call, never a null pointer; what is put
    // into it lasts only as long as someone holds that store.
    return std::make_shared<SkinPictureStore>();
}

// There are no pictures at this level: nothing is visited or released, and admission succeeds.
void SkinElement::visitPictures(const std::function<void(const void *)> &) const {}

bool SkinElement::admitPictures(SkinPictureStore &)
{
    return true;
}

void SkinElement::releasePixels() {}

int SkinElement::appendChild(const SkinElementSPtr &child)
{
    if (!skin() || !child)
        return 0;
    // The count before the call is the index of a newly appended child. 0 is also the answer when
    // the skin or the child is missing, so it does not prove success.
    const int before = int(children.size());
    child->setParent(sharedThis(), -1);
    return before;
}

void SkinElement::insertChild(int index, const SkinElementSPtr &child)
{
    if (skin() && child)
        child->setParent(sharedThis(), index);
}

void SkinElement::setParent(const SkinElementSPtr &newParent, int index)
{
    // The test is on this element's own skin, not on the new parent's: a child must have its skin
    // before it can be placed.
    if (!skin())
        return;
    const auto isChildOf = [this](const SkinElementSPtr &p) {
        return std::any_of(p->children.cbegin(), p->children.cend(),
                           [this](const SkinElementSPtr &c) { return c.data() == this; });
    };
    // Already a child of the new parent: it keeps its place.
    if (newParent && newParent == parent() && isChildOf(newParent))
        return;
    // The caller must hold a shared pointer to this element: the old parent's list may contain the
    // only other one, and removing it there would destroy the element in the middle of this
    // method.
    if (const SkinElementSPtr old = parent()) {
        for (qsizetype i = 0; i < old->children.size(); ++i) {
            if (old->children.at(i).data() == this) {
                old->children.removeAt(i);
                break;
            }
        }
    }
    m_parent = newParent;
    const SkinElementSPtr handle = sharedThis();
    // An empty new parent means the element is now detached. Without a handle only the upward link
    // is set, as there is nothing to put into the list.
    if (!newParent || !handle)
        return;
    // The new parent may already list this element although its link pointed elsewhere; a second
    // entry would make it appear twice in every walk.
    if (isChildOf(newParent))
        return;
    // The index counts in the list after the removal above and is cut to its length: 9 in a list
    // of three appends. A negative index appends too.
    if (index >= 0)
        newParent->children.insert(std::min<qsizetype>(index, newParent->children.size()), handle);
    else
        newParent->children.append(handle);
}

bool SkinElement::removeDescendant(const SkinElementSPtr &element)
{
    // The copied list keeps the loop valid and the children alive while setParent takes the
    // element out of the real one. Direct children are compared first, then each subtree is
    // searched until one reports success.
    const QList<SkinElementSPtr> current = children;
    for (const SkinElementSPtr &child : current) {
        if (child == element) {
            element->setParent(SkinElementSPtr(), -1);
            return true;
        }
    }
    for (const SkinElementSPtr &child : current) {
        if (child->removeDescendant(element))
            return true;
    }
    return false;
}

int SkinElement::updateTreeDepth(int depth)
{
    // Depth -1 is for an invisible top: it counts no row itself and always adds its children's
    // rows. Closed elements still number their descendants but leave their rows out, so a closed
    // child with two children gives a total of 1.
    treeDepth = depth;
    int rows = depth >= 0 ? 1 : 0;
    for (const SkinElementSPtr &child : std::as_const(children)) {
        const int childRows = child->updateTreeDepth(depth + 1);
        if (guiTreeOpen || depth == -1)
            rows += childRows;
    }
    return rows;
}

void SkinElement::setMarkedRecursive(bool value)
{
    marked = value;
    const QList<SkinElementSPtr> current = children;
    for (const SkinElementSPtr &child : current)
        child->setMarkedRecursive(value);
}

// ---- File ----

void SkinElement::readConfig(HlxConfigSkinElement *node, ZipReader *archive)
{
    // The anchor comes before x and y because setAnchor recalculates both to keep the place;
    // called later it would overwrite the positions just loaded.
    const int anchorValue = node->anchor();
    if (anchorValue >= 0 && anchorValue <= 8)
        setAnchor(anchorValue);
    m_id = node->id();
    highlightColor = node->highlightColor();
    m_x = node->doubleValue("x", 0);
    m_y = node->doubleValue("y", 0);
    m_xPosCss = node->xPosCSS();
    m_yPosCss = node->yPosCSS();
    m_useXPosCss = node->useXPosCSS();
    m_useYPosCss = node->useYPosCSS();
    m_xUnit = skinUnitKeys.id(node->stringValue("xunit", QStringLiteral("pixels")));
    m_yUnit = skinUnitKeys.id(node->stringValue("yunit", QStringLiteral("pixels")));
    alpha = node->alpha();
    if (alpha == 1.0f) {
        // Older skins spelt the key with a capital.
        const float older = static_cast<float>(node->doubleValue("Alpha", 1.0));
        if (older != 1.0f)
            alpha = older;
    }
    angle = node->angle();
    scaleX = node->scaleX();
    scaleY = node->scaleY();
    visible = node->visible();
    center = node->center();
    zIndex = node->zIndex();
    // Kinds give these their own defaults; only a value in the file replaces them.
    if (!node->value(QByteArrayLiteral("permeable")).isEmpty())
        permeable = node->permeable();
    hotspotProxy = node->hotspotProxy();
    if (!node->value(QByteArrayLiteral("handcursor")).isEmpty())
        handCursor = node->handCursor();
    // A cursor value of 0 leaves the choice to older settings: the pointer for a hand cursor, else
    // the default one for texts and rectangles, while other kinds keep what they had. handCursor
    // must therefore be read before this.
    if (const int c = node->cursor(); c != 0)
        cursor = c;
    else if (handCursor)
        cursor = CursorPointer;
    else if (typeId() == TypeText || typeId() == TypeRectangle)
        cursor = CursorDefault;
    m_notInHtml5 = node->notInHTML5();
    cssClasses = node->cssClasses();
    cssStyles = node->cssStyles();
    cssStylesInner = node->cssStylesInner();
    keyCode = node->keyCode();
    keyText = node->keyText();
    // A key of one space is stored as a word; writeConfig makes the reverse change, and the two
    // must stay in step.
    if (keyText == QLatin1String("Space"))
        keyText = QStringLiteral(" ");
    noTranslation = node->noTranslation();
    tabIndex = node->tabIndex();
    ariaLabel = node->ariaLabel();
    ariaDescription = node->ariaDescription();
    ariaDetails = node->ariaDetails();
    ariaRole = node->ariaRole();
    ariaHidden = node->ariaHidden();
    notes = node->notes();
    guiVisible = !node->guiHide();
    guiTreeOpen = !node->guiTreeClose();
    guiLock = node->guiLock();

    const SkinSPtr s = skin();
    // Without a skin only the plain values are loaded; actions, modifiers, logic blocks and
    // children are left out.
    if (!s)
        return;
    // Old actions can turn into modifiers here, and these then stand in the list before those the
    // file stores as modifiers.
    readActions(node, s);
    for (HlxConfigSkinElementModifier *modifierNode : node->modifiers()) {
        auto modifier = SkinElementModifierSPtr::create(sharedThis());
        modifiers.append(modifier);
        modifier->readConfig(modifierNode);
    }
    for (HlxConfigSkinElementLogic *blockNode : node->logicBlocks()) {
        auto block = SkinElementLogicBlockSPtr::create(sharedThis(), SkinLogicPosition);
        logicBlocks.append(block);
        block->readConfig(blockNode);
    }
    for (HlxConfigSkinElement *childNode : node->childElements())
        createChild(childNode, archive);
}

void SkinElement::readActions(HlxConfigSkinElement *node, const SkinSPtr &skin)
{
    for (HlxConfigSkinElementAction *actionNode : node->actions()) {
        const int type = actionNode->actionType();
        if (type >= FirstLegacyModifierAction) {
            const qsizetype index = type - FirstLegacyModifierAction;
            // Numbers beyond the table are dropped: they become neither a modifier nor an action.
            if (index >= qsizetype(std::size(legacyModifiers)))
                continue;
            auto modifier = SkinElementModifierSPtr::create(sharedThis());
            modifier->type = legacyModifiers[index].type;
            modifier->source = legacyModifiers[index].source;
            // The values are crossed: the second one holds the factor, the first one the offset.
            modifier->factor = textToFloat(actionNode->actionValue2(), 1.0f);
            modifier->offset = textToFloat(actionNode->actionValue(), 0.0f);
            modifiers.append(modifier);
            continue;
        }
        auto action = SkinElementActionSPtr::create(sharedThis());
        action->readConfig(actionNode);
        // A source of 0 counts as not stored and is replaced by the one that suits the action
        // type.
        if (action->source == 0)
            action->source = action->type >= 1 && action->type <= 6 ? 5 : 3; // pressed, else click
        // Values 10 and 20 become "10/20" in the first, with the second left empty. The raw node
        // values are used, not those readConfig put into the action.
        if (skin->version() == 0 && action->type == ActionToggleposition) {
            // Skins without a version kept the two positions in two values.
            action->actionValue = actionNode->actionValue() + QLatin1Char('/') + actionNode->actionValue2();
            action->actionValue2.clear();
        }
        actions.append(action);
    }
}

void SkinElement::writeConfig(HlxConfigSkinElement *node, ZipWriter *archive, int &counter)
{
    // The counter is shared by the whole walk. Started at -1, it makes the top element write only
    // its children and none of its own values; the increment below then lets every descendant
    // write itself.
    if (counter >= 0) {
        node->setElementType(typeId());
        node->setId(m_id);
        node->setHighlightColor(highlightColor);
        node->setX(x());
        node->setY(y());
        node->setXPosCSS(xPosCss());
        node->setYPosCSS(yPosCss());
        node->setUseXPosCSS(useXPosCss());
        node->setUseYPosCSS(useYPosCss());
        node->setStringValue("xunit", skinUnitKeys.key(xUnit()));
        node->setStringValue("yunit", skinUnitKeys.key(yUnit()));
        node->setAlpha(alpha);
        // Written under both spellings with the same value, because readConfig looks at the
        // capital one whenever the first reads as 1; a different value there would replace it.
        node->setDoubleValue("Alpha", alpha);
        node->setAngle(angle);
        node->setScaleX(scaleX);
        node->setScaleY(scaleY);
        node->setVisible(visible);
        node->setCenter(center);
        node->setWidth(width());
        node->setHeight(height());
        node->setAnchor(m_anchor);
        node->setZIndex(zIndex);
        node->setPermeable(permeable);
        node->setHotspotProxy(hotspotProxy);
        node->setHandCursor(handCursor);
        node->setStringValue("cursor", skinCursorKeys.key(cursor));
        node->setNotInHTML5(notInHtml5());
        node->setCssClasses(cssClasses);
        node->setCssStyles(cssStyles);
        node->setCssStylesInner(cssStylesInner);
        node->setKeyCode(keyCode);
        node->setKeyText(keyText == QLatin1String(" ") ? QStringLiteral("Space") : keyText);
        node->setNoTranslation(noTranslation);
        node->setTabIndex(tabIndex);
        node->setAriaLabel(ariaLabel);
        node->setAriaDescription(ariaDescription);
        node->setAriaDetails(ariaDetails);
        node->setAriaRole(ariaRole);
        node->setAriaHidden(ariaHidden);
        node->setNotes(notes);
        node->setGuiHide(!guiVisible);
        node->setGuiTreeClose(!guiTreeOpen);
        node->setGuiLock(guiLock);
        for (const SkinElementActionSPtr &action : std::as_const(actions)) {
            // An action of type 0 does not reach the file and is gone after reading back; so is a
            // modifier without a type or a source.
            if (action->type != 0)
                action->writeConfig(node->addAction());
        }
        for (const SkinElementModifierSPtr &modifier : std::as_const(modifiers)) {
            if (modifier->type != 0 && modifier->source != 0)
                modifier->writeConfig(node->addModifier());
        }
        for (const SkinElementLogicBlockSPtr &block : std::as_const(logicBlocks))
            block->writeConfig(node->addLogicBlock());
    }
    ++counter;
    for (const SkinElementSPtr &child : std::as_const(children))
        child->writeConfig(node->addElement(), archive, counter);
}

// ---- Queries ----

namespace {

constexpr int TypeMap = 6;
constexpr int TypeTimer = 11;
constexpr int TypeExternal = 15;
constexpr int TypeCloner = 17;
constexpr int TypeVideo = 18;
constexpr int TypeSeekbar = 19;
constexpr int TypePdf = 20;

bool idMatches(const QString &id, const QString &text, const QRegularExpression *pattern)
{
    if (!pattern)
        return id == text;
    // A pattern that is not valid matches nothing, so the search ends empty.
    return pattern->isValid() && pattern->match(id).hasMatch();
}

SkinElementSPtr findBelow(const SkinElement &element, const QString &text, const QRegularExpression *pattern)
{
    // Depth first: a match deep inside the first child wins over a match that is the second child.
    // The element the search starts from is not compared.
    for (const SkinElementSPtr &child : element.children) {
        if (idMatches(child->id(), text, pattern))
            return child;
        if (SkinElementSPtr found = findBelow(*child, text, pattern))
            return found;
    }
    return {};
}

// The nearest ancestor of the given class, as the skin's handle of it.
template <typename Kind>
SkinElementSPtr nearestAncestor(const SkinElement &element)
{
    const SkinSPtr skin = element.skin();
    if (!skin)
        return {};
    // The climb starts at the parent, so an element of the wanted class is not its own answer.
    for (SkinElementSPtr a = element.parent(); a; a = a->parent()) {
        if (dynamic_cast<const Kind *>(a.data()))
            return skin->sharedElement(a.data());
    }
    return {};
}

} // namespace

void SkinElement::collectIds(QStringList &ids) const
{
    // A set beside the list: a large skin would otherwise scan the list for every ID.
    QSet<QString> listed(ids.cbegin(), ids.cend());
    // An explicit stack of plain pointers replaces recursion; the tree must not change during the
    // walk. With children A and B and C inside A, the IDs come out as A, C, B. IDs already in the
    // list on entry are not added again.
    QList<const SkinElement *> pending{this};
    while (!pending.isEmpty()) {
        const SkinElement *element = pending.takeLast();
        if (!element->m_id.isEmpty() && !listed.contains(element->m_id)) {
            listed.insert(element->m_id);
            ids.append(element->m_id);
        }
        // Reversed onto the stack, so that the children come off in order (pre-order).
        for (auto child = element->children.crbegin(); child != element->children.crend(); ++child)
            pending.append(child->data());
    }
}

SkinElementSPtr SkinElement::findElementsById(const QString &text, bool useRegExp) const
{
    if (!useRegExp)
        return findBelow(*this, text, nullptr);
    // The pattern has to cover the whole ID: "btn" does not find "btn_1", but "btn.*" does.
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(text));
    return findBelow(*this, text, &pattern);
}

SkinElementSPtr SkinElement::resolveActionTargets(const QString &target, bool useRegExp) const
{
    const SkinSPtr s = skin();
    if (!s)
        return {};
    SkinElementSPtr result;
    if (target == QLatin1String("$self") || target == QLatin1String("$(self)") || target == QLatin1String("_self"))
        result = s->sharedElement(this);
    else if (target == QLatin1String("$parent") || target == QLatin1String("$(parent)")
             || target == QLatin1String("_parent"))
        result = parent();
    // A keyword without a result, such as the parent of the top element, falls through and is then
    // searched for as an ordinary ID.
    if (result)
        return result;
    // Nearest first: this subtree, then the siblings' subtrees, then the whole tree.
    result = findElementsById(target, useRegExp);
    const SkinElementSPtr p = parent();
    // This step also covers this element itself, which the first search leaves out, so an element
    // named by its own ID is found here.
    if (!result && p)
        result = p->findElementsById(target, useRegExp);
    if (!result && s->root())
        result = s->root()->findElementsById(target, useRegExp);
    return result;
}

bool SkinElement::hasDescendant(const SkinElementSPtr &element) const
{
    for (const SkinElementSPtr &child : children) {
        if (child == element || child->hasDescendant(element))
            return true;
    }
    return false;
}

bool SkinElement::containsInScope(const SkinElementSPtr &element) const
{
    const SkinSPtr s = skin();
    if (!s)
        return false;
    const SkinElementSPtr self = s->sharedElement(this);
    if (!self)
        return false;
    // The start is opened even when it is a cloner: seen from inside, its own content is the
    // scope.
    QList<SkinElementSPtr> pending{self};
    while (!pending.isEmpty()) {
        const SkinElementSPtr current = pending.takeLast();
        for (const SkinElementSPtr &child : std::as_const(current->children)) {
            // The comparison comes before the scope test, so a cloner or marker target itself is
            // in scope and only its content is not.
            if (child == element)
                return true;
            // Cloners and marker looks are copied by the player: their insides are
            // out of reach of this scope.
            if (!child->markerTarget && !dynamic_cast<const SkinElementCloner *>(child.data()))
                pending.append(child);
        }
    }
    return false;
}

SkinElementSPtr SkinElement::elementAt(int x, int y, bool pixelExact, const SkinElementSPtr &exemptAncestor) const
{
    // An element hidden in the editor hides its whole subtree from the search.
    if (!skin() || !guiVisible)
        return {};
    SkinElementSPtr candidate;
    // Later children lie above earlier ones, so the search runs backwards. They are asked before
    // this element and regardless of its own hit, since a child may reach outside it.
    for (qsizetype i = children.size() - 1; i >= 0; --i) {
        const SkinElementSPtr hit = children.at(i)->elementAt(x, y, pixelExact, exemptAncestor);
        if (!hit)
            continue;
        // Each further permeable hit replaces the candidate, so the lowest one remains if nothing
        // solid is found. The level above sees it as permeable again and goes on among its own
        // lower children.
        if (hit->permeable && pixelExact)
            candidate = hit; // let a hit further down win
        else
            return hit;
    }
    // A permeable child still wins over the element that contains it; only hits on lower siblings
    // take its place.
    if (hitTest(x, y, pixelExact, exemptAncestor))
        return candidate ? candidate : sharedThis();
    return candidate;
}

SkinElementSPtr SkinElement::parentCloner() const
{
    return nearestAncestor<SkinElementCloner>(*this);
}

SkinElementSPtr SkinElement::parentHotspot() const
{
    return nearestAncestor<SkinElementHotspot>(*this);
}

SkinElementSPtr SkinElement::enclosingScrollArea() const
{
    return nearestAncestor<SkinElementScrollarea>(*this);
}

SkinElementSPtr SkinElement::outerCloner() const
{
    const SkinSPtr s = skin();
    if (!s)
        return {};
    const SkinElementSPtr root = s->root();
    SkinElementSPtr outer;
    SkinElementSPtr a = parent();
    // Each cloner on the way up replaces the one before, so the outermost below the root remains:
    // with cloner C2 inside cloner C1, parentCloner gives C2 and this gives C1.
    for (; a && a != root; a = a->parent()) {
        if (a->typeId() == TypeCloner)
            outer = a;
    }
    // A detached subtree never reaches the root.
    return a ? outer : SkinElementSPtr();
}

SkinElementLogicBlockSPtr SkinElement::logicBlock(int logicProperty) const
{
    // With several blocks for one property the first in the list counts.
    for (const SkinElementLogicBlockSPtr &block : logicBlocks) {
        if (block->logicProperty == logicProperty)
            return block;
    }
    return {};
}

QList<SkinElementLogicBlockSPtr> SkinElement::logicBlocksWithTrigger(int trigger) const
{
    QList<SkinElementLogicBlockSPtr> result;
    for (const SkinElementLogicBlockSPtr &block : logicBlocks) {
        // One condition with the trigger in any expression is enough, and a block appears once
        // however many conditions use it.
        const bool uses = std::any_of(block->expressions.cbegin(), block->expressions.cend(), [trigger](const auto &e) {
            return std::any_of(e->conditions.cbegin(), e->conditions.cend(),
                               [trigger](const auto &c) { return c->logicTrigger == trigger; });
        });
        if (uses)
            result.append(block);
    }
    return result;
}

bool SkinElement::hasLogicTrigger(int trigger) const
{
    return !logicBlocksWithTrigger(trigger).isEmpty();
}

void SkinElement::fitRectToAspect(QRect &r, double aspect) const
{
    const double w = width();
    const double h = height();
    const double ratio = double(float(w / h));
    // When the shapes already agree, r keeps the size it came with, so the caller passes the
    // element's own rectangle.
    if (!qFuzzyCompare(ratio, aspect)) {
        // The tighter side limits the result: an element of 400 by 200 gives 200 by 200 for aspect
        // 1 and 400 by 100 for aspect 4.
        if (ratio > aspect) {
            r.setHeight(int(h));
            r.setWidth(int(h * aspect));
        } else {
            r.setWidth(int(w));
            r.setHeight(int(w / aspect));
        }
    }
    // rect() includes the borders, so r is centred in the outer box: a width of 200 in 400 with
    // borders of 10 on both sides moves right by 110. This expects r to start at the outer box's
    // corner.
    const QRect own = rect();
    if (r.width() != own.width())
        r.moveLeft(r.x() + (own.width() - r.width()) / 2);
    if (r.height() != own.height())
        r.moveTop(r.y() + (own.height() - r.height()) / 2);
}

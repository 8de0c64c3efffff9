/*
 * Checks what a skin's element tree answers when asked about itself: which element an action
 * target names, what lies under a point, which elements enclose or contain another, which video
 * platforms are needed, and how header comments in code elements are split up. The helpers at the
 * top build small trees in a fresh skin. Table-driven tests take their rows from the function of
 * the same name ending in _data, and tree rows refer to elements by fixture name, because ids
 * repeat on purpose. Several expectations depend on sibling order, so the order in which a fixture
 * adds its elements is part of the test.
 */
#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementcode.h"
#include "skin/elements/skinelementcontainer.h"
#include "skin/elements/skinelementhotspot.h"
#include "skin/elements/skinelementimage.h"
#include "skin/elements/skinelementmarker.h"
#include "skin/elements/skinelementrectangle.h"
#include "skin/elements/skinelementscrollarea.h"
#include "skin/elements/skinelementvideo.h"
#include "skin/skin.h"
#include "skin/skincodeheader.h"
#include "skin/skinelementaction.h"
#include "skin/skinelementlogicblock.h"

#include <QTest>

#include <functional>

namespace {

// Creates an element of the given kind and hangs it under the parent as its last child. The
// element gets its shared pointer to itself before it joins the tree, and the typed pointer is
// returned so that callers can set fields of the concrete kind.
template <typename Kind = SkinElement>
QSharedPointer<Kind> add(const SkinSPtr &skin, const SkinElementSPtr &parent, const QString &id)
{
    auto element = QSharedPointer<Kind>::create(skin);
    element->setSharedThis(element);
    element->setId(id);
    parent->appendChild(element);
    return element;
}

// Places the element directly under the root, so x and y are relative to the canvas. A nested
// element has to be built with add() and sized by hand, as elementAt() does.
template <typename Kind>
QSharedPointer<Kind> box(const SkinSPtr &skin, const QString &id, int x, int y, int w, int h)
{
    auto element = add<Kind>(skin, skin->root(), id);
    element->setX(x);
    element->setY(y);
    element->setWidth(w, true);
    element->setHeight(h, true);
    return element;
}

// The type comes before the source event here. Both are plain ints, so swapped arguments still
// compile and merely build a different action.
void addAction(const SkinElementSPtr &element, int type, int source, const QString &target = {})
{
    auto action = SkinElementActionSPtr::create(element);
    action->type = type;
    action->source = source;
    action->actionTarget = target;
    element->actions << action;
}

// The outer list holds expressions and each inner list holds the triggers of one expression's
// conditions. For example {{3, 3}, {0, 3}} gives one block with two expressions of two conditions
// each. Blocks are appended to the element, so the order of calls is the order in logicBlocks.
SkinElementLogicBlockSPtr block(const SkinElementSPtr &element, int property, const QList<QList<int>> &triggers)
{
    auto b = SkinElementLogicBlockSPtr::create(element, property);
    for (const QList<int> &expressionTriggers : triggers) {
        auto expression = SkinElementLogicExpressionSPtr::create(b.data(), property);
        for (int trigger : expressionTriggers) {
            auto condition = SkinElementLogicConditionSPtr::create();
            condition->logicTrigger = trigger;
            expression->addCondition(condition);
        }
        b->addExpression(expression);
    }
    element->logicBlocks << b;
    return b;
}

// Names the elements of a fixture, so that rows can say which one they expect.
using Named = QMap<QString, SkinElementSPtr>;

// Turns a result into text, so that a failed comparison prints fixture names instead of addresses.
// A null pointer and an element missing from the map give two different words, which keeps "found
// nothing" apart from "found something unexpected".
QString nameOf(const Named &named, const SkinElementSPtr &element)
{
    if (!element)
        return QStringLiteral("null");
    // The comparison is by pointer, since ids are ambiguous in these fixtures.
    for (auto it = named.cbegin(); it != named.cend(); ++it) {
        if (it.value() == element)
            return it.key();
    }
    return QStringLiteral("unnamed");
}

//  root
//  +- A "a" ---- A1 "dup" ---- A1x "deep"
//  |        +--- A2 "_parent"
//  +- B "dup" -- Bc "a"
//  |        +--- Bd "deep"
//  +- C "c"
Named targetTree(const SkinSPtr &skin)
{
    // The map keys are unique labels, while the ids repeat: "a" is on A and Bc, "dup" on A1 and B,
    // "deep" on A1x and Bd. Reordering the calls below would change the pre-order and with it the
    // expected winners among equal ids.
    Named n;
    n[QStringLiteral("root")] = skin->root();
    n[QStringLiteral("A")] = add(skin, skin->root(), QStringLiteral("a"));
    n[QStringLiteral("A1")] = add(skin, n[QStringLiteral("A")], QStringLiteral("dup"));
    n[QStringLiteral("A1x")] = add(skin, n[QStringLiteral("A1")], QStringLiteral("deep"));
    n[QStringLiteral("A2")] = add(skin, n[QStringLiteral("A")], QStringLiteral("_parent"));
    n[QStringLiteral("B")] = add(skin, skin->root(), QStringLiteral("dup"));
    n[QStringLiteral("Bc")] = add(skin, n[QStringLiteral("B")], QStringLiteral("a"));
    n[QStringLiteral("Bd")] = add(skin, n[QStringLiteral("B")], QStringLiteral("deep"));
    n[QStringLiteral("C")] = add(skin, skin->root(), QStringLiteral("c"));
    return n;
}

using Fixture = std::function<SkinElementSPtr(const SkinSPtr &)>;

} // namespace

// QTest runs each private slot as a test and pairs it with the slot of the same name plus _data,
// so both must be renamed together. A paired test runs once for each row and builds its own skin
// each time, so no tree carries over between rows.
class tst_SkinQueries : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this once before the first test, so the vocabulary is filled before a skin is
    // created.
    void initTestCase() { fillSkinVocabulary(); }

    void actionTargets_data();
    void actionTargets();
    void collectIds();
    void elementsOfType();
    void elementAt_data();
    void elementAt();
    void enclosingElements();
    void containsInScope_data();
    void containsInScope();
    void logicQueries();
    void fitRectToAspect_data();
    void fitRectToAspect();
    void transparentBorder_data();
    void transparentBorder();
    void queriesOfAGoneSkin();

    void videoPlatforms_data();
    void videoPlatforms();
    void keyTexts_data();
    void keyTexts();
    void markerTargets();
    void codeElementStyles();
    void codeHeaders_data();
    void codeHeaders();
};

// "from" and "expected" are keys of targetTree(), not ids; "target" is the text handed to the
// resolver. The rows fix the search order for equal ids: first below the element, then below its
// parent, and then the rest of the tree.
void tst_SkinQueries::actionTargets_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("useRegExp");
    QTest::addColumn<QString>("expected");

    QTest::newRow("_self") << "A"
                           << "_self" << false << "A";
    QTest::newRow("$(self)") << "A1"
                             << "$(self)" << false << "A1";
    QTest::newRow("$self") << "C"
                           << "$self" << false << "C";
    QTest::newRow("$parent") << "A"
                             << "$parent" << false << "root";
    // A2 itself has the id "_parent", yet the result is its parent A: the keyword wins over an
    // element id.
    QTest::newRow("_parent even with an element of that id") << "A2"
                                                             << "_parent" << false << "A";
    QTest::newRow("$(parent)") << "A1x"
                               << "$(parent)" << false << "A1";
    // A has the same id and comes earlier in the whole tree, but Bc lies below B and is found
    // first.
    QTest::newRow("own subtree first") << "B"
                                       << "a" << false << "Bc";
    // Bc has no children, so the search widens to its parent B and meets Bd. A1x, also "deep",
    // would win if the whole tree were searched straight away.
    QTest::newRow("a sibling's subtree before the rest") << "Bc"
                                                         << "deep" << false << "Bd";
    // The walk from the root goes root, A, A1 and so reaches "dup" two levels down before it gets
    // to B. A breadth-first search would return B.
    QTest::newRow("first in pre-order: a grandchild beats a later child") << "C"
                                                                          << "dup" << false << "A1";
    // The search below Bc does not count Bc itself. It turns up one step later as a child of B,
    // still ahead of A with the same id.
    QTest::newRow("own id only through the parent") << "Bc"
                                                    << "a" << false << "Bc";
    QTest::newRow("whole tree") << "C"
                                << "a" << false << "A";
    QTest::newRow("ids are case-sensitive") << "C"
                                            << "DUP" << false << "null";
    // Both "dup" and "deep" fit the pattern; A1 is the first of them in pre-order below A.
    QTest::newRow("pattern matches whole ids") << "A"
                                               << "d.*" << true << "A1";
    // "de" is found inside "deep", so a search without anchoring would return A1x.
    QTest::newRow("pattern must match all of the id") << "A"
                                                      << "de" << true << "null";
    QTest::newRow("pattern is case-sensitive") << "A"
                                               << "D.*" << true << "null";
    // The unbalanced parenthesis cannot be compiled as a pattern. The expected result is null,
    // with no fallback to a literal comparison.
    QTest::newRow("invalid pattern matches nothing") << "A"
                                                     << "(" << true << "null";
    // The same text as in the pattern row above; with the flag off it is compared as an id, and no
    // element is called "d.*".
    QTest::newRow("word taken literally without pattern") << "A"
                                                          << "d.*" << false << "null";
    QTest::newRow("empty target") << "A"
                                  << "" << false << "null";
    QTest::newRow("missing") << "A"
                             << "nothing" << false << "null";
}

void tst_SkinQueries::actionTargets()
{
    QFETCH(QString, from);
    QFETCH(QString, target);
    QFETCH(bool, useRegExp);
    QFETCH(QString, expected);

    auto skin = Skin::create();
    const Named named = targetTree(skin);
    // "from" must be a key of the tree: on a const QMap, operator[] gives a default value for an
    // absent key, which here is a null pointer.
    QCOMPARE(nameOf(named, named[from]->resolveActionTargets(target, useRegExp)), expected);
}

void tst_SkinQueries::collectIds()
{
    auto skin = Skin::create();
    targetTree(skin);
    // An element with an empty id, which must leave no entry in the list.
    add(skin, skin->root(), QStringLiteral(""));
    // The list is filled beforehand to show that collectIds() appends to it and skips ids already
    // present: "c" keeps its first place and is not added again for C.
    QStringList ids{QStringLiteral("c")};
    skin->root()->collectIds(ids);
    // New ids follow in pre-order of their first appearance: A, A1, A1x, A2. The elements under
    // the root's second child add nothing, as their ids are known by then.
    QCOMPARE(ids, (QStringList{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("dup"), QStringLiteral("deep"),
                               QStringLiteral("_parent")}));
}

// Fixes both the filter by type number and the order of the result, which is not plain pre-order.
void tst_SkinQueries::elementsOfType()
{
    auto skin = Skin::create();
    const SkinElementSPtr p = add(skin, skin->root(), QStringLiteral("P"));
    add<SkinElementContainer>(skin, p, QStringLiteral("other kind"));
    add(skin, p, QStringLiteral("Q"));
    add(skin, skin->root(), QStringLiteral("R"));
    QStringList ids;
    // The root takes part in the search as well and is written as a fixed word here, independent
    // of its id.
    for (const SkinElementSPtr &element : skin->elementsOfType(1))
        ids << (element == skin->root() ? QStringLiteral("root") : element->id());
    // Later siblings come first, as from a stack: the root puts down P and R, R is taken off
    // before P, and Q follows once P has been expanded.
    QCOMPARE(ids, (QStringList{QStringLiteral("root"), QStringLiteral("R"), QStringLiteral("P"), QStringLiteral("Q")}));
    // The container below P is the single element of this type.
    QCOMPARE(skin->elementsOfType(9).size(), 1);
    QVERIFY(skin->elementsOfType(22).isEmpty());
}

void tst_SkinQueries::elementAt_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("pixelExact");
    QTest::addColumn<QString>("expected");

    // R covers 0..100, the permeable image P 50..150 above it, the hidden H all above both.
    QTest::newRow("permeable over a rectangle, exact") << QPoint(60, 60) << true << "R";
    // Without the exact test the permeable flag has no effect, and the topmost box under the point
    // wins.
    QTest::newRow("permeable over a rectangle") << QPoint(60, 60) << false << "P";
    // The rectangle ends at 100, so no other element competes. The permeable image is then still
    // preferred to the root, which also lies under the point.
    QTest::newRow("permeable alone, exact") << QPoint(130, 130) << true << "P";
    QTest::newRow("permeable alone") << QPoint(130, 130) << false << "P";
    QTest::newRow("rectangle alone") << QPoint(10, 10) << true << "R";
    // The point is (90, 10) inside the 100 x 100 image, which falls on pixel (1, 0) of the 2 x 2
    // bitmap, the transparent one. The exact search goes through it to the root.
    QTest::newRow("transparent pixel of the image, exact") << QPoint(140, 60) << true << "root";
    QTest::newRow("transparent pixel of the image") << QPoint(140, 60) << false << "P";
    QTest::newRow("the canvas") << QPoint(300, 300) << false << "root";
    // Outside the root's own area not even the root is returned.
    QTest::newRow("off the canvas") << QPoint(700, 10) << true << "null";
}

void tst_SkinQueries::elementAt()
{
    QFETCH(QPoint, point);
    QFETCH(bool, pixelExact);
    QFETCH(QString, expected);

    auto skin = Skin::create();
    Named named;
    named[QStringLiteral("root")] = skin->root();
    named[QStringLiteral("R")] = box<SkinElementRectangle>(skin, QStringLiteral("r"), 0, 0, 100, 100);
    auto image = box<SkinElementImage>(skin, QStringLiteral("p"), 50, 50, 100, 100);
    // Each bitmap pixel covers a 50 x 50 quarter of the image element, which lets the rows pick an
    // opaque or a transparent spot by position.
    QImage bitmap(2, 2, QImage::Format_ARGB32);
    bitmap.fill(Qt::blue);
    bitmap.setPixelColor(1, 0, Qt::transparent); // top right quarter
    image->images.first()->setImage(bitmap);
    image->permeable = true;
    named[QStringLiteral("P")] = image;
    auto hidden = box<SkinElementRectangle>(skin, QStringLiteral("h"), 0, 0, 200, 200);
    // The hidden element is added last and covers the points of the other elements, so it would
    // win those rows if guiVisible were ignored.
    hidden->guiVisible = false;
    named[QStringLiteral("H")] = hidden;
    // The child is not hidden itself, but its parent is. It has a name in the map so that a wrong
    // hit reads "K" in the failure message; no row expects it.
    auto inside = add<SkinElementRectangle>(skin, hidden, QStringLiteral("k"));
    inside->setWidth(200, true);
    inside->setHeight(200, true);
    named[QStringLiteral("K")] = inside;

    QCOMPARE(nameOf(named, skin->root()->elementAt(point.x(), point.y(), pixelExact, {})), expected);
}

// Two nested cloners with a container between them tell the nearest enclosing cloner from the
// outermost one. The leaf must report inner as its parent cloner and outer as its outer cloner.
void tst_SkinQueries::enclosingElements()
{
    auto skin = Skin::create();
    auto outer = add<SkinElementCloner>(skin, skin->root(), QStringLiteral("outer"));
    auto middle = add<SkinElementContainer>(skin, outer, QStringLiteral("middle"));
    auto inner = add<SkinElementCloner>(skin, middle, QStringLiteral("inner"));
    auto leaf = add(skin, inner, QStringLiteral("leaf"));
    QCOMPARE(leaf->parentCloner(), SkinElementSPtr(inner));
    QCOMPARE(leaf->outerCloner(), SkinElementSPtr(outer));
    // The search starts at the parent and passes over elements of other kinds: middle is a
    // container, and its answer is the cloner above it.
    QCOMPARE(middle->parentCloner(), SkinElementSPtr(outer));
    QVERIFY(inner->isInsideCloner());
    // Being a cloner does not make an element lie inside one; a cloner without another above it
    // also has no outer cloner.
    QVERIFY(!outer->isInsideCloner());
    QVERIFY(!outer->outerCloner());
    QVERIFY(!leaf->isInsideHotspot());

    auto hotspot = add<SkinElementHotspot>(skin, skin->root(), QStringLiteral("ht"));
    auto area = add<SkinElementScrollarea>(skin, hotspot, QStringLiteral("area"));
    auto text = add(skin, area, QStringLiteral("text"));
    QCOMPARE(text->parentHotspot(), SkinElementSPtr(hotspot));
    QVERIFY(text->isInsideHotspot());
    // The area is the direct parent of the text while the hotspot is one level further up; each
    // query skips enclosing elements of the other kind.
    QCOMPARE(text->enclosingScrollArea(), SkinElementSPtr(area));
    QVERIFY(text->isInScrollArea());
    QVERIFY(!area->isInScrollArea()); // never the element itself

    // A subtree taken out of the skin has no enclosing elements the skin knows.
    auto detached = SkinElementSPtr(QSharedPointer<SkinElementCloner>::create(skin));
    // add() would attach the element to a parent, so the step that gives it its own shared pointer
    // is repeated here by hand.
    detached->setSharedThis(detached);
    auto orphan = add(skin, detached, QStringLiteral("orphan"));
    // The orphan's direct parent is a cloner, and still the answer is null because that cloner
    // does not hang in the skin's tree.
    QVERIFY(!orphan->parentCloner());
    QVERIFY(!orphan->outerCloner());
}

// Cloners and marker looks are borders of a scope: they belong to it themselves, but what lies
// below them does not. The row targets are both the ids and the map keys of the fixture.
void tst_SkinQueries::containsInScope_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("inScope");

    QTest::newRow("child") << "child" << true;
    QTest::newRow("grandchild") << "grandchild" << true;
    QTest::newRow("the cloner itself") << "cloner" << true;
    QTest::newRow("inside a cloner") << "cloned" << false;
    QTest::newRow("the marker look itself") << "look" << true;
    QTest::newRow("inside a marker look") << "inLook" << false;
    QTest::newRow("the element itself") << "scope" << false;
    QTest::newRow("outside") << "outside" << false;
}

void tst_SkinQueries::containsInScope()
{
    QFETCH(QString, target);
    QFETCH(bool, inScope);

    auto skin = Skin::create();
    Named n;
    n[QStringLiteral("scope")] = add<SkinElementContainer>(skin, skin->root(), QStringLiteral("scope"));
    n[QStringLiteral("child")] = add<SkinElementContainer>(skin, n[QStringLiteral("scope")], QStringLiteral("child"));
    n[QStringLiteral("grandchild")] = add(skin, n[QStringLiteral("child")], QStringLiteral("grandchild"));
    n[QStringLiteral("cloner")] = add<SkinElementCloner>(skin, n[QStringLiteral("scope")], QStringLiteral("cloner"));
    n[QStringLiteral("cloned")] = add(skin, n[QStringLiteral("cloner")], QStringLiteral("cloned"));
    n[QStringLiteral("look")] = add<SkinElementContainer>(skin, n[QStringLiteral("child")], QStringLiteral("look"));
    // The flag is set directly, so this test does not depend on a marker element or on
    // markMarkerTargets().
    n[QStringLiteral("look")]->markerTarget = true;
    n[QStringLiteral("inLook")] = add(skin, n[QStringLiteral("look")], QStringLiteral("inLook"));
    n[QStringLiteral("outside")] = add(skin, skin->root(), QStringLiteral("outside"));
    QCOMPARE(n[QStringLiteral("scope")]->containsInScope(n[target]), inScope);
    // hasDescendant() looks at plain ancestry and ignores the borders. "cloned" and "inLook" are
    // therefore descendants although they are out of scope, and the two exceptions are the element
    // itself and the one outside.
    QCOMPARE(n[QStringLiteral("scope")]->hasDescendant(n[target]),
             target != QStringLiteral("scope") && target != QStringLiteral("outside"));
}

void tst_SkinQueries::logicQueries()
{
    auto skin = Skin::create();
    auto element = add(skin, skin->root(), QStringLiteral("e"));
    // The blocks go into the element in this order: alpha, visible, second alpha. The expected
    // lists below rely on it.
    const auto alpha = block(element, SkinLogicAlpha, {{3}});
    const auto visible = block(element, SkinLogicVisible, {{3, 3}, {0, 3}});
    const auto secondAlpha = block(element, SkinLogicAlpha, {{0}});
    // With two blocks for the same property, the first one added is returned.
    QCOMPARE(element->logicBlock(SkinLogicAlpha), alpha);
    QCOMPARE(element->logicBlock(SkinLogicVisible), visible);
    QVERIFY(!element->logicBlock(SkinLogicText));
    // Trigger 3 occurs three times in the visible block, yet the block is listed once.
    QCOMPARE(element->logicBlocksWithTrigger(3), (QList<SkinElementLogicBlockSPtr>{alpha, visible}));
    QCOMPARE(element->logicBlocksWithTrigger(0), (QList<SkinElementLogicBlockSPtr>{visible, secondAlpha}));
    QVERIFY(element->hasLogicTrigger(0));
    QVERIFY(!element->hasLogicTrigger(7));
}

// A narrower aspect keeps the height and centres the width: for 1.0 the width is 100 * 1 = 100,
// which leaves 100 over, and half of that moves x from 10 to 60. A wider aspect keeps the width
// and centres the height.
void tst_SkinQueries::fitRectToAspect_data()
{
    QTest::addColumn<double>("aspect");
    QTest::addColumn<QRect>("expected");

    // The element covers (10, 20) 200 x 100.
    QTest::newRow("narrower") << 1.0 << QRect(60, 20, 100, 100);
    QTest::newRow("wider") << 4.0 << QRect(10, 45, 200, 50);
    // 200 / 3 is cut down to 66, not rounded to 67. The remaining 34 is halved, so y becomes 20 +
    // 17 = 37.
    QTest::newRow("wider, odd remainder") << 3.0 << QRect(10, 37, 200, 66);
    QTest::newRow("same") << 2.0 << QRect(10, 20, 200, 100);
}

void tst_SkinQueries::fitRectToAspect()
{
    QFETCH(double, aspect);
    QFETCH(QRect, expected);

    auto skin = Skin::create();
    auto element = box<SkinElementContainer>(skin, QStringLiteral("c"), 10, 20, 200, 100);
    QRect rect = element->rect();
    // The rectangle is changed in place; the aspect is width divided by height.
    element->fitRectToAspect(rect, aspect);
    QCOMPARE(rect, expected);
}

void tst_SkinQueries::transparentBorder_data()
{
    QTest::addColumn<bool>("split");
    QTest::addColumn<QColor>("single");
    QTest::addColumn<QList<QColor>>("sides");
    QTest::addColumn<bool>("transparent");

    const QList<QColor> opaque{Qt::red, Qt::green, Qt::blue, Qt::black};
    QList<QColor> oneClear = opaque;
    // An alpha of 254 is the smallest step away from opaque, so a check for "nearly opaque" would
    // fail these rows.
    oneClear[3] = QColor(0, 0, 0, 254);
    // Without the split the side colours must be ignored, which is why this row passes sides that
    // would otherwise count as transparent.
    QTest::newRow("opaque") << false << QColor(Qt::red) << oneClear << false;
    QTest::newRow("half transparent") << false << QColor(0, 0, 0, 128) << opaque << true;
    QTest::newRow("split, one side not opaque") << true << QColor(Qt::red) << oneClear << true;
    // The reverse case: with the split on, the fully transparent single colour must not matter.
    QTest::newRow("split, all opaque") << true << QColor(0, 0, 0, 0) << opaque << false;
}

void tst_SkinQueries::transparentBorder()
{
    QFETCH(bool, split);
    QFETCH(QColor, single);
    QFETCH(QList<QColor>, sides);
    QFETCH(bool, transparent);

    auto skin = Skin::create();
    // The rectangle lives on the stack, with no parent and no shared pointer to itself, so
    // hasTransparentBorder() has to work without either.
    SkinElementRectangle rectangle(skin);
    rectangle.splitBorderColor = split;
    rectangle.borderColor = single;
    rectangle.setBorderColorSplitValues(sides);
    QCOMPARE(rectangle.hasTransparentBorder(), transparent);
}

void tst_SkinQueries::queriesOfAGoneSkin()
{
    // These pointers are declared outside the block so that the elements outlive the skin, whose
    // local pointer is released at the closing brace.
    SkinElementSPtr element;
    SkinElementSPtr child;
    {
        auto skin = Skin::create();
        element = add<SkinElementContainer>(skin, skin->root(), QStringLiteral("e"));
        child = add(skin, element, QStringLiteral("c"));
        box<SkinElementRectangle>(skin, QStringLiteral("r"), 0, 0, 10, 10);
    }
    // Even "_self", which names the element it is asked on, resolves to null once the skin is
    // gone.
    QVERIFY(!element->resolveActionTargets(QStringLiteral("_self"), false));
    QVERIFY(!element->resolveActionTargets(QStringLiteral("c"), false));
    QVERIFY(!element->containsInScope(child));
    QVERIFY(!element->elementAt(1, 1, false, {}));
    QVERIFY(element->hasDescendant(child)); // needs no skin
}

// Each row carries a function instead of plain values, because the tree can be built only after
// the test function has created its skin.
void tst_SkinQueries::videoPlatforms_data()
{
    QTest::addColumn<Fixture>("fixture"); // builds the skin; returns the element to limit to, or null
    QTest::addColumn<bool>("youTube");
    QTest::addColumn<bool>("vimeo");

    // In these rows type 2 stands for a YouTube video, 3 for a Vimeo video and 0 for a video file.
    const auto video = [](const SkinSPtr &s, const QString &id, int type) {
        auto v = add<SkinElementVideo>(s, s->root(), id);
        v->videoType = type;
        return v;
    };
    // The fixtures capture by value: they run after this function has returned, when its local
    // video lambda no longer exists.
    QTest::newRow("video without watching actions") << Fixture([=](const SkinSPtr &s) {
        addAction(video(s, QStringLiteral("yt"), 2), 40, 3); // a click does not need the platform's script
        return SkinElementSPtr();
    }) << false << false;
    // Differs from the row before only in the source event, 17 instead of 3. It is the event
    // watched on the video that asks for the platform.
    QTest::newRow("activate on a YouTube video") << Fixture([=](const SkinSPtr &s) {
        addAction(video(s, QStringLiteral("yt"), 2), 40, 17);
        return SkinElementSPtr();
    }) << true << false;
    QTest::newRow("media ended on a Vimeo video") << Fixture([=](const SkinSPtr &s) {
        addAction(video(s, QStringLiteral("vm"), 3), 40, 21);
        return SkinElementSPtr();
    }) << false << true;
    // Here the action sits on another element and reaches the video through its target id. It is
    // nested inside a container to show that the search goes below the top level.
    QTest::newRow("play action naming a Vimeo video") << Fixture([=](const SkinSPtr &s) {
        video(s, QStringLiteral("vm"), 3);
        auto button = add<SkinElementContainer>(s, s->root(), QStringLiteral("button"));
        addAction(add(s, button, QStringLiteral("deep")), 46, 3, QStringLiteral("vm"));
        return SkinElementSPtr();
    }) << false << true;
    // The Vimeo video is the one being played, but the search is limited to the YouTube video,
    // which has no action and is not a target.
    QTest::newRow("play action, limited to another video") << Fixture([=](const SkinSPtr &s) {
        video(s, QStringLiteral("vm"), 3);
        auto other = video(s, QStringLiteral("yt"), 2);
        addAction(add(s, s->root(), QStringLiteral("x")), 46, 3, QStringLiteral("vm"));
        return SkinElementSPtr(other);
    }) << false << false;
    // The same action as on the nested element above; placed on the root it is skipped.
    QTest::newRow("the root's actions do not count") << Fixture([=](const SkinSPtr &s) {
        video(s, QStringLiteral("vm"), 3);
        addAction(s->root(), 46, 3, QStringLiteral("vm"));
        return SkinElementSPtr();
    }) << false << false;
    QTest::newRow("play action, limited to that video") << Fixture([=](const SkinSPtr &s) {
        auto vm = video(s, QStringLiteral("vm"), 3);
        addAction(add(s, s->root(), QStringLiteral("x")), 63, 3, QStringLiteral("vm"));
        return SkinElementSPtr(vm);
    }) << false << true;
    // The target differs from the video's id in case alone, so it names no video.
    QTest::newRow("targets are case-sensitive") << Fixture([=](const SkinSPtr &s) {
        video(s, QStringLiteral("yt"), 2);
        addAction(add(s, s->root(), QStringLiteral("x")), 49, 3, QStringLiteral("YT"));
        return SkinElementSPtr();
    }) << false << false;
    QTest::newRow("not a media action") << Fixture([=](const SkinSPtr &s) {
        video(s, QStringLiteral("yt"), 2);
        addAction(add(s, s->root(), QStringLiteral("x")), 50, 3, QStringLiteral("yt"));
        return SkinElementSPtr();
    }) << false << false;
    // Combines a watched event and a play action, each of which sets a flag for a platform video.
    // A file needs neither platform.
    QTest::newRow("file video") << Fixture([=](const SkinSPtr &s) {
        addAction(video(s, QStringLiteral("f"), 0), 40, 17);
        addAction(add(s, s->root(), QStringLiteral("x")), 46, 3, QStringLiteral("f"));
        return SkinElementSPtr();
    }) << false << false;
}

void tst_SkinQueries::videoPlatforms()
{
    QFETCH(Fixture, fixture);
    QFETCH(bool, youTube);
    QFETCH(bool, vimeo);

    auto skin = Skin::create();
    const SkinElementSPtr only = fixture(skin);
    // The caller has to initialise both flags, because a search that finds nothing leaves them as
    // they are.
    bool usesYouTube = false;
    bool usesVimeo = false;
    // A null element means the whole skin is searched.
    skin->findVideoPlatforms(&usesYouTube, &usesVimeo, only);
    QCOMPARE(usesYouTube, youTube);
    QCOMPARE(usesVimeo, vimeo);

    // Flags are only ever set.
    usesYouTube = usesVimeo = true;
    // The repeat starts with both flags on, so a row that finds no platform would reveal a search
    // that resets them.
    skin->findVideoPlatforms(&usesYouTube, &usesVimeo, only);
    QVERIFY(usesYouTube && usesVimeo);
}

void tst_SkinQueries::keyTexts_data()
{
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<QString>("keyText");
    QTest::addColumn<bool>("complete");

    // A key code without its text is what makes the skin incomplete; the last row shows that -1,
    // meaning no key, needs no text.
    QTest::newRow("key without text") << int(Qt::Key_A) << "" << false;
    QTest::newRow("key with text") << int(Qt::Key_A) << "a" << true;
    QTest::newRow("no key") << -1 << "" << true;
}

void tst_SkinQueries::keyTexts()
{
    QFETCH(int, keyCode);
    QFETCH(QString, keyText);
    QFETCH(bool, complete);

    auto skin = Skin::create();
    // The element sits two levels below the root, so the check has to walk the tree and not just
    // the root's children.
    auto deep = add(skin, add(skin, skin->root(), QStringLiteral("a")), QStringLiteral("b"));
    deep->keyCode = keyCode;
    deep->keyText = keyText;
    // Starting from the opposite of the expected value also makes the test fail if checkKeyTexts()
    // does not write the flag.
    skin->keyTextsComplete = !complete; // every run starts afresh
    skin->checkKeyTexts();
    QCOMPARE(skin->keyTextsComplete, complete);
}

void tst_SkinQueries::markerTargets()
{
    auto skin = Skin::create();
    auto group = add<SkinElementContainer>(skin, skin->root(), QStringLiteral("group"));
    auto normal = add(skin, group, QStringLiteral("normal"));
    auto active = add(skin, skin->root(), QStringLiteral("active"));
    auto stale = add(skin, skin->root(), QStringLiteral("stale"));
    // A flag left over from earlier, with no marker referring to the element. markMarkerTargets()
    // must clear it as well as set the new ones.
    stale->markerTarget = true;
    auto marker = add<SkinElementMarker>(skin, group, QStringLiteral("marker"));
    // The two ids point to a sibling of the marker and to an element outside its group, so targets
    // are looked up beyond the marker's own parent.
    marker->setNormalCloneId(QStringLiteral("normal"));
    marker->setActiveCloneId(QStringLiteral("active"));
    auto broken = add<SkinElementMarker>(skin, skin->root(), QStringLiteral("broken"));
    // An id that no element has adds nothing to the set, not even a null entry.
    broken->setNormalCloneId(QStringLiteral("missing"));

    QCOMPARE(skin->markerTargets(), (QSet<SkinElementSPtr>{normal, active}));
    skin->markMarkerTargets();
    QVERIFY(normal->markerTarget);
    QVERIFY(active->isMarkerCloneSource());
    QVERIFY(!stale->markerTarget);
    // The flag goes to the referenced elements themselves, not to the container around one of them
    // or to the marker.
    QVERIFY(!group->markerTarget);
    QVERIFY(!marker->markerTarget);
}

void tst_SkinQueries::codeElementStyles()
{
    auto skin = Skin::create();
    const auto code = [&](const QString &id, const QString &text) {
        auto c = add<SkinElementCode>(skin, skin->root(), id);
        c->code = text;
        return c;
    };
    // The expected text shows what happens to a style: single quotes become double quotes, and the
    // line break with its indent shrinks to one space. The script after the comment is left out.
    code(QStringLiteral("first"), QStringLiteral("/*! <style>.a { font: 'x';\n  }</style> */ js();"));
    // Three kinds of code element contribute no style: one marked as not in HTML5, the one with
    // the id "_pre_loader", and one whose comment opens without the exclamation mark.
    code(QStringLiteral("hidden"), QStringLiteral("/*! <style>.hidden{}</style> */"))->setNotInHtml5(true);
    code(QStringLiteral("_pre_loader"), QStringLiteral("/*! <style>.pre{}</style> */"));
    code(QStringLiteral("plain"), QStringLiteral("/* <style>.plain{}</style> */"));
    // The spaces around the rule are trimmed, and the styles of two elements are joined with a
    // single space.
    code(QStringLiteral("second"), QStringLiteral("/*!<style>  .b{}  </style>*/"));
    // Later siblings come first, as the elements come off the stack.
    QCOMPARE(skin->codeElementStyles(), QStringLiteral(R"(.b{} .a { font: "x"; })"));
}

// A header is the text between the opening mark and its matching end, and the body is what
// follows. The style is the text inside the style tags, and the properties are the bracketed list
// with its key, wrapped in braces to form a JSON object.
void tst_SkinQueries::codeHeaders_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("header"); // "-" : splitCodeHeader leaves its outputs alone
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("properties");

    // The list ends where the bracket depth returns to zero, after "4]". The second list in the
    // header is therefore not part of the result.
    QTest::newRow("style and nested list")
        << R"(/*! <style>.a{}</style> "wzproperties": [1, [2, [3]], 4] "other": [5] */run())"
        << R"( <style>.a{}</style> "wzproperties": [1, [2, [3]], 4] "other": [5] )"
        << "run()"
        << ".a{}"
        << R"({"wzproperties": [1, [2, [3]], 4]})";
    QTest::newRow("nested comment and the character after it") << "/*! a /* x */Yb */rest"
                                                               << " a b "
                                                               << "rest"
                                                               << ""
                                                               << "";
    // Without an end there is no header, so the style is empty too, although its own tags are
    // complete.
    QTest::newRow("unterminated") << "/*! <style>x</style>"
                                  << "-"
                                  << "-"
                                  << ""
                                  << "";
    // The one end mark closes the inner comment, so the outer one is still open at the end of the
    // text.
    QTest::newRow("unterminated nested comment") << "/*! a /* b */"
                                                 << "-"
                                                 << "-"
                                                 << ""
                                                 << "";
    // A missing end tag is tolerated: the style then runs to the end of the header, trailing space
    // included.
    QTest::newRow("style without its end") << "/*! <style>x y */z"
                                           << " <style>x y "
                                           << "z"
                                           << "x y "
                                           << "";
    // The depth is still 1 when the header ends, so no properties are returned, while splitting
    // off the header works as usual.
    QTest::newRow("list that does not close") << R"(/*! "wzproperties": [1, [2] */)"
                                              << R"( "wzproperties": [1, [2] )"
                                              << ""
                                              << ""
                                              << "";
    // The first list belongs to the style text and must be passed over; [1] is the one expected.
    QTest::newRow("list inside the style is not the list")
        << R"(/*! <style>"wzproperties": [9]</style> "wzproperties": [1] */)"
        << R"( <style>"wzproperties": [9]</style> "wzproperties": [1] )"
        << ""
        << R"("wzproperties": [9])"
        << R"({"wzproperties": [1]})";
    // Brackets inside JSON strings belong to the text, not to the list.
    QTest::newRow("closing bracket in a label") << R"(/*! "wzproperties": [{"label": "a]b"}] */)"
                                                << R"( "wzproperties": [{"label": "a]b"}] )"
                                                << ""
                                                << ""
                                                << R"({"wzproperties": [{"label": "a]b"}]})";
    // The escaped quote must not end the string. If it did, the quote after x would open a new
    // string, which would swallow the closing bracket.
    QTest::newRow("opening bracket and escaped quote in a label") << R"(/*! "wzproperties": [{"label": "[\"x"}] */)"
                                                                  << R"( "wzproperties": [{"label": "[\"x"}] )"
                                                                  << ""
                                                                  << ""
                                                                  << R"({"wzproperties": [{"label": "[\"x"}]})";
}

void tst_SkinQueries::codeHeaders()
{
    QFETCH(QString, code);
    QFETCH(QString, header);
    QFETCH(QString, body);
    QFETCH(QString, style);
    QFETCH(QString, properties);

    // The placeholder shows whether splitCodeHeader() wrote to its outputs; an empty string could
    // not be told from an empty body.
    QString splitHeader = QStringLiteral("-");
    QString splitBody = QStringLiteral("-");
    splitCodeHeader(code, splitHeader, splitBody);
    QCOMPARE(splitHeader, header);
    QCOMPARE(splitBody, body);
    // These functions take the whole code, not the header split off above, and find the header
    // themselves.
    QCOMPARE(codeHeaderStyle(code), style);
    QCOMPARE(codePropertiesJson(code), properties);
    // Without the header mark there is no header at all.
    const QString unmarked = QString(code).replace(0, 3, QStringLiteral("/* "));
    QCOMPARE(codeHeaderStyle(unmarked), QString());
    QCOMPARE(codePropertiesJson(unmarked), QString());
    // The variables list follows the same rules under another key, so each row is used again with
    // the key replaced in both the input and the expected text.
    QCOMPARE(codeHeaderVariables(QString(code).replace(QStringLiteral("wzproperties"), QStringLiteral("wzvariables"))),
             QString(properties).replace(QStringLiteral("wzproperties"), QStringLiteral("wzvariables")));
}

// The guiless main creates a QCoreApplication, so tests added here must not need a window system.
// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_GUILESS_MAIN(tst_SkinQueries)
#include "tst_skinqueries.moc"

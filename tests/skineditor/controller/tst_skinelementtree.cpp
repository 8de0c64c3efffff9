// Moving, resizing, deleting and rearranging elements, and arranging the selection:
// each edit's result, and undo and redo giving back the saved skin byte for byte.

#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementcontainer.h"
#include "skin/elements/skinelementimage.h"
#include "skin/elements/skinelementmarker.h"
#include "skin/elements/skinelementrectangle.h"
#include "skin/skinelementaction.h"
#include "support/skineditortesting.h"

#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <functional>

namespace {

using Position = WzSkinController::AlignDistributePosition;

// Builds its elements, then returns the edits with their checks.
using Case = std::function<std::function<void()>(ControllerFixture &)>;

// The x and y passed are relative to the parent, as the row that moves a parent with its child
// shows. Without a parent the box lands among the root's children, in call order, and the rows
// rely on that order when they pick elements by index.
QSharedPointer<SkinElementRectangle> box(ControllerFixture &f, const QString &id, double x, double y, float width,
                                         float height, const SkinElementSPtr &parent = {})
{
    auto element = addElement<SkinElementRectangle>(f.model, id, parent);
    element->setBorderWidth(0);
    element->setX(x);
    element->setY(y);
    element->setWidth(width, true);
    element->setHeight(height, true);
    return element;
}

// Turns a sibling list into ids, so a check of the order compares plain strings and a failure
// prints names instead of pointers.
QStringList ids(const QList<SkinElementSPtr> &elements)
{
    QStringList result;
    for (const SkinElementSPtr &element : elements)
        result << element->id();
    return result;
}

} // namespace

// Both table tests work the same way: a row's setup function builds elements in a fresh fixture
// and returns the edits, and the test function hands those edits to roundTrip(). The last two
// tests stand apart, one because no command is pushed, the other because it needs a held key.
class tst_SkinElementTree : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once, before the first test function.
    void initTestCase()
    {
        fillSkinVocabulary();
        silenceUndoLog();
    }

    void treeEdits_data();
    void treeEdits();
    void arranging_data();
    void arranging();
    void deletingNothing();
    void reparentToCornerWithAlt();
};

// The setup functions don't run while this table is built, only once treeEdits() fetches a row.
// The returned lambdas capture the fixture by reference, so they must not outlive it.
void tst_SkinElementTree::treeEdits_data()
{
    QTest::addColumn<Case>("setup");

    // The lambda is wrapped in Case because QTest's << checks the value's type against the column;
    // a bare lambda would go in under its own closure type and not match.
    QTest::newRow("move one element") << Case([](ControllerFixture &f) {
        auto a = box(f, QStringLiteral("A"), 10.5, 3, 20, 20);
        f.model->selectElement(a);
        return [&f, a] {
            // 10.5 + 5 = 15.5, which is expected as 16, so the position is rounded; cutting off
            // the fraction would give 15.
            f.controller.slotMoveSelectedElements(5, 0);
            QCOMPARE(f.stack.text(0), QStringLiteral("Move Element \"A\""));
            QCOMPARE(a->canvasX(), 16.0f); // a pixel position is stored whole
        };
    });
    QTest::newRow("move a parent with its selected child") << Case([](ControllerFixture &f) {
        auto parent = box(f, QStringLiteral("Parent"), 0, 0, 100, 100);
        auto child = box(f, QStringLiteral("Child"), 10, 10, 20, 20, parent);
        f.model->selectElement(parent);
        f.model->selectElement(child);
        return [&f, child] {
            // The child is selected too, but it is carried by its parent: its own x stays 10 and
            // its canvas x becomes 5 + 10 = 15. Were it moved on its own as well, it would end at
            // 20. Hence one child command, not two.
            f.controller.slotMoveSelectedElements(5, 0);
            QCOMPARE(f.stack.command(0)->childCount(), 1);
            QCOMPARE(child->canvasX(), 15.0f);
            QCOMPARE(child->x(), 10.0);
        };
    });
    QTest::newRow("resize never below 10") << Case([](ControllerFixture &f) {
        auto a = box(f, QStringLiteral("A"), 0, 0, 12, 4);
        f.model->selectElement(a);
        return [&f, a] {
            // The width would be 12 - 20 = -8 and stops at 10. The height is lifted from 4 to 10
            // as well, although its change is 0, so the lower limit applies to both sides of a
            // resized element.
            f.controller.slotResizeSelectedElements(0, 0, -20, 0);
            QCOMPARE(f.stack.text(0), QStringLiteral("Resize Element \"A\""));
            QCOMPARE(a->storedWidth(), 10.0f);
            QCOMPARE(a->storedHeight(), 10.0f);
        };
    });
    QTest::newRow("resize in percent") << Case([](ControllerFixture &f) {
        auto parent = box(f, QStringLiteral("Parent"), 0, 0, 200, 100);
        auto a = box(f, QStringLiteral("A"), 0, 0, 20, 50, parent);
        // With this unit the stored width is a share of the parent's width, while the drag still
        // comes in pixels. 50 pixels of a 200 wide parent are 25 percent, so 20 becomes 45; plain
        // addition would give 70.
        a->widthUnit = 1;
        f.model->selectElement(a);
        return [&f, a] {
            f.controller.slotResizeSelectedElements(0, 0, 50, 0);
            QCOMPARE(a->storedWidth(), 45.0f);
        };
    });
    QTest::newRow("resize skips kinds without a size") << Case([](ControllerFixture &f) {
        auto marker = addElement<SkinElementMarker>(f.model, QStringLiteral("Marker"));
        auto image = addElement<SkinElementImage>(f.model, QStringLiteral("Image"));
        f.model->selectElement(marker);
        f.model->selectElement(image);
        return [&f, marker, image] {
            // The first two numbers shift the position, the last two change the size. The marker
            // takes no part even in the shift and stays at x 0, while the image moves to 3. The
            // command still has two children and the plural text.
            f.controller.slotResizeSelectedElements(3, 4, 10, 20);
            QCOMPARE(f.stack.text(0), QStringLiteral("Resize Elements"));
            QCOMPARE(f.stack.command(0)->childCount(), 2);
            QCOMPARE(marker->x(), 0.0);
            QCOMPARE(image->x(), 3.0);
            QCOMPARE(image->storedHeight(), 40.0f);
        };
    });
    // Undone deletions come back at their places, not at the end.
    QTest::newRow("delete two of four") << Case([](ControllerFixture &f) {
        for (const char *id : {"a", "b", "c", "d"})
            box(f, QLatin1String(id), 0, 0, 10, 10);
        // Selected in the reverse of sibling order, c before b, so restoring the places can't lean
        // on the order of selection.
        f.model->selectElement(f.model->root()->children.at(2));
        f.model->selectElement(f.model->root()->children.at(1));
        return [&f] {
            // Watches that deleting two elements announces the changed selection once, not once
            // per element.
            QSignalSpy selection(&f.controller, &WzSkinController::signalSelectionChanged);
            // Held before the deletion to check that undo puts back this very object, not an equal
            // copy.
            const SkinElementSPtr b = f.model->root()->children.at(1);
            f.controller.slotDeleteSelectedElements();
            QCOMPARE(f.stack.text(0), QStringLiteral("Delete Elements"));
            QCOMPARE(ids(f.model->root()->children), QStringList({QStringLiteral("a"), QStringLiteral("d")}));
            QVERIFY(f.model->selection.isEmpty());
            QCOMPARE(selection.count(), 1);
            f.stack.undo();
            QCOMPARE(ids(f.model->root()->children),
                     QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));
            QCOMPARE(f.model->root()->children.at(1), b);
            // The undo above belongs to the check, so it is redone here and the edits end with the
            // deletion in place.
            f.stack.redo();
        };
    });
    QTest::newRow("delete a subtree") << Case([](ControllerFixture &f) {
        auto parent = box(f, QStringLiteral("Parent"), 0, 0, 100, 100);
        auto child = box(f, QStringLiteral("Child"), 0, 0, 10, 10, parent);
        // An action on the child gives the subtree something below the elements themselves that
        // has to survive deletion and undo.
        child->actions.append(SkinElementActionSPtr::create(child));
        child->actions.first()->type = 3;
        f.model->selectElement(child);
        f.model->selectElement(parent);
        return [&f, parent, child] {
            f.controller.slotDeleteSelectedElements();
            // The child was selected as well, even before its parent, but it leaves with the
            // parent and gets no command of its own. A second one would remove and restore it
            // twice.
            QCOMPARE(f.stack.command(0)->childCount(), 1);
            QVERIFY(f.model->root()->children.isEmpty());
            f.stack.undo();
            QCOMPARE(parent->children, QList<SkinElementSPtr>({child}));
            QCOMPARE(child->actions.size(), 1);
            f.stack.redo();
        };
    });
    QTest::newRow("rearrange among siblings") << Case([](ControllerFixture &f) {
        for (const char *id : {"a", "b", "c", "d"})
            box(f, QLatin1String(id), 0, 0, 10, 10);
        f.model->selectElement(f.model->root()->children.first());
        return [&f] {
            // The target index counts positions in the list as it stands before the element is
            // taken out. Index 3 is the gap in front of d; once a is removed from the front, that
            // gap is index 2, which gives b, c, a, d.
            f.controller.slotRearrangeSelectedElements(f.model->root(), 3);
            QCOMPARE(ids(f.model->root()->children),
                     QStringList({QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("d")}));
            f.stack.undo();
            QCOMPARE(ids(f.model->root()->children),
                     QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));
            f.stack.redo();
        };
    });
    QTest::newRow("rearrange to the end") << Case([](ControllerFixture &f) {
        for (const char *id : {"a", "b", "c"})
            box(f, QLatin1String(id), 0, 0, 10, 10);
        f.model->selectElement(f.model->root()->children.at(0));
        f.model->selectElement(f.model->root()->children.at(1));
        return [&f] {
            // Index 3 is the end of a list of three. Both elements come from in front of it, and
            // they keep their order: c, a, b.
            f.controller.slotRearrangeSelectedElements(f.model->root(), 3);
            QCOMPARE(f.stack.text(0), QStringLiteral("Rearrange Elements"));
            QCOMPARE(ids(f.model->root()->children),
                     QStringList({QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}));
        };
    });
    QTest::newRow("reparent keeps the canvas place") << Case([](ControllerFixture &f) {
        auto parent = box(f, QStringLiteral("Parent"), 100, 50, 300, 300);
        auto a = box(f, QStringLiteral("A"), 130.25, 70, 20, 20);
        // Z stands behind A so that the undo check can tell a return to the middle place from a
        // mere append.
        box(f, QStringLiteral("Z"), 0, 0, 10, 10);
        f.model->selectElement(a);
        return [&f, parent, a] {
            // The position is recomputed against the new parent so that the element stays put on
            // the canvas: 130.25 - 100 = 30.25, stored whole as 30, and 70 - 50 = 20.
            f.controller.slotRearrangeSelectedElements(parent, -1);
            QCOMPARE(f.stack.text(0), QStringLiteral("Rearrange Element \"A\""));
            QCOMPARE(a->parent(), SkinElementSPtr(parent));
            QCOMPARE(a->x(), 30.0);
            QCOMPARE(a->y(), 20.0);
            f.stack.undo();
            QCOMPARE(ids(f.model->root()->children),
                     QStringList({QStringLiteral("Parent"), QStringLiteral("A"), QStringLiteral("Z")}));
            // Undo restores the remembered x with its fraction. Calculating back from the stored
            // 30 would give 130 and change the saved skin.
            QCOMPARE(a->x(), 130.25);
            f.stack.redo();
        };
    });
}

void tst_SkinElementTree::treeEdits()
{
    QFETCH(Case, setup);
    // Declared before the edits, so it is destroyed after them; the lambda refers to the fixture
    // and holds shared pointers to its elements.
    ControllerFixture f;
    // The setup runs outside roundTrip(), which keeps the building of the elements out of the
    // edits being undone.
    const std::function<void()> edits = setup(f);
    // A failing QCOMPARE inside the edits returns from the lambda only, but Qt Test still records
    // the failure for this row.
    QVERIFY(f.roundTrip(edits));
}

// These rows also pin down what happens when there is nothing to arrange. Aligning or centring
// then pushes a command without children, while distributing too few elements or matching a size
// that doesn't exist pushes nothing.
void tst_SkinElementTree::arranging_data()
{
    QTest::addColumn<Case>("setup");

    QTest::newRow("align left to the active element") << Case([](ControllerFixture &f) {
        auto active = box(f, QStringLiteral("Active"), 10.7, 0, 20, 20);
        auto other = box(f, QStringLiteral("Other"), 30, 0, 20, 20);
        f.model->selectElement(active);
        f.model->selectElement(other);
        f.model->setActiveElement(active);
        return [&f, other] {
            // The target is 10.7 with its fraction cut off, so 10 and not 11, unlike a move, which
            // rounds. The active element is the reference and keeps its place, so the command has
            // one child.
            f.controller.slotAlignElements(WzSkinController::Left);
            QCOMPARE(f.stack.text(0), QStringLiteral("Align Elements"));
            QCOMPARE(f.stack.command(0)->childCount(), 1);
            QCOMPARE(other->x(), 10.0);
        };
    });
    QTest::newRow("align centres already aligned") << Case([](ControllerFixture &f) {
        auto active = box(f, QStringLiteral("Active"), 5, 0, 40, 20);
        auto other = box(f, QStringLiteral("Other"), 10, 0, 31, 20);
        f.model->selectElement(other);
        f.model->selectElement(active);
        f.model->setActiveElement(active);
        return [&f] {
            // The centres are at 5 + 40 / 2 = 25 and 10 + 31 / 2 = 25.5. Half a pixel apart counts
            // as aligned, so nothing is moved back and forth by repeated aligning.
            f.controller.slotAlignElements(WzSkinController::HorCenter);
            QCOMPARE(f.stack.command(0)->childCount(), 0);
        };
    });
    QTest::newRow("align bottoms") << Case([](ControllerFixture &f) {
        auto active = box(f, QStringLiteral("Active"), 0, 100, 20, 50);
        auto other = box(f, QStringLiteral("Other"), 0, 0, 20, 20);
        f.model->selectElement(active);
        f.model->selectElement(other);
        f.model->setActiveElement(active);
        return [&f, other] {
            // The active element's bottom edge is at 100 + 50 = 150, so the other, 20 high, goes
            // to 130. The x stays as it was.
            f.controller.slotAlignElements(WzSkinController::Bottom);
            QCOMPARE(other->y(), 130.0);
            QCOMPARE(other->x(), 0.0);
        };
    });
    QTest::newRow("distribute three") << Case([](ControllerFixture &f) {
        const auto a = box(f, QStringLiteral("A"), 0, 0, 10, 10);
        const auto b = box(f, QStringLiteral("B"), 10, 0, 10, 10);
        const auto c = box(f, QStringLiteral("C"), 100, 0, 10, 10);
        for (const SkinElementSPtr &e : {SkinElementSPtr(a), SkinElementSPtr(b), SkinElementSPtr(c)})
            f.model->selectElement(e);
        return [&f, b] {
            // The outer two stay and set the span: 100 over two steps is 50 each, so b alone
            // moves, from 10 to 50.
            f.controller.slotDistributeElements(WzSkinController::Left);
            QCOMPARE(f.stack.text(0), QStringLiteral("Distribute Elements"));
            QCOMPARE(f.stack.command(0)->childCount(), 1);
            QCOMPARE(b->x(), 50.0);
        };
    });
    // Of two elements at the same place, the one selected later ranks first.
    QTest::newRow("distribute equal places") << Case([](ControllerFixture &f) {
        const auto first = box(f, QStringLiteral("First"), 0, 0, 10, 10);
        const auto second = box(f, QStringLiteral("Second"), 0, 0, 10, 10);
        const auto third = box(f, QStringLiteral("Third"), 30, 0, 10, 10);
        const auto fourth = box(f, QStringLiteral("Fourth"), 90, 0, 10, 10);
        for (const SkinElementSPtr &e :
             {SkinElementSPtr(first), SkinElementSPtr(second), SkinElementSPtr(third), SkinElementSPtr(fourth)})
            f.model->selectElement(e);
        return [&f, first, second, third] {
            // The span of 90 over three steps gives 30 each. Second ranks before First and keeps
            // 0, First goes to 30 and Third from 30 to 60.
            f.controller.slotDistributeElements(WzSkinController::Left);
            QCOMPARE(second->x(), 0.0);
            QCOMPARE(first->x(), 30.0);
            QCOMPARE(third->x(), 60.0);
        };
    });
    QTest::newRow("distribute needs three") << Case([](ControllerFixture &f) {
        f.model->selectElement(box(f, QStringLiteral("A"), 0, 0, 10, 10));
        f.model->selectElement(box(f, QStringLiteral("B"), 50, 0, 10, 10));
        return [&f] {
            // Two elements have none between them to place, so not even an empty command is
            // pushed.
            f.controller.slotDistributeElements(WzSkinController::Left);
            QCOMPARE(f.stack.count(), 0);
        };
    });
    QTest::newRow("centre one") << Case([](ControllerFixture &f) {
        auto a = box(f, QStringLiteral("A"), 0, 0, 100, 10);
        f.model->selectElement(a);
        return [&f, a] {
            // The canvas is 640 wide: (640 - 100) / 2 = 270. The second flag is off, so y is left
            // alone.
            f.controller.slotCenterElements(true, false);
            QCOMPARE(a->x(), 270.0);
            QCOMPARE(a->y(), 0.0);
        };
    });
    QTest::newRow("centre a block") << Case([](ControllerFixture &f) {
        auto a = box(f, QStringLiteral("A"), 0, 0, 50, 10);
        auto b = box(f, QStringLiteral("B"), 200, 400, 100, 10);
        f.model->selectElement(a);
        f.model->selectElement(b);
        return [&f, a, b] {
            // The selection is centred as one block that keeps its inner distances. It spans 0 to
            // 300 across, so both move right by (640 - 300) / 2 = 170, from 0 to 170 and from 200
            // to 370.
            f.controller.slotCenterElements(true, true);
            QCOMPARE(a->x(), 170.0);
            QCOMPARE(b->x(), 370.0);
            QCOMPARE(a->y(), 35.0); // (480 - 410) / 2
        };
    });
    QTest::newRow("centre nothing") << Case([](ControllerFixture &f) {
        return [&f] {
            // An empty selection still pushes a step here, one without children.
            f.controller.slotCenterElements(true, true);
            QCOMPARE(f.stack.count(), 1);
            QCOMPARE(f.stack.command(0)->childCount(), 0);
        };
    });
    QTest::newRow("match width") << Case([](ControllerFixture &f) {
        auto active = box(f, QStringLiteral("Active"), 0, 0, 120.9f, 20);
        auto other = box(f, QStringLiteral("Other"), 0, 0, 80, 30);
        f.model->selectElement(active);
        f.model->selectElement(other);
        f.model->setActiveElement(active);
        return [&f, other] {
            // The active width of 120.9 is cut to 120, not rounded to 121. With the second flag
            // off the height of 30 is kept.
            f.controller.slotMatchSizes(true, false);
            QCOMPARE(f.stack.text(0), QStringLiteral("Resize Elements"));
            QCOMPARE(other->storedWidth(), 120.0f);
            QCOMPARE(other->storedHeight(), 30.0f);
        };
    });
    QTest::newRow("match sizes of a marker") << Case([](ControllerFixture &f) {
        auto marker = addElement<SkinElementMarker>(f.model, QStringLiteral("Marker"));
        f.model->selectElement(marker);
        f.model->selectElement(box(f, QStringLiteral("Other"), 0, 0, 80, 30));
        // The marker is the reference and has no size to copy, so the whole edit is dropped,
        // although a box with a size is selected too.
        f.model->setActiveElement(marker);
        return [&f] {
            f.controller.slotMatchSizes(true, true);
            QCOMPARE(f.stack.count(), 0);
        };
    });
}

void tst_SkinElementTree::arranging()
{
    QFETCH(Case, setup);
    ControllerFixture f;
    const std::function<void()> edits = setup(f);
    QVERIFY(f.roundTrip(edits));
}

// An element can be active without being selected. Deleting then pushes no command, but it still
// clears the active element and announces the change once.
void tst_SkinElementTree::deletingNothing()
{
    ControllerFixture f;
    auto a = box(f, QStringLiteral("A"), 0, 0, 10, 10);
    f.model->setActiveElement(a);
    QSignalSpy selection(&f.controller, &WzSkinController::signalSelectionChanged);
    f.controller.slotDeleteSelectedElements();
    QCOMPARE(f.stack.count(), 0);
    QVERIFY(!f.model->activeElement());
    QCOMPARE(selection.count(), 1);
}

// With Alt held, the element goes to the new parent's corner instead of keeping its canvas place:
// x is 0, not 130 - 100 = 30, and the canvas x is the parent's 100.
void tst_SkinElementTree::reparentToCornerWithAlt()
{
    ControllerFixture f;
    auto parent = box(f, QStringLiteral("Parent"), 100, 50, 300, 300);
    auto a = box(f, QStringLiteral("A"), 130, 70, 20, 20);
    f.model->selectElement(a);
    // Simulated key events need a window to go to.
    QWindow window;
    window.show();
    // The slot has no argument for the modifier, so the key must be down before the call. It is
    // released right after, so that Alt doesn't stay held for whatever runs next.
    QTest::keyPress(&window, Qt::Key_Alt, Qt::AltModifier);
    f.controller.slotRearrangeSelectedElements(parent, -1);
    QTest::keyRelease(&window, Qt::Key_Alt, Qt::NoModifier);
    QCOMPARE(a->x(), 0.0);
    QCOMPARE(a->y(), 0.0);
    QCOMPARE(a->canvasX(), 100.0f);
    f.stack.undo();
    QCOMPARE(a->x(), 130.0);
}

// The generated main() creates the application object, which the QWindow above can't do without.
// The moc file is included below because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(tst_SkinElementTree)
#include "tst_skinelementtree.moc"

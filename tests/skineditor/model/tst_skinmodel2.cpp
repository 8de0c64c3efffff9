// The editor's skin model: free and scoped element IDs, ID lookups with patterns, the
// selection and view state signals, what each announced change touched, the bounding box,
// and loading.

#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementcontainer.h"
#include "skin/elements/skinelementhotspot.h"
#include "skin/elements/skinelementmarker.h"
#include "skin/elements/skinelementrectangle.h"
#include "skin/skinelementaction.h"
#include "skin/skinvariable.h"
#include "skineditor/model/skinidindex.h"
#include "support/skineditortesting.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// Gives the new element a null ID, for tests that look at geometry and not at names. A child's
// position counts from its parent: boundingBoxCoversTheShownElements() puts a marker at (300, 250)
// into a frame at (100, 50) and expects it at (400, 300).
template <typename Kind>
QSharedPointer<Kind> addElementAt(const SkinModel2SPtr &model, float x, float y, const SkinElementSPtr &parent = {})
{
    auto element = addElement<Kind>(model, QString(), parent);
    element->setX(x);
    element->setY(y);
    return element;
}

// Builds a tree and returns the elements whose uniqueness the row expects, in order.
using TreeBuilder = std::function<QList<SkinElementSPtr>(const SkinModel2SPtr &)>;

// An edit of the skin or of the editor's view, as the editor makes it, on two boxes "a" and
// "b" (selected, "a" active) of the fixture's skin.
using Edit = std::function<void(ControllerFixture &)>;

} // namespace

// Test columns and QFETCH carry values in a QVariant, which needs these function types known to
// the meta-type system. The macro specializes a Qt template, so it has to stand outside the
// unnamed namespace and ahead of the first addColumn() that uses the type.
Q_DECLARE_METATYPE(TreeBuilder)
Q_DECLARE_METATYPE(Edit)

class TestSkinModel2 : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once, before the first data function and the first test, so each test
    // finds the vocabulary filled.
    void initTestCase() { fillSkinVocabulary(); }
    void uniqueIdTakesTheFirstFreeNumber_data();
    void uniqueIdTakesTheFirstFreeNumber();
    void idLookupsAcceptExactIdsAndPatterns_data();
    void idLookupsAcceptExactIdsAndPatterns();
    void idsAreUniqueWithinTheirScope_data();
    void idsAreUniqueWithinTheirScope();
    void selectionChangesSignalOnlyWhenTheyChangeSomething();
    void changesTellWhatTheyTouched_data();
    void changesTellWhatTheyTouched();
    void derivedLookupsFollowTheDocument();
    void expandedModeFollowsTheExpandedElement();
    void activeElementKeepsAFiniteAspectRatio();
    void boundingBoxCoversTheShownElements();
    void loadClearsTheSelectionAndCollectsWarnings();
};

void TestSkinModel2::uniqueIdTakesTheFirstFreeNumber_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("expected");
    QTest::newRow("after two") << QStringList{QStringLiteral("Button 1"), QStringLiteral("Button 2")} << "Button"
                               << QChar(u' ') << "Button 3";
    // The numbering takes the lowest free number and doesn't go on from the highest one in use:
    // with "Button 2" alone in the skin, "Button 1" is the answer.
    QTest::newRow("a gap") << QStringList{QStringLiteral("Button 2")} << "Button" << QChar(u' ') << "Button 1";
    // The bare "Title" uses up no number. Counting starts at "Title_1", which is taken, so the
    // result is "Title_2"; the separator is part of the ID that is compared.
    QTest::newRow("underscore") << QStringList{QStringLiteral("Title"), QStringLiteral("Title_1")} << "Title"
                                << QChar(u'_') << "Title_2";
    // A free ID is never one that a pattern-looking base would match as a pattern.
    QTest::newRow("pattern base") << QStringList{QStringLiteral("#x 1")} << "#x" << QChar(u' ') << "#x 2";
}

void TestSkinModel2::uniqueIdTakesTheFirstFreeNumber()
{
    QFETCH(QStringList, ids);
    QFETCH(QString, base);
    QFETCH(QChar, separator);
    // Every row gets a model of its own, so IDs added for one row can't take numbers from the
    // next.
    const SkinModel2SPtr model = SkinModel2::create();
    for (const QString &id : std::as_const(ids))
        addElement<SkinElementRectangle>(model, id);
    QTEST(model->uniqueId(base, separator), "expected");
}

void TestSkinModel2::idLookupsAcceptExactIdsAndPatterns_data()
{
    QTest::addColumn<QString>("lookup");
    QTest::addColumn<bool>("exists");
    // The skin holds "Root", "Button" and one long ID. A lookup without a prefix has to equal an
    // ID in full and in case; one that starts with # or % is a regular expression that may match
    // anywhere in an ID unless it anchors itself, which is why "%tto" finds "Button" and "Bu"
    // finds nothing.
    QTest::newRow("exact") << "Button" << true;
    QTest::newRow("exact is case-sensitive") << "button" << false;
    QTest::newRow("part of an id") << "Bu" << false;
    QTest::newRow("hash pattern") << "#^Bu" << true;
    QTest::newRow("percent pattern inside") << "%tto" << true;
    QTest::newRow("pattern matching nothing") << "#^Box$" << false;
    QTest::newRow("invalid pattern") << "#(Bu" << false;
    QTest::newRow("the root's id") << "Root" << true;
    // PCRE reads settings such as these at the very start of a pattern and nowhere else. Ordinary
    // pattern text put in front of them would make the whole pattern invalid, and this row would
    // then find nothing.
    QTest::newRow("pattern own match limit") << "#(*LIMIT_MATCH=1)(*UCP)^Bu" << true;
    // "u?" is two characters, so the pattern is about twice the allowed length. It would match
    // "Button" if it ran, since each "u?" may match nothing; the expected false therefore comes
    // from the length limit and not from a failed match.
    QTest::newRow("pattern too long") << QStringLiteral("#^B")
                                             + QStringLiteral("u?").repeated(SkinIdIndex::MaxPatternLength)
                                      << false;
    // Catastrophic backtracking ends at the match limit with no match.
    QTest::newRow("runaway pattern") << "#(a+)+$" << false;
}

void TestSkinModel2::idLookupsAcceptExactIdsAndPatterns()
{
    QFETCH(QString, lookup);
    const SkinModel2SPtr model = SkinModel2::create();
    model->root()->setId(QStringLiteral("Root"));
    addElement<SkinElementRectangle>(model, QStringLiteral("Button"));
    // Food for the runaway pattern: (a+)+$ can split forty letters "a" into groups in a vast
    // number of ways, and the closing "!" makes each of them fail. A lookup without a match limit
    // would hang on this ID, also in rows that add other patterns of that kind.
    addElement<SkinElementRectangle>(model, QString(40, QLatin1Char('a')) + QLatin1Char('!'));
    QTEST(model->elementIdExists(lookup), "exists");
    // The same answers from an index that collects the IDs only at its second lookup.
    SkinIdIndex lazy(model->root(), SkinIdIndex::Collect::AtSecondLookup);
    // Asked twice on purpose. The first lookup is answered before the IDs are collected and the
    // second from the collected ones, so both ways have to agree with elementIdExists().
    QTEST(lazy.matches(lookup), "exists");
    QTEST(lazy.matches(lookup), "exists");
}

void TestSkinModel2::idsAreUniqueWithinTheirScope_data()
{
    // A row can't hold finished elements, because the model they belong to is made when the row
    // runs. It holds a builder instead, and the flags in "unique" stand in the order in which the
    // builder returns its elements.
    QTest::addColumn<TreeBuilder>("build");
    QTest::addColumn<QList<bool>>("unique");
    using Rect = SkinElementRectangle;
    QTest::newRow("two plain elements") << TreeBuilder([](const SkinModel2SPtr &m) {
        return QList<SkinElementSPtr>{addElement<Rect>(m, QStringLiteral("X")),
                                      addElement<Rect>(m, QStringLiteral("X")),
                                      addElement<Rect>(m, QStringLiteral("Y"))};
    }) << QList<bool>{false, false, true};
    // An empty ID is compared like any other, so two elements without a name clash with each
    // other.
    QTest::newRow("two empty ids") << TreeBuilder([](const SkinModel2SPtr &m) {
        return QList<SkinElementSPtr>{addElement<Rect>(m, QStringLiteral("")), addElement<Rect>(m, QStringLiteral(""))};
    }) << QList<bool>{false, false};
    // Elements below different top-level cloners are in different scopes, so both may be called
    // "title".
    QTest::newRow("two top-level cloners") << TreeBuilder([](const SkinModel2SPtr &m) {
        auto a = addElement<SkinElementCloner>(m, QStringLiteral("A"));
        auto b = addElement<SkinElementCloner>(m, QStringLiteral("B"));
        return QList<SkinElementSPtr>{addElement<Rect>(m, QStringLiteral("title"), a),
                                      addElement<Rect>(m, QStringLiteral("title"), b)};
    }) << QList<bool>{true, true};
    // A plain element outside the cloners clashes with the elements inside each of them. That one
    // "title" turns all three flags false, although the two cloned ones didn't clash in the row
    // before.
    QTest::newRow("cloners and a plain element") << TreeBuilder([](const SkinModel2SPtr &m) {
        auto a = addElement<SkinElementCloner>(m, QStringLiteral("A"));
        auto b = addElement<SkinElementCloner>(m, QStringLiteral("B"));
        return QList<SkinElementSPtr>{addElement<Rect>(m, QStringLiteral("title"), a),
                                      addElement<Rect>(m, QStringLiteral("title"), b),
                                      addElement<Rect>(m, QStringLiteral("title"))};
    }) << QList<bool>{false, false, false};
    // The outermost cloner sets the scope. The inner cloner "B" opens none of its own, so its
    // "title" meets the "title" that stands directly in "A".
    QTest::newRow("one cloner, nested") << TreeBuilder([](const SkinModel2SPtr &m) {
        auto outer = addElement<SkinElementCloner>(m, QStringLiteral("A"));
        auto inner = addElement<SkinElementCloner>(m, QStringLiteral("B"), outer);
        return QList<SkinElementSPtr>{addElement<Rect>(m, QStringLiteral("title"), outer),
                                      addElement<Rect>(m, QStringLiteral("title"), inner)};
    }) << QList<bool>{false, false};
    // Hotspots scope their children as cloners do, and the next row shows that the two kinds also
    // keep apart from each other.
    QTest::newRow("two hotspot templates") << TreeBuilder([](const SkinModel2SPtr &m) {
        auto a = addElement<SkinElementHotspot>(m, QStringLiteral("A"));
        auto b = addElement<SkinElementHotspot>(m, QStringLiteral("B"));
        return QList<SkinElementSPtr>{addElement<Rect>(m, QStringLiteral("label"), a),
                                      addElement<Rect>(m, QStringLiteral("label"), b)};
    }) << QList<bool>{true, true};
    QTest::newRow("hotspot template and cloner") << TreeBuilder([](const SkinModel2SPtr &m) {
        auto a = addElement<SkinElementHotspot>(m, QStringLiteral("A"));
        auto b = addElement<SkinElementCloner>(m, QStringLiteral("B"));
        return QList<SkinElementSPtr>{addElement<Rect>(m, QStringLiteral("label"), a),
                                      addElement<Rect>(m, QStringLiteral("label"), b)};
    }) << QList<bool>{true, true};
    // A template itself is a plain element.
    QTest::newRow("a template and its own id") << TreeBuilder([](const SkinModel2SPtr &m) {
        auto a = addElement<SkinElementHotspot>(m, QStringLiteral("label"));
        return QList<SkinElementSPtr>{a, addElement<Rect>(m, QStringLiteral("label"), a)};
    }) << QList<bool>{false, false};
}

void TestSkinModel2::idsAreUniqueWithinTheirScope()
{
    QFETCH(TreeBuilder, build);
    QFETCH(QList<bool>, unique);
    const SkinModel2SPtr model = SkinModel2::create();
    const QList<SkinElementSPtr> elements = build(model);
    QList<bool> found;
    // Asks for one element at a time; the second half of the test gets its flags from the
    // collected warnings. The two lists must be equal, or the editor would show a warning that a
    // single check denies.
    for (const SkinElementSPtr &element : elements)
        found << model->isIdUnique(element);
    QCOMPARE(found, unique);
    // A null element counts as unique, so callers may ask without an element at hand.
    QVERIFY(model->isIdUnique({}));
    // The warnings apply the same rule in one pass.
    model->collectElementWarnings();
    QList<bool> warned;
    // An element without warnings has no entry, and value() then gives an empty list, which reads
    // as unique. The test looks for this one code, so other warnings on an element don't disturb
    // the comparison.
    for (const SkinElementSPtr &element : elements)
        warned << !model->elementWarnings.value(element).contains(SkinModel2::IdNotUnique);
    QCOMPARE(warned, unique);
}

void TestSkinModel2::selectionChangesSignalOnlyWhenTheyChangeSomething()
{
    const SkinModel2SPtr model = SkinModel2::create();
    const auto box = addElement<SkinElementRectangle>(model, QStringLiteral("Box"));
    // The spy starts after the box is in the skin, so announcements made while building don't
    // count.
    QSignalSpy changed(model.data(), &SkinModel2::changed);
    // The root can't be selected: this call neither enters the selection nor signals. Of the three
    // calls, just the first one for the box does, hence one element and one signal.
    model->selectElement(model->root());
    model->selectElement(box);
    model->selectElement(box);
    QCOMPARE(model->selection, QList<SkinElementSPtr>{box});
    QCOMPARE(changed.count(), 1);
    // Making the root active leaves no active element, and that counts as a change: the signal
    // count goes from 1 to 2.
    model->setActiveElement(model->root());
    QVERIFY(!model->activeElement());
    QCOMPARE(changed.count(), 2);
    // Each deselectAll() announces, the second one too although nothing is selected any more,
    // which takes the count from 2 to 4.
    model->deselectAll();
    model->deselectAll();
    QCOMPARE(changed.count(), 4);
    // Hovering only repaints the canvas: no changed(), one highlightChanged() per new element.
    QSignalSpy highlighted(model.data(), &SkinModel2::highlightChanged);
    model->setHighlightedElement(box);
    model->setHighlightedElement(box);
    QCOMPARE(model->highlightedElement(), SkinElementSPtr(box));
    QCOMPARE(highlighted.count(), 1);
    QCOMPARE(changed.count(), 4);

    SkinVariable variable;
    QList<SkinVariable *> announced;
    connect(model.data(), &SkinModel2::variableSelected, this, [&announced](SkinVariable *v) { announced << v; });
    // Selecting a variable has its own signal, which passes the same pointer on. The count of
    // changed() stays at 4, so views of the elements aren't refreshed for it.
    model->selectVariable(&variable);
    QCOMPARE(announced, QList<SkinVariable *>{&variable});
    QCOMPARE(changed.count(), 4);
}

void TestSkinModel2::changesTellWhatTheyTouched_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<int>("changes");
    QTest::addColumn<QStringList>("moved");
    QTest::addColumn<bool>("newRevision");

    using M = SkinModel2;
    // Looks the box up when the edit runs, since the fixture doesn't exist yet while the rows are
    // built. The edits capture this helper by value, as it is gone once the data function returns.
    const auto element = [](ControllerFixture &f, const char *id) {
        return f.model->root()->findElementsById(QLatin1String(id), false);
    };
    QTest::newRow("select") << Edit([element](ControllerFixture &f) { f.model->selectOnly(element(f, "b")); })
                            << int(M::ViewChange) << QStringList() << false;
    // Moving leaves the document revision alone and names the moved elements instead. Lookups that
    // depend on IDs and references can so be kept during a drag, while views still learn which
    // boxes to redraw.
    QTest::newRow("arrow move of the selection")
        << Edit([](ControllerFixture &f) { f.controller.slotMoveSelectedElements(1, 0); }) << int(M::GeometryChange)
        << QStringList({QStringLiteral("a"), QStringLiteral("b")}) << false;
    // The move and its undo each announce the same two boxes. The flags add up to GeometryChange
    // alone, so undoing a move is as cheap for the views as the move.
    const Edit moveUndone = [](ControllerFixture &f) {
        f.controller.slotMoveSelectedElements(0, 1);
        f.stack.undo();
    };
    QTest::newRow("move undone") << moveUndone << int(M::GeometryChange)
                                 << QStringList({QStringLiteral("a"), QStringLiteral("b")}) << false;
    QTest::newRow("resize") << Edit([](ControllerFixture &f) { f.controller.slotResizeSelectedElements(0, 0, 5, 5); })
                            << int(M::GeometryChange) << QStringList({QStringLiteral("a"), QStringLiteral("b")})
                            << false;
    // The carrier holds the new value and PropId names the property to take over. An ID is
    // something other elements refer to, so this is a document change with a new revision and no
    // moved elements.
    const Edit rename = [element](ControllerFixture &f) {
        auto renamed = carrier<SkinElementRectangle>(f.model);
        renamed->setId(QStringLiteral("c"));
        f.controller.slotModifyElement(element(f, "a"), renamed, SkinPropertyIds::PropId);
    };
    QTest::newRow("rename") << rename << int(M::DocumentChange) << QStringList() << true;
    // The deleted boxes were selected, so the edit touches the document and the view, and both
    // flags must arrive.
    QTest::newRow("delete") << Edit([](ControllerFixture &f) { f.controller.slotDeleteSelectedElements(); })
                            << int(M::DocumentChange | M::ViewChange) << QStringList() << true;
    // A bare emitChanged() says nothing about what was touched, so it has to count as a document
    // change: views then look everything up again rather than keep something outdated.
    QTest::newRow("any other announcement") << Edit([](ControllerFixture &f) { f.model->emitChanged(); })
                                            << int(M::DocumentChange) << QStringList() << true;
}

void TestSkinModel2::changesTellWhatTheyTouched()
{
    QFETCH(Edit, edit);
    QFETCH(QStringList, moved);
    silenceUndoLog();
    ControllerFixture f;
    const auto a = addElement<SkinElementRectangle>(f.model, QStringLiteral("a"));
    const auto b = addElement<SkinElementRectangle>(f.model, QStringLiteral("b"));
    for (const auto &box : {a, b}) {
        box->setWidth(50, true);
        box->setHeight(50, true);
    }
    f.model->selectOnly(a);
    f.model->selectElement(b);
    // Taken after the setup, and the connection below is made after it too, so that adding, sizing
    // and selecting the boxes don't count towards the edit.
    const quint64 revision = f.model->documentRevision();
    // What the views see: every announcement of the edit.
    SkinModel2::Changes changes;
    QStringList movedIds;
    // lastChanges() and lastMovedElements() describe the latest announcement, so they are read
    // inside the slot. Read after the edit they would miss the earlier announcements of an edit
    // that makes several, such as a move and its undo.
    connect(f.model.data(), &SkinModel2::changed, this, [&] {
        changes |= f.model->lastChanges();
        for (const SkinElementSPtr &element : f.model->lastMovedElements())
            movedIds << element->id();
    });
    edit(f);
    QTEST(int(changes), "changes");
    // Several announcements may name the same box and in any order; sorted and without repeats,
    // the list can be compared with the row's.
    movedIds.sort();
    movedIds.removeDuplicates();
    QCOMPARE(movedIds, moved);
    QTEST(f.model->documentRevision() != revision, "newRevision");
}

// What the views look up after every edit (the targets the action tables check, whether node
// markers show copies) holds until the document changes, and changes with it.
void TestSkinModel2::derivedLookupsFollowTheDocument()
{
    silenceUndoLog();
    ControllerFixture f;
    const auto box = addElement<SkinElementRectangle>(f.model, QStringLiteral("box"));
    const auto marker = addElement<SkinElementMarker>(f.model, QStringLiteral("marker"));
    auto action = SkinElementActionSPtr::create(box);
    action->type = 35; // show, naming an element
    action->actionTarget = QStringLiteral("later");
    box->actions << action;
    // The fields above are written directly, past the controller, so the change has to be
    // announced by hand. Without it the lookups could go on answering for the previous revision.
    f.model->emitChanged();
    // Both questions are asked while the answer is no, which gives the model the chance to
    // remember it. The later checks then show that a remembered answer is dropped.
    QVERIFY(!f.model->isActionTargetValid(action));
    QVERIFY(!f.model->hasMarkerTargets());

    auto renamed = carrier<SkinElementRectangle>(f.model);
    renamed->setId(QStringLiteral("later"));
    // The controller announces the rename itself. The action wasn't touched, yet its target
    // "later" now exists.
    f.controller.slotModifyElement(box, renamed, SkinPropertyIds::PropId);
    QVERIFY(f.model->isActionTargetValid(action));
    marker->setNormalCloneId(QStringLiteral("later"));
    f.model->emitChanged();
    QVERIFY(f.model->hasMarkerTargets());
    // Undoing the rename takes "later" out of the skin again. The action and the marker still name
    // it, so both answers fall back to no through the change of one other element.
    f.stack.undo();
    QVERIFY(!f.model->isActionTargetValid(action));
    QVERIFY(!f.model->hasMarkerTargets());
}

void TestSkinModel2::expandedModeFollowsTheExpandedElement()
{
    const SkinModel2SPtr model = SkinModel2::create();
    const auto box = addElement<SkinElementRectangle>(model, QStringLiteral("Box"));
    QSignalSpy changed(model.data(), &SkinModel2::changed);
    // The second call with the same element is silent. Expanding the root means leaving the mode,
    // which is one more change.
    model->setExpandedElement(box);
    model->setExpandedElement(box);
    QVERIFY(model->expandedMode());
    QCOMPARE(changed.count(), 1);
    model->setExpandedElement(model->root());
    QVERIFY(!model->expandedMode());
    QCOMPARE(changed.count(), 2);
}

void TestSkinModel2::activeElementKeepsAFiniteAspectRatio()
{
    const SkinModel2SPtr model = SkinModel2::create();
    const auto box = addElement<SkinElementRectangle>(model, QStringLiteral("Box"));
    box->setWidth(200, true);
    box->setHeight(50, true);
    model->setActiveElement(box);
    // 200 / 50 gives 4. With the height at 0 the division would give infinity, so making the box
    // active again must leave the earlier 4 in place for later resizing in proportion.
    QCOMPARE(box->aspectRatio, 4.0f);
    box->setHeight(0, true);
    model->setActiveElement(box);
    QCOMPARE(box->aspectRatio, 4.0f);
}

void TestSkinModel2::boundingBoxCoversTheShownElements()
{
    const SkinModel2SPtr model = SkinModel2::create();
    const auto frame = addElementAt<SkinElementContainer>(model, 100, 50);
    frame->setWidth(200, true);
    frame->setHeight(100, true);
    addElementAt<SkinElementMarker>(model, 300, 250, frame); // a point at (400, 300)
    // The setters don't announce anything here, so the box is brought up to date by hand. Frame
    // and marker lie within the page, and the result is the page itself, from (0, 0) to (640,
    // 480).
    model->updateBoundingBox();
    QCOMPARE(model->boundingBoxMin, QPointF(0, 0));
    QCOMPARE(model->boundingBoxMax, QPointF(640, 480));

    // Beyond the page, an element widens the box only where the canvas shows it.
    const auto outside = addElementAt<SkinElementRectangle>(model, 700, 500);
    model->emitChanged();
    QCOMPARE(model->boundingBoxMax, QPointF(640, 480));
    // A plain field that signals nothing, so the box has to be recomputed after it. The page's
    // corner then gives way to the far corner of the element at (700, 500).
    model->showOffCanvasElements = true;
    model->updateBoundingBox();
    QCOMPARE(model->boundingBoxMax, QPointF(700 + outside->width(), 500 + outside->height()));

    // While an element is expanded, the box covers it and its content in place of the page. The
    // frame gives the minimum (100, 50) and ends at (300, 150), but the marker reaches (400, 300).
    // The element at (700, 500) isn't in the frame and no longer counts.
    model->setExpandedElement(frame);
    QCOMPARE(model->boundingBoxMin, QPointF(100, 50));
    QCOMPARE(model->boundingBoxMax, QPointF(400, 300));

    // Placed at 100 - 130.5 = -30.5 across and 50 + 10 = 60 down. It moves the left edge of the
    // box outwards, fraction included, while the frame's top at 50 stays the upper edge.
    const auto left = addElementAt<SkinElementRectangle>(model, -130.5f, 10, frame);
    model->emitChanged();
    QCOMPARE(model->boundingBoxMin, QPointF(-30.5, 50));
    QCOMPARE(model->boundingBoxMax, QPointF(400, 300));
    Q_UNUSED(left);
}

void TestSkinModel2::loadClearsTheSelectionAndCollectsWarnings()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("twins.wzsk"));
    {
        // The writer lives in a block of its own, so the skin exists just as a file when the
        // second model loads it. A result of 0 means success for save() and load().
        const SkinModel2SPtr writer = SkinModel2::create();
        addElement<SkinElementRectangle>(writer, QStringLiteral("Twin"));
        addElement<SkinElementRectangle>(writer, QStringLiteral("Twin"));
        QCOMPARE(writer->save(file, false), 0);
    }
    const SkinModel2SPtr model = SkinModel2::create();
    // Gives the load something to clear: an element that is selected and active, and that is gone
    // from the skin afterwards.
    const auto old = addElement<SkinElementRectangle>(model, QStringLiteral("Old"));
    model->selectElement(old);
    model->setActiveElement(old);
    QCOMPARE(model->load(file, false), 0);
    QVERIFY(model->selection.isEmpty());
    QVERIFY(!model->activeElement());
    // Loading collects the warnings without a further call. There is one entry for each twin and
    // none for the element held before.
    QCOMPARE(model->elementWarnings.size(), 2);
    for (const QList<int> &codes : std::as_const(model->elementWarnings))
        QCOMPARE(codes, QList<int>{SkinModel2::IdNotUnique});

    // A failed load reports the skin's own result.
    QVERIFY(model->load(dir.filePath(QStringLiteral("missing.wzsk")), false) != 0);
    QVERIFY(model->selection.isEmpty());
}

// Runs the tests with a core application and no GUI, so they need no display. The moc file has to
// be included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestSkinModel2)
#include "tst_skinmodel2.moc"

// The skin editor's element tree in its scroll area, driven by scripted mouse and key
// events: row geometry and height, row drags that rearrange the selection (a table of
// drops with the parent and index each gives), clicks, the editor-only toggles, keys,
// renaming in place, context menus, tool tips; and the breadcrumbs.

#include "../droptesting.h"
#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementcontainer.h"
#include "skin/elements/skinelementimage.h"
#include "skin/elements/skinelementrectangle.h"
#include "skin/elements/skinelementscrollarea.h"
#include "skin/media/skinsound.h"
#include "skineditor/controller/skindropformats.h"
#include "skineditor/tree/breadcrumbswidget.h"
#include "skineditor/tree/skintree.h"
#include "skineditor/tree/treescrollarea.h"
#include "support/hostilepictures.h"
#include "support/skineditortesting.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>

namespace {

constexpr int Row = SkinTree::NormalRowHeight;

// The centre of row k.
int rowY(int k)
{
    return k * Row + Row / 2;
}

SkinSoundSPtr addSound(const SkinModel2SPtr &model, const QString &id)
{
    auto sound = SkinSoundSPtr::create(model);
    sound->setId(id);
    model->sounds.append(sound);
    return sound;
}

// The tree in its scroll area, as the window wires them.
struct Tree
{
    explicit Tree(const SkinModel2SPtr &model)
        : model(model)
        , area(controller)
        , tree(controller, model, &window)
    {
        silenceUndoLog();
        area.tree = &tree;
        area.setWidget(&tree);
        area.setParent(&window);
        area.resize(400, 400);
        QObject::connect(model.data(), &SkinModel2::changed, &tree, &SkinTree::slotUpdateTree);
        QObject::connect(&tree, &SkinTree::signalScrollToYPos, &area, &TreeScrollArea::slotScrollToYPos);
        QObject::connect(&area, &TreeScrollArea::signalScrollPosChanged, &tree, &SkinTree::setScrollPosition);
        window.resize(400, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        tree.slotUpdateTree();
        tree.repaint();
    }
    ~Tree() { area.takeWidget(); }

    void click(int y, Qt::KeyboardModifiers mods = {}, int x = 150)
    {
        QTest::mouseClick(&tree, Qt::LeftButton, mods, {x, y});
    }
    void move(QPoint p, Qt::MouseButtons buttons = Qt::LeftButton)
    {
        QMouseEvent event(QEvent::MouseMove, QPointF(p), QPointF(tree.mapToGlobal(p)), Qt::NoButton, buttons, {});
        QApplication::sendEvent(&tree, &event);
    }
    void dragRow(int fromY, int toY, int x = 150)
    {
        QTest::mousePress(&tree, Qt::LeftButton, {}, {x, fromY});
        move({x, (fromY + toY) / 2});
        move({x, toY});
        QTest::mouseRelease(&tree, Qt::LeftButton, {}, {x, toY});
    }
    QUndoStack &stack() { return *controller->undoStack(); }

    SkinModel2SPtr model;
    QWidget window;
    QSharedPointer<WzSkinController> controller = QSharedPointer<WzSkinController>::create(model);
    TreeScrollArea area;
    SkinTree tree;
};

// Rows: C, B, A, A2, A1 (children from the last to the first), then the end zone at 180.
struct ThreeWithGroup
{
    SkinModel2SPtr model = SkinModel2::create();
    QSharedPointer<SkinElementContainer> a = addElement<SkinElementContainer>(model, QStringLiteral("A"));
    QSharedPointer<SkinElementRectangle> a1 = addElement<SkinElementRectangle>(model, QStringLiteral("A1"), a);
    QSharedPointer<SkinElementRectangle> a2 = addElement<SkinElementRectangle>(model, QStringLiteral("A2"), a);
    QSharedPointer<SkinElementRectangle> b = addElement<SkinElementRectangle>(model, QStringLiteral("B"));
    QSharedPointer<SkinElementRectangle> c = addElement<SkinElementRectangle>(model, QStringLiteral("C"));

    SkinElementSPtr byId(const QString &id) const
    {
        return id == QStringLiteral("Root") ? model->root() : model->root()->findElementsById(id, false);
    }
};

QStringList ids(const QList<SkinElementSPtr> &elements)
{
    QStringList list;
    for (const SkinElementSPtr &e : elements)
        list << e->id();
    return list;
}

QStringList menuTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator())
            texts << action->text();
    }
    return texts;
}

} // namespace

class TestSkinTree : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { fillSkinVocabulary(); }
    void rowsAndHeight();
    void expandedModeShowsTheSubtree();
    void rowDrops_data();
    void rowDrops();
    void dragsBeyondTheVisiblePartScroll();
    void revealOpensTheBranches();
    void clicksSelect();
    void togglesMakeNoUndoStep();
    void keys();
    void renaming();
    void contextMenus();
    void paintingShowsStateAtAGlance();
    void toolTipsShowTextAsWritten();
    void longIdsKeepBothEndsAndShowWholeInTheTip();
    void positionText_data();
    void positionText();
    void breadcrumbs();
    void dragEnter_data();
    void dragEnter();
    void filesDroppedOnARow();
    void largePicturesDroppedOnARowAreRefused_data();
    void largePicturesDroppedOnARowAreRefused();
    void toolboxItemsDroppedOnARow();
    void soundsDroppedBelowTheRows();
};

void TestSkinTree::rowsAndHeight()
{
    const SkinModel2SPtr empty = SkinModel2::create();
    Tree bare(empty);
    QCOMPARE(bare.tree.height(), 1);

    ThreeWithGroup s;
    Tree t(s.model);
    QCOMPARE(t.tree.height(), 5 * Row + SkinTree::EndZoneHeight);
    QCOMPARE(t.tree.elementAt(0, rowY(0)), SkinElementSPtr(s.c));
    QCOMPARE(t.tree.elementAt(0, rowY(3)), SkinElementSPtr(s.a2));
    QVERIFY(!t.tree.elementAt(0, 5 * Row + 2));
    QCOMPARE(t.tree.rowCenter(s.a1), rowY(4));
    QCOMPARE(ids(t.tree.collectElementsInRange(rowY(3), rowY(1))),
             (QStringList{QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("A2")}));

    s.a->guiTreeOpen = false;
    s.model->emitChanged();
    QCOMPARE(t.tree.height(), 3 * Row + SkinTree::EndZoneHeight);
    QCOMPARE(t.tree.rowCenter(s.a1), -1);

    // The Sounds section: a header and a row per sound while it is open.
    addSound(s.model, QStringLiteral("Click"));
    addSound(s.model, QStringLiteral("Beep"));
    s.model->emitChanged();
    QCOMPARE(t.tree.height(), 6 * Row + SkinTree::EndZoneHeight);
    const int header = 3 * Row + SkinTree::EndZoneHeight + Row / 2;
    QCOMPARE(t.tree.soundRowAt(header + Row), 1);
    t.click(header, {}, 30); // the header's triangle folds the section
    QCOMPARE(t.tree.height(), 4 * Row + SkinTree::EndZoneHeight);
    QCOMPARE(t.tree.soundRowAt(header + Row), -1);

    t.tree.setCompactMode(true);
    QCOMPARE(t.tree.height(), 4 * SkinTree::CompactRowHeight + SkinTree::EndZoneHeight);
    QCOMPARE(t.tree.iconSize, SkinTree::CompactIconSize);
}

void TestSkinTree::expandedModeShowsTheSubtree()
{
    const SkinModel2SPtr model = SkinModel2::create();
    const auto scroller = addElement<SkinElementScrollarea>(model, QStringLiteral("Scroller"));
    const auto first = addElement<SkinElementRectangle>(model, QStringLiteral("First"), scroller);
    const auto last = addElement<SkinElementRectangle>(model, QStringLiteral("Last"), scroller);
    addElement<SkinElementRectangle>(model, QStringLiteral("Outside"));
    Tree t(model);
    model->setExpandedElement(scroller);
    QCOMPARE(t.tree.elementAt(0, rowY(0)), SkinElementSPtr(last));
    QCOMPARE(t.tree.elementAt(0, rowY(1)), SkinElementSPtr(first));
    QCOMPARE(t.tree.height(), 2 * Row + SkinTree::EndZoneHeight);

    // Down on the last row goes round to the first; Up on the first to the last.
    model->selectOnly(first);
    t.tree.selectNeighbour(true);
    QCOMPARE(model->activeElement(), SkinElementSPtr(last));
    t.tree.selectNeighbour(false);
    QCOMPARE(model->activeElement(), SkinElementSPtr(first));
}

void TestSkinTree::rowDrops_data()
{
    // Dragging one row of ThreeWithGroup to a y of the tree; rows C, B, A, A2, A1.
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<int>("toY");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QStringList>("children");
    QTest::addColumn<bool>("undoStep");
    QTest::newRow("into a row's middle") << "C" << rowY(2) << "A"
                                         << QStringList{QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("C")}
                                         << true;
    QTest::newRow("near a line: above the lower row")
        << "C" << 2 * Row + 2 << "Root" << QStringList{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("B")}
        << true;
    QTest::newRow("near a line inside a branch")
        << "B" << 4 * Row - 3 << "A" << QStringList{QStringLiteral("A1"), QStringLiteral("B"), QStringLiteral("A2")}
        << true;
    QTest::newRow("just below the last row")
        << "B" << 5 * Row - 2 << "A" << QStringList{QStringLiteral("B"), QStringLiteral("A1"), QStringLiteral("A2")}
        << true;
    QTest::newRow("the end zone") << "C" << 5 * Row + 2 << "Root"
                                  << QStringList{QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B")} << true;
    QTest::newRow("onto itself") << "B" << rowY(1) + 8 << "Root"
                                 << QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")} << false;
    QTest::newRow("into its own child") << "A" << rowY(4) << "Root"
                                        << QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}
                                        << false;
    QTest::newRow("five pixels is a click")
        << "C" << rowY(0) + 5 << "Root" << QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}
        << false;
}

void TestSkinTree::rowDrops()
{
    QFETCH(QString, dragged);
    QFETCH(int, toY);
    QFETCH(QString, parent);
    QFETCH(QStringList, children);
    QFETCH(bool, undoStep);
    ThreeWithGroup s;
    Tree t(s.model);
    const SkinElementSPtr element = s.byId(dragged);
    t.dragRow(t.tree.rowCenter(element), toY);
    QCOMPARE(s.model->selection, QList<SkinElementSPtr>{element});
    QCOMPARE(ids(s.byId(parent)->children), children);
    QCOMPARE(t.stack().count(), undoStep ? 1 : 0);
    if (undoStep)
        QCOMPARE(t.stack().text(0), QStringLiteral("Rearrange Element \"%1\"").arg(dragged));
    QVERIFY(!t.tree.moving);
    QVERIFY(!t.tree.dropTarget);
}

void TestSkinTree::dragsBeyondTheVisiblePartScroll()
{
    ThreeWithGroup s;
    Tree t(s.model);
    t.tree.visibleHeight = 100; // rows C and B and part of A are in view
    QSignalSpy scrolls(&t.tree, &SkinTree::signalScrollToYPos);
    QTest::mousePress(&t.tree, Qt::LeftButton, {}, {150, rowY(0)});
    t.move({150, rowY(2) + 40});
    // Below the view: the end of the tree, and the view scrolls down by steps.
    QCOMPARE(t.tree.dropTarget, SkinElementSPtr(s.a1));
    QCOMPARE(t.tree.dropPosition, int(SkinTree::DropAtEnd));
    QVERIFY(t.tree.autoScrollTimer.isActive());
    scrolls.clear();
    t.tree.slotScrollTimer();
    QCOMPARE(scrolls.takeFirst().first().toInt(), 100 + 50);
    // Above the view: the first row, and the view scrolls up.
    t.tree.setScrollPosition(100);
    t.move({150, rowY(1) + 6});
    QCOMPARE(t.tree.dropTarget, SkinElementSPtr(s.c));
    QCOMPARE(t.tree.dropPosition, int(SkinTree::DropAbove));
    t.tree.slotScrollTimer();
    QCOMPARE(scrolls.takeFirst().first().toInt(), 100 - 50);
    QTest::mouseRelease(&t.tree, Qt::LeftButton, {}, {150, rowY(1) + 6});
    QVERIFY(!t.tree.autoScrollTimer.isActive());
}

void TestSkinTree::revealOpensTheBranches()
{
    ThreeWithGroup s;
    const auto inner = addElement<SkinElementRectangle>(s.model, QStringLiteral("Inner"), s.a1);
    s.a->guiTreeOpen = false;
    s.a1->guiTreeOpen = false;
    Tree t(s.model);
    QCOMPARE(t.tree.rowCenter(inner), -1);
    QSignalSpy scrolls(&t.tree, &SkinTree::signalScrollToYPos);
    s.model->setActiveElement(inner);
    scrolls.clear();
    t.tree.revealElement(inner);
    QVERIFY(s.a->guiTreeOpen && s.a1->guiTreeOpen);
    QCOMPARE(t.tree.rowCenter(inner), rowY(5));
    QVERIFY(scrolls.size() >= 2);
    QCOMPARE(scrolls.at(scrolls.size() - 2).first().toInt(), 5 * Row);
    QCOMPARE(scrolls.last().first().toInt(), 6 * Row);
}

void TestSkinTree::clicksSelect()
{
    ThreeWithGroup s;
    Tree t(s.model);
    QSignalSpy selectionChanged(&t.tree, &SkinTree::signalSelectionChanged);
    t.click(rowY(0));
    QCOMPARE(s.model->selection, QList<SkinElementSPtr>{s.c});
    QCOMPARE(s.model->activeElement(), SkinElementSPtr(s.c));

    // Shift selects every row between the anchor and the click, open branches included.
    t.click(rowY(3), Qt::ShiftModifier);
    QCOMPARE(ids(s.model->selection),
             (QStringList{QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("A2")}));
    QCOMPARE(s.model->activeElement(), SkinElementSPtr(s.c));
    // Ctrl on the active element hands activity to the first of the others.
    t.click(rowY(0), Qt::ControlModifier);
    QCOMPARE(ids(s.model->selection), (QStringList{QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("A2")}));
    QCOMPARE(s.model->activeElement(), SkinElementSPtr(s.b));
    t.click(rowY(4), Qt::ControlModifier);
    QCOMPARE(ids(s.model->selection),
             (QStringList{QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("A2"), QStringLiteral("A1")}));

    // The end zone selects nothing; a release after a double click neither.
    t.click(5 * Row + 2);
    QCOMPARE(s.model->selection.size(), 4);
    t.tree.ignoreNextRelease = true;
    t.click(rowY(0));
    QCOMPARE(s.model->selection.size(), 4);
    QCOMPARE(selectionChanged.size(), 4);

    // A press below the tree's rows clears the selection through the scroll area.
    QSignalSpy deselect(&t.area, &TreeScrollArea::signalDeselect);
    QTest::mouseClick(t.area.viewport(), Qt::LeftButton, {}, {150, 300});
    QCOMPARE(deselect.size(), 1);
}

void TestSkinTree::togglesMakeNoUndoStep()
{
    ThreeWithGroup s;
    s.b->guiVisible = false;
    Tree t(s.model);
    s.model->selection = {s.c, s.b};
    QSignalSpy stateChanged(s.model.data(), &SkinModel2::activeElementStateChanged);

    // The eye of a selected row: all selected take the opposite of the clicked one.
    t.click(rowY(0), {}, 10);
    QVERIFY(!s.c->guiVisible);
    QVERIFY(!s.b->guiVisible);
    // A locked row's eye unlocks it; Alt always flips the lock.
    s.a->guiLock = true;
    t.click(rowY(2), {}, 10);
    QVERIFY(!s.a->guiLock);
    QVERIFY(s.a->guiVisible);
    t.click(rowY(2), Qt::AltModifier, 10);
    QVERIFY(s.a->guiLock);
    // The fold triangle of a branch at depth 0 lies between 25 and 45.
    t.click(rowY(2), {}, 35);
    QVERIFY(!s.a->guiTreeOpen);
    QCOMPARE(t.tree.height(), 3 * Row + SkinTree::EndZoneHeight);
    QCOMPARE(stateChanged.size(), 4);
    QCOMPARE(t.stack().count(), 0);
    QCOMPARE(ids(s.model->selection), (QStringList{QStringLiteral("C"), QStringLiteral("B")}));

    // Pressing on the eye and dragging moves no row.
    t.dragRow(rowY(0), rowY(2), 10);
    QCOMPARE(ids(s.model->root()->children),
             (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
}

void TestSkinTree::keys()
{
    ThreeWithGroup s;
    const auto click = addSound(s.model, QStringLiteral("Click"));
    Tree t(s.model);
    t.tree.setFocus();
    QSignalSpy focusCanvas(&t.tree, &SkinTree::signalFocusCanvas);

    s.model->selectOnly(s.a1);
    QTest::keyClick(&t.tree, Qt::Key_Down);
    QCOMPARE(s.model->activeElement(), SkinElementSPtr(s.c));
    QTest::keyClick(&t.tree, Qt::Key_Up);
    QCOMPARE(s.model->activeElement(), SkinElementSPtr(s.a)); // the last top-level row, not its children
    QTest::keyClick(&t.tree, Qt::Key_Down);
    QCOMPARE(s.model->activeElement(), SkinElementSPtr(s.a2));
    QTest::keyClick(&t.tree, Qt::Key_Up);
    QTest::keyClick(&t.tree, Qt::Key_Up);
    QCOMPARE(s.model->activeElement(), SkinElementSPtr(s.b));

    s.model->selectOnly(s.a);
    QTest::keyClick(&t.tree, Qt::Key_Left);
    QVERIFY(!s.a->guiTreeOpen);
    QTest::keyClick(&t.tree, Qt::Key_Right);
    QVERIFY(s.a->guiTreeOpen);
    QTest::keyClick(&t.tree, Qt::Key_Space);
    QVERIFY(!s.a->guiTreeOpen);
    QCOMPARE(t.stack().count(), 0);

    QTest::keyClick(&t.tree, Qt::Key_Tab);
    QCOMPARE(focusCanvas.size(), 1);
    QVERIFY(t.tree.hasFocus());

    // Delete with a selected sound takes only the sound.
    s.model->selection.clear();
    s.model->setSelectedSound(click);
    QTest::keyClick(&t.tree, Qt::Key_Delete);
    QVERIFY(s.model->sounds.isEmpty());
    QCOMPARE(s.model->root()->children.size(), 3);
}

void TestSkinTree::renaming()
{
    const SkinModel2SPtr model = SkinModel2::create();
    const auto scroller = addElement<SkinElementScrollarea>(model, QStringLiteral("Scroller"));
    addElement<SkinElementRectangle>(model, QStringLiteral("Inner"), scroller);
    const auto beep = addSound(model, QStringLiteral("Beep"));
    Tree t(model);
    const int idX = t.tree.iconSize + 20 + 26;

    QTest::mouseDClick(&t.tree, Qt::LeftButton, {}, {idX + 5, rowY(0)});
    QVERIFY(t.tree.idEditor->isVisible());
    QCOMPARE(t.tree.idEditor->text(), QStringLiteral("Scroller"));
    t.tree.idEditor->setText(QStringLiteral("Pane"));
    t.tree.slotIdEdited();
    QCOMPARE(scroller->id(), QStringLiteral("Pane"));
    QCOMPARE(t.stack().count(), 1);
    QVERIFY(!t.tree.idEditor->isVisible());

    // Too long, or two lines: a warning box, and the ID stays.
    for (const QString &refused : {QString(SkinModel2::MaxIdLength + 1, QLatin1Char('x')), QStringLiteral("a\nb")}) {
        QTest::mouseDClick(&t.tree, Qt::LeftButton, {}, {idX + 5, rowY(0)});
        t.tree.idEditor->setText(refused);
        QTimer::singleShot(0, [] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                box->accept();
        });
        t.tree.slotIdEdited();
        QCOMPARE(scroller->id(), QStringLiteral("Pane"));
    }
    QCOMPARE(t.stack().count(), 1);

    // A sound name has no such limit.
    const int soundRow = 2 * Row + SkinTree::EndZoneHeight + Row / 2 + Row;
    QTest::mouseDClick(&t.tree, Qt::LeftButton, {}, {t.tree.iconSize + 61 + 5, soundRow});
    QVERIFY(t.tree.idEditor->isVisible());
    t.tree.idEditor->setText(QString(60, QLatin1Char('s')));
    t.tree.slotIdEdited();
    QCOMPARE(beep->id(), QString(60, QLatin1Char('s')));
    QCOMPARE(t.stack().count(), 2);

    // The picture of a scroll area row enters it.
    QSignalSpy deselect(&t.tree, &SkinTree::signalDeselect);
    QTest::mouseDClick(&t.tree, Qt::LeftButton, {}, {45, rowY(0)});
    QCOMPARE(model->expandedElement(), SkinElementSPtr(scroller));
    QCOMPARE(deselect.size(), 1);
}

void TestSkinTree::contextMenus()
{
    ThreeWithGroup s;
    s.b->actions.append(SkinElementActionSPtr::create(s.b));
    Tree t(s.model);
    s.model->selection = {s.c, s.a};
    s.model->setActiveElement(s.c);

    QApplication::clipboard()->setText(QStringLiteral("plain text"));
    std::unique_ptr<QMenu> menu(t.tree.createContextMenu({150, rowY(1)})); // B, not selected
    QCOMPARE(s.model->selection, QList<SkinElementSPtr>{s.b});
    QStringList texts = menuTexts(menu.get());
    QVERIFY(texts.contains(QStringLiteral("Assign Color")));
    QVERIFY(texts.contains(QStringLiteral("Delete All Actions")));
    QVERIFY(!texts.contains(QStringLiteral("Delete All Modifiers")));
    QVERIFY(!texts.contains(QStringLiteral("Paste Element")));

    QApplication::clipboard()->setText(QStringLiteral("<skin><element/></skin>"));
    s.model->selection = {s.c, s.a};
    menu.reset(t.tree.createContextMenu({150, rowY(2)})); // A, part of the selection
    QCOMPARE(s.model->selection.size(), 2);
    texts = menuTexts(menu.get());
    QVERIFY(texts.contains(QStringLiteral("Paste Element")));
    QVERIFY(!texts.contains(QStringLiteral("Delete All Actions")));
    QVERIFY(!texts.contains(QStringLiteral("Expand Element")));
    QApplication::clipboard()->setText(QStringLiteral("<actions><action/><action/></actions>"));
    menu.reset(t.tree.createContextMenu({150, rowY(2)}));
    QVERIFY(menuTexts(menu.get()).contains(QStringLiteral("Paste Actions")));

    // A colour tag is one undo step; a name that makes no colour removes it.
    s.model->setActiveElement(s.a);
    t.tree.slotElementColorSelected(QStringLiteral("orange"));
    QCOMPARE(s.a->highlightColor, QColor("orange"));
    QCOMPARE(t.stack().count(), 1);
    t.tree.slotElementColorSelected(QStringLiteral("nocolor"));
    QVERIFY(!s.a->highlightColor.isValid());

    // Below the rows: nothing from the tree, "Add sound" and paste from the scroll area.
    QVERIFY(!t.tree.createContextMenu({150, 5 * Row + 2}));
    QApplication::clipboard()->setText(QStringLiteral("<skin><element/><element/></skin>"));
    menu.reset(t.area.createContextMenu({150, 300}));
    QCOMPARE(menuTexts(menu.get()), (QStringList{QStringLiteral("Add sound"), QStringLiteral("Paste Elements")}));
    QVERIFY(!t.area.createContextMenu({150, 20}));

    // A right click below the rows opens the menu where the pointer is, inside the area's frame.
    QVERIFY(t.area.frameWidth() > 0);
    const QPoint click(150, 300);
    QPoint shownAt;
    QTimer::singleShot(0, [&shownAt] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            shownAt = popup->pos();
            popup->close();
        }
    });
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, click, t.area.viewport()->mapToGlobal(click));
    QApplication::sendEvent(t.area.viewport(), &rightClick);
    QCOMPARE(shownAt, t.area.viewport()->mapToGlobal(click));
}

void TestSkinTree::paintingShowsStateAtAGlance()
{
    const SkinModel2SPtr model = SkinModel2::create();
    const auto group = addElement<SkinElementContainer>(model, QStringLiteral("Group"));
    const auto inner = addElement<SkinElementRectangle>(model, QStringLiteral("Inner"), group);
    const auto tagged = addElement<SkinElementRectangle>(model, QStringLiteral("Tagged"));
    tagged->highlightColor = QColor(255, 0, 0);
    const auto hidden = addElement<SkinElementScrollarea>(model, QStringLiteral("Hidden"));
    hidden->guiVisible = false;
    addElement<SkinElementRectangle>(model, QStringLiteral("InHidden"), hidden);
    addSound(model, QStringLiteral("Click"));
    group->guiTreeOpen = false;
    model->setActiveElement(inner);
    model->selectElement(inner);
    Tree t(model);
    t.tree.dropTarget = tagged;
    t.tree.dropPosition = SkinTree::DropAtEnd;
    const QImage image = t.tree.grab().toImage();
    image.save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("skintree.png")));

    // Rows: Hidden, InHidden, Tagged, Group (closed, holding the active element).
    QCOMPARE(image.pixelColor(300, rowY(3)), QColor(Qt::lightGray));
    QCOMPARE(image.pixelColor(2, rowY(2)), QColor(255, 0, 0));       // the tag around the eye
    QVERIFY(image.pixelColor(12, rowY(2)) != QColor(255, 0, 0));     // not under it
    QCOMPARE(image.pixelColor(200, 4 * Row + 2), QColor(Qt::black)); // the end zone's drop bar
}

void TestSkinTree::toolTipsShowTextAsWritten()
{
    ThreeWithGroup s;
    s.c->notes = QStringLiteral("<img src='x'> & <b>bold</b>");
    s.model->addElementWarning(s.b, SkinModel2::IdNotUnique);
    s.model->addElementWarning(s.b, SkinModel2::InvalidActionTarget);
    Tree t(s.model);
    const auto tipAt = [&t](QPoint p) {
        QHelpEvent help(QEvent::ToolTip, p, t.tree.mapToGlobal(p));
        QApplication::sendEvent(&t.tree, &help);
        QString text = QToolTip::isVisible() ? QToolTip::text() : QString();
        // As written: the tip's label takes its text as plain text.
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *label = qobject_cast<QLabel *>(window);
            if (label && label->isVisible() && label->objectName() == QLatin1String("qtooltip_label")
                && label->textFormat() != Qt::PlainText)
                text = QStringLiteral("(read as markup)");
        }
        QToolTip::hideText(); // hides after a short delay: wait for it, so the next probe starts clean
        const bool hidden = QTest::qWaitFor([] { return !QToolTip::isVisible(); });
        return hidden ? text : QStringLiteral("(the tip stayed)");
    };
    const QString notes = tipAt({150, rowY(0)});
    QVERIFY2(notes.contains(QStringLiteral("<img src='x'> & <b>bold</b>")), qPrintable(notes));
    const QString warnings = tipAt({t.tree.width() - 10, rowY(1)});
    QVERIFY2(warnings.contains(skinElementWarningTexts.value(SkinModel2::IdNotUnique) + QLatin1Char('\n')
                               + skinElementWarningTexts.value(SkinModel2::InvalidActionTarget)),
             qPrintable(warnings));
    QVERIFY(tipAt({150, rowY(1)}).isEmpty());
}

// In a narrow tree, long IDs that begin alike stay apart: the cut is in the middle, and the
// tool tip over the row gives the whole ID.
void TestSkinTree::longIdsKeepBothEndsAndShowWholeInTheTip()
{
    const SkinModel2SPtr model = SkinModel2::create();
    const auto outer = addElement<SkinElementContainer>(model, QStringLiteral("group_of_all_the_navigation_buttons"));
    const auto middle = addElement<SkinElementContainer>(model, QStringLiteral("inner_group"), outer);
    const auto next =
        addElement<SkinElementRectangle>(model, QStringLiteral("btn_navigation_next_page_of_the_book"), middle);
    const auto previous =
        addElement<SkinElementRectangle>(model, QStringLiteral("btn_navigation_previous_page_of_the_book"), middle);
    previous->notes = QStringLiteral("Goes back");
    addElement<SkinElementRectangle>(model, QStringLiteral("ok"), middle);
    Tree t(model);
    t.area.resize(240, 400);
    t.window.resize(240, 400);
    QTRY_VERIFY(t.tree.width() <= 240);
    t.tree.repaint();
    const auto tipAt = [&t](int row) {
        const QPoint p(150, rowY(row));
        QHelpEvent help(QEvent::ToolTip, p, t.tree.mapToGlobal(p));
        QApplication::sendEvent(&t.tree, &help);
        const QString text = QToolTip::isVisible() ? QToolTip::text() : QString();
        QToolTip::hideText();
        const bool hidden = QTest::qWaitFor([] { return !QToolTip::isVisible(); });
        return hidden ? text : QStringLiteral("(the tip stayed)");
    };
    // Rows: the group, the inner group, then "ok", previous and next, two levels further in.
    const struct
    {
        SkinElementSPtr element;
        int depth;
        int row;
    } rows[] = {{outer, 1, 0}, {next, 3, 4}, {previous, 3, 3}};
    for (const auto &r : rows) {
        const QString id = r.element->id();
        const QString shown = t.tree.rowTexts(r.element, r.depth, false).id;
        QVERIFY2(shown != id && shown.contains(QChar(0x2026)), qPrintable(shown));
        QVERIFY2(shown.startsWith(id.left(3)) && shown.endsWith(id.right(3)), qPrintable(shown));
        const QString tip = tipAt(r.row);
        QVERIFY2(tip.contains(id), qPrintable(tip));
    }
    QVERIFY(tipAt(3).contains(QStringLiteral("Goes back")));
    // An ID shown whole needs no tip.
    QCOMPARE(t.tree.rowTexts(model->root()->findElementsById(QStringLiteral("ok"), false), 3, false).id,
             QString(QStringLiteral("ok")));
    QVERIFY(tipAt(2).isEmpty());
}

void TestSkinTree::positionText_data()
{
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("xUnit");
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("expected");
    QTest::newRow("centre, percent x") << 4 << 1 << 50.0 << QString::fromUtf8("  \u2B2550.00%,10");
    QTest::newRow("top left") << 0 << 0 << 12.4 << QString::fromUtf8("  \u2B6812,10");
    QTest::newRow("bottom right") << 8 << 0 << -3.0 << QString::fromUtf8("  \u2B66-3,10");
}

void TestSkinTree::positionText()
{
    QFETCH(int, anchor);
    QFETCH(int, xUnit);
    QFETCH(double, x);
    QFETCH(QString, expected);
    const SkinModel2SPtr model = SkinModel2::create();
    const auto e = addElement<SkinElementRectangle>(model, QStringLiteral("E"));
    e->setAnchor(anchor);
    e->setXUnit(xUnit);
    e->setX(x);
    e->setY(10);
    QCOMPARE(SkinTree::positionText(e), expected);
}

void TestSkinTree::breadcrumbs()
{
    const SkinModel2SPtr model = SkinModel2::create();
    const auto scroller = addElement<SkinElementScrollarea>(model, QStringLiteral("<b>Pane</b>"));
    const auto group = addElement<SkinElementContainer>(model, QStringLiteral("Group"), scroller);
    const auto cells = addElement<SkinElementCloner>(model, QStringLiteral("Cells"), group);
    QWidget window;
    BreadcrumbsWidget crumbs(model.data(), &window);
    QObject::connect(model.data(), &SkinModel2::changed, &crumbs, &BreadcrumbsWidget::updateBreadcrumbs);
    const auto labels = [&crumbs] {
        QStringList texts;
        for (int i = 0; i < crumbs.layout->count(); ++i) {
            if (auto *label = qobject_cast<QLabel *>(crumbs.layout->itemAt(i)->widget()))
                texts << label->text();
        }
        return texts;
    };
    QVERIFY(crumbs.isHidden());

    model->setExpandedElement(cells);
    QVERIFY(!crumbs.isHidden());
    QCOMPARE(labels(), (QStringList{QStringLiteral("<a href = '#'>Skin</a>"), QStringLiteral(" > "),
                                    QStringLiteral("<a href = '#'>&lt;b&gt;Pane&lt;/b&gt;</a>"), QStringLiteral(" > "),
                                    QStringLiteral("Cells")}));

    // The scroll area's link shows its subtree; the line ends with it as plain text.
    const auto linkTo = [&crumbs](const SkinElementSPtr &element) { return crumbs.labelElements.key(element); };
    emit linkTo(scroller)->linkActivated(QStringLiteral("#"));
    QCOMPARE(model->expandedElement(), SkinElementSPtr(scroller));
    QCOMPARE(labels(), (QStringList{QStringLiteral("<a href = '#'>Skin</a>"), QStringLiteral(" > "),
                                    QStringLiteral("<b>Pane</b>")}));
    QCOMPARE(linkTo(scroller)->textFormat(), Qt::PlainText);

    emit linkTo(model->root())->linkActivated(QStringLiteral("#"));
    QVERIFY(!model->expandedMode());
    QVERIFY(crumbs.isHidden());
}

// The tree takes pictures, videos, SVG drawings, sounds and the toolbox's formats, judged by
// the first file; not skin files, packages, Lottie files or tour nodes. Below the rows only
// sounds are taken.
void TestSkinTree::dragEnter_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("tree");
    QTest::addColumn<bool>("area");
    QTest::newRow("gif") << QStringList{QStringLiteral("a.gif")} << QString() << true << false;
    QTest::newRow("tiff") << QStringList{QStringLiteral("a.TIF")} << QString() << true << false;
    QTest::newRow("sound") << QStringList{QStringLiteral("a.mp3"), QStringLiteral("b.txt")} << QString() << true
                           << true;
    QTest::newRow("webp") << QStringList{QStringLiteral("a.webp")} << QString() << false << false;
    QTest::newRow("package") << QStringList{QStringLiteral("a.wzskc")} << QString() << false << false;
    QTest::newRow("lottie file") << QStringList{QStringLiteral("a.json")} << QString() << false << false;
    QTest::newRow("icon") << QStringList{} << SkinDropFormats::Icon << true << false;
    QTest::newRow("tour node") << QStringList{} << SkinDropFormats::Node << false << false;
}

void TestSkinTree::dragEnter()
{
    QFETCH(QStringList, names);
    QFETCH(QString, format);
    QFETCH(bool, tree);
    QFETCH(bool, area);
    Tree t(SkinModel2::create());
    QStringList paths;
    for (const QString &name : names)
        paths << QDir::temp().filePath(name);
    std::unique_ptr<QMimeData> data(droppedFiles(paths));
    if (!format.isEmpty())
        data->setData(format, "x");
    QDragEnterEvent onTree(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, {});
    deliverDrag(t.tree, onTree);
    QCOMPARE(onTree.isAccepted(), tree);
    QDragEnterEvent onArea(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(t.area.viewport(), &onArea);
    QCOMPARE(onArea.isAccepted(), area);
}

// Files dropped on a row go into that element at its place on the canvas, 5 pixels further
// per file; only existing ".mp3" files become sounds, in one step. Off the rows nothing
// happens.
void TestSkinTree::filesDroppedOnARow()
{
    ThreeWithGroup g;
    g.a->setCanvasX(30);
    g.a->setCanvasY(40);
    Tree t(g.model);
    DropFiles files;
    const QStringList paths{files.picture(QStringLiteral("one.png")), files.path(QStringLiteral("gone.png")),
                            files.file(QStringLiteral("song.mp3")), files.path(QStringLiteral("gone.mp3")),
                            files.picture(QStringLiteral("two.png"))};
    std::unique_ptr<QMimeData> data(droppedFiles(paths));
    QDropEvent offRows(QPointF(150, 2000), Qt::CopyAction, data.get(), Qt::LeftButton, {});
    deliverDrag(t.tree, offRows);
    QCOMPARE(t.stack().count(), 0);

    QDropEvent onA(QPointF(150, t.tree.rowCenter(g.a)), Qt::CopyAction, data.get(), Qt::LeftButton, {});
    deliverDrag(t.tree, onA);
    QList<QPoint> pictures;
    for (const SkinElementSPtr &child : std::as_const(g.a->children)) {
        if (dynamic_cast<const SkinElementImage *>(child.data()))
            pictures << QPoint(int(child->canvasX()), int(child->canvasY()));
    }
    QCOMPARE(pictures, (QList<QPoint>{{30, 40}, {50, 60}}));
    QCOMPARE(g.model->sounds.size(), 1);
    QCOMPARE(g.model->sounds.first()->id(), QStringLiteral("song"));
    QCOMPARE(t.stack().count(), 3);
}

namespace {

// A Photoshop file of RGB in PackBits rows announcing the size, each row as short as a row may be,
// so that the file holds the pixels its header claims in a few bytes each.
QByteArray psdAnnouncing(QSize size)
{
    QByteArray bytes("8BPS\0\1", 6);
    bytes += QByteArray(6, '\0');
    const auto put = [&bytes](quint32 value, int length) {
        for (int shift = 8 * (length - 1); shift >= 0; shift -= 8)
            bytes += char((value >> shift) & 0xff);
    };
    constexpr int Channels = 3;
    put(Channels, 2);
    put(quint32(size.height()), 4);
    put(quint32(size.width()), 4);
    put(8, 2); // bits per channel
    put(3, 2); // RGB
    put(0, 4); // colour mode data
    put(0, 4); // image resources
    put(0, 4); // layers and masks
    put(1, 2); // PackBits
    const int rows = Channels * size.height();
    const int rowBytes = 2 * ((size.width() + 127) / 128);
    for (int row = 0; row < rows; ++row)
        put(quint32(rowBytes), 2);
    // Each pair repeats a byte 128 times.
    bytes += QByteArray("\x81\0", 2).repeated(qsizetype(rows) * rowBytes / 2);
    return bytes;
}

// The header of an uncompressed grey TIFF of that size, and a few bytes of its data.
QByteArray tiffAnnouncing(QSize size)
{
    QByteArray bytes("II*\0\x08\0\0\0", 8);
    const auto put = [&bytes](quint32 value, int length) {
        for (int i = 0; i < length; ++i)
            bytes += char((value >> (8 * i)) & 0xff);
    };
    struct Entry
    {
        quint16 tag;
        quint16 type; // 3 short, 4 long
        quint32 value;
    };
    const quint32 entries = 9;
    const quint32 dataOffset = 8 + 2 + entries * 12 + 4;
    const QList<Entry> directory{{256, 4, quint32(size.width())},
                                 {257, 4, quint32(size.height())},
                                 {258, 3, 8},
                                 {259, 3, 1},
                                 {262, 3, 1},
                                 {273, 4, dataOffset},
                                 {277, 3, 1},
                                 {278, 4, quint32(size.height())},
                                 {279, 4, quint32(qint64(size.width()) * size.height() & 0xffffffff)}};
    put(entries, 2);
    for (const Entry &entry : directory) {
        put(entry.tag, 2);
        put(entry.type, 2);
        put(1, 4);
        put(entry.value, 4);
    }
    put(0, 4);
    bytes += QByteArray(64, '\0');
    return bytes;
}

} // namespace

// A picture dropped on a row whose header announces more pixels than a picture may hold is
// refused before it is decoded, and the user is told.
void TestSkinTree::largePicturesDroppedOnARowAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("jpeg") << "wide.jpg" << jpegAnnouncing(QSize(8000, 8000));
    QTest::newRow("photoshop") << "wide.psd" << psdAnnouncing(QSize(8000, 8000));
    // Kept as PNG once decoded: refused by its announced pixels all the same.
    QTest::newRow("tiff") << "wide.tif" << tiffAnnouncing(QSize(20000, 20000));
}

void TestSkinTree::largePicturesDroppedOnARowAreRefused()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    ThreeWithGroup g;
    Tree t(g.model);
    DropFiles files;
    std::unique_ptr<QMimeData> data(droppedFiles({files.file(name, bytes)}));
    QSignalSpy told(g.model.data(), &SkinModel2::loaderMessage);
    QDropEvent onA(QPointF(150, t.tree.rowCenter(g.a)), Qt::CopyAction, data.get(), Qt::LeftButton, {});
    deliverDrag(t.tree, onA);
    QCOMPARE(t.stack().count(), 0);
    QCOMPARE(g.a->children.size(), 2);
    QCOMPARE(told.size(), 1);
}

// Without files, the toolbox's items go to the window with the row's element as parent and
// its place on the canvas.
void TestSkinTree::toolboxItemsDroppedOnARow()
{
    ThreeWithGroup g;
    g.b->setCanvasX(12);
    g.b->setCanvasY(34);
    Tree t(g.model);
    QSignalSpy icons(&t.tree, &SkinTree::signalAddDragDropIcon);
    QSignalSpy widgets(&t.tree, &SkinTree::signalAddDragDropWidget);
    QMimeData data;
    data.setData(SkinDropFormats::Icon, QStringLiteral("/Zoë/play.png").toUtf8());
    QDropEvent onB(QPointF(150, t.tree.rowCenter(g.b)), Qt::CopyAction, &data, Qt::LeftButton, {});
    deliverDrag(t.tree, onB);
    QCOMPARE(icons.size(), 1);
    QCOMPARE(icons.first().at(0).value<SkinElementSPtr>(), SkinElementSPtr(g.b));
    QCOMPARE(icons.first().at(1).toString(), QStringLiteral("/Zoë/play.png"));
    QCOMPARE(icons.first().at(2).toInt(), 12);
    QCOMPARE(icons.first().at(3).toInt(), 34);
    QVERIFY(widgets.isEmpty());
}

// Below the rows, every existing ".mp3" file of the drop becomes a sound, in one step.
void TestSkinTree::soundsDroppedBelowTheRows()
{
    Tree t(SkinModel2::create());
    DropFiles files;
    const QStringList paths{files.file(QStringLiteral("a.mp3")), files.file(QStringLiteral("b.mp3")),
                            files.path(QStringLiteral("c.mp3")), files.file(QStringLiteral("notes.txt")),
                            files.file(QStringLiteral("d.Mp3"))};
    std::unique_ptr<QMimeData> data(droppedFiles(paths));
    // Through the viewport, as the application routes a drag over the empty space.
    t.area.takeWidget();
    QDragEnterEvent enter(QPoint(10, 300), Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(t.area.viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent below(QPointF(10, 300), Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(t.area.viewport(), &below);
    QVERIFY(below.isAccepted());
    QStringList names;
    for (const SkinSoundSPtr &sound : std::as_const(t.model->sounds))
        names << sound->id();
    QCOMPARE(names, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d")}));
    QCOMPARE(t.stack().count(), 1);
}

QTEST_MAIN(TestSkinTree)
#include "tst_skintree.moc"

// Rulers and guides: coordinate conversions, the global-guides strings, dragging, creating and
// editing guides through the project controller.
#include "viewertestsupport.h"

#include "config/rtvconfigobject.h"
#include "config/rtvconfigobjectimageprocessing.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QUuid>

namespace {

// Delivers one left-button mouse event straight to the widget. sendEvent is synchronous, so the
// handlers have finished when this returns and a test can check results at once, without spinning
// the event loop. Only x varies; y stays at 8, inside the 17-pixel height the fixture gives the
// ruler.
void sendMouse(QWidget *widget, QEvent::Type type, int x, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Qt reports the buttons still held after the event, so a release carries none, while a move
    // carries the left button here and therefore counts as a drag.
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    const QPointF pos(x, 8);
    // A move is not caused by a button, so its own button argument is NoButton even though the
    // left one is held.
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

RtvConfigObjectImageProcessing *processing(const WzObjectProjectSPtr &project)
{
    return project->config()->imageProcessing();
}

// A project whose rulers measure a crop of the given width, and a horizontal ruler wired to the
// controller as the viewer wires it.
struct RulerFixture
{
    // Declaration order matters: the project comes from the controller and the ruler is built on
    // the project. Destruction runs in reverse, so the ruler goes first, while both objects it is
    // connected to still exist.
    std::unique_ptr<WzObjectProjectController> controller = std::make_unique<WzObjectProjectController>();
    WzObjectProjectSPtr project = controller->project();
    std::unique_ptr<RulerWidget> ruler;

    explicit RulerFixture(int extent)
    {
        project->load(QStringLiteral(":/resources/new_project.rtvx"), WzProgressSPtr());
        RtvConfigObjectCrop *crop = processing(project)->crop();
        crop->setEnable(true);
        crop->setWidth(extent);
        crop->setHeight(extent);
        ruler = std::make_unique<RulerWidget>(project, Qt::Horizontal);
        ruler->resize(600, 17);
        // The ruler gets the same extent as the project's crop. An extent of 200 makes it run from
        // -100 to 100, with 0 in the middle.
        ruler->slotSetCrop(QRect(0, 0, extent, extent));
        RulerWidget *r = ruler.get();
        WzObjectProjectController *c = controller.get();
        QObject::connect(r, &RulerWidget::signalAddGuide, c, &WzObjectProjectController::slotAddGuide);
        QObject::connect(r, &RulerWidget::signalModifyGuide, c, &WzObjectProjectController::slotModifyGuide);
        QObject::connect(r, &RulerWidget::signalDeleteGuide, c, &WzObjectProjectController::slotDeleteGuide);
        QObject::connect(r, &RulerWidget::signalModifyGlobalGuides, c,
                         &WzObjectProjectController::slotModifyGlobalGuides);
        QObject::connect(r, &RulerWidget::signalBeginUndoMacro, c, &WzObjectProjectController::slotBeginUndoMacro);
        QObject::connect(r, &RulerWidget::signalEndUndoMacro, c, &WzObjectProjectController::slotEndUndoMacro);
        // Closes the loop: the ruler's signals change the project through the controller, and the
        // project's change signal makes the ruler reload its list. Guide records held across an
        // edit may therefore be stale, so look them up again by id.
        QObject::connect(project.data(), &WzObjectProject::guidesChanged, r, &RulerWidget::loadGuides);
    }

    // Places a project guide at a pixel position and returns the ruler's record of it.
    WzGuide *addPixelGuide(double position, bool mirrored = false, bool locked = false)
    {
        auto *guide =
            new WzGuide{QUuid::createUuid().toString(), Qt::Vertical, position, 0, mirrored ? 1 : 0, locked, false};
        // The id is copied before the guide is handed over, so the search below does not depend on
        // the passed object still being there. The result is null if the ruler does not list the
        // guide, which is why callers wrap this in QVERIFY.
        const QString id = guide->id;
        ruler->addGuide(guide);
        for (WzGuide *listed : ruler->guides()) {
            if (listed->id == id)
                return listed;
        }
        return nullptr;
    }
};

} // namespace

// Qt Test runs the private slots as tests and pairs each one with the slot of the same name ending
// in _data, whose rows it receives through QFETCH. init() runs before every test function and
// again before every data row.
class TestRulers : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void guideCoordinate_data();
    void guideCoordinate();
    void widgetMapping_data();
    void widgetMapping();
    void globalStrings();
    void dragRelease_data();
    void dragRelease();
    void dragMirrorLine();
    void doubleClickCreates_data();
    void doubleClickCreates();
    void editFromDoubleClick();
    void projectGuideBecomesGlobal();
    void unitSwitchClamps();
};

void TestRulers::init()
{
    // Global guides are kept in QSettings, so entries left by an earlier test would otherwise
    // carry over into the next one.
    QSettings().clear();
}

void TestRulers::guideCoordinate_data()
{
    QTest::addColumn<int>("extent");
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("position");
    QTest::addColumn<int>("expected");
    QTest::newRow("percent 50, even extent") << 100 << 1 << 50.0 << 0;
    QTest::newRow("percent 50, odd extent") << 101 << 1 << 50.0 << 0;
    // Percentages count from the minimum. With extent 101 the minimum is -(101 / 2) = -50, so 100
    // percent gives -50 + 101 = 51; 50 percent gives 0.5, for which 0 is expected.
    QTest::newRow("percent 100, odd extent") << 101 << 1 << 100.0 << 51;
    QTest::newRow("percent 0") << 100 << 1 << 0.0 << -50;
    QTest::newRow("percent 25") << 200 << 1 << 25.0 << -50;
    QTest::newRow("pixels truncate") << 100 << 0 << 12.7 << 12;
    QTest::newRow("negative pixels truncate toward zero") << 100 << 0 << -12.7 << -12;
}

void TestRulers::guideCoordinate()
{
    QFETCH(int, extent);
    QFETCH(int, unit);
    QFETCH(double, position);
    QFETCH(int, expected);
    RulerFixture f(extent);
    QCOMPARE(f.ruler->extent(), extent);
    // Integer division puts the spare pixel of an odd extent on the positive side: 101 gives -50
    // to 51. Maximum minus minimum always equals the extent.
    QCOMPARE(f.ruler->minimum(), -(extent / 2));
    QCOMPARE(f.ruler->maximum(), extent - extent / 2);
    const WzGuide guide{QStringLiteral("g"), Qt::Vertical, position, unit, 0, false, false};
    QCOMPARE(f.ruler->guideCoordinate(&guide), expected);
}

void TestRulers::widgetMapping_data()
{
    QTest::addColumn<int>("low");
    QTest::addColumn<float>("zoom");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("coordinate");
    QTest::addColumn<int>("widget");
    QTest::newRow("zoom 1, margin") << -200 << 1.0f << 20 << 0 << 220;
    QTest::newRow("zoom 2") << -50 << 2.0f << 20 << 0 << 120;
    // The mapping is (coordinate - low) * zoom + offset, here (50 - 30) * 0.5 + 0 = 10. The next
    // row gives (400 + 400) * 0.25 + 20 = 220.
    QTest::newRow("scrolled, low positive") << 30 << 0.5f << 0 << 50 << 10;
    QTest::newRow("zoom 0.25") << -400 << 0.25f << 20 << 400 << 220;
}

void TestRulers::widgetMapping()
{
    QFETCH(int, low);
    QFETCH(float, zoom);
    QFETCH(int, offset);
    QFETCH(int, coordinate);
    QFETCH(int, widget);
    RulerFixture f(400);
    f.ruler->slotSetZoom(zoom);
    f.ruler->slotSetLimits(low, low + 400, offset);
    QCOMPARE(f.ruler->toWidget(coordinate), widget);
    // The inverse must return the exact start value. The rows are chosen to land on whole pixels;
    // at zoom 0.25 one pixel spans four coordinates, so other values could not all survive the
    // round trip.
    QCOMPARE(f.ruler->toCoordinate(widget), coordinate);
}

void TestRulers::globalStrings()
{
    const WzGuide guide{QStringLiteral("{a}"), Qt::Horizontal, 12.3, 1, 1, true, true};
    // The fields are id, horizontal flag, position with two decimals, unit name, mirrored and
    // locked. The global flag is not written, since reading such a string sets it.
    QCOMPARE(guideToGlobalString(guide), QStringLiteral("{a}/1/12.30/percent/1/1"));
    const WzGuide read = guideFromGlobalString(QStringLiteral("{b}/0/12.5/percent/1/0"));
    QCOMPARE(read.id, QStringLiteral("{b}"));
    // The second field is a flag and not the Qt enum value: 0 means vertical, although
    // Qt::Vertical is 2.
    QCOMPARE(read.orientation, int(Qt::Vertical));
    QCOMPARE(read.position, 12.5);
    QCOMPARE(read.unit, 1);
    QCOMPARE(read.mirrored, 1);
    QCOMPARE(read.locked, false);
    QCOMPARE(read.global, true);
    // Unknown units and unreadable numbers fall back to pixels and 0.
    const WzGuide odd = guideFromGlobalString(QStringLiteral("{c}/1/abc/inches/0/1"));
    QCOMPARE(odd.unit, 0);
    QCOMPARE(odd.position, 0.0);
    QCOMPARE(odd.orientation, int(Qt::Horizontal));
}

void TestRulers::dragRelease_data()
{
    QTest::addColumn<int>("release");
    QTest::addColumn<QString>("undoText");
    QTest::addColumn<int>("guides");
    // Extent 200: the ruler runs from -100 to 100; zoom 1, low -100, offset 0 maps x to x + 100.
    QTest::newRow("one beyond the maximum") << 101 << "Delete Guide" << 0;
    // Both ends of the range still keep a dragged guide; only a release beyond them deletes it.
    QTest::newRow("at the maximum") << 100 << "Move Guide" << 1;
    QTest::newRow("at the minimum") << -100 << "Move Guide" << 1;
    QTest::newRow("one below the minimum") << -101 << "Delete Guide" << 0;
}

void TestRulers::dragRelease()
{
    QFETCH(int, release);
    QFETCH(QString, undoText);
    QFETCH(int, guides);
    RulerFixture f(200);
    f.ruler->slotSetLimits(-100, 100, 0);
    QVERIFY(f.addPixelGuide(10));
    // The undo index is also the slot the next command will take, so text(before) below names the
    // command pushed by the drag. It is read after the guide is added so that only the drag is
    // counted.
    const int before = f.controller->undoStack()->index();
    // Pixel 110 is coordinate 10, right on the guide.
    sendMouse(f.ruler.get(), QEvent::MouseButtonPress, 110);
    sendMouse(f.ruler.get(), QEvent::MouseMove, release + 100);
    sendMouse(f.ruler.get(), QEvent::MouseButtonRelease, release + 100);
    // Press, move and release together must leave a single undo step, whether the guide was moved
    // or deleted.
    QCOMPARE(f.controller->undoStack()->index(), before + 1);
    QCOMPARE(f.controller->undoStack()->text(before), undoText);
    QCOMPARE(processing(f.project)->guides().size(), guides);
    QCOMPARE(f.ruler->guides().size(), guides);
    if (guides)
        QCOMPARE(processing(f.project)->guides().first()->position(), double(release));
}

void TestRulers::dragMirrorLine()
{
    RulerFixture f(200);
    f.ruler->slotSetLimits(-100, 100, 0);
    QVERIFY(f.addPixelGuide(30, true));
    QVERIFY(f.addPixelGuide(-60, false, true)); // locked: never dragged
    QSignalSpy drags(f.ruler.get(), &RulerWidget::signalDragGuide);
    // Caught by its mirror line at -30 and moved 10 pixels right, the guide moves 10 left.
    sendMouse(f.ruler.get(), QEvent::MouseButtonPress, 70);
    sendMouse(f.ruler.get(), QEvent::MouseMove, 80);
    QCOMPARE(drags.count(), 1);
    // The mirror line goes from -30 to -20, so the guide itself goes from 30 to 20. The signal's
    // second argument carries that guide position, not the pointer's.
    QCOMPARE(drags.first().at(1).toDouble(), 20.0);
    sendMouse(f.ruler.get(), QEvent::MouseButtonRelease, 80);
    QCOMPARE(processing(f.project)->guide(f.ruler->guides().first()->id)->position(), 20.0);

    drags.clear();
    // Pixel 40 is coordinate -60, exactly on the locked guide, so the missing drag signal is due
    // to the lock and not to a missed hit.
    sendMouse(f.ruler.get(), QEvent::MouseButtonPress, 40);
    sendMouse(f.ruler.get(), QEvent::MouseMove, 41);
    QCOMPARE(drags.count(), 0);
    QCOMPARE(f.ruler->cursor().shape(), Qt::PointingHandCursor);
}

void TestRulers::doubleClickCreates_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<bool>("control");
    QTest::addColumn<bool>("created");
    QTest::newRow("inside") << 99 << false << true;
    // Creation needs a position strictly between the ends, unlike dragging, which accepts -100 and
    // 100 themselves.
    QTest::newRow("at the maximum") << 100 << false << false;
    QTest::newRow("at the minimum") << -100 << false << false;
    QTest::newRow("with control: mirrored") << 40 << true << true;
}

void TestRulers::doubleClickCreates()
{
    QFETCH(int, x);
    QFETCH(bool, control);
    QFETCH(bool, created);
    RulerFixture f(200);
    f.ruler->slotSetLimits(-100, 100, 0);
    // No press precedes the double click, so the double click alone must both create the guide and
    // start the drag tested below.
    sendMouse(f.ruler.get(), QEvent::MouseButtonDblClick, x + 100, control ? Qt::ControlModifier : Qt::NoModifier);
    const QList<RtvConfigObjectGuide *> guides = processing(f.project)->guides();
    QCOMPARE(guides.size(), created ? 1 : 0);
    if (!created)
        return;
    QCOMPARE(guides.first()->position(), double(x));
    // A horizontal ruler creates vertical guides.
    QCOMPARE(guides.first()->horizontal(), false);
    QCOMPARE(guides.first()->mirrored(), control);
    // Moving before the button is released drags the new guide.
    sendMouse(f.ruler.get(), QEvent::MouseMove, x + 95);
    sendMouse(f.ruler.get(), QEvent::MouseButtonRelease, x + 95);
    // Pixel x + 95 is coordinate x - 5, so the guide created at 99 ends at 94. The list is fetched
    // again because the move may have changed it.
    QCOMPARE(processing(f.project)->guides().first()->position(), double(x - 5));
    // The entry below the current index is the last command executed. It must be the move, which
    // shows that the drag was recorded after the creation.
    QCOMPARE(f.controller->undoStack()->text(f.controller->undoStack()->index() - 1), QStringLiteral("Move Guide"));
}

void TestRulers::editFromDoubleClick()
{
    RulerFixture f(200);
    f.ruler->slotSetLimits(-100, 100, 0);
    // Two guides under the pointer: only the first is edited, and the edit reloads the list
    // while the dialog is still open.
    QVERIFY(f.addPixelGuide(10));
    QVERIFY(f.addPixelGuide(12));
    const QString firstId = f.ruler->guides().first()->id;
    // The double click blocks in the modal dialog's own event loop, so the timer has to be queued
    // first. It fires inside that loop, fills in the dialog and accepts it, which lets sendMouse
    // return.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<EditGuideDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->positionBox()->setValue(-40);
        dialog->mirroredBox()->setChecked(true);
        dialog->accept();
    });
    // Pixel 111 is coordinate 11, one pixel away from both guides.
    sendMouse(f.ruler.get(), QEvent::MouseButtonDblClick, 111);
    // A second dialog for the guide at 12 would have no timer to close it, so reaching this line
    // also shows that only one was opened.
    QVERIFY(!QApplication::activeModalWidget());
    const RtvConfigObjectGuide *edited = processing(f.project)->guide(firstId);
    QCOMPARE(edited->position(), -40.0);
    QCOMPARE(edited->mirrored(), true);
    QCOMPARE(f.ruler->guides().size(), 2);
    QCOMPARE(f.ruler->guides().first()->position, -40.0);
    // One undo step for the whole edit.
    f.controller->undoStack()->undo();
    QCOMPARE(processing(f.project)->guide(firstId)->position(), 10.0);
}

void TestRulers::projectGuideBecomesGlobal()
{
    RulerFixture f(200);
    QVERIFY(f.addPixelGuide(25));
    const QString id = f.ruler->guides().first()->id;
    const int before = f.controller->undoStack()->index();
    // Same id, but with the last field, global, set to true: the guide must leave the project and
    // appear in the settings.
    f.ruler->slotGuideEdited(new WzGuide{id, Qt::Vertical, 12.3, 0, 0, false, true});
    QCOMPARE(f.controller->undoStack()->index(), before + 1);
    QVERIFY(!processing(f.project)->guide(id));
    QCOMPARE(QSettings().value(QStringLiteral("imageprocessing/guidesvert")).toString(),
             QStringLiteral("%1/0/12.30/pixels/0/0").arg(id));
    // The guide must be listed once, now from the settings, and not a second time from the
    // project.
    QCOMPARE(f.ruler->guides().size(), 1);
    QVERIFY(f.ruler->guides().first()->global);

    // And back: into the project, out of the settings string.
    f.ruler->slotGuideEdited(new WzGuide{id, Qt::Vertical, 12.3, 0, 0, false, false});
    QVERIFY(processing(f.project)->guide(id));
    QCOMPARE(QSettings().value(QStringLiteral("imageprocessing/guidesvert")).toString(), QString());
    // The first undo takes back the return to the project, so the guide is missing there again.
    // The second takes back its original removal and restores position 25, not the edited 12.3.
    f.controller->undoStack()->undo();
    QVERIFY(!processing(f.project)->guide(id));
    f.controller->undoStack()->undo();
    QCOMPARE(processing(f.project)->guide(id)->position(), 25.0);
}

void TestRulers::unitSwitchClamps()
{
    EditGuideDialog dialog(nullptr);
    QVERIFY(!dialog.deleteButton()->isVisible());
    dialog.positionBox()->setValue(250);
    // Index 1 is percent, matching unit 1 in the guide records. The switch limits the position to
    // 100, so the 250 entered as pixels becomes 100.
    dialog.unitBox()->setCurrentIndex(1);
    QCOMPARE(dialog.positionBox()->value(), 100.0);
    QCOMPARE(dialog.positionBox()->decimals(), 2);
}

// Supplies main() with a QApplication, which the widgets need. The moc include after it is
// required because a Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestRulers)
#include "tst_rulers.moc"

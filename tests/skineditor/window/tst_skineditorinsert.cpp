// Ready-made content in the editor window: a selection saved as a component through the
// "Create Component" dialog and dropped into another skin, icons with their state pictures,
// and markers made from tour nodes that another application sends.

#include "scriptedprompts.h"

#include "base/zip/zipwriter.h"
#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementbutton.h"
#include "skin/elements/skinelementcontainer.h"
#include "skin/elements/skinelementmarker.h"
#include "skin/elements/skinelementrectangle.h"
#include "skin/elements/skinelementtext.h"
#include "skin/media/skinpicturestore.h"
#include "skineditor/canvas/skineditor2.h"
#include "skineditor/components/skincomponentdocument.h"
#include "skineditor/components/skincomponentlibrary.h"
#include "skineditor/components/skincomponentpackage.h"
#include "skineditor/components/widgets/comptoolboxthumbnail.h"
#include "skineditor/components/widgets/dialogskinwidgets.h"
#include "skineditor/components/widgets/dlgcreatewidget.h"
#include "skineditor/components/widgets/itemsthumbnailview.h"
#include "skineditor/controller/skindropformats.h"
#include "skineditor/window/dialogskin2.h"
#include "support/hostilepictures.h"
#include "support/skineditortesting.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDirIterator>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

namespace {

// Gives a test the whole editor window, shown on screen, with its questions and messages going to
// a script. The tests below bring components, icons, markers or clipboard text into it and then
// read the model, the selection, the undo stack and the recorded messages. The arrow operator
// leads to the dialog, as in window->action(), while the dot reaches the script, as in
// window.prompts.
struct Window
{
    Window()
        : dialog(new DialogSkin2(nullptr, {}, false, false, {}, &prompts))
    {
        dialog->show();
    }
    // The QPointer turns null if the dialog has been deleted by then, and deleting null does
    // nothing.
    ~Window() { delete dialog.data(); }
    DialogSkin2 *operator->() const { return dialog.data(); }

    // Has to come before the dialog, whose constructor receives its address. The destructor's body
    // deletes the dialog while the prompts still exist.
    ScriptedPrompts prompts;
    QPointer<DialogSkin2> dialog;
};

// Writes a plain green PNG and returns its full path. Tests that must tell several pictures apart
// give them different widths, as the colour is the same.
QString writePicture(const QDir &dir, const QString &name, QSize size)
{
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    picture.save(dir.filePath(name), "PNG");
    return dir.filePath(name);
}

// Copies the files below the folder into the target folder, sub-folders included.
bool copyFolder(const QString &from, const QString &to)
{
    const QDir source(from);
    QDirIterator files(from, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        // The path relative to the source is kept, so sub-folders, which the toolbox shows as
        // categories, arrive under the same names.
        const QString target = QDir(to).filePath(source.relativeFilePath(file));
        // The sub-folder has to exist before the copy. QFile::copy does not overwrite, so copying
        // into a folder that already has a file of that name gives false.
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(file, target))
            return false;
    }
    return true;
}

// Opens the Components toolbox of a window of 1000 × 700 on the built-in components, copied into
// the library folder as a first start installs them.
bool openBuiltInComponents(Window &window, const QTemporaryDir &library)
{
    const QString builtIn = library.filePath(QStringLiteral("Built-in_Rotavista4"));
    // Two sources go into one folder: the components kept in the source tree and those in the
    // folder of built-in components. A file with the same path in both would make the second copy
    // fail.
    if (!copyFolder(QStringLiteral(RTV_SOURCE_DIR "/resources/skincomponents"), builtIn)
        || !copyFolder(QStringLiteral(RTV_BUILTIN_COMPONENTS_DIR), builtIn))
        return false;
    window->resize(1000, 700);
    DialogSkinWidgets *toolbox = window->componentsToolbox();
    // Set before the toolbox is opened, so that what it shows comes from the temporary folder.
    toolbox->library()->setRootFolder(QDir(library.path()));
    window->action("SkinEditor_Components")->trigger();
    // Thumbnails are read and clicked afterwards, which needs a toolbox that is really on screen.
    return QTest::qWaitForWindowExposed(toolbox);
}

// The marker template of a skin: a hidden node marker with a child.
QSharedPointer<SkinElementMarker> addMarkerTemplate(const SkinModel2SPtr &model)
{
    // The marker tool goes by this ID and by the type; markerWithoutTemplate shows that the ID
    // alone is not enough. The template is hidden, so a copy has to be made visible, and the child
    // shows whether a copy is complete.
    const auto marker = addElement<SkinElementMarker>(model, QStringLiteral("markertemplate"));
    marker->visible = false;
    addElement<SkinElementRectangle>(model, QStringLiteral("dot"), marker);
    return marker;
}

} // namespace

// Content gets in by several routes: a drop event handed to the canvas, the window's slots, the
// toolbox's signal, a double click on a thumbnail, or Paste. Whatever the route, an insertion
// should be one undo step with the new elements selected, and a refused one should leave a message
// and no undo step. Tests that use the component library first point it to a temporary folder.
class TestSkinEditorInsert : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        fillSkinVocabulary();
        silenceUndoLog();
    }

    // The selection becomes a package through the dialog; dropped on another window's canvas
    // it arrives at the drop point with its variable, as one undo step.
    void selectionComponentIntoAnotherSkin()
    {
        QTemporaryDir library;
        Window source;
        source->componentsToolbox()->library()->setRootFolder(QDir(library.path()));
        const SkinModel2SPtr model = source->model();
        const auto panel = addElement<SkinElementContainer>(model, QStringLiteral("panel"));
        panel->setWidth(60);
        panel->setHeight(40);
        panel->setCanvasX(200);
        panel->setCanvasY(150);
        const auto inner = addElement<SkinElementRectangle>(model, QStringLiteral("inner"), panel);
        // The action sits on the child, not on the selected panel, so the component has to search
        // the whole subtree to find that it needs the variable "open".
        auto action = SkinElementActionSPtr::create(inner);
        action->type = SkinElementAction::SetVariableValueType;
        action->actionVariableName = QStringLiteral("open");
        inner->actions.append(action);
        addVariable(model, QStringLiteral("open"));
        // Not used by the selection, so it must stay behind; the target ends up with one variable,
        // not two.
        addVariable(model, QStringLiteral("unused"));
        addElement<SkinElementRectangle>(model, QStringLiteral("other"));
        // Only the panel is selected. Its child comes along with it, and the rectangle "other"
        // does not.
        model->selectElement(panel);
        model->setActiveElement(panel);
        // The selection was made on the model directly, so the window is told by hand before the
        // action runs.
        source->slotSelectionChanged();

        // Has to be queued before the trigger: the action opens a modal dialog and returns only
        // once that is closed, and the timer fires in the dialog's own event loop. A QVERIFY that
        // fails in here leaves the lambda, not the test.
        QTimer::singleShot(0, [] {
            auto *dialog =
                qApp->activeModalWidget() ? qobject_cast<DlgCreateWidget *>(qApp->activeModalWidget()) : nullptr;
            QVERIFY(dialog);
            dialog->titleField()->setText(QStringLiteral("Panel"));
            dialog->accept();
        });
        source->action("SkinEditor_ComponentSelection")->trigger();
        const QList<SkinWidget *> written = source->componentsToolbox()->library()->widgets;
        QCOMPARE(written.size(), 1);
        const QString package = written.first()->filePath;
        QVERIFY(QFileInfo(package).isFile());
        QVERIFY(!written.first()->preview.isNull());

        Window target;
        // Takes the ID "panel" in the target, so the dropped panel has to become "panel_1".
        addElement<SkinElementRectangle>(target->model(), QStringLiteral("panel"));
        QMimeData drag;
        drag.setData(SkinDropFormats::Widget, package.toUtf8());
        // The point is in pixels of the canvas widget, and the same numbers are expected as skin
        // position below. That holds as long as the canvas of a new window is neither scrolled nor
        // zoomed.
        QDropEvent drop(QPointF(100, 50), Qt::CopyAction, &drag, Qt::LeftButton, {});
        // event() is protected in QWidget but public in QObject, so the cast allows the drop to be
        // delivered directly, without a real drag.
        static_cast<QObject *>(target->canvas())->event(&drop);
        const QList<SkinElementSPtr> children = target->model()->root()->children;
        QCOMPARE(children.size(), 2);
        const SkinElementSPtr inserted = children.last();
        QCOMPARE(inserted->id(), QStringLiteral("panel_1"));
        // The panel stood at 200, 150 in its own skin; the drop point replaces that position.
        QCOMPARE(QPoint(int(inserted->canvasX()), int(inserted->canvasY())), QPoint(100, 50));
        QCOMPARE(inserted->children.size(), 1);
        QCOMPARE(target->model()->variables.size(), 1);
        QCOMPARE(target->model()->variables.first()->name, QStringLiteral("open"));
        // Elements, variable and selection arrive under a single command, so one undo takes the
        // whole component back.
        QCOMPARE(target->undoStack()->count(), 1);
        QCOMPARE(target->undoStack()->text(0), QStringLiteral("Insert Component"));
        QCOMPARE(target->model()->selection, QList<SkinElementSPtr>{inserted});
    }

    // The built-in player controls dropped one after another into one skin share no ID at any
    // depth: the control bar's buttons do not repeat those of the zoom bar and the full screen
    // button inserted before.
    void builtInControlsTogether()
    {
        Window window;
        const QDir controls(QStringLiteral(RTV_BUILTIN_COMPONENTS_DIR "/Player Controls"));
        int x = 10;
        for (const QString title :
             {QStringLiteral("Zoom Buttons"), QStringLiteral("Full Screen Button"), QStringLiteral("Control Bar")}) {
            const QString package = controls.filePath(title + QStringLiteral(".wzskc"));
            QVERIFY2(QFileInfo(package).isFile(), qPrintable(package));
            QMimeData drag;
            drag.setData(SkinDropFormats::Widget, package.toUtf8());
            QDropEvent drop(QPointF(x, 10), Qt::CopyAction, &drag, Qt::LeftButton, {});
            static_cast<QObject *>(window->canvas())->event(&drop);
            // Drops at 10, 110 and 210, one after another into the same model.
            x += 100;
        }
        QCOMPARE(window->undoStack()->count(), 3);
        QStringList ids;
        // Walks the tree level by level: an element is taken from the front and its children are
        // put at the end, so nested buttons are checked as well as top-level elements.
        QList<SkinElementSPtr> pending = window->model()->root()->children;
        while (!pending.isEmpty()) {
            const SkinElementSPtr element = pending.takeFirst();
            ids << element->id();
            QVERIFY2(window->model()->isIdUnique(element), qPrintable(element->id()));
            pending.append(element->children);
        }
        // Three components were dropped, so more than three elements means that nested ones were
        // reached; otherwise the comparison of IDs would prove little.
        QVERIFY(ids.size() > 3);
        // A set drops duplicates, so equal sizes mean that no ID occurs twice. This checks the
        // result without relying on the model's own isIdUnique().
        QCOMPARE(QSet<QString>(ids.cbegin(), ids.cend()).size(), ids.size());
        QVERIFY(window->model()->elementWarnings.isEmpty());
    }

    // An icon brings the pictures of its other states from beside it: "_o" before "_over",
    // "_active" when there is no "_a". The toolbox's insert command works as a drop does.
    void iconWithStateFiles()
    {
        QTemporaryDir dir;
        const QString normal = writePicture(dir.path(), QStringLiteral("play.png"), QSize(24, 16));
        // The widths 24 to 27 tell which file a look was taken from. Expected are 24 for normal,
        // 25 for over, because "_o" goes before "_over" with 26, and 27 for pressed, because there
        // is no "_a".
        writePicture(dir.path(), QStringLiteral("play_o.png"), QSize(25, 16));
        writePicture(dir.path(), QStringLiteral("play_over.png"), QSize(26, 16));
        writePicture(dir.path(), QStringLiteral("play_active.png"), QSize(27, 16));
        Window window;
        const auto old = addElement<SkinElementRectangle>(window->model(), QStringLiteral("old"));
        // Something else is selected beforehand, so the later check shows that the icon replaces
        // the selection and is not added to it.
        window->model()->selectElement(old);
        // Emitting the signal stands for the toolbox's insert command; the last two arguments are
        // the place in the skin.
        emit window->componentsToolbox()->signalInsertIconIntoSkin({}, normal, 30, 40);
        const SkinElementSPtr icon = window->model()->root()->children.last();
        const auto *button = dynamic_cast<const SkinElementButton *>(icon.data());
        QVERIFY(button);
        QCOMPARE(QPoint(int(icon->canvasX()), int(icon->canvasY())), QPoint(30, 40));
        QCOMPARE(button->images.at(SkinElementButton::NormalLook)->image().width(), 24);
        QCOMPARE(button->images.at(SkinElementButton::OverLook)->image().width(), 25);
        QCOMPARE(button->images.at(SkinElementButton::PressedLook)->image().width(), 27);
        QCOMPARE(window->model()->selection, QList<SkinElementSPtr>{icon});
        QCOMPARE(window->undoStack()->count(), 1);
        QCOMPARE(window->undoStack()->text(0), QStringLiteral("Insert Icon"));

        // Missing icons and animations add nothing.
        window->slotAddDragDropIcon({}, dir.filePath(QStringLiteral("gone.png")), 0, 0);
        window->slotAddDragDropLottie({}, dir.filePath(QStringLiteral("gone.json")), 0, 0);
        // Still the one step of the icon inserted above: a missing file must not even leave an
        // empty command in the history.
        QCOMPARE(window->undoStack()->count(), 1);
    }

    // Icons and components added from the toolbox with a double click, without a place of their
    // own, land in the middle of the part of the skin in view, each beside those before, as one
    // undo step each.
    void toolboxItemsLandInViewApart()
    {
        QTemporaryDir library;
        // The folder below the built-in one becomes the category "Shipped", which is made active
        // further down so that its picture is shown.
        QDir(library.path()).mkpath(QStringLiteral("Built-in_Rotavista4/Shipped"));
        writePicture(QDir(library.filePath(QStringLiteral("Built-in_Rotavista4/Shipped"))), QStringLiteral("dot.png"),
                     QSize(40, 20));
        // A separate model serves only to make the component, so the skin in the window starts
        // empty and the counts below begin at zero.
        const SkinModel2SPtr made = SkinModel2::create();
        const auto box = addElement<SkinElementRectangle>(made, QStringLiteral("box"));
        box->setWidth(60);
        box->setHeight(30);
        box->setCanvasX(5);
        box->setCanvasY(5);
        made->selectElement(box);
        Window window;
        window->resize(1000, 700);
        DialogSkinWidgets *toolbox = window->componentsToolbox();
        // Has to come before createWidget(), which writes the component into the library's folder.
        toolbox->library()->setRootFolder(QDir(library.path()));
        QVERIFY(toolbox->library()->createWidget(QStringLiteral("Box"), QStringLiteral("Mine"),
                                                 SkinComponentDocument::fromSelection(*made, {}), QImage()));
        window->action("SkinEditor_Components")->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(toolbox));
        toolbox->setActiveCategories({QStringLiteral("Mine"), QStringLiteral("Shipped")});

        // The part of the skin in view, as the canvas shows it.
        SkinEditor2 *canvas = window->canvas();
        const QRect shown = canvas->visibleRegion().boundingRect();
        // The visible part of the canvas is turned from widget pixels into skin coordinates and
        // cut to the skin's size, because the canvas may show more than the skin covers. This is
        // where new items have to land.
        const QRect view = QRect(canvas->widgetToSkin(shown.topLeft()), canvas->widgetToSkin(shown.bottomRight()))
                               .intersected(QRect(0, 0, window->model()->width, window->model()->height));
        QVERIFY(!view.isEmpty());
        const auto centreOf = [](const SkinElementSPtr &e) { return e->rect().center(); };
        const auto doubleClick = [](ItemsThumbnailView *view, int index) {
            // value() gives null for a missing thumbnail instead of failing, and the check after
            // it reports that. It only leaves the lambda, so the counts after each call are needed
            // too.
            CompToolboxThumbnail *thumbnail = view->visibleThumbnails().value(index);
            QVERIFY(thumbnail);
            QTest::mouseDClick(thumbnail, Qt::LeftButton);
        };

        const auto apart = [](const QList<SkinElementSPtr> &elements) {
            for (qsizetype i = 0; i < elements.size(); ++i) {
                // Starting at i + 1 compares each pair once and no element with itself. Rectangles
                // that merely touch do not intersect, so items may stand edge to edge.
                for (qsizetype j = i + 1; j < elements.size(); ++j) {
                    if (elements.at(i)->rect().intersects(elements.at(j)->rect()))
                        return false;
                }
            }
            return true;
        };

        for (int i = 0; i < 3; ++i) {
            // The same icon each time: without a search for free room all three would lie on the
            // same spot.
            doubleClick(toolbox->iconsView(), 0);
            QCOMPARE(window->model()->root()->children.size(), i + 1);
            const SkinElementSPtr icon = window->model()->root()->children.last();
            QVERIFY(view.contains(icon->rect()));
        }
        // Only the first icon can take the middle; the others have to give way. Two pixels are
        // allowed for rounding between widget and skin coordinates.
        QVERIFY((centreOf(window->model()->root()->children.first()) - view.center()).manhattanLength() <= 2);
        QVERIFY(apart(window->model()->root()->children));
        QCOMPARE(window->undoStack()->count(), 3);
        QCOMPARE(window->undoStack()->text(2), QStringLiteral("Insert Icon"));

        // A component, twice: the copies do not cover each other.
        toolbox->tabs()->setCurrentIndex(0);
        doubleClick(toolbox->widgetsView(), 0);
        doubleClick(toolbox->widgetsView(), 0);
        const QList<SkinElementSPtr> children = window->model()->root()->children;
        // Three icons and two components. The second copy of the component cannot keep the ID
        // "box" and becomes "box_1".
        QCOMPARE(children.size(), 5);
        QCOMPARE(children.at(3)->id(), QStringLiteral("box"));
        QCOMPARE(children.at(4)->id(), QStringLiteral("box_1"));
        // The component's box stood at 5, 5 in its own skin. Landing in view beside the icons
        // shows that this place is not taken over.
        for (const SkinElementSPtr &copy : {children.at(3), children.at(4)})
            QVERIFY(view.contains(copy->rect()));
        QVERIFY(apart(children));
        QCOMPARE(window->undoStack()->count(), 5);

        // One undo takes an insertion back whole.
        window->undoStack()->undo();
        // Five insertions less one: the second copy goes as a whole and the other four elements
        // stay.
        QCOMPARE(window->model()->root()->children.size(), 4);
    }

    // On a first start the toolbox opens on components, and the built-in ones added one after
    // another with a double click stand apart, none over another, in view (one wider than the
    // view with its middle).
    void builtInToolboxComponentsStandApart()
    {
        QTemporaryDir library;
        Window window;
        QVERIFY(openBuiltInComponents(window, library));
        DialogSkinWidgets *toolbox = window->componentsToolbox();
        // Tab 0 holds the components and tab 1 the icons; the tests below switch between them by
        // these numbers.
        QCOMPARE(toolbox->tabs()->currentIndex(), 0);
        QList<CompToolboxThumbnail *> shown = toolbox->widgetsView()->visibleThumbnails();
        QVERIFY2(!shown.isEmpty(), qPrintable(toolbox->activeCategories().join(u',')));
        // The first component is added two more times, so the list covers copies of one component
        // as well as different ones.
        shown << shown.first() << shown.first();

        SkinEditor2 *canvas = window->canvas();
        const QRect visible = canvas->visibleRegion().boundingRect();
        // Worked out once, before anything is inserted, so all components are measured against the
        // view the user started with.
        const QRect view = QRect(canvas->widgetToSkin(visible.topLeft()), canvas->widgetToSkin(visible.bottomRight()))
                               .intersected(QRect(0, 0, window->model()->width, window->model()->height));
        QList<QRect> placed;
        for (CompToolboxThumbnail *thumbnail : std::as_const(shown)) {
            QTest::mouseDClick(thumbnail, Qt::LeftButton);
            QRect area;
            // After an insertion the selection is what has just come in, so uniting its rectangles
            // gives the room the component takes. Children are included, since they may reach
            // beyond their parent.
            for (const SkinElementSPtr &element : window->model()->selection)
                area |= element->rectWithChildren(true);
            const auto where = [&] {
                return QStringLiteral("%1: %2,%3 %4x%5 in %6,%7 %8x%9")
                    .arg(thumbnail->toolTip())
                    .arg(area.x())
                    .arg(area.y())
                    .arg(area.width())
                    .arg(area.height())
                    .arg(view.x())
                    .arg(view.y())
                    .arg(view.width())
                    .arg(view.height());
            };
            QVERIFY2(view.contains(area.center()), qPrintable(where()));
            // Checked against all earlier components and not just the last, because one that
            // avoids its neighbour could still cover an older one.
            for (const QRect &other : std::as_const(placed))
                QVERIFY2(!other.intersects(area), qPrintable(where()));
            placed << area;
        }
        // One step for each double click, the two repeated ones included.
        QCOMPARE(window->undoStack()->count(), shown.size());
    }

    // A view full of elements, tiles edge to edge: icons added from the toolbox land where they
    // cover nothing, each beside the ones before, and come into view.
    void toolboxItemsOnAFullViewCoverNothing()
    {
        QTemporaryDir library;
        QDir(library.path()).mkpath(QStringLiteral("Built-in_Rotavista4/Shipped"));
        writePicture(QDir(library.filePath(QStringLiteral("Built-in_Rotavista4/Shipped"))), QStringLiteral("dot.png"),
                     QSize(40, 20));
        Window window;
        window->resize(1000, 700);
        DialogSkinWidgets *toolbox = window->componentsToolbox();
        toolbox->library()->setRootFolder(QDir(library.path()));
        window->action("SkinEditor_Components")->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(toolbox));
        toolbox->setActiveCategories({QStringLiteral("Shipped")});
        toolbox->tabs()->setCurrentIndex(1);

        SkinEditor2 *canvas = window->canvas();
        const QRect shown = canvas->visibleRegion().boundingRect();
        const SkinModel2SPtr model = window->model();
        const QRect view = QRect(canvas->widgetToSkin(shown.topLeft()), canvas->widgetToSkin(shown.bottomRight()))
                               .intersected(QRect(0, 0, model->width, model->height));
        // A grid of 4 by 4 covers the view. Dividing whole numbers can leave strips one pixel
        // wide: a width of 603 gives tiles of 150 at 0, 150, 301 and 452. The icon of 40 by 20
        // fits into none of them.
        constexpr int Tiles = 4;
        for (int y = 0; y < Tiles; ++y) {
            for (int x = 0; x < Tiles; ++x) {
                const auto tile = addElement<SkinElementRectangle>(model, QStringLiteral("tile%1%2").arg(x).arg(y));
                tile->setCanvasX(float(view.left() + x * view.width() / Tiles));
                tile->setCanvasY(float(view.top() + y * view.height() / Tiles));
                tile->setWidth(float(view.width() / Tiles));
                tile->setHeight(float(view.height() / Tiles));
            }
        }
        QList<QRect> taken;
        // Taken before any icon is added, so this holds the tiles alone; the loop adds each icon
        // after its check.
        for (const SkinElementSPtr &element : model->root()->children)
            taken << element->rect();

        for (int i = 0; i < 3; ++i) {
            CompToolboxThumbnail *thumbnail = toolbox->iconsView()->visibleThumbnails().value(0);
            QVERIFY(thumbnail);
            QTest::mouseDClick(thumbnail, Qt::LeftButton);
            const SkinElementSPtr icon = model->root()->children.last();
            const QRect area = icon->rect();
            // With the view full, the free place lies outside it or outside the tiles at least, so
            // here only covering something is a failure, not leaving the first view.
            for (const QRect &other : std::as_const(taken))
                QVERIFY2(!other.intersects(area),
                         qPrintable(QStringLiteral("icon %1 at %2,%3").arg(i).arg(area.x()).arg(area.y())));
            taken << area;
            // Brought into view: the canvas shows the icon's corner.
            const QRect visible = canvas->visibleRegion().boundingRect();
            // Read anew after each insertion, because bringing an icon into view may scroll the
            // canvas, and the view from the start would then be out of date.
            const QRect inView(canvas->widgetToSkin(visible.topLeft()), canvas->widgetToSkin(visible.bottomRight()));
            QVERIFY2(inView.contains(area.topLeft()), qPrintable(QStringLiteral("icon %1 at %2,%3, view %4,%5 %6x%7")
                                                                     .arg(i)
                                                                     .arg(area.x())
                                                                     .arg(area.y())
                                                                     .arg(inView.x())
                                                                     .arg(inView.y())
                                                                     .arg(inView.width())
                                                                     .arg(inView.height())));
        }
    }

    void toolboxItemsLandBesideWhatTheSkinHolds_data()
    {
        QTest::addColumn<bool>("onBackground");
        QTest::newRow("at the top") << false;
        QTest::newRow("on a background") << true;
    }

    // A skin that holds an element anchored at its bottom centre, standing in the middle of the
    // view (as a control bar of a skin opened again does): icons and components added from the
    // toolbox land beside it, and beside each other, by their boxes on the canvas. A background
    // behind everything does not count, what lies on it does.
    void toolboxItemsLandBesideWhatTheSkinHolds()
    {
        QFETCH(bool, onBackground);
        QTemporaryDir library;
        Window window;
        QVERIFY(openBuiltInComponents(window, library));
        DialogSkinWidgets *toolbox = window->componentsToolbox();
        SkinEditor2 *canvas = window->canvas();
        const QRect shown = canvas->visibleRegion().boundingRect();
        const SkinModel2SPtr model = window->model();
        const QRect view = QRect(canvas->widgetToSkin(shown.topLeft()), canvas->widgetToSkin(shown.bottomRight()))
                               .intersected(QRect(0, 0, model->width, model->height));

        // Stays null in the row without a background, and the bar then goes to the top level of
        // the skin.
        SkinElementSPtr holder;
        if (onBackground) {
            const auto background = addElement<SkinElementContainer>(model, QStringLiteral("background"));
            // As large as the skin, so it intersects every place an item could take. If it counted
            // as an obstacle, no room in view would be left.
            background->setWidth(float(model->width));
            background->setHeight(float(model->height));
            holder = background;
        }
        const auto bar = addElement<SkinElementRectangle>(model, QStringLiteral("bar"), holder);
        bar->setWidth(120);
        bar->setHeight(40);
        // The index of the anchor at the bottom centre. With it the stored position is not simply
        // the top left corner, so code that compared raw positions instead of boxes would misjudge
        // where the bar stands.
        constexpr int BottomCentre = 7;
        bar->setAnchor(BottomCentre);
        // 60 and 20 are half of the bar's 120 and 40, which puts its middle on the middle of the
        // view, exactly where the first item would go. The check that follows makes sure of it in
        // spite of the anchor.
        bar->setCanvasX(float(view.center().x() - 60));
        bar->setCanvasY(float(view.center().y() - 20));
        QVERIFY(bar->rect().contains(view.center()));
        // The background is left out on purpose, since items are allowed to lie on it.
        QList<QRect> taken{bar->rect()};

        const auto add = [&](ItemsThumbnailView *items) {
            CompToolboxThumbnail *thumbnail = items->visibleThumbnails().value(0);
            QVERIFY(thumbnail);
            QTest::mouseDClick(thumbnail, Qt::LeftButton);
            QRect area;
            for (const SkinElementSPtr &element : model->selection)
                area |= element->rectWithChildren(true);
            // Only the middle has to be in view, because a component may be wider than the view.
            QVERIFY2(view.contains(area.center()), qPrintable(thumbnail->toolTip()));
            for (const QRect &other : std::as_const(taken))
                QVERIFY2(!other.intersects(area), qPrintable(thumbnail->toolTip()));
            // The list runs on through all four calls, so the components are also checked against
            // the icons added before them.
            taken << area;
        };
        toolbox->setActiveCategories({QStringLiteral("Arrows")});
        toolbox->tabs()->setCurrentIndex(1);
        add(toolbox->iconsView());
        add(toolbox->iconsView());
        toolbox->setActiveCategories({QStringLiteral("Player Controls")});
        toolbox->tabs()->setCurrentIndex(0);
        add(toolbox->widgetsView());
        add(toolbox->widgetsView());
    }

    // A tour node becomes a visible copy of the marker template inside the active element.
    // The node id stays as sent; the element id made from it keeps only letters, digits,
    // "_" and "-", since it comes from another application.
    void markerFromTourNode_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("id");
        // The first and last characters, here the braces, are dropped: "{node5}" leaves "node5"
        // behind the prefix "marker_".
        QTest::newRow("braced") << "{node5}"
                                << "marker_node5";
        // Nothing is left once the ends are dropped from a single character, so the ID is the bare
        // prefix. Such a short input must not fail.
        QTest::newRow("one character") << "x"
                                       << "marker_";
        // Each character that is not allowed becomes one "_", with no merging: the quote, bracket
        // and semicolon after "a" give three, "(" gives one, and ");//" gives four.
        QTest::newRow("script in the id") << "{a'];alert(1);//}"
                                          << "marker_a___alert_1____";
        // The six characters of "../../" become six underscores after the one in the prefix, and
        // the space between x and y becomes another.
        QTest::newRow("path in the id") << "{../../x y}"
                                        << "marker_______x_y";
    }
    void markerFromTourNode()
    {
        QFETCH(QString, node);
        QFETCH(QString, id);
        Window window;
        addMarkerTemplate(window->model());
        const auto holder = addElement<SkinElementContainer>(window->model(), QStringLiteral("holder"));
        // The template lies at the top level while the holder is active, so the check on the
        // holder's children shows that the copy goes to the active element and not beside its
        // template.
        window->model()->setActiveElement(holder);
        window->slotAddDragDropMarker({}, node, 40, 30);
        QCOMPARE(holder->children.size(), 1);
        const auto *marker = dynamic_cast<const SkinElementMarker *>(holder->children.first().data());
        QVERIFY(marker);
        QCOMPARE(marker->id(), id);
        QCOMPARE(marker->nodeId(), node);
        QVERIFY(marker->visible);
        // The template's child must be copied along with it.
        QCOMPARE(marker->children.size(), 1);
        QCOMPARE(QPoint(int(marker->canvasX()), int(marker->canvasY())), QPoint(40, 30));
        // The new marker joins the active holder in the selection instead of replacing it. The
        // extra parentheses keep the comma in the braces from splitting the macro's arguments.
        QCOMPARE(window->model()->selection, (QList<SkinElementSPtr>{holder, holder->children.first()}));
        QCOMPARE(window->model()->activeElement(), SkinElementSPtr(holder));
        QCOMPARE(window->undoStack()->text(0), QStringLiteral("Create Marker from Tour Node"));
    }

    // Packages come from strangers. Read by the toolbox's scan and dropped on the canvas, a
    // component nested or sized beyond any skin is refused with the reason; an information
    // file beyond them only loses its details.
    void hostilePackagesDropped_data()
    {
        QTest::addColumn<QByteArray>("component");
        QTest::addColumn<QByteArray>("info");
        QTest::addColumn<QString>("reason"); // empty: the component is inserted

        const QByteArray container = "<element><type>container</type><id>box</id>";
        const QByteArray info = "<componentinfo><title>Box</title></componentinfo>";
        // A valid component with one container, used by the rows whose information file is the
        // difficult part, so that exactly one element must arrive.
        const QByteArray one = "<skin><elements>" + container + "</element></elements></skin>";
        // The tags are properly closed, so the depth of 30,000 against the 256 allowed is the only
        // reason to refuse it.
        QTest::newRow("component nested 30,000 levels")
            << "<skin><elements>" + container.repeated(30000) + QByteArray("</element>").repeated(30000)
                   + "</elements></skin>"
            << info << "The component cannot be inserted: Elements are nested deeper than 256 levels.";
        // The elements lie side by side, not nested, so here the number trips the limit and not
        // the depth; one more than allowed is enough.
        QTest::newRow("more elements than a skin may hold")
            << "<skin><elements>"
                   + QByteArray("<element><type>container</type></element>").repeated(MaxSkinElements + 1)
                   + "</elements></skin>"
            << info
            << QStringLiteral("The component cannot be inserted: There are more than %1 elements named \"element\".")
                   .arg(MaxSkinElements);
        QTest::newRow("information nested 100,000 levels")
            << one
            << "<componentinfo>" + QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000)
                   + "</componentinfo>"
            << QString();
        // The tags are never closed, so the information is not even well-formed XML; the component
        // itself must still go in.
        QTest::newRow("information of a million open tags")
            << one << "<componentinfo>" + QByteArray("<t>").repeated(1000000) << QString();
    }
    void hostilePackagesDropped()
    {
        QFETCH(QByteArray, component);
        QFETCH(QByteArray, info);
        QFETCH(QString, reason);
        QTemporaryDir library;
        // The category folder has to exist before the archive can be saved into it.
        QVERIFY(QDir(library.path()).mkpath(SkinComponentLibrary::DefaultCategory));
        const QString package = library.filePath(SkinComponentLibrary::DefaultCategory + QStringLiteral("/box.wzskc"));
        ZipWriter archive;
        archive.addFile(component, QStringLiteral("component.xml"));
        archive.addFile(info, QStringLiteral("info.xml"));
        QCOMPARE(archive.save(package), 0);

        Window window;
        SkinComponentLibrary *components = window->componentsToolbox()->library();
        // Empties the list first, so that the count after loadLibrary() stems from the temporary
        // folder alone.
        components->clearItems();
        components->setRootFolder(QDir(library.path()));
        // The library leaves out a package it cannot read (its own test covers that); a drag may
        // still name one, from another window.
        if (reason.isEmpty()) {
            // Reading the library opens the information file too. The package must still be
            // listed, with the details missing.
            components->loadLibrary();
            QCOMPARE(components->widgets.size(), 1);
        }
        QMimeData drag;
        // The drag carries only the path, so the canvas reads the package itself and cannot rely
        // on the library having checked it.
        drag.setData(SkinDropFormats::Widget, package.toUtf8());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &drag, Qt::LeftButton, {});
        static_cast<QObject *>(window->canvas())->event(&drop);

        if (reason.isEmpty()) {
            QVERIFY(window.prompts.messages.isEmpty());
            QCOMPARE(window->model()->elementCount(), 1);
            return;
        }
        QCOMPARE(window.prompts.messages.size(), 1);
        QCOMPARE(std::get<1>(window.prompts.messages.first()), QStringLiteral("Insert Component"));
        QCOMPARE(std::get<2>(window.prompts.messages.first()), reason);
        // Refusal is complete: neither a part of the elements nor an empty undo step may remain.
        QCOMPARE(window->model()->elementCount(), 0);
        QCOMPARE(window->undoStack()->count(), 0);
    }

    // Edit > Paste never brings a skin beyond the elements loading takes: the user is told
    // and nothing is added, whether the clipboard alone or the skin with it holds too many.
    void pasteBeyondTheElementLimit_data()
    {
        QTest::addColumn<int>("pasted");
        QTest::addColumn<QString>("message");
        QTest::newRow("clipboard beyond the limit")
            << MaxSkinElements + 1
            << QStringLiteral("Nothing was pasted: There are more than %1 elements named \"element\".")
                   .arg(MaxSkinElements);
        QTest::newRow("skin and clipboard beyond the limit")
            << MaxSkinElements - 1
            << QStringLiteral("Nothing was added: the skin would hold %1 elements, and a skin may hold at most %2.")
                   .arg(MaxSkinElements + 1)
                   .arg(MaxSkinElements);
    }
    void pasteBeyondTheElementLimit()
    {
        QFETCH(int, pasted);
        QFETCH(QString, message);
        Window window;
        addElement<SkinElementRectangle>(window->model(), QStringLiteral("a"));
        addElement<SkinElementRectangle>(window->model(), QStringLiteral("b"));
        QApplication::clipboard()->setText(
            QStringLiteral("<skin>") + QStringLiteral("<element><type>container</type></element>").repeated(pasted)
            + QStringLiteral("</skin>"));
        window->action("actionPaste")->trigger();
        QCOMPARE(window.prompts.messages.size(), 1);
        QCOMPARE(std::get<1>(window.prompts.messages.first()), QStringLiteral("Paste"));
        QCOMPARE(std::get<2>(window.prompts.messages.first()), message);
        // The two rectangles from before are still all there is: nothing is pasted up to the limit
        // and then cut off.
        QCOMPARE(window->model()->elementCount(), 2);
        QCOMPARE(window->undoStack()->count(), 0);
    }

    // Edit > Paste of a text that declares a document type (a page's source, a picture) gives
    // a text element holding it, like any other text that is no clipboard document of the editor.
    void pasteTextWithDocumentType_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("page source") << QStringLiteral("<!DOCTYPE html>\n<html><body><p>Hello</p></body></html>");
        // The entity must arrive as the characters "&a;" and not as the "x" it stands for, since
        // the text is compared as a whole below.
        QTest::newRow("picture with entities")
            << QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE svg [<!ENTITY a \"x\">]>\n<svg>&a;</svg>");
        // Without its first declaration this would be pasted as a container. The document type
        // alone turns it into plain text.
        QTest::newRow("skin document") << QStringLiteral("<!DOCTYPE skin><skin><element><type>container</type>"
                                                         "</element></skin>");
    }
    void pasteTextWithDocumentType()
    {
        QFETCH(QString, text);
        Window window;
        QApplication::clipboard()->setText(text);
        window->action("actionPaste")->trigger();
        QVERIFY(window.prompts.messages.isEmpty());
        QCOMPARE(window->model()->elementCount(), 1);
        // The cast fails for the container that the skin document would have given, so the type is
        // checked as well as the count.
        const auto *pasted = dynamic_cast<SkinElementText *>(window->model()->root()->children.first().data());
        QVERIFY(pasted);
        QCOMPARE(pasted->text(), text);
        QCOMPARE(window->undoStack()->count(), 1);
    }

    // Without a node marker named "markertemplate" the user is told so and nothing changes.
    void markerWithoutTemplate()
    {
        Window window;
        // The right ID on the wrong type: a rectangle must not be accepted as template. It is also
        // the one element expected at the end.
        addElement<SkinElementRectangle>(window->model(), QStringLiteral("markertemplate"));
        window->slotAddDragDropMarker({}, QStringLiteral("{n}"), 0, 0);
        QCOMPARE(window.prompts.messages.size(), 1);
        QCOMPARE(std::get<1>(window.prompts.messages.first()), QStringLiteral("No Marker Template"));
        QCOMPARE(window->model()->root()->children.size(), 1);
        QCOMPARE(window->undoStack()->count(), 0);
    }

    // A component of a later version is inserted after a warning that names this program.
    void newerComponentIsNamedAsOurs()
    {
        QTemporaryDir dir;
        const QString package = dir.filePath(QStringLiteral("later.wzskc"));
        QVERIFY(SkinComponentPackage::writeNew(package, QStringLiteral("Later"), QStringLiteral("me"),
                                               "<skin><elements><element/></elements></skin>", QImage()));
        // Written over the version that writeNew() gave the package, to make it look newer than
        // this program knows.
        QVERIFY(SkinComponentPackage::writeInfoItem(package, QStringLiteral("version"), QStringLiteral("4")));
        Window window;
        window->slotAddDragDropWidget({}, package, 10, 10);
        // One message and no more: the user is told about the version once, not again for each
        // element.
        QCOMPARE(window.prompts.messages.size(), 1);
        QCOMPARE(std::get<2>(window.prompts.messages.first()),
                 QStringLiteral("This skin component was created with a newer version of Rotavista.\n"
                                "Some features may not work."));
    }

    // A component of a skin whose pictures hold more than a skin may (as earlier versions let it
    // be) would not insert whole: Create Component says so and opens no dialog.
    void componentBeyondThePictureBudget()
    {
        Window window;
        // The bound is inclusive on purpose. If a skin has room for n pictures of the largest
        // size, the loop adds n + 1 and so passes the budget by one picture.
        for (int i = 0; i <= MaxSkinDocumentPixels / MaxSkinPicturePixels; ++i) {
            const auto image = addElement<SkinElementImage>(window->model(), QStringLiteral("p%1").arg(i));
            image->images.first()->setData(largestPicture(i), QStringLiteral("p%1.png").arg(i));
        }
        bool dialogShown = false;
        // Only a safeguard: if the dialog did open, it would wait for a user. The timer then
        // closes it and notes that it was there, so the test fails instead of hanging.
        QTimer::singleShot(0, [&dialogShown] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                dialogShown = true;
                dialog->reject();
            }
        });
        window->action("SkinEditor_ComponentSkin")->trigger();
        QVERIFY(!dialogShown);
        QCOMPARE(window.prompts.messages.size(), 1);
        QCOMPARE(std::get<1>(window.prompts.messages.first()), QStringLiteral("Create Component"));
        QVERIFY2(std::get<2>(window.prompts.messages.first()).contains(QLatin1String("67.1 megapixels")),
                 qPrintable(std::get<2>(window.prompts.messages.first())));
    }

    // A component whose pictures the skin has no room for comes in without them, and the user is
    // told as it goes in.
    void insertedComponentBeyondTheBudget()
    {
        QTemporaryDir dir;
        QList<QByteArray> full;
        // Here the bound is exclusive: the pictures use up the budget for whole pictures of this
        // size without passing it, so the skin still loads and has no room for another one.
        for (int i = 0; i < MaxSkinDocumentPixels / MaxSkinPicturePixels; ++i)
            full << largestPicture(i);
        QVERIFY(writeSkinOfPictures(dir.filePath(QStringLiteral("full.wzsk")), full));
        const QString package = dir.filePath(QStringLiteral("picture.wzskc"));
        // The picture is embedded in the component as Base64. Its number follows on from those in
        // the skin, so it is none of the pictures already there.
        QVERIFY(SkinComponentPackage::writeNew(package, QStringLiteral("Picture"), QStringLiteral("me"),
                                               "<skin><elements><element><type>image</type><id>big</id><image>"
                                                   + largestPicture(int(full.size())).toBase64()
                                                   + "</image></element></elements></skin>",
                                               QImage()));
        Window window;
        // The skin must load with the budget used up; a refusal here would make the rest of the
        // test meaningless.
        QVERIFY(window->loadFile(dir.filePath(QStringLiteral("full.wzsk"))));
        window->insertToolboxWidget({}, package, 0, 0);
        QCOMPARE(window.prompts.messages.size(), 1);
        QCOMPARE(std::get<1>(window.prompts.messages.first()), QStringLiteral("Insert Component"));
        QVERIFY2(std::get<2>(window.prompts.messages.first()).startsWith(QLatin1String("The picture was not added.")),
                 qPrintable(std::get<2>(window.prompts.messages.first())));
        // The image element is counted although its picture stayed out: only the picture is
        // refused, not the element that would show it.
        QCOMPARE(window->model()->elementCount(), full.size() + 1);
    }
};

// These tests need widgets, the clipboard and a modal dialog, so a full QApplication is started,
// unlike for the tests of the files.
QTEST_MAIN(TestSkinEditorInsert)
#include "tst_skineditorinsert.moc"

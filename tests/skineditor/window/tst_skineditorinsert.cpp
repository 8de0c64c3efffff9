// Ready-made content in the editor window: a selection saved as a component through the
// "Create Component" dialog and dropped into another skin, icons with their state pictures,
// and markers made from tour nodes that another application sends.

#include "scriptedprompts.h"

#include "base/zip/ziparchive.h"
#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementbutton.h"
#include "skin/elements/skinelementcontainer.h"
#include "skin/elements/skinelementmarker.h"
#include "skin/elements/skinelementrectangle.h"
#include "skineditor/canvas/skineditor2.h"
#include "skineditor/components/skincomponentlibrary.h"
#include "skineditor/components/skincomponentpackage.h"
#include "skineditor/components/widgets/dialogskinwidgets.h"
#include "skineditor/components/widgets/dlgcreatewidget.h"
#include "skineditor/controller/skindropformats.h"
#include "skineditor/window/dialogskin2.h"
#include "support/skineditortesting.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

namespace {

struct Window
{
    Window()
        : dialog(new DialogSkin2(nullptr, {}, false, false, {}, &prompts))
    {
        dialog->show();
    }
    ~Window() { delete dialog.data(); }
    DialogSkin2 *operator->() const { return dialog.data(); }

    ScriptedPrompts prompts;
    QPointer<DialogSkin2> dialog;
};

QString writePicture(const QDir &dir, const QString &name, QSize size)
{
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    picture.save(dir.filePath(name), "PNG");
    return dir.filePath(name);
}

// The marker template of a skin: a hidden node marker with a child.
QSharedPointer<SkinElementMarker> addMarkerTemplate(const SkinModel2SPtr &model)
{
    const auto marker = addElement<SkinElementMarker>(model, QStringLiteral("markertemplate"));
    marker->visible = false;
    addElement<SkinElementRectangle>(model, QStringLiteral("dot"), marker);
    return marker;
}

} // namespace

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
        auto action = SkinElementActionSPtr::create(inner);
        action->type = SkinElementAction::SetVariableValueType;
        action->actionVariableName = QStringLiteral("open");
        inner->actions.append(action);
        addVariable(model, QStringLiteral("open"));
        addVariable(model, QStringLiteral("unused"));
        addElement<SkinElementRectangle>(model, QStringLiteral("other"));
        model->selectElement(panel);
        model->setActiveElement(panel);
        source->slotSelectionChanged();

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
        addElement<SkinElementRectangle>(target->model(), QStringLiteral("panel"));
        QMimeData drag;
        drag.setData(SkinDropFormats::Widget, package.toUtf8());
        QDropEvent drop(QPointF(100, 50), Qt::CopyAction, &drag, Qt::LeftButton, {});
        static_cast<QObject *>(target->canvas())->event(&drop);
        const QList<SkinElementSPtr> children = target->model()->root()->children;
        QCOMPARE(children.size(), 2);
        const SkinElementSPtr inserted = children.last();
        QCOMPARE(inserted->id(), QStringLiteral("panel_1"));
        QCOMPARE(QPoint(int(inserted->canvasX()), int(inserted->canvasY())), QPoint(100, 50));
        QCOMPARE(inserted->children.size(), 1);
        QCOMPARE(target->model()->variables.size(), 1);
        QCOMPARE(target->model()->variables.first()->name, QStringLiteral("open"));
        QCOMPARE(target->undoStack()->count(), 1);
        QCOMPARE(target->undoStack()->text(0), QStringLiteral("Insert Component"));
        QCOMPARE(target->model()->selection, QList<SkinElementSPtr>{inserted});
    }

    // An icon brings the pictures of its other states from beside it: "_o" before "_over",
    // "_active" when there is no "_a". The toolbox's insert command works as a drop does.
    void iconWithStateFiles()
    {
        QTemporaryDir dir;
        const QString normal = writePicture(dir.path(), QStringLiteral("play.png"), QSize(24, 16));
        writePicture(dir.path(), QStringLiteral("play_o.png"), QSize(25, 16));
        writePicture(dir.path(), QStringLiteral("play_over.png"), QSize(26, 16));
        writePicture(dir.path(), QStringLiteral("play_active.png"), QSize(27, 16));
        Window window;
        const auto old = addElement<SkinElementRectangle>(window->model(), QStringLiteral("old"));
        window->model()->selectElement(old);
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
        QCOMPARE(window->undoStack()->count(), 1);
    }

    // A tour node becomes a visible copy of the marker template inside the active element.
    // The node id stays as sent; the element id made from it keeps only letters, digits,
    // "_" and "-", since it comes from another application.
    void markerFromTourNode_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("id");
        QTest::newRow("braced") << "{node5}"
                                << "marker_node5";
        QTest::newRow("one character") << "x"
                                       << "marker_";
        QTest::newRow("script in the id") << "{a'];alert(1);//}"
                                          << "marker_a___alert_1____";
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
        window->model()->setActiveElement(holder);
        window->slotAddDragDropMarker({}, node, 40, 30);
        QCOMPARE(holder->children.size(), 1);
        const auto *marker = dynamic_cast<const SkinElementMarker *>(holder->children.first().data());
        QVERIFY(marker);
        QCOMPARE(marker->id(), id);
        QCOMPARE(marker->nodeId(), node);
        QVERIFY(marker->visible);
        QCOMPARE(marker->children.size(), 1);
        QCOMPARE(QPoint(int(marker->canvasX()), int(marker->canvasY())), QPoint(40, 30));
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
        const QByteArray one = "<skin><elements>" + container + "</element></elements></skin>";
        QTest::newRow("component nested 30,000 levels")
            << "<skin><elements>" + container.repeated(30000) + QByteArray("</element>").repeated(30000)
                   + "</elements></skin>"
            << info << "The component cannot be inserted: Elements are nested deeper than 256 levels.";
        QTest::newRow("more elements than a skin may hold")
            << "<skin><elements>"
                   + QByteArray("<element><type>container</type></element>").repeated(MaxSkinElements + 1)
                   + "</elements></skin>"
            << info << "The component cannot be inserted: There are more than 50000 elements named \"element\".";
        QTest::newRow("information nested 100,000 levels")
            << one
            << "<componentinfo>" + QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000)
                   + "</componentinfo>"
            << QString();
        QTest::newRow("information of a million open tags")
            << one << "<componentinfo>" + QByteArray("<t>").repeated(1000000) << QString();
    }
    void hostilePackagesDropped()
    {
        QFETCH(QByteArray, component);
        QFETCH(QByteArray, info);
        QFETCH(QString, reason);
        QTemporaryDir library;
        QVERIFY(QDir(library.path()).mkpath(SkinComponentLibrary::DefaultCategory));
        const QString package = library.filePath(SkinComponentLibrary::DefaultCategory + QStringLiteral("/box.wzskc"));
        ZipArchive archive;
        archive.addFile(component, QStringLiteral("component.xml"));
        archive.addFile(info, QStringLiteral("info.xml"));
        QCOMPARE(archive.save(package), 0);

        Window window;
        SkinComponentLibrary *components = window->componentsToolbox()->library();
        components->clearItems();
        components->setRootFolder(QDir(library.path()));
        components->loadLibrary();
        QCOMPARE(components->widgets.size(), 1);
        QMimeData drag;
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
            << MaxSkinElements + 1 << "Nothing was pasted: There are more than 50000 elements named \"element\".";
        QTest::newRow("skin and clipboard beyond the limit")
            << MaxSkinElements - 1
            << "Nothing was added: the skin would hold 50001 elements, and a skin may hold at most 50000.";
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
        QCOMPARE(window->model()->elementCount(), 2);
        QCOMPARE(window->undoStack()->count(), 0);
    }

    // Without a node marker named "markertemplate" the user is told so and nothing changes.
    void markerWithoutTemplate()
    {
        Window window;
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
        QVERIFY(SkinComponentPackage::writeInfoItem(package, QStringLiteral("version"), QStringLiteral("4")));
        Window window;
        window->slotAddDragDropWidget({}, package, 10, 10);
        QCOMPARE(window.prompts.messages.size(), 1);
        QCOMPARE(std::get<2>(window.prompts.messages.first()),
                 QStringLiteral("This skin component was created with a newer version of Rotavista.\n"
                                "Some features may not work."));
    }
};

QTEST_MAIN(TestSkinEditorInsert)
#include "tst_skineditorinsert.moc"

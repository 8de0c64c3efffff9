// Lottie animations a stranger sent, in the editor window. Qt Lottie draws them apart, in a
// program of ours under limits of memory and time, and only those within the bounds of an
// animation: one beyond them, or one that crashes the renderer or asks it for more than its limits,
// costs only its thumbnail, whose warning says why, and the window lives on with its unsaved work,
// whether the element was selected in an opened skin or came with a component; an animation file
// beyond the bounds, from the Components toolbox or a drop, is refused by name.

#include "scriptedprompts.h"

#include "skin/elements/skinelementlottie.h"
#include "skineditor/canvas/skineditor2.h"
#include "skineditor/components/skincomponentdocument.h"
#include "skineditor/components/skincomponentlibrary.h"
#include "skineditor/components/widgets/comptoolboxthumbnail.h"
#include "skineditor/components/widgets/dialogskinwidgets.h"
#include "skineditor/components/widgets/itemsthumbnailview.h"
#include "skineditor/controller/skindropformats.h"
#include "skineditor/lottie/skinlottiepreview.h"
#include "skineditor/panel/skinproperties.h"
#include "skineditor/panel/skinpropertywidgets.h"
#include "skineditor/tree/skintree.h"
#include "skineditor/window/dialogskin2.h"
#include "support/buildhelpers.h"
#include "support/hostilepictures.h"
#include "support/skineditortesting.h"
#include "widgets/controls/wzwarningicon.h"

#include <QDir>
#include <QMimeData>
#include <QPointer>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <sys/resource.h>

namespace {

// What ends the renderer of an animation that asks for more than there is: a crash, its address
// space, or on a slow machine its processor time first.
const QString StoppedByItsLimits = QStringLiteral("stopped on it|takes longer than");
// Why an animation beyond its bounds is never handed to the renderer.
const QString BeyondItsBounds = QStringLiteral("draws more than|gradient of more than");
// The renderer's own limits end it within its wall-clock time.
constexpr int WarningWaitMs = (SkinLottiePreview::WallSeconds + 30) * 1000;

struct Window
{
    Window()
        : dialog(new DialogSkin2(nullptr, {}, false, false, {}, &prompts))
    {
        dialog->resize(1000, 700);
        dialog->show();
    }
    ~Window() { delete dialog.data(); }
    DialogSkin2 *operator->() const { return dialog.data(); }
    SkinProperties *panel() const { return dialog->findChild<SkinProperties *>(); }

    ScriptedPrompts prompts;
    QPointer<DialogSkin2> dialog;
};

// Opens a skin of one 40 × 20 Lottie element that holds the animation, written into the folder, as
// "Open" does; false unless it was opened.
bool openSkinOfAnimation(Window &window, const QTemporaryDir &folder, const QByteArray &animation)
{
    const QString skin = folder.filePath(QStringLiteral("received.wzsk"));
    if (!writeSkinWithPicture(skin, "lottie", QStringLiteral("animation.json"), animation))
        return false;
    window.prompts.openNames << skin;
    window->action("SkinEditor_OpenFile")->trigger();
    return window->model()->elementCount() == 1;
}

// The largest resident size any program this test started reached.
qint64 childrenPeakBytes()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

// Animations that once crashed Qt Lottie, and with it the window: beyond the bounds of an animation.
void addHostileAnimations()
{
    QTest::newRow("copies counted in a text") << lottieOfCopiesAsText(1000000000) << BeyondItsBounds;
    QTest::newRow("a gradient of 10^7 stops") << lottieOfGradientStops(10000000) << BeyondItsBounds;
}

// The warning beside the thumbnail, once the renderer has ended; the renderer stayed within its
// address space.
void expectWarning(const Window &window, const QString &reason)
{
    SkinProperties *panel = window.panel();
    QTRY_VERIFY_WITH_TIMEOUT(!panel->lottieWarning->isHidden(), WarningWaitMs);
    QVERIFY2(panel->lottieWarning->toolTip().contains(QRegularExpression(reason)),
             qPrintable(panel->lottieWarning->toolTip()));
    QVERIFY(panel->lottieThumbnail->pixmap().isNull());
    QVERIFY2(childrenPeakBytes() <= SkinLottiePreview::AddressSpaceBytes,
             qPrintable(QString::number(childrenPeakBytes())));
}

// A component of one Lottie element, written into the library's "Mine" category.
QString writeComponent(SkinComponentLibrary *library, const QByteArray &animation)
{
    const SkinModel2SPtr made = SkinModel2::create();
    const auto lottie = addElement<SkinElementLottie>(made, QStringLiteral("spinner"));
    lottie->setWidth(40);
    lottie->setHeight(40);
    lottie->lottieData = animation;
    made->selectElement(lottie);
    const SkinWidget *widget = library->createWidget(QStringLiteral("Spinner"), QStringLiteral("Mine"),
                                                     SkinComponentDocument::fromSelection(*made, {}), QImage());
    return widget ? widget->filePath : QString();
}

void dropOnCanvas(const Window &window, QMimeData *data)
{
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data, Qt::LeftButton, {});
    static_cast<QObject *>(window->canvas())->event(&drop);
}

enum class Insertion { ComponentFromToolbox, ComponentDropped, AnimationFromToolbox, AnimationFileDropped };

} // namespace

Q_DECLARE_METATYPE(Insertion)

class TestReceivedLottie : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        fillSkinVocabulary();
        silenceUndoLog();
        useBuildHelpers();
    }

    void selectedInAnOpenedSkin_data()
    {
        QTest::addColumn<QByteArray>("animation");
        QTest::addColumn<QString>("reason");
        addHostileAnimations();
        QTest::newRow("not an animation") << QByteArray("{\"layers\":") << "not a JSON document that can be read";
    }
    // Opened as a skin and selected by a click on its row of the tree, after an edit that is
    // not saved yet.
    void selectedInAnOpenedSkin()
    {
        QFETCH(QByteArray, animation);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        Window window;
        QVERIFY(openSkinOfAnimation(window, dir, animation));
        const SkinElementSPtr lottie = window->model()->root()->children.first();

        window->action("SkinEditor_ElementRectangle")->trigger();
        QTest::mouseClick(window->canvas(), Qt::LeftButton, {}, QPoint(300, 300));
        QCOMPARE(window->model()->elementCount(), 2);
        QCOMPARE(window->undoStack()->count(), 1);

        auto *tree = window.dialog->findChild<SkinTree *>();
        QVERIFY(tree);
        QVERIFY(tree->rowCenter(lottie) >= 0);
        QTest::mouseClick(tree, Qt::LeftButton, {}, QPoint(150, tree->rowCenter(lottie)));
        QCOMPARE(window->model()->selection, QList<SkinElementSPtr>{lottie});
        expectWarning(window, reason);
        QVERIFY(window.dialog);
        QCOMPARE(window->model()->elementCount(), 2);
        QCOMPARE(window->undoStack()->count(), 1);
        QVERIFY(window->isWindowModified());
    }

    // An opened skin's animation shows its first frame on the canvas, drawn apart from the window
    // like the thumbnail, without being selected.
    void openedSkinShowsTheFrameOnTheCanvas()
    {
        QTemporaryDir dir;
        Window window;
        QVERIFY(openSkinOfAnimation(window, dir, redSquareLottie));
        QVERIFY(window->model()->selection.isEmpty());
        // The 40 × 20 element shows the frame within it at its left: the square's middle is at 10, 10.
        SkinEditor2 *canvas = window->canvas();
        const QPoint inSquare = window->model()->root()->children.first()->rect().topLeft() + QPoint(10, 10);
        const QPoint shown = ((inSquare + canvas->canvasOffset()) * canvas->zoom);
        QTRY_COMPARE_WITH_TIMEOUT(canvas->grab().toImage().pixelColor(shown), QColor(Qt::red), WarningWaitMs);
    }

    void inserted_data()
    {
        QTest::addColumn<Insertion>("how");
        QTest::addColumn<QByteArray>("animation");
        QTest::addColumn<QString>("reason");
        QTest::newRow("component from the toolbox, copies counted in a text")
            << Insertion::ComponentFromToolbox << lottieOfCopiesAsText(1000000000) << BeyondItsBounds;
        QTest::newRow("component dropped, a gradient of 10^7 stops")
            << Insertion::ComponentDropped << lottieOfGradientStops(10000000) << BeyondItsBounds;
        QTest::newRow("component dropped, copies counted in a text")
            << Insertion::ComponentDropped << lottieOfCopiesAsText(1000000000) << BeyondItsBounds;
        QTest::newRow("animation from the toolbox, a gradient of 10^7 stops")
            << Insertion::AnimationFromToolbox << lottieOfGradientStops(10000000) << BeyondItsBounds;
        QTest::newRow("animation file dropped, a gradient of 10^7 stops")
            << Insertion::AnimationFileDropped << lottieOfGradientStops(10000000) << BeyondItsBounds;
        QTest::newRow("animation file dropped, copies in a precomposition")
            << Insertion::AnimationFileDropped << lottieOfCopiesInPrecomposition(1000, 500) << BeyondItsBounds;
    }
    // Inserted with a component, the new element is selected and its animation is not drawn;
    // an animation file is refused by name.
    void inserted()
    {
        QFETCH(Insertion, how);
        QFETCH(QByteArray, animation);
        QFETCH(QString, reason);
        QTemporaryDir library;
        Window window;
        DialogSkinWidgets *toolbox = window->componentsToolbox();
        toolbox->library()->setRootFolder(QDir(library.path()));
        const QString animationFile = library.filePath(QStringLiteral("Mine/spinner.json"));
        QString package;
        if (how == Insertion::ComponentFromToolbox || how == Insertion::ComponentDropped) {
            package = writeComponent(toolbox->library(), animation);
            QVERIFY(!package.isEmpty());
        } else {
            QVERIFY(QDir(library.path()).mkpath(QStringLiteral("Mine")));
            QFile file(animationFile);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(animation) == animation.size());
        }
        window->action("SkinEditor_Components")->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(toolbox));
        toolbox->setActiveCategories({QStringLiteral("Mine")});

        QMimeData drag;
        switch (how) {
        case Insertion::ComponentFromToolbox:
        case Insertion::AnimationFromToolbox: {
            const bool component = how == Insertion::ComponentFromToolbox;
            toolbox->tabs()->setCurrentIndex(component ? 0 : 2);
            ItemsThumbnailView *view = component ? static_cast<ItemsThumbnailView *>(toolbox->widgetsView())
                                                 : static_cast<ItemsThumbnailView *>(toolbox->lottiesView());
            CompToolboxThumbnail *thumbnail = view->visibleThumbnails().value(0);
            QVERIFY(thumbnail);
            QTest::mouseDClick(thumbnail, Qt::LeftButton);
            break;
        }
        case Insertion::ComponentDropped:
            drag.setData(SkinDropFormats::Widget, package.toUtf8());
            dropOnCanvas(window, &drag);
            break;
        case Insertion::AnimationFileDropped:
            drag.setUrls({QUrl::fromLocalFile(animationFile)});
            dropOnCanvas(window, &drag);
            break;
        }
        if (how == Insertion::AnimationFromToolbox || how == Insertion::AnimationFileDropped) {
            QCOMPARE(window->model()->elementCount(), 0);
            QCOMPARE(window->undoStack()->count(), 0);
            QCOMPARE(window.prompts.messages.size(), 1);
            const QString text = std::get<2>(window.prompts.messages.first());
            QVERIFY2(text.contains(QStringLiteral("spinner.json")) && text.contains(QRegularExpression(reason)),
                     qPrintable(text));
            return;
        }
        QCOMPARE(window->model()->elementCount(), 1);
        QCOMPARE(window->undoStack()->count(), 1);
        const SkinElementSPtr inserted = window->model()->root()->children.first();
        QVERIFY(inserted.dynamicCast<SkinElementLottie>());
        QCOMPARE(window->model()->selection, QList<SkinElementSPtr>{inserted});
        expectWarning(window, reason);
        QVERIFY(window.dialog);
        QCOMPARE(window->model()->elementCount(), 1);
    }
};

QTEST_MAIN(TestReceivedLottie)
#include "tst_receivedlottie.moc"

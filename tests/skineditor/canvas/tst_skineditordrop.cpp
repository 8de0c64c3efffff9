// Drops on the skin editor canvas, sent as synthetic drag events: which drags the canvas
// takes, where dropped files land, which of them become elements or sounds, and what goes
// to the window through the canvas's signals. Every dropped element is its own undo step.

#include "../droptesting.h"
#include "canvastesting.h"
#include "support/hostilepictures.h"
#include "support/peakmemory.h"

#include "skin/elements/skinelementbutton.h"
#include "skin/elements/skinelementcontainer.h"
#include "skin/elements/skinelementimage.h"
#include "skin/media/skinsound.h"
#include "skineditor/canvas/skineditor2.h"
#include "skineditor/controller/skindropformats.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

namespace {

// The canvas at zoom 1 in a shown window; its controller asks the fake window for the look.
struct DropCanvas
{
    DropCanvas()
        : canvas(controller, model, &window)
    {
        silenceUndoLog();
        model->grid = 0;
        canvas.slotUpdateEditor();
        window.resize(700, 520);
        window.show();
    }

    // The canvas's look, which the controller reads through the window.
    void setLook(int look)
    {
        canvas.previewState = look;
        host.state = look;
    }
    bool enter(QMimeData *data)
    {
        QDragEnterEvent event(QPoint(10, 10), Qt::CopyAction | Qt::LinkAction, data, Qt::LeftButton, {});
        deliverDrag(canvas, event);
        lastAction = event.dropAction();
        return event.isAccepted();
    }
    bool moveOver(QMimeData *data, QPoint at)
    {
        QDragMoveEvent event(at, Qt::CopyAction, data, Qt::LeftButton, {});
        event.ignore();
        deliverDrag(canvas, event);
        return event.isAccepted();
    }
    void drop(QMimeData *data, QPoint at)
    {
        QDropEvent event(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, {});
        deliverDrag(canvas, event);
    }
    QUndoStack &stack() { return *controller->undoStack(); }

    SkinModel2SPtr model = SkinModel2::create();
    FakeEditorWindow host;
    QWidget window;
    QSharedPointer<WzSkinController> controller = QSharedPointer<WzSkinController>::create(model, &host);
    SkinEditor2 canvas;
    Qt::DropAction lastAction = Qt::IgnoreAction;
};

QMimeData *formatDrag(const QString &format, const QString &payload)
{
    auto *data = new QMimeData;
    data->setData(format, payload.toUtf8());
    return data;
}

QList<QPoint> imagePlaces(const SkinModel2 &model)
{
    QList<QPoint> places;
    for (const SkinElementSPtr &child : model.root()->children) {
        if (dynamic_cast<const SkinElementImage *>(child.data()))
            places << QPoint(int(child->canvasX()), int(child->canvasY()));
    }
    return places;
}

// A picture another program drags in, as the platform offers it: its encoded bytes, and the image
// that Qt's handler makes of them when the image is asked for.
class PlatformPicture : public QMimeData
{
public:
    explicit PlatformPicture(const QByteArray &png)
        : m_png(png)
    {
    }
    QStringList formats() const override
    {
        return {QStringLiteral("image/png"), QStringLiteral("application/x-qt-image")};
    }
    bool hasFormat(const QString &format) const override { return formats().contains(format); }

protected:
    QVariant retrieveData(const QString &format, QMetaType) const override
    {
        if (format == QLatin1String("image/png"))
            return m_png;
        if (format == QLatin1String("application/x-qt-image"))
            return QImage::fromData(m_png, "PNG");
        return {};
    }

private:
    QByteArray m_png;
};

} // namespace

class TestSkinEditorDrop : public QObject
{
    Q_OBJECT

private slots:
    void init() { QDir::setCurrent(QDir::tempPath()); }

    // Only the first file decides; the editor's formats set their own actions, and a drag
    // of image data alone is not taken.
    void dragEnter_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("action");
        const auto none = QString();
        QTest::newRow("png") << QStringList{QStringLiteral("a.png")} << none << true << int(Qt::CopyAction);
        QTest::newRow("upper-case suffix")
            << QStringList{QStringLiteral("a.JPG")} << none << true << int(Qt::CopyAction);
        QTest::newRow("text first") << QStringList{QStringLiteral("a.txt"), QStringLiteral("b.png")} << none << false
                                    << int(Qt::IgnoreAction);
        QTest::newRow("sound") << QStringList{QStringLiteral("a.mp3")} << none << true << int(Qt::CopyAction);
        QTest::newRow("lottie") << QStringList{QStringLiteral("a.json")} << none << true << int(Qt::CopyAction);
        QTest::newRow("skin") << QStringList{QStringLiteral("a.wzsk")} << none << true << int(Qt::CopyAction);
        QTest::newRow("package") << QStringList{QStringLiteral("a.wzskc")} << none << true << int(Qt::CopyAction);
        QTest::newRow("video") << QStringList{QStringLiteral("a.webm")} << none << true << int(Qt::CopyAction);
        QTest::newRow("tour node") << QStringList{} << SkinDropFormats::Node << true << int(Qt::LinkAction);
        QTest::newRow("icon") << QStringList{} << SkinDropFormats::Icon << true << int(Qt::CopyAction);
        QTest::newRow("file and node") << QStringList{QStringLiteral("a.png")} << SkinDropFormats::Node << true
                                       << int(Qt::LinkAction);
        QTest::newRow("element id") << QStringList{} << SkinDropFormats::Element << false << int(Qt::IgnoreAction);
    }
    void dragEnter()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, format);
        QFETCH(bool, accepted);
        QFETCH(int, action);
        DropCanvas c;
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &name : names)
            urls << QUrl::fromLocalFile(QDir::temp().filePath(name));
        if (!urls.isEmpty())
            data.setUrls(urls);
        if (!format.isEmpty())
            data.setData(format, "x");
        QCOMPARE(c.enter(&data), accepted);
        if (accepted)
            QCOMPARE(int(c.lastAction), action);
        QMimeData imageOnly;
        imageOnly.setImageData(QImage(4, 4, QImage::Format_ARGB32));
        QVERIFY(!c.enter(&imageOnly));
    }

    // Each dropped file lands 5 pixels right of and below the one before it, counting the
    // files skipped on the way; each element is one undo step.
    void filesStepDiagonally()
    {
        DropCanvas c;
        DropFiles files;
        const QStringList paths{files.picture(QStringLiteral("a.png")), files.picture(QStringLiteral("b.png")),
                                files.path(QStringLiteral("missing.png")),
                                files.file(QStringLiteral("broken.png"), "not a picture"),
                                files.picture(QStringLiteral("c.png"))};
        std::unique_ptr<QMimeData> data(droppedFiles(paths));
        c.drop(data.get(), QPoint(100, 50));
        QCOMPARE(imagePlaces(*c.model), (QList<QPoint>{{100, 50}, {105, 55}, {120, 70}}));
        QCOMPARE(c.stack().count(), 3);
        const SkinElementSPtr last = c.model->root()->children.last();
        QCOMPARE(QSize(int(last->width()), int(last->height())), QSize(12, 8));
        // The last file's element is the one selected.
        QCOMPARE(c.model->selection, QList<SkinElementSPtr>{last});
        c.stack().undo();
        QCOMPARE(imagePlaces(*c.model), (QList<QPoint>{{100, 50}, {105, 55}}));
    }

    // A picture whose header announces more pixels than a picture may hold is not decoded, and
    // the user is told; a file that is no picture is skipped as before.
    void overlargePictureIsRefusedAndTold()
    {
        DropCanvas c;
        DropFiles files;
        QSignalSpy told(c.model.data(), &SkinModel2::loaderMessage);
        std::unique_ptr<QMimeData> data(
            droppedFiles({files.file(QStringLiteral("wide.jpg"), jpegAnnouncing(QSize(8000, 8000))),
                          files.file(QStringLiteral("broken.png"), "not a picture")}));
        c.drop(data.get(), QPoint(100, 50));
        QVERIFY(c.model->root()->children.isEmpty());
        QCOMPARE(c.stack().count(), 0);
        QCOMPARE(told.size(), 1);
    }

    // Drops inside an element go into it, at the skin position under the pointer, also at
    // another zoom.
    void dropIntoElementAtZoom()
    {
        DropCanvas c;
        DropFiles files;
        const auto box = addElement<SkinElementContainer>(c.model, QStringLiteral("box"));
        box->setCanvasX(40);
        box->setCanvasY(30);
        box->setWidth(200);
        box->setHeight(100);
        c.canvas.zoom = 2;
        std::unique_ptr<QMimeData> data(droppedFiles({files.picture(QStringLiteral("a.png"))}));
        c.drop(data.get(), QPoint(180, 100));
        QCOMPARE(box->children.size(), 1);
        QCOMPARE(QPoint(int(box->children.first()->canvasX()), int(box->children.first()->canvasY())), QPoint(90, 50));
    }

    // Only existing ".mp3" files become sounds, all in one step, whatever else was dropped.
    void soundsInOneStep()
    {
        DropCanvas c;
        DropFiles files;
        const QStringList paths{files.file(QStringLiteral("one.mp3")), files.path(QStringLiteral("gone.mp3")),
                                files.file(QStringLiteral("notes.txt")), files.file(QStringLiteral("two.MP3"))};
        std::unique_ptr<QMimeData> data(droppedFiles(paths));
        c.drop(data.get(), QPoint(10, 10));
        QStringList ids;
        for (const SkinSoundSPtr &sound : std::as_const(c.model->sounds))
            ids << sound->id();
        QCOMPARE(ids, (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
        QCOMPARE(c.stack().count(), 1);
        QCOMPARE(c.stack().text(0), QStringLiteral("Add Sounds"));
        QVERIFY(c.model->root()->children.isEmpty());
    }

    // A skin file opens in the window and ends the drop: files before it are added, sounds
    // before it and everything after it are not.
    void skinFileEndsTheDrop()
    {
        DropCanvas c;
        DropFiles files;
        QSignalSpy load(&c.canvas, &SkinEditor2::signalLoadDroppedFile);
        const QString skin = files.file(QStringLiteral("other.wzsk"));
        const QStringList paths{files.file(QStringLiteral("before.mp3")), files.picture(QStringLiteral("a.png")), skin,
                                files.picture(QStringLiteral("b.png")), files.file(QStringLiteral("after.mp3"))};
        std::unique_ptr<QMimeData> data(droppedFiles(paths));
        data->setData(SkinDropFormats::Icon, "icon.png");
        QSignalSpy icons(&c.canvas, &SkinEditor2::signalAddDragDropIcon);
        c.drop(data.get(), QPoint(20, 20));
        QCOMPARE(load.size(), 1);
        QCOMPARE(load.first().first().toString(), QFileInfo(skin).absoluteFilePath());
        QCOMPARE(imagePlaces(*c.model), QList<QPoint>{QPoint(25, 25)});
        QVERIFY(c.model->sounds.isEmpty());
        QVERIFY(icons.isEmpty());
    }

    // Components, icons, Lottie animations and tour nodes go to the window with the drop
    // position and the payload as sent, non-ASCII letters included; a package file does too.
    void formatsGoToTheWindow()
    {
        DropCanvas c;
        DropFiles files;
        const auto box = addElement<SkinElementRectangle>(c.model, QStringLiteral("box"));
        box->setWidth(50);
        box->setHeight(50);
        QSignalSpy widgets(&c.canvas, &SkinEditor2::signalAddDragDropWidget);
        QSignalSpy icons(&c.canvas, &SkinEditor2::signalAddDragDropIcon);
        QSignalSpy markers(&c.canvas, &SkinEditor2::signalAddDragDropMarker);
        const QString iconPath = QStringLiteral("/home/Zoë/icons/play.png");
        std::unique_ptr<QMimeData> icon(formatDrag(SkinDropFormats::Icon, iconPath));
        c.drop(icon.get(), QPoint(300, 200));
        QCOMPARE(icons.size(), 1);
        QCOMPARE(icons.first().at(1).toString(), iconPath);
        QCOMPARE(icons.first().at(2).toInt(), 300);
        QCOMPARE(icons.first().at(3).toInt(), 200);
        QVERIFY(icons.first().at(0).value<SkinElementSPtr>().isNull());

        std::unique_ptr<QMimeData> node(formatDrag(SkinDropFormats::Node, QStringLiteral("{node5}")));
        c.drop(node.get(), QPoint(10, 12));
        QCOMPARE(markers.size(), 1);
        QCOMPARE(markers.first().at(1).toString(), QStringLiteral("{node5}"));
        QCOMPARE(markers.first().at(0).value<SkinElementSPtr>(), SkinElementSPtr(box));

        const QString package = files.path(QStringLiteral("later.wzskc"));
        std::unique_ptr<QMimeData> packageDrag(droppedFiles({files.picture(QStringLiteral("a.png")), package}));
        c.drop(packageDrag.get(), QPoint(200, 150));
        QCOMPARE(widgets.size(), 1);
        QCOMPARE(widgets.first().at(1).toString(), package);
        QCOMPARE(widgets.first().at(2).toInt(), 200);
        QCOMPARE(widgets.first().at(3).toInt(), 150);
    }

    // Image data comes first, as an element at the drop point, then the files.
    void imageDataBeforeFiles()
    {
        DropCanvas c;
        DropFiles files;
        std::unique_ptr<QMimeData> data(droppedFiles({files.picture(QStringLiteral("a.png"), QSize(6, 6))}));
        QImage picture(20, 10, QImage::Format_ARGB32);
        picture.fill(Qt::blue);
        data->setImageData(picture);
        c.drop(data.get(), QPoint(30, 40));
        QCOMPARE(imagePlaces(*c.model), (QList<QPoint>{{30, 40}, {30, 40}}));
        QCOMPARE(int(c.model->root()->children.first()->width()), 20);
        QCOMPARE(c.stack().count(), 2);
    }

    // In the mouse-over look a drag is taken only over an element, which becomes active;
    // a picture dropped on a button becomes its mouse-over picture.
    void mouseOverLookReplacesPicture()
    {
        DropCanvas c;
        DropFiles files;
        const auto button = addElement<SkinElementButton>(c.model, QStringLiteral("button"));
        button->setWidth(60);
        button->setHeight(40);
        c.setLook(SkinElementPainter::PreviewMouseOver);
        std::unique_ptr<QMimeData> data(droppedFiles({files.picture(QStringLiteral("over.png"), QSize(7, 5))}));
        QVERIFY(!c.moveOver(data.get(), QPoint(400, 300)));
        QVERIFY(c.moveOver(data.get(), QPoint(10, 10)));
        QCOMPARE(c.model->activeElement(), SkinElementSPtr(button));
        c.drop(data.get(), QPoint(10, 10));
        QCOMPARE(c.model->root()->children.size(), 1);
        QCOMPARE(button->images.at(SkinElementButton::OverLook)->image().size(), QSize(7, 5));
        QCOMPARE(c.stack().count(), 1);
    }

    // A picture another program drags in is read from its bytes as a skin's picture is: a hundred
    // compressed texts of 7.9 MB each are not inflated on the way (Qt's handler inflated them all).
    void aStrangersPictureIsReadFromItsBytes()
    {
        DropCanvas c;
        PlatformPicture data(pngOfInflatingTexts(QSize(64, 48), 100, 7900000));
        const PeakMemory peak;
        c.drop(&data, QPoint(30, 40));
        QVERIFY2(peak.grown() < (64 << 20), qPrintable(QString::number(peak.grown())));
        QCOMPARE(imagePlaces(*c.model), QList<QPoint>{QPoint(30, 40)});
        QCOMPARE(int(c.model->root()->children.first()->width()), 64);
        QCOMPARE(c.stack().count(), 1);
    }
};

QTEST_MAIN(TestSkinEditorDrop)
#include "tst_skineditordrop.moc"

// Creating elements with the drawing tools, inserting dropped and toolbox media, and the
// skin's sounds.

#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementbutton.h"
#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementcode.h"
#include "skin/elements/skinelementcontainer.h"
#include "skin/elements/skinelementexternal.h"
#include "skin/elements/skinelementhotspot.h"
#include "skin/elements/skinelementlottie.h"
#include "skin/elements/skinelementmarker.h"
#include "skin/elements/skinelementpdf.h"
#include "skin/elements/skinelementrectangle.h"
#include "skin/elements/skinelementscrollarea.h"
#include "skin/elements/skinelementseekbar.h"
#include "skin/elements/skinelementsvg.h"
#include "skin/elements/skinelementtext.h"
#include "skin/elements/skinelementtimer.h"
#include "skin/elements/skinelementvideo.h"
#include "skin/media/skinpicturestore.h"
#include "skin/skinelementlogicblock.h"
#include "support/addressspacelimit.h"
#include "support/hostilepictures.h"
#include "support/skineditortesting.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Tools = SkinElementTools;
using Ids = SkinPropertyIds;

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

QString writeImage(const QTemporaryDir &dir, const QString &name, QSize size, QColor color = Qt::red)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    const QString path = dir.filePath(name);
    image.save(path);
    return path;
}

QByteArray svgDocument(int width, int height)
{
    return QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 %1 %2' width='%1' height='%2'/>")
        .arg(width)
        .arg(height)
        .toUtf8();
}

QPointF storedPosition(const SkinElementSPtr &element)
{
    return QPointF(element->x(), element->y());
}

} // namespace

class tst_SkinCreation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        fillSkinVocabulary();
        silenceUndoLog();
    }

    void drawingTools_data();
    void drawingTools();
    void drawnInsideAContainer();
    void freeIdsAndTheSameElement();
    void groupTools_data();
    void groupTools();
    void timerHidesWhileInactive();
    void elementsFromFiles_data();
    void elementsFromFiles();

    void droppedPictures();
    void droppedLooks();
    void droppedVideo();
    void toolboxIcons();
    void hotspotCustomImage();
    void picturesCountOnEveryRoad_data();
    void picturesCountOnEveryRoad();
    void svgToolTakesOnlySvg();
    void filesHandedInAreReadWithinTheirCaps_data();
    void filesHandedInAreReadWithinTheirCaps();
    void removedPicturesKeepNoPixels_data();
    void removedPicturesKeepNoPixels();

    void sounds();
    void soundEdits();
};

void tst_SkinCreation::drawingTools_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("typeId");
    QTest::addColumn<QSizeF>("size");

    const QSizeF drawn(120, 80);
    const QSizeF none(0, 0);
    QTest::newRow("rectangle") << int(Tools::ToolRectangle) << "Rectangle 1"
                               << "Create Rectangle" << 7 << drawn;
    QTest::newRow("text") << int(Tools::ToolText) << "Text 1"
                          << "Create Text Element" << 8 << drawn;
    QTest::newRow("external") << int(Tools::ToolExternal) << "External 1"
                              << "Create External Element" << 15 << drawn;
    QTest::newRow("hotspot") << int(Tools::ToolHotspotTemplate) << "Hotspot 1"
                             << "Create Hotspot Template" << 12 << none;
    QTest::newRow("marker") << int(Tools::ToolMarker) << "Marker 1"
                            << "Create Marker Element" << 16 << none;
    QTest::newRow("video") << int(Tools::ToolVideo) << "Video 1"
                           << "Create Video Element" << 18 << drawn;
    QTest::newRow("seekbar") << int(Tools::ToolSeekbar) << "Seekbar 1"
                             << "Create Seekbar Element" << 19 << drawn;
    QTest::newRow("pdf") << int(Tools::ToolPdf) << "Pdf 1"
                         << "Create PDF Element" << 20 << drawn;
    QTest::newRow("code") << int(Tools::ToolCode) << "Code Element 1"
                          << "Create Code Element" << 22 << drawn;
    QTest::newRow("node image") << int(Tools::ToolNodeImage) << QString() << QString() << 0 << none;
    QTest::newRow("map") << int(Tools::ToolMap) << QString() << QString() << 0 << none;
}

void tst_SkinCreation::drawingTools()
{
    QFETCH(int, tool);
    QFETCH(QString, id);
    QFETCH(QString, text);
    QFETCH(int, typeId);
    QFETCH(QSizeF, size);

    ControllerFixture f;
    QSignalSpy selection(&f.controller, &WzSkinController::signalSelectionChanged);
    QVERIFY(f.roundTrip([&] { f.controller.slotCreateElement(Tools::ElementTool(tool), 30, 40, 120, 80); }));
    if (id.isEmpty()) {
        QCOMPARE(f.stack.count(), 0);
        return;
    }
    QCOMPARE(f.stack.text(0), text);
    QCOMPARE(selection.count(), 1);
    const SkinElementSPtr element = f.model->root()->children.first();
    QCOMPARE(element->id(), id);
    QCOMPARE(element->typeId(), typeId);
    QCOMPARE(storedPosition(element), QPointF(30, 40));
    if (!size.isEmpty())
        QCOMPARE(QSizeF(element->width(), element->height()), size);
    QCOMPARE(f.model->selection, QList<SkinElementSPtr>({element}));
    QCOMPARE(f.model->activeElement(), element);
}

void tst_SkinCreation::drawnInsideAContainer()
{
    ControllerFixture f;
    auto container = addElement<SkinElementContainer>(f.model, QStringLiteral("Container"));
    container->setX(100);
    container->setY(50);
    f.controller.slotCreateElement(Tools::ToolRectangle, 300, 200, 50, 50, container);
    QCOMPARE(container->children.size(), 1);
    QCOMPARE(storedPosition(container->children.first()), QPointF(200, 150));
}

void tst_SkinCreation::freeIdsAndTheSameElement()
{
    ControllerFixture f;
    auto previous = addElement<SkinElementRectangle>(f.model, QStringLiteral("Previous"));
    f.model->setActiveElement({});
    f.controller.slotCreateElement(Tools::ToolRectangle, 0, 0, 20, 20);
    f.model->setActiveElement(previous);
    f.controller.slotCreateElement(Tools::ToolRectangle, 0, 0, 20, 20);
    const SkinElementSPtr second = previous->children.first();
    QCOMPARE(second->id(), QStringLiteral("Rectangle 2"));

    f.stack.undo();
    QVERIFY(previous->children.isEmpty());
    QCOMPARE(f.model->activeElement(), SkinElementSPtr(previous));
    QVERIFY(!f.model->selection.contains(second));
    f.stack.redo();
    QCOMPARE(previous->children.first(), second);
    QCOMPARE(f.model->selection, QList<SkinElementSPtr>({second}));

    f.stack.undo();
    f.controller.slotCreateElement(Tools::ToolRectangle, 0, 0, 20, 20);
    QCOMPARE(f.model->activeElement()->id(), QStringLiteral("Rectangle 2"));

    // Undoing the creation of the expanded element leaves expanded mode.
    f.model->setExpandedElement(f.model->activeElement());
    f.stack.undo();
    QVERIFY(!f.model->expandedElement());
}

void tst_SkinCreation::groupTools_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<QRect>("expected"); // canvas rectangle of the new element

    // The container and the timer wrap the selection; the others take what was drawn.
    QTest::newRow("container") << int(Tools::ToolContainer) << QRect(10, 20, 190, 180);
    QTest::newRow("timer") << int(Tools::ToolTimer) << QRect(10, 20, 190, 180);
    QTest::newRow("scroll area") << int(Tools::ToolScrollArea) << QRect(5, 5, 300, 300);
    QTest::newRow("cloner") << int(Tools::ToolCloner) << QRect(5, 5, 300, 300);
}

void tst_SkinCreation::groupTools()
{
    QFETCH(int, tool);
    QFETCH(QRect, expected);

    ControllerFixture f;
    const auto make = [&f](const char *id, int x, int y, const SkinElementSPtr &parent = {}) {
        auto e = addElement<SkinElementRectangle>(f.model, QLatin1String(id), parent);
        e->setBorderWidth(0);
        e->setX(x);
        e->setY(y);
        e->setWidth(100, true);
        e->setHeight(100, true);
        return e;
    };
    auto a = make("A", 10, 20);
    auto b = make("B", 100, 100);
    auto child = make("Child", 5, 5, a);
    f.model->selectElement(a);
    f.model->selectElement(b);
    f.model->selectElement(child);
    QVERIFY(f.roundTrip([&] { f.controller.slotCreateElement(Tools::ElementTool(tool), 5, 5, 300, 300); }));
    QCOMPARE(f.stack.count(), 1);
    const SkinElementSPtr group = f.model->root()->children.first();
    QCOMPARE(QRect(int(group->canvasX()), int(group->canvasY()), int(group->width()), int(group->height())), expected);
    QCOMPARE(group->children, QList<SkinElementSPtr>({a, b}));
    QCOMPARE(child->parent(), SkinElementSPtr(a));
    QCOMPARE(a->canvasX(), 10.0f);
    QCOMPARE(f.model->activeElement(), group);
}

void tst_SkinCreation::timerHidesWhileInactive()
{
    ControllerFixture f;
    QVERIFY(f.roundTrip([&f] { f.controller.slotCreateElement(Tools::ToolTimer, 10, 10, 50, 50); }));
    QCOMPARE(f.stack.text(0), QStringLiteral("Create Timer"));
    const SkinElementSPtr timer = f.model->root()->children.first();
    QCOMPARE(timer->id(), QStringLiteral("Timer 1"));
    const SkinElementLogicBlockSPtr block = timer->logicBlock(SkinLogicVisible);
    QVERIFY(block);
    QCOMPARE(block->expressions.first()->newValue, QStringLiteral("false"));
    QCOMPARE(block->expressions.first()->conditions.first()->logicTrigger, 10);
    f.stack.undo();
    QVERIFY(f.model->root()->children.isEmpty());
    QVERIFY(timer->logicBlocks.isEmpty());
}

void tst_SkinCreation::elementsFromFiles_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");

    QTest::newRow("images") << int(Tools::ToolImage) << "Create Image Elements"
                            << "Import New Images";
    QTest::newRow("buttons") << int(Tools::ToolButton) << "Create Buttons"
                             << "Import New Buttons";
    QTest::newRow("svg") << int(Tools::ToolSvg) << "Create SVG Elements"
                         << "Import SVG";
    QTest::newRow("lottie") << int(Tools::ToolLottie) << "Create Lottie Animation Elements"
                            << "Import Lottie File";
}

void tst_SkinCreation::elementsFromFiles()
{
    QFETCH(int, tool);
    QFETCH(QString, text);
    QFETCH(QString, caption);

    QTemporaryDir dir;
    ControllerFixture f(true);
    // A cancelled dialog changes nothing.
    f.controller.slotCreateElement(Tools::ElementTool(tool), 0, 0, 10, 10);
    QCOMPARE(f.stack.count(), 0);
    QVERIFY(f.window.dialogs.first().startsWith(caption + QLatin1Char('|')));

    switch (tool) {
    case Tools::ToolImage:
    case Tools::ToolButton:
        f.window.files = {writeImage(dir, QStringLiteral("a.png"), {40, 30}),
                          dir.filePath(QStringLiteral("missing.png")),
                          writeImage(dir, QStringLiteral("c.jpg"), {8, 6})};
        break;
    case Tools::ToolSvg:
        f.window.files = {writeFile(dir, QStringLiteral("a.svg"), svgDocument(4000, 1000)),
                          dir.filePath(QStringLiteral("missing.svg")),
                          writeFile(dir, QStringLiteral("c.svg"), svgDocument(64, 48))};
        break;
    default:
        f.window.files = {writeFile(dir, QStringLiteral("a.json"), "{\"v\":\"5\",\"w\":512,\"h\":512}"),
                          dir.filePath(QStringLiteral("missing.json")),
                          writeFile(dir, QStringLiteral("c.json"), "{\"v\":\"5\"}")};
        break;
    }
    QVERIFY(f.roundTrip([&] { f.controller.slotCreateElement(Tools::ElementTool(tool), 100, 50, 70, 60); }));
    QCOMPARE(f.stack.text(0), text);
    QCOMPARE(f.model->root()->children.size(), 2);
    const SkinElementSPtr first = f.model->root()->children.first();
    const SkinElementSPtr last = f.model->root()->children.last();
    QCOMPARE(storedPosition(first), QPointF(100, 50));
    QCOMPARE(storedPosition(last), QPointF(120, 70)); // the missing file keeps its place
    const QSizeF firstSize(first->width(), first->height());
    if (tool == Tools::ToolSvg)
        QCOMPARE(firstSize, QSizeF(1024, 256));
    else if (tool == Tools::ToolLottie)
        QCOMPARE(QSizeF(last->width(), last->height()), QSizeF(512, 512)); // carried over
    else
        QCOMPARE(firstSize, QSizeF(40, 30));
    if (auto *image = dynamic_cast<SkinElementImage *>(first.data())) {
        QCOMPARE(image->images.first()->name(), f.window.files.first());
        QCOMPARE(image->imageFormat, tool == Tools::ToolImage ? 2 : 0);
    }
}

void tst_SkinCreation::droppedPictures()
{
    QTemporaryDir dir;
    ControllerFixture f(true);
    const QString png = writeImage(dir, QStringLiteral("logo.png"), {30, 20});
    f.window.tool = Tools::ToolButton;
    QVERIFY(f.roundTrip([&] { f.controller.slotAddDragDropImage(SkinElementSPtr(), png, 5, 6); }));
    QCOMPARE(f.stack.text(0), QStringLiteral("Create Image Element"));
    auto *button = dynamic_cast<SkinElementButton *>(f.model->root()->children.first().data());
    QVERIFY(button);
    QCOMPARE(button->images.first()->name(), png);
    QCOMPARE(button->width(), 30.0f);

    // An SVG drop is fitted into 1024 pixels; SWF data is not taken.
    f.controller.slotAddDragDropSvgSwf(f.model->root(), svgDocument(2048, 512), 0, 0, true);
    QCOMPARE(f.model->root()->children.last()->width(), 1024.0f);
    QCOMPARE(f.model->root()->children.last()->height(), 256.0f);
    const int steps = f.stack.count();
    f.controller.slotAddDragDropSvgSwf(f.model->root(), svgDocument(20, 20), 0, 0, false);
    QCOMPARE(f.stack.count(), steps);
}

void tst_SkinCreation::droppedLooks()
{
    ControllerFixture f(true);
    auto button = addElement<SkinElementButton>(f.model, QStringLiteral("Button"));
    auto svg = addElement<SkinElementSvg>(f.model, QStringLiteral("Icon"));
    auto text = addElement<SkinElementText>(f.model, QStringLiteral("Text"));
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    f.window.state = 1;
    QVERIFY(f.roundTrip([&] {
        f.controller.slotAddDragDropImage(button, picture, 0, 0);
        f.controller.slotAddDragDropSvgSwf(svg, svgDocument(8, 8), 0, 0, true);
    }));
    QCOMPARE(f.stack.text(0), QStringLiteral("Modify Element \"Button\""));
    QCOMPARE(button->images.at(1)->image().pixelColor(0, 0), QColor(Qt::blue));
    QVERIFY(button->images.at(0)->image().isNull());
    QVERIFY(button->images.at(2)->image().isNull());
    QCOMPARE(svg->overData, svgDocument(8, 8));

    // Other kinds, and the root, take no look.
    const int steps = f.stack.count();
    f.window.state = 2;
    f.controller.slotAddDragDropImage(text, picture, 0, 0);
    f.controller.slotAddDragDropImage(f.model->root(), picture, 0, 0);
    QCOMPARE(f.stack.count(), steps);
}

void tst_SkinCreation::droppedVideo()
{
    ControllerFixture f;
    QVERIFY(f.roundTrip(
        [&f] { f.controller.slotAddDragDropVideo({}, QStringLiteral("/videos/movie.mp4"), QSize(0, 5), 10, 10); }));
    QCOMPARE(f.stack.count(), 1);
    QCOMPARE(f.stack.text(0), QStringLiteral("Create Video Element"));
    auto *video = dynamic_cast<SkinElementVideo *>(f.model->root()->children.first().data());
    QVERIFY(video);
    QCOMPARE(QSizeF(video->width(), video->height()), QSizeF(160, 90));
    QCOMPARE(video->fileOrUrl(), QStringLiteral("/videos/movie.mp4"));
}

void tst_SkinCreation::toolboxIcons()
{
    QTemporaryDir dir;
    ControllerFixture f;
    auto container = addElement<SkinElementContainer>(f.model, QStringLiteral("Container"));
    container->setX(100);
    container->setY(50);
    const QString normal = writeImage(dir, QStringLiteral("n.png"), {24, 24}, Qt::red);
    const QString over = writeImage(dir, QStringLiteral("o.png"), {24, 24}, Qt::green);
    QVERIFY(f.roundTrip([&] { f.controller.slotAddDragDropImageIcon(container, normal, over, QString(), 300, 200); }));
    QCOMPARE(f.stack.text(0), QStringLiteral("Insert Icon"));
    auto *button = dynamic_cast<SkinElementButton *>(container->children.first().data());
    QVERIFY(button);
    QCOMPARE(storedPosition(container->children.first()), QPointF(200, 150));
    QCOMPARE(button->images.at(1)->image().pixelColor(0, 0), QColor(Qt::green));
    QCOMPARE(button->images.at(1)->name(), over);

    f.controller.slotAddDragDropImageIcon(f.model->root(), normal, QString(), QString(), 0, 0);
    QCOMPARE(f.model->root()->children.last()->typeId(), 3);

    const QString svgNormal = writeFile(dir, QStringLiteral("n.svg"), svgDocument(2048, 512));
    const QString svgActive = writeFile(dir, QStringLiteral("a.svg"), svgDocument(8, 8));
    QVERIFY(f.roundTrip([&] {
        f.controller.slotAddDragDropSvgIcon(f.model->root(), svgNormal, dir.filePath(QStringLiteral("gone.svg")),
                                            svgActive, 0, 0);
    }));
    auto *svg = dynamic_cast<SkinElementSvg *>(f.model->root()->children.last().data());
    QVERIFY(svg);
    QCOMPARE(svg->width(), 2048.0f); // toolbox icons keep their size
    QVERIFY(svg->overData.isEmpty());
    QCOMPARE(svg->activeSourceFile, svgActive);

    // A file that does not open leaves no step, and the user is told why.
    QStringList said;
    QObject::connect(f.model.data(), &SkinModel2::loaderMessage,
                     [&said](Skin::MessageKind, const QString &, const QString &text) { said << text; });
    const int steps = f.stack.count();
    f.controller.slotAddDragDropLottie(f.model->root(), dir.filePath(QStringLiteral("gone.json")), 0, 0);
    QCOMPARE(f.stack.count(), steps);
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.first().contains(QStringLiteral("gone.json")), qPrintable(said.first()));
}

void tst_SkinCreation::hotspotCustomImage()
{
    ControllerFixture f;
    auto hotspot = addElement<SkinElementHotspot>(f.model, QStringLiteral("ht_node"));
    hotspot->setX(200);
    hotspot->setY(100);
    f.model->setActiveElement(hotspot);
    QVERIFY(f.roundTrip([&] {
        f.controller.slotAddHotspotCustomImageElement(hotspot);
        // The template, not its new element, is what the panel goes on showing.
        QCOMPARE(f.model->selection, QList<SkinElementSPtr>({hotspot}));
        QCOMPARE(f.model->activeElement(), SkinElementSPtr(hotspot));
    }));
    QCOMPARE(f.stack.count(), 1);
    QCOMPARE(f.stack.text(0), QStringLiteral("Add Custom Image Element"));
    auto *image = dynamic_cast<SkinElementExternal *>(hotspot->children.first().data());
    QVERIFY(image);
    QCOMPARE(image->id(), QStringLiteral("ht_node_CustomImage"));
    QCOMPARE(image->url(), QStringLiteral("_custom"));
    QCOMPARE(image->anchor(), 4);
    QCOMPARE(QSizeF(image->width(), image->height()), QSizeF(50, 50));
    // Centred on the hotspot.
    QCOMPARE(QPointF(image->canvasX() + 25, image->canvasY() + 25), QPointF(200, 100));
    QCOMPARE(image->logicBlock(SkinLogicVisible)->expressions.first()->conditions.first()->placeholderName,
             QStringLiteral("$(hc)"));
    f.stack.undo();
    QVERIFY(hotspot->children.isEmpty());

    // Only a hotspot template gets one.
    f.controller.slotAddHotspotCustomImageElement(f.model->root());
    QCOMPARE(f.stack.count(), 1);
}

void tst_SkinCreation::sounds()
{
    QTemporaryDir dir;
    ControllerFixture f(true);
    const QString click = writeFile(dir, QStringLiteral("Click Sound.mp3"), "ID3 click");
    const QString jingle = writeFile(dir, QStringLiteral("jingle.alt.mp3"), "ID3 jingle");
    const QString chime = writeFile(dir, QStringLiteral("Glöckchen ♪.mp3"), "ID3 chime");

    QSignalSpy changed(f.model.data(), &SkinModel2::changed);
    f.controller.slotAddSound();
    QCOMPARE(f.stack.count(), 0);
    QVERIFY(changed.count() > 0);

    f.window.files = {click, jingle, chime, click, dir.filePath(QStringLiteral("missing.mp3"))};
    QVERIFY(f.roundTrip([&f] { f.controller.slotAddSound(); }));
    QCOMPARE(f.stack.text(0), QStringLiteral("Add Sounds"));
    QStringList ids;
    for (const SkinSoundSPtr &sound : std::as_const(f.model->sounds))
        ids << sound->id();
    // Names as they are, unique among the sounds.
    QCOMPARE(ids, QStringList({QStringLiteral("Click Sound"), QStringLiteral("jingle"), QStringLiteral("Glöckchen ♪"),
                               QStringLiteral("Click Sound_1")}));
    const SkinSoundSPtr first = f.model->sounds.first();
    QCOMPARE(first->data, QByteArray("ID3 click"));
    QCOMPARE(first->level, 1.0f);
    QCOMPARE(first->frame, 0);
    QCOMPARE(first->loop, -1);

    f.controller.slotAddOneSound(click);
    QCOMPARE(f.stack.text(1), QStringLiteral("Add Sound"));
    f.model->setSelectedSound(f.model->sounds.last());
    f.stack.undo();
    QVERIFY(!f.model->selectedSound());

    // Deleting the second sound puts it back in second place; the selection goes.
    const SkinSoundSPtr second = f.model->sounds.at(1);
    f.model->setSelectedSound(second);
    QVERIFY(f.roundTrip([&] { f.controller.slotDeleteSound(second); }));
    QCOMPARE(f.stack.text(f.stack.index() - 1), QStringLiteral("Delete Sound"));
    QVERIFY(!f.model->selectedSound());
    f.stack.undo();
    QCOMPARE(f.model->sounds.at(1), second);
}

void tst_SkinCreation::soundEdits()
{
    ControllerFixture f;
    auto sound = SkinSoundSPtr::create(f.model);
    sound->setId(QStringLiteral("beep"));
    f.model->sounds.append(sound);
    const auto edit = [&](Ids::PropertiesElements property, auto change) {
        auto copy = SkinSoundSPtr::create(*sound);
        change(*copy);
        f.controller.slotModifySound(sound, copy, property);
    };
    QVERIFY(f.roundTrip([&] {
        edit(Ids::PropSoundLevel, [](SkinSound &s) { s.level = 0.5f; });
        edit(Ids::PropSoundLevel, [](SkinSound &s) { s.level = 0.3f; });
    }));
    QCOMPARE(f.stack.count(), 1);
    QCOMPARE(f.stack.text(0), QStringLiteral("Modify Sound"));
    f.stack.undo();
    QCOMPARE(sound->level, 1.0f);
    f.stack.redo();
    QCOMPARE(sound->level, 0.3f);

    edit(Ids::PropSoundId, [](SkinSound &s) { s.setId(QStringLiteral("boop")); });
    edit(Ids::PropSoundFrame, [](SkinSound &s) { s.frame = 3; });
    edit(Ids::PropSoundFrame, [](SkinSound &s) { s.frame = 4; });
    QCOMPARE(f.stack.count(), 4);
    QCOMPARE(sound->id(), QStringLiteral("boop"));
}

namespace {

// The roads by which a picture enters a skin in the editor.
enum class Road { ImageTool, SvgTool, DroppedFile, DroppedPicture, DroppedSvg, DroppedLook, ToolboxIcon, Paste };

} // namespace

Q_DECLARE_METATYPE(Road)

void tst_SkinCreation::picturesCountOnEveryRoad_data()
{
    QTest::addColumn<Road>("road");
    QTest::newRow("image tool") << Road::ImageTool;
    QTest::newRow("SVG tool") << Road::SvgTool;
    QTest::newRow("dropped file") << Road::DroppedFile;
    QTest::newRow("dropped picture") << Road::DroppedPicture;
    QTest::newRow("dropped SVG") << Road::DroppedSvg;
    QTest::newRow("dropped on a button's look") << Road::DroppedLook;
    QTest::newRow("toolbox icon") << Road::ToolboxIcon;
    QTest::newRow("pasted element") << Road::Paste;
}

// Into a skin whose pictures fill its budget, a picture of many pixels is refused by every road
// it may take, and said as it would go in; the skin stays one that saves. A small one goes in.
void tst_SkinCreation::picturesCountOnEveryRoad()
{
    QFETCH(Road, road);
    QTemporaryDir dir;
    ControllerFixture f(true);
    QList<QByteArray> full;
    for (int i = 0; i < MaxSkinDocumentPixels / MaxSkinPicturePixels; ++i)
        full << (i == 0 ? svgOfEmbeddedPictures(1, largestPicture(i)) : largestPicture(i));
    QVERIFY(writeSkinOfPictures(dir.filePath(QStringLiteral("full.wzsk")), full));
    QCOMPARE(f.model->load(dir.filePath(QStringLiteral("full.wzsk")), false), 0);
    const auto button = addElement<SkinElementButton>(f.model, QStringLiteral("button"));
    QStringList said;
    QObject::connect(f.model.data(), &SkinModel2::loaderMessage,
                     [&said](Skin::MessageKind, const QString &, const QString &text) { said << text; });

    const bool svg = road == Road::SvgTool || road == Road::DroppedSvg;
    int files = 0;
    const auto bring = [&](const QByteArray &picture) {
        const QByteArray bytes = svg ? svgOfEmbeddedPictures(1, picture) : picture;
        const QString file =
            writeFile(dir, QStringLiteral("new%1.").arg(files++) + QLatin1String(svg ? "svg" : "png"), bytes);
        switch (road) {
        case Road::ImageTool:
        case Road::SvgTool:
            f.window.files = {file};
            f.controller.slotCreateElement(svg ? Tools::ToolSvg : Tools::ToolImage, 0, 0, 10, 10);
            break;
        case Road::DroppedFile:
            f.controller.slotAddDragDropImage(f.model->root(), file, 0, 0);
            break;
        case Road::DroppedPicture:
            f.controller.slotAddDragDropImage(f.model->root(), QImage::fromData(bytes), 0, 0);
            break;
        case Road::DroppedSvg:
            f.controller.slotAddDragDropSvgSwf(f.model->root(), bytes, 0, 0, true);
            break;
        case Road::DroppedLook:
            f.window.state = SkinElementButton::OverLook;
            f.controller.slotAddDragDropImage(button, QImage::fromData(bytes), 0, 0);
            f.window.state = 0;
            break;
        case Road::ToolboxIcon:
            f.controller.slotAddDragDropImageIcon(f.model->root(), file, QString(), QString(), 0, 0);
            break;
        case Road::Paste:
            QGuiApplication::clipboard()->setText(
                QString::fromLatin1("<skin><element><type>image</type><id>pasted</id><image>" + bytes.toBase64()
                                    + "</image></element></skin>"));
            f.controller.slotPaste(false);
            break;
        }
    };

    bring(largestPicture(int(full.size())));
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.first().contains(QLatin1String("67.1 megapixels")), qPrintable(said.first()));
    QCOMPARE(f.model->save(dir.filePath(QStringLiteral("saved.wzsk")), false), 0);

    said.clear();
    const int steps = f.stack.count();
    bring(pngOfSize(QSize(64, 64)));
    QVERIFY2(said.isEmpty(), qPrintable(said.join(QLatin1Char('\n'))));
    QVERIFY(f.stack.count() > steps);
    QCOMPARE(f.model->save(dir.filePath(QStringLiteral("saved.wzsk")), false), 0);
}

// A file the SVG tool is given that holds no SVG document (a picture named so by hand) makes no
// element and is named.
void tst_SkinCreation::svgToolTakesOnlySvg()
{
    QTemporaryDir dir;
    ControllerFixture f(true);
    QStringList said;
    QObject::connect(f.model.data(), &SkinModel2::loaderMessage,
                     [&said](Skin::MessageKind, const QString &, const QString &text) { said << text; });
    f.window.files = {writeFile(dir, QStringLiteral("picture.svg"), pngOfSize(QSize(40, 30))),
                      writeFile(dir, QStringLiteral("good.svg"), svgDocument(64, 48))};
    f.controller.slotCreateElement(Tools::ToolSvg, 0, 0, 10, 10);
    QCOMPARE(said, QStringList{QStringLiteral("The picture was not added. The file is not an SVG document.")});
    QCOMPARE(f.model->root()->children.size(), 1);
    QCOMPARE(f.model->root()->children.first()->width(), 64.0f);
}

namespace {

// A file of that many bytes that takes no room on the disk (zeros, with a few bytes at its start).
QString sparseFile(const QTemporaryDir &dir, const QString &name, qint64 bytes, const QByteArray &start = {})
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(start);
    file.resize(bytes);
    return path;
}

enum class HandedIn { ToolboxAnimation, AnimationTool, Sound, SvgTool };

} // namespace

Q_DECLARE_METATYPE(HandedIn)

void tst_SkinCreation::filesHandedInAreReadWithinTheirCaps_data()
{
    QTest::addColumn<HandedIn>("road");
    QTest::addColumn<QByteArray>("start"); // the file's first bytes
    QTest::addColumn<qint64>("size");      // and its size; 0 for those bytes alone
    QTest::addColumn<QString>("reason");
    const qint64 huge = qint64(3) << 30;
    QTest::newRow("animation of 3 GB from the toolbox")
        << HandedIn::ToolboxAnimation << QByteArray("{") << huge << "is larger than 16 MB";
    QTest::newRow("animation of 3 GB chosen")
        << HandedIn::AnimationTool << QByteArray("{") << huge << "is larger than 16 MB";
    QTest::newRow("a billion copies from the toolbox")
        << HandedIn::ToolboxAnimation << lottieOfCopies(1000000000) << qint64(0) << "draws more than";
    QTest::newRow("sound of 3 GB") << HandedIn::Sound << QByteArray("ID3") << huge << "is larger than 64 MB";
    QTest::newRow("SVG of 3 GB") << HandedIn::SvgTool << QByteArray("<svg") << huge << "is larger than 64 MB";
}

// A file dropped, chosen or inserted from the toolbox that holds more than its kind may is refused
// by name before it is read (under a limit of memory far below its size); an animation beyond
// what the editor previews goes in no more than the export would publish it.
void tst_SkinCreation::filesHandedInAreReadWithinTheirCaps()
{
    QFETCH(HandedIn, road);
    QFETCH(QByteArray, start);
    QFETCH(qint64, size);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    ControllerFixture f(true);
    QStringList said;
    QObject::connect(f.model.data(), &SkinModel2::loaderMessage,
                     [&said](Skin::MessageKind, const QString &, const QString &text) { said << text; });
    const QString name = road == HandedIn::Sound     ? QStringLiteral("big.mp3")
                         : road == HandedIn::SvgTool ? QStringLiteral("big.svg")
                                                     : QStringLiteral("big.json");
    const QString file = size > 0 ? sparseFile(dir, name, size, start) : writeFile(dir, name, start);
    {
        AddressSpaceLimit limit(qint64(1) << 30);
        switch (road) {
        case HandedIn::ToolboxAnimation:
            f.controller.slotAddDragDropLottie(f.model->root(), file, 0, 0);
            break;
        case HandedIn::AnimationTool:
        case HandedIn::SvgTool:
            f.window.files = {file};
            f.controller.slotCreateElement(road == HandedIn::SvgTool ? Tools::ToolSvg : Tools::ToolLottie, 0, 0, 10,
                                           10);
            break;
        case HandedIn::Sound:
            f.controller.slotAddMultipleSounds({file});
            break;
        }
    }
    QCOMPARE(f.model->root()->children.size(), 0);
    QCOMPARE(f.model->sounds.size(), 0);
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.first().contains(reason) && said.first().contains(QStringLiteral("big.")), qPrintable(said.first()));
}

void tst_SkinCreation::removedPicturesKeepNoPixels_data()
{
    QTest::addColumn<bool>("replaced"); // a picture replaced in its element, rather than the element deleted
    QTest::newRow("elements deleted") << false;
    QTest::newRow("pictures replaced") << true;
}

// Forty pictures of a megapixel each, each taken out of the skin again: the undo history keeps
// their bytes, not their pixels. Undo brings the last one back, decoded again.
void tst_SkinCreation::removedPicturesKeepNoPixels()
{
    QFETCH(bool, replaced);
    QTemporaryDir dir;
    ControllerFixture f(true);
    const QSize size(1024, 1024);
    const qint64 pixels = qint64(size.width()) * size.height();
    SkinElementSPtr shown;
    for (int i = 0; i < 40; ++i) {
        const QString png = writeImage(dir, QStringLiteral("p%1.png").arg(i), size, QColor(i * 6, 0, 0));
        if (!replaced || !shown) {
            f.controller.slotAddDragDropImage(SkinElementSPtr(), png, 0, 0);
            shown = f.model->root()->children.last();
            if (!replaced)
                f.controller.slotDeleteSelectedElements();
            continue;
        }
        auto look = carrier<SkinElementImage>(f.model);
        look->images.first()->load(png, WzFileGate::unconfined());
        QVERIFY(f.controller.slotModifyElement(shown, look, Ids::PropImageNormal));
    }
    QCOMPARE(f.model->pictures()->decodedPixels(), replaced ? pixels : 0);
    f.stack.undo();
    auto *image = dynamic_cast<SkinElementImage *>(f.model->root()->children.last().data());
    QVERIFY(image);
    QCOMPARE(image->images.first()->image().size(), size);
    QCOMPARE(image->images.first()->image().pixelColor(0, 0), replaced ? QColor(38 * 6, 0, 0) : QColor(39 * 6, 0, 0));
    QCOMPARE(f.model->pictures()->decodedPixels(), pixels);
}

QTEST_MAIN(tst_SkinCreation)
#include "tst_skincreation.moc"

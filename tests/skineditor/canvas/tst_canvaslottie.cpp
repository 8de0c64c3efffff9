// Lottie animations on the skin editor's canvas: each element shows its animation's first frame,
// drawn apart from the editor once per animation, placed as the published page places it, and
// always the frame of the animation the element holds now, whatever edits came while frames were
// being drawn; an animation without a frame keeps its placeholder.

#include "canvastesting.h"

#include "skin/elements/skinelementlottie.h"
#include "skin/skinpropertyids.h"
#include "skineditor/lottie/skinlottieframes.h"
#include "skineditor/lottie/skinlottiepreview.h"
#include "support/buildhelpers.h"
#include "support/hostilepictures.h"
#include "support/seedrows.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

using Lottie = SkinElementLottie;

namespace {

// The renderer's own limits end it within its wall-clock time.
constexpr int RendererWaitMs = (SkinLottiePreview::WallSeconds + 30) * 1000;

const QColor Red(255, 0, 0);
const QColor Blue(0, 0, 255);
const QColor Placeholder(228, 228, 228); // the texture's ground

// redSquareLottie with its square in another colour: a 40 × 40 square in the middle of 64 × 64.
QByteArray squareLottie(const QColor &color)
{
    QByteArray animation = redSquareLottie;
    animation.replace(
        R"("k":[1,0,0,1])",
        QStringLiteral(R"("k":[%1,%2,%3,1])").arg(color.redF()).arg(color.greenF()).arg(color.blueF()).toUtf8());
    return animation;
}

// An animation Qt Lottie reads whose first frame shows nothing.
const QByteArray BlankLottie = R"({"v":"5.5.2","fr":30,"ip":0,"op":30,"w":64,"h":64,"layers":[]})";

// Gives the element that animation as the property panel does: one command of the controller.
void setAnimation(WzSkinController &controller, const SkinModel2SPtr &model, const QSharedPointer<Lottie> &element,
                  const QByteArray &animation)
{
    auto carrier = QSharedPointer<Lottie>::create(model);
    carrier->setSharedThis(carrier);
    carrier->lottieData = animation;
    QVERIFY(controller.slotModifyElement(element, carrier, SkinPropertyIds::PropLottieSource));
}

} // namespace

class TestCanvasLottie : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        fillSkinVocabulary();
        silenceUndoLog();
        useBuildHelpers();
    }

    void frameIsPlacedAsThePagePlacesIt_data();
    void frameIsPlacedAsThePagePlacesIt();
    void oneAnimationIsDrawnOnce();
    void frameFollowsTheElementsAnimation();
    void animationWithoutAFrameKeepsItsPlaceholder();
    void framesMatchAFreshCanvas_data();
    void framesMatchAFreshCanvas();
};

void TestCanvasLottie::frameIsPlacedAsThePagePlacesIt_data()
{
    // The element is 100 × 50 at (20, 20), its background blue; the frame's red square covers
    // its middle 40 of 64 pixels each way.
    QTest::addColumn<int>("scaling");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QList<QPoint>>("red");
    QTest::addColumn<QList<QPoint>>("blue");
    QTest::newRow("within, top left") << int(Lottie::ScaleMin) << 0 << QList<QPoint>{{45, 45}}
                                      << QList<QPoint>{{95, 45}, {24, 45}};
    QTest::newRow("within, top right") << int(Lottie::ScaleMin) << 2 << QList<QPoint>{{95, 45}}
                                       << QList<QPoint>{{45, 45}, {115, 45}};
    QTest::newRow("over, centred") << int(Lottie::ScaleMax) << 4 << QList<QPoint>{{70, 22}, {70, 67}}
                                   << QList<QPoint>{{25, 45}, {115, 45}};
    QTest::newRow("stretched") << 5 << 0 << QList<QPoint>{{70, 45}, {45, 55}} << QList<QPoint>{{70, 24}, {30, 45}};
}

void TestCanvasLottie::frameIsPlacedAsThePagePlacesIt()
{
    QFETCH(int, scaling);
    QFETCH(int, alignment);
    QFETCH(QList<QPoint>, red);
    QFETCH(QList<QPoint>, blue);
    const SkinModel2SPtr model = SkinModel2::create();
    const auto lottie = placed<Lottie>(model, QStringLiteral("spinner"), QRect(20, 20, 100, 50));
    lottie->lottieData = redSquareLottie;
    lottie->lottieScaling = scaling;
    lottie->lottieAlignment = alignment;
    lottie->lottieBackground = Blue;
    GrabbedCanvas c(model);
    QTRY_VERIFY_WITH_TIMEOUT(sameColor(c.picture().pixelColor(red.first()), Red, 8), RendererWaitMs);
    const QImage picture = c.picture();
    for (const QPoint point : red)
        QVERIFY2(sameColor(picture.pixelColor(point), Red, 8), qPrintable(picture.pixelColor(point).name()));
    for (const QPoint point : blue)
        QVERIFY2(sameColor(picture.pixelColor(point), Blue, 8), qPrintable(picture.pixelColor(point).name()));
    // Nothing of the frame reaches beyond the element.
    QVERIFY(!sameColor(picture.pixelColor(70, 72), Red, 60));
}

// Elements holding the same animation, each its own copy of its bytes, share one drawing of it,
// however often the canvas is painted.
void TestCanvasLottie::oneAnimationIsDrawnOnce()
{
    const SkinModel2SPtr model = SkinModel2::create();
    const QList<QPoint> centres{{40, 40}, {120, 40}, {200, 40}};
    for (const QPoint centre : centres) {
        const auto lottie = placed<Lottie>(model, QStringLiteral("copy%1").arg(centre.x()),
                                           QRect(centre - QPoint(32, 32), QSize(64, 64)));
        lottie->lottieData = QByteArray(redSquareLottie.constData(), redSquareLottie.size());
    }
    GrabbedCanvas c(model);
    auto *frames = c.canvas.findChild<SkinLottieFrames *>();
    QVERIFY(frames);
    QSignalSpy settled(frames, &SkinLottieFrames::settled);
    const auto allRed = [&] {
        const QImage picture = c.picture();
        return std::ranges::all_of(centres,
                                   [&](QPoint centre) { return sameColor(picture.pixelColor(centre), Red, 8); });
    };
    QTRY_VERIFY_WITH_TIMEOUT(allRed(), RendererWaitMs);
    for (int i = 0; i < 5; ++i)
        QVERIFY(allRed());
    // Each frame arriving is told: one arrival, one drawing.
    QCOMPARE(settled.size(), 1);
}

// An animation changed while its old one is still being drawn shows the new one, never the old;
// undone, the old one comes back from what was drawn.
void TestCanvasLottie::frameFollowsTheElementsAnimation()
{
    const SkinModel2SPtr model = SkinModel2::create();
    const auto lottie = placed<Lottie>(model, QStringLiteral("spinner"), QRect(0, 0, 64, 64));
    GrabbedCanvas c(model);
    setAnimation(*c.controller, model, lottie, redSquareLottie);
    c.picture();
    setAnimation(*c.controller, model, lottie, squareLottie(Blue));
    QTRY_VERIFY_WITH_TIMEOUT(sameColor(c.picture().pixelColor({32, 32}), Blue, 8), RendererWaitMs);
    auto *frames = c.canvas.findChild<SkinLottieFrames *>();
    QSignalSpy settled(frames, &SkinLottieFrames::settled);
    c.controller->undoStack()->undo();
    QTRY_VERIFY_WITH_TIMEOUT(sameColor(c.picture().pixelColor({32, 32}), Red, 8), RendererWaitMs);
    c.controller->undoStack()->redo();
    QVERIFY(sameColor(c.picture().pixelColor({32, 32}), Blue, 8));
    // The red frame was drawn when it was asked for first, before the blue one.
    QCOMPARE(settled.size(), 0);
}

// An animation whose first frame shows nothing, one Qt Lottie cannot read and one beyond the
// bounds of an animation keep the placeholder; so does an element without an animation.
void TestCanvasLottie::animationWithoutAFrameKeepsItsPlaceholder()
{
    const SkinModel2SPtr model = SkinModel2::create();
    const QList<QByteArray> animations{BlankLottie, QByteArray("{\"layers\":"), lottieOfCopiesAsText(1000000000),
                                       QByteArray()};
    for (qsizetype i = 0; i < animations.size(); ++i) {
        placed<Lottie>(model, QStringLiteral("none%1").arg(i), QRect(int(i) * 80, 0, 64, 64))->lottieData =
            animations.at(i);
    }
    GrabbedCanvas c(model);
    auto *frames = c.canvas.findChild<SkinLottieFrames *>();
    QSignalSpy settled(frames, &SkinLottieFrames::settled);
    c.picture();
    // The empty element asks for nothing.
    QTRY_COMPARE_WITH_TIMEOUT(settled.size(), animations.size() - 1, RendererWaitMs);
    const QImage picture = c.picture();
    for (qsizetype i = 0; i < animations.size(); ++i) {
        const QPoint inside(int(i) * 80 + 3, 3);
        QVERIFY2(sameColor(picture.pixelColor(inside), Placeholder, 2), qPrintable(QString::number(i)));
    }
    c.picture();
    QCoreApplication::processEvents();
    QCOMPARE(settled.size(), animations.size() - 1);
}

void TestCanvasLottie::framesMatchAFreshCanvas_data()
{
    addSeedRows({1, 2, 3, 4, 5}, "RTV_CANVAS_LOTTIE_SEEDS");
}

// Random edits of the elements' animations (given, undone, redone), with the canvas painted and
// the frames arriving in between, leave each element showing its own animation: the colour of its
// square, or the placeholder for an animation without a frame, as a canvas that starts afresh
// shows them.
void TestCanvasLottie::framesMatchAFreshCanvas()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    const QList<QColor> colors{Red, Blue, QColor(0, 160, 0), QColor(255, 160, 0)};
    QList<QByteArray> animations{BlankLottie, QByteArray()};
    for (const QColor &color : colors)
        animations.append(squareLottie(color));
    const auto colorOf = [&](const QByteArray &animation) {
        const qsizetype index = animations.indexOf(animation);
        return index >= 2 ? colors.at(index - 2) : Placeholder;
    };

    const SkinModel2SPtr model = SkinModel2::create();
    QList<QSharedPointer<Lottie>> elements;
    for (int i = 0; i < 4; ++i)
        elements.append(placed<Lottie>(model, QStringLiteral("e%1").arg(i), QRect(i * 80, 0, 64, 64)));
    GrabbedCanvas c(model);
    QUndoStack *undo = c.controller->undoStack();
    // Whether the element shows its own animation: the colour of its square, or the placeholder.
    const auto showsItsOwn = [&](const QImage &picture, const QSharedPointer<Lottie> &element) {
        const QRect box = element->rect();
        const QColor own = colorOf(element->lottieData);
        return sameColor(picture.pixelColor(box.center()), own, 8)
               || (own == Placeholder && sameColor(picture.pixelColor(box.topLeft() + QPoint(3, 3)), Placeholder, 2));
    };
    const auto allShowTheirOwn = [&](GrabbedCanvas &canvas) {
        const QImage picture = canvas.picture();
        return std::ranges::all_of(elements, [&](const auto &element) { return showsItsOwn(picture, element); });
    };
    for (int step = 0; step < 40; ++step) {
        switch (random.bounded(5)) {
        case 0:
        case 1: {
            const auto &element = elements.at(random.bounded(int(elements.size())));
            // A copy of the bytes of its own: elements share a drawing by what the bytes hold.
            const QByteArray &animation = animations.at(random.bounded(int(animations.size())));
            setAnimation(*c.controller, model, element, QByteArray(animation.constData(), animation.size()));
            break;
        }
        case 2:
            undo->undo();
            break;
        case 3:
            undo->redo();
            break;
        case 4: {
            // Painted, and one element's frame come while the others may still be on their way.
            const auto &element = elements.at(random.bounded(int(elements.size())));
            QTRY_VERIFY_WITH_TIMEOUT(showsItsOwn(c.picture(), element), RendererWaitMs);
            break;
        }
        }
    }
    QTRY_VERIFY_WITH_TIMEOUT(allShowTheirOwn(c), RendererWaitMs);
    GrabbedCanvas fresh(model);
    QTRY_VERIFY_WITH_TIMEOUT(allShowTheirOwn(fresh), RendererWaitMs);
    QCOMPARE(c.picture(), fresh.picture());
}

QTEST_MAIN(TestCanvasLottie)
#include "tst_canvaslottie.moc"

// The canvas on a screen of device pixel ratio 2: textures rendered at that ratio and
// starting at each element's corner, scroll-area content at full resolution.

#include "canvastesting.h"

#include "skin/elements/skinelementrectangle.h"
#include "skin/elements/skinelementscrollarea.h"
#include "skin/elements/skinelementvideo.h"
#include "skineditor/canvas/skineditor2.h"

#include <QApplication>
#include <QTest>

class TestSkinCanvasHiDpi : public QObject
{
    Q_OBJECT

private slots:
    void texturesAndContentAtTheDevicePixelRatio();
};

void TestSkinCanvasHiDpi::texturesAndContentAtTheDevicePixelRatio()
{
    const SkinModel2SPtr model = SkinModel2::create();
    model->grid = 0;
    placed<SkinElementVideo>(model, QStringLiteral("Video"), QRect(50, 290, 50, 40));
    const auto area = placed<SkinElementScrollarea>(model, QStringLiteral("Area"), QRect(200, 100, 100, 60));
    area->setBorderWidth(0);
    area->backgroundColor = QColor(255, 255, 0);
    const auto child = placed<SkinElementRectangle>(model, QStringLiteral("Child"), QRect(10, 10, 30, 30), area);
    child->setBorderWidth(0);
    child->backgroundColor = QColor(0, 160, 0);

    QWidget window;
    SkinEditor2 canvas({}, model, &window);
    canvas.slotUpdateEditor();
    QCOMPARE(canvas.devicePixelRatioF(), 2.0);
    const QImage image = canvas.grab().toImage();
    QCOMPARE(image.size(), QSize(1280, 960));

    // The video texture: its ground near the corner, the play symbol at the tile's centre.
    constexpr int Ratio = 2;
    QVERIFY(sameColor(image.pixelColor(Ratio * (50 + 3), Ratio * (290 + 3)), QColor(228, 228, 228), 2));
    QVERIFY(sameColor(image.pixelColor(Ratio * (50 + 32), Ratio * (290 + 32)), QColor(154, 154, 154), 8));

    // The child's edge inside the scroll area falls on a device pixel of its own.
    const int edge = Ratio * (200 - 1 + 10);
    QVERIFY(sameColor(image.pixelColor(edge + 1, Ratio * 125), QColor(0, 160, 0)));
    QVERIFY(sameColor(image.pixelColor(edge - 1, Ratio * 125), QColor(255, 255, 0)));
}

int main(int argc, char *argv[])
{
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestSkinCanvasHiDpi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_skincanvashidpi.moc"

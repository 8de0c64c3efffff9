#include "image/widgets/wzhidpipixmap.h"
#include "image/wzbuiltinpicture.h"

#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

// The screens report a device pixel ratio of 1.5 in this test.
static const bool scaledScreens = qputenv("QT_SCALE_FACTOR", "1.5");

class TestHiDpiPixmap : public QObject
{
    Q_OBJECT

private slots:
    void sizedForRatio_data();
    void sizedForRatio();
    void aPictureOutsideTheProgramIsNotRead();
};

// A picture built into Qt's widgets, as the program's own are built into it.
const QString BuiltIn = QStringLiteral(":/qt-project.org/styles/commonstyle/images/standardbutton-apply-32.png");

void TestHiDpiPixmap::sizedForRatio_data()
{
    QTest::addColumn<bool>("withWidget");
    QTest::addColumn<bool>("builtIn");

    QTest::newRow("widget, built in") << true << true;
    QTest::newRow("application, built in") << false << true;
    QTest::newRow("widget, image") << true << false;
}

void TestHiDpiPixmap::sizedForRatio()
{
    QFETCH(bool, withWidget);
    QFETCH(bool, builtIn);
    QVERIFY(scaledScreens);

    QImage picture(60, 60, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QWidget widget;
    const QWidget *owner = withWidget ? &widget : nullptr;
    QPixmap pixmap;
    QSize source = picture.size();
    if (builtIn) {
        pixmap = hiDpiPixmap(owner, BuiltIn, QSize(15, 15), Qt::KeepAspectRatio);
        source = QImage(BuiltIn).size();
    } else {
        pixmap = hiDpiPixmapFromImage(owner, picture, QSize(15, 15), Qt::KeepAspectRatio);
    }
    // 15 points at a ratio of 1.5 are 22 pixels, the picture's shape kept within them.
    const QSize pixels = source.scaled(QSize(22, 22), Qt::KeepAspectRatio);
    QCOMPARE(pixmap.size(), pixels);
    QCOMPARE(pixmap.devicePixelRatio(), 1.5);
    QCOMPARE(pixmap.deviceIndependentSize(), QSizeF(pixels) / 1.5);
}

// A path a document could name (here a picture in a folder of the test's own) reaches no decoder
// through the built-in pictures: each is empty.
void TestHiDpiPixmap::aPictureOutsideTheProgramIsNotRead()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("icon.png"));
    QImage picture(60, 60, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(path));
    QVERIFY(!WzBuiltIn::pixmap(BuiltIn).isNull());
    QVERIFY(hiDpiPixmap(nullptr, path, QSize(15, 15)).isNull());
    QVERIFY(WzBuiltIn::pixmap(path).isNull());
    QVERIFY(WzBuiltIn::image(path).isNull());
    QVERIFY(WzBuiltIn::icon(path).isNull());
}

QTEST_MAIN(TestHiDpiPixmap)
#include "tst_hidpipixmap.moc"

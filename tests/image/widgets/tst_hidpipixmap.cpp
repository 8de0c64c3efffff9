#include "image/widgets/wzhidpipixmap.h"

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
};

void TestHiDpiPixmap::sizedForRatio_data()
{
    QTest::addColumn<bool>("withWidget");
    QTest::addColumn<bool>("fromFile");

    QTest::newRow("widget, file") << true << true;
    QTest::newRow("application, file") << false << true;
    QTest::newRow("widget, image") << true << false;
}

void TestHiDpiPixmap::sizedForRatio()
{
    QFETCH(bool, withWidget);
    QFETCH(bool, fromFile);
    QVERIFY(scaledScreens);

    QImage picture(60, 60, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QWidget widget;
    const QWidget *owner = withWidget ? &widget : nullptr;
    QPixmap pixmap;
    if (fromFile) {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("icon.png"));
        QVERIFY(picture.save(path));
        pixmap = hiDpiPixmap(owner, path, QSize(15, 15), Qt::KeepAspectRatio);
    } else {
        pixmap = hiDpiPixmapFromImage(owner, picture, QSize(15, 15), Qt::KeepAspectRatio);
    }
    QCOMPARE(pixmap.size(), QSize(22, 22));
    QCOMPARE(pixmap.devicePixelRatio(), 1.5);
    QCOMPARE(pixmap.deviceIndependentSize(), QSizeF(22 / 1.5, 22 / 1.5));
}

QTEST_MAIN(TestHiDpiPixmap)
#include "tst_hidpipixmap.moc"

/*
 * Checks what the overview dock displays: the pixel total as text, the start view's values and the
 * project's file name. The tests build a project with makeController, put a dock on its controller
 * and read the labels back. The project tables and the default locale are set once, before the
 * other tests, and the expected texts depend on both. The last two tests deal with time: which
 * events bring a changed image size into a dock that already exists.
 */
#include "support/paneltestsupport.h"

#include "docks/dockwidgetoverview.h"
#include "widgets/fields/wzfilelabel.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QSettings>
#include <QTemporaryDir>

class TestOverview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void pixelText_data();
    void pixelText();
    void pixelCount_data();
    void pixelCount();
    void defaultView_data();
    void defaultView();
    void refreshesWhenShown();
    void sizesFollowTheThumbnails();

private:
    // A member rather than a local, so the pointer given to setUpProjectTables stays valid after
    // initTestCase returns.
    QStringList m_warnings;
};

void TestOverview::initTestCase()
{
    setUpProjectTables(&m_warnings);
    // Fixes the comma and the decimal point in texts such as "999,999" and "1.00", whatever the
    // machine's own locale is.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// The unit changes exactly at 1,000,000 and 1,000,000,000. Below the first the full number is
// shown, from there on the quotient with two decimals.
void TestOverview::pixelText_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0 Pixels";
    QTest::newRow("just below a megapixel") << qint64(999999) << "999,999 Pixels";
    QTest::newRow("one megapixel") << qint64(1000000) << "1.00 Megapixels";
    // The first factor is a qint64, so the product is computed in 64 bits: 12 * 24,000,000 =
    // 288,000,000.
    QTest::newRow("twelve 6000 x 4000") << qint64(12) * 6000 * 4000 << "288.00 Megapixels";
    QTest::newRow("one gigapixel") << qint64(1000000000) << "1.00 Gigapixels";
    // 2,500,000,000 is above the largest signed 32-bit value, 2,147,483,647, so a total kept in an
    // int would show here.
    QTest::newRow("beyond 32 bits") << qint64(50000) * 50000 << "2.50 Gigapixels";
}

void TestOverview::pixelText()
{
    QFETCH(qint64, total);
    QFETCH(QString, text);
    QCOMPARE(DockWidgetOverview::pixelCountText(total), text);
}

void TestOverview::pixelCount_data()
{
    QTest::addColumn<int>("named");
    QTest::addColumn<QString>("text");
    // The generated project's images are 4000 x 3000 each.
    QTest::newRow("all eight") << 8 << "96.00 Megapixels";
    // Three images of 12,000,000 pixels give 36,000,000; the five cells without a file name must
    // not count.
    QTest::newRow("empty cells add nothing") << 3 << "36.00 Megapixels";
    QTest::newRow("no images") << 0 << "0 Pixels";
}

void TestOverview::pixelCount()
{
    QFETCH(int, named);
    QFETCH(QString, text);
    auto controller = makeController(4, 2);
    WzObjectProjectSPtr project = controller->project();
    // The names are cleared before the dock is made, so the text checked is the one it works out
    // on construction.
    for (int i = named; i < 8; ++i)
        project->imageAt(i)->setFileName(QString());
    DockWidgetOverview dock(controller);
    QCOMPARE(dock.pixelsValue()->text(), text);
    QCOMPARE(dock.objectName(), QStringLiteral("dockWidgetOverview"));
    QCOMPARE(dock.fileLabel()->text(), QString());
}

// The column is shown in each row, the row only from two rows up and the state only from two
// states up.
void TestOverview::defaultView_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("states");
    QTest::addColumn<QString>("shown");
    QTest::newRow("one row, one state") << 1 << 1 << "5";
    QTest::newRow("three rows") << 3 << 1 << "5 2";
    QTest::newRow("rows and states") << 3 << 2 << "5 2 1";
}

void TestOverview::defaultView()
{
    QFETCH(int, rows);
    QFETCH(int, states);
    QFETCH(QString, shown);
    auto controller = makeController(4, rows, states);
    RtvConfigObjectControl *control = controller->project()->config()->control();
    // Stored counting from 0 and shown as stored.
    control->setStartColumn(5);
    // The three start values differ, so labels swapped by mistake would change the joined text.
    control->setStartRow(2);
    control->setStartState(1);
    QMainWindow window;
    // The dock belongs to the window, which is declared after the controller and therefore
    // destroyed before it.
    auto *dock = new DockWidgetOverview(controller, &window);
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    window.show();
    QStringList values;
    for (QLabel *value : {dock->columnValue(), dock->rowValue(), dock->stateValue()}) {
        if (value->isVisible())
            values.append(value->text());
    }
    QCOMPARE(values.join(QLatin1Char(' ')), shown);
    QVERIFY(dock->columnCaption()->isVisible());
    QCOMPARE(dock->rowCaption()->isVisible(), rows >= 2);
    QCOMPARE(dock->stateCaption()->isVisible(), states >= 2);
}

// Follows one dock through a size change: neither the change itself nor being hidden updates the
// text, being shown does.
void TestOverview::refreshesWhenShown()
{
    auto controller = makeController(4, 1);
    WzObjectProjectSPtr project = controller->project();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("shoe.rtvx"));
    QCOMPARE(project->save(file, WzProgressSPtr()), 0);
    DockWidgetOverview dock(controller);
    QCOMPARE(dock.fileLabel()->text(), QStringLiteral("shoe.rtvx"));
    QCOMPARE(dock.fileLabel()->toolTip(), QDir::toNativeSeparators(file));
    QCOMPARE(dock.pixelsValue()->text(), QStringLiteral("48.00 Megapixels"));
    // A size recorded later shows at the next refresh, not before.
    project->imageAt(0)->setSize(QSize(1000, 1000));
    QCOMPARE(dock.pixelsValue()->text(), QStringLiteral("48.00 Megapixels"));
    dock.slotVisibilityChanged(false);
    QCOMPARE(dock.pixelsValue()->text(), QStringLiteral("48.00 Megapixels"));
    dock.slotVisibilityChanged(true);
    // Three images of 12,000,000 pixels and one of 1,000,000 make 37,000,000.
    QCOMPARE(dock.pixelsValue()->text(), QStringLiteral("37.00 Megapixels"));
}

// Right after a project is opened its image sizes are not known: they arrive with the thumbnails,
// and the count follows without counting the images before.
void TestOverview::sizesFollowTheThumbnails()
{
    // Declared before the controller, so the image files outlive the project that loads them.
    QTemporaryDir dir;
    auto controller = makeController(3, 1);
    WzObjectProjectSPtr project = controller->project();
    for (int i = 0; i < 3; ++i) {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(QColor(i * 60, 90, 120));
        const QString file = dir.filePath(QStringLiteral("img_%1.png").arg(i));
        QVERIFY(image.save(file));
        project->imageAt(i)->setFileName(file);
        // Sets the size back to an invalid one, so the dock starts at 0 pixels although the files
        // are already named.
        project->imageAt(i)->setSize(QSize());
    }
    DockWidgetOverview dock(controller);
    QCOMPARE(dock.pixelsValue()->text(), QStringLiteral("0 Pixels"));
    project->loadThumbnails(WzProgressSPtr());
    // The sizes arrive while the event loop runs, so the check is retried. Three images of 40 x 30
    // make 3 * 1,200 = 3,600 pixels.
    QTRY_COMPARE(dock.pixelsValue()->text(), QStringLiteral("3,600 Pixels"));
}

QTEST_MAIN(TestOverview)
#include "tst_overview.moc"

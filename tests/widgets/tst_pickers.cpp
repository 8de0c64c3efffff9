/*
 * Checks two input widgets: an anchor picker with a grid of three by three cells, and a button
 * that shows a colour and can open a colour dialog. The picker's tests set ids or send mouse
 * events, then compare the id and the signals counted by a QSignalSpy. Painting is checked by
 * reading single pixels, from a grabbed widget or from the swatch image itself. The dialog tests
 * must call onModalDialog() before they click, because the click does not return while the dialog
 * is open.
 */
#include "widgets/fields/wzanchorwidget.h"
#include "widgets/fields/wzcolorbutton.h"

#include <QApplication>
#include <QColorDialog>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>

class TestPickers : public QObject
{
    Q_OBJECT
private slots:
    void setId_data();
    void setId();
    void pressPicksACell_data();
    void pressPicksACell();
    void dragPastTheEdgeKeepsTheAnchor();
    void anchorPainting();
    void swatch_data();
    void swatch();
    void buttonShowsTheSwatch();
    void clickWithoutDialog();
    void dialogCancelledOrAccepted_data();
    void dialogCancelledOrAccepted();
};

void TestPickers::setId_data()
{
    // Ids run from 0 to 8, and -1 means no anchor. Anything outside is stored as -1, and the
    // signal follows the stored id, not the given one: 12 given while the id is -1 leaves it at
    // -1, so nothing is emitted.
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("given");
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("emitted");
    QTest::newRow("valid") << -1 << 4 << 4 << true;
    QTest::newRow("too large clears") << 3 << 9 << -1 << true;
    QTest::newRow("negative clears") << 3 << -3 << -1 << true;
    QTest::newRow("same id") << 2 << 2 << 2 << false;
    QTest::newRow("invalid when none") << -1 << 12 << -1 << false;
}

void TestPickers::setId()
{
    QFETCH(int, start);
    QFETCH(int, given);
    QFETCH(int, stored);
    QFETCH(bool, emitted);
    WzAnchorWidget anchor;
    anchor.setId(start);
    // Created after the start id is set, so that it counts only the change under test.
    QSignalSpy spy(&anchor, &WzAnchorWidget::idChanged);
    anchor.setId(given);
    QCOMPARE(anchor.id(), stored);
    QCOMPARE(spy.size(), emitted ? 1 : 0);
    if (emitted)
        QCOMPARE(spy.first().first().toInt(), stored);
}

void TestPickers::pressPicksACell_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<bool>("centreColumn");
    QTest::addColumn<bool>("centreRow");
    QTest::addColumn<int>("id");
    // Ids count row by row, as row * 3 + column: x = 20 lies in column 2 and y = 3 in row 0, which
    // gives 0 * 3 + 2 = 2.
    QTest::newRow("top right") << QPoint(20, 3) << true << true << 2;
    QTest::newRow("middle") << QPoint(11, 11) << true << true << 4;
    QTest::newRow("bottom left") << QPoint(1, 22) << true << true << 6;
    // A press between cells is not ignored; it goes to the cell above and to the left.
    QTest::newRow("gap between cells") << QPoint(7, 7) << true << true << 0;
    // A withheld centre picks the first column or row instead.
    QTest::newRow("middle without centre column") << QPoint(11, 11) << false << true << 3;
    QTest::newRow("middle without centre row") << QPoint(11, 11) << true << false << 1;
    QTest::newRow("middle without either") << QPoint(11, 11) << false << false << 0;
    // Only the centre is replaced: column 2 stays, the withheld row 1 becomes row 0, and the id is
    // 2 instead of 5.
    QTest::newRow("right column stays offered") << QPoint(20, 11) << false << false << 2;
}

void TestPickers::pressPicksACell()
{
    QFETCH(QPoint, pos);
    QFETCH(bool, centreColumn);
    QFETCH(bool, centreRow);
    QFETCH(int, id);
    WzAnchorWidget anchor;
    anchor.setCentreOffered(centreColumn, centreRow);
    QSignalSpy spy(&anchor, &WzAnchorWidget::idChanged);
    QTest::mousePress(&anchor, Qt::LeftButton, Qt::NoModifier, pos);
    QCOMPARE(anchor.id(), id);
    QCOMPARE(spy.size(), 1);
}

void TestPickers::dragPastTheEdgeKeepsTheAnchor()
{
    WzAnchorWidget anchor;
    anchor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&anchor));
    QTest::mousePress(&anchor, Qt::LeftButton, Qt::NoModifier, QPoint(20, 3));
    // A move has no button of its own, but the left one is listed as held, which makes it a drag.
    // Taken as column 3 of row 0, x = 30 would give 0 * 3 + 3 = 3, the left cell of the middle
    // row.
    QMouseEvent move(QEvent::MouseMove, QPointF(30, 3), anchor.mapToGlobal(QPointF(30, 3)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&anchor, &move);
    QCOMPARE(anchor.id(), 2); // column 3 would otherwise wrap into the next row
    QMouseEvent inside(QEvent::MouseMove, QPointF(3, 20), anchor.mapToGlobal(QPointF(3, 20)), Qt::NoButton,
                       Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&anchor, &inside);
    QCOMPARE(anchor.id(), 6);
}

void TestPickers::anchorPainting()
{
    WzAnchorWidget anchor;
    QPalette palette = anchor.palette();
    // Each role gets its own colour, so a pixel tells which one painted it: WindowText for the
    // chosen cell, Dark for the others, Mid for all cells read once the widget is disabled.
    palette.setColor(QPalette::WindowText, Qt::red);
    palette.setColor(QPalette::Dark, Qt::blue);
    palette.setColor(QPalette::Mid, Qt::green);
    anchor.setPalette(palette);
    anchor.setId(4);
    QImage image = anchor.grab().toImage();
    if (qEnvironmentVariableIsSet("RTV_KEEP_GRABS"))
        image.save(QStringLiteral("anchor.png"));
    QCOMPARE(image.pixelColor(11, 11), QColor(Qt::red));
    QCOMPARE(image.pixelColor(3, 3), QColor(Qt::blue));
    QCOMPARE(image.pixelColor(19, 19), QColor(Qt::blue));

    anchor.setEnabled(false);
    palette.setColor(QPalette::Disabled, QPalette::Mid, Qt::green);
    anchor.setPalette(palette);
    image = anchor.grab().toImage();
    QCOMPARE(image.pixelColor(11, 11), QColor(Qt::green));
    QCOMPARE(image.pixelColor(3, 3), QColor(Qt::green));
}

void TestPickers::swatch_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<bool>("undefined");
    // Pixels: border, upper left half of the square, lower right half, last row.
    QTest::addColumn<QColor>("border");
    QTest::addColumn<QColor>("upper");
    QTest::addColumn<QColor>("lower");

    QTest::newRow("opaque") << QColor(200, 30, 40) << false << QColor(Qt::white) << QColor(200, 30, 40)
                            << QColor(200, 30, 40);
    // The upper half shows the colour without its transparency and the lower half with it, so the
    // two differ only for a partly transparent colour.
    QTest::newRow("half transparent") << QColor(0, 0, 255, 128) << false << QColor(Qt::white) << QColor(0, 0, 255)
                                      << QColor(0, 0, 255, 128);
    QTest::newRow("transparent: checkerboard")
        << QColor(10, 20, 30, 0) << false << QColor(Qt::white) << QColor(Qt::white) << QColor(Qt::white);
    QTest::newRow("undefined") << QColor(Qt::red) << true << QColor(Qt::transparent) << QColor(Qt::transparent)
                               << QColor(Qt::transparent);
}

void TestPickers::swatch()
{
    QFETCH(QColor, color);
    QFETCH(bool, undefined);
    QFETCH(QColor, border);
    QFETCH(QColor, upper);
    QFETCH(QColor, lower);

    const QImage image = WzColorButton::swatch(color, undefined).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(19, 19));
    // In a square of 19 pixels the diagonal between the halves lies where x + y = 18: (5, 5) adds
    // up to 10 and is above it, (14, 14) to 28 and is below.
    QCOMPARE(image.pixelColor(0, 0), border);
    QCOMPARE(image.pixelColor(5, 5), upper);
    QCOMPARE(image.pixelColor(14, 14), lower);
    if (color.alpha() == 0 && !undefined) {
        QCOMPARE(image.pixelColor(13, 4), QColor(Qt::lightGray));
        QCOMPARE(image.pixelColor(4, 13), QColor(Qt::lightGray));
    }
}

void TestPickers::buttonShowsTheSwatch()
{
    WzColorButton button;
    // With an alpha of 128 only the upper half has an exact colour to look for; the lower half
    // blends with the button behind it.
    button.setColor(QColor(0, 160, 0, 128));
    button.resize(30, 30);
    const QImage image = button.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    if (qEnvironmentVariableIsSet("RTV_KEEP_GRABS"))
        image.save(QStringLiteral("colorbutton.png"));
    // Somewhere on the button the opaque green of the upper half shows.
    bool found = false;
    // Where the swatch lands depends on the style, so the whole button is searched, up to the
    // first match.
    for (int y = 0; y < image.height() && !found; ++y) {
        for (int x = 0; x < image.width() && !found; ++x)
            found = image.pixelColor(x, y) == QColor(0, 160, 0);
    }
    QVERIFY(found);
    QCOMPARE(button.color(), QColor(0, 160, 0, 128));
}

// Runs `action` on the first modal dialog that opens within the call, if any.
static void onModalDialog(const std::function<void(QWidget *)> &action, bool *opened)
{
    // The timer fires at the next turn of an event loop. When a click opens a dialog, that is the
    // dialog's own loop, so the action runs while the click is still waiting. `opened` is written
    // at that moment and must still exist.
    QTimer::singleShot(0, qApp, [action, opened] {
        QWidget *modal = QApplication::activeModalWidget();
        *opened = modal != nullptr;
        if (modal)
            action(modal);
    });
}

void TestPickers::clickWithoutDialog()
{
    WzColorButton button;
    button.setColor(Qt::red);
    button.setDialogEnabled(false);
    QSignalSpy clicked(&button, &WzColorButton::signalClicked);
    QSignalSpy changed(&button, &WzColorButton::signalColorChanged);
    bool opened = false;
    onModalDialog([](QWidget *dialog) { dialog->close(); }, &opened);
    button.click();
    // No dialog loop has run the timer, so it runs here. Without this, `opened` would keep its
    // initial false and the check below would pass without having looked for a dialog.
    QCoreApplication::processEvents();
    QCOMPARE(clicked.size(), 1);
    QVERIFY(!opened);
    QCOMPARE(changed.size(), 0);
}

void TestPickers::dialogCancelledOrAccepted_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("showAlpha");
    QTest::addColumn<QColor>("picked");
    QTest::addColumn<QColor>("result");
    QTest::newRow("cancelled") << false << true << QColor(1, 2, 3, 4) << QColor(Qt::red);
    QTest::newRow("accepted with alpha") << true << true << QColor(10, 20, 30, 40) << QColor(10, 20, 30, 40);
    QTest::newRow("accepted without alpha") << true << false << QColor(10, 20, 30) << QColor(10, 20, 30);
}

void TestPickers::dialogCancelledOrAccepted()
{
    QFETCH(bool, accept);
    QFETCH(bool, showAlpha);
    QFETCH(QColor, picked);
    QFETCH(QColor, result);

    WzColorButton button;
    button.setColor(Qt::red);
    button.setShowAlpha(showAlpha);
    QSignalSpy clicked(&button, &WzColorButton::signalClicked);
    QSignalSpy changed(&button, &WzColorButton::signalColorChanged);
    bool opened = false;
    bool alphaOffered = false;
    QColor preselected;
    onModalDialog(
        [&](QWidget *modal) {
            auto *dialog = qobject_cast<QColorDialog *>(modal);
            QVERIFY(dialog);
            preselected = dialog->currentColor();
            alphaOffered = dialog->testOption(QColorDialog::ShowAlphaChannel);
            // Picked in the cancelled row too, to show that reject() discards it; the preselected
            // colour has to be read before this.
            dialog->setCurrentColor(picked);
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        },
        &opened);
    // Returns once the action has closed the dialog, so the values it recorded can be checked from
    // here on.
    button.click();

    QVERIFY(opened);
    QCOMPARE(preselected, QColor(Qt::red));
    QCOMPARE(alphaOffered, showAlpha);
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(button.color(), result);
    QCOMPARE(changed.size(), accept ? 1 : 0);
    if (accept)
        QCOMPARE(changed.first().first().value<QColor>(), result);
}

QTEST_MAIN(TestPickers)
#include "tst_pickers.moc"

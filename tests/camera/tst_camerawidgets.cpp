/*
 * Drives the camera setting widgets against a fake PTP camera and checks both directions of
 * traffic. A choice in a widget must reach the device as one SetDevicePropValue request; a value
 * changed on the device must reach the widget, after announce() and pollEvents() or after
 * update(), without being written back. Connecting the rig clears the request log, so the counts
 * start from zero. The light meter has no text to compare, so its drawing is checked by counting
 * dark pixels in a grabbed image, which depends on the palette set before the tests.
 */
#include "capture/camera/ptp/wzptpcameraproperty.h"
#include "capture/camera/widgets/wzcamerapropertyfill.h"
#include "capture/camera/widgets/wzcamerapropertywidget.h"
#include "capture/camera/widgets/wzexposureindicatorwidget.h"
#include "capture/camera/widgets/wzquickaccesscombobox.h"

#include "cameratestrig.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// Saves a picture of a widget when RTV_SAVE_GRABS names a folder, for a person to look at.
void saveGrab(QWidget *widget, const QString &name)
{
    // An unset variable reads as an empty string, and then nothing is written. The result of
    // save() is ignored, so a folder that does not exist fails no test.
    const QString folder = qEnvironmentVariable("RTV_SAVE_GRABS");
    if (!folder.isEmpty())
        widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Accepts dark greys as well as black, so that smoothed edges count. The alpha test is needed
// because a fully transparent pixel can have a grey value of 0 and would pass as black.
bool isDark(QRgb pixel)
{
    return qAlpha(pixel) > 128 && qGray(pixel) < 100;
}

// Dark pixels of the indicator in a rectangle.
int darkPixels(const QImage &image, const QRect &rect)
{
    // QRect::right() and bottom() are the last column and row inside the rectangle, hence the <=
    // in the loops. A default QRect ends at -1 and gives a count of 0.
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += isDark(image.pixel(x, y)) ? 1 : 0;
    return count;
}

} // namespace

class TestCameraWidgets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void withoutCameraOrSetting_data();
    void withoutCameraOrSetting();
    void comboFollowsBothWays();
    void readOnlyShowsText();
    void quickComboBox();
    void dragging_data();
    void dragging();
    void batteryImages_data();
    void batteryImages();
    void exposureMarker_data();
    void exposureMarker();
    void fillKeepsUpdatingFlag();
    void slider();
    void panel();
};

void TestCameraWidgets::initTestCase()
{
    // Black on white, so that the light meter's lines can be found.
    QPalette palette = QApplication::palette();
    // The indicator is created after this and takes its colours from the application palette; with
    // a dark theme the background itself would count as dark pixels.
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    QApplication::setPalette(palette);
}

void TestCameraWidgets::withoutCameraOrSetting_data()
{
    // Selects the widget class in the switch of the test; the two text columns are what its label
    // shows with no camera, and with a camera that lacks the setting.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("withoutCamera");
    QTest::addColumn<QString>("withoutSetting");
    QTest::newRow("combo box") << 0 << "-"
                               << "n/a";
    QTest::newRow("battery") << 1 << "-"
                             << "n/a";
    QTest::newRow("focal length") << 2 << "-"
                                  << "";
    QTest::newRow("exposure") << 3 << "-"
                              << "";
    QTest::newRow("quick combo box") << 4 << "-"
                                     << "n/a";
}

void TestCameraWidgets::withoutCameraOrSetting()
{
    QFETCH(int, kind);
    QFETCH(QString, withoutCamera);
    QFETCH(QString, withoutSetting);
    // Held as the base class because attachProperty(), label() and comboBox() are all that the
    // checks need from each kind.
    std::unique_ptr<WzCameraPropertyWidget> widget;
    switch (kind) {
    case 0:
        widget = std::make_unique<WzCameraPropertyWidget>(true);
        break;
    case 1:
        widget = std::make_unique<WzCameraPropertyWidgetBattery>();
        break;
    case 2:
        widget = std::make_unique<WzCameraPropertyWidgetFocalLength>();
        break;
    case 3:
        widget = std::make_unique<WzCameraPropertyWidgetExposureIndicator>();
        break;
    default:
        widget = std::make_unique<WzCameraPropertyWidgetQuickCombobox>();
        break;
    }
    // A child reports isVisible() only while its window is shown, so the visibility checks below
    // need this first.
    widget->show();
    widget->attachProperty(nullptr, nullptr);
    QCOMPARE(widget->label()->text(), withoutCamera);
    QVERIFY(widget->label()->isVisible());
    WzCameraControl camera;
    // A camera is present but has no such setting, which has to be told apart from having no
    // camera: a combo box goes from "-" to "n/a".
    widget->attachProperty(nullptr, &camera);
    QCOMPARE(widget->label()->text(), withoutSetting);
    // Not every kind has a combo box, so the pointer may be null.
    if (widget->comboBox())
        QVERIFY(!widget->comboBox()->isVisible());
}

// The combo box shows the setting's values and current value; a choice is written to the
// camera once; a change on the camera moves the combo box and is not written back.
void TestCameraWidgets::comboFollowsBothWays()
{
    PtpCameraRig rig;
    rig.connectCamera();
    WzCameraPropertyWidget widget(true);
    widget.show();
    widget.attachProperty(rig.camera->aperture(), rig.camera);
    QComboBox *combo = widget.comboBox();
    QVERIFY(combo->isVisible());
    QVERIFY(!widget.label()->isVisible());
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemText(i));
    QCOMPARE(items,
             (QStringList{QStringLiteral("2.8"), QStringLiteral("4"), QStringLiteral("5.6"), QStringLiteral("8")}));
    QCOMPARE(combo->currentText(), QStringLiteral("5.6"));
    // Filling the box changes its index, and that must not be taken for a choice by the user.
    QVERIFY(rig.device->requests.isEmpty());

    // Position 3 is "8". Setting the index from code emits the same signal as a choice by hand, so
    // it goes through the write path.
    combo->setCurrentIndex(3);
    QCOMPARE(rig.device->operationCodes().count(WzPtp::SetDevicePropValue), 1);
    rig.camera->pollEvents(); // the camera announces the change
    QCOMPARE(combo->currentText(), QStringLiteral("8"));
    // F-numbers are held in hundredths, so 400 is shown as "4". Changing the fake's value alone
    // tells the camera nothing: announce() queues the event and pollEvents() picks it up.
    rig.device->properties[WzPtp::PropFNumber].value = 400;
    rig.device->announce(WzPtp::EventDevicePropChanged, WzPtp::PropFNumber);
    rig.camera->pollEvents();
    QCOMPARE(combo->currentText(), QStringLiteral("4"));
    // Still the one write from the choice above; a second would mean that the camera's own change
    // had been sent back to it.
    QCOMPARE(rig.device->operationCodes().count(WzPtp::SetDevicePropValue), 1);
    saveGrab(&widget, QStringLiteral("combo"));

    // A new list rebuilds the box without writing anything.
    rig.device->properties[WzPtp::PropFNumber].values = {400, 1100};
    // Reads the setting again without an event. The box shrinks from four items to two, and 400
    // moves from position 1 to 0 without counting as a choice.
    rig.camera->aperture()->update();
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->currentText(), QStringLiteral("4"));
    QCOMPARE(rig.device->operationCodes().count(WzPtp::SetDevicePropValue), 1);
}

// The battery level cannot be set, so the widget shows its label in place of the box and both
// arrows.
void TestCameraWidgets::readOnlyShowsText()
{
    PtpCameraRig rig;
    rig.connectCamera();
    WzCameraPropertyWidgetQuickCombobox widget;
    widget.show();
    widget.attachProperty(rig.camera->battery(), rig.camera);
    QCOMPARE(widget.label()->text(), QStringLiteral("80%"));
    QVERIFY(widget.label()->isVisible());
    QVERIFY(!widget.quickComboBox()->isVisible());
    QVERIFY(!widget.leftButton()->isVisible());
    QVERIFY(!widget.rightButton()->isVisible());
    // The text follows the camera.
    rig.device->properties[WzPtp::PropBatteryLevel].value = 45;
    // The level is read again directly, so no event has to be announced first.
    rig.camera->battery()->update();
    QCOMPARE(widget.label()->text(), QStringLiteral("45%"));
}

// Each arrow click moves one item and writes once. The arrow at an end of the list is shown
// disabled, and clicking it writes nothing.
void TestCameraWidgets::quickComboBox()
{
    PtpCameraRig rig;
    rig.connectCamera();
    WzCameraPropertyWidgetQuickCombobox widget;
    widget.show();
    widget.attachProperty(rig.camera->aperture(), rig.camera);
    WzQuickAccessCombobox *combo = widget.quickComboBox();
    QVERIFY(combo->isVisible() && widget.leftButton()->isVisible() && widget.rightButton()->isVisible());
    QVERIFY(!widget.label()->isVisible());
    QCOMPARE(combo->currentText(), QStringLiteral("5.6"));
    QVERIFY(widget.isLeftShownEnabled() && widget.isRightShownEnabled());

    QTest::mouseClick(widget.rightButton(), Qt::LeftButton);
    QCOMPARE(combo->currentText(), QStringLiteral("8"));
    // "8" is 800 in hundredths, or 0x0320, and PTP sends the low byte first: 20 03.
    QCOMPARE(rig.device->requests.last().data, QByteArray::fromHex("2003"));
    QVERIFY(!widget.isRightShownEnabled());
    QVERIFY(widget.isLeftShownEnabled());
    QTest::mouseClick(widget.rightButton(), Qt::LeftButton); // beyond the end: nothing
    QCOMPARE(rig.device->operationCodes().count(WzPtp::SetDevicePropValue), 1);
    saveGrab(&widget, QStringLiteral("quickcombo-last"));

    // Takes in the events of the first write before the box is moved again.
    rig.camera->pollEvents();
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(widget.leftButton(), Qt::LeftButton);
    QCOMPARE(combo->currentText(), QStringLiteral("2.8"));
    QVERIFY(!widget.isLeftShownEnabled());
    QVERIFY(widget.isRightShownEnabled());
    // Three clicks lead from 8 over 5.6 and 4 to 2.8. With the first click to the right that makes
    // 1 + 3 = 4 writes.
    QCOMPARE(rig.device->operationCodes().count(WzPtp::SetDevicePropValue), 4);
    // The camera's own change moves the box and its arrows.
    rig.camera->pollEvents();
    // 560 is "5.6", in the middle of the list, so the left arrow that was disabled at 2.8 has to
    // come back. The write count stays at 4.
    rig.device->properties[WzPtp::PropFNumber].value = 560;
    rig.device->announce(WzPtp::EventDevicePropChanged, WzPtp::PropFNumber);
    rig.camera->pollEvents();
    QCOMPARE(combo->currentText(), QStringLiteral("5.6"));
    QVERIFY(widget.isLeftShownEnabled());
    QCOMPARE(rig.device->operationCodes().count(WzPtp::SetDevicePropValue), 4);
    saveGrab(&widget, QStringLiteral("quickcombo"));
}

// Dragging sideways steps one item per 5 pixels, within the list.
void TestCameraWidgets::dragging_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("moveBy");
    QTest::addColumn<int>("index");
    // 12 / 5 gives 2 whole steps, so 3 becomes 5; the remaining 2 pixels have no effect.
    QTest::newRow("12 pixels right") << 3 << 12 << 5;
    QTest::newRow("4 pixels right") << 3 << 4 << 3;
    // The division drops the remainder towards zero: -7 / 5 is -1, so 3 becomes 2. Rounding down
    // would give -2 and position 1.
    QTest::newRow("7 pixels left") << 3 << -7 << 2;
    // -200 pixels are 40 steps to the left, held at the first item; likewise 400 pixels to the
    // right stop at the last one, 9.
    QTest::newRow("far left") << 3 << -200 << 0;
    QTest::newRow("far right") << 3 << 400 << 9;
}

void TestCameraWidgets::dragging()
{
    QFETCH(int, start);
    QFETCH(int, moveBy);
    QFETCH(int, index);
    WzQuickAccessCombobox combo;
    for (int i = 0; i < 10; ++i)
        combo.addItem(QString::number(i));
    combo.resize(150, combo.sizeHint().height());
    combo.setCurrentIndex(start);
    combo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&combo));
    // The drag distance counts from this press point. The far rows end outside the 150 pixel wide
    // box and must still count in full.
    const QPoint from(20, combo.height() / 2);
    QTest::mousePress(&combo, Qt::LeftButton, Qt::NoModifier, from);
    QVERIFY(combo.isDragging());
    // Built by hand so that it carries the left button as held down, with no button as the cause
    // of the event, as in a real drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(moveBy, 0)),
                     combo.mapToGlobal(QPointF(from + QPoint(moveBy, 0))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    // Delivered at once, so the move is handled before the release ends the drag.
    QApplication::sendEvent(&combo, &move);
    QTest::mouseRelease(&combo, Qt::LeftButton, Qt::NoModifier, from + QPoint(moveBy, 0));
    QCOMPARE(combo.currentIndex(), index);
    QVERIFY(!combo.isDragging());
}

void TestCameraWidgets::batteryImages_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("image");
    // The pairs sit on both sides of each limit: above 75 gives image 4, above 50 gives 3, above
    // 25 gives 2, above 5 gives 1, and the rest 0. So 75 still belongs to image 3.
    for (const auto &[level, image] : std::initializer_list<std::pair<int, int>>{
             {76, 4}, {75, 3}, {51, 3}, {50, 2}, {26, 2}, {25, 1}, {6, 1}, {5, 0}, {100, 4}, {0, 0}})
        QTest::addRow("%d%%", level) << level << image;
}

void TestCameraWidgets::batteryImages()
{
    QFETCH(int, level);
    QFETCH(int, image);
    // Checks the mapping by itself first; the rest checks that the widget applies it to a level
    // read from the camera.
    QCOMPARE(WzCameraPropertyWidgetBattery::imageIndex(level), image);
    PtpCameraRig rig;
    // Set before connecting, so the level is already there when the settings are set up and no
    // event is needed.
    rig.device->properties[WzPtp::PropBatteryLevel].value = level;
    rig.connectCamera();
    WzCameraPropertyWidgetBattery widget;
    widget.show();
    widget.attachProperty(rig.camera->battery(), rig.camera);
    QCOMPARE(widget.shownImage(), image);
    QVERIFY(widget.icon()->isVisible());
    QVERIFY(!widget.icon()->pixmap().isNull());
    QCOMPARE(widget.label()->text(), QStringLiteral("%1%").arg(level));
}

// The marker of the light meter: centred, left or right of the centre with a dotted line, or at
// an end of the scale.
void TestCameraWidgets::exposureMarker_data()
{
    // Each row gives the exposure in EV, a strip that the marker fills completely, the stretch of
    // dotted line from the marker to the centre, and an area that has to stay blank.
    QTest::addColumn<float>("value");
    QTest::addColumn<QRect>("marker");
    QTest::addColumn<QRect>("line");
    QTest::addColumn<QRect>("empty");
    // Ten pixels per third of an EV: the marker sits at (v + 2) * 30 + 10, the scale's centre at 70.
    const QRect leftOfCentre(0, 19, 66, 4);
    // Columns 75 to 139, which ends exactly at the right edge of the 140 pixel wide image.
    const QRect rightOfCentre(75, 19, 65, 4);
    // (0.004 + 2) * 30 + 10 is 70.12, close enough to the centre for the marker to sit on it
    // without a line.
    QTest::newRow("0.004 centred") << 0.004f << QRect(70, 19, 1, 3) << QRect() << leftOfCentre;
    // The value is as small as in the row above, but the sign counts: nothing may be drawn to the
    // right of the centre, and there is still no line.
    QTest::newRow("-0.004 left") << -0.004f << QRect(72, 19, 1, 3) << QRect() << rightOfCentre;
    // (-1 + 2) * 30 + 10 is 40. The line covers columns 44 to 69, between the marker and the
    // centre.
    QTest::newRow("-1") << -1.0f << QRect(41, 19, 1, 3) << QRect(44, 19, 26, 2) << rightOfCentre;
    QTest::newRow("+1") << 1.0f << QRect(98, 19, 1, 3) << QRect(70, 19, 26, 2) << leftOfCentre;
    // The formula gives 160, beyond the image, so the marker is held at the right end. The row for
    // -3 gives -20 and is held at the left.
    QTest::newRow("3 at the right end") << 3.0f << QRect(134, 19, 1, 3) << QRect(70, 19, 62, 2) << leftOfCentre;
    QTest::newRow("-3 at the left end") << -3.0f << QRect(6, 19, 1, 3) << QRect(8, 19, 62, 2) << rightOfCentre;
}

void TestCameraWidgets::exposureMarker()
{
    QFETCH(float, value);
    QFETCH(QRect, marker);
    QFETCH(QRect, line);
    QFETCH(QRect, empty);
    WzExposureIndicatorWidget indicator;
    indicator.setValue(value);
    // grab() renders the widget without showing it, so no window has to be exposed.
    const QImage image = indicator.grab().toImage();
    saveGrab(&indicator, QStringLiteral("exposure %1").arg(QLatin1String(QTest::currentDataTag())));
    // The rectangles in the rows are pixel positions and hold only at this size.
    QCOMPARE(image.size(), QSize(140, 25));
    QCOMPARE(darkPixels(image, marker), marker.width() * marker.height());
    QCOMPARE(darkPixels(image, empty), 0);
    // The line is dotted, so only part of it is dark: for 26 columns at least 13 dark pixels are
    // needed in its two rows. Rows without a line have a null rectangle and skip this.
    if (!line.isNull())
        QVERIFY(darkPixels(image, line) >= line.width() / 2);
}

// While a box is filled, the camera's updating flag is set, so that the index changes can be told
// from a user's choice. Afterwards the flag goes back to what it was.
void TestCameraWidgets::fillKeepsUpdatingFlag()
{
    PtpCameraRig rig;
    rig.connectCamera();
    QComboBox combo;
    bool updatingSeen = false;
    // Runs during the filling, because the index leaves -1 as items come in, and notes the flag at
    // that moment.
    connect(&combo, &QComboBox::currentIndexChanged, &combo, [&] { updatingSeen = rig.camera->updating; });
    fillComboBox(rig.camera->aperture(), &combo);
    QVERIFY(updatingSeen);
    QVERIFY(!rig.camera->updating);
    // The item shows "5.6" but carries the raw value 560.
    QCOMPARE(combo.itemData(2), QVariant(560));
    // A flag that was already set has to survive: clearing it at the end would cut short an update
    // that was under way around this call.
    rig.camera->updating = true;
    fillComboBox(rig.camera->aperture(), &combo);
    QVERIFY(rig.camera->updating);
}

// The slider works in positions in the value list, not in values: four apertures give 0 to 3, and
// 5.6 is at 2.
void TestCameraWidgets::slider()
{
    PtpCameraRig rig;
    rig.connectCamera();
    QSlider slider;
    setupSlider(rig.camera->aperture(), &slider);
    QCOMPARE(slider.minimum(), 0);
    QCOMPARE(slider.maximum(), 3);
    QCOMPARE(slider.value(), 2);
    // No values: the range 0 to -1 and the value left alone.
    QSlider empty;
    empty.setValue(0);
    // The battery has no list of values, so the last position, count minus one, is -1.
    setupSlider(rig.camera->battery(), &empty);
    QCOMPARE(empty.maximum(), -1);
}

// Every kind of row for a Nikon camera, as the control dock shows them.
void TestCameraWidgets::panel()
{
    PtpCameraRig rig{FakePtpDevice::Nikon};
    rig.connectCamera();
    QWidget panel;
    auto *layout = new QVBoxLayout(&panel);
    // The layout already belongs to the panel, so addWidget() makes the panel the parent and owner
    // of the row. The panel is declared after the rig, so its rows are destroyed while the camera
    // still exists.
    auto add = [&](WzCameraPropertyWidget *row, WzCameraProperty *property) {
        layout->addWidget(row);
        row->attachProperty(property, rig.camera);
        return row;
    };
    add(new WzCameraPropertyWidgetBattery, rig.camera->battery());
    add(new WzCameraPropertyWidgetProgramMode, rig.camera->programMode());
    add(new WzCameraPropertyWidgetQuickCombobox, rig.camera->aperture());
    add(new WzCameraPropertyWidgetQuickCombobox, rig.camera->shutter());
    add(new WzCameraPropertyWidget(true), rig.camera->iso());
    add(new WzCameraPropertyWidgetWB(true), rig.camera->whiteBalance());
    add(new WzCameraPropertyWidgetFocalLength, rig.camera->focalLength());
    // add() returns the base class; the cast is valid because the row passed in on the next line
    // is of exactly this type.
    auto *exposure = static_cast<WzCameraPropertyWidgetExposureIndicator *>(
        add(new WzCameraPropertyWidgetExposureIndicator, rig.camera->exposureIndicator()));
    // Done after all rows are attached, since the height hint depends on what they show.
    panel.resize(360, panel.sizeHint().height());
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QCOMPARE(exposure->indicator()->value(), -0.5f);
    QVERIFY(exposure->indicator()->isVisible());
    QCOMPARE(exposure->label()->text(), QStringLiteral("-0.5 EV"));
    saveGrab(&panel, QStringLiteral("panel"));
}

// Widgets need a QApplication, which this macro creates; the guiless one would not do here.
QTEST_MAIN(TestCameraWidgets)
#include "tst_camerawidgets.moc"

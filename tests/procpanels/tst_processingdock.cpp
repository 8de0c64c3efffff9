/*
 * Stands in for the viewer around the properties dock, calling the dock's slots and watching its
 * signals. A tool change, or an active element set in the project, makes the dock switch to one
 * panel, whose widgets are then looked up by name. Sampled colours pass down through the dock into
 * the panel and end as commands on the controller's undo stack, while eyedropper and
 * transformation modes pass up as the dock's own signals. Every test builds its own controller and
 * then its dock, so no project state carries over from one test to the next.
 */
#include "procpanelstestsupport.h"

#include "docks/dockwidgetproperties.h"
#include "panels/wzcroppanel.h"
#include "panels/wzmaskpanel.h"
#include "panels/wztransformationpanel.h"
#include "widgets/fields/wzcolorbutton.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSpinBox>

// The processing panels inside the properties dock: the viewer's tools bring them up under
// their title, and the dock relays sampled colours, eyedropper and transformation modes and the
// active mask polygon between them and the viewer.
class TestProcessingDock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpProjectTables(&m_warnings); }
    void toolsShowTheirPanel_data();
    void toolsShowTheirPanel();
    void eyedropperRelay();
    void transformationModeRelay();
    void activeMaskPolygon();

private:
    QStringList m_warnings;
};

void TestProcessingDock::toolsShowTheirPanel_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("panelClass");
    QTest::newRow("crop") << int(CropTool) << " - Crop"
                          << "CropPropertiesWidget";
    QTest::newRow("levels") << int(LevelsTool) << " - Levels"
                            << "LevelsPropertiesWidget";
    QTest::newRow("sharpen") << int(SharpenTool) << " - Sharpen"
                             << "SharpenPropertiesWidget";
    QTest::newRow("masks") << int(MasksTool) << " - Masks"
                           << "MaskPropertiesWidget";
    QTest::newRow("transformation") << int(TransformationTool) << " - Transformation"
                                    << "TransformationPropertiesWidget";
}

void TestProcessingDock::toolsShowTheirPanel()
{
    QFETCH(int, tool);
    QFETCH(QString, title);
    QFETCH(QString, panelClass);

    const auto controller = makeController();
    DockWidgetProperties dock(controller);
    dock.currentViewerToolChanged(ObjectViewerTool(tool));
    QCOMPARE(dock.titleLabel()->text(), title);
    QWidget *panel = dock.panel(dock.currentPanel());
    QVERIFY(panel);
    QCOMPARE(QString::fromLatin1(panel->metaObject()->className()), panelClass);
    // A panel that exists but sits outside the scroll area would pass the checks above and still
    // not be on view in the dock.
    QVERIFY(dock.scrollArea()->widget()->isAncestorOf(panel));
    // Showing a panel fills its fields, and that filling must not be taken for a user's edit.
    QCOMPARE(controller->undoStack()->count(), 0);
}

void TestProcessingDock::eyedropperRelay()
{
    const auto controller = makeController();
    // The eyedropper button is disabled while the crop is off, and click() does nothing on a
    // disabled button.
    controller->project()->config()->imageProcessing()->crop()->setEnable(true);
    DockWidgetProperties dock(controller);
    dock.resize(360, 600);
    dock.show();
    // The dock has to be on screen, because the eyedropper ends when a visible panel is hidden.
    QVERIFY(QTest::qWaitForWindowExposed(&dock));
    QSignalSpy mode(&dock, &DockWidgetProperties::signalEyedropperMode);
    dock.currentViewerToolChanged(CropTool);
    auto *crop = qobject_cast<CropPropertiesWidget *>(dock.panel(PanelCrop));
    QVERIFY(crop);
    field<QPushButton>(crop, "eyedropper")->click();
    QCOMPARE(mode.size(), 1);
    QCOMPARE(mode.last().at(0).toBool(), true);

    // The crop takes the colour after processing.
    dock.setSampledColor(Qt::red, Qt::blue);
    QCOMPARE(controller->undoStack()->undoText(), QStringLiteral("Modify Crop Background Color"));
    QCOMPARE(controller->project()->config()->imageProcessing()->crop()->bgColor(), QColor(Qt::blue));

    // Another tool hides the crop panel, which ends its eyedropper.
    dock.currentViewerToolChanged(SharpenTool);
    QCOMPARE(mode.size(), 2);
    QCOMPARE(mode.last().at(0).toBool(), false);
}

void TestProcessingDock::transformationModeRelay()
{
    const auto controller = makeController();
    controller->project()->config()->imageProcessing()->transform()->setEnable(true);
    DockWidgetProperties dock(controller);
    QSignalSpy rowOffset(&dock, &DockWidgetProperties::signalToggleRowOffsetMode);
    dock.currentViewerToolChanged(TransformationTool);
    QWidget *panel = dock.panel(PanelTransformation);
    QVERIFY(panel);
    auto *button = field<QPushButton>(panel, "rowOffsetMode");
    button->click();
    QCOMPARE(rowOffset.size(), 1);
    // Here the viewer's side ends the mode, so the button comes up without a second signal; the
    // count stays at the 1 from the click.
    dock.turnOffTransformModes();
    QVERIFY(!button->isChecked());
    QCOMPARE(rowOffset.size(), 1);
}

void TestProcessingDock::activeMaskPolygon()
{
    const auto controller = makeController();
    WzObjectProject &p = *controller->project();
    p.config()->imageProcessing()->masks()->setEnable(true);
    auto polygon = QSharedPointer<WzObjectElementMaskPoly>::create();
    polygon->id = QStringLiteral("Mask01");
    p.elements().append(polygon);
    DockWidgetProperties dock(controller);
    // The test makes this connection itself; without it the selection in the project would not
    // reach the dock.
    QObject::connect(&p, &WzObjectProject::activeObjectElementChanged, &dock,
                     &DockWidgetProperties::activeObjectElementChanged);
    p.setActiveObjectElement(polygon);
    // No tool was chosen: selecting the polygon is enough to bring up the mask panel.
    QCOMPARE(dock.currentPanel(), PanelMasks);
    auto *masks = qobject_cast<MaskPropertiesWidget *>(dock.panel(PanelMasks));
    QVERIFY(masks);
    QCOMPARE(masks->activeMaskPoly(), polygon);
    QVERIFY(field<QGroupBox>(masks, "polygonGroup")->isEnabled());
    // An empty pointer clears the selection, and the panel must let go of the polygon as well as
    // disable its group.
    p.setActiveObjectElement({});
    QVERIFY(masks->activeMaskPoly().isNull());
    QVERIFY(!field<QGroupBox>(masks, "polygonGroup")->isEnabled());
}

QTEST_MAIN(TestProcessingDock)
#include "tst_processingdock.moc"

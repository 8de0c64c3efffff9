/*
 * Tests the properties dock as a whole: which panel it shows for tab clicks, viewer tools, capture
 * and clicked objects, and when it refills a panel from the project. Each test builds its own
 * controller and a dock on it, drives the dock through its slots or child widgets, and then checks
 * the current panel, the title and the undo stack. Solo mode and open sections pass from one dock
 * to the next through QSettings, so the settings are cleared before each test.
 */
#include "support/paneltestsupport.h"

#include "docks/dockwidgetproperties.h"
#include "panels/objectpropertieswidget.h"
#include "panels/projectpropertieswidget.h"
#include "panels/viewingparameterspropertieswidget.h"
#include "panels/wzcroppanel.h"
#include "widgets/controls/wzcollapseheader.h"

#include <QLabel>
#include <QMainWindow>
#include <QScrollArea>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>

class TestPropertiesDock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void projectTabShows();
    void tabClickShowsWithoutRefill();
    void viewerToolsChooseProcessingPanels();
    void captureAndGeneralPanels();
    void soloModeSharedAndKept();
    void screenshot();

private:
    // A member, so the list handed to setUpProjectTables() lives as long as the test object.
    QStringList m_warnings;
};

void TestPropertiesDock::initTestCase()
{
    setUpProjectTables(&m_warnings);
}

void TestPropertiesDock::init()
{
    // Clears everything, since the dock's state is spread over several groups, such as "output"
    // for solo mode.
    QSettings().clear();
}

void TestPropertiesDock::projectTabShows()
{
    auto controller = makeController();
    QMainWindow window;
    // The window owns the dock. The controller is declared before the window and so is destroyed
    // after it.
    auto *dock = new DockWidgetProperties(controller, &window);
    window.addDockWidget(Qt::RightDockWidgetArea, dock);
    // Needed for the isVisible() check on the project panel below.
    window.show();
    QCOMPARE(dock->objectName(), QStringLiteral("dockWidgetProperties"));
    QCOMPARE(dock->currentPanel(), PanelProject);
    QCOMPARE(dock->titleLabel()->text(), QStringLiteral(" - Project"));
    auto *project = qobject_cast<ProjectPropertiesWidget *>(dock->panel(PanelProject));
    QVERIFY(project && project->isVisible());
    // The dock filled the panel when it showed it, and that pushed nothing.
    QCOMPARE(project->columnsSpin->value(), 4);
    // makeController() without arguments gives 4 columns and 2 rows.
    QCOMPARE(project->rowsSpin->value(), 2);
    QCOMPARE(controller->undoStack()->count(), 0);
    dock->projectChanged();
    dock->updateValues();
    QCOMPARE(controller->undoStack()->count(), 0);
    // The dock now reports PanelGeneral while the title still names the project tab, so the title
    // is no substitute for currentPanel().
    QCOMPARE(dock->currentPanel(), PanelGeneral);
    QCOMPARE(dock->titleLabel()->text(), QStringLiteral(" - Project"));
    // Only the three tab panels exist until another one is needed.
    QVERIFY(!dock->panel(PanelCapture));
}

void TestPropertiesDock::tabClickShowsWithoutRefill()
{
    auto controller = makeController();
    DockWidgetProperties dock(controller);
    QSignalSpy spy(&dock, &DockWidgetProperties::signalActivePanelChanged);
    auto *viewing = qobject_cast<ViewingParametersPropertiesWidget *>(dock.panel(PanelViewingParameters));
    QVERIFY(viewing);
    // Changed behind the panel's back: a refill would show it.
    controller->project()->config()->control()->setStartColumn(7);
    dock.panelTabs()->tabWidget()->setCurrentIndex(2);
    QCOMPARE(dock.currentPanel(), PanelViewingParameters);
    QCOMPARE(dock.titleLabel()->text(), QStringLiteral(" - Viewing Parameters"));
    // The project already holds 7. The field still showing 0 proves that the click switched the
    // tab without a refill.
    QCOMPARE(viewing->defaultColumn->value(), 0);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<PropertiesPanel>(), PanelViewingParameters);

    // Asked for by the program, the panel is refilled.
    dock.setActivePanel(PanelUserData);
    // The detour over the user data panel makes this a real switch. The refill moves the field
    // from 0 to 7, and the change signals this causes must not become an undo step.
    dock.setActivePanel(PanelViewingParameters);
    QCOMPARE(viewing->defaultColumn->value(), 7);
    QCOMPARE(controller->undoStack()->count(), 0);
}

void TestPropertiesDock::viewerToolsChooseProcessingPanels()
{
    auto controller = makeController();
    DockWidgetProperties dock(controller);
    QSignalSpy switches(&dock, &DockWidgetProperties::signalActivePanelChanged);
    dock.currentViewerToolChanged(CropTool);
    QCOMPARE(dock.currentPanel(), PanelCrop);
    QCOMPARE(dock.titleLabel()->text(), QStringLiteral(" - Crop"));
    dock.currentViewerToolChanged(CropTool);
    // Two calls with the same tool, but one report: the crop panel was already shown the second
    // time.
    QCOMPARE(switches.count(), 1);

    // Three steps of the crop's x position are one undo step.
    auto *crop = qobject_cast<CropPropertiesWidget *>(dock.panel(PanelCrop));
    QVERIFY(crop);
    // Takes the first spin box found in the panel; the undo text checked below confirms that it is
    // the x position.
    auto *x = crop->findChildren<QSpinBox *>().value(0);
    QVERIFY(x);
    for (int step = 0; step < 3; ++step)
        x->stepUp();
    // Each stepUp() changes the value, so without merging the stack would hold three commands
    // here.
    QCOMPARE(controller->undoStack()->count(), 1);
    QCOMPARE(controller->undoStack()->text(0), QStringLiteral("Modify Crop X Position"));

    // The eyedropper of a processing panel reaches the viewer's side of the dock.
    QSignalSpy eyedropper(&dock, &DockWidgetProperties::signalEyedropperMode);
    emit crop->signalEyedropperMode(true);
    QCOMPARE(eyedropper.count(), 1);

    // The order of the rows counts, because the result of NoTool depends on the panel before it:
    // from crop or transformation it leads back to the project panel, from levels it changes
    // nothing.
    const struct
    {
        ObjectViewerTool tool;
        PropertiesPanel shown;
    } steps[] = {{NoTool, PanelProject},
                 {LevelsTool, PanelLevels},
                 {NoTool, PanelLevels},
                 {MasksTool, PanelMasks},
                 {TransformationTool, PanelTransformation},
                 {NoTool, PanelProject}};
    for (const auto &step : steps) {
        dock.currentViewerToolChanged(step.tool);
        QCOMPARE(dock.currentPanel(), step.shown);
    }
    // An active element that goes away leaves the masks and levels panels where they are.
    dock.currentViewerToolChanged(MasksTool);
    dock.activeObjectElementChanged(WzObjectElementSPtr());
    QCOMPARE(dock.currentPanel(), PanelMasks);
    // The counterpart to the masks case: with the sharpen tool, losing the active element does
    // lead back to the project panel.
    dock.currentViewerToolChanged(SharpenTool);
    dock.activeObjectElementChanged(WzObjectElementSPtr());
    QCOMPARE(dock.currentPanel(), PanelProject);
}

void TestPropertiesDock::captureAndGeneralPanels()
{
    auto controller = makeController();
    DockWidgetProperties dock(controller);
    dock.captureActive(true);
    QCOMPARE(dock.currentPanel(), PanelCapture);
    QCOMPARE(dock.titleLabel()->text(), QStringLiteral(" - Capture"));
    // Kept to compare addresses later: a second captureActive(true) must return to this same
    // widget.
    QWidget *capture = dock.panel(PanelCapture);
    QVERIFY(capture);
    dock.objectClicked();
    QCOMPARE(dock.currentPanel(), PanelGeneral);
    dock.captureActive(true);
    QCOMPARE(dock.panel(PanelCapture), capture); // built once, then reused
    // Ending capture does not switch panels by itself.
    dock.captureActive(false);
    QCOMPARE(dock.currentPanel(), PanelCapture);
    // The tool 0 leaves the capture panel alone; point hotspots without an element go back
    // to the project panel.
    dock.currentViewerToolChanged(NoTool);
    QCOMPARE(dock.currentPanel(), PanelCapture);
    dock.currentViewerToolChanged(PointHotspotTool);
    QCOMPARE(dock.currentPanel(), PanelProject);
}

void TestPropertiesDock::soloModeSharedAndKept()
{
    // Has to be stored before the dock is built, as the dock takes its solo mode from there.
    QSettings().setValue(QStringLiteral("output/solomode"), true);
    auto controller = makeController();
    {
        DockWidgetProperties dock(controller);
        auto *project = qobject_cast<WzPropsPanel *>(dock.panel(PanelProject));
        auto *viewing = qobject_cast<WzPropsPanel *>(dock.panel(PanelViewingParameters));
        QVERIFY(project->isSoloMode() && viewing->isSoloMode());
        // setOpen() on the headers goes past the solo rule, so all sections are open although solo
        // mode is still on.
        for (WzCollapseHeader *header : project->sectionHeaders())
            header->setOpen(true, true);
        // One header of one panel turns the mode off. That has to reach the dock, the other panel
        // and that panel's headers.
        emit viewing->sectionHeaders().at(1)->toggleSoloMode(false);
        QVERIFY(!project->isSoloMode());
        QVERIFY(!project->sectionHeaders().at(0)->isSoloMode());
        QVERIFY(!dock.isSoloMode());
        // The other panel's sections stay as they were.
        for (WzCollapseHeader *header : project->sectionHeaders())
            QVERIFY(header->isOpen());
    }
    QCOMPARE(QSettings().value(QStringLiteral("output/solomode")).toBool(), false);
    // Sections left open are open again in the next dock.
    DockWidgetProperties next(controller);
    QVERIFY(!next.isSoloMode());
    QVERIFY(qobject_cast<WzPropsPanel *>(next.panel(PanelProject))->sectionHeaders().at(2)->isOpen());
}

void TestPropertiesDock::screenshot()
{
    auto controller = makeController(36, 3);
    QMainWindow window;
    window.resize(420, 900);
    auto *dock = new DockWidgetProperties(controller, &window);
    window.addDockWidget(Qt::RightDockWidgetArea, dock);
    window.setCentralWidget(new QWidget);
    window.show();
    auto *project = qobject_cast<WzPropsPanel *>(dock->panel(PanelProject));
    // With solo mode on, opening the second section would close the first, and the picture would
    // show just one.
    dock->slotToggleSoloMode(false);
    project->openPropertiesHeader(project->sectionHeaders().at(0));
    project->openPropertiesHeader(project->sectionHeaders().at(1));
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString folder = qEnvironmentVariable("RTV_SCREENSHOT_DIR");
    // Lets pending layout and paint events run, so the grab shows the sections opened.
    QCoreApplication::processEvents();
    const QImage first = dock->grab().toImage();
    QVERIFY(!first.isNull());
    dock->setActivePanel(PanelViewingParameters);
    auto *viewing = qobject_cast<WzPropsPanel *>(dock->panel(PanelViewingParameters));
    viewing->openPropertiesHeader(viewing->sectionHeaders().at(0));
    viewing->openPropertiesHeader(viewing->sectionHeaders().at(1));
    QCoreApplication::processEvents();
    const QImage second = dock->grab().toImage();
    // Checked even when no folder is set, so the test also proves that switching panels changes
    // what is drawn.
    QVERIFY(first != second);
    // Pictures are written only when the environment variable names a folder. It has to exist,
    // since QImage::save() creates none.
    if (!folder.isEmpty()) {
        first.save(folder + QStringLiteral("/dock-project.png"));
        second.save(folder + QStringLiteral("/dock-viewing.png"));
    }
}

QTEST_MAIN(TestPropertiesDock)
#include "tst_propertiesdock.moc"

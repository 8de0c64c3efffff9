// The docks around the viewer: creating them on first use, showing and hiding them, the
// window's geometry and layout across runs, the Standard arrangement, the user's named window
// arrangements and hiding all panels at once.
#include "app/mainwindow/dlgobjectmainwindow.h"

#include "app/mainwindow/dockwidgethistory.h"
#include "app/mainwindow/wzappservices.h"
#include "app/wzapplication.h"
#include "capture/turntable/widgets/dockwidgetcapture.h"
#include "config/rtvconfigobjectoutput.h"
#include "docks/dockwidgethotspotlist.h"
#include "docks/dockwidgetlighttable.h"
#include "docks/dockwidgetoutput.h"
#include "docks/dockwidgetoverview.h"
#include "docks/dockwidgetproperties.h"
#include "project/wzobjectprojectcontroller.h"
#include "webserver/window/wzwebserverdialog.h"
#include "widgets/wzscreenfit.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMap>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QShowEvent>
#include <QStatusBar>

namespace {

// Reserved name under which togglePanels and saveWindowState park the layout. Its underscores
// cannot pass sanitisedArrangementName, so a title typed by the user never collides with it.
// saveArrangement makes no menu entry for it, and deleteWindowState leaves it out of its list.
const QString tempArrangement = QStringLiteral("__wzsw_tmp");
const QString positionKey = QStringLiteral("mainwindow/posv4");
// Doubles as the mark that a window was closed before: showEvent takes the stored layout only when
// this key exists.
const QString sizeKey = QStringLiteral("mainwindow/sizev4");
const QString maximizedKey = QStringLiteral("mainwindow/maximizedv4");
// Serves twice in showEvent: as the position when none is stored, and as the offset from the
// screen's top left corner when the stored position lies on no screen.
const QPoint defaultPosition(50, 5);
const QSize fallbackScreenSize(1280, 800);
// At the start no side of the window gives its docks more than this share of it: the viewer
// keeps the rest.
constexpr int maxDockAreaShare = 3;
// How long a note of the docks (an output written) stays in the status bar, in milliseconds.
constexpr int statusMessageTimeout = 30000;

struct DockInfo
{
    // Part of the dock's settings keys and the key of the dock in every saved arrangement, so a
    // changed name cuts the dock off from what earlier runs stored.
    const char *storageName;
    const char *defaultArea;
    // When false, openDock ignores a stored floating state and the dock comes back docked in its
    // area.
    bool restoresGeometry;
};

// Indexed by DlgObjectMainWindow::Dock.
constexpr DockInfo dockInfo[] = {
    {"capture", "right", false},    {"lighttable", "bottom", false}, {"properties", "left", true},
    {"history", "left", true},      {"overview", "left", true},      {"output", "right", true},
    {"hotspotlist", "right", true},
};

// The match is exact and case sensitive. Any other text, such as a damaged setting, gives
// NoDockWidgetArea, on which openDock skips adding the dock to an area.
Qt::DockWidgetArea areaFromString(const QString &area)
{
    if (area == QLatin1String("left"))
        return Qt::LeftDockWidgetArea;
    if (area == QLatin1String("right"))
        return Qt::RightDockWidgetArea;
    if (area == QLatin1String("top"))
        return Qt::TopDockWidgetArea;
    if (area == QLatin1String("bottom"))
        return Qt::BottomDockWidgetArea;
    return Qt::NoDockWidgetArea;
}

// The inverse of areaFromString. An empty string stands for no area, and saveDockWidgetSettings
// then leaves the stored area as it was.
QString areaToString(Qt::DockWidgetArea area)
{
    switch (area) {
    case Qt::LeftDockWidgetArea:
        return QStringLiteral("left");
    case Qt::RightDockWidgetArea:
        return QStringLiteral("right");
    case Qt::TopDockWidgetArea:
        return QStringLiteral("top");
    case Qt::BottomDockWidgetArea:
        return QStringLiteral("bottom");
    default:
        return QString();
    }
}

// For DockOutput and "geometry" this gives "dockwidgets/output/geometry". openDock reads and
// saveDockWidgetSettings writes through this function, which keeps their keys the same.
QString dockKey(DlgObjectMainWindow::Dock which, const char *key)
{
    return QStringLiteral("dockwidgets/%1/%2").arg(DlgObjectMainWindow::dockStorageName(which), QLatin1String(key));
}

// Only letters, digits and blanks: the name is part of settings keys.
QString sanitisedArrangementName(const QString &text)
{
    // Other characters are dropped, not replaced: "Shoot #2/b" becomes "Shoot 2b". A slash has to
    // go because QSettings would take it as a group separator. Text without one allowed character
    // gives an empty name, which saveWindowState treats like a cancel.
    QString name;
    for (const QChar c : text) {
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u' ')
            name.append(c);
    }
    return name;
}

} // namespace

// Indexes the table without a bounds check, so the value must be below DockCount, and the rows
// must keep the order of the enum.
QString DlgObjectMainWindow::dockStorageName(Dock which)
{
    return QLatin1String(dockInfo[which].storageName);
}

// Names the same kinds as the switch in createDock, and the two have to agree: an available kind
// for which createDock returns null would have an action that opens nothing.
bool DlgObjectMainWindow::dockAvailable(Dock which)
{
    return which == DockCapture || which == DockHistory || which == DockProperties || which == DockLightTable
           || which == DockOverview || which == DockHotspotList || which == DockOutput;
}

namespace {

// The hotspot list follows the window's project: its hotspots, active element and input type.
WzDockWidget *createHotspotListDockWidget(const WzObjectProjectControllerSPtr &controller, QWidget *window)
{
    // The raw project pointer can be connected once and for all, because opening or creating a
    // project loads into the same object. objectProjectChanged reaches two slots, and Qt calls
    // them in the order connected here: first the table, then the input type.
    auto *dock = new DockWidgetHotspotList(controller, window);
    WzObjectProject *p = controller->project().data();
    QObject::connect(p, &WzObjectProject::objectProjectChanged, dock, &DockWidgetHotspotList::updateHotspotsTable);
    QObject::connect(p, &WzObjectProject::objectProjectChanged, dock, &DockWidgetHotspotList::projectInputModified);
    QObject::connect(p, &WzObjectProject::activeObjectElementChanged, dock,
                     &DockWidgetHotspotList::activeHotspotChanged);
    QObject::connect(p, &WzObjectProject::activeObjectElementEdited, dock, &DockWidgetHotspotList::updateHotspotsTable);
    QObject::connect(p, &WzObjectProject::inputModified, dock, &DockWidgetHotspotList::projectInputModified);
    QObject::connect(dock, &QDockWidget::visibilityChanged, dock, &DockWidgetHotspotList::slotVisibilityChanged);
    // Called once by hand: the dock is made on first use, when the project may long be loaded, and
    // the signals sent before these connections never reached it.
    dock->projectInputModified();
    return dock;
}

} // namespace

// Only builds and connects the dock, with the window as its parent. Placing it, showing it and
// tying it to its menu action is left to openDock, which calls this while the slot is empty.
WzDockWidget *DlgObjectMainWindow::createDock(Dock which)
{
    switch (which) {
    case DockCapture:
        return createCaptureDock();
    case DockHistory:
        return new DockWidgetHistory(m_controller->undoStack(), this);
    case DockProperties:
        return createPropertiesDock();
    case DockLightTable:
        return createLightTableDock();
    case DockOverview:
        return createOverviewDock();
    case DockHotspotList:
        return createHotspotListDockWidget(m_controller, this);
    case DockOutput:
        return createOutputDock();
    default:
        return nullptr;
    }
}

WzDockWidget *DlgObjectMainWindow::createCaptureDock()
{
    auto *dock = new DockWidgetCapture(m_controller, this);
    // Handed over once, at creation, so the viewer has to exist before the capture dock is first
    // opened.
    dock->viewer = m_viewer;
    connect(dock, &DockWidgetCapture::addLogMsg, this, &DlgObjectMainWindow::addLogMsg);
    connect(project().data(), &WzObjectProject::objectProjectChanged, dock, &DockWidgetCapture::projectChanged);
    // The dock only asks; the window makes and keeps the control docks, one per device, in
    // toggleControlDock and removeControlDock.
    connect(dock, &DockWidgetCapture::toggleCameraControlPanel, this, &DlgObjectMainWindow::toggleCameraControlPanel);
    connect(dock, &DockWidgetCapture::removeCameraControlPanel, this, &DlgObjectMainWindow::removeCameraControlPanel);
    connect(dock, &DockWidgetCapture::toggleTurntableControlPanel, this,
            &DlgObjectMainWindow::toggleTurntableControlPanel);
    connect(dock, &DockWidgetCapture::removeTurntableControlPanel, this,
            &DlgObjectMainWindow::removeTurntableControlPanel);
    return dock;
}

WzDockWidget *DlgObjectMainWindow::createPropertiesDock()
{
    auto *dock = new DockWidgetProperties(m_controller, this);
    WzObjectProject *p = project().data();
    connect(p, &WzObjectProject::objectProjectChanged, dock, &DockWidgetProperties::projectChanged);
    connect(p, &WzObjectProject::activeObjectElementChanged, dock, &DockWidgetProperties::activeObjectElementChanged);
    connect(p, &WzObjectProject::activeObjectElementEdited, dock, &DockWidgetProperties::updateValues);
    connect(p, &WzObjectProject::activeOutputChanged, dock, &DockWidgetProperties::activeOutputChanged);
    connect(p, &WzObjectProject::captureActive, dock, &DockWidgetProperties::captureActive);
    connect(p, &WzObjectProject::basePathChanged, dock, &DockWidgetProperties::basePathChanged);
    // These connections run both ways: the viewer reports picks, clicks and tool changes to the
    // dock, and the dock switches the viewer's modes. Since the dock is built once, without a
    // viewer at this moment they are not made later either.
    if (WzObjectViewer *v = m_viewer) {
        connect(v, &WzObjectViewer::signalFocusDewobbleAnchorImage, dock,
                &DockWidgetProperties::focusDewobbleAnchorImage);
        connect(v, &WzObjectViewer::viewerToolChanged, dock, &DockWidgetProperties::currentViewerToolChanged);
        connect(v, &WzObjectViewer::signalColorSampled, dock, &DockWidgetProperties::setSampledColor);
        connect(v, &WzObjectViewer::signalTurnOffTransformModes, dock, &DockWidgetProperties::turnOffTransformModes);
        connect(v, &WzObjectViewer::objectClicked, dock, &DockWidgetProperties::objectClicked);
        connect(dock, &DockWidgetProperties::signalEyedropperMode, v, &WzObjectViewer::setEyedropperMode);
        connect(dock, &DockWidgetProperties::signalToggleIndividualTransformMode, v,
                &WzObjectViewer::toggleIndividualTransformMode);
        connect(dock, &DockWidgetProperties::signalToggleDewobbleMajorMode, v,
                &WzObjectViewer::toggleDewobbleMajorMode);
        connect(dock, &DockWidgetProperties::signalToggleDewobbleMinorMode, v,
                &WzObjectViewer::toggleDewobbleMinorMode);
        connect(dock, &DockWidgetProperties::signalToggleRowOffsetMode, v, &WzObjectViewer::toggleRowOffsetMode);
    }
    connect(dock, &QDockWidget::visibilityChanged, dock, &DockWidgetProperties::slotVisibilityChanged);
    return dock;
}

WzDockWidget *DlgObjectMainWindow::createLightTableDock()
{
    auto *dock = new DockWidgetLightTable(m_controller, this);
    WzObjectProject *p = project().data();
    connect(p, &WzObjectProject::objectProjectChanged, dock, &DockWidgetLightTable::projectChanged);
    connect(p, &WzObjectProject::updateImage, dock, &DockWidgetLightTable::updateLightTable);
    connect(p, &WzObjectProject::imagesUpdated, dock, &DockWidgetLightTable::updateLightTable);
    connect(p, &WzObjectProject::inputModified, dock, &DockWidgetLightTable::updateLightTable);
    connect(p, &WzObjectProject::currentViewChanged, dock, &DockWidgetLightTable::updateLightTable);
    if (WzObjectViewer *v = m_viewer)
        connect(dock, &DockWidgetLightTable::signalSetCurrentView, v, &WzObjectViewer::setCurrentView);
    // Dropped files take the same way into the project as those chosen in addImages, which passes
    // -1 where the light table passes the drop position.
    connect(dock, &DockWidgetLightTable::signalImagesDropped, this, &DlgObjectMainWindow::loadDroppedImages);
    connect(dock, &QDockWidget::visibilityChanged, dock, &DockWidgetLightTable::slotVisibilityChanged);
    // Both menu actions work on the light table's selection, so they are enabled here, once there
    // is a dock to receive them. Hiding the dock does not disable them again, as the widget lives
    // on.
    connect(m_selectAllAction, &QAction::triggered, dock, &DockWidgetLightTable::slotSelectAll);
    connect(m_deselectAction, &QAction::triggered, dock, &DockWidgetLightTable::slotDeselect);
    m_selectAllAction->setEnabled(true);
    m_deselectAction->setEnabled(true);
    return dock;
}

WzDockWidget *DlgObjectMainWindow::createOverviewDock()
{
    auto *dock = new DockWidgetOverview(m_controller, this);
    WzObjectProject *p = project().data();
    connect(p, &WzObjectProject::objectProjectChanged, dock, &DockWidgetOverview::updateValues);
    connect(p, &WzObjectProject::inputModified, dock, &DockWidgetOverview::updateValues);
    connect(dock, &QDockWidget::visibilityChanged, dock, &DockWidgetOverview::slotVisibilityChanged);
    return dock;
}

WzDockWidget *DlgObjectMainWindow::createOutputDock()
{
    // The window goes in twice, because it plays two parts for this dock: the parent widget and
    // the WzOutputDockHost that answers its requests for folders, the web server, publishing and
    // accounts.
    auto *dock = new DockWidgetOutput(m_controller, this, this);
    WzObjectProject *p = project().data();
    connect(p, &WzObjectProject::objectProjectChanged, dock, &DockWidgetOutput::projectChanged);
    connect(p, &WzObjectProject::basePathChanged, dock, &DockWidgetOutput::basePathChanged);
    connect(p, &WzObjectProject::outputModified, dock, &DockWidgetOutput::undoRedo);
    connect(p, &WzObjectProject::nimbraIdChanged, dock, &DockWidgetOutput::setNimbraOnlineStatus);
    return dock;
}

QDir DlgObjectMainWindow::outputTemplateFolder()
{
    return WzApplication::outputTemplateDir();
}

WzWebServerDialog *DlgObjectMainWindow::ensureWebServer()
{
    WzAppServices::startWebServer();
    // Read after the start call, so that a dialog set up by the start is the one returned.
    return WzWebServerDialog::instance;
}

void DlgObjectMainWindow::showStatusMessage(const QString &text)
{
    statusBar()->showMessage(text, statusMessageTimeout);
}

// Works in two ways. An existing dock is only shown and brought to the front where it stands. On
// first use the dock is built, tied to its action and placed from the settings, or from the
// dockInfo table when nothing is stored.
void DlgObjectMainWindow::openDock(Dock which)
{
    DockSlot &slot = m_docks[which];
    if (slot.widget) {
        slot.widget->show();
        slot.widget->raise();
        slot.widget->activateWindow();
        return;
    }
    WzDockWidget *dock = createDock(which);
    // The slot stays empty, so callers have to test the widget again after openDock, as placeDock
    // and toggleDockWidgets do.
    if (!dock)
        return;
    slot.widget = dock;
    // Keeps the menu's check mark right however the dock is shown or closed. Qt also reports a
    // dock as invisible when another tab covers it, so a dock behind a tab is unchecked although
    // it is open.
    connect(dock, &QDockWidget::visibilityChanged, slot.action, &QAction::setChecked);

    QSettings settings;
    const bool floating = settings.value(dockKey(which, "isfloating"), false).toBool();
    const QString area =
        settings.value(dockKey(which, "dockarea"), QLatin1String(dockInfo[which].defaultArea)).toString();
    const Qt::DockWidgetArea dockArea = areaFromString(area);
    // Done for a floating dock too: the window has to know the dock, and an area gives it a place
    // to return to when the user docks it again. Floating is applied afterwards.
    if (dockArea != Qt::NoDockWidgetArea)
        addDockWidget(dockArea, dock);
    if (floating) {
        if (dockInfo[which].restoresGeometry) {
            dock->setFloating(true);
            dock->restoreGeometry(settings.value(dockKey(which, "geometry")).toByteArray());
        }
    } else {
        dock->setFloating(false);
    }
    dock->show();
}

void DlgObjectMainWindow::openCapture()
{
    openDock(DockCapture);
}

void DlgObjectMainWindow::openProperties()
{
    openDock(DockProperties);
}

void DlgObjectMainWindow::openLightTable()
{
    openDock(DockLightTable);
}

void DlgObjectMainWindow::createHotspotListDock()
{
    openDock(DockHotspotList);
}

void DlgObjectMainWindow::openOverview()
{
    openDock(DockOverview);
}

void DlgObjectMainWindow::openHistory()
{
    openDock(DockHistory);
}

void DlgObjectMainWindow::openOutput()
{
    openDock(DockOutput);
}

void DlgObjectMainWindow::toggleDockWidgets()
{
    // Asking for a single dock ends the hidden state, so that the panels action offers "Hide
    // Panels" again. This changes the flag and the text but brings back no other dock.
    setPanelsHidden(false);
    const auto *action = qobject_cast<QAction *>(sender());
    for (int i = 0; i < DockCount; ++i) {
        if (m_docks[i].action != action)
            continue;
        const auto which = Dock(i);
        if (action->isChecked())
            openDock(which);
        // Tested again because openDock may have made no dock. This line also does the hiding when
        // the action was unchecked; a dock not yet made is not created just to be hidden.
        if (m_docks[i].widget)
            m_docks[i].widget->setVisible(action->isChecked());
        return;
    }
}

void DlgObjectMainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Qt sends a show event each time the window is shown again, for instance after being
    // minimised. Without this test each one would throw away the user's current layout and size.
    if (!m_firstShow)
        return;
    m_firstShow = false;
    QSettings settings;
    // Asks for the keys held right now. The modifiers remembered from the last input event may be
    // out of date while the program starts.
    const bool shift = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    // A window closed before comes back where it was; a first start (or Shift) fills the screen.
    const bool stored = !shift && settings.contains(sizeKey);
    const QPoint position = settings.value(positionKey, defaultPosition).toPoint();
    const QScreen *target = nullptr;
    for (const QScreen *screen : QGuiApplication::screens()) {
        // A position may lie up to 100 pixels outside a screen and still count. On a screen
        // starting at 0,0 a stored x of -50 is kept, while -150 matches nothing there, and the
        // window then starts at 50,5 from the corner of the screen it is shown on. The first match
        // wins.
        if (screen->availableGeometry().adjusted(-100, -100, 100, 100).contains(position)) {
            target = screen;
            break;
        }
    }
    // The docks stand as they will before the window takes its size: its minimum is theirs then,
    // not that of every dock stacked where it was opened.
    const QByteArray state =
        stored ? settings.value(QStringLiteral("mainwindow/windowState")).toByteArray() : QByteArray();
    // Fails for empty or unreadable data and for another version number; the 0 must equal the one
    // given to saveState in saveWindowSettings. On failure the Standard arrangement stands in.
    const bool restored = stored && restoreState(state, 0);
    if (!restored)
        standardWindowState();
    const QScreen *shown = target ? target : screen();
    const QRect available = shown ? shown->availableGeometry() : QRect(QPoint(0, 0), fallbackScreenSize);
    // Without a stored size the window leaves 100 pixels in each direction: an available area of
    // 1920 x 1040 gives 1820 x 940.
    const QSize size = settings.value(sizeKey, available.size() - QSize(100, 100)).toSize();
    // The window's own rectangle, without the frame: the frame's size is the window system's,
    // known (if at all) only once the window is shown. Never below what the window's layout needs.
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    // The frame's width on each side, from the difference of both rectangles: an outer left of 0
    // and an inner left of 8 give a left margin of 8. Before the window system has framed the
    // window both may be equal, and the margins are then zero.
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    // A first start on a small screen gives the docks what they ask, up to the whole screen.
    const QSize asked = stored ? size : size.expandedTo(sizeHint().boundedTo(available.marginsRemoved(frame).size()));
    const QSize wanted = asked.expandedTo(minimumSizeHint());
    setGeometry(fittedGeometry(QRect(target ? position : available.topLeft() + defaultPosition, wanted),
                               available.marginsRemoved(frame)));
    // Comes after setGeometry, so that the rectangle set there is the one the window takes when
    // the user leaves the maximised state.
    if (!stored || settings.value(maximizedKey, false).toBool())
        setWindowState(windowState() | Qt::WindowMaximized);
    else
        fitToAvailableScreen(this); // and again once the window system has given it its frame
    // Their sizes within the window it now is.
    if (restored)
        restoreState(state, 0);
    else
        sizeDocksToContents();
}

void DlgObjectMainWindow::saveDockWidgetSettings(Dock which)
{
    WzDockWidget *dock = m_docks[which].widget;
    // A dock not opened in this run keeps what an earlier run stored for it.
    if (!dock)
        return;
    QSettings settings;
    settings.setValue(dockKey(which, "isvisible"), dock->isVisible());
    settings.setValue(dockKey(which, "isfloating"), dock->isFloating());
    settings.setValue(dockKey(which, "geometry"), dock->saveGeometry());
    const QString area = areaToString(dockWidgetArea(dock));
    if (!area.isEmpty())
        settings.setValue(dockKey(which, "dockarea"), area);
}

void DlgObjectMainWindow::saveWindowSettings()
{
    {
        QSettings settings;
        // A maximised window keeps the place it had before, for the day it is restored.
        const bool maximized = isMaximized();
        const QRect normal = maximized ? normalGeometry() : geometry();
        // Position and size are those of the inner rectangle, because showEvent puts them back
        // with setGeometry. Storing the frame's corner instead would shift the window by the frame
        // at every start.
        settings.setValue(positionKey, normal.topLeft());
        settings.setValue(sizeKey, normal.size());
        settings.setValue(maximizedKey, maximized);
        settings.setValue(QStringLiteral("mainwindow/windowState"), saveState(0));
    }
    for (Dock which :
         {DockCapture, DockLightTable, DockProperties, DockHistory, DockOverview, DockOutput, DockHotspotList})
        saveDockWidgetSettings(which);
    QSettings().setValue(QStringLiteral("dockwidgets/viewersettings/isvisible"), m_viewerSettingsAction->isChecked());
}

QVariantMap DlgObjectMainWindow::openDockWidgets() const
{
    // "Open" here means made in this run, even if hidden at the moment. Whether a dock was visible
    // is part of the bytes from saveState, not of this map.
    QVariantMap open;
    for (int i = 0; i < DockCount; ++i)
        open.insert(dockStorageName(Dock(i)), !m_docks[i].widget.isNull());
    return open;
}

QByteArray DlgObjectMainWindow::dockGeometry(const QString &storageName) const
{
    for (int i = 0; i < DockCount; ++i) {
        if (dockStorageName(Dock(i)) == storageName && m_docks[i].widget)
            return m_docks[i].widget->saveGeometry();
    }
    // Reached for an unknown name and for a dock that has not been made.
    return QByteArray();
}

void DlgObjectMainWindow::restoreDockGeometry(const QString &storageName, const QByteArray &geometry)
{
    for (int i = 0; i < DockCount; ++i) {
        // Docked widgets are skipped, as their place comes from the window state. The call
        // therefore has to follow restoreState, which decides whether a dock floats.
        if (dockStorageName(Dock(i)) == storageName && m_docks[i].widget && m_docks[i].widget->isFloating())
            m_docks[i].widget->restoreGeometry(geometry);
    }
}

void DlgObjectMainWindow::placeDock(Dock which, Qt::DockWidgetArea area)
{
    // Opening may put the dock where the settings say, even floating. The two steps below overrule
    // that, so the area asked for wins.
    openDock(which);
    if (WzDockWidget *dock = m_docks[which].widget) {
        dock->setFloating(false);
        addDockWidget(area, dock);
    }
}

void DlgObjectMainWindow::standardWindowState()
{
    // Capture and history are not part of this arrangement. They are hidden if they exist, but not
    // created for the purpose.
    if (WzDockWidget *capture = m_docks[DockCapture].widget)
        capture->hide();
    placeDock(DockProperties, Qt::LeftDockWidgetArea);
    placeDock(DockLightTable, Qt::BottomDockWidgetArea);
    if (WzDockWidget *history = m_docks[DockHistory].widget)
        history->hide();
    placeDock(DockOverview, Qt::LeftDockWidgetArea);
    placeDock(DockOutput, Qt::RightDockWidgetArea);
    placeDock(DockHotspotList, Qt::RightDockWidgetArea);

    WzDockWidget *properties = m_docks[DockProperties].widget;
    WzDockWidget *overview = m_docks[DockOverview].widget;
    WzDockWidget *output = m_docks[DockOutput].widget;
    WzDockWidget *hotspots = m_docks[DockHotspotList].widget;
    WzDockWidget *capture = m_docks[DockCapture].widget;
    // Needs both docks placed already. tabifyDockWidget puts the second dock on top of the first,
    // so properties, and further down output, are raised afterwards to be the tab in front.
    if (properties && overview)
        tabifyDockWidget(properties, overview);
    if (properties)
        properties->raise();
    if (output && hotspots)
        tabifyDockWidget(output, hotspots);
    // Capture was hidden above and is given its tab all the same, so that it joins the group on
    // the right when the user opens it.
    if (hotspots && capture)
        tabifyDockWidget(hotspots, capture);
    if (output) {
        output->raise();
        output->resize(400, 400);
    }
    sizeDocksToContents();
}

// Works out one extent per area: the largest width asked for at the sides, the largest height at
// top and bottom, capped at a third of the window. Left docks asking for 280 and 340 get 340 in a
// window 1200 wide, but 300 in one 900 wide.
void DlgObjectMainWindow::sizeDocksToContents()
{
    struct AreaDocks
    {
        QList<QDockWidget *> docks;
        int extent = 0;
    };
    QMap<Qt::DockWidgetArea, AreaDocks> areas;
    for (const DockSlot &slot : m_docks) {
        WzDockWidget *dock = slot.widget;
        // isHidden tells whether the dock itself was hidden, not whether it can be seen, so docks
        // also count while the window is still being shown.
        if (!dock || dock->isFloating() || dock->isHidden())
            continue;
        const Qt::DockWidgetArea area = dockWidgetArea(dock);
        const bool side = area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
        AreaDocks &docks = areas[area];
        docks.docks.append(dock);
        docks.extent = qMax(docks.extent, side ? dock->sizeHint().width() : dock->sizeHint().height());
    }
    for (auto it = areas.begin(); it != areas.end(); ++it) {
        const bool side = it.key() == Qt::LeftDockWidgetArea || it.key() == Qt::RightDockWidgetArea;
        const int extent = qMin(it->extent, (side ? width() : height()) / maxDockAreaShare);
        // resizeDocks wants one size per dock, hence the list that repeats the extent.
        resizeDocks(it->docks, QList<int>(it->docks.size(), extent), side ? Qt::Horizontal : Qt::Vertical);
    }
}

void DlgObjectMainWindow::saveWindowState()
{
    const QObject *from = sender();
    // The sender decides: another action, such as the menu's save entry, asks for a title, while
    // the panels action or a direct call saves under the temporary name.
    if (from && from != m_hidePanelsAction) {
        bool ok = false;
        const QString text = QInputDialog::getText(this, tr("Save Window Arrangement"), tr("Window Arrangement Title:"),
                                                   QLineEdit::Normal, QString(), &ok);
        const QString name = ok ? sanitisedArrangementName(text) : QString();
        if (name.isEmpty())
            return;
        // Compared after the clean-up, so "Standard!" is refused as well. The built-in arrangement
        // is laid out by code, and a stored one of that name would give the menu two equal
        // entries.
        if (name == tr("Standard")) {
            QMessageBox::warning(this, tr("Warning"), tr("You cannot overwrite the '%1' window arrangement!").arg(name),
                                 QMessageBox::Ok);
            return;
        }
        saveArrangement(name);
    } else {
        saveArrangement(tempArrangement);
    }
}

// An arrangement is stored in three places under its name: which docks exist, the window state,
// and the geometry of each existing dock. restoreArrangement reads all three and deleteWindowState
// removes all three.
void DlgObjectMainWindow::saveArrangement(const QString &name)
{
    QSettings settings;
    const QVariantMap open = openDockWidgets();
    settings.setValue(QStringLiteral("mainwindow/savedWidgetsOpen/") + name, open);
    const QString stateKey = QStringLiteral("mainwindow/savedWindowStates/") + name;
    // Has to be asked before the state is written below, or every name would look known and no new
    // one would reach the menu. Saving under a known name replaces the data and keeps its entry.
    const bool known = settings.allKeys().contains(stateKey, Qt::CaseSensitive);
    settings.setValue(stateKey, saveState(0));
    for (auto it = open.cbegin(); it != open.cend(); ++it) {
        if (it.value().toBool())
            settings.setValue(QStringLiteral("mainwindow/savedWindowGeometries/%1/%2").arg(name, it.key()),
                              dockGeometry(it.key()));
    }
    if (!known && name != tempArrangement)
        addArrangementEntry(name);
}

void DlgObjectMainWindow::addArrangementEntry(const QString &name)
{
    // The separator goes first so that it is not counted: the index of the save action is then the
    // number of entries above it. With two entries the index is 2 and the new one gets Alt+3; from
    // the tenth entry on there is no shortcut.
    m_arrangementsMenu->removeAction(m_arrangementsEnd);
    delete m_arrangementsEnd;
    auto *action = new QAction(name, this);
    // Without this, macOS could move an entry to the application menu because the user's title
    // resembles a word such as "Settings".
    action->setMenuRole(QAction::NoRole);
    const int above = int(m_arrangementsMenu->actions().indexOf(m_saveStateAction));
    if (above < 9)
        action->setShortcut(QKeySequence::fromString(tr("Alt+%1").arg(above + 1), QKeySequence::NativeText));
    m_arrangementsMenu->insertAction(m_saveStateAction, action);
    m_arrangementsEnd = m_arrangementsMenu->insertSeparator(m_saveStateAction);
    connect(action, &QAction::triggered, this, &DlgObjectMainWindow::savedWindowStateSelected);
    m_arrangementActions.append(action);
}

void DlgObjectMainWindow::deleteWindowState()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("mainwindow/savedWindowStates"));
    QStringList names = settings.childKeys();
    // The group must be closed before the removals below, which use full key paths.
    settings.endGroup();
    names.removeAll(tempArrangement);
    if (names.isEmpty())
        return;
    bool ok = false;
    const QString name = QInputDialog::getItem(this, tr("Delete Saved Window Arrangement"), tr("Delete Arrangement:"),
                                               names, 0, false, &ok);
    if (!ok || name.isEmpty())
        return;
    settings.remove(QStringLiteral("mainwindow/savedWindowStates/") + name);
    settings.remove(QStringLiteral("mainwindow/savedWidgetsOpen/") + name);
    // The name is a group here, with one key per dock, and remove takes the whole group along.
    settings.remove(QStringLiteral("mainwindow/savedWindowGeometries/") + name);
    for (QAction *action : std::as_const(m_arrangementActions)) {
        if (action->text() == name) {
            m_arrangementsMenu->removeAction(action);
            m_arrangementActions.removeOne(action);
            action->deleteLater();
            // Leaving at once matters: the list being walked has just been changed.
            break;
        }
    }
    // Closes the gap: with the Alt+3 entry gone, the former Alt+4 becomes Alt+3.
    renumberArrangementShortcuts();
}

void DlgObjectMainWindow::renumberArrangementShortcuts()
{
    int number = 1;
    for (QAction *action : m_arrangementsMenu->actions()) {
        // The first separator is the one kept in m_arrangementsEnd; the save and delete commands
        // behind it get no number.
        if (action->isSeparator())
            break;
        action->setShortcut(number <= 9 ? QKeySequence::fromString(tr("Alt+%1").arg(number), QKeySequence::NativeText)
                                        : QKeySequence());
        ++number;
    }
}

void DlgObjectMainWindow::savedWindowStateSelected()
{
    const QObject *from = sender();
    if (from == m_standardStateAction) {
        standardWindowState();
        setPanelsHidden(false);
        return;
    }
    const auto *action = qobject_cast<const QAction *>(from);
    // The entry's text is the arrangement's name in the settings, so a menu text that differs from
    // the stored name would find nothing.
    restoreArrangement(!action || action == m_hidePanelsAction ? tempArrangement : action->text());
}

void DlgObjectMainWindow::restoreArrangement(const QString &name)
{
    // The order counts: hide everything, make the docks the arrangement needs, restore the window
    // state, then set the floating geometries. Docks that the arrangement does not know stay
    // hidden this way.
    for (const DockSlot &slot : m_docks) {
        if (slot.widget)
            slot.widget->hide();
    }
    QSettings settings;
    const QVariantMap open = settings.value(QStringLiteral("mainwindow/savedWidgetsOpen/") + name).toMap();
    for (auto it = open.cbegin(); it != open.cend(); ++it) {
        if (!it.value().toBool())
            continue;
        for (int i = 0; i < DockCount; ++i) {
            // restoreState can only place docks that exist, so the missing ones are made first.
            // Existing ones are left to the state, which also holds whether they were visible.
            if (dockStorageName(Dock(i)) == it.key() && !m_docks[i].widget)
                openDock(Dock(i));
        }
    }
    const QByteArray state = settings.value(QStringLiteral("mainwindow/savedWindowStates/") + name).toByteArray();
    if (!state.isEmpty())
        restoreState(state, 0);
    for (auto it = open.cbegin(); it != open.cend(); ++it) {
        const QByteArray geometry =
            settings.value(QStringLiteral("mainwindow/savedWindowGeometries/%1/%2").arg(name, it.key())).toByteArray();
        if (!geometry.isEmpty())
            restoreDockGeometry(it.key(), geometry);
    }
    if (name != tempArrangement)
        setPanelsHidden(false);
}

void DlgObjectMainWindow::togglePanels()
{
    if (!m_panelsHidden) {
        // Saved before hiding, because the state records which docks are visible; taken afterwards
        // it would bring back an empty window. The loop covers the docks in m_docks, not the
        // control docks of capture devices.
        saveArrangement(tempArrangement);
        for (const DockSlot &slot : m_docks) {
            if (slot.widget)
                slot.widget->hide();
        }
        setPanelsHidden(true);
    } else {
        restoreArrangement(tempArrangement);
        setPanelsHidden(false);
    }
}

// Sets the flag and the action's text and moves no dock; showing or hiding is the caller's work.
// The panels action has to exist by the first call.
void DlgObjectMainWindow::setPanelsHidden(bool hidden)
{
    m_panelsHidden = hidden;
    // The action says what it will do next, also after a panel or arrangement brought the
    // docks back.
    m_hidePanelsAction->setText(hidden ? tr("Show Panels") : tr("Hide Panels"));
}

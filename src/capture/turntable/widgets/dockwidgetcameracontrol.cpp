/*
 * Builds the camera control dock: a grid of setting rows beside a column of battery, focal length
 * and exposure readings, all inside a scroll area. The constructor creates the row widgets, lays
 * them out in two group boxes and then binds each to its setting through attachCamera. After that
 * the rows follow their settings' signals without help from the dock.
 */
#include "capture/turntable/widgets/dockwidgetcameracontrol.h"

#include "capture/camera/base/wzcameracontrol.h"
#include "capture/camera/widgets/wzcamerapropertywidget.h"
#include "capture/turntable/widgets/controldockcontent.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

constexpr QSize cameraDockInitialSize(750, 250);
constexpr int spacerSize = 10;
constexpr int informationMinimumWidth = 150;
// The settings grid: a label and its widget left and right of a spacer, then free space. The
// exposure program's widget spans the left widget, the spacer and the right label.
constexpr int leftLabelColumn = 0;
constexpr int spacerColumn = 2;
constexpr int rightLabelColumn = 3;
constexpr int programSpan = 3;
constexpr int freeColumn = 5;
constexpr int freeRow = 4;

} // namespace

// Both parts of the title go into one arg call, so a camera name that contains a place marker such
// as %2 is not replaced again. Without a camera the name part is empty. The row widgets start
// without a parent and get theirs when the layouts take them.
DockWidgetCameraControl::DockWidgetCameraControl(const WzObjectProjectControllerSPtr &controller,
                                                 WzCameraControl *camera, QWidget *parent)
    : WzObjectDockWidget(controller,
                         QStringLiteral("%1 - %2").arg(camera ? camera->name() : QString(), tr("Camera Control")),
                         QStringLiteral(":/images/Toolbar_Camera.png"), parent)
    , m_camera(camera)
    , m_battery(new WzCameraPropertyWidgetBattery)
    , m_focalLength(new WzCameraPropertyWidgetFocalLength)
    , m_exposureIndicator(new WzCameraPropertyWidgetExposureIndicator)
    , m_aperture(new WzCameraPropertyWidgetQuickCombobox)
    , m_shutter(new WzCameraPropertyWidgetQuickCombobox)
    , m_iso(new WzCameraPropertyWidgetQuickCombobox)
    , m_program(new WzCameraPropertyWidgetProgramMode)
    , m_whiteBalance(new WzCameraPropertyWidgetWB(true))
    , m_imageFormat(new WzCameraPropertyWidget(true))
    , m_compression(new WzCameraPropertyWidget(true))
{
    setObjectName(QStringLiteral("dockWidgetCameraControl"));
    setAllowedAreas(Qt::AllDockWidgetAreas);
    auto *content = new QWidget;
    auto *layout = new QHBoxLayout(content);
    layout->addWidget(createSettingsBox(), 1);
    layout->addWidget(createInformationBox(), 0);
    QScrollArea *scroll = setScrolledContent(this, content);
    // The rows are filled before the queued fit, since the size hint of the content depends on the
    // texts they show.
    attachCamera();
    // A starting size: fitToContent can enlarge it but does not shrink it. With this as its
    // context object, the queued call is dropped if the dock is deleted first.
    resize(cameraDockInitialSize);
    // At the usual size the longer setting texts (white balance, image format) would be cut.
    // Queued: the rows settle their sizes when the dock first shows.
    QMetaObject::invokeMethod(
        this, [this, scroll] { fitToContent(this, scroll); }, Qt::QueuedConnection);
}

DockWidgetCameraControl::~DockWidgetCameraControl() = default;

QWidget *DockWidgetCameraControl::createSettingsBox()
{
    auto *box = new QGroupBox(tr("Camera Settings"));
    auto *grid = new QGridLayout(box);
    // A row takes two neighbouring columns, so the left widgets land in column 1 and the right
    // ones in column 4.
    const auto addRow = [grid](int row, int labelColumn, const QString &label, QWidget *widget, int span = 1) {
        grid->addWidget(new QLabel(label), row, labelColumn);
        grid->addWidget(widget, row, labelColumn + 1, 1, span);
    };
    addRow(0, leftLabelColumn, tr("Exposure Program:"), m_program, programSpan);
    addRow(1, leftLabelColumn, tr("F-Number:"), m_aperture);
    // One spacer is enough, as a grid column has the same width in every row.
    grid->addItem(new QSpacerItem(spacerSize, spacerSize), 1, spacerColumn);
    addRow(1, rightLabelColumn, tr("White Balance:"), m_whiteBalance);
    addRow(2, leftLabelColumn, tr("Shutter:"), m_shutter);
    addRow(2, rightLabelColumn, tr("Image Format:"), m_imageFormat);
    addRow(3, leftLabelColumn, tr("ISO:"), m_iso);
    addRow(3, rightLabelColumn, tr("Compression:"), m_compression);
    // Row 4 and column 5 hold nothing and take the spare room, which keeps the settings together
    // at the top left.
    grid->setRowStretch(freeRow, 1);
    grid->setColumnStretch(freeColumn, 1);
    return box;
}

QWidget *DockWidgetCameraControl::createInformationBox()
{
    auto *box = new QGroupBox(tr("Information"));
    box->setMinimumWidth(informationMinimumWidth);
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(m_battery);
    layout->addWidget(m_focalLength);
    layout->addWidget(m_exposureIndicator);
    layout->addStretch();
    return box;
}

void DockWidgetCameraControl::attachCamera()
{
    // The getter passed to the lambda is a pointer to a member function, called only when there is
    // a camera. Each widget also receives the camera itself, which lets its text tell a missing
    // setting from a missing camera.
    WzCameraControl *camera = m_camera;
    // Without a camera every widget shows that no value is there.
    const auto setting = [camera](WzCameraProperty *(WzCameraControl::*getter)()) {
        return camera ? (camera->*getter)() : nullptr;
    };
    m_battery->attachProperty(setting(&WzCameraControl::battery), camera);
    m_focalLength->attachProperty(setting(&WzCameraControl::focalLength), camera);
    m_exposureIndicator->attachProperty(setting(&WzCameraControl::exposureIndicator), camera);
    m_shutter->attachProperty(setting(&WzCameraControl::shutter), camera);
    m_aperture->attachProperty(setting(&WzCameraControl::aperture), camera);
    m_iso->attachProperty(setting(&WzCameraControl::iso), camera);
    m_program->attachProperty(setting(&WzCameraControl::programMode), camera);
    m_whiteBalance->attachProperty(setting(&WzCameraControl::whiteBalance), camera);
    m_imageFormat->attachProperty(setting(&WzCameraControl::imageFormat), camera);
    m_compression->attachProperty(setting(&WzCameraControl::compression), camera);
}

// The viewer's construction, layout, tools and enable switches.
#include "viewer/wzobjectviewer.h"
#include "image/wzbuiltinpicture.h"

#include "config/rtvconfigobject.h"
#include "config/rtvconfigobjectimageprocessing.h"
#include "image/wzcolormanagement.h"
#include "viewer/rulerwidget.h"
#include "viewer/wzobjectimageviewer.h"
#include "widgets/controls/wzdarktheme.h"
#include "widgets/controls/wzswitchwidget.h"
#include "widgets/controls/wzwidgethelpers.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Fills every %1 marker in toolStyle, so the checked and the focused borders take their colour
// from this one string.
const char *const accentColour = "#73b233";

// Picks the rules by theme first: with the dark theme hotspotRow makes no difference, since both
// kinds of row share the dark rules. The light rules also set a hover background for unchecked
// tools, which the dark ones leave to the default look.
QString toolStyle(bool dark, bool hotspotRow)
{
    QString style;
    if (dark)
        style = QStringLiteral(
            "QToolButton:checked:!hover { background:#3B4533 ; border:1px solid %1; border-radius: 5px; } "
            "QToolButton:checked:hover { background: #4d4d4d; border:1px solid %1; border-radius: 5px; }");
    else if (!hotspotRow)
        style = QStringLiteral(
            "QToolButton:checked:!hover { /*background:#D1D9CC;*/ border:1px solid %1; border-radius: 5px; } "
            "QToolButton:checked:hover { background: #dddddd; border:1px solid %1; border-radius: 5px; } "
            "QToolButton:hover { background: #dddddd; }");
    else
        style = QStringLiteral(
            "QToolButton:checked:!hover { border:1px solid %1; border-radius: 5px; } "
            "QToolButton:checked:hover { background: #dddddd; border:1px solid %1; border-radius: 5px; } "
            "QToolButton:hover { background: #dddddd; }");
    // The keyboard's focus is seen, also on a checked tool: Tab leads through the tools.
    style += QStringLiteral(" QToolButton:focus { border:1px dotted %1; border-radius: 5px; }"
                            " QToolButton:checked:focus:!hover { border:2px solid %1; border-radius: 5px; }");
    // One arg call is enough, because QString::arg replaces every occurrence of the lowest
    // numbered marker. The focus rules are appended before this call so that their %1 is filled in
    // too.
    return style.arg(QLatin1String(accentColour));
}

// The _dark files are the ones for the light theme. With shown true and dark false, for example,
// the result is Tool_show_dark.png.
QString visibilityIcon(bool shown, bool dark)
{
    if (dark)
        return shown ? QStringLiteral(":/images/Tool_show.png") : QStringLiteral(":/images/Tool_hide.png");
    return shown ? QStringLiteral(":/images/Tool_show_dark.png") : QStringLiteral(":/images/Tool_hide_dark.png");
}

struct ToolInfo
{
    ObjectViewerTool tool;
    // Kept untranslated: QT_TRANSLATE_NOOP only marks the text for the WzObjectViewer context, and
    // tr() looks up the translation when the button is built. The context must stay the class
    // name, or tr() finds no entry.
    const char *tip;
    const char *icon;
};

// Looked up by position as toolTable[tool - 1], so the rows must follow the order of
// ObjectViewerTool from CropTool on, without gaps. A row moved or left out gives buttons the tip
// and icon of another tool; the tool field is not checked at the lookup.
const ToolInfo toolTable[] = {
    {CropTool, QT_TRANSLATE_NOOP("WzObjectViewer", "Crop Tool"), ":/images/Tool_Crop.png"},
    {LevelsTool, QT_TRANSLATE_NOOP("WzObjectViewer", "Levels Tool"), ":/images/Tool_Levels.png"},
    {SharpenTool, QT_TRANSLATE_NOOP("WzObjectViewer", "Sharpen Tool"), ":/images/Tool_Sharpen.png"},
    {MasksTool, QT_TRANSLATE_NOOP("WzObjectViewer", "Masks Tool"), ":/images/Tool_Mask.png"},
    {TransformationTool, QT_TRANSLATE_NOOP("WzObjectViewer", "Transformation Tool"), ":/images/Tool_Transform.png"},
    {PointHotspotTool, QT_TRANSLATE_NOOP("WzObjectViewer", "Point Hotspots"), ":/images/Tool_PointHS.png"},
    {PolygonHotspotTool, QT_TRANSLATE_NOOP("WzObjectViewer", "Polygon Hotspots"), ":/images/Tool_PolyHS.png"},
};

} // namespace

// Builds the widgets in an order the later steps rely on: all seven tool buttons exist before the
// button group takes them, and the navigation bar, rulers, guide widget and image viewer exist
// before connectImageViewer uses them. The project is held weakly, so the slots must take a strong
// reference and cope with its absence.
WzObjectViewer::WzObjectViewer(const WzObjectProjectSPtr &project, WzViewerHost *host, QWidget *parent)
    : QWidget(parent)
    , m_project(project)
    , m_host(host)
{
    m_toolGroup = new QButtonGroup(this);
    m_timer = new QTimer(this);
    const bool dark = darkThemeEnabled();

    auto *mainLayout = new QHBoxLayout(this);
    auto *tools = new QWidget;
    auto *left = new QVBoxLayout(tools);
    left->setContentsMargins(0, 0, 0, 0);
    auto *right = new QVBoxLayout;

    auto *toolPanel = new QWidget(this);
    buildToolPanel(toolPanel, dark);
    left->addWidget(toolPanel);

    // Both kinds of hotspot count as shown until the user has hidden them once; hotspotsVisibility
    // writes the same two keys back.
    QSettings settings;
    m_showPointHotspots = settings.value(QStringLiteral("viewer/showpoinths"), true).toBool();
    m_showPolyHotspots = settings.value(QStringLiteral("viewer/showpolyhs"), true).toBool();
    // The hotspot tools get a show/hide button where the processing tools have a switch. Their
    // entries in m_switches therefore stay null, and enableSwitch returns null for them.
    for (ObjectViewerTool tool : {PointHotspotTool, PolygonHotspotTool}) {
        const ToolInfo &info = toolTable[tool - 1];
        auto *row = new QHBoxLayout;
        row->setSpacing(2);
        auto *button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setCheckable(true);
        button->setToolTip(tr(info.tip));
        button->setIcon(WzBuiltIn::icon(QString::fromLatin1(info.icon)));
        button->setIconSize(QSize(50, 50));
        button->setStyleSheet(toolStyle(dark, true));
        m_toolButtons[tool] = button;
        auto *visibility = new QPushButton(this);
        setFlatShowingFocus(visibility);
        visibility->setIconSize(QSize(24, 24));
        const bool shown = tool == PointHotspotTool ? m_showPointHotspots : m_showPolyHotspots;
        visibility->setIcon(WzBuiltIn::icon(visibilityIcon(shown, dark)));
        connect(visibility, &QPushButton::clicked, this, &WzObjectViewer::hotspotsVisibility);
        (tool == PointHotspotTool ? m_pointVisibilityButton : m_polyVisibilityButton) = visibility;
        row->addWidget(button);
        row->addWidget(visibility);
        row->addStretch();
        left->addLayout(row);
    }
    left->addStretch();
    // On a screen too low for every tool the column scrolls, instead of making the window
    // taller than the screen.
    auto *toolColumn = new QScrollArea(this);
    toolColumn->setFrameShape(QFrame::NoFrame);
    toolColumn->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    toolColumn->setWidgetResizable(true);
    // Tab goes to the tools, which the column scrolls into view, not to the column, which shows no
    // focus.
    toolColumn->setFocusPolicy(Qt::NoFocus);
    toolColumn->setWidget(tools);
    // The horizontal scroll bar is off, so anything wider than the column could not be reached.
    // Room for the vertical bar is added in advance: tools 100 wide and a bar 15 wide give a
    // column of 115. The size hint is complete only once all the rows are in, so this comes after
    // them.
    toolColumn->setFixedWidth(tools->sizeHint().width() + toolColumn->verticalScrollBar()->sizeHint().width());
    // Stretch 0 against 10 gives all spare width to the image side, while the tool column keeps
    // its fixed width.
    mainLayout->addWidget(toolColumn, 0);
    mainLayout->addLayout(right, 10);

    // The tool's value becomes the button's id in the group, and toolSelected turns the id back
    // into the tool.
    for (int tool = CropTool; tool <= PolygonHotspotTool; ++tool)
        m_toolGroup->addButton(m_toolButtons[tool], tool);
    // In an exclusive group a click on the checked button would leave it checked. Here such a
    // click must uncheck it, since that is how the user leaves a tool; toolSelected unchecks the
    // other buttons itself.
    m_toolGroup->setExclusive(false);
    // buttonToggled also fires when code calls setChecked, not just on a click. That is why
    // setCurrentTool raises m_updating while it sets the buttons.
    connect(m_toolGroup, &QButtonGroup::buttonToggled, this, &WzObjectViewer::toolSelected);

    // Must come before connectImageViewer, which connects the helper slider and needs it to exist.
    buildNavigationBar();
    right->addWidget(m_navigationBar);

    auto *grid = new QWidget(this);
    auto *gridLayout = new QGridLayout(grid);
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    m_horizontalRuler = new RulerWidget(project, Qt::Horizontal, grid);
    m_verticalRuler = new RulerWidget(project, Qt::Vertical, grid);
    m_addGuideWidget = new AddGuideWidget(grid);
    m_imageViewer = new WzObjectImageViewer(project, grid);
    gridLayout->addWidget(m_addGuideWidget, 0, 0);
    gridLayout->addWidget(m_horizontalRuler, 0, 1);
    gridLayout->addWidget(m_verticalRuler, 1, 0);
    gridLayout->addWidget(m_imageViewer, 1, 1);
    right->addWidget(grid, 1);
    connectImageViewer();

    // One setting, off by default, decides over both rulers, the corner widget between them and
    // the guides in the image. The guides are loaded even when hidden, so that showing them later
    // finds them in place.
    const bool rulers = settings.value(QStringLiteral("imageprocessing/showrulers"), false).toBool();
    m_horizontalRuler->setVisible(rulers);
    m_verticalRuler->setVisible(rulers);
    m_addGuideWidget->setVisible(rulers);
    m_horizontalRuler->loadGuides();
    m_verticalRuler->loadGuides();
    m_imageViewer->slotShowGuides(rulers);

    buildWarningsBar();
    right->addWidget(m_warningsBar);
    buildControlBar(dark);
    right->addWidget(m_controlBar);

    // The first picture is asked for by this flag and not by a direct call to load it. The timer
    // is not single-shot, so slotTimer runs again every 200 ms.
    m_pendingViewLoad = true;
    connect(m_timer, &QTimer::timeout, this, &WzObjectViewer::slotTimer);
    m_timer->start(200);

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &WzObjectViewer::showContextMenu);
    // The viewer can be built without a project; the remaining set-up still runs then.
    if (project)
        connect(project.data(), &WzObjectProject::captureSequenceChanged, this, &WzObjectViewer::updateControlButtons);
    updateControlButtons();
    undoRedo();
}

// The cancel flag is a shared atomic, so a decode that holds its own reference can still read it
// after the viewer is gone. Setting it does not wait for the decode to end.
WzObjectViewer::~WzObjectViewer()
{
    m_timer->stop();
    // A decode under way ends on its own, its photograph to nobody.
    if (m_loadCanceled)
        *m_loadCanceled = true;
    m_mainImage.reset();
    m_helperImage.reset();
}

// Fills m_toolButtons and m_switches for the five processing tools; the constructor adds the two
// hotspot tools below the line. The button picks the tool to edit with, while the switch turns the
// processing step on or off, so the two can differ.
void WzObjectViewer::buildToolPanel(QWidget *panel, bool dark)
{
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    for (ObjectViewerTool tool : {CropTool, LevelsTool, SharpenTool, MasksTool, TransformationTool}) {
        const ToolInfo &info = toolTable[tool - 1];
        auto *row = new QHBoxLayout;
        row->setSpacing(5);
        auto *button = new QToolButton(panel);
        button->setAutoRaise(true);
        button->setCheckable(true);
        button->setToolTip(tr(info.tip));
        button->setIcon(WzBuiltIn::icon(QString::fromLatin1(info.icon)));
        button->setIconSize(QSize(50, 50));
        button->setStyleSheet(toolStyle(dark, false));
        auto *toggle = new WzSwitchWidget(panel);
        // All five switches share one slot, which tells them apart by sender().
        connect(toggle, &WzSwitchWidget::toggled, this, &WzObjectViewer::enableTools);
        m_toolButtons[tool] = button;
        m_switches[tool] = toggle;
        row->addWidget(button);
        row->addWidget(toggle, 0, Qt::AlignVCenter);
        row->addSpacing(5);
        layout->addLayout(row);
    }
    auto *line = new QFrame(panel);
    line->setFrameStyle(QFrame::HLine);
    layout->addWidget(line);
}

// Joins the image viewer, the rulers and this widget. Zoom, crop and limits run from the image
// viewer to the rulers, guide drags run from a ruler to the image viewer, and lasting edits from
// both go to the emitSignal slots of this class.
void WzObjectViewer::connectImageViewer()
{
    WzObjectImageViewer *v = m_imageViewer;
    connect(v, &WzObjectImageViewer::signalZoomIn, this, &WzObjectViewer::zoomIn);
    connect(v, &WzObjectImageViewer::signalZoomOut, this, &WzObjectViewer::zoomOut);
    connect(v, &WzObjectImageViewer::signalCropChanged, this, &WzObjectViewer::emitSignalModifyCrop);
    connect(v, &WzObjectImageViewer::signalCreateObjectElement, this, &WzObjectViewer::emitSignalCreateObjectElement);
    connect(v, &WzObjectImageViewer::signalDeleteObjectElement, this, &WzObjectViewer::emitSignalDeleteObjectElement);
    connect(v, &WzObjectImageViewer::signalModifyObjectElement, this, &WzObjectViewer::emitSignalModifyObjectElement);
    connect(v, &WzObjectImageViewer::signalModifyIndividualTransform, this,
            &WzObjectViewer::emitSignalModifyIndividualTransform);
    connect(v, &WzObjectImageViewer::signalModifyDewobbleTransform, this,
            &WzObjectViewer::emitSignalModifyDewobbleTransform);
    connect(v, &WzObjectImageViewer::signalColorSampled, this, &WzObjectViewer::emitSignalColorSampled);
    connect(v, &WzObjectImageViewer::signalDontShowContextMenu, this, &WzObjectViewer::slotDontShowContextMenu);
    connect(v, &WzObjectImageViewer::signalObjectClicked, this, &WzObjectViewer::emitSignalObjectClicked);
    for (RulerWidget *ruler : {m_horizontalRuler, m_verticalRuler}) {
        connect(v, &WzObjectImageViewer::signalRulerZoom, ruler, &RulerWidget::slotSetZoom);
        connect(v, &WzObjectImageViewer::signalCropChanging, ruler, &RulerWidget::slotSetCrop);
        connect(v, &WzObjectImageViewer::signalRulersCropMode, ruler, &RulerWidget::slotSetCropMode);
        // While a guide is being dragged the ruler talks straight to the image viewer. The add,
        // modify and delete signals below take the other way, through this class, as edits of the
        // project.
        connect(ruler, &RulerWidget::signalNewGuide, v, &WzObjectImageViewer::slotAddNewGuide);
        connect(ruler, &RulerWidget::signalGuideRemoved, v, &WzObjectImageViewer::slotRemoveGuide);
        connect(ruler, &RulerWidget::signalDragGuide, v, &WzObjectImageViewer::slotMoveGuide);
        connect(ruler, &RulerWidget::signalAddGuide, this, &WzObjectViewer::emitSignalAddGuide);
        connect(ruler, &RulerWidget::signalModifyGuide, this, &WzObjectViewer::emitSignalModifyGuide);
        connect(ruler, &RulerWidget::signalDeleteGuide, this, &WzObjectViewer::emitSignalDeleteGuide);
        connect(ruler, &RulerWidget::signalModifyGlobalGuides, this, &WzObjectViewer::emitSignalModifyGlobalGuides);
        connect(ruler, &RulerWidget::signalBeginUndoMacro, this, &WzObjectViewer::emitSignalBeginUndoMacro);
        connect(ruler, &RulerWidget::signalEndUndoMacro, this, &WzObjectViewer::emitSignalEndUndoMacro);
    }
    // Each ruler gets the limits of its own direction, so these two connections stand outside the
    // loop. qOverload picks the slotSetLimits that takes three integers, as the plain name would
    // be ambiguous.
    connect(v, &WzObjectImageViewer::signalRulerLimitsHor, m_horizontalRuler,
            qOverload<int, int, int>(&RulerWidget::slotSetLimits));
    connect(v, &WzObjectImageViewer::signalRulerLimitsVert, m_verticalRuler,
            qOverload<int, int, int>(&RulerWidget::slotSetLimits));
    connect(m_addGuideWidget, &AddGuideWidget::pressed, this, &WzObjectViewer::addGuide);
    connect(m_helperAlphaSlider, &QSlider::valueChanged, v, &WzObjectImageViewer::setHelperAlpha);
}

// The range check keeps NoTool and values past the last tool from indexing the array; they give
// null.
QAbstractButton *WzObjectViewer::toolButton(ObjectViewerTool tool) const
{
    return tool > NoTool && tool <= PolygonHotspotTool ? m_toolButtons[tool] : nullptr;
}

// The range ends at TransformationTool, since the hotspot tools have no switch. Callers must
// expect null for them and for NoTool.
WzSwitchWidget *WzObjectViewer::enableSwitch(ObjectViewerTool tool) const
{
    return tool > NoTool && tool <= TransformationTool ? m_switches[tool] : nullptr;
}

// The one place where m_currentTool changes in these methods; clicks, switches and a newly active
// element all lead here. It ends the modes of the old tool, records and announces the new one,
// then sets the buttons, the image viewer's mode and the dock to match.
void WzObjectViewer::setCurrentTool(ObjectViewerTool tool)
{
    // Makes toolSelected ignore the toggles that setChecked causes below; without it each changed
    // button would call back into this method.
    m_updating = true;
    // Runs for every tool but the transformation tool, whichever tool was active before, so no
    // transformation mode outlives a change of tool. It also asks for the view to be loaded again,
    // even when the same tool is set twice.
    if (tool != TransformationTool) {
        m_columnBox->setEnabled(true);
        m_individualMode = false;
        m_imageViewer->setViewerMode(ViewerModeNone);
        m_dewobbleMajorMode = false;
        m_pendingViewLoad = true;
        m_imageViewer->setDewobbleMode(false, DewobbleMajorAxis);
        m_dewobbleMinorMode = false;
        m_imageViewer->setDewobbleMode(false, DewobbleMinorAxis);
        m_rowOffsetMode = false;
        m_imageViewer->setDewobbleMode(false, DewobbleRowOffset);
        emit signalTurnOffTransformModes();
        m_helperAlphaLabel->hide();
        m_helperAlphaSlider->hide();
    }
    // Tests the tool being left, so it must stand before the assignment below. By now the mode
    // flags are already cleared if another tool was chosen.
    if (m_currentTool == TransformationTool)
        setHelperImages();
    m_currentTool = tool;
    // Sent after the assignment, so a receiver that asks currentTool() gets the new tool. The
    // buttons and the image viewer's mode still follow at this point.
    emit viewerToolChanged(tool);
    // With NoTool no index matches, and every button ends up unchecked.
    for (int i = CropTool; i <= PolygonHotspotTool; ++i)
        m_toolButtons[i]->setChecked(i == tool);
    switch (tool) {
    case CropTool:
        m_imageViewer->setViewerMode(ViewerModeCrop);
        break;
    case MasksTool:
        m_imageViewer->setViewerMode(ViewerModeMasks);
        break;
    case TransformationTool:
        m_imageViewer->setDewobbleMode(true, DewobbleNone);
        m_helperAlphaLabel->show();
        m_helperAlphaSlider->show();
        break;
    case PointHotspotTool:
        m_imageViewer->setViewerMode(ViewerModePointHotspots);
        break;
    case PolygonHotspotTool:
        m_imageViewer->setViewerMode(ViewerModePolyHotspots);
        break;
    // Levels and Sharpen come here as well as NoTool: they have no handles of their own in the
    // image, only fields in the properties dock.
    default:
        m_imageViewer->setViewerMode(ViewerModeNone);
        break;
    }
    // NoTool opens neither dock, so leaving a tool keeps the docks as they are.
    if (m_host) {
        if (tool == PointHotspotTool || tool == PolygonHotspotTool)
            m_host->openHotspotListDock();
        else if (tool != NoTool)
            m_host->openPropertiesDock();
    }
    m_updating = false;
}

// Handles a button toggled by the user. The strong reference keeps the project alive until the
// method returns, even if a receiver of the signals sent meanwhile lets go of it.
void WzObjectViewer::toolSelected(QAbstractButton *button, bool selected)
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (m_updating || !project)
        return;
    // Reached when the user clicks the checked tool, and also from the loop below for a tool that
    // is being replaced.
    if (!selected) {
        project->setActiveObjectElement(WzObjectElementSPtr());
        setCurrentTool(NoTool);
        return;
    }
    // Unchecking the old tool calls this method again before the loop goes on. With Crop checked
    // and Masks clicked, the inner call clears the active element and sets NoTool, which unchecks
    // Masks too; setCurrentTool at the end then checks Masks again. Listeners thus see
    // viewerToolChanged with NoTool first and MasksTool second.
    for (QAbstractButton *other : m_toolGroup->buttons()) {
        if (other != button)
            other->setChecked(false);
    }
    const auto tool = ObjectViewerTool(m_toolGroup->id(button));
    const WzObjectElementSPtr active = project->activeElement();
    // An active element survives only if the chosen tool edits its type: a point hotspot stays
    // active for the point tool but is dropped for the polygon tool. qobject_cast gives null for a
    // null pointer, so having no active element counts as no match.
    const bool matches = (tool == MasksTool && qobject_cast<WzObjectElementMaskPoly *>(active.data()))
                         || (tool == PointHotspotTool && qobject_cast<WzObjectElementPointHotspot *>(active.data()))
                         || (tool == PolygonHotspotTool && qobject_cast<WzObjectElementPolyHotspot *>(active.data()));
    if (!matches)
        project->setActiveObjectElement(WzObjectElementSPtr());
    setCurrentTool(tool);
}

// Makes the tool follow the selected element. A null element or one of another type leaves the
// tool alone, so clearing the selection does not close the tool in use.
void WzObjectViewer::activeObjectElementChanged(WzObjectElementSPtr objectEl)
{
    if (!objectEl)
        return;
    if (qobject_cast<WzObjectElementPointHotspot *>(objectEl.data()))
        setCurrentTool(PointHotspotTool);
    else if (qobject_cast<WzObjectElementPolyHotspot *>(objectEl.data()))
        setCurrentTool(PolygonHotspotTool);
    else if (qobject_cast<WzObjectElementMaskPoly *>(objectEl.data()))
        setCurrentTool(MasksTool);
}

// Turns a switch into an edit signal and does not write to the project itself. It relies on
// sender() being one of the switches, so a direct call does nothing.
void WzObjectViewer::enableTools()
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    RtvConfigObjectImageProcessing *ip = imageProcessingOf(project);
    auto *source = qobject_cast<WzSwitchWidget *>(sender());
    if (!ip || !source)
        return;
    const bool on = source->isOn();
    if (source == m_switches[CropTool]) {
        const RtvConfigObjectCrop *node = ip->crop();
        // The edit carries a full set of crop values, so the current ones are copied and only
        // enable is new; CropEnable tells the receiver which value was meant. The object is passed
        // on as a raw pointer and not deleted here. The levels, sharpen and masks branches work
        // the same way.
        auto *crop = new WzObjectCrop;
        crop->enable = on;
        crop->xpos = node->xpos();
        crop->ypos = node->ypos();
        crop->width = node->width();
        crop->height = node->height();
        crop->orientation = node->orientation();
        crop->bgColor = node->bgColor();
        crop->bgTransparent = node->bgTransparent();
        emit signalModifyCropObject(on ? tr("Enable Crop") : tr("Disable Crop"), crop, CropEnable);
    } else if (source == m_switches[LevelsTool]) {
        const RtvConfigObjectLevels *node = ip->levels();
        auto *levels = new WzObjectLevels;
        levels->enable = on;
        levels->blackPoint = node->blackPoint();
        levels->whitePoint = node->whitePoint();
        levels->gamma = node->gamma();
        float temperature = 0, tint = 0;
        // The project stores a neutral colour, but the edit object carries temperature and tint,
        // so the stored colour is converted first. Leaving this out would send 0 for both along
        // with the new enable state.
        temperatureTintFromNeutralColor(
            WzNeutralColor{node->neutralColorRed(), node->neutralColorGreen(), node->neutralColorBlue()}, temperature,
            tint);
        levels->temperature = temperature;
        levels->tint = tint;
        emit signalModifyLevels(on ? tr("Enable Levels") : tr("Disabel Levels"), levels, LevelsEnable);
    } else if (source == m_switches[SharpenTool]) {
        const RtvConfigObjectSharpen *node = ip->sharpen();
        auto *sharpen = new WzObjectSharpen;
        sharpen->enable = on;
        sharpen->amount = node->amount();
        sharpen->radius = node->radius();
        sharpen->threshold = node->threshold();
        emit signalModifySharpen(on ? tr("Enable Sharpen") : tr("Disable Sharpen"), sharpen, SharpenEnable);
    } else if (source == m_switches[MasksTool]) {
        const RtvConfigObjectMasks *node = ip->masks();
        auto *masks = new WzObjectMasks;
        masks->enable = on;
        masks->feather = node->feather();
        masks->color = node->color();
        masks->maskTop = node->maskTop();
        masks->maskBottom = node->maskBottom();
        masks->maskLeft = node->maskLeft();
        masks->maskRight = node->maskRight();
        emit signalModifyMasks(on ? tr("Enable Masks") : tr("Disable Masks"), masks, MasksEnable);
    } else if (source == m_switches[TransformationTool]) {
        // Only the on/off state travels here; no edit object with the transformation values is
        // built.
        emit signalEnableTransformations(on ? tr("Enable Transformations") : tr("Disable Transformations"), on);
    }
    // Switched on, a step shows its fields in the properties panel and its handles here, as a
    // click on its icon does: the user goes on to set it.
    for (int tool = CropTool; on && tool <= TransformationTool; ++tool) {
        // Skipping the tool already in use avoids resetting its modes and loading the view again.
        // Unlike a click on the icon, this path does not go through toolSelected, so the project's
        // active element is kept.
        if (m_switches[tool] == source && m_currentTool != tool)
            setCurrentTool(ObjectViewerTool(tool));
    }
}

// The way back from project to switches: each switch takes the enable state stored in the
// configuration. Without a configuration the switches keep their positions.
void WzObjectViewer::updateEnableSwitches()
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    RtvConfigObjectImageProcessing *ip = imageProcessingOf(project);
    if (!ip)
        return;
    m_switches[CropTool]->setOn(ip->crop()->enable());
    m_switches[LevelsTool]->setOn(ip->levels()->enable());
    m_switches[SharpenTool]->setOn(ip->sharpen()->enable());
    m_switches[MasksTool]->setOn(ip->masks()->enable());
    m_switches[TransformationTool]->setOn(ip->transform()->enable());
}

// Serves both show/hide buttons and tells them apart by sender(). With point hotspots shown, a
// click sets the flag to false, saves false and changes the icon to the hide picture, so the icon
// shows the present state and not what a click would do.
void WzObjectViewer::hotspotsVisibility()
{
    const bool dark = darkThemeEnabled();
    QSettings settings;
    if (sender() == m_pointVisibilityButton) {
        m_showPointHotspots = !m_showPointHotspots;
        settings.setValue(QStringLiteral("viewer/showpoinths"), m_showPointHotspots);
        m_pointVisibilityButton->setIcon(WzBuiltIn::icon(visibilityIcon(m_showPointHotspots, dark)));
    } else if (sender() == m_polyVisibilityButton) {
        m_showPolyHotspots = !m_showPolyHotspots;
        settings.setValue(QStringLiteral("viewer/showpolyhs"), m_showPolyHotspots);
        m_polyVisibilityButton->setIcon(WzBuiltIn::icon(visibilityIcon(m_showPolyHotspots, dark)));
    }
    // update() only schedules the repaint, which comes after the new setting has been stored.
    m_imageViewer->canvas()->update();
}

void WzObjectViewer::showContextMenu(QPoint pos)
{
    // The suppression holds for one request only: it is used up here, and the next request shows
    // the menu again.
    if (m_suppressContextMenu) {
        m_suppressContextMenu = false;
        return;
    }
    QMenu menu(this);
    // Without a host the list is empty, and the check at the end then opens no menu.
    const QList<QAction *> actions = m_host ? m_host->viewerContextActions() : QList<QAction *>();
    for (int i = 0; i < actions.size(); ++i) {
        // Sets undo and redo apart from the two view actions. The index counts null entries as
        // well, so the line stays before the third action even if undo is missing.
        if (i == 2)
            menu.addSeparator();
        if (actions.at(i))
            menu.addAction(actions.at(i));
    }
    // isEmpty does not count separators, so a list of nothing but null entries opens no menu. The
    // menu lives on the stack and does not own the host's actions, which outlast it.
    if (!menu.isEmpty())
        menu.exec(mapToGlobal(pos));
}

// Must be called before the menu request it is meant to stop, since showContextMenu looks at the
// flag just once, on arrival. If no request follows, the flag stays set and swallows the next one.
void WzObjectViewer::slotDontShowContextMenu()
{
    m_suppressContextMenu = true;
}

void WzObjectViewer::setEyedropperMode(bool eyedropperOn)
{
    m_imageViewer->setEyedropperMode(eyedropperOn);
}

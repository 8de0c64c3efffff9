/*
 * Shows one properties panel at a time in a scroll area and picks it by the active viewer tool,
 * element, output or capture state. Panels are made on first request by createPanel and kept in
 * m_panels; the three general ones sit as tabs inside m_panelTabs, the others go straight into the
 * content layout. The slots lead to showPanel, which swaps the widget, records m_currentPanel,
 * sets the title and emits the change. Panels of different classes are told of new data by method
 * name through the meta-object system, and one that has not been made yet is skipped.
 */
#include "docks/dockwidgetproperties.h"

#include "config/rtvconfigobjectoutput.h"
#include "docks/propertiespanels.h"
#include "image/wzbuiltinpicture.h"
#include "panels/objectpropertieswidget.h"
#include "panels/projectpropertieswidget.h"
#include "panels/wzcroppanel.h"
#include "panels/wzlevelspanel.h"
#include "panels/wzmaskpanel.h"
#include "panels/wzpropspanel.h"
#include "panels/wzsharpenpanel.h"
#include "panels/wztransformationpanel.h"
#include "widgets/controls/wzelidedlabel.h"
#include "widgets/editors/wzfieldplace.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMetaMethod>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QVBoxLayout>

namespace {

const QString soloModeKey = QStringLiteral("output/solomode");
// The scroll area is never narrower than this; fitContentWidth may ask for more.
constexpr int LeastScrollAreaWidth = 300;

// These have to be the same panels as the tabs added in the constructor, because showPanel selects
// them through m_panelTabs instead of placing them in the layout itself.
bool isTabPanel(PropertiesPanel pp)
{
    return pp == PanelProject || pp == PanelUserData || pp == PanelViewingParameters;
}

QString titleWord(PropertiesPanel pp)
{
    // A free function has no tr of its own. This one looks texts up in the context of the dock's
    // class, where their translations are kept.
    auto tr = [](const char *text) { return QCoreApplication::translate("DockWidgetProperties", text); };
    switch (pp) {
    case PanelProject:
        return tr("Project");
    case PanelUserData:
        return tr("User Data");
    case PanelViewingParameters:
        return tr("Viewing Parameters");
    case PanelOutput:
        return tr("Web Output");
    case PanelCrop:
        return tr("Crop");
    case PanelLevels:
        return tr("Levels");
    case PanelSharpen:
        return tr("Sharpen");
    case PanelMasks:
        return tr("Masks");
    case PanelTransformation:
        return tr("Transformation");
    case PanelCapture:
        return tr("Capture");
    default:
        return QString();
    }
}

// Finds only methods known to the meta-object, such as slots and invokable ones. Argument types
// are compared as text, so the signature has to spell them as the panel's declaration does, alias
// names included. A null object gives false, which lets callers pass a panel that was never made.
bool hasMethod(const QObject *object, const char *signature)
{
    return object && object->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(signature)) >= 0;
}

} // namespace

DockWidgetProperties::DockWidgetProperties(const WzObjectProjectControllerSPtr &controller, QWidget *parent)
    : WzObjectDockWidget(controller, tr("Properties"), QStringLiteral(":/images/Toolbar_Properties.png"), parent)
{
    // Read before the first createPanel call below, which passes the mode on to the new panel.
    // Solo mode is on when nothing has been stored yet.
    m_soloMode = QSettings().value(soloModeKey, true).toBool();
    setObjectName(QStringLiteral("dockWidgetProperties"));
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);

    // The panel's name gives way before the dock's buttons do, and never widens the dock.
    m_titleLabel = new WzElidedLabel(this);
    if (titleBarLayout) {
        titleBarLayout->addWidget(m_titleLabel);
        titleBarLayout->addStretch(10);
    }
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setMinimumWidth(LeastScrollAreaWidth);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollArea->setWidgetResizable(true);
    // Tab goes to the fields, which the area scrolls into view, not to the area, which shows no focus.
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    m_content = new QWidget;
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_scrollArea->setWidget(m_content);
    setWidget(m_scrollArea);
    // Lets eventFilter see when the content asks for a new layout, and so may need another width.
    m_content->installEventFilter(this);

    // Has to exist before showPanel is called for a tab panel, since that makes it the current
    // widget.
    m_panelTabs = new ObjectPropertiesWidget(controller, this);
    connect(m_panelTabs, &ObjectPropertiesWidget::signalActivePanelChanged, this,
            qOverload<PropertiesPanel, bool>(&DockWidgetProperties::setActivePanel));
    const struct
    {
        PropertiesPanel pp;
        const char *icon;
        QString toolTip;
    } tabs[] = {{PanelProject, ":/images/Toolbar_Object.png", tr("Project")},
                {PanelUserData, ":/images/Toolbar_UserData.png", tr("User Data")},
                {PanelViewingParameters, ":/images/Toolbar_ViewingParams.png", tr("Viewing Parameters")}};
    for (const auto &tab : tabs) {
        // A panel that cannot be made gets no tab.
        if (QWidget *panel = createPanel(tab.pp))
            m_panelTabs->addPanelTab(panel, WzBuiltIn::icon(QString::fromLatin1(tab.icon)), tab.toolTip, tab.pp);
    }
    // A click on its empty room takes the focus from a field (which commits it); Tab passes by the
    // dock itself, which shows no focus, to its fields.
    setFocusPolicy(Qt::ClickFocus);
    showPanel(PanelProject, true);
    // A value waiting in a panel the dock does not show brings that panel back.
    setFieldPlace(this, {{}, [this](QWidget *field, const WzFieldSubject &) {
                             for (auto it = m_panels.cbegin(); it != m_panels.cend(); ++it) {
                                 // The panel found is already in m_panels, so createPanel, called
                                 // by showPanel, returns it without inserting anything into the
                                 // map being walked here.
                                 const PropertiesPanel pp = it.key();
                                 // A panel also counts as not visible when a widget around it is
                                 // hidden, for example when its tab is not the selected one.
                                 if (it.value() && it.value()->isAncestorOf(field) && !it.value()->isVisible())
                                     showPanel(pp, pp != PanelOutput && pp != PanelCapture);
                             }
                         }});
}

DockWidgetProperties::~DockWidgetProperties()
{
    QSettings().setValue(soloModeKey, m_soloMode);
}

// Returns the panel kept in m_panels or makes it, so the connections below are made once for each
// panel; a second set would deliver every signal twice. A failed attempt returns null and is not
// recorded, so the next request tries again.
QWidget *DockWidgetProperties::createPanel(PropertiesPanel pp)
{
    if (QWidget *existing = m_panels.value(pp))
        return existing;
    QWidget *panel = createPropertiesPanel(pp, controller(), this);
    if (!panel)
        return nullptr;
    m_panels.insert(pp, panel);
    if (pp == PanelProject || pp == PanelViewingParameters || pp == PanelOutput) {
        if (auto *sectioned = qobject_cast<WzPropsPanel *>(panel)) {
            // Starts with the dock's present mode, which may have been toggled before this panel
            // existed.
            sectioned->setSoloMode(m_soloMode);
            connect(sectioned, &WzPropsPanel::signalToggleSoloMode, this, &DockWidgetProperties::slotToggleSoloMode);
        }
    }
    // The casts pick out the panels that have modes to report. They are connected here and not in
    // the constructor, because most panels are made long after the dock.
    if (auto *crop = qobject_cast<CropPropertiesWidget *>(panel))
        connect(crop, &CropPropertiesWidget::signalEyedropperMode, this, &DockWidgetProperties::slotEmitEyedropperMode);
    if (auto *levels = qobject_cast<LevelsPropertiesWidget *>(panel))
        connect(levels, &LevelsPropertiesWidget::signalEyedropperMode, this,
                &DockWidgetProperties::slotEmitEyedropperMode);
    if (auto *masks = qobject_cast<MaskPropertiesWidget *>(panel))
        connect(masks, &MaskPropertiesWidget::signalEyedropperMode, this,
                &DockWidgetProperties::slotEmitEyedropperMode);
    if (auto *transform = qobject_cast<TransformationPropertiesWidget *>(panel)) {
        connect(transform, &TransformationPropertiesWidget::toggleIndividualTransformMode, this,
                &DockWidgetProperties::slotEmitToggleIndividualTransformMode);
        connect(transform, &TransformationPropertiesWidget::toggleDewobbleMajorMode, this,
                &DockWidgetProperties::slotEmitToggleDewobbleMajorMode);
        connect(transform, &TransformationPropertiesWidget::toggleDewobbleMinorMode, this,
                &DockWidgetProperties::slotEmitToggleDewobbleMinorMode);
        connect(transform, &TransformationPropertiesWidget::toggleRowOffsetMode, this,
                &DockWidgetProperties::slotEmitToggleRowOffsetMode);
    }
    return panel;
}

// Calls updateValues on the panel if it has such a method, and returns when that has finished. A
// panel not made yet is left unmade.
void DockWidgetProperties::refill(PropertiesPanel pp)
{
    QWidget *panel = m_panels.value(pp);
    if (hasMethod(panel, "updateValues()"))
        QMetaObject::invokeMethod(panel, "updateValues", Qt::DirectConnection);
}

// Takes the old widget out, makes and refills the new panel, puts it in, and only then records and
// announces it. It does this even when pp is already current; callers that want to avoid that
// compare with m_currentPanel first.
void DockWidgetProperties::showPanel(PropertiesPanel pp, bool refillPanel)
{
    if (m_currentWidget)
        m_currentWidget->clearFocus();
    // takeAt hands over the layout item, which is deleted here. The panel itself is only closed,
    // which hides it, and it stays in m_panels with its state for the next time.
    while (QLayoutItem *item = m_contentLayout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->close();
        delete item;
    }
    QWidget *panel = nullptr;
    // PanelGeneral stands for the tabs at whichever one is selected, and PanelNone for an empty
    // dock, so neither has a panel to make or refill.
    if (pp != PanelGeneral && pp != PanelNone) {
        panel = createPanel(pp);
        // Refilled before it is shown, so that old values do not appear first.
        if (panel && refillPanel)
            refill(pp);
    }
    if (isTabPanel(pp)) {
        m_currentWidget = m_panelTabs;
        m_panelTabs->setCurrentPanel(pp);
    } else if (pp == PanelGeneral) {
        m_currentWidget = m_panelTabs;
    } else {
        // Null for PanelNone or when the panel could not be made. The area then stays empty, but
        // pp is still recorded and announced.
        m_currentWidget = panel;
    }
    if (m_currentWidget) {
        m_contentLayout->addWidget(m_currentWidget);
        // Needed for a panel that was shown before, since taking it out closed it.
        m_currentWidget->show();
    }
    // Set before the title, which is worked out from it, and before the signal, so that a listener
    // calling setActivePanel with the same panel returns at once.
    m_currentPanel = pp;
    updatePanelTitle();
    emit signalActivePanelChanged(pp);
}

// A request for the current panel does nothing, not even a refill. PanelOutput and PanelCapture
// are shown without one whatever updateValues says; the output panel is given its data by
// activeOutputChanged.
void DockWidgetProperties::setActivePanel(PropertiesPanel pp, bool updateValues)
{
    if (pp == m_currentPanel)
        return;
    showPanel(pp, updateValues && pp != PanelOutput && pp != PanelCapture);
}

void DockWidgetProperties::updatePanelTitle()
{
    PropertiesPanel pp = m_currentPanel;
    // With the User Data tab selected, PanelGeneral resolves to PanelUserData and the title reads
    // " - User Data".
    if (pp == PanelGeneral)
        pp = m_panelTabs->currentPanel();
    if (pp == PanelNone || pp == PanelGeneral)
        return;
    // Handled apart from titleWord because the words depend on the active element, not on the
    // panel alone. While no hotspot is active the label keeps its text.
    if (pp == PanelHotspot) {
        const WzObjectProjectSPtr p = project();
        const WzObjectElementSPtr element = p ? p->activeElement() : WzObjectElementSPtr();
        if (!element || !element.dynamicCast<WzObjectElementHotspot>())
            return;
        m_titleLabel->setText(QStringLiteral(" - %1").arg(
            element.dynamicCast<WzObjectElementPointHotspot>() ? tr("Point Hotspot") : tr("Polygon Hotspot")));
        return;
    }
    m_titleLabel->setText(QStringLiteral(" - %1").arg(titleWord(pp)));
}

void DockWidgetProperties::scrollToTop()
{
    m_scrollArea->ensureVisible(0, 0, 50, 50);
}

// Brings up the panel that belongs to the tool. A panel already showing is neither rebuilt nor
// refilled, but the area still scrolls to its top.
void DockWidgetProperties::currentViewerToolChanged(ObjectViewerTool tool)
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return;
    static const QMap<int, PropertiesPanel> toolPanels = {{CropTool, PanelCrop},
                                                          {LevelsTool, PanelLevels},
                                                          {SharpenTool, PanelSharpen},
                                                          {MasksTool, PanelMasks},
                                                          {TransformationTool, PanelTransformation}};
    if (toolPanels.contains(tool)) {
        const PropertiesPanel pp = toolPanels.value(tool);
        if (m_currentPanel != pp)
            showPanel(pp, true);
    } else if (tool == PointHotspotTool || tool == PolygonHotspotTool) {
        // A hotspot tool leads to the hotspot panel only once a hotspot is active. With no active
        // element the project panel is shown, and with an element of another kind the present
        // panel stays.
        const WzObjectElementSPtr element = p->activeElement();
        if (element && element.dynamicCast<WzObjectElementHotspot>()) {
            if (m_currentPanel != PanelHotspot)
                showPanel(PanelHotspot, true);
        } else if (!element && m_currentPanel != PanelProject) {
            showPanel(PanelProject, true);
        }
    } else if (tool == NoTool) {
        // Without a tool, the panels listed here give way to the project panel. Others, such as
        // User Data or the output panel, are independent of the tool and stay.
        if (m_currentPanel == PanelHotspot || m_currentPanel == PanelCrop || m_currentPanel == PanelSharpen
            || m_currentPanel == PanelMasks || m_currentPanel == PanelTransformation)
            showPanel(PanelProject, true);
    }
    scrollToTop();
}

// First switches the panel, then hands over the element. In this order a panel made by the switch
// is already in m_panels for the lookups further down and receives the element too.
void DockWidgetProperties::activeObjectElementChanged(WzObjectElementSPtr element)
{
    // Casting a null pointer, or an element of another type, gives null. At most one of the two is
    // normally set, and the null in the other tells its panel that it has no active element.
    const auto hotspot = element.dynamicCast<WzObjectElementHotspot>();
    const auto maskPoly = element.dynamicCast<WzObjectElementMaskPoly>();
    if (element) {
        if (hotspot && m_currentPanel != PanelHotspot)
            showPanel(PanelHotspot, true);
        else if (maskPoly && m_currentPanel != PanelMasks)
            showPanel(PanelMasks, true);
    } else if (m_currentPanel == PanelHotspot || m_currentPanel == PanelCrop || m_currentPanel == PanelSharpen
               || m_currentPanel == PanelTransformation) {
        showPanel(PanelProject, true);
    }
    // Done even when the hotspot panel is hidden, so that it does not hold on to an element that
    // is no longer active.
    if (QWidget *panel = m_panels.value(PanelHotspot); hasMethod(panel, "setActiveElement(WzObjectElementHotspotSPtr)"))
        QMetaObject::invokeMethod(panel, "setActiveElement", Qt::DirectConnection,
                                  Q_ARG(WzObjectElementHotspotSPtr, hotspot));
    if (auto *masks = qobject_cast<MaskPropertiesWidget *>(m_panels.value(PanelMasks))) {
        masks->setActiveMaskPoly(maskPoly);
        if (element)
            masks->updateValues();
    }
    scrollToTop();
    // Needed although showPanel sets the title: going from a point hotspot to a polygon hotspot
    // keeps PanelHotspot, so showPanel is not called, yet the title has to change.
    updatePanelTitle();
}

// The output panel serves web outputs only. With a null output or one of another type it gives way
// to the project panel, if it is showing.
void DockWidgetProperties::activeOutputChanged(QPointer<RtvConfigObjectOutputItem> output, bool activatePanel)
{
    if (output && qobject_cast<RtvConfigObjectOutputHtmlCss *>(output.data())) {
        // Shown before the call below, so that a panel made at this moment is also told its
        // output. Without activatePanel, a panel that already exists is told while it stays
        // hidden.
        if (activatePanel && m_currentPanel != PanelOutput)
            showPanel(PanelOutput, false);
        if (QWidget *panel = m_panels.value(PanelOutput);
            hasMethod(panel, "activeOutputChanged(QPointer<RtvConfigObjectOutputItem>)"))
            QMetaObject::invokeMethod(panel, "activeOutputChanged", Qt::DirectConnection,
                                      Q_ARG(QPointer<RtvConfigObjectOutputItem>, output));
    } else if (m_currentPanel == PanelOutput) {
        showPanel(PanelProject, false);
    }
}

// Reacts to the start of a capture only; with false, the present panel stays until something else
// switches it.
void DockWidgetProperties::captureActive(bool active)
{
    if (active && m_currentPanel != PanelCapture)
        showPanel(PanelCapture, false);
}

// Returns to the tabs with the one selected last, not necessarily the project tab.
void DockWidgetProperties::objectClicked()
{
    if (m_currentPanel != PanelGeneral)
        showPanel(PanelGeneral, false);
}

// The panels are refilled one by one, hidden ones too, because switching to PanelGeneral refills
// nothing by itself.
void DockWidgetProperties::projectChanged()
{
    for (PropertiesPanel pp : {PanelProject, PanelUserData, PanelViewingParameters, PanelCrop, PanelLevels,
                               PanelSharpen, PanelMasks, PanelTransformation})
        refill(pp);
    if (m_currentPanel != PanelGeneral)
        showPanel(PanelGeneral, false);
}

// Refills the project panel and, by the type of the active element, the hotspot or the mask panel.
// A null element matches neither cast.
void DockWidgetProperties::updateValues()
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return;
    refill(PanelProject);
    const WzObjectElementSPtr element = p->activeElement();
    if (element.dynamicCast<WzObjectElementHotspot>())
        refill(PanelHotspot);
    else if (element.dynamicCast<WzObjectElementMaskPoly>())
        refill(PanelMasks);
}

void DockWidgetProperties::slotVisibilityChanged(bool visible)
{
    if (visible)
        updateValues();
    else
        clearFocus();
}

void DockWidgetProperties::basePathChanged()
{
    if (auto *projectPanel = qobject_cast<ProjectPropertiesWidget *>(m_panels.value(PanelProject)))
        projectPanel->basePathChanged();
}

// Goes to each of the three panels that has been made, whichever of them started the sampling.
void DockWidgetProperties::setSampledColor(QColor originalColor, QColor processedColor)
{
    if (auto *crop = qobject_cast<CropPropertiesWidget *>(m_panels.value(PanelCrop)))
        crop->setSampledColor(originalColor, processedColor);
    if (auto *levels = qobject_cast<LevelsPropertiesWidget *>(m_panels.value(PanelLevels)))
        levels->setSampledColor(originalColor, processedColor);
    if (auto *masks = qobject_cast<MaskPropertiesWidget *>(m_panels.value(PanelMasks)))
        masks->setSampledColor(originalColor, processedColor);
}

// If the panel was never made, none of its modes can be on, so there is nothing to do.
void DockWidgetProperties::turnOffTransformModes()
{
    if (auto *transform = qobject_cast<TransformationPropertiesWidget *>(m_panels.value(PanelTransformation)))
        transform->turnOffTransformModes();
}

void DockWidgetProperties::focusDewobbleAnchorImage()
{
    if (auto *transform = qobject_cast<TransformationPropertiesWidget *>(m_panels.value(PanelTransformation)))
        transform->focusDewobbleAnchorImage();
}

// Keeps the sectioned panels in step, whichever of them was toggled. One that is made later takes
// m_soloMode in createPanel, and the destructor stores it for the next session.
void DockWidgetProperties::slotToggleSoloMode(bool v)
{
    m_soloMode = v;
    for (PropertiesPanel pp : {PanelProject, PanelViewingParameters, PanelOutput}) {
        if (auto *sectioned = qobject_cast<WzPropsPanel *>(m_panels.value(pp)))
            sectioned->setSoloMode(v);
    }
}

bool DockWidgetProperties::eventFilter(QObject *watched, QEvent *event)
{
    // After the layout has settled: its least width is known then.
    if (watched == m_content && event->type() == QEvent::LayoutRequest)
        QMetaObject::invokeMethod(this, &DockWidgetProperties::fitContentWidth, Qt::QueuedConnection);
    // The event is only observed: it goes on to the base class, so the content still gets its
    // layout.
    return WzObjectDockWidget::eventFilter(watched, event);
}

void DockWidgetProperties::fitContentWidth()
{
    // Room for the frame on both sides and for the vertical scroll bar, counted even while the bar
    // is hidden, so that its appearance does not cut into the fields.
    const int chrome = 2 * m_scrollArea->frameWidth() + m_scrollArea->verticalScrollBar()->sizeHint().width();
    // With a frame of 1 and a bar of 16, chrome is 18: content that needs 320 gives 338, while
    // content that needs 250 gives 268 and is raised to 300. The width also shrinks again when a
    // narrower panel follows.
    const int least = qMax(LeastScrollAreaWidth, m_content->minimumSizeHint().width() + chrome);
    // Several layout requests can each queue a call; those that find the width already right end
    // here without another layout pass.
    if (least == m_scrollArea->minimumWidth())
        return;
    m_scrollArea->setMinimumWidth(least);
    // The window gives the dock its room now, not at some later pass of its layout.
    if (QLayout *layout = window()->layout())
        layout->activate();
}

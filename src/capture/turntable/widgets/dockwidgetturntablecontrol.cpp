#include "capture/turntable/widgets/dockwidgetturntablecontrol.h"

#include "capture/turntable/widgets/controldockcontent.h"
#include "capture/turntable/widgets/wzscriptpanelsite.h"
#include "capture/turntable/wzturntablecontrol.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr QSize turntableDockInitialSize(600, 400);

} // namespace

DockWidgetTurntableControl::DockWidgetTurntableControl(const WzObjectProjectControllerSPtr &controller,
                                                       WzTurntableControl *control, QWidget *parent)
    : WzObjectDockWidget(controller, tr("Turntable Control"), QStringLiteral(":/images/Toolbar_Turntable.png"), parent)
    , m_control(control)
    , m_site(new WzScriptPanelSite(this))
{
    setObjectName(QStringLiteral("dockWidgetTurntableControl"));
    setAllowedAreas(Qt::AllDockWidgetAreas);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    m_setupBox = new QGroupBox(tr("Table Setup"), content);
    m_site->setSetupArea(m_setupBox, new QGridLayout(m_setupBox));
    layout->addWidget(m_setupBox);
    m_controlBox = new QGroupBox(tr("Table Control"), content);
    m_site->setControlArea(m_controlBox, new QGridLayout(m_controlBox));
    layout->addWidget(m_controlBox);
    layout->addStretch();
    QScrollArea *scroll = setScrolledContent(this, content);
    resize(turntableDockInitialSize);
    // The script's widgets come later; a wide row of buttons would otherwise be cut. Queued: a
    // widget laid out into a shown grid shows itself only on the next pass of the event loop.
    connect(
        m_site, &WzScriptPanelSite::panelShown, this, [this, scroll] { fitToContent(this, scroll); },
        Qt::QueuedConnection);

    if (control)
        control->setPanelProvider(m_site);
}

DockWidgetTurntableControl::~DockWidgetTurntableControl()
{
    // A host that outlives the dock gives the next script no panels rather than dead ones.
    if (m_control && m_control->panelProvider() == m_site)
        m_control->setPanelProvider(nullptr);
}

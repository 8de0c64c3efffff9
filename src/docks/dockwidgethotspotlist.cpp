/*
 * Lets the user create and delete a project's hotspots through the project controller, and leaves
 * showing them to a table widget. A click on a create button builds the hotspot here, hands it to
 * the controller and then makes it the project's active element. A delete request starts in the
 * table, arrives here as a signal and goes on to the controller. The other slots forward to the
 * table or fit the create buttons to the kind of input. Slots that need the project or the
 * controller fetch them anew on each call and do nothing when one is absent.
 */
#include "docks/dockwidgethotspotlist.h"

#include "docks/hotspotstable.h"
#include "image/wzbuiltinpicture.h"
#include "project/wzobjectprojectcontroller.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

DockWidgetHotspotList::DockWidgetHotspotList(const WzObjectProjectControllerSPtr &controller, QWidget *parent)
    : WzObjectDockWidget(controller, tr("Hotspots List"), QStringLiteral(":/images/Toolbar_Listview.png"), parent)
{
    setObjectName(QStringLiteral("dockWidgetHotspotList"));
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);

    auto *scrollArea = new QScrollArea(this);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollArea->setWidgetResizable(true);
    // Tab goes to the fields, which the area scrolls into view, not to the area, which shows no focus.
    scrollArea->setFocusPolicy(Qt::NoFocus);
    // Made without a parent: setWidget() below gives it to the scroll area, which owns it from
    // then on. Its layout is in place before that call.
    auto *content = new QWidget;
    auto *box = new QVBoxLayout(content);
    box->addSpacing(10);

    auto makeButton = [content](const char *icon, const QString &toolTip) {
        auto *button = new QPushButton(content);
        button->setIcon(WzBuiltIn::icon(QString::fromLatin1(icon)));
        button->setIconSize(QSize(32, 32));
        button->setToolTip(toolTip);
        return button;
    };
    m_createLabel = new QLabel(tr("Create Hotspot:"), content);
    m_pointButton = makeButton(":/images/Tool_PointHS.png", tr("Create Point Hotspot"));
    m_polygonButton = makeButton(":/images/Tool_PolyHS.png", tr("Create Polygon Hotspot"));
    auto *grid = new QGridLayout;
    auto *buttons = new QHBoxLayout;
    buttons->addSpacing(10);
    buttons->addWidget(m_pointButton);
    buttons->addSpacing(5);
    buttons->addWidget(m_polygonButton);
    buttons->addStretch();
    grid->addWidget(m_createLabel, 0, 0);
    grid->addLayout(buttons, 0, 1);
    grid->setColumnStretch(1, 10);
    box->addLayout(grid);
    box->addSpacing(20);
    m_table = new HotspotsTable(controller, content);
    box->addWidget(m_table);
    box->addStretch();
    scrollArea->setWidget(content);
    setWidget(scrollArea);

    connect(m_pointButton, &QPushButton::clicked, this, &DockWidgetHotspotList::slotEmitCreateHotspot);
    connect(m_polygonButton, &QPushButton::clicked, this, &DockWidgetHotspotList::slotEmitCreateHotspot);
    connect(m_table, &HotspotsTable::signalDeleteHotspot, this, &DockWidgetHotspotList::slotEmitDeleteHotspot);
    // Fills the table once at construction, so that its rows do not wait for the first visibility
    // change.
    m_table->updateHotspotsTable();
}

void DockWidgetHotspotList::updateHotspotsTable()
{
    m_table->updateHotspotsTable();
}

void DockWidgetHotspotList::activeHotspotChanged()
{
    m_table->activeHotspotChanged();
}

// Shows or hides the label and both buttons together; the table is left alone. Without a
// controller or project they keep their present state.
void DockWidgetHotspotList::projectInputModified()
{
    const WzObjectProjectSPtr p = project();
    if (!controller() || !p)
        return;
    // A 3D model carries no image hotspots.
    const bool canCreate = p->inputType() != 4;
    for (QWidget *widget : std::initializer_list<QWidget *>{m_createLabel, m_pointButton, m_polygonButton})
        widget->setVisible(canCreate);
}

void DockWidgetHotspotList::slotVisibilityChanged(bool visible)
{
    if (visible)
        m_table->updateHotspotsTable();
    else
        m_table->hideTooltip();
}

// Both buttons share this slot and sender() tells them apart. Called directly, outside a signal,
// sender() is null and matches neither button, so nothing is created.
void DockWidgetHotspotList::slotEmitCreateHotspot()
{
    const WzObjectProjectControllerSPtr c = controller();
    const WzObjectProjectSPtr p = project();
    if (!c || !p)
        return;
    WzObjectElementHotspotSPtr hotspot;
    QString text;
    if (sender() == m_pointButton) {
        hotspot.reset(new WzObjectElementPointHotspot);
        // The number goes with the class just made: 1 for a point, 2 for a polygon. The id is set
        // before the controller receives the hotspot.
        hotspot->id = p->uniqueElementName(1);
        text = tr("Create Point Hotspot");
    } else if (sender() == m_polygonButton) {
        hotspot.reset(new WzObjectElementPolyHotspot);
        hotspot->id = p->uniqueElementName(2);
        text = tr("Create Polygon Hotspot");
    } else {
        return;
    }
    c->slotCreateObjectElement(text, hotspot, true);
    // Comes after the controller call, so that the hotspot has been handed over before it becomes
    // active. Both calls refer to the same object.
    p->setActiveObjectElement(hotspot);
}

void DockWidgetHotspotList::slotEmitDeleteHotspot(const QString &text, WzObjectElementHotspotSPtr hotspotEl)
{
    if (const WzObjectProjectControllerSPtr c = controller())
        c->slotDeleteObjectElement(text, hotspotEl);
}

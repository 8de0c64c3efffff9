/*
 * Wraps the hotspot elements of a project's DOM tree in objects. Building the container wraps its
 * "hotspot" children, and each of those then wraps its own points, polygons and vector. New items
 * go through a shared append helper, which is given both the list and the tag name. The containers
 * own their wrappers, and a hotspot's place in the list decides its object name.
 */
#include "config/rtvconfigobjecthotspots.h"

#include "config/wzconfigchildren.h"

using namespace WzConfigChildren;

RtvConfigObjectHotspotItem::RtvConfigObjectHotspotItem(const QDomNode &node)
    : WzConfigNode(node)
{
    m_customProps = wrapSingle<WzConfigCustomPropsValues>(this, "customprops");
    // A single pass keeps both lists in document order; children with other tags are passed over.
    for (QDomElement child = node.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("pointitem")) {
            m_pointItems.append(new RtvConfigObjectHotspotPointItem(child));
        } else if (tag == QLatin1String("polyitem")) {
            m_polyItems.append(new RtvConfigObjectHotspotPolyItem(child));
        } else if (tag == QLatin1String("vector")) {
            // The last vector is the one in use.
            delete m_vector;
            m_vector = new RtvConfigObject3DVector(child);
        }
    }
    // An element without a vector gets one here, so vector() is not null once the constructor is
    // done. QDom nodes are shared handles, so the wrapper and the tree refer to the same element
    // although it is attached last.
    if (!m_vector) {
        const QDomElement element = node.ownerDocument().createElement(QStringLiteral("vector"));
        m_vector = new RtvConfigObject3DVector(element);
        m_vector->setParent(this);
        this->node().appendChild(element);
    }
}

RtvConfigObjectHotspotItem::~RtvConfigObjectHotspotItem()
{
    // Deleting a QObject takes it off its parent's child list, so the base destructor does not
    // delete these wrappers a second time.
    qDeleteAll(m_pointItems);
    qDeleteAll(m_polyItems);
    delete m_vector;
}

RtvConfigObjectHotspotPointItem *RtvConfigObjectHotspotItem::addPointItem()
{
    return append(this, m_pointItems, QStringLiteral("pointitem"));
}

RtvConfigObjectHotspotPolyItem *RtvConfigObjectHotspotItem::addPolyItem()
{
    return append(this, m_polyItems, QStringLiteral("polyitem"));
}

RtvConfigObjectHotspots::RtvConfigObjectHotspots(const QDomNode &node)
    : WzConfigNode(node)
    , m_hotspots(wrapAll<RtvConfigObjectHotspotItem>(node, QStringLiteral("hotspot")))
{
    renumberHotspots();
}

RtvConfigObjectHotspots::~RtvConfigObjectHotspots()
{
    qDeleteAll(m_hotspots);
}

RtvConfigObjectHotspotItem *RtvConfigObjectHotspots::addHotspot()
{
    // Appended last: the others keep their numbers, and a project's save adds every hotspot.
    auto *hotspot = append(this, m_hotspots, QStringLiteral("hotspot"));
    // The new hotspot is already in the list, so its index is the size minus one: the third one
    // becomes hs2.
    hotspot->setObjectName(QStringLiteral("hs%1").arg(m_hotspots.size() - 1));
    return hotspot;
}

void RtvConfigObjectHotspots::removeAllHotspots()
{
    // None is left to number.
    removeAll(this, m_hotspots, [] {});
}

void RtvConfigObjectHotspots::renumberHotspots()
{
    for (qsizetype i = 0; i < m_hotspots.size(); ++i) {
        m_hotspots[i]->setParent(this);
        m_hotspots[i]->setObjectName(QStringLiteral("hs%1").arg(i));
    }
}

int RtvConfigObjectHotspotItem::linkType() const
{
    return enumValue(WzConfigEnum::HotspotLinkType, latin1Value("linktype", "unknown"), 0);
}

void RtvConfigObjectHotspotItem::setLinkType(int value)
{
    WzConfigKeyword::write(*this, "linktype", WzConfigEnum::HotspotLinkType, value);
}

int RtvConfigObjectHotspotItem::linkSubType() const
{
    return enumValue(WzConfigEnum::HotspotLinkSubType, QString::fromLatin1(latin1Value("linksubtype", "unknown")), 0);
}

void RtvConfigObjectHotspotItem::setLinkSubType(int value)
{
    WzConfigKeyword::write(*this, "linksubtype", WzConfigEnum::HotspotLinkSubType, value);
}

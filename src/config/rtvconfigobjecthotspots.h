#pragma once

#include "config/rtvconfigobjectimageprocessing.h"
#include "config/wzconfigcustomproperty.h"

// The hotspots of a project: the element "hotspots" and below.

// The hotspot's point in one image, the element "pointitem".
class RtvConfigObjectHotspotPointItem : public WzConfigNode
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(int, column, Column, "column", 0)
    WZ_CONFIG_PROPERTY(int, row, Row, "row", 0)
    WZ_CONFIG_PROPERTY(int, state, State, "state", 0)
    WZ_CONFIG_PROPERTY(int, xPos, XPos, "xpos", 0)
    WZ_CONFIG_PROPERTY(int, yPos, YPos, "ypos", 0)

public:
    explicit RtvConfigObjectHotspotPointItem(const QDomNode &node)
        : WzConfigNode(node)
    {
    }
};

// The hotspot's polygons in one image, the element "polyitem".
class RtvConfigObjectHotspotPolyItem : public WzConfigNode
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(int, column, Column, "column", 0)
    WZ_CONFIG_PROPERTY(int, row, Row, "row", 0)
    WZ_CONFIG_PROPERTY(int, state, State, "state", 0)
    WZ_CONFIG_PROPERTY(QStringList, polygons, Polygons, "polygons", QStringList())

public:
    explicit RtvConfigObjectHotspotPolyItem(const QDomNode &node)
        : WzConfigNode(node)
    {
    }
};

// One hotspot, the element "hotspot". Its "linktype" and "linksubtype" keywords have
// no property: the object project and the export read them by key.
class RtvConfigObjectHotspotItem : public WzConfigNode
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(QString, id, Id, "id", QString())
    WZ_CONFIG_PROPERTY(QString, skinId, SkinId, "skinid", QString())
    WZ_CONFIG_PROPERTY(QString, title, Title, "title", QString())
    WZ_CONFIG_PROPERTY(QString, description, Description, "description", QString())
    WZ_CONFIG_PROPERTY(QString, url, Url, "url", QString())
    WZ_CONFIG_PROPERTY(QString, target, Target, "target", QString())
    WZ_CONFIG_PROPERTY(bool, reuseColumn, ReuseColumn, "reusecolumn", false)
    WZ_CONFIG_PROPERTY(bool, reuseRow, ReuseRow, "reuserow", false)
    WZ_CONFIG_PROPERTY(bool, reuseState, ReuseState, "reusestate", false)
    WZ_CONFIG_PROPERTY(QString, customImage, CustomImage, "customimage", QString())
    WZ_CONFIG_PROPERTY(int, width, Width, "width", 0)
    WZ_CONFIG_PROPERTY(int, height, Height, "height", 0)
    WZ_CONFIG_PROPERTY(bool, useDefaultColor, UseDefaultColor, "usedefaultcolor", true)
    WZ_CONFIG_PROPERTY(QColor, backgroundColor, BackgroundColor, "backgroundcolor", QColor(0, 0, 255, 64))
    WZ_CONFIG_PROPERTY(QColor, borderColor, BorderColor, "bordercolor", QColor(0, 0, 255, 255))
    WZ_CONFIG_ENUM(itemType, ItemType, "type", WzConfigEnum::HotspotItemType, "area", 0)

public:
    explicit RtvConfigObjectHotspotItem(const QDomNode &node);
    ~RtvConfigObjectHotspotItem() override;

    QList<RtvConfigObjectHotspotPointItem *> pointItems() const { return m_pointItems; }
    QList<RtvConfigObjectHotspotPolyItem *> polyItems() const { return m_polyItems; }
    // Position of a point hotspot in three dimensions.
    RtvConfigObject3DVector *vector() const { return m_vector; }
    WzConfigCustomPropsValues *customProps() const { return m_customProps; }

    RtvConfigObjectHotspotPointItem *addPointItem();
    RtvConfigObjectHotspotPolyItem *addPolyItem();

    // The link keywords ("url", "videoyoutube", ...) as HotspotLinkType and HotspotLinkSubType
    // values; absent or unknown keywords read as 0. A value without keyword writes nothing.
    int linkType() const;
    void setLinkType(int value);
    int linkSubType() const;
    void setLinkSubType(int value);

private:
    QList<RtvConfigObjectHotspotPointItem *> m_pointItems;
    QList<RtvConfigObjectHotspotPolyItem *> m_polyItems;
    RtvConfigObject3DVector *m_vector = nullptr;
    WzConfigCustomPropsValues *m_customProps = nullptr;
};

class RtvConfigObjectHotspots : public WzConfigNode
{
    Q_OBJECT

public:
    explicit RtvConfigObjectHotspots(const QDomNode &node);
    ~RtvConfigObjectHotspots() override;

    QList<RtvConfigObjectHotspotItem *> hotspots() const { return m_hotspots; }

    RtvConfigObjectHotspotItem *addHotspot();
    void removeAllHotspots();
    // Names the wrappers hs0, hs1, ... in list order, which is how scripts find them.
    void renumberHotspots();

private:
    QList<RtvConfigObjectHotspotItem *> m_hotspots;
};

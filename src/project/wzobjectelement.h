#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPolygon>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QWidget;
class RtvConfigObjectHotspotItem;
class RtvConfigObjectMaskPoly;
class WzObjectProject;

// The marks a user places on the images of an object movie: point hotspots, polygon hotspots
// and mask polygons. They live in memory while a project is open; the project reads them from
// its configuration after a load and writes them into fresh nodes before a save or export.
class WzObjectElement : public QObject
{
    Q_OBJECT

public:
    WzObjectElement() = default;
    ~WzObjectElement() override = 0;

    // The hotspot item type: 0 area (hotspot base and mask), 1 point, 2 polygon.
    virtual int elementType() const { return 0; }
    virtual void elementHook() {}
    // A new tooltip widget owned by the caller, or null.
    virtual QWidget *createToolTip(const QSharedPointer<WzObjectProject> &project) const;
    virtual QSharedPointer<WzObjectElement> clone() const = 0;
};

using WzObjectElementSPtr = QSharedPointer<WzObjectElement>;

// The value a hotspot gives to one project custom property.
struct WzCustomPropertyValue
{
    QString variableName;
    QString value;
};

using WzCustomPropertyValueSPtr = QSharedPointer<WzCustomPropertyValue>;

// Texts, link and custom property values common to both hotspot kinds. Concrete: a plain copy
// of either kind is made as this class to keep the old state of a text edit.
class WzObjectElementHotspot : public WzObjectElement
{
    Q_OBJECT

public:
    WzObjectElementHotspot() = default;
    // Accepts either hotspot kind and copies only the hotspot fields.
    WzObjectElementHotspot(const WzObjectElementHotspot &other);
    ~WzObjectElementHotspot() override;

    QWidget *createToolTip(const QSharedPointer<WzObjectProject> &project) const override;
    WzObjectElementSPtr clone() const override;
    void assign(const WzObjectElementHotspot &other);

    int customPropertyIndex(const QString &variableName) const;
    void addCustomPropertyValue(const QString &variableName, const QString &value);

    virtual void readConfig(RtvConfigObjectHotspotItem *node);
    virtual void writeConfig(RtvConfigObjectHotspotItem *node) const;

    // The rows of the tooltip, caption and value, in order; the description is shortened to
    // 30 characters and "...". The widget side lays them out.
    QList<QPair<QString, QString>> toolTipRows() const;
    // The picture of an image hotspot as the tooltip shows it (at most 140 x 140); null for
    // other link types or when the file does not load.
    QImage toolTipImage(const WzObjectProject *project) const;

    QString id;
    QString skinId;
    QString title;
    QString description;
    QString url;
    QString target;
    int linkType = 1;
    int linkSubType = 0;
    bool reuseColumn = false;
    bool reuseRow = false;
    bool reuseState = false;
    QList<WzCustomPropertyValueSPtr> customPropertyValues;

protected:
    void copyHotspotFields(const WzObjectElementHotspot &other);
    void copyCustomPropertyValues(const WzObjectElementHotspot &other);
};

using WzObjectElementHotspotSPtr = QSharedPointer<WzObjectElementHotspot>;

// The point of a hotspot on one image, in image pixels.
struct WzHotspotPointItem
{
    int column = 0;
    int row = 0;
    int state = 0;
    int x = 0;
    int y = 0;
};

class WzObjectElementPointHotspot : public WzObjectElementHotspot
{
    Q_OBJECT

public:
    WzObjectElementPointHotspot() = default;
    WzObjectElementPointHotspot(const WzObjectElementPointHotspot &other);
    ~WzObjectElementPointHotspot() override;

    int elementType() const override { return 1; }
    WzObjectElementSPtr clone() const override;
    void assign(const WzObjectElementPointHotspot &other);

    void readConfig(RtvConfigObjectHotspotItem *node) override;
    void writeConfig(RtvConfigObjectHotspotItem *node) const override;

    int pointIndexAt(int column, int row, int state) const;
    // Loads the custom image once it names an existing file; the cache keeps its content
    // otherwise.
    void loadCustomImage(const QSharedPointer<WzObjectProject> &project);

    QImage customImageCache;
    QList<WzHotspotPointItem> points;
    float position[3] = {0.0f, 0.0f, 0.0f};
    QString customImage;
    int width = 0;
    int height = 0;
};

// Why the picture file a hotspot names is not drawn (the default marker is, in its place), as a
// sentence that names the file; empty when it is drawn or is not there.
QString hotspotPictureRefusal(const WzObjectProject &project, const QString &fileName);

// The area of a hotspot on one image: one or more polygons in image pixels.
struct WzHotspotPolyItem
{
    int column = 0;
    int row = 0;
    int state = 0;
    QList<QPolygon> polygons;
};

class WzObjectElementPolyHotspot : public WzObjectElementHotspot
{
    Q_OBJECT

public:
    WzObjectElementPolyHotspot() = default;
    WzObjectElementPolyHotspot(const WzObjectElementPolyHotspot &other);
    ~WzObjectElementPolyHotspot() override;

    int elementType() const override { return 2; }
    WzObjectElementSPtr clone() const override;
    void assign(const WzObjectElementPolyHotspot &other);

    void readConfig(RtvConfigObjectHotspotItem *node) override;
    void writeConfig(RtvConfigObjectHotspotItem *node) const override;

    // The first item of that image, owned by the element and valid until its polygons change;
    // null when there is none.
    WzHotspotPolyItem *polygonAt(int column, int row, int state);

    // Items are held by owning pointer, so a pointer from polygonAt survives appends.
    std::vector<std::unique_ptr<WzHotspotPolyItem>> polygons;
    bool useDefaultColor = true;
    QColor backgroundColor = QColor(0, 0, 255, 64);
    QColor borderColor = QColor(0, 0, 255, 255);

private:
    void copyPolygons(const WzObjectElementPolyHotspot &other);
};

// A polygon that masks out part of the image of one column, row and state (or of every
// column, row or state whose reuse flag is set).
class WzObjectElementMaskPoly : public WzObjectElement
{
    Q_OBJECT

public:
    WzObjectElementMaskPoly() = default;
    WzObjectElementMaskPoly(const WzObjectElementMaskPoly &other);
    ~WzObjectElementMaskPoly() override;

    WzObjectElementSPtr clone() const override;
    void assign(const WzObjectElementMaskPoly &other);

    void readConfig(RtvConfigObjectMaskPoly *node);
    void writeConfig(RtvConfigObjectMaskPoly *node) const;

    QPolygon polygon;
    QString id;
    int column = 0;
    int row = 0;
    int state = 0;
    bool reuseColumn = false;
    bool reuseRow = false;
    bool reuseState = false;
};

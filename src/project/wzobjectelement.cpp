/*
 * Moves hotspots and mask polygons between memory and configuration nodes, copies them, and
 * supplies tooltip content and pictures. Reading and writing are layered: the point and polygon
 * kinds first let the hotspot base handle the common fields, then add their own geometry, while
 * mask polygons use a separate node type. Copying has two routes, clone() for a new object of the
 * same kind and assign() for overwriting an existing one. Picture files named by a hotspot pass
 * through one helper that opens them by way of the project's file gate and decodes them within
 * fixed bounds.
 */
#include "project/wzobjectelement.h"

#include "base/wzreaderkinds.h"
#include "config/rtvconfigobjecthotspots.h"
#include "config/vocabulary/skinvocabulary.h"
#include "image/formats/wzboundedpicture.h"
#include "project/wzobjectproject.h"
#include "project/wzprojecthost.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Wraps the parser, which fills a list passed to it, so that a caller can build a polygon in one
// expression. Each call starts from an empty list.
QList<QPoint> pointsOf(const QString &text)
{
    QList<QPoint> points;
    parsePolygonPointList(text, points);
    return points;
}

} // namespace

// The destructor is pure virtual to keep the class abstract, but it still needs this body because
// the destructor of each derived class calls it.
WzObjectElement::~WzObjectElement() = default;

// The default for elements without a tooltip. Mask polygons rely on it; hotspots override it.
QWidget *WzObjectElement::createToolTip(const QSharedPointer<WzObjectProject> &) const
{
    return nullptr;
}

// Hotspot

WzObjectElementHotspot::WzObjectElementHotspot(const WzObjectElementHotspot &other)
    : WzObjectElement()
{
    // A QObject cannot be copied, so the base is default constructed and only the element's own
    // data is taken over. Parent, connections and object name stay behind.
    copyHotspotFields(other);
    copyCustomPropertyValues(other);
}

WzObjectElementHotspot::~WzObjectElementHotspot() = default;

// Leaves out customPropertyValues, which copyCustomPropertyValues handles. A new common field has
// to be added here as well as in readConfig and writeConfig, or it is lost on copying or saving.
void WzObjectElementHotspot::copyHotspotFields(const WzObjectElementHotspot &other)
{
    id = other.id;
    skinId = other.skinId;
    title = other.title;
    description = other.description;
    url = other.url;
    target = other.target;
    linkType = other.linkType;
    linkSubType = other.linkSubType;
    reuseColumn = other.reuseColumn;
    reuseRow = other.reuseRow;
    reuseState = other.reuseState;
}

// Makes a new value object for each entry. Copying the shared pointers alone would let an edit in
// one element show up in the other. The list is emptied first, so other must be a different
// element.
void WzObjectElementHotspot::copyCustomPropertyValues(const WzObjectElementHotspot &other)
{
    customPropertyValues.clear();
    for (const WzCustomPropertyValueSPtr &value : other.customPropertyValues)
        customPropertyValues.append(WzCustomPropertyValueSPtr::create(*value));
}

// Each concrete kind overrides this with its own copy constructor. A subclass that did not would
// be cut down to the plain hotspot fields when cloned.
WzObjectElementSPtr WzObjectElementHotspot::clone() const
{
    return WzObjectElementSPtr(new WzObjectElementHotspot(*this));
}

// Not virtual: the static type of the call decides what is copied. Through a base reference only
// texts, link and custom values change, and points or polygons stay as they are.
void WzObjectElementHotspot::assign(const WzObjectElementHotspot &other)
{
    copyHotspotFields(other);
    copyCustomPropertyValues(other);
}

// The comparison is case-sensitive. With duplicate names the first entry wins, and -1 means there
// is none.
int WzObjectElementHotspot::customPropertyIndex(const QString &variableName) const
{
    for (qsizetype i = 0; i < customPropertyValues.size(); ++i) {
        if (customPropertyValues.at(i)->variableName == variableName)
            return int(i);
    }
    return -1;
}

// Appends without looking for an existing entry of that name; use customPropertyIndex first where
// a value is to be replaced.
void WzObjectElementHotspot::addCustomPropertyValue(const QString &variableName, const QString &value)
{
    customPropertyValues.append(WzCustomPropertyValueSPtr::create(WzCustomPropertyValue{variableName, value}));
}

// Meant for a newly made element: plain fields are overwritten, but custom property values are
// appended to those already held.
void WzObjectElementHotspot::readConfig(RtvConfigObjectHotspotItem *node)
{
    description = node->description();
    id = node->id();
    skinId = node->skinId();
    title = node->title();
    url = node->url();
    target = node->target();
    const int storedLinkType = node->linkType();
    // A stored 0 counts as not set, and the type then follows from the URL: "a.html" gives 1, an
    // empty URL gives 3. writeConfig stores the derived type, so the next read takes it unchanged.
    linkType = storedLinkType != 0 ? storedLinkType : (url.isEmpty() ? 3 : 1);
    const int storedSubType = node->linkSubType();
    // The video hotspot skins name their kind: file, URL, YouTube and Vimeo in the table.
    const auto isVideoSkin = [this](int kind) {
        // The empty check matters: a kind without a table entry would otherwise match a hotspot
        // that has no skin ID.
        const QString key = skinVideoHotspotTypeKeys.key(kind);
        return !key.isEmpty() && skinId == key;
    };
    // An explicit subtype wins; otherwise the skin decides. The table order and the subtype
    // numbers differ: kinds 0 and 1 give 1 and 2, but Vimeo, kind 3, gives 3 and YouTube, kind 2,
    // gives 4. With no video skin, link type 4 falls back to subtype 1 and other types to 0.
    if (storedSubType != 0)
        linkSubType = storedSubType;
    else if (isVideoSkin(0))
        linkSubType = 1;
    else if (isVideoSkin(1))
        linkSubType = 2;
    else if (isVideoSkin(3))
        linkSubType = 3;
    else if (isVideoSkin(2))
        linkSubType = 4;
    else
        linkSubType = storedLinkType == 4 ? 1 : 0;
    reuseColumn = node->reuseColumn();
    reuseRow = node->reuseRow();
    reuseState = node->reuseState();
    for (const WzConfigCustomPropValue *value : node->customProps()->values())
        addCustomPropertyValue(value->variableName(), value->propValue());
}

// Leaves the item type alone; the point and polygon overrides set it after calling this.
void WzObjectElementHotspot::writeConfig(RtvConfigObjectHotspotItem *node) const
{
    node->setId(id);
    node->setTitle(title);
    node->setDescription(description);
    node->setLinkType(linkType);
    node->setLinkSubType(linkSubType);
    node->setUrl(url);
    node->setTarget(target);
    node->setSkinId(skinId);
    node->setReuseColumn(reuseColumn);
    node->setReuseRow(reuseRow);
    node->setReuseState(reuseState);
    for (const WzCustomPropertyValueSPtr &value : customPropertyValues) {
        WzConfigCustomPropValue *valueNode = node->customProps()->addValue();
        valueNode->setVariableName(value->variableName);
        valueNode->setPropValue(value->value);
    }
}

QList<QPair<QString, QString>> WzObjectElementHotspot::toolTipRows() const
{
    // A text of exactly 30 characters is shown whole; one of 31 becomes its first 30 plus the
    // dots, 33 in all.
    const QString shownDescription =
        description.size() > 30 ? description.left(30) + QLatin1String("...") : description;
    return {
        {tr("Title:"), title},
        {tr("Description:"), shownDescription},
        {tr("ID:"), id},
        {tr("Skin-ID:"), skinId},
        {tr("Link Target Type:"), enumLabel(WzConfigEnum::HotspotLinkType, linkType)},
        {tr("URL:"), url},
    };
}

namespace {

// The picture of a file the project names, read through its gate: a pipe, a hidden file or one
// from elsewhere gives none, and nothing waits for a writer. missing, when given, tells a file
// that is not there.
// refusal, when given, tells why a file that is there gives none.
QImage projectPicture(const WzObjectProject &project, const QString &fileName, bool *missing = nullptr,
                      QString *refusal = nullptr)
{
    WzGatedFile file = project.fileGate().openFile(fileName);
    // Set on every call, whereas refusal is written only on failure, so callers pass in an empty
    // refusal string.
    if (missing)
        *missing = file.refusal() == WzGatedFile::Refusal::Missing;
    // Null when the gate gave no file. The read below asks for one byte more than the limit, so an
    // oversized file can be told from one that just fits without loading it whole.
    const std::unique_ptr<QFile> device = file.takeDevice();
    if (!device) {
        // A missing file leaves refusal empty, which is how hotspotPictureRefusal knows to stay
        // silent about it.
        if (refusal && file.refusal() != WzGatedFile::Refusal::Missing)
            *refusal = WzObjectElementHotspot::tr("it cannot be opened: %1").arg(file.reason());
        return {};
    }
    // A picture drawn at a hotspot's size, within its own bounds.
    return decodeBoundedQImage(device->read(HotspotPictureBounds.maxBytes + 1), HotspotPictureBounds, refusal);
}

} // namespace

// Decodes the picture and discards it just to learn the reason, so each call costs a full read of
// the file.
QString hotspotPictureRefusal(const WzObjectProject &project, const QString &fileName)
{
    // An SVG document is drawn by the export's page, not read here.
    if (QFileInfo(fileName).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0)
        return {};
    bool missing = false;
    QString refusal;
    if (!projectPicture(project, fileName, &missing, &refusal).isNull() || refusal.isEmpty())
        return {};
    return WzObjectElementHotspot::tr("The picture \"%1\" cannot be shown: %2.")
        .arg(QFileInfo(fileName).fileName(), refusal);
}

QImage WzObjectElementHotspot::toolTipImage(const WzObjectProject *project) const
{
    if (linkType != 2 || !project)
        return QImage();
    // The URL is joined to the base path as it stands; no separator is added here.
    const QImage picture = projectPicture(*project, project->basePath(true) + url);
    if (picture.isNull())
        return picture;
    // Fits the longer side to 140 in both directions: 800 x 400 becomes 140 x 70, and 70 x 35 is
    // enlarged to the same size.
    return picture.scaled(140, 140, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QWidget *WzObjectElementHotspot::createToolTip(const QSharedPointer<WzObjectProject> &project) const
{
    // The host builds the widget, which keeps widget code out of this class. The project may be
    // null; toolTipImage then gives no picture.
    return WzProjectHost::instance()->createHotspotToolTip(*this, project.data());
}

// Point hotspot

WzObjectElementPointHotspot::WzObjectElementPointHotspot(const WzObjectElementPointHotspot &other)
    : WzObjectElementHotspot(other)
    , customImageCache(other.customImageCache)
    , points(other.points)
    , customImage(other.customImage)
    , width(other.width)
    , height(other.height)
{
    // An array member cannot be initialised from another array in the initialiser list, so it is
    // copied here.
    std::copy(std::begin(other.position), std::end(other.position), std::begin(position));
}

WzObjectElementPointHotspot::~WzObjectElementPointHotspot() = default;

WzObjectElementSPtr WzObjectElementPointHotspot::clone() const
{
    return WzObjectElementSPtr(new WzObjectElementPointHotspot(*this));
}

void WzObjectElementPointHotspot::assign(const WzObjectElementPointHotspot &other)
{
    copyHotspotFields(other);
    std::copy(std::begin(other.position), std::end(other.position), std::begin(position));
    customImage = other.customImage;
    width = other.width;
    height = other.height;
    points = other.points;
    // Travels with the file name it was loaded from, so the copy needs no second read. QImage
    // shares its pixels until one side changes them.
    customImageCache = other.customImageCache;
}

void WzObjectElementPointHotspot::readConfig(RtvConfigObjectHotspotItem *node)
{
    WzObjectElementHotspot::readConfig(node);
    // Appended to the points already held, so this too expects a newly made element.
    for (const RtvConfigObjectHotspotPointItem *item : node->pointItems())
        points.append(WzHotspotPointItem{item->column(), item->row(), item->state(), item->xPos(), item->yPos()});
    const RtvConfigObject3DVector *vector = node->vector();
    // Stored as double but held as float, so a value can change slightly over a load and save: 0.1
    // is written back as about 0.100000001.
    position[0] = float(vector->x());
    position[1] = float(vector->y());
    position[2] = float(vector->z());
    customImage = node->customImage();
    // The old picture belonged to the previous file name. It stays empty until loadCustomImage is
    // called.
    customImageCache = QImage();
    width = node->width();
    height = node->height();
}

void WzObjectElementPointHotspot::writeConfig(RtvConfigObjectHotspotItem *node) const
{
    WzObjectElementHotspot::writeConfig(node);
    // Must agree with elementType().
    node->setItemType(1);
    for (const WzHotspotPointItem &point : points) {
        RtvConfigObjectHotspotPointItem *item = node->addPointItem();
        item->setColumn(point.column);
        item->setRow(point.row);
        item->setState(point.state);
        item->setXPos(point.x);
        item->setYPos(point.y);
    }
    RtvConfigObject3DVector *vector = node->vector();
    vector->setX(double(position[0]));
    vector->setY(double(position[1]));
    vector->setZ(double(position[2]));
    node->setCustomImage(customImage);
    node->setWidth(width);
    node->setHeight(height);
}

// Matches the three indices exactly and ignores the reuse flags; callers that honour reuse have to
// do so themselves.
int WzObjectElementPointHotspot::pointIndexAt(int column, int row, int state) const
{
    for (qsizetype i = 0; i < points.size(); ++i) {
        const WzHotspotPointItem &point = points.at(i);
        if (point.column == column && point.row == row && point.state == state)
            return int(i);
    }
    return -1;
}

void WzObjectElementPointHotspot::loadCustomImage(const QSharedPointer<WzObjectProject> &project)
{
    if (!project || customImage.isEmpty())
        return;
    // A file gone meanwhile keeps the picture shown.
    bool missing = false;
    const QImage picture = projectPicture(*project, project->expandFilename(customImage, true), &missing);
    // Only a missing file keeps the old picture. One that exists but cannot be opened or decoded
    // replaces it with a null image.
    if (!missing)
        customImageCache = picture;
}

// Polygon hotspot

WzObjectElementPolyHotspot::WzObjectElementPolyHotspot(const WzObjectElementPolyHotspot &other)
    : WzObjectElementHotspot(other)
    , useDefaultColor(other.useDefaultColor)
    , backgroundColor(other.backgroundColor)
    , borderColor(other.borderColor)
{
    // The items are held by unique_ptr, which cannot be copied, so each one is duplicated.
    copyPolygons(other);
}

WzObjectElementPolyHotspot::~WzObjectElementPolyHotspot() = default;

void WzObjectElementPolyHotspot::copyPolygons(const WzObjectElementPolyHotspot &other)
{
    // Destroys the present items, so pointers obtained earlier from polygonAt on this element are
    // no longer valid.
    polygons.clear();
    polygons.reserve(other.polygons.size());
    for (const auto &item : other.polygons)
        polygons.push_back(std::make_unique<WzHotspotPolyItem>(*item));
}

WzObjectElementSPtr WzObjectElementPolyHotspot::clone() const
{
    return WzObjectElementSPtr(new WzObjectElementPolyHotspot(*this));
}

void WzObjectElementPolyHotspot::assign(const WzObjectElementPolyHotspot &other)
{
    copyHotspotFields(other);
    copyPolygons(other);
    useDefaultColor = other.useDefaultColor;
    backgroundColor = other.backgroundColor;
    borderColor = other.borderColor;
}

void WzObjectElementPolyHotspot::readConfig(RtvConfigObjectHotspotItem *node)
{
    WzObjectElementHotspot::readConfig(node);
    for (const RtvConfigObjectHotspotPolyItem *itemNode : node->polyItems()) {
        auto item = std::make_unique<WzHotspotPolyItem>();
        // One text makes one polygon. A text that yields no points still adds an empty polygon, so
        // the count matches the node.
        for (const QString &text : itemNode->polygons())
            item->polygons.append(QPolygon(pointsOf(text)));
        item->column = itemNode->column();
        item->row = itemNode->row();
        item->state = itemNode->state();
        polygons.push_back(std::move(item));
    }
    useDefaultColor = node->useDefaultColor();
    backgroundColor = node->backgroundColor();
    borderColor = node->borderColor();
}

void WzObjectElementPolyHotspot::writeConfig(RtvConfigObjectHotspotItem *node) const
{
    WzObjectElementHotspot::writeConfig(node);
    // Must agree with elementType().
    node->setItemType(2);
    for (const auto &item : polygons) {
        RtvConfigObjectHotspotPolyItem *itemNode = node->addPolyItem();
        itemNode->setColumn(item->column);
        itemNode->setRow(item->row);
        itemNode->setState(item->state);
        QStringList texts;
        texts.reserve(item->polygons.size());
        for (const QPolygon &polygon : item->polygons)
            texts.append(formatPointList(polygon));
        itemNode->setPolygons(texts);
    }
    // The two colours are written even when the default is in use, so a user's own choice survives
    // a save while it is switched off.
    node->setUseDefaultColor(useDefaultColor);
    node->setBackgroundColor(backgroundColor);
    node->setBorderColor(borderColor);
}

WzHotspotPolyItem *WzObjectElementPolyHotspot::polygonAt(int column, int row, int state)
{
    for (const auto &item : polygons) {
        if (item->column == column && item->row == row && item->state == state)
            return item.get();
    }
    return nullptr;
}

// Mask polygon

WzObjectElementMaskPoly::WzObjectElementMaskPoly(const WzObjectElementMaskPoly &other)
    : WzObjectElement()
{
    // The members already have their defaults here and assign touches nothing else, so constructor
    // and assignment share one list of fields.
    assign(other);
}

WzObjectElementMaskPoly::~WzObjectElementMaskPoly() = default;

WzObjectElementSPtr WzObjectElementMaskPoly::clone() const
{
    return WzObjectElementSPtr(new WzObjectElementMaskPoly(*this));
}

void WzObjectElementMaskPoly::assign(const WzObjectElementMaskPoly &other)
{
    polygon = other.polygon;
    id = other.id;
    column = other.column;
    row = other.row;
    state = other.state;
    reuseColumn = other.reuseColumn;
    reuseRow = other.reuseRow;
    reuseState = other.reuseState;
}

void WzObjectElementMaskPoly::readConfig(RtvConfigObjectMaskPoly *node)
{
    id = node->id();
    column = node->column();
    row = node->row();
    state = node->state();
    reuseColumn = node->reuseColumn();
    reuseRow = node->reuseRow();
    reuseState = node->reuseState();
    QList<QPoint> points = polygon;
    parsePolygonPointList(node->polygon(), points);
    polygon = QPolygon(points);
}

void WzObjectElementMaskPoly::writeConfig(RtvConfigObjectMaskPoly *node) const
{
    node->setId(id);
    node->setColumn(column);
    node->setRow(row);
    node->setState(state);
    node->setReuseColumn(reuseColumn);
    node->setReuseRow(reuseRow);
    node->setReuseState(reuseState);
    // A mask holds a single polygon and so a single text, in the same point format as the polygons
    // of a hotspot.
    node->setPolygon(formatPointList(polygon));
}

// The hotspots section of the player configuration.

#include "base/wzpagemarkup.h"
#include "base/wztextutils.h"
#include "config/rtvconfigobject.h"
#include "output/exporttext.h"
#include "output/wzxmlvrobject.h"
#include "project/wzobjectelement.h"

#include <QFileInfo>

namespace {

// Link types and video kinds as the hotspot's keywords give them.
enum LinkType { LinkUnknown = 0, LinkUrl = 1, LinkImage = 2, LinkInfo = 3, LinkVideo = 4, LinkPdf = 5 };
// Compared with the item's linkSubType() in defaultSkinId; a number that matches none of the four
// named kinds ends at the general video skin id there.
enum VideoKind { VideoUnknown = 0, VideoFile = 1, VideoUrl = 2, VideoVimeo = 3, VideoYoutube = 4 };

// Gives a point hotspot without a skin id of its own the one that fits its link. The sub type
// counts for videos alone: link type 4 with sub type 3 gives "ht_video_vimeo", 4 with 0 gives
// "ht_video", while link type 2 gives "ht_image" whatever the sub type is.
QString defaultSkinId(int linkType, int linkSubType)
{
    switch (linkType) {
    case LinkUrl:
        return QStringLiteral("ht_url");
    case LinkImage:
        return QStringLiteral("ht_image");
    case LinkInfo:
        return QStringLiteral("ht_info");
    case LinkPdf:
        return QStringLiteral("ht_pdf");
    case LinkVideo:
        switch (linkSubType) {
        case VideoFile:
            return QStringLiteral("ht_video_file");
        case VideoUrl:
            return QStringLiteral("ht_video_url");
        case VideoVimeo:
            return QStringLiteral("ht_video_vimeo");
        case VideoYoutube:
            return QStringLiteral("ht_video_youtube");
        default:
            return QStringLiteral("ht_video");
        }
    // LinkUnknown and numbers outside the enum end here, so writeHotspot writes an empty skinid
    // attribute for them.
    default:
        return QString();
    }
}

} // namespace

// A refused link doesn't stop the export: the caller gets an empty string and still writes its
// hotspot, with an empty url attribute, and the warning is all that tells the user.
QString WzXmlVrObject::linkField(const QString &link, const QString &owner)
{
    if (isLinkAddress(link))
        return link;
    addWarning(exportText("The link \"%1\" of \"%2\" is not a web address (http, https, mailto or a relative one) "
                          "and was left out: the player does not open it.")
                   .arg(link, owner));
    return QString();
}

// Only reports; the text itself isn't changed. The check runs on the text as the project's
// processText returns it, while writeHotspot stores the unprocessed title and description in the
// attributes.
void WzXmlVrObject::nameLeftOutMarkup(const QString &text, const QString &what)
{
    const WzObjectProjectSPtr project = projectRef();
    nameLeftOut(WzPageMarkup::dropped(project ? project->processText(text) : text), what);
}

void WzXmlVrObject::nameLeftOut(const QStringList &parts, const QString &what)
{
    if (!parts.isEmpty())
        addWarning(exportText("The page leaves out of %1: %2").arg(what, parts.join(QStringLiteral(", "))));
}

// Adds two sibling elements to parent: "qthotspots", which holds only the label style, and
// "hotspots", which holds the label style, the polygon style and the hotspots themselves. The
// first one is returned. Without a project or output configuration it stays empty and "hotspots"
// isn't written.
QDomElement WzXmlVrObject::addHotspots(QDomElement parent)
{
    QDomElement qtHotspots = m_document.createElement(QStringLiteral("qthotspots"));
    parent.appendChild(qtHotspots);
    const WzObjectProjectSPtr project = projectRef();
    if (!project || !outputConfig)
        return qtHotspots;

    const RtvConfigObjectOutputPlayerHotspotText *text = outputConfig->hotspotText();
    QDomElement label = m_document.createElement(QStringLiteral("label"));
    label.setAttribute(QStringLiteral("enabled"), text->enabled() ? 1 : 0);
    label.setAttribute(QStringLiteral("width"), text->width());
    // Height 0 stands for automatic height, so a stored height is dropped while autoSize is on.
    label.setAttribute(QStringLiteral("height"), text->autoSize() ? 0 : text->height());
    label.setAttribute(QStringLiteral("textcolor"), playerColor(text->textColor()));
    label.setAttribute(QStringLiteral("background"), text->background() ? 1 : 0);
    label.setAttribute(QStringLiteral("backgroundcolor"), playerColor(text->backgroundColor()));
    label.setAttribute(QStringLiteral("border"), text->border() ? 1 : 0);
    label.setAttribute(QStringLiteral("bordercolor"), playerColor(text->borderColor()));
    label.setAttribute(QStringLiteral("borderradius"), text->borderRadius());
    label.setAttribute(QStringLiteral("wordwrap"), text->textWrap() ? 1 : 0);
    // playerColor drops the alpha, so each colour's opacity goes into an attribute of its own,
    // from 0 to 1. Half-transparent red becomes textcolor "0xff0000" with a textalpha of about
    // 0.5.
    label.setAttribute(QStringLiteral("textalpha"), float(text->textColor().alphaF()));
    label.setAttribute(QStringLiteral("backgroundalpha"), float(text->backgroundColor().alphaF()));
    label.setAttribute(QStringLiteral("borderalpha"), float(text->borderColor().alphaF()));
    qtHotspots.appendChild(label);

    QDomElement hotspots = m_document.createElement(QStringLiteral("hotspots"));
    parent.appendChild(hotspots);
    // A DOM node has one parent: appending label itself would move it out of qthotspots. The deep
    // clone lets both elements keep one.
    hotspots.appendChild(label.cloneNode(true));

    const RtvConfigObjectOutputHotspotStyle *style = outputConfig->hotspotStyle();
    QDomElement polyStyle = m_document.createElement(QStringLiteral("polystyle"));
    polyStyle.setAttribute(QStringLiteral("mode"), style->viewMode());
    polyStyle.setAttribute(QStringLiteral("backgroundcolor"), playerColor(style->backgroundColor()));
    polyStyle.setAttribute(QStringLiteral("bordercolor"), playerColor(style->borderColor()));
    polyStyle.setAttribute(QStringLiteral("backgroundalpha"), float(style->backgroundColor().alphaF()));
    polyStyle.setAttribute(QStringLiteral("borderalpha"), float(style->borderColor().alphaF()));
    hotspots.appendChild(polyStyle);

    // Hotspots follow the label and polygon style, in the order the project lists them.
    for (RtvConfigObjectHotspotItem *item : project->config()->hotspots()->hotspots())
        writeHotspot(item, hotspots);
    return qtHotspots;
}

// Resolves the link first, copying the file it names into the output, then writes one element
// whose form depends on the item type: 1 a point hotspot, 2 a polygon hotspot. QDomElement is a
// handle to a shared node, so appending to the by-value parameter changes the caller's document.
void WzXmlVrObject::writeHotspot(RtvConfigObjectHotspotItem *item, QDomElement hotspots)
{
    const WzObjectProjectSPtr project = projectRef();
    // One bit per reused dimension: 1 column, 2 row, 4 state. An item reused over columns and
    // states gets 5; its placements are then written with column 0 and state 0 but their real row.
    const int reuse = (item->reuseColumn() ? 1 : 0) | (item->reuseRow() ? 2 : 0) | (item->reuseState() ? 4 : 0);
    const int linkType = item->linkType();
    QString link;

    if (linkType == LinkImage || linkType == LinkVideo || linkType == LinkPdf) {
        const QString url = item->url();
        // A picture's or document's link that is no address names a file (a folder is refused by
        // name); a video's without a dot may be a platform's video id.
        const bool namesFile = !url.isEmpty() && !url.contains(QLatin1String("://"))
                               && (linkType != LinkVideo || url.contains(QLatin1Char('.')));
        // A video url "clip.mp4" is copied and link becomes its target under media/; "12345" has
        // no dot, so link stays empty and the url is used as it stands further down.
        if (namesFile) {
            const QString path = projectFile(url, false);
            // Files of the same name from different folders each keep their own copy.
            link = uniqueTarget(QStringLiteral("media/"), path);
            copyFile(project->fileGate(), path, link, true);
            copyTranslatedFiles(url, link, QStringLiteral("media/"));
        }
    }
    // With no skin file set, the url of a YouTube or Vimeo hotspot is taken as the video's id and
    // put into that platform's embed address. This replaces a media/ target set above, so it has
    // to come after the copying.
    if (linkType == LinkVideo && outputConfig->skinFile().isEmpty()) {
        const QString skinId = item->skinId();
        if (skinId.contains(QLatin1String("youtube")))
            link = QStringLiteral("https://www.youtube.com/embed/%1?autoplay=true").arg(item->url());
        if (skinId.contains(QLatin1String("vimeo")))
            link = QStringLiteral("https://player.vimeo.com/video/%1?autoplay=true").arg(item->url());
    }
    // Checked once, before the item types part, so both kinds of hotspot share the result and a
    // refused link is warned about once per item.
    const QString url = linkField(link.isEmpty() ? item->url() : link, item->id());

    // The crop rectangle of one grid position, offsets included; positions below are measured from
    // its corner and divided by its size.
    const auto placementRect = [&](int column, int row, int state) {
        return project->offsetCropRect(WzImageSPtr(), column, row, state);
    };
    // The placement's image; a reused dimension is written as 0, which matches every image.
    const auto place = [reuse](QDomElement &element, int column, int row, int state) {
        element.setAttribute(QStringLiteral("column"), reuse & 1 ? 0 : column);
        element.setAttribute(QStringLiteral("row"), reuse & 2 ? 0 : row);
        element.setAttribute(QStringLiteral("state"), reuse & 4 ? 0 : state);
    };
    // Pixel position to a fraction of the crop: value 350 with origin 100 and extent 1000 gives
    // 0.25. Nothing is clamped, so a point outside the crop comes out below 0 or above 1.
    const auto relative = [](int value, int origin, int extent) {
        // An empty crop rectangle has no relative positions; 0 keeps the file readable.
        return extent > 0 ? float(value - origin) / float(extent) : 0.0f;
    };

    if (item->itemType() == 1) {
        QDomElement hotspot = m_document.createElement(QStringLiteral("hotspot"));
        hotspots.appendChild(hotspot);
        hotspot.setAttribute(QStringLiteral("id"), item->id());
        QString skinId = item->skinId();
        if (skinId.isEmpty())
            skinId = defaultSkinId(linkType, item->linkSubType());
        hotspot.setAttribute(QStringLiteral("skinid"), skinId);
        hotspot.setAttribute(QStringLiteral("reuse"), reuse);
        hotspot.setAttribute(QStringLiteral("title"), item->title());
        hotspot.setAttribute(QStringLiteral("description"), item->description());
        nameLeftOutMarkup(item->title(), exportText("the title of the hotspot '%1'").arg(item->id()));
        nameLeftOutMarkup(item->description(), exportText("the description of the hotspot '%1'").arg(item->id()));
        hotspot.setAttribute(QStringLiteral("url"), url);
        hotspot.setAttribute(QStringLiteral("target"), item->target());
        for (const RtvConfigObjectHotspotPointItem *point : item->pointItems()) {
            QDomElement location = m_document.createElement(QStringLiteral("location"));
            place(location, point->column(), point->row(), point->state());
            // Uses the point's real column, row and state even where place wrote 0 for a reused
            // dimension, because the stored pixels belong to that frame.
            const QRect rect = placementRect(point->column(), point->row(), point->state());
            location.setAttribute(QStringLiteral("x"), relative(point->xPos(), rect.x(), rect.width()));
            location.setAttribute(QStringLiteral("y"), relative(point->yPos(), rect.y(), rect.height()));
            hotspot.appendChild(location);
        }
        const RtvConfigObject3DVector *vector = item->vector();
        const double vx = vector ? vector->x() : 0.0;
        const double vy = vector ? vector->y() : 0.0;
        const double vz = vector ? vector->z() : 0.0;
        // An item without a vector is written as "0|0|0"; x 0.5, y 0, z 1 gives "0.5|0|1".
        hotspot.setAttribute(QStringLiteral("vector"), QStringLiteral("%1|%2|%3").arg(vx).arg(vy).arg(vz));
        const QString customImage = item->customImage().isEmpty() ? QString() : projectFile(item->customImage(), true);
        // As the editor draws it: the default marker in place of a picture it does not draw. A file
        // the gate refuses stops the export where it is copied, as any file of the project's would.
        const bool reachable = !customImage.isEmpty() && project->fileGate().openFile(customImage).isOpen();
        // Asked only for a file that could be opened. An unreachable one keeps an empty refusal,
        // passes the test below and so gets to copyFile, where the failure is handled.
        const QString refusal = reachable ? hotspotPictureRefusal(*project, customImage) : QString();
        if (!refusal.isEmpty())
            addWarning(
                exportText("The hotspot \"%1\" is exported with its default marker. %2").arg(item->id(), refusal));
        // The three customimage attributes are written together or not at all; their absence means
        // the default marker.
        if (!customImage.isEmpty() && refusal.isEmpty()) {
            const QString target = uniqueTarget(QStringLiteral("media/"), customImage);
            copyFile(project->fileGate(), customImage, target, true);
            hotspot.setAttribute(QStringLiteral("customimage"), target);
            hotspot.setAttribute(QStringLiteral("customimagewidth"), item->width());
            hotspot.setAttribute(QStringLiteral("customimageheight"), item->height());
        }
        addCustomPropertyValues(item, hotspot);
    } else if (item->itemType() == 2) {
        QDomElement hotspot = m_document.createElement(QStringLiteral("polyhotspot"));
        hotspots.appendChild(hotspot);
        hotspot.setAttribute(QStringLiteral("id"), item->id());
        hotspot.setAttribute(QStringLiteral("title"), item->title());
        hotspot.setAttribute(QStringLiteral("description"), item->description());
        nameLeftOutMarkup(item->title(), exportText("the title of the hotspot '%1'").arg(item->id()));
        nameLeftOutMarkup(item->description(), exportText("the description of the hotspot '%1'").arg(item->id()));
        hotspot.setAttribute(QStringLiteral("url"), url);
        hotspot.setAttribute(QStringLiteral("target"), item->target());
        hotspot.setAttribute(QStringLiteral("reuse"), reuse);
        // One polygon element per placement, and each may hold several shapes.
        for (const RtvConfigObjectHotspotPolyItem *poly : item->polyItems()) {
            QDomElement polygon = m_document.createElement(QStringLiteral("polygon"));
            place(polygon, poly->column(), poly->row(), poly->state());
            const QRect rect = placementRect(poly->column(), poly->row(), poly->state());
            QStringList shapes;
            for (const QString &text : poly->polygons()) {
                // A fresh list for each shape, so that its vertices don't run into the next one's.
                QList<QPoint> points;
                parsePolygonPointList(text, points);
                QStringList vertices;
                for (const QPoint &p : std::as_const(points)) {
                    // The comma separates x from y, so decimals need a point; arg() with plain %1
                    // ignores the user's locale and guarantees that.
                    vertices.append(QStringLiteral("%1,%2")
                                        .arg(relative(p.x(), rect.x(), rect.width()))
                                        .arg(relative(p.y(), rect.y(), rect.height())));
                }
                shapes.append(vertices.join(QLatin1Char(';')));
            }
            // Points are joined by ";" and shapes by "|". In a 200 by 100 crop at the origin, the
            // points (50,25), (100,25), (100,50) become "0.25,0.25;0.5,0.25;0.5,0.5".
            polygon.setAttribute(QStringLiteral("vertices"), shapes.join(QLatin1Char('|')));
            hotspot.appendChild(polygon);
        }
        // Without colours of its own the item gets none of these attributes, and the shared ones
        // in polystyle are the only polygon colours written.
        if (!item->useDefaultColor()) {
            hotspot.setAttribute(QStringLiteral("backgroundcolor"), playerColor(item->backgroundColor()));
            hotspot.setAttribute(QStringLiteral("bordercolor"), playerColor(item->borderColor()));
            hotspot.setAttribute(QStringLiteral("backgroundalpha"),
                                 QString::number(item->backgroundColor().alphaF(), 'g', 6));
            hotspot.setAttribute(QStringLiteral("borderalpha"), QString::number(item->borderColor().alphaF(), 'g', 6));
        }
        addCustomPropertyValues(item, hotspot);
    }
}

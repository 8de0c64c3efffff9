// Writes the built-in component library into the folder named on the command line: one folder
// per category, as the components toolbox lists them. "Player Controls" holds component
// packages (a control bar, a zoom pair, a full-screen button, a hotspot marker), "Round Buttons"
// the buttons' faces as PNG icons with their over pictures. The build runs it; the application
// installs the folders with the other built-in categories.
#include "controlbar.h"

#include "base/rotavistaversion.h"

#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementcontainer.h"
#include "skin/elements/skinelementhotspot.h"
#include "skin/elements/skinelementrectangle.h"
#include "skin/elements/skinelementsvg.h"
#include "skineditor/components/skincomponentdocument.h"
#include "skineditor/components/skincomponentpackage.h"
#include "skineditor/model/skinmodel2.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>
#include <functional>

namespace {

constexpr int TopLeft = 0;
constexpr int BottomCentre = 7;
constexpr int BarDistanceFromEdge = 12;
constexpr int PreviewMargin = 20;
constexpr int MarkerSize = 32;
const QString Author = QStringLiteral("Rotavista");
const QString ComponentsCategory = QStringLiteral("Player Controls");
const QString IconsCategory = QStringLiteral("Round Buttons");

struct Component
{
    QString title;
    QString description;
    QString tags;
    std::function<void(const SkinSPtr &skin)> build;
};

// The hotspot template drawn for information hotspots: a ring around a dot.
QByteArray markerFace(const QString &ring)
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" viewBox=\"0 0 32 32\">"
                          "<circle cx=\"16\" cy=\"16\" r=\"13\" fill=\"#000000\" fill-opacity=\"0.35\" stroke=\"%1\" "
                          "stroke-width=\"3\"/><circle cx=\"16\" cy=\"16\" r=\"5\" fill=\"%1\"/></svg>")
        .arg(ring)
        .toUtf8();
}

void buildHotspotMarker(const SkinSPtr &skin)
{
    auto hotspot = QSharedPointer<SkinElementHotspot>::create(skin);
    hotspot->setSharedThis(hotspot);
    skin->root()->appendChild(hotspot);
    hotspot->setId(QStringLiteral("ht_info"));
    auto marker = QSharedPointer<SkinElementSvg>::create(skin);
    marker->setSharedThis(marker);
    hotspot->appendChild(marker);
    marker->setId(QStringLiteral("ht_info_marker"));
    // Centred on the hotspot's point.
    marker->setX(-MarkerSize / 2);
    marker->setY(-MarkerSize / 2);
    marker->setWidth(MarkerSize, true);
    marker->setHeight(MarkerSize, true);
    marker->normalData = markerFace(QStringLiteral("#ffffff"));
    marker->overData = markerFace(BuiltInControls::overDisc());
    marker->handCursor = true;
}

QList<Component> components()
{
    using namespace BuiltInControls;
    return {
        {QStringLiteral("Control Bar"),
         QStringLiteral("Turn, zoom, automatic rotation and full screen, centred at the bottom of the player."),
         QStringLiteral("controls|bar|buttons"),
         [](const SkinSPtr &skin) {
             addBar(skin, skin->root(), QStringLiteral("controlbar"), allButtons(), BottomCentre, 0,
                    BarDistanceFromEdge);
         }},
        {QStringLiteral("Zoom Buttons"), QStringLiteral("A zoom-in and a zoom-out button on one bar."),
         QStringLiteral("controls|zoom|buttons"),
         [](const SkinSPtr &skin) {
             addBar(skin, skin->root(), QStringLiteral("zoombar"), {zoomIn(), zoomOut()}, TopLeft, 0, 0);
         }},
        {QStringLiteral("Full Screen Button"), QStringLiteral("Switches the player to full screen and back."),
         QStringLiteral("controls|fullscreen|buttons"),
         [](const SkinSPtr &skin) { addButton(skin, skin->root(), fullscreen(), 0, 0); }},
        {QStringLiteral("Hotspot Marker"),
         QStringLiteral("A ring drawn at every information hotspot; it lights up under the pointer."),
         QStringLiteral("hotspot|marker"), buildHotspotMarker},
    };
}

// The component's elements as the editor shows them: rectangles and SVG faces, each child at its
// place in its parent. Only the kinds the built-in components use are drawn.
void paintElement(QPainter &painter, const SkinElementSPtr &element, const QPointF &origin)
{
    const QRectF box(origin, QSizeF(element->width(), element->height()));
    if (const auto rectangle = element.dynamicCast<SkinElementRectangle>()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(rectangle->backgroundColor);
        painter.drawRoundedRect(box, rectangle->borderRadius, rectangle->borderRadius);
    } else if (const auto svg = element.dynamicCast<SkinElementSvg>()) {
        // Bounded: the program's own built-in components.
        QSvgRenderer renderer(svg->normalData);
        renderer.render(&painter, box);
    }
    for (const SkinElementSPtr &child : element->children)
        paintElement(painter, child, origin + QPointF(child->x(), child->y()));
}

QRectF extent(const SkinElementSPtr &element, const QPointF &origin)
{
    QRectF box(origin, QSizeF(element->width(), element->height()));
    for (const SkinElementSPtr &child : element->children)
        box |= extent(child, origin + QPointF(child->x(), child->y()));
    return box;
}

// The top-level elements on a transparent background with a margin around them, each drawn
// from the corner of the component, as a selection is previewed.
QImage preview(const SkinSPtr &skin)
{
    QRectF bounds;
    for (const SkinElementSPtr &element : skin->root()->children)
        bounds |= extent(element, QPointF());
    const QRect area = bounds.toAlignedRect().adjusted(-PreviewMargin, -PreviewMargin, PreviewMargin, PreviewMargin);
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const SkinElementSPtr &element : skin->root()->children)
        paintElement(painter, element, -QPointF(area.topLeft()));
    return image;
}

bool writeComponents(const QDir &folder)
{
    for (const Component &component : components()) {
        const QSharedPointer<SkinModel2> skin = SkinModel2::create();
        component.build(skin);
        const QString path = SkinComponentPackage::newPackagePath(folder, component.title);
        if (!SkinComponentPackage::writeNew(path, component.title, Author, SkinComponentDocument::fromSkin(*skin),
                                            preview(skin))
            || !SkinComponentPackage::writeInfoItem(path, QStringLiteral("description"), component.description)
            || !SkinComponentPackage::writeInfoItem(path, QStringLiteral("tags"), component.tags)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return false;
        }
    }
    return true;
}

bool writePng(const QByteArray &svg, const QString &path)
{
    QImage image(BuiltInControls::ButtonSize, BuiltInControls::ButtonSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Bounded: the program's own built-in controls.
    QSvgRenderer(svg).render(&painter);
    painter.end();
    // file-gate: the program's own data folder (templates, skins, components, settings), no document names it
    if (image.save(path, "PNG"))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

// Each face as "<id>.png" with its over picture "<id>_o.png", which the toolbox pairs.
bool writeIcons(const QDir &folder)
{
    using namespace BuiltInControls;
    for (const Button &button : allButtons()) {
        if (!writePng(face(button.glyph, normalDisc()), folder.filePath(button.id + QStringLiteral(".png")))
            || !writePng(face(button.glyph, overDisc()), folder.filePath(button.id + QStringLiteral("_o.png"))))
            return false;
    }
    return true;
}

bool writeDescription(const QDir &folder, const QString &description)
{
    // file-gate: the program's own data folder (templates, skins, components, settings), no document names it
    QFile file(folder.filePath(QStringLiteral("info.json")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray json = "{\n  \"description\": \"" + description.toUtf8() + "\"\n}\n";
    return file.write(json) == json.size();
}

// A fresh, empty category folder: a component written twice would get a numbered name.
bool emptyCategory(const QDir &root, const QString &name, QDir &folder)
{
    folder = QDir(root.filePath(name));
    // file-gate: the program's own data folder (templates, skins, components, settings), no document names it
    // file-gate: the program's own data folder (templates, skins, components, settings), no document names it
    if (folder.exists() && !folder.removeRecursively())
        return false;
    // file-gate: the program's own data folder (templates, skins, components, settings), no document names it
    return root.mkpath(name);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // The packages record the version that wrote them.
    QGuiApplication::setApplicationVersion(QString::fromLatin1(RotavistaVersion));
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    fillSkinVocabulary();
    const QDir root(QString::fromLocal8Bit(argv[1]));
    QDir components;
    QDir icons;
    const bool written =
        emptyCategory(root, ComponentsCategory, components) && writeComponents(components)
        && writeDescription(components, QStringLiteral("Player controls of our own: a control bar, a zoom pair, a "
                                                       "full-screen button and a hotspot marker."))
        && emptyCategory(root, IconsCategory, icons) && writeIcons(icons)
        && writeDescription(icons, QStringLiteral("The control bar's round buttons as pictures, each with the "
                                                  "picture shown under the pointer."));
    if (!written) {
        std::fprintf(stderr, "cannot write the component library into %s\n", argv[1]);
        return 1;
    }
    return 0;
}

/*
 * Checks, through Qt's property system, how configuration wrapper classes map their properties to
 * child elements of an XML element. Four family functions hold tables with each property's
 * default, a value to write and the XML it must leave; a pair of test functions per family feeds
 * its table to checkProperty(). The same tables supply the expected property list of each class
 * and the factory that builds a wrapper from a class name, so readStoredText() and
 * writeEdgeCases() can use only classes listed there. Each row that needs a document builds its
 * own, so no state passes from one row to the next.
 */
#include "projectconfigfixture.h"

#include "config/configenumerations.h"

#include <QMetaProperty>
#include <QTest>

#include <functional>

namespace {

// One property as a fresh element reads it, a value written to it, and the text stored.
struct PropertyRow
{
    // Used for the lookup at run time and compared with the meta-object in declaredProperties(),
    // so both the spelling and the position of the row in its table count.
    const char *name;
    // Element name exactly as stored. It is not always the property name in lower case:
    // htmlTemplate is kept under template, autoSize under auto, and skinSvgToPng under a key of
    // mixed case.
    const char *key;
    // What the property gives while no element stands under key. An element that is present but
    // empty may read otherwise, as the sequencePattern row in readStoredText_data() shows.
    QVariant defaultValue;
    // Differs from defaultValue throughout the tables. With equal values the final read could not
    // tell a stored value from the fallback.
    QVariant written;
    // Every element under key after the write, as saved; plain text means <key>text</key>.
    const char *stored;
    // What reads back when it is not exactly what was written.
    QVariant readBack = {};
};

using Create = std::function<WzConfigNode *(const QDomElement &)>;

// Ties one wrapper class to its rows. A class without rows still counts: it adds nothing to the
// property tests, but declaredProperties() then demands that it declare no property of its own.
struct ClassProperties
{
    // Points to a static object of the class, so it stays valid after the list it was taken from
    // is gone. declaredProperties_data() relies on this when it puts the pointer into a column.
    const QMetaObject *metaObject;
    // Each call allocates a new wrapper that the caller owns; wrap() hands it to a unique_ptr at
    // once.
    Create create;
    QList<PropertyRow> rows;
    // Properties that are not stored under a key, declared after the others.
    QStringList unstored = {};
};

// Fixes the type at compile time so that later code can get from a class name to an object without
// knowing T. T needs a constructor taking a QDomElement, and its pointer must convert to
// WzConfigNode *. It also needs its own Q_OBJECT: otherwise staticMetaObject would be the one
// inherited from the base, and the rows would run under the base's name.
template <typename T>
ClassProperties properties(QList<PropertyRow> rows, QStringList unstored = {})
{
    return {&T::staticMetaObject, [](const QDomElement &element) { return new T(element); }, std::move(rows),
            std::move(unstored)};
}

// Default of lastModified. It is in local time like the value written in that row, whose stored
// form 2024-05-06T07:08:09 carries no zone suffix.
const QDateTime firstOf2020(QDate(2020, 1, 1), QTime(0, 0), Qt::LocalTime);

// Rows must follow the order in which a class declares its properties, since declaredProperties()
// compares the two lists item by item. Enumerations are given as numbers but stored as keywords:
// inputType 3 becomes sequence, controlType 1 becomes absolute and zoomMaxUnit 0 becomes factor.
QList<ClassProperties> projectFamily()
{
    // Maps come out sorted by key, because a QVariantMap orders its entries: translationsNames is
    // written as en, de and stored as de, en. Whole doubles lose their decimals, so zoomMax 4.0 is
    // stored as 4. In the comment row of the user data the expected text is already escaped XML,
    // where < and & become entities and > stays as it is.
    return {
        properties<RtvConfigObject>({{"filename", "filename", QString(), QStringLiteral("p.rtvx"), "p.rtvx"},
                                     {"basePath", "basepath", QString(), QStringLiteral("/img"), "/img"}},
                                    {QStringLiteral("userdata")}),
        // The tests run with the system locale de_DE.
        properties<RtvConfigObjectProjectSettings>({
            {"language", "language", QStringLiteral("de-DE"), QStringLiteral("fr-FR"), "fr-FR"},
            {"translateHotspotMedia", "translatehotspotmedia", true, false, "0"},
            {"translationsPath", "translationspath", QStringLiteral("translations"), QStringLiteral("tr"), "tr"},
            {"translationsAvailable", "translationsavailable", QVariantMap(),
             QVariantMap{{QStringLiteral("de"), QStringLiteral("1")}},
             R"(<translationsavailable><value id="de">1</value></translationsavailable>)"},
            {"translationsNames", "translationsnames", QVariantMap(),
             QVariantMap{{QStringLiteral("en"), QStringLiteral("English")},
                         {QStringLiteral("de"), QStringLiteral("Deutsch")}},
             R"(<translationsnames><value id="de">Deutsch</value><value id="en">English</value></translationsnames>)"},
            {"translationsEnabled", "translationsenabled", QVariantMap(),
             QVariantMap{{QStringLiteral("fr"), QStringLiteral("0")}},
             R"(<translationsenabled><value id="fr">0</value></translationsenabled>)"},
            {"cloudId", "cloudid", QString(), QStringLiteral("c1"), "c1"},
            {"cloudAccountId", "cloudaccountid", QString(), QStringLiteral("a1"), "a1"},
            {"cloudUploadIncomplete", "cloudincomplete", false, true, "1"},
        }),
        properties<RtvConfigObjectInput>({
            {"columns", "columns", 12, 24, "24"},
            {"rows", "rows", 1, 3, "3"},
            {"states", "states", 1, 2, "2"},
            {"animations", "animations", 1, 4, "4"},
            {"inputType", "type", 0, 3, "sequence"},
            {"sequencePattern", "sequencepattern", QStringLiteral("'image_'+ (row) + '_' + (column) + '.jpg'"),
             QStringLiteral("a"), "a"},
            {"modelFilename", "modelfilename", QString(), QStringLiteral("m.obj"), "m.obj"},
        }),
        properties<RtvConfigObjectInputImages>({}),
        properties<RtvConfigObjectInputImage>({
            {"orderId", "orderid", QString(), QStringLiteral("1,2,3,4"), "1,2,3,4"},
            {"filename", "filename", QString(), QStringLiteral("i.jpg"), "i.jpg"},
        }),
        properties<RtvConfigObjectControl>({
            {"wrapHorizontal", "wraphorizontal", true, false, "0"},
            {"wrapVertical", "wrapvertical", false, true, "1"},
            {"reverseHorizontal", "reversehorizontal", false, true, "1"},
            {"reverseVertical", "reversevertical", false, true, "1"},
            {"swapVerticalHorizontal", "swapverticalhorizontal", false, true, "1"},
            {"startColumn", "startcolumn", 0, 5, "5"},
            {"startRow", "startrow", 0, 2, "2"},
            {"startState", "startstate", 0, 1, "1"},
            {"controlType", "type", 0, 1, "absolute"},
            {"allowZoom", "allowzoom", true, false, "0"},
            {"autoMoveMode", "automovemode", true, false, "0"},
            {"zoomDefault", "zoomdefault", 1.0, 1.5, "1.5"},
            {"zoomMaxUnit", "zoommaxunit", 1, 0, "factor"},
            {"zoomMax", "zoommax", 2.0, 4.0, "4"},
            {"zoomMaxPixels", "zoommaxpixels", 2.0, 3.5, "3.5"},
            {"centerX", "centerx", 0.0, 0.25, "0.25"},
            {"centerY", "centery", 0.0, -0.5, "-0.5"},
            {"panMin", "panmin", 0.0, -180.0, "-180"},
            {"panMax", "panmax", 360.0, 180.0, "180"},
            {"tiltMin", "tiltmin", 0.0, -90.0, "-90"},
            {"tiltMax", "tiltmax", 90.0, 45.0, "45"},
        }),
        properties<RtvConfigObjectUserdata>({
            {"title", "title", QString(), QStringLiteral("T"), "T"},
            {"description", "description", QString(), QStringLiteral("D"), "D"},
            {"author", "author", QString(), QStringLiteral("A"), "A"},
            {"dateTime", "datetime", QString(), QStringLiteral("spring 2024"), "spring 2024"},
            {"copyright", "copyright", QString(), QStringLiteral("C"), "C"},
            {"source", "source", QString(), QStringLiteral("S"), "S"},
            {"information", "information", QString(), QStringLiteral("I"), "I"},
            {"comment", "comment", QString(), QStringLiteral("<&>"), "&lt;&amp;>"},
        }),
        properties<WzConfigCustomProperty>({
            {"variableName", "variablename", QString(), QStringLiteral("speed"), "speed"},
            {"description", "description", QString(), QStringLiteral("How fast"), "How fast"},
            {"defaultValue", "defaultvalue", QString(), QStringLiteral("5"), "5"},
        }),
        properties<WzConfigCustomPropsValues>({}),
        properties<WzConfigCustomPropValue>({
            {"variableName", "variablename", QString(), QStringLiteral("speed"), "speed"},
            {"propValue", "propvalue", QString(), QStringLiteral("7"), "7"},
        }),
    };
}

// Colours are stored as a hex triple, followed by a comma and the decimal alpha only if alpha is
// not 255. QColor(255, 0, 0, 128) gives #ff0000,128, whereas the opaque black in the masks gives
// just #000000.
QList<ClassProperties> imageProcessingFamily()
{
    // Two rows state a separate readBack because fractions are stored with six significant digits.
    // gamma 1.23456789 becomes 1.23457, and z 1234.5678 becomes 1234.57, its four digits before
    // the point leaving two after it. The rounded number is what reads back; the other fractions
    // here are short enough to come back as written.
    return {
        properties<RtvConfigObjectImageProcessing>({
            {"lastModified", "lastmodified", firstOf2020, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::LocalTime),
             "2024-05-06T07:08:09"},
        }),
        properties<RtvConfigObjectCrop>({
            {"enable", "enable", false, true, "1"},
            {"xpos", "xpos", 0, 10, "10"},
            {"ypos", "ypos", 0, 20, "20"},
            {"width", "width", 0, 300, "300"},
            {"height", "height", 0, 200, "200"},
            {"bgColor", "bgcolor", QColor(255, 255, 255, 255), QColor(255, 0, 0, 128), "#ff0000,128"},
            {"bgTransparent", "bgtransparent", false, true, "1"},
            {"orientation", "orientation", 0, 90, "90"},
        }),
        properties<RtvConfigObjectLevels>({
            {"enable", "enable", false, true, "1"},
            {"blackPoint", "blackpoint", 0, 10, "10"},
            {"gamma", "gamma", 1.0f, 1.23456789f, "1.23457", 1.23457f},
            {"whitePoint", "whitepoint", 255, 250, "250"},
            {"neutralColorRed", "neutralcolorred", 1.0f, 0.5f, "0.5"},
            {"neutralColorGreen", "neutralcolorgreen", 1.0f, 0.75f, "0.75"},
            {"neutralColorBlue", "neutralcolorblue", 1.0f, 0.1f, "0.1"},
        }),
        properties<RtvConfigObjectSharpen>({
            {"enable", "enable", false, true, "1"},
            {"amount", "amount", 60.0, 80.5, "80.5"},
            {"threshold", "threshold", 0.0, 2.0, "2"},
            {"radius", "radius", 1.2, 0.8, "0.8"},
        }),
        properties<RtvConfigObjectMasks>({
            {"enable", "enable", false, true, "1"},
            {"feather", "feather", 0, 3, "3"},
            {"color", "color", QColor(255, 255, 255, 255), QColor(0, 0, 0), "#000000"},
            {"maskTop", "masktop", false, true, "1"},
            {"maskBottom", "maskbottom", false, true, "1"},
            {"maskLeft", "maskleft", false, true, "1"},
            {"maskRight", "maskright", false, true, "1"},
        }),
        properties<RtvConfigObjectMaskPoly>({
            {"id", "id", QString(), QStringLiteral("m1"), "m1"},
            {"column", "column", 0, 1, "1"},
            {"row", "row", 0, 2, "2"},
            {"state", "state", 0, 3, "3"},
            {"reuseColumn", "reusecolumn", false, true, "1"},
            {"reuseRow", "reuserow", false, true, "1"},
            {"reuseState", "reusestate", false, true, "1"},
            {"polygon", "polygon", QString(), QStringLiteral("1,2 3,4"), "1,2 3,4"},
        }),
        properties<RtvConfigObjectTransform>({{"enable", "enable", false, true, "1"}}),
        properties<RtvConfigObjectTransformIndividual>({
            {"column", "column", 0, 1, "1"},
            {"row", "row", 0, 2, "2"},
            {"state", "state", 0, 3, "3"},
            {"offX", "offx", 0, 4, "4"},
            {"offY", "offy", 0, -5, "-5"},
        }),
        properties<RtvConfigObjectTransformDewobble>({
            {"row", "row", 0, 1, "1"},
            {"state", "state", 0, 2, "2"},
            {"anchorImage", "anchorimage", 0, 3, "3"},
            {"majorOffX", "majoroffx", 0, 4, "4"},
            {"majorOffY", "majoroffy", 0, 5, "5"},
            {"minorOffX", "minoroffx", 0, 6, "6"},
            {"minorOffY", "minoroffy", 0, 7, "7"},
            {"rowOffX", "rowoffx", 0, 8, "8"},
            {"rowOffY", "rowoffy", 0, -9, "-9"},
        }),
        properties<RtvConfigObjectTransform3D>({{"scale", "scale", 1.0, 2.5, "2.5"}}),
        properties<RtvConfigObject3DVector>({
            {"x", "x", 0.0, 1.5, "1.5"},
            {"y", "y", 0.0, -2.0, "-2"},
            {"z", "z", 0.0, 1234.5678, "1234.57", 1234.57},
        }),
        properties<RtvConfigObjectGuide>({
            {"id", "id", QString(), QStringLiteral("g1"), "g1"},
            {"position", "position", 0.0, 12.5, "12.5"},
            {"horizontal", "horizontal", true, false, "0"},
            {"mirrored", "mirrored", false, true, "1"},
            {"locked", "locked", false, true, "1"},
            {"unit", "unit", 0, 1, "percent"},
        }),
    };
}

// A list is stored as repeated elements of the same name, one for each entry and in list order.
// The empty middle entry of the polygons row still gets its element; without it the three entries
// would read back as two.
QList<ClassProperties> hotspotFamily()
{
    return {
        properties<RtvConfigObjectHotspots>({}),
        properties<RtvConfigObjectHotspotItem>({
            {"id", "id", QString(), QStringLiteral("h1"), "h1"},
            {"skinId", "skinid", QString(), QStringLiteral("s1"), "s1"},
            {"title", "title", QString(), QStringLiteral("T"), "T"},
            {"description", "description", QString(), QStringLiteral("D"), "D"},
            {"url", "url", QString(), QStringLiteral("https://example.org/"), "https://example.org/"},
            {"target", "target", QString(), QStringLiteral("_blank"), "_blank"},
            {"reuseColumn", "reusecolumn", false, true, "1"},
            {"reuseRow", "reuserow", false, true, "1"},
            {"reuseState", "reusestate", false, true, "1"},
            {"customImage", "customimage", QString(), QStringLiteral("c.png"), "c.png"},
            {"width", "width", 0, 32, "32"},
            {"height", "height", 0, 16, "16"},
            {"useDefaultColor", "usedefaultcolor", true, false, "0"},
            {"backgroundColor", "backgroundcolor", QColor(0, 0, 255, 64), QColor(255, 0, 0), "#ff0000"},
            {"borderColor", "bordercolor", QColor(0, 0, 255, 255), QColor(0, 255, 0, 10), "#00ff00,10"},
            {"itemType", "type", 0, 2, "poly"},
        }),
        properties<RtvConfigObjectHotspotPointItem>({
            {"column", "column", 0, 1, "1"},
            {"row", "row", 0, 2, "2"},
            {"state", "state", 0, 3, "3"},
            {"xPos", "xpos", 0, 40, "40"},
            {"yPos", "ypos", 0, -50, "-50"},
        }),
        properties<RtvConfigObjectHotspotPolyItem>({
            {"column", "column", 0, 1, "1"},
            {"row", "row", 0, 2, "2"},
            {"state", "state", 0, 3, "3"},
            {"polygons", "polygons", QStringList(),
             QStringList({QStringLiteral("1,1 2,2"), QStringLiteral(""), QStringLiteral("3,3")}),
             "<polygons>1,1 2,2</polygons><polygons></polygons><polygons>3,3</polygons>"},
        }),
    };
}

// levelTileEnabled is a flag held in an int: 3 is stored as 1 and reads back as 1, hence the extra
// value in that row. The default of levelSwitchBias, 0.4000000059604645, is the float 0.4 widened
// to double, while the 0.4 written is a double literal and is stored as plain 0.4. Enumeration
// values can be negative, as viewMode -1 is stored as disabled.
QList<ClassProperties> outputFamily()
{
    // A class lists only what it declares itself. imageScaling stands with
    // RtvConfigObjectOutputPlayer, although readStoredText_data() also reads it from
    // RtvConfigObjectOutputHtmlCss, which has it by inheritance; repeating the row there would
    // make declaredProperties() fail.
    return {
        properties<RtvConfigObjectOutput>({}),
        properties<RtvConfigObjectOutputItem>({
            {"filename", "filename", QString(), QStringLiteral("out.html"), "out.html"},
            {"quality", "quality", 90, 75, "75"},
            {"levelTileEnabled", "leveltileenabled", 1, 3, "1", 1},
            {"levelTileFormat", "leveltileformat", 0, 1, "1"},
            {"levelTileFilename", "leveltilefilename", QStringLiteral("tiles/c%c_l%r_%y_%x.jpg"),
             QStringLiteral("t/%x.png"), "t/%x.png"},
            {"levelTileOverlap", "leveltileoverlap", true, false, "0"},
            {"levelSwitchBias", "levelswitchbias", 0.4000000059604645, 0.4, "0.4"},
            {"levelMemRaw", "levelmemraw", 300, 100, "100"},
            {"levelMemBmp", "levelmembmp", 200, 50, "50"},
            {"levelQueueRaw", "levelqueueraw", 20, 10, "10"},
            {"levelQueueBmp", "levelqueuebmp", 5, 2, "2"},
            {"levelTileSize", "leveltilesize", 510, 254, "254"},
            {"levelTileGenerateFiles", "leveltilegeneratefiles", 1, 0, "0"},
            {"levelNumLoaded", "levelnumloaded", 1, 2, "2"},
            {"levelNumEmbeded", "levelnumembeded", 0, 1, "1"},
            {"levelNumDecoded", "levelnumdecoded", 1, 3, "3"},
        }),
        properties<RtvConfigObjectOutputPlayer>({
            {"windowWidth", "windowwidth", 640, 800, "800"},
            {"windowHeight", "windowheight", 480, 600, "600"},
            {"keepWindowAspectRatio", "keepwindowaspectratio", true, false, "0"},
            {"preview", "preview", 1, 2, "color"},
            {"previewResolution", "previewresolution", 4, 2, "2"},
            {"previewQuality", "previewquality", 25, 50, "50"},
            {"repeatLastImage", "repeatlastimage", false, true, "1"},
            {"tileWidth", "tilewidth", 0, 256, "256"},
            {"tileWidthAuto", "tilewidthauto", true, false, "0"},
            {"zoomDefault", "zoomdefault", 1.0, 1.5, "1.5"},
            {"zoomMax", "zoommax", 2.0, 3.0, "3"},
            {"centerX", "centerx", 0.0, 0.5, "0.5"},
            {"centerY", "centery", 0.0, 0.25, "0.25"},
            {"allowZoom", "allowzoom", false, true, "1"},
            {"autoMoveMode", "automovemode", true, false, "0"},
            {"autoPlay", "autoplay", 0, 2, "pingpong"},
            {"autoPlaySpeed", "autoplayspeed", 1.0, 2.5, "2.5"},
            {"autoPlayDelay", "autoplaydelay", 5.0, 10.0, "10"},
            {"massSimulation", "masssimulation", true, false, "0"},
            {"sensitivity", "sensitivity", 10, 5, "5"},
            {"locked", "locked", false, true, "1"},
            {"lockedWheel", "lockedwheel", false, true, "1"},
            {"invertWheel", "invertwheel", false, true, "1"},
            {"speedWheel", "speedwheel", 1.0f, 0.1f, "0.1"},
            {"trapWheel", "trapwheel", true, false, "0"},
            {"keyboardLocked", "keyboardlocked", false, true, "1"},
            {"mouseLocked", "mouselocked", false, true, "1"},
            {"dblclickFullscreen", "dblclickfullscreen", false, true, "1"},
            {"imageFormat", "imageformat", 0, 1, "1"},
            {"imagePath", "imagepath", QStringLiteral("images"), QStringLiteral("img"), "img"},
            {"preloadImages", "preloadimages", true, false, "0"},
            {"background", "background", true, false, "0"},
            {"backgroundColor", "backgroundcolor", QColor(255, 255, 255, 255), QColor(0, 0, 0, 0), "#000000,0"},
            {"exportHotspots", "exporthotspots", true, false, "0"},
            {"imageScaling", "imagescaling", 1, 4, "vertical"},
            {"customMenuText", "custommenutext", QString(), QStringLiteral("About"), "About"},
            {"customMenuLink", "custommenulink", QString(), QStringLiteral("a.html"), "a.html"},
            {"fullscreenContext", "fullscreencontext", false, true, "1"},
            {"hideAboutBox", "hideaboutbox", false, true, "1"},
        }),
        properties<RtvConfigObjectOutputHtmlCss>({
            {"skinFile", "skinfile", QString(), QStringLiteral("skin.xml"), "skin.xml"},
            {"skinImagePath", "skinimagepath", QStringLiteral("images"), QStringLiteral("skin"), "skin"},
            {"skinSvgToPng", "skinSvgToPng", false, true, "1"},
            {"skinConfiguration", "skinconfiguration", QVariantMap(),
             QVariantMap{{QStringLiteral("b"), QStringLiteral("2")}, {QStringLiteral("a"), QStringLiteral("1")}},
             R"(<skinconfiguration><value id="a">1</value><value id="b">2</value></skinconfiguration>)"},
            {"skinColorsConfiguration", "skincolorsconfiguration", QVariantMap(),
             QVariantMap{{QStringLiteral("c"), QStringLiteral("#fff")}},
             R"(<skincolorsconfiguration><value id="c">#fff</value></skincolorsconfiguration>)"},
            {"assets", "assets", QStringList(), QStringList({QStringLiteral("a.js"), QStringLiteral("b.css")}),
             "<assets>a.js</assets><assets>b.css</assets>"},
        }),
        properties<RtvConfigObjectOutputQtvr>({{"mouseDownState", "mousedownstate", -1, 2, "2"}}),
        properties<RtvConfigObjectOutputFlash>({
            {"version", "version", 9, 10, "10"},
            {"framerate", "framerate", 50, 30, "30"},
            {"skinFile", "skinfile", QString(), QStringLiteral("skin.swf"), "skin.swf"},
            {"controllerFile", "controllerfile", QString(), QStringLiteral("c.swf"), "c.swf"},
            {"controllerAlpha", "controlleralpha", 100, 50, "50"},
            {"controllerAnchor", "controlleranchor", 0, 4, "4"},
            {"scaling", "scaling", 1, 4, "showall"},
            {"networkAccess", "networkaccess", false, true, "1"},
            {"bitmapSmoothing", "bitmapsmoothing", true, false, "0"},
        }),
        properties<RtvConfigObjectOutputFlashLoading>({
            {"enabled", "enabled", false, true, "1"},
            {"anchor", "anchor", 0, 2, "2"},
            {"hideAboutBox", "hideaboutbox", false, true, "1"},
        }),
        properties<RtvConfigObjectOutputFlashLoadText>({
            {"left", "left", 10, 5, "5"},
            {"top", "top", 10, 6, "6"},
            {"color", "color", QColor(0, 0, 0, 255), QColor(255, 255, 255), "#ffffff"},
        }),
        properties<RtvConfigObjectOutputFlashLoadBar>({
            {"left", "left", 10, 1, "1"},
            {"top", "top", 30, 2, "2"},
            {"width", "width", 180, 100, "100"},
            {"height", "height", 10, 8, "8"},
            {"color", "color", QColor(0, 0, 224, 224), QColor(0, 0, 224), "#0000e0"},
            {"backColor", "backcolor", QColor(0, 0, 224, 128), QColor(1, 2, 3, 4), "#010203,4"},
        }),
        properties<RtvConfigObjectOutputFlashLoadImage>({
            {"left", "left", 10, 1, "1"},
            {"top", "top", 10, 2, "2"},
            {"filename", "filename", QString(), QStringLiteral("load.png"), "load.png"},
        }),
        properties<RtvConfigObjectOutputFlashCursor>({
            {"ownOnMovement", "ownonmovement", true, false, "0"},
            {"ownOnDefault", "ownondefault", true, false, "0"},
            {"imageFile", "imagefile", QString(), QStringLiteral("c.png"), "c.png"},
        }),
        properties<RtvConfigObjectOutputHtml>({
            {"enabled", "enabled", true, false, "0"},
            {"filename", "filename", QStringLiteral("output/index.html"), QStringLiteral("out/i.html"), "out/i.html"},
            {"htmlTemplate", "template", QStringLiteral("normal.wzt"), QStringLiteral("dark.wzt"), "dark.wzt"},
        }),
        properties<RtvConfigObjectOutputLevelTile>({
            {"width", "width", 0, 1024, "1024"},
            {"loadStart", "loadstart", false, true, "1"},
            {"decodeStart", "decodestart", false, true, "1"},
            {"embed", "embed", false, true, "1"},
        }),
        properties<RtvConfigObjectOutputMenuLink>({
            {"text", "text", QString(), QStringLiteral("Visit"), "Visit"},
            {"url", "url", QString(), QStringLiteral("page.html"), "page.html"},
        }),
        properties<RtvConfigObjectOutputPlayerHotspotText>({
            {"enabled", "enabled", true, false, "0"},
            {"autoSize", "auto", false, true, "1"},
            {"width", "width", 180, 200, "200"},
            {"height", "height", 20, 30, "30"},
            {"border", "border", true, false, "0"},
            {"background", "background", true, false, "0"},
            {"backgroundColor", "backgroundcolor", QColor(255, 255, 255, 255), QColor(255, 255, 0), "#ffff00"},
            {"textColor", "textcolor", QColor(0, 0, 0, 255), QColor(255, 0, 0), "#ff0000"},
            {"borderColor", "bordercolor", QColor(0, 0, 0, 255), QColor(0, 0, 255, 128), "#0000ff,128"},
            {"continuousMovement", "continuousMovement", true, false, "0"},
            {"borderRadius", "borderradius", 1, 4, "4"},
            {"textWrap", "textwrap", true, false, "0"},
        }),
        properties<RtvConfigObjectOutputHotspotStyle>({
            {"backgroundColor", "backgroundcolor", QColor(0, 0, 255, 64), QColor(255, 0, 0, 32), "#ff0000,32"},
            {"borderColor", "bordercolor", QColor(0, 0, 255, 255), QColor(0, 0, 0), "#000000"},
            {"viewMode", "viewmode", 0, -1, "disabled"},
        }),
    };
}

// Builds the tables anew on each call and returns them by value, so references into the result
// must not outlive it. A further family has to be added here as well, or creatorOf() will not find
// its classes and their property lists go unchecked.
QList<ClassProperties> allClasses()
{
    return projectFamily() + imageProcessingFamily() + hotspotFamily() + outputFamily();
}

// Searches the tables one by one. A miss means that a test row names a class no table holds;
// qFatal() then ends the program with that name, where an empty function would only fail later,
// when called.
Create creatorOf(const QByteArray &className)
{
    // The temporary list lives as long as the loop. Returning create by value copies the function
    // out before the list is destroyed.
    for (const ClassProperties &properties : allClasses()) {
        // QByteArray compares the characters of the C string here, not addresses, so a name typed
        // into a test row matches the one from the meta-object.
        if (className == properties.metaObject->className())
            return properties.create;
    }
    qFatal("no such class: %s", className.constData());
}

// A fresh element with the given children, wrapped as className; the document is
// kept alive by the element handle the wrapper holds.
std::unique_ptr<WzConfigNode> wrap(const QByteArray &className, const QString &children = QString())
{
    QDomDocument document;
    // The fragment is placed inside one root element, so it may be empty or hold several siblings,
    // such as two polygons elements with a row element between them. Special characters in it must
    // already be escaped as XML.
    if (!document.setContent(QStringLiteral("<element>%1</element>").arg(children)))
        qFatal("fixture does not parse: %s", qPrintable(children));
    // The raw pointer from the factory gets its owner here. From now on the tests work through the
    // base type and reach the members of the real class only by property name.
    return std::unique_ptr<WzConfigNode>(creatorOf(className)(document.documentElement()));
}

// Every direct child element named key, as saved.
QString storedUnder(const WzConfigNode &node, const QString &key)
{
    // Stays empty if there is no such child. An element that is present but empty still adds its
    // tags, so the result tells the two cases apart.
    QString text;
    // Goes from sibling to sibling by name, so elements with other names in between are passed
    // over and leave no trace in the result. The pieces are joined without a separator, in
    // document order.
    for (QDomElement child = node.node().firstChildElement(key); !child.isNull(); child = child.nextSiblingElement(key))
        text += xmlOf(child);
    return text;
}

// Makes one QTest row out of each table row. Values are matched with columns by position and type,
// and checkProperty() fetches them by name, so a changed column has to be changed in the
// declarations, in the streamed values and in the QFETCH lines.
void addPropertyRows(const QList<ClassProperties> &family)
{
    QTest::addColumn<QByteArray>("className");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("defaultValue");
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QVariant>("readBack");

    for (const ClassProperties &properties : family) {
        for (const PropertyRow &row : properties.rows) {
            const QString key = QString::fromLatin1(row.key);
            QString stored = QString::fromUtf8(row.stored);
            // A leading < marks complete elements, which are compared as they stand; this is how
            // maps and lists are given. Escaped text starts with an ampersand instead, so the user
            // data comment still counts as plain text and gets its tags.
            if (!stored.startsWith(u'<'))
                stored = QStringLiteral("<%1>%2</%1>").arg(key, stored);
            // An invalid readBack means the row gave none, and the written value is expected back.
            // A QVariant holding a null QString is still valid, so an empty string can be stated
            // as readBack. The tag, for example RtvConfigObjectCrop::xpos, stays unique because
            // each class is listed once.
            QTest::addRow("%s::%s", properties.metaObject->className(), row.name)
                << QByteArray(properties.metaObject->className()) << QByteArray(row.name) << key << row.defaultValue
                << row.written << stored << (row.readBack.isValid() ? row.readBack : row.written);
        }
    }
}

// Reads the default of an empty element, writes, and checks the stored text and what reads back.
void checkProperty()
{
    // QFETCH takes its values from the current row of whichever test function is running, which
    // lets four tests share this body. A failed check returns from this function only, so callers
    // must not do further work after it.
    QFETCH(QByteArray, className);
    QFETCH(QByteArray, name);
    QFETCH(QString, key);
    QFETCH(QVariant, defaultValue);
    QFETCH(QVariant, written);
    QFETCH(QString, stored);
    QFETCH(QVariant, readBack);

    const std::unique_ptr<WzConfigNode> node = wrap(className);
    // Has to come before the write, while the element is still absent. A name the class does not
    // declare would give an invalid QVariant here and fail the comparison.
    QCOMPARE(node->property(name), defaultValue);
    // Reading a default must not add an element. This can be seen only now, since after the write
    // the element exists anyway.
    QVERIFY(storedUnder(*node, key).isEmpty());

    // True only if the property is declared and the value converts to its type. With an undeclared
    // name QObject would merely add a dynamic property and return false. Whether the setter stored
    // anything is left to the next check.
    QVERIFY(node->setProperty(name, written));
    // Since storedUnder() joins the elements it finds, this catches a second element of the same
    // name as well as a wrong text.
    QCOMPARE(storedUnder(*node, key), stored);
    QCOMPARE(node->property(name), readBack);
}

} // namespace

// QTest calls each _data function first and then the test of the same name once per row. The first
// four pairs differ only in their table. The other three tests cover what a write to an empty
// element cannot show: the declared property lists, text that was not written by a setter, and
// writes onto existing elements or with values that do not fit.
class TestProjectConfigProperties : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs this once before the first test function and its data, so the registration is
    // done before a property is read or written.
    void initTestCase() { registerConfigEnumerations(); }

    void projectProperties_data() { addPropertyRows(projectFamily()); }
    void projectProperties() { checkProperty(); }
    void imageProcessingProperties_data() { addPropertyRows(imageProcessingFamily()); }
    void imageProcessingProperties() { checkProperty(); }
    void hotspotProperties_data() { addPropertyRows(hotspotFamily()); }
    void hotspotProperties() { checkProperty(); }
    void outputProperties_data() { addPropertyRows(outputFamily()); }
    void outputProperties() { checkProperty(); }

    // Uses the tables a second time, now as the expected list of names. This keeps them complete:
    // a property added to a class without a row, or moved to another place, fails here even though
    // the property tests still pass.
    void declaredProperties_data()
    {
        QTest::addColumn<const QMetaObject *>("metaObject");
        QTest::addColumn<QStringList>("expected");
        for (const ClassProperties &properties : allClasses()) {
            QStringList names;
            for (const PropertyRow &row : properties.rows)
                names.append(QString::fromLatin1(row.name));
            // Unstored names go last, so a class has to declare such properties after its stored
            // ones. For RtvConfigObject the list is filename, basePath, userdata.
            names += properties.unstored;
            QTest::newRow(properties.metaObject->className()) << properties.metaObject << names;
        }
    }

    // Each class declares exactly the properties of the tables, in their order.
    void declaredProperties()
    {
        QFETCH(const QMetaObject *, metaObject);
        QFETCH(QStringList, expected);

        QStringList declared;
        // propertyOffset() is the index of the first property the class declares itself, so
        // inherited ones such as QObject's objectName are left out. For a class that declares
        // none, offset and count are equal and the list stays empty.
        for (int i = metaObject->propertyOffset(); i < metaObject->propertyCount(); ++i)
            declared.append(QString::fromLatin1(metaObject->property(i).name()));
        QCOMPARE(declared, expected);
    }

    // Gives the getters hand-written XML, including text that no setter produces. The rows pin
    // down how an empty element, an unknown keyword and an unreadable value differ from an absent
    // element; the answer is not the same for every type of property.
    void readStoredText_data()
    {
        QTest::addColumn<QByteArray>("className");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("children");
        QTest::addColumn<QVariant>("expected");

        // Wraps the strings in the exact types of the columns. QTest turns a bare C string into a
        // QString, which does not fit a QByteArray column. className must occur in the tables,
        // because creatorOf() looks there.
        auto row = [](const char *title, const char *className, const char *name, const char *children,
                      const QVariant &expected) {
            QTest::newRow(title) << QByteArray(className) << QByteArray(name) << QString::fromUtf8(children)
                                 << expected;
        };
        // Keywords are matched with their case: factor reads as 0, while Factor in the next row is
        // not recognised and gives the default 1.
        row("zoom unit factor", "RtvConfigObjectControl", "zoomMaxUnit", "<zoommaxunit>factor</zoommaxunit>", 0);
        row("zoom unit unknown", "RtvConfigObjectControl", "zoomMaxUnit", "<zoommaxunit>Factor</zoommaxunit>", 1);
        row("control type unknown", "RtvConfigObjectControl", "controlType", "<type>mouse</type>", 0);
        row("input type case", "RtvConfigObjectInput", "inputType", "<type>QTVR</type>", 0);
        row("hotspot type unknown", "RtvConfigObjectHotspotItem", "itemType", "<type>circle</type>", 0);
        // An empty number element counts as missing and gives the default 12. Text that is not a
        // number, as in the next row, gives 0 and not the default.
        row("columns empty", "RtvConfigObjectInput", "columns", "<columns/>", 12);
        row("columns not a number", "RtvConfigObjectInput", "columns", "<columns>abc</columns>", 0);
        // The default of allowZoom is true, yet yes reads as false: once the element holds text,
        // the default no longer applies, even if the text is not a known flag value.
        row("allow zoom yes", "RtvConfigObjectControl", "allowZoom", "<allowzoom>yes</allowzoom>", false);
        // Unlike the empty columns element, an empty text element is a value of its own. It reads
        // as an empty string and does not bring back the default pattern.
        row("pattern empty", "RtvConfigObjectInput", "sequencePattern", "<sequencepattern/>", QString());
        // Gives an invalid QColor, which is different from the opaque white returned when the
        // element is absent.
        row("colour none", "RtvConfigObjectCrop", "bgColor", "<bgcolor>none</bgcolor>", QColor());
        // A missing alpha part means 255. The default of this property has alpha 64, which must
        // not be mixed into a colour that was stored without one.
        row("hotspot colour opaque", "RtvConfigObjectHotspotItem", "backgroundColor",
            "<backgroundcolor>#ff0000</backgroundcolor>", QColor(255, 0, 0));
        row("preview color", "RtvConfigObjectOutputPlayer", "preview", "<preview>color</preview>", 2);
        row("preview sepia", "RtvConfigObjectOutputPlayer", "preview", "<preview>sepia</preview>", 3);
        // The preview is the exception among the keyword properties here: unknown text gives 0,
        // although its default is 1. In the other rows with an unknown keyword the default comes
        // back. The empty element in the next row does give the default.
        row("preview unknown", "RtvConfigObjectOutputPlayer", "preview", "<preview>Color</preview>", 0);
        row("preview empty", "RtvConfigObjectOutputPlayer", "preview", "<preview/>", 1);
        // The getter folds numbers into a flag just as the setter does, so 5 reads as 1.
        row("level tiles 5", "RtvConfigObjectOutputItem", "levelTileEnabled", "<leveltileenabled>5</leveltileenabled>",
            1);
        // The default is 1, so this shows that a stored 0 is told apart from an absent element.
        row("level tiles 0", "RtvConfigObjectOutputItem", "levelTileGenerateFiles",
            "<leveltilegeneratefiles>0</leveltilegeneratefiles>", 0);
        row("image scaling unknown", "RtvConfigObjectOutputHtmlCss", "imageScaling", "<imagescaling>fit</imagescaling>",
            1);
        row("flash scaling unknown", "RtvConfigObjectOutputFlash", "scaling", "<scaling>fit</scaling>", 1);
        // The key is spelt with a capital M and element names are case-sensitive. The element in
        // lower case is therefore not found, and the default true is read in spite of the 0.
        row("continuous movement lower case", "RtvConfigObjectOutputPlayerHotspotText", "continuousMovement",
            "<continuousmovement>0</continuousmovement>", true);
        row("view mode show all", "RtvConfigObjectOutputHotspotStyle", "viewMode", "<viewmode>showall</viewmode>", 3);
        row("view mode empty", "RtvConfigObjectOutputHotspotStyle", "viewMode", "<viewmode/>", 0);
        // Again a key of mixed case: the 1 under the lower-case name is ignored and the default
        // false remains.
        row("svg to png lower case", "RtvConfigObjectOutputHtmlCss", "skinSvgToPng", "<skinsvgtopng>1</skinsvgtopng>",
            false);
    }

    void readStoredText()
    {
        QFETCH(QByteArray, className);
        QFETCH(QByteArray, name);
        QFETCH(QString, children);
        QFETCH(QVariant, expected);

        // property() returns its QVariant by value, so the wrapper can be a temporary that is
        // destroyed at the end of the statement.
        QCOMPARE(wrap(className, children)->property(name), expected);
    }

    // Covers writes whose result depends on what the element already holds, or whose value has no
    // stored form. children is the content before the write, key names the elements looked at
    // afterwards, and stored is their complete text, empty if none may be left.
    void writeEdgeCases_data()
    {
        QTest::addColumn<QByteArray>("className");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("children");
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");

        // No tags are added to stored here, unlike in addPropertyRows(). The rows need to tell no
        // element at all from an emptied one, and a plain text could not express that.
        auto row = [](const char *title, const char *className, const char *name, const char *children,
                      const QVariant &written, const char *key, const char *stored) {
            QTest::newRow(title) << QByteArray(className) << QByteArray(name) << QString::fromUtf8(children) << written
                                 << QString::fromLatin1(key) << QString::fromUtf8(stored);
        };
        // A value without keyword writes empty text: nothing when absent, an emptied element otherwise.
        row("enum without keyword, absent", "RtvConfigObjectControl", "controlType", "", 9, "type", "");
        row("enum without keyword, present", "RtvConfigObjectControl", "controlType", "<type>absolute</type>", 9,
            "type", "<type></type>");
        // The preview writes nothing at all for a value outside its table.
        row("preview 7, present", "RtvConfigObjectOutputPlayer", "preview", "<preview>color</preview>", 7, "preview",
            "<preview>color</preview>");
        // setProperty() still returns true in both preview rows. It reports that the setter could
        // be called with the value, not that something was stored.
        row("preview 7, absent", "RtvConfigObjectOutputPlayer", "preview", "", 7, "preview", "");
        // Whatever is not zero switches the flag on, negative numbers included, so -2 replaces the
        // stored 0 by 1.
        row("flag -2", "RtvConfigObjectOutputItem", "levelTileEnabled", "<leveltileenabled>0</leveltileenabled>", -2,
            "leveltileenabled", "<leveltileenabled>1</leveltileenabled>");
        // An empty list leaves no element, not even an empty one. The row element in between makes
        // the removal pass a foreign sibling; if it stopped there, b would remain.
        row("empty list", "RtvConfigObjectHotspotPolyItem", "polygons",
            "<polygons>a</polygons><row>1</row><polygons>b</polygons>", QStringList(), "polygons", "");
        // Covers a list shorter than the stored one. If only the first two elements were
        // overwritten, c would survive as a third polygon after x and y.
        row("two polygons replace three", "RtvConfigObjectHotspotPolyItem", "polygons",
            "<polygons>a</polygons><polygons>b</polygons><polygons>c</polygons><row>1</row>",
            QStringList({QStringLiteral("x"), QStringLiteral("y")}), "polygons",
            "<polygons>x</polygons><polygons>y</polygons>");
    }

    void writeEdgeCases()
    {
        QFETCH(QByteArray, className);
        QFETCH(QByteArray, name);
        QFETCH(QString, children);
        QFETCH(QVariant, written);
        QFETCH(QString, key);
        QFETCH(QString, stored);

        const std::unique_ptr<WzConfigNode> node = wrap(className, children);
        QVERIFY(node->setProperty(name, written));
        // Only the stored text is compared and not what reads back, because some of these values
        // cannot return: after writing preview 7 the element still says color.
        QCOMPARE(storedUnder(*node, key), stored);
    }
};

// A main of its own is needed because the environment has to be set before the application object
// exists. Under a German locale a number formatted by locale rules would read 1,5, whereas the
// tables expect 1.5.
int main(int argc, char *argv[])
{
    // A fixed system locale makes the language default known, and shows that no stored
    // number follows the locale.
    qputenv("LC_ALL", "de_DE.UTF-8");
    // On Unix the constructor adopts the locale from the environment, so setting the variable
    // after this line would come too late.
    QCoreApplication application(argc, argv);
    TestProjectConfigProperties test;
    // The result is the number of failed tests and becomes the exit status, so zero means that all
    // passed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_projectconfigproperties.moc"

/*
 * Constant tables pair the integer values of project settings with their keywords and, where the
 * interface shows them, English labels. registerConfigEnumerations() copies these rows into maps
 * private to this code and translates the labels on the way. The outside world sees the maps
 * through the const references in WzConfigEnum and through the placeholder functions at the end.
 * Because translation happens while the maps are filled, the translator has to be installed before
 * registration. Until then the references are valid but lead to empty maps.
 */
#include "config/configenumerations.h"

#include <QCoreApplication>

#include <optional>
#include <span>
#include <type_traits>

namespace {

// One row of an enumeration: the label is the English source text, translated in the
// enumeration's own context; null when the enumeration has no labels.
struct EnumEntry
{
    // Key of both the keyword and the label map. Two rows with one value in the same table would
    // leave only the later one, because QMap::insert() replaces.
    int value;
    // Plain Latin-1 text; it becomes a QString or a QByteArray depending on the enumeration it is
    // copied to.
    const char *keyword;
    // The null default lets a row stop after its keyword, as {1, "pixels"} does; assignEntry()
    // then stores no label for it.
    const char *label = nullptr;
};

// QT_TRANSLATE_NOOP only marks the text for extraction and leaves the English literal in the
// table. Its context has to match the one given to fill(), or the lookup finds no translation and
// the label stays English.
constexpr EnumEntry objectInputTypes[] = {
    {0, "images", QT_TRANSLATE_NOOP("ObjectInputType", "Individual Images")},
    {1, "strip", QT_TRANSLATE_NOOP("ObjectInputType", "Image Strip")},
    {2, "qtvr", QT_TRANSLATE_NOOP("ObjectInputType", "QuickTime VR")},
    {3, "sequence", QT_TRANSLATE_NOOP("ObjectInputType", "Image Sequence")},
    {4, "3dmodel", QT_TRANSLATE_NOOP("ObjectInputType", "3D Model")},
};

// Value, keyword and label are independent: 0 is stored as "grabber" but shown as
// "Grabber/Scroller", so a label can be reworded without touching project files.
constexpr EnumEntry objectControlTypes[] = {
    {0, "grabber", QT_TRANSLATE_NOOP("ObjectControlType", "Grabber/Scroller")},
    {1, "absolute", QT_TRANSLATE_NOOP("ObjectControlType", "Absolute")},
    {2, "joystick", QT_TRANSLATE_NOOP("ObjectControlType", "Joystick")},
};

// Rows without labels: enumKeyword() gives "pixels" for 1, while enumLabel() gives an empty
// string.
constexpr EnumEntry zoomMaxUnits[] = {
    {0, "factor"},
    {1, "pixels"},
};

// Keywords must stay distinct within a table, since a lookup by keyword returns the lowest value
// that carries it.
constexpr EnumEntry qtvrAutoPlayTypes[] = {
    {0, "off", QT_TRANSLATE_NOOP("QtvrAutoPlayType", "Off")},
    {1, "rotate", QT_TRANSLATE_NOOP("QtvrAutoPlayType", "Rotate")},
    {2, "pingpong", QT_TRANSLATE_NOOP("QtvrAutoPlayType", "Ping-Pong")},
    {3, "rotateonce", QT_TRANSLATE_NOOP("QtvrAutoPlayType", "Rotate Once")},
};

// Unlabelled, so these values have a keyword but no text for the interface.
constexpr EnumEntry hotspotItemTypes[] = {
    {0, "area"},
    {1, "point"},
    {2, "poly"},
};

// A link type needs two keywords for one value and one label, which EnumEntry cannot hold.
struct HotspotLinkEntry
{
    int value;
    // Goes into hotspotLinkType as bytes.
    const char *storedKeyword;
    // Goes into hotspotLinkTypePlayer as a QString.
    const char *playerKeyword;
    const char *label;
};

// Each row feeds two enumerations: value 3 is "info" in the stored form and "ht_info" for the
// player, with the label "Info" in both.
constexpr HotspotLinkEntry hotspotLinkTypes[] = {
    {0, "unknown", "", QT_TRANSLATE_NOOP("HotspotLinkType", "Unknown")},
    {1, "url", "ht_url", QT_TRANSLATE_NOOP("HotspotLinkType", "URL")},
    {2, "image", "ht_image", QT_TRANSLATE_NOOP("HotspotLinkType", "Image")},
    {3, "info", "ht_info", QT_TRANSLATE_NOOP("HotspotLinkType", "Info")},
    {4, "video", "ht_video", QT_TRANSLATE_NOOP("HotspotLinkType", "Video")},
    {5, "pdf", "ht_pdf", QT_TRANSLATE_NOOP("HotspotLinkType", "PDF")},
};

// Finer kinds of link, numbered on their own: 2 is "videourl" here but "image" in
// hotspotLinkTypes, so the two integers must not be mixed.
constexpr EnumEntry hotspotLinkSubTypes[] = {
    {0, "unknown"}, {1, "videofile"}, {2, "videourl"}, {3, "videovimeo"}, {4, "videoyoutube"},
};

// Not interchangeable with scalingTypes: both have "no" at 0, but 1 is "stage" here and "min"
// there.
constexpr EnumEntry flashScalingTypes[] = {
    {0, "no"}, {1, "stage"}, {2, "noborder"}, {3, "exact"}, {4, "showall"},
};

constexpr EnumEntry scalingTypes[] = {
    {0, "no", QT_TRANSLATE_NOOP("ScalingType", "None")},
    {1, "min", QT_TRANSLATE_NOOP("ScalingType", "Min")},
    {2, "max", QT_TRANSLATE_NOOP("ScalingType", "Max")},
    {3, "horizontal", QT_TRANSLATE_NOOP("ScalingType", "Horizontal")},
    {4, "vertical", QT_TRANSLATE_NOOP("ScalingType", "Vertical")},
};

// Here -1 is a real value, "disabled". A caller of enumValue() that passes -1 as fallback cannot
// tell an unknown keyword from that mode.
constexpr EnumEntry polygonViewModes[] = {
    {-1, "disabled", QT_TRANSLATE_NOOP("PolygonViewMode", "Disabled")},
    {0, "hidden", QT_TRANSLATE_NOOP("PolygonViewMode", "Always Hidden")},
    {1, "visible", QT_TRANSLATE_NOOP("PolygonViewMode", "Always Visible")},
    {2, "showone", QT_TRANSLATE_NOOP("PolygonViewMode", "Show Current")},
    {3, "showall", QT_TRANSLATE_NOOP("PolygonViewMode", "Show All")},
};

constexpr EnumEntry guideUnits[] = {
    {0, "pixels", QT_TRANSLATE_NOOP("GuideUnit", "Pixels")},
    {1, "percent", QT_TRANSLATE_NOOP("GuideUnit", "Percent")},
};

// Unlike EnumEntry, a row may lack a number, and its label is filed under the keyword.
struct PlaceholderEntry
{
    // Empty for "r", which has a label and can be offered in menus but has no integer form.
    std::optional<int> value;
    const char *keyword;
    const char *label;
};

// Keywords are case-sensitive: "b" and "B" are different placeholders.
constexpr PlaceholderEntry placeholders[] = {
    {0, "b", QT_TRANSLATE_NOOP("Placeholder", "bytes loaded")},
    {1, "t", QT_TRANSLATE_NOOP("Placeholder", "bytes total")},
    {2, "B", QT_TRANSLATE_NOOP("Placeholder", "kilo bytes loaded")},
    {3, "T", QT_TRANSLATE_NOOP("Placeholder", "kilo bytes total")},
    {4, "p", QT_TRANSLATE_NOOP("Placeholder", "percentage loaded")},
    {5, "ap", QT_TRANSLATE_NOOP("Placeholder", "current pan angle")},
    {7, "at", QT_TRANSLATE_NOOP("Placeholder", "current tilt angle")},
    {8, "af", QT_TRANSLATE_NOOP("Placeholder", "current field of view")},
    {14, "hs", QT_TRANSLATE_NOOP("Placeholder", "hotspot title")},
    {15, "hd", QT_TRANSLATE_NOOP("Placeholder", "hotspot description")},
    {16, "hu", QT_TRANSLATE_NOOP("Placeholder", "hotspot URL")},
    {17, "ht", QT_TRANSLATE_NOOP("Placeholder", "hotspot target")},
    {18, "hap", QT_TRANSLATE_NOOP("Placeholder", "hotspot pan")},
    {19, "hat", QT_TRANSLATE_NOOP("Placeholder", "hotspot tilt")},
    {25, "hc", QT_TRANSLATE_NOOP("Placeholder", "hotspot custom image url")},
    {26, "hid", QT_TRANSLATE_NOOP("Placeholder", "hotspot id")},
    {27, "hSid", QT_TRANSLATE_NOOP("Placeholder", "hotspot skin id")},
    {std::nullopt, "r", QT_TRANSLATE_NOOP("Placeholder", "player base path")},
    {28, "ut", QT_TRANSLATE_NOOP("Placeholder", "user data title")},
    {29, "ud", QT_TRANSLATE_NOOP("Placeholder", "user data description")},
    {30, "ua", QT_TRANSLATE_NOOP("Placeholder", "user data author")},
    {31, "ue", QT_TRANSLATE_NOOP("Placeholder", "user data date/time")},
    {32, "uc", QT_TRANSLATE_NOOP("Placeholder", "user data copyright")},
    {33, "us", QT_TRANSLATE_NOOP("Placeholder", "user data source")},
    {34, "ui", QT_TRANSLATE_NOOP("Placeholder", "user data information")},
    {35, "uo", QT_TRANSLATE_NOOP("Placeholder", "user data comment")},
    {58, "ctag", QT_TRANSLATE_NOOP("Placeholder", "cloner tag/id")},
    {59, "ctitle", QT_TRANSLATE_NOOP("Placeholder", "cloner title")},
    {61, "cdesc", QT_TRANSLATE_NOOP("Placeholder", "cloner description")},
    {62, "row", QT_TRANSLATE_NOOP("Placeholder", "current row")},
    {63, "col", QT_TRANSLATE_NOOP("Placeholder", "current column")},
    {64, "state", QT_TRANSLATE_NOOP("Placeholder", "current state")},
    {65, "rows", QT_TRANSLATE_NOOP("Placeholder", "rows")},
    {66, "cols", QT_TRANSLATE_NOOP("Placeholder", "columns")},
    {67, "states", QT_TRANSLATE_NOOP("Placeholder", "states")},
    {68, "az", QT_TRANSLATE_NOOP("Placeholder", "current zoom")},
};

// The writable maps behind the public references. They have internal linkage, so only the
// functions here can change them.
WzTextEnumeration objectInputType;
WzTextEnumeration objectControlType;
// Byte keywords: code that looks up a value here has to pass a QByteArray, not a QString.
WzLatin1Enumeration zoomMaxUnit;
WzTextEnumeration qtvrAutoPlayType;
WzTextEnumeration hotspotItemType;
WzLatin1Enumeration hotspotLinkType;
WzTextEnumeration hotspotLinkTypePlayer;
WzTextEnumeration hotspotLinkSubType;
WzTextEnumeration scalingType;
WzTextEnumeration flashScalingType;
WzLatin1Enumeration polygonViewMode;
WzTextEnumeration guideUnit;
WzTextEnumeration placeholder;
// Keyed by keyword rather than by value so that "r" can have a label. As a result
// placeholder.labels stays empty and enumLabel() finds nothing for a placeholder.
QMap<QString, QString> placeholderLabels;
QMap<PlaceholderGroup, QStringList> placeholderGroups;

// Stores one row. insert() replaces what an earlier run stored under the same value, so filling
// twice neither duplicates rows nor keeps labels of the previous language.
template <typename Keyword>
void assignEntry(WzEnumeration<Keyword> &enumeration, const char *context, int value, const char *keyword,
                 const char *label)
{
    // Only the branch that fits the keyword type is compiled for each instantiation, so each map
    // receives its own string type without an implicit conversion.
    if constexpr (std::is_same_v<Keyword, QByteArray>)
        enumeration.keywords.insert(value, QByteArray(keyword));
    else
        enumeration.keywords.insert(value, QString::fromLatin1(keyword));
    // Without a label no entry is made, and enumLabel() returns an empty string for the value.
    if (label)
        enumeration.labels.insert(value, QCoreApplication::translate(context, label));
}

// Keyword is deduced from the enumeration alone; the constant array converts to the span, which
// carries its length, so a table can grow without a count to update.
template <typename Keyword>
void fill(WzEnumeration<Keyword> &enumeration, const char *context, std::span<const EnumEntry> entries)
{
    for (const EnumEntry &entry : entries)
        assignEntry(enumeration, context, entry.value, entry.keyword, entry.label);
}

void fillHotspotLinkTypes()
{
    // Both enumerations use this one context because the labels in the table are marked with it; a
    // context named after the player variant would find no translations.
    const char *context = "HotspotLinkType";
    for (const HotspotLinkEntry &entry : hotspotLinkTypes) {
        assignEntry(hotspotLinkType, context, entry.value, entry.storedKeyword, entry.label);
        assignEntry(hotspotLinkTypePlayer, context, entry.value, entry.playerKeyword, entry.label);
    }
}

// Fills two maps from one table. The row for 5 puts "ap" into placeholder.keywords and its label
// under "ap"; the row for "r" adds only the label.
void fillPlaceholders()
{
    for (const PlaceholderEntry &entry : placeholders) {
        const QString keyword = QString::fromLatin1(entry.keyword);
        // Reading an empty optional is undefined behaviour, so a row without a number must skip
        // this insert.
        if (entry.value)
            placeholder.keywords.insert(*entry.value, keyword);
        // QString keys compare case-sensitively, so "b" and "B" keep separate labels.
        placeholderLabels.insert(keyword, QCoreApplication::translate("Placeholder", entry.label));
    }
}

// The order inside each list is the order callers receive. A keyword may stand in several groups,
// as "ctag" does in Cloner and ClonerShort, and needs a row in placeholders, or placeholderLabel()
// returns an empty string for it.
void fillPlaceholderGroups()
{
    placeholderGroups = {
        {PlaceholderGroup::Loading,
         {QStringLiteral("b"), QStringLiteral("t"), QStringLiteral("B"), QStringLiteral("T"), QStringLiteral("p")}},
        {PlaceholderGroup::Position,
         {QStringLiteral("ap"), QStringLiteral("at"), QStringLiteral("az"), QStringLiteral("col"),
          QStringLiteral("row"), QStringLiteral("state")}},
        {PlaceholderGroup::Hotspot,
         {QStringLiteral("hs"), QStringLiteral("hd"), QStringLiteral("hu"), QStringLiteral("ht"), QStringLiteral("hc"),
          QStringLiteral("hid"), QStringLiteral("hSid"), QStringLiteral("r")}},
        {PlaceholderGroup::UserData,
         {QStringLiteral("ut"), QStringLiteral("ud"), QStringLiteral("ua"), QStringLiteral("ue"), QStringLiteral("uc"),
          QStringLiteral("us"), QStringLiteral("ui"), QStringLiteral("uo")}},
        {PlaceholderGroup::Cloner, {QStringLiteral("ctag"), QStringLiteral("ctitle"), QStringLiteral("cdesc")}},
        {PlaceholderGroup::ClonerShort, {QStringLiteral("ctag"), QStringLiteral("ctitle")}},
        {PlaceholderGroup::Object, {QStringLiteral("cols"), QStringLiteral("rows"), QStringLiteral("states")}},
    };
}

} // namespace

namespace WzConfigEnum {
// These bind to the maps themselves, not to copies, so what registration fills in later is visible
// through them, while callers cannot modify it.
const WzTextEnumeration &ObjectInputType = objectInputType;
const WzTextEnumeration &ObjectControlType = objectControlType;
const WzLatin1Enumeration &ZoomMaxUnit = zoomMaxUnit;
const WzTextEnumeration &QtvrAutoPlayType = qtvrAutoPlayType;
const WzTextEnumeration &HotspotItemType = hotspotItemType;
const WzLatin1Enumeration &HotspotLinkType = hotspotLinkType;
const WzTextEnumeration &HotspotLinkTypePlayer = hotspotLinkTypePlayer;
const WzTextEnumeration &HotspotLinkSubType = hotspotLinkSubType;
const WzTextEnumeration &ScalingType = scalingType;
const WzTextEnumeration &FlashScalingType = flashScalingType;
const WzLatin1Enumeration &PolygonViewMode = polygonViewMode;
const WzTextEnumeration &GuideUnit = guideUnit;
const WzTextEnumeration &Placeholder = placeholder;
} // namespace WzConfigEnum

// The order of the fills is free, since none reads what another wrote. The maps have no lock, so a
// repeated run, for instance after a language change, must not overlap with lookups on other
// threads.
void registerConfigEnumerations()
{
    fill(objectInputType, "ObjectInputType", objectInputTypes);
    fill(objectControlType, "ObjectControlType", objectControlTypes);
    // No row of this table has a label, so the context given here is never used for a translation.
    fill(zoomMaxUnit, "ZoomMaxUnit", zoomMaxUnits);
    fill(qtvrAutoPlayType, "QtvrAutoPlayType", qtvrAutoPlayTypes);
    fill(hotspotItemType, "HotspotItemType", hotspotItemTypes);
    fillHotspotLinkTypes();
    fill(hotspotLinkSubType, "HotspotLinkSubType", hotspotLinkSubTypes);
    fill(flashScalingType, "FlashScalingType", flashScalingTypes);
    fill(scalingType, "ScalingType", scalingTypes);
    fill(polygonViewMode, "PolygonViewMode", polygonViewModes);
    fill(guideUnit, "GuideUnit", guideUnits);
    fillPlaceholders();
    // Assigned rather than appended, so that running this again cannot repeat menu entries.
    fillPlaceholderGroups();
}

// Takes the bare keyword, such as "ap", not the "$(ap)" form; an unknown keyword gives an empty
// string.
QString placeholderLabel(const QString &keyword)
{
    return placeholderLabels.value(keyword);
}

// A group that is not in the map, as before registration, gives an empty list.
QStringList placeholderGroup(PlaceholderGroup group)
{
    return placeholderGroups.value(group);
}

// Works on the complete text with "$(" and ")", unlike placeholderLabel(): "$(hap)" is numeric,
// "hap" is not.
bool isNumericPlaceholder(const QString &text)
{
    // Built on the first call and kept, and independent of registerConfigEnumerations().
    static const QStringList numericPlaceholders = {
        QStringLiteral("$(alt)"), QStringLiteral("$(altf)"), QStringLiteral("$(hdg)"),
        QStringLiteral("$(hap)"), QStringLiteral("$(hat)"),
    };
    // The first test accepts whatever begins with this prefix and is case-sensitive, so "$(hd)"
    // does not pass it; the other names must match as a whole.
    return text.startsWith(QLatin1String("$(hD")) || numericPlaceholders.contains(text);
}

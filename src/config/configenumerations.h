#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <type_traits>

// The small enumerations of project settings: integers in memory, keywords in the
// project file, translated labels in the user interface. The tables are empty until
// registerConfigEnumerations() runs at start-up and read-only afterwards, so lookups
// need no lock; a lookup in an unfilled table behaves as for a missing entry.
template <typename Keyword>
struct WzEnumeration
{
    QMap<int, Keyword> keywords; // ascending by value, which decides lookups by keyword
    QMap<int, QString> labels;   // translated once at registration; empty when unlabelled
};

using WzTextEnumeration = WzEnumeration<QString>;
// Enumerations whose keywords are compared as bytes, read through latin1Value().
using WzLatin1Enumeration = WzEnumeration<QByteArray>;

namespace WzConfigEnum {
extern const WzTextEnumeration &ObjectInputType;
extern const WzTextEnumeration &ObjectControlType;
extern const WzLatin1Enumeration &ZoomMaxUnit;
extern const WzTextEnumeration &QtvrAutoPlayType;
extern const WzTextEnumeration &HotspotItemType;
// Stored keywords of a hotspot's "linktype" element.
extern const WzLatin1Enumeration &HotspotLinkType;
// The keywords the player understands ("ht_url", ...); same labels as HotspotLinkType.
extern const WzTextEnumeration &HotspotLinkTypePlayer;
extern const WzTextEnumeration &HotspotLinkSubType;
extern const WzTextEnumeration &ScalingType;
extern const WzTextEnumeration &FlashScalingType;
extern const WzLatin1Enumeration &PolygonViewMode;
extern const WzTextEnumeration &GuideUnit;
// Keywords of the "$(keyword)" text placeholders; their labels are keyed by keyword,
// see placeholderLabel().
extern const WzTextEnumeration &Placeholder;
} // namespace WzConfigEnum

// Placeholders offered together by topic in menus and the logic editor.
enum class PlaceholderGroup { Loading, Position, Hotspot, UserData, Cloner, ClonerShort, Object };

// Fills every table above, translating the labels with the translation installed now.
void registerConfigEnumerations();

// The keyword of value; empty when the value has none.
template <typename Keyword>
Keyword enumKeyword(const WzEnumeration<Keyword> &enumeration, int value)
{
    return enumeration.keywords.value(value);
}

// The lowest value whose keyword equals keyword exactly (case-sensitive), else fallback.
template <typename Keyword>
int enumValue(const WzEnumeration<Keyword> &enumeration, const std::type_identity_t<Keyword> &keyword, int fallback)
{
    return enumeration.keywords.key(keyword, fallback);
}

// The translated label of value; empty when there is none.
template <typename Keyword>
QString enumLabel(const WzEnumeration<Keyword> &enumeration, int value)
{
    return enumeration.labels.value(value);
}

// The translated label of a placeholder keyword ("r" has one without having a value).
QString placeholderLabel(const QString &keyword);

// The keywords of a group, in menu order.
QStringList placeholderGroup(PlaceholderGroup group);

// Whether a placeholder text stands for a number, to be compared and offered as one.
bool isNumericPlaceholder(const QString &text);

#pragma once

// One line per setting of a configuration class: each macro declares a Qt property
// (READ named like the property, WRITE set<Name>, no NOTIFY) together with both
// public accessors, which call the WzConfigNode operation of the property's type with
// a fixed key and default. Nothing else is needed; the properties show in the
// meta-object, so panels, templates and tests can walk them by name.
//
//   class RtvConfigObjectInput : public WzConfigNode
//   {
//       Q_OBJECT
//       WZ_CONFIG_PROPERTY(int, columns, Columns, "columns", 12)
//       WZ_CONFIG_PROPERTY(QString, sequencePattern, SequencePattern, "sequencepattern",
//                          "'image_'+ (row) + '_' + (column) + '.jpg'")
//       WZ_CONFIG_PROPERTY(bool, visible, Visible, "visible", true)
//       WZ_CONFIG_PROPERTY(double, zoom, Zoom, "zoom", 1.0)
//       WZ_CONFIG_PROPERTY(float, opacity, Opacity, "opacity", 1.0f)
//       WZ_CONFIG_PROPERTY(QColor, backgroundColor, BackgroundColor, "backgroundcolor",
//                          QColor(255, 255, 255, 0))
//       WZ_CONFIG_PROPERTY(QDateTime, lastModified, LastModified, "lastmodified",
//                          QDateTime(QDate(2020, 1, 1), QTime(0, 0)))
//       WZ_CONFIG_PROPERTY(QStringList, tags, Tags, "tags", QStringList())
//       WZ_CONFIG_MAP(translationsNames, TranslationsNames, "translationsnames")
//       // Enumerations: table, default keyword, then the value read for unknown text.
//       // Latin-1 tables (ZoomMaxUnit, PolygonViewMode, HotspotLinkType) are read
//       // through latin1Value automatically; the macro is the same.
//       WZ_CONFIG_ENUM(inputType, InputType, "type", WzConfigEnum::ObjectInputType, "images", 0)
//       WZ_CONFIG_ENUM(zoomMaxUnit, ZoomMaxUnit, "zoommaxunit", WzConfigEnum::ZoomMaxUnit, "pixels", 1)
//   public:
//       explicit RtvConfigObjectInput(const QDomNode &node) : WzConfigNode(node) {}
//   };
//
// The default is an expression evaluated on every read, so it may call functions.
// A default holding a top-level comma must be wrapped in parentheses
// (QStringList{"a", "b"} becomes (QStringList{"a", "b"})). The macros leave the class
// in its public section.
//
// QDate and QVariant properties are declared the same way.

#include "config/configenumerations.h"
#include "config/wzconfignode.h"

#include <type_traits>

// Maps a property type onto its node operations.
template <typename T>
struct WzConfigValue;

template <>
struct WzConfigValue<QString>
{
    static QString read(const WzConfigNode &node, const QByteArray &key, const QString &defaultValue)
    {
        return node.stringValue(key, defaultValue);
    }
    static void write(WzConfigNode &node, const QByteArray &key, const QString &value)
    {
        node.setStringValue(key, value);
    }
};

template <>
struct WzConfigValue<int>
{
    static int read(const WzConfigNode &node, const QByteArray &key, int defaultValue)
    {
        return node.intValue(key, defaultValue);
    }
    static void write(WzConfigNode &node, const QByteArray &key, int value) { node.setIntValue(key, value); }
};

// Booleans are stored as the integers 1 and 0.
template <>
struct WzConfigValue<bool>
{
    static bool read(const WzConfigNode &node, const QByteArray &key, bool defaultValue)
    {
        return node.intValue(key, defaultValue ? 1 : 0) != 0;
    }
    static void write(WzConfigNode &node, const QByteArray &key, bool value) { node.setIntValue(key, value ? 1 : 0); }
};

template <>
struct WzConfigValue<double>
{
    static double read(const WzConfigNode &node, const QByteArray &key, double defaultValue)
    {
        return node.doubleValue(key, defaultValue);
    }
    static void write(WzConfigNode &node, const QByteArray &key, double value) { node.setDoubleValue(key, value); }
};

// Single precision goes through the real encoding, so 0.1f is stored as 0.1.
template <>
struct WzConfigValue<float>
{
    static float read(const WzConfigNode &node, const QByteArray &key, float defaultValue)
    {
        return static_cast<float>(node.doubleValue(key, defaultValue));
    }
    static void write(WzConfigNode &node, const QByteArray &key, float value)
    {
        node.setDoubleValue(key, static_cast<double>(value));
    }
};

template <>
struct WzConfigValue<QColor>
{
    static QColor read(const WzConfigNode &node, const QByteArray &key, const QColor &defaultValue)
    {
        return node.colorValue(key, defaultValue);
    }
    static void write(WzConfigNode &node, const QByteArray &key, const QColor &value)
    {
        node.setColorValue(key, value);
    }
};

template <>
struct WzConfigValue<QDate>
{
    static QDate read(const WzConfigNode &node, const QByteArray &key, const QDate &defaultValue)
    {
        return node.dateValue(key, defaultValue);
    }
    static void write(WzConfigNode &node, const QByteArray &key, const QDate &value) { node.setDateValue(key, value); }
};

template <>
struct WzConfigValue<QDateTime>
{
    static QDateTime read(const WzConfigNode &node, const QByteArray &key, const QDateTime &defaultValue)
    {
        return node.dateTimeValue(key, defaultValue);
    }
    static void write(WzConfigNode &node, const QByteArray &key, const QDateTime &value)
    {
        node.setDateTimeValue(key, value);
    }
};

template <>
struct WzConfigValue<QVariant>
{
    static QVariant read(const WzConfigNode &node, const QByteArray &key, const QVariant &defaultValue)
    {
        return node.variantValue(key, defaultValue);
    }
    static void write(WzConfigNode &node, const QByteArray &key, const QVariant &value)
    {
        node.setVariantValue(key, value);
    }
};

template <>
struct WzConfigValue<QStringList>
{
    static QStringList read(const WzConfigNode &node, const QByteArray &key, const QStringList &defaultValue)
    {
        return node.stringListValue(key, defaultValue);
    }
    static void write(WzConfigNode &node, const QByteArray &key, const QStringList &value)
    {
        node.setStringListValue(key, value);
    }
};

// Enumerations: an int in the property, its keyword in the file. Unknown text reads
// as fallback, which is the value of the default keyword.
struct WzConfigKeyword
{
    static int read(const WzConfigNode &node, const QByteArray &key, const WzTextEnumeration &enumeration,
                    const char *defaultKeyword, int fallback)
    {
        return enumValue(enumeration, node.stringValue(key, QString::fromLatin1(defaultKeyword)), fallback);
    }
    static int read(const WzConfigNode &node, const QByteArray &key, const WzLatin1Enumeration &enumeration,
                    const char *defaultKeyword, int fallback)
    {
        return enumValue(enumeration, node.latin1Value(key, defaultKeyword), fallback);
    }
    // A value without keyword writes empty text, which leaves an absent element absent.
    template <typename Keyword>
    static void write(WzConfigNode &node, const QByteArray &key, const WzEnumeration<Keyword> &enumeration, int value)
    {
        if constexpr (std::is_same_v<Keyword, QByteArray>)
            node.setStringValue(key, QString::fromLatin1(enumKeyword(enumeration, value)));
        else
            node.setStringValue(key, enumKeyword(enumeration, value));
    }
};

#define WZ_CONFIG_PROPERTY(Type, name, Name, key, defaultValue)                                                        \
    Q_PROPERTY(Type name READ name WRITE set##Name)                                                                    \
public:                                                                                                                \
    Type name() const                                                                                                  \
    {                                                                                                                  \
        return WzConfigValue<Type>::read(*this, key, defaultValue);                                                    \
    }                                                                                                                  \
    void set##Name(const Type &value)                                                                                  \
    {                                                                                                                  \
        WzConfigValue<Type>::write(*this, key, value);                                                                 \
    }

// Maps have no default: a missing element reads as an empty map.
#define WZ_CONFIG_MAP(name, Name, key)                                                                                 \
    Q_PROPERTY(QVariantMap name READ name WRITE set##Name)                                                             \
public:                                                                                                                \
    QVariantMap name() const                                                                                           \
    {                                                                                                                  \
        return variantMapValue(key);                                                                                   \
    }                                                                                                                  \
    void set##Name(const QVariantMap &value)                                                                           \
    {                                                                                                                  \
        setVariantMapValue(key, value);                                                                                \
    }

#define WZ_CONFIG_ENUM(name, Name, key, enumeration, defaultKeyword, fallback)                                         \
    Q_PROPERTY(int name READ name WRITE set##Name)                                                                     \
public:                                                                                                                \
    int name() const                                                                                                   \
    {                                                                                                                  \
        return WzConfigKeyword::read(*this, key, enumeration, defaultKeyword, fallback);                               \
    }                                                                                                                  \
    void set##Name(int value)                                                                                          \
    {                                                                                                                  \
        WzConfigKeyword::write(*this, key, enumeration, value);                                                        \
    }

/*
 * Translates the camera's 32-bit setting codes into texts and icons, and reads and writes them
 * through the SDK. createCanonCameraProperty picks the subclass for an identifier; the subclasses
 * differ only in text, icon, order and, for shutter times, in what may be written. update fills
 * m_values with the codes the camera allows now, and changeIndex takes its index as a position in
 * that list, so update has to run before a choice can succeed. Each SDK call passes through the
 * camera's check, which reports the error and turns it into a bool.
 */
#include "capture/camera/canon/wzcanoncameraproperty.h"

#include "capture/camera/canon/wzcameracontrolcanon.h"
#include "capture/camera/canon/wzcanoncodetexts.h"
#include "image/wzbuiltinpicture.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

struct CodeName
{
    quint32 code;
    const char *text;
    const char *icon;
};

// Linear search, so the order of a table does not matter and the first of two equal codes would
// win. The result points into the static table and is null for an unknown code, which callers must
// test before using it.
template <size_t N>
const CodeName *findCode(const CodeName (&table)[N], quint32 code)
{
    const auto found =
        std::find_if(std::begin(table), std::end(table), [code](const CodeName &entry) { return entry.code == code; });
    return found == std::end(table) ? nullptr : found;
}

// The table holds source strings, and translation happens here at each call. The context must stay
// the same as in the QT_TRANSLATE_NOOP marks, or the lookup falls back to the English text. An
// unknown code stays visible as a number: white balance 7 has no entry and gives "? 7".
template <size_t N>
QString codeText(const CodeName (&table)[N], const QVariant &value)
{
    if (const CodeName *entry = findCode(table, value.toUInt()))
        return QCoreApplication::translate("WzCanonCameraProperty", entry->text);
    return QStringLiteral("? %1").arg(value.toUInt());
}

// Gives an empty icon both for an unknown code and for a known one without a picture, such as
// program mode 4.
template <size_t N>
QIcon codeIcon(const CodeName (&table)[N], const QVariant &value)
{
    const CodeName *entry = findCode(table, value.toUInt());
    return entry && entry->icon ? WzBuiltIn::icon(QString::fromLatin1(entry->icon)) : QIcon();
}

const CodeName kProgramModes[] = {
    {0, QT_TRANSLATE_NOOP("WzCanonCameraProperty", "Program"), ":/images/pm_canon_program.png"},
    {1, QT_TRANSLATE_NOOP("WzCanonCameraProperty", "Shutter Priority"), ":/images/pm_canon_shutter.png"},
    {2, QT_TRANSLATE_NOOP("WzCanonCameraProperty", "Aperture Priority"), ":/images/pm_canon_aperture.png"},
    {3, QT_TRANSLATE_NOOP("WzCanonCameraProperty", "Manual"), ":/images/pm_canon_manual.png"},
    {4, QT_TRANSLATE_NOOP("WzCanonCameraProperty", "Bulb"), nullptr},
    {5, QT_TRANSLATE_NOOP("WzCanonCameraProperty", "Auto Depth-of-Field"), ":/images/pm_canon_adep.png"},
    {6, QT_TRANSLATE_NOOP("WzCanonCameraProperty", "Depth-of-Field"), ":/images/pm_canon_adep.png"},
    {7, QT_TRANSLATE_NOOP("WzCanonCameraProperty", "Camera settings registered"), nullptr},
    {8, QT_TRANSLATE_NOOP("WzCanonCameraProperty", "Lock"), nullptr},
    {9, QT_TRANSLATE_NOOP("WzCanonCameraProperty", "Auto"), ":/images/pm_canon_auto.png"},
    {10, QT_TRANSLATE_NOOP("WzCanonCameraProperty", "Night Scene Portrait"), ":/images/pm_canon_nightportrait.png"},
    {11, QT_TRANSLATE_NOOP("WzCanonCameraProperty", "Sports"), ":/images/pm_canon_sports.png"},
    {12, QT_TRANSLATE_NOOP("WzCanonCameraProperty", "Portrait"), ":/images/pm_canon_portrait.png"},
    {13, QT_TRANSLATE_NOOP("WzCanonCameraProperty", "Landscape"), ":/images/pm_canon_landscape.png"},
    {14, QT_TRANSLATE_NOOP("WzCanonCameraProperty", "Close-Up"), ":/images/pm_canon_closeup.png"},
    {15, QT_TRANSLATE_NOOP("WzCanonCameraProperty", "Flash Off"), ":/images/pm_canon_flashoff.png"},
    {19, QT_TRANSLATE_NOOP("WzCanonCameraProperty", "Creative Auto"), ":/images/pm_canon_creativeauto.png"},
    {20, QT_TRANSLATE_NOOP("WzCanonCameraProperty", "Movie"), ":/images/pm_canon_movie.png"},
    {21, QT_TRANSLATE_NOOP("WzCanonCameraProperty", "Photo In Movie"), ":/images/pm_canon_movie.png"},
};

const CodeName kWhiteBalances[] = {
    {0, QT_TRANSLATE_NOOP("WzCanonCameraProperty", "Auto"), ":/images/wb_auto.png"},
    {1, QT_TRANSLATE_NOOP("WzCanonCameraProperty", "Daylight"), ":/images/wb_daylight.png"},
    {2, QT_TRANSLATE_NOOP("WzCanonCameraProperty", "Cloudy"), ":/images/wb_cloudy.png"},
    {3, QT_TRANSLATE_NOOP("WzCanonCameraProperty", "Tungsten"), ":/images/wb_tungsten.png"},
    {4, QT_TRANSLATE_NOOP("WzCanonCameraProperty", "Fluorescent"), ":/images/wb_flourescent.png"},
    {5, QT_TRANSLATE_NOOP("WzCanonCameraProperty", "Flash"), ":/images/wb_flash.png"},
    {6, QT_TRANSLATE_NOOP("WzCanonCameraProperty", "Manual"), ":/images/wb_manual.png"},
    {8, QT_TRANSLATE_NOOP("WzCanonCameraProperty", "Shade"), ":/images/wb_shade.png"},
    {9, QT_TRANSLATE_NOOP("WzCanonCameraProperty", "Color temperature"), ":/images/wb_temp.png"},
    {10, QT_TRANSLATE_NOOP("WzCanonCameraProperty", "Custom PC-1"), ":/images/wb_custom.png"},
    {11, QT_TRANSLATE_NOOP("WzCanonCameraProperty", "Custom PC-2"), ":/images/wb_custom.png"},
};

// These three tables are joined into one text by canonImageQualityText, which uses them
// untranslated.
const CodeName kImageSizes[] = {{0, "L", nullptr},  {1, "M", nullptr},   {2, "S", nullptr},   {5, "M1", nullptr},
                                {6, "M2", nullptr}, {14, "S1", nullptr}, {15, "S2", nullptr}, {16, "S3", nullptr}};
const CodeName kImageFormats[] = {
    {0, "Unknown", nullptr}, {1, "JPEG", nullptr}, {2, "CRW", nullptr}, {6, "CR2", nullptr}};
// The leading space belongs to the text, because the quality is appended directly to the format
// name: "JPEG" and " fine" become "JPEG fine".
const CodeName kImageQualities[] = {
    {2, " normal", nullptr}, {3, " fine", nullptr}, {4, " lossless", nullptr}, {5, " superfine", nullptr}};

constexpr quint32 kBatteryOnMains = 0xFFFFFFFF;
// Shutter codes below this are "-" and "Bulb", which are never written.
constexpr quint32 kFirstShutterTime = 0x10;

class WzCanonCameraPropertyBattery : public WzCanonCameraProperty
{
public:
    using WzCanonCameraProperty::WzCanonCameraProperty;
    QString valueText(const QVariant &value) override
    {
        // The mains code has to be caught first, since it would otherwise be printed as a
        // percentage of 4294967295.
        return value.toUInt() == kBatteryOnMains ? QStringLiteral("AC") : QStringLiteral("%1%").arg(value.toUInt());
    }
};

class WzCanonCameraPropertyImageFormat : public WzCanonCameraProperty
{
public:
    using WzCanonCameraProperty::WzCanonCameraProperty;
    QString valueText(const QVariant &value) override { return canonImageQualityText(value.toUInt()); }
};

class WzCanonCameraPropertyWB : public WzCanonCameraProperty
{
public:
    using WzCanonCameraProperty::WzCanonCameraProperty;
    QString valueText(const QVariant &value) override { return codeText(kWhiteBalances, value); }
    QIcon valueIcon(const QVariant &value) override { return codeIcon(kWhiteBalances, value); }
};

class WzCanonCameraPropertyProgramMode : public WzCanonCameraProperty
{
public:
    using WzCanonCameraProperty::WzCanonCameraProperty;
    QString valueText(const QVariant &value) override { return codeText(kProgramModes, value); }
    QIcon valueIcon(const QVariant &value) override { return codeIcon(kProgramModes, value); }
};

class WzCanonCameraPropertyIso : public WzCanonCameraProperty
{
public:
    using WzCanonCameraProperty::WzCanonCameraProperty;
    QString valueText(const QVariant &value) override { return canonIsoText(value.toUInt()); }
};

class WzCanonCameraPropertyAperature : public WzCanonCameraProperty
{
public:
    using WzCanonCameraProperty::WzCanonCameraProperty;
    QString valueText(const QVariant &value) override { return canonApertureText(value.toUInt()); }
    bool sortsValues(const QList<QVariant> &) override { return true; }
};

class WzCanonCameraPropertyShutter : public WzCanonCameraProperty
{
public:
    using WzCanonCameraProperty::WzCanonCameraProperty;
    QString valueText(const QVariant &value) override { return canonShutterText(value.toUInt()); }
    bool sortsValues(const QList<QVariant> &) override { return true; }
    // Shutter codes grow as the time shrinks, from 0x10 for 30 s to 0xA0 for 1/8000 s, so
    // descending codes run from the shortest time to the longest.
    bool sortsDescending() override { return true; }
    bool commitValue(const QVariant &value) override
    {
        // Refused before the SDK is called, so the camera keeps its setting and changeIndex,
        // seeing false, announces no change. An invalid QVariant converts to 0 and is refused as
        // well.
        if (value.toUInt() < kFirstShutterTime)
            return false;
        return WzCanonCameraProperty::commitValue(value);
    }
};

} // namespace

// Unpacks bit fields: size from bit 24 up, format in bits 20 to 23, quality in 16 to 19, and for
// the second image size in bits 8 to 11 and format in 4 to 7. For example 0x00640013 has size 0,
// format 6, quality 4, second size 0 and second format 1, which gives "L, CR2 lossless & L, JPEG".
QString canonImageQualityText(quint32 code)
{
    // The table is taken by reference so that it keeps its array type; as a plain pointer it would
    // lose the length that findCode deduces.
    const auto part = [](const auto &table, quint32 value, const char *unknown) {
        const CodeName *entry = findCode(table, value);
        return entry ? QString::fromLatin1(entry->text) : QString::fromLatin1(unknown).arg(value);
    };
    // The signed shift copies the top bit downwards, so a code with that bit set yields a size
    // above 255 that no entry matches: 0xFF000000 gives 4095 and prints as "? 4095".
    const quint32 size = quint32(qint32(code) >> 24) & 0xFFF;
    const quint32 format = (code >> 20) & 0xF;
    const quint32 quality = (code >> 16) & 0xF;
    QString text = part(kImageSizes, size, "? %1") + QStringLiteral(", ") + part(kImageFormats, format, "? %1")
                   + part(kImageQualities, quality, " ?%1");
    const quint32 secondFormat = (code >> 4) & 0xF;
    // Format 0 means that there is no second image, so nothing is appended; 0x00130F0F ends as "L,
    // JPEG fine".
    if (secondFormat != 0) {
        const quint32 secondSize = (code >> 8) & 0xF;
        text += QStringLiteral(" & ") + part(kImageSizes, secondSize, "? %1") + QStringLiteral(", ")
                + part(kImageFormats, secondFormat, "? %1");
    }
    return text;
}

// The subclasses are local to this source, so other code can create them only here. An identifier
// without a subclass still gets a working property that reads and writes its code, but with no
// text of its own.
WzCanonCameraProperty *createCanonCameraProperty(WzCameraControlCanon *camera, quint32 id)
{
    switch (id) {
    case WzCameraControlCanon::PropBatteryLevel:
        return new WzCanonCameraPropertyBattery(camera, id);
    case WzCameraControlCanon::PropImageQuality:
        return new WzCanonCameraPropertyImageFormat(camera, id);
    case WzCameraControlCanon::PropWhiteBalance:
        return new WzCanonCameraPropertyWB(camera, id);
    case WzCameraControlCanon::PropAeMode:
        return new WzCanonCameraPropertyProgramMode(camera, id);
    case WzCameraControlCanon::PropIsoSpeed:
        return new WzCanonCameraPropertyIso(camera, id);
    case WzCameraControlCanon::PropAperture:
        return new WzCanonCameraPropertyAperature(camera, id);
    case WzCameraControlCanon::PropShutterSpeed:
        return new WzCanonCameraPropertyShutter(camera, id);
    default:
        return new WzCanonCameraProperty(camera, id);
    }
}

WzCanonCameraProperty::WzCanonCameraProperty(WzCameraControlCanon *camera, quint32 id)
    : WzCameraProperty(camera)
    , m_canonCamera(camera)
    , m_id(id)
{
}

// Asks the camera at each call and caches nothing. A failed read gives an invalid QVariant, which
// differs from every code in m_values.
QVariant WzCanonCameraProperty::value()
{
    quint32 data = 0;
    if (!m_canonCamera->check(
            m_canonCamera->sdk().getPropertyData(m_canonCamera->handle(), m_id, 0, sizeof data, &data)))
        return {};
    return data;
}

bool WzCanonCameraProperty::commitValue(const QVariant &value)
{
    const quint32 data = value.toUInt();
    return m_canonCamera->check(
        m_canonCamera->sdk().setPropertyData(m_canonCamera->handle(), m_id, 0, sizeof data, &data));
}

// A failed read of the description leaves the list empty, which makes the property read-only just
// as a description without values does.
void WzCanonCameraProperty::update()
{
    WzCanonPropertyDescription description{};
    QList<QVariant> values;
    if (m_canonCamera->check(
            m_canonCamera->sdk().getPropertyDescription(m_canonCamera->handle(), m_id, &description))) {
        // The count comes from the library, so it is limited to the 128 entries the array has; a
        // negative count becomes 0.
        const int count = std::clamp(description.count, 0, kWzCanonMaxDescribedValues);
        for (int i = 0; i < count; ++i)
            values.append(quint32(description.values[i]));
    }
    // Sorting must precede the comparison below, because m_values holds the sorted list.
    sortValues(values);
    m_readOnly = values.isEmpty();
    // An unchanged list emits no signal, so repeated updates do not make listeners rebuild their
    // choices.
    if (values == m_values)
        return;
    m_values = values;
    emit changedEnum();
}

void WzCanonCameraProperty::changeIndex(int ind)
{
    // The updating flag belongs to the camera, not to this property, so a change in progress on
    // one setting also holds back changes to the others.
    if (ind < 0 || m_camera->updating)
        return;
    WzFlagGuard updating(m_camera->updating);
    const QVariant current = value();
    emit m_camera->debugLog(QStringLiteral("change idx: %1").arg(ind));
    // If the current value could not be read, indexOf gives -1, which matches no index that gets
    // this far, and the write is still tried. The upper bound must be tested before at() is called
    // below.
    if (ind == m_values.indexOf(current) || ind >= m_values.size())
        return;
    const QVariant chosen = m_values.at(ind);
    // Signals follow only a successful write, so listeners never hear of a value the camera
    // refused.
    if (!commitValue(chosen))
        return;
    emit changedValue(chosen);
    emit changedText(valueText(chosen));
    emit changedIndex(ind);
}

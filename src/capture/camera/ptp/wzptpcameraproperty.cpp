/*
 * Keeps each camera property in step with the device and turns its raw values into texts, numbers
 * and icons. update reads the description, and once that is decoded the command's done goes on to
 * read the value, which can only be decoded with the data type from the description.
 * descriptionRead and valueRead store the results and emit signals when something changed, while
 * commitValue sends a value the other way. The subclasses differ only in how they present and sort
 * values, and createPtpCameraProperty picks one by property code.
 */
#include "capture/camera/ptp/wzptpcameraproperty.h"

#include "capture/camera/base/wzcameralog.h"
#include "image/wzbuiltinpicture.h"

#include <QCoreApplication>
#include <QDebug>

namespace {

// The context has to equal the one in the QT_TRANSLATE_NOOP entries of the tables. With another
// context no translation is found and the source text appears.
QString translated(const char *text)
{
    return QCoreApplication::translate("WzPtpCameraProperty", text);
}

// One row of a value table. The text is the untranslated source text, and the icon is a resource
// path or null when the value has no picture.
struct ValueName
{
    int value;
    const char *text;
    const char *icon;
};

// Returns null for a value that is not listed. The result points into the table itself, which is
// static, so it stays valid.
const ValueName *findValue(const ValueName *table, size_t count, int value)
{
    for (size_t i = 0; i < count; ++i) {
        if (table[i].value == value)
            return &table[i];
    }
    return nullptr;
}

// The table's text of a value, or "? " and the value.
template <size_t N>
QString tableText(const ValueName (&table)[N], const QVariant &value)
{
    // A compression of 9, which has no row, shows as "? 9", so an unknown value stays visible
    // instead of turning into a blank.
    if (const ValueName *entry = findValue(table, N, value.toInt()))
        return translated(entry->text);
    return QStringLiteral("? %1").arg(value.toString());
}

// An unlisted value and a row without a picture both give a null icon.
template <size_t N>
QIcon tableIcon(const ValueName (&table)[N], const QVariant &value)
{
    const ValueName *entry = findValue(table, N, value.toInt());
    if (!entry || !entry->icon)
        return {};
    return WzBuiltIn::icon(QString::fromLatin1(entry->icon));
}

const ValueName kCompressions[] = {
    {0, QT_TRANSLATE_NOOP("WzPtpCameraProperty", "JPEG (basic)"), nullptr},
    {1, QT_TRANSLATE_NOOP("WzPtpCameraProperty", "JPEG (normal)"), nullptr},
    {2, QT_TRANSLATE_NOOP("WzPtpCameraProperty", "JPEG (fine)"), nullptr},
    {3, QT_TRANSLATE_NOOP("WzPtpCameraProperty", "TIFF"), nullptr},
    {4, QT_TRANSLATE_NOOP("WzPtpCameraProperty", "RAW"), nullptr},
    {5, QT_TRANSLATE_NOOP("WzPtpCameraProperty", "RAW + JPEG (basic)"), nullptr},
    {6, QT_TRANSLATE_NOOP("WzPtpCameraProperty", "RAW + JPEG (normal)"), nullptr},
    {7, QT_TRANSLATE_NOOP("WzPtpCameraProperty", "RAW + JPEG (fine)"), nullptr},
};

// The values from 0x8010 up are specific to this property: kWhiteBalances uses the same numbers
// for other things, 0x8010 being "Cloudy" there. The tables must therefore stay separate.
const ValueName kProgramModes[] = {
    {1, QT_TRANSLATE_NOOP("WzPtpCameraProperty", "Manual"), ":/images/pm_nikon_manual.png"},
    {2, QT_TRANSLATE_NOOP("WzPtpCameraProperty", "Automatic"), ":/images/pm_nikon_auto.png"},
    {3, QT_TRANSLATE_NOOP("WzPtpCameraProperty", "Aperture Priority"), ":/images/pm_nikon_aperture.png"},
    {4, QT_TRANSLATE_NOOP("WzPtpCameraProperty", "Shutter Priority"), ":/images/pm_nikon_shutter.png"},
    {5, QT_TRANSLATE_NOOP("WzPtpCameraProperty", "Program Creative"), ":/images/pm_nikon_program.png"},
    {6, QT_TRANSLATE_NOOP("WzPtpCameraProperty", "Program Action"), ":/images/pm_nikon_program.png"},
    {7, QT_TRANSLATE_NOOP("WzPtpCameraProperty", "Portrait"), ":/images/pm_nikon_portrait.png"},
    {0x8010, QT_TRANSLATE_NOOP("WzPtpCameraProperty", "[Scene mode] AUTO"), ":/images/pm_nikon_auto.png"},
    {0x8011, QT_TRANSLATE_NOOP("WzPtpCameraProperty", "[Scene mode] Portrait"), ":/images/pm_nikon_portrait.png"},
    {0x8012, QT_TRANSLATE_NOOP("WzPtpCameraProperty", "[Scene mode] Landscape"), ":/images/pm_nikon_landscape.png"},
    {0x8013, QT_TRANSLATE_NOOP("WzPtpCameraProperty", "[Scene mode] Close up"), ":/images/pm_nikon_closeup.png"},
    {0x8014, QT_TRANSLATE_NOOP("WzPtpCameraProperty", "[Scene mode] Sports"), ":/images/pm_nikon_sports.png"},
    {0x8015, QT_TRANSLATE_NOOP("WzPtpCameraProperty", "[Scene mode] Night Portrait"),
     ":/images/pm_nikon_nightportrait.png"},
    {0x8016, QT_TRANSLATE_NOOP("WzPtpCameraProperty", "[Scene mode] Flash prohibition AUTO"),
     ":/images/pm_nikon_flashoff.png"},
    {0x8017, QT_TRANSLATE_NOOP("WzPtpCameraProperty", "[Scene mode] Child"), ":/images/pm_nikon_child.png"},
    {0x8018, QT_TRANSLATE_NOOP("WzPtpCameraProperty", "[Scene mode] SCENE"), ":/images/pm_nikon_scene.png"},
    {0x8019, QT_TRANSLATE_NOOP("WzPtpCameraProperty", "[EffectMode] EFFECT"), ":/images/pm_nikon_effect.png"},
};

const ValueName kWhiteBalances[] = {
    {1, QT_TRANSLATE_NOOP("WzPtpCameraProperty", "Manual"), ":/images/wb_manual.png"},
    {2, QT_TRANSLATE_NOOP("WzPtpCameraProperty", "Automatic"), ":/images/wb_auto.png"},
    {3, QT_TRANSLATE_NOOP("WzPtpCameraProperty", "One-push Automatic"), ":/images/wb_auto.png"},
    {4, QT_TRANSLATE_NOOP("WzPtpCameraProperty", "Daylight"), ":/images/wb_daylight.png"},
    {5, QT_TRANSLATE_NOOP("WzPtpCameraProperty", "Florescent"), ":/images/wb_flourescent.png"},
    {6, QT_TRANSLATE_NOOP("WzPtpCameraProperty", "Tungsten"), ":/images/wb_tungsten.png"},
    {7, QT_TRANSLATE_NOOP("WzPtpCameraProperty", "Flash"), ":/images/wb_flash.png"},
    {0x8010, QT_TRANSLATE_NOOP("WzPtpCameraProperty", "Cloudy"), ":/images/wb_cloudy.png"},
    {0x8011, QT_TRANSLATE_NOOP("WzPtpCameraProperty", "Shade"), ":/images/wb_shade.png"},
    {0x8012, QT_TRANSLATE_NOOP("WzPtpCameraProperty", "Color temperature setting"), ":/images/wb_temp.png"},
    {0x8013, QT_TRANSLATE_NOOP("WzPtpCameraProperty", "Preset manual"), ":/images/wb_custom.png"},
};

// Exposure times come in units of 0.1 ms; a few short ones have the texts cameras print.
const ValueName kShutterTexts[] = {
    {1, "1/8000 s", nullptr}, {2, "1/4000 s", nullptr}, {3, "1/3000 s", nullptr}, {6, "1/1500 s", nullptr},
    {12, "1/800 s", nullptr}, {13, "1/750 s", nullptr}, {15, "1/600 s", nullptr}, {28, "1/350 s", nullptr},
    {31, "1/320 s", nullptr}, {55, "1/180 s", nullptr}, {62, "1/160 s", nullptr},
};
constexpr quint32 kShutterUnitsPerSecond = 10000;
// Up to 1000 units, or 0.1 s, the denominator is written as a whole number, and above that with
// one decimal.
constexpr quint32 kShutterWholeFractionLimit = 1000;
// From 100000 units, or 10 s, the seconds are written without a decimal.
constexpr quint32 kShutterWholeSecondsFrom = 100000;
constexpr quint32 kShutterBulb = 0xFFFFFFFF;
constexpr double kHundredths = 100.0;
constexpr double kExposureStepsPerEv = 6.0;

class WzPtpCameraPropertyAperature : public WzPtpCameraProperty
{
public:
    using WzPtpCameraProperty::WzPtpCameraProperty;
    // The camera sends hundredths, so 560 gives "5.6" and 800 gives "8", without trailing zeros.
    QString valueText(const QVariant &value) override { return QString::number(value.toDouble() / kHundredths); }
    bool sortsValues(const QList<QVariant> &) override { return true; }
};

class WzPtpCameraPropertyBattery : public WzPtpCameraProperty
{
public:
    using WzPtpCameraProperty::WzPtpCameraProperty;
    QString valueText(const QVariant &value) override { return QStringLiteral("%1%").arg(value.toInt()); }
};

class WzPtpCameraPropertyFocalLength : public WzPtpCameraProperty
{
public:
    using WzPtpCameraProperty::WzPtpCameraProperty;
    // Hundredths of a millimetre, so 1850 gives "18.5mm".
    QString valueText(const QVariant &value) override
    {
        return QStringLiteral("%1mm").arg(QString::number(value.toDouble() / kHundredths));
    }
};

class WzPtpCameraPropertyExposureIndicate : public WzPtpCameraProperty
{
public:
    using WzPtpCameraProperty::WzPtpCameraProperty;
    QString valueText(const QVariant &value) override
    {
        return QStringLiteral("%1 EV").arg(QString::number(valueNumber(value), 'f', 1));
    }
    // The raw value counts sixths of an exposure step and may be negative: 6 gives 1.0, and -2
    // gives about -0.33, which valueText writes as "-0.3 EV".
    double valueNumber(const QVariant &value) override { return value.toInt() / kExposureStepsPerEv; }
};

class WzPtpCameraPropertyShutter : public WzPtpCameraProperty
{
public:
    using WzPtpCameraProperty::WzPtpCameraProperty;
    // Works on units of 0.1 ms and picks the form by size. Below one second the result is a
    // fraction, from there on it is seconds, with zero and bulb as special cases. For example, 40
    // units are not in the table and give 10000 / 40, so "1/250 s".
    QString valueText(const QVariant &value) override
    {
        const quint32 units = value.toUInt();
        if (units < kShutterUnitsPerSecond) {
            // Has to come before the divisions below, which would otherwise divide by zero.
            if (units == 0)
                return QStringLiteral("-");
            // Looked up before any calculation, because the rounded units do not lead back to the
            // usual figures: 62 would come out as 1/161 and not as 1/160.
            if (const ValueName *entry = findValue(kShutterTexts, std::size(kShutterTexts), int(units)))
                return QString::fromLatin1(entry->text);
            // The integer division cuts off the rest, which suits the usual speeds: 166 units give
            // 60.24 and so "1/60 s".
            if (units <= kShutterWholeFractionLimit)
                return QStringLiteral("1/%1 s").arg(kShutterUnitsPerSecond / units);
            // Slow fractions need the decimal: 6250 units give "1/1.6 s", where a whole number
            // would say 1/1.
            return QStringLiteral("1/%1 s").arg(QString::number(double(kShutterUnitsPerSecond) / units, 'f', 1));
        }
        // Tested before the conversion to seconds, which would turn this marker into a time of
        // about 429497 s.
        if (units == kShutterBulb)
            return QStringLiteral("bulb");
        // 15000 units give "1.5 s" and 300000 give "30 s".
        const int decimals = units < kShutterWholeSecondsFrom ? 1 : 0;
        return QStringLiteral("%1 s").arg(QString::number(double(units) / kShutterUnitsPerSecond, 'f', decimals));
    }
    bool sortsValues(const QList<QVariant> &) override { return true; }
};

class WzPtpCameraPropertyCompression : public WzPtpCameraProperty
{
public:
    using WzPtpCameraProperty::WzPtpCameraProperty;
    QString valueText(const QVariant &value) override { return tableText(kCompressions, value); }
};

class WzPtpCameraPropertyProgramMode : public WzPtpCameraProperty
{
public:
    using WzPtpCameraProperty::WzPtpCameraProperty;
    QString valueText(const QVariant &value) override { return tableText(kProgramModes, value); }
    QIcon valueIcon(const QVariant &value) override { return tableIcon(kProgramModes, value); }
};

class WzPtpCameraPropertyWhiteBalance : public WzPtpCameraProperty
{
public:
    using WzPtpCameraProperty::WzPtpCameraProperty;
    QString valueText(const QVariant &value) override { return tableText(kWhiteBalances, value); }
    QIcon valueIcon(const QVariant &value) override { return tableIcon(kWhiteBalances, value); }
};

} // namespace

// Codes without a class of their own get the base class, so they are still read and kept up to
// date. The new object knows nothing of the device until update is called. readDeviceInformation
// stores it in m_properties, and deleteProperties deletes it.
WzPtpCameraProperty *createPtpCameraProperty(WzPtpCameraControl *camera, quint16 code)
{
    switch (code) {
    case WzPtp::PropBatteryLevel:
        return new WzPtpCameraPropertyBattery(camera, code);
    case WzPtp::PropCompressionSetting:
        return new WzPtpCameraPropertyCompression(camera, code);
    case WzPtp::PropWhiteBalance:
        return new WzPtpCameraPropertyWhiteBalance(camera, code);
    case WzPtp::PropFNumber:
        return new WzPtpCameraPropertyAperature(camera, code);
    case WzPtp::PropFocalLength:
        return new WzPtpCameraPropertyFocalLength(camera, code);
    case WzPtp::PropExposureTime:
        return new WzPtpCameraPropertyShutter(camera, code);
    case WzPtp::PropExposureProgramMode:
        return new WzPtpCameraPropertyProgramMode(camera, code);
    case WzPtp::PropNikonExposureStatus:
    case WzPtp::PropNikonExposureIndicateStatus:
        return new WzPtpCameraPropertyExposureIndicate(camera, code);
    default:
        return new WzPtpCameraProperty(camera, code);
    }
}

WzPtpCameraProperty::WzPtpCameraProperty(WzPtpCameraControl *camera, quint16 code)
    : WzCameraProperty(camera)
    , m_ptpCamera(camera)
    , m_propertyCode(code)
{
}

// Returns the value stored by the last successful valueRead and does not ask the device. Before
// that the variant is invalid.
QVariant WzPtpCameraProperty::value()
{
    return m_currentValue;
}

// A successful description makes done call updateValue, so one call can cost two transactions, the
// second nested in the first. Both are over on return, which is why the command can be a local.
void WzPtpCameraProperty::update()
{
    WzPtpPropertyCommand command(this, WzPtp::GetDevicePropDesc, 5000);
    m_ptpCamera->executeCommand(&command);
}

// Relies on m_dataType from an earlier descriptionRead, both for the expected size here and for
// the decoding in valueRead.
void WzPtpCameraProperty::updateValue()
{
    WzPtpPropertyCommand command(this, WzPtp::GetDevicePropValue, ptpDataTypeSize(m_dataType));
    m_ptpCamera->executeCommand(&command);
}

// Refuses while valueRead is announcing a value; otherwise a control that follows the signals
// would send the camera's own value back to it. The value is encoded in the described data type,
// so the description has to be read first. True means that the value was sent, and a refusal by
// the device shows up only in the debug log.
bool WzPtpCameraProperty::commitValue(const QVariant &value)
{
    if (m_updatingFromCamera)
        return false;
    WzPtpPropertyCommand command(this, WzPtp::SetDevicePropValue);
    command.value = value;
    command.dataOut = encodePtpValue(m_dataType, value);
    m_ptpCamera->executeCommand(&command);
    // The device's value comes back with its next change event or read, not here.
    return true;
}

void WzPtpCameraProperty::changeIndex(int ind)
{
    commitChosenIndex(ind);
}

// Returns true whenever the description could be decoded, even if nothing changed, because done
// then goes on to read the value. changedEnum is emitted only when the access or the permitted
// values differ from the last description, which spares listeners needless rebuilding.
bool WzPtpCameraProperty::descriptionRead(const QByteArray &data)
{
    const std::optional<WzPtpPropertyDescription> description = decodePtpPropertyDescription(data);
    if (!description) {
        emit m_camera->debugLog(QStringLiteral("Property error: damaged description of %1")
                                    .arg(WzPtpCameraControl::propertyName(m_propertyCode)));
        return false;
    }
    m_dataType = description->dataType;
    // A read-only model overrides what the description says. The result is only compared here and
    // is stored further down.
    const bool readOnly = m_ptpCamera->isReadOnlyModel() || !description->writable;
    const bool readOnlyChanged = readOnly != m_readOnly;
    if (readOnlyChanged)
        qCDebug(lcCamera) << "changed read only";
    m_factoryDefault = description->factoryDefault;
    m_describedValue = description->currentValue;
    m_formFlag = description->formFlag;

    if (m_formFlag == WzPtpPropertyDescription::FormRange) {
        // The same range with the same access is no news, so the signal is skipped, yet the value
        // is still read afterwards.
        if (!readOnlyChanged && m_minimum == description->minimum && m_maximum == description->maximum
            && m_step == description->step)
            return true;
        m_minimum = description->minimum;
        m_maximum = description->maximum;
        m_step = description->step;
    } else if (m_formFlag == WzPtpPropertyDescription::FormEnumeration) {
        QList<QVariant> values = description->values;
        // Sorted before the comparison, because m_values holds the sorted list. Compared in the
        // camera's own order, an unchanged list could look like a new one.
        sortValues(values);
        if (!readOnlyChanged && values == m_values)
            return true;
        m_values = values;
    } else if (!readOnlyChanged) {
        return true;
    }
    // Can wait until here because the early returns that report success are taken only when the
    // access is unchanged.
    m_readOnly = readOnly;
    emit changedEnum();
    return true;
}

// Damaged data leaves the old value in place. A value equal to the stored one emits nothing, so
// repeated reads stay quiet.
void WzPtpCameraProperty::valueRead(const QByteArray &data)
{
    const std::optional<QVariant> value = decodePtpValue(m_dataType, data);
    if (!value) {
        emit m_camera->debugLog(QStringLiteral("Property error: damaged value of %1")
                                    .arg(WzPtpCameraControl::propertyName(m_propertyCode)));
        return;
    }
    if (*value == m_currentValue)
        return;
    // Must be in place before the first signal: commitValue refuses while m_updatingFromCamera is
    // set, and slots may run directly inside these emits.
    WzFlagGuard announcing(m_updatingFromCamera);
    // Stored before the signals, so a slot that calls value already gets the new one.
    m_currentValue = *value;
    emit changedValue(m_currentValue);
    emit changedText(valueText(m_currentValue));
    // indexOf gives -1 when the value is not in the list or there is no list. Then only the value
    // and its text are announced.
    const int index = int(m_values.indexOf(m_currentValue));
    if (index >= 0)
        emit changedIndex(index);
}

// The property code is the single parameter of each operation used here. The property is not owned
// and has to outlive the command.
WzPtpPropertyCommand::WzPtpPropertyCommand(WzPtpCameraProperty *property, quint16 operationCode, qint64 dataInSize)
    : WzPtpCommand(qobject_cast<WzPtpCameraControl *>(property->camera()), operationCode, {property->propertyCode()},
                   dataInSize)
    , property(property)
{
}

// Picks the next step by operation. A description that decodes leads to reading the value, and a
// value goes to valueRead. A successful write needs nothing more here, while a refused operation
// is logged and leaves the property unchanged.
void WzPtpPropertyCommand::done()
{
    if (responseCode != WzPtp::ResponseOk) {
        emit camera->debugLog(QStringLiteral("Property error: %1").arg(WzPtpCameraControl::responseName(responseCode)));
        return;
    }
    if (operationCode == WzPtp::GetDevicePropDesc) {
        if (property->descriptionRead(dataIn))
            property->updateValue();
    } else if (operationCode == WzPtp::GetDevicePropValue) {
        property->valueRead(dataIn);
    }
}

// Writes one small valid input per branch of fuzz_ptpdataset into the folder given.
#include "capture/camera/ptp/wzptpcodes.h"
#include "capture/camera/ptp/wzptpdata.h"
#include "capture/camera/ptp/wzptpusbtransport.h"

#include <QDir>
#include <QFile>

namespace {

// The branch number goes in front of the payload as one raw byte, so a seed file is one byte
// longer than the bytes passed in. With branch 1 the file starts with 0x01 and the encoded
// description follows at offset 1.
void write(const QString &folder, const QString &name, char branch, const QByteArray &bytes)
{
    QFile file(QDir(folder).filePath(name));
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray(1, branch) + bytes);
}

// Builds a description whose allowed values are a list. The one value passed in becomes both the
// factory default and the current value, so it should also appear in the list, as 560 does in
// {280, 560, 800}. Fields not set here keep the defaults of the type.
WzPtpPropertyDescription enumeration(quint16 code, quint16 type, const QVariant &value, const QList<QVariant> &values)
{
    WzPtpPropertyDescription description;
    description.code = code;
    description.dataType = type;
    description.factoryDefault = value;
    description.currentValue = value;
    description.formFlag = WzPtpPropertyDescription::FormEnumeration;
    description.values = values;
    return description;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 1;
    // The folder has to exist already: opening a file for writing does not create its directory.
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // This device info is encoded twice, alone for branch 0 and again as the payload of the data
    // container in the branch 7 seed.
    WzPtpDeviceInfo info;
    info.standardVersion = 100;
    info.vendorExtensionId = 10;
    info.vendorExtensionDesc = QStringLiteral("microsoft.com: 1.0");
    info.operations = {0x1001, 0x1002, 0x90C0, 0x9201};
    info.events = {0x4002, 0xC101};
    info.properties = {0x5001, 0x5007, 0xD1B1};
    info.imageFormats = {0x3801};
    info.manufacturer = QStringLiteral("Nikon Corporation");
    info.model = QStringLiteral("D750");
    info.deviceVersion = QStringLiteral("V1.0");
    info.serialNumber = QStringLiteral("123");
    write(folder, QStringLiteral("deviceinfo"), 0, encodePtpDeviceInfo(info));
    const WzPtpPropertyDescription aperture = enumeration(0x5007, WzPtp::TypeUInt16, 560, {280, 560, 800});
    write(folder, QStringLiteral("description"), 1, encodePtpPropertyDescription(aperture));
    // The same form with text values, of one and two characters, so the entries of the list differ
    // in encoded length, unlike the 16-bit numbers above.
    write(folder, QStringLiteral("description-string"), 1,
          encodePtpPropertyDescription(enumeration(0x5003, WzPtp::TypeString, QStringLiteral("A"),
                                                   {QStringLiteral("A"), QStringLiteral("BC")})));
    write(folder, QStringLiteral("objectinfo"), 2, encodePtpObjectInfo({1234, QStringLiteral("DSC_0001.JPG")}));
    write(folder, QStringLiteral("nikonevents"), 3, encodeNikonEvents({{0x4002, {0x1001}}, {0x4006, {0x5007}}}));
    write(folder, QStringLiteral("value"), 4, encodePtpValue(WzPtp::TypeString, QStringLiteral("Value")));
    write(folder, QStringLiteral("event"), 5, WzPtpUsbTransport::container(WzPtpUsbTransport::Event, 0x4002, 0, {7}));
    // The same bytes as the branch 1 seed; only the leading branch byte differs.
    write(folder, QStringLiteral("setting"), 6, encodePtpPropertyDescription(aperture));
    // Three containers back to back in one seed. The data container and the first response both
    // carry the number 1; the second response carries 2 and one parameter, so the input holds a
    // response that matches the data and one that does not.
    write(folder, QStringLiteral("transaction"), 7,
          WzPtpUsbTransport::dataContainer(0x1001, 1, encodePtpDeviceInfo(info))
              + WzPtpUsbTransport::container(WzPtpUsbTransport::Response, 0x2001, 1, {})
              + WzPtpUsbTransport::container(WzPtpUsbTransport::Response, 0x2001, 2, {5}));
    return 0;
}

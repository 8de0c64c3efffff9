/*
 * Checks the PTP decoders and encoders on bytes written out by hand, with no device behind them.
 * Numbers are little-endian, lists start with a count, and a text is a count byte followed by that
 * many 16-bit units, the closing zero included. A decoder returns an empty optional for data it
 * refuses, so rows expect either values or a refusal. Several tests also encode the decoded result
 * again and compare it with the input, which ties each decoder to its encoder.
 */
#include "capture/camera/ptp/wzptpcodes.h"
#include "capture/camera/ptp/wzptpdata.h"
#include "capture/camera/ptp/wzptpusbtransport.h"

#include <QTest>

namespace {

// fromHex skips the blanks, so the grouping in the literals only shows the fields. Bytes stand in
// the order they are sent: "0750" is the code 0x5007.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// A device information dataset written byte by byte: version 100, vendor extension 6 version
// 100 "ab", mode 0, two operations, one event, one property, no capture formats, one image
// format, then manufacturer "Nik", model "D1", device version and serial number empty.
const char *const kDeviceInfo = "6400 06000000 6400 03 6100 6200 0000 0000"
                                "02000000 0110 0210"
                                "01000000 0240"
                                "01000000 0750"
                                "00000000"
                                "01000000 0138"
                                "04 4e00 6900 6b00 0000"
                                "03 4400 3100 0000"
                                "00"
                                "00";
// Offset of the manufacturer in kDeviceInfo.
constexpr int kDeviceInfoManufacturer = 47;

} // namespace

class TestPtpData : public QObject
{
    Q_OBJECT

private slots:
    void deviceInfo();
    void truncatedDeviceInfo();
    void hostileArrayCount();
    void propertyDescription_data();
    void propertyDescription();
    void damagedPropertyDescription_data();
    void damagedPropertyDescription();
    void objectInfo_data();
    void objectInfo();
    void nikonEvents_data();
    void nikonEvents();
    void values_data();
    void values();
    void encodedValues_data();
    void encodedValues();
    void eventContainers_data();
    void eventContainers();
    void liveViewJpeg_data();
    void liveViewJpeg();
};

void TestPtpData::deviceInfo()
{
    const std::optional<WzPtpDeviceInfo> info = decodePtpDeviceInfo(hex(kDeviceInfo));
    // QVERIFY leaves the method on failure, so the dereferences below are reached only when the
    // optional holds a value.
    QVERIFY(info);
    QCOMPARE(info->standardVersion, 100);
    QCOMPARE(info->vendorExtensionId, 6u);
    QCOMPARE(info->vendorExtensionVersion, 100);
    QCOMPARE(info->vendorExtensionDesc, QStringLiteral("ab"));
    QCOMPARE(info->operations, (QList<quint16>{0x1001, 0x1002}));
    QCOMPARE(info->events, (QList<quint16>{0x4002}));
    QCOMPARE(info->properties, (QList<quint16>{0x5007}));
    QVERIFY(info->captureFormats.isEmpty());
    QCOMPARE(info->imageFormats, (QList<quint16>{0x3801}));
    QCOMPARE(info->manufacturer, QStringLiteral("Nik"));
    QCOMPARE(info->model, QStringLiteral("D1"));
    QCOMPARE(info->serialNumber, QStringLiteral(""));
    // Our own writer gives the same bytes back.
    QCOMPARE(encodePtpDeviceInfo(*info), hex(kDeviceInfo));
}

// Cut anywhere inside the fixed part or inside a text, the dataset is refused; cut between
// texts, the missing texts are empty.
void TestPtpData::truncatedDeviceInfo()
{
    const QByteArray full = hex(kDeviceInfo);
    // The cuts fall before each of the four texts. "Nik" takes 1 + 4 * 2 = 9 bytes and "D1" takes
    // 1 + 3 * 2 = 7, which gives 47, 56 and 63. The empty device version is a single zero byte, so
    // the serial number starts at 64.
    const QList<int> textBoundaries = {kDeviceInfoManufacturer, kDeviceInfoManufacturer + 9,
                                       kDeviceInfoManufacturer + 16, kDeviceInfoManufacturer + 17};
    // Stops one byte short of the full 65, so every size tried is a real cut.
    for (int size = 0; size < full.size(); ++size) {
        const std::optional<WzPtpDeviceInfo> info = decodePtpDeviceInfo(full.left(size));
        QCOMPARE(bool(info), textBoundaries.contains(size));
    }
    // The loop has already checked that this cut decodes, so the optional is read without another
    // check.
    const std::optional<WzPtpDeviceInfo> noTexts = decodePtpDeviceInfo(full.left(kDeviceInfoManufacturer));
    // QString compares null and empty as equal, so this accepts either kind.
    QCOMPARE(noTexts->manufacturer, QString());
    QCOMPARE(noTexts->model, QString());
}

void TestPtpData::hostileArrayCount()
{
    QByteArray data = hex(kDeviceInfo);
    data.replace(16, 4, hex("ffffffff")); // the operation count
    QVERIFY(!decodePtpDeviceInfo(data));
}

void TestPtpData::propertyDescription_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QVariant>("current");
    QTest::addColumn<int>("form");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QVariantList>("range");
    // Reads as code 0x5007, type 4, writable, default 560, current 560, form 2, then a 16-bit
    // count of 3 and the values 0x0118 = 280, 0x0230 = 560 and 0x0320 = 800.
    QTest::newRow("UINT16 enumeration") << hex("0750 0400 01 3002 3002 02 0300 1801 3002 2003") << true << QVariant(560)
                                        << 2 << QVariantList{280, 560, 800} << QVariantList{};
    // Signed bytes: fd is 253 - 256 = -3 and f4 is 244 - 256 = -12. The default of 0 differs from
    // the current -3, so mixing up the two fields fails the row.
    QTest::newRow("INT8 range, read only") << hex("b1d1 0100 00 00 fd 01 f4 0c 01") << false << QVariant(-3) << 1
                                           << QVariantList{} << QVariantList{-12, 12, 1};
    QTest::newRow("string enumeration") << hex(
        "0350 ffff 01 02 4100 0000 02 4100 0000 02 0200 02 4100 0000 03 4200 4300 0000")
                                        << true << QVariant(QStringLiteral("A")) << 2
                                        << QVariantList{QStringLiteral("A"), QStringLiteral("BC")} << QVariantList{};
    QTest::newRow("UINT32, no form") << hex("0d50 0600 01 7d000000 ffffffff 00") << true << QVariant(0xFFFFFFFFu) << 0
                                     << QVariantList{} << QVariantList{};
    // Form 255 marks data that end before the form byte, which is a different result from a form
    // byte of 0. Both values are already read, so the description is still accepted.
    QTest::newRow("ends before the form")
        << hex("0150 0200 00 50 50") << false << QVariant(80) << 255 << QVariantList{} << QVariantList{};
    // Without the get-set byte the property counts as writable and the current value stays
    // invalid, yet the description is not refused.
    QTest::newRow("ends before the get-set byte")
        << hex("0150 0200") << true << QVariant() << 255 << QVariantList{} << QVariantList{};
    // An array value is skipped whole, so the form is read where it really is.
    QTest::newRow("array type skipped") << hex("01d0 0240 01 02000000 0102 00000000 00") << true << QVariant() << 0
                                        << QVariantList{} << QVariantList{};
}

void TestPtpData::propertyDescription()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, writable);
    QFETCH(QVariant, current);
    QFETCH(int, form);
    QFETCH(QVariantList, values);
    QFETCH(QVariantList, range);
    const std::optional<WzPtpPropertyDescription> description = decodePtpPropertyDescription(bytes);
    QVERIFY(description);
    QCOMPARE(description->writable, writable);
    QCOMPARE(description->currentValue, current);
    QCOMPARE(int(description->formFlag), form);
    QCOMPARE(description->values, values);
    // An empty range means that the row has no expectation for minimum, maximum and step, so they
    // are not looked at.
    if (!range.isEmpty())
        QCOMPARE((QVariantList{description->minimum, description->maximum, description->step}), range);
    // Only complete descriptions can be written back byte for byte. A missing form was never in
    // the input, and a skipped array leaves no value to encode.
    if (form != WzPtpPropertyDescription::FormMissing && current.isValid())
        QCOMPARE(encodePtpPropertyDescription(*description), bytes);
}

void TestPtpData::damagedPropertyDescription_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("half a code") << hex("07");
    QTest::newRow("value cut") << hex("0750 0400 01 30");
    QTest::newRow("range cut") << hex("b1d1 0100 00 00 fd 01 f4");
    // The count announces 65535 values but the data hold one. The description is refused as a
    // whole rather than returned with a shortened list.
    QTest::newRow("more values than data") << hex("0750 0400 01 3002 3002 02 ffff 1801");
    QTest::newRow("string longer than data") << hex("0350 ffff 01 09 4100");
    QTest::newRow("array longer than data") << hex("01d0 0240 01 ffffffff 01");
    // With a type that takes no bytes, the 02 after the get-set byte falls on the form flag and
    // announces a list of 2. Its values would use up no data, so running out of bytes could not
    // end such a list; it is refused.
    QTest::newRow("list of a type without bytes") << hex("2d50 0004 03 02 0200 4001");
}

void TestPtpData::damagedPropertyDescription()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(!decodePtpPropertyDescription(bytes));
}

void TestPtpData::objectInfo_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<quint32>("size");
    QTest::addColumn<QString>("fileName");
    // Needs compressedSize and fileName to be the first two members of WzPtpObjectInfo, in this
    // order, because the initialiser is positional.
    const QByteArray full = encodePtpObjectInfo({123456, QStringLiteral("DSC_0001.JPG")});
    // Built without the encoder, because an offset wrong in both encoder and decoder would cancel
    // out in the row made from full. The size sits at offset 8, where 40e20100 is 0x0001E240 =
    // 123456, and the name starts right after the 52 fixed bytes.
    QByteArray handWritten(52, '\0');
    handWritten.replace(8, 4, hex("40e20100"));
    handWritten.append(hex("03 4100 4200 0000"));
    QTest::newRow("complete") << full << true << 123456u << "DSC_0001.JPG";
    QTest::newRow("hand-written offsets") << handWritten << true << 123456u << "AB";
    QTest::newRow("short reply") << hex("01000100 0138 0000 40e2") << false << 0u << "";
    // Unlike the device information, where texts missing at the end are read as empty, an object
    // without its name is refused.
    QTest::newRow("ends before the name") << full.left(52) << false << 0u << "";
    // Of the 27 bytes of the name, 8 are left: the count byte and three and a half characters.
    QTest::newRow("name cut") << full.left(60) << false << 0u << "";
}

void TestPtpData::objectInfo()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QFETCH(quint32, size);
    QFETCH(QString, fileName);
    const std::optional<WzPtpObjectInfo> info = decodePtpObjectInfo(bytes);
    QCOMPARE(bool(info), valid);
    if (valid) {
        QCOMPARE(info->compressedSize, size);
        QCOMPARE(info->fileName, fileName);
    }
}

void TestPtpData::nikonEvents_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("count");
    // A 16-bit count, then 6 bytes for each event: a 16-bit code and one 32-bit parameter. Here
    // that is 2 + 2 * 6 = 14 bytes.
    QTest::newRow("two") << hex("0200 0240 01100000 0640 07500000") << true << 2;
    // A count of zero is a valid answer with an empty list and must stay distinct from a refusal,
    // since both rows expect a count of 0.
    QTest::newRow("none") << hex("0000") << true << 0;
    // One whole event is present, but the count says 3, so nothing is returned, not even the event
    // that could be read.
    QTest::newRow("count beyond data") << hex("0300 0240 01100000") << false << 0;
    QTest::newRow("hostile count") << hex("ffff") << false << 0;
    QTest::newRow("no count") << hex("02") << false << 0;
}

void TestPtpData::nikonEvents()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QFETCH(int, count);
    const std::optional<QList<WzPtpEvent>> events = decodeNikonEvents(bytes);
    QCOMPARE(bool(events), valid);
    if (!valid)
        return;
    QCOMPARE(events->size(), count);
    // Only the row named "two" has this count, so its codes and parameters can be written here
    // instead of in columns.
    if (count == 2) {
        QCOMPARE(events->at(0), (WzPtpEvent{0x4002, {0x1001}}));
        QCOMPARE(events->at(1), (WzPtpEvent{0x4006, {0x5007}}));
        QCOMPARE(encodeNikonEvents(*events), bytes);
    }
}

void TestPtpData::values_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("INT8") << int(WzPtp::TypeInt8) << hex("ff") << QVariant(-1);
    QTest::newRow("UINT8") << int(WzPtp::TypeUInt8) << hex("ff") << QVariant(255);
    QTest::newRow("INT16") << int(WzPtp::TypeInt16) << hex("0080") << QVariant(-32768);
    QTest::newRow("UINT16") << int(WzPtp::TypeUInt16) << hex("3412") << QVariant(0x1234);
    QTest::newRow("INT32") << int(WzPtp::TypeInt32) << hex("feffffff") << QVariant(-2);
    QTest::newRow("UINT32") << int(WzPtp::TypeUInt32) << hex("ffffffff") << QVariant(0xFFFFFFFFu);
    QTest::newRow("INT64") << int(WzPtp::TypeInt64) << hex("ffffffffffffffff") << QVariant(qlonglong(-1));
    // The top bit is set, so the value does not fit a signed 64-bit number and must come back
    // unsigned.
    QTest::newRow("UINT64") << int(WzPtp::TypeUInt64) << hex("0100000000000080")
                            << QVariant(qulonglong(0x8000000000000001ull));
    // Only the low 64 bits are kept: the 7 is returned and the 9 in the upper half is dropped. All
    // 16 bytes must still be there, because the check with one byte cut off applies to this row
    // too.
    QTest::newRow("UINT128") << int(WzPtp::TypeUInt128) << hex("0700000000000000 0900000000000000")
                             << QVariant(qulonglong(7));
    QTest::newRow("string") << int(WzPtp::TypeString) << hex("03 4100 4200 0000") << QVariant(QStringLiteral("AB"));
    QTest::newRow("empty string") << int(WzPtp::TypeString) << hex("00") << QVariant(QStringLiteral(""));
    // Decoding succeeds with an invalid QVariant, which is not the same as the empty optional for
    // damaged data.
    QTest::newRow("undefined") << int(WzPtp::TypeUndefined) << hex("01") << QVariant();
}

void TestPtpData::values()
{
    QFETCH(int, type);
    QFETCH(QByteArray, bytes);
    QFETCH(QVariant, value);
    const std::optional<QVariant> decoded = decodePtpValue(quint16(type), bytes);
    QVERIFY(decoded);
    QCOMPARE(*decoded, value);
    // One byte short is damage, never a value of all bits set.
    if (!bytes.isEmpty() && type != WzPtp::TypeUndefined)
        QVERIFY(!decodePtpValue(quint16(type), bytes.chopped(1)));
}

void TestPtpData::encodedValues_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("string") << int(WzPtp::TypeString) << QVariant(QStringLiteral("AB")) << hex("03 4100 4200 0000");
    QTest::newRow("UINT16") << int(WzPtp::TypeUInt16) << QVariant(0x1234) << hex("3412");
    QTest::newRow("INT8 negative") << int(WzPtp::TypeInt8) << QVariant(-3) << hex("fd");
    QTest::newRow("UINT32") << int(WzPtp::TypeUInt32) << QVariant(0xFFFFFFFFu) << hex("ffffffff");
    // The value fills the low half and the upper 8 bytes are written as zeros, so the result has
    // the full 16 bytes.
    QTest::newRow("INT128") << int(WzPtp::TypeInt128) << QVariant(5) << hex("0500000000000000 0000000000000000");
    // This type and the array type below give no bytes at all, even though the value passed in is
    // a valid number.
    QTest::newRow("undefined") << int(WzPtp::TypeUndefined) << QVariant(5) << QByteArray();
    QTest::newRow("array") << int(WzPtp::TypeArrayFlag | WzPtp::TypeUInt8) << QVariant(5) << QByteArray();
}

void TestPtpData::encodedValues()
{
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(QByteArray, bytes);
    QCOMPARE(encodePtpValue(quint16(type), value), bytes);
}

void TestPtpData::eventContainers_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QList<quint32>>("parameters");
    // The header takes 12 bytes: 32-bit length, 16-bit kind, 16-bit code and 32-bit transaction
    // number. The length counts itself and the parameters, so one parameter makes 12 + 4 = 16 =
    // 0x10.
    QTest::newRow("object added") << hex("10000000 0400 0240 00000000 01100000") << true << QList<quint32>{0x1001};
    QTest::newRow("three parameters") << hex("18000000 0400 0640 00000000 01000000 02000000 03000000") << true
                                      << QList<quint32>{1, 2, 3};
    // The length field says 0x14 = 20 but only 16 bytes are there.
    QTest::newRow("longer than sent") << hex("14000000 0400 0240 00000000 01100000") << false << QList<quint32>{};
    // Kind 3 is a response, kind 4 an event. The length is right, so the kind alone causes the
    // refusal.
    QTest::newRow("not an event") << hex("10000000 0300 0120 00000000 01100000") << false << QList<quint32>{};
    QTest::newRow("header cut") << hex("10000000 0400 02") << false << QList<quint32>{};
    // The length of 14 matches the data, but 14 - 12 leaves 2 bytes, which is not a whole number
    // of 4-byte parameters.
    QTest::newRow("ragged parameters") << hex("0e000000 0400 0240 00000000 0110") << false << QList<quint32>{};
}

void TestPtpData::eventContainers()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QFETCH(QList<quint32>, parameters);
    const std::optional<WzPtpEvent> event = WzPtpUsbTransport::decodeEventContainer(bytes);
    QCOMPARE(bool(event), valid);
    if (valid)
        QCOMPARE(event->parameters, parameters);
}

void TestPtpData::liveViewJpeg_data()
{
    QTest::addColumn<int>("frameSize");
    QTest::addColumn<int>("markerAt");
    QTest::addColumn<int>("jpegFrom");
    // The marker stands at 128, a place that is accepted in the 601-byte row below, so the size
    // alone makes the result empty. A jpegFrom of -1 expects that empty result.
    QTest::newRow("600 bytes dropped") << 600 << 128 << -1;
    QTest::newRow("at 512") << 2000 << 512 << 512;
    QTest::newRow("at 384") << 2000 << 384 << 384;
    QTest::newRow("at 128") << 601 << 128 << 128;
    // A marker at 100 is not found, because the function looks at set offsets and does not search
    // the frame. The image is then taken from offset 64, whatever stands there.
    QTest::newRow("no marker: 64") << 2000 << 100 << 64;
}

void TestPtpData::liveViewJpeg()
{
    QFETCH(int, frameSize);
    QFETCH(int, markerAt);
    QFETCH(int, jpegFrom);
    // The filler contains neither 0xFF nor 0xD8, so the two bytes set below are the only JPEG
    // start marker in the frame.
    QByteArray frame(frameSize, '\x11');
    frame[markerAt] = char(0xFF);
    frame[markerAt + 1] = char(0xD8);
    const QByteArray jpeg = nikonLiveViewJpeg(frame);
    QCOMPARE(jpeg, jpegFrom < 0 ? QByteArray() : frame.mid(jpegFrom));
}

QTEST_GUILESS_MAIN(TestPtpData)
#include "tst_ptpdata.moc"

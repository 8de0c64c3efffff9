/*
 * Pins the exact texts that the lookups of WzPtpCameraControl give for PTP codes and for live view
 * prohibition bits. Each _data method fills a table, and Qt Test then calls the method of the same
 * name without the suffix once per row. In names() the first column picks one of five lookups.
 * Results are compared character for character, so spelling, letter case and blanks all count.
 */
#include "capture/camera/ptp/wzptpcameracontrol.h"

#include <QTest>

class TestPtpCodeNames : public QObject
{
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void liveViewProhibition_data();
    void liveViewProhibition();
};

// The values travel as int in the first column. names() does not test for Response but uses it as
// the last branch, so a value added here without its own branch there would be looked up as a
// response.
enum Table { Operation, Event, Format, Property, Response };

void TestPtpCodeNames::names_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("ok") << int(Response) << 0x2001 << "OK";
    QTest::newRow("unknown response") << int(Response) << 0x2021 << "Unknown response 0x2021";
    QTest::newRow("response with blank") << int(Response) << 0xA00E << "MfDrive_Step_ Insufficiency";
    QTest::newRow("busy") << int(Response) << 0x2019 << "Device Busy";
    QTest::newRow("operation") << int(Operation) << 0x100E << "InitiateCapture";
    QTest::newRow("operation question mark") << int(Operation) << 0x9057 << "?";
    QTest::newRow("question mark range end") << int(Operation) << 0x913C << "?";
    QTest::newRow("unknown operation") << int(Operation) << 0x9056 << "Unknown command 0x9056";
    // Compared as spelt, so correcting the name in the lookup alone makes this row fail.
    QTest::newRow("misspelt operation") << int(Operation) << 0x9026 << "InitiateDirectTansferEx";
    QTest::newRow("lower-case operation") << int(Operation) << 0x9153 << "getViewfinderData";
    QTest::newRow("operation with blanks") << int(Operation) << 0x9120 << "Transfer Complete";
    QTest::newRow("last operation") << int(Operation) << 0x9805 << "MTP_GetObjectPropList";
    QTest::newRow("event") << int(Event) << 0xC101 << "ObjectAddedInSdram";
    QTest::newRow("unknown event") << int(Event) << 0x4010 << "Unknown event 0x4010";
    QTest::newRow("format") << int(Format) << 0x3801 << "EXIF/JPEG";
    QTest::newRow("format range") << int(Format) << 0xB104 << "Canon ??";
    // Short codes are padded to four places with blanks, not zeros: 0x0123 has three digits and
    // reads "0x 123".
    QTest::newRow("padded unknown format") << int(Format) << 0x0123 << "Unknown format 0x 123";
    QTest::newRow("property") << int(Property) << 0x5007 << "F-Number";
    QTest::newRow("property with blank") << int(Property) << 0x5006 << "RGB Gain";
    QTest::newRow("misspelt property") << int(Property) << 0xD1F1 << "ExposureRemainig";
    QTest::newRow("unknown property") << int(Property) << 0xD1A0 << "Unknown property 0xd1a0";
}

void TestPtpCodeNames::names()
{
    QFETCH(int, table);
    QFETCH(int, code);
    QFETCH(QString, name);
    const quint16 c = quint16(code);
    const QString actual = table == Operation  ? WzPtpCameraControl::operationName(c)
                           : table == Event    ? WzPtpCameraControl::eventName(c)
                           : table == Format   ? WzPtpCameraControl::formatName(c)
                           : table == Property ? WzPtpCameraControl::propertyName(c)
                                               : WzPtpCameraControl::responseName(c);
    QCOMPARE(actual, name);
}

void TestPtpCodeNames::liveViewProhibition_data()
{
    QTest::addColumn<quint32>("reasons");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << 0u << "";
    // 0x4001 is bit 14 plus bit 0. The text of bit 14 comes first, and a comma and a blank join
    // the two.
    QTest::newRow("two, highest first") << 0x4001u << "Card is not inserted, The recording destination is the CF";
    QTest::newRow("tab kept") << 0x10u << "Fully pressed button error\t";
    // Bit 31 has no text and leaves no placeholder, so the result is empty.
    QTest::newRow("unnamed bits ignored") << 0x80000000u << "";
}

void TestPtpCodeNames::liveViewProhibition()
{
    QFETCH(quint32, reasons);
    QFETCH(QString, text);
    QCOMPARE(WzPtpCameraControl::liveViewProhibitionText(reasons), text);
}

QTEST_GUILESS_MAIN(TestPtpCodeNames)
#include "tst_ptpcodenames.moc"

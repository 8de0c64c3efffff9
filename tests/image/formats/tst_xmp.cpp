/*
 * Feeds hand-built XMP packets to readXmp and checks its return value, the pose it stores in a
 * WzImageMetadata and the refusal text, then checks that writeXmp hands a packet back byte for
 * byte. The _data slots supply rows that Qt Test runs through the slot of the same name, with a
 * fresh metadata object per row. The helpers build a packet in two steps: attributes() makes an
 * rdf:Description, and packet() puts it inside RDF, an optional outer element and the xpacket
 * markers. Three outcomes are kept apart: RDF found, no usable RDF with an empty refusal, and a
 * refusal that gives its reason.
 */
#include "image/formats/wzxmp.h"
#include "image/wzimagemetadata.h"

#include <QtTest>

namespace {

QByteArray packet(const QByteArray &description, const QByteArray &wrapper = "x:xmpmeta")
{
    QByteArray rdf = "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">" + description + "</rdf:RDF>";
    // The wrapper name goes into both tags, but only the x prefix is declared, so a wrapper with
    // another prefix would be unbound. An empty wrapper leaves rdf:RDF as the root element.
    if (!wrapper.isEmpty())
        rdf = "<" + wrapper + " xmlns:x=\"adobe:ns:meta/\">" + rdf + "</" + wrapper + ">";
    // The begin value is the UTF-8 byte order mark, spelled as escapes so that it does not depend
    // on the encoding of the source.
    return "<?xpacket begin=\"\xef\xbb\xbf\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n" + rdf + "\n<?xpacket end=\"w\"?>";
}

// pose is pasted in as raw markup, so it must be empty or hold complete GPano name="value" pairs.
QByteArray attributes(const QByteArray &projection, const QByteArray &pose)
{
    return "<rdf:Description rdf:about=\"\" xmlns:GPano=\"http://ns.google.com/photos/1.0/panorama/\""
           " GPano:ProjectionType=\""
           + projection + "\" " + pose + "/>";
}

} // namespace

class TestXmp : public QObject
{
    Q_OBJECT

private slots:
    void unwrapsToRdf_data();
    void unwrapsToRdf();
    void readsPanoramaPose_data();
    void readsPanoramaPose();
    void elementFormWinsOverAttributes();
    void writesStoredPacketUnchanged();
    void refusesPacketsBeyondBounds_data();
    void refusesPacketsBeyondBounds();
};

void TestXmp::unwrapsToRdf_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("isRdf");
    QTest::addColumn<bool>("parseError");
    QTest::newRow("xmpmeta wrapper") << packet(attributes("equirectangular", "")) << true << false;
    QTest::newRow("bare rdf") << packet(attributes("equirectangular", ""), QByteArray()) << true << false;
    // Well-formed XML without RDF in the expected place returns false but logs no parse error,
    // hence false in both columns.
    QTest::newRow("other root") << QByteArray("<?xpacket begin=''?><foo/>") << false << false;
    // The RDF is the second child here, so only the wrapper's first child may count.
    QTest::newRow("rdf below another first child")
        << QByteArray("<x:xmpmeta xmlns:x='adobe:ns:meta/'><other/><rdf:RDF/></x:xmpmeta>") << false << false;
    QTest::newRow("rdf deeper than the wrapper's child")
        << QByteArray("<x:xmpmeta xmlns:x='adobe:ns:meta/'><a><rdf:RDF/></a></x:xmpmeta>") << false << false;
    QTest::newRow("not xml") << QByteArray("\x01\x02 garbage <<<") << false << true;
    // No bytes at all count as a parse error, not as a packet without RDF.
    QTest::newRow("empty") << QByteArray() << false << true;
}

void TestXmp::unwrapsToRdf()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, isRdf);
    QFETCH(bool, parseError);
    WzImageMetadata metadata;
    // The expectation has to be set before the call, and Qt Test fails the row if the message
    // never comes.
    if (parseError)
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^XMP Error")));
    QString refusal;
    QCOMPARE(readXmp(bytes, metadata, &refusal), isRdf);
    // Broken XML also leaves the refusal empty; the text is kept for packets that go over a bound.
    QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
}

void TestXmp::readsPanoramaPose_data()
{
    QTest::addColumn<QByteArray>("projection");
    QTest::addColumn<QByteArray>("pose");
    QTest::addColumn<double>("heading");
    QTest::addColumn<double>("pitch");
    QTest::addColumn<double>("roll");

    // The metadata starts at heading 1, pitch 2, roll 3 so that untouched values show.
    QTest::newRow("pitch attribute") << QByteArray("equirectangular") << QByteArray("GPano:PosePitchDegrees=\"12.5\"")
                                     << 1.0 << 12.5 << 3.0;
    QTest::newRow("all three")
        << QByteArray("equirectangular")
        << QByteArray("GPano:PoseHeadingDegrees=\"-90\" GPano:PosePitchDegrees=\"-5\" GPano:PoseRollDegrees=\"7.25\"")
        << -90.0 << -5.0 << 7.25;
    // Each angle is judged by itself: heading 400 is stored as it is, while pitch 400 and roll
    // -360 are dropped and keep their starting 2 and 3.
    QTest::newRow("out of range")
        << QByteArray("equirectangular")
        << QByteArray("GPano:PoseHeadingDegrees=\"400\" GPano:PosePitchDegrees=\"400\" GPano:PoseRollDegrees=\"-360\"")
        << 400.0 << 2.0 << 3.0;
    QTest::newRow("not a number") << QByteArray("equirectangular") << QByteArray("GPano:PosePitchDegrees=\"steep\"")
                                  << 1.0 << 2.0 << 3.0;
    // A valid pitch is ignored when the projection is not equirectangular.
    QTest::newRow("cylindrical") << QByteArray("cylindrical") << QByteArray("GPano:PosePitchDegrees=\"12.5\"") << 1.0
                                 << 2.0 << 3.0;
}

void TestXmp::readsPanoramaPose()
{
    QFETCH(QByteArray, projection);
    QFETCH(QByteArray, pose);
    WzImageMetadata metadata;
    metadata.heading = 1;
    metadata.pitch = 2;
    metadata.roll = 3;
    // Reading succeeds in every row, even where no angle is taken, because the packet does hold
    // RDF.
    QVERIFY(readXmp(packet(attributes(projection, pose)), metadata));
    // QTEST compares with the column of that name in the current row.
    QTEST(metadata.heading, "heading");
    QTEST(metadata.pitch, "pitch");
    QTEST(metadata.roll, "roll");
}

void TestXmp::elementFormWinsOverAttributes()
{
    // Heading appears three times: 10 as an attribute, then 20 and 30 as elements. The result 20
    // shows that an element beats the attribute and that the first of repeated elements counts.
    const QByteArray description =
        "<rdf:Description rdf:about=\"\" xmlns:GPano=\"http://ns.google.com/photos/1.0/panorama/\""
        " GPano:PoseHeadingDegrees=\"10\">"
        "<GPano:ProjectionType>equirectangular</GPano:ProjectionType>"
        "<GPano:PoseHeadingDegrees>20</GPano:PoseHeadingDegrees>"
        "<GPano:PoseHeadingDegrees>30</GPano:PoseHeadingDegrees>"
        "</rdf:Description>";
    WzImageMetadata metadata;
    QVERIFY(readXmp(packet(description), metadata));
    QCOMPARE(metadata.heading, 20.0);
}

void TestXmp::writesStoredPacketUnchanged()
{
    // The blanks after the end marker are part of the stored bytes and must survive too.
    const QByteArray stored = packet(attributes("equirectangular", "")) + "  \n\t ";
    WzImageMetadata metadata;
    readXmp(stored, metadata);
    QCOMPARE(writeXmp(stored), stored);
}

// A packet comes from anyone: one that would cost more than any camera's is refused with the
// reason, as it streams past, and its pose is not taken.
void TestXmp::refusesPacketsBeyondBounds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    // The pose comes before the oversized part, so a reader that stored it on sight would leave
    // heading at 45.
    const QByteArray pose = attributes("equirectangular", "GPano:PoseHeadingDegrees=\"45\"");
    QTest::newRow("deep") << packet(pose + QByteArray("<a>").repeated(25000) + QByteArray("</a>").repeated(25000))
                          << QStringLiteral("nested deeper");
    // 900000 elements of 8 bytes make 7.2 MB. That is also more elements than in the "wide" row,
    // yet the size must be the reason given.
    QTest::newRow("flat and large") << packet(pose + QByteArray("<a>x</a>").repeated(900000))
                                    << QStringLiteral("larger than");
    QTest::newRow("wide") << packet(pose + QByteArray("<a/>").repeated(200000)) << QStringLiteral("more than");
    QTest::newRow("one long text") << packet(pose + "<a>" + QByteArray(1500000, 'x') + "</a>")
                                   << QStringLiteral("longer than");
    // The tag is about 120 kB long. Its repeated b attribute is not well-formed either, but the
    // length must be reported, not a parse error.
    QTest::newRow("one long tag") << packet(pose + "<a " + QByteArray("b=\"c\" ").repeated(20000) + "/>")
                                  << QStringLiteral("longer than");
}

void TestXmp::refusesPacketsBeyondBounds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    WzImageMetadata metadata;
    QString refusal;
    QVERIFY(!readXmp(bytes, metadata, &refusal));
    QVERIFY2(refusal.contains(reason), qPrintable(refusal));
    // 0 is the heading of untouched metadata, so the 45 in the packet was not taken.
    QCOMPARE(metadata.heading, 0.0);
}

QTEST_GUILESS_MAIN(TestXmp)
#include "tst_xmp.moc"

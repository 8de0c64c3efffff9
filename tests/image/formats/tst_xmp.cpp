#include "image/formats/wzxmp.h"
#include "image/wzimagemetadata.h"

#include <QDomDocument>
#include <QtTest>

namespace {

QByteArray packet(const QByteArray &description, const QByteArray &wrapper = "x:xmpmeta")
{
    QByteArray rdf = "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">" + description + "</rdf:RDF>";
    if (!wrapper.isEmpty())
        rdf = "<" + wrapper + " xmlns:x=\"adobe:ns:meta/\">" + rdf + "</" + wrapper + ">";
    return "<?xpacket begin=\"\xef\xbb\xbf\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n" + rdf + "\n<?xpacket end=\"w\"?>";
}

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
};

void TestXmp::unwrapsToRdf_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("isRdf");
    QTest::addColumn<bool>("parseError");
    QTest::newRow("xmpmeta wrapper") << packet(attributes("equirectangular", "")) << true << false;
    QTest::newRow("bare rdf") << packet(attributes("equirectangular", ""), QByteArray()) << true << false;
    QTest::newRow("other root") << QByteArray("<?xpacket begin=''?><foo/>") << false << false;
    QTest::newRow("not xml") << QByteArray("\x01\x02 garbage <<<") << false << true;
    QTest::newRow("empty") << QByteArray() << false << true;
}

void TestXmp::unwrapsToRdf()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, isRdf);
    QFETCH(bool, parseError);
    QDomDocument document;
    WzImageMetadata metadata;
    if (parseError)
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^XMP Error")));
    QCOMPARE(readXmp(document, bytes, metadata), isRdf);
    if (isRdf) {
        QCOMPARE(document.documentElement().tagName(), QStringLiteral("rdf:RDF"));
        for (QDomNode n = document.firstChild(); !n.isNull(); n = n.nextSibling())
            QVERIFY(!n.isProcessingInstruction());
    }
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
    QTest::newRow("out of range")
        << QByteArray("equirectangular")
        << QByteArray("GPano:PoseHeadingDegrees=\"400\" GPano:PosePitchDegrees=\"400\" GPano:PoseRollDegrees=\"-360\"")
        << 400.0 << 2.0 << 3.0;
    QTest::newRow("not a number") << QByteArray("equirectangular") << QByteArray("GPano:PosePitchDegrees=\"steep\"")
                                  << 1.0 << 2.0 << 3.0;
    QTest::newRow("cylindrical") << QByteArray("cylindrical") << QByteArray("GPano:PosePitchDegrees=\"12.5\"") << 1.0
                                 << 2.0 << 3.0;
}

void TestXmp::readsPanoramaPose()
{
    QFETCH(QByteArray, projection);
    QFETCH(QByteArray, pose);
    QDomDocument document;
    WzImageMetadata metadata;
    metadata.heading = 1;
    metadata.pitch = 2;
    metadata.roll = 3;
    QVERIFY(readXmp(document, packet(attributes(projection, pose)), metadata));
    QTEST(metadata.heading, "heading");
    QTEST(metadata.pitch, "pitch");
    QTEST(metadata.roll, "roll");
}

void TestXmp::elementFormWinsOverAttributes()
{
    const QByteArray description =
        "<rdf:Description rdf:about=\"\" xmlns:GPano=\"http://ns.google.com/photos/1.0/panorama/\""
        " GPano:PoseHeadingDegrees=\"10\">"
        "<GPano:ProjectionType>equirectangular</GPano:ProjectionType>"
        "<GPano:PoseHeadingDegrees>20</GPano:PoseHeadingDegrees>"
        "<GPano:PoseHeadingDegrees>30</GPano:PoseHeadingDegrees>"
        "</rdf:Description>";
    QDomDocument document;
    WzImageMetadata metadata;
    QTest::ignoreMessage(QtDebugMsg, "Ohhhhh.....");
    QVERIFY(readXmp(document, packet(description), metadata));
    QCOMPARE(metadata.heading, 20.0);
}

void TestXmp::writesStoredPacketUnchanged()
{
    const QByteArray stored = packet(attributes("equirectangular", "")) + "  \n\t ";
    WzImageMetadata metadata;
    readXmp(*metadata.xmpDocument, stored, metadata);
    QCOMPARE(writeXmp(stored), stored);
}

QTEST_GUILESS_MAIN(TestXmp)
#include "tst_xmp.moc"

/*
 * Feeds small documents through orderedXmlText() and compares the result with the exact text
 * expected, at an indent of two. The output is then parsed and written again, which must not
 * change it.
 */
#include "config/wzxmltext.h"

#include <QDomDocument>
#include <QTest>

// The document's text with each element's attributes in the order of their names, and
// everything else as the document tree writes it.
class TestXmlText : public QObject
{
    Q_OBJECT

private slots:
    void ordered_data();
    void ordered();
};

void TestXmlText::ordered_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("written");

    QTest::newRow("attributes by name")
        << "<root zeta=\"6\" alpha=\"1\" mu=\"3\"><control swapxy=\"0\" automovemode=\"1\" speed=\"2\"/></root>"
        << "<root alpha=\"1\" mu=\"3\" zeta=\"6\">\n  <control automovemode=\"1\" speed=\"2\" "
           "swapxy=\"0\"/>\n</root>\n";
    // The line break must be written as a character reference: a bare one in an attribute would be
    // read back as a space.
    QTest::newRow("values with quotes, brackets and line breaks")
        << "<a quote='say \"hi\"' greater=\"x &gt; y\" lines=\"one&#10;two\" amp=\"&amp;&lt;\"/>"
        << "<a amp=\"&amp;&lt;\" greater=\"x > y\" lines=\"one&#xa;two\" quote=\"say &quot;hi&quot;\"/>\n";
    // Instruction, comment and CDATA section hold text that only looks like attributes, so its
    // order must stay z before a.
    QTest::newRow("markup without attributes as it is")
        << "<?style z=\"1\" a=\"2\"?><r b=\"2\" a=\"1\"><!-- <c z=\"1\" a=\"2\"> --><t>1 &lt; 2 &gt; 0</t>"
           "<d><![CDATA[<e z=\"1\" a=\"2\">]]></d></r>"
        << "<?style z=\"1\" a=\"2\"?>\n<r a=\"1\" b=\"2\">\n  <!-- <c z=\"1\" a=\"2\"> -->\n  <t>1 &lt; 2 > 0</t>\n"
           "  <d><![CDATA[<e z=\"1\" a=\"2\">]]></d>\n</r>\n";
    // Names sort by character code, "-" before ".", and mixed content gets no added whitespace.
    QTest::newRow("mixed content and names with punctuation")
        << "<r><p b.c=\"2\" a-b=\"1\" x:y=\"3\" xmlns:x=\"urn:x\">text <i z=\"1\" a=\"0\">in</i> tail</p></r>"
        << "<r>\n  <p a-b=\"1\" b.c=\"2\" x:y=\"3\" xmlns:x=\"urn:x\">text <i a=\"0\" z=\"1\">in</i> tail</p>\n</r>\n";
}

void TestXmlText::ordered()
{
    QFETCH(QString, xml);
    QFETCH(QString, written);
    QDomDocument document;
    QVERIFY(document.setContent(xml));
    const QString text = orderedXmlText(document, 2);
    QCOMPARE(text, written);
    // The same document, read back.
    QDomDocument reread;
    QVERIFY(reread.setContent(text));
    // Writing what was read back must give the same text, so repeated saving changes nothing.
    QCOMPARE(orderedXmlText(reread, 2), text);
}

QTEST_GUILESS_MAIN(TestXmlText)
#include "tst_xmltext.moc"

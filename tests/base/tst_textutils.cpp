/*
 * Checks the global text functions against tables of examples. For a tested function, one slot
 * fills a table with inputs and the expected result, and its partner runs once per row, fetches
 * the columns and compares. Text eliding has no table, because its limits come from the font in
 * use when it runs. The slots share no state, so a row can be added or dropped without touching
 * the others. They bear the names of the functions they test, so a call needs the leading :: to
 * reach the function and not the slot itself.
 */
#include "base/wztextutils.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using NameValues = QMap<QChar, QVariant>;

namespace {
// The control character comes as a number of its own because a C string would end at code 0:
// withControl("a", 0, "b") gives three characters. The text around it is read as Latin-1, one
// character per byte.
QString withControl(const char *before, char16_t control, const char *after)
{
    return QString::fromLatin1(before) + QChar(control) + QString::fromLatin1(after);
}

// Numbers come out without the thousands separator, 1234 and not 1,234, which the last row of the
// byte size table depends on.
QLocale ungrouped(const QString &name)
{
    QLocale locale(name);
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}
} // namespace

// Qt Test finds the private slots by name. One ending in _data is not run as a test but fills the
// table for the slot without that ending, so the two must be renamed together.
class TestTextUtils : public QObject
{
    Q_OBJECT
private slots:
    void htmlEscape_data();
    void htmlEscape();
    void xmlEscape_data();
    void xmlEscape();
    void jsEscape_data();
    void jsEscape();
    void expandNamePattern_data();
    void expandNamePattern();
    void formatByteSize_data();
    void formatByteSize();
    void appendConsoleText_data();
    void appendConsoleText();
    void encodeUrlPath_data();
    void encodeUrlPath();
    void removeHtmlTags_data();
    void removeHtmlTags();
    void spaceCalcOperators_data();
    void spaceCalcOperators();
    void elideText();
    void indentLines_data();
    void indentLines();
};

void TestTextUtils::htmlEscape_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    // A line feed counts as a blank here, and the apostrophe becomes a numeric reference, where
    // xmlEscape is expected to give a named one.
    QTest::newRow("markup") << QStringLiteral("a<b & 'c'\nd") << QStringLiteral("a&lt;b &amp; &#39;c&#39; d");
    QTest::newRow("quotes and closing bracket") << QStringLiteral("\"x\">") << QStringLiteral("&quot;x&quot;&gt;");
    QTest::newRow("tab and carriage return") << QStringLiteral("a\tb\rc") << QStringLiteral("a b c");
    QTest::newRow("non-ASCII") << QStringLiteral("caf\u00e9") << QStringLiteral("caf&#233;");
    QTest::newRow("outside the basic plane")
        << QString::fromUtf8("\xF0\x9F\x98\x80") << QStringLiteral("&#55357;&#56832;");
    QTest::newRow("NUL dropped") << withControl("a", 0, "b") << QStringLiteral("ab");
    QTest::newRow("bell dropped") << withControl("a", 7, "b") << QStringLiteral("ab");
    // DEL (127) passes unchanged, unlike codes 0 and 7 above. The literal holds two characters, a
    // slash and one backslash.
    QTest::newRow("slash, backslash and DEL stay") << withControl("/\\", 127, "") << withControl("/\\", 127, "");
}

void TestTextUtils::htmlEscape()
{
    // QFETCH declares a local variable filled from the current row. Its name and type must match
    // the addColumn call in the _data slot, or the test stops at run time.
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(::htmlEscape(input), expected);
}

void TestTextUtils::xmlEscape_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("keepMarkup");
    QTest::addColumn<QString>("expected");

    QTest::newRow("escaped") << QStringLiteral("<a href=\"x\">'&'</a>") << false
                             << QStringLiteral("&lt;a href=&quot;x&quot;&gt;&apos;&amp;&apos;&lt;/a&gt;");
    // Keeping markup spares the brackets and quotes only: the e acute still turns into its decimal
    // code, 233.
    QTest::newRow("kept markup") << QStringLiteral("<b>\"caf\u00e9\"</b>") << true
                                 << QStringLiteral("<b>\"caf&#233;\"</b>");
    // The same characters fare differently in htmlEscape, which makes blanks of tab and line feed
    // and drops code 7.
    QTest::newRow("control characters stay") << withControl("a\t", 7, "\n") << false << withControl("a\t", 7, "\n");
}

void TestTextUtils::xmlEscape()
{
    QFETCH(QString, input);
    QFETCH(bool, keepMarkup);
    QFETCH(QString, expected);
    QCOMPARE(::xmlEscape(input, keepMarkup), expected);
}

void TestTextUtils::jsEscape_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QByteArray>("expected");

    // The doubled backslashes are C++ escapes: a tab is expected to become two characters, a
    // backslash and a t.
    QTest::newRow("tab, line feed, carriage return") << QStringLiteral("\t\n\r") << QByteArray("\\t\\n\\r");
    QTest::newRow("quotes") << QStringLiteral("\"'") << QByteArray("\\\"\\'");
    // With its slash escaped, the text cannot end a script element it is embedded in, while
    // JavaScript still reads the escaped slash as a plain one.
    QTest::newRow("slash and backslash") << QStringLiteral("</script>\\") << QByteArray("<\\/script>\\\\");
    QTest::newRow("e acute") << QStringLiteral("\u00e9") << QByteArray("\\xe9");
    QTest::newRow("euro sign") << QStringLiteral("\u20ac") << QByteArray("\\u20ac");
    QTest::newRow("small code point above 255") << QStringLiteral("\u0100") << QByteArray("\\u0100");
    QTest::newRow("other control") << withControl("", 1, "") << QByteArray("\\x01");
    QTest::newRow("128") << withControl("", 128, "") << QByteArray("\\x80");
    QTest::newRow("DEL and printable stay") << withControl("a ~", 127, "") << QByteArray("a ~\x7f");
}

void TestTextUtils::jsEscape()
{
    QFETCH(QString, input);
    QFETCH(QByteArray, expected);
    QCOMPARE(::jsEscape(input), expected);
    // Both functions must give the same escapes, one as bytes and the other as a string.
    QCOMPARE(::jsEscapeString(input), QString::fromLatin1(expected));
}

void TestTextUtils::expandNamePattern_data()
{
    QTest::addColumn<NameValues>("values");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");

    // One number and one text, since a capital letter in the pattern acts differently on each: it
    // counts a number from one (5 gives 6) and puts text in upper case (f gives F).
    const NameValues xc{{u'x', 5}, {u'c', QStringLiteral("f")}};
    QTest::newRow("integer") << xc << QStringLiteral("%x") << QStringLiteral("5");
    QTest::newRow("integer from one") << xc << QStringLiteral("%X") << QStringLiteral("6");
    // Each zero after the percent sign widens the number by one digit beyond the first: two zeros
    // make three digits, 005.
    QTest::newRow("integer padded") << xc << QStringLiteral("%00x") << QStringLiteral("005");
    QTest::newRow("integer from one padded") << xc << QStringLiteral("%0X") << QStringLiteral("06");
    QTest::newRow("text") << xc << QStringLiteral("%c") << QStringLiteral("f");
    QTest::newRow("text upper case") << xc << QStringLiteral("%C") << QStringLiteral("F");
    // A letter without a value counts as the number 0 and is padded like one, and so does a
    // percent sign with no letter after it at the end of the pattern.
    QTest::newRow("missing letter") << xc << QStringLiteral("%q") << QStringLiteral("0");
    QTest::newRow("missing letter padded") << xc << QStringLiteral("%0q") << QStringLiteral("00");
    QTest::newRow("percent at the end") << xc << QStringLiteral("tile_%") << QStringLiteral("tile_0");
    QTest::newRow("percent and zeros at the end") << xc << QStringLiteral("a%00") << QStringLiteral("a000");
    QTest::newRow("no placeholder") << xc << QStringLiteral("plain.jpg") << QStringLiteral("plain.jpg");
    QTest::newRow("row and column") << NameValues{{u'y', 3}, {u'x', 12}} << QStringLiteral("%0y_%0x")
                                    << QStringLiteral("03_12");
    QTest::newRow("row from one") << NameValues{{u'y', 0}} << QStringLiteral("%Y") << QStringLiteral("1");
    QTest::newRow("tile path") << NameValues{{u'l', 2}, {u's', QStringLiteral("f")}, {u'y', 1}, {u'x', 0}}
                               << QStringLiteral("l%l/%s/l%l_%s_%y_%x.jpg") << QStringLiteral("l2/f/l2_f_1_0.jpg");
    // Text ending in a digit gets both effects of the capital letter: fl becomes FL, and the 3
    // counts from one as 4.
    QTest::newRow("face text from one") << NameValues{{u's', QStringLiteral("fl3")}} << QStringLiteral("%S")
                                        << QStringLiteral("FL4");
    // Counting on from 9 must lengthen the text to 10, not wrap round to 0 or run into the next
    // character code.
    QTest::newRow("digit 9 from one") << NameValues{{u's', QStringLiteral("9")}} << QStringLiteral("%S")
                                      << QStringLiteral("10");
    QTest::newRow("digit 9 from one padded")
        << NameValues{{u's', QStringLiteral("9")}} << QStringLiteral("%00S") << QStringLiteral("010");
    // Inserted values are not expanded again: the %x that came from c stays, and only the
    // pattern's own %x becomes 5.
    QTest::newRow("value holding a percent")
        << NameValues{{u'c', QStringLiteral("%x")}, {u'x', 5}} << QStringLiteral("%c_%x") << QStringLiteral("%x_5");
}

void TestTextUtils::expandNamePattern()
{
    // The alias NameValues keeps the comma of the map's template arguments out of the macro, which
    // would take it for the end of an argument.
    QFETCH(NameValues, values);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    ::expandNamePattern(values, pattern);
    // The function changes the pattern in place. The fetched variable is a copy, so the table row
    // stays as it was.
    QCOMPARE(pattern, expected);
}

void TestTextUtils::formatByteSize_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("expected");

    const QLocale english(QStringLiteral("en_US"));
    QTest::newRow("zero") << qint64(0) << english << QStringLiteral("0 B");
    QTest::newRow("999") << qint64(999) << english << QStringLiteral("999 B");
    QTest::newRow("1000") << qint64(1000) << english << QStringLiteral("1.000 kB");
    QTest::newRow("1536") << qint64(1536) << english << QStringLiteral("1.536 kB");
    // The expected values fit rounding to three decimals and then keeping five characters:
    // 12.345678 becomes 12.346 and then 12.34, and 123.456789 becomes 123.457 and then 123.4.
    QTest::newRow("12345678") << qint64(12345678) << english << QStringLiteral("12.34 MB");
    QTest::newRow("123456789") << qint64(123456789) << english << QStringLiteral("123.4 MB");
    // The unit is settled before rounding: 999.999999 is below 1000 and stays in MB, though it
    // rounds to 1,000.000, of which the first five characters are left.
    QTest::newRow("999999999 rounds up") << qint64(999999999) << english << QStringLiteral("1,000 MB");
    QTest::newRow("gigabytes") << qint64(1234567890) << english << QStringLiteral("1.235 GB");
    QTest::newRow("10^12") << qint64(1000000000000) << english << QStringLiteral("1.000 TB");
    QTest::newRow("German decimal comma")
        << qint64(1536) << QLocale(QStringLiteral("de_DE")) << QStringLiteral("1,536 kB");
    // Without grouping, 1234.500 cut to five characters would end in a bare decimal point, which
    // must go too. With grouping the cut would give 1,234 and miss this case.
    QTest::newRow("cut at the decimal point")
        << qint64(1234500000000000) << ungrouped(QStringLiteral("en_US")) << QStringLiteral("1234 TB");
}

void TestTextUtils::formatByteSize()
{
    QFETCH(qint64, bytes);
    QFETCH(QLocale, locale);
    QFETCH(QString, expected);
    QCOMPARE(::formatByteSize(bytes, locale), expected);
}

void TestTextUtils::appendConsoleText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("newOutput");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain output is appended")
        << QStringLiteral("step 1\n") << QStringLiteral("step 2") << QStringLiteral("step 1\nstep 2");
    QTest::newRow("progress overwrites the last line")
        << QStringLiteral("step 1\n10%") << QStringLiteral("\r20%\r30%") << QStringLiteral("step 1\n30%");
    // The first piece completes the line to "loading". The return then goes back to its start, and
    // the L replaces one letter.
    QTest::newRow("output before the return continues the line")
        << QStringLiteral("load") << QStringLiteral("ing\rL") << QStringLiteral("Loading");
    // A return erases nothing: the 5 covers only the 1, and "00%" stays.
    QTest::newRow("shorter piece keeps the rest")
        << QStringLiteral("100%") << QStringLiteral("\r5") << QStringLiteral("500%");
    QTest::newRow("no line feed in the text")
        << QStringLiteral("abc") << QStringLiteral("\rx") << QStringLiteral("xbc");
    QTest::newRow("carriage return and line feed")
        << QStringLiteral("a") << QStringLiteral("b\r\nc") << QStringLiteral("ab\nc");
    // A line feed ends the line without cutting it at the overwriting position, so "0%" survives
    // after the 9.
    QTest::newRow("line feed after an overwrite")
        << QStringLiteral("50%") << QStringLiteral("\r9\nnext") << QStringLiteral("90%\nnext");
}

void TestTextUtils::appendConsoleText()
{
    QFETCH(QString, text);
    QFETCH(QString, newOutput);
    QFETCH(QString, expected);
    QCOMPARE(::appendConsoleText(text, newOutput), expected);
}

void TestTextUtils::encodeUrlPath_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    QTest::newRow("unreserved and slash stay")
        << QStringLiteral("media/A-z_0.9~.mp4") << QStringLiteral("media/A-z_0.9~.mp4");
    // The letter is encoded by its UTF-8 bytes, here two, not by its code point.
    QTest::newRow("space and UTF-8") << QStringLiteral("my video/\u00fc.mp4")
                                     << QStringLiteral("my%20video/%C3%BC.mp4");
    // A percent sign is encoded as well, so a path that is already encoded would be encoded a
    // second time.
    QTest::newRow("reserved characters") << QStringLiteral("a#b?c%d&e") << QStringLiteral("a%23b%3Fc%25d%26e");
}

void TestTextUtils::encodeUrlPath()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(::encodeUrlPath(input), expected);
}

void TestTextUtils::removeHtmlTags_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    QTest::newRow("bold word") << QStringLiteral("a <b>word</b>!") << QStringLiteral("a word!");
    QTest::newRow("tag with attributes") << QStringLiteral("<span style=\"x\">t</span><br/>") << QStringLiteral("t");
    // Brackets with nothing between them are no tag, nor is an opening bracket that is never
    // closed, so ordinary text with a comparison sign survives.
    QTest::newRow("empty brackets stay") << QStringLiteral("a <> b") << QStringLiteral("a <> b");
    QTest::newRow("unclosed stays") << QStringLiteral("1 < 2") << QStringLiteral("1 < 2");
}

void TestTextUtils::removeHtmlTags()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(::removeHtmlTags(input), expected);
}

void TestTextUtils::spaceCalcOperators_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    QTest::newRow("not calc") << QStringLiteral("10px-5px") << QStringLiteral("10px-5px");
    QTest::newRow("calc is case-sensitive") << QStringLiteral("Calc(1px+2px)") << QStringLiteral("Calc(1px+2px)");
    // CSS requires blanks on both sides of a plus or minus in calc(), or the whole expression is
    // invalid.
    QTest::newRow("minus in the middle") << QStringLiteral("calc(100%-20px)") << QStringLiteral("calc(100% - 20px)");
    QTest::newRow("plus in the middle") << QStringLiteral("calc(50vw+1.5em)") << QStringLiteral("calc(50vw + 1.5em)");
    QTest::newRow("several operators") << QStringLiteral("calc(100%-20px+2px)")
                                       << QStringLiteral("calc(100% - 20px + 2px)");
    QTest::newRow("already spaced") << QStringLiteral("calc(100% - 20px)") << QStringLiteral("calc(100% - 20px)");
    // Only the missing blank is added, on the right of the minus here, so text that is already
    // spaced comes back unchanged.
    QTest::newRow("half spaced") << QStringLiteral("calc(100% -20px)") << QStringLiteral("calc(100% - 20px)");
    QTest::newRow("after a parenthesis") << QStringLiteral("calc((1px+2px)-3px)")
                                         << QStringLiteral("calc((1px + 2px) - 3px)");
    // A minus straight after the opening parenthesis is a sign and must stay joined to its number,
    // as must one after another operator in the next row.
    QTest::newRow("negative number stays") << QStringLiteral("calc(-5px+10%)") << QStringLiteral("calc(-5px + 10%)");
    QTest::newRow("sign after an operator") << QStringLiteral("calc(10px * -2)") << QStringLiteral("calc(10px * -2)");
    // The three hyphens before "width2" belong to the name, while the one after the closing
    // parenthesis subtracts.
    QTest::newRow("hyphens inside names")
        << QStringLiteral("calc(var(--side-width2)-1px)") << QStringLiteral("calc(var(--side-width2) - 1px)");
    // The plus belongs to the number 1e+2, and the multiplication sign needs no blanks in CSS.
    QTest::newRow("exponent") << QStringLiteral("calc(1e+2px*3)") << QStringLiteral("calc(1e+2px*3)");
}

void TestTextUtils::spaceCalcOperators()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(::spaceCalcOperators(input), expected);
}

void TestTextUtils::elideText()
{
    QImage canvas(200, 50, QImage::Format_ARGB32);
    QPainter painter(&canvas);
    // Taken from the painter handed to elideText, so that the widths checked here are measured
    // with the same font.
    const QFontMetrics metrics = painter.fontMetrics();

    QString shortText = QStringLiteral("abc");
    ::elideText(shortText, 200, &painter);
    QCOMPARE(shortText, QStringLiteral("abc"));

    QString longText = QStringLiteral("a rather long text for one narrow table cell");
    // Half the text's own width forces a cut whatever font the machine has.
    const int width = metrics.horizontalAdvance(longText) / 2;
    ::elideText(longText, width, &painter);
    QVERIFY(longText.endsWith(QChar(0x2026)));
    QVERIFY(longText.startsWith(QStringLiteral("a ")));
    // The ellipsis (0x2026) counts towards the limit, as it is part of the text measured.
    QVERIFY(metrics.horizontalAdvance(longText) <= width);
}

void TestTextUtils::indentLines_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("tabs");
    QTest::addColumn<QStringList>("expected");

    // The empty line in the middle is there to show that it is indented like the others, so it
    // becomes two tabs and is not left empty.
    const QStringList code{QStringLiteral("if (a) {"), QString(), QStringLiteral("}")};
    QTest::newRow("no tabs") << code << 0 << code;
    QTest::newRow("two tabs") << code << 2
                              << QStringList{QStringLiteral("\t\tif (a) {"), QStringLiteral("\t\t"),
                                             QStringLiteral("\t\t}")};
    QTest::newRow("empty list") << QStringList() << 3 << QStringList();
}

void TestTextUtils::indentLines()
{
    QFETCH(QStringList, lines);
    QFETCH(int, tabs);
    QFETCH(QStringList, expected);
    QCOMPARE(::indentLines(lines, tabs), expected);
}

// Font metrics need a GUI application object, which this macro creates when the test is built with
// Qt Gui; QTEST_GUILESS_MAIN would not.
QTEST_MAIN(TestTextUtils)
#include "tst_textutils.moc"

/*
 * Tests the code that reads and writes gettext PO text, from single strings up to files on disk.
 * Table rows pair an input with the exact entries, text or error message expected of it. The
 * strict reader parsePoEntries reports damage with an error and works with poText, which turns its
 * entries back into text; the tolerant reader parsePoText gives a plain map from message to
 * translation and leaves out what it cannot use. Templates go through both readers, so the two are
 * held to the same written form. The last test sends files through the gettext programs and back,
 * and is skipped where those are not installed.
 */
#include "translations/pofile.h"

#include "support/warningfree.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

// QTest::addColumn and QFETCH need a metatype for the column's type; with PoEntry declared, Qt can
// handle QList<PoEntry> as well.
Q_DECLARE_METATYPE(PoEntry)

namespace {

// The translation becomes a list of one string even when it is empty, so an untranslated entry
// holds one empty form and not an empty list. That matters where entries are compared with ==.
PoEntry entry(const QString &msgid, const QString &msgstr)
{
    PoEntry e;
    e.msgid = msgid;
    e.msgstr = {msgstr};
    return e;
}

// Builds a whole template in memory: the header first, then the entries in list order. The second
// string of a pair holds the comments, with | between one and the next.
QString templateText(const QString &language, const QList<QPair<QString, QString>> &entries)
{
    QString text;
    QTextStream stream(&text);
    writePotHeader(stream, language);
    for (const auto &[message, comments] : entries)
        writePotEntry(stream, message, comments);
    stream.flush();
    return text;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot named like another with _data added fills
// the rows for it. Rename both together, or the test loses its rows.
class TestPoFile : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init() before each test function and again before each data row, so the rule
    // on warnings is in force for every row.
    void init() { failOnAnyWarning(); }
    void roundTrip_data();
    void roundTrip();
    void normalisedRoundTrip_data();
    void normalisedRoundTrip();
    void damagedEntries_data();
    void damagedEntries();
    void tolerantReader_data();
    void tolerantReader();
    void templateWriter_data();
    void templateWriter();
    void language_data();
    void language();
    void readFile_data();
    void readFile();
    void fileFailures();
    void gettextToolsAcceptOurFiles();
};

// Text as the gettext tools write it (without wrapping) comes back unchanged through the entries.
void TestPoFile::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<PoEntry>>("entries");

    // The header is the entry with an empty msgid and no context; its fields are lines of its
    // msgstr.
    PoEntry header = entry(QString(), QStringLiteral("Language: de\nPlural-Forms: nplurals=2; plural=(n != 1);\n"));
    // The empty second string stands for the bare "#" line: it must come back as "#" with no space
    // after it, or the text comparison fails.
    header.translatorComments = {QStringLiteral("German translation."), QString()};
    header.flags = {QStringLiteral("fuzzy")};
    QTest::newRow("header and plain entry")
        << QStringLiteral("# German translation.\n"
                          "#\n"
                          "#, fuzzy\n"
                          "msgid \"\"\n"
                          "msgstr \"\"\n"
                          "\"Language: de\\n\"\n"
                          "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n"
                          "\n"
                          "msgid \"Rotate\"\n"
                          "msgstr \"Drehen\"\n")
        << QList<PoEntry>{header, entry(QStringLiteral("Rotate"), QStringLiteral("Drehen"))};

    PoEntry plural;
    plural.msgid = QStringLiteral("%1 image");
    plural.hasPlural = true;
    plural.msgidPlural = QStringLiteral("%1 images");
    // The position in the list is the number in the brackets: the third string is written as
    // msgstr[2].
    plural.msgstr = {QStringLiteral("%1 snímek"), QStringLiteral("%1 snímky"), QStringLiteral("%1 snímků")};
    PoEntry untranslatedPlural = plural;
    untranslatedPlural.msgid = QStringLiteral("%1 row");
    untranslatedPlural.msgidPlural = QStringLiteral("%1 rows");
    // Two empty forms must stay two lines, msgstr[0] and msgstr[1]; an untranslated plural entry
    // does not shrink to none.
    untranslatedPlural.msgstr = {QString(), QString()};
    QTest::newRow("plural forms") << QStringLiteral("msgid \"%1 image\"\n"
                                                    "msgid_plural \"%1 images\"\n"
                                                    "msgstr[0] \"%1 snímek\"\n"
                                                    "msgstr[1] \"%1 snímky\"\n"
                                                    "msgstr[2] \"%1 snímků\"\n"
                                                    "\n"
                                                    "msgid \"%1 row\"\n"
                                                    "msgid_plural \"%1 rows\"\n"
                                                    "msgstr[0] \"\"\n"
                                                    "msgstr[1] \"\"\n")
                                  << QList<PoEntry>{plural, untranslatedPlural};

    PoEntry menu = entry(QStringLiteral("Open"), QStringLiteral("Öffnen"));
    menu.hasContext = true;
    menu.context = QStringLiteral("menu");
    PoEntry door = entry(QStringLiteral("Open"), QStringLiteral("Offen"));
    door.hasContext = true;
    door.context = QStringLiteral("door state");
    // An empty msgid with hasContext set is an ordinary message, not the header. The flag, not the
    // context's text, decides whether a msgctxt line is written, so here the line reads msgctxt
    // "".
    PoEntry emptyContext = entry(QString(), QStringLiteral("leer"));
    emptyContext.hasContext = true;
    QTest::newRow("context") << QStringLiteral("msgctxt \"menu\"\n"
                                               "msgid \"Open\"\n"
                                               "msgstr \"Öffnen\"\n"
                                               "\n"
                                               "msgctxt \"door state\"\n"
                                               "msgid \"Open\"\n"
                                               "msgstr \"Offen\"\n"
                                               "\n"
                                               "msgctxt \"\"\n"
                                               "msgid \"\"\n"
                                               "msgstr \"leer\"\n")
                             << QList<PoEntry>{menu, door, emptyContext};

    // The line feed here is the last character, so the msgid stays on one line: only a line feed
    // with more text after it makes poText split a string. The apostrophe is written without a
    // backslash.
    QTest::newRow("escapes") << QStringLiteral("msgid \"tab\\there \\\"quoted\\\" back\\\\slash cr\\r it's\\n\"\n"
                                               "msgstr \"\\\\\"\n")
                             << QList<PoEntry>{entry(QStringLiteral("tab\there \"quoted\" back\\slash cr\r it's\n"),
                                                     QStringLiteral("\\"))};

    // A split string starts with "" beside the keyword, then has one quoted line for each line of
    // text. An empty line becomes "\n" alone, and a line feed at the very end, as in "dritte\n",
    // adds no empty string after it.
    QTest::newRow("multi-line strings") << QStringLiteral("msgid \"\"\n"
                                                          "\"first line\\n\"\n"
                                                          "\"second line\\n\"\n"
                                                          "\"third\"\n"
                                                          "msgstr \"\"\n"
                                                          "\"erste Zeile\\n\"\n"
                                                          "\"\\n\"\n"
                                                          "\"dritte\\n\"\n")
                                        << QList<PoEntry>{entry(QStringLiteral("first line\nsecond line\nthird"),
                                                                QStringLiteral("erste Zeile\n\ndritte\n"))};

    // The rows fix the order of the comment kinds as well: translator, extracted, references,
    // flags, previous message, then the msgid.
    PoEntry commented = entry(QStringLiteral("Zoom in"), QStringLiteral("Vergrößern"));
    commented.translatorComments = {QStringLiteral("checked by Ana")};
    commented.extractedComments = {QStringLiteral("Skin Element: zoomin / ARIA Label"),
                                   QStringLiteral("Point Hotspot: h1 / Title")};
    // One string holds one "#:" line as it stands, so two references on a line are one item. Flags
    // differ: they are split at the commas into single items.
    commented.references = {QStringLiteral("skin.ggsk:12 skin.ggsk:40")};
    commented.flags = {QStringLiteral("fuzzy"), QStringLiteral("no-c-format")};
    commented.previous = {QStringLiteral("msgid \"Zoom\"")};
    QTest::newRow("comments, flags and previous message") << QStringLiteral("# checked by Ana\n"
                                                                            "#. Skin Element: zoomin / ARIA Label\n"
                                                                            "#. Point Hotspot: h1 / Title\n"
                                                                            "#: skin.ggsk:12 skin.ggsk:40\n"
                                                                            "#, fuzzy, no-c-format\n"
                                                                            "#| msgid \"Zoom\"\n"
                                                                            "msgid \"Zoom in\"\n"
                                                                            "msgstr \"Vergrößern\"\n")
                                                          << QList<PoEntry>{commented};

    // The text has a line feed inside, so this also covers continuation lines: each of them needs
    // its own "#~ " in front. The previous message of an obsolete entry takes "#~| " in place of
    // "#| ".
    PoEntry obsolete = entry(QStringLiteral("Old\ntext"), QStringLiteral("Alt"));
    obsolete.obsolete = true;
    obsolete.previous = {QStringLiteral("msgid \"Older\"")};
    QTest::newRow("obsolete entry") << QStringLiteral("msgid \"Kept\"\n"
                                                      "msgstr \"\"\n"
                                                      "\n"
                                                      "#~| msgid \"Older\"\n"
                                                      "#~ msgid \"\"\n"
                                                      "#~ \"Old\\n\"\n"
                                                      "#~ \"text\"\n"
                                                      "#~ msgstr \"Alt\"\n")
                                    << QList<PoEntry>{entry(QStringLiteral("Kept"), QString()), obsolete};
}

// Checks the reader before the writer: once the entries read equal the expected ones, a difference
// in the last comparison can only come from poText.
void TestPoFile::roundTrip()
{
    QFETCH(QString, text);
    QFETCH(QList<PoEntry>, entries);
    QList<PoEntry> read;
    QString error;
    QVERIFY2(parsePoEntries(text, &read, &error), qPrintable(error));
    // PoEntry lists are compared with == inside a QVERIFY2, so that a failure prints the entries
    // as readable PO text.
    QVERIFY2(read == entries, qPrintable(poText(read)));
    QCOMPARE(poText(read), text);
}

// Text laid out otherwise (wrapped lines, other spacing, Windows line ends) gives the same entries
// again once written, in the gettext tools' layout.
void TestPoFile::normalisedRoundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("written");

    // Strings that follow each other are joined with nothing put between them, whether they stand
    // on separate lines or side by side on one. The joined text has no line feed, so it is written
    // as a single line.
    QTest::newRow("wrapped long lines") << QByteArray("msgid \"\"\n\"A long message \"\n\"wrapped by an editor\"\n"
                                                      "msgstr \"\"\n\"Eine lange \" \"Nachricht\"\n")
                                        << QStringLiteral("msgid \"A long message wrapped by an editor\"\n"
                                                          "msgstr \"Eine lange Nachricht\"\n");
    // Covers several liberties at once: a comment with no space after #, two flag lines that merge
    // into one, an empty flag after the last comma that is dropped, and an indented keyword. A
    // msgctxt after a finished msgstr starts a new entry without an empty line between them.
    QTest::newRow("spacing, tabs and no empty lines")
        << QByteArray("#translator\n#,fuzzy\n#, c-format,  \nmsgid\t\"a\"   \n  msgstr  \"b\"\n"
                      "msgctxt \"c\"\nmsgid \"a\"\nmsgstr \"d\"\n")
        << QStringLiteral("# translator\n#, fuzzy, c-format\nmsgid \"a\"\nmsgstr \"b\"\n\n"
                          "msgctxt \"c\"\nmsgid \"a\"\nmsgstr \"d\"\n");
    // The byte order mark and the carriage returns are gone after decoding. The comment at the end
    // has no message after it to belong to, so it is not written again.
    QTest::newRow("windows line ends and byte order mark")
        << QByteArray("\xEF\xBB\xBFmsgid \"x\"\r\nmsgstr \"\"\r\n\"y\\n\"\r\n\"z\"\r\n\r\n# done\r\n")
        << QStringLiteral("msgid \"x\"\nmsgstr \"\"\n\"y\\n\"\n\"z\"\n");
    // An unknown escape loses its backslash and keeps its character: \q is read as q.
    QTest::newRow("escapes the writer does not use")
        << QByteArray("msgid \"it\\'s \\q\"\nmsgstr \"\"\n") << QStringLiteral("msgid \"it's q\"\nmsgstr \"\"\n");
    // No bytes at all is valid input: both steps succeed, with no entries and empty text.
    QTest::newRow("empty file") << QByteArray() << QString();
}

// Takes the route of a real file without the disk: decodePoText turns the bytes into text, then
// parsePoEntries reads it. Reading the written text once more must give equal entries, which shows
// that the new layout lost nothing the entries hold.
void TestPoFile::normalisedRoundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, written);
    QString text;
    QString error;
    QVERIFY2(decodePoText(bytes, QStringLiteral("test.po"), &text, &error), qPrintable(error));
    QList<PoEntry> entries;
    QVERIFY2(parsePoEntries(text, &entries, &error), qPrintable(error));
    QCOMPARE(poText(entries), written);
    QList<PoEntry> again;
    QVERIFY2(parsePoEntries(poText(entries), &again, &error), qPrintable(error));
    QVERIFY(again == entries);
}

// The messages are compared word for word, and their line numbers count from 1.
void TestPoFile::damagedEntries_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");

    // A string has to end on its own line; the quotes on the next line do not close it.
    QTest::newRow("unterminated string") << QStringLiteral("msgid \"abc\nmsgstr \"\"\n")
                                         << QStringLiteral("Line 1: the string has no closing quote.");
    // The last quote follows a backslash and so belongs to the text, which leaves the string open.
    QTest::newRow("backslash before the end of the line") << QStringLiteral("msgid \"a\"\nmsgstr \"b\\\"\n")
                                                          << QStringLiteral("Line 2: the string has no closing quote.");
    QTest::newRow("text after the string")
        << QStringLiteral("msgid \"a\" b\nmsgstr \"\"\n") << QStringLiteral("Line 1: text after the closing quote.");
    QTest::newRow("keyword without string")
        << QStringLiteral("msgid\nmsgstr \"\"\n") << QStringLiteral("Line 1: a quoted string must follow the keyword.");
    QTest::newRow("unknown keyword") << QStringLiteral("msgid \"a\"\nmsgtxt \"b\"\n")
                                     << QStringLiteral("Line 2: unknown keyword \"msgtxt\".");
    QTest::newRow("string without keyword") << QStringLiteral("\"a\"\nmsgid \"a\"\nmsgstr \"\"\n")
                                            << QStringLiteral("Line 1: a string without a keyword before it.");
    QTest::newRow("translation without message")
        << QStringLiteral("msgstr \"b\"\n") << QStringLiteral("Line 1: msgstr without its msgid.");
    QTest::newRow("two messages")
        << QStringLiteral("msgid \"a\"\nmsgid \"b\"\nmsgstr \"\"\n")
        << QStringLiteral("Line 2: a msgid line inside an entry; a translation (msgstr) is missing before it.");
    QTest::newRow("comment inside an entry")
        << QStringLiteral("msgid \"a\"\n#. c\nmsgstr \"\"\n") << QStringLiteral("Line 2: a comment inside an entry.");
    QTest::newRow("plural without message")
        << QStringLiteral("msgid_plural \"a\"\n") << QStringLiteral("Line 1: msgid_plural without its msgid.");
    QTest::newRow("plural entry with msgstr") << QStringLiteral("msgid \"a\"\nmsgid_plural \"as\"\nmsgstr \"b\"\n")
                                              << QStringLiteral("Line 3: a plural entry needs msgstr[0], not msgstr.");
    QTest::newRow("plural forms out of order") << QStringLiteral("msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[1] \"b\"\n")
                                               << QStringLiteral("Line 3: msgstr[1] where msgstr[0] belongs.");
    // After msgstr[0] only msgstr[1] may follow, and a far too large index gets the same message
    // as a small gap.
    QTest::newRow("huge plural index") << QStringLiteral(
        "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"\"\nmsgstr[2147483647] \"b\"\n")
                                       << QStringLiteral("Line 4: msgstr[2147483647] where msgstr[1] belongs.");
    QTest::newRow("plural form without plural") << QStringLiteral("msgid \"a\"\nmsgstr[0] \"b\"\n")
                                                << QStringLiteral("Line 2: msgstr[0] outside a plural entry.");
    // The loop runs up to and including maxPluralForms, so it writes one form too many. Two lines
    // come before msgstr[0], so form i stands on line i + 3 and the surplus one on line
    // maxPluralForms + 3.
    QString many = QStringLiteral("msgid \"a\"\nmsgid_plural \"as\"\n");
    for (int i = 0; i <= maxPluralForms; ++i)
        many += QStringLiteral("msgstr[%1] \"\"\n").arg(i);
    QTest::newRow("too many plural forms")
        << many << QStringLiteral("Line %1: more than %2 plural forms.").arg(maxPluralForms + 3).arg(maxPluralForms);
    // One entry more than allowed, each with a msgid of its own. This error concerns the file as a
    // whole, so its message has no line number.
    QString crowd;
    for (int i = 0; i <= maxPoEntries; ++i)
        crowd += QStringLiteral("msgid \"%1\"\nmsgstr \"\"\n").arg(i);
    QTest::newRow("too many entries")
        << crowd << QStringLiteral("More than %1 entries: too many for a translation file.").arg(maxPoEntries);
    QTest::newRow("truncated after the message")
        << QStringLiteral("msgid \"a\"\nmsgstr \"b\"\n\nmsgid \"c\"\n")
        << QStringLiteral("Line 5: the file ends inside an entry; its translation (msgstr) is missing.");
}

// A failed parse must leave the caller's list as it was. In the truncated row the first entry is
// sound, yet it must not turn up in the list either.
void TestPoFile::damagedEntries()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    QList<PoEntry> entries{entry(QStringLiteral("untouched"), QString())};
    QString message;
    QVERIFY(!parsePoEntries(text, &entries, &message));
    QCOMPARE(message, error);
    QCOMPARE(entries.size(), 1);
}

// The reader that feeds the outputs takes what it can from any text and never fails.
void TestPoFile::tolerantReader_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<TranslationMap>("expected");

    const QString a = QStringLiteral("a");
    // The template's header does not appear in the map, while its untranslated messages do, each
    // with an empty translation.
    QTest::newRow("template: empty translations, no header")
        << templateText(QStringLiteral("en"), {{QStringLiteral("Title"), QStringLiteral("c1|c2")},
                                               {QStringLiteral("Description"), QStringLiteral("c3")}})
        << TranslationMap{{QStringLiteral("Title"), QString()}, {QStringLiteral("Description"), QString()}};
    QTest::newRow("translation over several lines")
        << QStringLiteral("msgid \"\"\n\"a\"\nmsgstr \"\"\n\"one \"\n\"two\\n\"\n\"three\"\n")
        << TranslationMap{{a, QStringLiteral("one two\nthree")}};
    // A comment line is enough to end an entry, a fuzzy entry counts like the others, and the last
    // line is read although no line feed follows it.
    QTest::newRow("entries separated by comments only") << QStringLiteral(
        "msgid \"a\"\nmsgstr \"1\"\n#. b\nmsgid \"b\"\nmsgstr \"2\"\n#, fuzzy\nmsgid \"c\"\nmsgstr \"3\"")
                                                        << TranslationMap{{a, QStringLiteral("1")},
                                                                          {QStringLiteral("b"), QStringLiteral("2")},
                                                                          {QStringLiteral("c"), QStringLiteral("3")}};
    // This reader does not take a msgid followed by a tab as a message, but it still closes the
    // entry before it. Otherwise the "2" would replace the translation of "a".
    QTest::newRow("msgid with a tab ends the entry")
        << QStringLiteral("msgid \"a\"\nmsgstr \"1\"\nmsgid\t\"b\"\nmsgstr \"2\"\n")
        << TranslationMap{{a, QStringLiteral("1")}};
    // The map's key is the msgid alone, so messages that differ only in context share one place.
    QTest::newRow("context ignored, later entry wins")
        << QStringLiteral("msgctxt \"x\"\nmsgid \"a\"\nmsgstr \"1\"\n\nmsgctxt \"y\"\nmsgid \"a\"\nmsgstr \"2\"\n")
        << TranslationMap{{a, QStringLiteral("2")}};
    QTest::newRow("plural entry dropped") << QStringLiteral(
        "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"1\"\nmsgstr[1] \"2\"\n\nmsgid \"b\"\nmsgstr \"3\"\n")
                                          << TranslationMap{{QStringLiteral("b"), QStringLiteral("3")}};
    // A missing msgstr and an empty one differ: "a" is left out of the map, "b" is in it with an
    // empty value.
    QTest::newRow("entry without translation, empty translation")
        << QStringLiteral("msgid \"a\"\n\nmsgid \"b\"\nmsgstr \"\"\n")
        << TranslationMap{{QStringLiteral("b"), QString()}};
    // Octal escapes are not interpreted: \101 loses its backslash and stays the digits 101.
    QTest::newRow("escapes, unknown ones included")
        << QStringLiteral("msgid \"\\t\\\"\\'\\\\\\a\"\nmsgstr \"\\r\\n\\101\"\n")
        << TranslationMap{{QStringLiteral("\t\"'\\a"), QStringLiteral("\r\n101")}};
    // The text between the first and the last quote of a line counts, whatever stands there, so
    // "d" x "e" gives d" x "e. The indented msgid is not recognised, so the msgstr after it has no
    // message and is dropped without touching "a". The line without a closing quote is dropped
    // too. parsePoEntries turns such an open string, or text after a closing quote, into an error.
    QTest::newRow("damaged lines") << QStringLiteral(
        "msgid \"a\"\nmsgstr \"x\\\"\n  msgid \"b\"\nmsgstr \"lost\"\nmsgid \"c\n"
        "msgid \"d\" x \"e\"\nmsgstr \"\"\"\n")
                                   << TranslationMap{{a, QStringLiteral("x\\")},
                                                     {QStringLiteral("d\" x \"e"), QStringLiteral("\"")}};
    QTest::newRow("not a PO file") << QStringLiteral("\x01\x02 binary\n\"\"\"\n#") << TranslationMap();
}

void TestPoFile::tolerantReader()
{
    QFETCH(QString, text);
    QFETCH(TranslationMap, expected);
    QCOMPARE(parsePoText(text), expected);
}

void TestPoFile::templateWriter_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("comments");
    QTest::addColumn<QString>("expected");

    // The part of the header that does not depend on the language. With a language given, an
    // X-Source-Language line follows, then the empty line that ends the header.
    const QString header = QStringLiteral("#, fuzzy\nmsgid \"\"\nmsgstr \"\"\n"
                                          "\"Content-Type: text/plain; charset=UTF-8\\n\"\n");
    const QString english = header + QStringLiteral("\"X-Source-Language: en\\n\"\n\n");
    // Unlike poText, the template writer keeps a message with line feeds on one line, each of them
    // written as \n.
    QTest::newRow("escapes") << QStringLiteral("en") << QStringLiteral("a\tb\nc\rd\"e'f\\g")
                             << QStringLiteral("Point Hotspot: h / Title")
                             << english
                                    + QStringLiteral("#. Point Hotspot: h / Title\n"
                                                     "msgid \"a\\tb\\nc\\rd\\\"e'f\\\\g\"\nmsgstr \"\"\n\n");
    // An empty part between two | still gets its own line, "#. " with the space at the end.
    QTest::newRow("comment with |, empty parts kept")
        << QStringLiteral("de-AT") << QStringLiteral("Größe") << QStringLiteral("one||two")
        << header
               + QStringLiteral(
                   "\"X-Source-Language: de-AT\\n\"\n\n#. one\n#. \n#. two\nmsgid \"Größe\"\nmsgstr \"\"\n\n");
    // A line break inside a comment starts a new "#." line and its carriage return is dropped;
    // without the prefix, "second" would stand in the file as a line of no known kind. With no
    // language, the X-Source-Language line is left out.
    QTest::newRow("line feed in a comment")
        << QString() << QStringLiteral("m") << QStringLiteral("first\r\nsecond")
        << header + QStringLiteral("\n#. first\n#. second\nmsgid \"m\"\nmsgstr \"\"\n\n");
    // An entry with an empty msgid would be a second header, so nothing is written for an empty
    // message, not even its comment.
    QTest::newRow("empty message") << QStringLiteral("en") << QString() << QStringLiteral("c") << english;
}

void TestPoFile::templateWriter()
{
    QFETCH(QString, language);
    QFETCH(QString, message);
    QFETCH(QString, comments);
    QFETCH(QString, expected);
    const QString text = templateText(language, {{message, comments}});
    QCOMPARE(text, expected);
    // Read back, the message comes out as it went in.
    TranslationMap expectedMap;
    if (!message.isEmpty())
        expectedMap.insert(message, QString());
    QCOMPARE(parsePoText(text), expectedMap);
    QList<PoEntry> entries;
    QString error;
    QVERIFY2(parsePoEntries(text, &entries, &error), qPrintable(error));
    // The strict reader counts the header as an entry and the tolerant one leaves it out, hence
    // one more here than in the map.
    QCOMPARE(entries.size(), message.isEmpty() ? 1 : 2);
}

void TestPoFile::language_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("code");

    // Entries without a Language field, so that the rows using them alone must fall back on the
    // file name. There the underscore turns into a hyphen: de_AT becomes de-AT.
    const QString entries = QStringLiteral("\nmsgid \"a\\n\"\nmsgstr \"\"\n");
    QTest::newRow("file name with underscore") << entries << QStringLiteral("de_AT.po") << QStringLiteral("de-AT");
    // Language-Team comes first and must not be taken for Language. The spaces around the value
    // are cut off.
    QTest::newRow("header wins over the name")
        << QStringLiteral("msgid \"\"\nmsgstr \"\"\n\"Language-Team: none\\n\"\n\"Language:  pt_BR \\n\"\n") + entries
        << QStringLiteral("de_AT.po") << QStringLiteral("pt-BR");
    // A template's header names its language as X-Source-Language, which must not count as
    // Language. The file name is cut at its first dot, so project.v2.pot gives project.
    QTest::newRow("template of ours takes its name")
        << templateText(QStringLiteral("en"), {{QStringLiteral("a"), QStringLiteral("c")}})
        << QStringLiteral("project.v2.pot") << QStringLiteral("project");
    // A field with nothing but a space in it counts as missing, and the file name decides.
    QTest::newRow("empty field") << QStringLiteral("\"Language: \\n\"\n") << QStringLiteral("fr.po")
                                 << QStringLiteral("fr");
    QTest::newRow("field without its line feed escape") << QStringLiteral("msgstr \"\"\n\"Language: it\"\n") + entries
                                                        << QStringLiteral("x.po") << QStringLiteral("it");
    // Only the last part of the path matters; the dot in the folder a.b must not cut the name
    // short.
    QTest::newRow("folder in the name") << QString() << QStringLiteral("/tmp/a.b/es_MX.po") << QStringLiteral("es-MX");
}

void TestPoFile::language()
{
    QFETCH(QString, text);
    QFETCH(QString, fileName);
    QFETCH(QString, code);
    QCOMPARE(poFileLanguage(text, fileName), code);
}

void TestPoFile::readFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");

    QTest::newRow("utf-8 with byte order mark")
        << QByteArray("\xEF\xBB\xBFmsgid \"\xC3\xA4\"\r\n") << QStringLiteral("msgid \"ä\"\n") << QString();
    // The length is given because the text contains zero bytes, at the first of which QByteArray
    // would otherwise stop: 2 bytes for the mark and 2 for each of 6 characters make 14.
    QTest::newRow("utf-16 named by its byte order mark")
        << QByteArray("\xFF\xFEm\0s\0g\0\r\0\n\0\xE4\0", 14) << QStringLiteral("msg\nä") << QString();
    // A carriage return alone ends a line too, so two in a row leave an empty line between b and
    // c.
    QTest::newRow("old mac line ends") << QByteArray("a\rb\r\rc") << QStringLiteral("a\nb\n\nc") << QString();
    // The byte E4 opens a longer sequence in UTF-8, and the quote after it cannot continue one.
    // The %1 stands for the path, which is known only once the test has made its folder.
    QTest::newRow("latin-1 is not utf-8")
        << QByteArray("msgid \"\xE4\"\n") << QString() << QStringLiteral("%1 is not UTF-8 text.");
    // Zero bytes are valid UTF-8, so this case needs a check of its own. Here too the length is
    // given to keep them in the data.
    QTest::newRow("binary file") << QByteArray("msgid \"a\"\0\0", 11) << QString()
                                 << QStringLiteral("%1 is not a text file.");
}

void TestPoFile::readFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("de.po"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing writes out what QFile still buffers, so that readPoFile finds all the bytes on disk.
    file.close();
    // A value that no row expects as text: after a failure it must still be there, which shows
    // that readPoFile sets its output only on success.
    QString read = QStringLiteral("untouched");
    QString message;
    // An empty error column means that the row must succeed, and then the message has to stay
    // empty as well.
    QCOMPARE(readPoFile(path, WzFileGate::unconfined(), &read, &message), error.isEmpty());
    QCOMPARE(message, error.isEmpty() ? QString() : error.arg(path));
    QCOMPARE(read, error.isEmpty() ? text : QStringLiteral("untouched"));
}

// The two reads pass null for the text because they fail before there is any text to hand over.
// For a missing file and a failed write only the start of the message is fixed.
void TestPoFile::fileFailures()
{
    QTemporaryDir dir;
    QString error;
    // A missing file and one larger than any translation file fail before anything is read.
    QVERIFY(!readPoFile(dir.filePath(QStringLiteral("missing.po")), WzFileGate::unconfined(), nullptr, &error));
    QVERIFY2(error.startsWith(QStringLiteral("Cannot open ")), qPrintable(error));
    const QString large = dir.filePath(QStringLiteral("large.po"));
    QFile file(large);
    // One byte over the limit is the smallest size that must be refused. resize() sets it without
    // writing that much data.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(maxPoFileSize + 1));
    file.close();
    QVERIFY(!readPoFile(large, WzFileGate::unconfined(), nullptr, &error));
    QCOMPARE(error, QStringLiteral("%1 is larger than 16 MiB, too large for a translation file.").arg(large));

    // A file that cannot be written is reported.
    QVERIFY(!writePoFile(dir.filePath(QStringLiteral("no/such/folder/de.po")), {}, &error));
    QVERIFY2(error.startsWith(QStringLiteral("Cannot write ")), qPrintable(error));
}

// A template of ours passes the gettext tools' check, msginit makes a translation file from it,
// and that file, filled in, reads back with its language and translations.
void TestPoFile::gettextToolsAcceptOurFiles()
{
    const QString msgfmt = QStandardPaths::findExecutable(QStringLiteral("msgfmt"));
    const QString msginit = QStandardPaths::findExecutable(QStringLiteral("msginit"));
    if (msgfmt.isEmpty() || msginit.isEmpty())
        QSKIP("The gettext tools are not installed");
    QTemporaryDir dir;
    // Gives back an empty string on success and otherwise what the program wrote to its error
    // output, so a failed comparison shows the reason. The added "(failed)" keeps the result from
    // being empty when a program fails silently. A program that has not finished after 60 seconds
    // counts as failed.
    const auto run = [](const QString &program, const QStringList &arguments) {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(60000) || process.exitCode() != 0)
            return QString::fromUtf8(process.readAllStandardError()) + QStringLiteral(" (failed)");
        return QString();
    };
    // Each message strains a different part of the escaping: quotes, tab and backslash; characters
    // outside ASCII; a line feed inside the text and a carriage return at its end.
    const QString messages[] = {QStringLiteral("It's \"quoted\"\twith\\escapes"), QStringLiteral("Größe in €"),
                                QStringLiteral("<p>Two\nlines</p>\r\n")};
    const QString pot = dir.filePath(QStringLiteral("project.pot"));
    {
        // The block ends before msgfmt runs: the stream is destroyed first and flushes into the
        // file, then the file closes. Without it, msgfmt could find an incomplete template.
        QFile file(pot);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QTextStream stream(&file);
        writePotHeader(stream, QStringLiteral("en"));
        for (const QString &message : messages)
            writePotEntry(stream, message, QStringLiteral("User Data Title|Poly Hotspot: a'b / Title"));
    }
    QCOMPARE(run(msgfmt, {QStringLiteral("--check"), QStringLiteral("-o"), QStringLiteral("/dev/null"), pot}),
             QString());
    const QString po = dir.filePath(QStringLiteral("translation.po"));
    // The option --no-translator keeps msginit from asking for the user's details, and -l puts the
    // language into the new file's header.
    QCOMPARE(run(msginit, {QStringLiteral("--no-translator"), QStringLiteral("-l"), QStringLiteral("de_AT"),
                           QStringLiteral("-i"), pot, QStringLiteral("-o"), po}),
             QString());

    QString text;
    QString error;
    QVERIFY2(readPoFile(po, WzFileGate::unconfined(), &text, &error), qPrintable(error));
    QList<PoEntry> entries;
    QVERIFY2(parsePoEntries(text, &entries, &error), qPrintable(error));
    // The header and the three messages.
    QCOMPARE(entries.size(), 4);
    TranslationMap expected;
    // Works on references, so the translations end up in the list that is written below. The
    // header is passed over because its msgstr holds the language and plural rules.
    for (PoEntry &e : entries) {
        if (e.msgid.isEmpty())
            continue;
        // The comments were written as one string with a |; msginit must have carried both
        // resulting lines over.
        QCOMPARE(e.extractedComments,
                 (QStringList{QStringLiteral("User Data Title"), QStringLiteral("Poly Hotspot: a'b / Title")}));
        // The prefix leaves the end of the text alone: msgfmt --check refuses a translation unless
        // it ends in a line feed exactly when its message does, as the third message does.
        e.msgstr = {QStringLiteral("de: ") + e.msgid};
        expected.insert(e.msgid, e.msgstr.first());
    }
    QCOMPARE(expected.size(), 3);
    for (const QString &message : messages)
        QVERIFY2(expected.contains(message), qPrintable(message));
    // Plural forms and contexts of our own writing pass the check too.
    PoEntry plural;
    plural.hasContext = true;
    plural.context = QStringLiteral("viewer");
    plural.msgid = QStringLiteral("%d image");
    plural.hasPlural = true;
    plural.msgidPlural = QStringLiteral("%d images");
    // Two forms, as the header made by msginit declares for German; msgfmt --check compares the
    // number of forms with that header.
    plural.msgstr = {QStringLiteral("%d Bild"), QStringLiteral("%d Bilder")};
    // Added only after the loop, whose check of the extracted comments it would fail.
    entries.append(plural);
    QVERIFY2(writePoFile(po, entries, &error), qPrintable(error));
    QCOMPARE(run(msgfmt, {QStringLiteral("--check"), QStringLiteral("-o"), QStringLiteral("/dev/null"), po}),
             QString());

    QVERIFY(readPoFile(po, WzFileGate::unconfined(), &text, &error));
    // The map still has just the three messages, because parsePoText drops the plural entry.
    QCOMPARE(parsePoText(text), expected);
    // The file name alone would give "translation", so de-AT can only come from the header, which
    // has thus survived reading and writing.
    QCOMPARE(poFileLanguage(text, QStringLiteral("translation.po")), QStringLiteral("de-AT"));
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included after
// it because the class with Q_OBJECT is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestPoFile)
#include "tst_pofile.moc"

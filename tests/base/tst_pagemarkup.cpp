// What the published page leaves out of a text it shows as HTML, named for the user: the page's
// allow-list (the web player's markup.js) written once more for the program, held alike by reading
// the player's own lists here.
#include "base/wzpagemarkup.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

// Reads the player's script from the source tree. A file that can't be opened gives an empty
// string, which the test using it must rule out before it compares anything.
QString playerMarkup()
{
    QFile file(QStringLiteral(RTV_SOURCE_DIR "/resources/player/src/markup.js"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The quoted names of a list the player declares ("var NAME = ['a', 'b', ...];").
QSet<QString> playerList(const QString &source, const QString &name)
{
    // The capture runs to the first closing bracket, across line breaks too. A name that isn't
    // declared captures nothing and so yields an empty set.
    const QRegularExpression list(QStringLiteral("var %1 = \\[([^\\]]*)\\]").arg(name));
    const QString items = list.match(source).captured(1);
    QSet<QString> names;
    static const QRegularExpression quoted(QStringLiteral("'([^']*)'"));
    for (auto it = quoted.globalMatch(items); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

} // namespace

// Three of the tests run once per row of the _data function of the same name. The other two build
// their own input: one a text with over a thousand forbidden parts, the other the lists read from
// the player's script.
class TestPageMarkup : public QObject
{
    Q_OBJECT

private slots:
    void dropped_data();
    void dropped();
    void theFirstPartsAsked();
    void theAllowListIsThePlayers();
    void ownPictures_data();
    void ownPictures();
    void toldLeftOut_data();
    void toldLeftOut();
};

void TestPageMarkup::dropped_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("formatting") << "plain <b>bold</b> <font color=\"red\" size=4>x</font><br>" << QStringList();
    // A '<' followed by a space or a digit opens no tag in HTML, so this text loses nothing.
    QTest::newRow("text that looks like tags") << "a < b and c > d, 3<4" << QStringList();
    QTest::newRow("a picture of the output") << "<img src=\"images/pic.png\" alt=\"A\" width=10>" << QStringList();
    QTest::newRow("a picture from elsewhere") << "<img src=\"https://example.org/p.png\">"
                                              << QStringList{QStringLiteral("the picture https://example.org/p.png")};
    QTest::newRow("a picture above the output")
        << "<IMG SRC='../p.png'>" << QStringList{QStringLiteral("the picture ../p.png")};
    // The value has no quotes and ends at the '>', and the whole address is named.
    QTest::newRow("a picture in the page") << "<img src=data:image/png;base64,AAAA>"
                                           << QStringList{QStringLiteral("the picture data:image/png;base64,AAAA")};
    // The picture itself may stay, so only its handler is named.
    QTest::newRow("a picture's handler") << "<img src=\"p.png\" onerror=\"x()\">"
                                         << QStringList{QStringLiteral("the attribute onerror")};
    // What a script holds is raw text, not markup: the onclick inside the string is not named,
    // only the script element.
    QTest::newRow("a script and what it holds")
        << "<script>var s = '<b onclick=1>';</script>T" << QStringList{QStringLiteral("the element <script>")};
    // The reference &#x6A; is the letter j. It has to be resolved before the address is judged,
    // and the part is named in its resolved form.
    QTest::newRow("a link's script, written by reference")
        << "<a href=\"&#x6A;avascript:run()\">T</a>" << QStringList{QStringLiteral("the link javascript:run()")};
    QTest::newRow("links kept") << "<a href=\"https://e.org\" target=_blank>a</a><a href=\"page.html\">b</a>"
                                << QStringList();
    // Declarations are judged one by one: color passes in the same attribute that has position
    // named.
    QTest::newRow("styles that place or load")
        << "<span style=\"color:red; position:fixed\">x</span><div style='background:url(x)'>y</div>"
        << QStringList{QStringLiteral("the style position"), QStringLiteral("the style background")};
    // The class attribute on the same element is kept, so it is missing from the expected parts.
    QTest::newRow("ids and data") << "<b id=\"obj\" data-x=\"1\" class=\"c\">T</b>"
                                  << QStringList{QStringLiteral("the attribute id"),
                                                 QStringLiteral("the attribute data-x")};
    // The '>' inside the quoted srcdoc doesn't end the tag. An element that is left out is named
    // alone, without its attributes or the markup in them.
    QTest::newRow("a frame and its document")
        << "<iframe srcdoc=\"<img src=x onerror=1>\"></iframe>T" << QStringList{QStringLiteral("the element <iframe>")};
    QTest::newRow("each named once") << "<form><input><input></form>"
                                     << QStringList{QStringLiteral("the element <form>"),
                                                    QStringLiteral("the element <input>")};
    QTest::newRow("a declaration") << "<!DOCTYPE html><p>x</p>"
                                   << QStringList{QStringLiteral("the declaration <!DOCTYPE html>")};
    // Neither the comment nor the tag written inside it is named.
    QTest::newRow("a comment") << "<!-- <script> -->T" << QStringList();
    // The player's attribute list does contain src, but on an element other than a picture it is
    // still named.
    QTest::newRow("src on another element")
        << "<p src=\"images/p.png\">T</p>" << QStringList{QStringLiteral("the attribute src")};
}

void TestPageMarkup::dropped()
{
    QFETCH(QString, html);
    QFETCH(QStringList, parts);
    QCOMPARE(WzPageMarkup::dropped(html), parts);
}

// The program's allow-list is the player's: its elements, attributes and formatting styles.
// A caller that names a few parts asks for no more: the first met, each once, however many the
// text holds.
void TestPageMarkup::theFirstPartsAsked()
{
    // One tag carries a repeated onclick, a placing style, another handler and then a0 to a999, so
    // that the parts wanted come first and a long tail follows.
    QString text = QStringLiteral("<b onclick=1 onclick=2 style=\"position:fixed\" onmouseover=3");
    for (int i = 0; i < 1000; ++i)
        text += QStringLiteral(" a%1").arg(i);
    text += QStringLiteral(">T</b><script>x()</script>");
    const QStringList first{QStringLiteral("the attribute onclick"), QStringLiteral("the style position"),
                            QStringLiteral("the attribute onmouseover")};
    // The second onclick must not use up one of the three places, or onmouseover would be missing.
    QCOMPARE(WzPageMarkup::dropped(text, 3), first);
    // Zero means no parts at all, not no limit. Leaving the number out, as below, gives them all.
    QCOMPARE(WzPageMarkup::dropped(text, 0), QStringList());
    const QStringList all = WzPageMarkup::dropped(text);
    // Three parts at the start, a thousand numbered attributes and the script make 1004, with the
    // repeated onclick counted once.
    QCOMPARE(all.size(), 1004);
    QCOMPARE(all.first(3), first);
    QCOMPARE(all.last(), QStringLiteral("the element <script>"));
}

void TestPageMarkup::theAllowListIsThePlayers()
{
    const QString source = playerMarkup();
    QVERIFY(!source.isEmpty());
    const QSet<QString> tags = playerList(source, QStringLiteral("MARKUP_TAGS"));
    const QSet<QString> attributes = playerList(source, QStringLiteral("MARKUP_ATTRIBUTES"));
    // Shows that both lists were really found in the script, since a failed search gives an empty
    // set.
    QVERIFY(tags.contains(QStringLiteral("img")) && attributes.contains(QStringLiteral("src")));
    QCOMPARE(QSet<QString>(WzPageMarkup::allowedTags().cbegin(), WzPageMarkup::allowedTags().cend()), tags);
    QCOMPARE(QSet<QString>(WzPageMarkup::allowedAttributes().cbegin(), WzPageMarkup::allowedAttributes().cend()),
             attributes);
    // The pattern needs the semicolon right after the closing slash. An expression with flags
    // would not be found, and the check for an empty pattern would then fail.
    const QRegularExpression styleLine(QStringLiteral("var MARKUP_STYLE = /(.*)/;"));
    const QRegularExpression playerStyle(styleLine.match(source).captured(1));
    // An empty expression matches any name, so it must be ruled out before it serves as the
    // measure.
    QVERIFY(playerStyle.isValid() && !playerStyle.pattern().isEmpty());
    // Every name the player's expression spells, and names around them.
    QStringList properties{QStringLiteral("position"), QStringLiteral("background"), QStringLiteral("background-image"),
                           QStringLiteral("top"),      QStringLiteral("z-index"),    QStringLiteral("transform"),
                           QStringLiteral("content"),  QStringLiteral("behavior"),   QStringLiteral("margin"),
                           QStringLiteral("border"),   QStringLiteral("cursor"),     QStringLiteral("font")};
    // Picks runs of at least two lower-case letters, hyphens allowed inside, out of the
    // expression's own text.
    static const QRegularExpression word(QStringLiteral("[a-z][a-z-]*[a-z]"));
    for (auto it = word.globalMatch(playerStyle.pattern()); it.hasNext();) {
        const QString name = it.next().captured(0);
        // The variants sit just beside the allowed names. From color come color-top, font-color,
        // text-color and border-top-color, which reveal an expression looser or stricter than the
        // other at either end.
        properties << name << name + QStringLiteral("-top") << QStringLiteral("font-") + name
                   << QStringLiteral("text-") + name << QStringLiteral("border-top-") + name;
    }
    // Both sides must agree on a refusal as well as on a pass, and the property is printed when
    // they differ.
    for (const QString &property : std::as_const(properties))
        QVERIFY2(WzPageMarkup::isFormattingStyle(property) == playerStyle.match(property).hasMatch(),
                 qPrintable(property));
}

void TestPageMarkup::ownPictures_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("own");
    QTest::newRow("beside the page") << "p.png" << true;
    // The query and the fragment don't count against an address whose path stays in the output.
    QTest::newRow("in a folder of the output") << "images/pic.png?v=2#top" << true;
    QTest::newRow("a name with an escaped space") << "my%20pic.png" << true;
    QTest::newRow("up") << "../p.png" << false;
    // %2e is a dot, so the path is judged after decoding, as "../p.png".
    QTest::newRow("up, escaped") << "%2e%2e/p.png" << false;
    // One folder down and two up ends above the output, although the address starts inside it.
    QTest::newRow("up, on the way") << "images/../../p.png" << false;
    QTest::newRow("from the site's root") << "/p.png" << false;
    // An address starting with two slashes keeps the page's scheme but names another host.
    QTest::newRow("another host") << "//example.org/p.png" << false;
    QTest::newRow("a web address") << "https://example.org/p.png" << false;
    QTest::newRow("the page's own data") << "data:image/png;base64,AAAA" << false;
    QTest::newRow("a script") << "javascript:run()" << false;
    // Browsers read a backslash in a web address as a slash, which makes this the same climb as
    // "images/../../p.png".
    QTest::newRow("Windows' separator") << "images\\..\\..\\p.png" << false;
    // Browsers drop leading spaces, which would leave an address from the site's root.
    QTest::newRow("a space before it") << " /p.png" << false;
    // URL parsers remove tabs, so the browser would load a different name from the one written
    // here. The address is refused, not tidied.
    QTest::newRow("a control character") << "ima\tges/p.png" << false;
    QTest::newRow("a broken escape") << "p%zz.png" << false;
    // The byte FF occurs in no UTF-8 text, so the escape is well formed but decodes to no name.
    QTest::newRow("no UTF-8") << "p%ff.png" << false;
    QTest::newRow("nothing") << "" << false;
}

void TestPageMarkup::ownPictures()
{
    QFETCH(QString, address);
    QFETCH(bool, own);
    QCOMPARE(WzPageMarkup::isOwnPicture(address), own);
}

// The player's console lines of what it left out of a text the page wrote: a part each, named as
// the export names it; any other line, a page's own among them, names nothing or one part alone.
void TestPageMarkup::toldLeftOut_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("named"); // empty: none

    const QString of = QStringLiteral("The page leaves out of the text of 'caption': ");
    // A line has four fields parted by tabs: the marker, the element whose text it was, the kind
    // of part and the part. Only the element kind gets angle brackets.
    QTest::newRow("element") << QStringLiteral("rotavista-left-out\tcaption\telement\tscript")
                             << of + QStringLiteral("the element <script>");
    QTest::newRow("attribute") << QStringLiteral("rotavista-left-out\tcaption\tattribute\tonclick")
                               << of + QStringLiteral("the attribute onclick");
    QTest::newRow("link") << QStringLiteral("rotavista-left-out\tcaption\tlink\tjavascript:x()")
                          << of + QStringLiteral("the link javascript:x()");
    QTest::newRow("picture") << QStringLiteral("rotavista-left-out\tcaption\tpicture\thttps://example.org/a.png")
                             << of + QStringLiteral("the picture https://example.org/a.png");
    QTest::newRow("style") << QStringLiteral("rotavista-left-out\tcaption\tstyle\tposition")
                           << of + QStringLiteral("the style position");
    // With the second field empty the sentence speaks of "a text" and quotes no name.
    QTest::newRow("a text in no element") << QStringLiteral("rotavista-left-out\t\tattribute\tonclick")
                                          << QStringLiteral("The page leaves out of a text: the attribute onclick");
    // The address is 170 characters long: 20 up to the last slash and 150 letters. The first 60
    // are kept, hence the 40 letters, and an ellipsis follows.
    QTest::newRow("a long part, shortened")
        << QStringLiteral("rotavista-left-out\tcaption\tpicture\thttps://example.org/") + QString(150, u'a')
        << of + QStringLiteral("the picture https://example.org/") + QString(40, u'a') + QChar(0x2026);
    QTest::newRow("another kind") << QStringLiteral("rotavista-left-out\tcaption\tsomething\tx") << QString();
    QTest::newRow("no part") << QStringLiteral("rotavista-left-out\tcaption\telement\t") << QString();
    // A fifth field voids the line; it is not read as part of the fourth.
    QTest::newRow("more fields") << QStringLiteral("rotavista-left-out\tcaption\telement\tscript\tb") << QString();
    // The marker has to start the line. Found further on, it counts as some other message.
    QTest::newRow("another line") << QStringLiteral("preview: rotavista-left-out\tcaption\telement\tscript")
                                  << QString();
    // A part of 2000 characters is refused outright, whereas the one of 170 above is only
    // shortened.
    QTest::newRow("longer than the player writes")
        << QStringLiteral("rotavista-left-out\tcaption\telement\t") + QString(2000, u'a') << QString();
}

void TestPageMarkup::toldLeftOut()
{
    QFETCH(QString, line);
    QFETCH(QString, named);
    QCOMPARE(WzPageMarkup::toldLeftOut(line), named);
}

QTEST_GUILESS_MAIN(TestPageMarkup)
#include "tst_pagemarkup.moc"

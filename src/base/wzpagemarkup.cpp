/*
 * Names, in translated words for the user, what the page leaves out of a text's markup; the markup
 * itself is not changed. dropped() goes from one "<" to the next, has readTag() split each tag
 * into a name and decoded attributes, and holds these against the allowed lists, with href, src
 * and style judged by their values as well. What fails is collected once in NamedParts, which also
 * ends the scan when enough is found. toldLeftOut() words a line the player reports with the same
 * phrases, without scanning any markup.
 */
#include "base/wzpagemarkup.h"

#include "base/wztextutils.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

namespace {

QString markupText(const char *text)
{
    return QCoreApplication::translate("WzPageMarkup", text);
}

// Elements whose content the page drops with them: it is script, style or another document.
const QStringList &droppedWithContent()
{
    static const QStringList names{QStringLiteral("script"),   QStringLiteral("style"),   QStringLiteral("template"),
                                   QStringLiteral("textarea"), QStringLiteral("title"),   QStringLiteral("xmp"),
                                   QStringLiteral("iframe"),   QStringLiteral("noembed"), QStringLiteral("noframes"),
                                   QStringLiteral("noscript"), QStringLiteral("svg"),     QStringLiteral("math")};
    return names;
}

// A value as the browser reads it from the markup: its character references resolved.
QString decoded(const QString &value)
{
    // The closing ";" is optional, and other named references stay as written. The value is gone
    // through once, so "&amp;lt;" becomes "&lt;" and is not resolved further.
    static const QRegularExpression reference(QStringLiteral("&(#[xX][0-9a-fA-F]+|#[0-9]+|amp|lt|gt|quot|apos);?"));
    QString result;
    qsizetype from = 0;
    for (auto it = reference.globalMatch(value); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result += QStringView(value).mid(from, match.capturedStart() - from);
        const QString name = match.captured(1);
        if (name.startsWith(u'#')) {
            bool ok = false;
            const uint code = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive) ? name.mid(2).toUInt(&ok, 16)
                                                                                        : name.mid(1).toUInt(&ok, 10);
            // Zero, a number too large for toUInt() and one beyond the last Unicode character all
            // become U+FFFD; "&#x41;" gives 0x41, an "A".
            const char32_t character = ok && code > 0 && code <= 0x10FFFF ? char32_t(code) : U'\uFFFD';
            result += QString::fromUcs4(&character, 1);
        } else {
            result += name == u"amp"    ? u'&'
                      : name == u"lt"   ? u'<'
                      : name == u"gt"   ? u'>'
                      : name == u"quot" ? u'"'
                                        : u'\'';
        }
        from = match.capturedEnd();
    }
    result += QStringView(value).mid(from);
    return result;
}

// Shown to the user: the start of what a value holds.
QString shown(const QString &value)
{
    const QString simple = value.simplified();
    return simple.size() > 60 ? simple.left(60) + QChar(0x2026) : simple;
}

struct Attribute
{
    QString name;
    QString value;
};

// A start or end tag read from its "<": its name, its attributes, and where it ends.
struct Tag
{
    QString name;
    bool closing = false;
    QList<Attribute> attributes;
    // One past the closing ">", or the length of the text when the tag is never closed.
    qsizetype end = 0;
};

bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// Expects a "<" at the given position. For "<a href=x>" read from 0, the name ends at 2, the
// attribute name runs from 3 to 7, the value is the one character at 8, and end is 10.
Tag readTag(const QString &html, qsizetype at)
{
    Tag tag;
    const qsizetype n = html.size();
    qsizetype i = at + 1;
    if (i < n && html.at(i) == u'/') {
        tag.closing = true;
        ++i;
    }
    const qsizetype nameStart = i;
    while (i < n && !isSpace(html.at(i)) && html.at(i) != u'/' && html.at(i) != u'>')
        ++i;
    tag.name = html.mid(nameStart, i - nameStart).toLower();
    while (i < n) {
        while (i < n && (isSpace(html.at(i)) || html.at(i) == u'/'))
            ++i;
        if (i >= n || html.at(i) == u'>') {
            ++i;
            break;
        }
        const qsizetype attributeStart = i;
        while (i < n && !isSpace(html.at(i)) && html.at(i) != u'/' && html.at(i) != u'>' && html.at(i) != u'=')
            ++i;
        // The minimum length of 1 counts for a leading "=" alone: in a tag "a =x" the first
        // attribute is named "=" and the next one "x", both without a value.
        Attribute attribute{html.mid(attributeStart, std::max<qsizetype>(i - attributeStart, 1)).toLower(), {}};
        if (i == attributeStart)
            ++i; // a lone "=" starts a name of its own
        while (i < n && isSpace(html.at(i)))
            ++i;
        if (i < n && html.at(i) == u'=') {
            ++i;
            while (i < n && isSpace(html.at(i)))
                ++i;
            if (i < n && (html.at(i) == u'"' || html.at(i) == u'\'')) {
                const QChar quote = html.at(i);
                // Without a closing quote the value takes the rest of the text, and the tag ends
                // there too, so dropped() finds nothing after it.
                const qsizetype close = html.indexOf(quote, i + 1);
                const qsizetype valueEnd = close < 0 ? n : close;
                attribute.value = html.mid(i + 1, valueEnd - i - 1);
                i = close < 0 ? n : close + 1;
            } else {
                const qsizetype valueStart = i;
                while (i < n && !isSpace(html.at(i)) && html.at(i) != u'>')
                    ++i;
                attribute.value = html.mid(valueStart, i - valueStart);
            }
        }
        // Decoded before anything is compared, so that the checks in dropped() judge the value a
        // reference stands for and not its spelling.
        attribute.value = decoded(attribute.value);
        tag.attributes << attribute;
    }
    tag.end = std::min(i, n);
    return tag;
}

// The parts named so far, each once, in the order met, up to the most asked for (none: all): a
// text may name some ten thousand.
class NamedParts
{
public:
    explicit NamedParts(qsizetype most)
        : m_most(most)
    {
    }
    void add(const QString &part)
    {
        // A negative limit never fills up; a limit of 0 is full from the start.
        if (!isFull() && !m_seen.contains(part)) {
            m_seen.insert(part);
            m_parts << part;
        }
    }
    bool isFull() const { return m_most >= 0 && m_parts.size() >= m_most; }
    QStringList parts() const { return m_parts; }

private:
    qsizetype m_most;
    QStringList m_parts;
    QSet<QString> m_seen;
};

// Names a declaration by its property, for a property that is not allowed or a value that might
// load something: "color: red; position: fixed" names "position" alone. Without a colon the whole
// declaration counts as the property and the value is empty.
void droppedOfStyle(const QString &style, NamedParts *parts)
{
    for (const QString &declaration : style.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype colon = declaration.indexOf(u':');
        const QString property = declaration.left(colon).trimmed().toLower();
        const QString value = colon < 0 ? QString() : declaration.mid(colon + 1);
        // A backslash is refused because CSS escapes can spell "url" in other letters, which the
        // rest of the pattern would not see.
        static const QRegularExpression loads(QStringLiteral("url\\s*\\(|image|\\\\"),
                                              QRegularExpression::CaseInsensitiveOption);
        const QString part = markupText("the style %1").arg(property);
        if (!property.isEmpty() && (!WzPageMarkup::isFormattingStyle(property) || value.contains(loads)))
            parts->add(part);
    }
}

} // namespace

namespace WzPageMarkup {

const QStringList &allowedTags()
{
    // Entries must be in lower case: readTag() lowers the names that are looked up here.
    static const QStringList tags =
        QStringLiteral("a abbr b bdi bdo big blockquote br caption center cite code col colgroup dd del "
                       "dfn div dl dt em font h1 h2 h3 h4 h5 h6 hr i ins kbd li mark ol p pre q rp rt "
                       "ruby s samp small span strike strong sub sup table tbody td tfoot th thead tr "
                       "tt u ul var wbr img")
            .split(u' ');
    return tags;
}

const QStringList &allowedAttributes()
{
    // Being listed is not enough for href, src and style, whose values dropped() checks too.
    static const QStringList attributes = QStringLiteral("align alt class color colspan dir face height href lang "
                                                         "rowspan size src style target title valign width")
                                              .split(u' ');
    return attributes;
}

bool isFormattingStyle(const QString &property)
{
    // Matches the whole property, in lower case as droppedOfStyle() passes it. Shorthands such as
    // "margin" or "font" do not match, while "margin-top" and "font-size" do.
    static const QRegularExpression formatting(QStringLiteral(
        "^(?:color|background-color|opacity|display|vertical-align|white-space(?:-collapse)?|text-wrap(?:-mode|-style)?"
        "|"
        "line-height|letter-spacing|word-spacing|font-(?:family|size|style|weight|stretch|variant(?:-[a-z-]+)?|kerning)"
        "|"
        "text-(?:align|indent|transform|shadow|decoration(?:-[a-z]+)?)|(?:margin|padding)-(?:top|right|bottom|left)|"
        "border-(?:top|right|bottom|left)-(?:width|style|color)|border-(?:top|bottom)-(?:left|right)-radius|"
        "border-collapse|border-spacing|list-style-type)$"));
    return formatting.match(property).hasMatch();
}

bool isOwnPicture(const QString &address)
{
    // A "%" that starts no escape, or escapes that are no UTF-8, are read as no address at all.
    static const QRegularExpression badEscape(QStringLiteral("%(?![0-9a-fA-F]{2})"));
    // Decoding puts U+FFFD for bytes that are no UTF-8, so one the address did not hold itself
    // counts as a bad escape: "%FF" is refused.
    const QString decodedAddress = QUrl::fromPercentEncoding(address.toUtf8());
    if (address.contains(badEscape) || (decodedAddress.contains(QChar(0xFFFD)) && !address.contains(QChar(0xFFFD))))
        return false;
    const QString path = decodedAddress.section(QRegularExpression(QStringLiteral("[?#]")), 0, 0);
    static const QRegularExpression unsafe(QStringLiteral("[\\\\\\x{0}-\\x{1f}\\x{7f}]"));
    // A colon before the first slash reads as a scheme, so "data:x" is refused; in "a/b:c" it is
    // part of a file's name.
    static const QRegularExpression scheme(QStringLiteral("^[^/]*:"));
    if (path.isEmpty() || decodedAddress != decodedAddress.trimmed() || decodedAddress.contains(unsafe)
        || path.startsWith(u'/') || path.contains(scheme))
        return false;
    // Compared after decoding, so "%2e%2e/x.png" is refused like "../x.png"; a name that merely
    // contains two dots, as "a..b.png", passes.
    return !path.split(u'/').contains(QStringLiteral(".."));
}

QStringList dropped(const QString &html, qsizetype most)
{
    NamedParts parts(most);
    const auto add = [&parts](const QString &part) { parts.add(part); };
    const qsizetype n = html.size();
    qsizetype i = 0;
    while ((i = html.indexOf(u'<', i)) >= 0 && !parts.isFull()) {
        if (html.mid(i, 4) == QLatin1String("<!--")) {
            // A comment is passed over without being named; an unclosed one takes the rest of the
            // text with it.
            const qsizetype end = html.indexOf(QLatin1String("-->"), i + 4);
            i = end < 0 ? n : end + 3;
            continue;
        }
        const QChar next = i + 1 < n ? html.at(i + 1) : QChar();
        if (!next.isLetter() && next != u'/') {
            // A "<" that opens no tag is text; "<!...>" and "<?...>" go.
            if (next == u'!' || next == u'?')
                add(markupText("the declaration %1").arg(shown(html.mid(i, html.indexOf(u'>', i) + 1 - i))));
            ++i;
            continue;
        }
        const Tag tag = readTag(html, i);
        // Going on behind the whole tag keeps a "<" inside a quoted attribute value from being
        // read as a tag.
        i = std::max(tag.end, i + 1);
        if (tag.closing || tag.name.isEmpty())
            continue;
        if (!allowedTags().contains(tag.name)) {
            add(markupText("the element <%1>").arg(tag.name));
            // Script or style text may hold a "<" that is no tag, so the scan jumps to the closing
            // tag, which the next round reads and ignores. The content of other elements that are
            // not allowed is still scanned, and its parts are named as well.
            if (droppedWithContent().contains(tag.name)) {
                const qsizetype close = html.indexOf(QLatin1String("</") + tag.name, i, Qt::CaseInsensitive);
                i = close < 0 ? n : close;
            }
            continue;
        }
        for (const Attribute &attribute : tag.attributes) {
            if (!allowedAttributes().contains(attribute.name)) {
                add(markupText("the attribute %1").arg(attribute.name));
            } else if (attribute.name == u"href" && !isLinkAddress(attribute.value)) {
                add(markupText("the link %1").arg(shown(attribute.value)));
            } else if (attribute.name == u"src" && (tag.name != u"img" || !isOwnPicture(attribute.value))) {
                // On other elements than img the attribute itself is what goes, whatever its
                // address, so it is named instead of a picture.
                add(tag.name == u"img" ? markupText("the picture %1").arg(shown(attribute.value))
                                       : markupText("the attribute %1").arg(attribute.name));
            } else if (attribute.name == u"style") {
                droppedOfStyle(attribute.value, &parts);
            }
        }
    }
    return parts.parts();
}

QString toldLeftOut(const QString &consoleLine)
{
    // The player shortens each field to 200 characters; a longer line is none of its.
    constexpr qsizetype MaxToldLine = 1024;
    if (consoleLine.size() > MaxToldLine || !consoleLine.startsWith(QLatin1String("rotavista-left-out\t")))
        return {};
    // The fields are the marker, the element, the kind and the part. Empty ones are kept, so a
    // missing element name still gives four, while a tab within a field gives five and the line is
    // ignored.
    const QStringList fields = consoleLine.split(u'\t');
    if (fields.size() != 4 || fields.at(3).isEmpty())
        return {};
    const QString &kind = fields.at(2);
    const QString part = shown(fields.at(3));
    QString named;
    if (kind == QLatin1String("element"))
        named = markupText("the element <%1>").arg(part);
    else if (kind == QLatin1String("attribute"))
        named = markupText("the attribute %1").arg(part);
    else if (kind == QLatin1String("link"))
        named = markupText("the link %1").arg(part);
    else if (kind == QLatin1String("picture"))
        named = markupText("the picture %1").arg(part);
    else if (kind == QLatin1String("style"))
        named = markupText("the style %1").arg(part);
    else
        return {};
    // An element name of nothing but white space counts as none and picks the shorter sentence.
    // Otherwise both texts go into one arg() call, so that a "%2" within the element's name is not
    // replaced.
    const QString element = shown(fields.at(1).simplified());
    return element.isEmpty() ? markupText("The page leaves out of a text: %1").arg(named)
                             : markupText("The page leaves out of the text of '%1': %2").arg(element, named);
}

} // namespace WzPageMarkup

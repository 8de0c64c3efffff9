#include "config/wzxmltext.h"

#include <QDomDocument>
#include <QList>

#include <algorithm>

namespace {

// Markup that holds no attributes, copied as it is: what opens it and what closes it.
struct Passage
{
    QLatin1String open;
    QLatin1String close;
};
const Passage passages[] = {
    {QLatin1String("<!--"), QLatin1String("-->")},
    {QLatin1String("<![CDATA["), QLatin1String("]]>")},
    {QLatin1String("<?"), QLatin1String("?>")},
    {QLatin1String("</"), QLatin1String(">")},
};

bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// The end of the document type declaration starting at begin, past its internal subset; its
// quoted texts may hold brackets.
qsizetype doctypeEnd(const QString &xml, qsizetype begin)
{
    int depth = 0;
    for (qsizetype i = begin; i < xml.size(); ++i) {
        const QChar c = xml.at(i);
        if (c == u'"' || c == u'\'') {
            const qsizetype close = xml.indexOf(c, i + 1);
            if (close < 0)
                return xml.size();
            i = close;
        } else if (c == u'[') {
            ++depth;
        } else if (c == u']') {
            --depth;
        } else if (c == u'>' && depth <= 0) {
            return i + 1;
        }
    }
    return xml.size();
}

// Writes the start tag at begin with its attributes in order to out; returns where it ends.
// The tree's writer puts a blank before each attribute and quotes every value, escaping any
// quote inside it, so that an attribute ends at its second quote.
qsizetype writeStartTag(const QString &xml, qsizetype begin, QString &out)
{
    qsizetype i = begin + 1;
    while (i < xml.size() && !isSpace(xml.at(i)) && xml.at(i) != u'/' && xml.at(i) != u'>')
        ++i;
    const QStringView name = QStringView(xml).mid(begin, i - begin);
    QList<QStringView> attributes;
    while (i < xml.size()) {
        while (i < xml.size() && isSpace(xml.at(i)))
            ++i;
        if (i >= xml.size() || xml.at(i) == u'>' || xml.at(i) == u'/')
            break;
        const qsizetype start = i;
        const qsizetype equals = xml.indexOf(u'=', i);
        const qsizetype open = equals + 1;
        const bool quoted = equals > 0 && open < xml.size() && (xml.at(open) == u'"' || xml.at(open) == u'\'');
        const qsizetype close = quoted ? xml.indexOf(xml.at(open), open + 1) : -1;
        if (close < 0) {
            // Not the tree's writing: left as it is.
            out += QStringView(xml).mid(begin);
            return xml.size();
        }
        attributes.append(QStringView(xml).mid(start, close + 1 - start));
        i = close + 1;
    }
    const auto attributeName = [](QStringView attribute) { return attribute.left(attribute.indexOf(u'=')); };
    std::stable_sort(attributes.begin(), attributes.end(),
                     [&attributeName](QStringView a, QStringView b) { return attributeName(a) < attributeName(b); });
    out += name;
    for (QStringView attribute : std::as_const(attributes)) {
        out += u' ';
        out += attribute;
    }
    const qsizetype end = xml.indexOf(u'>', i);
    const qsizetype after = end < 0 ? xml.size() : end + 1;
    out += QStringView(xml).mid(i, after - i);
    return after;
}

} // namespace

QString orderedXmlText(const QDomDocument &document, int indent)
{
    const QString xml = document.toString(indent);
    QString out;
    out.reserve(xml.size());
    qsizetype i = 0;
    while (i < xml.size()) {
        // Text escapes every "<": each one begins markup.
        const qsizetype markup = xml.indexOf(u'<', i);
        if (markup < 0) {
            out += QStringView(xml).mid(i);
            break;
        }
        out += QStringView(xml).mid(i, markup - i);
        const QStringView rest = QStringView(xml).mid(markup);
        const auto passage = std::find_if(std::begin(passages), std::end(passages),
                                          [rest](const Passage &p) { return rest.startsWith(p.open); });
        qsizetype end = 0;
        if (passage != std::end(passages)) {
            const qsizetype close = xml.indexOf(passage->close, markup + passage->open.size());
            end = close < 0 ? xml.size() : close + passage->close.size();
            out += QStringView(xml).mid(markup, end - markup);
        } else if (rest.startsWith(QLatin1String("<!"))) {
            end = doctypeEnd(xml, markup);
            out += QStringView(xml).mid(markup, end - markup);
        } else {
            end = writeStartTag(xml, markup, out);
        }
        i = end;
    }
    return out;
}

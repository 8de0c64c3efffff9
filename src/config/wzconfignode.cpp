/*
 * Translates between typed settings and the text of child elements. Scalar getters take the first
 * matching child and parse its text; scalar setters format their value and end in setStringValue,
 * which edits that same child or appends a new one. Lists and maps replace whole elements instead,
 * and their getters gather from repeated children. m_node is a shared handle into the document, so
 * a change is visible at once through other handles to the same element.
 */
#include "config/wzconfignode.h"

#include <QDomDocument>

namespace {

// Stored for an invalid QColor, so that "no colour" stays distinct from an absent setting, which
// reads its default.
const QString noColor = QStringLiteral("none");

// Text and comment nodes between the elements fail the first test, so scans over mixed children
// pass over them.
bool hasTag(const QDomNode &node, const QString &tag)
{
    return node.isElement() && node.toElement().tagName() == tag;
}

} // namespace

WzConfigNode::WzConfigNode(const QDomNode &node)
    : m_node(node)
{
}

WzConfigNode::~WzConfigNode() = default;

void WzConfigNode::reload()
{
    // Old wrappers go before new ones are built. Both hooks are virtual and do nothing here; a
    // subclass that keeps wrappers overrides them.
    deleteChildNodes();
    createChildNodes();
}

void WzConfigNode::deleteChildNodes() {}

void WzConfigNode::createChildNodes() {}

QDomNode WzConfigNode::findOrCreateChildElement(const QByteArray &key)
{
    QDomElement element = firstPropertyElement(key);
    if (element.isNull()) {
        element = m_node.ownerDocument().createElement(QString::fromUtf8(key));
        // QDomElement is a handle, so the element returned below is the one now in the document,
        // and writes through it reach the file.
        m_node.appendChild(element);
    }
    return element;
}

QDomElement WzConfigNode::firstPropertyElement(const QByteArray &key) const
{
    const QString tag = QString::fromUtf8(key);
    for (QDomNode child = m_node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (hasTag(child, tag))
            return child.toElement();
    }
    return {};
}

QDomElement WzConfigNode::lastPropertyElement(const QByteArray &key) const
{
    const QString tag = QString::fromUtf8(key);
    // Scans backwards, so among repeated elements the last one wins, unlike in
    // firstPropertyElement.
    for (QDomNode child = m_node.lastChild(); !child.isNull(); child = child.previousSibling()) {
        if (hasTag(child, tag))
            return child.toElement();
    }
    return {};
}

QString WzConfigNode::nonEmptyText(const QByteArray &key) const
{
    const QDomElement element = firstPropertyElement(key);
    return element.isNull() ? QString() : element.text();
}

QDomElement WzConfigNode::appendElement(const QByteArray &key, const QString &text)
{
    QDomDocument document = m_node.ownerDocument();
    QDomElement element = document.createElement(QString::fromUtf8(key));
    // The text node is added even for empty text, so an empty list item still gets its element.
    element.appendChild(document.createTextNode(text));
    m_node.appendChild(element);
    return element;
}

QString WzConfigNode::stringValue(const QByteArray &key, const QString &defaultValue) const
{
    const QDomElement element = firstPropertyElement(key);
    return element.isNull() ? defaultValue : element.text();
}

int WzConfigNode::intValue(const QByteArray &key, int defaultValue) const
{
    const QString text = nonEmptyText(key);
    // The default covers only absent or empty text. Text that is no decimal integer, such as "abc"
    // or "1.5", reads as 0.
    return text.isEmpty() ? defaultValue : text.toInt(nullptr, 10);
}

double WzConfigNode::doubleValue(const QByteArray &key, double defaultValue) const
{
    const QString text = nonEmptyText(key);
    return text.isEmpty() ? defaultValue : text.toDouble();
}

QColor WzConfigNode::colorValue(const QByteArray &key, const QColor &defaultValue) const
{
    const QString text = nonEmptyText(key);
    if (text.isEmpty())
        return defaultValue;
    if (text == noColor)
        return QColor();
    // "#ff0000,128" has its comma at 7: the left part gives red, the rest gives alpha 128. Without
    // a comma the whole text is the colour name.
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    QColor color;
    color.setNamedColor(comma < 0 ? text : text.left(comma));
    // Alpha is set last because setNamedColor replaces the whole colour. Out-of-range numbers are
    // clamped, so 300 becomes 255, and unparsable alpha text counts as 0.
    if (comma >= 0)
        color.setAlpha(qBound(0, text.mid(comma + 1).toInt(nullptr, 10), 255));
    return color;
}

QDate WzConfigNode::dateValue(const QByteArray &key, const QDate &defaultValue) const
{
    const QString text = nonEmptyText(key);
    // Text that is not an ISO date gives an invalid QDate, not the default.
    return text.isEmpty() ? defaultValue : QDate::fromString(text, Qt::ISODate);
}

QDateTime WzConfigNode::dateTimeValue(const QByteArray &key, const QDateTime &defaultValue) const
{
    const QString text = nonEmptyText(key);
    return text.isEmpty() ? defaultValue : QDateTime::fromString(text, Qt::ISODate);
}

QByteArray WzConfigNode::latin1Value(const QByteArray &key, const QByteArray &defaultValue) const
{
    // Built on stringValue, so an element that exists but is empty reads as empty here, not as the
    // default.
    return stringValue(key, QString::fromUtf8(defaultValue)).toLatin1();
}

QVariant WzConfigNode::variantValue(const QByteArray &key, const QVariant &defaultValue) const
{
    const QString text = nonEmptyText(key);
    // The variant holds a QString whatever type was written; converting it is up to the reader.
    return text.isEmpty() ? defaultValue : QVariant(text);
}

QStringList WzConfigNode::stringListValue(const QByteArray &key, const QStringList &defaultValue) const
{
    const QString tag = QString::fromUtf8(key);
    QStringList items;
    // Tracks whether an element exists, not whether it has text: a single empty element reads as a
    // list with one empty string, not as the default.
    bool found = false;
    for (QDomNode child = m_node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (hasTag(child, tag)) {
            items.append(child.toElement().text());
            found = true;
        }
    }
    return found ? items : defaultValue;
}

QVariantMap WzConfigNode::variantMapValue(const QByteArray &key) const
{
    const QString tag = QString::fromUtf8(key);
    const QString valueTag = QStringLiteral("value");
    QVariantMap map;
    for (QDomNode child = m_node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (!hasTag(child, tag))
            continue;
        for (QDomNode entry = child.firstChild(); !entry.isNull(); entry = entry.nextSibling()) {
            if (!hasTag(entry, valueTag))
                continue;
            const QDomElement element = entry.toElement();
            const QString id = element.attribute(QStringLiteral("id"));
            // Entries of all elements named key merge into one map, and a repeated id keeps its
            // last text. Entries without an id are skipped, as they have no map key.
            if (!id.isEmpty())
                map.insert(id, element.text());
        }
    }
    return map;
}

void WzConfigNode::setStringValue(const QByteArray &key, const QString &value)
{
    QDomElement element = firstPropertyElement(key);
    if (!element.isNull()) {
        // Change the text node in place so that whatever else the element holds stays.
        if (element.hasChildNodes())
            element.firstChild().setNodeValue(value);
        else
            element.appendChild(element.ownerDocument().createTextNode(value));
        // Empty text also ends here when the element exists: it stays, emptied. A string setting
        // then reads as empty, while numbers, colours and dates return to their defaults.
        return;
    }
    // No element for empty text: the setting keeps reading its default.
    if (!value.isEmpty())
        appendElement(key, value);
}

void WzConfigNode::setIntValue(const QByteArray &key, int value)
{
    setStringValue(key, QString::number(value, 10));
}

void WzConfigNode::setDoubleValue(const QByteArray &key, double value)
{
    // Six significant digits: 0.25 is stored as "0.25", but 1234567 as "1.23457e+06", which reads
    // back as 1234570.
    setStringValue(key, QString::number(value, 'g', 6));
}

void WzConfigNode::setColorValue(const QByteArray &key, const QColor &value)
{
    if (!value.isValid()) {
        setStringValue(key, noColor);
        return;
    }
    QString text = value.name();
    // name() leaves alpha out, so it is added only when not opaque: white with alpha 0 becomes
    // "#ffffff,0", opaque white just "#ffffff".
    if (value.alpha() != 255)
        text += QLatin1Char(',') + QString::number(value.alpha());
    setStringValue(key, text);
}

void WzConfigNode::setDateValue(const QByteArray &key, const QDate &value)
{
    // An invalid date formats as empty text, which empties an existing element, so the setting
    // reads its default again.
    setStringValue(key, value.toString(Qt::ISODate));
}

void WzConfigNode::setDateTimeValue(const QByteArray &key, const QDateTime &value)
{
    // Qt::ISODate carries whole seconds, so milliseconds are not stored.
    setStringValue(key, value.toString(Qt::ISODate));
}

void WzConfigNode::setVariantValue(const QByteArray &key, const QVariant &value)
{
    setStringValue(key, value.toString());
}

void WzConfigNode::setStringListValue(const QByteArray &key, const QStringList &value)
{
    // Searches again from the start each time, because a removed element no longer has a next
    // sibling to continue from.
    for (QDomElement old = firstPropertyElement(key); !old.isNull(); old = firstPropertyElement(key))
        m_node.removeChild(old);
    // Items go to the end of the parent in list order. An empty list leaves no element, so the
    // setting then reads its default.
    for (const QString &item : value)
        appendElement(key, item);
}

void WzConfigNode::setVariantMapValue(const QByteArray &key, const QVariantMap &value)
{
    const QDomElement old = lastPropertyElement(key);
    if (!old.isNull())
        m_node.removeChild(old);

    QDomDocument document = m_node.ownerDocument();
    QDomElement mapElement = document.createElement(QString::fromUtf8(key));
    // Appended even when the map is empty, which leaves an empty element that reads as an empty
    // map.
    m_node.appendChild(mapElement);
    // QVariantMap iterates in ascending key order, which keeps saved files stable.
    for (auto it = value.cbegin(); it != value.cend(); ++it) {
        QDomElement entry = document.createElement(QStringLiteral("value"));
        entry.appendChild(document.createTextNode(it.value().toString()));
        entry.setAttribute(QStringLiteral("id"), it.key());
        mapElement.appendChild(entry);
    }
}

QString WzConfigNode::value(const QByteArray &id) const
{
    return stringValue(id, QString());
}

QString WzConfigNode::value(const QString &id) const
{
    return value(id.toLatin1());
}

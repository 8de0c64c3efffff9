#pragma once

#include <QByteArray>
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QDomElement>
#include <QDomNode>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// Typed view on one XML element of a project or skin document.
//
// Each setting is the text of a direct child element whose tag is the setting's key.
// Nothing is cached: getters read the DOM every time, setters change it at once, so
// the document is the only state and saving is just serialising it.
//
// Text forms (stored files depend on them): integers in decimal, booleans as 1/0,
// reals as 'g' with 6 significant digits, colours as #rrggbb plus ",alpha" when not
// opaque or "none", ISO dates, lists as repeated elements, maps as "value" elements
// with an "id" attribute. Writing empty text where no element exists creates nothing,
// so the setting keeps reading its default.
class WzConfigNode : public QObject
{
    Q_OBJECT

public:
    explicit WzConfigNode(const QDomNode &node);
    ~WzConfigNode() override;

    // The viewed element; the handle keeps it alive even after it left its document.
    QDomNode node() const { return m_node; }

    // Rebuilds the child wrappers of a subclass from the element's current children.
    virtual void reload();
    virtual void deleteChildNodes();
    virtual void createChildNodes();

    // First direct child element named key, appended empty when there is none.
    QDomNode findOrCreateChildElement(const QByteArray &key);

    // Getters never change the document.
    QString stringValue(const QByteArray &key, const QString &defaultValue) const;
    int intValue(const QByteArray &key, int defaultValue) const;
    double doubleValue(const QByteArray &key, double defaultValue) const;
    QColor colorValue(const QByteArray &key, const QColor &defaultValue) const;
    QDate dateValue(const QByteArray &key, const QDate &defaultValue) const;
    QDateTime dateTimeValue(const QByteArray &key, const QDateTime &defaultValue) const;
    QByteArray latin1Value(const QByteArray &key, const QByteArray &defaultValue) const;
    QVariant variantValue(const QByteArray &key, const QVariant &defaultValue) const;
    QStringList stringListValue(const QByteArray &key, const QStringList &defaultValue) const;
    QVariantMap variantMapValue(const QByteArray &key) const;

    void setStringValue(const QByteArray &key, const QString &value);
    void setIntValue(const QByteArray &key, int value);
    void setDoubleValue(const QByteArray &key, double value);
    void setColorValue(const QByteArray &key, const QColor &value);
    void setDateValue(const QByteArray &key, const QDate &value);
    void setDateTimeValue(const QByteArray &key, const QDateTime &value);
    void setVariantValue(const QByteArray &key, const QVariant &value);
    void setStringListValue(const QByteArray &key, const QStringList &value);
    void setVariantMapValue(const QByteArray &key, const QVariantMap &value);

    // For scripts: raw text of any setting, empty when absent (never a typed default).
    Q_INVOKABLE QString value(const QByteArray &id) const;
    Q_INVOKABLE QString value(const QString &id) const;

private:
    QDomElement firstPropertyElement(const QByteArray &key) const;
    QDomElement lastPropertyElement(const QByteArray &key) const;
    // Text of the first property element; empty both when the element is absent and when
    // it is empty, the two cases in which every kind but strings and lists reads its default.
    QString nonEmptyText(const QByteArray &key) const;
    QDomElement appendElement(const QByteArray &key, const QString &text);

    QDomNode m_node;
};

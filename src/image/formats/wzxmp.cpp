/*
 * Walks an XMP packet once, token by token, and copies the angles of an equirectangular panorama
 * into the metadata. readXmp passes each token to PanoramaProperties, which counts element depth
 * to find the RDF root and stores the wanted texts as strings. Only when the whole walk has
 * succeeded are the strings looked up and converted, so a packet that breaks off half way leaves
 * the metadata untouched. writeXmp takes no part in this and hands its packet back.
 */
#include "image/formats/wzxmp.h"

#include "base/wzxmllimits.h"
#include "image/wzimagelog.h"
#include "image/wzimagemetadata.h"

#include <QCoreApplication>
#include <QHash>
#include <QXmlStreamReader>

#include <algorithm>
#include <optional>

namespace {

const QLatin1StringView RdfRoot("rdf:RDF");
const QLatin1StringView Wrapper("x:xmpmeta");
const QLatin1StringView Description("rdf:Description");
const QLatin1StringView ProjectionType("GPano:ProjectionType");
const QLatin1StringView PoseNames[] = {QLatin1StringView("GPano:PoseHeadingDegrees"),
                                       QLatin1StringView("GPano:PosePitchDegrees"),
                                       QLatin1StringView("GPano:PoseRollDegrees")};

// The properties the walk takes, each in element form (the first such element's text, wherever
// it lies under "rdf:RDF") or as an attribute of an "rdf:Description" right under it; the
// element form wins.
class PanoramaProperties
{
public:
    void visit(const QXmlStreamReader &reader)
    {
        switch (reader.tokenType()) {
        case QXmlStreamReader::StartElement:
            enter(reader);
            break;
        case QXmlStreamReader::EndElement:
            // m_depth is still the depth of the element that ends here, so this test has to come
            // before the decrement below.
            if (m_gathering && m_depth == m_gatheringDepth)
                m_gathering = nullptr;
            // The comparison uses the depth before the decrement: a root at depth 2 matches on its
            // own end tag. m_rdfSeen stays set, so a later root is not taken.
            if (m_depth-- == m_rdfDepth)
                m_rdfDepth = -1;
            break;
        case QXmlStreamReader::Characters:
            // The reader may deliver one text in several pieces, hence the appending. Text of
            // elements nested in the gathered one is added too.
            if (m_gathering)
                *m_gathering += reader.text();
            break;
        default:
            break;
        }
    }

    bool isRdf() const { return m_rdfSeen; }

    QString value(QLatin1StringView name) const
    {
        // An element that was found but empty still counts as found and hides the attribute.
        if (const auto element = m_elements.constFind(name); element != m_elements.cend())
            return *element;
        return m_attributes.value(name);
    }

private:
    void enter(const QXmlStreamReader &reader)
    {
        ++m_depth;
        const QStringView name = reader.qualifiedName();
        // The root, or the first element inside the wrapper.
        if (!m_rdfSeen && name == RdfRoot && (m_depth == 1 || (m_depth == 2 && m_wrapped && !m_wrapperChildSeen))) {
            m_rdfSeen = true;
            m_rdfDepth = m_depth;
        }
        // Updated only after the root test above, which needs to know whether an earlier child
        // existed: the first element at depth 2 still finds m_wrapperChildSeen false, the second
        // finds it true.
        if (m_depth == 1)
            m_wrapped = name == Wrapper;
        else if (m_depth == 2)
            m_wrapperChildSeen = true;
        if (m_rdfDepth < 0)
            return;
        // With the root at depth 2, only descriptions at depth 3 give attributes; of several with
        // the same name the first is kept.
        if (m_depth == m_rdfDepth + 1 && name == Description) {
            for (const QXmlStreamAttribute &attribute : reader.attributes()) {
                const QString key = attribute.qualifiedName().toString();
                if (isWanted(key) && !m_attributes.contains(key))
                    m_attributes.insert(key, attribute.value().toString());
            }
        }
        // While one element is gathered no other is started. This also keeps m_gathering valid,
        // since an insertion into the hash could move the string it points to.
        if (!m_gathering && isWanted(name) && !m_elements.contains(name.toString())) {
            m_gathering = &m_elements[name.toString()];
            m_gatheringDepth = m_depth;
        }
    }

    static bool isWanted(QStringView name)
    {
        return name == ProjectionType
               || std::find(std::begin(PoseNames), std::end(PoseNames), name) != std::end(PoseNames);
    }

    int m_depth = 0;
    int m_rdfDepth = -1;
    bool m_rdfSeen = false;
    bool m_wrapped = false;
    bool m_wrapperChildSeen = false;
    QHash<QString, QString> m_elements;
    QHash<QString, QString> m_attributes;
    // The text of the element being read in element form, gathered until it ends.
    QString *m_gathering = nullptr;
    int m_gatheringDepth = 0;
};

// Missing or empty text gives no number, so the caller leaves that field as it was. The decimal
// sign is a point whatever the locale.
std::optional<double> numberOf(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

} // namespace

bool readXmp(const QByteArray &packet, WzImageMetadata &metadata, QString *refusal)
{
    PanoramaProperties properties;
    QString reason;
    bool beyondLimits = false;
    // Trimmed because an XML declaration is allowed only at the very start of a document.
    if (!walkBoundedXml(
            packet.trimmed(), XmpXmlLimits, [&properties](const QXmlStreamReader &reader) { properties.visit(reader); },
            &reason, &beyondLimits)) {
        if (beyondLimits && refusal)
            *refusal = QCoreApplication::translate("WzImage", "Its XMP metadata was not read: %1").arg(reason);
        else if (!beyondLimits)
            qCDebug(lcImage, "XMP Error %s", qPrintable(reason));
        return false;
    }
    if (!properties.isRdf())
        return false;
    // The match is exact, case included. Another projection still returns true, with the metadata
    // unchanged.
    if (properties.value(ProjectionType) == QLatin1String("equirectangular")) {
        if (const auto heading = numberOf(properties.value(PoseNames[0])))
            metadata.heading = *heading;
        if (const auto pitch = numberOf(properties.value(PoseNames[1])); pitch && isPoseAngle(*pitch))
            metadata.pitch = *pitch;
        if (const auto roll = numberOf(properties.value(PoseNames[2])); roll && isPoseAngle(*roll))
            metadata.roll = *roll;
    }
    return true;
}

QByteArray writeXmp(const QByteArray &storedPacket)
{
    return storedPacket;
}

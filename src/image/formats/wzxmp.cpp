#include "image/formats/wzxmp.h"

#include "image/wzimagelog.h"
#include "image/wzimagemetadata.h"

#include <optional>
#include <QDomDocument>

namespace {

const QString RdfRoot = QStringLiteral("rdf:RDF");

std::optional<double> numberProperty(const QDomDocument &document, const QString &name)
{
    bool ok = false;
    const double value = xmpProperty(document, name).toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

} // namespace

void removeProcessingInstructions(QDomNode node)
{
    QDomNode child = node.firstChild();
    while (!child.isNull()) {
        const QDomNode next = child.nextSibling();
        if (child.isProcessingInstruction())
            node.removeChild(child);
        child = next;
    }
}

bool readXmp(QDomDocument &document, const QByteArray &packet, WzImageMetadata &metadata)
{
    QString error;
    int line = 0;
    int column = 0;
    if (!document.setContent(packet.trimmed(), false, &error, &line, &column))
        qCDebug(lcImage, "XMP Error [%d:%d] %s", line, column, qPrintable(error));
    removeProcessingInstructions(document);

    QDomElement root = document.documentElement();
    if (root.tagName() == QLatin1String("x:xmpmeta")) {
        const QDomElement inner = root.firstChildElement();
        if (!inner.isNull()) {
            root.removeChild(inner);
            document.replaceChild(inner, root);
        }
    }
    if (document.documentElement().tagName() != RdfRoot)
        return false;

    if (xmpProperty(document, QStringLiteral("GPano:ProjectionType")) == QLatin1String("equirectangular")) {
        if (const auto heading = numberProperty(document, QStringLiteral("GPano:PoseHeadingDegrees")))
            metadata.heading = *heading;
        if (const auto pitch = numberProperty(document, QStringLiteral("GPano:PosePitchDegrees"));
            pitch && isPoseAngle(*pitch))
            metadata.pitch = *pitch;
        if (const auto roll = numberProperty(document, QStringLiteral("GPano:PoseRollDegrees"));
            roll && isPoseAngle(*roll))
            metadata.roll = *roll;
    }
    return true;
}

QByteArray writeXmp(const QByteArray &storedPacket)
{
    return storedPacket;
}

QString xmpProperty(const QDomDocument &document, const QString &qualifiedName)
{
    const QDomNodeList elements = document.elementsByTagName(qualifiedName);
    if (elements.size() > 1)
        qCDebug(lcImage, "Ohhhhh.....");
    if (!elements.isEmpty() && elements.at(0).isElement())
        return elements.at(0).toElement().text();

    const QDomElement root = document.documentElement();
    if (root.tagName() != RdfRoot)
        return {};
    for (QDomElement description = root.firstChildElement(QStringLiteral("rdf:Description")); !description.isNull();
         description = description.nextSiblingElement(QStringLiteral("rdf:Description"))) {
        if (description.hasAttribute(qualifiedName))
            return description.attribute(qualifiedName);
    }
    return {};
}

#include "skin/media/lottiebounds.h"

#include "base/wzboundedjson.h"
#include "base/wzfilegate.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>
#include <limits>

namespace {

struct LottieCounts
{
    qint64 layers = 0;
    qint64 shapes = 0;
    qint64 keyframes = 0;
    double gradientStops = 0;
};

// A number, also one written as text (players read "1e9" as the number).
double numberOf(const QJsonValue &value)
{
    if (value.isString()) {
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        return ok ? number : 0;
    }
    return value.toDouble();
}

// Layers, shapes (groups and what they hold), keyframes of animated properties and gradient
// stops, wherever the document holds them. The parser nests no deeper than it may, so neither does
// this walk.
void count(const QJsonValue &value, LottieCounts &counts)
{
    if (value.isArray()) {
        for (const QJsonValue &item : value.toArray())
            count(item, counts);
        return;
    }
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it->isArray()) {
            const QJsonArray array = it->toArray();
            if (it.key() == QLatin1String("layers"))
                counts.layers += array.size();
            else if (it.key() == QLatin1String("shapes") || it.key() == QLatin1String("it"))
                counts.shapes += array.size();
            else if (it.key() == QLatin1String("k"))
                counts.keyframes += std::count_if(array.begin(), array.end(), [](const QJsonValue &frame) {
                    return frame.toObject().contains(QLatin1String("t"));
                });
        } else if (it.key() == QLatin1String("g") && it->isObject()) {
            counts.gradientStops = std::max(counts.gradientStops, numberOf(it->toObject().value(QLatin1String("p"))));
        }
        count(*it, counts);
    }
}

// A number, or the first of a list of numbers.
double firstNumber(const QJsonValue &value)
{
    const QJsonArray list = value.toArray();
    return list.isEmpty() ? numberOf(value) : numberOf(list.first());
}

// The largest number a property takes: its value, or the start and end of each keyframe.
double largestValue(const QJsonValue &property)
{
    const QJsonValue value = property.toObject().value(QLatin1String("k"));
    if (!value.isArray())
        return numberOf(value);
    double largest = 0;
    for (const QJsonValue &item : value.toArray()) {
        if (!item.isObject()) {
            largest = std::max(largest, numberOf(item));
            continue;
        }
        for (const char *key : {"s", "e"})
            largest = std::max(largest, firstNumber(item.toObject().value(QLatin1String(key))));
    }
    return largest;
}

// The shapes a list of items draws: a group what its items draw, a repeater its copies of
// everything before it.
double drawnShapes(const QJsonArray &items)
{
    double drawn = 0;
    for (const QJsonValue &item : items) {
        const QJsonObject shape = item.toObject();
        const QString type = shape.value(QLatin1String("ty")).toString();
        if (type == QLatin1String("gr"))
            drawn += drawnShapes(shape.value(QLatin1String("it")).toArray());
        else if (type == QLatin1String("rp"))
            drawn *= std::max(1.0, largestValue(shape.value(QLatin1String("c"))));
        else
            drawn += 1;
    }
    return drawn;
}

// What the layers of the animation and of its precompositions draw at a time: a precomposition
// layer draws its asset's layers, once for every layer that shows it.
class DrawnShapes
{
public:
    explicit DrawnShapes(const QJsonObject &document)
    {
        for (const QJsonValue &asset : document.value(QLatin1String("assets")).toArray()) {
            const QJsonObject object = asset.toObject();
            if (object.contains(QLatin1String("layers")))
                m_assets.insert(object.value(QLatin1String("id")).toVariant().toString(),
                                object.value(QLatin1String("layers")).toArray());
        }
    }

    double ofLayers(const QJsonArray &layers)
    {
        double drawn = 0;
        for (const QJsonValue &value : layers) {
            const QJsonObject layer = value.toObject();
            drawn += drawnShapes(layer.value(QLatin1String("shapes")).toArray());
            if (layer.contains(QLatin1String("refId")))
                drawn += ofAsset(layer.value(QLatin1String("refId")).toVariant().toString());
        }
        return drawn;
    }

private:
    double ofAsset(const QString &id)
    {
        if (const auto known = m_drawn.constFind(id); known != m_drawn.cend())
            return *known;
        // A precomposition that shows itself, on the way down, would be drawn without end.
        if (m_visiting.contains(id))
            return std::numeric_limits<double>::infinity();
        m_visiting.insert(id);
        const double drawn = ofLayers(m_assets.value(id));
        m_visiting.remove(id);
        m_drawn.insert(id, drawn);
        return drawn;
    }

    QHash<QString, QJsonArray> m_assets;
    QHash<QString, double> m_drawn;
    QSet<QString> m_visiting;
};

QString beyond(const char *text, qint64 bound)
{
    return QCoreApplication::translate("SkinProperties", text).arg(bound);
}

} // namespace

QString lottieBeyondBounds(const QByteArray &json, QJsonObject *root)
{
    if (json.size() > MaxLottieBytes)
        return QCoreApplication::translate("SkinProperties", "The animation is larger than %1 MB.")
            .arg(MaxLottieBytes >> 20);
    QString error;
    const QJsonObject document = parseBoundedJson(json, LottieJsonBounds, &error).object();
    // What cannot be counted is not let through as empty: a document nested deeper than the
    // parser follows, or none at all.
    if (!json.isEmpty() && !error.isEmpty())
        return QCoreApplication::translate("SkinProperties",
                                           "The animation is not a JSON document that can be read: %1.")
            .arg(error);
    LottieCounts counts;
    count(document, counts);
    if (counts.layers > MaxLottieLayers)
        return beyond(QT_TRANSLATE_NOOP("SkinProperties", "The animation holds more than %L1 layers."),
                      MaxLottieLayers);
    if (counts.shapes > MaxLottieShapes)
        return beyond(QT_TRANSLATE_NOOP("SkinProperties", "The animation holds more than %L1 shapes."),
                      MaxLottieShapes);
    if (counts.keyframes > MaxLottieKeyframes)
        return beyond(QT_TRANSLATE_NOOP("SkinProperties", "The animation holds more than %L1 keyframes."),
                      MaxLottieKeyframes);
    if (counts.gradientStops > double(MaxLottieGradientStops))
        return beyond(QT_TRANSLATE_NOOP("SkinProperties", "The animation holds a gradient of more than %L1 colours."),
                      MaxLottieGradientStops);
    const double drawn = DrawnShapes(document).ofLayers(document.value(QLatin1String("layers")).toArray());
    if (!(drawn <= double(MaxLottieDrawnShapes)))
        return beyond(QT_TRANSLATE_NOOP("SkinProperties", "The animation draws more than %L1 shapes at a time."),
                      MaxLottieDrawnShapes);
    if (root)
        *root = document;
    return {};
}

WzCappedRead readLottieFile(WzGatedFile &file)
{
    WzCappedRead read = readCapped(file, LottieJsonBounds);
    if (!read.isRead())
        return read;
    if (const QString beyondBounds = lottieBeyondBounds(read.bytes); !beyondBounds.isEmpty())
        return {{},
                QCoreApplication::translate("SkinProperties", "The animation '%1' is not taken: %2")
                    .arg(QDir::toNativeSeparators(file.path()), beyondBounds)};
    return read;
}

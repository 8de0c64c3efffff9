/*
 * Measures how much work a Lottie animation asks for and turns the first bound it exceeds into a
 * translated sentence. The byte size is tested before parsing; then one recursive walk totals the
 * layers, shapes and keyframes, and a second pass over the top-level layers estimates the shapes
 * drawn once repeaters have multiplied them. The caller's root is written only when every test
 * passes.
 */
#include "skineditor/panel/lottiebounds.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace {

// Totals for one document: count() only adds to them, so each check starts from a fresh instance.
struct LottieCounts
{
    qint64 layers = 0;
    qint64 shapes = 0;
    qint64 keyframes = 0;
};

// Layers, shapes (groups and what they hold) and keyframes of animated properties, wherever the
// document holds them.
void count(const QJsonValue &value, LottieCounts &counts)
{
    if (value.isArray()) {
        for (const QJsonValue &item : value.toArray())
            count(item, counts);
        return;
    }
    // A number, string or null converts to an empty object here, which ends the recursion.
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
        }
        // Descends even into arrays just counted, so a group with three items adds 1 for itself
        // and 3 for its "it" list.
        count(*it, counts);
    }
}

// A number, or the first of a list of numbers.
double firstNumber(const QJsonValue &value)
{
    const QJsonArray list = value.toArray();
    return list.isEmpty() ? value.toDouble() : list.first().toDouble();
}

// The largest number a property takes: its value, or the start and end of each keyframe.
double largestValue(const QJsonValue &property)
{
    const QJsonValue value = property.toObject().value(QLatin1String("k"));
    if (value.isDouble())
        return value.toDouble();
    double largest = 0;
    for (const QJsonValue &item : value.toArray()) {
        if (item.isDouble()) {
            largest = std::max(largest, item.toDouble());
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
    // A double, because nested or successive repeaters multiply: the product may outgrow an
    // integer, while even infinity still compares as above the bound.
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

// The text must be marked for translation in the same "SkinProperties" context, or the lookup
// finds no translation.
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
    // Bytes that do not parse give an empty object, which passes every bound and leaves root
    // empty.
    const QJsonObject document = QJsonDocument::fromJson(json).object();
    LottieCounts counts;
    count(document, counts);
    double drawn = 0;
    for (const QJsonValue &layer : document.value(QLatin1String("layers")).toArray())
        drawn += drawnShapes(layer.toObject().value(QLatin1String("shapes")).toArray());
    if (counts.layers > MaxLottieLayers)
        return beyond(QT_TRANSLATE_NOOP("SkinProperties", "The animation holds more than %L1 layers."),
                      MaxLottieLayers);
    if (counts.shapes > MaxLottieShapes)
        return beyond(QT_TRANSLATE_NOOP("SkinProperties", "The animation holds more than %L1 shapes."),
                      MaxLottieShapes);
    if (counts.keyframes > MaxLottieKeyframes)
        return beyond(QT_TRANSLATE_NOOP("SkinProperties", "The animation holds more than %L1 keyframes."),
                      MaxLottieKeyframes);
    if (drawn > double(MaxLottieDrawnShapes))
        return beyond(QT_TRANSLATE_NOOP("SkinProperties", "The animation draws more than %L1 shapes at a time."),
                      MaxLottieDrawnShapes);
    *root = document;
    return {};
}

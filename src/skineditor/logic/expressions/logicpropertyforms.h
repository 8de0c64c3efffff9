#pragma once

#include "skin/skinelement.h"

#include <QColor>
#include <QString>
#include <QStringList>

// The logic properties as the logic editor sees them: which elements offer them, which
// may be animated by a transition, and the text forms of their new values ("%1/%2" pairs,
// "%1/%2/%3/%4" colours, "|" between the four values of sides or corners, "-" for an empty
// field, "." decimals and no thousands separators).

// The logic property value of an action filter's expressions, which have no new value.
constexpr int LogicActionFilterProperty = 100;

bool logicPropertyAllowsTransition(int property);
// Whether the element is of the class that has the property (a variable's property 14
// belongs to no element).
bool logicPropertyAppliesTo(int property, const SkinElement *element);

// The parts of a value split at the separator when there are exactly count; else none.
QStringList logicValueParts(const QString &text, int count, QChar separator = QLatin1Char('/'));
// A CSS coordinate inside a pair: "/" written as "|", "-" when empty; and back.
QString logicCssPart(const QString &css);
QString cssFromLogicPart(const QString &part);
// "%1/%2/%3/%4" of red, green, blue and alpha; an invalid colour when the text is not
// exactly four integers.
QString logicColorText(const QColor &color);
QColor logicColorFromText(const QString &text);

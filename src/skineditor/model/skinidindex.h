#pragma once

#include "skin/skinelement.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

// The element IDs of a skin tree at one moment, for the many ID lookups of one pass
// (warnings, free IDs): the IDs are collected once and each "#" or "%" pattern is
// compiled once.
//
// Patterns come from skin files, so they are bounded: a pattern longer than
// MaxPatternLength and an invalid one match nothing, and every match runs under a
// backtracking limit, so that no pattern can stall the editor.
class SkinIdIndex
{
public:
    explicit SkinIdIndex(const SkinElementSPtr &root);

    static constexpr int MaxPatternLength = 512;
    static constexpr int MatchStepLimit = 100000;

    // An exact ID, or a text starting with "#" or "%" whose rest, as a regular
    // expression, matches somewhere inside an ID.
    bool matches(const QString &lookup);

private:
    const QRegularExpression &compiled(const QString &pattern);

    QStringList m_ids;
    QSet<QString> m_idSet;
    QHash<QString, QRegularExpression> m_patterns;
};

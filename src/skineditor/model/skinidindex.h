#pragma once

#include "skin/skinelement.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

// The element IDs of a skin tree at one moment, for the many ID lookups of one pass
// (warnings, free IDs): the IDs are collected once and each "#" or "%" pattern is
// compiled once. An index for what is mostly a single lookup (a table's warning, asked
// after every edit) collects them only at a second lookup: the first one of an exact ID
// walks the tree until it finds it.
//
// Patterns come from skin files, so they are bounded: a pattern longer than
// MaxPatternLength and an invalid one match nothing, and every match runs under a
// backtracking limit, so that no pattern can stall the editor.
class SkinIdIndex
{
public:
    enum class Collect { Now, AtSecondLookup };
    explicit SkinIdIndex(const SkinElementSPtr &root, Collect when = Collect::Now);

    static constexpr int MaxPatternLength = 512;
    static constexpr int MatchStepLimit = 100000;

    bool containsExactly(const QString &id);
    // An exact ID, or a text starting with "#" or "%" whose rest, as a regular
    // expression, matches somewhere inside an ID.
    bool matches(const QString &lookup);

private:
    const QRegularExpression &compiled(const QString &pattern);
    void collect();

    SkinElementSPtr m_root;
    bool m_collected = false;
    bool m_searchedOnce = false;
    QStringList m_ids;
    QSet<QString> m_idSet;
    QHash<QString, QRegularExpression> m_patterns;
};

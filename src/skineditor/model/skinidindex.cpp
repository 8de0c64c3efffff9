/*
 * Answers whether an ID lookup finds an element in a skin tree, first as an exact ID and then as a
 * pattern. The IDs are copied from the tree once and not refreshed, so an index must be dropped
 * when the IDs change.
 */
#include "skineditor/model/skinidindex.h"

#include <algorithm>

namespace {

// A pattern with the backtracking limit as its last start-of-pattern setting, which
// wins over any limit the pattern itself sets.
QString limitedPattern(const QString &pattern)
{
    // Steps over each leading "(*...)" setting: "(*UTF)a+" becomes
    // "(*UTF)(*LIMIT_MATCH=100000)a+". An unclosed setting ends the scan and stays in the rest.
    qsizetype settingsEnd = 0;
    while (pattern.mid(settingsEnd).startsWith(QLatin1String("(*"))) {
        const qsizetype close = pattern.indexOf(QLatin1Char(')'), settingsEnd);
        if (close < 0)
            break;
        settingsEnd = close + 1;
    }
    return pattern.left(settingsEnd) + QStringLiteral("(*LIMIT_MATCH=%1)").arg(SkinIdIndex::MatchStepLimit)
           + pattern.mid(settingsEnd);
}

} // namespace

SkinIdIndex::SkinIdIndex(const SkinElementSPtr &root, Collect when)
    : m_root(root)
{
    if (when == Collect::Now)
        collect();
}

void SkinIdIndex::collect()
{
    if (m_collected)
        return;
    m_collected = true;
    if (m_root)
        m_root->collectIds(m_ids);
    m_idSet = QSet<QString>(m_ids.cbegin(), m_ids.cend());
}

bool SkinIdIndex::containsExactly(const QString &id)
{
    // With deferred collecting, the first lookup searches the tree directly, so a single question
    // costs no index. A "#" or "%" lookup that misses here still makes matches() collect at once.
    if (!m_collected && !m_searchedOnce) {
        m_searchedOnce = true;
        return m_root && !id.isEmpty() && (m_root->id() == id || m_root->findElementsById(id, false));
    }
    collect();
    return m_idSet.contains(id);
}

bool SkinIdIndex::matches(const QString &lookup)
{
    if (containsExactly(lookup))
        return true;
    if (!lookup.startsWith(QLatin1Char('#')) && !lookup.startsWith(QLatin1Char('%')))
        return false;
    collect();
    const QRegularExpression &pattern = compiled(lookup.mid(1));
    if (!pattern.isValid())
        return false;
    return std::any_of(m_ids.cbegin(), m_ids.cend(),
                       [&pattern](const QString &id) { return pattern.match(id).hasMatch(); });
}

const QRegularExpression &SkinIdIndex::compiled(const QString &pattern)
{
    auto found = m_patterns.find(pattern);
    if (found == m_patterns.end()) {
        // A pattern that is too long becomes one that never matches.
        QRegularExpression expression(pattern.size() > MaxPatternLength ? QStringLiteral("(?!)")
                                                                        : limitedPattern(pattern));
        found = m_patterns.insert(pattern, expression);
    }
    // The reference points into the hash, so it must be used before another pattern is inserted.
    return found.value();
}

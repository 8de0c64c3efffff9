#pragma once

#include <QList>
#include <QString>
#include <QTest>

// The rows of a property test: one per kept seed, and one per seed named in the environment
// variable (separated by commas), so that a seed found elsewhere can be replayed.
inline void addSeedRows(QList<quint32> seeds, const char *variable)
{
    QTest::addColumn<quint32>("seed");
    for (const QString &seed : qEnvironmentVariable(variable).split(u',', Qt::SkipEmptyParts))
        seeds.append(seed.trimmed().toUInt());
    for (const quint32 seed : seeds)
        QTest::addRow("seed %u", seed) << seed;
}

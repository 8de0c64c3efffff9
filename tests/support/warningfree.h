#pragma once

#include <QRegularExpression>
#include <QTest>

// Turns every warning of the running test function into a failure, for subjects that must run
// quietly. The rule ends with each test function: call it from init().
inline void failOnAnyWarning()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

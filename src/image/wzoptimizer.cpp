/*
 * Registers the pointer type WzOptimizer * with Qt's meta-type system at application startup.
 */
#include "image/wzoptimizer.h"

#include <QCoreApplication>
#include <QMetaType>

static void registerOptimizerType()
{
    qRegisterMetaType<WzOptimizer *>();
}
Q_COREAPP_STARTUP_FUNCTION(registerOptimizerType)

#include "moc_wzoptimizer.cpp"

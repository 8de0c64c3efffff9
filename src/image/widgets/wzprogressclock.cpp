/*
 * Reads milliseconds from one timer, started at the first reading and shared by all returned
 * clocks.
 */
#include "image/widgets/wzprogressclock.h"

#include <QElapsedTimer>

WzProgressClock systemProgressClock()
{
    return [] {
        static const QElapsedTimer timer = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        return timer.elapsed();
    };
}

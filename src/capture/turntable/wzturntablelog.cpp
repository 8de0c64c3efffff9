/*
 * Defines the logging category that the turntable code writes its messages to.
 */
#include "capture/turntable/wzturntablelog.h"

Q_LOGGING_CATEGORY(lcTurntable, "rotavista.turntable")

/*
 * Defines once the logging category that the header only declares.
 */
#include "app/wzapplog.h"

Q_LOGGING_CATEGORY(lcApp, "rotavista.app")

/*
 * Defines the logging category that the skin code writes its messages to.
 */
#include "skin/skinlog.h"

Q_LOGGING_CATEGORY(lcSkin, "rotavista.skin")

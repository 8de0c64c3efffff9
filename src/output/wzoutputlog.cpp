/*
 * Defines the category lcOutput, whose messages logging rules address as rotavista.output.
 */
#include "output/wzoutputlog.h"

Q_LOGGING_CATEGORY(lcOutput, "rotavista.output")

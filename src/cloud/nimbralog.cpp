/*
 * Defines the single logging category shared by the cloud code's messages.
 */
#include "cloud/nimbralog.h"

Q_LOGGING_CATEGORY(lcCloud, "rotavista.cloud")

/*
 * Defines the header's logging category once, so code using it links.
 */
#include "viewer/wzviewerlog.h"

Q_LOGGING_CATEGORY(lcViewer, "rotavista.viewer")

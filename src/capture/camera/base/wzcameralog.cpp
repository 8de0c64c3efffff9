/*
 * Defines the logging category that camera code writes its messages to.
 */
#include "capture/camera/base/wzcameralog.h"

Q_LOGGING_CATEGORY(lcCamera, "rotavista.camera")

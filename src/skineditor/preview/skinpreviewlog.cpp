/*
 * Defines the logging category behind the preview's messages, debug output included.
 */
#include "skineditor/preview/skinpreviewlog.h"

Q_LOGGING_CATEGORY(lcSkinPreview, "rotavista.skinpreview")

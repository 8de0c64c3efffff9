/*
 * Holds the single definition of the logging category behind lcImage.
 */
#include "image/wzimagelog.h"

Q_LOGGING_CATEGORY(lcImage, "rotavista.image")

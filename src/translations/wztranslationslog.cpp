/*
 * Defines the logging category, with its name for filter rules.
 */
#include "translations/wztranslationslog.h"

Q_LOGGING_CATEGORY(lcTranslations, "rotavista.translations")

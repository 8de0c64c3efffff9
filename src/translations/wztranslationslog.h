#pragma once

#include <QLoggingCategory>

// Messages of the translations and their table.
// QT_LOGGING_RULES="rotavista.translations.debug=false" silences their debug output.
Q_DECLARE_LOGGING_CATEGORY(lcTranslations)

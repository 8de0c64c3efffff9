#pragma once

#include <QLoggingCategory>

// Messages of the application shell.
// QT_LOGGING_RULES="rotavista.app.debug=false" silences their debug output.
Q_DECLARE_LOGGING_CATEGORY(lcApp)

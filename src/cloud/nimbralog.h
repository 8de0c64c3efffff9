#pragma once

#include <QLoggingCategory>

// Messages of the cloud client and its dialogs.
// QT_LOGGING_RULES="rotavista.cloud.debug=false" silences their debug output.
Q_DECLARE_LOGGING_CATEGORY(lcCloud)

#pragma once

#include <QLoggingCategory>

// Messages of the output writer.
// QT_LOGGING_RULES="rotavista.output.debug=false" silences their debug output.
Q_DECLARE_LOGGING_CATEGORY(lcOutput)

#pragma once

#include <QLoggingCategory>

// Messages of the object viewer.
// QT_LOGGING_RULES="rotavista.viewer.debug=false" silences their debug output.
Q_DECLARE_LOGGING_CATEGORY(lcViewer)

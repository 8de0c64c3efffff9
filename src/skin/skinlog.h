#pragma once

#include <QLoggingCategory>

// Messages of the skin model and the skin script.
// QT_LOGGING_RULES="rotavista.skin.debug=false" silences their debug output.
Q_DECLARE_LOGGING_CATEGORY(lcSkin)

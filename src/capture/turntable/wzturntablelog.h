#pragma once

#include <QLoggingCategory>

// Messages of the turntables, their script ports and widgets.
// QT_LOGGING_RULES="rotavista.turntable.debug=false" silences their debug output.
Q_DECLARE_LOGGING_CATEGORY(lcTurntable)

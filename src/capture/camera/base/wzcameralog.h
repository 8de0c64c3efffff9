#pragma once

#include <QLoggingCategory>

// Messages of the cameras and their transports.
// QT_LOGGING_RULES="rotavista.camera.debug=false" silences their debug output.
Q_DECLARE_LOGGING_CATEGORY(lcCamera)

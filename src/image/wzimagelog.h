#pragma once

#include <QLoggingCategory>

// Messages of the image engine and its file formats.
// QT_LOGGING_RULES="rotavista.image.debug=false" silences their debug output.
Q_DECLARE_LOGGING_CATEGORY(lcImage)

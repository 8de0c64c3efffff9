#pragma once

#include <QLoggingCategory>

// Messages of the preview web server and its window.
// QT_LOGGING_RULES="rotavista.webserver.debug=false" silences their debug output.
Q_DECLARE_LOGGING_CATEGORY(lcWebServer)

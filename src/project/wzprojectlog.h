#pragma once

#include <QLoggingCategory>

// Messages of the project library; debug output is off unless enabled with
// QT_LOGGING_RULES="rotavista.project.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcProject)

#pragma once

#include <QLoggingCategory>

// Messages of the skin editor's preview.
// QT_LOGGING_RULES="rotavista.skinpreview.debug=false" silences their debug output.
Q_DECLARE_LOGGING_CATEGORY(lcSkinPreview)

/*
 * Asks the stored settings anew at each call, keeping no copy.
 */
#include "widgets/controls/wzdarktheme.h"

#include <QSettings>

bool darkThemeEnabled()
{
    return QSettings().value(QStringLiteral("General/darktheme"), true).toBool();
}

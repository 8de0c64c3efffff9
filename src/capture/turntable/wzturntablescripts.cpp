#include "capture/turntable/wzturntablescripts.h"

#include "image/wzsystemutils.h"
#include "project/wzprojectfolders.h"

#include <QSettings>

QDir turntableScriptsDir()
{
    const QString stored = QSettings().value(QStringLiteral("General/turntable/dir")).toString();
    if (!stored.isEmpty())
        return QDir(stored);
    return enterFolders(appDataDir(), {QStringLiteral("TallowmereSoftware"), QStringLiteral("Rotavista4"),
                                       QStringLiteral("Turntables")});
}

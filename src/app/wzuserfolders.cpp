/*
 * Resolves a user folder from its settings key under "General/", read afresh at each call, and
 * falls back to a default path when the stored text is empty.
 */
#include "app/wzuserfolders.h"

#include "image/wzsystemutils.h"
#include "project/wzprojectfolders.h"

#include <QSettings>

namespace {

QDir storedOrDefault(const QString &key, const QString &folderName)
{
    const QString stored = QSettings().value(QStringLiteral("General/%1").arg(key)).toString();
    // A missing key also reads as an empty string, so both cases lead to the default.
    if (!stored.isEmpty())
        return QDir(stored);
    return enterFolders(appDataDir(), {QStringLiteral("TallowmereSoftware"), QStringLiteral("Rotavista4"), folderName});
}

} // namespace

namespace WzUserFolders {

QDir turntableScriptsDir()
{
    return storedOrDefault(QStringLiteral("turntable/dir"), QStringLiteral("Turntables"));
}

} // namespace WzUserFolders

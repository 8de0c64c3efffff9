#include "app/wzbuiltincontent.h"

#include "base/wzsystemutils.h"
#include "capture/turntable/wzturntablescripts.h"
#include "output/template/htmltemplate.h"
#include "skin/skin.h"

#include <QSettings>

QList<WzBuiltInContent> builtInContentTable(const QString &sourceRoot)
{
    QString components;
    QDir componentsDir = skinComponentsDir();
    const QString builtIn = QStringLiteral("Built-in_%1").arg(QStringLiteral("Rotavista4"));
    // A folder that cannot be made or entered gets nothing.
    if ((componentsDir.exists(builtIn) || componentsDir.mkpath(builtIn)) && componentsDir.cd(builtIn))
        components = componentsDir.absolutePath();

    QList<WzBuiltInContent> table;
    table.append({sourceRoot + QStringLiteral("/skins"), skinDir(false).absolutePath(), WzBuiltInContent::WhenEmpty});
    if (!components.isEmpty())
        table.append({sourceRoot + QStringLiteral("/skincomponents"), components, WzBuiltInContent::WhenNoSubFolder});
    table.append({sourceRoot + QStringLiteral("/Rotavista/HtmlTemplates"), htmlTemplateDir().absolutePath(),
                  WzBuiltInContent::WhenEmpty});
    table.append({sourceRoot + QStringLiteral("/turntables"), turntableScriptsDir().absolutePath(),
                  WzBuiltInContent::WhenEmpty});
    table.append({sourceRoot + QStringLiteral("/3rdparty"),
                  htmlTemplateDir().absoluteFilePath(QStringLiteral("3rdparty")), WzBuiltInContent::WhenEmpty});
    return table;
}

bool installBuiltInContent(const QList<WzBuiltInContent> &table, const QString &buildNumber)
{
    QSettings settings;
    const QString key = QStringLiteral("install/version");
    const bool forced = settings.value(key, QString()).toString() != buildNumber;
    for (const WzBuiltInContent &item : table) {
        const QDir source(item.source);
        const QDir target(item.target);
        if (item.mode == WzBuiltInContent::WhenNoSubFolder) {
            if (forced || target.entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty())
                syncDirectory(source, target);
        } else {
            installDirectory(source, target, forced);
        }
    }
    if (forced)
        settings.setValue(key, buildNumber);
    return forced;
}

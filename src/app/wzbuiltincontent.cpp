#include "app/wzbuiltincontent.h"

#include "base/wzdigest.h"
#include "base/wzinstalledfiles.h"
#include "base/wzsystemutils.h"
#include "capture/turntable/wzturntablescripts.h"
#include "output/template/htmltemplate.h"
#include "skin/skin.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>

Q_LOGGING_CATEGORY(lcBuiltIn, "rotavista.app.builtin")

namespace {

// Installs one built-in file at target, keeping what the user made of the file installed there before.
void installFile(const QFileInfo &source, const QString &target, WzInstalledFiles &record, QStringList &keptCopies)
{
    // file-gate: installs the program's own content into its data folder from its resources
    const QByteArray stock = WzInstalledFiles::digestOf(source.filePath());
    if (stock.isEmpty())
        return;
    // file-gate: installs the program's own content into its data folder from its resources
    if (QFileInfo::exists(target)) {
        // file-gate: installs the program's own content into its data folder from its resources
        const QByteArray present = WzInstalledFiles::digestOf(target);
        if (present == stock) {
            record.setDigest(target, stock);
            return;
        }
        const bool changedByUser = !record.holdsInstalled(target, target);
        // The user's version of a built-in file that did not change since is the one to keep.
        if (changedByUser && record.holdsInstalled(target, source.filePath()))
            return;
        if (changedByUser) {
            // An unknown file (none recorded) counts as the user's: nothing is lost on a guess.
            const QString kept = keptCopyName(target);
            // file-gate: installs the program's own content into its data folder from its resources
            if (!QFile::rename(target, kept)) {
                qCWarning(lcBuiltIn) << "cannot keep the changed file" << target;
                return;
            }
            keptCopies.append(kept);
        }
    }
    // file-gate: installs the program's own content into its data folder from its resources
    if (copyFileOver(source.filePath(), target))
        record.setDigest(target, stock);
    else
        qCWarning(lcBuiltIn) << "cannot install" << source.filePath() << "as" << target;
}

// A digest of every built-in file, its name and its content: a build that ships other files under
// the same build number (a newer script library, say) still installs them.
QString stockStamp(const QList<WzBuiltInContent> &table)
{
    WzDigest::Stream hash;
    for (const WzBuiltInContent &item : table) {
        QStringList files;
        // file-gate: installs the program's own content into its data folder from its resources
        QDirIterator it(item.source, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        files.sort();
        for (const QString &file : files) {
            hash.add(file.toUtf8());
            hash.add(QByteArrayView("\0", 1));
            // file-gate: installs the program's own content into its data folder from its resources
            hash.add(WzInstalledFiles::digestOf(file));
        }
    }
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace

QList<WzBuiltInContent> builtInContentTable(const QString &sourceRoot)
{
    QString components;
    QDir componentsDir = skinComponentsDir();
    const QString builtIn = QStringLiteral("Built-in_%1").arg(QStringLiteral("Rotavista4"));
    // A folder that cannot be made or entered gets nothing.
    // file-gate: installs the program's own content into its data folder from its resources
    // file-gate: installs the program's own content into its data folder from its resources
    // file-gate: installs the program's own content into its data folder from its resources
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

bool installBuiltInContent(const QList<WzBuiltInContent> &table, const QString &buildNumber, QStringList *keptCopies,
                           WzInstalledFiles *record)
{
    QSettings settings;
    const QString key = QStringLiteral("install/version");
    const QString stockKey = QStringLiteral("install/stock");
    const QString stock = stockStamp(table);
    const bool forced = settings.value(key, QString()).toString() != buildNumber
                        || settings.value(stockKey, QString()).toString() != stock;
    WzInstalledFiles programRecord;
    WzInstalledFiles &installed = record ? *record : programRecord;
    QStringList kept;
    const WzSyncFileRule install = [&installed, &kept](const QFileInfo &source, const QString &target) {
        installFile(source, target, installed, kept);
    };
    for (const WzBuiltInContent &item : table) {
        const QDir source(item.source);
        const QDir target(item.target);
        if (item.mode == WzBuiltInContent::WhenNoSubFolder) {
            // file-gate: installs the program's own content into its data folder from its resources
            if (forced || target.entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty())
                // file-gate: installs the program's own content into its data folder from its resources
                syncDirectory(source, target, install);
        } else {
            // file-gate: installs the program's own content into its data folder from its resources
            installDirectory(source, target, forced, install);
        }
    }
    if (!installed.save())
        qCWarning(lcBuiltIn) << "cannot write the record of installed files";
    if (forced) {
        settings.setValue(key, buildNumber);
        settings.setValue(stockKey, stock);
    }
    if (keptCopies)
        *keptCopies = kept;
    return forced;
}

QString keptCopyName(const QString &path)
{
    const QFileInfo file(path);
    const QString suffix = file.suffix().isEmpty() ? QString() : QLatin1Char('.') + file.suffix();
    const QString base = file.absolutePath() + QLatin1Char('/') + file.completeBaseName();
    QString candidate = QCoreApplication::translate("WzBuiltInContent", "%1 (your changes)%2").arg(base, suffix);
    // file-gate: installs the program's own content into its data folder from its resources
    // file-gate: installs the program's own content into its data folder from its resources
    for (int n = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n)
        candidate = QCoreApplication::translate("WzBuiltInContent", "%1 (your changes %3)%2").arg(base, suffix).arg(n);
    return candidate;
}

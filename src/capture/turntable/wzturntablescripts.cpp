/*
 * Finds the driver scripts in a folder and prepares them as a list to choose from. The folder
 * comes from the settings or a default, and each script is opened briefly to read its title, which
 * then decides its place in the list. Nothing is cached, so a changed folder or title shows at the
 * next call.
 */
#include "capture/turntable/wzturntablescripts.h"

#include "base/wzsystemutils.h"
#include "project/wzprojectfolders.h"

#include <QCollator>
#include <QFile>
#include <QSettings>

#include <algorithm>

const QString manualTurntableScript = QStringLiteral("manual.qs");

namespace {

const QByteArray titleMarker = "// Title:";

QString scriptTitle(const QFileInfo &script)
{
    // file-gate: the turntable scripts installed with the program, no document names them
    QFile file(script.absoluteFilePath());
    if (file.open(QIODevice::ReadOnly)) {
        // Only the first line is read; trimming also removes its line ending.
        const QByteArray first = file.readLine().trimmed();
        if (first.startsWith(titleMarker)) {
            const QString title = QString::fromUtf8(first.mid(titleMarker.size())).trimmed();
            // An empty title, like a file that cannot be opened, falls back to the file name
            // without its last suffix: "my.table.qs" gives "my.table".
            if (!title.isEmpty())
                return title;
        }
    }
    return script.completeBaseName();
}

} // namespace

QString turntableScriptTitle(const QString &path)
{
    return scriptTitle(QFileInfo(path));
}

QDir turntableScriptsDir()
{
    const QString stored = QSettings().value(QStringLiteral("General/turntable/dir")).toString();
    if (!stored.isEmpty())
        return QDir(stored);
    return enterFolders(appDataDir(), {QStringLiteral("TallowmereSoftware"), QStringLiteral("Rotavista4"),
                                       QStringLiteral("Turntables")});
}

QList<TurntableScript> turntableScripts(const QDir &dir)
{
    QList<TurntableScript> scripts;
    // file-gate: the turntable scripts installed with the program, no document names them
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.qs")}, QDir::Files | QDir::Readable);
    for (const QFileInfo &file : files)
        scripts.append({scriptTitle(file), file.absoluteFilePath()});
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto isManual = [](const TurntableScript &s) {
        return QFileInfo(s.path).fileName() == manualTurntableScript;
    };
    std::sort(scripts.begin(), scripts.end(), [&](const TurntableScript &a, const TurntableScript &b) {
        // Titles are compared only when both or neither are the manual script, which keeps the
        // order consistent, as std::sort requires.
        if (isManual(a) != isManual(b))
            return isManual(a);
        return collator.compare(a.title, b.title) < 0;
    });
    return scripts;
}

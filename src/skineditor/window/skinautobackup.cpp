#include "skineditor/window/skinautobackup.h"

#include "project/wzproject.h"
#include "skin/skin.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include <algorithm>

namespace {
const QString markerKey = QStringLiteral("General/autobackupskin");
const QString timeFormat = QStringLiteral("yyyy-MM-dd(hh-mm-ss)");
const QString suffix = QStringLiteral(".wzsk");

QString stemOf(const QString &fileName)
{
    const QString base = QFileInfo(fileName).completeBaseName();
    return base.isEmpty() ? QStringLiteral("skin") : QStringLiteral("skin-") + base;
}

struct BackupCopy
{
    QString name;
    QString time;
    int counter;
};

// The copies in the folder that carry exactly this stem, newest first.
QList<BackupCopy> copiesOf(const QDir &folder, const QString &stem)
{
    const QRegularExpression pattern(
        QStringLiteral("^%1-(\\d{4}-\\d\\d-\\d\\d\\(\\d\\d-\\d\\d-\\d\\d\\))(?:-(\\d+))?%2$")
            .arg(QRegularExpression::escape(stem), QRegularExpression::escape(suffix)));
    QList<BackupCopy> copies;
    // file-gate: the skin editor's own backup copies in the program's data folder
    for (const QString &name : folder.entryList(QDir::Files)) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (match.hasMatch())
            copies.append({name, match.captured(1), match.captured(2).isEmpty() ? 1 : match.captured(2).toInt()});
    }
    std::sort(copies.begin(), copies.end(), [](const BackupCopy &a, const BackupCopy &b) {
        return a.time != b.time ? a.time > b.time : a.counter > b.counter;
    });
    return copies;
}
} // namespace

int SkinAutoBackup::intervalMinutes()
{
    return QSettings().value(QStringLiteral("General/autobackupinterval"), DefaultIntervalMinutes).toInt();
}

QDir SkinAutoBackup::folder()
{
    const QString defaultFolder = autobackupDir().absolutePath();
    return QDir(QSettings().value(QStringLiteral("General/autobackupfolder"), defaultFolder).toString());
}

int SkinAutoBackup::count()
{
    // The new copy always stays, so at least one is kept whatever the setting says.
    return std::max(1, QSettings().value(QStringLiteral("General/autobackupcount"), DefaultCount).toInt());
}

QString SkinAutoBackup::copyName(const QString &fileName, const QDateTime &time, int counter)
{
    QString name = stemOf(fileName) + QLatin1Char('-') + time.toString(timeFormat);
    if (counter > 1)
        name += QLatin1Char('-') + QString::number(counter);
    return name + suffix;
}

QString SkinAutoBackup::write(Skin &skin, const QString &fileName, const QDir &folder, int count, const QDateTime &time,
                              QString *error)
{
    int counter = 1;
    // file-gate: the skin editor's own backup copies in the program's data folder
    while (folder.exists(copyName(fileName, time, counter)))
        ++counter;
    const QString path = folder.absoluteFilePath(copyName(fileName, time, counter));
    if (skin.saveBackup(path) != 0) {
        if (error)
            *error = skin.saveError();
        return {};
    }

    QList<BackupCopy> copies = copiesOf(folder, stemOf(fileName));
    while (copies.size() > std::max(1, count))
        // file-gate: the skin editor's own backup copies in the program's data folder
        QFile::remove(folder.filePath(copies.takeLast().name));
    QSettings().setValue(markerKey, QStringList{fileName, path});
    return path;
}

void SkinAutoBackup::clearMarker()
{
    QSettings().remove(markerKey);
}

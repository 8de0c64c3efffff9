#pragma once

#include <QDateTime>
#include <QDir>
#include <QString>

class Skin;

// Writes timed copies of the skin an editor window edits into the backup folder, keeps the
// newest copies of that skin, and leaves the marker "General/autobackupskin" naming the edited
// file and its latest copy.
//
// A copy is named after the edited file ("skin-<name>-<time>.wzsk", "skin-<time>.wzsk" for a
// skin never saved), with a counter when one second sees two copies. Only copies with exactly
// this window's name are ever pruned, and only after the new copy was written, so neither a
// failed write nor another skin's copies can cost a good copy.
class SkinAutoBackup
{
public:
    static constexpr int DefaultIntervalMinutes = 5;
    static constexpr int DefaultCount = 10;

    // Settings of the general group: minutes between copies (0 or less: none), the folder
    // and the number of copies kept.
    static int intervalMinutes();
    static QDir folder();
    static int count();

    // Writes one copy of the skin edited under fileName (empty for a new skin) into the
    // folder, whatever its pictures hold (Skin::saveBackup()); returns the copy's path, empty
    // when the write failed, and then why in error.
    static QString write(Skin &skin, const QString &fileName, const QDir &folder, int count,
                         const QDateTime &time = QDateTime::currentDateTime(), QString *error = nullptr);
    // Removes the marker when the window closes.
    static void clearMarker();

    // The name of a copy of the edited file written at the given time, with the given
    // counter (1 gives no suffix).
    static QString copyName(const QString &fileName, const QDateTime &time, int counter);
};

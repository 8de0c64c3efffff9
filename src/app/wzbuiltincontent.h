#pragma once

#include <QDir>
#include <QList>
#include <QString>
#include <QStringList>

class WzInstalledFiles;

// The skins, skin components, output templates, turntable scripts and script libraries that
// ship with the program and are copied into the user's folders, so the user can change them.
struct WzBuiltInContent
{
    enum Mode {
        // Copied when forced, or when the target folder is missing or empty.
        WhenEmpty,
        // Copied when forced, or when the target folder holds no sub-folder.
        WhenNoSubFolder,
    };
    QString source;
    QString target;
    Mode mode = WhenEmpty;
};

// The program's content table, read from the resource tree below sourceRoot (":/resources";
// tests pass a folder of the same layout). Creates the user's target folders on the way.
QList<WzBuiltInContent> builtInContentTable(const QString &sourceRoot);

// Copies the table's content. Everything is copied when the build number stored under
// "install/version" is not buildNumber, or the built-in files are not those installed last
// ("install/stock"); both are stored afterwards. Returns whether it was.
//
// A file the user changed is never replaced: record (the program's record when null) holds what
// was installed at each place. Where the built-in file changed as well, the user's version moves
// to a name of its own, which keptCopies receives, and the new built-in file takes its place.
bool installBuiltInContent(const QList<WzBuiltInContent> &table, const QString &buildNumber,
                           QStringList *keptCopies = nullptr, WzInstalledFiles *record = nullptr);

// The name a changed built-in file moves to: "name (your changes).suffix", numbered when taken.
QString keptCopyName(const QString &path);

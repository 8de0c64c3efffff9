#pragma once

#include <QDir>
#include <QList>
#include <QString>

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
// "install/version" is not buildNumber, which is stored afterwards. Returns whether it was.
bool installBuiltInContent(const QList<WzBuiltInContent> &table, const QString &buildNumber);

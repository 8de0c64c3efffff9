#pragma once

#include <QDir>

// The user's folder of turntable driver scripts: the folder stored under
// "General/turntable/dir", else "Turntables" below the user data folder, created when missing.
QDir turntableScriptsDir();

// A driver script of the folder and the title it gives itself in a first-line comment
// "// Title: …"; a script without one goes by its file name.
struct TurntableScript
{
    QString title;
    QString path;
};

// The title of the driver script at path.
QString turntableScriptTitle(const QString &path);
// The driver scripts of dir, sorted by title, with the table turned by hand first.
QList<TurntableScript> turntableScripts(const QDir &dir);
// The file name of the table turned by hand, which needs no hardware.
extern const QString manualTurntableScript;

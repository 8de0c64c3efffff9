#pragma once

#include <QDir>
#include <QString>

// The user's folder of turntable scripts: the folder stored in the settings or its default below
// the user data folder, created when missing. (The templates folder is the output templates'
// own htmlTemplateDir.)
namespace WzUserFolders {
// "General/turntable/dir", else Turntables.
QDir turntableScriptsDir();
} // namespace WzUserFolders

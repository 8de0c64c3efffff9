#pragma once

#include <QDir>

// The user's folder of turntable driver scripts: the folder stored under
// "General/turntable/dir", else "Turntables" below the user data folder, created when missing.
QDir turntableScriptsDir();

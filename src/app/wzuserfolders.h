#pragma once

#include <QDir>
#include <QString>

// The user's folders of output generation and turntable scripts, each the folder stored in the
// settings or its default below the user data folder, created when missing.
namespace WzUserFolders {
// "general/html/dir4", else HtmlTemplates; a non-empty subFolder is entered (and created).
QDir htmlTemplateDir(const QString &subFolder = QString());
// "general/turntable/dir", else Turntables.
QDir turntableScriptsDir();
} // namespace WzUserFolders

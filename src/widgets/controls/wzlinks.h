#pragma once

#include <QString>
#include <QUrl>

// Opens a clicked link in the system browser or mail program. Only http, https and mailto
// links are opened: a link in a label or a message may come from a project or skin file, and
// other schemes (file, javascript, custom handlers) could start programs or open local files.
// Returns whether the link was handed to the system.
bool openExternalLink(const QUrl &url);

// The same for the text of a link, read in tolerant mode.
bool openExternalLink(const QString &link);

#pragma once

#include <QString>
#include <QUrl>

class QWidget;

// Opens a clicked link in the system browser or mail program. Only http, https and mailto
// links are opened: a link in a label or a message may come from a project or skin file, and
// other schemes (file, javascript, custom handlers) could start programs or open local files.
// Returns whether the link was handed to the system; when the system has no program for it,
// the address is shown to open by hand.
bool openExternalLink(const QUrl &url);

// The same for the text of a link, read in tolerant mode.
bool openExternalLink(const QString &link);

// Opens an address the program itself chose (a page it serves, the help, a local page or
// folder) with the desktop's program for it. When there is none, or it fails, a box titled
// title shows what (say, "The output") could not be opened and the address, with a button that
// copies it. Returns whether the address was handed to the desktop.
bool openOrShowAddress(const QUrl &url, const QString &title, const QString &what, QWidget *parent = nullptr);

// The box alone: the address to open by hand, as above.
void showAddressToOpen(const QUrl &url, const QString &title, const QString &what, QWidget *parent = nullptr);

// Reveals a file, or opens a folder, in the file manager; without one, shows its path.
void revealOrShowPath(const QString &path, QWidget *parent = nullptr);

#pragma once

#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class QDragEnterEvent;
class QDropEvent;

// Path rules shared by the file fields.

// The path made relative to the base folder, or absolute against it with absolutePaths.
// The path stays as it is when the base folder is empty, a resource folder (":...") or
// relative, or when the relative form would climb two or more levels ("../.."). With
// dotForBase the base folder itself becomes "." instead of an empty text.
QString pathAgainstBase(const QString &path, const QString &baseFolder, bool absolutePaths, bool dotForBase);

// A folder picked in a dialog, against the base folder by the rules above; the base folder
// itself becomes ".".
QString folderAgainstBase(const QString &folder, const QString &baseFolder, bool absolutePaths);

// A relative path joined to a non-empty base folder; any other path unchanged.
QString joinToBase(const QString &path, const QString &baseFolder);

// Where a file or folder dialog starts: the path, or the Documents folder when it is empty;
// a relative path is taken against the Documents folder.
QString dialogStartPath(const QString &path);

// The wildcard patterns of a dialog filter such as "Images (*.jpg *.png);;All (*)",
// without duplicates.
QStringList filterPatterns(const QString &fileFilter);

// Accepts a drag whose first URL names a file matching one of the filter's patterns
// (case-insensitively); refuses anything else. Returns whether the drag was accepted.
bool acceptFileDrag(QDragEnterEvent *event, const QString &fileFilter);

// The first URL of a drop, which is then taken as a copy; none when the drop carries no URL.
std::optional<QUrl> takeDroppedUrl(QDropEvent *event);

// Asks for a file to open (or, without openExisting, a name to save under); empty when
// cancelled.
QString askForFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &filter,
                       bool openExisting);

// The options of every open and save dialog of the program: Qt's own dialogs when the
// setting "General/nativedialogs" is false.
QFileDialog::Options fileDialogOptions();

#pragma once

#include "skineditor/components/skincomponentitems.h"

#include <QByteArray>
#include <QDir>
#include <QDomDocument>
#include <QImage>
#include <QString>

class ZipReader;

// The component package ".wzskc": a ZIP archive holding "component.xml" (the elements and
// variables as skin XML), "preview.png" and "info.xml" (title, author, version, ...). Any
// other entry is kept by every rewrite and ignored by every reader. A package is never
// patched in place: every change loads the whole archive and saves it whole.
namespace SkinComponentPackage {

// The version every write stamps into "info.xml".
constexpr int CurrentVersion = 3;

inline const QString ComponentEntry = QStringLiteral("component.xml");
inline const QString LegacyComponentEntry = QStringLiteral("component.wzsk");
inline const QString PreviewEntry = QStringLiteral("preview.png");
inline const QString InfoEntry = QStringLiteral("info.xml");
inline const QString Suffix = QStringLiteral("wzskc");

// Parses an entry's XML within the bounds of a skin's, as packages come from anyone; an empty
// document when it is malformed or beyond them, and then why in error.
QDomDocument parsedXml(const QByteArray &bytes, QString *error = nullptr);

// The package's archive, its directory read, unless the file is missing, unreadable, too large
// or no archive: it then has no entries, and read (when given) is false.
ZipReader opened(const QString &path, bool *read = nullptr);

// The file a new package titled so gets in the folder: the title reduced to ASCII letters,
// digits, "-", ".", " " and "_" ("component" when nothing is left), numbered "-1", "-2", ...
// when taken.
QString newPackagePath(const QDir &folder, const QString &title);

// Sets one item of an "info.xml" document: the text of the root's first child of that name,
// or a new last child.
void writeUpdateInfoItem(QDomDocument &infoXml, const QString &item, const QString &itemText);

// A new "info.xml" with title, author, version, software and OS version.
QByteArray newInfoXml(const QString &title, const QString &author);
// A rewritten "info.xml": one space of indentation, a read declaration kept on top.
QByteArray serialisedInfo(const QDomDocument &infoXml);

// The text the application writes as "softwareversion" and "author" of a new package.
QString softwareVersion();
QString defaultAuthor();

// Reads one package into a new record of that category, its preview made to fit the box as it
// is decoded (none for an empty box); null without "info.xml", and null with the reason in error
// when its component document cannot be read or is beyond a skin's bounds, or its preview
// picture is damaged or beyond a skin picture's (readSkinPicture). The record keeps no document.
SkinWidget *read(const QFileInfo &file, const QString &category, QSize previewBox, QString *error = nullptr);
// The package's "version" (the root's last such child); "0" when there is none.
QString version(const QString &file);
// "component.xml", else "component.wzsk", parsed; an empty document without both, or when
// it cannot be read, and then why in error.
QDomDocument componentXml(const QString &file, QString *error = nullptr);
QDomDocument componentXml(ZipReader &archive, QString *error = nullptr);
// The text of the root's last direct child "title" of the package's "info.xml".
QString title(ZipReader &archive);

// Writes a new package to path. False when it could not be saved, with why in error.
bool writeNew(const QString &path, const QString &title, const QString &author, const QByteArray &skinXml,
              const QImage &preview, QString *error = nullptr);
// Replaces elements and preview of an existing package and restamps its versions; title and
// the other information stay. False when the file is gone or could not be saved, with why in
// error.
bool replace(const QString &path, const QByteArray &skinXml, const QImage &preview, QString *error = nullptr);
// Sets one information item in the package's "info.xml". False when the package has no
// "info.xml" or could not be saved.
bool writeInfoItem(const QString &path, const QString &item, const QString &itemText);
// Stores the picture as "preview.png" at its own size. False when it could not be saved.
bool writePreview(const QString &path, const QImage &preview);

} // namespace SkinComponentPackage

#pragma once

#include <QString>
#include <QStringList>

// The translation files of one folder as every output reads them, and the table lists them: by name
// ignoring letter case, names that differ in case alone by name, so that the order never depends
// on the file system. Of several files of one language, outputs use the last in that order.
void sortTranslationFileNames(QStringList &names);

// What the user is told of files of one language (in the order above, the one used last): which
// file outputs use and which they leave out.
QString sameLanguageFilesText(const QStringList &files, const QString &language);

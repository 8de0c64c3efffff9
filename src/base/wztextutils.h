#pragma once

#include <QByteArray>
#include <QChar>
#include <QLocale>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

class QPainter;

// Text for generated HTML pages: markup characters as entities, non-ASCII as "&#n;",
// tab and line breaks as spaces, other control characters dropped.
QString htmlEscape(const QString &text);

// Text for generated XML; non-ASCII always becomes "&#n;".
QString xmlEscape(const QString &text, bool keepMarkupCharacters);

// Text for a JavaScript string literal, as ASCII bytes.
QByteArray jsEscape(const QString &text);
QString jsEscapeString(const QString &text);

// Expands "%", zeros and a letter from the map, in place. The zeros give the minimum
// width; an upper-case letter counts from 1 instead of 0.
void expandNamePattern(const QMap<QChar, QVariant> &values, QString &pattern);

// "1.536 kB", "12.34 MB": at most five characters of number and a decimal unit.
QString formatByteSize(qint64 bytes, const QLocale &locale = QLocale::system());

// Appends process output to a console text, a carriage return going back to the
// start of the last line as a terminal does.
QString appendConsoleText(const QString &text, const QString &newOutput);

// UTF-8 percent-encoding for URL paths; unreserved characters and slashes stay.
QString encodeUrlPath(const QString &text);
// Whether the text of a link field is an address a browser may open from a published page:
// http, https, mailto or relative to the page, its scheme read as browsers read it (tabs and
// line breaks dropped, spaces and control characters around it trimmed). Script addresses
// ("javascript:") and local or custom schemes are not.
bool isLinkAddress(const QString &link);
// The file name of a path written on any system: the part after the last "/" or "\".
QString fileNameOfAnyPath(const QString &path);

QString removeHtmlTags(const QString &text);

// Puts spaces around the binary + and - of a CSS "calc" value, which CSS requires.
QString spaceCalcOperators(const QString &value);

// Elides at the right to the width, measured with the painter's font.
void elideText(QString &text, int width, QPainter *painter);

QStringList indentLines(QStringList lines, int tabs);

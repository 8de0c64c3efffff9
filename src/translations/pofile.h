#pragma once

#include "base/wzfilegate.h"
#include "base/wzreaderkinds.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class QTextStream;

// gettext PO files: the templates (".pot") this program writes and the translation files (".po")
// that PO editors make from them. Text in and out is UTF-8 with line feeds.

// Message (msgid) to translated text (msgstr) of one translation file. An empty translated text
// still makes an entry; the header entry never does.
using TranslationMap = QMap<QString, QString>;
// Language code ("de", "de-AT") to that language's messages.
using LanguageTranslations = QMap<QString, TranslationMap>;

// One entry of a PO file, with everything a PO editor may have put there, so that a file read
// into entries and written again comes out as it went in.
struct PoEntry
{
    QStringList translatorComments; // "# " lines
    QStringList extractedComments;  // "#." lines
    QStringList references;         // "#:" lines, as written
    QStringList flags;              // "#," lines, split at commas ("fuzzy", "c-format")
    QStringList previous;           // "#|" lines, as written (the message before the last update)
    bool obsolete = false;          // "#~": kept by the editors, used by nobody
    bool hasContext = false;
    QString context; // msgctxt
    QString msgid;
    bool hasPlural = false;
    QString msgidPlural; // msgid_plural
    // The translated text; with a plural, one per plural form (msgstr[0], msgstr[1], ...).
    QStringList msgstr;

    bool operator==(const PoEntry &) const = default;
};

// Largest PO file read, in bytes (its kind's in the readers' table): anything larger is refused
// before it is read whole.
inline constexpr qint64 maxPoFileSize = PoFileBounds.maxBytes;
// Most entries the entry reader takes from one text; the largest catalogues hold a few ten
// thousand. Each entry costs some hundred bytes more than its text.
inline constexpr int maxPoEntries = 100000;
// Most plural forms one entry may have; no language has more than six.
inline constexpr int maxPluralForms = 64;

// The escapes of a quoted PO string: tab, line feed, carriage return, double quote and
// backslash. Every other character stands for itself.
QString escapePoString(const QString &text);
// Undoes the escapes of the text between the quotes of one line: "\n", "\r", "\t", "\"", "\'"
// and "\\"; any other escaped character stands for itself without its backslash. A backslash at
// the very end (a damaged line) is kept as it is.
QString unescapePoString(const QString &text);

// The header of a template written by this program. The header entry declares the text as
// UTF-8 (without that, the gettext tools take it for ASCII and damage every other character) and
// names the language of the messages when a code is given.
void writePotHeader(QTextStream &stream, const QString &sourceLanguage);
// One template entry: a "#. " line per comment (the comments joined by "|"), the message on one
// line and an empty translation, then an empty line. An empty message writes nothing.
void writePotEntry(QTextStream &stream, const QString &message, const QString &comments);

// Reads the text of a template or translation file the tolerant way: every "msgid " / "msgstr "
// pair becomes an entry, whatever else the file holds. Comments and flags (fuzzy included) are
// ignored, a context is ignored (the later of two equal messages wins), plural entries and
// entries without a translation are left out, and so is the header entry.
TranslationMap parsePoText(const QString &text);

// The language code of a translation file: its "Language:" header field, else the file name up
// to its first dot; "_" becomes "-" (de_AT gives de-AT).
QString poFileLanguage(const QString &text, const QString &fileName);

// Reads a PO file whole through the gate of the document that names it, bounded: UTF-8, or the
// encoding its byte order mark names, with line ends turned into line feeds. False, with a
// message for the user in error, when the gate refuses it, it cannot be read, is larger than
// maxPoFileSize, or is not text in that encoding.
bool readPoFile(const QString &path, const WzFileGate &gate, QString *text, QString *error);
// The same for the bytes of a file; name is the file as the message shows it.
bool decodePoText(const QByteArray &bytes, const QString &name, QString *text, QString *error);

// Reads PO text into its entries, header entry included, the way the gettext tools read it: a
// keyword and a quoted string per line, continued on the lines that hold only a string. False,
// with a message naming the line, for text that is not a PO file (an unterminated string, an
// unknown keyword, a translation without its message, plural forms out of order, more than
// maxPoEntries entries).
bool parsePoEntries(const QString &text, QList<PoEntry> *entries, QString *error);
// Entries as PO text, laid out as the gettext tools lay them out when they do not wrap long
// lines: a string that holds line feeds before its end continues on one line per line feed,
// entries are separated by empty lines.
QString poText(const QList<PoEntry> &entries);
// Writes the entries as a PO file, replacing the file only once everything is written. False,
// with the reason in error, when it cannot be written.
bool writePoFile(const QString &path, const QList<PoEntry> &entries, QString *error);

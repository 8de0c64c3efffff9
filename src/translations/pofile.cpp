/*
 * Turns gettext PO text into data and back, along two separate reading paths. A tolerant scan
 * yields plain message and translation pairs, while a strict line reader keeps the comments,
 * flags, contexts and plural forms of whole entries and stops at the first line it cannot place.
 * Reading a file applies the gate, a size bound and decoding, and gives text whose line ends are
 * single line feeds, which both parsers split at. Writing goes the other way, from entries to text
 * in the order the strict reader accepts, then to UTF-8 bytes. Functions that can fail return
 * false and put a translated message into an optional error string.
 */
#include "translations/pofile.h"

#include "base/wzsystemutils.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringConverter>
#include <QStringTokenizer>
#include <QTextStream>

namespace {

// Free functions have no class to supply a translation context, so the messages here are looked up
// under the fixed context "PoFile". Changing that string would detach them from their existing
// translations.
QString tr(const char *text)
{
    return QCoreApplication::translate("PoFile", text);
}

QString tooLargeMessage(const QString &name)
{
    // Integer division, so the message names whole MiB, rounded down.
    return tr("%1 is larger than %2 MiB, too large for a translation file.")
        .arg(name)
        .arg(maxPoFileSize / (1024 * 1024));
}

// Appends to out instead of replacing it, so that the quoted strings of continuation lines add up
// to one text.
void appendUnescaped(QStringView text, QString &out)
{
    // Unescaping never lengthens the text, so this is room enough.
    out.reserve(out.size() + text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        // Taking the escaped character here uses it up. In the source \\n (two backslashes, then
        // n) the second backslash is consumed as the character itself and the n stays a letter,
        // not a line feed.
        const QChar next = text[++i];
        if (next == u'n')
            out += u'\n';
        else if (next == u'r')
            out += u'\r';
        else if (next == u't')
            out += u'\t';
        else
            out += next; // \" \' \\ and anything unknown: the character itself
    }
}

// Comment text as "#." lines and the like: a line feed in it goes on in a new comment line of the
// same kind, so that no comment can break the file.
void writeCommentLines(QTextStream &stream, QStringView prefix, QString text)
{
    // The pair goes first: replacing lone carriage returns before it would turn one Windows line
    // end into two line feeds and add an empty comment line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    // An empty text still gives one empty part, so an empty comment is written as the bare prefix
    // and is not lost.
    for (const QStringView line : QStringTokenizer{text, u'\n'}) {
        stream << prefix;
        if (!line.isEmpty())
            stream << u' ' << line;
        stream << u'\n';
    }
}

// keyword "text", or, for a text with line feeds before its end, keyword "" and one quoted line
// per line of the text, as the gettext tools write it.
void writeString(QTextStream &stream, QStringView prefix, QStringView keyword, const QString &text)
{
    stream << prefix << keyword << u' ';
    const qsizetype firstBreak = text.indexOf(u'\n');
    // A single line feed at the very end stays on the keyword's line: "a\n" is written as one
    // string, while "a\nb" gets the empty first string and two lines below it.
    if (firstBreak < 0 || firstBreak == text.size() - 1) {
        stream << u'"' << escapePoString(text) << "\"\n";
        return;
    }
    stream << "\"\"\n";
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        // The line feed belongs to the line it ends. For "a\nb\n" the pieces are positions 0 to 2
        // and 2 to 4, and the loop then stops without writing an empty last string.
        end = end < 0 ? text.size() : end + 1;
        stream << prefix << u'"' << escapePoString(text.mid(start, end - start)) << "\"\n";
        start = end;
    }
}

} // namespace

QString escapePoString(const QString &text)
{
    QString out;
    // Room for one escape in about eight characters, 90 for a text of 80; more escapes just make
    // the string grow.
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\t':
            out += u"\\t";
            break;
        case u'\n':
            out += u"\\n";
            break;
        case u'\r':
            out += u"\\r";
            break;
        case u'"':
            out += u"\\\"";
            break;
        case u'\\':
            out += u"\\\\";
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString unescapePoString(const QString &text)
{
    QString out;
    appendUnescaped(text, out);
    return out;
}

void writePotHeader(QTextStream &stream, const QString &sourceLanguage)
{
    stream << "#, fuzzy\n"
              "msgid \"\"\n"
              "msgstr \"\"\n"
              "\"Content-Type: text/plain; charset=UTF-8\\n\"\n";
    if (!sourceLanguage.isEmpty())
        stream << "\"X-Source-Language: " << escapePoString(sourceLanguage) << "\\n\"\n";
    stream << "\n";
}

void writePotEntry(QTextStream &stream, const QString &message, const QString &comments)
{
    // An empty msgid is the mark of the header entry, so writing one here would put a second
    // header into the template.
    if (message.isEmpty())
        return;
    // Every part gets its own line, an empty one too.
    for (const QString &comment : comments.split(u'|')) {
        if (comment.isEmpty())
            stream << "#. \n";
        else
            writeCommentLines(stream, u"#.", comment);
    }
    stream << "msgid \"" << escapePoString(message) << "\"\n"
           << "msgstr \"\"\n\n";
}

// Keeps one pending message and translation, and stores the pair when a line shows that the
// translation is over. A msgid_plural or msgstr[0] line matches neither keyword with its trailing
// space, so it sets the mode to None and a plural entry never reaches the storing step.
TranslationMap parsePoText(const QString &text)
{
    enum class Mode { None, Message, Translation };
    TranslationMap result;
    QString message;
    QString translation;
    Mode mode = Mode::None;
    const auto complete = [&] {
        if (!message.isEmpty())
            result.insert(message, translation);
        message.clear();
        translation.clear();
    };
    for (const QStringView line : QStringTokenizer{text, u'\n'}) {
        Mode lineMode = Mode::None;
        // Skipped before the mode is touched, so a comment between a string and its continuation
        // does not end the string.
        if (line.startsWith(u'#'))
            continue; // comments, flags, previous and obsolete entries alike
        if (line.startsWith(u"msgid "))
            lineMode = Mode::Message;
        else if (line.startsWith(u"msgstr "))
            lineMode = Mode::Translation;
        else if (line.startsWith(u'"'))
            lineMode = mode;
        // Must come before the clearing below, which would otherwise wipe the finished message
        // when the next msgid follows directly. An empty line has mode None and ends the
        // translation as well.
        if (lineMode != mode && mode == Mode::Translation)
            complete();
        if (line.startsWith(u"msgid "))
            message.clear();
        else if (line.startsWith(u"msgstr "))
            translation.clear();
        if (lineMode != Mode::None) {
            // From the first quote to the last one on the line. A line with a single quote adds
            // nothing, and the scan goes on.
            const qsizetype first = line.indexOf(u'"');
            const qsizetype last = line.lastIndexOf(u'"');
            if (first >= 0 && last > first)
                appendUnescaped(line.mid(first + 1, last - first - 1),
                                lineMode == Mode::Message ? message : translation);
        }
        mode = lineMode;
    }
    // A text that ends within a translation has no following line to complete it.
    if (mode == Mode::Translation)
        complete();
    return result;
}

QString poFileLanguage(const QString &text, const QString &fileName)
{
    // The opening quote is part of the search, so the "X-Source-Language:" field that
    // writePotHeader() writes is not taken for this one.
    static const QString field = QStringLiteral("\"Language:");
    QString code;
    const qsizetype at = text.indexOf(field);
    if (at >= 0) {
        // The field's value ends at its "\n" escape. A field written without one ends at its
        // closing quote: reaching past it would take the following lines for the code.
        const qsizetype start = at + field.size();
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\\' && text[end] != u'"' && text[end] != u'\n')
            ++end;
        code = text.mid(start, end - start).trimmed();
    }
    // Also reached when the field is there but blank. "po/de_AT.po" gives "de_AT" here and "de-AT"
    // below.
    if (code.isEmpty())
        code = fileName.section(u'/', -1).section(u'.', 0, 0);
    code.replace(u'_', u'-');
    return code;
}

bool readPoFile(const QString &path, const WzFileGate &gate, QString *text, QString *error)
{
    const QString shown = QDir::toNativeSeparators(path);
    const auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    WzGatedFile file = gate.openFile(path);
    if (!file.isOpen())
        return fail(tr("Cannot open %1: %2").arg(shown, file.reason()));
    const QString tooLarge = tooLargeMessage(shown);
    // Refuses by the reported size first, so that nothing of an oversized file is read.
    if (file.size() > maxPoFileSize)
        return fail(tooLarge);
    // Read to the bound, so that a file that grew since stops there.
    bool complete = false;
    const QByteArray bytes = file.read(maxPoFileSize, &complete);
    // An incomplete read without an error code means that the bound was hit, hence the size
    // message.
    if (!complete)
        return fail(file.error() != 0 ? tr("Cannot read %1: %2").arg(shown, file.reason()) : tooLarge);
    return decodePoText(bytes, shown, text, error);
}

bool decodePoText(const QByteArray &bytes, const QString &name, QString *text, QString *error)
{
    const auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    // Checked again because this function can be called with bytes that did not come through
    // readPoFile().
    if (bytes.size() > maxPoFileSize)
        return fail(tooLargeMessage(name));
    // Without a byte order mark the bytes are taken as UTF-8, whatever charset the header entry
    // names.
    const QStringConverter::Encoding encoding =
        QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8);
    QStringDecoder decoder(encoding); // drops the byte order mark
    QString decoded = decoder(bytes);
    // The error state is known only after the conversion above has run, so the order matters.
    if (decoder.hasError())
        return fail(
            tr("%1 is not %2 text.").arg(name, QString::fromLatin1(QStringConverter::nameForEncoding(encoding))));
    // Zero bytes are valid UTF-8, so binary data can pass the decoder and is caught here.
    if (decoded.contains(QChar(0)))
        return fail(tr("%1 is not a text file.").arg(name));
    decoded.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    decoded.replace(u'\r', u'\n');
    // Written on success alone; after a failure the caller's text is unchanged.
    if (text)
        *text = std::move(decoded);
    return true;
}

namespace {

// The reader of whole entries, line by line.
class PoEntryReader
{
public:
    // The list belongs to the caller and must outlive the reader. Feed the lines in order through
    // readLine(), then call finish(), which hands over the last entry.
    explicit PoEntryReader(QList<PoEntry> *entries)
        : m_entries(entries)
    {
    }

    bool readLine(QStringView line, int number)
    {
        m_line = number;
        bool obsolete = false;
        if (line.startsWith(u"#~")) {
            // An obsolete entry: its lines are those of a live one behind "#~".
            obsolete = true;
            line = line.mid(2);
            // A previous message of an obsolete entry: "#~| msgid" is passed on as "#| msgid", so
            // both spellings end up in the same list. poText() restores the "#~|" from the entry's
            // obsolete flag.
            if (line.startsWith(u'|'))
                return comment(QStringLiteral("#|") + line.mid(1).toString());
            line = line.trimmed();
            if (line.isEmpty())
                return true;
        } else if (line.startsWith(u'#')) {
            return comment(line.toString());
        }
        line = line.trimmed();
        // Empty lines separate nothing here; an entry ends at the next comment, msgctxt or msgid,
        // or at finish().
        if (line.isEmpty())
            return true;
        if (line.startsWith(u'"'))
            return continuation(line);

        qsizetype keywordEnd = 0;
        // A quote ends the keyword too, so msgid"text" without a space is accepted.
        while (keywordEnd < line.size() && !line[keywordEnd].isSpace() && line[keywordEnd] != u'"')
            ++keywordEnd;
        const QStringView keyword = line.first(keywordEnd);
        const QStringView rest = line.mid(keywordEnd);
        if (keyword == u"msgctxt" || keyword == u"msgid") {
            // Comes before the check below because finishing the entry resets the stage; without
            // it the second of two adjoining entries would land in the fields of the first.
            if (m_stage == Stage::Translation)
                finishEntry();
            if (m_stage == Stage::Message || m_stage == Stage::Plural
                || (m_stage == Stage::Context && keyword == u"msgctxt"))
                return fail(tr("a %1 line inside an entry; a translation (msgstr) is missing before it").arg(keyword));
            // Keeps the mark when either the msgctxt or the msgid line had "#~" in front.
            m_entry.obsolete = m_entry.obsolete || obsolete;
            if (keyword == u"msgctxt") {
                m_entry.hasContext = true;
                return string(rest, Stage::Context, m_entry.context);
            }
            return string(rest, Stage::Message, m_entry.msgid);
        }
        if (keyword == u"msgid_plural") {
            if (m_stage != Stage::Message)
                return fail(tr("msgid_plural without its msgid"));
            m_entry.hasPlural = true;
            return string(rest, Stage::Plural, m_entry.msgidPlural);
        }
        if (keyword == u"msgstr") {
            if (m_stage != Stage::Message)
                return fail(m_entry.hasPlural ? tr("a plural entry needs msgstr[0], not msgstr")
                                              : tr("msgstr without its msgid"));
            // Appended before last() is taken, since growing the list may move its strings;
            // m_field then points at the new one.
            m_entry.msgstr.append(QString());
            return string(rest, Stage::Translation, m_entry.msgstr.last());
        }
        if (keyword.startsWith(u"msgstr[") && keyword.endsWith(u']')) {
            if (!m_entry.hasPlural || (m_stage != Stage::Plural && m_stage != Stage::Translation))
                return fail(tr("%1 outside a plural entry").arg(keyword));
            // Cuts off the 7 characters of "msgstr[" and the closing bracket: "msgstr[12]" has 10
            // characters, which leaves 2 from position 7.
            const QStringView digits = keyword.sliced(7, keyword.size() - 8);
            bool ok = false;
            const int index = digits.size() <= 3 ? digits.toInt(&ok) : -1;
            // The index must equal the number of forms read so far, so forms start at 0 and have
            // neither gaps nor repeats.
            if (!ok || index != m_entry.msgstr.size())
                return fail(tr("%1 where msgstr[%2] belongs").arg(keyword).arg(m_entry.msgstr.size()));
            if (index >= maxPluralForms)
                return fail(tr("more than %1 plural forms").arg(maxPluralForms));
            m_entry.msgstr.append(QString());
            return string(rest, Stage::Translation, m_entry.msgstr.last());
        }
        return fail(tr("unknown keyword \"%1\"").arg(keyword.left(40)));
    }

    bool finish()
    {
        if (m_stage == Stage::Translation)
            finishEntry();
        else if (m_stage != Stage::None)
            return fail(tr("the file ends inside an entry; its translation (msgstr) is missing"));
        // Comments after the last entry belong to none and are dropped, as the gettext tools do.
        return true;
    }

    QString error() const { return m_error; }
    bool full() const { return m_full; }

private:
    // The kind of line last taken. Context and Plural may be skipped, and further msgstr[n] lines
    // stay in Translation, the one stage in which an entry counts as complete.
    enum class Stage { None, Context, Message, Plural, Translation };

    bool fail(const QString &what)
    {
        // The description goes in last, so a percent sign in text quoted from the file is not
        // taken for a placeholder.
        m_error = tr("Line %1: %2.").arg(m_line).arg(what);
        return false;
    }

    bool comment(const QString &line)
    {
        // A comment after a translation belongs to the next entry, so the current one is closed
        // before anything is stored. Between the keywords of one entry a comment has no place and
        // is an error.
        if (m_stage == Stage::Translation)
            finishEntry();
        else if (m_stage != Stage::None)
            return fail(tr("a comment inside an entry"));
        // The text after the kind, without the one space that separates them.
        const auto text = [&](qsizetype from) {
            // Only one space is dropped; further indentation is part of the comment and survives
            // writing.
            return line.mid(line.size() > from && line[from] == u' ' ? from + 1 : from);
        };
        const QChar kind = line.size() > 1 ? line[1] : QChar();
        if (kind == u'.') {
            m_entry.extractedComments.append(text(2));
        } else if (kind == u':') {
            m_entry.references.append(text(2));
        } else if (kind == u'|') {
            m_entry.previous.append(text(2));
        } else if (kind == u',') {
            for (const QString &flag : line.mid(2).split(u',')) {
                if (!flag.trimmed().isEmpty())
                    m_entry.flags.append(flag.trimmed());
            }
        } else {
            m_entry.translatorComments.append(text(1));
        }
        return true;
    }

    // The quoted strings of the rest of a line, appended to the field of the stage.
    bool string(QStringView rest, Stage stage, QString &field)
    {
        m_stage = stage;
        m_field = &field;
        rest = rest.trimmed();
        if (!rest.startsWith(u'"'))
            return fail(tr("a quoted string must follow the keyword"));
        return continuation(rest);
    }

    bool continuation(QStringView line)
    {
        if (!m_field || m_stage == Stage::None)
            return fail(tr("a string without a keyword before it"));
        // Several strings on one line are joined: "a" "b" gives ab.
        while (!line.isEmpty()) {
            if (!line.startsWith(u'"'))
                return fail(tr("text after the closing quote"));
            qsizetype end = 1;
            // A backslash skips the character after it, so an escaped quote does not close the
            // string. In "a\"b" the scan goes from position 2 to 4 and stops at the quote at 5. An
            // escape at the end of the line can carry it past the size, hence >= below.
            while (end < line.size() && line[end] != u'"')
                end += line[end] == u'\\' ? 2 : 1;
            if (end >= line.size())
                return fail(tr("the string has no closing quote"));
            appendUnescaped(line.sliced(1, end - 1), *m_field);
            line = line.sliced(end + 1).trimmed();
        }
        return true;
    }

    void finishEntry()
    {
        // Tested before appending, so exactly maxPoEntries entries fit and the next one raises
        // m_full.
        if (m_entries->size() == maxPoEntries) {
            m_full = true;
            return;
        }
        m_entries->append(std::move(m_entry));
        m_entry = PoEntry();
        m_stage = Stage::None;
        // Pointed into the entry that was just moved away. With it null, a stray string is refused
        // instead of being written to an old field.
        m_field = nullptr;
    }

    QList<PoEntry> *m_entries;
    // The entry being built; it already collects comments while the stage is still None.
    PoEntry m_entry;
    Stage m_stage = Stage::None;
    // The string inside m_entry that continuation lines add to.
    QString *m_field = nullptr;
    bool m_full = false;
    QString m_error;
    int m_line = 0;
};

} // namespace

bool parsePoEntries(const QString &text, QList<PoEntry> *entries, QString *error)
{
    QList<PoEntry> result;
    PoEntryReader reader(&result);
    int number = 0;
    bool ok = true;
    for (const QStringView line : QStringTokenizer{text, u'\n'}) {
        // full() is asked separately because readLine() can return true although the finished
        // entry found no room.
        if (!(ok = reader.readLine(line, ++number)) || reader.full())
            break;
    }
    // The last entry stays in the reader until finish(), and it may be the one too many, so full()
    // is asked once more.
    ok = ok && reader.finish();
    if (!ok || reader.full()) {
        if (error)
            *error =
                ok ? tr("More than %1 entries: too many for a translation file.").arg(maxPoEntries) : reader.error();
        return false;
    }
    // Parsing fills a local list, so the caller's list keeps its content when the text is refused.
    // A null pointer merely checks the text.
    if (entries)
        *entries = std::move(result);
    return true;
}

QString poText(const QList<PoEntry> &entries)
{
    QString text;
    QTextStream stream(&text);
    bool first = true;
    for (const PoEntry &entry : entries) {
        if (!first)
            stream << u'\n';
        first = false;
        // Comments must come before the keywords: parsePoEntries() refuses a comment inside an
        // entry.
        for (const QString &comment : entry.translatorComments)
            writeCommentLines(stream, u"#", comment);
        for (const QString &comment : entry.extractedComments)
            writeCommentLines(stream, u"#.", comment);
        for (const QString &reference : entry.references)
            writeCommentLines(stream, u"#:", reference);
        if (!entry.flags.isEmpty())
            writeCommentLines(stream, u"#,", entry.flags.join(u", "));
        for (const QString &previous : entry.previous)
            writeCommentLines(stream, entry.obsolete ? u"#~|" : u"#|", previous);
        // Goes before every keyword and continuation line of an obsolete entry, as a line without
        // it would be read as live.
        const QStringView prefix = entry.obsolete ? u"#~ " : u"";
        if (entry.hasContext)
            writeString(stream, prefix, u"msgctxt", entry.context);
        writeString(stream, prefix, u"msgid", entry.msgid);
        if (entry.hasPlural) {
            writeString(stream, prefix, u"msgid_plural", entry.msgidPlural);
            // A plural entry without forms still needs its first one to be a PO entry.
            const int forms = std::max<int>(1, entry.msgstr.size());
            for (int i = 0; i < forms; ++i)
                writeString(stream, prefix, QStringLiteral("msgstr[%1]").arg(i), entry.msgstr.value(i));
        } else {
            // value() gives an empty string for an entry without a translation, so the msgstr line
            // the reader needs is still written.
            writeString(stream, prefix, u"msgstr", entry.msgstr.value(0));
        }
    }
    // The stream is still alive when text is returned, so what it may hold back has to be written
    // now.
    stream.flush();
    return text;
}

bool writePoFile(const QString &path, const QList<PoEntry> &entries, QString *error)
{
    QString reason;
    // file-gate: writes the translation template into the folder that createProjectTemplate or createSkinTemplate
    // checked
    if (writeChosenFile(path, poText(entries).toUtf8(), &reason))
        return true;
    if (error)
        *error = tr("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), reason);
    return false;
}

#include "translations/pofile.h"

#include "image/wzsavefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringConverter>
#include <QStringTokenizer>
#include <QTextStream>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("PoFile", text);
}

void appendUnescaped(QStringView text, QString &out)
{
    out.reserve(out.size() + text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const QChar next = text[++i];
        if (next == u'n')
            out += u'\n';
        else if (next == u'r')
            out += u'\r';
        else if (next == u't')
            out += u'\t';
        else
            out += next;  // \" \' \\ and anything unknown: the character itself
    }
}

// Comment text as "#." lines and the like: a line feed in it goes on in a new comment line of the
// same kind, so that no comment can break the file.
void writeCommentLines(QTextStream &stream, QStringView prefix, const QString &text)
{
    for (QStringView line : QStringTokenizer{text, u'\n'}) {
        stream << prefix;
        if (line.endsWith(u'\r'))
            line.chop(1);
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
    if (firstBreak < 0 || firstBreak == text.size() - 1) {
        stream << u'"' << escapePoString(text) << u"\"\n";
        return;
    }
    stream << u"\"\"\n";
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        end = end < 0 ? text.size() : end + 1;
        stream << prefix << u'"' << escapePoString(text.mid(start, end - start)) << u"\"\n";
        start = end;
    }
}

} // namespace

QString escapePoString(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\t': out += u"\\t"; break;
        case u'\n': out += u"\\n"; break;
        case u'\r': out += u"\\r"; break;
        case u'"': out += u"\\\""; break;
        case u'\\': out += u"\\\\"; break;
        default: out += c;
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
        if (line.startsWith(u'#'))
            continue;  // comments, flags, previous and obsolete entries alike
        if (line.startsWith(u"msgid "))
            lineMode = Mode::Message;
        else if (line.startsWith(u"msgstr "))
            lineMode = Mode::Translation;
        else if (line.startsWith(u'"'))
            lineMode = mode;
        if (lineMode != mode && mode == Mode::Translation)
            complete();
        if (line.startsWith(u"msgid "))
            message.clear();
        else if (line.startsWith(u"msgstr "))
            translation.clear();
        if (lineMode != Mode::None) {
            const qsizetype first = line.indexOf(u'"');
            const qsizetype last = line.lastIndexOf(u'"');
            if (first >= 0 && last > first)
                appendUnescaped(line.mid(first + 1, last - first - 1),
                                lineMode == Mode::Message ? message : translation);
        }
        mode = lineMode;
    }
    if (mode == Mode::Translation)
        complete();
    return result;
}

QString poFileLanguage(const QString &text, const QString &fileName)
{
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
    if (code.isEmpty())
        code = fileName.section(u'/', -1).section(u'.', 0, 0);
    code.replace(u'_', u'-');
    return code;
}

bool readPoFile(const QString &path, QString *text, QString *error)
{
    const QString shown = QDir::toNativeSeparators(path);
    const auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(tr("Cannot open %1: %2").arg(shown, file.errorString()));
    const QString tooLarge = tr("%1 is larger than %2 MiB, too large for a translation file.")
                                 .arg(shown).arg(maxPoFileSize / (1024 * 1024));
    if (!file.isSequential() && file.size() > maxPoFileSize)
        return fail(tooLarge);
    // Read in pieces, so that a device that never ends (or a file that grows) stops at the bound.
    QByteArray bytes;
    char buffer[64 * 1024];
    qint64 got = 0;
    while ((got = file.read(buffer, sizeof buffer)) > 0) {
        if (bytes.size() + got > maxPoFileSize)
            return fail(tooLarge);
        bytes.append(buffer, got);
    }
    if (got < 0)
        return fail(tr("Cannot read %1: %2").arg(shown, file.errorString()));

    const QStringConverter::Encoding encoding =
        QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8);
    QStringDecoder decoder(encoding);  // drops the byte order mark
    QString decoded = decoder(bytes);
    if (decoder.hasError())
        return fail(tr("%1 is not %2 text.").arg(shown, QString::fromLatin1(QStringConverter::nameForEncoding(encoding))));
    if (decoded.contains(QChar(0)))
        return fail(tr("%1 is not a text file.").arg(shown));
    decoded.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    decoded.replace(u'\r', u'\n');
    if (text)
        *text = std::move(decoded);
    return true;
}

/*
 * Loads an output template, splits it into a form script and a document script, and provides the
 * helpers both use to run. load reads a bounded file through a gate and passes its text to parse,
 * which turns literal text into write calls and sorts the sections by kind. The script helpers
 * copy live objects into plain frozen data, convert lists to arrays, and evaluate code under a
 * watchdog, reporting failures as exceptions. The folder helpers decide where templates lie and
 * which paths may be read.
 */
#include "output/template/htmltemplate.h"

#include "base/wzsystemutils.h"
#include "image/wzexception.h"
#include "output/template/htmltemplatedocument.h"
#include "project/wzscriptwatchdog.h"

#include <QColor>
#include <QCoreApplication>
#include <QDebug>
#include <QJSEngine>
#include <QLoggingCategory>
#include <QMetaProperty>
#include <QSequentialIterable>
#include <QSet>
#include <QSettings>

#include <functional>

Q_LOGGING_CATEGORY(lcTemplate, "rotavista.template")

int HtmlTemplate::load(const QString &name, const WzFileGate &gate, QString *error)
{
    // A refusal by the gate is not tested here: it shows as a file that is not open, which the
    // other overload reports.
    WzGatedFile file = gate.openFile(name);
    return load(file, error);
}

int HtmlTemplate::load(WzGatedFile &file, QString *error)
{
    // Set before the checks, so the name is known even when loading fails.
    fileName = file.path();
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return 1;
    };
    if (!file.isOpen())
        return fail(file.reason());
    const QString tooLarge = QCoreApplication::translate("Export", "it is larger than %1 MB").arg(maxFileBytes >> 20);
    bool complete = false;
    QByteArray bytes = file.read(maxFileBytes, &complete);
    // An incomplete read has two causes: a non-zero error code means that reading failed, and
    // without one the file went beyond the limit.
    if (!complete)
        return fail(file.error() != 0 ? file.reason() : tooLarge);
    // Read as text: a carriage return ends no line of its own.
    bytes.replace("\r", "");
    // The text ends at the first NUL byte, and whatever follows it is dropped.
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    parse(QString::fromUtf8(bytes));
    return 0;
}

// Produces one script line per piece of text or code. Empty pieces are skipped, so blank lines of
// the page are not written out, and script line numbers differ from those in the template file.
void HtmlTemplate::parse(const QString &source)
{
    QString text = source;
    // Pairs are reduced before single carriage returns, or one line end would count as two. For
    // example, "a\r\n\r\nb" first becomes "a\r\n\nb" and then "a\n\nb", which keeps the one blank
    // line.
    text.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));

    QStringList documentLines;
    QStringList formLines;
    // Kept across lines, together with kind, so a section may span several lines until its closing
    // mark.
    bool inside = false;
    QChar kind;
    const QString open = QStringLiteral("<?wz");
    const QString close = QStringLiteral("?>");
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        qsizetype column = 0;
        // column may equal the line's length, for instance right after a closing mark at the
        // line's end; the search then finds nothing and the loop breaks. An opening mark without a
        // kind letter at the end of a line moves column one past the length and ends the loop as
        // well.
        while (column <= line.size()) {
            if (inside) {
                const qsizetype end = line.indexOf(close, column);
                const QString piece = line.mid(column, end < 0 ? -1 : end - column);
                if (!piece.isEmpty()) {
                    // A section of another kind goes to neither script, so its content vanishes
                    // without an error.
                    if (kind == QLatin1Char('f'))
                        formLines.append(piece);
                    else if (kind == QLatin1Char('s'))
                        documentLines.append(piece);
                }
                if (end < 0)
                    break;
                inside = false;
                // Steps over the two characters of the closing mark; more text or another section
                // may follow on the same line.
                column = end + 2;
            } else {
                const qsizetype start = line.indexOf(open, column);
                if (start < 0) {
                    // The rest of a line is written with its line end, while text in front of a
                    // section is written without one. A line with "A", a document section holding
                    // x(); and then "B" becomes document.write("A");, x(); and
                    // document.writeln("B");. If the section ends the line, no line end is
                    // written.
                    const QString rest = line.mid(column);
                    if (!rest.isEmpty())
                        documentLines.append(QLatin1String("document.writeln(\"") + escapeText(rest)
                                             + QLatin1String("\");"));
                    break;
                }
                kind = start + 4 < line.size() ? line.at(start + 4) : QChar();
                if (start > column)
                    documentLines.append(QLatin1String("document.write(\"")
                                         + escapeText(line.mid(column, start - column)) + QLatin1String("\");"));
                inside = true;
                // Four characters for the opening mark and one for the kind letter.
                column = start + 5;
            }
        }
    }
    // Literal text and code end up in a single script in their original order, so a loop opened in
    // one section and closed in a later one repeats the text between them.
    documentCode = documentLines.join(QLatin1Char('\n'));
    formCode = formLines.join(QLatin1Char('\n'));
}

// Makes text fit between the double quotes of a script string. Line ends are not escaped, so the
// text must be a single line, which parse ensures by splitting first.
QString HtmlTemplate::escapeText(const QString &text)
{
    QString result = text;
    // Backslashes must be doubled first. Done last, the backslash put before a quote would be
    // doubled too, and the quote would end the string early.
    result.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    result.replace(QLatin1Char('"'), QLatin1String("\\\""));
    result.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return result;
}

WzFileGate htmlTemplateGate(const WzProject *project)
{
    const QString templates = htmlTemplateDir().absolutePath();
    return project ? project->fileGate({templates}) : WzFileGate({templates});
}

QDir htmlTemplateDir(const QString &subfolder)
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("General"));
    // The full settings key is "General/html/dir4". A folder configured there takes precedence
    // over the default one below.
    const QString configured = settings.value(QStringLiteral("html/dir%1").arg(4)).toString();
    if (!configured.isEmpty()) {
        // In a configured folder nothing is created: if the subfolder does not exist, the
        // configured folder itself is returned.
        QDir dir(configured);
        // file-gate: the program's own data folder (templates, skins, components, settings), no document names it
        if (!subfolder.isEmpty() && dir.exists(subfolder))
            // file-gate: the program's own data folder (templates, skins, components, settings), no document names it
            dir.cd(subfolder);
        return dir;
    }
    QDir dir = appDataDir();
    QStringList names = {QStringLiteral("TallowmereSoftware"), QStringLiteral("Rotavista4"),
                         QStringLiteral("HtmlTemplates")};
    if (!subfolder.isEmpty())
        names.append(subfolder);
    // Walks down one level at a time and creates a level that cannot be entered, so the default
    // folder exists after the first call if the disk allows it.
    for (const QString &name : names) {
        // file-gate: the program's own data folder (templates, skins, components, settings), no document names it
        if (!dir.cd(name)) {
            // file-gate: the program's own data folder (templates, skins, components, settings), no document names it
            dir.mkpath(name);
            // file-gate: the program's own data folder (templates, skins, components, settings), no document names it
            dir.cd(name);
        }
    }
    return dir;
}

namespace HtmlTemplateScript {

namespace {

// Declared ahead because plainValue and propertyMap call each other for nested objects.
QVariant plainValue(const QVariant &value, QSet<const QObject *> &seen);

// seen holds the objects on the path from the root to this one. An object that leads back to
// itself gives an empty map there, which ends the recursion; a null object gives an empty map too.
QVariantMap propertyMap(const QObject *object, QSet<const QObject *> &seen)
{
    QVariantMap map;
    if (!object || seen.contains(object))
        return map;
    seen.insert(object);
    const QMetaObject *meta = object->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (!property.isReadable() || qstrcmp(property.name(), "objectName") == 0)
            continue;
        const QVariant value = plainValue(property.read(object), seen);
        // Invalid values are left out, so a script reads them as undefined.
        if (value.isValid())
            map.insert(QString::fromLatin1(property.name()), value);
    }
    // Removed again on the way out, so an object that two properties share is copied in full both
    // times, and only real cycles are cut.
    seen.remove(object);
    return map;
}

// Maps and lists of the value with each item converted; lists of every kind become QVariantList,
// which a script always receives as an array. Any other value as it is.
QVariant containersConverted(const QVariant &value, const std::function<QVariant(const QVariant &)> &convertItem)
{
    switch (value.metaType().id()) {
    case QMetaType::QVariantMap: {
        QVariantMap map;
        const QVariantMap source = value.toMap();
        for (auto it = source.cbegin(); it != source.cend(); ++it)
            map.insert(it.key(), convertItem(it.value()));
        return map;
    }
    // Text stays a single value and is returned before the test for sequences below, so it cannot
    // be taken apart into characters.
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return value;
    default:
        break;
    }
    if (!value.canConvert<QVariantList>())
        return value;
    QVariantList list;
    const QSequentialIterable iterable = value.value<QSequentialIterable>();
    for (const QVariant &item : iterable)
        list.append(convertItem(item));
    return list;
}

// Reduces a value to data that holds no live object: a QObject pointer becomes a map of its
// properties, and containers are converted item by item.
QVariant plainValue(const QVariant &value, QSet<const QObject *> &seen)
{
    if (!value.isValid())
        return value;
    if (value.metaType().flags() & QMetaType::PointerToQObject)
        return propertyMap(value.value<QObject *>(), seen);
    // Colours become text with alpha first, so opaque red reads "#ffff0000".
    if (value.metaType().id() == QMetaType::QColor)
        return value.value<QColor>().name(QColor::HexArgb);
    return containersConverted(value, [&seen](const QVariant &item) { return plainValue(item, seen); });
}

// Passes itself on as the item conversion, so lists nested in maps or other lists become arrays
// too. Unlike plainValue it leaves colours and object pointers as they are.
QVariant withArrays(const QVariant &value)
{
    return value.isValid() ? containersConverted(value, withArrays) : value;
}

} // namespace

QJSValue snapshot(QJSEngine &engine, const QObject *object)
{
    QSet<const QObject *> seen;
    const QJSValue value = engine.toScriptValue(propertyMap(object, seen));
    // Object.freeze covers one level, so the function freezes nested objects first and then the
    // object itself. The recursion ends because propertyMap has already cut cycles.
    const QJSValue freeze =
        engine.evaluate(QStringLiteral("(function freeze(o) { Object.getOwnPropertyNames(o).forEach(function (k) {"
                                       " var v = o[k]; if (v !== null && typeof v === 'object') freeze(v); });"
                                       " return Object.freeze(o); })"));
    return freeze.call({value});
}

QJSValue scriptValues(QJSEngine &engine, const QVariantMap &values)
{
    return engine.toScriptValue(withArrays(values));
}

void evaluate(QJSEngine &engine, const QString &code)
{
    QStringList stackTrace;
    QJSValue result;
    WzScriptWatchdog::Verdict verdict = WzScriptWatchdog::Verdict::Finished;
    {
        // The watchdog covers just the evaluation: its verdict is taken right after the script
        // returns, and it is gone before the result is examined.
        WzScriptWatchdog watchdog(engine, {scriptTimeoutMs, scriptMemoryBytes});
        result = engine.evaluate(code, QString(), 1, &stackTrace);
        verdict = watchdog.finish();
    }
    // The limits are tested before the script's own result, so a stopped script is reported by the
    // limit it broke and not as an ordinary exception. Here 10000 ms gives "10 seconds".
    if (verdict == WzScriptWatchdog::Verdict::TooLong)
        throw WzException(QCoreApplication::translate("HtmlTemplate",
                                                      "Template script:\nThe script did not finish within %1 seconds.")
                              .arg(scriptTimeoutMs / 1000));
    if (verdict == WzScriptWatchdog::Verdict::TooMuchMemory)
        throw WzException(
            QCoreApplication::translate("HtmlTemplate", "Template script:\nThe script took more than %1 MB of memory.")
                .arg(scriptMemoryBytes >> 20));
    // Both signs are needed: a script may throw a plain string, which is not an Error object but
    // still fills the stack trace.
    if (stackTrace.isEmpty() && !result.isError())
        return;
    // A thrown value that is no Error has no line number and gives 0; the line is then taken from
    // the first stack entry, where "run:12:5:file" yields 12.
    int line = result.property(QStringLiteral("lineNumber")).toInt();
    if (line <= 0 && !stackTrace.isEmpty()) {
        // "function:line:column:file"
        const QStringList parts = stackTrace.first().split(QLatin1Char(':'));
        if (parts.size() > 1)
            line = parts.at(1).toInt();
    }
    const QStringList lines = code.split(QLatin1Char('\n'));
    // Script lines count from 1 and the list from 0. A number outside the code gives an empty line
    // instead of an invalid access.
    const QString codeLine = line >= 1 && line <= lines.size() ? lines.at(line - 1) : QString();
    qCDebug(lcTemplate).noquote() << "Uncaught exception at line" << line << ":" << result.toString();
    throw WzException(QLatin1String("Template script:\nException: ") + result.toString() + QLatin1String("\n@\n")
                      + codeLine);
}

} // namespace HtmlTemplateScript

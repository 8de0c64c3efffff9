/*
 * Emits the initialisation script of a code element: the custom properties become an object on the
 * element's div, then the author's script follows with el pointing at that div. The attached files
 * are registered for output in the same call, once the script lines are collected. An element of
 * another type yields no lines and no files.
 */
#include "skin/script/writers/jsskinelementcode.h"

#include "base/wztextutils.h"
#include "skin/elements/skinelementcode.h"
#include "skin/media/skinlocalfile.h"
#include "skin/script/skinscripthelpers.h"
#include "skin/skincodeheader.h"
#include "skin/skinlog.h"

#include <QDir>
#include <QLoggingCategory>

namespace {

// A file name that stays inside the output folder: relative, no "..", no drive, no backslash.
bool isCleanRelativeName(const QString &name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':'))
        || name.startsWith(QLatin1Char('/')) || QDir::isAbsolutePath(name))
        return false;
    // Splitting keeps empty parts, so a doubled or trailing slash is rejected too: "a//b" gives
    // "a", "" and "b" and fails, while "css/a.css" passes.
    const QStringList parts = name.split(QLatin1Char('/'));
    for (const QString &part : parts)
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    return true;
}

} // namespace

QStringList JsSkinElementCode::initCode() const
{
    QStringList lines;
    const auto code = element.dynamicCast<SkinElementCode>();
    if (!code)
        return lines;
    const QString id = jsId();
    if (!code->codeProps.isEmpty()) {
        lines << QStringLiteral("me._%1.wzproperties = {").arg(id);
        for (auto it = code->codeProps.cbegin(); it != code->codeProps.cend(); ++it) {
            // The declared type decides the form of the literal: a bare true, false or number, or
            // an escaped string in single quotes. A property whose type is missing or not listed
            // here is left out of the object.
            const QString kind = code->codePropsTypes.value(it.key()).toString();
            const QVariant &value = it.value();
            if (kind == QLatin1String("checkbox"))
                lines << QStringLiteral("\t%1: %2,")
                             .arg(it.key(), value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
            else if (kind == QLatin1String("text") || kind == QLatin1String("color")
                     || kind == QLatin1String("combobox"))
                lines << QStringLiteral("\t%1: '%2',").arg(it.key(), jsEscapeString(value.toString()));
            else if (kind == QLatin1String("spinbox"))
                lines << QStringLiteral("\t%1: %2,").arg(it.key()).arg(value.toInt());
            else if (kind == QLatin1String("doublespinbox"))
                lines << QStringLiteral("\t%1: %2,").arg(it.key(), scriptNumber(value.toDouble()));
        }
        lines << QStringLiteral("};");
    }
    lines << QStringLiteral("el = me._%1;").arg(id);
    QString text = code->code;
    if (text.startsWith(QLatin1String("/*!"))) {
        QString header;
        splitCodeHeader(code->code, header, text); // leaves the text as it is when the header does not close
    }
    // Ends the last statement before further generated lines follow; empty code becomes a lone
    // semicolon.
    if (!text.endsWith(QLatin1Char(';')))
        text += QLatin1Char(';');
    lines << text;
    for (const QSharedPointer<SkinLocalFile> &file : code->localFiles) {
        if (!file)
            continue;
        // A rejected file is only logged; the script and the other files still go out.
        if (isCleanRelativeName(file->fileName))
            addOutputFile(file->fileName, file->data);
        else
            qCWarning(lcSkin, "Skin code element %s: attached file name \"%s\" leaves the output folder; not written",
                      qPrintable(id), qPrintable(file->fileName));
    }
    return lines;
}

#include "skin/script/writers/jsskinelementcode.h"

#include "image/wztextutils.h"
#include "skin/elements/skinelementcode.h"
#include "skin/media/skinlocalfile.h"

#include <QDir>
#include <QLoggingCategory>

namespace {

// The code after a leading "/*!" header comment; false when the header does not close.
bool codeAfterHeader(const QString &text, QString &code)
{
    QString rest = text.mid(3);
    for (qsizetype open = rest.indexOf(QLatin1String("/*")); open >= 0; open = rest.indexOf(QLatin1String("/*"))) {
        const qsizetype close = rest.indexOf(QLatin1String("*/"), open + 2);
        if (close < 0)
            return false;
        rest.remove(open, close + 3 - open);  // the comment and the character after it
    }
    const qsizetype end = rest.indexOf(QLatin1String("*/"));
    if (end < 0)
        return false;
    code = rest.mid(end + 2);
    return true;
}

// A file name that stays inside the output folder: relative, no "..", no drive, no backslash.
bool isCleanRelativeName(const QString &name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':'))
        || name.startsWith(QLatin1Char('/')) || QDir::isAbsolutePath(name))
        return false;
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
            const QString kind = code->codePropsTypes.value(it.key()).toString();
            const QVariant &value = it.value();
            if (kind == QLatin1String("checkbox"))
                lines << QStringLiteral("\t%1: %2,").arg(it.key(), value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
            else if (kind == QLatin1String("text") || kind == QLatin1String("color") || kind == QLatin1String("combobox"))
                lines << QStringLiteral("\t%1: '%2',").arg(it.key(), jsEscapeString(value.toString()));
            else if (kind == QLatin1String("spinbox"))
                lines << QStringLiteral("\t%1: %2,").arg(it.key()).arg(value.toInt());
            else if (kind == QLatin1String("doublespinbox"))
                lines << QStringLiteral("\t%1: %2,").arg(it.key(), jsNumber(value.toDouble()));
        }
        lines << QStringLiteral("};");
    }
    lines << QStringLiteral("el = me._%1;").arg(id);
    QString text = code->code;
    if (text.startsWith(QLatin1String("/*!"))) {
        QString body;
        if (codeAfterHeader(text, body))
            text = body;
    }
    if (!text.endsWith(QLatin1Char(';')))
        text += QLatin1Char(';');
    lines << text;
    for (const QSharedPointer<SkinLocalFile> &file : code->localFiles) {
        if (!file)
            continue;
        if (isCleanRelativeName(file->fileName))
            addOutputFile(file->fileName, file->data);
        else
            qWarning("Skin code element %s: attached file name \"%s\" leaves the output folder; not written",
                     qPrintable(id), qPrintable(file->fileName));
    }
    return lines;
}

#include "cloud/nimbrapaths.h"

#include <QStringList>
#include <QUrl>

namespace NimbraPaths {

QString segment(const QString &id)
{
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String(".."))
        return QString();
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QString relativeName(const QString &name)
{
    // A backslash or a drive letter is a Windows path; neither belongs in a remote name.
    if (name.contains(QLatin1Char('\\')) || (name.size() >= 2 && name.at(1) == QLatin1Char(':')))
        return QString();
    QStringList encoded;
    for (const QString &part : name.split(QLatin1Char('/'))) {
        const QString one = segment(part);
        if (one.isEmpty())
            return QString();
        encoded.append(one);
    }
    return encoded.join(QLatin1Char('/'));
}

} // namespace NimbraPaths

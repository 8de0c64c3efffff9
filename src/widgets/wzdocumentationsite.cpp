/*
 * Reads the site from the settings at each call, so a changed setting takes effect at once, and
 * falls back to the default unless the address is valid and names a host.
 */
#include "widgets/wzdocumentationsite.h"

#include <QSettings>

namespace {

const QString documentationSiteKey = QStringLiteral("network/docsite");
const QString defaultDocumentationSite = QStringLiteral("https://www.tallowmere.com");

} // namespace

QUrl documentationSiteUrl()
{
    QUrl base(QSettings().value(documentationSiteKey, defaultDocumentationSite).toString().trimmed(), QUrl::StrictMode);
    const QString scheme = base.scheme().toLower();
    if (!base.isValid() || base.host().isEmpty()
        || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        base = QUrl(defaultDocumentationSite);
    QString path = base.path(QUrl::FullyEncoded);
    // "/docs//" becomes "/docs", and a lone "/" becomes empty.
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    base.setPath(path, QUrl::StrictMode);
    return base;
}

/*
 * Reads the service addresses from the settings, falls back to the built-in ones where a value is
 * unfit, and builds request addresses from them. The checks and the path joining rely on each
 * other: a base has no query, fragment or trailing slash, so a path can simply be appended.
 */
#include "cloud/nimbraendpoints.h"

#include <QHostAddress>
#include <QSettings>

namespace {

QUrl addressSetting(const QString &key, const QString &defaultValue)
{
    const QUrl url(QSettings().value(key, defaultValue).toString().trimmed(), QUrl::StrictMode);
    if (!NimbraEndpoints::isSecure(url))
        return QUrl(defaultValue);
    QUrl cleaned = url;
    // A path of "/api//" becomes "/api", so appending "/x" gives "/api/x".
    QString path = cleaned.path(QUrl::FullyEncoded);
    // A trailing slash would double the first slash of the paths appended to it.
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    cleaned.setPath(path, QUrl::StrictMode);
    return cleaned;
}

} // namespace

NimbraEndpoints NimbraEndpoints::fromSettings()
{
    NimbraEndpoints endpoints;
    endpoints.accountSite =
        addressSetting(QStringLiteral("nimbra/accountsite"), QStringLiteral("https://account.tallowmere.com"));
    endpoints.apiBase = addressSetting(QStringLiteral("nimbra/apibase"), QStringLiteral("https://api.nimbra.cloud"));
    endpoints.dashboard =
        addressSetting(QStringLiteral("nimbra/dashboard"), QStringLiteral("https://app.nimbra.cloud"));
    endpoints.terms =
        addressSetting(QStringLiteral("nimbra/terms"), QStringLiteral("https://www.tallowmere.com/nimbra/terms"));
    return endpoints;
}

bool NimbraEndpoints::isSecure(const QUrl &url)
{
    // A query or fragment is refused because withPath changes only the path and would carry them
    // into each request address.
    if (!url.isValid() || url.host().isEmpty() || !url.query().isEmpty() || !url.fragment().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

bool NimbraEndpoints::isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
           && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

QUrl NimbraEndpoints::withPath(const QUrl &base, const QString &encodedPath)
{
    QUrl url = base;
    // Both halves stay percent-encoded, so a "%2F" inside an id remains part of its segment.
    url.setPath(base.path(QUrl::FullyEncoded) + encodedPath, QUrl::StrictMode);
    return url;
}

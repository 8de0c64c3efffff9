/*
 * Reads the web addresses from the settings at each call, with a built-in site behind them, and
 * decides which URLs may be fetched or handed to the browser. Addresses leave addressSetting
 * without a trailing slash, which lets newsFeed append its path directly. Fetching has the
 * stricter rule: plain http passes only for a loopback host, while browsing accepts it for any
 * host.
 */
#include "app/wzwebsites.h"

#include "app/wzapplog.h"
#include "widgets/controls/wzlinks.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHostAddress>
#include <QSettings>

namespace {

const QString defaultSite = QStringLiteral("https://www.tallowmere.com");

QUrl addressSetting(const QString &key, const QString &defaultValue)
{
    const QString value = QSettings().value(key, defaultValue).toString().trimmed();
    QUrl url(value, QUrl::StrictMode);
    // Text without a scheme, such as "example.com", parses as a path with no host, so it falls
    // back to the default too.
    if (!url.isValid() || url.host().isEmpty())
        url = QUrl(defaultValue);
    // A trailing slash would double the first slash of the paths appended to it.
    QString path = url.path();
    // "/a//" becomes "/a", and a lone "/" becomes empty.
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path);
    return url;
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

namespace WzWebSites {

QUrl site()
{
    return addressSetting(QStringLiteral("network/site"), defaultSite);
}

QUrl newsFeed()
{
    // The feed follows the configured site: a site path of "/a" gives "/a/rss.xml".
    QUrl url = site();
    url.setPath(url.path() + QStringLiteral("/rss.xml"));
    const QString value = QSettings().value(QStringLiteral("network/newsfeed")).toString().trimmed();
    if (!value.isEmpty()) {
        const QUrl custom(value, QUrl::StrictMode);
        // A custom feed replaces the whole URL, its path kept as written; an unusable one leaves
        // the site's feed in place.
        if (custom.isValid() && !custom.host().isEmpty())
            url = custom;
    }
    return url;
}

QUrl documentationSite()
{
    return addressSetting(QStringLiteral("network/docsite"), defaultSite);
}

bool isFetchable(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && isLoopbackHost(url.host());
}

bool isBrowsable(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool openInBrowser(const QUrl &url)
{
    if (!isBrowsable(url)) {
        qCDebug(lcApp) << "Link not opened:" << url.toString();
        return false;
    }
    return openOrShowAddress(url, QCoreApplication::translate("WzWebSites", "Open Web Page"),
                             QCoreApplication::translate("WzWebSites", "The page"));
}

} // namespace WzWebSites

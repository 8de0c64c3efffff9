#include "widgets/controls/wzlinks.h"

#include <QDesktopServices>

bool openExternalLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto"))
        return false;
    return QDesktopServices::openUrl(url);
}

bool openExternalLink(const QString &link)
{
    return openExternalLink(QUrl(link, QUrl::TolerantMode));
}

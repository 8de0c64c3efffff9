#include "skineditor/preview/wzwebpage.h"

#include "skineditor/preview/skinpreviewschemehandler.h"

#include <QDebug>
#include <QDesktopServices>

WzWebPage::WzWebPage(QWebEngineProfile *profile, QObject *parent) : QWebEnginePage(profile, parent) {}

void WzWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int lineNumber,
                                         const QString &sourceID)
{
    qDebug() << QStringLiteral("%1 line %2: %3").arg(sourceID).arg(lineNumber).arg(message);
}

bool WzWebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool)
{
    const QString scheme = url.scheme().toLower();
    if (type != NavigationTypeLinkClicked && scheme == QLatin1String(SkinPreviewSchemeHandler::Scheme))
        return true;
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        QDesktopServices::openUrl(url);
    return false;
}

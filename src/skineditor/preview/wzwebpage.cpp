#include "skineditor/preview/wzwebpage.h"

#include "skineditor/preview/skinpreviewlog.h"
#include "skineditor/preview/skinpreviewschemehandler.h"

#include <QDebug>

namespace {

// How long after a click a link navigation still counts as the user's, as long as browsers
// let a click open a window. The click is used up by the first navigation that asks.
constexpr qint64 GestureMilliseconds = 5000;

} // namespace

WzWebPage::WzWebPage(QWebEngineProfile *profile, QObject *parent)
    : WzConfinedWebPage(profile, parent)
{
}

void WzWebPage::noteUserGesture()
{
    m_lastGesture.start();
}

bool WzWebPage::takeUserGesture()
{
    const bool recent = m_lastGesture.isValid() && m_lastGesture.elapsed() <= GestureMilliseconds;
    m_lastGesture.invalidate();
    return recent;
}

void WzWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                         const QString &sourceID)
{
    WzConfinedWebPage::javaScriptConsoleMessage(level, message, lineNumber, sourceID);
    qCDebug(lcSkinPreview) << QStringLiteral("%1 line %2: %3").arg(sourceID).arg(lineNumber).arg(message);
}

bool WzWebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    const QString scheme = url.scheme().toLower();
    if (type != NavigationTypeLinkClicked && scheme == QLatin1String(SkinPreviewSchemeHandler::Scheme))
        return true;
    // Scripts navigate as "link clicked" too, also on the user's click: only a recent click
    // lets a navigation ask, and the answer is the user's.
    const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    if (web && isMainFrame && type == NavigationTypeLinkClicked && takeUserGesture())
        emit linkRequested(url);
    else
        qCDebug(lcSkinPreview).noquote() << "preview: navigation refused:" << url.toString();
    return false;
}

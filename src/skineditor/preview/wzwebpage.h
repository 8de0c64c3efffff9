#pragma once

#include <QWebEnginePage>

// The page of the live preview: writes the page's console to the debug log and keeps the
// preview on the preview's own pages. A clicked web link opens in the desktop's browser;
// nothing else leaves the preview scheme.
class WzWebPage : public QWebEnginePage
{
    Q_OBJECT
public:
    explicit WzWebPage(QWebEngineProfile *profile, QObject *parent = nullptr);

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceID) override;
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
};

#pragma once

#include "widgets/web/wzconfinedwebpage.h"

#include <QElapsedTimer>

// The page of the live preview: writes the page's console to the debug log and keeps the
// preview on the preview's own pages; its dialogs are notes (WzConfinedWebPage). A web link the
// user clicks in the page itself is handed on as linkRequested, for the user to decide on; nothing
// else leaves the preview scheme: no navigation of an inner frame and none a script starts on its
// own.
class WzWebPage : public WzConfinedWebPage
{
    Q_OBJECT
public:
    explicit WzWebPage(QWebEngineProfile *profile, QObject *parent = nullptr);

    // The user clicked or pressed a key in the view: the next link navigation of the page
    // may open the browser, once, if it follows soon.
    void noteUserGesture();

signals:
    // A web address the page wants to open after a click of the user: the skin's script may
    // have chosen it, so the desktop's browser opens it only once the user agreed.
    void linkRequested(const QUrl &url);

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceID) override;
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;

private:
    // Whether a user gesture came recently; it is used up by asking.
    bool takeUserGesture();

    QElapsedTimer m_lastGesture;
};

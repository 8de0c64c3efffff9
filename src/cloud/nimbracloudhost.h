#pragma once
// What the cloud client needs of the application around it: the preview web server that
// receives the browser's sign-in, the system browser, the main window and the modal sign-in
// dialog. The application installs the real one; tests install a fake that records.
#include <QUrl>

class WzHttpServer;

class NimbraCloudHost
{
public:
    virtual ~NimbraCloudHost() = default;

    // The preview server's current plain HTTP server, started when it was not running; null when
    // it cannot run. The server may be replaced by a restart: ask again for every use.
    virtual WzHttpServer *previewServer() = 0;
    virtual void openUrl(const QUrl &url) = 0;
    // Brings the application's main window to the front after a sign-in in the browser.
    virtual void bringToFront() = 0;
    // Runs the modal sign-in dialog; whether a cloud access token is held afterwards.
    virtual bool connectDialog() = 0;
};

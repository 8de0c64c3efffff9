#pragma once
// What the cloud client needs of the application around it: the system browser, the main window
// and the modal sign-in dialog. The application installs the real one; tests install a fake that
// records.
#include <QUrl>

class NimbraCloudHost
{
public:
    virtual ~NimbraCloudHost() = default;

    virtual void openUrl(const QUrl &url) = 0;
    // Brings the application's main window to the front after a sign-in in the browser.
    virtual void bringToFront() = 0;
    // Runs the modal sign-in dialog; whether a cloud access token is held afterwards.
    virtual bool connectDialog() = 0;
};

#pragma once
// The application's side of the cloud client: the system browser, the main window and the
// sign-in dialog.
#include "cloud/nimbracloudhost.h"

class WzApplication;

class WzAppCloudHost : public NimbraCloudHost
{
public:
    explicit WzAppCloudHost(WzApplication *application)
        : m_application(application)
    {
    }

    void openUrl(const QUrl &url) override;
    void bringToFront() override;
    bool connectDialog() override;

private:
    WzApplication *m_application;
};

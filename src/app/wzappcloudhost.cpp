/*
 * Passes the cloud client's requests for the browser, the main window and sign-in to the
 * application.
 */
#include "app/wzappcloudhost.h"

#include "app/wzapplication.h"
#include "app/wzwebsites.h"

void WzAppCloudHost::openUrl(const QUrl &url)
{
    WzWebSites::openInBrowser(url);
}

void WzAppCloudHost::bringToFront()
{
    m_application->bringToFront();
}

bool WzAppCloudHost::connectDialog()
{
    return m_application->nimbraConnectDialog();
}

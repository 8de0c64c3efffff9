/*
 * Default behaviour for hosts that override nothing here: desktop requests go to the shared
 * helpers, the running web server is the dialog's static instance, and no publish run is created.
 */
#include "docks/wzoutputdockhost.h"

#include "base/wzsystemutils.h"
#include "webserver/window/wzwebserverdialog.h"
#include "widgets/controls/wzlinks.h"

bool WzOutputDockHost::openUrl(const QUrl &url, const std::function<void()> &failed)
{
    return openOnDesktop(url, failed);
}

WzWebServerDialog *WzOutputDockHost::runningWebServer()
{
    return WzWebServerDialog::instance;
}

void WzOutputDockHost::revealInFileManager(const QString &path)
{
    revealOrShowPath(path, dialogParent());
}

WzOutputPublishRun *WzOutputDockHost::createPublishRun(const std::shared_ptr<WzObjectProjectController> &, QWidget *)
{
    return nullptr;
}

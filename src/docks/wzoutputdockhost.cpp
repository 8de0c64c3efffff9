#include "docks/wzoutputdockhost.h"

#include "image/wzsystemutils.h"

#include <QDesktopServices>

bool WzOutputDockHost::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

void WzOutputDockHost::revealInFileManager(const QString &path)
{
    showInExplorer(path);
}

WzOutputPublishRun *WzOutputDockHost::createPublishRun(const std::shared_ptr<WzObjectProjectController> &,
                                                       QWidget *)
{
    return nullptr;
}

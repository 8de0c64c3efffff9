#include "docks/wzoutputdockhost.h"

#include "image/wzsystemutils.h"

#include <QDesktopServices>

void WzOutputDockHost::openUrl(const QUrl &url)
{
    QDesktopServices::openUrl(url);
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

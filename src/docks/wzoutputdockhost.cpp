#include "docks/wzoutputdockhost.h"

#include "base/wzsystemutils.h"
#include "webserver/window/wzwebserverdialog.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

bool WzOutputDockHost::openUrl(const QUrl &url, const std::function<void()> &failed)
{
    // Run directly, xdg-open tells by its exit code whether a browser took the address; the
    // desktop services only tell whether it started.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return QDesktopServices::openUrl(url);
    // No parent: a browser that xdg-open runs in the foreground must outlive the window.
    auto *process = new QProcess;
    QObject::connect(process, &QProcess::finished, process, [process, failed](int code, QProcess::ExitStatus status) {
        if ((status != QProcess::NormalExit || code != 0) && failed)
            failed();
        process->deleteLater();
    });
    process->start(opener, {url.toString(QUrl::FullyEncoded)});
    if (process->waitForStarted())
        return true;
    delete process;
    return false;
}

WzWebServerDialog *WzOutputDockHost::runningWebServer()
{
    return WzWebServerDialog::instance;
}

void WzOutputDockHost::revealInFileManager(const QString &path)
{
    showInExplorer(path);
}

WzOutputPublishRun *WzOutputDockHost::createPublishRun(const std::shared_ptr<WzObjectProjectController> &, QWidget *)
{
    return nullptr;
}

/*
 * Gives the project library a host to talk to when no application has installed one, and holds the
 * single slot through which one is replaced. By default messages end in the log, and requests for
 * a decision get the answer that changes nothing. Callers go through instance() each time, because
 * install() destroys the previous host and leaves older pointers to it dangling.
 */
#include "project/wzprojecthost.h"

#include "base/wzchosenfiles.h"
#include "project/wzprojectlog.h"

#include <QCoreApplication>
#include <QThread>

namespace {

std::unique_ptr<WzProjectHost> &installedHost()
{
    static std::unique_ptr<WzProjectHost> host;
    return host;
}

} // namespace

WzProjectHost::~WzProjectHost() = default;

void WzProjectHost::warning(const QString &title, const QString &text)
{
    qCWarning(lcProject).noquote() << title << text;
}

void WzProjectHost::tellOver(QWidget *, Severity, const QString &title, const QString &text)
{
    // Calls the virtual warning(), so a host that overrides only that one still receives these
    // messages, without window or severity.
    warning(title, text);
}

void WzProjectHost::information(const QString &title, const QString &text)
{
    qCInfo(lcProject).noquote() << title << text;
}

std::optional<bool> WzProjectHost::question(QWidget *, const QString &, const QString &)
{
    return std::nullopt;
}

WzChangedFileAnswer WzProjectHost::askOverwriteChangedFile(QWidget *, const QString &fileName)
{
    warning(QStringLiteral("Save"), QStringLiteral("Not saved: '%1' was changed by another program").arg(fileName));
    return WzChangedFileAnswer::Cancel;
}

QString WzProjectHost::saveFileName(QWidget *, const QString &, const QString &, const QString &)
{
    return QString();
}

QWidget *WzProjectHost::createHotspotToolTip(const WzObjectElementHotspot &, const WzObjectProject *)
{
    return nullptr;
}

QString WzProjectHost::buildNumber() const
{
    return QString();
}

WzProjectHost *WzProjectHost::instance()
{
    static WzProjectHost defaultHost;
    WzProjectHost *host = installedHost().get();
    return host ? host : &defaultHost;
}

void WzProjectHost::install(std::unique_ptr<WzProjectHost> host)
{
    installedHost() = std::move(host);
    // A choice that could not be kept is told where the user reads the program's messages.
    WzChosenFiles::setFailureReport([](const QString &text) {
        // The text is captured by value because a queued call runs after the reporter has
        // returned; the host is looked up only then.
        const auto tell = [text] {
            WzProjectHost::instance()->warning(QCoreApplication::translate("WzProjectHost", "Chosen Files"), text);
        };
        QCoreApplication *application = QCoreApplication::instance();
        // Reports from other threads are queued to the application's thread, where widgets may be
        // used.
        if (application && QThread::currentThread() != application->thread())
            QMetaObject::invokeMethod(application, tell, Qt::QueuedConnection);
        else
            tell();
    });
}

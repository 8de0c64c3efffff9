#include "app/mainwindow/wzappservices.h"

#include "app/wzapplication.h"

#include <QMetaObject>

namespace {

// The help, update and web server services are slots of the application object; an
// application without them (a test's, or a build without that code) simply does nothing.
bool invokeOnApplication(const char *slot)
{
    WzApplication *app = WzApplication::instance();
    return app && QMetaObject::invokeMethod(app, slot, Qt::DirectConnection);
}

} // namespace

namespace WzAppServices {

void startWebServer()
{
    invokeOnApplication("startWebServer");
}

void openHelp(const QString &page, const QString &anchor)
{
    if (WzApplication *app = WzApplication::instance())
        QMetaObject::invokeMethod(app, "openHelp", Qt::DirectConnection, Q_ARG(QString, page), Q_ARG(QString, anchor));
}

void automaticUpdateCheck()
{
    invokeOnApplication("automaticUpdateCheck");
}

void versionCheckManual()
{
    invokeOnApplication("versionCheckManual");
}

bool hasSkinEditor()
{
    return false;
}

bool hasCloudClient()
{
    return false;
}

} // namespace WzAppServices

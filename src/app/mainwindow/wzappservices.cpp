/*
 * Passes a window's requests on to the WzApplication object, looked up and tested for null at
 * every call; the two questions about build parts have fixed answers and need no application.
 */
#include "app/mainwindow/wzappservices.h"

#include "app/wzapplication.h"

// Without the program's application object (a test's plain one) these do nothing.
namespace WzAppServices {

void startWebServer()
{
    if (WzApplication *app = WzApplication::instance())
        app->startWebServer();
}

void openHelp(const QString &page, const QString &anchor)
{
    if (WzApplication *app = WzApplication::instance())
        app->openHelp(page, anchor);
}

void showHelp(QWidget *parent)
{
    if (WzApplication *app = WzApplication::instance())
        app->showHelp(parent);
}

void automaticUpdateCheck()
{
    if (WzApplication *app = WzApplication::instance())
        app->automaticUpdateCheck();
}

void versionCheckManual()
{
    if (WzApplication *app = WzApplication::instance())
        app->versionCheckManual();
}

bool hasSkinEditor()
{
    return true;
}

bool hasCloudClient()
{
    return true;
}

bool cloudConnectDialog()
{
    // False without an application as well as when nimbraConnectDialog() says no, so a caller
    // cannot tell the two apart.
    WzApplication *app = WzApplication::instance();
    return app && app->nimbraConnectDialog();
}

} // namespace WzAppServices

#pragma once

#include <QString>

class QWidget;

// The application-wide services a main window asks for: the preview web server, the manual,
// the update check, and whether the skin editor and the cloud client are part of this build.
// One place, so that the window does not need to know which piece of the application provides
// them.
namespace WzAppServices {

// Makes sure the one preview web server window exists.
void startWebServer();
// Opens a page of the manual in the system browser.
void openHelp(const QString &page, const QString &anchor);
// Says where the help is: the manual on the web, the installed documentation and manual page.
void showHelp(QWidget *parent);
// The check that runs at most once per interval, and the one the user asks for.
void automaticUpdateCheck();
void versionCheckManual();

bool hasSkinEditor();
bool hasCloudClient();
// Runs the cloud sign-in dialog; whether the user is signed in to the cloud afterwards.
bool cloudConnectDialog();

} // namespace WzAppServices

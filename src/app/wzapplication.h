#pragma once

#include "image/wzasyncprogress.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

#include <memory>

class NimbraCloudHost;

// The application-wide services that do not depend on the kind of document: look, language,
// file-dialog options, folders and the program's identity. RotavistaApplication builds on it;
// nothing constructs a plain WzApplication.
class WzApplication : public QApplication
{
    Q_OBJECT
public:
    ~WzApplication() override;

    // The one application object of the run; null before it exists or when it is not ours.
    static WzApplication *instance();

    virtual QWidget *mainWindow() const = 0;
    virtual QString revisionId() const { return QString(); }
    virtual QString buildNumber() const { return QString(); }
    // "Rotavista 4.0beta/20533": the user agent of the program's own web requests.
    virtual QString userAgent() const;
    virtual bool smallToolbarIcons() const;

    // The folder of the user-interface translations.
    QString translationsPath() const;
    // The language of the installed user-interface translation; "en" until one is installed.
    static QString currentLanguage();
    // Has messages that count say "1 output" and "2 outputs" rather than "output(s)"; the
    // translator of another language, installed later, is asked first. Done at construction.
    static void installEnglishPlurals();

    static QFileDialog::Options fileDialogOptions();
    // False on the offscreen and minimal platforms (batch runs, tests): nobody could answer a box.
    static bool canShowDialogs();
    // The folder of the user's output templates, created when missing.
    static QDir outputTemplateDir();

    // Update feed channels: alpha and beta builds always read their own channel.
    static bool alphaChannelEnabled();
    static bool betaChannelEnabled();
    // The path of the update feed on the maker's site.
    virtual QString appcastPath() const { return QStringLiteral("/appcast/"); }
    // Starts one update check; an automatic one stays silent unless it finds something.
    virtual void checkForUpdates(bool automatic);
    // Makes sure the preview web server window exists, with the documentation redirect.
    virtual void startWebServer();
    // Opens a manual page in the system browser through the preview server's redirect.
    virtual void openHelp(const QString &page, const QString &anchor);
    // Where the help is: the manual on the web, and the documentation and manual page installed
    // with the program, which serve offline (DlgHelp).
    void showHelp(QWidget *parent);
    // The cloud client, created on the first cloud action and kept for the run.
    virtual void initCloudClient();
    // Cloud tokens for the maker-account sign-in (the sign-in dialog asks for them).
    virtual WzAsyncProgressSPtr requestNimbraToken();

public slots:
    virtual void setupTheme();
    virtual void bringToFront();
    virtual void setupLanguage();
    // The check that runs by itself, at most once per interval, when the user turned it on; true
    // when it sent one.
    bool automaticUpdateCheck();
    void versionCheckManual();
    // Runs the cloud sign-in dialog; whether a cloud access token is held afterwards.
    bool nimbraConnectDialog();

protected:
    WzApplication(int &argc, char **argv);

    bool m_welcomeOpened = false;

private:
    std::unique_ptr<NimbraCloudHost> m_cloudHost;
};

#pragma once

#include <QDir>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QWidget;
class RtvConfigObjectOutputItem;
class WzObjectProjectController;
class WzWebServerDialog;

// One run that uploads an output's files to the cloud service. It lives on after the dock's
// call has returned; the dock keeps at most one for the whole program.
class WzOutputPublishRun : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void startPublish(RtvConfigObjectOutputItem *output) = 0;
    // The output the run uploads; null once that output is gone.
    virtual RtvConfigObjectOutputItem *publishedOutput() const = 0;
    // The run's window; null once the user closed it.
    virtual QWidget *window() const = 0;
    // Stops an upload that has not finished; the run may then be deleted.
    virtual void cancel() = 0;
};

// What the output dock needs of the window and the application around it: the parent of its
// dialogs, saving the project under a new name, the output settings templates folder, the
// preview web server, the system's browser and file manager, and the cloud client.
class WzOutputDockHost
{
public:
    virtual ~WzOutputDockHost() = default;

    virtual QWidget *dialogParent() = 0;
    // 0 when the project was saved; 1 when saving failed or was cancelled.
    virtual int saveProjectAs() = 0;
    virtual QDir outputTemplateFolder() = 0;
    // The program's preview web server, created when none exists; null when it cannot run.
    virtual WzWebServerDialog *ensureWebServer() = 0;
    // The preview web server when one runs, without creating it.
    virtual WzWebServerDialog *runningWebServer();

    // Opens the address with the system's browser. False when no program could be started
    // for it; failed is called later when the started program could not open it either
    // (xdg-open without a browser).
    virtual bool openUrl(const QUrl &url, const std::function<void()> &failed);
    virtual void revealInFileManager(const QString &path);
    // A short note on what just finished, where the window shows such notes; nowhere by default.
    virtual void showStatusMessage(const QString &text) { Q_UNUSED(text); }

    // A new publish run for the cloud service, owned by the caller; null without a cloud client.
    virtual WzOutputPublishRun *createPublishRun(const std::shared_ptr<WzObjectProjectController> &controller,
                                                 QWidget *parent);
    virtual bool hasCloudClient() const { return false; }
    // Makes the cloud account with that id the current one, when the client knows it.
    virtual void selectCloudAccount(const QString &accountId) { Q_UNUSED(accountId); }
};

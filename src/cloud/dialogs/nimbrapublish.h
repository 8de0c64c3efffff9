#pragma once
// Publishes one generated HTML5 output to the cloud service: makes sure the user is signed in,
// asks where a project that is not linked yet goes (the publish dialog), creates or updates the
// cloud project and brings its files in line with the output (NimbraFileSync: only what is not
// online as it is here goes up, at most eight at a time with retries). At the end it refreshes
// the service's caches and opens the published page; a run that did not get every file online
// says which instead. One object serves one run and deletes itself afterwards.
#include "cloud/dialogs/wzpublishdialog.h"
#include "cloud/nimbraproject.h"
#include "config/rtvconfigobjectoutput.h"
#include "docks/wzoutputdockhost.h"
#include "image/widgets/wzasyncprogressdialog.h"
#include "project/wzobjectproject.h"

#include <QDir>
#include <QPointer>

#include <memory>

class NimbraFileSync;
class WzObjectProjectController;

class NimbraPublish : public WzOutputPublishRun
{
    Q_OBJECT
public:
    NimbraPublish(const std::shared_ptr<WzObjectProjectController> &controller, QWidget *parentWidget);
    // A run dropped before its end takes its progress window along and stops its requests.
    ~NimbraPublish() override;

    // WzOutputPublishRun
    void startPublish(RtvConfigObjectOutputItem *output) override { publishOutput(output); }
    RtvConfigObjectOutputItem *publishedOutput() const override { return m_output; }
    QWidget *window() const override;
    void cancel() override;

    void publishOutput(RtvConfigObjectOutputItem *output);
    WzObjectProjectSPtr project() const;
    QDir outputDirectory() const;
    WzPublishDialog *publishDialog() const { return m_publishDialog; }
    WzAsyncProgressDialog *progressDialog() const { return m_progress; }

public slots:
    void publishCofirmed();
    void publishReject();

private:
    void signInAndChooseTarget();
    void chooseTarget();
    void projectStored(const QByteArray &reply);
    void remoteProjectFailed(int status, const QByteArray &body);
    void closeProgress();
    void endRun(bool success);
    // The files that are not online as they are here, named in the box itself.
    void showFailures(const QStringList &errors);
    void setProjectLink(const QString &projectId, const QString &accountId, const QString &undoText);
    // Records in the project whether the files went online, once the run that sent them ends.
    void takeUploadState(WzObjectProject &project, bool complete);

    std::weak_ptr<WzObjectProjectController> m_controller;
    QPointer<QWidget> m_parentWidget;
    QPointer<RtvConfigObjectOutputItem> m_output;
    QPointer<WzPublishDialog> m_publishDialog;

    // The run, from the confirmation on.
    QPointer<WzAsyncProgressDialog> m_progress;
    NimbraProjectSPtr m_remoteProject;
    QString m_accountId;
    QDir m_outputFolder;
    QString m_indexPage;
    QWeakPointer<WzAsyncProgress> m_storeRequest;
    NimbraFileSync *m_sync = nullptr;
    bool m_running = false;
    // Before the files went: whether the project was linked to this cloud project, and uploaded.
    bool m_linkedBefore = false;
    bool m_uploadedBefore = false;
};

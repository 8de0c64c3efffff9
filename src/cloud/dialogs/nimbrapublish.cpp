/*
 * Publishes one output of a project to the cloud as a chain of callbacks. publishOutput checks the
 * login, chooseTarget asks for a target unless the project is linked, publishCofirmed creates or
 * updates the remote project, and projectStored links it and starts the file sync. A failed create
 * or update goes to remoteProjectFailed instead. Once a run has started, its outcomes lead to
 * endRun, which records the upload state, opens the page after a success and schedules the
 * deletion of this object. The local project and the client are looked up again in the later
 * steps, since they may be gone by then.
 */
#include "cloud/dialogs/nimbrapublish.h"

#include "base/wztextutils.h"
#include "cloud/dialogs/wzpublishdialog.h"
#include "cloud/nimbraapi.h"
#include "cloud/nimbraauth.h"
#include "cloud/nimbracloud.h"
#include "cloud/nimbracloudhost.h"
#include "cloud/nimbrafilesync.h"
#include "cloud/nimbralog.h"
#include "cloud/nimbrapublishplan.h"
#include "config/rtvconfigobjectoutput.h"
#include "image/widgets/wzasyncprogressdialog.h"
#include "project/wzobjectprojectcontroller.h"

#include <QDebug>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QTimer>

namespace {

// The page opens a moment after the run, once the service has taken the new files in.
constexpr int openPageDelayMs = 1000;

// An unscoped enum, so that its values compare directly with the int status of an answer.
enum HttpStatus { BadRequest = 400, Unauthorized = 401, Forbidden = 403, NotFound = 404, Gone = 410 };
} // namespace

NimbraPublish::NimbraPublish(const std::shared_ptr<WzObjectProjectController> &controller, QWidget *parentWidget)
    : m_controller(controller)
    , m_parentWidget(parentWidget)
{
}

NimbraPublish::~NimbraPublish()
{
    // The progress dialog is created without a parent, so it has to be deleted here.
    if (m_progress)
        m_progress->deleteLater();
    // Nothing of a dropped run goes on talking to the service (the file sync stops with it).
    if (const WzAsyncProgressSPtr store = m_storeRequest.toStrongRef()) {
        // Disconnected before the cancel, so that a finished signal caused by it cannot reach an
        // object that is being destroyed.
        disconnect(store.data(), nullptr, this, nullptr);
        store->setCanceled(true);
    }
}

WzObjectProjectSPtr NimbraPublish::project() const
{
    const std::shared_ptr<WzObjectProjectController> controller = m_controller.lock();
    return controller ? controller->project() : WzObjectProjectSPtr();
}

QDir NimbraPublish::outputDirectory() const
{
    return m_outputFolder;
}

QWidget *NimbraPublish::window() const
{
    // The two windows belong to successive stages: the choice of the target, then the transfer.
    // The result is null while neither is open.
    if (m_publishDialog)
        return m_publishDialog;
    return m_progress;
}

void NimbraPublish::cancel()
{
    // Closing a visible dialog counts as rejecting it, so this leads to publishReject.
    if (m_publishDialog)
        m_publishDialog->close();
    if (m_progress)
        m_progress->setCanceled(true);
    // The handler of the store request sees that it was cancelled and ends the run without an
    // error message.
    if (const WzAsyncProgressSPtr store = m_storeRequest.toStrongRef())
        store->setCanceled(true);
    if (m_sync)
        m_sync->cancel();
}

void NimbraPublish::publishOutput(RtvConfigObjectOutputItem *output)
{
    m_output = output;
    NimbraCloud *cloud = NimbraCloud::ensure();
    if (!cloud)
        return;
    NimbraApi *api = cloud->api();
    if (cloud->auth()->isAuthenticated(true) && api->currentAccount()) {
        // A stored token may have lapsed, so the service is asked first. An answer that holds an
        // "error" member counts as not logged in, even when the request itself succeeded.
        if (const WzAsyncProgressSPtr login = api->checkLogin()) {
            connect(login.data(), &WzAsyncProgress::finished, this, [this, answer = login.data()](bool success) {
                if (success && !answer->jsonVariantResult().object().contains(QLatin1String("error")))
                    chooseTarget();
                else
                    signInAndChooseTarget();
            });
            // The callback carries on from here; going further would open the sign-in as well.
            return;
        }
    }
    signInAndChooseTarget();
}

void NimbraPublish::signInAndChooseTarget()
{
    NimbraCloudHost *host = NimbraCloud::host();
    NimbraApi *api = NimbraCloud::restClient();
    // Nothing goes on unless the sign-in dialog reports success, since the account list is
    // requested next.
    if (!host || !api || !host->connectDialog())
        return;
    const WzAsyncProgressSPtr accounts = api->requestAccountListAndChoose();
    if (!accounts)
        return;
    connect(accounts.data(), &WzAsyncProgress::finished, this, [this](bool success) {
        // The zero timer lets the handling of this signal finish first; chooseTarget then starts
        // from the event loop.
        if (success)
            QTimer::singleShot(0, this, &NimbraPublish::chooseTarget);
    });
}

void NimbraPublish::chooseTarget()
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return;
    if (!p->nimbraId().isEmpty()) {
        // A linked project goes to its cloud project again without asking.
        publishCofirmed();
        return;
    }
    m_publishDialog = new WzPublishDialog(m_parentWidget);
    m_publishDialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_publishDialog, &QDialog::accepted, this, &NimbraPublish::publishCofirmed);
    connect(m_publishDialog, &QDialog::rejected, this, &NimbraPublish::publishReject);
    m_publishDialog->show();
}

void NimbraPublish::publishReject()
{
    // No run has started at this point, so there is no upload state to record and endRun is not
    // needed.
    deleteLater();
}

void NimbraPublish::publishCofirmed()
{
    NimbraApi *api = NimbraCloud::restClient();
    // The progress window, the store request and the sync are single members, so a second run must
    // not start beside the first.
    if (m_running || !api)
        return;
    // Empty for a linked project, which skips the dialog. The dialog deletes itself on closing, so
    // its choice is read at once.
    const QString folder = m_publishDialog ? m_publishDialog->folderName() : QString();
    const NimbraAccountSPtr account = api->currentAccount();
    if (!account)
        return;
    // Usage equal to the limit still passes: with a limit of 1000 bytes, 1000 goes on and 1001 is
    // refused.
    if (account->storageUsage() > account->storageLimit()) {
        QMessageBox::critical(
            m_parentWidget, tr("Storage"),
            tr("You have exhausted your account limit.") + QLatin1Char('\n')
                + tr("Usage: %1, Limit: %2")
                      .arg(formatByteSize(account->storageUsage()), formatByteSize(account->storageLimit())));
        return;
    }
    const WzObjectProjectSPtr p = project();
    if (!p || !m_output)
        return;
    m_running = true;
    // Remembered now, so that projectStored links the project to the account it was created in,
    // even if another one becomes current meanwhile.
    m_accountId = account->id();
    m_progress = new WzAsyncProgressDialog;
    m_progress->setModal(true);
    m_progress->show();
    m_progress->activateWindow();
    m_progress->setCanceled(false);
    m_outputFolder = QFileInfo(p->expandFilename(m_output->filename(), true)).absoluteDir();
    // With an output /work/tour/tour.xml and a page /work/tour/web/index.html, the folder is
    // /work/tour and the page web/index.html. endRun appends this relative path to the public
    // address.
    m_indexPage = m_outputFolder.relativeFilePath(p->expandFilename(m_output->html()->filename(), true));
    // A first estimate of one step per file and one for the store request, so 10 files give 11. It
    // is replaced once the sync has planned its uploads.
    m_progress->setMaximum(int(m_output->fileList().files().size()) + 1);
    m_progress->setLabel(tr("Uploading to Nimbra"));

    const bool linked = !p->nimbraId().isEmpty();
    // The chosen folder matters only for a new project; an update leaves it out.
    const WzAsyncProgressSPtr store = linked ? api->updateProject(*p) : api->addProject(account, *p, folder);
    if (!store) {
        endRun(false);
        return;
    }
    // This run tells the user about 4xx answers itself.
    store->setQuietClientErrors(true);
    store->setTitle(linked ? tr("Update Project") : tr("Create Project"));
    m_progress->addProgress(store);
    // A weak reference: cancel() and the destructor can reach the request while it lives, without
    // prolonging its life.
    m_storeRequest = store;
    connect(store.data(), &WzAsyncProgress::finished, this, [this, answer = store.data()](bool success) {
        qCDebug(lcCloud) << "Create Project RV: " << success;
        if (success)
            projectStored(answer->result().toByteArray());
        else if (answer->isCanceled())
            endRun(false);
        else
            remoteProjectFailed(answer->httpStatus(), answer->replyData());
    });
}

void NimbraPublish::projectStored(const QByteArray &reply)
{
    m_remoteProject.reset(new NimbraProject);
    // Bounded: an answer of the service within its reply cap.
    m_remoteProject->fromJson(QJsonDocument::fromJson(reply).object());
    qCDebug(lcCloud) << "Folder: " << m_remoteProject->folder();
    const WzObjectProjectSPtr p = project();
    NimbraApi *api = NimbraCloud::restClient();
    if (!p || !m_output || !api) {
        endRun(false);
        return;
    }
    // Both flags describe the state before this run, so they are read before the link and the
    // upload flag are changed below. takeUploadState compares the outcome with them.
    m_uploadedBefore = !p->nimbraId().isEmpty() && p->nimbraUploadComplete();
    m_linkedBefore = p->nimbraId() == m_remoteProject->id();
    if (!m_linkedBefore)
        setProjectLink(m_remoteProject->id(), m_accountId, tr("Set Cloud ID"));
    // From here until every file is online, the project does not count as uploaded.
    p->setNimbraUploadComplete(false);
    m_sync = new NimbraFileSync(api, m_remoteProject->id(),
                                NimbraPublishPlan::outputFiles(m_output->fileList(), m_outputFolder), this);
    connect(m_sync, &NimbraFileSync::stepStarted, this, [this](const WzAsyncProgressSPtr &handle) {
        if (m_progress)
            m_progress->addProgress(handle);
    });
    // With 1 request finished and 5 uploads planned, the maximum becomes 1 + 5 + 2 = 8.
    connect(m_sync, &NimbraFileSync::uploadsPlanned, this, [this](int count) {
        // The bar counts finished requests: the uploads, and the question what arrived.
        if (m_progress)
            m_progress->setMaximum(m_progress->overallBar()->value() + count + 2);
    });
    connect(m_sync, &NimbraFileSync::finished, this, [this](bool success, const QStringList &errors) {
        // The progress window is modal, so it closes before the message box opens. The upload
        // state is recorded after the user has dismissed that box.
        closeProgress();
        showFailures(errors);
        endRun(success);
    });
    m_sync->start();
}

void NimbraPublish::remoteProjectFailed(int status, const QByteArray &body)
{
    closeProgress();
    const WzObjectProjectSPtr p = project();
    const bool linked = p && !p->nimbraId().isEmpty();
    // A 400 counts as a missing project only when the local one is linked; for a new project it is
    // shown as an ordinary error further down.
    if ((linked && status == BadRequest) || status == NotFound || status == Gone) {
        QMessageBox question(
            QMessageBox::NoIcon, tr("Unkown Project"),
            tr("This project doesn't exist anymore. Unlink your local project with the remote project?"),
            QMessageBox::Yes | QMessageBox::No);
        // The default is No, so that a careless Enter keeps the link.
        question.setDefaultButton(QMessageBox::No);
        // Empty ids remove the link, so the next publish asks for a target again.
        if (question.exec() == QMessageBox::Yes)
            setProjectLink(QString(), QString(), tr("Remove Cloud ID"));
    } else if (status == Forbidden) {
        QMessageBox::critical(m_parentWidget, tr("Not authorized"),
                              tr("You are not authorized to modify the remote project!"));
    } else if (status == Unauthorized) {
        QMessageBox::critical(m_parentWidget, tr("Not authorized"), tr("You are not logged in!"));
    } else {
        // Bounded: an answer of the service within its reply cap.
        const QJsonDocument document = QJsonDocument::fromJson(body);
        // The body is shown as received unless it is a JSON object with an "error" member:
        // {"error":"quota"} shows just quota.
        QString text = QString::fromUtf8(body);
        if (document.isObject() && document.object().contains(QLatin1String("error")))
            text = document.object().value(QLatin1String("error")).toString();
        QMessageBox::critical(m_parentWidget, tr("Error"), text);
    }
    endRun(false);
}

void NimbraPublish::showFailures(const QStringList &errors)
{
    if (errors.isEmpty())
        return;
    constexpr qsizetype shownErrors = 5;
    // Seven errors give five lines and one that says 2 more; the detailed text below still lists
    // all seven.
    QStringList lines = errors.mid(0, shownErrors);
    if (errors.size() > shownErrors)
        lines.append(tr("... and %n more.", nullptr, int(errors.size() - shownErrors)));
    QMessageBox box(QMessageBox::Warning, tr("Upload to Nimbra"),
                    tr("The published project is not complete:") + QLatin1Char('\n') + lines.join(QLatin1Char('\n')),
                    QMessageBox::Ok, m_parentWidget);
    box.setInformativeText(tr("Publish again to send what is missing."));
    box.setDetailedText(errors.join(QLatin1Char('\n')));
    box.exec();
}

void NimbraPublish::closeProgress()
{
    if (!m_progress)
        return;
    m_progress->hide();
    m_progress->deleteLater();
    // The null pointer makes the later call from endRun do nothing.
    m_progress = nullptr;
}

void NimbraPublish::endRun(bool success)
{
    closeProgress();
    const WzObjectProjectSPtr p = project();
    // Without a sync the run ended before the upload flag was touched, so the flag keeps its
    // value.
    if (m_sync && p)
        takeUploadState(*p, success);
    NimbraApi *api = NimbraCloud::restClient();
    if (success && p && api && !p->nimbraId().isEmpty()) {
        const QString id = p->nimbraId();
        // The publish has changed the remote project, so the client's knowledge of it is dropped
        // before the new statistics are requested.
        api->invalidateProject(id);
        if (const WzAsyncProgressSPtr stats = api->updateProjectStats(id)) {
            // Open project lists refresh once the statistics are in, whatever the outcome.
            connect(stats.data(), &WzAsyncProgress::finished, api, [api] { api->requestProjectList(); });
        }
        if (m_remoteProject && !m_remoteProject->publicUrl().isEmpty()) {
            // A new number each time, so the browser does not show a cached page.
            const QUrl page(QStringLiteral("%1%2?ts=%3")
                                .arg(m_remoteProject->publicUrl(), m_indexPage)
                                .arg(QRandomGenerator::global()->generate()),
                            QUrl::TolerantMode);
            // The timer is bound to the client and the address is captured by value, because this
            // object is normally deleted before the second is over.
            QTimer::singleShot(openPageDelayMs, api, [page] { NimbraCloud::openServiceAddress(page); });
        }
    }
    deleteLater();
}

void NimbraPublish::takeUploadState(WzObjectProject &project, bool complete)
{
    project.setNimbraUploadComplete(complete);
    // The project file says whether the upload is complete: a state that differs from the one it
    // had is a change to save. A new link is one already.
    const std::shared_ptr<WzObjectProjectController> controller = m_controller.lock();
    // For a linked project that was complete before, another complete run adds no entry, while a
    // failed one adds "Upload Incomplete".
    if (controller && m_linkedBefore && complete != m_uploadedBefore)
        controller->slotAddUndoDummy(complete ? tr("Upload Complete") : tr("Upload Incomplete"));
}

void NimbraPublish::setProjectLink(const QString &projectId, const QString &accountId, const QString &undoText)
{
    // Without the controller the change could not be recorded as a modification, so the link is
    // then left as it is.
    const std::shared_ptr<WzObjectProjectController> controller = m_controller.lock();
    const WzObjectProjectSPtr p = project();
    if (!controller || !p)
        return;
    p->setNimbraId(projectId, accountId);
    // A plain entry: the project counts as modified; the link itself is not taken back by undo.
    controller->slotAddUndoDummy(undoText);
}

/*
 * Sends requests to the cloud service and keeps what it answers: accounts, projects, the current
 * and default account and the user's profile. Requests return a progress handle, or an empty one
 * when there is no sign-in object or no usable id, so callers test it first. Answers on lists and
 * limits are taken in by completions connected here, which then emit a signal the dialogs can
 * follow. Lists are merged into the existing records, whose pointers others hold. Uploads and
 * previews run on handles made here, so that local errors end them the same way as network errors.
 */
#include "cloud/nimbraapi.h"

#include "base/wzreplycap.h"
#include "cloud/nimbraauth.h"
#include "cloud/nimbraendpoints.h"
#include "cloud/nimbralog.h"
#include "cloud/nimbrapaths.h"
#include "project/wzproject.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QTimer>

// Completions connected to a handle's own `finished` reach it through a plain pointer (valid while
// it emits), so that the connection does not keep the handle alive.

namespace {

constexpr int bytesPerKibibyte = 1024;
// What the service says beyond that is not for a message.
constexpr qsizetype maxServiceReasonLength = 300;

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

void failLater(const WzAsyncProgressSPtr &handle, const QString &error)
{
    // Runs from the event loop, after the caller has received the handle and connected to it; an
    // immediate finish would be missed. The captured pointer keeps the handle alive until then.
    QTimer::singleShot(0, handle.data(), [handle, error] {
        handle->reportError(error);
        handle->finish(false);
    });
}

// The list merge of accounts and projects: records of listed ids are updated in place, new ids
// get new records, and records whose ids are no longer listed go.
template <typename Record, typename Find, typename Add, typename Drop>
bool mergeList(const QByteArray &body, Find find, Add add, Drop dropUnlisted)
{
    // Bounded: an answer of the service within its reply cap.
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isArray())
        return false;
    QSet<QString> listed;
    for (const QJsonValue &value : document.array()) {
        if (!value.isObject())
            continue;
        const QJsonObject object = value.toObject();
        const QString id = object.value(QLatin1String("_id")).toString();
        listed.insert(id);
        // With a and b on record and b and c in the answer, b is updated, c is added and a is
        // dropped at the end. An id listed twice finds the record its first entry added.
        QSharedPointer<Record> record = find(id);
        if (record) {
            // Updated in place because the current account is compared by pointer: a new object
            // for the same id would count as another account.
            record->fromJson(object);
        } else {
            record.reset(new Record);
            // Read before it is added, since the project map takes its key from the record's id.
            record->fromJson(object);
            add(record);
        }
    }
    dropUnlisted(listed);
    return true;
}

} // namespace

NimbraApi::NimbraApi(NimbraAuth *auth, QObject *parent)
    : QObject(parent)
    , m_auth(auth)
{
    connect(this, &NimbraApi::updateSub, this, &NimbraApi::slotUpdateSub, Qt::QueuedConnection);
}

NimbraAuth *NimbraApi::auth() const
{
    return m_auth;
}

QJsonObject NimbraApi::projectDescription(const WzProject &project)
{
    QJsonObject description;
    project.projectInfo(description);
    return description;
}

// The id goes through segment() before it becomes part of a path; when that gives nothing, the
// whole path is empty, and callers have to test for it. With the segment "abc" and the tail
// "/update" the path is "/api/project/abc/update".
QString NimbraApi::projectPath(const QString &projectId, const QString &tail)
{
    const QString id = NimbraPaths::segment(projectId);
    return id.isEmpty() ? QString() : QStringLiteral("/api/project/") + id + tail;
}

QString NimbraApi::accountPath(const QString &accountId, const QString &tail)
{
    const QString id = NimbraPaths::segment(accountId);
    return id.isEmpty() ? QString() : QStringLiteral("/api/account/") + id + tail;
}

NimbraAccountSPtr NimbraApi::accountById(const QString &id) const
{
    for (const NimbraAccountSPtr &account : m_accounts) {
        if (account->id() == id)
            return account;
    }
    return {};
}

void NimbraApi::setCurrentAccount(const NimbraAccountSPtr &account)
{
    // Compared by pointer, not by id. The member is set before the signal, so slots that read
    // currentAccount() see the new account; an empty pointer clears the choice.
    if (account == m_currentAccount)
        return;
    m_currentAccount = account;
    emit currentAccountChanged(account);
}

const std::array<NimbraApi::ProfileText, 1> NimbraApi::kProfileTexts{{
    {"username", &NimbraApi::m_userName},
}};

WzAsyncProgressSPtr NimbraApi::requestUserProfile()
{
    if (!m_auth)
        return {};
    WzAsyncProgressSPtr handle = m_auth->apiGet(QStringLiteral("/api/user/me"));
    connect(handle.data(), &WzAsyncProgress::finished, this, [this, answer = handle.data()](bool success) {
        // Cleared first, so that a failed or unreadable answer does not leave an earlier user's
        // name standing.
        for (const ProfileText &text : kProfileTexts)
            (this->*text.field).clear();
        if (!success)
            return;
        const QJsonDocument document = answer->jsonVariantResult();
        if (!document.isObject())
            return;
        const QJsonObject profile = document.object();
        for (const ProfileText &text : kProfileTexts)
            this->*text.field = profile.value(QLatin1String(text.member)).toString();
        const QString defaultId = profile.value(QLatin1String("defaultAccount")).toString();
        // The default account is found only among the accounts already listed, so the account list
        // has to be in before this answer. An account that is already current is kept.
        for (const NimbraAccountSPtr &account : std::as_const(m_accounts)) {
            if (account->id() != defaultId)
                continue;
            m_defaultAccount = account;
            if (!m_currentAccount)
                m_currentAccount = account;
        }
        m_config = profile.value(QLatin1String("config")).toObject();
    });
    return handle;
}

// Asks for the same address as requestUserProfile() but stores nothing: the caller learns from the
// handle whether the service accepts the sign-in.
WzAsyncProgressSPtr NimbraApi::checkLogin()
{
    if (!m_auth)
        return {};
    return m_auth->apiGet(QStringLiteral("/api/user/me"));
}

WzAsyncProgressSPtr NimbraApi::requestAccountList()
{
    if (!m_auth)
        return {};
    WzAsyncProgressSPtr handle = m_auth->apiGet(QStringLiteral("/api/account/list"));
    connect(handle.data(), &WzAsyncProgress::finished, this, [this, answer = handle.data()](bool success) {
        // A failed request empties the list, while a successful one whose body is no JSON array
        // keeps it and emits nothing.
        if (!success) {
            m_accounts.clear();
            emit accountsUpdated();
            return;
        }
        const auto find = [this](const QString &id) {
            // Of several records with one id, the last.
            for (qsizetype i = m_accounts.size() - 1; i >= 0; --i) {
                if (m_accounts.at(i)->id() == id)
                    return m_accounts.at(i);
            }
            return NimbraAccountSPtr();
        };
        const auto add = [this](const NimbraAccountSPtr &account) { m_accounts.append(account); };
        const auto drop = [this](const QSet<QString> &listed) {
            m_accounts.removeIf(
                [&listed](const NimbraAccountSPtr &account) { return !listed.contains(account->id()); });
        };
        if (mergeList<NimbraAccount>(answer->result().toByteArray(), find, add, drop))
            emit accountsUpdated();
    });
    return handle;
}

WzAsyncProgressSPtr NimbraApi::requestAccountListAndChoose()
{
    const WzAsyncProgressSPtr handle = requestAccountList();
    if (!handle)
        return {};
    // After the list's own completion, connected first, has taken the answer in.
    connect(handle.data(), &WzAsyncProgress::finished, this, [this](bool success) {
        // A current account from the profile or an earlier choice is not replaced. accountsUpdated
        // has gone out by now, so its listeners know the accounts before they hear which one is
        // current.
        if (success && !m_currentAccount && !m_accounts.isEmpty())
            setCurrentAccount(m_accounts.first());
    });
    return handle;
}

WzAsyncProgressSPtr NimbraApi::requestProjectList()
{
    if (!m_auth || !m_currentAccount)
        return {};
    const QString path = accountPath(m_currentAccount->id(), QStringLiteral("/projects"));
    if (path.isEmpty())
        return {};
    WzAsyncProgressSPtr handle = m_auth->apiGet(path);
    connect(handle.data(), &WzAsyncProgress::finished, this, [this, answer = handle.data()](bool success) {
        if (!success) {
            m_projects.clear();
            emit projectsUpdated();
            return;
        }
        const auto find = [this](const QString &id) { return m_projects.value(id); };
        const auto add = [this](const NimbraProjectSPtr &project) { m_projects.insert(project->id(), project); };
        const auto drop = [this](const QSet<QString> &listed) {
            m_projects.removeIf([&listed](const auto &entry) { return !listed.contains(entry.key()); });
        };
        if (mergeList<NimbraProject>(answer->result().toByteArray(), find, add, drop))
            emit projectsUpdated();
    });
    return handle;
}

WzAsyncProgressSPtr NimbraApi::requestAccountLimits(const NimbraAccountSPtr &account)
{
    if (!m_auth || !account)
        return {};
    const QString path = accountPath(account->id(), QStringLiteral("/limits"));
    if (path.isEmpty())
        return {};
    WzAsyncProgressSPtr handle = m_auth->apiGet(path);
    // Holding the account by shared pointer keeps the record alive until the answer, even if a new
    // account list drops it meanwhile.
    connect(handle.data(), &WzAsyncProgress::finished, this, [this, answer = handle.data(), account](bool success) {
        const QJsonDocument document = answer->jsonVariantResult();
        if (!success || !document.isObject())
            return;
        account->setLimits(document.object());
        emit accountLimitUpdated(account);
    });
    return handle;
}

WzAsyncProgressSPtr NimbraApi::requestUpdateSub(const NimbraAccountSPtr &account)
{
    if (!m_auth || !account)
        return {};
    const QString path = accountPath(account->id(), QStringLiteral("/updatesub"));
    if (path.isEmpty())
        return {};
    WzAsyncProgressSPtr handle = m_auth->apiGet(path);
    // The limits are fetched again after the update. The returned handle ends with the first
    // request, so the new figures are announced by accountLimitUpdated, not by that handle.
    connect(handle.data(), &WzAsyncProgress::finished, this, [this, account](bool success) {
        if (success)
            requestAccountLimits(account);
    });
    return handle;
}

void NimbraApi::slotUpdateSub()
{
    if (m_currentAccount)
        requestUpdateSub(m_currentAccount);
}

WzAsyncProgressSPtr NimbraApi::addProject(const NimbraAccountSPtr &account, const WzProject &project,
                                          const QString &folder)
{
    if (!m_auth || !account)
        return {};
    const QString path = accountPath(account->id(), QStringLiteral("/addproject"));
    if (path.isEmpty())
        return {};
    QJsonObject description = projectDescription(project);
    // A blank folder field reads as an empty string; the member is then left out and the service
    // names the folder.
    if (!folder.isEmpty())
        description.insert(QStringLiteral("folder"), folder);
    return m_auth->apiPost(path, compact(description));
}

WzAsyncProgressSPtr NimbraApi::updateProject(const WzProject &project)
{
    const QString path = projectPath(project.nimbraId(), QStringLiteral("/update"));
    if (!m_auth || path.isEmpty())
        return {};
    return m_auth->apiPut(path, compact(projectDescription(project)));
}

WzAsyncProgressSPtr NimbraApi::deleteProject(const QString &projectId)
{
    const QString path = projectPath(projectId, QStringLiteral("/delete"));
    if (!m_auth || path.isEmpty())
        return {};
    return m_auth->apiDelete(path);
}

WzAsyncProgressSPtr NimbraApi::requestFileInfo(const QString &projectId, const QStringList &fileNames)
{
    const QString path = projectPath(projectId, QStringLiteral("/fileinfo"));
    if (!m_auth || path.isEmpty())
        return {};
    return m_auth->apiPost(path,
                           compact(QJsonObject{{QStringLiteral("files"), QJsonArray::fromStringList(fileNames)}}));
}

WzAsyncProgressSPtr NimbraApi::invalidateProject(const QString &projectId)
{
    const QString path = projectPath(projectId, QStringLiteral("/invalidate"));
    if (!m_auth || path.isEmpty())
        return {};
    return m_auth->apiPost(path, QByteArray());
}

WzAsyncProgressSPtr NimbraApi::updateProjectStats(const QString &projectId)
{
    const QString path = projectPath(projectId, QStringLiteral("/update_stats"));
    if (!m_auth || path.isEmpty())
        return {};
    return m_auth->apiPost(path, QByteArray());
}

WzAsyncProgressSPtr NimbraApi::uploadFile(const QString &localPath, const QString &remoteName, const QString &projectId)
{
    if (!m_auth)
        return {};
    // Unlike the short requests above, this makes its own handle, so that a refused name or a file
    // that cannot be opened reaches the caller as a failed upload with a message, and not as an
    // empty handle.
    WzAsyncProgressSPtr handle = WzAsyncProgress::create();
    handle->setLabel(tr("Uploading Image..."));
    const QString name = NimbraPaths::relativeName(remoteName);
    const QString path = projectPath(projectId, QStringLiteral("/upload/") + name);
    // Both are tested: with an empty name the path would still end in "/upload/" and look
    // complete.
    if (name.isEmpty() || path.isEmpty()) {
        failLater(handle, tr("Not a file name inside the output: %1").arg(remoteName));
        return handle;
    }
    // file-gate: uploads the files of an output the user publishes, each listed by the publish plan from the output's
    // folder
    auto *file = new QFile(localPath);
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        const QString error = QStringLiteral("error opening  file ") + localPath;
        qCDebug(lcCloud).noquote() << error;
        failLater(handle, error);
        return handle;
    }
    QNetworkRequest request(m_auth->endpoints().apiUrl(path));
    request.setRawHeader("Authorization", "Bearer " + m_auth->accessToken(true).toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    request.setHeader(QNetworkRequest::ContentLengthHeader, file->size());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    // file-gate: uploads the files of an output the user publishes, each listed by the publish plan from the output's
    // folder
    QNetworkReply *reply = m_auth->network()->post(request, file);
    file->setParent(reply); // read while the request runs, closed with it
    // A cancel ends the transfer at once, not when the next bytes have gone out.
    connect(handle.data(), &WzAsyncProgress::canceled, reply, &QNetworkReply::abort);
    // Counted in KiB because the handle is given int values: 3 GiB is 3221225472 bytes, too many
    // for an int, but 3145728 KiB. A total of 0 is skipped and the last values stay.
    connect(reply, &QNetworkReply::uploadProgress, handle.data(), [handle](qint64 sent, qint64 total) {
        if (total != 0) {
            handle->setValue(int(sent / bytesPerKibibyte));
            handle->setMaximum(int(total / bytesPerKibibyte));
        }
    });
    // The captured handle stays alive as long as the reply, even if the caller lets go of it. A
    // cancel comes through here too, as abort() makes the reply finish.
    connect(reply, &QNetworkReply::finished, this, [this, reply, handle, remoteName] {
        reply->deleteLater();
        const QByteArray body = WzReplyCap::read(reply);
        // Passes on the status with the Authorization header this request was sent with, since the
        // current token may have changed during a long upload.
        if (m_auth)
            m_auth->noteHttpStatus(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                                   reply->request().rawHeader("Authorization"));
        if (WzReplyCap::succeeded(reply)) {
            handle->finish(true);
            return;
        }
        // A cancelled upload still finishes as failed, but without a message, as it was ended on
        // purpose.
        if (!handle->isCanceled()) {
            qCDebug(lcCloud).noquote() << QLatin1String("File: ") + remoteName;
            qCCritical(lcCloud).noquote()
                << "Nimbra error upload:"
                << QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error());
            handle->reportError(tr("%1 could not be uploaded: %2").arg(remoteName, uploadFailure(reply, body)));
        }
        handle->finish(false);
    });
    return handle;
}

QString NimbraApi::uploadFailure(QNetworkReply *reply, const QByteArray &body) const
{
    QString reason = NimbraAuth::replyErrorText(reply);
    // The service's own reason, when it gave one.
    // Bounded: an answer of the service within its reply cap.
    const QJsonDocument answer = QJsonDocument::fromJson(body);
    // A JSON object goes through serviceReason(); another body is taken as text, cut to 300 bytes
    // before it is decoded.
    const QString serviceReason = answer.isObject() ? NimbraAuth::serviceReason(answer.object())
                                                    : QString::fromUtf8(body.left(maxServiceReasonLength)).trimmed();
    // A reply beyond its cap adds nothing to the message. Otherwise "Not found" with the reason
    // "no such project" reads "Not found (no such project)".
    if (!serviceReason.isEmpty() && !WzReplyCap::exceeded(reply))
        reason += QStringLiteral(" (") + serviceReason.left(maxServiceReasonLength) + QLatin1Char(')');
    return m_auth ? m_auth->redacted(reason) : reason;
}

WzAsyncProgressSPtr NimbraApi::requestPreview(const QString &projectId)
{
    const NimbraProjectSPtr project = m_projects.value(projectId);
    // A failure is remembered in the record, so a broken preview is not requested again while that
    // flag stays set; a request still running is not doubled.
    if (!m_auth || !project || project->previewLoading() || project->previewFailed())
        return {};
    project->setPreviewLoading(true);
    WzAsyncProgressSPtr handle = WzAsyncProgress::create();
    // The file name is appended directly, so publicUrl() has to end with a slash.
    const QUrl address(project->publicUrl() + QStringLiteral("preview.jpg"));
    if (!NimbraEndpoints::isWebAddress(address)) {
        // Only web addresses: a "file:" or "qrc:" address from the service reads nothing here.
        project->setPreviewLoading(false);
        project->setPreviewFailed(true);
        qCDebug(lcCloud) << "Download Image error: not a web address";
        failLater(handle, QString());
        return handle;
    }
    // file-gate: a request to the cloud service's https address, never a file
    QNetworkReply *reply = m_auth->network()->get(QNetworkRequest(address));
    // The project is held by shared pointer and outlives its removal from m_projects. The loading
    // flag goes on both outcomes, or no further preview could be requested.
    connect(reply, &QNetworkReply::finished, this, [reply, handle, project] {
        reply->deleteLater();
        project->setPreviewLoading(false);
        const QByteArray body = WzReplyCap::read(reply);
        if (!WzReplyCap::succeeded(reply)) {
            qCDebug(lcCloud).noquote() << "Download Image error:" << NimbraAuth::replyErrorText(reply);
            project->setPreviewFailed(true);
            handle->finish(false);
            return;
        }
        project->setPreview(body);
        handle->finish(true);
    });
    return handle;
}

void NimbraApi::logout()
{
    if (!m_auth)
        return;
    m_auth->revokeTallowmereToken();
    // Signed out here whatever the service answers, also offline: nothing stays stored.
    m_auth->forgetRefreshTokens();
    // The access token is cleared only in the completion, so it is still set while this request is
    // being sent.
    const WzAsyncProgressSPtr handle = m_auth->apiGet(QStringLiteral("/api/logout"));
    // The completion ignores the outcome: a failed logout request clears the tokens and records
    // just as a successful one does.
    connect(handle.data(), &WzAsyncProgress::finished, this, [this] {
        if (m_auth) {
            m_auth->setAccessToken(QString(), true);
            m_auth->setRefreshToken(QString(), true);
        }
        m_projects.clear();
        m_accounts.clear();
        // Noted before the reset, so that currentAccountChanged is sent only if an account was
        // current. Projects and accounts are empty by then, so a listener does not find old
        // records.
        const bool hadAccount = !m_currentAccount.isNull();
        m_currentAccount.reset();
        if (hadAccount)
            emit currentAccountChanged(NimbraAccountSPtr());
        m_defaultAccount.reset();
        emit accountsUpdated();
        emit projectsUpdated();
    });
}

#pragma once
// The program's one client of the cloud service's REST interface. It keeps what the service
// said: the user's accounts, the current and the default account, and the current account's
// projects, as records that stay the same objects while their ids keep being listed. Every
// request returns at once a handle (null when the request is not made); this client's own
// completion runs first, so callers see the updated records when `finished` arrives.
//
// Ids and file names reach request paths only percent-encoded per segment; an id or name that
// would leave its place ("..", an absolute name) gives no request.
#include "cloud/nimbraaccount.h"
#include "cloud/nimbraproject.h"
#include "image/wzasyncprogress.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <array>

class NimbraAuth;
class QNetworkReply;
class WzProject;

class NimbraApi : public QObject
{
    Q_OBJECT
public:
    explicit NimbraApi(NimbraAuth *auth, QObject *parent = nullptr);

    NimbraAuth *auth() const;
    NimbraAccountSPtr currentAccount() const { return m_currentAccount; }
    NimbraAccountSPtr defaultAccount() const { return m_defaultAccount; }
    QList<NimbraAccountSPtr> accounts() const { return m_accounts; }
    QMap<QString, NimbraProjectSPtr> projects() const { return m_projects; }
    QString userName() const { return m_userName; }
    QJsonObject config() const { return m_config; }
    // The texts the profile answer gives (its members and where they are kept), as written.
    struct ProfileText
    {
        const char *member;
        QString NimbraApi::*field;
    };
    static const std::array<ProfileText, 1> kProfileTexts;

    NimbraAccountSPtr accountById(const QString &id) const;
    void setCurrentAccount(const NimbraAccountSPtr &account);

    WzAsyncProgressSPtr requestUserProfile();
    // The profile request, left to the caller: a JSON object with "error" means no valid login.
    WzAsyncProgressSPtr checkLogin();
    WzAsyncProgressSPtr requestAccountLimits(const NimbraAccountSPtr &account);
    WzAsyncProgressSPtr requestUpdateSub(const NimbraAccountSPtr &account);
    // The project's cloud description, with "folder" when the folder is not empty.
    WzAsyncProgressSPtr addProject(const NimbraAccountSPtr &account, const WzProject &project, const QString &folder);
    WzAsyncProgressSPtr updateProject(const WzProject &project);
    WzAsyncProgressSPtr deleteProject(const QString &projectId);
    // Which of these files (names relative to the project) the service holds, with size and time.
    WzAsyncProgressSPtr requestFileInfo(const QString &projectId, const QStringList &fileNames);
    WzAsyncProgressSPtr invalidateProject(const QString &projectId);
    WzAsyncProgressSPtr updateProjectStats(const QString &projectId);
    // Streams the file as the body. Always returns a handle: a file that cannot be opened or a
    // name that cannot be sent fails it after the caller has connected. A cancel of the handle
    // aborts the transfer; a failure's text names the file.
    WzAsyncProgressSPtr uploadFile(const QString &localPath, const QString &remoteName, const QString &projectId);
    // Downloads "preview.jpg" of a listed project once; null when it is not listed, loading or failed.
    WzAsyncProgressSPtr requestPreview(const QString &projectId);
    // Revokes the maker sign-in, forgets both refresh tokens at once (also where the service
    // cannot be reached), logs out, and forgets everything.
    void logout();

    // The cloud description of a project: name, published, project type.
    static QJsonObject projectDescription(const WzProject &project);

signals:
    void projectsUpdated();
    void accountsUpdated();
    void accountLimitUpdated(NimbraAccountSPtr account);
    void currentAccountChanged(NimbraAccountSPtr account);
    // From the sign-in listener's thread: the cloud pages changed the subscription.
    void updateSub();

public slots:
    WzAsyncProgressSPtr requestProjectList();
    WzAsyncProgressSPtr requestAccountList();
    // The account list; once it is there and no account is current, its first becomes current,
    // as a sign-in needs for publishing.
    WzAsyncProgressSPtr requestAccountListAndChoose();
    void slotUpdateSub();

private:
    // "/api/project/<id>" + tail; empty when the id cannot be sent.
    static QString projectPath(const QString &projectId, const QString &tail);
    static QString accountPath(const QString &accountId, const QString &tail);
    // Why an upload failed: the network's error and the service's reason, without any token.
    QString uploadFailure(QNetworkReply *reply, const QByteArray &body) const;

    QPointer<NimbraAuth> m_auth;
    QString m_userName;
    NimbraAccountSPtr m_defaultAccount;
    NimbraAccountSPtr m_currentAccount;
    QJsonObject m_config;
    QMap<QString, NimbraProjectSPtr> m_projects;
    QList<NimbraAccountSPtr> m_accounts;
};

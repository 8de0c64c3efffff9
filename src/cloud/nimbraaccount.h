#pragma once
// One cloud account of the user as the service reports it: its names, its folder and its
// limits. Records are shared by pointer and updated in place while the service lists their id.
#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QSharedPointer>
#include <QString>

#include <array>

class NimbraAccount : public QObject
{
    Q_OBJECT
public:
    NimbraAccount() = default;

    // An element of the account list; limits are taken only when the object has "limits".
    bool fromJson(const QJsonObject &object);
    // The reply of the limits request.
    void setLimits(const QJsonObject &limits);

    QString id() const { return m_id; }
    QString accountName() const { return m_accountName; }
    QString accountLabel() const { return m_accountLabel; }
    QString folder() const { return m_folder; }
    QDateTime created() const { return m_created; }
    qint64 storageUsage() const { return m_storageUsage; }
    qint64 storageLimit() const { return m_storageLimit; }
    int totalPlans() const { return m_totalPlans; }
    int activePlans() const { return m_activePlans; }
    int userLimit() const { return m_userLimit; }
    int userUsage() const { return m_userUsage; }
    int projectUsage() const { return m_projectUsage; }
    int projectLimit() const { return m_projectLimit; }

    // The texts a record takes from the service's answer (its members and where they are kept), as
    // written: names, labels and folders are shown as text wherever they go.
    struct ReceivedText
    {
        const char *member;
        QString NimbraAccount::*field;
    };
    static const std::array<ReceivedText, 3> kReceivedTexts;

signals:
    void accountLimitsUpdated(qlonglong usage, qlonglong limit);

private:
    QString m_id;
    QString m_accountName;
    QString m_accountLabel;
    QString m_folder;
    QDateTime m_created;
    qint64 m_storageUsage = 0;
    qint64 m_storageLimit = 0;
    int m_totalPlans = 0;
    int m_activePlans = 0;
    int m_userLimit = 0;
    int m_userUsage = 0;
    int m_projectUsage = 0;
    int m_projectLimit = 0;
};

using NimbraAccountSPtr = QSharedPointer<NimbraAccount>;

// Reading the service's JSON: ISO 8601 date-times with or without milliseconds, and whole
// numbers that fall back to 0 when they are not whole or do not fit.
namespace NimbraJson {
QDateTime dateTime(const QJsonValue &value);
qint64 int64(const QJsonValue &value);
int int32(const QJsonValue &value);
} // namespace NimbraJson

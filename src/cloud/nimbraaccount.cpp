/*
 * Turns the service's JSON into account records. Limits come in two shapes: fromJson() reads plain
 * numbers from an account's "limits", while setLimits() reads one object per group with "usage"
 * and "limit" inside. Usage and user figures come only from setLimits(), which also announces the
 * storage values. Values of the wrong type do not fail but read as empty or 0.
 */
#include "cloud/nimbraaccount.h"

#include <QJsonValue>

#include <cmath>
#include <limits>

namespace NimbraJson {

QDateTime dateTime(const QJsonValue &value)
{
    return QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
}

qint64 int64(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    // Doubles hold every whole number up to 2^53 exactly; the service's counts stay far below.
    constexpr double limit = 9007199254740992.0;
    // 1.5 becomes 0 rather than 1, and 2^53 itself is still accepted.
    if (std::floor(number) != number || std::fabs(number) > limit)
        return 0;
    return qint64(number);
}

int int32(const QJsonValue &value)
{
    const qint64 number = int64(value);
    // 3000000000 becomes 0 instead of wrapping to a negative number; -1 passes, which the publish
    // dialog takes as no project limit.
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return 0;
    return int(number);
}

} // namespace NimbraJson

const std::array<NimbraAccount::ReceivedText, 3> NimbraAccount::kReceivedTexts{{
    {"accountName", &NimbraAccount::m_accountName},
    {"accountLabel", &NimbraAccount::m_accountLabel},
    {"folder", &NimbraAccount::m_folder},
}};

bool NimbraAccount::fromJson(const QJsonObject &object)
{
    m_id = object.value(QLatin1String("_id")).toString();
    for (const ReceivedText &received : kReceivedTexts)
        this->*received.field = object.value(QLatin1String(received.member)).toString();
    m_created = NimbraJson::dateTime(object.value(QLatin1String("created")));
    // Without this test, a list entry lacking "limits" would set the figures of an earlier
    // setLimits() to 0.
    if (object.contains(QLatin1String("limits"))) {
        const QJsonObject limits = object.value(QLatin1String("limits")).toObject();
        m_storageLimit = NimbraJson::int64(limits.value(QLatin1String("storage")));
        m_projectLimit = NimbraJson::int32(limits.value(QLatin1String("projectLimit")));
        m_activePlans = NimbraJson::int32(limits.value(QLatin1String("activePlans")));
        m_totalPlans = NimbraJson::int32(limits.value(QLatin1String("totalPlans")));
    }
    return true;
}

void NimbraAccount::setLimits(const QJsonObject &limits)
{
    // A missing group reads as an empty object and its number as 0, so an incomplete reply resets
    // what it leaves out.
    const auto usage = [&limits](const char *group) {
        return limits.value(QLatin1String(group)).toObject().value(QLatin1String("usage"));
    };
    const auto limit = [&limits](const char *group) {
        return limits.value(QLatin1String(group)).toObject().value(QLatin1String("limit"));
    };
    m_storageUsage = NimbraJson::int64(usage("storage"));
    m_storageLimit = NimbraJson::int64(limit("storage"));
    m_projectUsage = NimbraJson::int32(usage("projects"));
    m_projectLimit = NimbraJson::int32(limit("projects"));
    m_userUsage = NimbraJson::int32(usage("user"));
    m_userLimit = NimbraJson::int32(limit("user"));
    emit accountLimitsUpdated(m_storageUsage, m_storageLimit);
}

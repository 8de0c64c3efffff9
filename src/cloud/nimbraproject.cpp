/*
 * Fills a project record from the service's JSON and turns it into what the user is shown.
 * fromJson can run again on the same object and leaves the preview state alone, so a new listing
 * does not drop a downloaded picture. The preview bytes come in through setPreview and are decoded
 * on each call of previewImage, while statsToolTip reads the counters that fromJson stored.
 */
#include "cloud/nimbraproject.h"

#include "base/wzreaderkinds.h"
#include "base/wztextutils.h"
#include "cloud/nimbraaccount.h"
#include "image/formats/wzboundedpicture.h"

#include <QCoreApplication>
#include <QLocale>

// fromJson walks these rows, so a further text needs only a row here and a larger array size.
const std::array<NimbraProject::ReceivedText, 2> NimbraProject::kReceivedTexts{{
    {"name", &NimbraProject::m_name},
    {"folder", &NimbraProject::m_folder},
}};

bool NimbraProject::fromJson(const QJsonObject &object)
{
    // A member that is missing or not a string gives an empty text, so a repeated call clears the
    // old value.
    const auto text = [&object](const char *key) { return object.value(QLatin1String(key)).toString(); };
    m_id = text("_id");
    for (const ReceivedText &received : kReceivedTexts)
        this->*received.field = text(received.member);
    m_publicUrl = text("publicUrl");
    m_privateUrl = text("privateUrl");
    m_account = text("account");
    m_created = NimbraJson::dateTime(object.value(QLatin1String("created")));
    m_size = NimbraJson::int64(object.value(QLatin1String("size")));
    m_fileCount = NimbraJson::int32(object.value(QLatin1String("fileCount")));
    const QJsonObject stats = object.value(QLatin1String("stats")).toObject();
    const QJsonObject total = stats.value(QLatin1String("total")).toObject();
    const QJsonObject lastMonth = stats.value(QLatin1String("lastMonth")).toObject();
    m_totalViews = NimbraJson::int64(total.value(QLatin1String("launchCnt")));
    m_totalRequests = NimbraJson::int64(total.value(QLatin1String("requestCnt")));
    m_totalTraffic = NimbraJson::int64(total.value(QLatin1String("transferBytes")));
    m_lastMonthViews = NimbraJson::int64(lastMonth.value(QLatin1String("launchCnt")));
    m_lastMonthRequests = NimbraJson::int64(lastMonth.value(QLatin1String("requestCnt")));
    m_lastMonthTraffic = NimbraJson::int64(lastMonth.value(QLatin1String("transferBytes")));
    m_custom = object.value(QLatin1String("custom")).toArray();
    return true;
}

QString NimbraProject::statsToolTip() const
{
    // Each arg fills the lowest marker left, so the calls must keep this order.
    return QCoreApplication::translate("NimbraProject",
                                       "Last Month:<br>%L1 Views, %2 Traffic<br>Total:<br> %L3 Views, %4 Traffic")
        .arg(m_lastMonthViews)
        .arg(formatByteSize(m_lastMonthTraffic))
        .arg(m_totalViews)
        .arg(formatByteSize(m_totalTraffic));
}

QImage NimbraProject::previewImage(QString *refusal) const
{
    // Having no bytes yet is not an error: refusal stays untouched, unlike after a failed decode.
    if (m_preview.isEmpty())
        return QImage();
    // A small picture of the project, within its own bounds.
    QString why;
    const QImage image = decodeBoundedQImage(m_preview, CloudPreviewBounds, &why);
    if (refusal && image.isNull())
        *refusal = tr("The preview of \"%1\" cannot be shown: %2.").arg(m_name, why);
    return image;
}

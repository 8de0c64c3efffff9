#pragma once
// One project hosted on the cloud service: names, addresses, size, statistics, and its preview
// image once downloaded. Shared by pointer and updated in place while the service lists its id.
#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QSharedPointer>
#include <QString>

#include <array>

class NimbraProject : public QObject
{
    Q_OBJECT
public:
    NimbraProject() = default;

    // Overwrites every field but the preview's.
    bool fromJson(const QJsonObject &object);
    // Views and traffic of the last month and in total, for a tool tip.
    QString statsToolTip() const;
    // The downloaded preview; a null image until it is there or when it cannot be decoded, with why
    // in refusal when one is given (a sentence that names the project).
    QImage previewImage(QString *refusal = nullptr) const;

    QString id() const { return m_id; }
    QString name() const { return m_name; }
    QString folder() const { return m_folder; }
    QString publicUrl() const { return m_publicUrl; }
    QString privateUrl() const { return m_privateUrl; }
    QString account() const { return m_account; }
    QDateTime created() const { return m_created; }
    qint64 size() const { return m_size; }
    int fileCount() const { return m_fileCount; }
    qint64 totalViews() const { return m_totalViews; }
    qint64 totalRequests() const { return m_totalRequests; }
    qint64 totalTraffic() const { return m_totalTraffic; }
    qint64 lastMonthViews() const { return m_lastMonthViews; }
    qint64 lastMonthRequests() const { return m_lastMonthRequests; }
    qint64 lastMonthTraffic() const { return m_lastMonthTraffic; }
    QJsonArray custom() const { return m_custom; }

    bool previewLoading() const { return m_previewLoading; }
    bool previewFailed() const { return m_previewFailed; }
    QByteArray preview() const { return m_preview; }
    void setPreviewLoading(bool loading) { m_previewLoading = loading; }
    void setPreviewFailed(bool failed) { m_previewFailed = failed; }
    void setPreview(const QByteArray &preview) { m_preview = preview; }

    // The texts a record takes from the service's answer (its members and where they are kept), as
    // written: names and folders are shown as text wherever they go.
    struct ReceivedText
    {
        const char *member;
        QString NimbraProject::*field;
    };
    static const std::array<ReceivedText, 2> kReceivedTexts;

private:
    QString m_id;
    QString m_name;
    QString m_folder;
    QString m_publicUrl;
    QString m_privateUrl;
    QString m_account;
    QDateTime m_created;
    qint64 m_size = 0;
    int m_fileCount = 0;
    qint64 m_totalViews = 0;
    qint64 m_totalRequests = 0;
    qint64 m_totalTraffic = 0;
    qint64 m_lastMonthViews = 0;
    qint64 m_lastMonthRequests = 0;
    qint64 m_lastMonthTraffic = 0;
    QJsonArray m_custom;
    bool m_previewLoading = false;
    bool m_previewFailed = false;
    QByteArray m_preview;
};

using NimbraProjectSPtr = QSharedPointer<NimbraProject>;

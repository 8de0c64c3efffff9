#pragma once

#include <QMap>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkReply;

enum class VideoDataItem : qint32 { Title = 0, Description = 1 };

struct VideoDataRequest
{
    VideoDataItem item = VideoDataItem::Title;
    qint32 platform = 0;            // 0 YouTube, 1 Vimeo
    QNetworkReply *reply = nullptr; // owned by the network access manager
};

// Asks a video platform for the title or description of a video given by its platform id; the
// text arrives later through returnDataItem. Settings, group "video":
//  "youtubeapikey"   the key of the YouTube data interface; without one nothing is asked of YouTube.
//  "youtubeapihost"  the address of the YouTube data interface, "https://www.googleapis.com".
//  "vimeoapihost"    the address of the Vimeo interface, "https://vimeo.com".
// Requests go over HTTPS; plain HTTP is taken only for a loopback address such as 127.0.0.1.
class WzDataFromVideo : public QObject
{
    Q_OBJECT

public:
    WzDataFromVideo();
    ~WzDataFromVideo() override;

    void requestVimeoDataItem(const QString &id, VideoDataItem item);
    void requestYouTubeDataItem(const QString &id, VideoDataItem item);

    // The address of a platform's interface from its setting: only scheme, host and port are
    // taken; an empty address when the setting names none that may be used.
    static QUrl serviceAddress(const QString &setting);
    // A video id as the platforms hand them out; anything else is never sent.
    static bool isValidVideoId(const QString &id);

signals:
    void returnDataItem(const QString &id, VideoDataItem dataItem, const QString &value);

public slots:
    void requestFinished(QNetworkReply *reply);

private:
    // The checked address for a request about the video; empty when nothing may be sent.
    static QUrl requestAddress(const QString &id, const char *hostKey, const QString &defaultHost);
    void send(const QString &id, VideoDataItem item, qint32 platform, const QUrl &url);

    QMap<QString, VideoDataRequest> m_pending; // one pending request per video id
    QNetworkAccessManager m_manager{this};
};

/*
 * Asks YouTube or Vimeo for the title or description of a video and passes the answer on as a
 * signal. A request method checks the id, builds the address from the settings and hands it to
 * send(), which records the reply under the video id. When the network manager reports a reply as
 * finished, requestFinished() finds its record, takes it out and reads the wanted member from the
 * JSON. Where a check, the transfer or the parsing fails, no signal is emitted, so a caller must
 * not wait for one.
 */
#include "skin/video/wzdatafromvideo.h"

#include "base/wzreplycap.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSettings>
#include <QUrlQuery>

Q_LOGGING_CATEGORY(lcVideoData, "rotavista.videodata", QtInfoMsg)

namespace {

constexpr qint32 kYouTube = 0;
constexpr qint32 kVimeo = 1;

QString videoSetting(const char *key, const QString &fallback = QString())
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("video"));
    // The fallback stands in for an absent key alone; a key stored as blank gives an empty text,
    // and with it no request.
    return settings.value(QLatin1String(key), fallback).toString().trimmed();
}

} // namespace

WzDataFromVideo::WzDataFromVideo()
{
    connect(&m_manager, &QNetworkAccessManager::finished, this, &WzDataFromVideo::requestFinished);
}

WzDataFromVideo::~WzDataFromVideo()
{
    // Replies still open are dropped with the manager, unanswered.
    m_manager.disconnect(this);
}

// Reduces a setting to scheme, host and port; a path, query or user name in it is dropped. Plain
// http is accepted just for a numeric loopback address, since QHostAddress looks up no names. An
// empty URL means the setting cannot be used.
QUrl WzDataFromVideo::serviceAddress(const QString &setting)
{
    QString text = setting.trimmed();
    if (text.isEmpty())
        return QUrl();
    // Done before parsing, because a bare host with a port could otherwise have its host taken for
    // the scheme.
    if (!text.contains(QLatin1String("://")))
        text.prepend(QLatin1String("https://"));
    const QUrl given(text, QUrl::StrictMode);
    if (!given.isValid() || given.host().isEmpty())
        return QUrl();
    const QString scheme = given.scheme().toLower();
    const bool loopback = QHostAddress(given.host()).isLoopback();
    if (scheme != QLatin1String("https") && !(scheme == QLatin1String("http") && loopback))
        return QUrl();
    QUrl url;
    url.setScheme(scheme);
    url.setHost(given.host());
    // Without a port in the setting this is -1, which leaves the new URL's port unset.
    url.setPort(given.port());
    return url;
}

bool WzDataFromVideo::isValidVideoId(const QString &id)
{
    // The id becomes part of a path or query, so characters such as "/", "?" and "&" must not get
    // in. An empty id does not match either.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return pattern.match(id).hasMatch();
}

QUrl WzDataFromVideo::requestAddress(const QString &id, const char *hostKey, const QString &defaultHost)
{
    if (!isValidVideoId(id)) {
        qCInfo(lcVideoData) << "Not a video id:" << id;
        return QUrl();
    }
    const QUrl url = serviceAddress(videoSetting(hostKey, defaultHost));
    if (url.isEmpty())
        qCWarning(lcVideoData).noquote()
            << QStringLiteral("The setting video/%1 names no HTTPS address").arg(QLatin1String(hostKey));
    return url;
}

void WzDataFromVideo::requestVimeoDataItem(const QString &id, VideoDataItem item)
{
    QUrl url = requestAddress(id, "vimeoapihost", QStringLiteral("https://vimeo.com"));
    if (url.isEmpty())
        return;
    url.setPath(QStringLiteral("/api/v2/video/%1.json").arg(id));
    send(id, item, kVimeo, url);
}

void WzDataFromVideo::requestYouTubeDataItem(const QString &id, VideoDataItem item)
{
    const QString key = videoSetting("youtubeapikey");
    // Checked first, so without a key neither the id nor the host setting is looked at.
    if (key.isEmpty()) {
        qCInfo(lcVideoData) << "No YouTube API key in the settings (video/youtubeapikey): no lookup";
        return;
    }
    QUrl url = requestAddress(id, "youtubeapihost", QStringLiteral("https://www.googleapis.com"));
    if (url.isEmpty())
        return;
    url.setPath(QStringLiteral("/youtube/v3/videos"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("id"), id);
    query.addQueryItem(QStringLiteral("key"), key);
    query.addQueryItem(QStringLiteral("part"), QStringLiteral("snippet,contentDetails"));
    query.addQueryItem(QStringLiteral("type"), QStringLiteral("video"));
    url.setQuery(query);
    send(id, item, kYouTube, url);
}

void WzDataFromVideo::send(const QString &id, VideoDataItem item, qint32 platform, const QUrl &url)
{
    // A request still open for the same id is replaced: its reply is ignored when it comes.
    // file-gate: asks the video site's https address for a video's title and length, never a file
    QNetworkReply *reply = m_manager.get(QNetworkRequest(url));
    // Set before control returns to the event loop, so the cap is in place when data arrives.
    WzReplyCap::limit(reply, VideoSiteReplyBounds);
    // The key is the id alone: asking for the description while the title is still under way gives
    // up the title.
    m_pending.insert(id, VideoDataRequest{item, platform, reply});
}

void WzDataFromVideo::requestFinished(QNetworkReply *reply)
{
    // Deletion waits for the event loop, so the reply can still be read below.
    reply->deleteLater();
    const QByteArray body = WzReplyCap::read(reply);
    auto it = m_pending.begin();
    // Searched by reply, not by id, so a reply that was replaced finds no entry and is ignored.
    while (it != m_pending.end() && it->reply != reply)
        ++it;
    if (it == m_pending.end())
        return;
    const QString id = it.key();
    const VideoDataRequest request = it.value();
    // Taken out before anything is emitted, so that a receiver may ask again for the same id.
    m_pending.erase(it);
    if (!WzReplyCap::succeeded(reply)) {
        qCInfo(lcVideoData) << "Video data request failed:"
                            << (WzReplyCap::exceeded(reply) ? QStringLiteral("the answer is too large")
                                                            : reply->errorString());
        return;
    }

    QJsonObject object;
    if (request.platform == kVimeo) {
        // An array holding one object.
        const qsizetype first = body.indexOf('{');
        // Cuts the object out of its array: in [{"title":"A"}] the braces are at 1 and 13, so 13
        // bytes from 1 are parsed. With the brackets left on, object() would be empty.
        const qsizetype last = body.lastIndexOf('}');
        if (first < 0 || last < first)
            return;
        // Bounded: an answer within its reply cap.
        object = QJsonDocument::fromJson(body.mid(first, last - first + 1)).object();
    } else {
        // Bounded: an answer within its reply cap.
        const QJsonValue items = QJsonDocument::fromJson(body).object().value(QLatin1String("items"));
        // An empty list is no special case: at(0) then gives an undefined value, which turns into
        // an empty object.
        if (items.isArray())
            object = items.toArray().at(0).toObject().value(QLatin1String("snippet")).toObject();
    }
    const QLatin1String member =
        request.item == VideoDataItem::Title ? QLatin1String("title") : QLatin1String("description");
    // A missing member emits nothing, while one that is present but empty is passed on as an empty
    // text.
    if (object.contains(member))
        emit returnDataItem(id, request.item, object.value(member).toVariant().toString());
}

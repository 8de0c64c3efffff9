/*
 * Turns a pasted video address into the id of the video and shows that id as a link. An edited
 * address goes from urlEditingFinished() to parseUrl(), which accepts it, refuses it or starts a
 * network lookup that networkRequestFinished() completes later. The current id, the last address
 * and the pending lookup belong together: a refusal restores the earlier id and address, and
 * whatever replaces or clears the id also drops the lookup. The owner hears of an accepted or
 * cleared id through editingFinished.
 */
#include "widgets/fields/wzvideoidedit.h"

#include "widgets/controls/wzinfoicon.h"
#include "widgets/controls/wzlinks.h"
#include "widgets/controls/wzrichtextguard.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSettings>
#include <QUrlQuery>

// The platforms' hosts are settings so that a different (or local) host can stand in.
namespace {

// The settings are read on every call, so a changed host applies to the next address without a
// restart.
QString setting(const char *key, const char *fallback)
{
    return QSettings().value(QLatin1String(key), QLatin1String(fallback)).toString();
}
QString youTubeHost()
{
    return setting("video/youtubehost", "youtube.com");
}
QString youTubeShortHost()
{
    return setting("video/youtubeshorthost", "youtu.be");
}
QString vimeoHost()
{
    return setting("video/vimeohost", "vimeo.com");
}

bool isHost(const QString &host, const QString &expected)
{
    return host.compare(expected, Qt::CaseInsensitive) == 0
           || host.compare(QLatin1String("www.") + expected, Qt::CaseInsensitive) == 0;
}

// Ids are put into the page's player configuration and shown as links: only the
// characters the platforms use in ids and in the start-time suffixes they allow.
bool validYouTubeId(const QString &id)
{
    // An id may be followed by one suffix that starts with "&", so "abc_1&t=42" passes while
    // "abc/1" does not.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]+(&[A-Za-z0-9_.=&%-]*)?$"));
    return pattern.match(id).hasMatch();
}

bool validVimeoId(const QString &id)
{
    // Digits come first, then optionally a slash with a second alphanumeric part, then optionally
    // a fragment, as in "123/ab4#t=10s".
    static const QRegularExpression pattern(QStringLiteral("^[0-9]+(/[A-Za-z0-9]+)?(#[A-Za-z0-9_.=&:%-]*)?$"));
    return pattern.match(id).hasMatch();
}

// Empty text passes as well, so callers have to test for it separately.
bool digitsOnly(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^\\d*$"));
    return digits.match(text).hasMatch();
}

// Applying this twice changes nothing, which matters because parseUrl() hands an already completed
// address to youTubeId() and vimeoId(), and they complete it again.
QString withScheme(const QString &address)
{
    return address.startsWith(QLatin1String("http")) ? address : QStringLiteral("https://") + address;
}

} // namespace

IdLabel::IdLabel(QWidget *parent)
    : QLabel(QStringLiteral("-"), parent)
{
    WzRichTextGuard::markOwnRichText(this);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

void IdLabel::showContextMenu(QPoint point)
{
    QMenu menu;
    QAction *clear = menu.addAction(tr("Clear"));
    // exec() returns null when the menu is dismissed, so nothing is cleared then.
    if (menu.exec(mapToGlobal(point)) == clear)
        emit clearId();
}

WzVideoIdEdit::WzVideoIdEdit(QWidget *parent)
    : QWidget(parent)
{
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_label = new IdLabel(this);
    m_layout->addWidget(m_label);
    m_layout->addSpacing(10);
    m_edit = new QLineEdit(this);
    m_layout->addWidget(m_edit);
    connect(m_label, &QWidget::customContextMenuRequested, m_label, &IdLabel::showContextMenu);
    connect(m_label, &QLabel::linkActivated, this, &WzVideoIdEdit::idClicked);
    connect(m_label, &IdLabel::clearId, this, &WzVideoIdEdit::idCleared);
    connect(m_edit, &QLineEdit::editingFinished, this, &WzVideoIdEdit::urlEditingFinished);
}

void WzVideoIdEdit::setVideoSource(int source)
{
    // Setting the same source again must not wipe the id and the address.
    if (source == m_source)
        return;
    m_source = source;
    m_id.clear();
    m_lastUrl.clear();
    m_pending = nullptr;
    refreshLabel();
    m_edit->clear();
    // m_info is a QPointer and turns null on deletion. For a source other than the two below it
    // stays null, and no icon is added to the layout.
    delete m_info;
    if (source == YouTube)
        m_info = new WzInfoIcon(tr("Paste the YouTube video URL here!"));
    else if (source == Vimeo)
        m_info = new WzInfoIcon(tr("Paste the Vimeo video URL here!"));
    if (m_info)
        m_layout->addWidget(m_info);
}

// Takes the id as given, without the checks made on addresses, and sends no signal.
void WzVideoIdEdit::setVideoId(const QString &id)
{
    m_id = id;
    m_pending = nullptr;
    refreshLabel();
    m_lastUrl.clear();
    m_edit->clear();
}

void WzVideoIdEdit::setUrl(const QString &url)
{
    // Recording the text as the last address makes urlEditingFinished() treat it as already
    // handled: it then just empties the field and leaves the id as it is.
    m_lastUrl = url;
    m_edit->setText(url);
}

void WzVideoIdEdit::refreshLabel()
{
    if (m_id.isEmpty()) {
        m_label->setText(QStringLiteral("-"));
        return;
    }
    // The id sits in a quoted attribute too, so quotes of both kinds are escaped.
    const QString escaped = m_id.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;"));
    m_label->setText(QStringLiteral("<a href = '%1'>%1</a>").arg(escaped));
}

QString WzVideoIdEdit::youTubeId(const QString &address)
{
    const QUrl url(withScheme(address), QUrl::TolerantMode);
    const QString host = url.host(QUrl::FullyDecoded);
    QString id;
    if (isHost(host, youTubeHost())) {
        const QString path = url.path();
        // "/shorts/" has eight characters, so "/shorts/abc" gives "abc". A trailing slash would
        // stay in the id and fail the check at the end.
        if (path.startsWith(QLatin1String("/shorts")))
            id = path.mid(8);
        else if (url.hasQuery())
            id = QUrlQuery(url).queryItemValue(QStringLiteral("v"), QUrl::FullyDecoded);
    } else if (host.compare(youTubeShortHost(), Qt::CaseInsensitive) == 0) {
        // The short form carries the id as its path and may have a query: "youtu.be/abc?t=42"
        // gives "abc&t=42". For the long form only the "v" parameter is taken.
        const QString path = url.path(QUrl::FullyDecoded);
        if (!path.isEmpty()) {
            id = path.mid(1);
            if (url.hasQuery())
                id += QLatin1Char('&') + url.query();
        }
    }
    return validYouTubeId(id) ? id : QString();
}

QString WzVideoIdEdit::vimeoId(const QString &address)
{
    const QUrl url(withScheme(address), QUrl::TolerantMode);
    if (!isHost(url.host(QUrl::FullyDecoded), vimeoHost()))
        return QString();
    QString path = url.path(QUrl::FullyDecoded);
    const QString fragment = url.fragment(QUrl::PrettyDecoded);
    if (path.isEmpty())
        return QString();
    bool found = false;
    // Drops leading path segments until a purely numeric one stands in front. "/channels/x/123"
    // shrinks to "123", while "/123/ab4" stops at "123/ab4" and so keeps the second part of the
    // id.
    while (path.contains(QLatin1Char('/'))) {
        const QString part = path.left(path.indexOf(QLatin1Char('/')));
        if (!part.isEmpty() && digitsOnly(part)) {
            found = true;
            break;
        }
        path = path.mid(path.indexOf(QLatin1Char('/')) + 1);
    }
    if (!found)
        found = digitsOnly(path);
    // The path "/" shrinks to empty text, which digitsOnly() accepts, hence the extra test.
    if (!found || path.isEmpty())
        return QString();
    QString id = path;
    if (url.hasFragment())
        id += QLatin1Char('#') + fragment;
    return validVimeoId(id) ? id : QString();
}

// An unknown source gives an empty URL, which idClicked() recognizes as invalid and does not open.
QUrl WzVideoIdEdit::videoPage(int source, const QString &id)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    if (source == YouTube) {
        url.setHost(QStringLiteral("www.") + youTubeHost());
        url.setPath(QStringLiteral("/watch"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("v"), id);
        url.setQuery(query);
    } else if (source == Vimeo) {
        url.setHost(QStringLiteral("www.") + vimeoHost());
        url.setPath(QLatin1Char('/') + id);
    } else {
        return QUrl();
    }
    return url;
}

// Works on m_lastUrl, which the caller sets first. A refusal leaves m_id empty, so the caller must
// have saved the old id in order to restore it.
WzVideoIdEdit::Parse WzVideoIdEdit::parseUrl()
{
    if (m_lastUrl.isEmpty()) {
        m_id.clear();
        refreshLabel();
        return Parse::Accepted;
    }
    const QString address = withScheme(m_lastUrl);
    Parse result = Parse::Refused;
    if (m_source == YouTube) {
        m_id = youTubeId(address);
        result = m_id.isEmpty() ? Parse::Refused : Parse::Accepted;
    } else if (m_source == Vimeo) {
        const QString id = vimeoId(address);
        if (!id.isEmpty()) {
            m_id = id;
            result = Parse::Accepted;
        } else if (isHost(QUrl(address, QUrl::TolerantMode).host(QUrl::FullyDecoded), vimeoHost())) {
            // The platform's own address without the id: its redirect names the video.
            if (!m_network) {
                // The manager is created with the first lookup and then reused. Connecting once
                // matters, as a second connection would handle each reply twice.
                m_network = new QNetworkAccessManager(this);
                connect(m_network, &QNetworkAccessManager::finished, this, &WzVideoIdEdit::networkRequestFinished);
            }
            QNetworkRequest request{QUrl(address, QUrl::TolerantMode)};
            // The redirect must not be followed, because its status and target are what
            // networkRequestFinished() reads the id from.
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
            // file-gate: asks the video site's address for a video's title, never a file
            m_pending = m_network->get(request);
            result = Parse::Pending;
        } else {
            m_id.clear();
        }
    } else {
        m_id.clear();
    }
    refreshLabel();
    return result;
}

// Serves both an immediate refusal and a lookup that failed later; the caller supplies the state
// to return to. No editingFinished is sent, since the id ends up as it was before.
void WzVideoIdEdit::refuse(const QString &previousUrl, const QString &previousId)
{
    QMessageBox::warning(this, tr("Warning"),
                         m_source == YouTube ? tr("This does not seem to be a valid YouTube URL!")
                                             : tr("This does not seem to be a valid Vimeo URL!"),
                         QMessageBox::Ok);
    m_lastUrl = previousUrl;
    m_edit->setText(previousUrl);
    m_id = previousId;
    refreshLabel();
}

void WzVideoIdEdit::urlEditingFinished()
{
    const QString text = m_edit->text();
    // Leaving the field empty does not remove the id; that is done through the label's menu.
    if (text.isEmpty())
        return;
    // The field reports the end of editing on Return and again when it loses focus. The repeated
    // address is not parsed a second time, only removed from the field.
    if (text == m_lastUrl) {
        m_edit->clear();
        return;
    }
    // Both values have to be saved before m_lastUrl is overwritten and parseUrl() changes m_id.
    const QString previousUrl = m_lastUrl;
    const QString previousId = m_id;
    // A newer address makes any older lookup's answer meaningless.
    m_pending = nullptr;
    m_lastUrl = text;
    switch (parseUrl()) {
    case Parse::Accepted:
        emit editingFinished();
        break;
    case Parse::Pending:
        // The id stays as it was until the platform answers; only then is the address
        // accepted or refused, so an answer can never overturn a warning already shown.
        m_id = previousId;
        refreshLabel();
        m_pendingPreviousUrl = previousUrl;
        m_pendingPreviousId = previousId;
        break;
    case Parse::Refused:
        refuse(previousUrl, previousId);
        break;
    }
}

void WzVideoIdEdit::networkRequestFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    // The reply is released in every case, but one that was replaced or dropped in the meantime
    // must not change the id.
    if (!m_pending || reply != m_pending.data())
        return;
    // Cleared before the outcome is reported, so lookupPending() is already false for whoever
    // handles editingFinished.
    m_pending = nullptr;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError && (status == 301 || status == 302 || status == 307)) {
        // The target may be relative, so it is resolved against the requested address: "/123456"
        // leads to the path "/123456" and the id "123456". A path with further segments is
        // refused.
        const QUrl target =
            reply->url().resolved(reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl());
        QString path = target.path(QUrl::FullyDecoded);
        if (path.startsWith(QLatin1Char('/')))
            path.remove(0, 1);
        if (!path.isEmpty() && digitsOnly(path)) {
            m_id = path;
            refreshLabel();
            emit editingFinished();
            return;
        }
    }
    refuse(m_pendingPreviousUrl, m_pendingPreviousId);
}

void WzVideoIdEdit::idClicked()
{
    const QUrl page = videoPage(m_source, m_id);
    if (page.isValid() && !m_id.isEmpty())
        openExternalLink(page);
}

void WzVideoIdEdit::idCleared()
{
    // Forgetting the address lets the same one be pasted again and parsed, instead of being taken
    // for a repeat.
    m_lastUrl.clear();
    m_id.clear();
    // Otherwise a late answer could bring an id back after it was cleared.
    m_pending = nullptr;
    refreshLabel();
    m_edit->clear();
    emit editingFinished();
}

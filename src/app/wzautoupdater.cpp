#include "app/wzautoupdater.h"

#include "app/wzapplog.h"
#include "app/wzwebsites.h"
#include "base/wzreplycap.h"
#include "base/wzwebenginesandbox.h"
#include "base/wzworkeroutcome.h"
#include "base/wzxmllimits.h"
#include "widgets/controls/wzrichtextguard.h"
#include "widgets/wzmessagebox.h"

#include <QApplication>
#include <QDebug>
#include <QDialogButtonBox>
#include <QDomDocument>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QtConcurrent/QtConcurrentRun>
#include <QVBoxLayout>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

QString updateTitle()
{
    return QCoreApplication::translate("WzAutoUpdater", "Software Update");
}

QString childText(const QDomElement &parent, const QString &name)
{
    return parent.firstChildElement(name).text();
}

// The newest release of the feed for this platform that is newer than the build; none (version 0)
// when there is no such release.
FeedRelease newestRelease(const QByteArray &feed, unsigned int currentBuild)
{
    FeedRelease newest;
    QDomDocument document;
    QString error;
    int line = 0;
    int column = 0;
    bool beyondLimits = false;
    if (!parseBoundedXml(feed, OutsideReplyXmlLimits, &document, &error, &line, &column, &beyondLimits)) {
        qCDebug(lcApp) << "Error:" << error << "in line " << line << "column" << column;
        newest.readable = false;
        // A malformed feed says nothing to the user; one beyond what a feed holds says why.
        if (beyondLimits)
            newest.problem = error;
        return newest;
    }
    const QDomElement root = document.documentElement();
    const QDomElement channel =
        root.tagName() == QLatin1String("rss") ? root.firstChildElement(QStringLiteral("channel")) : QDomElement();
    for (QDomElement item = channel.firstChildElement(QStringLiteral("item")); !item.isNull();
         item = item.nextSiblingElement(QStringLiteral("item"))) {
        QDomElement enclosure;
        for (QDomElement e = item.firstChildElement(QStringLiteral("enclosure")); !e.isNull();
             e = e.nextSiblingElement(QStringLiteral("enclosure"))) {
            if (e.attribute(QStringLiteral("sparkle:os")) == QLatin1String("windows64"))
                enclosure = e;
        }
        const int version = enclosure.isNull() ? 0 : enclosure.attribute(QStringLiteral("sparkle:version")).toInt();
        if (version > 0 && unsigned(version) > currentBuild && version > newest.version) {
            newest.releaseNotesLink = QUrl(childText(item, QStringLiteral("sparkle:releaseNotesLink")).trimmed());
            newest.downloadUrl = QUrl(enclosure.attribute(QStringLiteral("url")).trimmed());
            newest.title = childText(item, QStringLiteral("title"));
            newest.description = childText(item, QStringLiteral("description"));
            newest.shortVersion = enclosure.attribute(QStringLiteral("sparkle:shortVersionString"));
            if (newest.shortVersion.isEmpty())
                newest.shortVersion = QString::number(version);
            newest.version = version;
        }
    }
    return newest;
}

} // namespace

AutoUpdater::~AutoUpdater() = default;

WzAutoUpdater::WzAutoUpdater(const QString &feedUrl, const QString &currentBuild, QObject *parent)
    : QObject(parent)
{
    m_feedUrl = QUrl(feedUrl, QUrl::TolerantMode);
    QString digits = currentBuild.toLower();
    digits.remove(QLatin1Char('m'));
    digits.remove(QLatin1Char('s'));
    bool ok = false;
    m_currentBuild = digits.toUInt(&ok, 10);
    if (!ok)
        m_currentBuild = 0;
}

WzAutoUpdater::~WzAutoUpdater()
{
    if (m_offerWindow)
        delete m_offerWindow.data();
}

void WzAutoUpdater::checkForUpdates()
{
    if (!WzWebSites::isFetchable(m_feedUrl)) {
        // The feed says what to download: only a secure address may say it.
        qCDebug(lcApp) << "Update feed refused, it is not an https address:" << m_feedUrl.toString();
        finishWithoutOffer(tr("The update feed %1 was not read: it is not a secure (https) address.")
                               .arg(m_feedUrl.toDisplayString()));
        return;
    }
    m_network = new QNetworkAccessManager(this);
    connect(m_network, &QNetworkAccessManager::finished, this, &WzAutoUpdater::replyFinished);
    QNetworkRequest request(m_feedUrl);
    // A feed that moves must stay on https.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // file-gate: asks the program's update feed at its fixed https address, no document names it
    WzReplyCap::limit(m_network->get(request), UpdateFeedReplyBounds);
}

void WzAutoUpdater::finishWithoutOffer(const QString &message)
{
    if (m_interactive && !message.isEmpty()) {
        QMessageBox box(QMessageBox::Information, updateTitle(), message, QMessageBox::Ok);
        fitMessageBoxToTitle(box);
        box.exec();
    }
    emit checkFinished(false);
}

void WzAutoUpdater::replyFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    if (WzReplyCap::exceeded(reply)) {
        finishWithoutOffer(tr("The update feed %1 was not read: it is larger than %2 MB.")
                               .arg(m_feedUrl.toDisplayString())
                               .arg(UpdateFeedReplyBounds.maxBytes >> 20));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        finishWithoutOffer(
            tr("The update server %1 could not be reached:\n%2").arg(reply->url().host(), reply->errorString()));
        return;
    }
    // The feed comes from outside: read by the bounded reader beside the window's thread.
    const QByteArray feed = WzReplyCap::read(reply);
    auto *reading = new QFutureWatcher<WzWorkerOutcome<FeedRelease>>(this);
    connect(reading, &QFutureWatcherBase::finished, this, [this, reading] {
        reading->deleteLater();
        const WzWorkerOutcome<FeedRelease> read = reading->result();
        FeedRelease unread;
        unread.readable = false;
        unread.problem = read.failure;
        offerRelease(read.value.value_or(unread));
    });
    reading->setFuture(QtConcurrent::run(
        [feed, build = m_currentBuild] { return WzWorker::runCaught([&] { return newestRelease(feed, build); }); }));
}

void WzAutoUpdater::offerRelease(const FeedRelease &release)
{
    if (!release.readable) {
        finishWithoutOffer(
            release.problem.isEmpty()
                ? QString()
                : tr("The update feed %1 was not read: %2").arg(m_feedUrl.toDisplayString(), release.problem));
        return;
    }
    if (release.version > 0) {
        m_releaseNotesLink = release.releaseNotesLink;
        m_downloadUrl = release.downloadUrl;
        m_title = release.title;
        m_description = release.description;
        m_shortVersion = release.shortVersion;
        m_version = release.version;
    }
    const int skip = m_interactive ? 0 : QSettings().value(QStringLiteral("versioncheck/skipversion"), 0).toInt();
    if (m_version > 0 && m_version > skip) {
        showOffer();
        emit checkFinished(true);
    } else {
        finishWithoutOffer(tr("No updates available."));
    }
}

void WzAutoUpdater::showOffer()
{
    auto *window = new QDialog;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(updateTitle());
    m_offerWindow = window;

    auto *layout = new QHBoxLayout(window);
    auto *iconColumn = new QVBoxLayout;
    auto *icon = new QLabel(window);
    icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    iconColumn->addWidget(icon);
    iconColumn->addStretch(10);
    layout->addLayout(iconColumn);

    auto *column = new QVBoxLayout;
    const QString appName = QApplication::applicationName();
    auto *headline =
        new QLabel(tr("<b>There is a new version of %1 available!</b>").arg(appName.toHtmlEscaped()), window);
    headline->setObjectName(QStringLiteral("headline"));
    WzRichTextGuard::markOwnRichText(headline);
    column->addWidget(headline);
    // The version text comes from the feed: shown as it is, never as markup.
    auto *versionLabel = new QLabel(tr("%1 Version %2 is now available.").arg(appName, m_shortVersion), window);
    versionLabel->setObjectName(QStringLiteral("versionLabel"));
    versionLabel->setTextFormat(Qt::PlainText);
    column->addWidget(versionLabel);

    auto *scroll = new QScrollArea(window);
    scroll->setWidgetResizable(true);
    // Without its sandbox the web engine would end the program, and the user's unsaved work.
    if (const QString refusal = WzWebEngineSandbox::refusal(); !refusal.isEmpty()) {
        auto *notes = new QLabel(tr("The release notes cannot be shown here. %1").arg(refusal), scroll);
        notes->setObjectName(QStringLiteral("releaseNotesRefusal"));
        notes->setTextFormat(Qt::PlainText);
        notes->setWordWrap(true);
        scroll->setWidget(notes);
    } else {
        scroll->setWidget(releaseNotesView(window, scroll));
    }
    column->addWidget(scroll);

    auto *buttons = new QDialogButtonBox(window);
    auto *download = buttons->addButton(tr("Download Update"), QDialogButtonBox::YesRole);
    auto *skip = buttons->addButton(tr("Skip This Version"), QDialogButtonBox::DestructiveRole);
    auto *later = buttons->addButton(tr("Remind Me Later"), QDialogButtonBox::RejectRole);
    for (QPushButton *button : {download, skip, later})
        button->setAutoDefault(false);
    later->setDefault(true);
    connect(download, &QPushButton::clicked, this, &WzAutoUpdater::downloadVersion);
    connect(skip, &QPushButton::clicked, this, &WzAutoUpdater::skipVersion);
    connect(later, &QPushButton::clicked, window, &QDialog::reject);
    column->addWidget(buttons);
    layout->addLayout(column);

    window->resize(600, 400);
    window->show();
}

QWidget *WzAutoUpdater::releaseNotesView(QWidget *window, QWidget *parent)
{
    auto *view = new QWebEngineView(parent);
    auto *page = new UpdaterWebPage(view);
    // Release notes come from outside: no scripts, and no reaching from them into local files.
    page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    page->setBackgroundColor(window->palette().color(QPalette::Base));
    view->setPage(page);
    const QPalette palette = window->palette();
    // file-gate: based at the update feed's own https address, which the program fixes; nothing local
    // rich-text: release notes in a page of their own that runs no script and reaches no local file
    view->setHtml(
        QStringLiteral("<style>body { font-family: helvetica, arial, sans-serif;color:%1;background:%2; }</style>")
                .arg(palette.color(QPalette::Text).name(), palette.color(QPalette::Base).name())
            + m_description,
        m_feedUrl);
    if (!m_releaseNotesLink.isEmpty() && WzWebSites::isFetchable(m_releaseNotesLink)) {
        // The web engine's pages reach no network (WzWebEngineSandbox::keepPagesOffTheNetwork):
        // the notes are fetched here, bounded, and shown in place of the feed's description.
        auto *network = new QNetworkAccessManager(view);
        QNetworkRequest request(m_releaseNotesLink);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        // file-gate: asks the program's update feed at its fixed https address, no document names it
        QNetworkReply *reply = network->get(request);
        WzReplyCap::limit(reply, ReleaseNotesReplyBounds);
        connect(reply, &QNetworkReply::finished, view, [view, reply] {
            reply->deleteLater();
            if (!WzReplyCap::succeeded(reply))
                return;
            // file-gate: based at the notes' own https address, which the update feed names; nothing local
            // rich-text: release notes in a page of their own that runs no script and reaches no network
            view->setHtml(QString::fromUtf8(WzReplyCap::read(reply)), reply->url());
        });
    }
    return view;
}

void WzAutoUpdater::downloadVersion()
{
    // A download address that is not a web address is not handed on, and nothing is closed.
    if (!WzWebSites::openInBrowser(m_downloadUrl))
        return;
    QApplication::closeAllWindows();
}

void WzAutoUpdater::skipVersion()
{
    if (m_offerWindow)
        m_offerWindow->reject();
    QSettings().setValue(QStringLiteral("versioncheck/skipversion"), m_version);
}

void WzAutoUpdater::linkClicked(QUrl url)
{
    WzWebSites::openInBrowser(url);
}

bool UpdaterWebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    if (type == NavigationTypeLinkClicked) {
        WzWebSites::openInBrowser(url);
        return false;
    }
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

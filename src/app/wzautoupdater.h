#pragma once
// Looks for a newer version of the program in an update feed (RSS with the "sparkle:"
// attributes) and offers it in a "Software Update" window.
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>

class QNetworkAccessManager;
class QNetworkReply;

// What a feed offers: its newest release for this platform beyond the running build.
struct FeedRelease
{
    bool readable = true;
    // Why a feed that was not read is not, for the user; empty when that is not worth telling.
    QString problem;
    int version = 0;
    QUrl releaseNotesLink;
    QUrl downloadUrl;
    QString title;
    QString description;
    QString shortVersion;
};

class AutoUpdater
{
public:
    virtual ~AutoUpdater();
    virtual void checkForUpdates() = 0;

    void setInteractive(bool interactive) { m_interactive = interactive; }

protected:
    bool m_interactive = true;
    QUrl m_feedUrl;
    QPointer<QDialog> m_offerWindow;
    QNetworkAccessManager *m_network = nullptr;
};

class WzAutoUpdater : public QObject, public AutoUpdater
{
    Q_OBJECT
public:
    WzAutoUpdater(const QString &feedUrl, const QString &currentBuild, QObject *parent = nullptr);
    ~WzAutoUpdater() override;

    void checkForUpdates() override;

    unsigned int currentBuild() const { return m_currentBuild; }
    // The item on offer (empty when none).
    QString offeredShortVersion() const { return m_shortVersion; }
    QString offeredTitle() const { return m_title; }
    QDialog *offerWindow() const { return m_offerWindow; }

signals:
    // The feed was read (or could not be); offered tells whether the window is shown.
    void checkFinished(bool offered);

public slots:
    void replyFinished(QNetworkReply *reply);
    void downloadVersion();
    void skipVersion();
    void linkClicked(QUrl url);

private:
    void offerRelease(const FeedRelease &release);
    void finishWithoutOffer(const QString &message);
    void showOffer();
    // The release notes in a web view of their own, without scripts.
    QWidget *releaseNotesView(QWidget *window, QWidget *parent);

    QUrl m_releaseNotesLink;
    QUrl m_downloadUrl;
    QString m_title;
    QString m_description;
    QString m_shortVersion;
    int m_version = 0;
    unsigned int m_currentBuild = 0;
};

// The release notes page of the offer window: links the user clicks open in the system browser.
class UpdaterWebPage : public QWebEnginePage
{
    Q_OBJECT
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
};

#pragma once
// The welcome dialog: first steps, recent projects and the maker's news.
#include <QDialog>
#include <QNetworkReply>
#include <QPointer>
#include <QSslError>
#include <QStringList>
#include <QXmlStreamReader>

class QCheckBox;
class QFrame;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMainWindow;
class QNetworkAccessManager;
class QTextBrowser;
class QTextDocument;

// Fetches and renders the news feed and builds the bottom bar; the project slots are the
// derived dialog's.
class DialogWelcome : public QDialog
{
    Q_OBJECT
public:
    explicit DialogWelcome(QWidget *parent = nullptr);
    ~DialogWelcome() override;

    // The news page as far as it is built (shown once the feed is read).
    QString pageHtml() const { return m_page.join(QString()); }
    QTextDocument *newsDocument() const { return m_newsDocument; }
    // Whether the dialog has gone to the network for the news: only once the user asked for them.
    bool newsRequested() const { return m_network != nullptr; }
    QCheckBox *showOnStartupBox() const { return m_showOnStartup; }

public slots:
    void accept() override;
    void reject() override;
    // Fetches the news, and remembers that the user wants them.
    virtual void loadNews();
    virtual void newProject() {}
    virtual void openProject() {}
    virtual void openRecentProject(QListWidgetItem *) {}
    virtual void showGettingStarted();
    virtual void showDocumentation();
    virtual void slotReadyRead();
    virtual void slotReadFinished();
    virtual void slotError(QNetworkReply::NetworkError error);
    virtual void slotSslErrors(const QList<QSslError> &errors);
    virtual void linkClicked(const QUrl &url);

protected:
    virtual void parseNewsFeed();
    virtual QFrame *createButtonBar();
    // Before the user asked for the news: a link that fetches them, and nothing on the network.
    void showNewsOffer();
    // Says that the news could not be loaded, and why.
    void showNewsFailure(const QString &reason);

    QCheckBox *m_showOnStartup = nullptr;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QXmlStreamReader m_xml;
    QString m_currentElement;
    QString m_link;
    QString m_title;
    QString m_pubDate;
    QTextDocument *m_newsDocument = nullptr;
    QTextBrowser *m_newsBrowser = nullptr;
    int m_newsCount = 0;
    QStringList m_page;
    QFrame *m_buttonBar = nullptr;
};

class DialogObjectWelcome : public DialogWelcome
{
    Q_OBJECT
public:
    explicit DialogObjectWelcome(QWidget *mainWindow);

    QListWidget *recentList() const { return m_recentList; }

public slots:
    void accept() override;
    void reject() override;
    void newProject() override;
    void openProject() override;
    void openRecentProject(QListWidgetItem *item) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QPointer<QWidget> m_mainWindow;
    QListWidget *m_recentList = nullptr;
    QLabel *m_header = nullptr;
};

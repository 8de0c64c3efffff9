#pragma once
// The program's own web views (the skin editor's live preview, the 3D model preview) show pages
// whose script came from someone else. Their profile loads only the view's own schemes, and what
// the page asks of the user (alert, confirm, prompt, files) becomes a note in the view's window:
// a page cannot hold the program behind one modal box after another.
#include <QLabel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInterceptor>

class QWebEngineProfile;

// Refuses every request of a profile whose scheme is not one of its own: no web address, no
// file, no WebSocket, nothing on this machine or the network.
class WzOwnSchemesInterceptor : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
public:
    WzOwnSchemesInterceptor(const QList<QByteArray> &schemes, QObject *parent = nullptr);
    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    QList<QByteArray> m_schemes;
};

// A profile of its own, in memory only, that loads nothing but these schemes, and whose pages open
// no peer connections (WebRTC).
QWebEngineProfile *newConfinedProfile(const QList<QByteArray> &schemes, QObject *parent);

class WzConfinedWebPage : public QWebEnginePage
{
    Q_OBJECT
public:
    explicit WzConfinedWebPage(QWebEngineProfile *profile, QObject *parent = nullptr);

signals:
    // The text the page would have shown in a dialog; the dialog itself answers at once, as if
    // the user had cancelled it.
    void pageMessage(const QString &text);
    // A part the player's allow-list left out of a text the page wrote, as the player told it on
    // the console (WzPageMarkup::toldLeftOut).
    void markupLeftOut(const QString &text);

protected:
    // Reads the player's lines of what it left out; a subclass that reads the console as well
    // calls this.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceID) override;
    void javaScriptAlert(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue,
                          QString *result) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
                            const QStringList &acceptedMimeTypes) override;
};

// The page's messages, in one line of the view's window: the latest one, and how many came.
// However many a page sends, it is one line. Below it, what the player left out of the texts the
// page wrote, a line each, the first few of them and then how many more.
class WzWebPageNotes : public QLabel
{
    Q_OBJECT
public:
    static constexpr int MaxLeftOutLines = 10;

    explicit WzWebPageNotes(QWidget *parent = nullptr);

    void follow(WzConfinedWebPage *page);
    int count() const { return m_count; }
    // Hidden again, for a page loaded anew.
    void clear();

public slots:
    void addMessage(const QString &text);
    void addLeftOut(const QString &text);

private:
    void showNotes();

    int m_count = 0;
    QString m_message;
    QStringList m_leftOut;
    int m_moreLeftOut = 0;
};

#pragma once
// The program's own web views (the skin editor's live preview, the 3D model preview) show pages
// whose script came from someone else. Their profile loads only the view's own schemes, and what
// the page asks of the user (alert, confirm, prompt, files) becomes a note in the view's window:
// a page cannot hold the program behind one modal box after another.
#include <QLabel>
#include <QList>
#include <QString>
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

protected:
    void javaScriptAlert(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue,
                          QString *result) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
                            const QStringList &acceptedMimeTypes) override;
};

// The page's messages, in one line of the view's window: the latest one, and how many came.
// However many a page sends, it is one line.
class WzWebPageNotes : public QLabel
{
    Q_OBJECT
public:
    explicit WzWebPageNotes(QWidget *parent = nullptr);

    void follow(WzConfinedWebPage *page);
    int count() const { return m_count; }
    // Hidden again, for a page loaded anew.
    void clear();

public slots:
    void addMessage(const QString &text);

private:
    int m_count = 0;
};

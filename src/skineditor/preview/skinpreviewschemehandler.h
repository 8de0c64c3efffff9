#pragma once

#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

// Serves the preview page and what it loads from one preview folder under the address
// "rtvpreview://preview/...": files inside the folder, and the player script from the
// program's resources. Nothing outside the folder is reachable, not through ".." nor links.
class SkinPreviewSchemeHandler : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT
public:
    static const QByteArray Scheme;
    // The player script's name in the folder's address space.
    static const QString PlayerScript;

    // Makes the scheme known to the web engine; must run before the first web engine object
    // is made (the program does it at start). Repeated calls do nothing.
    static void registerScheme();
    // "rtvpreview://preview", the address of the folder.
    static QUrl folderUrl();
    // The folder under a name of one load of the page, "rtvpreview://preview/g<generation>":
    // each load names the files anew, so that none is taken from what an earlier load cached.
    static QUrl generationUrl(quint64 generation);

    explicit SkinPreviewSchemeHandler(const QString &folder, QObject *parent = nullptr);

    void requestStarted(QWebEngineUrlRequestJob *job) override;
    // The file inside the folder that a request path names; empty when it names none there.
    QString resolve(const QString &path) const;

private:
    QString m_folder; // canonical
};

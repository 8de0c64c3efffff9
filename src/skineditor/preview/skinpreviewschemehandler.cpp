#include "skineditor/preview/skinpreviewschemehandler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

const QByteArray SkinPreviewSchemeHandler::Scheme = QByteArrayLiteral("rtvpreview");
const QString SkinPreviewSchemeHandler::PlayerScript = QStringLiteral("rotavista_player_gc.js");

namespace {

const QString PlayerResource = QStringLiteral(":/resources/rotavista_player_gc.js");
const QString PreviewHost = QStringLiteral("preview");
const QString GenerationPrefix = QStringLiteral("/g");

// The path inside the folder: without the name of the load it was asked under.
QString pathInFolder(const QString &path)
{
    if (!path.startsWith(GenerationPrefix))
        return path;
    const qsizetype end = path.indexOf(QLatin1Char('/'), GenerationPrefix.size());
    bool number = false;
    path.mid(GenerationPrefix.size(), end < 0 ? -1 : end - GenerationPrefix.size()).toULongLong(&number);
    return number ? (end < 0 ? QString() : path.mid(end)) : path;
}

} // namespace

void SkinPreviewSchemeHandler::registerScheme()
{
    if (QWebEngineUrlScheme::schemeByName(Scheme).name() == Scheme)
        return;
    QWebEngineUrlScheme scheme(Scheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Not a local scheme: its pages load from their own origin like web pages do, and like web
    // pages they cannot reach file URLs (a local scheme reaches its own pages only when allowed
    // local access, and that opens every file to them).
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QUrl SkinPreviewSchemeHandler::folderUrl()
{
    QUrl url;
    url.setScheme(QString::fromLatin1(Scheme));
    url.setHost(PreviewHost);
    return url;
}

QUrl SkinPreviewSchemeHandler::generationUrl(quint64 generation)
{
    QUrl url = folderUrl();
    url.setPath(GenerationPrefix + QString::number(generation));
    return url;
}

SkinPreviewSchemeHandler::SkinPreviewSchemeHandler(const QString &folder, QObject *parent)
    : QWebEngineUrlSchemeHandler(parent)
    // file-gate: serves the skin editor's private preview folder, each request resolved and kept inside it
    , m_folder(QFileInfo(folder).canonicalFilePath())
{
}

QString SkinPreviewSchemeHandler::resolve(const QString &path) const
{
    if (m_folder.isEmpty() || path.contains(QChar(0)))
        return QString();
    // file-gate: serves the skin editor's private preview folder, each request resolved and kept inside it
    const QString canonical = QFileInfo(m_folder + QLatin1Char('/') + path).canonicalFilePath();
    // file-gate: serves the skin editor's private preview folder, each request resolved and kept inside it
    if (!canonical.startsWith(m_folder + QLatin1Char('/')) || !QFileInfo(canonical).isFile())
        return QString();
    return canonical;
}

void SkinPreviewSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    const QUrl url = job->requestUrl();
    if (url.host() != PreviewHost) {
        job->fail(QWebEngineUrlRequestJob::UrlInvalid);
        return;
    }
    const QString path = pathInFolder(url.path());
    const QString file = path == QLatin1Char('/') + PlayerScript ? PlayerResource : resolve(path);
    // Handed over as it is read: the page takes a video of the skin a piece at a time, where a
    // copy in memory would hold all of it for every request.
    // file-gate: serves the skin editor's private preview folder, each request resolved and kept inside it
    auto *source = new QFile(file, job);
    if (file.isEmpty() || !source->open(QIODevice::ReadOnly)) {
        delete source;
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // file-gate: serves the skin editor's private preview folder, each request resolved and kept inside it
    const QByteArray mime = QMimeDatabase().mimeTypeForFile(file, QMimeDatabase::MatchExtension).name().toUtf8();
    job->reply(mime, source);
}

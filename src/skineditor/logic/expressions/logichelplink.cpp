/*
 * Builds a documentation address from a reference and hands it to the replacement opener, if one
 * is set, or else to the general link function.
 */
#include "skineditor/logic/expressions/logichelplink.h"

#include "widgets/controls/wzlinks.h"
#include "widgets/wzdocumentationsite.h"

#include <QCoreApplication>

namespace {
LogicHelpOpener &logicHelpOpener()
{
    static LogicHelpOpener opener;
    return opener;
}
} // namespace

QUrl logicDocumentationUrl(const QString &reference)
{
    QUrl url = documentationSiteUrl();
    const QString path = url.path(QUrl::FullyEncoded) + QStringLiteral("/doc/")
                         + QCoreApplication::applicationName().toLower() + QLatin1Char('/')
                         + QString::fromLatin1(QUrl::toPercentEncoding(reference)) + QLatin1Char('/');
    // The path is already percent-encoded: "a/b" became "a%2Fb" and stays one segment. Decoded
    // mode would encode the percent sign again.
    url.setPath(path, QUrl::StrictMode);
    return url;
}

bool openLogicDocumentation(const QString &reference)
{
    const QUrl url = logicDocumentationUrl(reference);
    if (logicHelpOpener())
        return logicHelpOpener()(url);
    return openExternalLink(url);
}

void setLogicHelpOpener(const LogicHelpOpener &opener)
{
    logicHelpOpener() = opener;
}

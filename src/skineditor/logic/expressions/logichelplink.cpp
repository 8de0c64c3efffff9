#include "skineditor/logic/expressions/logichelplink.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QSettings>

namespace {
const QString LogicDocumentationKey = QStringLiteral("network/docsite");
const QString LogicDocumentationDefault = QStringLiteral("https://www.tallowmere.com");

LogicHelpOpener &logicHelpOpener()
{
    static LogicHelpOpener opener;
    return opener;
}
} // namespace

QUrl logicDocumentationUrl(const QString &reference)
{
    QUrl base(QSettings().value(LogicDocumentationKey, LogicDocumentationDefault).toString().trimmed(),
              QUrl::StrictMode);
    const QString scheme = base.scheme().toLower();
    if (!base.isValid() || base.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        base = QUrl(LogicDocumentationDefault);
    QString path = base.path(QUrl::FullyEncoded);
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    path += QStringLiteral("/doc/") + QCoreApplication::applicationName().toLower() + QLatin1Char('/')
            + QString::fromLatin1(QUrl::toPercentEncoding(reference)) + QLatin1Char('/');
    base.setPath(path, QUrl::StrictMode);
    return base;
}

bool openLogicDocumentation(const QString &reference)
{
    const QUrl url = logicDocumentationUrl(reference);
    if (logicHelpOpener())
        return logicHelpOpener()(url);
    return QDesktopServices::openUrl(url);
}

void setLogicHelpOpener(const LogicHelpOpener &opener)
{
    logicHelpOpener() = opener;
}

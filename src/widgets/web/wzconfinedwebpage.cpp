#include "widgets/web/wzconfinedwebpage.h"

#include <QLoggingCategory>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInfo>

Q_LOGGING_CATEGORY(lcConfinedWebPage, "rotavista.webview")

namespace {

// A message is one line of the window; a page may send pages of text.
constexpr qsizetype ShownMessageLength = 200;

} // namespace

WzOwnSchemesInterceptor::WzOwnSchemesInterceptor(const QList<QByteArray> &schemes, QObject *parent)
    : QWebEngineUrlRequestInterceptor(parent)
    , m_schemes(schemes)
{
}

void WzOwnSchemesInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    const QByteArray scheme = info.requestUrl().scheme().toLatin1().toLower();
    if (m_schemes.contains(scheme))
        return;
    info.block(true);
    qCDebug(lcConfinedWebPage).noquote() << "request refused:" << info.requestUrl().toString().left(300);
}

QWebEngineProfile *newConfinedProfile(const QList<QByteArray> &schemes, QObject *parent)
{
    auto *profile = new QWebEngineProfile(parent);
    profile->setUrlRequestInterceptor(new WzOwnSchemesInterceptor(schemes, profile));
    return profile;
}

WzConfinedWebPage::WzConfinedWebPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
}

void WzConfinedWebPage::javaScriptAlert(const QUrl &, const QString &msg)
{
    emit pageMessage(msg);
}

bool WzConfinedWebPage::javaScriptConfirm(const QUrl &, const QString &msg)
{
    emit pageMessage(msg);
    return false;
}

bool WzConfinedWebPage::javaScriptPrompt(const QUrl &, const QString &msg, const QString &, QString *)
{
    emit pageMessage(msg);
    return false;
}

QStringList WzConfinedWebPage::chooseFiles(FileSelectionMode, const QStringList &, const QStringList &)
{
    // The page has no business with the user's files.
    return {};
}

WzWebPageNotes::WzWebPageNotes(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setMargin(4);
    hide();
}

void WzWebPageNotes::follow(WzConfinedWebPage *page)
{
    connect(page, &WzConfinedWebPage::pageMessage, this, &WzWebPageNotes::addMessage);
    connect(page, &QWebEnginePage::loadStarted, this, &WzWebPageNotes::clear);
}

void WzWebPageNotes::clear()
{
    m_count = 0;
    QLabel::clear();
    hide();
}

void WzWebPageNotes::addMessage(const QString &text)
{
    ++m_count;
    QString line = text.simplified();
    if (line.size() > ShownMessageLength)
        line = line.left(ShownMessageLength) + QStringLiteral("…");
    setText(m_count == 1 ? tr("The page says: %1").arg(line)
                         : tr("The page says: %1 (%n messages)", nullptr, m_count).arg(line));
    show();
}

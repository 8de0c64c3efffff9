#include "widgets/web/wzconfinedwebpage.h"

#include "base/wzpagemarkup.h"
#include "base/wzwebenginesandbox.h"

#include <QLoggingCategory>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineUrlRequestInfo>

Q_LOGGING_CATEGORY(lcConfinedWebPage, "rotavista.webview")

namespace {

// A message is one line of the window; a page may send pages of text.
constexpr qsizetype ShownMessageLength = 200;

// Peer connections (WebRTC) reach any address by UDP and TCP without a URL request that the
// interceptor would see: every constructor of them leaves each frame before the page's own script
// runs, in the page's world and in the program's. A blank frame a page makes gets no script of its
// own: its window is cleared as the frame enters the document (a mutation event, dispatched before
// the insertion returns), and again when it has loaded.
const char noPeerConnections[] = R"(
(function () {
    var cleared = new WeakSet();
    function clear(w) {
        try {
            var names = Object.getOwnPropertyNames(w);
            for (var i = 0; i < names.length; ++i) {
                if (!/^(webkit|moz)?RTC/.test(names[i]))
                    continue;
                try {
                    delete w[names[i]];
                    Object.defineProperty(w, names[i], {value: undefined, writable: false, configurable: false});
                } catch (e) {
                }
            }
            if (!cleared.has(w)) {
                cleared.add(w);
                w.addEventListener('DOMNodeInserted', function () { clearFrames(w); }, true);
                w.addEventListener('load', function () { clearFrames(w); }, true);
            }
            clearFrames(w);
        } catch (e) {
        }
    }
    function clearFrames(w) {
        try {
            for (var i = 0; i < w.length; ++i)
                clear(w[i]);
        } catch (e) {
        }
    }
    clear(window);
})();
)";

QWebEngineScript noPeerConnectionsScript(QWebEngineScript::ScriptWorldId world)
{
    QWebEngineScript script;
    script.setName(QStringLiteral("rotavista-no-peer-connections-%1").arg(world));
    script.setSourceCode(QString::fromLatin1(noPeerConnections));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setRunsOnSubFrames(true);
    script.setWorldId(world);
    return script;
}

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
    // The engine takes its switches as it starts, with the first profile of the process.
    WzWebEngineSandbox::keepPagesOffTheNetwork();
    auto *profile = new QWebEngineProfile(parent);
    profile->setUrlRequestInterceptor(new WzOwnSchemesInterceptor(schemes, profile));
    for (const auto world : {QWebEngineScript::MainWorld, QWebEngineScript::ApplicationWorld})
        profile->scripts()->insert(noPeerConnectionsScript(world));
    return profile;
}

WzConfinedWebPage::WzConfinedWebPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
}

void WzConfinedWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int,
                                                 const QString &)
{
    const QString leftOut = WzPageMarkup::toldLeftOut(message);
    if (!leftOut.isEmpty())
        emit markupLeftOut(leftOut);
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
    connect(page, &WzConfinedWebPage::markupLeftOut, this, &WzWebPageNotes::addLeftOut);
    connect(page, &QWebEnginePage::loadStarted, this, &WzWebPageNotes::clear);
}

void WzWebPageNotes::clear()
{
    m_count = 0;
    m_message.clear();
    m_leftOut.clear();
    m_moreLeftOut = 0;
    QLabel::clear();
    hide();
}

void WzWebPageNotes::addMessage(const QString &text)
{
    ++m_count;
    QString line = text.simplified();
    if (line.size() > ShownMessageLength)
        line = line.left(ShownMessageLength) + QStringLiteral("…");
    m_message = m_count == 1 ? tr("The page says: %1").arg(line)
                             : tr("The page says: %1 (%n messages)", nullptr, m_count).arg(line);
    showNotes();
}

void WzWebPageNotes::addLeftOut(const QString &text)
{
    if (m_leftOut.contains(text))
        return;
    if (m_leftOut.size() < MaxLeftOutLines)
        m_leftOut << text;
    else
        ++m_moreLeftOut;
    showNotes();
}

void WzWebPageNotes::showNotes()
{
    QStringList lines = m_leftOut;
    if (m_moreLeftOut > 0)
        lines << tr("The page leaves out %n more parts of its texts.", nullptr, m_moreLeftOut);
    if (!m_message.isEmpty())
        lines.prepend(m_message);
    setText(lines.join(QLatin1Char('\n')));
    show();
}

// The host's HTTP requests and XML conversion for scripts.
#include "capture/turntable/wzturntablecontrol.h"

#include "capture/turntable/wzscriptruntime.h"
#include "capture/turntable/wzturntablelog.h"

#include "base/wzreplycap.h"
#include "base/wzworkeroutcome.h"
#include "base/wzxmllimits.h"

#include <QDebug>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QJSEngine>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtConcurrent/QtConcurrentRun>
#include <QThread>
#include <QThreadPool>

#include <optional>

namespace {

constexpr int defaultFetchTimeoutMs = 30000;

// Replies are read one at a time, beside the window's thread and apart from the pools that
// images keep busy.
QThreadPool &replyPool()
{
    // Made on first use and then shared by all hosts, so a second conversion waits in the queue
    // until the first one is done.
    static QThreadPool pool;
    pool.setMaxThreadCount(1);
    return pool;
}

} // namespace

// One request of a script, from sending until its reply has been handled.
struct WzScriptFetch
{
    // Becomes null by itself when the reply is deleted, which finishFetch checks for before
    // touching it.
    QPointer<QNetworkReply> reply;
    QJSValue callback;
    QByteArray data;
    // Set as soon as finishFetch starts, whatever the outcome, and ends the wait in fetchUrl. The
    // flag below is set only for a reply that arrived within the size limit and without an error.
    bool complete = false;
    bool succeeded = false;
    QString text;
};

// Returns the reply's text only when the script waits and the reply succeeds in time. In other
// cases it returns false, although the request may still be under way: a callback is then called
// later from finishFetch. With both, the callback runs first, inside the wait, and the text is
// returned afterwards.
QJSValue WzTurntableControl::fetchUrl(const QJSValue &url, const QJSValue &options, const QJSValue &callback)
{
    const QUrl address(url.toString(), QUrl::TolerantMode);
    const QString scheme = address.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        emit errorLog(QStringLiteral("Error: only http and https addresses can be fetched: %1").arg(url.toString()));
        return false;
    }
    if (!m_network)
        m_network = new QNetworkAccessManager(this);

    int timeout = defaultFetchTimeoutMs;
    bool blocking = true;
    bool blockUI = false;
    if (options.isObject()) {
        // Asks the object itself, so that inherited properties leave the defaults alone. A
        // property set to undefined still counts as given: a timeout of undefined becomes 0, which
        // means no waiting.
        const auto own = [&options](const char *name) {
            return options.property(QStringLiteral("hasOwnProperty"))
                .callWithInstance(options, {QLatin1String(name)})
                .toBool();
        };
        if (own("timeout"))
            timeout = options.property(QStringLiteral("timeout")).toInt();
        if (own("blocking"))
            blocking = options.property(QStringLiteral("blocking")).toBool();
        if (own("blockUI"))
            blockUI = options.property(QStringLiteral("blockUI")).toBool();
    }

    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Rotavista"));
    auto fetch = std::make_shared<WzScriptFetch>();
    fetch->callback = callback;
    // file-gate: asks the turntable controller at the network address the user set
    fetch->reply = m_network->get(request);
    WzReplyCap::limit(fetch->reply, TurntableFetchReplyBounds);
    // Listed until finishFetch takes it out. The handlers below share ownership, so the record
    // outlives this call when the script does not wait.
    m_fetches.append(fetch);
    QNetworkReply *reply = fetch->reply;
    connect(reply, &QNetworkReply::errorOccurred, this,
            [this, reply] { emit errorLog(QStringLiteral("Error: %1").arg(reply->errorString())); });
    connect(reply, &QNetworkReply::readyRead, this, [fetch] { fetch->data.append(WzReplyCap::read(fetch->reply)); });
    connect(reply, &QNetworkReply::finished, this, [this, fetch] { finishFetch(fetch); });

    if (!blocking || timeout <= 0)
        return false;
    // Events run during the wait and may delete this host, so no member may be used after them
    // without this check.
    QPointer<WzTurntableControl> self(this);
    const QEventLoop::ProcessEventsFlags flags = blockUI ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents;
    QElapsedTimer clock;
    clock.start();
    // Running out of time ends just the wait, not the request: it stays listed and finishes
    // through its handlers.
    while (!fetch->complete && clock.elapsed() < timeout && !WzScriptRuntime::instance().interrupted()) {
        WzScriptRuntime::processEvents(flags);
        if (!self)
            return false;
        // Looked at again so that a reply that has just finished is returned without another
        // pause, while an idle wait does not keep the processor busy.
        if (!fetch->complete)
            QThread::msleep(1);
    }
    if (fetch->complete && fetch->succeeded)
        return fetch->text;
    return false;
}

void WzTurntableControl::finishFetch(const std::shared_ptr<WzScriptFetch> &fetch)
{
    if (fetch->complete)
        return;
    fetch->complete = true;
    m_fetches.removeAll(fetch);
    QNetworkReply *reply = fetch->reply;
    if (!reply)
        return;
    // Must come before abort() below, which emits its signals at once: still connected, it would
    // log an error and enter this method again.
    reply->disconnect(this);
    reply->deleteLater();
    // A request of a script that has been unloaded meanwhile ends here, without calling back
    // into its engine.
    if (reply->isRunning()) {
        // The record is complete but not successful, so a wait in fetchUrl returns false.
        reply->abort();
        return;
    }
    // Bytes that came after the last readyRead are still in the reply. They are added before the
    // size is judged and the text is made.
    if (reply->isOpen())
        fetch->data.append(WzReplyCap::read(reply));
    if (WzReplyCap::exceeded(reply)) {
        emit errorLog(QStringLiteral("Error: the reply from %1 is larger than %2 bytes")
                          .arg(reply->url().toString())
                          .arg(TurntableFetchReplyBounds.maxBytes));
        return;
    }
    qCDebug(lcTurntable) << fetch->data;
    if (reply->error() != QNetworkReply::NoError) {
        emit errorLog(QStringLiteral("Error: %1\n%2").arg(reply->errorString(), QString::fromUtf8(fetch->data)));
        return;
    }
    // Set before the callback runs, so a callback that throws does not turn the fetched text into
    // a failure for the waiting script.
    fetch->succeeded = true;
    fetch->text = QString::fromUtf8(fetch->data);
    if (fetch->callback.isCallable()) {
        const WzScriptResult result = callScript(fetch->callback, {fetch->text});
        if (!result.completed)
            reportException(result.exception);
    }
}

QJSValue WzTurntableControl::xmlToObject(const QJSValue &t)
{
    if (!m_engine)
        return QString();
    // A device's or a server's reply: read by the bounded reader beside the window's thread, while
    // the script waits as a fetch does and events run.
    const QString text = t.toString();
    // The worker gets a copy of the text and never touches a QJSValue, since the engine's values
    // belong to the thread the engine lives in.
    QFuture<WzWorkerOutcome<std::optional<QDomDocument>>> parsing = QtConcurrent::run(&replyPool(), [text] {
        return WzWorker::runCaught([&text]() -> std::optional<QDomDocument> {
            QDomDocument document;
            QString error;
            if (!parseBoundedXml(text, OutsideReplyXmlLimits, &document, &error, nullptr, nullptr))
                return std::nullopt;
            return document;
        });
    });
    QPointer<WzTurntableControl> self(this);
    // There is no time limit of its own here: the wait ends with the parsing or when the runtime
    // interrupts the script.
    while (!parsing.isFinished() && !WzScriptRuntime::instance().interrupted()) {
        WzScriptRuntime::processEvents();
        if (!self)
            return QString();
        if (!parsing.isFinished())
            QThread::msleep(1);
    }
    // result() would block this thread on unfinished parsing. The engine is checked again because
    // events have run since the first check, and the conversion makes its objects with it.
    if (!parsing.isFinished() || !m_engine)
        return QString();
    const WzWorkerOutcome<std::optional<QDomDocument>> parsed = parsing.result();
    if (parsed.failed()) {
        emit errorLog(QStringLiteral("Error: the XML reply is not read: %1").arg(parsed.failure));
        return QString();
    }
    const std::optional<QDomDocument> &document = *parsed.value;
    if (!document) {
        emit errorLog(QStringLiteral("Error: the XML reply is not read: it is malformed, or nests or holds more than a "
                                     "reply may"));
        return QString();
    }
    return convertXmlElement(document->documentElement());
}

// A root holding b with the text 1, and c that holds d with the text 2, becomes {b: "1", c: {d:
// "2"}}. The root's own name, attributes, and text standing beside child elements are not carried
// over. Of siblings with the same name the last one stays, as each sets the same property.
QJSValue WzTurntableControl::convertXmlElement(const QDomElement &root)
{
    // A root without child elements gives a plain string instead of an object.
    if (root.firstChildElement().isNull())
        return root.text();
    // Element by element, never by calling itself: how deep a reply nests is the bounded
    // reader's to limit, not the stack's.
    QJSValue result = m_engine->newObject();
    // Elements whose children are still to be converted, each with the object that receives them.
    QList<std::pair<QDomElement, QJSValue>> open{{root, result}};
    while (!open.isEmpty()) {
        auto [element, object] = open.takeLast();
        for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            if (child.firstChildElement().isNull()) {
                object.setProperty(child.tagName(), child.text());
                continue;
            }
            QJSValue inner = m_engine->newObject();
            // Attached while still empty: both values refer to the same script object, so what is
            // filled in later shows up in the parent.
            object.setProperty(child.tagName(), inner);
            open.append({child, inner});
        }
    }
    return result;
}

#include "project/wzfilenameexpression.h"

#include "config/rtvconfigobject.h"
#include "project/wzobjectproject.h"
#include "project/wzprojectlog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJSEngine>
#include <QSettings>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <pthread.h>
#include <mutex>

namespace {

// Interrupts an evaluation that runs too long (an endless loop in a pattern the user typed or
// a received project holds). What counts is the processor time of the evaluating thread, not
// the wall clock: on a busy machine a short expression may wait for the processor longer than
// the limit, and must not fail for that. QJSEngine::setInterrupted may be called from any thread.
class ExpressionWatchdog
{
public:
    explicit ExpressionWatchdog(QJSEngine &engine)
    {
        clockid_t clock;
        const bool haveClock = pthread_getcpuclockid(pthread_self(), &clock) == 0;
        const qint64 start = haveClock ? cpuTimeNs(clock) : 0;
        m_thread = QThread::create([this, &engine, haveClock, clock, start] {
            const auto limit = std::chrono::milliseconds(fileNameExpressionTimeoutMs);
            const auto wallStart = std::chrono::steady_clock::now();
            std::unique_lock lock(m_mutex);
            while (!m_finished) {
                m_done.wait_for(lock, std::chrono::milliseconds(20), [this] { return m_finished; });
                if (m_finished)
                    break;
                const bool expired = haveClock ? cpuTimeNs(clock) - start >= qint64(fileNameExpressionTimeoutMs) * 1000000
                                               : std::chrono::steady_clock::now() - wallStart >= limit;
                if (expired) {
                    m_fired = true;
                    engine.setInterrupted(true);
                    break;
                }
            }
        });
        m_thread->start();
    }
    ~ExpressionWatchdog()
    {
        finish();
        delete m_thread;
    }
    // Stops watching; returns whether the evaluation was interrupted.
    bool finish()
    {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        m_thread->wait();
        return m_fired;
    }

private:
    static qint64 cpuTimeNs(clockid_t clock)
    {
        timespec time{};
        clock_gettime(clock, &time);
        return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
    }

    QThread *m_thread = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    bool m_fired = false;
};

QString fill(QString s, int l, QString p, bool left)
{
    if (p.isEmpty())
        p = QStringLiteral(" ");
    while (s.size() < l)
        s = left ? p + s : s + p;
    return s;
}

} // namespace

QString WzJsHelperFunctions::scriptRFill(QString s, int l, QString p) const
{
    return fill(s, l, p, false);
}

QString WzJsHelperFunctions::scriptLFill(QString s, int l, QString p) const
{
    return fill(s, l, p, true);
}

QString evaluateFileNameExpression(const QString &expression, int column, int row, int state, int anim, int columns,
                                   int rows, int states, int anims, const RtvConfigObject *config,
                                   QString *errorMessage)
{
    // A bare engine: no console, no extensions, nothing but what is set below.
    QJSEngine engine;
    QJSValue global = engine.globalObject();
    global.setProperty(QStringLiteral("column"), column);
    global.setProperty(QStringLiteral("row"), row);
    global.setProperty(QStringLiteral("state"), state);
    global.setProperty(QStringLiteral("anim"), anim);
    global.setProperty(QStringLiteral("columns"), columns);
    global.setProperty(QStringLiteral("rows"), rows);
    global.setProperty(QStringLiteral("states"), states);
    global.setProperty(QStringLiteral("anims"), anims);
    const QJSValue helpers = engine.newQObject(new WzJsHelperFunctions);
    global.setProperty(QStringLiteral("rfill"), helpers.property(QStringLiteral("scriptRFill")));
    global.setProperty(QStringLiteral("lfill"), helpers.property(QStringLiteral("scriptLFill")));
    global.setProperty(QStringLiteral("fill"), helpers.property(QStringLiteral("scriptLFill")));
    if (config) {
        const RtvConfigObjectUserdata *userdata = config->userdata();
        for (const char *key : {"title", "description", "author", "datetime", "copyright", "source", "comment",
                                "information"})
            global.setProperty(QLatin1String(key), userdata->stringValue(key, QString()));
    }

    QJSValue result;
    bool interrupted = false;
    // Filled only when the expression threw, which also catches a thrown plain value.
    QStringList exceptionTrace;
    {
        ExpressionWatchdog watchdog(engine);
        result = engine.evaluate(expression, QString(), 1, &exceptionTrace);
        interrupted = watchdog.finish();
    }
    QString message;
    if (interrupted)
        message = QCoreApplication::translate("WzObjectProject", "The file-name expression did not finish in time.");
    else if (result.isError() || !exceptionTrace.isEmpty())
        message = result.toString();
    if (!message.isEmpty()) {
        qCWarning(lcProject) << "file-name expression" << expression << "failed:" << message;
        if (errorMessage)
            *errorMessage = message;
        return QString();
    }
    if (errorMessage)
        errorMessage->clear();
    return result.toString();
}

QString WzObjectProject::defaultFileNameExpression() const
{
    QString expression = QStringLiteral("'image_'+ fill(column,3,'0') ");
    if (rows() > 1)
        expression += QStringLiteral("+ '_' + fill(row,3,'0') ");
    if (states() > 1)
        expression += QStringLiteral(" + '_' + fill(state,3,'0') ");
    expression += QStringLiteral("+ '.") + QSettings().value(QStringLiteral("convert/defaultfileformat"), QStringLiteral("jpg")).toString()
        + QLatin1Char('\'');
    return expression;
}

void WzObjectProject::applySequencePattern()
{
    if (!config())
        return;
    const QString pattern = config()->input()->sequencePattern();
    // After the first failure the remaining cells stay unnamed: a pattern that runs into the
    // watchdog would otherwise stall once per cell.
    bool failed = false;
    for (int a = 0; a < animations(); ++a) {
        for (int s = 0; s < states(); ++s) {
            for (int r = 0; r < rows(); ++r) {
                for (int c = 0; c < columns(); ++c) {
                    QString error;
                    const QString name = failed ? QString()
                                                : evaluateFileNameExpression(pattern, c, r, s, a, columns(), rows(),
                                                                             states(), animations(), nullptr, &error);
                    failed = failed || !error.isEmpty();
                    image(c, r, s, a)->setFileName(expandFilename(name, true));
                }
            }
        }
    }
}

bool WzObjectProject::anyImageFileExists(const QString &expression) const
{
    for (int s = 0; s < states(); ++s) {
        for (int r = 0; r < rows(); ++r) {
            for (int c = 0; c < columns(); ++c) {
                QString error;
                const QString name = expandFilename(
                    evaluateFileNameExpression(expression, c, r, s, 0, columns(), rows(), states(), 0, config(), &error),
                    true);
                if (!error.isEmpty())
                    return false;
                if (!name.isEmpty() && QFileInfo::exists(name))
                    return true;
            }
        }
    }
    return false;
}

namespace {

struct UserdataPlaceholder
{
    const char *key;
    const char *placeholder;
};

constexpr UserdataPlaceholder userdataPlaceholders[] = {
    {"title", "$ut"},     {"description", "$ud"}, {"author", "$ua"},      {"datetime", "$ue"},
    {"copyright", "$uc"}, {"source", "$us"},      {"information", "$ui"}, {"comment", "$uo"},
};

} // namespace

QString WzObjectProject::expandPlaceholders(const QString &text) const
{
    QString result = WzProject::expandPlaceholders(text);
    if (!config() || result.isEmpty())
        return result;
    const RtvConfigObjectUserdata *userdata = config()->userdata();
    for (const UserdataPlaceholder &entry : userdataPlaceholders) {
        if (result.contains(QLatin1String(entry.placeholder)))
            result.replace(QLatin1String(entry.placeholder), userdata->stringValue(entry.key, QString()));
    }
    return result;
}

void WzObjectProject::expandUserdata()
{
    if (!config())
        return;
    RtvConfigObjectUserdata *userdata = config()->userdata();
    for (const char *key : {"title", "description", "author", "datetime", "copyright", "source", "information",
                            "comment"})
        userdata->setStringValue(key, expandPlaceholders(userdata->stringValue(key, QString())));
}

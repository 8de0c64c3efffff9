#include "project/wzfilenameexpression.h"

#include "config/rtvconfigobject.h"
#include "project/wzobjectproject.h"
#include "project/wzprojecthost.h"
#include "project/wzprojectlog.h"
#include "project/wzscriptwatchdog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJSEngine>
#include <QSettings>

namespace {

// The pad is added whole, as often as needed to reach the length: built once, not by copying
// the growing text again for every pad.
QString fill(const QString &s, qsizetype l, QString p, bool left)
{
    if (p.isEmpty())
        p = QStringLiteral(" ");
    if (s.size() >= l)
        return s;
    const qsizetype pads = (l - s.size() + p.size() - 1) / p.size();
    const QString padding = p.repeated(pads);
    return left ? padding + s : s + padding;
}

} // namespace

QString WzJsHelperFunctions::filled(const QString &s, int l, const QString &p, bool left) const
{
    if (qsizetype(l) > maxFileNameExpressionLength) {
        if (QJSEngine *engine = qjsEngine(this))
            engine->throwError(QJSValue::RangeError,
                               QCoreApplication::translate("WzObjectProject",
                                                           "fill: a length of %1 is longer than a file name can be.")
                                   .arg(l));
        return s;
    }
    return fill(s, l, p, left);
}

QString WzJsHelperFunctions::scriptRFill(QString s, int l, QString p) const
{
    return filled(s, l, p, false);
}

QString WzJsHelperFunctions::scriptLFill(QString s, int l, QString p) const
{
    return filled(s, l, p, true);
}

namespace {

// Turns an expression into a function that gives [true, value] or [false, what it threw], and that
// afterwards removes whatever globals the expression made, so that no cell sees what the one
// before it left. Throws a SyntaxError when the text is not an expression.
constexpr char cellFunctionMaker[] = R"((function (body) {
    var f = new Function('return (' + body + '\n);');
    var keep = new Set(Object.getOwnPropertyNames(globalThis));
    return function () {
        var result;
        try { result = [true, f()]; } catch (e) { result = [false, e]; }
        var names = Object.getOwnPropertyNames(globalThis);
        if (names.length !== keep.size)
            names.forEach(function (name) { if (!keep.has(name)) delete globalThis[name]; });
        return result;
    };
}))";

} // namespace

WzFileNameExpression::WzFileNameExpression(const QString &expression, int columns, int rows, int states, int anims,
                                           const RtvConfigObject *config)
    : m_expression(expression)
{
    // A bare engine: no console, no extensions, nothing but what is set below.
    m_global = m_engine.globalObject();
    QJSValue &global = m_global;
    for (const char *name : {"column", "row", "state", "anim"})
        global.setProperty(QLatin1String(name), 0);
    global.setProperty(QStringLiteral("columns"), columns);
    global.setProperty(QStringLiteral("rows"), rows);
    global.setProperty(QStringLiteral("states"), states);
    global.setProperty(QStringLiteral("anims"), anims);
    const QJSValue helpers = m_engine.newQObject(new WzJsHelperFunctions);
    global.setProperty(QStringLiteral("rfill"), helpers.property(QStringLiteral("scriptRFill")));
    global.setProperty(QStringLiteral("lfill"), helpers.property(QStringLiteral("scriptLFill")));
    global.setProperty(QStringLiteral("fill"), helpers.property(QStringLiteral("scriptLFill")));
    if (config) {
        const RtvConfigObjectUserdata *userdata = config->userdata();
        for (const char *key :
             {"title", "description", "author", "datetime", "copyright", "source", "comment", "information"})
            global.setProperty(QLatin1String(key), userdata->stringValue(key, QString()));
    }
    // Compiled once when the text is one expression: a grid of many cells takes as many
    // evaluations. Anything else (statements, a syntax error) is evaluated as a script each time,
    // which tells the error as the engine words it. The text must be a script of its own first,
    // so that it cannot close the function it is put into.
    const bool isScript =
        !global.property(QStringLiteral("Function")).callAsConstructor({QJSValue(expression)}).isError();
    if (isScript) {
        const QJSValue function = m_engine.evaluate(QLatin1String(cellFunctionMaker)).call({QJSValue(expression)});
        if (function.isCallable())
            m_cellFunction = function;
    }
    m_watchdog = std::make_unique<WzScriptWatchdog>(
        m_engine, WzScriptWatchdog::Limits{fileNameExpressionTimeoutMs, fileNameExpressionMemoryBytes});
}

WzFileNameExpression::~WzFileNameExpression() = default;

QString WzFileNameExpression::evaluate(int column, int row, int state, int anim, QString *errorMessage)
{
    m_global.setProperty(QStringLiteral("column"), column);
    m_global.setProperty(QStringLiteral("row"), row);
    m_global.setProperty(QStringLiteral("state"), state);
    m_global.setProperty(QStringLiteral("anim"), anim);

    QJSValue result;
    bool threw = false;
    m_watchdog->restart();
    if (m_cellFunction.isCallable()) {
        const QJSValue outcome = m_cellFunction.call();
        threw = !outcome.isArray() || !outcome.property(0).toBool();
        result = outcome.isArray() ? outcome.property(1) : outcome;
    } else {
        // Filled only when the expression threw, which also catches a thrown plain value.
        QStringList exceptionTrace;
        result = m_engine.evaluate(m_expression, QString(), 1, &exceptionTrace);
        threw = result.isError() || !exceptionTrace.isEmpty();
    }
    const WzScriptWatchdog::Verdict verdict = m_watchdog->verdict();

    QString message;
    if (verdict == WzScriptWatchdog::Verdict::TooLong)
        message = QCoreApplication::translate("WzObjectProject", "The file-name expression did not finish in time.");
    else if (verdict == WzScriptWatchdog::Verdict::TooMuchMemory)
        message = QCoreApplication::translate("WzObjectProject", "The file-name expression took too much memory.");
    else if (threw)
        message = result.toString();
    else if (result.toString().size() > maxFileNameExpressionLength)
        message = QCoreApplication::translate("WzObjectProject",
                                              "The file-name expression gives a name longer than %1 characters.")
                      .arg(maxFileNameExpressionLength);
    if (!message.isEmpty()) {
        qCWarning(lcProject) << "file-name expression" << m_expression << "failed:" << message;
        if (errorMessage)
            *errorMessage = message;
        return QString();
    }
    if (errorMessage)
        errorMessage->clear();
    return result.toString();
}

QString evaluateFileNameExpression(const QString &expression, int column, int row, int state, int anim, int columns,
                                   int rows, int states, int anims, const RtvConfigObject *config,
                                   QString *errorMessage)
{
    return WzFileNameExpression(expression, columns, rows, states, anims, config)
        .evaluate(column, row, state, anim, errorMessage);
}

QString WzObjectProject::defaultFileNameExpression() const
{
    QString expression = QStringLiteral("'image_'+ fill(column,3,'0') ");
    if (rows() > 1)
        expression += QStringLiteral("+ '_' + fill(row,3,'0') ");
    if (states() > 1)
        expression += QStringLiteral(" + '_' + fill(state,3,'0') ");
    expression += QStringLiteral("+ '.")
                  + QSettings().value(QStringLiteral("convert/defaultfileformat"), QStringLiteral("jpg")).toString()
                  + QLatin1Char('\'');
    return expression;
}

void WzObjectProject::applySequencePattern()
{
    if (!config())
        return;
    WzFileNameExpression pattern(config()->input()->sequencePattern(), columns(), rows(), states(), animations(),
                                 nullptr);
    // After the first failure the remaining cells stay unnamed: a pattern that runs into the
    // watchdog would otherwise stall once per cell.
    bool failed = false;
    for (int a = 0; a < animations(); ++a) {
        for (int s = 0; s < states(); ++s) {
            for (int r = 0; r < rows(); ++r) {
                for (int c = 0; c < columns(); ++c) {
                    QString error;
                    const QString name = failed ? QString() : pattern.evaluate(c, r, s, a, &error);
                    if (!failed && !error.isEmpty()) {
                        failed = true;
                        WzProjectHost::instance()->warning(
                            tr("Warning"), tr("The sequence pattern gives no file names: %1").arg(error));
                    }
                    image(c, r, s, a)->setFileName(expandFilename(name, true));
                }
            }
        }
    }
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
    for (const char *key :
         {"title", "description", "author", "datetime", "copyright", "source", "information", "comment"})
        userdata->setStringValue(key, expandPlaceholders(userdata->stringValue(key, QString())));
}

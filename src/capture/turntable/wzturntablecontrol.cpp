#include "capture/turntable/wzturntablecontrol.h"

#include "base/wzreaderkinds.h"
#include "capture/turntable/wzbluetoothscriptport.h"
#include "capture/turntable/wzscriptruntime.h"
#include "capture/turntable/wzscripttimer.h"
#include "capture/turntable/wzserialscriptport.h"
#include "capture/turntable/wzturntablelog.h"
#include "capture/turntable/wzturntablescripts.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJSEngine>
#include <QSettings>

namespace {

const QString xmlModulePath = QStringLiteral(":/resources/jsmodules/xml2json.js");
const QString settingsRoot = QStringLiteral("turntable/settings/");

// Calls a function and says whether it threw: a thrown value that is not an error object, and
// an error object returned as a value, would look the same to the plain call.
const QString callTrampolineSource =
    QStringLiteral("(function (f, a) { try { return { ok: true, value: f.apply(undefined, a) }; }"
                   " catch (e) { return { ok: false, error: e }; } })");

// Functions that a script connects to a signal of a port or a panel ("port.newMessage.connect(f)")
// would run straight from the signal, outside the limits of script calls, and the engine would
// only print what they throw: each is connected through a guard that runs it through the host.
const QString signalHandlerGuardSource = QStringLiteral(R"((function (host) {
    var connect = Function.prototype.connect;
    var disconnect = Function.prototype.disconnect;
    if (typeof connect !== 'function')
        return;
    var guards = [];
    function guarded(handler) {
        for (var i = 0; i < guards.length; ++i) {
            if (guards[i].handler === handler)
                return guards[i].guard;
        }
        var guard = function () {
            return host.runHandler(handler, Array.prototype.slice.call(arguments));
        };
        guards.push({ handler: handler, guard: guard });
        return guard;
    }
    function withGuard(args) {
        var list = Array.prototype.slice.call(args);
        var last = list.length - 1;
        if (last >= 0 && typeof list[last] === 'function')
            list[last] = guarded(list[last]);
        return list;
    }
    Function.prototype.connect = function () { return connect.apply(this, withGuard(arguments)); };
    Function.prototype.disconnect = function () { return disconnect.apply(this, withGuard(arguments)); };
}))");

QString &languageCode()
{
    static QString code = QStringLiteral("en");
    return code;
}

} // namespace

WzTurntableControl::WzTurntableControl(QObject *parent)
    : QObject(parent)
{
    // Connected again (by the script's own button, say): the table works.
    connect(this, &WzTurntableControl::connected, this, [this](bool on) {
        if (on)
            m_failure.clear();
    });
}

WzTurntableControl::~WzTurntableControl()
{
    // The dock unloads the script before it deletes the host; this only cleans up after one
    // that did not. Script code still running unwinds once it regains control.
    retireScript();
}

void WzTurntableControl::setLanguage(const QString &code)
{
    languageCode() = code;
}

bool WzTurntableControl::hasEntry(const char *name) const
{
    return m_engine && m_engine->globalObject().property(QLatin1String(name)).isCallable();
}

bool WzTurntableControl::hasStep() const
{
    return hasEntry("exStep");
}

bool WzTurntableControl::hasMoveTo() const
{
    return hasEntry("exMoveTo");
}

bool WzTurntableControl::hasQuickShoot() const
{
    return hasEntry("exQuickShoot");
}

bool WzTurntableControl::hasTriggerCamera() const
{
    return hasEntry("exTriggerCamera");
}

WzScriptResult WzTurntableControl::callScript(const QJSValue &function, const QJSValueList &arguments)
{
    WzScriptResult result;
    if (!m_engine || !function.isCallable())
        return result;
    QPointer<WzTurntableControl> self(this);
    QJSEngine *engine = m_engine;
    // A copy: the script may be unloaded while it runs, which lets go of the member.
    const QJSValue trampoline = m_callTrampoline;
    QJSValue outcome;
    WzScriptRuntime::Stop stop = WzScriptRuntime::Stop::None;
    {
        WzScriptRuntime::Call call(engine);
        QJSValue args = engine->newArray(uint(arguments.size()));
        for (int i = 0; i < arguments.size(); ++i)
            args.setProperty(quint32(i), arguments.at(i));
        outcome = trampoline.call({function, args});
        stop = call.finish();
    }
    if (stop != WzScriptRuntime::Stop::None) {
        if (self && engine == m_engine)
            reportStop(stop);
        return result;
    }
    // An interruption (the script was unloaded meanwhile) comes back as an error instead of
    // the trampoline's answer; it is nothing to report.
    if (outcome.isError())
        return result;
    result.completed = outcome.property(QStringLiteral("ok")).toBool();
    result.value = outcome.property(QStringLiteral("value"));
    result.exception = outcome.property(QStringLiteral("error"));
    return result;
}

void WzTurntableControl::reportStop(WzScriptRuntime::Stop stop)
{
    const WzScriptRuntime &runtime = WzScriptRuntime::instance();
    if (stop == WzScriptRuntime::Stop::TimeLimit) {
        emit errorLog(tr("The turntable script did not return within %1 seconds and was stopped.")
                          .arg(runtime.timeLimitMs() / 1000));
        return;
    }
    // Unloaded, so that what it holds is freed; the table cannot go on without its script.
    const QString reason = tr("The turntable script %1 took more than %2 MB of memory and was stopped.")
                               .arg(title())
                               .arg(runtime.memoryLimitBytes() >> 20);
    dropScript();
    fail(reason);
}

void WzTurntableControl::fail(const QString &reason)
{
    m_failure = reason;
    emit errorLog(reason);
    // From the event loop: the code of a port (a wait of a script's read) may be below.
    QMetaObject::invokeMethod(
        this,
        [this, reason] {
            emit connected(false);
            emit failed(reason);
        },
        Qt::QueuedConnection);
}

QString WzTurntableControl::title() const
{
    return m_scriptFileName.isEmpty() ? tr("turntable") : turntableScriptTitle(m_scriptFileName);
}

QJSValue WzTurntableControl::runHandler(const QJSValue &handler, const QJSValue &arguments)
{
    QJSValueList list;
    const quint32 count = arguments.property(QStringLiteral("length")).toUInt();
    for (quint32 i = 0; i < count; ++i)
        list.append(arguments.property(i));
    QPointer<WzTurntableControl> self(this);
    const WzScriptResult result = callScript(handler, list);
    if (self && !result.completed && !result.exception.isUndefined())
        signalHandlerException(result.exception);
    return result.value;
}

void WzTurntableControl::reportException(const QJSValue &exception)
{
    if (!exception.isError())
        return;
    const int line = exception.property(QStringLiteral("lineNumber")).toInt();
    qCDebug(lcTurntable) << "Uncaught exception at line" << line << ":" << exception.toString();
    emit errorLog(QStringLiteral("Uncaught exception at line %1 : %2").arg(line).arg(exception.toString()));
}

std::optional<bool> WzTurntableControl::callEntry(const char *name, const QJSValueList &arguments,
                                                  bool reportExceptions)
{
    if (!m_engine)
        return std::nullopt;
    const QJSValue function = m_engine->globalObject().property(QLatin1String(name));
    if (!function.isCallable())
        return std::nullopt;
    QPointer<WzTurntableControl> self(this);
    const WzScriptResult result = callScript(function, arguments);
    if (!self)
        return false;
    if (!result.completed) {
        // An entry function that throws has failed: the table did not move, connect or trigger.
        if (reportExceptions)
            reportException(result.exception);
        return false;
    }
    return result.value.toBool();
}

void WzTurntableControl::signalHandlerException(const QJSValue &exception)
{
    const QString text = QStringLiteral("Script: uncaught handler exception: %1").arg(exception.toString());
    // A handler of a timer or a port runs again and again: each of its failures is told once.
    if (m_reportedHandlerExceptions.contains(text)) {
        qCDebug(lcTurntable).noquote() << text;
        return;
    }
    m_reportedHandlerExceptions.insert(text);
    emit errorLog(text);
}

bool WzTurntableControl::connectPort()
{
    QPointer<WzTurntableControl> self(this);
    const std::optional<bool> result = callEntry("exConnect");
    if (!result)
        return false;
    if (self)
        emit connected(*result);
    return *result;
}

bool WzTurntableControl::disconnectPort()
{
    QPointer<WzTurntableControl> self(this);
    const std::optional<bool> result = callEntry("exDisconnect");
    if (!result)
        return false;
    if (self)
        emit connected(false);
    return *result;
}

bool WzTurntableControl::close()
{
    return callEntry("exClose").value_or(false);
}

bool WzTurntableControl::isConnected()
{
    return callEntry("exIsConnected").value_or(false);
}

bool WzTurntableControl::isMultirow()
{
    return callEntry("exMultirow").value_or(false);
}

bool WzTurntableControl::step()
{
    QPointer<WzTurntableControl> self(this);
    const bool moved = callEntry("exStep").value_or(false);
    if (moved && self)
        m_position.advance();
    return moved;
}

bool WzTurntableControl::moveTo(int columns, int rows)
{
    return callEntry("exMoveTo", {columns, rows}, false).value_or(false);
}

bool WzTurntableControl::startSequence(int columns, int rows)
{
    return callEntry("exStart", {columns, rows}, false).value_or(false);
}

bool WzTurntableControl::quickShoot(int columns, int rows)
{
    return callEntry("exQuickShoot", {columns, rows}).value_or(false);
}

bool WzTurntableControl::triggerCamera()
{
    return callEntry("exTriggerCamera").value_or(false);
}

bool WzTurntableControl::abort()
{
    return callEntry("exAbort").value_or(false);
}

void WzTurntableControl::createEngine()
{
    m_engine = new QJSEngine;
    // Not the translation extension: it brings QML's "Qt" object (components, the desktop's browser).
    m_engine->installExtensions(QJSEngine::ConsoleExtension | QJSEngine::GarbageCollectionExtension);
    m_engine->importModule(xmlModulePath);
    m_callTrampoline = m_engine->evaluate(callTrampolineSource);
}

void WzTurntableControl::retireScript()
{
    for (const std::shared_ptr<WzScriptFetch> &fetch : std::exchange(m_fetches, {}))
        finishFetch(fetch);
    QList<QObject *> retired;
    if (m_panelProvider)
        m_panelProvider->clearPanels();
    retired << m_setupPanel.data() << m_controlPanel.data();
    m_setupPanel.clear();
    m_controlPanel.clear();
    // Ports let go of their devices now, so that the next script can open them; timers stop.
    for (const QPointer<QObject> &object : std::exchange(m_scriptObjects, {})) {
        if (auto *port = qobject_cast<WzScriptPort *>(object))
            port->close();
        if (auto *timer = qobject_cast<WzScriptTimer *>(object))
            timer->stop();
        retired << object.data();
    }
    m_callTrampoline = QJSValue();
    m_reportedHandlerExceptions.clear();
    WzScriptRuntime::instance().retire(retired, m_engine);
    m_engine = nullptr;
}

void WzTurntableControl::unloadScript()
{
    QPointer<WzTurntableControl> self(this);
    if (m_engine) {
        abort();
        if (!self)
            return;
        disconnectPort();
        if (!self)
            return;
    }
    dropScript();
}

void WzTurntableControl::dropScript()
{
    retireScript();
    m_scriptFileName.clear();
    m_settingsGroup.clear();
    m_failure.clear();
    createEngine();
}

bool WzTurntableControl::loadScript(const QString &filename)
{
    QFile file(filename); // file-gate: a turntable script installed with the program or chosen by the user
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Scripts come from the makers of turntables, and from anyone: far more than any driver holds
    // is not handed to the engine.
    if (file.size() > TurntableScriptBounds.maxBytes) {
        emit errorLog(tr("The script %1 is larger than %2 MB and is not loaded.")
                          .arg(QDir::toNativeSeparators(filename))
                          .arg(TurntableScriptBounds.maxBytes >> 20));
        return false;
    }
    const QString program = QString::fromUtf8(file.read(TurntableScriptBounds.maxBytes));
    file.close();

    QPointer<WzTurntableControl> self(this);
    unloadScript();
    if (!self)
        return false;
    m_scriptFileName = filename;
    // Each script keeps its settings apart: several scripts use the same keys for different
    // controllers.
    m_settingsGroup = QFileInfo(filename).completeBaseName();
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
    if (m_panelProvider) {
        m_controlPanel = m_panelProvider->createPanel(this, WzScriptPanelProvider::ControlPanel);
        m_setupPanel = m_panelProvider->createPanel(this, WzScriptPanelProvider::SetupPanel);
    }
    QJSValue global = m_engine->globalObject();
    const QJSValue hostObject = m_engine->newQObject(this);
    if (m_controlPanel)
        global.setProperty(QStringLiteral("control"), m_engine->newQObject(m_controlPanel));
    if (m_setupPanel)
        global.setProperty(QStringLiteral("setup"), m_engine->newQObject(m_setupPanel));
    global.setProperty(QStringLiteral("host"), hostObject);
    for (const QString &name : {QStringLiteral("createSerialPort"), QStringLiteral("createBluetoothPort"),
                                QStringLiteral("createTimer"), QStringLiteral("sleep")})
        global.setProperty(name, hostObject.property(name));
    m_engine->evaluate(signalHandlerGuardSource).call({hostObject});

    QJSEngine *engine = m_engine;
    QJSValue outcome;
    WzScriptRuntime::Stop stop = WzScriptRuntime::Stop::None;
    {
        WzScriptRuntime::Call call(engine);
        outcome = engine->evaluate(program, filename, 1);
        stop = call.finish();
    }
    // Unloaded or replaced meanwhile: this script is not the one loaded.
    if (!self || engine != m_engine)
        return false;
    if (stop != WzScriptRuntime::Stop::None) {
        reportStop(stop);
        // Stopped half way: not loaded, and none of what it made so far stays.
        if (engine == m_engine)
            dropScript();
        return false;
    }
    if (outcome.isError()) {
        reportException(outcome);
        return true;
    }
    if (m_panelProvider) {
        m_panelProvider->showPanel(m_setupPanel, WzScriptPanelProvider::SetupPanel);
        m_panelProvider->showPanel(m_controlPanel, WzScriptPanelProvider::ControlPanel);
    }
    connectPort();
    return true;
}

void WzTurntableControl::processEvents()
{
    WzScriptRuntime::processEvents();
}

bool WzTurntableControl::updateTablePosition(int column, int row, int state)
{
    m_position.setPosition(column, row, state);
    emit currentTableChanged(column, row, state);
    return true;
}

QString WzTurntableControl::language()
{
    return languageCode();
}

QString WzTurntableControl::settingsKey(const QString &key) const
{
    return settingsRoot + m_settingsGroup + u'/' + key;
}

void WzTurntableControl::saveSetting(const QString &key, const QVariant &value)
{
    QSettings().setValue(settingsKey(key), value);
}

QVariant WzTurntableControl::loadSetting(const QString &key, const QVariant &def)
{
    const QVariant stored = QSettings().value(settingsKey(key));
    if (!stored.isValid())
        return def;
    // The settings file keeps numbers and booleans as text; the default says what the script
    // expects back ("false" would be true in a script).
    if (stored.typeId() == QMetaType::QString) {
        switch (def.typeId()) {
        case QMetaType::Bool:
            return stored.toString() == QLatin1String("true");
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Double: {
            bool ok = false;
            const double number = stored.toString().toDouble(&ok);
            return ok ? QVariant(number) : def;
        }
        default:
            break;
        }
    }
    return stored;
}

QVariant WzTurntableControl::loadSetting(const QString &key)
{
    return loadSetting(key, QVariant());
}

QJSValue WzTurntableControl::createSerialPort(const QJSValue &name, const QJSValue &speed, const QJSValue &cfg)
{
    if (!m_engine)
        return QJSValue();
    auto *port = new WzSerialScriptPort;
    watchPort(port);
    const QJSValue object = m_engine->newQObject(port);
    if (name.isString())
        port->setPortName(name.toString());
    if (speed.isNumber())
        port->setBaudRate(speed.toInt());
    if (cfg.isString())
        port->setConfig(cfg.toString());
    return object;
}

QJSValue WzTurntableControl::createBluetoothPort(const QJSValue &uuid, const QJSValue &cfg)
{
    if (!m_engine)
        return QJSValue();
    auto *port = new WzBluetoothScriptPort;
    watchPort(port);
    const QJSValue object = m_engine->newQObject(port);
    if (!uuid.isUndefined()) {
        qCDebug(lcTurntable) << "Port UUID" << uuid.toString();
        port->setPortName(uuid.toString());
    }
    if (cfg.isObject()) {
        const auto identifier = [&cfg](const char *property, auto set) {
            const QString name = QLatin1String(property);
            if (cfg.hasProperty(name))
                set(QBluetoothUuid(cfg.property(name).toString()));
        };
        identifier("txService", [port](const QBluetoothUuid &id) { port->setTxService(id); });
        identifier("rxService", [port](const QBluetoothUuid &id) { port->setRxService(id); });
        identifier("txCharacteristic", [port](const QBluetoothUuid &id) { port->setTxCharacteristic(id); });
        identifier("rxCharacteristic", [port](const QBluetoothUuid &id) { port->setRxCharacteristic(id); });
    }
    return object;
}

void WzTurntableControl::watchPort(WzScriptPort *port)
{
    m_scriptObjects.append(port);
    connect(port, &WzScriptPort::lost, this, [this, port](const QString &reason) {
        fail(tr("The turntable %1 lost its port %2: %3").arg(title(), port->portName(), reason));
    });
}

QJSValue WzTurntableControl::createTimer(const QJSValue &interval, const QJSValue &single)
{
    if (!m_engine)
        return QJSValue();
    auto *timer = new WzScriptTimer(this);
    m_scriptObjects.append(timer);
    const QJSValue object = m_engine->newQObject(timer);
    timer->setScriptObject(object);
    if (interval.isNumber())
        timer->setInterval(interval.toInt());
    if (single.isBool())
        timer->setSingleShot(single.toBool());
    return object;
}

void WzTurntableControl::sleep(const QJSValue &timeout)
{
    WzScriptRuntime::sleep(timeout.toInt());
}

QJSValue WzTurntableControl::scriptSleep(const QJSValue &t)
{
    if (!t.isNumber() || t.toInt() <= 0)
        return -1;
    WzScriptRuntime::sleep(t.toInt());
    return t.toInt();
}

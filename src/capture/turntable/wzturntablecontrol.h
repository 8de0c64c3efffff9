#pragma once

#include "capture/turntable/wzscriptpanelprovider.h"
#include "capture/turntable/wzscriptruntime.h"
#include "capture/turntable/wzturntableposition.h"

#include <QJSValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariant>

#include <memory>
#include <optional>

class QNetworkAccessManager;
class QJSEngine;
class WzScriptPort;
struct WzScriptFetch;

// The outcome of one call into script code.
struct WzScriptResult
{
    // Returned normally: no exception, not interrupted.
    bool completed = false;
    QJSValue value;
    // What was thrown; undefined when the call was stopped (for running too long, or because
    // its script was unloaded).
    QJSValue exception;
};

// The host of one turntable driver script (".qs"). It runs the script in a JavaScript engine of
// its own that reaches nothing but what the host offers (no requests, components or desktop
// services of QML): the global "host" (this object: logging, settings, ports, timers, HTTP
// requests), the panels "setup" and "control" that the panel provider makes, and forwards its
// slots (connect, step, move, start, quick shoot, trigger, abort ...) to the script's entry
// functions ("exConnect", "exStep" ...). A missing entry function, and one that throws, make
// its slot return false. Script code runs under the time and memory limits of WzScriptRuntime:
// a script that takes too much memory is unloaded. A table whose port goes away or whose script
// was unloaded so can no longer be used: it says why (failure, failed) and that it is not
// connected.
class WzTurntableControl : public QObject
{
    Q_OBJECT

public:
    explicit WzTurntableControl(QObject *parent = nullptr);
    ~WzTurntableControl() override;

    // Whether a script is loaded that defines the entry function; nothing is called.
    bool hasStep() const;
    bool hasMoveTo() const;
    bool hasQuickShoot() const;
    bool hasTriggerCamera() const;

    // The table's current position in the shooting grid.
    WzTurntablePosition *position() { return &m_position; }
    // The engine of the loaded script; null before the first load.
    QJSEngine *engine() const { return m_engine; }
    QObject *setupPanel() const { return m_setupPanel; }
    QObject *controlPanel() const { return m_controlPanel; }
    // Where the panels of the next script appear. Without a provider a script gets no panels.
    void setPanelProvider(WzScriptPanelProvider *provider) { m_panelProvider = provider; }
    WzScriptPanelProvider *panelProvider() const { return m_panelProvider; }

    // Calls a function of the loaded script's engine. A call that runs too long without
    // returning or letting events run is stopped and reported.
    WzScriptResult callScript(const QJSValue &function, const QJSValueList &arguments);
    // "Uncaught exception at line %1 : %2" for an error object; other values are ignored.
    void reportException(const QJSValue &exception);
    // The title of the loaded script's table.
    QString title() const;
    // Why the table can no longer be used, naming it; empty while it can.
    QString failure() const { return m_failure; }

    // The user-interface language that scripts see ("en" until the application sets one).
    static void setLanguage(const QString &code);

signals:
    void debugLog(const QString &str);
    void errorLog(const QString &str);
    void messageLog(const QString &str);
    void connected(bool status);
    void updateConnected();
    void currentTableChanged(int column, int row, int state);
    // The table can no longer be used, for reason (which names it): a port went away, or its
    // script was stopped for the memory it took. Emitted from the event loop.
    void failed(const QString &reason);

public slots:
    // A function the script connected to a signal, or a timer's handler, threw: the log is told,
    // each exception once while the script is loaded.
    void signalHandlerException(const QJSValue &exception);
    bool connectPort();
    bool disconnectPort();
    bool close();
    bool isConnected();
    bool isMultirow();
    bool step();
    bool moveTo(int columns, int rows);
    bool startSequence(int columns, int rows);
    bool quickShoot(int columns, int rows);
    bool triggerCamera();
    bool abort();
    void unloadScript();
    // Replaces the loaded script. False when the file cannot be read or holds more than
    // TurntableScriptBounds (the loaded script stays, and errorLog says why for the latter), or
    // when the script was stopped for a limit or unloaded before its top level ended (then none is
    // loaded); true once it has run, also when it threw.
    bool loadScript(const QString &filename);
    void processEvents();
    bool updateTablePosition(int column, int row, int state);
    QString language();
    void saveSetting(const QString &key, const QVariant &value);
    QVariant loadSetting(const QString &key, const QVariant &def);
    QVariant loadSetting(const QString &key);
    QJSValue createSerialPort(const QJSValue &name = QJSValue(), const QJSValue &speed = QJSValue(9600),
                              const QJSValue &cfg = QJSValue());
    QJSValue createBluetoothPort(const QJSValue &uuid = QJSValue(), const QJSValue &cfg = QJSValue());
    QJSValue createTimer(const QJSValue &interval = QJSValue(), const QJSValue &single = QJSValue());
    void sleep(const QJSValue &timeout = QJSValue());
    QJSValue fetchUrl(const QJSValue &url, const QJSValue &options = QJSValue(), const QJSValue &callback = QJSValue());
    QJSValue scriptSleep(const QJSValue &t);
    QJSValue xmlToObject(const QJSValue &t);
    // Runs a function that the script connected to a signal, as every call of script code runs;
    // what it throws goes to the log as a handler's exception.
    QJSValue runHandler(const QJSValue &handler, const QJSValue &arguments);

private:
    bool hasEntry(const char *name) const;
    // The entry function's result as a boolean; nothing when the script does not define it.
    std::optional<bool> callEntry(const char *name, const QJSValueList &arguments = {}, bool reportExceptions = true);
    void createEngine();
    // Hands the engine, panels, ports and timers of the current script over for deletion.
    void retireScript();
    // Leaves no script loaded, without calling it: a fresh, empty engine.
    void dropScript();
    // Says why a call was stopped; one stopped for its memory unloads the script.
    void reportStop(WzScriptRuntime::Stop stop);
    // The table can no longer be used: logged at once, failed and connected(false) from the
    // event loop.
    void fail(const QString &reason);
    void watchPort(WzScriptPort *port);
    QString settingsKey(const QString &key) const;
    QJSValue convertXmlElement(const class QDomElement &element);
    void finishFetch(const std::shared_ptr<WzScriptFetch> &fetch);

    QJSEngine *m_engine = nullptr;
    QJSValue m_callTrampoline;
    QPointer<QNetworkAccessManager> m_network;
    QPointer<QObject> m_controlPanel;
    QPointer<QObject> m_setupPanel;
    QPointer<WzScriptPanelProvider> m_panelProvider;
    QList<QPointer<QObject>> m_scriptObjects;
    QList<std::shared_ptr<WzScriptFetch>> m_fetches;
    WzTurntablePosition m_position;
    QString m_scriptFileName;
    QString m_settingsGroup;
    // The handler exceptions of the loaded script that the log has been told of.
    QSet<QString> m_reportedHandlerExceptions;
    QString m_failure;
};

#pragma once

#include "capture/turntable/wzscripthandler.h"

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QTimer>

class WzTurntableControl;

// A timer made by a turntable script (createTimer). Its handler runs without arguments at every
// timeout; its result is dropped and an exception goes to the capture log once. The timer keeps its own
// script object, so the engine does not collect it while the script holds no reference.
class WzScriptTimer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool singleShot READ isSingleShot WRITE setSingleShot)
    Q_PROPERTY(int interval READ interval WRITE setInterval)
    Q_PROPERTY(QJSValue ontimeout READ onTimeout WRITE setOnTimeout)
    Q_PROPERTY(QJSValue onTimeout READ onTimeout WRITE setOnTimeout)

public:
    explicit WzScriptTimer(WzTurntableControl *host);

    bool isSingleShot() const { return m_timer.isSingleShot(); }
    void setSingleShot(bool singleShot) { m_timer.setSingleShot(singleShot); }
    int interval() const { return m_timer.interval(); }
    void setInterval(int milliseconds) { m_timer.setInterval(milliseconds); }
    QJSValue onTimeout() const { return m_handler.function(); }
    void setOnTimeout(const QJSValue &handler) { m_handler.setFunction(handler); }
    void setScriptObject(const QJSValue &object) { m_scriptObject = object; }
    bool isActive() const { return m_timer.isActive(); }

public slots:
    void start(int msec) { m_timer.start(msec); }
    void start() { m_timer.start(); }
    void stop() { m_timer.stop(); }

private:
    QPointer<WzTurntableControl> m_host;
    QTimer m_timer;
    WzScriptHandler m_handler;
    QJSValue m_scriptObject;
};

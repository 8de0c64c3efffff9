#pragma once

#include <QObject>
#include <QSharedPointer>
#include <QString>

class WzProgress;
using WzProgressSPtr = QSharedPointer<WzProgress>;

// Progress, cancellation and error texts of one long operation. The operation drives it
// through the virtual calls; display classes derive from it and show what changes.
// A plain WzProgress shows nothing. Not locked: driven by the thread that runs the operation.
class WzProgress : public QObject
{
    Q_OBJECT
public:
    WzProgress() = default;
    ~WzProgress() override = default;

    virtual int maximum() const;
    virtual void setMaximum(int maximum);
    virtual QString label() const;
    virtual void setLabel(const QString &label);
    virtual QString title() const;
    virtual void setTitle(const QString &title);
    virtual bool isCanceled() const;
    virtual void setProcessEvents(bool processEvents);
    virtual bool processEvents() const;
    virtual void setCanceled(bool canceled);
    virtual int value() const;
    virtual void setValue(int value);
    virtual int step() const;
    virtual void setStep(int step);
    virtual int stepCount() const;
    virtual void setStepCount(int stepCount);
    virtual void increment();
    virtual void start();
    virtual void finish();
    virtual bool isRunning() const;
    virtual void reportError(const QString &text);
    virtual QString lastError() const;
    virtual void assign(const WzProgressSPtr &other);
    virtual double fraction() const;
    virtual WzProgressSPtr subProgress();
    virtual void finishChildren();

protected:
    int m_maximum = 100;
    int m_value = 0;
    int m_stepCount = 1;
    int m_step = 0;
    bool m_canceled = false;
    bool m_running = false;
    bool m_processEvents = true;
    QString m_label;
    QString m_title;
    QString m_lastError;
};

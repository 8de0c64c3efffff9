#pragma once

#include "image/widgets/wzprogressclock.h"
#include "image/wzprogress.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTime>

// A progress shown as one label and one bar in the main window's status bar. The window
// inserts label() and bar() into its status bar, calls finish once to hide them, and calls
// updateUI from its own periodic timer. Its jobs run beside the user's work (the viewer loading
// the photograph of the cell shown, again whenever it is shown): an error stays in the label
// until the next job starts, rather than a box that takes the keys and clicks meant for the
// window, once more each time.
class WzProgressStatusBar : public WzProgress
{
    Q_OBJECT
public:
    WzProgressStatusBar();
    ~WzProgressStatusBar() override;

    void setMaximum(int maximum) override;
    void setLabel(const QString &label) override;
    void setValue(int value) override;
    void start() override;
    void finish() override;
    void reportError(const QString &text) override;

    // Marks the progress running without showing anything.
    virtual void startHidden(bool processEvents);

    QLabel *labelWidget() const { return m_labelWidget; }
    QProgressBar *bar() const { return m_bar; }
    QTime startTime() const { return m_startTime; }

    void setClock(WzProgressClock clock);

public slots:
    void updateUI();

private:
    WzProgressClock m_clock = systemProgressClock();
    WzThrottle m_eventThrottle{20};
    QTime m_startTime;
    QPointer<QProgressBar> m_bar;
    QPointer<QLabel> m_labelWidget;
    bool m_dirty = false;
    // The error of the job under way or last run; empty when it had none.
    QString m_error;
};

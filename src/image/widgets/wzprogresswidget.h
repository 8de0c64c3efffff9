#pragma once

#include "image/widgets/wzprogressclock.h"
#include "image/wzasyncprogress.h"
#include "image/wzprogress.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QStringList>
#include <QWidget>

class QDialogButtonBox;
class QVBoxLayout;
class WzProgressWidget;

// One level of a WzProgressWidget: a label above a bar. The job drives it like any progress;
// it repaints at most every 100 ms from the job's calls and lets the event loop run at most
// every 100 ms, so that a job reporting per row does not spend its time painting.
class WzProgressWidgetSub : public WzProgress
{
    Q_OBJECT
public:
    WzProgressWidgetSub(WzProgressWidget *owner, int levelIndex, QLabel *label, QProgressBar *bar);

    void setMaximum(int maximum) override;
    void setLabel(const QString &label) override;
    bool isCanceled() const override;
    void setCanceled(bool canceled) override;
    void setValue(int value) override;
    void start() override;
    void finish() override;
    void reportError(const QString &text) override;
    WzProgressSPtr subProgress() override;
    void finishChildren() override;

    // Shows what changed since the last screen update.
    void updateUI();

    QLabel *labelWidget() const { return m_labelWidget; }
    QProgressBar *bar() const { return m_bar; }

private:
    void updateIfDue();
    qint64 now() const;

    bool m_dirty = false;
    WzThrottle m_updateThrottle{100};
    WzThrottle m_eventThrottle{100};
    QPointer<QProgressBar> m_bar;
    QPointer<QLabel> m_labelWidget;
    int m_levelIndex;
    QPointer<WzProgressWidget> m_owner;
};

// Up to five nested progress levels with a Cancel button. Level 0 is the outermost; a level's
// subProgress hands out the next one. Lives in the GUI thread.
class WzProgressWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kLevelCount = 5;

    explicit WzProgressWidget(QWidget *parent = nullptr, bool hidden = false);
    ~WzProgressWidget() override;

    virtual void finishLevelsBelow(int level);
    virtual bool isCanceled() const;
    virtual void setCanceled(bool canceled);
    virtual bool collectErrors() const;
    virtual void setCollectErrors(bool collect);
    virtual void reportError(const QString &text);
    virtual bool showErrors();
    virtual void showAsyncProgress(const WzAsyncProgressSPtr &handle, bool deleteWhenFinished);
    virtual void disableCancel();
    // Whether Cancel may stop the job: not once disableCancel() was called.
    bool isCancelEnabled() const;

    // The level at index, or null beyond the innermost.
    QSharedPointer<WzProgressWidgetSub> level(int index) const;
    int currentLevel() const { return m_currentLevel; }
    QStringList errors() const { return m_errors; }

    WzProgressClock clock() const { return m_clock; }
    void setClock(WzProgressClock clock) { m_clock = std::move(clock); }

    // Runs the screen update of every level, as the 50 ms timer does.
    void updateLevels();

public slots:
    void cancelPressed();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    QVBoxLayout *m_layout;
    bool m_canceled = false;
    bool m_shown = false;
    bool m_collectErrors = false;
    int m_currentLevel = 0;
    QStringList m_errors;
    QDialogButtonBox *m_buttonBox;
    QList<QSharedPointer<WzProgressWidgetSub>> m_levels;
    WzProgressClock m_clock = systemProgressClock();
    int m_timerId = 0;
};

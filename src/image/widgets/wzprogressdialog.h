#pragma once

#include "image/wzasyncprogress.h"
#include "image/wzprogress.h"

#include <QDialog>
#include <QPointer>

class WzProgressWidget;

// The "Progress" dialog of synchronous jobs: one WzProgressWidget whose levels the job drives.
// The caller shows or executes it.
class WzProgressDialog : public QDialog
{
    Q_OBJECT
public:
    explicit WzProgressDialog(QWidget *parent = nullptr);

    virtual void showAsyncProgress(const WzAsyncProgressSPtr &handle, bool deleteWhenFinished);
    virtual void disableCancel();
    virtual bool collectErrors() const;
    virtual void setCollectErrors(bool collect);
    virtual bool showErrors();

    // The widget's level at its current index, or null when the widget is gone.
    WzProgressSPtr progress() const;
    WzProgressWidget *widget() const { return m_widget; }

    // Escape cancels the job, as Cancel does; the job closes the window once it has stopped.
    void reject() override;

protected:
    // Closing the window while its job runs (the window manager's close button, Alt+F4) cancels
    // the job, as Cancel does, and the window stays until the job has stopped: a job that went on
    // unseen could not be stopped any more.
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Keys reach a window that is not the active one only where no window manager decides the
    // focus and the window lies under the pointer: they were typed for another window (the
    // terminal a batch run was started from), and must not press Cancel.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cancelJob();

    QPointer<WzProgressWidget> m_widget;
};

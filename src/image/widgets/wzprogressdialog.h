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

private:
    QPointer<WzProgressWidget> m_widget;
};

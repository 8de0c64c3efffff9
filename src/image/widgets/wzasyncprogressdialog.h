#pragma once

#include "image/wzasyncprogress.h"
#include "image/wzprogress.h"

#include <QDialog>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QProgressBar>
#include <QStringList>

class QVBoxLayout;
class WzAsyncProgressDialog;

// One row of the asynchronous dialog: a bar followed by a label.
class WzAsyncProgressDialogSub : public WzProgress
{
    Q_OBJECT
public:
    explicit WzAsyncProgressDialogSub(QVBoxLayout *rowsLayout);

    void setMaximum(int maximum) override;
    void setValue(int value) override;
    void setLabel(const QString &label) override;

    bool isRowVisible() const { return m_visible; }
    void setRowVisible(bool visible);
    void setDialog(WzAsyncProgressDialog *dialog) { m_dialog = dialog; }

    QLabel *labelWidget() const { return m_labelWidget; }
    QProgressBar *bar() const { return m_bar; }

private:
    bool m_visible = false;
    QPointer<QProgressBar> m_bar;
    QPointer<QLabel> m_labelWidget;
    QPointer<WzAsyncProgressDialog> m_dialog;
};

// The "Progress" dialog of asynchronous requests: polls its handles every 50 ms, shows up to
// eight as rows, counts finished ones on the overall bar and passes Cancel on to every handle.
class WzAsyncProgressDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kMaxRows = 8;

    // The parent is not used: the dialog is a window of its own.
    explicit WzAsyncProgressDialog(QWidget *parent = nullptr);
    ~WzAsyncProgressDialog() override;

    virtual bool isCanceled() const;
    virtual void setCanceled(bool canceled);
    virtual bool collectErrors() const;
    virtual void setCollectErrors(bool collect);
    virtual int maximum() const;
    virtual void setMaximum(int maximum);
    virtual void setLabel(const QString &text);
    virtual void reportError(const QString &text);
    virtual bool showErrors();
    virtual int extraCount() const;
    virtual void setExtraCount(int count);
    virtual void addProgress(const QWeakPointer<WzAsyncProgress> &handle);

    QProgressBar *overallBar() const { return m_overallBar; }
    QLabel *labelWidget() const { return m_labelWidget; }
    QList<WzAsyncProgressDialogSub *> rows() const { return m_rows; }
    QStringList errors() const { return m_errors; }

public slots:
    void cancelPressed();
    // One poll of the handles, as the 50 ms timer runs it.
    void pollHandles();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    QVBoxLayout *m_rowsLayout;
    bool m_canceled = false;
    bool m_collectErrors = false;
    int m_maximum = 0;
    int m_extraCount = 0;
    QStringList m_errors;
    QProgressBar *m_overallBar;
    QLabel *m_labelWidget;
    QList<WzAsyncProgressDialogSub *> m_rows;
    QList<QWeakPointer<WzAsyncProgress>> m_watched;
    int m_timerId = 0;
};

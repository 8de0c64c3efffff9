/*
 * Puts a WzProgressWidget into a modal window and turns attempts to dismiss it into cancel
 * requests. Escape and the close button both lead to cancelJob, while the other calls are passed
 * to the widget if it still exists.
 */
#include "image/widgets/wzprogressdialog.h"

#include "image/widgets/wzprogresswidget.h"

#include <QCloseEvent>
#include <QVBoxLayout>
#include <QWindow>

WzProgressDialog::WzProgressDialog(QWidget *parent)
    : QDialog(parent)
{
    // Window modality blocks only the parent's windows; without a visible parent the whole
    // application is blocked.
    setWindowModality(parent && parent->isVisible() ? Qt::WindowModal : Qt::ApplicationModal);
    setWindowTitle(tr("Progress"));
    auto *layout = new QVBoxLayout(this);
    m_widget = new WzProgressWidget(this, false);
    layout->addWidget(m_widget);
}

void WzProgressDialog::showAsyncProgress(const WzAsyncProgressSPtr &handle, bool deleteWhenFinished)
{
    if (m_widget)
        m_widget->showAsyncProgress(handle, deleteWhenFinished);
}

void WzProgressDialog::cancelJob()
{
    // With Cancel disabled this does nothing, so a running job then ignores Escape and closing.
    if (m_widget && m_widget->isCancelEnabled())
        m_widget->cancelPressed();
}

void WzProgressDialog::reject()
{
    // The base class is not called, as it would hide the dialog at once.
    cancelJob();
}

void WzProgressDialog::closeEvent(QCloseEvent *event)
{
    // While the job runs, closing stops it; the job's caller closes the window when it is done.
    const WzProgressSPtr job = progress();
    if (job && job->isRunning()) {
        cancelJob();
        event->ignore();
        return;
    }
    event->accept();
}

void WzProgressDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The native window may not exist before the first show. Later shows do not stack filters,
    // since Qt keeps one installation per filter object.
    if (QWindow *window = windowHandle())
        window->installEventFilter(this);
}

bool WzProgressDialog::eventFilter(QObject *watched, QEvent *event)
{
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (key && watched == windowHandle() && !isActiveWindow())
        return true;
    return QDialog::eventFilter(watched, event);
}

void WzProgressDialog::disableCancel()
{
    if (m_widget)
        m_widget->disableCancel();
}

bool WzProgressDialog::collectErrors() const
{
    return m_widget && m_widget->collectErrors();
}

void WzProgressDialog::setCollectErrors(bool collect)
{
    if (m_widget)
        m_widget->setCollectErrors(collect);
}

bool WzProgressDialog::showErrors()
{
    return m_widget && m_widget->showErrors();
}

WzProgressSPtr WzProgressDialog::progress() const
{
    if (!m_widget)
        return {};
    return m_widget->level(m_widget->currentLevel());
}

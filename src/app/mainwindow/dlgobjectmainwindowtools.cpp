// Tools and secondary windows the main window opens, and what keeps its look current: about,
// help, preferences, the web server window, the capture log, the viewer settings, the
// modified mark, the default view, the periodic refresh and the tool bar's size.
#include "app/mainwindow/dlgobjectmainwindow.h"

#include "app/dialogobjectsettings.h"
#include "app/dlgobjectabout.h"
#include "app/mainwindow/wzappservices.h"
#include "config/rtvconfigobject.h"
#include "docks/wzoutputfolders.h"
#include "image/widgets/wzprogressstatusbar.h"
#include "project/wzobjectprojectcontroller.h"
#include "webserver/window/wzwebserverdialog.h"
#include "widgets/wzontopunlessblocked.h"

#include <QDialog>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimerEvent>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The capture log's first size, in characters and lines of its font.
constexpr int captureLogColumns = 100;
constexpr int captureLogRows = 24;
// Between the capture log and the edges of the window and of the capture dock.
constexpr int captureLogMargin = 8;

} // namespace

void DlgObjectMainWindow::openAbout()
{
    auto *about = new DlgObjectAbout(this);
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->show();
}

void DlgObjectMainWindow::openOnlineHelp()
{
    WzAppServices::showHelp(this);
}

void DlgObjectMainWindow::openSettings()
{
    auto *dialog = new DialogObjectSettings(this);
    if (dialog->exec() == QDialog::Accepted)
        addActionsShortcuts();
    delete dialog;
    updateLabels();
}

void DlgObjectMainWindow::openSkinEditor()
{
    openSkinFile(QString());
}

void DlgObjectMainWindow::openWebServer()
{
    if (WzWebServerDialog *server = WzWebServerDialog::instance) {
        server->show();
        server->activateWindow();
        server->raise();
        return;
    }
    WzAppServices::startWebServer();
    if (WzWebServerDialog *server = WzWebServerDialog::instance) {
        // Shown first: showing clears the log, which says what is not served and why.
        server->show();
        serveProjectOutputs();
    }
}

void DlgObjectMainWindow::serveProjectOutputs()
{
    WzWebServerDialog *server = WzWebServerDialog::instance;
    if (!server)
        return;
    // What the project's exports wrote, never the project's folder or what its paths name around
    // them; an output not created yet serves nothing, and the server's log says why.
    for (const WzOutputFolders::WrittenOutput &written : WzOutputFolders::writtenOutputsOf(*project())) {
        if (written.missing.isEmpty())
            server->addWrittenFiles(written.folder, written.files);
        else
            server->addLogMsg(tr("Not served: %1").arg(written.missing));
    }
}

void DlgObjectMainWindow::openCaptureLog()
{
    if (!m_captureLogWindow) {
        m_captureLogWindow = new QDialog(this);
        m_captureLogWindow->setWindowTitle(tr("Capture Log"));
        WzOnTopUnlessBlocked::apply(m_captureLogWindow);
        auto *layout = new QVBoxLayout(m_captureLogWindow);
        m_captureLogView = new QTextEdit(m_captureLogWindow);
        m_captureLogView->setFontFamily(QStringLiteral("Courier"));
        m_captureLogView->setAcceptRichText(false);
        m_captureLogView->setReadOnly(true);
        m_captureLogView->setLineWrapMode(QTextEdit::NoWrap);
        layout->addWidget(m_captureLogView);
        // Room for a whole line of a file path and a screenful of the latest lines.
        const QFontMetrics metrics(m_captureLogView->font());
        m_captureLogWindow->resize(metrics.horizontalAdvance(QLatin1Char('x')) * captureLogColumns,
                                   metrics.lineSpacing() * captureLogRows);
        placeCaptureLog();
        showCaptureLogText();
    }
    m_captureLogWindow->show();
    m_captureLogWindow->raise();
    m_captureLogView->verticalScrollBar()->setValue(m_captureLogView->verticalScrollBar()->maximum());
}

void DlgObjectMainWindow::placeCaptureLog()
{
    // At the window's lower corner away from the capture dock, never over the dock's controls,
    // which the log stays on top of; narrower where the window leaves less room beside the dock.
    const QRect window = geometry();
    int left = window.left() + captureLogMargin;
    int right = window.right() - captureLogMargin;
    const QDockWidget *capture = dock(DockCapture);
    if (capture && capture->isVisible() && !capture->isFloating()) {
        const QRect taken(capture->mapToGlobal(QPoint(0, 0)), capture->size());
        if (taken.center().x() >= window.center().x())
            right = std::min(right, taken.left() - captureLogMargin);
        else
            left = std::max(left, taken.right() + captureLogMargin);
    }
    QRect place(QPoint(), m_captureLogWindow->size());
    place.setWidth(std::max(std::min(place.width(), right - left), m_captureLogWindow->minimumSizeHint().width()));
    place.moveBottomLeft(QPoint(left, window.bottom() - captureLogMargin));
    m_captureLogWindow->setGeometry(place);
}

void DlgObjectMainWindow::toggleViewerSettings(bool checked)
{
    if (m_viewer)
        m_viewer->toggleViewerSettings(checked);
}

void DlgObjectMainWindow::undoRedo()
{
    updateModifiedMarker();
    if (m_viewer)
        m_viewer->undoRedo();
}

void DlgObjectMainWindow::setDefaultView()
{
    const WzObjectProjectSPtr proj = project();
    if (!proj->config())
        return;
    const RtvConfigObjectControl *c = proj->config()->control();
    // Everything as it is, but the start view: the current one.
    auto *parameters = new WzViewingParameters;
    parameters->startColumn = proj->currentColumn();
    parameters->startRow = proj->currentRow();
    parameters->startState = proj->currentState();
    parameters->controlType = c->controlType();
    parameters->wrapHorizontal = c->wrapHorizontal();
    parameters->reverseHorizontal = c->reverseHorizontal();
    parameters->wrapVertical = c->wrapVertical();
    parameters->reverseVertical = c->reverseVertical();
    parameters->swapVerticalHorizontal = c->swapVerticalHorizontal();
    parameters->allowZoom = c->allowZoom();
    parameters->autoMoveMode = c->autoMoveMode();
    parameters->zoomMaxUnit = c->zoomMaxUnit();
    parameters->zoomDefault = c->zoomDefault();
    parameters->zoomMax = parameters->zoomMaxUnit == 0 ? c->zoomMax() : c->zoomMaxPixels();
    parameters->centerX = c->centerX();
    parameters->centerY = c->centerY();
    parameters->panMin = c->panMin();
    parameters->panMax = c->panMax();
    parameters->tiltMin = c->tiltMin();
    parameters->tiltMax = c->tiltMax();
    m_controller->slotModifyViewingParameters(parameters, ViewDefaultView, tr("Modify Default View"));
}

void DlgObjectMainWindow::saveAsDroplet() {}

void DlgObjectMainWindow::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_coarseTimer) {
        QMainWindow::timerEvent(event);
        return;
    }
    m_statusProgress->updateUI();
    project()->updateThumbnailsTimer();
}

void DlgObjectMainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    const int edge = width() < 1600 ? 40 : 50;
    m_toolBar->setIconSize(QSize(edge, edge));
    const bool narrow = width() < m_labelWidthThreshold;
    const QStringList texts = {tr("Input:"), tr("Edit:"), tr("View:"), tr("Tools:")};
    for (int i = 0; i < m_sectionLabels.size() && i < texts.size(); ++i)
        m_sectionLabels.at(i)->setText(narrow ? QString() : texts.at(i));
}

// The window's commands: the unsaved-changes question and closing, the default project,
// adding images, navigation and its enabling rules, the default view, the capture log's
// intake and the cloud commands.
#include "app/mainwindow/dlgobjectmainwindow.h"

#include "app/mainwindow/wzappservices.h"
#include "app/rotavistaapplication.h"
#include "base/wzsettingsformat.h"
#include "base/wzsystemutils.h"
#include "cloud/dialogs/dlgnimbrabrowser.h"
#include "cloud/dialogs/nimbrapublish.h"
#include "cloud/nimbraapi.h"
#include "cloud/nimbraauth.h"
#include "cloud/nimbracloud.h"
#include "config/rtvconfigobject.h"
#include "image/formats/wzimagereaderwriter.h"
#include "image/widgets/wzprogressstatusbar.h"
#include "project/wzobjectprojectcontroller.h"
#include "skineditor/window/dialogskin2.h"
#include "widgets/editors/wzpendingedit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

bool DlgObjectMainWindow::checkModifiedSave()
{
    if (!m_pendingEdits->commit())
        return false;
    if (m_controller->isUndoStackClean())
        return true;
    const QMessageBox::StandardButton answer =
        QMessageBox::question(this, tr("Unsaved changes"), tr("Save changes?"),
                              QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    switch (answer) {
    case QMessageBox::Save:
        return saveFile();
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

QList<QPointer<DialogSkin2>> DlgObjectMainWindow::skinEditors() const
{
    QList<QPointer<DialogSkin2>> editors;
    const WzObjectProjectSPtr own = project();
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *editor = qobject_cast<DialogSkin2 *>(window);
        if (editor && editor->isVisible() && (editor == m_skinEditor || editor->project().data() == own.data()))
            editors.append(editor);
    }
    return editors;
}

bool DlgObjectMainWindow::askSkinEditors(const QList<QPointer<DialogSkin2>> &editors)
{
    for (const QPointer<DialogSkin2> &editor : editors) {
        if (!editor)
            continue;
        // The editor asks over itself, in front, so that the user sees which skin is meant.
        editor->raise();
        editor->activateWindow();
        if (!editor->maybeSaveSkin())
            return false;
    }
    return true;
}

bool DlgObjectMainWindow::confirmClose()
{
    return askSkinEditors(skinEditors()) && checkModifiedSave();
}

void DlgObjectMainWindow::closeEvent(QCloseEvent *event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    m_closing = true;
    // Every question is answered before anything closes: a Cancel anywhere keeps every window.
    const QList<QPointer<DialogSkin2>> editors = skinEditors();
    if (!m_pendingEdits->commit() || !askSkinEditors(editors) || !checkModifiedSave()) {
        // The user chose to stay: the window, its project and any job it runs go on.
        event->ignore();
        m_closing = false;
        return;
    }
    for (const QPointer<DialogSkin2> &editor : editors) {
        if (editor)
            editor->closeAnswered();
    }
    // Only now that the window goes is a job reporting to its status bar told to stop.
    m_statusProgress->setCanceled(true);
    event->accept();
    saveWindowSettings();
    // The last chance to say that the settings did not reach their file, before the program
    // may end.
    WzSettingsWrites::instance()->check();
    RotavistaApplication::tellSettingsNotWritten();
}

void DlgObjectMainWindow::closeWindow()
{
    close();
}

QString DlgObjectMainWindow::defaultProjectFilename()
{
    QDir folder = appDataDir();
    // file-gate: the program's own data folder (templates, skins, components, settings), no document names it
    if (!folder.cd(QStringLiteral("TallowmereSoftware"))) {
        // file-gate: the program's own data folder (templates, skins, components, settings), no document names it
        folder.mkpath(QStringLiteral("TallowmereSoftware"));
        // file-gate: the program's own data folder (templates, skins, components, settings), no document names it
        folder.cd(QStringLiteral("TallowmereSoftware"));
    }
    return folder.absoluteFilePath(QStringLiteral("new_object_project.rtvx"));
}

void DlgObjectMainWindow::deleteDefault()
{
    const QMessageBox::StandardButton answer =
        QMessageBox::question(this, tr("Reset Default Settings"),
                              tr("Do you really want to reset your default settings to the system default settings?"),
                              QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes)
        // file-gate: the program's own data folder (templates, skins, components, settings), no document names it
        QFile::remove(defaultProjectFilename());
}

void DlgObjectMainWindow::addImages()
{
    QString folder = project()->lastImageFolder();
    if (folder.isEmpty())
        folder = userFolder(QStandardPaths::PicturesLocation);
    const QStringList files =
        QFileDialog::getOpenFileNames(this, tr("Add Images"), folder, tr("Images (%1)").arg(imageFileFilter()));
    if (!files.isEmpty())
        loadDroppedImages(files, -1);
}

void DlgObjectMainWindow::changeView()
{
    if (!m_viewer)
        return;
    const QObject *action = sender();
    if (action == m_prevColumnAction)
        m_viewer->changeColumn(-1);
    else if (action == m_nextColumnAction)
        m_viewer->changeColumn(1);
    else if (action == m_prevRowAction)
        m_viewer->changeRow(-1);
    else if (action == m_nextRowAction)
        m_viewer->changeRow(1);
    else if (action == m_prevStateAction)
        m_viewer->changeState(-1);
    else if (action == m_nextStateAction)
        m_viewer->changeState(1);
}

void DlgObjectMainWindow::dimensionsChanged()
{
    const WzObjectProjectSPtr proj = project();
    const bool rows = proj->rows() > 1;
    const bool states = proj->states() > 1;
    m_prevRowAction->setEnabled(rows);
    m_nextRowAction->setEnabled(rows);
    m_prevStateAction->setEnabled(states);
    m_nextStateAction->setEnabled(states);
}

void DlgObjectMainWindow::inputModified()
{
    m_addImagesAction->setEnabled(project()->isImageFilesInput());
}

void DlgObjectMainWindow::goToDefaultView()
{
    const WzObjectProjectSPtr proj = project();
    if (!proj->config())
        return;
    const RtvConfigObjectControl *control = proj->config()->control();
    proj->setCurrentView(control->intValue("startcolumn", 0), control->intValue("startrow", 0),
                         control->intValue("startstate", 0));
}

void DlgObjectMainWindow::addLogMsg(const QString &msg, bool error)
{
    const QString line =
        msg.size() > MaxCaptureLogLineLength ? msg.left(MaxCaptureLogLineLength) + QStringLiteral(" […]") : msg;
    m_captureLog.append(line);
    if (m_captureLog.size() > MaxCaptureLogLines)
        m_captureLog.removeFirst();
    appendCaptureLogLine(line);
    if (error)
        openCaptureLog();
}

void DlgObjectMainWindow::showCaptureLogText()
{
    m_captureLogView->document()->setMaximumBlockCount(int(MaxCaptureLogLines));
    m_captureLogView->setPlainText(m_captureLog.join(QLatin1Char('\n')));
    m_captureLogView->verticalScrollBar()->setValue(m_captureLogView->verticalScrollBar()->maximum());
}

void DlgObjectMainWindow::appendCaptureLogLine(const QString &line)
{
    if (!m_captureLogView)
        return;
    // Added at the end, the oldest lines dropped by the document: setting the whole text again
    // for every line would cost the window more with each.
    QTextCursor end(m_captureLogView->document());
    end.movePosition(QTextCursor::End);
    end.insertText(m_captureLogView->document()->isEmpty() ? line : QLatin1Char('\n') + line);
    m_captureLogView->verticalScrollBar()->setValue(m_captureLogView->verticalScrollBar()->maximum());
}

QWidget *DlgObjectMainWindow::captureLogWindow() const
{
    return m_captureLogWindow;
}

DlgNimbraBrowser *DlgObjectMainWindow::cloudBrowserWindow() const
{
    return m_cloudBrowser;
}

void DlgObjectMainWindow::cloudBrowser()
{
    if (!m_cloudBrowser)
        m_cloudBrowser = new DlgNimbraBrowser(m_controller, this);
    m_cloudBrowser->show();
    m_cloudBrowser->raise();
}

void DlgObjectMainWindow::cloudDashboard()
{
    if (!NimbraCloud::instance())
        WzAppServices::cloudConnectDialog();
    if (NimbraCloud *cloud = NimbraCloud::instance())
        cloud->auth()->openDashboard();
}

void DlgObjectMainWindow::cloudLogin()
{
    // Signed in, the account is chosen as well: publishing needs one, and would otherwise ask
    // for the sign-in again.
    if (!WzAppServices::cloudConnectDialog())
        return;
    if (NimbraApi *api = NimbraCloud::restClient(); api && !api->currentAccount())
        api->requestAccountListAndChoose();
}

void DlgObjectMainWindow::cloudLogout()
{
    // Also before any other cloud action of this run: the sign-in stored by an earlier run goes.
    if (NimbraCloud *cloud = NimbraCloud::ensure())
        cloud->whenReady(cloud, [cloud] { cloud->api()->logout(); });
}

WzOutputPublishRun *DlgObjectMainWindow::createPublishRun(const std::shared_ptr<WzObjectProjectController> &controller,
                                                          QWidget *parent)
{
    return new NimbraPublish(controller, parent);
}

bool DlgObjectMainWindow::hasCloudClient() const
{
    return WzAppServices::hasCloudClient();
}

void DlgObjectMainWindow::selectCloudAccount(const QString &accountId)
{
    NimbraCloud *cloud = NimbraCloud::ensure();
    if (!cloud)
        return;
    NimbraApi *api = cloud->api();
    if (const NimbraAccountSPtr account = api->accountById(accountId)) {
        api->setCurrentAccount(account);
        return;
    }
    // The accounts are not known yet in this run: ask for them, then choose.
    const WzAsyncProgressSPtr accounts = api->requestAccountList();
    if (!accounts)
        return;
    connect(accounts.data(), &WzAsyncProgress::finished, api, [api, accountId] {
        if (const NimbraAccountSPtr account = api->accountById(accountId))
            api->setCurrentAccount(account);
    });
}

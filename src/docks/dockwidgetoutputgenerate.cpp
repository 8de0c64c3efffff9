// What the output dock does with its active output: generate it (or all outputs, or a
// package), open the result through the preview web server or the system, erase the output
// folder, and publish the output to the cloud service.
#include "docks/dockwidgetoutput.h"

#include "base/wzchosenfiles.h"
#include "base/wzsystemutils.h"
#include "config/rtvconfigobject.h"
#include "config/rtvconfigobjectoutput.h"
#include "docks/wzoutputdockhost.h"
#include "docks/wzoutputfolders.h"
#include "image/widgets/wzprogressdialog.h"
#include "image/widgets/wzprogresswidget.h"
#include "output/wzobjectexport.h"
#include "output/wzoutputplan.h"
#include "project/wzobjectprojectcontroller.h"
#include "webserver/window/wzwebserverdialog.h"
#include "widgets/controls/wzlinks.h"
#include "widgets/editors/wzpendingedit.h"
#include "widgets/fields/wzfilelabeledit.h"
#include "widgets/wzmessagebox.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <utility>

namespace {

bool settingOn(const char *key)
{
    return QSettings().value(QLatin1String(key), true).toBool();
}

// An export runs nested event loops (its progress, its questions): a second Generate from one
// of them must wait for it.
bool &exportRunning()
{
    static bool running = false;
    return running;
}

// The timers of the automatic generations that came while an export ran, started again once
// it is done.
QList<QPointer<QTimer>> &waitingAutoGenerations()
{
    static QList<QPointer<QTimer>> timers;
    return timers;
}

// The one publish run of the program, shared by every output dock.
QPointer<WzOutputPublishRun> &sharedPublishRun()
{
    static QPointer<WzOutputPublishRun> run;
    return run;
}

} // namespace

WzOutputPublishRun *DockWidgetOutput::publishRun()
{
    return sharedPublishRun();
}

void DockWidgetOutput::generateOutput()
{
    if (QGuiApplication::keyboardModifiers().testFlag(Qt::AltModifier)) {
        const int remembered = m_outputsList->currentIndex();
        for (int i = 0; i < m_outputsList->count(); ++i) {
            m_outputsList->setCurrentIndex(i);
            generateCurrentOutput(QString(), true);
        }
        m_outputsList->setCurrentIndex(remembered);
        return;
    }
    generateCurrentOutput(QString(), settingOn("output/openaftercreate"));
}

bool DockWidgetOutput::generateCurrentOutput(const QString &wzpkgFile, bool openAfter)
{
    return exportActiveOutput(wzpkgFile, openAfter, settingOn("output/confirmoverwrite"));
}

void DockWidgetOutput::generateOutputForSkinEditor(const QString &outputFile)
{
    const int index = listIndexOf(outputFile);
    if (index < 0)
        return;
    m_outputsList->setCurrentIndex(index);
    // Pages already open come back through live reload; a browser is only for the first look.
    WzWebServerDialog *server = m_host ? m_host->runningWebServer() : nullptr;
    const WzOutputFolders::WrittenOutput written =
        m_activeOutput ? writtenOutput(m_activeOutput) : WzOutputFolders::WrittenOutput();
    const bool shown =
        server && written.missing.isEmpty() && !written.folder.isEmpty() && server->showsPagesOf(written.folder);
    generateCurrentOutput(QString(), settingOn("output/openaftercreate") && !shown);
}

void DockWidgetOutput::autoGenerateOutput()
{
    // Showing another output or project is no change of the skin.
    if (m_updating || !m_activeOutput)
        return;
    if (!m_autoGenerateOutputs.contains(m_activeOutput))
        m_autoGenerateOutputs.append(m_activeOutput);
    m_autoGenerateTimer->start();
}

void DockWidgetOutput::autoGenerateOutputsWithSkin(const QString &skinFile, QWidget *window)
{
    const WzObjectProjectSPtr p = project();
    if (!p || skinFile.isEmpty())
        return;
    const QString changed = filePathKey(skinFile);
    for (RtvConfigObjectOutputItem *item : p->config()->output()->outputs()) {
        auto *output = qobject_cast<RtvConfigObjectOutputHtmlCss *>(item);
        if (!output || output->skinFile().isEmpty() || m_autoGenerateOutputs.contains(item))
            continue;
        QString used = QDir::fromNativeSeparators(output->skinFile());
        p->expandSkinFileName(used, false);
        if (filePathKey(used) == changed)
            m_autoGenerateOutputs.append(item);
    }
    m_autoGenerateWindow = window;
    m_autoGenerateTimer->start();
}

void DockWidgetOutput::autoGenerateNow()
{
    // After the export that runs, and with what has been asked for until then.
    if (exportRunning()) {
        waitingAutoGenerations().append(m_autoGenerateTimer);
        return;
    }
    const QList<QPointer<RtvConfigObjectOutputItem>> outputs = std::exchange(m_autoGenerateOutputs, {});
    m_generatingAutomatically = true;
    const auto asked = qScopeGuard([this] { m_generatingAutomatically = false; });
    const QPointer<QWidget> window = std::exchange(m_autoGenerateWindow, nullptr);
    const WzObjectProjectSPtr p = project();
    if (!p || p->fileName().isEmpty())
        return;
    const QList<RtvConfigObjectOutputPlayer *> held = p->config()->output()->outputs();
    for (const QPointer<RtvConfigObjectOutputItem> &output : outputs) {
        // Only an output the user generated before is kept up to date, and only as the project
        // holds it now: an undo command keeps the state it replaced alive.
        if (output && held.contains(output.data())
            && !output->filename().isEmpty()
            // file-gate: the output's folder or file, which the user generates, opens or erases
            && QFileInfo::exists(p->expandFilename(output->filename(), true)))
            exportOutput(output, QString(), false, false, window);
    }
    // The window the user works in stays in front, whatever the progress did on the way.
    if (window && !outputs.isEmpty()) {
        window->activateWindow();
        window->raise();
    }
}

WzOutputFolders::WrittenOutput DockWidgetOutput::writtenOutput(RtvConfigObjectOutputItem *output) const
{
    const WzObjectProjectSPtr p = project();
    return p && output ? WzOutputFolders::writtenOutput(*p, *output) : WzOutputFolders::WrittenOutput();
}

int DockWidgetOutput::reloadServedPages(RtvConfigObjectOutputItem *output)
{
    WzWebServerDialog *server = m_host ? m_host->runningWebServer() : nullptr;
    if (!server || !output)
        return 0;
    const WzOutputFolders::WrittenOutput written = writtenOutput(output);
    if (!written.missing.isEmpty())
        return 0;
    // The pages shown go on under their address, with what this export wrote.
    if (server->showsPagesOf(written.folder))
        server->addWrittenFiles(written.folder, written.files);
    return server->reloadPagesOf(written.folder);
}

bool DockWidgetOutput::exportActiveOutput(const QString &wzpkgFile, bool openAfter, bool askBeforeOverwrite)
{
    // Before the output is taken: a typed change of it replaces the active output.
    if (!commitPendingEdits(this))
        return false;
    return exportOutput(m_activeOutput, wzpkgFile, openAfter, askBeforeOverwrite, nullptr);
}

bool DockWidgetOutput::exportOutput(RtvConfigObjectOutputItem *item, const QString &wzpkgFile, bool openAfter,
                                    bool askBeforeOverwrite, QWidget *progressParent)
{
    if (exportRunning()) {
        if (m_host)
            m_host->showStatusMessage(tr("An output is being created; wait until it is done, or cancel it."));
        return false;
    }
    exportRunning() = true;
    const auto done = qScopeGuard([] {
        exportRunning() = false;
        for (const QPointer<QTimer> &timer : std::exchange(waitingAutoGenerations(), {})) {
            if (timer)
                timer->start();
        }
    });
    // A generation asked for now includes what a pending automatic one would write of it.
    m_autoGenerateOutputs.removeAll(item);
    const WzObjectProjectSPtr p = project();
    if (!p)
        return false;
    const QPointer<RtvConfigObjectOutputItem> output = item;
    if (!output || output->filename().isEmpty() || p->isEmpty())
        return false;
    if (settingOn("output/forceprojectfile") && p->fileName().isEmpty()) {
        WzMessageBox::showMessage(tr("The project must be saved before exporting the first file.\nThe project "
                                     "directory is used as the base for all exported files."),
                                  QStringLiteral("projectsaved"));
        // Saving may also have replaced or removed the output.
        if (!m_host || m_host->saveProjectAs() != 0 || !output)
            return false;
    }
    // The export reads hotspots and masks from the configuration, saved or not.
    p->writeElementsToConfig();
    const QString target = p->expandFilename(output->filename(), true);
    // Files in the way that no export of this output wrote as they are: the user's, replaced only
    // when the user says so. An automatic generation asks nothing: the export names them.
    QStringList inTheWay;
    auto *html = qobject_cast<RtvConfigObjectOutputHtmlCss *>(output.data());
    if (wzpkgFile.isEmpty() && html && !m_generatingAutomatically)
        inTheWay = WzObjectExport::filesInTheWay(p, *html);
    if (!inTheWay.isEmpty()) {
        if (!askToReplace(*p, *output, inTheWay))
            return false;
        // file-gate: the output's folder or file, which the user generates, opens or erases
    } else if (wzpkgFile.isEmpty() && QFileInfo::exists(target) && askBeforeOverwrite) {
        const auto answer =
            QMessageBox::question(m_host ? m_host->dialogParent() : this, tr("Create Output"),
                                  tr("This will recreate and overwrite the file '%1'! Do you want to continue?")
                                      .arg(QFileInfo(target).fileName()),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer != QMessageBox::Yes)
            return false;
    }

    int result = WzExport::NotExported;
    QStringList published;
    QStringList warnings;
    QStringList notices;
    {
        WzObjectExport job(p, output);
        WzProgressDialog dialog(progressParent ? progressParent : m_host ? m_host->dialogParent() : this);
        dialog.show();
        job.packageFileName = wzpkgFile;
        job.replaceFiles = inTheWay;
        result = job.exportOutput(output, dialog.progress());
        published = job.publishedSources();
        warnings = job.warnings();
        // An earlier export that was stopped was taken back, whatever this one ends with.
        notices = job.notices();
        dialog.close();
    }
    // A failed export named its warnings with its reasons, in one message.
    if (result == WzExport::Done && !warnings.isEmpty()) {
        QMessageBox::warning(
            m_host ? m_host->dialogParent() : this, tr("Create Output"),
            tr("The output was written, but not as the project meant it:\n%1").arg(warnings.join(QLatin1Char('\n'))));
    }
    // What the status bar said of an earlier export no longer holds.
    if (result != WzExport::Done && m_host)
        m_host->showStatusMessage(notices.join(QStringLiteral("; ")));
    if (result == WzExport::Canceled) {
        QMessageBox::information(m_host ? m_host->dialogParent() : this, tr("Create Output"),
                                 tr("The export was canceled; the previous output was kept."));
    }
    if (!wzpkgFile.isEmpty()) {
        // Only a package that was written is shown: the failure has said why there is none.
        if (m_host && result == WzExport::Done) {
            const QString package = p->absolutePath(wzpkgFile, true);
            m_host->showStatusMessage(
                (QStringList(tr("Package created: %1").arg(QDir::toNativeSeparators(package))) + notices)
                    .join(QStringLiteral("; ")));
            m_host->revealInFileManager(package);
        }
    } else if (result == WzExport::Done) {
        // A received project's asset folders may hold more than its sender meant to show.
        if (m_host)
            m_host->showStatusMessage(
                (QStringList(tr("Output created in %1").arg(QDir::toNativeSeparators(QFileInfo(target).absolutePath())))
                 + notices + published)
                    .join(QStringLiteral("; ")));
        reloadServedPages(output);
        if (openAfter)
            openOutput();
    }
    updateOutput();
    // Only a complete export counts: publishing and the caller's next steps depend on it.
    return result == WzExport::Done;
}

bool DockWidgetOutput::askToReplace(const WzObjectProject &project, const RtvConfigObjectOutputItem &output,
                                    const QStringList &files)
{
    // A few of them named in the question, all of them in its details.
    constexpr qsizetype namedInText = 12;
    QStringList shown;
    for (const QString &file : files)
        shown << QDir::toNativeSeparators(QDir(project.basePath(true)).relativeFilePath(file));
    QString named = shown.mid(0, namedInText).join(QLatin1Char('\n'));
    if (shown.size() > namedInText)
        named += QLatin1Char('\n') + tr("and %n more", nullptr, int(shown.size() - namedInText));
    QMessageBox box(QMessageBox::Question, tr("Create Output"),
                    tr("The output '%1' would write over %n file(s) that no export of it wrote, or that were "
                       "changed since:\n%2\nReplace them? They are kept until the export is complete, and come "
                       "back when it fails or is canceled.",
                       nullptr, int(files.size()))
                        .arg(outputLabel(project, output), named),
                    QMessageBox::Yes | QMessageBox::No, m_host ? m_host->dialogParent() : this);
    box.setDefaultButton(QMessageBox::No);
    if (shown.size() > namedInText)
        box.setDetailedText(shown.join(QLatin1Char('\n')));
    return box.exec() == QMessageBox::Yes;
}

void DockWidgetOutput::generateWzpkg()
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return;
    const QString folder = p->fileName().isEmpty() ? userFolder(QStandardPaths::DocumentsLocation)
                                                   : QFileInfo(p->fileName()).absolutePath();
    const QString suggested = QDir(folder).filePath(p->projectName(false) + QStringLiteral(".wzpkg"));
    const QString file = QFileDialog::getSaveFileName(this, tr("Save Tallowmere Package File"), suggested,
                                                      tr("Tallowmere Package (*.wzpkg)"));
    if (file.isEmpty())
        return;
    // The user chose where the package goes: that file, not what else its folder holds.
    p->choices().remember(file, WzChosenFiles::Use::Write);
    generateCurrentOutput(file, true);
}

void DockWidgetOutput::openOutput()
{
    if (!commitPendingEdits(this))
        return;
    const WzObjectProjectSPtr p = project();
    RtvConfigObjectOutputItem *output = m_activeOutput;
    if (!p || !output || output->filename().isEmpty() || !m_host)
        return;
    if (!output->html()->enabled())
        return;
    const QString pagePath = p->expandFilename(output->html()->filename(), true);
    const QString pageFile = absoluteOutputPath(output->html()->filename());
    const QFileInfo page(pageFile);
    if (page.suffix().toLower() == QLatin1String("wzpkg")) {
        m_host->revealInFileManager(pageFile);
        return;
    }
    if (QSettings().value(QStringLiteral("webserver/enabled"), true).toBool()) {
        // What the export wrote, and nothing else its folders hold; without an export, nothing.
        const WzOutputFolders::WrittenOutput written = writtenOutput(output);
        if (!written.missing.isEmpty()) {
            QMessageBox::information(m_host->dialogParent() ? m_host->dialogParent() : this, tr("Open Output"),
                                     written.missing);
            return;
        }
        WzWebServerDialog *server = m_host->ensureWebServer();
        const QString prefix = server ? server->addWrittenFiles(written.folder, written.files) : QString();
        if (server && !prefix.isEmpty()) {
            openInBrowser(server->itemUrl(prefix, written.page));
            return;
        }
    }
    const QFileInfo local(pagePath);
    if (!local.exists()) // file-gate: the output's folder or file, which the user generates, opens or erases
        return;
    // Without the server only pages go to the system's handler: any other file could be a
    // program or script that the handler would run.
    const QString suffix = local.suffix().toLower();
    // file-gate: the output's folder or file, which the user generates, opens or erases
    if (local.isFile() && (suffix == QLatin1String("htm") || suffix == QLatin1String("html")))
        // file-gate: the output's folder or file, which the user generates, opens or erases
        openInBrowser(QUrl::fromLocalFile(local.absoluteFilePath()));
    else
        m_host->revealInFileManager(local.absoluteFilePath());
}

void DockWidgetOutput::openInBrowser(const QUrl &url)
{
    const QPointer<DockWidgetOutput> dock(this);
    const auto showAddress = [dock, url] {
        if (dock)
            dock->showAddressToOpen(url);
    };
    if (!m_host->openUrl(url, showAddress))
        showAddress();
}

void DockWidgetOutput::showAddressToOpen(const QUrl &url)
{
    ::showAddressToOpen(url, tr("Open Output"), tr("The output"),
                        m_host->dialogParent() ? m_host->dialogParent() : this);
}

void DockWidgetOutput::eraseOutputFolder()
{
    const WzObjectProjectSPtr p = project();
    if (!p || p->basePath(true).isEmpty())
        return;
    const QString folder = QDir::cleanPath(p->expandFilename(m_folderLabel->nativeFileName(), true));
    QString refusal;
    switch (WzOutputFolders::eraseRefusal(folder, p->basePath(true))) {
    case WzOutputFolders::EraseRefusal::NoFolder:
        return;
    case WzOutputFolders::EraseRefusal::Root:
        refusal = tr("You cannot erase the output directory, since it is the root path of your system!");
        break;
    case WzOutputFolders::EraseRefusal::HomeFolder:
        refusal = tr("You cannot erase the output directory, since it is your home folder!");
        break;
    case WzOutputFolders::EraseRefusal::ProjectFolder:
        refusal = tr("You cannot erase the output directory, since it contains the project files!");
        break;
    case WzOutputFolders::EraseRefusal::None:
        break;
    }
    if (!refusal.isEmpty()) {
        QMessageBox::warning(this, tr("Warning"), refusal, QMessageBox::Ok);
        return;
    }
    // The question names the folder whose content goes, also when the output folder is a link.
    // file-gate: the output's folder or file, which the user generates, opens or erases
    const QString resolved = QFileInfo(folder).canonicalFilePath();
    const auto answer = QMessageBox::warning(
        this, tr("Warning"),
        tr("Do you really want to erase the content of the output folder\n'%1',\nincluding all subdirectories?")
            .arg(QDir::toNativeSeparators(resolved.isEmpty() ? folder : resolved)),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    // file-gate: the output's folder or file, which the user generates, opens or erases
    if (QFileInfo(folder).isDir() && !WzOutputFolders::eraseFolderContents(folder)) {
        QMessageBox::warning(this, tr("Warning"), tr("There has been a problem erasing the output folder!"),
                             QMessageBox::Ok);
        return;
    }
    updateOutput();
}

void DockWidgetOutput::publish()
{
    const WzObjectProjectSPtr p = project();
    if (!p || !qobject_cast<RtvConfigObjectOutputHtmlCss *>(m_activeOutput.data()) || !m_host)
        return;
    if (!generateCurrentOutput(QString(), false))
        return;
    QPointer<WzOutputPublishRun> &run = sharedPublishRun();
    if (run) {
        if (run->publishedOutput() == m_activeOutput && run->window()) {
            run->window()->show();
            run->window()->raise();
            return;
        }
        // A run for another output, or one whose window is gone, is stopped and freed; this
        // press then publishes the active output.
        run->cancel();
        run->deleteLater();
        run.clear();
    }
    WzOutputPublishRun *fresh = m_host->createPublishRun(controller(), this);
    if (!fresh)
        return;
    run = fresh;
    fresh->startPublish(m_activeOutput);
}

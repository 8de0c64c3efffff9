// New outputs of the output dock, from scratch ("Web") or from an output settings template,
// and the templates themselves: saving, replacing, deleting and listing them.
#include "docks/dockwidgetoutput.h"

#include "base/wzsavefile.h"
#include "base/wzxmllimits.h"
#include "config/rtvconfigobject.h"
#include "config/rtvconfigobjectoutput.h"
#include "docks/wzoutputdockhost.h"
#include "image/wzexception.h"
#include "output/template/form/htmltemplateform.h"
#include "output/template/htmltemplate.h"
#include "project/wzobjectprojectcontroller.h"
#include "skin/skin.h"
#include "widgets/wzmessagebox.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSettings>

#include <memory>

namespace {

const QString templateSuffix = QStringLiteral(".wzt");
// The control bar skin the program installs into the skin folder.
const QString builtInSkinFile = QStringLiteral("rotavista_controlbar.wzsk");

QString generalSetting(const char *key, const QString &defaultValue)
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("General"));
    return settings.value(QLatin1String(key), defaultValue).toString();
}

// The folder part of a file name as stored, without a trailing separator.
QString storedFolder(const QString &fileName)
{
    return QFileInfo(fileName).path();
}

} // namespace

void DockWidgetOutput::updateTemplateMenus()
{
    m_addTemplateMenu->clear();
    m_replaceTemplateMenu->clear();
    m_deleteTemplateMenu->clear();
    m_addTemplateActions.clear();
    m_replaceTemplateActions.clear();
    m_deleteTemplateActions.clear();
    if (!m_host)
        return;
    // file-gate: the program's own data folder (templates, skins, components, settings), no document names it
    const QFileInfoList files = m_host->outputTemplateFolder().entryInfoList({QStringLiteral("*.wzt")}, QDir::Files,
                                                                             QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &file : files)
        addTemplateEntries(file.completeBaseName());
}

void DockWidgetOutput::addTemplateEntries(const QString &name)
{
    QAction *add = m_addTemplateMenu->addAction(name, this, &DockWidgetOutput::addOutput);
    m_addTemplateActions.insert(add, name);
    QAction *replace = m_replaceTemplateMenu->addAction(name, this, &DockWidgetOutput::overwriteTemplate);
    m_replaceTemplateActions.insert(replace, name);
    QAction *remove = m_deleteTemplateMenu->addAction(name, this, &DockWidgetOutput::deleteTemplate);
    m_deleteTemplateActions.insert(remove, name);
}

bool DockWidgetOutput::folderUsedByOtherOutput(const QString &relativeFolder,
                                               const RtvConfigObjectOutputItem *except) const
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return false;
    for (const RtvConfigObjectOutputItem *other : p->config()->output()->outputs()) {
        if (other == except || other->filename().isEmpty())
            continue;
        const QString folder = QFileInfo(p->expandFilename(other->filename(), true)).path();
        if (QDir::cleanPath(p->relativePath(folder)) == QDir::cleanPath(relativeFolder))
            return true;
    }
    return false;
}

// base, then base-1, base-2 … until the folder is used by no output of the project and, when
// avoidExisting is set, does not exist on disk. Relative to the project when it has a folder.
QString DockWidgetOutput::uniqueFolder(const QString &base, bool avoidExisting) const
{
    const WzObjectProjectSPtr p = project();
    const bool onDisk = p && !p->basePath(true).isEmpty();
    const auto candidateFor = [&](int n) {
        const QString name = n == 0 ? base : QStringLiteral("%1-%2").arg(base).arg(n);
        return onDisk ? p->expandFilename(name, true) : name;
    };
    for (int n = 0;; ++n) {
        const QString candidate = candidateFor(n);
        const QString relative = onDisk ? p->relativePath(candidate) : candidate;
        // file-gate: the program's own data folder (templates, skins, components, settings), no document names it
        if ((avoidExisting && onDisk && QFileInfo::exists(candidate)) || folderUsedByOtherOutput(relative, nullptr))
            continue;
        return relative;
    }
}

void DockWidgetOutput::nameNewOutput(RtvConfigObjectOutputHtmlCss *output)
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return;
    RtvConfigObjectOutputHtml *html = output->html();
    html->setEnabled(QSettings().value(QStringLiteral("output/htmlenabled"), true).toBool() && html->enabled());
    const QString base = QDir::fromNativeSeparators(generalSetting("outputfolder", QStringLiteral("output")));
    QString folder = QDir::isAbsolutePath(absoluteOutputPath(base)) ? uniqueFolder(base, true) : base;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');

    const auto taken = [&](const QString &candidate, bool page) {
        for (const RtvConfigObjectOutputItem *other : p->config()->output()->outputs()) {
            if (other != output && (page ? other->html()->filename() : other->filename()) == candidate)
                return true;
        }
        return false;
    };
    // One counter for both names, so that the page and player file of an output share it.
    const QString playerName = generalSetting("outputfile", QStringLiteral("object"));
    int counter = 0;
    QString player = folder + playerName + QStringLiteral(".xml");
    while (taken(player, false))
        player = folder + QStringLiteral("%1_%2.xml").arg(playerName, QString::number(++counter));
    output->setFilename(player);
    QString page = folder + QStringLiteral("index.html");
    while (taken(page, true))
        page = folder + QStringLiteral("index_%1.html").arg(++counter);
    html->setFilename(page);
}

void DockWidgetOutput::separateFromOtherOutputs(RtvConfigObjectOutputHtmlCss *output)
{
    const WzObjectProjectSPtr p = project();
    if (!p || output->filename().isEmpty())
        return;
    const bool onDisk = !p->basePath(true).isEmpty();
    const QString folder = storedFolder(output->filename());
    const QString relative =
        onDisk ? p->relativePath(QFileInfo(p->expandFilename(output->filename(), true)).path()) : folder;
    if (!folderUsedByOtherOutput(relative, output))
        return;
    const QString moved = uniqueFolder(QDir::cleanPath(relative), true);
    // The page keeps its place relative to the player file's folder when it lies inside it.
    const QString page = output->html()->filename();
    const QString pagePrefix = folder + QLatin1Char('/');
    output->html()->setFilename(page.startsWith(pagePrefix) ? moved + QLatin1Char('/') + page.mid(pagePrefix.size())
                                                            : moved + QLatin1Char('/') + QFileInfo(page).fileName());
    output->setFilename(moved + QLatin1Char('/') + QFileInfo(output->filename()).fileName());
}

void DockWidgetOutput::giveOwnNames(RtvConfigObjectOutputHtmlCss &output, const RtvConfigObjectOutputItem *except) const
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return;
    const auto absolute = [&](const QString &name) { return QDir::cleanPath(p->expandFilename(name, true)); };
    const auto sameName = [&](const QString &a, const QString &b) {
        return !a.isEmpty() && !b.isEmpty() && absolute(a) == absolute(b);
    };
    const auto clashes = [&](const RtvConfigObjectOutputHtmlCss &candidate) {
        const QString folder = QFileInfo(absolute(candidate.filename())).path();
        for (const RtvConfigObjectOutputPlayer *other : p->config()->output()->outputs()) {
            if (other == except || other->filename().isEmpty())
                continue;
            if (sameName(other->filename(), candidate.filename())
                || sameName(other->html()->filename(), candidate.html()->filename()))
                return true;
            if (QFileInfo(absolute(other->filename())).path() != folder)
                continue;
            if (QDir::cleanPath(other->imagePath()) == QDir::cleanPath(candidate.imagePath())
                || other->levelTileFilename() == candidate.levelTileFilename())
                return true;
        }
        return false;
    };
    const QString player = output.filename();
    const QString page = output.html()->filename();
    const QString pictures = QDir::cleanPath(output.imagePath());
    const QString tiles = output.levelTileFilename();
    const auto numbered = [](const QString &name, int n) {
        const QFileInfo info(name);
        const QString folder = info.path() == QLatin1String(".") ? QString() : info.path() + QLatin1Char('/');
        return folder + QStringLiteral("%1_%2").arg(info.completeBaseName(), QString::number(n))
               + (info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix());
    };
    // One counter for every name, so that the output's names go together.
    for (int n = 1; clashes(output); ++n) {
        output.setFilename(numbered(player, n));
        output.html()->setFilename(numbered(page, n));
        output.setImagePath(QStringLiteral("%1_%2").arg(pictures).arg(n));
        const qsizetype slash = tiles.indexOf(QLatin1Char('/'));
        output.setLevelTileFilename(slash > 0 ? QStringLiteral("%1_%2").arg(tiles.left(slash)).arg(n) + tiles.mid(slash)
                                              : QStringLiteral("%1_%2").arg(n).arg(tiles));
    }
}

void DockWidgetOutput::addOutput()
{
    const WzObjectProjectSPtr p = project();
    const WzObjectProjectControllerSPtr c = controller();
    if (!p || !c)
        return;
    auto *action = qobject_cast<QAction *>(sender());
    if (!action || action == m_webAction) {
        QDomElement element = p->document().createElement(QStringLiteral("htmlcss"));
        auto *output = new RtvConfigObjectOutputHtmlCss(element);
        nameNewOutput(output);
        addOutputInitValues(output);
        // A new output plays with controls; the skin field holds names in the skin folder bare.
        // file-gate: the program's own data folder (templates, skins, components, settings), no document names it
        if (QFileInfo::exists(skinDir(false).absoluteFilePath(builtInSkinFile)))
            output->setSkinFile(builtInSkinFile);
        c->slotCreateOutput(output, element, tr("Create Web Output"));
        setActiveOutput(output, true);
    } else {
        if (!m_host)
            return;
        // file-gate: the program's own data folder (templates, skins, components, settings), no document names it
        QFile file(
            m_host->outputTemplateFolder().absoluteFilePath(m_addTemplateActions.value(action) + templateSuffix));
        if (!file.open(QIODevice::ReadOnly)) {
            QMessageBox::warning(this, tr("Warning"), tr("Error opening template file!"));
            return;
        }
        // Templates are passed around: one is read within what any output's settings hold.
        QDomDocument document;
        QString reason;
        if (file.size() > OutputTemplateXmlLimits.maxBytes)
            reason = documentTooLargeReason(OutputTemplateXmlLimits.maxBytes);
        if (!reason.isEmpty()
            || !parseBoundedXml(file.read(OutputTemplateXmlLimits.maxBytes), OutputTemplateXmlLimits, &document,
                                &reason, nullptr, nullptr)) {
            QMessageBox::warning(this, tr("Warning"),
                                 tr("Error reading template file!") + QLatin1Char('\n')
                                     + tr("%1: %2").arg(QDir::toNativeSeparators(file.fileName()), reason));
            return;
        }
        const QDomNode first = document.firstChild();
        if (first.nodeName() != QLatin1String("htmlcss"))
            return;
        const QDomNode element = p->document().importNode(first, true);
        auto *output = new RtvConfigObjectOutputHtmlCss(element);
        // Two outputs of one template would otherwise write into each other's folder.
        separateFromOtherOutputs(output);
        c->slotCreateOutput(output, element, tr("Create Web Output"));
        setActiveOutput(output, true);
    }
    p->setActiveOutput(m_activeOutput, false);
    updateOutputList();
    const int position = int(
        p->config()->output()->outputs().indexOf(qobject_cast<RtvConfigObjectOutputPlayer *>(m_activeOutput.data())));
    m_outputsList->setCurrentIndex(m_outputsList->findData(position, Qt::UserRole, Qt::MatchExactly));
    updateOutput();
}

void DockWidgetOutput::addOutputInitValues(RtvConfigObjectOutputItem *newOutput)
{
    const WzObjectProjectSPtr p = project();
    if (!p || !qobject_cast<RtvConfigObjectOutputPlayer *>(newOutput))
        return;
    const bool html5 = qobject_cast<RtvConfigObjectOutputHtmlCss *>(newOutput) != nullptr;
    const QDir folder = htmlTemplateDir(html5 ? QStringLiteral("html5") : QString());
    const QString name = newOutput->html()->htmlTemplate();
    QString path = folder.absoluteFilePath(name);
    // The built-in page template serves until the user's folder holds a copy, as in the export.
    // file-gate: the program's own data folder (templates, skins, components, settings), no document names it
    if (html5 && !QFileInfo::exists(path) && name == QLatin1String("normal.wzt"))
        path = QStringLiteral(":/resources/Rotavista/HtmlTemplates/html5/normal.wzt");
    HtmlTemplate htmlTemplate;
    htmlTemplate.load(path, htmlTemplateGate(p.data()));
    std::unique_ptr<HtmlTemplateForm> form;
    try {
        form.reset(HtmlTemplate::runForm(htmlTemplate, nullptr, p, p->config(), newOutput));
    } catch (const WzException &e) {
        QMessageBox::warning(this, tr("Template Error"), e.message());
        return;
    }
    if (form)
        newOutput->html()->setVariantMapValue("values", form->values());
}

bool DockWidgetOutput::writeTemplate(const QString &filePath, bool creating)
{
    // A write the disk did not take in full leaves the template as it was.
    // file-gate: the program's own data folder (templates, skins, components, settings), no document names it
    WzSaveFile file(filePath);
    const bool opened = m_activeOutput && file.open();
    if (opened) {
        QDomDocument document;
        document.appendChild(document.importNode(m_activeOutput->node(), true));
        file.write(document.toString(1).toUtf8());
        if (file.commit())
            return true;
    }
    QString failure = opened     ? tr("Error writing template file!")
                      : creating ? tr("Error creating template file!")
                                 : tr("Error opening template file!");
    if (m_activeOutput)
        failure += QLatin1Char('\n') + file.errorString();
    QMessageBox::warning(this, tr("Warning"), failure);
    return false;
}

void DockWidgetOutput::saveOutputAsTemplate()
{
    if (!m_activeOutput || !m_host)
        return;
    static QString lastName;
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_]+$"));
    QString name;
    while (true) {
        bool ok = false;
        name = askTemplateName(this, lastName, &ok);
        if (!ok)
            return;
        lastName = name;
        if (valid.match(name).hasMatch())
            break;
        QMessageBox::warning(this, tr("Warning"),
                             tr("The template name you entered is invalid.\nYou may only use characters 'A-Z', "
                                "'a-z', '0-9' and '_'!"),
                             QMessageBox::Ok);
    }
    const QString path = m_host->outputTemplateFolder().absoluteFilePath(name + templateSuffix);
    // file-gate: the program's own data folder (templates, skins, components, settings), no document names it
    const bool existed = QFileInfo::exists(path);
    if (existed && !askReplaceTemplate(this))
        return;
    if (writeTemplate(path, true) && !existed)
        addTemplateEntries(name);
}

void DockWidgetOutput::overwriteTemplate()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action || !m_host || !m_replaceTemplateActions.contains(action))
        return;
    writeTemplate(
        m_host->outputTemplateFolder().absoluteFilePath(m_replaceTemplateActions.value(action) + templateSuffix),
        false);
}

void DockWidgetOutput::deleteTemplate()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action || !m_host || !m_deleteTemplateActions.contains(action))
        return;
    const QString name = m_deleteTemplateActions.value(action);
    if (QMessageBox::question(this, tr("Delete Template"), tr("Delete template %1?").arg(name),
                              QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // file-gate: the program's own data folder (templates, skins, components, settings), no document names it
    if (!QFile::remove(m_host->outputTemplateFolder().absoluteFilePath(name + templateSuffix))) {
        QMessageBox::warning(this, tr("Warning"), tr("Error deleting template file!"));
        return;
    }
    const auto removeEntry = [&](QMap<QAction *, QString> &map, QMenu *menu) {
        QAction *entry = map.key(name);
        if (!entry)
            return;
        map.remove(entry);
        menu->removeAction(entry);
        entry->deleteLater();
    };
    removeEntry(m_addTemplateActions, m_addTemplateMenu);
    removeEntry(m_replaceTemplateActions, m_replaceTemplateMenu);
    removeEntry(m_deleteTemplateActions, m_deleteTemplateMenu);
}

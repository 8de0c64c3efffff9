#include "translations/widgets/translationstable.h"

#include "config/rtvconfigobject.h"
#include "project/wzobjectprojectcontroller.h"
#include "project/wzprojecttranslations.h"
#include "translations/pofile.h"
#include "translations/wzlanguagecodes.h"
#include "translations/wztranslationfiles.h"
#include "translations/wztranslationslog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

constexpr int fileWeight = 100;
constexpr int languageWeight = 100;
constexpr int titleWeight = 150;
constexpr int useInOutputWeight = 120;
// Long enough for a file manager or a copy to finish one file, short enough to feel immediate.
constexpr int changeSettleMs = 150;

} // namespace

TranslationsTable::TranslationsTable(const std::weak_ptr<WzObjectProjectController> &controller, QWidget *parent)
    : WzEditTable(parent)
    , m_controller(controller)
    , m_titleEditor(new EditTableLineEdit(this))
{
    showAddRow = false;
    showDeleteButtons = false;
    showRowHandles = false;
    // Its cells are names and titles a user reads whole; the properties dock scrolls.
    keepCellsWhole = true;
    handleWidth = 1;
    buttonWidth = 1;
    tableWidth = handleWidth + buttonWidth + 1;
    addColumn(tr("File"), fileWeight);
    addColumn(tr("Language"), languageWeight);
    addColumn(tr("Title"), titleWeight);
    addColumn(tr("Use in Output"), useInOutputWeight);
    updateHeight();
    m_titleEditor->hide();

    m_changeTimer.setSingleShot(true);
    m_changeTimer.setInterval(changeSettleMs);
    connect(&m_changeTimer, &QTimer::timeout, this, &TranslationsTable::translationsFolderChanged);
    connect(m_titleEditor, &QLineEdit::editingFinished, this, &TranslationsTable::translationNameEdited);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_changeTimer, qOverload<>(&QTimer::start));
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, &m_changeTimer, qOverload<>(&QTimer::start));
    if (const auto c = m_controller.lock()) {
        const WzObjectProjectSPtr project = c->project();
        connect(project.data(), &WzObjectProject::projectSettingsChanged, this,
                &TranslationsTable::projectSettingsChanged);
        connect(project.data(), &WzObjectProject::translationsFolderCreated, this, &TranslationsTable::setFolder);
        connect(project.data(), &WzObjectProject::objectProjectChanged, this,
                &TranslationsTable::currentProjectChanged);
    }
}

TranslationsTable::~TranslationsTable()
{
    // The editor commits when it loses the focus, which it may do while the widgets go away.
    disconnect(m_titleEditor, nullptr, this, nullptr);
    delete m_titleEditor;
}

QLineEdit *TranslationsTable::titleEditor() const
{
    return m_titleEditor;
}

QString TranslationsTable::projectFolder() const
{
    const auto controller = m_controller.lock();
    const WzObjectProjectSPtr project = controller ? controller->project() : WzObjectProjectSPtr();
    if (!project || !project->config())
        return QString();
    // Resolved as the template generator and the export resolve it.
    const QString path = project->expandFilename(project->config()->projectSettings()->translationsPath(), true);
    return QDir::isAbsolutePath(path) ? QDir::cleanPath(path) : QString();
}

void TranslationsTable::currentProjectChanged()
{
    setFolder(projectFolder());
}

void TranslationsTable::setFolder(const QString &absolutePath)
{
    const QString folder = absolutePath.isEmpty() ? QString() : QDir::cleanPath(absolutePath);
    // file-gate: watches the translations folder the user chose for the project or skin
    if (folder == m_folder && QFileInfo(folder).isDir() == m_folderExists && rowCount > 0)
        return;
    watch(folder);
    translationsFolderChanged();
}

void TranslationsTable::watch(const QString &folder)
{
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    m_folder = folder;
    // file-gate: watches the translations folder the user chose for the project or skin
    m_folderExists = !folder.isEmpty() && QFileInfo(folder).isDir();
    if (m_folderExists) {
        m_watcher.addPath(folder); // file-gate: watches the translations folder the user chose for the project or skin
        return;
    }
    const QString parent = QFileInfo(folder).absolutePath();
    // file-gate: watches the translations folder the user chose for the project or skin
    if (!folder.isEmpty() && QFileInfo(parent).isDir())
        m_watcher.addPath(parent); // file-gate: watches the translations folder the user chose for the project or skin
}

void TranslationsTable::watchFiles(const QStringList &paths)
{
    // A file is noticed when it is created, possibly still empty: its later writes list it again.
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    if (!paths.isEmpty())
        m_watcher.addPaths(paths); // file-gate: watches the translations folder the user chose for the project or skin
}

void TranslationsTable::translationsFolderChanged()
{
    m_changeTimer.stop();
    const auto controller = m_controller.lock();
    const WzObjectProjectSPtr project = controller ? controller->project() : WzObjectProjectSPtr();
    if (!project || !project->config())
        return;
    RtvConfigObjectProjectSettings *settings = project->config()->projectSettings();
    if (!settings)
        return;
    // Only the folder the project names is ever written into it: a project saved elsewhere, or
    // one whose folder appeared or went, is listed from its own folder.
    const QString own = projectFolder();
    // file-gate: watches the translations folder the user chose for the project or skin
    if (own != m_folder || QFileInfo(own).isDir() != m_folderExists)
        watch(own);

    const QVariantMap storedTitles = settings->translationsNames();
    const QVariantMap storedFlags = settings->translationsEnabled();
    m_keys.clear();
    m_languages.clear();
    m_titles.clear();
    // The stored flags, not those of an earlier listing: that may have been another project's.
    m_useInOutput = storedFlags;

    const QString projectKey = projectTranslationsKey();
    const QString projectLanguage = settings->language();
    m_keys.append(projectKey);
    m_languages.insert(projectKey, projectLanguage);
    m_useInOutput.insert(projectKey, true);
    m_titles.insert(projectKey, storedTitles.contains(projectKey) ? storedTitles.value(projectKey).toString()
                                                                  : languageDisplayName(projectLanguage));

    QStringList watchedFiles;
    m_losses.clear();
    if (m_folderExists) {
        const QDir dir(m_folder);
        const QStringList messages = templateMessages(dir);
        // file-gate: watches the translations folder the user chose for the project or skin
        QStringList names = dir.entryList({QStringLiteral("*.po")}, QDir::Files);
        sortTranslationFileNames(names);
        for (const QString &name : std::as_const(names)) {
            const QString path = dir.filePath(name);
            watchedFiles.append(path);
            QString text;
            QString error;
            if (!readPoFile(path, project->fileGate(), &text, &error)) {
                qCWarning(lcTranslations, "Translation file not listed: %s", qPrintable(error));
                continue;
            }
            const QString language = poFileLanguage(text, name);
            m_keys.append(name);
            m_languages.insert(name, language);
            m_titles.insert(name, storedTitles.contains(name) ? storedTitles.value(name).toString()
                                                              : languageDisplayName(language));
            m_useInOutput.insert(name, storedFlags.contains(name) ? storedFlags.value(name).toBool() : true);
            // A file whose language is no language code is left out of the outputs whole.
            if (isLanguageCode(language))
                m_losses.insert(name, lossesOf(name, text, messages));
        }
    }
    watchFiles(watchedFiles);

    rowCount = int(m_keys.size());
    updateHeight();
    fitColumnsToCells();
    settings->setTranslationsAvailable(m_languages);
    settings->setTranslationsNames(m_titles);
    settings->setTranslationsEnabled(m_useInOutput);

    if (m_editRow >= 0) {
        m_editRow = int(m_keys.indexOf(m_editKey));
        if (m_editRow < 0)
            m_titleEditor->hide();
        else
            placeTitleEditor();
    }
    emit leftOutChanged(leftOutNote());
}

QStringList TranslationsTable::templateMessages(const QDir &dir) const
{
    const auto controller = m_controller.lock();
    const WzObjectProjectSPtr project = controller ? controller->project() : WzObjectProjectSPtr();
    // file-gate: lists the translations folder the user chose for the project; the gate reads the template
    const QStringList templates = dir.entryList({QStringLiteral("*.pot")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    QString text;
    QString error;
    if (!project || templates.isEmpty()
        || !readPoFile(dir.filePath(templates.first()), project->fileGate(), &text, &error))
        return {};
    return parsePoText(text).keys();
}

TranslationLosses TranslationsTable::lossesOf(const QString &file, const QString &text, const QStringList &messages)
{
    TranslationMap translated;
    const TranslationMap parsed = parsePoText(text);
    for (auto it = parsed.cbegin(); it != parsed.cend(); ++it)
        if (!it.value().isEmpty() && std::binary_search(messages.cbegin(), messages.cend(), it.key()))
            translated.insert(translated.cend(), it.key(), it.value());
    TranslationLosses losses;
    addTranslationLosses(file, translated, &losses);
    return losses;
}

QMap<QString, QStringList> TranslationsTable::filesOfOneLanguage() const
{
    QMap<QString, QStringList> files;
    for (qsizetype row = 1; row < m_keys.size(); ++row) {
        const QString &key = m_keys.at(row);
        const QString language = m_languages.value(key).toString();
        if (m_useInOutput.value(key).toBool() && isLanguageCode(language))
            files[language] << key;
    }
    files.removeIf([](const auto &language) { return language.value().size() < 2; });
    return files;
}

bool TranslationsTable::isLeftOutForAnother(const QString &file) const
{
    const QStringList files = filesOfOneLanguage().value(m_languages.value(file).toString());
    return files.contains(file) && files.constLast() != file;
}

QString TranslationsTable::leftOutNote() const
{
    QStringList lines;
    const QMap<QString, QStringList> sameLanguage = filesOfOneLanguage();
    QSet<QString> leftFiles;
    for (auto it = sameLanguage.cbegin(); it != sameLanguage.cend(); ++it) {
        lines << sameLanguageFilesText(*it, it.key());
        for (qsizetype i = 0; i + 1 < it->size(); ++i)
            leftFiles.insert(it->at(i));
    }
    qsizetype more = 0;
    for (auto file = m_losses.cbegin(); file != m_losses.cend(); ++file) {
        if (!m_useInOutput.value(file.key()).toBool() || leftFiles.contains(file.key()))
            continue;
        for (const TranslationLoss &loss : file.value().named) {
            if (lines.size() < TranslationLosses::maxNamed)
                lines << tr("%1, '%2': The published page leaves out: %3")
                             .arg(loss.source, loss.message, loss.parts.join(QStringLiteral(", ")));
            else
                ++more;
        }
        more += file.value().more;
    }
    if (more > 0)
        lines << tr("The published page leaves out parts of %1 more translated texts.").arg(more);
    return lines.join(QLatin1Char('\n'));
}

void TranslationsTable::projectSettingsChanged()
{
    const auto controller = m_controller.lock();
    const WzObjectProjectSPtr project = controller ? controller->project() : WzObjectProjectSPtr();
    if (!project || !project->config() || !project->config()->projectSettings())
        return;
    RtvConfigObjectProjectSettings *settings = project->config()->projectSettings();
    m_titles = settings->translationsNames();
    m_useInOutput = settings->translationsEnabled();
    if (!m_keys.isEmpty() && settings->language() != m_languages.value(m_keys.first()).toString())
        translationsFolderChanged();
    // An undone "Use in Output" comes back this way.
    emit leftOutChanged(leftOutNote());
    fitColumnsToCells();
    update();
}

QString TranslationsTable::cellText(int row, int column)
{
    if (row < 0 || row >= m_keys.size())
        return QString();
    const QString &key = m_keys.at(row);
    switch (column) {
    case FileColumn:
        return row == 0 ? QCoreApplication::translate("Project Language", "Project") : key;
    case LanguageColumn:
        return row > 0 && isLeftOutForAnother(key) ? tr("%1 (not used)").arg(m_languages.value(key).toString())
                                                   : m_languages.value(key).toString();
    case TitleColumn:
        return m_titles.value(key).toString();
    default:
        return QString();
    }
}

int TranslationsTable::cellCheckState(int row, int column)
{
    if (column != UseInOutputColumn || row < 0 || row >= m_keys.size())
        return -1;
    return m_useInOutput.value(m_keys.at(row)).toBool() ? 1 : 0;
}

bool TranslationsTable::isCellCheckable(int row, int column)
{
    return !(row == 0 && column == UseInOutputColumn);
}

void TranslationsTable::cellClicked(int row, int column)
{
    if (row < 0 || row >= m_keys.size())
        return;
    m_editRow = row;
    m_editKey = m_keys.at(row);
    if (column == TitleColumn) {
        m_titleEditor->setText(m_titles.value(m_editKey).toString());
        placeTitleEditor();
        m_titleEditor->setFocus();
        m_titleEditor->show();
    } else if (column == UseInOutputColumn && row != 0) {
        m_useInOutput.insert(m_editKey, !m_useInOutput.value(m_editKey).toBool());
        pushSettings(false);
        emit leftOutChanged(leftOutNote());
    }
}

void TranslationsTable::translationNameEdited()
{
    // The row may have left with its file while the editor was open.
    if (!m_keys.contains(m_editKey))
        return;
    const QString text = m_titleEditor->text();
    if (m_titles.contains(m_editKey) && m_titles.value(m_editKey).toString() == text)
        return;
    m_titles.insert(m_editKey, text);
    pushSettings(true);
}

void TranslationsTable::pushSettings(bool titles)
{
    const auto controller = m_controller.lock();
    const WzObjectProjectSPtr project = controller ? controller->project() : WzObjectProjectSPtr();
    if (!project || !project->config())
        return;
    auto *settings = new WzProjectSettings(project);
    if (titles)
        settings->translationsNames = m_titles;
    else
        settings->translationsEnabled = m_useInOutput;
    controller->slotModifyProjectSettings(settings);
}

void TranslationsTable::placeTitleEditor()
{
    m_titleEditor->setGeometry(columnStart(TitleColumn), (m_editRow + 1) * rowHeight, columnWidth(TitleColumn),
                               rowHeight);
}

void TranslationsTable::resizeEvent(QResizeEvent *event)
{
    WzEditTable::resizeEvent(event);
    if (m_editRow >= 0)
        placeTitleEditor();
}

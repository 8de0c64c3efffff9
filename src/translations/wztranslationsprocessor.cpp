/*
 * Reads the translation folders of a project and of an output's skin into message lists and one
 * dictionary per language, and turns them into JSON text. loadTranslations goes first: it takes
 * the project's folder, then the skin's, which may add languages, and builds the skin's JSON at
 * once. The project's JSON waits for updateProjectJson, so that a caller can rename messages in
 * between. Both texts share m_languages, whose order is the order of the cells in each row.
 * Folders are read through a file gate and within bounds, and problems end up in m_warnings
 * instead of stopping the load.
 */
#include "translations/wztranslationsprocessor.h"

#include "base/wzreaderkinds.h"
#include "base/wzrefusaltext.h"
#include "config/rtvconfigobject.h"
#include "config/wzconfignode.h"
#include "project/wzobjectproject.h"
#include "skin/skin.h"
#include "translations/wzlanguagecodes.h"
#include "translations/wztranslationfiles.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Null when the project is gone, has no configuration or has no settings; callers must test the
// result.
RtvConfigObjectProjectSettings *projectSettings(const QSharedPointer<WzObjectProject> &project)
{
    return project && project->config() ? project->config()->projectSettings() : nullptr;
}

// The names of the folder that end in suffix, by name ignoring letter case.
QStringList namesEndingIn(const QStringList &names, const QString &suffix)
{
    QStringList found;
    for (const QString &name : names) {
        // A file called just ".po" has no name before the suffix and is dropped. "de.pot" does not
        // end in ".po", so templates never show up among the translation files.
        if (name.endsWith(suffix, Qt::CaseInsensitive) && name.size() > suffix.size())
            found << name;
    }
    sortTranslationFileNames(found);
    return found;
}

} // namespace

WzTranslationsProcessor::WzTranslationsProcessor(const QSharedPointer<WzObjectProject> &project)
    : m_project(project)
{
}

bool WzTranslationsProcessor::isEnabledValue(const QVariant &value)
{
    // Comparing as text covers the types a setting may hold: a bool false becomes "false", a
    // number 0 becomes "0", and an invalid value becomes empty.
    const QString text = value.toString();
    return !text.isEmpty() && text != QLatin1String("0")
           && text.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}

void WzTranslationsProcessor::loadTranslations(WzConfigNode *output)
{
    m_warnings.clear();
    const QSharedPointer<WzObjectProject> project = m_project.toStrongRef();
    RtvConfigObjectProjectSettings *settings = projectSettings(project);
    if (!settings)
        return;
    const QString path = project->expandFilename(settings->translationsPath(), true);
    // file-gate: counts the size of a translation file the gate then reads (readPoFile), and asks whether a folder
    // exists
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        readTranslationsFolder(QDir(path), project->fileGate(), m_projectMsgids, m_projectTranslations);
        // Replaces the list, so the project's languages take the first places and
        // loadSkinTranslations appends behind them.
        m_languages = m_projectTranslations.keys();
    }
    if (!output)
        return;
    const QString skinFile = output->stringValue("skinfile", QString());
    if (skinFile.isEmpty())
        return;
    loadSkinTranslations(skinFile);
    // Must follow loadSkinTranslations, which adds the skin's own languages to m_languages; built
    // earlier, the rows would have no cells for them.
    if (!m_skinTranslations.isEmpty())
        m_skinJson = translationsJson(m_skinMsgids, m_skinTranslations);
}

void WzTranslationsProcessor::loadSkinTranslations(const QString &skinFile)
{
    const QSharedPointer<WzObjectProject> project = m_project.toStrongRef();
    if (!project)
        return;
    QString path = skinFile;
    project->expandSkinFileName(path, false);
    const QFileInfo file(path);
    // baseName() ends at the first dot: "skins/dark.v2.skin" leads to the folder
    // "skins/dark_translations".
    const QDir folder(file.absolutePath() + QLatin1Char('/') + file.baseName() + QLatin1String("_translations"));
    // file-gate: counts the size of a translation file the gate then reads (readPoFile), and asks whether a folder
    // exists
    if (!folder.exists())
        return;
    readTranslationsFolder(folder, project->fileGate(skinFolders()), m_skinMsgids, m_skinTranslations);
    // Adding only unknown codes keeps the places of the project's languages: "de", "fr" and a skin
    // with "de", "it" give "de", "fr", "it".
    for (auto it = m_skinTranslations.cbegin(); it != m_skinTranslations.cend(); ++it)
        if (!m_languages.contains(it.key()))
            m_languages.append(it.key());
}

// Call it after any renaming through projectMsgids() and projectTranslations(). The JSON looks
// each message up in the dictionaries, so a message renamed in only one of the two loses its row.
void WzTranslationsProcessor::updateProjectJson()
{
    if (!m_projectTranslations.isEmpty())
        m_projectJson = translationsJson(m_projectMsgids, m_projectTranslations);
}

void WzTranslationsProcessor::readTranslationsFolder(const QDir &folder, const WzFileGate &gate, QStringList &messages,
                                                     LanguageTranslations &translations)
{
    // Listed through the gate as well: a folder from elsewhere, hidden or linked out is said, not
    // read.
    const WzGatedFile opened = gate.openFolder(folder.absolutePath());
    if (!opened.isOpen()) {
        // A folder that does not exist is normal and stays silent; any other refusal is reported.
        if (opened.refusal() != WzGatedFile::Refusal::Missing)
            m_warnings << refusalText(tr("translations folder"), opened, WzFileUse::Read, gate.folders());
        return;
    }
    const QStringList names = opened.entryNames();
    const QStringList templates = namesEndingIn(names, QStringLiteral(".pot"));
    // Without a template there are no messages to match translations against, so the translation
    // files are not even opened.
    if (templates.isEmpty())
        return;
    RtvConfigObjectProjectSettings *settings = projectSettings(m_project.toStrongRef());
    const QVariantMap enabled = settings ? settings->translationsEnabled() : QVariantMap();
    QStringList files;
    for (const QString &name : namesEndingIn(names, QStringLiteral(".po"))) {
        // A file that the setting does not mention is read; only one listed with a disabled value
        // is skipped. The lookup needs the exact file name, letter case included.
        if (!enabled.contains(name) || isEnabledValue(enabled.value(name)))
            files << name;
    }
    // Clears both results, since the bound may be passed after some languages were stored, and a
    // folder is taken whole or not at all.
    const auto leaveOut = [&](const QString &bound) {
        messages.clear();
        translations.clear();
        m_warnings << tr("The translations in '%1' were left out: %2")
                          .arg(QDir::toNativeSeparators(folder.absolutePath()), bound);
    };
    // Checked before any file is opened. Disabled files are already gone and do not count.
    if (files.size() > maxFiles)
        return leaveOut(tr("the folder holds more than %1 translation files.").arg(maxFiles));

    qint64 bytes = 0;
    QString text;
    // Reads one file into text, counted against the folder's bytes first: false beyond them. A
    // file that cannot be read leaves readable false.
    bool readable = false;
    const auto readFile = [&](const QString &name) {
        // file-gate: counts the size of a translation file the gate then reads (readPoFile), and asks whether a folder
        // exists
        bytes += QFileInfo(folder.filePath(name)).size();
        // The sum runs on over the template and all translation files, including those that then
        // turn out unreadable. Reaching the bound exactly is still allowed.
        if (bytes > TranslationFolderBounds.maxBytes)
            return false;
        QString error;
        readable = readPoFile(folder.filePath(name), gate, &text, &error);
        if (!readable)
            m_warnings << tr("A translation file was left out: %1").arg(error);
        // True for an unreadable file as well: that costs only this file, while false makes the
        // caller drop the folder.
        return true;
    };
    // Shifting by 20 bits divides by 1048576, so 67108864 bytes are shown as 64 MB.
    const QString tooLarge = tr("its files hold more than %1 MB.").arg(TranslationFolderBounds.maxBytes >> 20);
    // The template comes first because its messages decide which translations are kept. Of several
    // templates, the first by name is used.
    if (!readFile(templates.first()))
        return leaveOut(tooLarge);
    if (!readable)
        return;
    // Map keys come in ascending order already.
    messages = parsePoText(text).keys();
    if (messages.size() > maxMessages)
        return leaveOut(tr("its template holds more than %1 messages.").arg(maxMessages));

    qint64 translated = 0;
    // By language, the files read in order: the last one is used.
    QMap<QString, QStringList> filesOfLanguage;
    for (const QString &name : std::as_const(files)) {
        if (!readFile(name))
            return leaveOut(tooLarge);
        if (!readable)
            continue;
        // Both in ascending order: one walk through each.
        const TranslationMap parsed = parsePoText(text);
        TranslationMap dictionary;
        auto message = messages.cbegin();
        // Template messages "a", "c", "d" and file entries "b", "c", "d" with "d" untranslated:
        // "b" moves the message on to "c" and finds no match, "c" is kept, "d" matches but is
        // empty and is dropped. This works only while both sides are sorted alike. As entries
        // arrive in order, the end is the right insertion hint.
        for (auto entry = parsed.cbegin(); entry != parsed.cend() && message != messages.cend(); ++entry) {
            while (message != messages.cend() && *message < entry.key())
                ++message;
            if (message != messages.cend() && *message == entry.key() && !entry.value().isEmpty())
                dictionary.insert(dictionary.cend(), entry.key(), entry.value());
        }
        const QString language = poFileLanguage(text, name);
        if (!isLanguageCode(language)) {
            m_warnings << tr("The translation file '%1' was left out: '%2' is not a language code.")
                              .arg(QDir::toNativeSeparators(folder.filePath(name)), language);
            // Skipped before the count below, so its texts do not use up the bound.
            continue;
        }
        translated += dictionary.size();
        if (translated > maxTranslatedTexts)
            return leaveOut(tr("its files hold more than %1 translated texts.").arg(maxTranslatedTexts));
        // A second file of the same language replaces the dictionary as a whole; nothing is
        // merged. Both paths are remembered for the warning after the loop.
        translations.insert(language, dictionary);
        filesOfLanguage[language] << QDir::toNativeSeparators(folder.filePath(name));
    }
    for (auto it = filesOfLanguage.cbegin(); it != filesOfLanguage.cend(); ++it)
        if (it->size() > 1)
            m_warnings << sameLanguageFilesText(*it, it.key());
}

QString WzTranslationsProcessor::translationsJson(const QStringList &messages,
                                                  const LanguageTranslations &translations) const
{
    QJsonObject root;
    const RtvConfigObjectProjectSettings *settings = projectSettings(m_project.toStrongRef());
    const QString projectLanguage = settings ? settings->language() : QString();
    // Left out unless it is a proper language code, so the key may be missing.
    if (isLanguageCode(projectLanguage))
        root.insert(QStringLiteral("projectLanguage"), projectLanguage);
    root.insert(QStringLiteral("languages"), QJsonArray::fromStringList(m_languages));
    // One entry per language, null where this set has no dictionary, such as a language that only
    // the skin brings. The pointers lead into the translations argument and last only as long as
    // it is unchanged.
    QList<const TranslationMap *> columns;
    for (const QString &code : m_languages) {
        const auto found = translations.constFind(code);
        columns << (found == translations.cend() ? nullptr : &found.value());
    }
    QJsonObject texts;
    QStringList cells;
    for (const QString &message : messages) {
        cells.clear();
        // Counts the cells up to the last translated one. For "de", "fr", "it" with only "fr"
        // translated, used ends at 2 and the row is ["", "Bonjour"]; the empty first cell stays to
        // keep the places right.
        qsizetype used = 0;
        for (const TranslationMap *column : std::as_const(columns)) {
            cells << (column ? column->value(message) : QString());
            if (!cells.constLast().isEmpty())
                used = cells.size();
        }
        if (used > 0)
            texts.insert(message, QJsonArray::fromStringList(cells.first(used)));
    }
    root.insert(QStringLiteral("translations"), texts);
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

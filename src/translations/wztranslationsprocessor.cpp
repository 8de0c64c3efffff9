#include "translations/wztranslationsprocessor.h"

#include "config/rtvconfigobject.h"
#include "config/wzconfignode.h"
#include "project/wzobjectproject.h"
#include "translations/wztranslationslog.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

RtvConfigObjectProjectSettings *projectSettings(const QSharedPointer<WzObjectProject> &project)
{
    return project && project->config() ? project->config()->projectSettings() : nullptr;
}

// Plain files of the folder matching the pattern, by name ignoring letter case.
QStringList folderFiles(const QDir &folder, const QString &pattern)
{
    return folder.entryList({pattern}, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

} // namespace

WzTranslationsProcessor::WzTranslationsProcessor(const QSharedPointer<WzObjectProject> &project)
    : m_project(project)
{
}

bool WzTranslationsProcessor::isEnabledValue(const QVariant &value)
{
    const QString text = value.toString();
    return !text.isEmpty() && text != QLatin1String("0")
           && text.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}

void WzTranslationsProcessor::loadTranslations(WzConfigNode *output)
{
    const QSharedPointer<WzObjectProject> project = m_project.toStrongRef();
    RtvConfigObjectProjectSettings *settings = projectSettings(project);
    if (!settings)
        return;
    const QString path = project->expandFilename(settings->translationsPath(), true);
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        readTranslationsFolder(QDir(path), m_projectMsgids, m_projectTranslations);
        m_languages = m_projectTranslations.keys();
    }
    if (!output)
        return;
    const QString skinFile = output->stringValue("skinfile", QString());
    if (skinFile.isEmpty())
        return;
    loadSkinTranslations(skinFile);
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
    const QDir folder(file.absolutePath() + QLatin1Char('/') + file.baseName() + QLatin1String("_translations"));
    if (!folder.exists())
        return;
    readTranslationsFolder(folder, m_skinMsgids, m_skinTranslations);
    for (auto it = m_skinTranslations.cbegin(); it != m_skinTranslations.cend(); ++it)
        if (!m_languages.contains(it.key()))
            m_languages.append(it.key());
}

void WzTranslationsProcessor::updateProjectJson()
{
    if (!m_projectTranslations.isEmpty())
        m_projectJson = translationsJson(m_projectMsgids, m_projectTranslations);
}

void WzTranslationsProcessor::readTranslationsFolder(const QDir &folder, QStringList &messages,
                                                     LanguageTranslations &translations)
{
    const QStringList templates = folderFiles(folder, QStringLiteral("*.pot"));
    if (templates.isEmpty())
        return;
    RtvConfigObjectProjectSettings *settings = projectSettings(m_project.toStrongRef());
    const QVariantMap enabled = settings ? settings->translationsEnabled() : QVariantMap();

    QString text;
    QString error;
    if (!readPoFile(folder.filePath(templates.first()), &text, &error)) {
        qCWarning(lcTranslations, "Translation template left out: %s", qPrintable(error));
        return;
    }
    // Map keys come in ascending order already.
    messages = parsePoText(text).keys();

    for (const QString &name : folderFiles(folder, QStringLiteral("*.po"))) {
        if (enabled.contains(name) && !isEnabledValue(enabled.value(name)))
            continue;
        if (!readPoFile(folder.filePath(name), &text, &error)) {
            qCWarning(lcTranslations, "Translation file left out: %s", qPrintable(error));
            continue;
        }
        const TranslationMap parsed = parsePoText(text);
        TranslationMap dictionary;
        for (const QString &message : std::as_const(messages)) {
            const auto found = parsed.constFind(message);
            if (found != parsed.cend())
                dictionary.insert(message, found.value());
        }
        translations.insert(poFileLanguage(text, name), dictionary);
    }
}

QString WzTranslationsProcessor::translationsJson(const QStringList &messages,
                                                  const LanguageTranslations &translations) const
{
    QJsonObject root;
    const RtvConfigObjectProjectSettings *settings = projectSettings(m_project.toStrongRef());
    const QString projectLanguage = settings ? settings->language() : QString();
    if (!projectLanguage.isEmpty())
        root.insert(QStringLiteral("projectLanguage"), projectLanguage);
    root.insert(QStringLiteral("languages"), QJsonArray::fromStringList(m_languages));
    QJsonObject texts;
    for (const QString &message : messages) {
        QJsonArray row;
        for (const QString &code : m_languages)
            row.append(translations.value(code).value(message));
        texts.insert(message, row);
    }
    root.insert(QStringLiteral("translations"), texts);
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

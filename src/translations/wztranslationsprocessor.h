#pragma once

#include "translations/pofile.h"

#include <QDir>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class WzConfigNode;
class WzObjectProject;

// The translations of one output: reads the project's translation folder and the folder next
// to the output's skin (a template and one translation file per language in each), keeps each
// language's translations of the template's messages, and turns them into the compact JSON text
// the player reads: the project's into the player XML, the skin's into the skin script.
//
// Every export reads the folders again, so edited translation files take effect at the next
// export. Nothing here is reported to the user: a folder, template or file that cannot be read
// only leaves its translations out.
class WzTranslationsProcessor : public QObject
{
    Q_OBJECT

public:
    explicit WzTranslationsProcessor(const QSharedPointer<WzObjectProject> &project);

    // Reads the project's translation folder and, when the output names a skin, the skin's,
    // and builds skinJson. The output node may be null.
    void loadTranslations(WzConfigNode *output);
    // Builds projectJson when at least one project translation file was read.
    void updateProjectJson();
    void loadSkinTranslations(const QString &skinFile);
    // Fills messages with the folder template's messages, ascending, and translations with one
    // dictionary per language code, each holding only the template's messages.
    void readTranslationsFolder(const QDir &folder, QStringList &messages, LanguageTranslations &translations);

    QString projectJson() const { return m_projectJson; }
    QString skinJson() const { return m_skinJson; }
    QStringList languages() const { return m_languages; }
    // The project's messages and dictionaries; the output writer renames the messages of media
    // files it copies into the output.
    QStringList &projectMsgids() { return m_projectMsgids; }
    LanguageTranslations &projectTranslations() { return m_projectTranslations; }
    const LanguageTranslations &skinTranslations() const { return m_skinTranslations; }

    // Whether a value of "translationsenabled" lets a file in: anything but empty, "0" and
    // "false" (in any letter case).
    static bool isEnabledValue(const QVariant &value);

private:
    QString translationsJson(const QStringList &messages, const LanguageTranslations &translations) const;

    QStringList m_projectMsgids;
    LanguageTranslations m_projectTranslations;
    QString m_projectJson;
    QString m_skinJson;
    QWeakPointer<WzObjectProject> m_project;
    QStringList m_languages;
    QStringList m_skinMsgids;
    LanguageTranslations m_skinTranslations;
};

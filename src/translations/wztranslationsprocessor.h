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
// export. A folder, template or file that cannot be read only leaves its translations out. A
// folder beyond one of the bounds below (a received project's may hold anything) is left out
// whole and named in warnings().
class WzTranslationsProcessor : public QObject
{
    Q_OBJECT

public:
    // Far beyond any real project: languages as translation files read, messages of the
    // template, translated texts of all languages together, and bytes of the files read.
    static constexpr int maxFiles = 200;
    static constexpr int maxMessages = maxPoEntries;
    static constexpr qint64 maxTranslatedTexts = 500000;

    explicit WzTranslationsProcessor(const QSharedPointer<WzObjectProject> &project);

    // Reads the project's translation folder and, when the output names a skin, the skin's,
    // and builds skinJson. The output node may be null.
    void loadTranslations(WzConfigNode *output);
    // Builds projectJson when at least one project translation file was read.
    void updateProjectJson();
    void loadSkinTranslations(const QString &skinFile);
    // Fills messages with the folder template's messages, ascending, and translations with one
    // dictionary per language code, each holding only the template's translated messages. A
    // folder beyond a bound fills nothing and is named in warnings().
    // Reads the folder's template and translations through the gate of the document that names it.
    void readTranslationsFolder(const QDir &folder, const WzFileGate &gate, QStringList &messages,
                                LanguageTranslations &translations);

    QString projectJson() const { return m_projectJson; }
    QString skinJson() const { return m_skinJson; }
    QStringList languages() const { return m_languages; }
    // The folders left out, each named with the bound it went beyond.
    QStringList warnings() const { return m_warnings; }
    // The project's messages and dictionaries; the output writer renames the messages of media
    // files it copies into the output.
    QStringList &projectMsgids() { return m_projectMsgids; }
    LanguageTranslations &projectTranslations() { return m_projectTranslations; }
    const LanguageTranslations &skinTranslations() const { return m_skinTranslations; }

    // Whether a value of "translationsenabled" lets a file in: anything but empty, "0" and
    // "false" (in any letter case).
    static bool isEnabledValue(const QVariant &value);

private:
    // The JSON text the player reads: a row per message with at least one translation, each
    // cell up to the last translated one; the player takes a missing cell as untranslated.
    QString translationsJson(const QStringList &messages, const LanguageTranslations &translations) const;

    QStringList m_projectMsgids;
    LanguageTranslations m_projectTranslations;
    QString m_projectJson;
    QString m_skinJson;
    QWeakPointer<WzObjectProject> m_project;
    QStringList m_languages;
    QStringList m_skinMsgids;
    LanguageTranslations m_skinTranslations;
    QStringList m_warnings;
};

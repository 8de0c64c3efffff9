#pragma once

#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

class WzObjectProject;
class RtvConfigObjectOutputItem;

// The translations of a project as one output needs them: the project's gettext files
// (".po", one per language) loaded into a table from language code to source text to
// translation, and the compact JSON text the player reads.
//
// Only what the output writers need: the translations table itself (its editor, the
// template export and import) is kept by the project's translation tools.
class WzTranslationsProcessor
{
public:
    explicit WzTranslationsProcessor(const QSharedPointer<WzObjectProject> &project);

    // Loads the translation files of the project's translations folder that are enabled
    // (an entry of "translationsenabled" for the file, or none) and, when the output has a
    // skin, builds the JSON text.
    void prepareOutput(RtvConfigObjectOutputItem *output);
    // Builds the JSON text when at least one language is loaded; otherwise leaves it.
    void buildJson();

    // Reads one gettext file into the table under the language code; false when unreadable.
    bool loadPoFile(const QString &fileName, const QString &languageCode);

    QMap<QString, QMap<QString, QString>> &table() { return m_table; }
    QStringList &sourceTexts() { return m_sourceTexts; }
    QStringList languages() const { return m_table.keys(); }
    QString json() const { return m_json; }

private:
    QWeakPointer<WzObjectProject> m_project;
    QMap<QString, QMap<QString, QString>> m_table;
    QStringList m_sourceTexts;
    QString m_json;
};

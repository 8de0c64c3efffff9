#pragma once

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

class RtvConfigObjectOutputHtmlCss;
class WzObjectProject;
class WzWrittenFiles;

// The names an output's own files take beside its page: the default ones for the page
// "index.*", the page's name in them for any other, so that two outputs whose pages share a
// folder never write one skin script, preview or info file.
QString pageCompanionName(const QString &pageFile, const QString &base, const QString &suffix);
// The skin file the output names: placeholders replaced, relative names taken from the user's
// skins folder, ".wzsk" added to a name without suffix. Empty without a skin.
QString outputSkinFile(const WzObjectProject &project, const RtvConfigObjectOutputHtmlCss &output);

// What an export of one output may write: before it writes anything, the names it will write are
// checked against the project's own files (its file, photographs, skins, templates, assets), the
// names every other output of the project writes, whether exported yet or not, and the files in
// its folders that no export of this output wrote (a user's, another output's); while it runs,
// every file it writes for the first time is checked again, the tiles included. A clash names
// both sides. What the output may remove is only what its own earlier exports wrote, never a
// file of the project.
class WzOutputPlan
{
public:
    // before: the record of the output's folder; pageFolder: that of its page's, when another.
    WzOutputPlan(const WzObjectProject &project, const RtvConfigObjectOutputHtmlCss &output,
                 const WzWrittenFiles &before, const WzWrittenFiles *pageFolder);

    // Why the export may not begin; empty when its names clash with nothing.
    QString clash() const;
    // Why the export may not write path (absolute, as the write reaches it) for the first time in
    // this run; exists: whether a file is there now. Empty when it may.
    QString refusedWrite(const QString &path, bool exists) const;
    // Whether path is one of the project's own files, which no export writes over or removes.
    bool isProjectFile(const QString &path) const;
    // The file the user chose to write, whatever is there (a package).
    void allow(const QString &path);
    // The tag the record keeps of the project whose export wrote a file.
    QByteArray projectTag() const { return m_projectTag; }
    // That tag of a project: empty for one never saved.
    static QByteArray projectTagOf(const WzObjectProject &project);
    // The outputs of the record in folder that the project had and has no more: what they wrote is
    // this export's to write over and to take away.
    QStringList staleOutputs(const QString &folder) const;

private:
    // The names one output writes, as far as they are known before it runs.
    struct Names
    {
        QString label;
        QStringList files;
        QList<QRegularExpression> patterns;
        // The folders the patterns' names lie in, as far as the patterns name them.
        QStringList patternFolders;

        bool covers(const QString &path) const;
    };
    static Names namesOf(const WzObjectProject &project, const RtvConfigObjectOutputHtmlCss &output);
    void addRecorded(const WzWrittenFiles &record);
    void addProjectFiles(const WzObjectProject &project);
    // What the project's file at path is, for a message; empty when it is none.
    QString projectFileKind(const QString &path) const;
    QString clashWithOthers(const QString &path) const;
    QString shown(const QString &path) const;

    QString m_projectFolder;
    Names m_own;
    QList<Names> m_others;
    // The project's own files, by path (also its links resolved), with what each is.
    QHash<QString, QString> m_projectFiles;
    QStringList m_projectFolders;
    // The files the records name, by path (also its links resolved), with the outputs that wrote
    // them (their configuration files) that the project still has, or another project has.
    QHash<QString, QStringList> m_recorded;
    // The configuration files of the outputs the project had and has no more, that records name.
    QSet<QString> m_staleOwners;
    QSet<QString> m_staleFiles;
    QByteArray m_projectTag;
    QSet<QString> m_projectOutputs;
    // The output's configuration file: its part of the record is the one of that name in its folder.
    QString m_ownRecord;
    QSet<QString> m_allowed;
};

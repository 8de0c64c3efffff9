#pragma once

#include "base/wzfileplace.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

class RtvConfigObjectOutputHtmlCss;
class RtvConfigObjectOutputItem;
class WzObjectProject;
class WzWriteJournal;
class WzWrittenFiles;

// The one name an output has in every message: its player file as the project names it, and, when
// another output of the project names the same, its place among the project's outputs.
QString outputLabel(const WzObjectProject &project, const RtvConfigObjectOutputItem &output);

// The files an output writes beside its page, as the writers name them and the plan foresees them.
enum class WzPageCompanion { SkinScript, Preview, Info };
// The name one of them takes beside its page: the default one for the page "index.*", the page's
// name in it for any other, so that two outputs whose pages share a folder never write one skin
// script, preview or info file.
QString pageCompanionName(const QString &pageFile, WzPageCompanion companion);
// The picture of one state, row and column that an output without tiles writes into its pictures'
// folder, and what matches every such name in folder.
QString pagePictureName(int state, int row, int column, bool jpeg);
QRegularExpression pagePicturesPattern(const QString &folder);
// The skin file the output names: placeholders replaced, relative names taken from the user's
// skins folder, ".wzsk" added to a name without suffix. Empty without a skin.
QString outputSkinFile(const WzObjectProject &project, const RtvConfigObjectOutputHtmlCss &output);

// What an export of one output may write: before it writes anything, the names it will write are
// checked against the project's own files (its file, photographs, skins, templates, assets), the
// names every other output of the project writes, whether exported yet or not, and the files in
// its folders that another output's export wrote and that still hold what it wrote; while it
// runs, every file it writes for the first time is checked again, the tiles included. A clash
// names both sides. A file in the way that no record proves to be what an export of this output
// wrote (by its bytes, at the place the record was written for) is the user's: the run writes
// over it, its journal keeping it, and before the run counts each such file whose bytes differ
// from what the run wrote is a clash, all of them named at once, unless the user let the export
// replace them. What the output may remove is only what its own earlier exports wrote, never a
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
    // this run; exists: whether a file is there now. Empty when it may; a file in the way that is
    // nobody's export's is noted for clashes().
    QString refusedWrite(const QString &path, bool exists) const;
    // The files there now (absolute, sorted) that the export would write over and that no export
    // of this output is known to have written as they are: what the user is asked about before
    // the export.
    QStringList filesInTheWay() const;
    // Once the run wrote its files: the files in the way it wrote over whose bytes differ from what
    // it wrote (the journal kept them), but for those the user let it replace; as shown, sorted.
    QStringList clashes(WzWriteJournal &journal) const;
    // Why the run may not count, naming every clash; empty without any.
    QString clashMessage(const QStringList &clashes) const;
    // The user lets the export replace whatever is in the way.
    void allowReplacing() { m_replaceAll = true; }
    // Whether path is one of the project's own files, which no export writes over or removes.
    bool isProjectFile(const QString &path) const;
    // The file the user chose to write, whatever is there (a package).
    void allow(const QString &path);
    // The tag the record keeps of the project whose export wrote a file.
    QByteArray projectTag() const { return m_projectTag; }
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
    static Names namesOf(const WzObjectProject &project, const RtvConfigObjectOutputHtmlCss &output,
                         WzFilePlace::ResolvedPaths &paths);
    void addRecorded(const WzWrittenFiles &record);
    // Why path may not be written, whether a file is there; inTheWay: a file is there that is no
    // export's (of those the records know) as it is now.
    QString refusal(const QString &path, bool exists, bool *inTheWay) const;
    // The existing files the output writes under its names, the pictures and tiles included.
    QStringList existingNames() const;
    void addProjectFiles(const WzObjectProject &project);
    // What the project's file at path is, for a message; empty when it is none.
    QString projectFileKind(const QString &path) const;
    QString clashWithOthers(const QString &path) const;
    QString shown(const QString &path) const;

    // Where the paths it compares lead, each folder looked up once in the run; first, as the
    // names below are resolved through it.
    mutable WzFilePlace::ResolvedPaths m_paths;
    QString m_projectFolder;
    Names m_own;
    QList<Names> m_others;
    // The project's own files, by path (also its links resolved), with what each is.
    QHash<QString, QString> m_projectFiles;
    QStringList m_projectFolders;
    // The files the records name, by path (also its links resolved): the record, the file's path
    // as it names it and the output that wrote it (its configuration file) that the project still
    // has, or another project has.
    struct RecordedBy
    {
        const WzWrittenFiles *record;
        QString path;
        QString owner;
    };
    QHash<QString, QList<RecordedBy>> m_recorded;
    // The labels of the project's outputs, by configuration file.
    QHash<QString, QString> m_labels;
    // The configuration files of the outputs the project had and has no more, that records name.
    QSet<QString> m_staleOwners;
    QSet<QString> m_staleFiles;
    QByteArray m_projectTag;
    QSet<QString> m_projectOutputs;
    // The output's configuration file: its part of the record is the one of that name in its folder.
    QString m_ownRecord;
    QSet<QString> m_allowed;
    bool m_replaceAll = false;
    // The files in the way the run wrote over, as the writes reached them.
    mutable QMutex m_inTheWayMutex;
    mutable QSet<QString> m_inTheWay;
};

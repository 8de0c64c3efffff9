#pragma once

#include "base/wzoutputrecords.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// A rollback journal of the writes of one run into a folder, as a database keeps one: before a
// file is replaced its old content is kept (a hard link where the file system allows, a copy of
// that one file otherwise), and every file and folder the run makes is recorded. A run that
// does not commit is undone: the kept files come back, the made ones go, and nothing else in
// the folder is read or touched. The journal lives in the folder's hidden folder of records: its
// log is appended to the folder's record (the sealed lines up to the record's end line, which the
// journal keeps as they are without reading their meaning), and the kept files lie beside it, named
// by the run's id. The log is written as the run goes, so that a run that was killed is undone by
// the next journal opened there, at a cost that grows with what that run wrote: its log names the
// process's save tag, and so the temporary files of the saves it had under way, and the folders
// the run may write into, so that it is taken back wherever it wrote (a package beside the
// project), and where its folder was moved or copied to with it. Each line is sealed with a key
// of the user's (WzUserSeal): a record or log that came with a received folder is not obeyed.
// The commit writes the record anew, the log left out and the run's id named as committed, and
// renames it into place: from that rename on the run counts, and its kept files go (a next run
// removes those a killed one left, by the id). A rollback cuts the record back to its end line.
// A journal left behind that cannot be undone or finished here (not sealed with this user's key,
// naming paths outside its run's folders, beside files it did not record) is left as it was,
// with everything it kept, and the run is refused, naming it and what the user can do. The
// records' folder is locked while the run lasts: a second run into the folder is refused, and
// never touches it.
//
// Paths are taken as a write takes them: links on the way and, but for aboutToReplace, a link in
// the last place are followed. aboutToWrite and makeFolder may be called from several threads at
// once.
class WzWriteJournal
{
public:
    // What a journal is doing when it tells its progress.
    enum class Work {
        TakingBackEarlierRun, // undoing a run that was stopped before it finished
        FinishingEarlierRun,  // removing what a run that was stopped once complete had kept
        TakingBackThisRun,
        FinishingThisRun, // removing what this run kept, once it counts
    };
    // How far the work has come: entries done of total. Called now and then while a run left
    // behind is taken back or finished, or this one is undone, on the thread that does it.
    using Progress = std::function<void(Work work, qsizetype done, qsizetype total)>;

    // Opens the journal of folder, making the folder (recorded) when it is missing; otherFolders
    // are the other folders the run may write into. A journal left there by a run that was
    // stopped is undone first (undidEarlierRun), in the folders that run wrote into and these.
    explicit WzWriteJournal(const QString &folder, const QStringList &otherFolders = {}, Progress progress = {});
    // Undoes the run unless it was committed.
    ~WzWriteJournal();
    WzWriteJournal(const WzWriteJournal &) = delete;
    WzWriteJournal &operator=(const WzWriteJournal &) = delete;

    // Whether the journal could be opened; errorString() says why not.
    bool isOpen() const { return m_logDescriptor >= 0 && m_logForm == LogForm::InRecord; }
    QString errorString() const { return m_error; }
    // Whether opening undid an earlier run that had not finished.
    bool undidEarlierRun() const { return m_undidEarlierRun; }
    // The folder, its links resolved.
    QString folder() const { return m_folder; }

    // Before a write replaces or makes the file at path: keeps the file there, or records that
    // the run makes it, and makes the folders it goes into. False with the reason (naming the
    // path) when that failed, the journal's own record included; the write must then not happen.
    bool aboutToWrite(const QString &path, QString *reason);
    // The same before the run removes what stands at path (a link itself, not what it leads to).
    bool aboutToRemove(const QString &path, QString *reason);
    // The same before a file takes path's place by a rename: a link there is replaced, not
    // followed, so the link itself is what is kept.
    bool aboutToReplace(const QString &path, QString *reason);
    // A complete file at written is about to be renamed to target: the journal that recorded
    // target (as a write reaches it) notes the digest of what the run leaves there, before it is
    // there, so that the run is taken back only over its own files. False with the reason when
    // that cannot be noted; the rename must then not happen. Every save's rename calls it; a
    // journal that did not record target leaves it alone.
    static bool placing(const QString &written, const QString &target, QString *reason);
    // The same for a writer that places at target a file it holds the digest of (one made
    // without a name has no path to read it by).
    bool placingDigest(const QString &target, const QByteArray &digest, QString *reason);
    // The copy the run kept of the file at path before it replaced it; empty when it kept none.
    QString keptCopyOf(const QString &path);
    // Makes the folder and those above it that are missing, each recorded. False with the
    // reason naming the folder that could not be made.
    bool makeFolder(const QString &path, QString *reason);
    // Removes the folder when it is empty, recorded so that undoing the run makes it again (for
    // the files it kept from there to come back into). Whether it was removed.
    bool removeEmptyFolder(const QString &path);

    // The files the run has written or is about to write, as a write reaches them.
    QStringList writtenFiles();

    // Asked before the run first writes a file (its path as the write reaches it, whether a file
    // is there now): a reason keeps the write from happening, and is the write's failure.
    using Guard = std::function<QString(const QString &path, bool exists)>;
    // Set before the run writes; called from the threads that write, one at a time.
    void setGuard(Guard guard);

    // Adds a line of the caller's to the run's log: the journal keeps it, and passes over it when
    // it undoes the run. False with the reason when it cannot be written.
    bool note(const QList<QByteArray> &fields, QString *reason);
    // The record the commit writes before the committed run's id: whole sealed lines of this
    // user's, the last an end line ("E ..."), as the record's owner writes them. Until it is
    // given, the record stays as it was. False with the reason when they are no such lines.
    bool setRecord(const QByteArray &sealedLines, QString *reason);

    // The run is complete: the record takes its place, and the kept files go; the writes stay.
    // False when the record could not be written (a full disk): the run is then taken back,
    // and errorString() says why.
    bool commit();
    // Undoes the run: the kept files come back, the files and folders it made go.
    void rollBack();

    // The name of the journal's folder inside the run's folder: listings of an output leave it out.
    // It also holds the output's record (WzWrittenFiles), which the log follows.
    static constexpr const char *folderName = outputRecordFolderName;
    static constexpr const char *recordName = writtenRecordFileName;
    // The journal's folder of the versions before: a run left there is taken back, and it goes.
    static constexpr char earlierFolderName[] = ".rotavista-journal";
    // Whether path (relative to an output folder or absolute) lies in a journal's folder.
    static bool isJournalPath(const QString &path);

private:
    enum class Kind : char {
        CreatedFile = 'F',
        CreatedFolder = 'D',
        KeptFile = 'K',
        // The save tag of the process that writes the log, and the run's id: as the versions before
        // wrote it, and as this one does, noting what the run leaves at each path.
        Session = 'S',
        SessionNotingLeft = 'N',
        // The run with the id is complete: what it kept may go.
        Committed = 'C',
        // A folder the run may write into, its own first: a run left behind is taken back
        // wherever it wrote, also in a folder the next run does not write into.
        Folder = 'W',
        // A folder the run removed once it was empty.
        RemovedFolder = 'R',
        // A line of the journal's caller.
        Note = 'O',
        // The digest of a file the run puts at the path, before it is there; none where it removes it.
        Left = 'L',
    };
    struct Entry
    {
        Kind kind;
        QString path;
        QString kept; // the kept copy's name in the journal's folder, the session's tag or the digest left
    };
    // What the log of a run left behind says.
    struct EarlierRun
    {
        std::vector<Entry> entries;
        QSet<quint32> saveTags;
        // Whether the log notes what the run left at each path (the versions before did not).
        bool notesLeft = false;
        // The folders it wrote into, its own first; none in the log of an older version.
        QStringList folders;
        bool committed = false;
        // The id of the committed run whose kept files may still lie in the folder.
        QString committedRun;
        // The end of the record's last line, and where the log begins: after the line naming the
        // run that committed the record, when there is one.
        qint64 recordEnd = 0;
        qint64 logStart = 0;
        // Why it cannot be undone or finished here, and what the user can do; empty when it can.
        QString problem;
        QString advice;
        // Whether the problem lies in the record before the log.
        bool inRecord = false;
    };
    enum class Taken { Locked, TakenAway, Failed };
    // Where a log is kept: after the record, or, as the versions before kept it, in a file of
    // its own (locked itself) with kept files named by their number alone.
    enum class LogForm { InRecord, OwnFile };

    bool open(QString *reason);
    Entry sessionEntry() const;
    // Makes the record, missing or a log of a run alone that was taken back, whole with this run's
    // first line; the journal's folder is locked.
    bool createRecord(QString *reason);
    // Takes the journal out of those that placing tells.
    void forget();
    // The path as the run recorded it, when it recorded target as a write reaches it; empty when not.
    QString recordedAs(const QString &target);
    // Notes what the run leaves at target when it recorded target; nullopt when it did not.
    std::optional<bool> noteLeft(const QString &target, const QByteArray &digest, QString *reason);
    // Takes back or finishes a run a version before left in its own file of a log in the named
    // folder, and removes that log (and that folder, when it was the journal's alone).
    bool takeOverEarlierLog(const char *folder, QString *reason);
    // Makes the records' folder when missing, and locks it for this run.
    Taken lockFolder(QString *reason);
    // Opens the record, made when missing.
    bool openRecord(QString *reason);
    // Opens a log of its own file of the versions before, and locks it.
    Taken takeLog(QString *reason);
    void closeLog();
    bool makeFolderLocked(const QString &path, QString *reason);
    bool aboutToChange(const QString &path, bool replacingLink, QString *reason);
    bool keep(const QString &path, QString *reason);
    bool record(const Entry &entry);
    // Forgets the last entry recorded, whose write did not happen.
    void unrecord();
    static QByteArray entryLine(const Entry &entry);
    bool writeEntry(const Entry &entry);
    bool appendLine(const QByteArray &line);
    QString journalFolder() const;
    QString logPath() const;
    QString keptPath(const Entry &entry) const;
    QString keptName(int number) const;
    // Writes the record anew, with the committed run's id after it, and renames it into place.
    bool writeCommittedRecord(QString *reason);
    // Cuts the log away (the record as it was before the run), and removes the record and the
    // records' folder when no record is left.
    void cutLog();
    void finish();
    // Puts back what the entries kept and removes the files they made, newest first, and the
    // temporary files of the saves to them that the processes with those tags had under way;
    // false with the reason when a kept file could not be put back (it then stays in the journal).
    // Only over what the run left there, when bytesKnown (else as the versions before did).
    bool undoFiles(const std::vector<Entry> &entries, const QSet<quint32> &saveTags, bool bytesKnown, Work work,
                   QString *reason);
    // The folders the entries made, deepest first, as far as they are empty.
    static void removeFolders(const std::vector<Entry> &entries);
    // The kept files of the entries, and those of the committed run, telling the work done.
    void removeKept(const std::vector<Entry> &entries, const QString &committedRun, std::optional<Work> work);
    // The kept files and a log of its own file, once the run it keeps is complete or undone.
    void removeEarlierLog(const std::vector<Entry> &entries);
    // Reads the log this run has taken, line by line.
    EarlierRun readEarlierRun();
    // The names in the journal's folder.
    QStringList folderNames() const;
    // Whether the journal's folder holds anything the log does not account for.
    QString unrecordedFile(const EarlierRun &run) const;
    // Undoes the run whose log this one has taken, or finishes it when it was complete; false
    // with the reason when it cannot be, and then nothing of it is touched.
    bool takeBackEarlierRun(QString *reason);
    // Checks the entries of a run left behind: each must lie in a folder that run wrote into
    // (moved along with the journal when its folder was moved or copied) or this one writes
    // into, with no link on the way that leads elsewhere now. The first that does not is noted
    // as the run's problem.
    void checkEarlierEntries(EarlierRun &run) const;
    // Whether path is the record in the journal's folder, or a save to it under way: the one file
    // there that a run of the version before wrote through its journal, and so logged.
    bool isRecordInJournal(const QString &path) const;
    static bool isInside(const QString &path, const QString &folder);
    // Whether a path lies in one of the folders; parentsChecked remembers the folders looked at.
    static bool mayUndo(const QString &path, const QStringList &folders, QHash<QString, bool> &parentsChecked);
    QString cannotTakeBack(const EarlierRun &run) const;
    void report(Work work, qsizetype done, qsizetype total) const;

    QMutex m_mutex;
    QString m_folder;
    // The name of the journal's folder this run works on now, and the form of its log.
    const char *m_journalName = folderName;
    LogForm m_logForm = LogForm::InRecord;
    QStringList m_otherFolders;
    QString m_error;
    Progress m_progress;
    Guard m_guard;
    // The records' folder, locked while the run lasts.
    int m_folderDescriptor = -1;
    // The record with the log after it (or, while a log of the version before is taken over, that).
    int m_logDescriptor = -1;
    // The end of the record's last line (0: there is no record), where the log begins, after the
    // record and the line naming the run that committed it, and the log's length after the last
    // complete line: a line cut short is cut off again.
    qint64 m_recordEnd = 0;
    qint64 m_logStart = 0;
    qint64 m_logLength = 0;
    // The record the commit writes, once given.
    std::optional<QByteArray> m_newRecord;
    QString m_runId;
    // Whether this run made the records' folder and the record, to take away when it cannot begin.
    bool m_folderMade = false;
    bool m_recordMade = false;
    // Whether the record was made with the run's first line.
    bool m_sessionWritten = false;
    bool m_undidEarlierRun = false;
    bool m_finished = false;
    int m_keptCount = 0;
    std::vector<Entry> m_entries;
    // Every path the run has recorded, so that a file written twice is kept once.
    QSet<QString> m_recorded;
};

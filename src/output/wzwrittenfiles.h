#pragma once

#include "base/wzoutputfolder.h"
#include "base/wzoutputrecords.h"
#include "base/wzreaderkinds.h"

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

class WzWriteJournal;

// The absolute path with its "." and ".." parts taken out, its links as they are: the form in
// which the record and the plan compare names.
QString cleanAbsolute(const QString &path);
// The tag a record keeps of the project whose export wrote a part: the user's seal of the project
// file's place, its links resolved; empty for a project file that is not there.
QByteArray outputProjectTag(const QString &projectFile);

// What the exports of the outputs in a folder wrote, kept in the folder's hidden folder of the
// program's records (".rotavista-output/record"; until the first export commits, where the
// version before kept it, ".rotavista-written"), in one part for each output and kind of export (its page, its
// package): every file with its identity (WzContentDigests: the fingerprint of its identity on
// disk and the digest of its content) and, for a file made from inputs that a key digests (a
// tile), that key; and the digests of the sources the export read (photographs, copied files).
// It decides what an export reuses and what it removes:
// - a file is reused only when a part that is not open records it as made from the very key
//   asked for, and it is still what was written: one missing, cut short or replaced is made again;
// - an export removes only what its own part recorded, that it did not write again, that is
//   still as written, and that no other part records as still holding what its export wrote
//   (one written over by another export since is that one's alone), with the folders that leaves
//   empty.
// A part is open from the moment its export starts until it commits: nothing of a run that was
// stopped is reused, while what it may remove stays known. The record is written in sealed lines
// (WzSealedLines), its last sealing the digest of those before it: one that came with a received
// folder, or any other that is not this user's, cut short or put together from others, is no
// record, found out line by line as it is read; it names no folder of the user's and no number
// of the file system. Its first line seals the folder it was written for: a record copied or
// moved elsewhere with its folder claims nothing outside that folder, for the files beside it
// there are another's (one of the versions before, which knew no place, claims them by their bytes
// alone until the next export writes it anew). Whatever a record
// names, its claim on a file holds only while the file holds the bytes it says were written. The journal of a run into
// the folder (WzWriteJournal) appends its log after that last line, the part the run opened among it, and writes the
// record the commit hands it.
class WzWrittenFiles
{
public:
    enum class Kind { Page, Package };

    // Reads the record in folder; none there, or a file that is no record of this user's:
    // nothing is known to have been written.
    explicit WzWrittenFiles(const QString &folder);

    // Whether a part that is not open records the file at path as made from key, and the file is
    // still what was written.
    bool holds(const QString &path, const QByteArray &key) const;
    // Whether a part records the file at path, whatever became of it since.
    bool records(const QString &path) const;
    // Whether a part of the output (its configuration file's name) records the file at path, and
    // it still holds what that part's export wrote.
    bool claimedBy(const QString &path, const QString &output) const;
    // Whether a part records the file at path, and it still holds what that part's export wrote.
    bool recordsAsWritten(const QString &path) const { return claims(path, nullptr); }
    // Whether the record was written for the folder it lies in (not copied or moved there).
    bool atItsPlace() const { return m_atItsPlace; }
    // Whether a run's log follows the record: a run under way into the folder, or one that was
    // stopped, whose files are not known until it is taken back.
    bool runLogged() const { return m_runLogged; }
    // Whether something lies in the record's place that is no record of this user's (another
    // account's, damaged, a link): the export is refused, naming it.
    bool unreadable() const { return m_unreadable; }
    // What the committed export of an output (its configuration file's name) and kind by the
    // project with that tag wrote, as this record proves it: the configuration file and the page
    // as written (absolute; the page empty when none was recorded) and every file the part
    // records that still holds what was written. None when the record is not at its place, or
    // holds no such part.
    struct Output
    {
        QString output;
        QString page;
        QStringList files;
    };
    std::optional<Output> written(const QString &output, Kind kind, const QByteArray &project) const;
    // A file a part records: its absolute path, the output (its configuration file's name) and
    // the tag of the project whose export wrote it (empty when not known).
    struct Recorded
    {
        QString path;
        QString output;
        QByteArray project;
    };
    QList<Recorded> recordedFiles() const;

    // Marks the part of an output's (its configuration file's name) export of a kind open, as the
    // project with that tag's, in the journal's log after the record (without a journal, in the
    // record, written anew): from here until commit the part is reused by nothing. page: the
    // output's page, which the part names once it commits. False with the reason when that cannot
    // be written.
    bool open(const QString &output, Kind kind, const QByteArray &project, WzWriteJournal *journal, QString *reason,
              const QString &page = {});
    // The export is complete: its part now holds files (absolute paths, each with the key it was
    // made from or empty) and the digests of the sources it read (fingerprint to digest). Takes
    // away what the part held before that is not among files, lies inside one of folders, is
    // still as written, is claimed by no other part here or in others (the records of other
    // folders the export wrote into) and that mayRemove allows; the parts of the outputs named
    // stale (outputs their project no longer has) go the same way, whole. Then writes the record,
    // or, with a journal, hands it to the journal, whose commit puts it in place. False with the
    // reason when the journal cannot record a removal, or the record cannot be written. digested:
    // what the run's writers took of the files as they wrote them, by absolute path; a file still
    // as its write left it is not read again.
    bool commit(const QHash<QString, QByteArray> &files, const QHash<QByteArray, QByteArray> &sources,
                const QStringList &folders, const QList<const WzWrittenFiles *> &others, WzWriteJournal *journal,
                QString *reason, const std::function<bool(const QString &path)> &mayRemove = {},
                const QStringList &stale = {}, const QHash<QString, WzOutputFolder::Written> &digested = {});

    // The files the last commit did not take away though their part no longer holds them, since
    // they changed after they were written.
    QStringList leftBehind() const { return m_leftBehind; }

    QString filePath() const { return m_path; }
    // The output folder it records.
    QString folder() const { return m_folder; }
    // The record's text, sealed, as commit and open write it.
    QByteArray text() const;

    static constexpr const char *fileName = writtenRecordName;
    // Far more than the lines of any folder's outputs; a larger file is not a record.
    static constexpr qint64 maxBytes = OutputRecordBounds.maxBytes;

private:
    struct Written
    {
        QByteArray fingerprint; // empty for a file changed just before it was recorded
        QByteArray digest;
        QByteArray key;
    };
    struct Part
    {
        QString output;
        Kind kind = Kind::Page;
        bool open = false;
        QByteArray project;
        // The output's page, absolute; empty when not known.
        QString page;
        // By absolute path.
        QMap<QString, Written> files;
        QMap<QByteArray, QByteArray> sources;
    };

    enum class Found {
        Record,
        NoRecord,
        LogAlone, // nothing but the log of a run, begun where there was no record
    };
    void read();
    Found readFile(const QString &path);
    // Reads the record's lines; false when they are no whole record of this user's (logAlone
    // when they are a run's log alone).
    bool readLines(QIODevice &file, bool *logAlone);
    // A line of the log after the record's end: notes the part the run opened (opened), and
    // whether the reading goes on; a line of the record's own kinds there makes it no record.
    bool takeLogLine(const QList<QByteArray> &fields, bool *opened);
    // Reads a record of the version before, as the outputs it wrote keep it until their next export.
    bool readEarlierVersion(QIODevice &file);
    // Take a line's part, file or source; null or false when the line holds no such part or file.
    Part *addPart(const QByteArray &kind, const QByteArray &state, const QString &output, const QByteArray &project,
                  const QString &page);
    bool addFile(Part &part, const QString &relativePath, const Written &written);
    // Whether the record may claim the file at path: any in its own folder, others only at its place.
    bool isClaimable(const QString &path) const;
    void addSource(Part &part, const QByteArray &fingerprint, const QByteArray &digest);
    Part *part(const QString &output, Kind kind);
    bool write(WzWriteJournal *journal, QString *reason) const;
    // Removes the record the version before kept beside the output's files, once this one is
    // written.
    bool removeEarlierRecord(WzWriteJournal *journal, QString *reason) const;
    // Removes the files of before that the part no longer holds, as commit says.
    bool removeLeftOvers(const Part &before, const Part &now, const QStringList &folders,
                         const QList<const WzWrittenFiles *> &others, WzWriteJournal *journal, QString *reason,
                         const std::function<bool(const QString &path)> &mayRemove) const;
    static bool isAsWritten(const QString &path, const Written &written);
    // Whether a part but except records the file at path, and it still holds what that part's
    // export wrote.
    bool claims(const QString &path, const Part *except) const;

    QString m_folder;
    QString m_path;
    QString m_earlierPath;
    bool m_atItsPlace = false;
    // A record of a version before, which named no place.
    bool m_placeUnknown = false;
    bool m_runLogged = false;
    bool m_unreadable = false;
    QList<Part> m_parts;
    mutable QStringList m_leftBehind;
    // The part commit and open work on.
    QString m_output;
    Kind m_kind = Kind::Page;
};

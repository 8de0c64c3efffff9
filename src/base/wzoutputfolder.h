#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

#include <sys/stat.h>

class WzWriteJournal;

// An output's folder held open while a run writes many files into it (the tiles of an export):
// each folder below it is looked up once, beneath it as the kernel confines a lookup (neither "..",
// an absolute path nor a link leads out), and every file is then made relative to that folder,
// without a look-up of its path. A file is made without a name, written whole and then given
// its name where none stands; over a file that stands there it is locked and takes the hidden name
// of a save first (temporarySaveFile with this process's saveTag, so that a journal finds what a
// killed run left) and is renamed over it. On a file system that makes no file without a name it
// is made under that hidden name, locked at once. A name never shows part of a file, and a link
// in its place is never written through.
//
// The first write into each folder in the life of the object removes the saves that killed
// processes left there, whatever file they were saving (hidden files named as saves name them, that
// no living process holds): once per folder and run, not once per file. The links the folder held
// then are known by name, and a file to be written in a link's place is refused. Safe to use from
// several threads.
class WzOutputFolder
{
public:
    // What a write found, for the caller's message.
    enum class Refusal {
        None,
        Outside, // the path or a link on its way leads out of the folder
        Link,    // a link stands in the file's place
        ReadOnly,
        Failed, // the system refused: the reason says why
    };
    // What a write put in place: the digest of its bytes (WzDigest), taken on the writing thread,
    // and the file's status as the write left it, after its name was given, so that a record can
    // take the digest for a file whose status is still this one without reading it again.
    struct Written
    {
        QByteArray digest;
        struct stat status;
    };

    // folder: absolute, checked by the caller (links on its own way are followed). Empty: no
    // folder to stay in; paths are then absolute and reach wherever they lead.
    explicit WzOutputFolder(const QString &folder, WzWriteJournal *journal = nullptr);
    ~WzOutputFolder();
    WzOutputFolder(const WzOutputFolder &) = delete;
    WzOutputFolder &operator=(const WzOutputFolder &) = delete;

    QString path() const { return m_path; }
    // Keeps what each write put in place, for writtenFiles(); set before the first write.
    void setDigesting(bool digesting) { m_digesting = digesting; }

    // Writes bytes as the file at path (absolute, or relative to the folder): recorded in the
    // journal first, the folders on its way made where missing. False with the reason (the
    // system's, a full disk) and what kept it from being written; nothing is left under its
    // name but the file that was there.
    bool write(const QString &path, QByteArrayView bytes, QString *reason, Refusal *refusal = nullptr);

    // The folders written into, for one sync of them all (WzSaveFile::syncFileSystems).
    QStringList foldersWritten() const;
    // With setDigesting: the files written, by their absolute path.
    QHash<QString, Written> writtenFiles() const;

private:
    struct Folder;

    // The folder at relative (below the folder, or absolute without one), looked up, made where
    // missing and swept on first use; null with the refusal and reason.
    std::shared_ptr<Folder> folderFor(const QString &relative, Refusal *refusal, QString *reason);
    int openFolder(const QString &relative, int *error) const;
    // Where the file system makes no file without a name: under a save's hidden name, held once
    // made, then renamed into place.
    // Gives the descriptor of the file, -1 when it could not be made or written, and sets placed.
    static int writeUnderSaveName(Folder &folder, const QString &absolute, const QByteArray &native,
                                  QByteArrayView bytes, QString *reason, Refusal &refused, bool *placed);
    // Renames the complete file at temporary over the one named native, unless that is a link or
    // has no write permission (the file at temporary then goes).
    static bool replace(Folder &folder, const QByteArray &temporary, const QByteArray &native, int descriptor,
                        QString *reason, Refusal &refused);
    void noteWritten(const QString &absolute, int descriptor, const QByteArray &digest);

    QString m_path;
    WzWriteJournal *m_journal = nullptr;
    int m_descriptor = -1;
    // Until the file system says otherwise, files are made without a name (O_TMPFILE).
    std::atomic<bool> m_unnamedFiles{true};
    bool m_digesting = false;

    mutable QMutex m_mutex;
    QHash<QString, std::shared_ptr<Folder>> m_folders;
    QHash<QString, Written> m_written;
};

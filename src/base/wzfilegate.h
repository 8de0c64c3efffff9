#pragma once

#include "base/wzchosenfiles.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QFile;

// A file or folder that WzFileGate opened, or why it did not. Owns the descriptor until a device
// takes it over.
class WzGatedFile
{
public:
    enum class Refusal {
        None,
        Outside,    // beneath none of the gate's folders, and not chosen
        Hidden,     // a name on the way below the folder starts with a dot
        NotRegular, // a pipe, a device, a socket, or a folder where a file was asked for
        Missing,
        Failed, // the system refused (no permission, ...): error() says why
    };

    WzGatedFile() = default;
    WzGatedFile(WzGatedFile &&other) noexcept;
    WzGatedFile &operator=(WzGatedFile &&other) noexcept;
    WzGatedFile(const WzGatedFile &) = delete;
    WzGatedFile &operator=(const WzGatedFile &) = delete;
    ~WzGatedFile();

    bool isOpen() const { return m_descriptor >= 0 || m_resource; }
    Refusal refusal() const { return m_refusal; }
    // The system's error number of a failure.
    int error() const { return m_error; }
    // The path as it was named, made absolute.
    QString path() const { return m_path; }
    // Where the file lies, its links resolved.
    QString resolvedPath() const { return m_resolved; }
    bool isFolder() const { return m_folder; }
    qint64 size() const { return m_size; }
    qint64 lastModifiedMs() const { return m_modifiedMs; }
    int descriptor() const { return m_descriptor; }
    // Whether the file has more names than the one it was opened by (a hard link): its other
    // name may lie anywhere on the file system.
    bool hasOtherNames() const { return m_otherNames; }
    // Why it was not opened, as the end of a sentence that names the path: "it is hidden or lies
    // in a hidden folder". Empty when it was.
    QString reason() const;

    // The file as a device open for reading, which then owns the descriptor; null when not open.
    std::unique_ptr<QFile> takeDevice();
    // Reads from the file's start, at most maxBytes (all when negative); complete, when given,
    // tells whether that was all of it. Empty after a failed read.
    QByteArray read(qint64 maxBytes = -1, bool *complete = nullptr);
    // The names a folder holds ("." and ".." left out), unsorted.
    QStringList entryNames() const;

private:
    friend class WzFileGate;
    void close();

    int m_descriptor = -1;
    // A file of the program's built-in resources (":/..."), which no document can change.
    bool m_resource = false;
    Refusal m_refusal = Refusal::Outside;
    int m_error = 0;
    bool m_folder = false;
    bool m_otherNames = false;
    qint64 m_size = 0;
    qint64 m_modifiedMs = 0;
    QString m_path;
    QString m_resolved;
};

// The one way in for a path that a document (a project, a skin, a template, a translation table)
// names, to read or to write. It opens the path beneath one of the folders the document may reach
// (its own folder, the program's) the way the kernel confines a lookup (openat2 with
// RESOLVE_BENEATH: neither "..", an absolute path nor a link gets out of the folder), refuses a
// hidden name on the way below that folder, and opens without waiting and checks what it opened:
// a pipe, a device or a socket is refused, and what is read is what was checked, whatever takes
// the path's place meanwhile. A file of more than one name (a hard link, which unpacking a
// received archive can make) counts as lying outside: its other name may be anywhere; but for a
// file of two names whose other one is the copy the journal of a run (WzWriteJournal) keeps in
// the records' folder of a folder on its way beneath the gate's folder, while the run replaces it. Besides its
// folders, it lets through what the user chose for the document (WzChosenFiles) for its use: a
// chosen folder like one of its own, a chosen file itself. A choice widens where a file may lie,
// never what it may be: a chosen file too is refused when its name is hidden, when it has a second
// name or when a link took its place.
class WzFileGate
{
public:
    // A gate that lets through nothing but the program's built-in resources.
    WzFileGate() = default;
    // folders: absolute folders the document may reach for use.
    explicit WzFileGate(const QStringList &folders, WzChosenFiles::Use use = WzChosenFiles::Use::Read);
    // The same, with what the user chose for the document.
    WzFileGate(const QStringList &folders, const WzChosenFiles &choices,
               WzChosenFiles::Use use = WzChosenFiles::Use::Read);
    // A gate for what the user made in this session (a project never saved): any regular file
    // or folder, anywhere.
    static WzFileGate unconfined();

    // Lets these files through as well, each by its name (what a run wrote, for the next step to
    // read; a file of the program's own): nothing beside them, and no link in their place that
    // leads out of their folder.
    void allowFiles(const QStringList &files);

    QStringList folders() const { return m_folders; }
    // What the user chose for the document.
    const WzChosenFiles &choices() const { return m_choices; }
    bool isUnconfined() const { return m_unconfined; }

    // Opens a regular file for reading; a relative path is taken from the first folder. The
    // program's built-in resources (":/...") are open to every document.
    WzGatedFile openFile(const QString &path) const;
    // Opens a folder, to list it or to open what it holds.
    WzGatedFile openFolder(const QString &path) const;
    // Whether an output may be written into folder: it lies beneath a folder of the gate with no
    // hidden name or ".." on the way, and what of it exists is a folder. The folders missing are
    // the writer's to make. Refusal::None when it may (the folder is not kept open).
    WzGatedFile checkFolderForWriting(const QString &folder) const;
    // The same for a file to write: its folder as above, its name not hidden; or a file the user
    // chose to write (a package or a page saved where the user said): that file, its name not
    // hidden and no link in its place, nothing beside it.
    WzGatedFile checkFileForWriting(const QString &file) const;

    // Whether an export may write a file of this name into its output folder: the one rule for
    // every name an export writes (its page and the template's files, the player configuration,
    // the skin script and its pictures, images and tiles, media, assets, libraries). It lies
    // inside the folder as written and as the links on the way and in its place lead, and no name
    // below the folder is hidden (".htaccess", ".git/..."). Without a folder, for an entry of a
    // package: a relative name, no "..", no drive, nothing hidden. A name of characters that stand
    // for a separator, a dot or a colon elsewhere ("x／..／a", "．htaccess": unpackers and file
    // systems that fold them) is read as it would be there. Refusal::None when it may (what
    // else keeps it from being written, the system's reason, is the writer's to tell).
    static WzGatedFile checkOutputName(const QString &name, const QString &folder);

private:
    // A way to the path: a folder to start from and the rest of the path below it.
    // How a way was granted: below a folder (the gate's own or a chosen one), the file the user
    // chose itself (its name still not hidden, one name only, no link in its place), or a file
    // the program let through by name (or an output folder the user chose, not made yet).
    enum class Grant { Folder, ChosenFile, ProgramFile };
    struct Place
    {
        QString root;
        QString relative;
        Grant grant = Grant::Folder;
    };
    enum class Kind { File, Folder, WritableFolder };

    WzGatedFile open(const QString &path, Kind kind) const;
    std::vector<Place> places(const QString &absolute, Kind kind) const;
    static WzGatedFile openAt(const Place &place, const QString &path, Kind kind);
    static WzGatedFile openUnconfined(const QString &path, Kind kind);
    static int openFlags(Kind kind);
    static WzGatedFile refused(const QString &path, WzGatedFile::Refusal refusal, int error = 0);
    static WzGatedFile failed(const QString &path, Kind kind, int error);
    // Checks what the descriptor opened, and takes it over when it is kept.
    static WzGatedFile checked(const QString &path, Kind kind, int &descriptor);
    static WzGatedFile hardLinked(const QString &path);

    QStringList m_folders;
    QStringList m_canonicalFolders;
    QSet<QString> m_files;
    WzChosenFiles m_choices;
    WzChosenFiles::Use m_use = WzChosenFiles::Use::Read;
    bool m_unconfined = false;
};

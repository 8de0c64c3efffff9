#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The folders an export writes into, as they were before it began. Each file is kept as a hard
// link (a copy where the file system has none) in a hidden folder inside its folder; every
// writer replaces a file through a new one, so the kept link holds the earlier content. A
// failed export is undone with restore(): the earlier files come back, the files and folders
// it made go, and files the user keeps there stay. Without restore() the kept links go.
class WzOutputSnapshot
{
public:
    // folders: the export's folders; one inside another is kept with the outer one.
    explicit WzOutputSnapshot(const QStringList &folders);
    ~WzOutputSnapshot();
    WzOutputSnapshot(const WzOutputSnapshot &) = delete;
    WzOutputSnapshot &operator=(const WzOutputSnapshot &) = delete;

    // Why the folders could not be kept; empty when they were (or did not exist yet).
    QString errorString() const { return m_error; }
    // Puts the folders back as they were when the snapshot was taken.
    void restore();

    // The name the kept files' folders begin with; exports leave such folders alone.
    static constexpr char keptFolderPrefix[] = ".rotavista-previous-";

private:
    struct Folder
    {
        QString path;
        QString kept;        // the hidden folder of the links; empty when nothing is kept
        QString absentFrom;  // the outermost folder on the way to a folder not there yet
        QStringList files;   // relative to path
        QStringList folders; // relative to path
    };
    bool keep(Folder &folder);
    void restore(const Folder &folder);

    std::vector<Folder> m_folders;
    QString m_error;
};

#pragma once
// A package the preview server serves. Its directory is read once and kept, with the file it was
// read from held open: every request reads entries of the very file whose directory was checked,
// whatever takes its place at the path meanwhile. The directory is read again, once for all the
// requests that wait for it, when the file at the path is another one or has changed.
#include <QMutex>
#include <QString>

#include <memory>

class ZipFileReader;

class WzServedPackage
{
public:
    explicit WzServedPackage(const QString &path);
    ~WzServedPackage();
    WzServedPackage(const WzServedPackage &) = delete;
    WzServedPackage &operator=(const WzServedPackage &) = delete;

    QString path() const { return m_path; }
    // The package's directory as the file at the path is now; null when it is no package that
    // can be read (no regular file, no ZIP archive, damaged).
    std::shared_ptr<const ZipFileReader> reader();

private:
    struct Opened;
    const QString m_path;
    QMutex m_lock;
    std::shared_ptr<Opened> m_opened;
};

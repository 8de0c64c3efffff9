#pragma once

#include "base/wzfilegate.h"

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

// A regular file held open for a reader that opens files by name: readPath() leads to the very
// file opened (through its descriptor), whatever takes the name's place meanwhile, and digest() is
// the digest of its bytes (WzContentDigests), so that what is decoded is what was digested.
// isUnchanged() tells whether a write has reached it since; a reader's message that names
// readPath() is made to name the file by named(). A file whose digest had to be taken is read
// whole for it, when small enough (content()), so that its decode reads those bytes and not the
// file a second time.
class WzHeldFile
{
public:
    // Opens the regular file at path (no pipe, no device) and digests it.
    explicit WzHeldFile(const QString &path);
    WzHeldFile(const WzHeldFile &) = delete;
    WzHeldFile &operator=(const WzHeldFile &) = delete;

    bool isOpen() const { return m_file.isOpen() && !m_digest.isEmpty(); }
    QString path() const { return m_path; }
    QString readPath() const;
    QByteArray digest() const { return m_digest; }
    QByteArray fingerprint() const { return m_fingerprint; }
    // The bytes the digest was taken of, when they were read whole; else empty (the digest was
    // known, or the file is larger than a decode may hold besides its pixels).
    QByteArray content() const { return m_content; }
    bool isUnchanged() const;
    QString named(QString text) const;

private:
    static bool readsByDescriptor();

    QString m_path;
    WzGatedFile m_file;
    struct stat m_status
    {
    };
    QByteArray m_digest;
    QByteArray m_fingerprint;
    QByteArray m_content;
};

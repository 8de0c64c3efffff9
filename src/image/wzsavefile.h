#pragma once

#include <QSaveFile>
#include <QString>

// A QSaveFile that cannot hide a short write. Buffered, a flush that stops short (a full disk,
// a file size limit) happens inside commit(), which still renames the truncated file over the
// old one. This one writes unbuffered and finishes every write, so the system's reason reaches
// the caller, commit() refuses and the old file stays as it was.
class WzSaveFile : public QSaveFile
{
public:
    explicit WzSaveFile(const QString &fileName);

    // Opens for writing only, unbuffered whatever the mode asks.
    bool open(OpenMode mode = QIODevice::WriteOnly) override;
    // Fails, leaving the target untouched, when any write failed; errorString() then gives
    // the system's reason for the first failure.
    bool commit();

protected:
    qint64 writeData(const char *data, qint64 length) override;

private:
    QString m_writeError;
};

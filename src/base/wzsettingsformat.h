#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <functional>

class QIODevice;

// The program's settings file in the text Qt's INI format writes, so that the keys of earlier
// runs read as they were, written by a writer that checks every byte: Qt's own buffered writer
// takes a file the disk did not take in full for written, and puts the cut file in place of the
// settings. A failed write leaves the file as it was, keeps the values for the next write and
// is announced through WzSettingsWrites.
namespace WzSettingsFormat {

// What a settings file may hold is its kind's in the readers' table (SettingsFileBounds). A larger
// one is not read and not written over either: the program runs with its defaults and the changes
// made, and the writes fail, naming the file and why.

// The format, registered with QSettings on first use under the suffix "conf": the file is the
// one Qt's native format uses on Linux.
QSettings::Format format();
// Makes the format the one of every QSettings built without a format of its own.
void makeDefault();

// The INI text of the settings, as QSettings' IniFormat writes it.
QByteArray iniText(const QSettings::SettingsMap &map);
// The settings an INI text holds, read as the format reads its file (a file the user hands in:
// exported shortcuts). Values streamed by Qt are read within their bytes, of the kinds settings
// hold; others are left invalid.
QSettings::SettingsMap settingsOf(const QByteArray &text);

// Changes one value of the program's settings from what their file holds now, not from what
// this program read earlier, and writes it, under a lock that every program changing a value
// this way takes: two instances that add to one list at once keep both additions. change gets
// the value the file holds (invalid when none) and returns the new one.
void changeValue(const QString &key, const std::function<QVariant(const QVariant &)> &change);

} // namespace WzSettingsFormat

// The settings files that could not be written, from whatever thread wrote them: each failure is
// told once, until the file is written again.
class WzSettingsWrites : public QObject
{
    Q_OBJECT
public:
    static WzSettingsWrites *instance();

    struct Failure
    {
        QString fileName;
        // The system's reason; empty when it gave none.
        QString reason;
    };

    // How a write of the file ended.
    void wrote(const QString &fileName);
    void failed(const QString &fileName, const QString &reason);
    // Whether the file was too large to read (SettingsFileBounds) when it was last read: such a
    // file is kept as it is, never written over.
    void setReadRefused(const QString &fileName, bool refused);
    bool isRefused(const QString &fileName);
    // Writes what the settings hold and has not reached their file: a write that could not
    // start (no lock file fits on a full disk) fails without the writer knowing.
    void check();
    // The failures not told yet; they count as told from now on.
    QList<Failure> untold();
    // Every failure not mended by a write since, told or not; all count as told from now on.
    QList<Failure> failures();

signals:
    // A failure to tell: untold() has it.
    void writeFailed();

private:
    struct State
    {
        QString reason;
        bool told = false;
    };

    QMutex m_mutex;
    QHash<QString, State> m_failing;
    QSet<QString> m_refused;
};

// libFuzzer target: takes arbitrary bytes as the record an output folder holds of what its exports
// wrote, as a received folder brings it: once as they are (sealed by no one, so no line may be
// taken), and once with each of their lines sealed with this user's key, as if the user's own
// exports had written them. The lines read the same in any cut of blocks; a record that is taken
// writes itself again to the same parts, and one cut short is no record. The same lines after a
// record, as the log of a run into its folder: the record stays as it was, but for the part the
// run opened, and a line of the record's own kinds after its end makes it no record. A record read
// in a folder other than the one it was written for (copied or moved there) claims nothing outside
// that folder, and writes itself so.

#include "base/wzsealedlines.h"
#include "output/wzwrittenfiles.h"

#include "fuzzcheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdint>

namespace {

QList<QList<QByteArray>> linesOf(const QByteArray &bytes, qsizetype blockSize, WzSealedLineReader::Status *status)
{
    QList<QList<QByteArray>> lines;
    WzSealedLineReader reader([&lines](const QList<QByteArray> &fields) {
        lines << fields;
        return true;
    });
    for (qsizetype at = 0;
         at < bytes.size() && reader.add(bytes.constData() + at, std::min(blockSize, bytes.size() - at));
         at += blockSize) {
    }
    *status = reader.status();
    return lines;
}

// What the record's reader makes of lines after a record's end: the record as it is, one part of
// it opened (or no record, the opening line no such line), or no record.
enum class AfterRecord { Same, Opened, NoRecord };

AfterRecord afterRecord(const QList<QList<QByteArray>> &lines)
{
    for (const QList<QByteArray> &fields : lines) {
        const QByteArray &kind = fields.at(0);
        if (kind.size() != 1 || QByteArrayLiteral("MPHIE").contains(kind.at(0)))
            return AfterRecord::NoRecord;
        if (kind == "O")
            return AfterRecord::Opened;
    }
    return AfterRecord::Same;
}

void place(const QString &folder, const QByteArray &bytes)
{
    QFile file(QDir(folder).filePath(QLatin1String(WzWrittenFiles::fileName)));
    check(QDir().mkpath(QFileInfo(file).absolutePath()));
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size());
}

QByteArray readBack(const QString &folder, const QByteArray &bytes)
{
    place(folder, bytes);
    return WzWrittenFiles(folder).text();
}

// The record read where it was not written: every file it claims lies in its own folder, and it
// reads back as itself there.
void checkElsewhere(const QString &folder, const QByteArray &record)
{
    place(folder, record);
    const WzWrittenFiles read(folder);
    check(!read.atItsPlace() || read.text() == record);
    for (const WzWrittenFiles::Recorded &file : read.recordedFiles())
        check(read.atItsPlace() || file.path.startsWith(read.folder() + QLatin1Char('/')));
    const QByteArray written = read.text();
    check(readBack(folder, written) == written);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
        // The seals are those of a key of the fuzzer's own, never the user's.
        QCoreApplication::setApplicationName(QStringLiteral("rotavista-fuzz-outputrecord"));
        return true;
    }();
    Q_UNUSED(ready);
    static QTemporaryDir folder;
    check(folder.isValid());
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // No record: what the reader makes of an empty file in the folder.
    const QByteArray nothing = readBack(folder.path(), QByteArray());

    // Sealed by no one: nothing of it is taken, whatever it says.
    WzSealedLineReader::Status status;
    check(linesOf(bytes, bytes.size() + 1, &status).isEmpty());
    check(readBack(folder.path(), bytes) == nothing);

    // Each line sealed as the user's own exports seal theirs.
    QByteArray sealed;
    QList<QByteArray> texts = bytes.split('\n');
    if (bytes.endsWith('\n'))
        texts.removeLast();
    for (const QByteArray &text : texts)
        sealed += WzSealedLines::line({text});
    WzSealedLineReader::Status whole;
    const QList<QList<QByteArray>> lines = linesOf(sealed, sealed.size() + 1, &whole);
    for (const qsizetype blockSize : {qsizetype(1), qsizetype(7), qsizetype(4096)}) {
        WzSealedLineReader::Status cut;
        check(linesOf(sealed, blockSize, &cut) == lines && cut == whole);
    }
    if (whole == WzSealedLineReader::Status::Reading)
        check(lines.size() == texts.size());

    const QByteArray taken = readBack(folder.path(), sealed);
    if (taken != nothing) {
        // What was taken is a record, which reads back as itself, and not once cut short.
        check(readBack(folder.path(), taken) == taken);
        check(readBack(folder.path(), taken.left(taken.lastIndexOf('\n', taken.size() - 2) + 1)) == nothing);
        checkElsewhere(QDir(folder.path()).filePath(QStringLiteral("elsewhere/deeper")), taken);

        // The lines as a run's log after the record, the last cut short as a killed run leaves it.
        if (whole == WzSealedLineReader::Status::Reading && taken.size() + sealed.size() < WzWrittenFiles::maxBytes) {
            const QByteArray logged = readBack(folder.path(), taken + sealed + sealed.left(sealed.indexOf('\n')));
            switch (afterRecord(lines)) {
            case AfterRecord::Same:
                check(logged == taken);
                break;
            case AfterRecord::Opened:
                check(logged == nothing || readBack(folder.path(), logged) == logged);
                break;
            case AfterRecord::NoRecord:
                check(logged == nothing);
                break;
            }
        }
    }
    return 0;
}
